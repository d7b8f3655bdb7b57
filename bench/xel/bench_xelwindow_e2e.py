#!/usr/bin/env python3
"""Opening a XEL-08 window as a tab of the real station, timed from the
operator's key, and the memory of an open XEL-08 tab page.

The station (build/dozidez on a private Xvfb with openbox and a tray host) has
200 XEL-08s and (--gateways) 2,000 gateways in its database (the gateways on
127.1.0.0/16 answer nobody, so their requests time out), answered by the simulator of the tests on
127.0.0.2 to 127.0.0.201 (port 161) and polled every second while the windows
open. The object tree has the keyboard focus, as at start. Alarms move the
tree's selection (the gateways' lost alarms to the last of them, the XEL-08s'
threshold alarms to theirs), so the script first waits until the gateways'
"Connection to device lost" rows have stopped coming, and for each window it
selects the very device it opens: it types the device's name (xel000 to
xel199) into the tree, whose keyboard search selects that row, then presses
Enter, which opens the device's window as a new tab. Each page shown is
compared with the first XEL-08 page: when another kind of page opened (a
gateway's), the run stops with an error naming the window, rather than timing
a tab that never comes.

Time from the key to the tab shown is measured from outside the program by
tabwatch (next to this script): it gets the Enter key press from the X server
as the station does, then reads back the station's pixels of the line under
the tab bar where the page shows the device's name (the tab bar itself has
blinking alarm lamps) with GetImage every ~1 ms and reports the first change
after the key ("first"), and the first read where 90 % of the pixels that
change had changed ("most"; a blinking alarm lamp in the tab bar afterwards
does not count). The toolkit paints a window's dirty widgets together, so the
new tab's label and its page reach the screen in the same update. Resolution:
one read period, printed (about 1 ms).

Memory: the station's resident memory (/proc) before the windows open and after
they are open and settled, divided by their number. The forms of all 200 exist
from the start (without widgets until first shown), so this is what showing one
as a tab page adds.

The repaint of the largest page alone cannot be told apart from outside; it
stays a figure of the form in the benchmark's own process (bench_xelwindow).

It uses the station's fixed ports and port 161: run it under the shared lock,
as root, with a built tree:
    flock /tmp/doz-e2e.lock bench/xel/bench_xelwindow_e2e.py --build build
With --before PROGRAM the station before a change is measured first, in the
same run, and both figures are printed side by side:
    flock /tmp/doz-e2e.lock bench/xel/bench_xelwindow_e2e.py --build build --before OLD/build/dozidez
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xelbench as xb  # noqa: E402
from xelbench import bs  # noqa: E402


# The share of a page's pixels that differ from the first XEL-08 page beyond
# which another kind of page opened.
PAGE_DIFFERS = 0.2


def device_name(i):
    return "xel%03d" % i


def read_snap(path):
    with open(path, "rb") as f:
        head = f.readline().split()
        return int(head[0]), int(head[1]), f.read()


def changed_box(before, after, min_x):
    """Bounding box (x, y, w, h) of the pixels that differ at x >= min_x."""
    w, h, a = before
    _, _, b = after
    stride = 4 * w
    top = bottom = None
    left, right = w, -1
    for y in range(h):
        ra, rb = a[y * stride + 4 * min_x:(y + 1) * stride], b[y * stride + 4 * min_x:(y + 1) * stride]
        if ra == rb:
            continue
        top = y if top is None else top
        bottom = y
        n = len(ra) // 4
        lo = next(i for i in range(n) if ra[4 * i:4 * i + 4] != rb[4 * i:4 * i + 4])
        hi = next(i for i in range(n - 1, -1, -1) if ra[4 * i:4 * i + 4] != rb[4 * i:4 * i + 4])
        left, right = min(left, min_x + lo), max(right, min_x + hi)
    if top is None:
        return None
    return left, top, right - left + 1, bottom - top + 1


def percentile(values, p):
    """The nearest-rank p-th percentile."""
    ranked = sorted(values)
    return ranked[max(0, math.ceil(p / 100.0 * len(ranked)) - 1)]


def differing(a, b, box):
    """The share of the pixels in `box` (x, y, w, h) that differ between the
    snaps `a` and `b`."""
    w, _, da = a
    _, _, db = b
    x, y, bw, bh = box
    total = changed = 0
    for row in range(y, y + bh):
        ra, rb = da[4 * (row * w + x):4 * (row * w + x + bw)], db[4 * (row * w + x):4 * (row * w + x + bw)]
        if ra == rb:
            total += bw
            continue
        for i in range(0, len(ra), 4):
            total += 1
            changed += ra[i:i + 3] != rb[i:i + 3]
    return changed / max(total, 1)


def wait_settled(st, count, limit):
    """Waits until `count` "Connection to device lost" rows (code 6) are stored or
    their number has not changed for 5 s, at most `limit` s. Returns the count."""
    last, since, end = -1, time.time(), time.time() + limit
    while time.time() < end:
        n = st.count_events(6)
        if n >= count:
            return n
        if n != last:
            last, since = n, time.time()
        elif time.time() - since >= 5:
            return n
        time.sleep(0.5)
    return last


def main_window(st):
    """The station's main window: the largest of its shown windows of that title."""
    best, area = None, 0
    for wid in st.x(["xdotool", "search", "--onlyvisible", "--pid", str(st.proc.pid), "--name", "XEL Dozidez"]).split():
        geometry = dict(line.split("=", 1) for line in
                        st.x(["xdotool", "getwindowgeometry", "--shell", wid]).decode().split())
        if int(geometry["WIDTH"]) * int(geometry["HEIGHT"]) > area:
            best, area = wid.decode(), int(geometry["WIDTH"]) * int(geometry["HEIGHT"])
    if not best:
        raise SystemExit("no main window")
    return best


