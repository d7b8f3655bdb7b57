"""Shared pieces of the end-to-end benchmarks: the real station on a private X
display with a tray host, a database with registered gateways, snmpd as the
gateways, process CPU and memory from /proc. Every process started here is
ended by its PID."""
import argparse
import ipaddress
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICK = os.sysconf("SC_CLK_TCK")


LINES = os.path.join(SOURCE, "tests", "support", "stationlines.txt")


def station_line(name):
    """The regular expression (of bytes) of a debug line the station writes,
    by its name in tests/support/stationlines.txt: the station's tests match
    the same expression against the line the program makes, so that a line
    changed in the program fails them, not a benchmark that reads it."""
    with open(LINES, encoding="utf-8") as f:
        for line in f:
            key, _, pattern = line.rstrip("\n").partition("\t")
            if not key.startswith("#") and key == name and pattern:
                return re.compile(pattern.encode())
    raise SystemExit("%s names no line %r" % (LINES, name))


def found(matches, name, what):
    """`matches` of the station's line `name` (station_line), none of which
    may be missing: without them the benchmark ends, saying so, rather than
    report a figure of nothing."""
    if not matches:
        raise SystemExit("the station wrote no line %r (%s) %s: does the program still write it as %s says?"
                         % (name, station_line(name).pattern.decode(), what, LINES))
    return matches


def need(*tools):
    missing = [t for t in tools if not shutil.which(t) and not os.path.exists("/usr/sbin/" + t)]
    if missing:
        raise SystemExit("missing tools: " + " ".join(missing))


def tool(name):
    return shutil.which(name) or "/usr/sbin/" + name


def arguments(doc, **numbers):
    """The argument parser of a benchmark of the real station: `doc` as its text,
    --build and --program, then an integer option for every keyword with its
    default (warmup=30 gives --warmup, idle_seconds=30 gives --idle-seconds)."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("--program", help="the station's program (default: dozidez of the build)")
    for name, default in numbers.items():
        ap.add_argument("--" + name.replace("_", "-"), type=int, default=default)
    return ap


def loopback_addresses(count, first="127.0.0.2"):
    """`count` consecutive loopback addresses from `first` on (127.0.0.2 to
    127.0.3.233 for 1,000), as the minimal poller counts them."""
    start = int(ipaddress.IPv4Address(first))
    out = [str(ipaddress.IPv4Address(start + i)) for i in range(count)]
    if not all(ipaddress.IPv4Address(a) in ipaddress.IPv4Network("127.0.0.0/8") for a in out):
        raise SystemExit("addresses beyond 127.0.0.0/8")
    return out


def cpu_seconds(pid):
    """User and system time of the process (all its threads), in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def receive_buffer(port):
    """The receive buffer (bytes) of the UDP socket bound to `port`, from ss."""
    out = subprocess.run(["ss", "-uamn", "sport", "= :%d" % port], capture_output=True, text=True).stdout
    m = re.search(r"rb(\d+)", out)
    return int(m.group(1)) if m else 0


class Procs:
    """Processes ended by PID, newest first."""

    def __init__(self):
        self.items = []

    def start(self, args, **kw):
        p = subprocess.Popen(args, **kw)
        self.items.append(p)
        return p

    def stop(self, p, grace=5):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(5)
        if p in self.items:
            self.items.remove(p)

    def stop_all(self):
        for p in reversed(list(self.items)):
            self.stop(p, 3)


