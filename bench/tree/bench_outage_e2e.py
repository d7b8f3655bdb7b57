#!/usr/bin/env python3
"""A site outage and its end against the real station: N gateways lost at once,
then the same N restored at once.

For each N (default 200, 2,000 and 5,000) the station (build/dozidez on a private
Xvfb with a tray host, no window manager: the stall probe takes its place) starts
with a database of N gateways in N/10 objects of ten, at loopback addresses
(127.10.x.y) where nothing answers. The gateways are all polled by the same
one-second tick, so their answers time out together and every one of them is
lost in the same moment. Once every "Connection to device lost" row (type 6) is
in the database, one snmpd starts answering as a gateway on all N addresses, and
every gateway comes back ("Connection to device restored", type 7).

Reported for each burst: the time from the first to the last committed row of
the burst (the database is read every 20 ms; the station commits at most 200 ms
after a write), the longest stall of the window thread and its 99th percentile
(X11 pings every 5 ms, see loopprobe), taken from 2 s before the first row to
the last row, and the station's CPU over that stretch per device. The CPU figure
is what the burst costs: the station's idle rate (its CPU per second over the
3 s just before that stretch: the polls and time-outs of gateways that do not
answer) times the stretch's length is taken off first, so that the fixed 2 s
before the first row and the polling that goes on anyway do not count as the
burst's. Before the restored burst the station is watched idle for 3 s first.
The CPU is sampled every 20 ms on a thread of its own from before that idle
stretch to the end of the burst, also while snmpd starts (which may take
seconds), so the 3 s before the stretch are always sampled.
Targets: every row within 1 s of the first at 2,000; longest stall under 100 ms;
CPU per device flat from 200 to 5,000.

It uses the station's fixed ports and port 161 on 127.10.0.0/16: run it under
the shared lock, as root, with a built tree (loopprobe of bench/snmp):
    flock /tmp/doz-e2e.lock bench/tree/bench_outage_e2e.py --build build
With --perf PREFIX each burst is recorded (perf record, DWARF call graphs) into PREFIX-<burst>-<N>.data;
the window thread's samples are those of the station's process id (perf report --tid).
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

LOST, RESTORED = 6, 7
IDLE_SECONDS = 3.0


def addresses(n):
    return ["127.10.%d.%d" % (i // 250, 2 + i % 250) for i in range(n)]


def register_site(st, addrs):
    """N/10 objects under the root, ten gateways (communication on) in each."""
    db = sqlite3.connect(st.database)
    root = db.execute("SELECT id FROM initdata WHERE type = 0 ORDER BY id LIMIT 1").fetchone()[0]
    next_id = db.execute("SELECT max(id) FROM initdata").fetchone()[0] + 1
    obj = None
    for i, a in enumerate(addrs):
        if i % 10 == 0:
            obj = next_id
            next_id += 1
            db.execute("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                       " VALUES(?, ?, 0, '', ?, '', 0, 1)", (obj, "site%d" % (i // 10), root))
        db.execute("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                   " VALUES(?, ?, 1, ?, ?, '', 0, 1)", (next_id, "gw%d" % i, a, obj))
        next_id += 1
    db.commit()
    db.close()


class CpuSampler(threading.Thread):
    """The station's CPU time (s) every 20 ms on a thread of its own, from
    start() to stop(), whatever the script waits for meanwhile (a peer that
    starts slowly, a database read)."""

    def __init__(self, pid, period=0.02):
        super().__init__(daemon=True)
        self.pid, self.period = pid, period
        self.samples = []  # (monotonic time, cpu s)
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            try:
                self.samples.append((time.monotonic(), bs.cpu_seconds(self.pid)))
            except OSError:  # the station has ended
                break
            self.done.wait(self.period)

    def stop(self):
        self.done.set()
        self.join(10)
        return list(self.samples)


def watch_rows(st, type_, expected, limit):
    """Reads the count of committed rows of `type_` every 20 ms until all
    `expected` are there (or `limit` s pass). Returns (first, last, count)."""
    first = last = None
    count = 0
    end = time.monotonic() + limit
    while time.monotonic() < end:
        now = time.monotonic()
        try:
            n = st.count_events(type_)
        except sqlite3.OperationalError:
            n = count
        if n > count:
            if first is None:
                first = now
            last, count = now, n
        if count >= expected:
            break
        time.sleep(0.02)
    return first, last, count


def cpu_between(samples, t0, t1):
    before = [c for t, c in samples if t <= t0] or [samples[0][1]]
    after = [c for t, c in samples if t >= t1] or [samples[-1][1]]
    return after[0] - before[-1]


def rate_before(samples, t, length):
    """CPU seconds per second over the `length` s before `t` (as much of it as
    was sampled)."""
    inside = [(ts, c) for ts, c in samples if t - length <= ts <= t]
    if len(inside) < 2 or inside[-1][0] - inside[0][0] < 0.5:
        raise SystemExit("too little sampled before the burst to take its idle rate")
    return (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0])


def stalls(trace_path, t0, t1):
    """Longest and 99th-percentile ping reply (ms) of the pings sent in [t0, t1]."""
    lat = []
    with open(trace_path) as f:
        for line in f:
            sent, answered = (int(x) / 1e6 for x in line.split())
            if t0 <= sent <= t1:
                lat.append((answered - sent) * 1000)
    if not lat:
        return 0.0, 0.0, 0
    lat.sort()
    return lat[-1], lat[min(len(lat) - 1, int(len(lat) * 0.99))], len(lat)


def run(args, n, work):
    procs = bs.Procs()
    addrs = addresses(n)
    probe_bin = os.path.join(args.build, "bench", "snmp", "loopprobe")
    try:
        st = bs.Station(args.build, procs, args.program)
        st.start_display(window_manager=False)
        st.start()  # creates the database
        time.sleep(2)
        st.stop()
        register_site(st, addrs)
        results = {}
        proc = st.start()
        window = st.window()
        limit = args.limit

        def measure(name, type_, cause):
            trace = os.path.join(work, "%s-%d.trace" % (name, n))
            probe = subprocess.Popen([probe_bin, window, "5", str(limit), trace], env=st.env(),
                                     stdout=subprocess.PIPE, text=True)
            recorder = None
            if args.perf:
                # The station's threads while the burst lasts (its window thread has the process's id).
                recorder = subprocess.Popen(["perf", "record", "-q", "--call-graph", "dwarf,16384", "-F", "250", "-p", str(proc.pid), "-o",
                                             "%s-%s-%d.data" % (args.perf, name, n)],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The station's CPU is sampled throughout: the idle stretch, the start of
            # the burst's cause (however long its peer takes to start) and the burst.
            sampler = CpuSampler(proc.pid)
            sampler.start()
            time.sleep(0.3)
            if cause:
                # Idle before the burst: the samples the idle rate is taken from.
                time.sleep(IDLE_SECONDS)
                if st.count_events(type_):
                    raise SystemExit("%s: rows of type %d came before the burst" % (name, type_))
                cause()
            first, last, count = watch_rows(st, type_, n, limit - 1)
            time.sleep(0.5)
            samples = sampler.stop()
            if recorder:
                recorder.send_signal(2)  # perf writes its data as it ends
                recorder.wait(60)
            probe.terminate()  # it writes its trace as it ends
            out = probe.communicate(timeout=60)[0]
            if first is None:
                raise SystemExit("%s: no row of type %d came (%s)" % (name, type_, out.strip()))
            t0, t1 = first - 2.0, last
            worst, p99, pings = stalls(trace, t0, t1)
            idle_rate = rate_before(samples, t0, IDLE_SECONDS)
            cpu = cpu_between(samples, t0, t1) - idle_rate * (t1 - t0)
            results[name] = (count, last - first, worst, p99, cpu / max(count, 1) * 1000, pings)
            print("  N=%d %-8s rows %5d of %5d, first to last %6.2f s, longest stall %7.1f ms, p99 %6.1f ms"
                  " (%d pings), CPU %6.3f ms per device (idle %.0f ms/s taken off)"
                  % (n, name, count, n, last - first, worst, p99, pings, 1000 * cpu / max(count, 1),
                     1000 * idle_rate))
            sys.stdout.flush()

        # Nothing answers: the gateways are lost together once their time-outs run out.
        measure("lost", LOST, None)
        time.sleep(2)
        gw_dir = os.path.join(work, "gw-%d" % n)
        os.makedirs(gw_dir, exist_ok=True)
        measure("restored", RESTORED, lambda: bs.start_gateways(procs, gw_dir, addrs))
        st.stop()
        return results
    finally:
        procs.stop_all()


def main():
    ap = bs.arguments(__doc__, limit=120)
    ap.add_argument("--sizes", default="200,2000,5000")
    ap.add_argument("--perf", help="record each burst with perf into PERF-<burst>-<N>.data")
    args = ap.parse_args()
    sizes = [max(10, min(5000, int(s))) for s in args.sizes.split(",")]
    args.limit = max(20, min(590, args.limit))
    bs.need("Xvfb", "trayer", "xdotool", "xprop", "xwininfo", "snmpd")
    if not os.path.exists(os.path.join(args.build, "bench", "snmp", "loopprobe")):
        raise SystemExit("build loopprobe first")
    print("station (%s)" % (args.program or os.path.join(args.build, "dozidez")))
    table = []
    with tempfile.TemporaryDirectory(prefix="doz-outage-") as work:
        for n in sizes:
            table.append((n, run(args, n, work)))
    print("\n     N  burst      rows  first-to-last  longest stall  p99 stall  CPU/device")
    for n, res in table:
        for name in ("lost", "restored"):
            count, span, worst, p99, cpu_ms, _ = res[name]
            print("%6d  %-8s %6d  %10.2f s  %10.1f ms  %6.1f ms  %7.3f ms" % (n, name, count, span, worst, p99,
                                                                             cpu_ms))


if __name__ == "__main__":
    main()
