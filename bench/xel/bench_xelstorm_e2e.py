#!/usr/bin/env python3
"""A storm of XEL-08 traps to a XEL-08 whose window is open, beside a storm of
gateway coldStart traps at the same rate, against the real station, with the
accessibility bus off and on.

The station (build/dozidez on a private Xvfb with a tray host) has one XEL-08
(xel000 at 127.0.0.2, the simulator of the tests: snmpd with xelagent.py) and
two gateways (127.0.0.3 and 127.0.0.4, snmpd answering as gateways), all
polled every second and answering throughout. The XEL-08's window is opened as
a tab the operator's way (its name typed into the tree, then Enter), with
openbox as the window manager; openbox is then ended, since the stall probe
takes its place. Two storms follow, each --rate traps/s for --seconds:
  xel      the XEL-08's temperature threshold trap from 127.0.0.2 (each one a
           line in the open window's log, in the live log and a stored row)
  gateway  coldStart from 127.0.0.3 (a line in the live log and a stored row)
With the accessibility bus on, the station runs on a private session bus with
the accessibility bus launcher and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as for a
screen-reader user, and a stand-in for the screen reader (a11ylistener.py)
listens to the object events (children, text, states, properties) and counts
them.

Reported per mode and storm: traps sent, the storm's rows stored (event 61 for
the XEL-08 trap, 83 for coldStart) counted once they stop coming, the devices
declared lost meanwhile ("Connection to device lost" rows, event 6, from the
storm's start to the end of its rows; the goal is 0, every device answers), the
longest stall of the window thread (X11 pings every 5 ms, loopprobe) and the
time from the last trap to the last stored row.

It uses the station's fixed ports and port 161: run it under the shared lock,
as root, with a built tree:
    flock /tmp/doz-e2e.lock bench/xel/bench_xelstorm_e2e.py --build build
With --before PROGRAM the station before a change runs first, in the same run,
and the figures of both are printed side by side.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xelbench as xb  # noqa: E402
from xelbench import bs  # noqa: E402

XEL_ADDRESS = "127.0.0.2"
GATEWAYS = ["127.0.0.3", "127.0.0.4"]
XEL_TRAP_EVENT = 61   # EventCode::TemperatureThresholdTrap
COLD_START_EVENT = 83  # EventCode::ColdStart
LOST_EVENT = 6         # EventCode::ConnectionLost
A11Y_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class A11yStation(bs.Station):
    """The station, with the accessibility bus on when `bus` (a session bus
    address) is given."""

    def __init__(self, build, procs, program, bus):
        super().__init__(build, procs, program)
        self.bus = bus

    def env(self):
        e = super().env()
        if self.bus:
            e.pop("NO_AT_BRIDGE", None)
            e.update({"DBUS_SESSION_BUS_ADDRESS": self.bus, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                      "GSETTINGS_BACKEND": "memory"})
        return e


def start_accessibility(procs, work, env):
    """A session bus of its own (it activates nothing) with the accessibility bus
    launcher on it. Returns the session bus address, once the accessibility bus
    has an address to hand out."""
    socket = os.path.join(work, "session-bus")
    conf = os.path.join(work, "session-bus.conf")
    with open(conf, "w") as f:
        f.write(BUS_CONFIG % socket)
    bus = procs.start([bs.tool("dbus-daemon"), "--config-file=" + conf, "--nofork", "--print-address=1"],
                      stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address.startswith("unix:"):
        raise SystemExit("the session bus did not start")
    e = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
    e.pop("NO_AT_BRIDGE", None)
    procs.start([A11Y_LAUNCHER, "--launch-immediately"], env=e, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
    end = time.time() + 15
    while time.time() < end:
        out = subprocess.run([bs.tool("dbus-send"), "--session", "--print-reply", "--dest=org.a11y.Bus",
                              "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=e, capture_output=True, text=True,
                             timeout=10).stdout
        if "unix:" in out:
            return address
        time.sleep(0.2)
    raise SystemExit("the accessibility bus did not start")


def a11y_registry_pid(env):
    """The PID of the registry daemon that the accessibility bus started (0
    when none), so that it can be ended by its PID."""
    try:
        a11y = subprocess.run([bs.tool("dbus-send"), "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                              text=True, timeout=10).stdout.strip()
        if not a11y.startswith("unix:"):
            return 0
        out = subprocess.run([bs.tool("dbus-send"), "--bus=" + a11y, "--print-reply=literal",
                              "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.a11y.atspi.Registry"],
                             env=env, capture_output=True, text=True, timeout=10).stdout
        return int(out.split()[-1]) if "uint32" in out else 0
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return 0


def rows(st, since, codes):
    """{code: rows} stored after row `since`, and the nodes with a lost row."""
    db = sqlite3.connect("file:%s?mode=ro" % st.database, uri=True, timeout=10)
    try:
        counts = dict(db.execute("SELECT type, count(*) FROM logdata WHERE number > ? GROUP BY type", (since,)))
        lost = [r[0] for r in db.execute("SELECT DISTINCT id FROM logdata WHERE number > ? AND type = ?",
                                         (since, LOST_EVENT))]
    finally:
        db.close()
    return {c: counts.get(c, 0) for c in codes}, lost


def storm(args, st, window, source, kind, event):
    """One storm; returns (sent, stored, lost rows, nodes lost, stall ms, lag s)."""
    since = xb.last_row(st)
    probe = subprocess.Popen([os.path.join(args.build, "bench", "snmp", "loopprobe"), window, "5",
                              str(args.seconds + args.settle)], env=st.env(), stdout=subprocess.PIPE, text=True)
    out = subprocess.run([os.path.join(args.build, "bench", "snmp", "trapsender"), source, "162", str(args.rate),
                          str(args.seconds), "1", kind], capture_output=True, text=True,
                         timeout=args.seconds + 30).stdout.split()
    sent, last_sent = int(out[1]), int(out[3]) / 1e9
    # Settled once the storm's rows stop coming for a few seconds.
    stored, seen = 0, time.time()
    end = time.time() + args.settle
    while time.time() < end and stored < sent:
        time.sleep(0.25)
        now = rows(st, since, [event])[0][event]
        if now != stored:
            stored, seen = now, time.time()
        elif time.time() - seen > 5:
            break
    counts, nodes = rows(st, since, [event, LOST_EVENT])
    probe.terminate()
    stall = probe.communicate(timeout=60)[0].split()
    return sent, counts[event], counts[LOST_EVENT], len(nodes), float(stall[5]) if len(stall) > 5 else -1.0, \
        seen - last_sent


def run_mode(args, program, label, a11y):
    procs = bs.Procs()
    results = {}
    with tempfile.TemporaryDirectory(prefix="doz-xelstorm-") as work:
        try:
            xb.start_simulator(procs, os.path.join(work, "xel"), [XEL_ADDRESS])
            bs.start_gateways(procs, os.path.join(work, "gw"), GATEWAYS)
            st = A11yStation(args.build, procs, program, None)
            st.start_display(window_manager=False)
            wm = procs.start([bs.tool("openbox")], env=st.env(), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
            st.start()  # creates the database
            time.sleep(2)
            st.stop()
            xb.register_xels(st, [("xel000", XEL_ADDRESS, 0)])
            st.register_gateways(GATEWAYS)
            registry = 0
            listener = None
            if a11y:
                st.bus = start_accessibility(procs, work, st.env())
            st.start()
            if a11y and args.listener:
                listener = procs.start(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                         "a11ylistener.py"), "3600"],
                                       env=st.env(), stdout=subprocess.PIPE, text=True)
                if listener.stdout.readline().strip() != "ready":
                    raise SystemExit("the accessibility listener did not start")
            time.sleep(args.warmup)
            # The XEL-08's window as a tab: its name typed into the tree (the
            # tree's keyboard search selects the row), then Enter.
            subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "15", "xel000"], env=st.env(),
                           check=True, timeout=20)
            time.sleep(0.3)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=st.env(), check=True, timeout=20)
            time.sleep(3)
            procs.stop(wm)  # the stall probe takes the window manager's place
            window = st.window()
            before = rows(st, 0, [LOST_EVENT])[0][LOST_EVENT]
            print("[%s] accessibility %s, %d lost rows before the storms, load %s"
                  % (label, "on" if a11y else "off", before, xb.load()))
            for name, source, kind, event in (("xel", XEL_ADDRESS, "xel-temperature", XEL_TRAP_EVENT),
                                              ("gateway", GATEWAYS[0], "coldstart", COLD_START_EVENT)):
                r = storm(args, st, window, source, kind, event)
                results[name] = r
                print("[%s] %-7s sent %6d stored %6d  lost rows %d (devices %d)  longest stall %7.1f ms"
                      "  last row %5.1f s after the last trap" % ((label, name) + r))
                sys.stdout.flush()
                time.sleep(3)
            if listener:
                listener.terminate()
                print("[%s] screen-reader stand-in: %s" % (label, listener.communicate(timeout=30)[0].strip()))
            if a11y:
                registry = a11y_registry_pid(st.env())
            st.stop()
        finally:
            procs.stop_all()
            if registry > 0:
                try:
                    os.kill(registry, 15)
                except OSError:
                    pass
    return results


def main():
    ap = bs.arguments(__doc__)
    ap.add_argument("--rate", type=int, default=5000)
    ap.add_argument("--seconds", type=int, default=20)
    ap.add_argument("--warmup", type=int, default=8)
    ap.add_argument("--settle", type=int, default=240, help="most seconds a storm's rows may take to be stored")
    ap.add_argument("--modes", default="off,on", help="accessibility: off, on or both")
    ap.add_argument("--before", help="the station's program before a change, measured first")
    ap.add_argument("--listener", type=int, default=1,
                    help="with the accessibility bus on, 1 runs a screen reader's stand-in listening to the"
                         " object events (bench/xel/a11ylistener.py), 0 none")
    args = ap.parse_args()
    args.rate = max(1, min(100000, args.rate))
    args.seconds = max(1, min(120, args.seconds))
    bs.need("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "snmpd", "dbus-daemon", "dbus-send")
    programs = ([("before", args.before)] if args.before else []) + [("after", args.program)]
    table = []
    for mode in args.modes.split(","):
        for label, program in programs:
            table.append((mode, label, run_mode(args, program, label, mode == "on")))
    print("\n%d traps/s for %d s; XEL-08 window open; every device answers throughout" % (args.rate, args.seconds))
    print("accessibility  build   storm     sent   stored  lost rows (devices)  longest stall  last row after")
    for mode, label, results in table:
        for name, (sent, stored, lost, nodes, stall, lag) in results.items():
            print("%-13s  %-6s  %-7s  %6d  %6d  %9d (%d)  %10.1f ms  %9.1f s"
                  % (mode, label, name, sent, stored, lost, nodes, stall, lag))


if __name__ == "__main__":
    main()
