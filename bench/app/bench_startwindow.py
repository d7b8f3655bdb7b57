#!/usr/bin/env python3
"""Starts the real station many times on busy cores, each time on a database in
which a device is already lost at start (a XEL-08 served only over its link,
whose controller never calls), and counts the starts that end with the main
window mapped and managed by the window manager.

One private X display (Xvfb, openbox, trayer) serves every start, as an
operator's desktop does. Before each start the prepared database is put back;
each start is given --timeout seconds to map its window, and the window must
still be mapped --settle seconds later. A start that fails is described (window
unmapped, unknown to the window manager, or none at all). Meanwhile --busy
shell loops keep the cores loaded; they, the program and the display are ended
by their PIDs when the run ends.

The program binds the station's fixed ports (UDP 7754 and 162, TCP 7500): run it
in a private network namespace, as root:

    unshare -n sh -c 'ip link set lo up; python3 bench/app/bench_startwindow.py --build build --starts 100'

--program names another build of the program (for a before/after pair); --lost
sets how many such devices the database holds (1 by default).
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

XEL = 2  # the node kind of a XEL-08 in "initdata"
NAME = "XEL Dozidez"


def register_link_only(st, count):
    """XEL-08 nodes without an address under the root object: served only over
    the link, they count as lost at every start until their controller calls."""
    db = sqlite3.connect(st.database)
    root = db.execute("SELECT id FROM initdata WHERE type = 0 ORDER BY id LIMIT 1").fetchone()[0]
    top = db.execute("SELECT max(id) FROM initdata").fetchone()[0]
    for i in range(count):
        db.execute("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                   " VALUES(?, ?, ?, NULL, ?, '', ?, 1)", (top + 1 + i, "Site %d" % (i + 1), XEL, root, 0x4E5A0000 + i))
    db.commit()
    db.close()


def window_ids(st, pid):
    args = ["xdotool", "search", "--pid", str(pid), "--name", "^%s$" % NAME]
    return [int(i) for i in st.x(args).split()]


def managed_ids(st):
    out = st.x(["xprop", "-root", "_NET_CLIENT_LIST"]).decode(errors="replace")
    ids = set()
    if "#" in out:
        for part in out.split("#", 1)[1].split(","):
            part = part.strip()
            if part.startswith("0x"):
                ids.add(int(part, 16))
    return ids


def window_info(st, wid):
    """(map state, override-redirect) of a window."""
    state, override = "?", False
    for line in st.x(["xwininfo", "-id", str(wid)]).decode(errors="replace").splitlines():
        if "Map State:" in line:
            state = line.split(":", 1)[1].strip()
        elif "Override Redirect State:" in line:
            override = line.split(":", 1)[1].strip() == "yes"
    return state, override


def main_windows(st, pid):
    """The program's top-level windows of the station's title that the window
    manager is meant to manage (the tray icon's override-redirect window is
    left out), with their map states."""
    out = []
    for w in window_ids(st, pid):
        state, override = window_info(st, w)
        if not override:
            out.append((w, state))
    return out


def one_start(st, procs, pristine, timeout, settle):
    """Returns (ok, seconds until mapped or None, description)."""
    for suffix in ("", "-wal", "-shm", "-journal"):
        try:
            os.remove(st.database + suffix)
        except FileNotFoundError:
            pass
    shutil.copy(pristine, st.database)
    log = open(os.path.join(st.tmp.name, "station.out"), "ab")
    t0 = time.time()
    st.proc = procs.start([os.path.join(st.bin, "dozidez")], cwd=st.work, env=st.env(), stdout=log,
                          stderr=subprocess.STDOUT)
    try:
        mapped_at = None
        while time.time() - t0 < timeout and st.proc.poll() is None:
            if any(state == "IsViewable" for _, state in main_windows(st, st.proc.pid)):
                mapped_at = time.time() - t0
                break
            time.sleep(0.1)
        if mapped_at is not None:
            time.sleep(settle)
        if st.proc.poll() is not None:
            return False, mapped_at, "the program ended with %s" % st.proc.returncode
        windows = main_windows(st, st.proc.pid)
        managed = managed_ids(st)
        if any(state == "IsViewable" and w in managed for w, state in windows):
            return True, mapped_at, "mapped"
        if not windows:
            return False, mapped_at, "no main window"
        return False, mapped_at, ", ".join("%s, %s" % (state, "managed" if w in managed else "unknown to the window manager")
                                           for w, state in windows)
    finally:
        procs.stop(st.proc, 10)
        log.close()


def main():
    ap = bs.arguments(__doc__, starts=100, busy=os.cpu_count() or 2, timeout=20, settle=2, lost=1)
    a = ap.parse_args()
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo")
    procs = bs.Procs()
    busy = []
    try:
        st = bs.Station(a.build, procs, a.program)
        st.start_display()
        # A first start makes the database; the lost devices go in while it is closed.
        st.start()
        time.sleep(2)
        st.stop()
        register_link_only(st, a.lost)
        pristine = os.path.join(st.tmp.name, "pristine.db3")
        shutil.copy(st.database, pristine)

        for _ in range(max(0, a.busy)):
            busy.append(procs.start(["sh", "-c", "while :; do :; done"]))
        print("%d starts of %s, %d lost at start, %d busy loops on %d cores"
              % (a.starts, a.program or os.path.join(a.build, "dozidez"), a.lost, len(busy), os.cpu_count()))
        sys.stdout.flush()
        good = 0
        failures = {}
        for n in range(1, a.starts + 1):
            ok, seconds, what = one_start(st, procs, pristine, a.timeout, a.settle)
            good += ok
            if not ok:
                failures[what] = failures.get(what, 0) + 1
            print("start %3d: %s%s" % (n, what, "" if seconds is None else " (first mapped after %.1f s)" % seconds))
            sys.stdout.flush()
        print("%d of %d starts ended with the main window mapped; %d without" % (good, a.starts, a.starts - good))
        for what, count in sorted(failures.items()):
            print("  %4d  %s" % (count, what))
        return 0 if good == a.starts else 1
    finally:
        for p in busy:
            procs.stop(p, 3)
        procs.stop_all()


if __name__ == "__main__":
    sys.exit(main())