def measure(args, tabwatch, program, label):
    """Starts the station `program` with the devices in its database, opens
    --windows XEL-08 windows and returns (first, most, periods, pixels, missed,
    MB per tab): the times of the windows seen, and the number not seen within
    --watch seconds."""
    addresses = ["127.0.0.%d" % (2 + i) for i in range(args.devices)]
    procs = bs.Procs()
    print("[%s] %s" % (label, program or os.path.join(args.build, "dozidez")))
    print("[%s] load before: %s" % (label, xb.load()))
    with tempfile.TemporaryDirectory(prefix="doz-xelwin-") as work:
        try:
            xb.start_simulator(procs, work, addresses)
            st = bs.Station(args.build, procs, program)

            def register(st):
                # Names of one length: a name typed in full selects that row alone.
                xb.register_xels(st, [(device_name(i), a, 0) for i, a in enumerate(addresses)])
                st.register_gateways(["127.1.%d.%d" % (1 + i // 250, 1 + i % 250) for i in range(args.gateways)])

            proc = st.start_with(register)
            time.sleep(args.warmup)
            lost = wait_settled(st, args.gateways, 180)
            print("[%s] %d of %d gateways' lost rows stored before the windows open" % (label, lost, args.gateways))
            window = main_window(st)

            def key(name):
                subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=st.env(), check=True, timeout=20)

            def select(i):
                # The tree's keyboard search: the whole name, typed within its interval.
                time.sleep(0.5)  # a new search, not the previous name's
                subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "15", device_name(i)],
                               env=st.env(), check=True, timeout=20)
                time.sleep(0.1)

            # One window opened first, not measured: it finds where tabs show,
            # and its page is the one every measured window must look like. A
            # station whose event loop is busy (2,000 gateways that never
            # answer) may take long: it gets --watch seconds, as every measured
            # window.
            snap_a, snap_b = os.path.join(work, "a.snap"), os.path.join(work, "b.snap")
            select(0)
            subprocess.run([tabwatch, "snap", window, snap_a], env=st.env(), check=True, timeout=20)
            key("Return")
            before, box, opened = read_snap(snap_a), None, time.time()
            while box is None and time.time() - opened < args.watch:
                time.sleep(0.5)
                subprocess.run([tabwatch, "snap", window, snap_b], env=st.env(), check=True, timeout=20)
                box = changed_box(before, read_snap(snap_b), before[0] // 3)  # right of the object tree
            if not box:
                raise SystemExit("[%s] the first window did not show within %d s" % (label, args.watch))
            print("[%s] first window (not measured) seen after %.1f s" % (label, time.time() - opened))
            time.sleep(1)  # the box of the whole change
            subprocess.run([tabwatch, "snap", window, snap_b], env=st.env(), check=True, timeout=20)
            box = changed_box(before, read_snap(snap_b), before[0] // 3)
            # The line under the tab bar where the page shows the device's name:
            # it changes with every window, while the tab bar's alarm lamps blink.
            x, y = before[0] // 4, box[1] + 32
            w = box[0] + box[2] - x
            h = min(48, before[1] - y)
            print("[%s] watched band: %dx%d at %d,%d of the %dx%d window" % (label, w, h, x, y, before[0], before[1]))
            # The page below the tab bar: a XEL-08 page differs from another in
            # its name and values only (well under 1 % of the pixels), a
            # gateway's page in most of them.
            page = (x, box[1] + 30, w, max(1, before[1] - box[1] - 60))
            reference = read_snap(snap_b)
            time.sleep(1)

            rss0 = bs.rss_mb(proc.pid)
            first, most, periods, pixels, missed = [], [], [], [], 0
            for i in range(1, args.windows + 1):
                select(i)
                watch = procs.start([tabwatch, "watch", window, str(x), str(y), str(w), str(h), str(args.watch)],
                                    env=st.env(), stdout=subprocess.PIPE, text=True)
                if watch.stdout.readline().strip() != "ready":
                    raise SystemExit("tabwatch did not start")
                key("Return")
                out = watch.communicate(timeout=args.watch + 30)[0].split()
                procs.stop(watch)
                if len(out) >= 8 and out[0] == "key_to_first_ms":
                    first.append(float(out[1]))
                    most.append(float(out[3]))
                    periods.append(float(out[7]))
                    pixels.append((int(out[9]), int(out[11])))
                else:
                    missed += 1
                time.sleep(0.6)
                subprocess.run([tabwatch, "snap", window, snap_b], env=st.env(), check=True, timeout=20)
                other = differing(reference, read_snap(snap_b), page)
                if other > PAGE_DIFFERS:
                    raise SystemExit("[%s] window %d: Enter on %s showed another page (%.0f %% of its pixels differ"
                                     " from a XEL-08 page): the tree's selection was not on %s"
                                     % (label, i, device_name(i), 100 * other, device_name(i)))
            time.sleep(3)
            rss1 = bs.rss_mb(proc.pid)
            st.stop()
            print("[%s] load during: %s" % (label, xb.load()))
        finally:
            procs.stop_all()
    return first, most, periods, pixels, missed, (rss1 - rss0) / args.windows


def report(args, label, result):
    first, most, periods, pixels, missed, per_tab = result
    if first:
        print("[%s] Enter to tab shown, %d windows (%d XEL-08s polled, %d gateways): first change mean %.1f ms,"
              " median %.1f ms, worst %.1f ms; 90 %% shown mean %.1f ms, median %.1f ms, worst %.1f ms;"
              " read period %.2f ms"
              % (label, len(first), args.devices, args.gateways, statistics.mean(first), statistics.median(first),
                 max(first), statistics.mean(most), statistics.median(most), max(most), statistics.mean(periods)))
        print("[%s] each, first/90 %% ms (pixels changed at first/most): " % label
              + " ".join("%.0f/%.0f (%d/%d)" % (a, b, c[0], c[1]) for a, b, c in zip(first, most, pixels)))
    if missed:
        print("[%s] windows with no change seen within %d s: %d" % (label, args.watch, missed))
    print("[%s] memory: %.2f MB per XEL-08 tab page" % (label, per_tab))


def figures(args, result):
    """(p95, median) of the time to 90 % shown, over every window opened: a
    window not seen counts as longer than any seen. Texts, in ms."""
    most, missed = result[1], result[4]
    values = most + [math.inf] * missed
    if not values:
        return "-", "-"

    def text(v):
        return "%.1f" % v if v != math.inf else "over %d000" % args.watch
    return text(percentile(values, 95)), text(statistics.median(values))


def main():
    ap = bs.arguments(__doc__, devices=200, windows=40, warmup=20, gateways=2000, watch=20)
    ap.add_argument("--before", help="the station's program before the change, measured first in the same run")
    args = ap.parse_args()
    args.gateways = max(0, min(60000, args.gateways))
    args.devices = max(3, min(250, args.devices))
    args.windows = max(1, min(args.devices - 1, args.windows, 60))
    args.watch = max(2, min(120, args.watch))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd")
    tabwatch = os.path.join(args.build, "bench", "xel", "tabwatch")
    if not os.path.exists(tabwatch):
        raise SystemExit("build tabwatch first")
    runs = ([("before", args.before)] if args.before else []) + [("after" if args.before else "station", args.program)]
    results = []
    for label, program in runs:
        results.append((label, measure(args, tabwatch, program, label)))
        report(args, label, results[-1][1])
    print("Enter to 90 %% of the tab shown, %d XEL-08 windows, %d XEL-08s and %d gateways in the tree:"
          % (args.windows, args.devices, args.gateways))
    for label, result in results:
        p95, median = figures(args, result)
        print("  %-8s p95 %s ms, median %s ms, not seen %d" % (label, p95, median, result[4]))


if __name__ == "__main__":
    main()
