#!/usr/bin/env python3
"""Polling 200 (up to 1,000) gateways every second: the real station beside a
minimal poller.

One snmpd answers as a gateway on 127.0.0.2 to 127.0.0.201 (port 161; with
--devices 1000 on 127.0.0.2 to 127.0.3.233, consecutive addresses); the
station (build/dozidez on a private Xvfb with a tray host) has the 200 gateways
in its database and polls them at its default interval of 1 s. After a warm-up
(type checks and the first full sweep) its CPU is measured for 60 s, and the
requests it sent are counted by the agent (snmpInPkts). Then a minimal poller
(minipoller: one request outstanding per device, the answer matched by id)
sends the same number of requests per second to the same devices for the same
time, and its CPU is measured. Target: the station within 1.5 times the poller.

It uses the station's fixed ports: run it under the shared lock, as root:
    flock /tmp/doz-e2e.lock bench/snmp/bench_polling.py --build build
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchstation as bs  # noqa: E402


def in_packets(address):
    out = subprocess.run([bs.tool("snmpget"), "-v2c", "-c", "public", "-Oqv", "-t", "2", address,
                          ".1.3.6.1.2.1.11.1.0"], capture_output=True, text=True, env=dict(os.environ, MIBS=""),
                         timeout=30).stdout.strip()
    return int(out)


def main():
    args = bs.arguments(__doc__, devices=200, seconds=60, warmup=30).parse_args()
    args.devices = max(1, min(1000, args.devices))
    args.seconds = max(5, min(300, args.seconds))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd", "snmpget")
    addresses = bs.loopback_addresses(args.devices)
    procs = bs.Procs()
    with tempfile.TemporaryDirectory(prefix="doz-poll-") as work:
        try:
            agent = bs.start_gateways(procs, work, addresses)
            st = bs.Station(args.build, procs, args.program)
            proc = st.start_with(lambda st: st.register_gateways(addresses))
            time.sleep(args.warmup)
            packets0, cpu0, t0 = in_packets(addresses[0]), bs.cpu_seconds(proc.pid), time.time()
            time.sleep(args.seconds)
            packets1, cpu1, t1 = in_packets(addresses[0]), bs.cpu_seconds(proc.pid), time.time()
            st.stop()
            print("load: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
            requests = packets1 - packets0 - 1  # less our own first snmpget
            rate = requests / (t1 - t0)
            station_cpu = (cpu1 - cpu0) / (t1 - t0)
            print("station: %d gateways, %.0f requests/s, CPU %.1f %% of a core (%.1f us per request)"
                  % (args.devices, rate, 100 * station_cpu, 1e6 * station_cpu / max(rate, 1)))
            out = subprocess.run([os.path.join(args.build, "bench", "snmp", "minipoller"), addresses[0],
                                  str(args.devices), "161", str(int(round(rate))), str(args.seconds)],
                                 capture_output=True, text=True, timeout=args.seconds + 30).stdout.split()
            sent, answered, cpu = int(out[1]), int(out[3]), float(out[7])
            poller_cpu = cpu / args.seconds
            print("minimal poller: %d sent, %d answered, CPU %.1f %% of a core (%.1f us per request)"
                  % (sent, answered, 100 * poller_cpu, 1e6 * cpu / max(sent, 1)))
            print("station / poller CPU: %.2f (target 1.5 or less)" % (station_cpu / max(poller_cpu, 1e-9)))
            procs.stop(agent)
        finally:
            procs.stop_all()


if __name__ == "__main__":
    main()
