#!/usr/bin/env python3
"""What a scheduled copy of the database costs the storing of the real station.

The station (build/dozidez, or --program, on a private Xvfb with a tray host;
one gateway at 127.0.0.2 registered in its database and served by snmpd)
starts on a database of --events events (1,000,000 by default, about 100 MB;
made once into --cache and copied before the run) while coldStart traps come
from the gateway at --rate a second. Its settings name one backup folder and
make the daily copy due --copy-after seconds after the start: the full check
of the file runs first, then the copy is made.

A reader process (this script, a read-only connection of its own) asks every
--sample-ms milliseconds for the newest committed row (SELECT of the highest
number and its date). Reported, for the stretch without a copy before it (from
--settle seconds after the start to the copy's due time), the full check
before the copy, the copy itself (from the moment its part lies in the
backup folder to the moment the copy has its name) and the stretch after it
(--after seconds):
  - the longest time the newest committed row stood still (a copy that held
    the commits back shows here as its whole duration);
  - the newest committed row's largest age (its date, whole seconds, against
    the clock when it was read);
and the station's resident memory (VmRSS) just before the copy, once it is
made and at the end. The copy's size, its time by the station's own line, and
whether it holds together (integrity_check, count of events) close the report.

Figures of one run on one machine, the file in the page cache.
It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.0.0.2): run
it as root, in a network namespace of its own or under the shared lock, with a
built tree:
    unshare -n sh -c 'ip link set lo up; bench/store/bench_storecopy_e2e.py --build build'
    flock /tmp/doz-e2e.lock bench/store/bench_storecopy_e2e.py --build build
Two programs side by side: --program OTHER/dozidez runs another build's program
with this build's helpers.
"""
import datetime
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "snmp"))
sys.path.insert(0, HERE)
import benchstation as bs  # noqa: E402
import bench_storecheck_e2e as check_bench  # noqa: E402  (the database of many events)

GATEWAY = "127.0.0.2"
COPY_LINE = bs.station_line("copy_made")
CHECK_LINE = bs.station_line("full_check")


class Station(bs.Station):
    def env(self):
        e = super().env()
        # The store's own lines (the check's and the copy's), not the traps'.
        e["QT_LOGGING_RULES"] = "default.debug=true"
        return e

    def lines(self, pattern):
        try:
            with open(os.path.join(self.tmp.name, "station.out"), "rb") as f:
                data = f.read()
        except OSError:
            return []
        return [m for m in pattern.finditer(data)]


def write_settings(st, folder, due):
    """The daily copy into `folder`, due at `due` (a time of today); the last
    copy a day before the start (the key left out)."""
    conf = os.path.join(st.home, ".config", "Orvantis")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "rirozaravo.conf"), "w") as f:
        f.write("[MainWindow]\nmakeCopy=true\nmodeCopy=0\nremoveCopy=false\nmakeClean=false\n"
                "timeMakeCopy=%s\n\n[path_database]\n1\\path_dir=%s\nsize=1\n" % (due.strftime("%H:%M:%S"), folder))


class Sampler:
    """The newest committed row, read by a process of its own on a read-only
    connection; each sample: (monotonic time, number, age in seconds)."""

    def __init__(self, path):
        self.db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5, isolation_level=None)
        self.samples = []

    def sample(self):
        row = self.db.execute("SELECT number, date FROM logdata ORDER BY number DESC LIMIT 1").fetchone()
        now = time.monotonic()
        if row is None:
            return
        stored = datetime.datetime.strptime(row[1], "%Y-%m-%dT%H:%M:%S")
        self.samples.append((now, row[0], (datetime.datetime.now() - stored).total_seconds()))

    def figures(self, start, end):
        """The longest stand-still of the newest row and its largest age
        between two monotonic times."""
        inside = [s for s in self.samples if start <= s[0] <= end]
        if len(inside) < 2:
            return None
        still, since, last = 0.0, inside[0][0], inside[0][1]
        for at, number, _ in inside[1:]:
            if number != last:
                last, since = number, at
            still = max(still, at - since)
        return still, max(s[2] for s in inside), len(inside)


def figures_text(f):
    if f is None:
        return "no samples"
    return "the newest row stood still %.2f s at most, its age %.1f s at most (%d samples)" % f


