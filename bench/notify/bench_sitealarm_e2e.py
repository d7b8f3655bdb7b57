#!/usr/bin/env python3
"""A whole site alarming at once through the GSM modem of the real station.

The station (build/dozidez on a private Xvfb with a tray host and a private
accessibility bus) has N gateways (default 200) at loopback addresses
(127.10.x.y), all answered by one snmpd, and a scripted modem on socat
pseudo-terminals, connected through the notification dialog as the operator
does it ("Notification", "Modems", "Connect", pressed by name). Every phone
(default 3) wants the SMS texts; phone 1 a call as well. The connection-lost
group wants SMS. Then snmpd is stopped (SIGSTOP): every gateway is lost at once
and every one of them is an alarm with a text for every phone.

The modem takes --text-seconds (default 3) for each text: its "+CMGS:" comes
that long after the text's end; everything else is answered at once. A call
is dialled, rings (its "^ORIG:") and is not answered ("^CEND:" a second later).

Reported: when the last lost row (type 6) was committed, when the first and
the last text were confirmed by the modem (from the SIGSTOP), whether each
phone got the text of every alarm (exactly once, in the order of the alarms),
how many texts ended with the alarm's time (" Raised dd.MM hh:mm:ss": those
that went out more than a minute after their alarm), when the first call was
dialled (after the last text, as it must be) and how many calls were dialled,
and the station's memory.

It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.10.0.0/16):
the script holds the shared lock /tmp/doz-e2e.lock itself (it waits for it),
unless --no-lock says that it runs in a network namespace of its own:
    unshare -n sh -c 'ip link set lo up; bench/notify/bench_sitealarm_e2e.py --build build --no-lock'
Run it as root, with a built tree (Debian's python3 with pyatspi for the presses).
"""
import heapq
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "snmp"))
sys.path.insert(0, HERE)
import benchstation as bs  # noqa: E402
import bench_notify_e2e as ne  # noqa: E402

LOST = 6
MAIN_TITLE = "XEL Dozidez"
DIALOG_TITLE = "Alarm Notification"
TEXT = re.compile(rb"^ALARM (gw\d+):  Connection to device lost;( Raised \d\d\.\d\d \d\d:\d\d:\d\d)?\x1a$")


