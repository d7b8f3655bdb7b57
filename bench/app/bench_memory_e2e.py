#!/usr/bin/env python3
"""Resident memory of the real station over a long run under steady load: is it
flat once warmed up?

The station (build/dozidez on a private Xvfb with openbox and a tray host) has
in its database 200 gateways (--gateways) on 127.0.0.2 onwards, answered by one
snmpd and polled every second, and 50 XEL-08s (--links) that call in over the
TCP link from 127.0.1.x (xellinkload of tests/xel: they answer every status
request at once and call again 3 s after a closed link). trapsender (bench/snmp)
offers it 500 coldStart traps a second (--traps), from every gateway's address
in turn; each becomes an event, a line of the live log and a row of the
database. Everything runs on loopback.

The station's resident memory (VmRSS from /proc) is sampled every --interval
seconds for --minutes minutes (60 for the long run). After the warm-up
(--warmup-minutes; by default half the run, at most 30 minutes) the slope of a
least-squares line through the samples is reported, with the mean of the first
and the last third of that stretch, and the run is called flat when the line
rises less than --limit-mb-per-hour (default 6 MB an hour). The warm-up has to
cover what fills up to its bound: the live log (100,000 lines, 3 to 4 minutes
at 500 events a second) and each gateway window's own 1,000 lines (about 7
minutes at 2.5 events a second per gateway, and as long again until the pages
of their lists have all been written once).
Also reported: the rows stored and the traps sent (so a station that fell
behind shows), "Connection to device lost" rows (code 6: gateways that did not
answer), the links connected at the end and the station's CPU.

With --malloc-stats the C library's own figures are printed at the end of the
warm-up and at the end (gdb attaches and calls malloc_stats(): memory in use
against memory the allocator holds, per arena), which tells a growing
container from memory that the allocator keeps. The station stops for a moment
while gdb attaches: the slope then starts a minute after the warm-up.

It uses the station's fixed ports (162, 7754, 7500, and 161 on the gateways'
addresses): run it under the shared lock, as root, with a built tree (the
tests give xellinkload):
    flock /tmp/doz-e2e.lock bench/app/bench_memory_e2e.py --build build --minutes 60
(or in a network namespace of its own: unshare -n sh -c 'ip link set lo up; ...').
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "xel"))
import xelbench as xb  # noqa: E402
from xelbench import bs  # noqa: E402

LINK_PORT = 7500
FIRST_IDENTITY = 810001
LOST = 6


def fit(samples):
    """Slope (per minute) and intercept of the least-squares line through
    [(minutes, MB)], and the standard error of the slope."""
    n = len(samples)
    mx = sum(t for t, _ in samples) / n
    my = sum(m for _, m in samples) / n
    sxx = sum((t - mx) ** 2 for t, _ in samples)
    if n < 3 or sxx <= 0:
        return 0.0, my, 0.0
    slope = sum((t - mx) * (m - my) for t, m in samples) / sxx
    residual = sum((m - (my + slope * (t - mx))) ** 2 for t, m in samples)
    return slope, my - slope * mx, (residual / (n - 2) / sxx) ** 0.5


def malloc_stats(pid, out_path):
    """The C library's malloc_stats() of the station, called once through gdb
    (it writes to the station's standard error, which is its output file):
    a line with the total held and in use, and one for each arena that holds
    1 MB or more."""
    with open(out_path, "rb") as f:
        f.seek(0, 2)
        start = f.tell()
    subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "call (void)malloc_stats()"],
                   capture_output=True, timeout=120)
    time.sleep(0.5)
    with open(out_path, "rb") as f:
        f.seek(start)
        text = f.read().decode(errors="replace")
    arenas, name, held = [], None, 0
    for line in text.splitlines():
        line = line.strip()
        m = re.match(r"(Arena \d+|Total \(incl. mmap\)):$", line)
        if m:
            name = m.group(1)
            continue
        m = re.match(r"(system|in use) bytes\s*=\s*(\d+)$", line)
        if m and name:
            if m.group(1) == "system":
                held = int(m.group(2))
            else:
                arenas.append((name, held, int(m.group(2))))
    lines = ["  %-18s held %7.1f MB, in use %7.1f MB" % (n, h / 2.0 ** 20, u / 2.0 ** 20)
             for n, h, u in arenas if n.startswith("Total") or h >= 2 ** 20]
    return "\n".join(lines) or "  (no figures: gdb could not call malloc_stats)"


def main():
    ap = bs.arguments(__doc__, minutes=10, gateways=200, links=50, traps=500, interval=5)
    ap.add_argument("--warmup-minutes", type=float, help="minutes left out of the slope (default: half, at most 30)")
    ap.add_argument("--limit-mb-per-hour", type=float, default=6.0, help="the most rise an hour still called flat")
    ap.add_argument("--malloc-stats", action="store_true",
                    help="print the allocator's figures after the warm-up and at the end (gdb)")
    args = ap.parse_args()
    args.minutes = max(2, min(24 * 60, args.minutes))
    args.gateways = max(1, min(1000, args.gateways))
    args.links = max(0, min(200, args.links))
    args.traps = max(0, min(20000, args.traps))
    args.interval = max(1, min(60, args.interval))
    warmup = args.warmup_minutes if args.warmup_minutes is not None else min(30.0, args.minutes / 2.0)
    warmup = max(0.0, min(args.minutes - 1.0, warmup))
    # The samples of the slope: after the warm-up, and after the stop of gdb's attach.
    tail_from = min(args.minutes - 1.0, warmup + 1.0) if args.malloc_stats else warmup
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd",
            *(["gdb"] if args.malloc_stats else []))
    linkload = os.path.join(args.build, "tests", "xel", "xellinkload")
    sender = os.path.join(args.build, "bench", "snmp", "trapsender")
    for tool in ([linkload] if args.links else []) + ([sender] if args.traps else []):
        if not os.path.exists(tool):
            raise SystemExit("build %s first" % os.path.basename(tool))
    addresses = bs.loopback_addresses(args.gateways)
    run_seconds = int(args.minutes * 60)
    procs = bs.Procs()
    print("station (%s): %d gateways polled, %d XEL-08 links, %d traps/s, %d min, RSS every %d s"
          % (args.program or os.path.join(args.build, "dozidez"), args.gateways, args.links, args.traps,
             args.minutes, args.interval))
    print("load before: %s" % xb.load())
    with tempfile.TemporaryDirectory(prefix="doz-memory-") as work:
        try:
            bs.start_gateways(procs, os.path.join(work, "gw"), addresses)
            st = bs.Station(args.build, procs, args.program)

            def register(st):
                st.register_gateways(addresses)
                if args.links:
                    xb.register_xels(st, [("link%d" % i, "", FIRST_IDENTITY + i) for i in range(args.links)])

            proc = st.start_with(register)
            rss_start = bs.rss_mb(proc.pid)
            load = None
            ticks = os.path.join(work, "links.out")
            if args.links:
                # It ends by itself a minute after the run; stopped by its PID at the end. Its
                # line a second ("t <s> connected <n> requests <total>") goes to a file.
                with open(ticks, "w") as out:
                    load = procs.start([linkload, "--port", str(LINK_PORT), "--count", str(args.links),
                                        "--seconds", str(run_seconds + 60), "--first-identity", str(FIRST_IDENTITY),
                                        "--name-prefix", "XEL ", "--source-net", "127.0.1",
                                        "--sources", str(min(args.links, 200)), "--stagger", "20", "--redial", "3",
                                        "--plain-status", "--ticks", "--quiet"], stdout=out, stderr=subprocess.DEVNULL)
            traps = None
            if args.traps:
                traps = procs.start([sender, addresses[0], "162", str(args.traps), str(run_seconds),
                                     str(args.gateways)], stdout=subprocess.PIPE, text=True)
            t0 = time.time()
            cpu0 = bs.cpu_seconds(proc.pid)
            samples = []  # (minutes, MB)
            next_print = 0.0
            lost_warm = stats_warm = None
            while True:
                now = time.time() - t0
                if now > run_seconds:
                    break
                if lost_warm is None and now >= warmup * 60:
                    lost_warm = st.count_events(LOST)
                    if args.malloc_stats:
                        stats_warm = malloc_stats(proc.pid, os.path.join(st.tmp.name, "station.out"))
                rss = bs.rss_mb(proc.pid)
                if proc.poll() is not None:
                    raise SystemExit("the station ended with %s" % proc.returncode)
                samples.append((now / 60.0, rss))
                if now >= next_print:
                    print("  %6.1f min  RSS %7.1f MB  rows %9d  lost %d" % (now / 60.0, rss, xb.last_row(st),
                                                                          st.count_events(LOST)))
                    sys.stdout.flush()
                    next_print += 60.0
                time.sleep(max(0.0, args.interval - (time.time() - t0 - now)))
            wall = time.time() - t0
            cpu = bs.cpu_seconds(proc.pid) - cpu0
            rss_end = bs.rss_mb(proc.pid)
            sent = 0
            if traps:
                out = traps.communicate(timeout=60)[0].split()
                sent = int(out[1]) if len(out) >= 2 else 0
            time.sleep(2)
            rows = xb.last_row(st)
            lost = st.count_events(LOST) - (lost_warm or 0)
            stats = malloc_stats(proc.pid, os.path.join(st.tmp.name, "station.out")) if args.malloc_stats else ""
            connected = "-"
            if load:
                procs.stop(load)
                with open(ticks) as f:
                    last = [line.split() for line in f if line.startswith("t ")]
                if last:
                    connected = last[-1][3]
            st.stop()
        finally:
            procs.stop_all()
    print("load after: %s" % xb.load())

    tail = [(t, m) for t, m in samples if t >= tail_from]
    slope, _, error = fit(tail)
    third = max(1, len(tail) // 3)
    first_mean = sum(m for _, m in tail[:third]) / third
    last_mean = sum(m for _, m in tail[-third:]) / third
    per_hour = 60.0 * slope
    flat = per_hour < args.limit_mb_per_hour
    print("rows stored %d, traps sent %d; \"Connection to device lost\" rows after the warm-up %d; links connected"
          " at the end %s of %d; station CPU %.1f %% of a core"
          % (rows, sent, lost, connected, args.links, 100.0 * cpu / wall))
    if stats_warm:
        print("allocator (malloc_stats) after the warm-up:\n" + stats_warm)
    if stats:
        print("allocator (malloc_stats) at the end:\n" + stats)
    print("RSS: %.1f MB at start, %.1f MB at the end, highest %.1f MB" % (rss_start, rss_end,
                                                                       max(m for _, m in samples)))
    print("from %.1f min on (%d samples over %.1f min): slope %+.2f MB/h (+/- %.2f), mean of the first"
          " third %.1f MB, of the last third %.1f MB"
          % (tail_from, len(tail), tail[-1][0] - tail[0][0], per_hour, 60.0 * error, first_mean, last_mean))
    print("RSS after warm-up: %s (limit %.1f MB/h)" % ("FLAT" if flat else "RISING", args.limit_mb_per_hour))
    return 0 if flat else 1


if __name__ == "__main__":
    sys.exit(main())
