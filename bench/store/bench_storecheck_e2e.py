#!/usr/bin/env python3
"""What the background checks of the database cost the real station on a long
history, and how soon they find damage made under it.

The station (build/dozidez, or --program, on a private Xvfb with a tray host and
no window manager: the stall probe takes its place; one gateway at 127.0.0.2
registered in its database and served by snmpd) starts on a database of
--events events (5,000,000 by default, about 520 MB; made once into --cache and
copied before the run) while coldStart traps come from the gateway at --rate a
second, for --minutes minutes after its window showed. Measured on the
station's check thread (its system name "StoreCheck"; /proc/PID/task/TID: CPU
time, bytes read by its system calls "rchar" and bytes it had read from the
disk "read_bytes"), with the time the file's disk was busy meanwhile
(/proc/diskstats, every program's reads and writes: an upper bound):
  1. the full check ten seconds after the start (PRAGMA integrity_check, one read
     transaction): its own time from the program's debug line, and the thread's
     figures up to its end;
  2. each round of the rolling check that follows (a slice of the file's tables
     and indexes at each one-second tick, every page once a round; the
     program's debug line "PageWalk round N ... ended" marks each end), and the
     same figures per hour;
  3. the window thread's longest stall and its 99th percentile (X11 pings every
     5 ms, bench/snmp/loopprobe) before the first check, during it, during each
     round, and over the whole stretch after it (for a program without the
     rolling check, --program, the stretch is the figure to compare).
With --damage written|mapped, an inner page in the middle of the date index
(one that the new events do not change) is then overwritten under the running
station, through write() or through a shared mapping that the file system does
not tell as a write, and the time until the station says that the file is
damaged is reported.
With --cold the system's page cache is dropped before the start (as after a
boot): the first check and the first round then read from the disk.

Figures of one run on one machine; the file in the page cache unless --cold.
It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.0.0.2): run
it as root, in a network namespace of its own or under the shared lock, with a
built tree:
    unshare -n sh -c 'ip link set lo up; bench/store/bench_storecheck_e2e.py --build build'
    flock /tmp/doz-e2e.lock bench/store/bench_storecheck_e2e.py --build build
"""
import mmap
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

GATEWAY = "127.0.0.2"
FULL_CHECK = bs.station_line("full_check")
ROUND = bs.station_line("rolling_round")
# Either text of damage: the file put aside for a new one, or kept where none could be made.
DAMAGED = re.compile(rb'The database file (?:\\?"[^"]*?\\?" )?is damaged')


class Station(bs.Station):
    def env(self):
        e = super().env()
        e["QT_LOGGING_RULES"] = "default.debug=true"  # the checks' own lines
        return e

    def new_lines(self):
        """The lines of the checks that the program wrote since the last call
        (its output holds a debug line for every trap)."""
        if not hasattr(self, "_read"):
            self._read, self._rest = 0, b""
        try:
            with open(os.path.join(self.tmp.name, "station.out"), "rb") as f:
                f.seek(self._read)
                data = self._rest + f.read()
        except OSError:
            return []
        self._read += len(data) - len(self._rest)
        lines = data.split(b"\n")
        self._rest = lines.pop()
        return [line for line in lines if b"StoreCheck" in line or b"PageWalk" in line or b"damaged" in line]


def make_database(args, path):
    """The station's own empty database (made by the program), one gateway, and
    `events` events, six seconds apart up to now."""
    procs = bs.Procs()
    try:
        st = Station(args.build, procs, args.program)
        st.start_display(window_manager=False)
        st.start()
        time.sleep(2)
        st.stop()
        st.register_gateways([GATEWAY])
        db = sqlite3.connect(st.database)
        gateway = db.execute("SELECT id FROM initdata WHERE ipaddr = ?", (GATEWAY,)).fetchone()[0]
        db.execute("PRAGMA synchronous=OFF")
        db.execute("PRAGMA cache_size=-262144")
        first = int(time.time()) - 6 * args.events
        # The gateway's events and those of 499 devices of the history (no
        # longer in the tree), in turns as a station of many devices stores them.
        db.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                   "INSERT INTO logdata(id, date, type, channel) "
                   "SELECT CASE (i * 7919) % 500 WHEN 0 THEN ? ELSE 1000 + (i * 7919) % 500 END, "
                   "strftime('%Y-%m-%dT%H:%M:%S', ? + 6 * i, 'unixepoch', 'localtime'), "
                   "CASE i % 2 WHEN 0 THEN 6 ELSE 7 END, 65535 FROM n", (args.events, gateway, first))
        db.commit()
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        db.close()
        shutil.copy(st.database, path + ".part")
        os.rename(path + ".part", path)
    finally:
        procs.stop_all()