class Station:
    """The real program in a temporary HOME and working directory, on a private
    Xvfb display with openbox and trayer."""

    def __init__(self, build, procs, program=None):
        self.build = build
        self.procs = procs
        self.tmp = tempfile.TemporaryDirectory(prefix="doz-bench-")
        base = self.tmp.name
        self.home = os.path.join(base, "home")
        self.work = os.path.join(base, "work")
        self.bin = os.path.join(base, "bin")
        self.runtime = os.path.join(base, "runtime")
        for d in (self.home, self.work, self.bin, self.runtime):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        shutil.copy(program or os.path.join(build, "dozidez"), os.path.join(self.bin, "dozidez"))
        for sound in ("alarm.wav", "tel_out.wav"):
            shutil.copy(os.path.join(SOURCE, "resources", "sounds", sound), self.work)
        self.display = None
        self.proc = None

    def env(self):
        e = dict(os.environ)
        e.update({"DISPLAY": self.display, "HOME": self.home, "XDG_CONFIG_HOME": self.home + "/.config",
                  "XDG_RUNTIME_DIR": self.runtime,
                  "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.runtime + "/no-bus",
                  "NO_AT_BRIDGE": "1", "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"})
        return e

    def start_display(self, window_manager=True):
        r, w = os.pipe()
        # -noreset: the server does not start over when its last client leaves (the
        # checks below come and go before the window manager stays), which would
        # drop a client that connects meanwhile.
        self.procs.start([tool("Xvfb"), "-displayfd", str(w), "-noreset", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()
        if window_manager:
            self.procs.start([tool("openbox")], env=self.env(), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
            self.wait_for(lambda: b"window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), 10)
        self.procs.start([tool("trayer"), "--edge", "top", "--align", "right", "--widthtype", "request",
                          "--height", "32", "--SetDockType", "true"], env=self.env(),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: b'("trayer" "Trayer")' in self.x(["xwininfo", "-root", "-children"]), 10)

    def x(self, args):
        return subprocess.run(args, env=self.env(), capture_output=True, timeout=20).stdout

    @staticmethod
    def wait_for(check, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if check():
                return True
            time.sleep(0.1)
        raise SystemExit("timed out waiting")

    def start(self, switches=()):
        """Starts the program (with its command-line switches) and waits for
        its window."""
        self.log = open(os.path.join(self.tmp.name, "station.out"), "ab")
        self.proc = self.procs.start([os.path.join(self.bin, "dozidez")] + list(switches), cwd=self.work,
                                     env=self.env(), stdout=self.log, stderr=subprocess.STDOUT)
        self.wait_for(lambda: self.window() is not None, 60)
        return self.proc

    def start_with(self, register=None):
        """Starts the display and the program once so that it creates its
        database, stops it, lets `register(self)` write into the database and
        starts the program again. Returns its process."""
        self.start_display()
        self.start()
        time.sleep(2)
        self.stop()
        if register:
            register(self)
        return self.start()

    def window(self):
        if self.proc.poll() is not None:
            raise SystemExit("the station ended with %s" % self.proc.returncode)
        ids = self.x(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "XEL Dozidez"])
        ids = ids.split()
        return ids[0].decode() if ids else None

    def stop(self):
        self.procs.stop(self.proc, 15)

    @property
    def database(self):
        return os.path.join(self.work, "database.db3")

    def register_gateways(self, addresses):
        """Adds gateways (kind 1, communication on) under the root object."""
        db = sqlite3.connect(self.database)
        root = db.execute("SELECT id FROM initdata WHERE type = 0 ORDER BY id LIMIT 1").fetchone()[0]
        top = db.execute("SELECT max(id) FROM initdata").fetchone()[0]
        for i, a in enumerate(addresses):
            db.execute("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                       " VALUES(?, ?, 1, ?, ?, '', 0, 1)", (top + 1 + i, "gw%d" % i, a, root))
        db.commit()
        db.close()

    def count_events(self, type_):
        db = sqlite3.connect("file:%s?mode=ro" % self.database, uri=True, timeout=5)
        try:
            return db.execute("SELECT count(*) FROM logdata WHERE type = ?", (type_,)).fetchone()[0]
        finally:
            db.close()


SNMPD_ACCESS = ["rocommunity public 127.0.0.0/8", "rwcommunity private 127.0.0.0/8", "dontLogTCPWrappersConnects yes"]


def settle(count, limit, quiet, expected=None, step=0.5):
    """Polls count() every `step` s until it reaches `expected` (when given) or
    stays still for `quiet` s, at most `limit` s. Returns the last value and the
    wall time it was first seen."""
    last, seen = count(), time.time()
    end = time.time() + limit
    while time.time() < end and (expected is None or last < expected):
        time.sleep(step)
        now = count()
        if now != last:
            last, seen = now, time.time()
        elif time.time() - seen > quiet:
            break
    return last, seen


def start_gateways(procs, workdir, addresses, port=161):
    """One snmpd answering as a gateway (device type 2) on every address."""
    arc = ".1.3.6.1.4.1.32473"
    lines = ["override -rw %s.100.4.0 integer 2" % arc]
    for n in range(1, 17):
        lines.append("override -rw %s.1.2.3.1.2.%d integer 10" % (arc, n))
        lines.append("override -rw %s.1.2.4.1.2.%d integer 2" % (arc, n))
    for n in range(1, 5):
        lines.append("override -rw %s.1.2.6.%d.0 integer %d" % (arc, n, 38 + n))
    for n in range(1, 4):
        lines.append("override -rw %s.1.2.7.%d.0 integer %d" % (arc, n, 100 * n))
    lines += ["override -rw %s.1.2.8.1.0 integer 1" % arc, "override -rw %s.1.2.8.2.0 integer 1" % arc,
              "override -rw %s.1.2.5.1.2.1 integer 0" % arc, "override -rw %s.1.2.5.1.2.235 integer 0" % arc]
    return start_snmpd(procs, workdir, lines, addresses, port)


def start_snmpd(procs, workdir, lines, addresses, port=161):
    """snmpd in `workdir` with `lines` as its configuration (the communities for
    loopback first), answering on port `port` of every address. Returns once it
    runs."""
    os.makedirs(os.path.join(workdir, "persist"), exist_ok=True)
    conf = os.path.join(workdir, "snmpd.conf")
    with open(conf, "w") as f:
        f.write("\n".join(SNMPD_ACCESS + lines) + "\n")
    env = dict(os.environ, MIBS="", MIBDIRS="", SNMP_PERSISTENT_DIR=os.path.join(workdir, "persist"))
    out_path = os.path.join(workdir, "snmpd.out")
    with open(out_path, "wb") as out:
        p = procs.start([tool("snmpd"), "-f", "-Lo", "-C", "-c", conf] + ["udp:%s:%d" % (a, port) for a in addresses],
                        env=env, stdout=out, stderr=subprocess.STDOUT, cwd=workdir)
    end = time.time() + 15
    while time.time() < end:
        with open(out_path, "rb") as f:
            if b"NET-SNMP version" in f.read():
                return p
        if p.poll() is not None:
            break
        time.sleep(0.1)
    raise SystemExit("snmpd did not start")
