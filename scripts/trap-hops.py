# gdb script of scripts/trap-hops.sh: follows one trap from the socket to the
# store and prints the station's own frames (functions in src/) on the way.
#   reader thread: from the thread's start to the decoder that appends the
#                  datagram to the queue the window thread takes (SnmpReader::decode,
#                  traps only);
#   window thread: from the event loop to the first function that hands an event
#                  row to the store (EventBatch::add, StatementQueue::put/putAll)
#                  with a trap slot (the alarm centre's, or the main window's of
#                  older builds) on the stack.
# Hops: the own frames of both, in order; folder changes: consecutive own frames
# whose src/ folders differ (the reader's last frame to the window's first too).
import os
import re

import gdb

SRC = os.path.realpath(os.environ["DOZ_HOPS_SRC"]) + "/"
READER = ["SnmpReader::decode"]
STORE = ["EventBatch::add", "StatementQueue::put", "StatementQueue::putAll"]
TRAP_SLOTS = ("AlarmCentre::trap", "MainWindow::trap")
found = {}


def source(symtab):
    """The path below src/ of a station source file, or None. The compiler cache
    records paths relative to the build folder (../src/...), generated files
    (moc) lie in the build folder itself and are not the station's own."""
    if symtab is None:
        return None
    name = symtab.filename
    if os.path.isabs(name):
        name = os.path.realpath(name)
        return name[len(SRC):] if name.startswith(SRC) else None
    m = re.match(r"^(?:\.\./)+src/(.*)$", name)
    return m.group(1) if m else None


def frames():
    """(function, path below src/ or None, line) of the stack, outermost first."""
    out = []
    f = gdb.newest_frame()
    while f is not None:
        sal = f.find_sal()
        out.append(((f.name() or "??").split("(")[0], source(sal.symtab), sal.line))
        f = f.older()
    return list(reversed(out))


def own(stack):
    return [frame for frame in stack if frame[1]]


class Probe(gdb.Breakpoint):
    def __init__(self, location, kind):
        super().__init__(location)
        self.kind = kind
        self.silent = True

    def stop(self):
        if self.kind in found:
            return False
        if self.kind == "reader":
            try:
                if not bool(gdb.parse_and_eval("traps")):
                    return False
            except gdb.error:
                pass
            stack = frames()
        else:
            stack = frames()
            if not any(slot in name for name, _, _ in stack for slot in TRAP_SLOTS):
                return False
        found[self.kind] = own(stack)
        return False


def report(event):
    reader, window = found.get("reader"), found.get("window")
    if not reader or not window:
        print("trap-hops: the trap was not followed (reader %s, window %s)" % (bool(reader), bool(window)))
        return
    chain = [("reader",) + f for f in reader] + [("window",) + f for f in window]
    changes = 0
    for i, (thread, name, path, line) in enumerate(chain):
        folder = os.path.dirname(path)
        changed = i > 0 and folder != os.path.dirname(chain[i - 1][2])
        changes += changed
        print("%s %-7s %-44s %s:%d" % ("*" if changed else " ", thread, name, path, line))
    print("hops %d, folder changes %d" % (len(chain), changes))
    print("(reader thread %d frames, window thread %d frames; * marks a folder change)" % (len(reader), len(window)))


for location in READER:
    Probe(location, "reader")
for location in STORE:
    Probe(location, "window")
gdb.events.exited.connect(report)
gdb.execute("run")
