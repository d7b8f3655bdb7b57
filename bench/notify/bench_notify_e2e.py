#!/usr/bin/env python3
"""Notification paths of the real station, end to end, in one run.

The station (build/dozidez on a private Xvfb with a tray host and a private
accessibility bus; one gateway at 127.0.0.2 registered in its database and
served by snmpd) is measured for:
 1. the longest stall of its event loop (X11 pings every 5 ms) while an alarm
    mail goes to an SMTP server that accepts the TCP connection and never
    answers, over the mail client's time-out window, beside the same station's
    idle stall;
 2. the longest stall while the notification dialog's modem search probes ten
    modem ports that never answer (silent socat pseudo-terminals listed through
    DOZ_PORT_LIST), beside the same dialog opened with no ports listed, and idle;
    with the time the window thread ran on a CPU meanwhile (its schedstat);
 3. the time from the alarm (the gateway's snmpd stopped with SIGSTOP) to the
    committed "logdata" row of event 6, to the first byte at the connected modem's
    AT port (a scripted modem on socat pseudo-terminals, connected through the
    dialog by "Notification", "Modems", "Connect" pressed by name) and to the
    SMTP server's accept.

The display runs without a window manager: the stall probe stands in for it.
It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.0.0.2); the
script holds the shared lock /tmp/doz-e2e.lock itself (it waits for it), unless
--no-lock says that it runs in a network namespace of its own, where the ports
are its own (unshare -n sh -c 'ip link set lo up; ... --no-lock'). Run it as
root, with a built tree (Debian's python3 with pyatspi for the presses):
    bench/notify/bench_notify_e2e.py --build build
"""
import errno
import fcntl
import os
import re
import select
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "snmp"))
import benchstation as bs  # noqa: E402

GATEWAY = "127.0.0.2"
LOCK = "/tmp/doz-e2e.lock"
PYTHON = "/usr/bin/python3"
A11Y_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
HARDWARE = "USB\\VID_12D1&PID_1001&MI_0"
MAIL_TIMEOUT = 30.0  # the station's mail client: connection, TLS handshake and every reply
SILENT_MODEMS = 10
MAIN_TITLE = "XEL Dozidez"
DIALOG_TITLE = "Alarm Notification"
IDENTITY = b"\r\nManufacturer: ACME\r\nModel: M1\r\nRevision: 1.0\r\nIMEI: 350000000000001\r\n\r\nOK\r\n"
CNUM = b"\r\n+CNUM: \"\",\"+10005550100\",145\r\n\r\nOK\r\n"


