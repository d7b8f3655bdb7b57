#!/usr/bin/env python3
"""Trap storms against the real station and net-snmp's snmptrapd, in one run.

For each rate (default 20,000, 50,000 and 100,000 coldStart traps/s, 10 s each)
the station (build/dozidez on a private Xvfb with a tray host, one gateway at
127.0.0.2 registered in its database and served by snmpd) and snmptrapd (its own
port, the same 8 MB receive buffer, its notification log table off) are offered
the same traps from 127.0.0.2.
(The display runs without a window manager: the stall probe stands in for it.)
Reported per rate and receiver: traps sent, events committed ("logdata" rows of
type 83) or lines logged, CPU per trap, for the station the time from the last
trap to its committed row and the longest stall of its event loop (X11 pings
every 5 ms); and the station's resident memory at start and after the runs
(together at least 1,000,000 traps).

It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.0.0.2): run it
under the shared lock, as root, with a built tree:
    flock /tmp/doz-e2e.lock bench/snmp/bench_trapstorm.py --build build
(or in a network namespace of its own: unshare -n sh -c 'ip link set lo up; ...').
--station-cpus 2,3 runs the station on two cores.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchstation as bs  # noqa: E402

SOURCE_ADDRESS = "127.0.0.2"
TRAPD_PORT = 16162
RECEIVE_BUFFER = 8 * 1024 * 1024


def send(build, port, rate, seconds):
    out = subprocess.run([os.path.join(build, "bench", "snmp", "trapsender"), SOURCE_ADDRESS, str(port), str(rate),
                          str(seconds)], capture_output=True, text=True, timeout=seconds + 30).stdout.split()
    return int(out[1]), int(out[3]) / 1e9  # sent, time of the last send


def run_station(args, procs, work):
    st = bs.Station(args.build, procs, args.program)
    st.start_display(window_manager=False)  # the stall probe takes the window manager's place
    gateways = bs.start_gateways(procs, os.path.join(work, "gw"), [SOURCE_ADDRESS])
    st.start()  # creates the database
    time.sleep(2)
    st.stop()
    st.register_gateways([SOURCE_ADDRESS])
    proc = st.start()
    if args.station_cpus:
        # Every thread of the station (those it starts later inherit it).
        cpus = {int(c) for c in args.station_cpus.split(",")}
        for task in os.listdir("/proc/%d/task" % proc.pid):
            os.sched_setaffinity(int(task), cpus)
        print("station: on CPUs %s" % ",".join(str(c) for c in sorted(cpus)))
    window = st.window()
    time.sleep(args.warmup)
    rss_start = bs.rss_mb(proc.pid)
    print("station: receive buffer %d bytes, resident %.1f MB at start" % (bs.receive_buffer(162), rss_start))
    results, total = [], 0
    for rate in args.rates:
        before = st.count_events(83)
        cpu0 = bs.cpu_seconds(proc.pid)
        probe = subprocess.Popen([os.path.join(args.build, "bench", "snmp", "loopprobe"), window, "5",
                                  str(args.seconds + 2)], env=st.env(), stdout=subprocess.PIPE, text=True)
        sent, last_sent = send(args.build, 162, rate, args.seconds)
        stored, seen = bs.settle(lambda: st.count_events(83) - before, 60.0, 3.0, expected=sent, step=0.02)
        cpu = bs.cpu_seconds(proc.pid) - cpu0
        stall = probe.communicate(timeout=60)[0].split()
        total += sent
        results.append((rate, sent, stored, cpu, seen - last_sent, float(stall[5]), bs.rss_mb(proc.pid)))
        print("  %7d/s sent %8d stored %8d (%5.1f %% lost) cpu %6.1f us/trap, committed %5.2f s after the last"
              " trap, longest stall %6.1f ms, resident %.1f MB" % (rate, sent, stored, 100.0 * (sent - stored) / sent,
                                                                    1e6 * cpu / max(stored, 1), seen - last_sent,
                                                                    float(stall[5]), bs.rss_mb(proc.pid)))
        sys.stdout.flush()
        time.sleep(2)
    extra = 0
    while total < 1000000:  # top up to a million traps for the memory figure
        n = min(args.seconds, (1000000 - total + 49999) // 50000)
        sent, _ = send(args.build, 162, 50000, n)
        total += sent
        extra += sent
    if extra:
        bs.settle(lambda: st.count_events(83), 60, 3, step=0.02)
    rss_end = bs.rss_mb(proc.pid)
    print("station: resident %.1f MB at start, %.1f MB after %d traps (%+.1f MB)" % (rss_start, rss_end, total,
                                                                                    rss_end - rss_start))
    st.stop()
    procs.stop(gateways)
    return results, rss_start, rss_end, total


def run_trapd(args, procs, work):
    conf = os.path.join(work, "trapd")
    os.makedirs(conf)
    with open(os.path.join(conf, "snmptrapd.conf"), "w") as f:
        f.write("disableAuthorization yes\n")
        # snmptrapd also keeps every notification in its notification log table
        # (NOTIFICATION-LOG-MIB), work that the station has no counterpart of and
        # that took the yardstick below one trap in four at 20,000/s: off.
        f.write("doNotRetainNotificationLogs yes\n")
        # The kernel doubles what is asked (capped at twice net.core.rmem_max), as
        # for the station's request of 8 MB; ss shows what each socket got.
        f.write("[snmp] serverRecvBuf %d\n" % (RECEIVE_BUFFER // 2))
    results = []
    for rate in args.rates:
        log = os.path.join(conf, "traps-%d.log" % rate)
        env = dict(os.environ, MIBS="", MIBDIRS="")
        p = procs.start([bs.tool("snmptrapd"), "-f", "-Lf", log, "-C", "-c", os.path.join(conf, "snmptrapd.conf"),
                         "-On", "-n", "-F", "T %w\n", "udp:127.0.0.1:%d" % TRAPD_PORT], env=env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bs.Station.wait_for(lambda: os.path.exists(log) and b"NET-SNMP version" in open(log, "rb").read(), 10)
        rb = bs.receive_buffer(TRAPD_PORT)
        cpu0 = bs.cpu_seconds(p.pid)
        sent, last_sent = send(args.build, TRAPD_PORT, rate, args.seconds)
        count = lambda: open(log, "rb").read().count(b"\nT ")  # noqa: E731
        bs.settle(count, 60, 3, expected=sent, step=0.02)
        cpu = bs.cpu_seconds(p.pid) - cpu0
        procs.stop(p)
        logged = count()
        results.append((rate, sent, logged, cpu))
        print("  %7d/s sent %8d logged %8d (%5.1f %% lost) cpu %6.1f us/trap (receive buffer %d bytes)"
              % (rate, sent, logged, 100.0 * (sent - logged) / sent, 1e6 * cpu / max(logged, 1), rb))
        sys.stdout.flush()
    return results


def main():
    ap = bs.arguments(__doc__)
    ap.add_argument("--rates", default="20000,50000,100000")
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--warmup", type=int, default=5)
    ap.add_argument("--station-cpus", help="runs the station on these CPUs only, e.g. 2,3 (as taskset -c 2,3)")
    args = ap.parse_args()
    args.rates = [max(1, min(2000000, int(r))) for r in args.rates.split(",")]
    args.seconds = max(1, min(60, args.seconds))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd", "snmptrapd", "ss")
    procs = bs.Procs()
    with tempfile.TemporaryDirectory(prefix="doz-storm-") as work:
        try:
            print("station (%s)" % (args.program or os.path.join(args.build, "dozidez")))
            station, rss0, rss1, total = run_station(args, procs, work)
            print("snmptrapd")
            trapd = run_trapd(args, procs, work)
        finally:
            procs.stop_all()
    print("\nrate/s   stored station / logged snmptrapd   CPU us/trap station / snmptrapd   commit lag   stall")
    for (rate, sent, stored, cpu, lag, stall, _), (_, tsent, logged, tcpu) in zip(station, trapd):
        print("%7d   %8d of %d / %8d of %d   %6.1f / %6.1f   %5.2f s   %6.1f ms"
              % (rate, stored, sent, logged, tsent, 1e6 * cpu / max(stored, 1), 1e6 * tcpu / max(logged, 1), lag,
                 stall))
    print("resident memory: %.1f MB at start, %.1f MB after %d traps" % (rss0, rss1, total))


if __name__ == "__main__":
    main()