def main():
    ap = bs.arguments(__doc__, events=1000000, rate=1000, copy_after=100, settle=30, after=60, sample_ms=100)
    ap.add_argument("--cache", default="/tmp/doz-bench-storecheck")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # the processes started are ended on the way out
    bs.need("Xvfb", "trayer", "xdotool", "snmpd")
    os.makedirs(args.cache, exist_ok=True)
    prepared = os.path.join(args.cache, "history-%d-500.db3" % args.events)
    if not os.path.exists(prepared):
        print("making %s ..." % prepared, flush=True)
        check_bench.make_database(args, prepared)
    print("station: %s; %d events (%.0f MB), traps at %d/s, the copy due %d s after the start"
          % (args.program or os.path.join(args.build, "dozidez"), args.events, os.path.getsize(prepared) / 1e6,
             args.rate, args.copy_after), flush=True)
    procs = bs.Procs()
    try:
        st = Station(args.build, procs, args.program)
        st.start_display(window_manager=False)
        bs.start_gateways(procs, os.path.join(st.tmp.name, "gw"), [GATEWAY])
        shutil.copy(prepared, st.database)
        with open(st.database, "rb") as f:
            while f.read(1 << 24):
                pass
        folder = os.path.join(st.tmp.name, "copies")
        os.makedirs(folder)
        launched = datetime.datetime.now()
        due = launched + datetime.timedelta(seconds=args.copy_after)
        if due.date() != launched.date():
            raise SystemExit("the copy would fall due after midnight: run it later")
        write_settings(st, folder, due)
        proc = st.start()
        shown = time.monotonic()
        due_at = shown + (due - datetime.datetime.now()).total_seconds()
        sender = procs.start([os.path.join(args.build, "bench", "snmp", "trapsender"), GATEWAY, "162", str(args.rate),
                              str(args.copy_after + 600 + args.after)], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        sampler = Sampler(st.database)
        part_seen = named = None
        rss_before = rss_made = None
        deadline = due_at + 900
        end = None
        while time.monotonic() < (end or deadline):
            time.sleep(args.sample_ms / 1000.0)
            sampler.sample()
            files = os.listdir(folder)
            now = time.monotonic()
            if part_seen is None and named is None:
                rss_before = bs.rss_mb(proc.pid)
                if any(".part-" in n for n in files):
                    part_seen = now
            if named is None and any(n.endswith(".db3") for n in files):
                named = now
                rss_made = bs.rss_mb(proc.pid)
                end = now + args.after
        rss_end = bs.rss_mb(proc.pid)
        if named is None:
            raise SystemExit("no copy was made within 900 s of its due time")
        checks = bs.found(st.lines(CHECK_LINE), "full_check", "of the full check before the copy")
        copies = bs.found(st.lines(COPY_LINE), "copy_made", "of the copy")
        if part_seen is None:  # a copy made between two looks: its part lay there for its own time
            part_seen = named - int(copies[-1].group("ms")) / 1000.0
        # The full check before the copy: the last one that ended before its part lay there.
        check_ms = int(checks[-1].group("ms")) / 1000.0
        print("without a copy (%.0f s from %d s after the start): %s"
              % (due_at - shown - args.settle, args.settle, figures_text(sampler.figures(shown + args.settle, due_at))))
        print("the full check before the copy (%.3f s by its line): %s"
              % (check_ms, figures_text(sampler.figures(part_seen - check_ms, part_seen))))
        print("during the copy (%.1f s from its part to its name; %.3f s by its line): %s"
              % (named - part_seen, int(copies[-1].group("ms")) / 1000.0,
                 figures_text(sampler.figures(part_seen, named))))
        print("after the copy (%d s): %s" % (args.after, figures_text(sampler.figures(named, end))))
        print("resident memory: %.1f MB before the copy, %.1f MB once it was made, %.1f MB %d s later"
              % (rss_before, rss_made, rss_end, args.after))
        copy = [os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".db3")][0]
        db = sqlite3.connect("file:%s?mode=ro" % copy, uri=True)
        try:
            whole = db.execute("PRAGMA integrity_check").fetchone()[0]
            events = db.execute("SELECT count(*) FROM logdata").fetchone()[0]
        finally:
            db.close()
        print("the copy: %.0f MB, integrity_check %s, %d events" % (os.path.getsize(copy) / 1e6, whole, events))
        sys.stdout.flush()
        procs.stop(sender)
        st.stop()
    finally:
        procs.stop_all()


if __name__ == "__main__":
    main()