def wait_until(check, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        if check():
            return
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


def hold_lock(seconds):
    """The shared lock of the end-to-end runs, waited for at most `seconds`."""
    f = open(LOCK, "a")
    end = time.time() + seconds
    told = False
    while True:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return f
        except OSError as e:
            if e.errno not in (errno.EAGAIN, errno.EACCES) or time.time() > end:
                raise SystemExit("the lock %s stays taken" % LOCK)
        if not told:
            print("waiting for %s ..." % LOCK, flush=True)
            told = True
        time.sleep(2)


def bindable(address, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.bind((address, port))
        return True
    except OSError:
        return False
    finally:
        s.close()


class SilentSmtp:
    """Accepts TCP connections on loopback and never sends a byte. Notes when each
    connection was accepted, when its first byte came and when the client closed it."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.accepted, self.closed = [], []
        self.first_byte = None
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        conns = []
        while not self.stopping.is_set():
            ready = select.select([self.sock] + conns, [], [], 0.05)[0]
            now = time.time()
            for s in ready:
                if s is self.sock:
                    c = s.accept()[0]
                    self.accepted.append(now)
                    conns.append(c)
                    continue
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b""
                if data:
                    self.first_byte = self.first_byte or now
                else:
                    self.closed.append(now)
                    conns.remove(s)
                    s.close()
        for c in conns:
            c.close()
        self.sock.close()

    def stop(self):
        self.stopping.set()
        self.thread.join(5)


class Ptys:
    """socat pseudo-terminal pairs: the station opens the station end, one thread
    here reads the other end of all of them, notes every byte with its time and,
    for an answering modem's AT port, answers like a modem (identity, own number,
    AT+CMGF, AT+CMGS with its text, ESC ending a text entry, OK to any other AT
    command). Silent ports never answer."""

    def __init__(self, procs, directory):
        self.procs, self.dir = procs, directory
        self.ports = {}
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.thread = None

    def add(self, name, answering=False):
        station = os.path.join(self.dir, "station-" + name)
        modem = os.path.join(self.dir, "modem-" + name)
        p = self.procs.start([bs.tool("socat"), "pty,raw,echo=0,link=" + station, "pty,raw,echo=0,link=" + modem],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(station) and os.path.exists(modem), 5, "socat " + name)
        fd = os.open(modem, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        self.ports[fd] = {"name": name, "station": station, "proc": p, "answering": answering, "chunks": [],
                          "buffer": b"", "text": False, "commands": [], "sms": 0}
        return station

    def start(self):
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    poll_seconds = 0.05

    def run(self):
        while not self.stopping.is_set():
            ready = select.select(list(self.ports), [], [], self.poll_seconds)[0]
            now = time.time()
            for fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    data = b""
                if not data:
                    continue
                port = self.ports[fd]
                with self.lock:
                    port["chunks"].append((now, data))
                if port["answering"]:
                    self.answer(fd, port, data, now)
            self.tick()

    def tick(self):
        """Called after every look at the ports: a modem that answers later
        writes what has come due here."""

    def answer(self, fd, port, data, now):
        for c in data:
            if c == 0x1B:
                # ESC ends a text entry (nothing is sent); outside one it is ignored.
                port["text"] = False
                port["buffer"] = b""
                continue
            port["buffer"] += bytes([c])
            if port["text"]:
                if c == 0x1A:
                    port["text"] = False
                    self.command(fd, port, port["buffer"], now)
                    port["buffer"] = b""
                continue
            if c in b"\r\n":
                command = port["buffer"].strip()
                port["buffer"] = b""
                if command:
                    self.command(fd, port, command, now)

    def command(self, fd, port, command, now):
        with self.lock:
            port["commands"].append((now, command))
        if command.endswith(b"\x1a"):
            port["sms"] += 1
            reply = b"\r\n+CMGS: %d\r\n\r\nOK\r\n" % port["sms"]
        elif command.startswith(b"AT+CMGS="):
            port["text"] = True
            reply = b"\r\n> "
        elif command.startswith(b"AT+CNUM"):
            reply = CNUM
        elif command.startswith(b"ATI"):
            reply = IDENTITY
        elif command.startswith(b"AT"):
            reply = b"\r\nOK\r\n"
        else:
            reply = b"\r\nERROR\r\n"
        try:
            os.write(fd, reply)
        except OSError:
            pass

    def first_byte(self, name, after=0.0):
        with self.lock:
            for port in self.ports.values():
                if port["name"] == name:
                    return next((t for t, _ in port["chunks"] if t >= after), None)
        return None

    def received(self, name):
        with self.lock:
            for port in self.ports.values():
                if port["name"] == name:
                    return b"".join(d for _, d in port["chunks"])
        return b""

    def commands(self, name, after=0.0):
        with self.lock:
            for port in self.ports.values():
                if port["name"] == name:
                    return [(t, c) for t, c in port["commands"] if t >= after]
        return []

    def stop(self):
        self.stopping.set()
        if self.thread:
            self.thread.join(5)
        for fd, port in list(self.ports.items()):
            os.close(fd)
            self.procs.stop(port["proc"], 3)
        self.ports.clear()


class A11yBus:
    """A session bus of our own that activates nothing, with the accessibility bus
    launched on it; ended by PID (the registry daemon, which the accessibility bus
    starts itself, by the PID it reports)."""

    def __init__(self, procs, runtime):
        self.procs, self.runtime = procs, runtime
        self.address = None
        self.daemon = self.launcher = None

    def start(self, env):
        socket_path = os.path.join(self.runtime, "session-bus")
        conf = os.path.join(self.runtime, "session-bus.conf")
        with open(conf, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig>\n  <type>session</type>\n  <listen>unix:path=%s</listen>\n"
                    "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
                    "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n" % socket_path)
        self.daemon = self.procs.start([bs.tool("dbus-daemon"), "--config-file=" + conf, "--nofork",
                                        "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if not select.select([self.daemon.stdout], [], [], 30)[0]:
            raise SystemExit("dbus-daemon did not start")
        line = self.daemon.stdout.readline().decode().strip()
        if not line.startswith("unix:path="):
            raise SystemExit("dbus-daemon said %r" % line)
        self.address = line
        self.launcher = self.procs.start([A11Y_LAUNCHER, "--launch-immediately"], env=env(),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: b"unix:" in self.send(env(), ["--session", "--print-reply", "--dest=org.a11y.Bus",
                                                          "/org/a11y/bus", "org.a11y.Bus.GetAddress"]),
                   30, "the accessibility bus")

    @staticmethod
    def send(env, args):
        try:
            return subprocess.run([bs.tool("dbus-send")] + args, env=env, capture_output=True, timeout=10).stdout
        except subprocess.TimeoutExpired:
            return b""

    def stop(self, env):
        registry = 0
        if self.launcher and self.launcher.poll() is None:
            a11y = self.send(env, ["--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress"]).strip().decode()
            if a11y.startswith("unix:"):
                m = re.search(rb"uint32 (\d+)", self.send(env, [
                    "--bus=" + a11y, "--print-reply=literal", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.a11y.atspi.Registry"]))
                registry = int(m.group(1)) if m else 0
        for p in (self.launcher, self.daemon):
            if p:
                self.procs.stop(p, 5)
        self.address = None

        def registry_runs():
            try:
                with open("/proc/%d/comm" % registry) as f:
                    return "at-spi2-registryd".startswith(f.read().strip())
            except OSError:
                return False
        if registry > 0:
            end = time.time() + 5
            while registry_runs() and time.time() < end:
                time.sleep(0.1)
            for sig in (signal.SIGTERM, signal.SIGKILL):
                if registry_runs():
                    os.kill(registry, sig)
                    time.sleep(0.5)


class NotifyStation(bs.Station):
    """The station with the accessibility bus and a port list."""

    bus = None
    port_list = None

    def env(self):
        e = super().env()
        if self.bus and self.bus.address:
            e.pop("NO_AT_BRIDGE", None)
            e.update({"DBUS_SESSION_BUS_ADDRESS": self.bus.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                      "GSETTINGS_BACKEND": "memory"})
        if self.port_list:
            e["DOZ_PORT_LIST"] = self.port_list
        return e

    def press(self, name, role, window, click=False, seconds=20):
        args = [PYTHON, os.path.join(bs.SOURCE, "tests", "e2e", "atspi_press.py"), str(self.proc.pid), name,
                "--role", role, "--window", window, "--timeout", str(seconds)] + (["--click"] if click else [])
        r = subprocess.run(args, env=self.env(), capture_output=True, text=True, timeout=seconds + 30)
        if r.returncode != 0:
            raise SystemExit("pressing %r failed: %s" % (name, (r.stdout + r.stderr).strip()))

    def windows_named(self, title):
        return self.x(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name",
                       "^%s$" % title]).split()

    def settings_file(self):
        return os.path.join(self.home, ".config", "Orvantis", "rirozaravo.conf")

    def event_time(self, type_):
        """Row date of the first event of `type_`, or None."""
        db = sqlite3.connect("file:%s?mode=ro" % self.database, uri=True, timeout=5)
        try:
            row = db.execute("SELECT date FROM logdata WHERE type = ? ORDER BY number LIMIT 1", (type_,)).fetchone()
            return row[0] if row else None
        finally:
            db.close()


def make_ca(work):
    """A self-signed certificate for the mail client's trust list (the silent
    server never gets as far as showing one)."""
    cert = os.path.join(work, "ca.pem")
    subprocess.run([bs.tool("openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    os.path.join(work, "ca.key"), "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"],
                   check=True, capture_output=True, timeout=60)
    return cert


def write_settings(path, smtp_port, ca_file):
    """The notification keys as the station's settings file holds them."""
    keys = [("IMEI", "350000000000001"), ("phone_1", "+1001"), ("tp_phone_not1", "1"), ("lost_conn_not", "5"),
            ("enbl_email", "true"), ("smtp_server", "127.0.0.1"), ("smtp_port", str(smtp_port)),
            ("smtp_username", "station@example.test"), ("smtp_password", "s3cret"),
            ("smtp_recipient", "operator@example.test"), ("smtp_ca_file", ca_file)]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("[MainWindow]\n")
        for k, v in keys:
            f.write("ModemWork\\%s=%s\n" % (k, v))


