#!/usr/bin/python3
"""A simulated XEL-08 controller for snmpd's pass_persist: serves the
controller's objects under .1.3.6.1.4.1.32473 (GET, GETNEXT and SET), with texts
in Windows-1251. Tests change values with SET; the electricity meter's command
object answers with the result the test put into the simulator's own objects:
    .5.99.1.0  date of the result ("d.M.yyyy"),  .5.99.2.0  status,
    .5.99.3.0  P counter (Wh),                   .5.99.4.0  Q counter (varh).
A command that names kind 1, 2 or 3 (the second step of an interval) answers with
.5.99.5.0 as the P counter instead, and with the date of .5.99.6.0.
A SET of an unsigned type (snmpset's u or t) makes the object answer with that
type from then on (Gauge32, TimeTicks); a SET of an INTEGER makes it an INTEGER again.
A SET of .5.99.9.0 to an object's tail (".5.10.30.0") takes that object away, so
that it is answered without a value; a SET of "" brings every such object back.
The configuration checksum (.5.2.2.0) is the one the station computes over the
same settings, made afresh from the values held at every read, so that a station
that has taken the controller's settings, or written its own, finds no
difference. A SET of .5.2.2.0 holds the value set instead (a controller that
differs on purpose) until a SET of .5.99.8.0 to 1 lets it follow the settings
again. These control SETs are not logged.
A SET of .5.99.7.0 to object tails separated by blanks (".5.5.3.0 .5.2.1.0")
makes the controller refuse writes of those objects (answered notWritable, the
value kept); "*" refuses every object but these control objects; "" takes
every write again.
The name the station writes (.5.10.1.0) is the name the controller reports
(.5.1.3.0), whichever is set.
Every SET is appended to the file named by the first argument, one line each.
"""
import re
import sys

E = ".1.3.6.1.4.1.32473"
values = {}


def integer(oid, v):
    values[E + oid] = ("integer", int(v))


def string(oid, text):
    values[E + oid] = ("string", text.encode("cp1251"))


integer(".100.4.0", 3)
string(".5.1.1.0", "3.2.1")
string(".5.1.3.0", "Склад")
string(".5.1.4.0", "XEL002")
string(".5.10.2.0", "00:11:22:33:44:55")
integer(".5.2.2.0", 0)
integer(".5.2.4.0", 0)
integer(".5.2.5.0", 1)
for i in range(4):
    integer(".5.3.1.1.3.%d" % i, 1)
    integer(".5.3.1.1.2.%d" % i, 1)
    integer(".5.3.1.1.4.%d" % i, 0)
    string(".5.3.1.1.5.%d" % i, "Шлейф %d" % (i + 1))
integer(".5.4.1.0", 50)
integer(".5.4.2.0", 20)
integer(".5.4.3.0", 80)
integer(".5.5.1.0", 21)
integer(".5.5.2.0", -10)
integer(".5.5.3.0", 40)
integer(".5.6.1.0", 125)
integer(".5.6.2.0", 110)
integer(".5.6.3.0", 140)
for j in range(2):
    integer(".5.7.1.1.3.%d" % j, 1)
    integer(".5.7.1.1.2.%d" % j, 1)
    string(".5.7.1.1.4.%d" % j, "Ввод %d" % (j + 1))
integer(".5.5.4.0", 0)
for i in range(4):
    integer(".5.8.1.1.2.%d" % i, 20)
    integer(".5.8.1.1.3.%d" % i, -15)
    integer(".5.8.1.1.4.%d" % i, 55)
    string(".5.8.1.1.5.%d" % i, "KDT_%d" % (i + 1))
stat = {1: "1", 2: "0", 3: "11;5;0", 4: "1", 5: "0", 6: "13", 7: "16;12;6", 8: "19;3;04:15:20",
        9: "14.12.2026 10:00:00", 10: "22;0;0", 11: "22;0;0", 12: "22;0;0", 13: "22;0;0", 14: "23;0;9;0",
        15: "23;0;9;0", 16: "23;0;9;0", 17: "24;9;0", 18: "24;9;0"}
for k, text in stat.items():
    string(".5.9.%d.0" % k, text)
string(".5.9.8.0", "19;3;04:15:20")
string(".5.9.9.0", "14.12.2026 10:00:00")
for k in range(5, 55):
    if k in (10, 12, 13, 15, 16, 20, 25, 30, 34, 35, 36, 37, 38, 39, 40) or 43 <= k <= 51 or k == 54:
        integer(".5.10.%d.0" % k, 0)
    else:
        string(".5.10.%d.0" % k, "")
