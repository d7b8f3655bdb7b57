#!/usr/bin/env python3
"""How long the real station takes to quit on SIGTERM (a logout, a shutdown)
while another program holds the database's write lock, and whether every trap
it took is either stored or told as not stored.

Each run starts the station anew (build/dozidez, or --program, on a private Xvfb
with a tray host; --gateways gateways from 127.0.0.2 on registered in its
database and served by snmpd; the log file switches -w -c). --warmup seconds
after its window showed, coldStart traps come from the first gateway at --rate a
second (bench/snmp/trapsender) for --before seconds: the station stores them.
Then a sqlite3 shell (a process of its own) takes "BEGIN IMMEDIATE;" on
database.db3 and holds it (it gets the lock once the station has committed
those traps: while they flow, the station's write transaction is open nearly
all the time, and the shell's busy wait does not get in), and the traps come
again for --hold seconds: their events wait in the station. The sender ends,
and at once the station is sent SIGTERM. How long the quit waits depends on
where the SIGTERM finds the station in its waits for the lock (a write of
events waits up to five seconds, and the events are tried again a second after
a write failed), so --hold is a list (6 to 11 by default), one value a run in
turn, the same for every program: the six runs of the default find the station
at six points of those waits. Modes (--modes):
  held   the shell holds the lock through the whole quit and lets it go only
         once the station has ended;
  letgo  the shell lets the lock go --let-go-ms milliseconds after the SIGTERM.
Measured in each run: the time from the SIGTERM to the end of the process (a
pidfd of the process), its exit code, and what the log file says was not stored
(the quit's "N events could not be stored" line, traps dropped by the system,
traps that came after the quit's last read of the trap socket). Once the lock is
let go the rows of the trap's event are counted in the file; the traps the
station received (those sent, less those the system dropped or that came after
the last read) must equal the rows stored plus the events told as not stored:
a run where they differ is marked MISMATCH, in its line and in the table.

--program may be given more than once (LABEL=PATH or PATH): the runs take the
programs in turn (run 1 of each program, then run 2 of each ...), with this
build's helpers, so that two builds are measured in one session, under the
same load. The table at the end gives per program and mode the median of the
quit's time with its range, the exit codes, the median count told as not
stored and the runs whose counts did not hold, then the quit's time for each
value of --hold; the machine's load average at the start and the end, and the
cores the benchmark runs on.

It uses the station's fixed ports (162, 7754, 7500, and 161 on 127.0.0.x): run
it as root, in a network namespace of its own or under the shared lock, with a
built tree (dozidez and bench/snmp/trapsender), for example on cores 4-7:
    unshare -n sh -c 'ip link set lo up; taskset -c 4-7 bench/store/bench_quitlock_e2e.py \\
        --build build --program before=../base/build/dozidez --program after=build/dozidez'
    flock /tmp/doz-e2e.lock bench/store/bench_quitlock_e2e.py --build build
"""
import argparse
import os
import select
import signal
import sqlite3
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "snmp"))
import benchstation as bs  # noqa: E402

COLD_START = 83  # the event of a coldStart trap
# The station's lines in its log file (switch -c), as its tests read them.
NOT_STORED = bs.station_line("events_not_stored")
DROPPED = bs.station_line("traps_dropped")
UNREAD = bs.station_line("traps_unread")
QUIT_BEGUN = bs.station_line("quit_begun")


class Station(bs.Station):
    def log_text(self):
        """The station's log files (beside the program, one an hour)."""
        data = b""
        for name in sorted(os.listdir(self.bin)):
            if name.startswith("log") and name.endswith(".txt"):
                with open(os.path.join(self.bin, name), "rb") as f:
                    data += f.read()
        return data

    def rows_by_type(self):
        db = sqlite3.connect("file:%s?mode=ro" % self.database, uri=True, timeout=30)
        try:
            return dict(db.execute("SELECT type, count(*) FROM logdata GROUP BY type").fetchall())
        finally:
            db.close()