def write_port_list(path, modems):
    """One modem (AT, audio, status interfaces on one device) per (at, audio, status) entry."""
    with open(path, "w") as f:
        for i, (at, audio, status) in enumerate(modems):
            for n, port in enumerate((at, audio, status)):
                f.write("%s\t%s%d\tusb-1-%d\n" % (port, HARDWARE, n, i + 1))


class Probe:
    """loopprobe on the station's main window: pings every 5 ms for `seconds`."""

    def __init__(self, build, st, window, seconds):
        self.started = time.time()
        self.p = subprocess.Popen([os.path.join(build, "bench", "snmp", "loopprobe"), window, "5", str(int(seconds))],
                                  env=st.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.seconds = seconds

    def result(self):
        out, err = self.p.communicate(timeout=self.seconds + 30)
        m = re.search(r"pings (\d+) answered (\d+) max_ms ([\d.]+) p99_ms ([\d.]+)", out)
        if not m:
            raise SystemExit("loopprobe: %s %s" % (out, err))
        return {"pings": int(m.group(1)), "answered": int(m.group(2)), "max": float(m.group(3)),
                "p99": float(m.group(4))}


def window_cpu_ms(pid):
    """Time the station's window thread (its main thread) has run on a CPU, in ms."""
    try:
        with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
            return int(f.read().split()[0]) / 1e6
    except (OSError, ValueError, IndexError):
        return float("nan")


def stall_text(r):
    return "longest %7.1f ms, p99 %5.1f ms (%d pings, %d answered)" % (r["max"], r["p99"], r["pings"], r["answered"])


def open_dialog(args, st, window, label):
    """Opens the notification dialog under the probe, waits out the search, closes it."""
    probe = Probe(args.build, st, window, args.dialog_seconds)
    time.sleep(0.5)
    pressed = time.time()
    cpu = window_cpu_ms(st.proc.pid)
    st.press("Notification", "push button", MAIN_TITLE)
    r = probe.result()
    r["cpu"] = window_cpu_ms(st.proc.pid) - cpu
    wait_until(lambda: st.windows_named(DIALOG_TITLE), 10, "the dialog")
    st.press("Cancel", "push button", DIALOG_TITLE)
    wait_until(lambda: not st.windows_named(DIALOG_TITLE), 10, "the dialog to close")
    print("  dialog, %-22s %s; window thread on a CPU %.1f ms" % (label + ":", stall_text(r), r["cpu"]), flush=True)
    return r, pressed


def run(args, procs, work):
    results = {}
    st = NotifyStation(args.build, procs, args.program)
    st.start_display(window_manager=False)  # the stall probe takes the window manager's place
    gateways = bs.start_gateways(procs, os.path.join(work, "gw"), [GATEWAY])
    smtp = SilentSmtp()
    write_settings(st.settings_file(), smtp.port, make_ca(work))
    st.start()  # creates the database
    time.sleep(2)
    st.stop()
    with open(st.settings_file()) as f:
        if "smtp_port=%d" % smtp.port not in f.read():
            raise SystemExit("the settings file lost the mail keys")
    st.register_gateways([GATEWAY])

    ptys = Ptys(procs, work)
    silent = [(ptys.add("silent%d" % i), os.path.join(work, "absent-audio%d" % i),
               os.path.join(work, "absent-status%d" % i)) for i in range(SILENT_MODEMS)]
    modem = [ptys.add(n, answering=(n == "at")) for n in ("at", "audio", "status")]
    ptys.start()
    st.port_list = os.path.join(work, "ports.txt")
    write_port_list(st.port_list, [])
    st.bus = A11yBus(procs, st.runtime)
    st.bus.start(st.env)
    proc = st.start()
    window = st.window()
    time.sleep(args.warmup)
    print("station pid %d, resident %.1f MB" % (proc.pid, bs.rss_mb(proc.pid)), flush=True)

    results["idle"] = Probe(args.build, st, window, args.idle_seconds).result()
    print("  idle %d s:                    %s" % (args.idle_seconds, stall_text(results["idle"])), flush=True)

    # 2. The modem search over ten silent ports, beside the same dialog with none.
    results["no_ports"], _ = open_dialog(args, st, window, "no ports listed")
    write_port_list(st.port_list, silent)
    results["silent"], pressed = open_dialog(args, st, window, "%d silent ports" % SILENT_MODEMS)
    firsts = [ptys.first_byte("silent%d" % i, pressed) for i in range(SILENT_MODEMS)]
    probed = [t for t in firsts if t is not None]
    texts = set(b" ".join(ptys.received("silent%d" % i).replace(b"\x1b", b"ESC ").split())
                for i in range(SILENT_MODEMS))
    results["silent_probed"] = len(probed)
    print("    probed %d of %d silent ports (received: %s), the first %.0f ms after the press was started, the last"
          " %.0f ms after the first"
          % (len(probed), SILENT_MODEMS, b" | ".join(sorted(texts)).decode(errors="replace"),
             1000 * (min(probed) - pressed) if probed else -1,
             1000 * (max(probed) - min(probed)) if probed else -1), flush=True)

    # The answering modem connected through the dialog, as the operator does.
    write_port_list(st.port_list, [modem])
    st.press("Notification", "push button", MAIN_TITLE)
    wait_until(lambda: [c for _, c in ptys.commands("at")] == [b"ATE0", b"AT+CNUM", b"ATI"], 15, "the modem probe")
    st.press("Modems", "page tab", DIALOG_TITLE)
    st.press("Connect", "check box", DIALOG_TITLE, click=True)
    time.sleep(1)
    st.press("Cancel", "push button", DIALOG_TITLE)
    wait_until(lambda: not st.windows_named(DIALOG_TITLE), 10, "the dialog to close")
    time.sleep(args.settle)

    # 3. and 1. The gateway stops answering: event 6, the SMS, the mail.
    seen = {}
    stop_polling = threading.Event()

    def poll_event():
        end = time.time() + 120
        while not stop_polling.is_set() and time.time() < end:
            try:
                date = st.event_time(6)
            except sqlite3.Error:
                date = None
            if date is not None:
                seen["time"], seen["date"] = time.time(), date
                return
            time.sleep(0.02)
    poller = threading.Thread(target=poll_event, daemon=True)
    poller.start()
    t0 = time.time()
    os.kill(gateways.pid, signal.SIGSTOP)
    alarm_stalls = []
    while len(alarm_stalls) < args.alarm_limit and not (smtp.accepted and "time" in seen):
        alarm_stalls.append(Probe(args.build, st, window, 1).result())
    stop_polling.set()
    poller.join(5)
    if not smtp.accepted or "time" not in seen:
        raise SystemExit("no alarm within %d s (event 6 %s, mail %s)"
                         % (args.alarm_limit, "seen" if "time" in seen else "missing",
                            "accepted" if smtp.accepted else "missing"))
    accepted = smtp.accepted[0]
    mail_window = MAIL_TIMEOUT + 3 - (time.time() - accepted)
    results["mail"] = Probe(args.build, st, window, max(1, round(mail_window))).result()
    wait_until(lambda: smtp.closed, 10, "the station to give the mail up")
    os.kill(gateways.pid, signal.SIGCONT)
    at_first = ptys.first_byte("at", t0)
    sms = [(t, c) for t, c in ptys.commands("at", t0) if c.endswith(b"\x1a")]
    results["alarm"] = {"max": max(r["max"] for r in alarm_stalls), "p99": max(r["p99"] for r in alarm_stalls),
                        "pings": sum(r["pings"] for r in alarm_stalls),
                        "answered": sum(r["answered"] for r in alarm_stalls)}
    results["times"] = {"event": seen["time"] - t0, "at": (at_first - t0) if at_first else None,
                        "accept": accepted - t0, "timeout": smtp.closed[0] - accepted,
                        "sms": (sms[0][0] - t0) if sms else None}
    print("  alarm (SIGSTOP to accept, %d s): %s" % (len(alarm_stalls), stall_text(results["alarm"])))
    print("  mail waiting (%d s):           %s" % (max(1, round(mail_window)), stall_text(results["mail"])))
    print("    event 6 committed %.3f s after SIGSTOP (row date %s); first AT byte %s; SMS text complete %s;"
          " SMTP accept %.3f s after SIGSTOP (%+.3f s from the row); the station gave the mail up %.2f s after"
          " the accept (%s)" % (
              seen["time"] - t0, seen["date"],
              "%.3f s after SIGSTOP (%+.3f s from the row)" % (at_first - t0, at_first - seen["time"])
              if at_first else "never",
              "%.3f s after SIGSTOP" % (sms[0][0] - t0) if sms else "never",
              accepted - t0, accepted - seen["time"], smtp.closed[0] - accepted,
              "a byte came" if smtp.first_byte else "no byte came"), flush=True)
    print("station resident %.1f MB, running %s" % (bs.rss_mb(proc.pid), proc.poll() is None))
    st.stop()
    st.bus.stop(st.env())
    ptys.stop()
    smtp.stop()
    procs.stop(gateways)
    return results


def main():
    ap = bs.arguments(__doc__, warmup=5, idle_seconds=30, dialog_seconds=8)
    ap.add_argument("--settle", type=int, default=3, help="seconds between connecting the modem and the alarm")
    ap.add_argument("--alarm-limit", type=int, default=60, help="seconds to wait for the alarm")
    ap.add_argument("--lock-wait", type=int, default=3600)
    ap.add_argument("--no-lock", action="store_true",
                    help="take no lock (a private network namespace: the fixed ports are this run's own)")
    args = ap.parse_args()
    args.warmup = max(0, min(60, args.warmup))
    args.idle_seconds = max(1, min(300, args.idle_seconds))
    args.dialog_seconds = max(3, min(60, args.dialog_seconds))
    args.settle = max(0, min(60, args.settle))
    args.alarm_limit = max(10, min(300, args.alarm_limit))
    bs.need("Xvfb", "trayer", "xdotool", "xprop", "xwininfo", "snmpd", "socat", "openssl", "dbus-daemon", "dbus-send")
    if not os.path.exists(A11Y_LAUNCHER):
        raise SystemExit("missing " + A11Y_LAUNCHER)
    lock = None if args.no_lock else hold_lock(args.lock_wait)
    if not (bindable("0.0.0.0", 162) and bindable("0.0.0.0", 7754) and bindable(GATEWAY, 161)):
        raise SystemExit("the station's fixed ports (162, 7754, 127.0.0.2:161) are not free")
    print("load average %.2f %.2f %.2f, %d CPUs" % (os.getloadavg() + (os.cpu_count(),)), flush=True)
    procs = bs.Procs()
    with tempfile.TemporaryDirectory(prefix="doz-notify-") as work:
        try:
            print("station (%s)" % (args.program or os.path.join(args.build, "dozidez")), flush=True)
            r = run(args, procs, work)
        finally:
            procs.stop_all()
    if lock:
        lock.close()
    t = r["times"]
    print("\nload average after: %.2f %.2f %.2f" % os.getloadavg())
    print("longest stall, ms: idle %.1f | dialog: no ports %.1f, %d silent ports %.1f (%d probed) | alarm %.1f |"
          " mail waiting %.1f" % (r["idle"]["max"], r["no_ports"]["max"], SILENT_MODEMS, r["silent"]["max"],
                                  r["silent_probed"], r["alarm"]["max"], r["mail"]["max"]))
    print("window thread on a CPU while the dialog opens and searches, ms: no ports %.1f | %d silent ports %.1f"
          % (r["no_ports"]["cpu"], SILENT_MODEMS, r["silent"]["cpu"]))
    print("after SIGSTOP, s: event 6 row %.3f | first AT byte %s | SMS text %s | SMTP accept %.3f |"
          " mail given up %.2f s after the accept"
          % (t["event"], "%.3f" % t["at"] if t["at"] is not None else "never",
             "%.3f" % t["sms"] if t["sms"] is not None else "never", t["accept"], t["timeout"]))


if __name__ == "__main__":
    main()
