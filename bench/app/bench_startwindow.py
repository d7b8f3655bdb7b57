#!/usr/bin/env python3
"""Starts the real station many times on busy cores, each time on a database
whose devices are lost while the main window is being built, as at a restart
after a power cut: gateways without an address and XEL-08s with neither an
address nor an identity count as lost at once, raising their alarms inside the
window's construction; beside them a XEL-08 served only over its link, whose
controller never calls, waits its time to call in. It counts the starts that end
with the main window mapped and managed by the window manager, and those that
end without one.

One private X display (Xvfb, openbox, trayer) serves every start, as an
operator's desktop does. Before each start the prepared database is put back;
each start is given --timeout seconds to map its window, and the window must
still be mapped --settle seconds later. A start that fails is described (window
unmapped, unknown to the window manager, or none at all). Every start also says
how many devices were lost and how many of them before its window was first
mapped (from the station's own lines, timed from its start). Meanwhile --busy
shell loops keep the cores loaded; they, the program and the display are ended
by their PIDs when the run ends.

The program binds the station's fixed ports (UDP 7754 and 162, TCP 7500): run it
in a private network namespace, as root:

    unshare -n sh -c 'ip link set lo up; python3 bench/app/bench_startwindow.py --build build --starts 100'

--program names another build of the program (for a before/after pair); --lost
sets how many devices are lost at once (20 by default, half of them gateways,
half XEL-08s), --link-only how many XEL-08s wait for a call that never comes (1).
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

GATEWAY = 1  # the node kinds in "initdata"
XEL = 2
NAME = "XEL Dozidez"


def register_link_only(st, count):
    """XEL-08 nodes without an address under the root object: served only over
    the link, they wait at every start for their controller to call in."""
    add_nodes(st, [("Site %d" % (i + 1), XEL, 0x4E5A0000 + i) for i in range(count)])


def register_lost_at_once(st, count):
    """Devices that can never be reached, lost at once when the start-up load
    places them: gateways without an address, XEL-08s with neither an address
    nor an identity."""
    gateways = count // 2
    add_nodes(st, [("Gateway %d" % (i + 1), GATEWAY, 0) for i in range(gateways)]
              + [("Unreachable %d" % (i + 1), XEL, 0) for i in range(count - gateways)])


def add_nodes(st, nodes):
    """(name, kind, identity) nodes without an address under the root object."""
    db = sqlite3.connect(st.database)
    root = db.execute("SELECT id FROM initdata WHERE type = 0 ORDER BY id LIMIT 1").fetchone()[0]
    top = db.execute("SELECT max(id) FROM initdata").fetchone()[0]
    for i, (name, kind, identity) in enumerate(nodes):
        db.execute("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                   " VALUES(?, ?, ?, NULL, ?, '', ?, 1)", (top + 1 + i, name, kind, root, identity))
    db.commit()
    db.close()


# The station's line for a device it marks lost, behind the time since its start
# (QT_MESSAGE_PATTERN below).
LOST_LINE = re.compile(r"^\s*(\d+\.\d+) .*setLostConnection.* lost connection")


def losses(output):
    """Seconds from the start of each loss the station reported."""
    out = []
    for line in output.decode(errors="replace").splitlines():
        m = LOST_LINE.match(line)
        if m:
            out.append(float(m.group(1)))
    return out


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
    """Returns (ok, seconds until mapped or None, description, [seconds of each loss])."""
    for suffix in ("", "-wal", "-shm", "-journal"):
        try:
            os.remove(st.database + suffix)
        except FileNotFoundError:
            pass
    shutil.copy(pristine, st.database)
    out_path = os.path.join(st.tmp.name, "station.out")
    log = open(out_path, "ab")
    begin = log.tell()
    env = st.env()
    # Every line of the station timed from its start; debug lines included.
    env.update({"QT_MESSAGE_PATTERN": "%{time process} %{message}", "QT_LOGGING_RULES": "default.debug=true"})
    t0 = time.time()
    st.proc = procs.start([os.path.join(st.bin, "dozidez")], cwd=st.work, env=env, stdout=log,
                          stderr=subprocess.STDOUT)
    result = None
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
            result = False, mapped_at, "the program ended with %s" % st.proc.returncode
        else:
            windows = main_windows(st, st.proc.pid)
            managed = managed_ids(st)
            if any(state == "IsViewable" and w in managed for w, state in windows):
                result = True, mapped_at, "mapped"
            elif not windows:
                result = False, mapped_at, "no main window"
            else:
                result = False, mapped_at, ", ".join(
                    "%s, %s" % (state, "managed" if w in managed else "unknown to the window manager")
                    for w, state in windows)
    finally:
        procs.stop(st.proc, 10)
        log.close()
    with open(out_path, "rb") as f:
        f.seek(begin)
        return result + (losses(f.read()),)


def main():
    ap = bs.arguments(__doc__, starts=100, busy=os.cpu_count() or 2, timeout=20, settle=2, lost=20, link_only=1)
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
        register_lost_at_once(st, a.lost)
        register_link_only(st, a.link_only)
        pristine = os.path.join(st.tmp.name, "pristine.db3")
        shutil.copy(st.database, pristine)

        for _ in range(max(0, a.busy)):
            busy.append(procs.start(["sh", "-c", "while :; do :; done"]))
        print("%d starts of %s, %d devices lost at once at start (%d gateways without an address, %d XEL-08s "
              "without address or identity), %d XEL-08s waiting for a call; %d busy loops on %d cores"
              % (a.starts, a.program or os.path.join(a.build, "dozidez"), a.lost, a.lost // 2, a.lost - a.lost // 2,
                 a.link_only, len(busy), os.cpu_count()))
        sys.stdout.flush()
        good = 0
        failures = {}
        lost_counts = []
        all_before_mapped = 0
        for n in range(1, a.starts + 1):
            ok, seconds, what, lost_at = one_start(st, procs, pristine, a.timeout, a.settle)
            good += ok
            if not ok:
                failures[what] = failures.get(what, 0) + 1
            before = len([t for t in lost_at if seconds is None or t <= seconds])
            lost_counts.append(len(lost_at))
            all_before_mapped += 1 if lost_at and before == len(lost_at) else 0
            print("start %3d: %s%s; %d lost, %d of them before the window was mapped"
                  % (n, what, "" if seconds is None else " (first mapped after %.1f s)" % seconds, len(lost_at),
                     before))
            sys.stdout.flush()
        print("%d of %d starts ended with the main window mapped; %d without" % (good, a.starts, a.starts - good))
        for what, count in sorted(failures.items()):
            print("  %4d  %s" % (count, what))
        print("devices lost per start: %d to %d; in %d starts all of them before the window was first mapped"
              % (min(lost_counts), max(lost_counts), all_before_mapped))
        return 0 if good == a.starts else 1
    finally:
        for p in busy:
            procs.stop(p, 3)
        procs.stop_all()


if __name__ == "__main__":
    sys.exit(main())
