#!/usr/bin/env python3
"""Resident memory of the real station around a backlog of events: kept while
its disk is full, then written back.

The station (build/dozidez, or --program, on a private Xvfb with a tray host, one
gateway at 127.0.0.2 registered in its database and served by snmpd) works in a
tmpfs of its own (--tmpfs-mb). For each size (--sizes, default 1,000,000 and
300,000 traps), in one run:
  1. the size in coldStart traps from 127.0.0.2 (trapsender, --rate a second)
     with room on the disk: every one an event, a live-log line and a row;
  2. a filler file makes the tmpfs full, and the same number of traps again:
     the station keeps the events in memory (up to its bound of one million,
     the newest beyond it are dropped);
  3. the filler goes: the station writes the kept events back and says so.
Reported for each size: the station's resident memory (VmRSS) at start, after
step 1 (what the same traffic leaves when nothing is kept: the live log at its
bound, the caches), with the events kept, when storing was told resumed and
--later seconds after it; the counts the station told (kept events written,
events dropped) and the rows of the trap's event in the file.

It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.0.0.2) and
mounts a tmpfs: run it as root, under the shared lock, with a built tree:
    flock /tmp/doz-e2e.lock bench/store/bench_backlog_e2e.py --build build
(or in a network namespace of its own: unshare -n sh -c 'ip link set lo up; ...').
Two programs side by side: --program OTHER/dozidez runs another build's program
with this build's helpers.
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

SOURCE_ADDRESS = "127.0.0.2"
COLD_START = 83  # the event of a coldStart trap
RESUMED = re.compile(rb"stored in the database again; (\d+) kept events were written\.(?:\\r\\n|\r\n|\s)*(?:(\d+) newer events)?")


def send(build, rate, count):
    seconds = max(1, (count + rate - 1) // rate)
    out = subprocess.run([os.path.join(build, "bench", "snmp", "trapsender"), SOURCE_ADDRESS, "162", str(rate),
                          str(seconds)], capture_output=True, text=True, timeout=seconds + 60).stdout.split()
    return int(out[1])


def fill(path):
    """Writes `path` until its file system is full."""
    chunk = b"f" * (1024 * 1024)
    with open(path, "wb", buffering=0) as f:
        try:
            for _ in range(1 << 20):
                f.write(chunk)
        except OSError:
            pass
        small = b"f" * 4096
        try:
            for _ in range(1 << 10):
                f.write(small)
        except OSError:
            pass


def output(st):
    """What the station said: its standard output and its log files."""
    data = b""
    for path in [os.path.join(st.tmp.name, "station.out")] + [
            os.path.join(st.bin, n) for n in sorted(os.listdir(st.bin)) if n.startswith("log")]:
        try:
            with open(path, "rb") as f:
                data += f.read()
        except OSError:
            pass
    return data


def run_size(args, size):
    procs = bs.Procs()
    mounted = None
    try:
        st = bs.Station(args.build, procs, args.program)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm" % args.tmpfs_mb, "tmpfs", st.work], check=True)
        mounted = st.work
        for sound in ("alarm.wav", "tel_out.wav"):
            shutil.copy(os.path.join(bs.SOURCE, "resources", "sounds", sound), st.work)
        st.start_display(window_manager=False)
        bs.start_gateways(procs, os.path.join(st.tmp.name, "gw"), [SOURCE_ADDRESS])
        st.start()  # creates the database
        time.sleep(2)
        st.stop()
        st.register_gateways([SOURCE_ADDRESS])
        proc = st.start()
        time.sleep(args.warmup)
        rss_start = bs.rss_mb(proc.pid)

        sent1 = send(args.build, args.rate, size)
        stored1, _ = bs.settle(lambda: st.count_events(COLD_START), 600, 5.0)
        time.sleep(3)
        rss_stored = bs.rss_mb(proc.pid)

        filler = os.path.join(st.work, "filler")
        fill(filler)
        sent2 = send(args.build, args.rate, size)
        # Until the station has taken every trap: its CPU time stays still.
        bs.settle(lambda: round(bs.cpu_seconds(proc.pid)), 600, 4.0)
        rss_kept = bs.rss_mb(proc.pid)

        os.remove(filler)
        end = time.time() + 900
        told = None
        while time.time() < end and not told:
            time.sleep(0.2)
            told = RESUMED.search(output(st))
        rss_resumed = bs.rss_mb(proc.pid)
        time.sleep(args.later)
        rss_later = bs.rss_mb(proc.pid)
        rows = st.count_events(COLD_START)
        st.stop()
        print("size %d (%d traps sent with room, %d stored; %d sent to the full disk)" % (size, sent1, stored1, sent2))
        if told:
            print("  told: %s kept events written, %s dropped; rows of the trap's event: %d (%d after the first %d)"
                  % (told.group(1).decode(), (told.group(2) or b"0").decode(), rows, rows - stored1, stored1))
        else:
            print("  storing was NOT told resumed within 900 s; rows of the trap's event: %d" % rows)
        print("  resident memory: %.1f MB at start, %.1f MB after %d traps stored, %.1f MB with the events kept, "
              "%.1f MB when storing was told resumed, %.1f MB %d s later"
              % (rss_start, rss_stored, size, rss_kept, rss_resumed, rss_later, args.later))
        sys.stdout.flush()
    finally:
        procs.stop_all()
        if mounted:
            subprocess.run(["umount", "-l", mounted])


def main():
    ap = bs.arguments(__doc__, warmup=10, rate=15000, tmpfs_mb=512, later=10)
    ap.add_argument("--sizes", default="1000000,300000")
    args = ap.parse_args()
    bs.need("Xvfb", "trayer", "xdotool", "snmpd")
    print("station: %s" % (args.program or os.path.join(args.build, "dozidez")))
    for size in [int(s) for s in args.sizes.split(",")]:
        run_size(args, size)


if __name__ == "__main__":
    main()