string(".5.10.1.0", "Склад")
string(".5.10.4.0", "")
integer(".5.2.1.0", 0)
integer(".5.10.55.0", 0)
integer(".5.10.56.0", 5)
integer(".5.11.1.0", 1)
integer(".5.11.2.0", 4711)
string(".5.11.3.0", "14.12.2026 10:00")
string(".5.11.4.0", "1 12345 1 500 1 1500 1 700 1 23012 1 1500 1 5000 1 95")
string(".5.11.8.0", "")
string(".5.99.1.0", "1.1.2026")
integer(".5.99.2.0", 0)
integer(".5.99.3.0", 0)
integer(".5.99.4.0", 0)
integer(".5.99.5.0", 0)
string(".5.99.6.0", "1.1.2026")
string(".5.99.9.0", "")
string(".5.99.7.0", "")
integer(".5.99.8.0", 1)
forgotten = {}
# The checksum follows the settings until a SET of .5.2.2.0 holds it.
checksum_follows = [True]

log_path = sys.argv[1] if len(sys.argv) > 1 else None
if len(sys.argv) > 2 and sys.argv[2] == "nochecksum":
    del values[E + ".5.2.2.0"]


ADDRESS = re.compile(rb"^[\t\n\v\f\r \xa0]*([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})[\t\n\v\f\r \xa0]*$")


class Checksum:
    """The station's configuration checksum: the JS hash from 0x4E67C6A7, one step
    per input, unsigned 32-bit."""

    def __init__(self):
        self.h = 0x4E67C6A7

    def step(self, c):
        h = self.h
        self.h = (h ^ (((h << 5) & 0xFFFFFFFF) + (h >> 2) + (c & 0xFFFFFFFF))) & 0xFFFFFFFF

    def number(self, v):
        self.step(v)

    def text(self, raw):
        # Windows-1251 bytes, each taken as a signed byte; an empty text is one step with 0.
        if not raw:
            self.step(0)
        for b in raw:
            self.step(b - 256 if b >= 128 else b)

    def address(self, raw):
        # Dotted IPv4 with four parts as a number, first part highest; 0 for
        # anything else. Blanks around it (a no-break space too) do not count.
        m = ADDRESS.match(raw)
        value = 0
        if m and all(int(p) <= 255 for p in m.groups()):
            for p in m.groups():
                value = (value << 8) | int(p)
        self.step(value)


def held(tail, default):
    # An object taken away counts as empty or 0.
    kind_value = values.get(E + tail)
    return default if kind_value is None else kind_value[1]


def held_number(tail):
    v = held(tail, 0)
    return v if isinstance(v, int) else 0


def held_text(tail):
    v = held(tail, b"")
    return v if isinstance(v, bytes) else str(v).encode("ascii")


def flag(tail):
    return 1 if held_number(tail) != 0 else 0


def config_checksum():
    """The checksum over what a settings download takes from these objects into
    the station, in the station's order: name, loops, 220 V inputs, limits,
    services, serial line, network and accounts, then the CTS probes."""
    c = Checksum()
    c.text(held_text(".5.1.3.0"))
    for i in range(4):
        c.text(held_text(".5.3.1.1.5.%d" % i))
        c.number(flag(".5.3.1.1.4.%d" % i))
        c.number(held_number(".5.3.1.1.2.%d" % i))
    for j in range(2):
        c.text(held_text(".5.7.1.1.4.%d" % j))
        c.number(held_number(".5.7.1.1.2.%d" % j))
    for tail in (".5.4.3.0", ".5.4.2.0", ".5.5.3.0", ".5.5.2.0", ".5.6.3.0", ".5.6.2.0"):
        c.number(held_number(tail))  # the battery limits are held in tenths of a volt already
    s = lambda k: ".5.10.%d.0" % k
    c.number(flag(s(10)))
    c.text(held_text(s(11)))
    c.number(held_number(s(12)) & 0xFFFF)
    c.number(flag(s(20)))
    for k in (21, 22, 23, 24):
        c.address(held_text(s(k)))
    c.number(flag(s(25)))
    c.text(held_text(s(26)))
    c.text(held_text(s(29)))
    c.number(held_number(s(30)) & 0xFFFF)
    for k in (31, 27, 28, 32, 33):
        c.text(held_text(s(k)))
    c.number(flag(s(13)))
    c.number(flag(s(16)))
    for k in (17, 18, 19, 14):
        c.text(held_text(s(k)))
    c.number(held_number(s(15)) & 0xFFFF)
    c.number(flag(s(40)))
    for k in (41, 42):
        c.text(held_text(s(k)).split(b"\0")[0])
    for k in range(43, 52):
        c.number(flag(s(k)))
    c.number(flag(s(34)))
    for k in range(35, 40):
        c.number(held_number(s(k)) & 0xFF)
    c.number(flag(s(54)))
    for k in (5, 6, 7):
        c.address(held_text(s(k)))
    for k in (8, 9, 52, 53):
        c.text(held_text(s(k)))
    if held_number(".5.2.4.0") == 1:
        count = max(0, min(held_number(".5.5.4.0"), 255))
        c.number(count)
        for i in range(count):
            c.text(held_text(".5.8.1.1.5.%d" % i))
            c.number(held_number(".5.8.1.1.3.%d" % i))
            c.number(held_number(".5.8.1.1.4.%d" % i))
    # Sent as an INTEGER: the same 32 bits, signed.
    return c.h - (1 << 32) if c.h >= (1 << 31) else c.h


