#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does: registers for the
object events a screen reader follows (children, text, states, properties) and
counts what arrives. Ends on SIGTERM or after `seconds`, printing
"events N children C text T". Run with Debian's python3 (pyatspi), with
DBUS_SESSION_BUS_ADDRESS of the session whose accessibility bus it listens to.
    a11ylistener.py <seconds>
"""
import signal
import sys

import pyatspi
from gi.repository import GLib

counts = {"events": 0, "children": 0, "text": 0}


def on_event(event):
    counts["events"] += 1
    if event.type.startswith("object:children-changed"):
        counts["children"] += 1
    elif event.type.startswith("object:text-changed"):
        counts["text"] += 1


def stop(*_):
    pyatspi.Registry.stop()
    return False


def main():
    seconds = max(1, min(3600, int(sys.argv[1]) if len(sys.argv) > 1 else 600))
    pyatspi.Registry.registerEventListener(on_event, "object:children-changed", "object:text-changed",
                                           "object:state-changed", "object:property-change")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
    GLib.timeout_add_seconds(seconds, stop)
    print("ready", flush=True)
    pyatspi.Registry.start()
    print("events %d children %d text %d" % (counts["events"], counts["children"], counts["text"]), flush=True)


if __name__ == "__main__":
    main()
