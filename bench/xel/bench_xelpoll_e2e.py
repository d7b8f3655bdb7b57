#!/usr/bin/env python3
"""Polling 200 (up to 1,000) XEL-08s every second: the real station beside a
minimal poller.

The XEL-08 simulator of the tests (snmpd with tests/xel/xelagent.py behind
pass_persist, one of them per 250 controllers so that the agent keeps up)
answers on 127.0.0.2 to 127.0.0.201 (with --devices 1000 on 127.0.0.2 to
127.0.3.233, consecutive addresses), port 161; the controllers have
no configuration checksum, so the station has nothing to synchronise and keeps
polling. The station (build/dozidez on a private Xvfb with openbox and a tray
host) has the 200 XEL-08s in its database and polls them at its default interval
of 1 s (time-out 3 s, lost after 3). After a warm-up (type checks, the first
reads) it is measured for 60 s:
  - time-outs on live devices, seen on the wire by snmpwatch.py (a packet socket
    on lo matching each request to its answer by address and request id: a
    request not answered within the station's 3 s time-out is a time-out);
  - the "Connection to device lost" rows (code 6) and every other row the station
    stored in the period;
  - the station's CPU (user + system, all threads, from /proc) and memory;
  - the simulator's requests (snmpInPkts) and CPU (snmpd and its agent script).
Then the station is stopped and minipoller (bench/snmp: one request outstanding
per device, the answer matched by id) asks the same devices for the same objects
at the same rate for the same time; its CPU and time-outs are printed beside.

It uses the station's fixed ports and port 161: run it under the shared lock, as
root, with a built tree:
    flock /tmp/doz-e2e.lock bench/xel/bench_xelpoll_e2e.py --build build
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xelbench as xb  # noqa: E402
from xelbench import bs  # noqa: E402

STATION_PORT = 7754
TIMEOUT_S = 3
SIMULATOR_SHARE = 250  # controllers per simulator (snmpd and its agent script)


def simulator_cpu(agents):
    return sum(xb.tree_cpu_seconds(a.pid) for a in agents)


def simulator_packets(shards):
    return sum(xb.in_packets(shard[0]) for shard in shards)


def main():
    args = bs.arguments(__doc__, devices=200, seconds=60, warmup=30).parse_args()
    args.devices = max(1, min(1000, args.devices))
    args.seconds = max(5, min(300, args.seconds))
    args.warmup = max(5, min(300, args.warmup))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd", "snmpget")
    if os.geteuid() != 0:
        raise SystemExit("run as root: port 161 and the packet socket need it")
    addresses = bs.loopback_addresses(args.devices)
    shards = [addresses[i:i + SIMULATOR_SHARE] for i in range(0, len(addresses), SIMULATOR_SHARE)]
    procs = bs.Procs()
    print("load before: %s" % xb.load())
    with tempfile.TemporaryDirectory(prefix="doz-xelpoll-") as work:
        try:
            agents = [xb.start_simulator(procs, os.path.join(work, "sim%d" % n), shard)
                      for n, shard in enumerate(shards)]
            st = bs.Station(args.build, procs, args.program)
            proc = st.start_with(lambda st: xb.register_xels(
                st, [("xel%d" % i, a, 0) for i, a in enumerate(addresses)]))
            time.sleep(args.warmup)

            watch = procs.start([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                               "snmpwatch.py"),
                                 str(args.seconds), str(STATION_PORT), "161", str(TIMEOUT_S)],
                                stdout=subprocess.PIPE, text=True)
            if watch.stdout.readline().strip() != "watching":
                raise SystemExit("snmpwatch did not start")
            row0 = xb.last_row(st)
            packets0 = simulator_packets(shards)
            cpu0, sim0, t0 = bs.cpu_seconds(proc.pid), simulator_cpu(agents), time.time()
            time.sleep(args.seconds)
            cpu1, sim1, t1 = bs.cpu_seconds(proc.pid), simulator_cpu(agents), time.time()
            packets1 = simulator_packets(shards)
            rss = bs.rss_mb(proc.pid)
            wire = json.loads(watch.communicate(timeout=TIMEOUT_S + 30)[0].strip().splitlines()[-1])
            time.sleep(2)  # the rows of the last second reach the file
            rows = xb.rows_since(st, row0)
            st.stop()

            wall = t1 - t0
            station_cpu = (cpu1 - cpu0) / wall
            rate = wire["requests"] / wire["seconds"]
            print("load during: %s" % xb.load())
            print("station: %d XEL-08s, %.0f requests/s (%d to %d per device in %d s, ideal %d), "
                  "CPU %.1f %% of a core (%.1f us per request), RSS %.1f MB"
                  % (args.devices, rate, wire["min_requests_per_agent"], wire["max_requests_per_agent"],
                     args.seconds, 10 * args.seconds, 100 * station_cpu, 1e6 * station_cpu / max(rate, 1), rss))
            print("on the wire: %d requests, %d answered, time-outs on live devices %d (late %d, never %d) "
                  "on %d devices; answer time p50 %.1f ms, p99 %.1f ms, max %.1f ms; packets dropped by the "
                  "capture %d"
                  % (wire["requests"], wire["answered"], wire["timeouts"], wire["late"], wire["unanswered"],
                     wire["agents_with_timeouts"], wire["latency_ms_p50"], wire["latency_ms_p99"],
                     wire["latency_ms_max"], wire["kernel_drops"]))
            print("stored in the period: %s (code 6 = connection lost: %d)"
                  % (", ".join("code %s: %d" % kv for kv in sorted(rows.items())) or "nothing", rows.get(6, 0)))
            print("simulator: %d requests counted by snmpd (snmpInPkts), CPU %.1f %% of a core (snmpd and agent)"
                  % (packets1 - packets0 - len(shards), 100 * (sim1 - sim0) / wall))
            oids = sorted(wire["oids"])
            print("objects polled: %s" % " ".join("%s(%d)" % (o, wire["oids"][o]) for o in oids))

            sim2 = simulator_cpu(agents)
            out = subprocess.run([os.path.join(args.build, "bench", "snmp", "minipoller"), addresses[0],
                                  str(args.devices), "161", str(int(round(rate))), str(args.seconds)] + oids,
                                 capture_output=True, text=True, timeout=args.seconds + 30).stdout.split()
            sim3 = simulator_cpu(agents)
            sent, answered, timeouts, cpu = int(out[1]), int(out[3]), int(out[5]), float(out[7])
            poller_cpu = cpu / args.seconds
            print("minimal poller: %d sent, %d answered, %d time-outs, CPU %.1f %% of a core (%.1f us per request); "
                  "simulator CPU %.1f %%"
                  % (sent, answered, timeouts, 100 * poller_cpu, 1e6 * cpu / max(sent, 1),
                     100 * (sim3 - sim2) / args.seconds))
            print("station / poller CPU: %.2f" % (station_cpu / max(poller_cpu, 1e-9)))
            print("load after: %s" % xb.load())
            for agent in agents:
                procs.stop(agent)
        finally:
            procs.stop_all()


if __name__ == "__main__":
    main()
