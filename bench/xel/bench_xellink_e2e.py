#!/usr/bin/env python3
"""500 XEL-08s on their TCP link to the real station, polled every second.

The station (build/dozidez on a private Xvfb with openbox and a tray host) has
500 XEL-08 nodes in its database, each with the identity of one link and no IP
address (so nothing is polled over SNMP). xellinkload (tests/xel of the build) connects
500 controllers to the station's port 7500 from 127.0.1.1 to 127.0.1.200; each
tells its identity when asked and answers every status request at once, and
calls again when its connection is closed. The station gives each link to the
node of its identity and polls it at its default interval of 1 s. After a
warm-up it is measured for 60 s:
  - time-outs on live links, seen by the devices: polls the station missed (two
    status requests on one link more than 2 s apart), links it closed, and the
    fewest and most requests a link got;
  - the rows the station stored in the period ("Connection to device lost" is
    code 6);
  - the station's CPU (user + system, all threads, from /proc);
  - memory per link: the station's resident memory before the devices call and
    once they are all linked and polled, divided by their number.
With --new the nodes are not stored beforehand: the station stores each link
as a new node (and reads its settings) as it comes; it keeps at most 256 nodes
known only by their link, so --new (on a new database) runs at most 256 links.

It uses the station's fixed ports: run it under the shared lock, as root, with
a built tree:
    flock /tmp/doz-e2e.lock bench/xel/bench_xellink_e2e.py --build build
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xelbench as xb  # noqa: E402
from xelbench import bs  # noqa: E402

LINK_PORT = 7500
FIRST_IDENTITY = 700001
NEW_NODES_PER_RUN = 256  # the station refuses new identities beyond 256 link-only nodes


def main():
    ap = bs.arguments(__doc__, links=500, seconds=60, warmup=30)
    ap.add_argument("--new", action="store_true", help="the station stores the links as new nodes")
    ap.add_argument("--keep", help="copy the station's database and output into this folder at the end")
    args = ap.parse_args()
    args.links = max(1, min(2000, args.links))
    args.seconds = max(5, min(300, args.seconds))
    args.warmup = max(5, min(300, args.warmup))
    if args.new and args.links > NEW_NODES_PER_RUN:
        print("--new: %d links (the station keeps at most %d nodes known only by their link)"
              % (NEW_NODES_PER_RUN, NEW_NODES_PER_RUN))
        args.links = NEW_NODES_PER_RUN
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo")
    linkload = os.path.join(args.build, "tests", "xel", "xellinkload")
    if not os.path.exists(linkload):
        raise SystemExit("build xellinkload first (a build with the tests)")
    procs = bs.Procs()
    print("load before: %s" % xb.load())
    with tempfile.TemporaryDirectory(prefix="doz-xellink-"):
        try:
            st = bs.Station(args.build, procs, args.program)
            proc = st.start_with(None if args.new else lambda st: xb.register_xels(
                st, [("link%d" % i, "", FIRST_IDENTITY + i) for i in range(args.links)]))
            time.sleep(5)
            row0 = xb.last_row(st)
            rss0 = bs.rss_mb(proc.pid)

            load = procs.start([linkload, "--port", str(LINK_PORT), "--count", str(args.links),
                                "--warmup", str(args.warmup), "--seconds", str(args.seconds),
                                "--first-identity", str(FIRST_IDENTITY), "--name-prefix", "XEL ",
                                "--source-net", "127.0.1", "--sources", "200", "--stagger", "0",
                                "--redial", "3", "--plain-status", "--ticks", "--quiet"],
                               stdout=subprocess.PIPE, text=True)
            cpu0 = t0 = rss1 = row_end = cpu1 = t1 = rss2 = None
            summary = None
            connected_at = None
            started = time.time()
            for line in load.stdout:
                f = line.split()
                if f[0] == "t":
                    second, connected = int(f[1]), int(f[3])
                    if connected_at is None and connected == args.links:
                        connected_at = time.time() - started
                    if second == args.warmup:
                        cpu0, t0, rss1 = bs.cpu_seconds(proc.pid), time.time(), bs.rss_mb(proc.pid)
                        row_measured = xb.last_row(st)
                        print("warm-up over: %d of %d connected" % (connected, args.links))
                    if second == args.warmup + args.seconds:
                        cpu1, t1, rss2 = bs.cpu_seconds(proc.pid), time.time(), bs.rss_mb(proc.pid)
                        row_end = xb.last_row(st)  # before the devices go at the end
                elif line.startswith("{"):
                    summary = json.loads(line)
                if time.time() - started > args.warmup + args.seconds + 120:
                    break
            procs.stop(load)
            time.sleep(2)
            rows_all = xb.rows_since(st, row0)
            rows = xb.rows_since(st, row_measured, row_end) if t0 else {}
            st.stop()
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                for name in (st.database, st.database + "-wal", st.database + "-shm",
                             os.path.join(st.tmp.name, "station.out")):
                    if os.path.exists(name):
                        shutil.copy(name, args.keep)
            if not summary or t0 is None or t1 is None:
                raise SystemExit("xellinkload ended early")

            wall = t1 - t0
            print("load during: %s" % xb.load())
            print("links: %s of %d connected at the end, all connected %s after the devices started, "
                  "%s calls in all (a device whose call is closed calls again 3 s later)"
                  % (summary["connectedAtEnd"], args.links,
                     "%.1f s" % connected_at if connected_at is not None else "never", summary["calls"]))
            print("status requests in %d s: %s (%s to %s per link, ideal %d); polls missed (gap over 2 s): %s; "
                  "longest gap %s ms; links closed by the station: %s"
                  % (args.seconds, summary["requests"], summary["minRequestsPerPeer"], summary["maxRequestsPerPeer"],
                     args.seconds, summary["gapsOver2s"], summary["longestRequestGapMs"],
                     summary["closedByStation"]))
            print("stored in the period: %s (code 6 = connection lost: %d); since the links came, with their"
                  " end: %s"
                  % (", ".join("code %s: %d" % kv for kv in sorted(rows.items())) or "nothing", rows.get(6, 0),
                     ", ".join("code %s: %d" % kv for kv in sorted(rows_all.items())) or "nothing"))
            print("station CPU %.1f %% of a core; device ends (xellinkload) %.1f %%"
                  % (100 * (cpu1 - cpu0) / wall, 100 * float(summary["cpuSeconds"]) / wall))
            print("station memory: RSS %.1f MB before, %.1f MB linked (%.1f kB per link), %.1f MB at the end"
                  % (rss0, rss1, 1024 * (rss1 - rss0) / args.links, rss2))
            print("load after: %s" % xb.load())
        finally:
            procs.stop_all()


if __name__ == "__main__":
    main()