class WriteLock:
    """A sqlite3 shell that holds the write lock of a database file from its
    start ("BEGIN IMMEDIATE;") until let_go(); ended by its PID."""

    def __init__(self, procs, path, wait_ms):
        self.procs = procs
        self.shell = procs.start(["sqlite3", path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT)
        self.said = b""
        self.held = False
        # The station commits every second: the shell waits for that write to end.
        self.say(b".timeout %d\n.bail on\nBEGIN IMMEDIATE;\n.print held\n" % wait_ms)
        self.held = self.until(b"held", wait_ms / 1000.0 + 10)

    def say(self, text):
        self.shell.stdin.write(text)
        self.shell.stdin.flush()

    def until(self, word, seconds):
        end = time.monotonic() + seconds
        fd = self.shell.stdout.fileno()
        while word + b"\n" not in self.said:
            left = end - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return False
            chunk = os.read(fd, 4096)
            if not chunk:
                return False
            self.said += chunk
        return True

    def let_go(self):
        if self.held:
            self.say(b"ROLLBACK;\n.print released\n")
            self.held = not self.until(b"released", 30)
        return not self.held

    def end(self):
        if self.shell.poll() is None:
            try:
                self.say(b".quit\n")
                self.shell.stdin.close()
                self.shell.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                pass
        self.procs.stop(self.shell)


def send(procs, args, source, rate, seconds):
    """coldStart traps from `source` at `rate` a second for `seconds`; returns
    the count sent once the sender has ended."""
    sender = procs.start([os.path.join(args.build, "bench", "snmp", "trapsender"), source, "162", str(rate),
                          str(seconds)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out, _ = sender.communicate(timeout=seconds + 60)
    procs.items.remove(sender)
    fields = out.split()
    if len(fields) < 2 or fields[0] != b"sent":
        raise SystemExit("trapsender: %s" % out.decode(errors="replace"))
    return int(fields[1])


def wait_exit(proc, seconds):
    """Waits for the process's end through a pidfd (no polling interval);
    returns the monotonic time of the end, or None after `seconds`."""
    fd = os.pidfd_open(proc.pid)
    try:
        if not select.select([fd], [], [], seconds)[0]:
            return None
        at = time.monotonic()
    finally:
        os.close(fd)
    proc.wait(10)
    return at


def total(pattern, text):
    return sum(int(m.group(1)) for m in pattern.finditer(text))


def one_run(args, label, program, mode, rate, hold):
    """One station from its start to its end; returns the run's figures."""
    procs = bs.Procs()
    lock = None
    try:
        st = Station(args.build, procs, program)
        st.start_display(window_manager=False)
        addresses = bs.loopback_addresses(args.gateways)
        bs.start_gateways(procs, os.path.join(st.tmp.name, "gw"), addresses)
        st.start()  # creates the database
        time.sleep(2)
        st.stop()
        st.register_gateways(addresses)
        proc = st.start(["-w", "-c"])
        time.sleep(args.warmup)
        before = st.rows_by_type()
        sent = send(procs, args, addresses[0], rate, args.before)
        asked = time.monotonic()
        lock = WriteLock(procs, st.database, 20000)
        if not lock.held:
            raise SystemExit("the sqlite3 shell did not take the write lock: %s" % lock.said.decode(errors="replace"))
        locked = time.monotonic()
        sent += send(procs, args, addresses[0], rate, hold)
        if proc.poll() is not None:
            raise SystemExit("the station ended before the SIGTERM, with %s" % proc.returncode)
        rss = bs.rss_mb(proc.pid)
        signalled = time.monotonic()
        os.kill(proc.pid, signal.SIGTERM)
        letter = None
        if mode == "letgo":
            letter = threading.Timer(max(0.0, signalled + args.let_go_ms / 1000.0 - time.monotonic()), lock.let_go)
            letter.start()
        ended = wait_exit(proc, args.limit)
        if ended is None:
            procs.stop(proc)
            quit_s = None
        else:
            quit_s = ended - signalled
            procs.items.remove(proc)
        if letter:
            letter.join()
        let_go_ok = lock.let_go()
        lock.end()
        lock = None
        after = st.rows_by_type()
        log = st.log_text()
        stored = after.get(COLD_START, 0) - before.get(COLD_START, 0)
        others = sum(after.values()) - sum(before.values()) - stored
        not_stored = NOT_STORED.findall(log)
        told = total(NOT_STORED, log)
        dropped = total(DROPPED, log)
        unread = total(UNREAD, log)
        received = sent - dropped - unread
        problems = []
        if quit_s is None:
            problems.append("did not end within %d s (killed)" % args.limit)
        if not QUIT_BEGUN.search(log):
            problems.append("no line of the SIGTERM's quit in the log")
        if len(not_stored) > 1:
            problems.append("%d lines of events not stored" % len(not_stored))
        if stored + told != received:
            problems.append("MISMATCH: %d stored + %d told not stored = %d, %d received" % (
                stored, told, stored + told, received))
        if not let_go_ok:
            problems.append("the shell did not let the lock go")
        return {"label": label, "mode": mode, "rate": rate, "hold": hold, "quit": quit_s, "code": proc.returncode,
                "sent": sent, "dropped": dropped, "unread": unread, "received": received, "stored": stored,
                "others": others, "told": told, "told_line": bool(not_stored), "locked_s": signalled - locked,
                "lock_wait_s": locked - asked, "rss": rss, "problems": problems}
    finally:
        if lock:
            lock.end()
        procs.stop_all()


def describe(r):
    quit_text = "%.2f s" % r["quit"] if r["quit"] is not None else "-"
    return ("%-8s %-5s %6d/s  %2d s locked  quit %8s  exit %s  sent %d (dropped %d, after the last read %d)  "
            "stored %d (+%d other events)  told not stored %s  the shell took the lock in %.2f s and held it %.1f s "
            "before SIGTERM, %.0f MB at SIGTERM%s" % (
                r["label"], r["mode"], r["rate"], r["hold"], quit_text, r["code"], r["sent"], r["dropped"], r["unread"],
                r["stored"], r["others"], r["told"] if r["told_line"] else "0 (no line)", r["lock_wait_s"],
                r["locked_s"], r["rss"], "".join("  ** " + p for p in r["problems"]) or "  counts hold"))


def table(results):
    print()
    print("%-8s %-5s %8s %5s %22s %10s %14s %9s" % ("program", "mode", "rate/s", "runs", "quit s: median (range)",
                                                    "exit codes", "told, median", "mismatch"))
    seen = []
    for r in results:
        key = (r["label"], r["mode"], r["rate"])
        if key not in seen:
            seen.append(key)
    for key in seen:
        rs = [r for r in results if (r["label"], r["mode"], r["rate"]) == key]
        times = [r["quit"] for r in rs if r["quit"] is not None]
        quit_text = "%.2f (%.2f-%.2f)" % (statistics.median(times), min(times), max(times)) if times else "-"
        codes = ",".join(sorted({str(r["code"]) for r in rs}))
        told = statistics.median([r["told"] for r in rs])
        bad = sum(1 for r in rs if r["problems"])
        print("%-8s %-5s %8d %5d %22s %10s %14g %9s" % (key[0], key[1], key[2], len(rs), quit_text, codes, told,
                                                       "%d of %d" % (bad, len(rs)) if bad else "none"))


def by_hold(results):
    """The quit's median time for each time the lock was held before the
    SIGTERM: where in the station's turn of waits and retries it came."""
    holds = sorted({r["hold"] for r in results})
    if len(holds) < 2:
        return
    print()
    print("quit s by the seconds of traps under the lock before the SIGTERM (median of the runs)")
    print("%-8s %-5s %8s " % ("program", "mode", "rate/s") + " ".join("%7s" % ("%d s" % h) for h in holds))
    seen = []
    for r in results:
        if (r["label"], r["mode"], r["rate"]) not in seen:
            seen.append((r["label"], r["mode"], r["rate"]))
    for key in seen:
        cells = []
        for h in holds:
            times = [r["quit"] for r in results if (r["label"], r["mode"], r["rate"]) == key and r["hold"] == h
                     and r["quit"] is not None]
            cells.append("%7.2f" % statistics.median(times) if times else "%7s" % "-")
        print("%-8s %-5s %8d " % key + " ".join(cells))


def programs(args):
    out = []
    for i, item in enumerate(args.program or [os.path.join(args.build, "dozidez")]):
        label, eq, path = item.partition("=")
        if not eq:
            label, path = ("program%d" % (i + 1) if args.program and len(args.program) > 1 else "program"), item
        if not os.access(path, os.X_OK):
            raise SystemExit("no program %s" % path)
        out.append((label, os.path.abspath(path)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(bs.SOURCE, "build"), help="the build of the helpers")
    ap.add_argument("--program", action="append",
                    help="LABEL=PATH or PATH of a station's program, once or more (default: dozidez of the build)")
    ap.add_argument("--modes", default="held,letgo", help="held, letgo or both (default)")
    ap.add_argument("--hold", default="6,7,8,9,10,11",
                    help="seconds of traps under the lock before the SIGTERM, one value a run in turn")
    for name, default in (("runs", 6), ("rate", 1000), ("gateways", 4), ("warmup", 5), ("before", 3),
                          ("let_go_ms", 2000), ("limit", 120)):
        ap.add_argument("--" + name.replace("_", "-"), type=int, default=default)
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # the processes started are ended on the way out
    bs.need("Xvfb", "trayer", "xdotool", "snmpd", "sqlite3")
    trapsender = os.path.join(args.build, "bench", "snmp", "trapsender")
    if not os.access(trapsender, os.X_OK):
        raise SystemExit("missing %s (build with -DDOZ_BENCH=ON)" % trapsender)
    try:
        holds = [int(h) for h in args.hold.split(",") if h]
    except ValueError:
        holds = []
    if not holds or min(holds) < 1:
        raise SystemExit("--hold: whole seconds, at least 1, separated by commas")
    modes = [m for m in args.modes.split(",") if m]
    if not modes or any(m not in ("held", "letgo") for m in modes):
        raise SystemExit("--modes: held, letgo")
    progs = programs(args)
    for label, path in progs:
        print("%s: %s" % (label, path))
    print("cores %s; load average %s at the start; traps at %d/s, the lock taken after %d s of them, then %s s "
          "of traps (a value a run) and SIGTERM; let go %d ms into the quit (letgo)" % (
              ",".join(str(c) for c in sorted(os.sched_getaffinity(0))), " ".join("%.2f" % x for x in os.getloadavg()),
              args.rate, args.before, args.hold, args.let_go_ms), flush=True)
    results = []
    for run in range(1, args.runs + 1):
        for mode in modes:
            for label, path in progs:
                r = one_run(args, label, path, mode, args.rate, holds[(run - 1) % len(holds)])
                results.append(r)
                print("run %d  %s" % (run, describe(r)), flush=True)
    table(results)
    by_hold(results)
    print("load average %s at the end" % " ".join("%.2f" % x for x in os.getloadavg()))
    bad = [r for r in results if any(p.startswith("MISMATCH") for p in r["problems"])]
    if bad:
        print("COUNTS DID NOT HOLD in %d of %d runs: see the lines marked MISMATCH" % (len(bad), len(results)))
        sys.exit(1)


if __name__ == "__main__":
    main()
