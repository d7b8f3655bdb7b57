#!/usr/bin/env python3
"""The operator's "Confirm all" over N standing alarms and "Stop/Start
communicating" in a tree of N devices, against the real station.

For each N (default 200, 2,000 and 5,000) the station (build/dozidez on a private
Xvfb with a tray host and a private accessibility bus, no window manager: the
stall probe takes its place) starts with a database of N gateways in N/10
objects of ten at loopback addresses where nothing answers, as the outage bench
sets them up. Every gateway goes lost, so N alarms stand ("Connection to device
lost", type 6, all stored). Then:

 1. confirm: the tool bar's "Confirm Alarm" is pressed by name on the
    accessibility bus, and "OK" of the question "Confirm all alarms?". Confirming
    stores no row; reported are the time from the press of "OK" to the window
    answering again (the end of the longest stall within 1 s of the press), the
    window thread's longest stall and its 99th percentile over that second (X11
    pings every 5 ms, loopprobe), and the station's CPU per confirmed alarm
    (over --settle seconds). The stalls of the 3 s before, while nobody acts,
    are reported beside them.
 2. stop/restore: for the ten devices of the first object in turn, the row is
    clicked where the accessibility bus shows it, the tool bar's "Stop/Start
    communicating" is pressed, "OK" of the "Warning" box, and later the same
    button again (a restore asks nothing). "Stop communication" acts on the
    current device only (an object's row does nothing), so its cost is measured
    per device in trees of the three sizes. Reported: the time from the press
    to the last stored row (the event 72 or 73 and the node's communication
    flag in "initdata"), the longest stall and p99 over the ten presses, and the
    CPU per stopped or restored device.
The station's CPU while nobody acts (it goes on polling the lost gateways) is
measured over 3 s before the actions and taken off their CPU.
Targets: longest stall under 100 ms, every row within 1 s, CPU per device flat
from 200 to 5,000.

It uses the station's fixed ports and port 161 on 127.10.0.0/16: run it in a
network namespace of its own, as root, with a built tree (loopprobe of
bench/snmp; Debian's python3 with pyatspi for the presses):
    unshare -n sh -c 'ip link set lo up; python3 bench/tree/bench_confirm_e2e.py --build build'
--program runs another build's station; --before PROGRAM runs that station
first at each size, then the build's (or --program's): before and after side
by side in one run.
With --perf PREFIX each action is recorded (perf record, DWARF call graphs) into
PREFIX[-a|-b]-<action>-<N>.data; the window thread is the station's process id.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(BENCH, "snmp"))
sys.path.insert(0, os.path.join(BENCH, "notify"))
sys.path.insert(0, HERE)
import benchstation as bs  # noqa: E402

PYTHON = "/usr/bin/python3"  # Debian's, with pyatspi
LOST, STOPPED, RESTORED = 6, 72, 73
STOP_BUTTON = "Stop/Start communicating"
CONFIRM_BUTTON = "Confirm Alarm"


# ---- the presses, made by Debian's python3 as `bench_confirm_e2e.py --atspi PID`

def atspi_main(argv):
    """--atspi PID: reads commands from its input, one a line: "tool NAME"
    presses a tool bar button of the main window, "box NAME" a button of the
    open box, "row NAME" clicks the tree's row named NAME. Answers each with the
    CLOCK_MONOTONIC time of the press, or "ERR ...". The tool bar buttons are
    looked up once and kept, and the tree's cells are never walked (a large
    tree has tens of thousands), so that the presses cost the station little."""
    import threading
    import pyatspi
    pid = int(argv[0])
    kept = {}

    def app():
        desk = pyatspi.Registry.getDesktop(0)
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and a.get_process_id() == pid:
                return a
        return None

    def walk(top, match):
        queue, seen = [top], 0
        while queue and seen < 3000:
            acc = queue.pop(0)
            seen += 1
            try:
                if not acc.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                if match(acc):
                    return acc
                if acc.getRoleName() in ("tree table", "tree", "table", "list"):
                    continue
                queue.extend(c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None)
            except Exception:
                continue
        return None

    def find(what, name):
        if what == "find":
            what = "tool"
        if (what, name) in kept:
            return kept[(what, name)]
        a = app()
        if a is None:
            return None
        tops = [t for t in (a.getChildAtIndex(i) for i in range(a.childCount)) if t is not None]
        if what == "box":
            tops = [t for t in tops if t.getRoleName() in ("dialog", "alert")]
        else:
            tops = [t for t in tops if t.getRoleName() == "frame"] or tops
        for top in tops:
            if what == "row":
                if "tree" not in kept:
                    tree = walk(top, lambda acc: acc.getRoleName() in ("tree table", "tree"))
                    if tree is None:
                        continue
                    kept["tree"] = tree.queryTable()
                    kept["treebox"] = tree.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                table = kept["tree"]
                for r in range(min(table.nRows, 400)):
                    cell = table.getAccessibleAt(r, 0)
                    if cell is not None and cell.name == name:
                        return cell
                continue
            hit = walk(top, lambda acc: acc.name == name and acc.getRoleName() == "push button")
            if hit is not None:
                if what == "tool":
                    kept[(what, name)] = hit
                return hit
        return None

    def click(x, y):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], timeout=20)

    for line in sys.stdin:
        what, _, name = line.strip().partition(" ")
        deadline = time.monotonic() + 20
        widget = None
        while widget is None and time.monotonic() < deadline:
            try:
                widget = find(what, name)
            except Exception:
                widget = None
            if widget is None:
                time.sleep(0.05)
        if widget is None:
            print("ERR no %s %r" % (what, name), flush=True)
            continue
        if what == "find":
            print("%.6f" % time.monotonic(), flush=True)
            continue
        if what == "row":
            # A row scrolled out of the view is brought back as the operator
            # does: a click into the tree, then Home (the view goes to the top).
            view = kept["treebox"]
            box = widget.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if not (view.y + 20 < box.y and box.y + box.height < view.y + view.height):
                click(view.x + 40, view.y + view.height // 2)
                subprocess.run(["xdotool", "key", "Home"], timeout=20)
                time.sleep(0.5)
                box = widget.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            t = time.monotonic()
            for _ in range(3):
                click(box.x + min(box.width // 2, 40), box.y + box.height // 2)
                end = time.monotonic() + 2
                while time.monotonic() < end and not widget.getState().contains(pyatspi.STATE_SELECTED):
                    time.sleep(0.05)
                if widget.getState().contains(pyatspi.STATE_SELECTED):
                    break
                box = widget.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            else:
                print("ERR row %r not selected" % name, flush=True)
                continue
            print("%.6f" % t, flush=True)
            continue
        action = widget.queryAction()
        t = time.monotonic()
        # A press that opens a modal box is answered only when the box closes.
        threading.Thread(target=lambda: action.doAction(0), daemon=True).start()
        print("%.6f" % t, flush=True)
    os._exit(0)


# ---- the bench

class Presser:
    def __init__(self, st, procs):
        self.p = procs.start([PYTHON, os.path.abspath(__file__), "--atspi", str(st.proc.pid)], env=st.env(),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def __call__(self, what, name):
        self.p.stdin.write("%s %s\n" % (what, name))
        self.p.stdin.flush()
        answer = self.p.stdout.readline().strip()
        if not answer or answer.startswith("ERR"):
            raise SystemExit("pressing %s %r failed: %s" % (what, name, answer))
        return float(answer)


def stored(st, type_, names):
    """Events of `type_` stored for the devices `names`, and how many of them
    have their communication flag stored as 0 (stopped)."""
    db = sqlite3.connect("file:%s?mode=ro" % st.database, uri=True, timeout=5)
    try:
        marks = ",".join("?" * len(names))
        events = db.execute("SELECT count(*) FROM logdata l JOIN initdata i ON l.id = i.id WHERE l.type = ?"
                            " AND i.name IN (%s)" % marks, [type_] + names).fetchone()[0]
        stopped = db.execute("SELECT count(*) FROM initdata WHERE stopComm = 0 AND name IN (%s)" % marks,
                             names).fetchone()[0]
        return events, stopped
    finally:
        db.close()


def answering_again(trace, t0, t1):
    """The answer time of the ping sent in [t0, t1] that waited longest: the end
    of the longest stall after the press."""
    end, worst = t0, -1.0
    with open(trace) as f:
        for line in f:
            sent, answered = (int(x) / 1e6 for x in line.split())
            if t0 <= sent <= t1 and answered - sent > worst:
                end, worst = answered, answered - sent
    return end


def idle_rate(pid, seconds):
    """The station's CPU seconds per second while nobody acts (its polling of
    the lost gateways goes on through the actions and is taken off their CPU)."""
    c0, t0 = bs.cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (bs.cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def stalls_in(trace, windows):
    """Longest and 99th-percentile reply (ms) of the pings sent in any of the
    stretches `windows` [(t0, t1)], and their count."""
    lat = []
    with open(trace) as f:
        for line in f:
            sent, answered = (int(x) / 1e6 for x in line.split())
            if any(t0 <= sent <= t1 for t0, t1 in windows):
                lat.append((answered - sent) * 1000)
    if not lat:
        return 0.0, 0.0, 0
    lat.sort()
    return lat[-1], lat[min(len(lat) - 1, int(len(lat) * 0.99))], len(lat)


def run(args, program, n, work, outage, notify):
    procs = bs.Procs()
    addrs = outage.addresses(n)
    probe_bin = os.path.join(args.build, "bench", "snmp", "loopprobe")
    results = {}
    try:
        st = notify.NotifyStation(args.build, procs, program)
        st.start_display(window_manager=False)
        st.start()  # creates the database
        time.sleep(2)
        st.stop()
        outage.register_site(st, addrs)
        st.bus = notify.A11yBus(procs, st.runtime)
        st.bus.start(st.env)
        proc = st.start()
        window = st.window()
        first, last, count, _ = outage.watch_rows(st, proc, LOST, n, args.limit)
        if count < n:
            raise SystemExit("N=%d: only %d of %d gateways went lost" % (n, count, n))
        press = Presser(st, procs)
        for button in (STOP_BUTTON, CONFIRM_BUTTON):  # found and kept before anything is measured
            press("find", button)
        time.sleep(2)

        def probe(name, seconds):
            trace = os.path.join(work, "%s-%d.trace" % (name, n))
            p = subprocess.Popen([probe_bin, window, "5", str(seconds), trace], env=st.env(),
                                 stdout=subprocess.PIPE, text=True)
            rec = None
            if args.perf:
                rec = subprocess.Popen(["perf", "record", "-q", "--call-graph", "dwarf,16384", "-F", "250", "-p",
                                        str(proc.pid), "-o", "%s%s-%s-%d.data" % (args.perf, args.tag, name, n)],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.3)
            return trace, p, rec

        def finish(p, rec):
            if rec:
                rec.send_signal(2)
                rec.wait(120)
            p.terminate()
            p.communicate(timeout=60)

        # 1. Confirm all, after 3 s of nobody acting (the station's CPU and
        # stalls then: it goes on polling the lost gateways).
        trace, p, rec = probe("confirm", args.limit)
        t_idle = time.monotonic()
        idle = idle_rate(proc.pid, 3.0)
        t_idle_end = time.monotonic()
        cpu0, t_cpu0 = bs.cpu_seconds(proc.pid), time.monotonic()
        press("tool", CONFIRM_BUTTON)
        pressed = press("box", "OK")
        time.sleep(args.settle)
        cpu = bs.cpu_seconds(proc.pid) - cpu0 - idle * (time.monotonic() - t_cpu0)
        finish(p, rec)
        done = answering_again(trace, pressed, pressed + 1.0)
        worst, p99, pings = outage.stalls(trace, pressed - 0.1, pressed + 1.0)
        idle_worst, idle_p99, _ = outage.stalls(trace, t_idle, t_idle_end)
        print("  N=%d %d alarms stand; while nobody acts: CPU %.1f %%, longest stall %.1f ms, p99 %.1f ms"
              % (n, n, 100 * idle, idle_worst, idle_p99), flush=True)
        results["confirm"] = (n, done - pressed, None, worst, p99, 1000 * cpu / n)
        print("  N=%d confirm   %d alarms, press to answering %6.3f s, longest stall %7.1f ms, p99 %6.1f ms"
              " (%d pings), CPU %6.3f ms per alarm" % (n, n, done - pressed, worst, p99, pings, 1000 * cpu / n),
              flush=True)

        # 2. Stop and restore the ten devices of the first object, one at a time.
        names = ["gw%d" % i for i in range(min(10, n))]
        for action, type_ in (("stop", STOPPED), ("restore", RESTORED)):
            trace, p, rec = probe(action, args.limit)
            spans, windows, cpu, failed = [], [], 0.0, 0
            for name in names:
                try:
                    press("row", name)
                except SystemExit as e:
                    print("  N=%d %s %s: %s; left out" % (n, action, name, e), flush=True)
                    failed += 1
                    continue
                time.sleep(0.4)
                events0, stopped0 = stored(st, type_, names)
                want_stopped = stopped0 + (1 if action == "stop" else -1)
                c0, tc0 = bs.cpu_seconds(proc.pid), time.monotonic()
                t = t0 = press("tool", STOP_BUTTON)
                if action == "stop":
                    t = press("box", "OK")
                end = time.monotonic() + 10
                while time.monotonic() < end:
                    events, stopped_ = stored(st, type_, names)
                    if events > events0 and stopped_ == want_stopped:
                        break
                    time.sleep(0.01)
                else:
                    # Reported and left out; a box still open is cancelled.
                    print("  N=%d %s %s: rows not stored in 10 s (%d events, %d stopped); left out"
                          % (n, action, name, events, stopped_), flush=True)
                    try:
                        press("box", "Cancel")
                    except SystemExit:
                        pass
                    failed += 1
                    continue
                spans.append(time.monotonic() - t)
                windows.append((t0 - 0.1, time.monotonic() + 0.3))
                time.sleep(0.5)
                cpu += bs.cpu_seconds(proc.pid) - c0 - idle * (time.monotonic() - tc0)
            finish(p, rec)
            worst, p99, pings = stalls_in(trace, windows)
            if not spans:
                raise SystemExit("N=%d %s: no device done" % (n, action))
            results[action] = (len(spans), max(spans), sum(spans) / len(spans), worst, p99, 1000 * cpu / len(spans))
            print("  N=%d %-8s %d devices (%d left out), press to last stored row %6.3f s (mean %5.3f), longest"
                  " stall %7.1f ms, p99 %6.1f ms (%d pings), CPU %6.3f ms per device"
                  % (n, action, len(spans), failed, max(spans), sum(spans) / len(spans), worst, p99, pings,
                     1000 * cpu / len(spans)), flush=True)
        st.stop()
        return results
    finally:
        if "st" in locals() and st.bus:
            st.bus.stop(st.env())
        procs.stop_all()


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--atspi":
        sys.exit(atspi_main(sys.argv[2:]))
    import bench_notify_e2e as notify
    import bench_outage_e2e as outage
    ap = bs.arguments(__doc__, limit=120, settle=5)
    ap.add_argument("--sizes", default="200,2000,5000")
    ap.add_argument("--perf", help="record each action with perf into PERF-<action>-<N>.data")
    ap.add_argument("--before", help="another build's station, run first at each size (before and after in one run)")
    args = ap.parse_args()
    sizes = [max(10, min(5000, int(s))) for s in args.sizes.split(",")]
    args.limit = max(20, min(590, args.limit))
    args.settle = max(2, min(60, args.settle))
    bs.need("Xvfb", "trayer", "xdotool", "xprop", "xwininfo", "dbus-daemon", "dbus-send")
    if not os.path.exists(os.path.join(args.build, "bench", "snmp", "loopprobe")):
        raise SystemExit("build loopprobe first")
    programs = [args.before, args.program] if args.before else [args.program]
    names = [p or os.path.join(args.build, "dozidez") for p in programs]
    print("load average %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    table = []
    with tempfile.TemporaryDirectory(prefix="doz-confirm-") as work:
        for n in sizes:
            for i, program in enumerate(programs):
                print("station %s" % names[i], flush=True)
                args.tag = "-ab"[i] if len(names) > 1 else ""
                try:
                    table.append((n, i, run(args, program, n, work, outage, notify)))
                except SystemExit as e:
                    print("  N=%d: %s" % (n, e), flush=True)
                    table.append((n, i, {}))
    print("\nload average %.2f %.2f %.2f" % os.getloadavg())
    for i, name in enumerate(names):
        print("%s: %s" % ("ab"[i] if len(names) > 1 else "station", name))
    print("\n     N  station action    count  press-to-done  longest stall  p99 stall  CPU/device")
    for n, i, res in table:
        for action in ("confirm", "stop", "restore"):
            if action not in res:
                print("%6d  %-7s %-8s  failed" % (n, "ab"[i] if len(names) > 1 else "", action))
                continue
            count, span, _, worst, p99, cpu_ms = res[action]
            print("%6d  %-7s %-8s %6d  %10.3f s  %10.1f ms  %6.1f ms  %7.3f ms"
                  % (n, "ab"[i] if len(names) > 1 else "", action, count, span, worst, p99, cpu_ms))


if __name__ == "__main__":
    main()
