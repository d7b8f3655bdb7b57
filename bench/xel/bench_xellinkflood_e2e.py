#!/usr/bin/env python3
"""A XEL-08 controller calling in on the real station's TCP link beside a flood
of slow connections: the time until the station asks it who it is.

For each flood (--floods, e.g. "300x1,300x4": source addresses x connections
each) the station (build/dozidez on a private Xvfb with openbox and a tray host,
a new database) is started afresh. xellinkflood (bench/xel of the build; one
process for the flood, one for the controller) opens
the flood on port 7500 from 127.1.0.1 on (each connection begins an identity
frame and then sends one byte of a name that never ends every 500 ms, and calls
again a second after the station closes it, --redial-ms, 0: never); after a warm-up a controller calls
from 127.0.0.2, answers as a XEL-08 does and hangs up once linked, --probes
times, 4 s apart. Reported per flood:
  - asked: from the controller's connect to the station's identity request;
  - linked: to the station's first status request after the identity (the
    station has taken it and given the link to a node);
  - the flood's connections open (fewest and most, sampled once a second),
    the calls the flood made and the connections the station closed;
  - the station's CPU (user + system, all threads, from /proc) over the run.
IPv6 on the loopback interface has only ::1, so floods from one /64 are played
in tests/xel/tst_xellinkadmission instead.

It uses the station's fixed ports: run it as root under the shared lock, or in
a network namespace of its own:
    unshare -n sh -c 'ip link set lo up; bench/xel/bench_xellinkflood_e2e.py --build build'
--program runs another build of the station (a copy of an older dozidez) with
the same flood tool.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xelbench as xb  # noqa: E402
from xelbench import bs  # noqa: E402

LINK_PORT = 7500


def summary(values):
    got = [v for v in values if v >= 0]
    if not got:
        return "never (%d calls)" % len(values)
    text = "median %.0f ms, max %.0f ms" % (statistics.median(got), max(got))
    if len(got) < len(values):
        text += ", %d of %d calls never" % (len(values) - len(got), len(values))
    return text


def run_flood(args, flood_tool, sources, per_source):
    procs = bs.Procs()
    try:
        st = bs.Station(args.build, procs, args.program)
        proc = st.start_with(None)
        time.sleep(3)
        cpu0 = bs.cpu_seconds(proc.pid)
        t0 = time.time()
        # The flood and the controller in two processes: the controller's times
        # do not wait for the flood's own work.
        flood = procs.start([flood_tool, "--port", str(LINK_PORT), "--sources", str(sources),
                             "--per-source", str(per_source), "--redial-ms", str(args.redial_ms), "--seconds", "1800"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        probe = procs.start([flood_tool, "--port", str(LINK_PORT), "--probes", str(args.probes),
                             "--warmup-ms", str(args.warmup_ms), "--probe-every-ms", "4000"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        probe_out, probe_err = probe.communicate(timeout=args.probes * 70 + args.warmup_ms / 1000 + 120)
        cpu = bs.cpu_seconds(proc.pid) - cpu0
        wall = time.time() - t0
        flood.terminate()  # it prints what it counted and ends
        flood_out, _ = flood.communicate(timeout=60)
        st.stop()
        lines = [ln for ln in (probe_out + flood_out).splitlines() if ln.startswith("{")]
        if len(lines) < 2:
            raise SystemExit("xellinkflood printed too little: %s" % probe_err)
        r = {}
        for ln in lines:
            r.update(json.loads(ln))
        r["stationCpuPercent"] = 100.0 * cpu / wall
        return r
    finally:
        procs.stop_all()


def main():
    ap = bs.arguments(__doc__, probes=5, warmup_ms=3000, redial_ms=1000)
    ap.add_argument("--floods", default="300x1,300x4,3000x1,3000x4",
                    help="comma-separated SOURCESxPER_SOURCE (default %(default)s)")
    args = ap.parse_args()
    args.probes = max(1, min(50, args.probes))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo")
    flood_tool = os.path.join(args.build, "bench", "xel", "xellinkflood")
    if not os.path.exists(flood_tool):
        raise SystemExit("build xellinkflood first (a build with the tests and benchmarks)")
    floods = []
    for item in args.floods.split(","):
        s, k = item.lower().split("x")
        floods.append((max(0, min(60000, int(s))), max(1, min(64, int(k)))))
    print("station: %s; the flood calls again %s" % (args.program or os.path.join(args.build, "dozidez"),
          "after %d ms" % args.redial_ms if args.redial_ms else "never"))
    print("load before: %s" % xb.load())
    with tempfile.TemporaryDirectory(prefix="doz-xellinkflood-"):
        for sources, per_source in floods:
            r = run_flood(args, flood_tool, sources, per_source)
            opened = ("%d to %d" % (r["openMin"], r["openMax"])) if r["openMin"] >= 0 else "not sampled"
            print("flood %d addresses x %d (%d connections): asked %s; linked %s; flood connections open"
                  " %s, %d flood calls, %d closed by the station; station CPU %.0f %% of a core"
                  % (sources, per_source, r["floodConnections"], summary(r["askedMs"]), summary(r["linkedMs"]),
                     opened, r["calls"], r["closedByStation"], r["stationCpuPercent"]))
            sys.stdout.flush()
    print("load after: %s" % xb.load())


if __name__ == "__main__":
    main()
