#!/usr/bin/python3
"""Presses a widget of a running program by its accessible name.

    atspi_press.py PID NAME [--role ROLE] [--window TITLE] [--timeout SECONDS] [--index N]
                   [--with-state] [--click | --find | --list [--labels] | --stray]
    atspi_press.py PID "" --watch-names [--timeout SECONDS]

Looks, on the accessibility bus of the current session, for the program with
process id PID and in it for a showing widget whose accessible name is exactly
NAME (a tool bar or push button, a page tab, a menu item ...), optionally of the
role ROLE ('push button', 'page tab', ...) and inside the top-level window titled
TITLE. It retries until the widget shows or SECONDS (default 10) have passed,
then performs the widget's first action (press, click, switch). With --click
it clicks the middle of the widget where it shows instead (xdotool, on $DISPLAY),
the mouse's way (a checkable button's own action only toggles it, clicking
nothing).
With --with-state a widget named NAME followed by ", " and more is taken too:
a device's row in the object tree or its tab, which are read with the device's
state after its name ("east, Connection lost").
With --index N the N-th (from 0) such widget is taken, in the order of the
walk (breadth first): NAME may then be empty, for the fields no label names.
With --find it only reports the widget found (a tree row, a label), touching
nothing. With --list it prints what a screen reader finds there, touching
nothing: the widget and every showing widget inside it, in reading order
(depth first), one line each: its role, name and description, separated by
tabs (tabs and line breaks within them as blanks); with --labels a fourth
column follows: the names of the widgets it is labelled by (the captions a
screen reader reads with it, the first first), separated by " | ". With --stray
it prints, in the same form, every widget inside it (the showing and the hidden
alike) that says it shows while the one that holds it does not (the items of a
closed list, say), with a fourth column: the roles of the widgets that hold
it, the nearest first, separated by " / "; touching nothing. With --watch-names it finds nothing: it
listens for the changes of names that process PID tells (a screen reader's
"accessible-name" events) and prints each as it comes, the role of the widget
and its new name separated by a tab, after a line "listening" once it listens,
until SECONDS have passed.

A press that opens a modal box only returns once the box closes, so the action
runs in a thread: the request is on the bus when the thread has sent it, and the
script does not wait for the answer beyond a short moment.

Exit codes: 0 pressed, 1 not found in time, 2 the action or click failed,
3 bad usage.
Needs Debian's python3 (python3-pyatspi, gir1.2-atspi-2.0).
"""
import argparse
import os
import subprocess
import sys
import threading
import time

# The widgets of a large window (the object tree, the lamp tables) are many;
# a bounded walk keeps a miss from taking minutes.
MAX_VISITED = 20000


def parse_args():
    p = argparse.ArgumentParser(description="Press a widget by its accessible name.")
    p.add_argument("pid", type=int)
    p.add_argument("name")
    p.add_argument("--role", default=None)
    p.add_argument("--window", default=None)
    p.add_argument("--timeout", type=float, default=10.0)
    p.add_argument("--index", type=int, default=0)
    p.add_argument("--with-state", action="store_true")
    p.add_argument("--click", action="store_true")
    p.add_argument("--find", action="store_true")
    p.add_argument("--list", action="store_true")
    p.add_argument("--labels", action="store_true")
    p.add_argument("--stray", action="store_true")
    p.add_argument("--watch-names", action="store_true")
    try:
        return p.parse_args()
    except SystemExit:
        sys.exit(3)


def showing(acc, pyatspi):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find_app(desktop, pid):
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find_widget(app, args, pyatspi, seen=None):
    """The first showing accessible named args.name (breadth first), or None.
    Notes the named showing widgets walked in `seen` (role, name)."""
    roots = []
    for i in range(app.childCount):
        try:
            top = app.getChildAtIndex(i)
        except Exception:
            continue
        if top is None:
            continue
        if args.window is not None and top.name != args.window:
            continue
        roots.append(top)
    queue = list(roots)
    visited = 0
    matched = 0
    while queue and visited < MAX_VISITED:
        acc = queue.pop(0)
        visited += 1
        try:
            if not showing(acc, pyatspi):
                continue
            named = acc.name == args.name or (args.with_state and (acc.name or "").startswith(args.name + ", "))
            if named and (args.role is None or acc.getRoleName() == args.role):
                if matched == args.index:
                    return acc
                matched += 1
            if seen is not None and acc.name:
                seen.append((acc.getRoleName(), acc.name))
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    queue.append(child)
        except Exception:
            # A widget that went away while being walked.
            continue
    return None


def one_line(text):
    return (text or "").replace("\t", " ").replace("\r", " ").replace("\n", " ")


def labelled_by(acc, pyatspi):
    """The names of the widgets `acc` is labelled by, in the order given."""
    names = []
    try:
        for relation in acc.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None:
                    names.append(one_line(target.name))
    except Exception:
        pass
    return " | ".join(names)