def key(oid):
    return [int(p) for p in oid.strip(".").split(".")]


def out(*lines):
    for line in lines:
        sys.stdout.buffer.write(line if isinstance(line, bytes) else line.encode("ascii"))
        sys.stdout.buffer.write(b"\n")
    sys.stdout.buffer.flush()


UNSIGNED = ("gauge", "counter", "timeticks")


def answer(oid):
    if oid == E + ".5.2.2.0" and checksum_follows[0]:
        values[oid] = ("integer", config_checksum())
    kind, v = values[oid]
    if kind == "integer" or kind in UNSIGNED:
        out(oid, kind, str(v))
    else:
        out(oid, "string", v)


meter_commands = [0]


def meter_result(command):
    # With a second counter set, the commands alternate between the two steps of
    # an interval report: the end of the interval first, then its beginning.
    meter_commands[0] += 1
    second = values[E + ".5.99.5.0"][1] != 0 and meter_commands[0] % 2 == 0
    date = values[E + (".5.99.6.0" if second else ".5.99.1.0")][1]
    p = values[E + (".5.99.5.0" if second else ".5.99.3.0")][1]
    q = values[E + ".5.99.4.0"][1]
    status = values[E + ".5.99.2.0"][1]
    return date + b" 0 0 0 %d 1 %d 1 %d" % (status, p, q)


def read_line():
    line = sys.stdin.buffer.readline()
    if not line:
        sys.exit(0)
    return line.rstrip(b"\n")


while True:
    cmd = read_line()
    if cmd == b"":
        continue  # snmpd ends a set with an empty line
    if cmd == b"PING":
        out("PONG")
    elif cmd == b"get":
        oid = read_line().decode("ascii")
        if oid in values:
            answer(oid)
        else:
            out("NONE")
    elif cmd == b"getnext":
        oid = read_line().decode("ascii")
        following = sorted((o for o in values if key(o) > key(oid)), key=key)
        if following:
            answer(following[0])
        else:
            out("NONE")
    elif cmd == b"set":
        oid = read_line().decode("ascii")
        typed = read_line()
        kind, _, raw = typed.partition(b" ")
        if oid not in values:
            out("not-writable")
            continue
        refused = values[E + ".5.99.7.0"][1].split()
        if not oid.startswith(E + ".5.99.") and (b"*" in refused or oid[len(E):].encode("ascii") in refused):
            out("not-writable")
            continue
        if kind == b"integer":
            values[oid] = ("integer", int(raw))
        elif kind.decode("ascii") in UNSIGNED:  # answered with that type from now on
            values[oid] = (kind.decode("ascii"), int(raw) % 2 ** 32)
        else:
            if raw.startswith(b'"') and raw.endswith(b'"'):
                raw = raw[1:-1]
            if kind == b"octet":  # bytes that are not all printable come as hex
                raw = bytes.fromhex(raw.decode("ascii"))
            values[oid] = ("string", raw)
        if oid == E + ".5.99.9.0":
            tail = values[oid][1].decode("ascii")
            if tail:
                if E + tail in values:
                    forgotten[E + tail] = values.pop(E + tail)
            else:
                values.update(forgotten)
                forgotten.clear()
            values[oid] = ("string", b"")
            out("DONE")
            continue
        if oid == E + ".5.99.8.0":
            checksum_follows[0] = values[oid][1] == 1
            out("DONE")
            continue
        if oid == E + ".5.2.2.0":
            checksum_follows[0] = False
        if oid in (E + ".5.10.1.0", E + ".5.1.3.0"):
            values[E + ".5.1.3.0"] = values[E + ".5.10.1.0"] = values[oid]
        if oid == E + ".5.99.2.0":
            meter_commands[0] = 0
        if oid == E + ".5.11.8.0":
            values[oid] = ("string", meter_result(values[oid][1]))
        if log_path:
            with open(log_path, "ab") as f:
                f.write(oid.encode("ascii") + b" " + typed + b"\n")
        out("DONE")
    else:
        out("NONE")