def addresses(n):
    return ["127.10.%d.%d" % (i // 250, 2 + i % 250) for i in range(n)]


class SlowModem(ne.Ptys):
    """The answering modem of bench_notify_e2e, whose texts take their time:
    "+CMGS:" comes `text_seconds` after a text's end. Its calls ring and are
    not answered. Notes every text with the number it went to and the time
    its confirmation was written."""

    def __init__(self, procs, directory, text_seconds):
        super().__init__(procs, directory)
        self.text_seconds = text_seconds
        self.due = []  # (time, sequence, fd, bytes)
        self.sequence = 0
        self.status_fd = None
        self.number = None
        self.texts = []  # (confirmed at, number, text)
        self.dials = []  # (time, command)

    def later(self, seconds, fd, data):
        self.sequence += 1
        heapq.heappush(self.due, (time.time() + seconds, self.sequence, fd, data))

    poll_seconds = 0.01

    def tick(self):
        while self.due and self.due[0][0] <= time.time():
            _, _, fd, data = heapq.heappop(self.due)
            try:
                os.write(fd, data)
            except OSError:
                pass
            if data.startswith(b"\r\n+CMGS:"):
                with self.lock:
                    self.texts[-1] = (time.time(),) + self.texts[-1][1:]

    def command(self, fd, port, command, now):
        with self.lock:
            port["commands"].append((now, command))
        if command.endswith(b"\x1a"):
            port["sms"] += 1
            with self.lock:
                self.texts.append((None, self.number, command))
            self.later(self.text_seconds, fd, b"\r\n+CMGS: %d\r\n\r\nOK\r\n" % port["sms"])
            return
        if command.startswith(b"AT+CMGS="):
            port["text"] = True
            self.number = command[len(b"AT+CMGS="):].strip(b'"').decode(errors="replace")
            reply = b"\r\n> "
        elif command.startswith(b"ATD"):
            with self.lock:
                self.dials.append((now, command))
            reply = b"\r\nOK\r\n"
            if self.status_fd is not None:
                self.later(0.1, self.status_fd, b"\r\n^ORIG:1,0\r\n")
                self.later(1.1, self.status_fd, b"\r\n^CEND:1,0,104,16\r\n")
        elif command.startswith(b"AT+CHUP"):
            reply = b"\r\nOK\r\n"
            if self.status_fd is not None:
                self.later(0.05, self.status_fd, b"\r\n^CEND:1,0,104,16\r\n")
        elif command.startswith(b"AT+CNUM"):
            reply = ne.CNUM
        elif command.startswith(b"ATI"):
            reply = ne.IDENTITY
        elif command.startswith(b"AT"):
            reply = b"\r\nOK\r\n"
        else:
            reply = b"\r\nERROR\r\n"
        try:
            os.write(fd, reply)
        except OSError:
            pass


def write_settings(path, phones):
    keys = [("IMEI", "350000000000001"), ("lost_conn_not", "1"), ("enbl_email", "false")]
    for i in range(phones):
        keys += [("phone_%d" % (i + 1), "+100%d" % (i + 1)), ("tp_phone_not%d" % (i + 1), "3" if i == 0 else "1")]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("[MainWindow]\n")
        for k, v in keys:
            f.write("ModemWork\\%s=%s\n" % (k, v))


def run(args, procs, work):
    st = ne.NotifyStation(args.build, procs, args.program)
    st.start_display()
    addrs = addresses(args.alarms)
    gateways = bs.start_gateways(procs, os.path.join(work, "gw"), addrs)
    write_settings(st.settings_file(), args.phones)
    st.start()  # creates the database
    time.sleep(2)
    st.stop()
    st.register_gateways(addrs)

    modem = SlowModem(procs, work, args.text_seconds)
    ports = [modem.add(n, answering=(n == "at")) for n in ("at", "audio", "status")]
    modem.status_fd = next(fd for fd, p in modem.ports.items() if p["name"] == "status")
    modem.start()
    st.port_list = os.path.join(work, "ports.txt")
    ne.write_port_list(st.port_list, [ports])
    st.bus = ne.A11yBus(procs, st.runtime)
    st.bus.start(st.env)
    proc = st.start()
    print("station pid %d, resident %.1f MB" % (proc.pid, bs.rss_mb(proc.pid)), flush=True)
    st.press("Notification", "push button", MAIN_TITLE)
    ne.wait_until(lambda: [c for _, c in modem.commands("at")][:3] == [b"ATE0", b"AT+CNUM", b"ATI"], 20,
                  "the modem probe")
    st.press("Modems", "page tab", DIALOG_TITLE)
    st.press("Connect", "check box", DIALOG_TITLE, click=True)
    time.sleep(1)
    st.press("Cancel", "push button", DIALOG_TITLE)
    ne.wait_until(lambda: not st.windows_named(DIALOG_TITLE), 10, "the dialog to close")
    ne.wait_until(lambda: [c for _, c in modem.commands("at")].count(b"ATE0") >= 2, 10, "the connection")
    # Every gateway answered once before it is lost.
    time.sleep(args.settle)

    t0 = time.time()
    os.kill(gateways.pid, signal.SIGSTOP)
    expected = args.alarms * args.phones
    rows, rows_seen = bs.settle(lambda: st.count_events(LOST), 120, 30, args.alarms)
    print("lost rows: %d of %d, the last %.1f s after SIGSTOP" % (rows, args.alarms, rows_seen - t0), flush=True)
    # The texts: each takes its seconds; the wait ends when all came, or
    # nothing came for a while.
    limit = args.alarms * args.phones * (args.text_seconds + 2) + 120
    end = time.time() + limit
    last_count, last_change = 0, time.time()
    while time.time() < end:
        with modem.lock:
            count = sum(1 for t in modem.texts if t[0] is not None)
        if count != last_count:
            last_count, last_change = count, time.time()
            if count % 50 == 0:
                print("  %d texts confirmed, %.0f s after SIGSTOP" % (count, time.time() - t0), flush=True)
        if count >= expected or time.time() - last_change > args.text_seconds + 60:
            break
        time.sleep(0.2)
    time.sleep(args.text_seconds + 5)  # the calls after the texts
    with modem.lock:
        texts = list(modem.texts)
        dials = list(modem.dials)
    rss = bs.rss_mb(proc.pid)
    running = proc.poll() is None
    os.kill(gateways.pid, signal.SIGCONT)
    st.stop()
    st.bus.stop(st.env())
    modem.stop()
    procs.stop(gateways)

    confirmed = [t for t in texts if t[0] is not None]
    per_phone = {}
    raised = 0
    bad = 0
    for _, number, text in confirmed:
        m = TEXT.match(text)
        if not m:
            bad += 1
            continue
        per_phone.setdefault(number, []).append(m.group(1).decode())
        raised += 1 if m.group(2) else 0
    names = ["gw%d" % i for i in range(args.alarms)]
    complete = {n: sorted(got, key=lambda g: int(g[2:])) == names and len(set(got)) == len(got)
                for n, got in per_phone.items()}
    first = min(t[0] for t in confirmed) - t0 if confirmed else None
    last = max(t[0] for t in confirmed) - t0 if confirmed else None
    # The calls follow the texts: none is dialled before the last text's confirmation.
    dial_after = [d for d in dials if confirmed and d[0] >= max(t[0] for t in confirmed)]
    return {"rows": rows, "rows_last": rows_seen - t0, "texts": len(confirmed), "expected": expected,
            "first": first, "last": last, "phones": per_phone, "complete": complete, "raised": raised, "bad": bad,
            "dials": len(dials), "first_dial": (dials[0][0] - t0) if dials else None,
            "dials_after_texts": len(dial_after) == len(dials), "rss": rss, "running": running}


def main():
    ap = bs.arguments(__doc__, alarms=200, phones=3, settle=8)
    ap.add_argument("--text-seconds", type=float, default=3.0, help="the modem's time for one text")
    ap.add_argument("--lock-wait", type=int, default=3600)
    ap.add_argument("--no-lock", action="store_true",
                    help="take no lock (a private network namespace: the fixed ports are this run's own)")
    args = ap.parse_args()
    args.alarms = max(1, min(2000, args.alarms))
    args.phones = max(1, min(3, args.phones))
    args.settle = max(3, min(120, args.settle))
    args.text_seconds = max(0.0, min(30.0, args.text_seconds))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd", "socat", "dbus-daemon", "dbus-send")
    if not os.path.exists(ne.A11Y_LAUNCHER):
        raise SystemExit("missing " + ne.A11Y_LAUNCHER)
    lock = None if args.no_lock else ne.hold_lock(args.lock_wait)
    if not (ne.bindable("0.0.0.0", 162) and ne.bindable("0.0.0.0", 7754) and ne.bindable("127.10.0.2", 161)):
        raise SystemExit("the station's fixed ports (162, 7754, 127.10.0.2:161) are not free")
    print("load average %.2f %.2f %.2f, %d CPUs; %d alarms, %d phones, %.1f s a text"
          % (os.getloadavg() + (os.cpu_count(), args.alarms, args.phones, args.text_seconds)), flush=True)
    procs = bs.Procs()
    with tempfile.TemporaryDirectory(prefix="doz-sitealarm-") as work:
        try:
            r = run(args, procs, work)
        finally:
            procs.stop_all()
    if lock:
        lock.close()
    print("\nload average after: %.2f %.2f %.2f" % os.getloadavg())
    print("lost rows %d of %d, the last %.1f s after SIGSTOP" % (r["rows"], args.alarms, r["rows_last"]))
    print("texts confirmed by the modem: %d of %d (%d alarms x %d phones); first %s s, last %s s after SIGSTOP"
          % (r["texts"], r["expected"], args.alarms, args.phones,
             "%.1f" % r["first"] if r["first"] is not None else "-",
             "%.1f" % r["last"] if r["last"] is not None else "-"))
    for number in sorted(r["phones"]):
        print("  phone %s: %d texts, every alarm once: %s" % (number, len(r["phones"][number]),
                                                              "yes" if r["complete"][number] else "NO"))
    print("texts ending with their alarm's time: %d; texts of another form: %d" % (r["raised"], r["bad"]))
    print("calls dialled: %d, the first %s s after SIGSTOP, all after the texts: %s"
          % (r["dials"], "%.1f" % r["first_dial"] if r["first_dial"] is not None else "-",
             "yes" if r["dials_after_texts"] else "NO"))
    print("station resident %.1f MB at the end, running %s" % (r["rss"], r["running"]))
    ok = r["texts"] == r["expected"] and len(r["phones"]) == args.phones and all(r["complete"].values())
    print("all %d x %d texts arrived: %s" % (args.alarms, args.phones, "yes" if ok else "NO"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