def list_widgets(widget, pyatspi, labels=False):
    """Prints the widget and the showing widgets inside it, depth first."""
    stack = [widget]
    visited = 0
    while stack and visited < MAX_VISITED:
        acc = stack.pop()
        visited += 1
        try:
            if not showing(acc, pyatspi):
                continue
            line = "%s\t%s\t%s" % (acc.getRoleName(), one_line(acc.name), one_line(acc.description))
            if labels:
                line += "\t" + labelled_by(acc, pyatspi)
            print(line)
            children = []
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    children.append(child)
            stack.extend(reversed(children))
        except Exception:
            # A widget that went away while being walked.
            continue
    sys.stdout.flush()
    return 0


def list_stray(widget, pyatspi):
    """Prints the widgets inside `widget` that show under one that does not,
    each with the roles of the widgets that hold it, the nearest first."""
    stack = [(widget, True, [])]
    visited = 0
    while stack and visited < MAX_VISITED:
        acc, parent_shows, holders = stack.pop()
        visited += 1
        try:
            shows = showing(acc, pyatspi)
            role = acc.getRoleName()
            if shows and not parent_shows:
                print("%s\t%s\t%s\t%s" % (role, one_line(acc.name), one_line(acc.description), " / ".join(holders)))
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    stack.append((child, shows, [role] + holders))
        except Exception:
            # A widget that went away while being walked.
            continue
    sys.stdout.flush()
    return 0


def watch_names(pid, seconds, pyatspi):
    """Prints the name changes process `pid` tells, for `seconds`."""
    from gi.repository import GLib

    def on_event(event):
        try:
            app = event.host_application
            if app is None or app.get_process_id() != pid:
                return
            print("%s\t%s" % (event.source.getRoleName(), one_line(event.source.name)), flush=True)
        except Exception as e:
            # A widget that went away meanwhile.
            print("atspi_press: an event not read: %s" % e, file=sys.stderr, flush=True)

    def stop():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), stop)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


def click(widget, name, pyatspi):
    try:
        box = widget.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception as e:
        print("atspi_press: %r has no place on the screen: %s" % (name, e), file=sys.stderr)
        return 2
    if box.width <= 0 or box.height <= 0:
        print("atspi_press: %r has no size" % name, file=sys.stderr)
        return 2
    x, y = box.x + box.width // 2, box.y + box.height // 2
    try:
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       check=True, timeout=20, stdout=subprocess.DEVNULL)
    except (OSError, subprocess.SubprocessError) as e:
        print("atspi_press: clicking %r at %d,%d failed: %s" % (name, x, y, e), file=sys.stderr)
        return 2
    print("clicked %r (%s) at %d,%d" % (name, widget.getRoleName(), x, y), flush=True)
    return 0


def main():
    args = parse_args()
    try:
        import pyatspi
    except ImportError as e:
        print("atspi_press: pyatspi is missing (%s)" % e, file=sys.stderr)
        return 3
    if args.watch_names:
        return watch_names(args.pid, args.timeout, pyatspi)
    deadline = time.monotonic() + args.timeout
    widget = None
    seen = []
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        app = find_app(desktop, args.pid)
        seen = []
        if app is not None:
            widget = find_widget(app, args, pyatspi, seen)
        if widget is not None or time.monotonic() >= deadline:
            break
        time.sleep(0.2)
    if widget is None:
        print("atspi_press: no showing %s named %r in process %d%s" % (
            args.role or "widget", args.name, args.pid,
            "" if args.window is None else " window %r" % args.window), file=sys.stderr)
        # What there is instead, to tell a renamed widget from a missing one.
        same = ["%s %r" % rn for rn in seen if rn[1] == args.name]
        shown = same or ["%s %r" % rn for rn in seen[:40]]
        if shown:
            print("atspi_press: showing: " + ", ".join(shown), file=sys.stderr)
        return 1
    if args.find:
        print("found %r (%s)" % (args.name, widget.getRoleName()), flush=True)
        return 0
    if args.list:
        return list_widgets(widget, pyatspi, args.labels)
    if args.stray:
        return list_stray(widget, pyatspi)
    if args.click:
        return click(widget, args.name, pyatspi)
    try:
        action = widget.queryAction()
    except NotImplementedError:
        print("atspi_press: %r has no action" % args.name, file=sys.stderr)
        return 2
    if action.nActions < 1:
        print("atspi_press: %r has no action" % args.name, file=sys.stderr)
        return 2

    result = {}

    def press():
        try:
            result["ok"] = bool(action.doAction(0))
        except Exception as e:  # reported below
            result["error"] = str(e)

    t = threading.Thread(target=press, daemon=True)
    t.start()
    t.join(2.0)
    if t.is_alive():
        # A modal box holds the answer back; the press itself has been made.
        print("pressed %r (%s, still busy)" % (args.name, widget.getRoleName()), flush=True)
        os._exit(0)
    if "error" in result or not result.get("ok"):
        print("atspi_press: pressing %r failed: %s" % (args.name, result.get("error", "refused")), file=sys.stderr)
        return 2
    print("pressed %r (%s)" % (args.name, widget.getRoleName()), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
