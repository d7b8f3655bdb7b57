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
These control SETs are not logged.
Every SET is appended to the file named by the first argument, one line each.
"""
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
forgotten = {}

log_path = sys.argv[1] if len(sys.argv) > 1 else None
if len(sys.argv) > 2 and sys.argv[2] == "nochecksum":
    del values[E + ".5.2.2.0"]


def key(oid):
    return [int(p) for p in oid.strip(".").split(".")]


def out(*lines):
    for line in lines:
        sys.stdout.buffer.write(line if isinstance(line, bytes) else line.encode("ascii"))
        sys.stdout.buffer.write(b"\n")
    sys.stdout.buffer.flush()


UNSIGNED = ("gauge", "counter", "timeticks")


def answer(oid):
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
