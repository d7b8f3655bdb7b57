#!/usr/bin/env python3
"""Another program that writes steadily into the station's database beside the
running station: how large its write-ahead log grows, and how many of its
checkpoints a reader of the station holds back.

The station (build/dozidez, or --program, on a private Xvfb with a tray host)
runs on a database of --events events (5,000,000 by default, about 520 MB;
made once into --cache and copied before the run). Once its window shows, a
writer of another program (Python's sqlite3 module, the engine the station
uses) opens the file and commits --rate times a second (5 events a commit),
and after every third commit asks for a checkpoint of its own (PASSIVE), for
--minutes minutes. Every second the size of the log ("-wal") is sampled; each
of the writer's checkpoints tells how many frames the log held and how many of
them are in the file (all of them, unless a reader still reads the older
state of those left behind). The station's own lines say how many full checks
it made meanwhile, and why.

Reported: the log's size over time (the file's size, which stays at the
largest the log has been, and each minute's most frames the log held), the
share of the writer's checkpoints held back (frames left in the log) and the
time they span, the commits it made against those asked, and the station's
full checks begun because the file changed outside its checkpoints.

Figures of one run on one machine, the file in the page cache. It uses the
station's fixed ports: run it as root, in a network namespace of its own:
    unshare -n sh -c 'ip link set lo up; bench/store/bench_besidewriter_e2e.py --build build'
"""
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

WRITER = r"""
import os, sqlite3, sys, time
path, rate, seconds, report = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
c = sqlite3.connect(path, isolation_level=None, timeout=30)
c.execute('PRAGMA wal_autocheckpoint=0')
out = open(report, 'w')
start = time.monotonic()
n = 0
while True:
    due = start + n / rate
    now = time.monotonic()
    if now - start >= seconds:
        break
    if due > now:
        time.sleep(due - now)
    c.execute('BEGIN')
    c.executemany("INSERT INTO logdata(id, date, type, channel) VALUES(?, strftime('%Y-%m-%dT%H:%M:%S','now'), 6, ?)",
                  [(2000 + i, n) for i in range(5)])
    c.execute('COMMIT')
    n += 1
    if n % 3 == 0:
        busy, frames, copied = c.execute('PRAGMA wal_checkpoint(PASSIVE)').fetchone()
        out.write('%.3f %d %d %d\n' % (time.monotonic() - start, busy, frames, copied))
        out.flush()
out.write('commits %d\n' % n)
out.close()
c.close()
"""


def make_database(args, path):
    """The station's own empty database (made by the program) and `events`
    events, six seconds apart up to now."""
    procs = bs.Procs()
    try:
        st = bs.Station(args.build, procs, args.program)
        st.start_display(window_manager=False)
        st.start()
        time.sleep(2)
        st.stop()
        db = sqlite3.connect(st.database)
        db.execute("PRAGMA synchronous=OFF")
        db.execute("PRAGMA cache_size=-262144")
        first = int(time.time()) - 6 * args.events
        db.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                   "INSERT INTO logdata(id, date, type, channel) "
                   "SELECT 1000 + (i * 7919) % 500, strftime('%Y-%m-%dT%H:%M:%S', ? + 6 * i, 'unixepoch', 'localtime'), "
                   "CASE i % 2 WHEN 0 THEN 6 ELSE 7 END, 65535 FROM n", (args.events, first))
        db.commit()
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.close()
        shutil.copy(st.database, path + ".part")
        os.rename(path + ".part", path)
    finally:
        procs.stop_all()


def main():
    ap = bs.arguments(__doc__, events=5000000, rate=200, minutes=10)
    ap.add_argument("--cache", default="/tmp/doz-bench-cache")
    args = ap.parse_args()
    bs.need("Xvfb", "trayer", "xdotool")
    os.makedirs(args.cache, exist_ok=True)
    cached = os.path.join(args.cache, "besidewriter-%d.db3" % args.events)
    if not os.path.exists(cached):
        print("making a database of %d events in %s ..." % (args.events, cached), flush=True)
        make_database(args, cached)
    procs = bs.Procs()
    try:
        st = bs.Station(args.build, procs, args.program)
        shutil.copy(cached, st.database)
        st.start_display(window_manager=False)
        st.start(["-w", "-d"])
        wal = st.database + "-wal"
        report = os.path.join(st.tmp.name, "writer.txt")
        seconds = args.minutes * 60
        writer = procs.start([sys.executable, "-c", WRITER, st.database, str(args.rate), str(seconds), report])
        samples = []
        begun = time.time()
        while writer.poll() is None and time.time() - begun < seconds + 120:
            try:
                samples.append((time.time() - begun, os.path.getsize(wal)))
            except OSError:
                samples.append((time.time() - begun, 0))
            time.sleep(1)
        writer.wait(timeout=60)
        out = open(os.path.join(st.tmp.name, "station.out"), "rb").read()
        st.stop()
        lines = open(report).read().split("\n")
        checkpoints = [tuple(float(x) for x in l.split()) for l in lines if l and not l.startswith("commits")]
        commits = int([l for l in lines if l.startswith("commits")][0].split()[1])
        # A checkpoint copies the log's frames up to what the readers still
        # read; it is held back where it leaves frames behind.
        held = [c for c in checkpoints if c[3] < c[2]]
        sizes = [s for _, s in samples]
        mb = 1024 * 1024
        print("station %s, %d events, a writer at %d commits/s for %d min" %
              (args.program or os.path.join(args.build, "dozidez"), args.events, args.rate, args.minutes))
        print("commits made %d of %d asked" % (commits, int(args.rate * seconds)))
        print("the writer's checkpoints: %d, of which held back (frames left behind) %d (%.1f %%), over %.0f s" %
              (len(checkpoints), len(held), 100.0 * len(held) / max(1, len(checkpoints)),
               (held[-1][0] - held[0][0]) if held else 0))
        print("its log: largest %.1f MB, median %.2f MB, 95th percentile %.2f MB, at the end %.2f MB" %
              (max(sizes) / mb, statistics.median(sizes) / mb,
               sorted(sizes)[int(0.95 * (len(sizes) - 1))] / mb, sizes[-1] / mb))
        for minute in range(0, args.minutes + 1):
            in_minute = [s for t, s in samples if minute * 60 <= t < (minute + 1) * 60]
            frames = [int(c[2]) for c in checkpoints if minute * 60 <= c[0] < (minute + 1) * 60]
            held_back = [c for c in held if minute * 60 <= c[0] < (minute + 1) * 60]
            if in_minute:
                print("  minute %2d: the file largest %.2f MB; the log held up to %d frames; %d of %d checkpoints "
                      "held back" % (minute + 1, max(in_minute) / mb, max(frames or [0]), len(held_back), len(frames)))
        print("the station's full checks begun for a change by another program: %d; its lines that count another "
              "program's checkpoints as its own: see the log" % out.count(b"was changed by another program"))
    finally:
        procs.stop_all()


if __name__ == "__main__":
    main()
