"""Shared pieces of the XEL-08 end-to-end benchmarks, on top of
bench/snmp/benchstation.py: the XEL-08 simulator of the tests (snmpd with
tests/xel/xelagent.py behind pass_persist) on many loopback addresses, XEL-08
nodes written into the station's database, the rows the station stored, and the
CPU of a process with its children. Every process is ended by its PID."""
import os
import shutil
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "snmp"))
import benchstation as bs  # noqa: E402

ARC = ".1.3.6.1.4.1.32473"
XEL = 2  # the node kind of a XEL-08 in "initdata"


def python3():
    return "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else shutil.which("python3")


def start_simulator(procs, workdir, addresses, port=161, checksum=False):
    """One snmpd answering as a XEL-08 on every address, its objects served by
    xelagent.py. Without `checksum` the controllers lack the configuration
    checksum, so the station has nothing to compare and keeps polling."""
    script = os.path.join(bs.SOURCE, "tests", "xel", "xelagent.py")
    line = "pass_persist %s %s %s %s %s" % (ARC, python3(), script, os.path.join(workdir, "sets.log"),
                                           "checksum" if checksum else "nochecksum")
    return bs.start_snmpd(procs, workdir, [line], addresses, port)


def snmp_counter(address, oid, port=161):
    out = subprocess.run([bs.tool("snmpget"), "-v2c", "-c", "public", "-Oqv", "-t", "3", "%s:%d" % (address, port),
                          oid], capture_output=True, text=True, env=dict(os.environ, MIBS=""), timeout=30)
    try:
        return int(out.stdout.strip())
    except ValueError:
        return -1


def in_packets(address):
    return snmp_counter(address, ".1.3.6.1.2.1.11.1.0")      # snmpInPkts


def out_packets(address):
    return snmp_counter(address, ".1.3.6.1.2.1.11.2.0")      # snmpOutPkts


def tree_cpu_seconds(pid):
    """CPU seconds of a process and of its children that still run."""
    total = bs.cpu_seconds(pid)
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            for child in f.read().split():
                try:
                    total += bs.cpu_seconds(int(child))
                except OSError:
                    pass
    except OSError:
        pass
    return total


def register_xels(st, names_addresses_macs):
    """Adds XEL-08 nodes (communication on) under the root object: an iterable
    of (name, address or "", identity). Returns their ids."""
    db = sqlite3.connect(st.database)
    root = db.execute("SELECT id FROM initdata WHERE type = 0 ORDER BY id LIMIT 1").fetchone()[0]
    top = db.execute("SELECT max(id) FROM initdata").fetchone()[0]
    ids = []
    for i, (name, address, mac) in enumerate(names_addresses_macs):
        db.execute("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                   " VALUES(?, ?, ?, ?, ?, '', ?, 1)", (top + 1 + i, name, XEL, address, root, mac))
        ids.append(top + 1 + i)
    db.commit()
    db.close()
    return ids


def last_row(st):
    db = sqlite3.connect("file:%s?mode=ro" % st.database, uri=True, timeout=10)
    try:
        return db.execute("SELECT coalesce(max(number), 0) FROM logdata").fetchone()[0]
    finally:
        db.close()


def rows_since(st, number, last=None):
    """{event code: rows} of the rows stored after row `number` (up to row `last`)."""
    db = sqlite3.connect("file:%s?mode=ro" % st.database, uri=True, timeout=10)
    try:
        return dict(db.execute("SELECT type, count(*) FROM logdata WHERE number > ? AND number <= ? GROUP BY type",
                               (number, last if last is not None else 1 << 62)))
    finally:
        db.close()


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])