def check_thread(pid):
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                if f.read().strip() == "StoreCheck":
                    return int(tid)
        except OSError:
            pass
    return None


def thread_figures(pid, tid, disk):
    """CPU seconds, bytes read by system calls and bytes read from the disk of
    one thread, and the milliseconds the disk `disk` was busy so far."""
    with open("/proc/%d/task/%d/stat" % (pid, tid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    io = {}
    with open("/proc/%d/task/%d/io" % (pid, tid)) as f:
        for line in f:
            k, v = line.split(":")
            io[k] = int(v)
    busy = 0
    with open("/proc/diskstats") as f:
        for line in f:
            parts = line.split()
            if parts[2] == disk:
                busy = int(parts[12])
    # utime and stime are the 14th and 15th fields of the line
    return {"cpu": (int(fields[11]) + int(fields[12])) / bs.TICK, "rchar": io.get("rchar", 0),
            "disk": io.get("read_bytes", 0), "busy": busy / 1000.0}


def disk_of(path):
    """The name of the block device (as /proc/diskstats names it) of a file."""
    dev = os.stat(path).st_dev
    try:
        with open("/sys/dev/block/%d:%d/uevent" % (os.major(dev), os.minor(dev))) as f:
            for line in f:
                if line.startswith("DEVNAME="):
                    return line.strip().split("=", 1)[1]
    except OSError:
        pass
    return "?"


def minus(a, b):
    return {k: a[k] - b[k] for k in a}


def figures_text(f, seconds):
    return ("CPU %.2f s, read %.0f MB by system calls (%.1f MB from the disk), in %.0f s; the disk busy %.1f s"
            % (f["cpu"], f["rchar"] / 1e6, f["disk"] / 1e6, seconds, f["busy"]))


class Probe:
    """loopprobe on the main window, in stretches of at most 600 s, with a trace."""

    def __init__(self, build, st, window, trace):
        self.build, self.st, self.window, self.trace = build, st, window, trace
        self.parts = []
        self.p = None

    def run_for(self, seconds):
        self.stop()
        path = "%s.%d" % (self.trace, len(self.parts))
        self.parts.append(path)
        self.p = subprocess.Popen([os.path.join(self.build, "bench", "snmp", "loopprobe"), self.window, "5",
                                   str(int(min(600, seconds))), path], env=self.st.env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def running(self):
        return self.p is not None and self.p.poll() is None

    def stop(self):
        if self.p is not None and self.p.poll() is None:
            self.p.terminate()
            self.p.wait(60)

    def stalls(self, start, end):
        """Reply times (ms) of the pings sent between two monotonic times."""
        out = []
        for path in self.parts:
            try:
                with open(path) as f:
                    for line in f:
                        sent, reply = (int(x) for x in line.split())
                        if start * 1e6 <= sent < end * 1e6:
                            out.append((reply - sent) / 1000.0)
            except OSError:
                pass
        return out


def stall_text(values):
    if not values:
        return "no pings"
    values = sorted(values)
    return "longest %.1f ms, p99 %.1f ms (%d pings)" % (values[-1], values[int(len(values) * 0.99) - 1], len(values))


def middle_inner_page(path):
    """An inner page of the date index down the middle of its tree whose
    children are leaves (the new events, of later dates, change the pages at
    its right edge only), and the page size; read from the file as it lies."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        size = db.execute("PRAGMA page_size").fetchone()[0]
        page = db.execute("SELECT rootpage FROM sqlite_master WHERE name = 'logdata_date'").fetchone()[0]
    finally:
        db.close()

    def children(number):
        with open(path, "rb") as f:
            f.seek((number - 1) * size)
            data = f.read(size)
        if data[0] != 0x02:  # an inner page of an index
            return []
        cells = int.from_bytes(data[3:5], "big")
        out = [int.from_bytes(data[int.from_bytes(data[12 + 2 * i:14 + 2 * i], "big"):][:4], "big")
               for i in range(cells)]
        return out + [int.from_bytes(data[8:12], "big")]

    below = children(page)
    for _ in range(8):
        middle = below[len(below) // 2] if below else 0
        further = children(middle) if middle else []
        if not further:
            return page, size
        page, below = middle, further
    return page, size


def damage(path, how):
    page, size = middle_inner_page(path)
    with open(path, "r+b") as f:
        if how == "mapped":
            m = mmap.mmap(f.fileno(), 0)
            m[(page - 1) * size:page * size] = b"\x5a" * size
            m.flush()
            m.close()
        else:
            f.seek((page - 1) * size)
            f.write(b"\x5a" * size)
    return page


def main():
    ap = bs.arguments(__doc__, events=5000000, rate=1000, minutes=11)
    ap.add_argument("--cache", default="/tmp/doz-bench-storecheck")
    ap.add_argument("--cold", action="store_true")
    ap.add_argument("--damage", choices=["written", "mapped"])
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # the processes started are ended on the way out
    bs.need("Xvfb", "trayer", "xdotool", "snmpd")
    os.makedirs(args.cache, exist_ok=True)
    prepared = os.path.join(args.cache, "history-%d-500.db3" % args.events)
    if not os.path.exists(prepared):
        print("making %s ..." % prepared, flush=True)
        make_database(args, prepared)
    disk = disk_of(prepared)
    print("station: %s; %d events (%.0f MB), traps at %d/s, page cache %s, disk %s"
          % (args.program or os.path.join(args.build, "dozidez"), args.events, os.path.getsize(prepared) / 1e6,
             args.rate, "dropped before the start" if args.cold else "warm", disk), flush=True)
    procs = bs.Procs()
    try:
        st = Station(args.build, procs, args.program)
        st.start_display(window_manager=False)
        bs.start_gateways(procs, os.path.join(st.tmp.name, "gw"), [GATEWAY])
        shutil.copy(prepared, st.database)
        if args.cold:
            subprocess.run(["sync"])
            with open("/proc/sys/vm/drop_caches", "w") as f:
                f.write("3\n")
        else:
            with open(st.database, "rb") as f:
                while f.read(1 << 24):
                    pass
        proc = st.start()
        shown = time.monotonic()
        probe = Probe(args.build, st, st.window(), os.path.join(st.tmp.name, "stalls"))
        probe.run_for(600)
        sender = procs.start([os.path.join(args.build, "bench", "snmp", "trapsender"), GATEWAY, "162", str(args.rate),
                              str(3 * 3600)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tid, base = None, None
        check_end, check_ms, check_figures = None, None, None
        rounds = []
        end = shown + 60 * args.minutes
        while time.monotonic() < end:
            time.sleep(0.2)
            if not probe.running():
                probe.run_for(min(600, end - time.monotonic() + 1))
            if tid is None:
                tid = check_thread(proc.pid)
                if tid is not None:
                    base = thread_figures(proc.pid, tid, disk)
            for line in st.new_lines():
                m = FULL_CHECK.search(line)
                if m and check_end is None:
                    check_end, check_ms = time.monotonic(), int(m.group("ms"))
                    if tid is not None:
                        check_figures = thread_figures(proc.pid, tid, disk)
                r = ROUND.search(line)
                if r and check_figures is not None:
                    rounds.append((time.monotonic(), int(r.group("pages")), int(r.group("steps")),
                                   int(r.group("read")), thread_figures(proc.pid, tid, disk)))
        probe.stop()
        finished = time.monotonic()
        if check_end is None:
            bs.found([], "full_check", "within %d minutes" % args.minutes)
        check_start = check_end - check_ms / 1000.0
        print("full check (PRAGMA integrity_check): %d ms by its own line" % check_ms)
        if check_figures is not None:
            print("  check thread from the start to its end: %s" % figures_text(minus(check_figures, base),
                                                                            check_end - shown))
        print("  window before the check: %s" % stall_text(probe.stalls(shown, check_start)))
        print("  window during the check: %s" % stall_text(probe.stalls(check_start, check_end)))
        last_time, last_figures, last_read = check_end, check_figures, 0
        for i, (at, pages, steps, read, fig) in enumerate(rounds):
            spent = minus(fig, last_figures)
            seconds = at - last_time
            per_hour = 3600.0 / seconds
            print("rolling round %d: %d pages in the file, %d read in %d steps; %s"
                  % (i + 1, pages, read - last_read, steps, figures_text(spent, seconds)))
            print("  per hour of rolling check: CPU %.1f s, %.2f GB read by system calls (%.3f GB from the disk)"
                  % (spent["cpu"] * per_hour, spent["rchar"] * per_hour / 1e9, spent["disk"] * per_hour / 1e9))
            print("  window during the round: %s" % stall_text(probe.stalls(last_time, at)))
            last_time, last_figures, last_read = at, fig, read
        print("window from the end of the full check to the end (%.0f s): %s"
              % (finished - check_end, stall_text(probe.stalls(check_end, finished))))
        sys.stdout.flush()
        if args.damage:
            page = damage(st.database, args.damage)
            made = time.monotonic()
            told = None
            while time.monotonic() < made + 900 and told is None:
                time.sleep(0.1)
                if any(DAMAGED.search(line) for line in st.new_lines()):
                    told = time.monotonic() - made
            print("page %d, inside the date index, overwritten (%s): %s" % (
                page, args.damage, "told damaged after %.1f s" % told if told is not None else "NOT told within 900 s"))
        procs.stop(sender)
        st.stop()
    finally:
        procs.stop_all()


if __name__ == "__main__":
    main()
