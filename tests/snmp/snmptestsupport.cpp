/*
 * Helpers for the SNMP tests. They load captured packets from hex fixtures and forge an agent's
 * empty answer from a captured GetRequest. They also run a real snmpd and record what reaches a
 * responder. SnmpAgent::start writes a Python pass script and an snmpd.conf into its temporary
 * directory, then launches snmpd and waits for its banner, so port() and process() mean something
 * only after start succeeds.
 */
#include "snmptestsupport.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

QByteArray loadHexFixture(const QString &name)
{
    // The path rests on DOZ_SOURCE_DIR; a missing or unreadable fixture gives an empty array.
    QFile file(qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/tests/fixtures/snmp/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Line breaks and blanks are squeezed out before decoding, so "30 1a\n02" becomes the bytes 30
    // 1a 02.
    return QByteArray::fromHex(file.readAll().simplified().replace(' ', QByteArray()));
}

QByteArray answerWithoutValue(const QByteArray &getRequest)
{
    // 30 len | 02 01 01 | 04 n community | a0 len ...: the PDU's tag follows the community.
    if (getRequest.size() < 8 || quint8(getRequest[0]) != 0x30 || quint8(getRequest[5]) != 0x04)
        return QByteArray();
    // With community "public", byte 6 holds 6, so the community fills bytes 7 to 12 and the PDU
    // tag sits at 7 + 6 = 13; this assumes single-byte lengths.
    const int tag = 7 + quint8(getRequest[6]);
    if (tag >= getRequest.size() || quint8(getRequest[tag]) != 0xa0)
        return QByteArray();
    QByteArray answer = getRequest;
    // Only the tag changes, from GetRequest (0xa0) to GetResponse (0xa2); the binding keeps the
    // NULL value the request carried.
    answer[tag] = char(0xa2);
    return answer;
}

bool SnmpAgent::available()
{
    return !PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty();
}

bool SnmpAgent::start(int deviceType, const QString &readCommunity, const QString &writeCommunity)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    const QString dir = m_dir.path();
    QFile script(dir + QStringLiteral("/pass.py"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The script runs once per request, so it keeps its table in state.json beside itself; a SET
    // of .4.0 persists that way, and -n orders identifiers numerically rather than as text.
    script.write(R"PY(#!/usr/bin/python3
import json, os, sys
BASE = ".1.3.6.1.4.1.32473.3"
STATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "state.json")
DEFAULT = {BASE + ".1.0": ["string", "L" * 200], BASE + ".2.0": ["timeticks", "4000000000"],
           BASE + ".3.0": ["gauge", "4294967295"],
           BASE + ".4.0": ["octet", " ".join("%02x" % b for b in "Датчик".encode("cp1251"))]}
table = json.load(open(STATE)) if os.path.exists(STATE) else dict(DEFAULT)
key = lambda o: tuple(int(x) for x in o.strip(".").split("."))
op, oid = sys.argv[1], sys.argv[2]
if op == "-g" and oid in table:
    print(oid); print(table[oid][0]); print(table[oid][1])
elif op == "-n":
    nxt = [o for o in sorted(table, key=key) if key(o) > key(oid)]
    if nxt:
        print(nxt[0]); print(table[nxt[0]][0]); print(table[nxt[0]][1])
elif op == "-s":
    typ, val = sys.argv[3], " ".join(sys.argv[4:])
    if oid != BASE + ".4.0":
        print("not-writable")
    elif typ not in ("string", "octet"):
        print("wrong-type")
    else:
        if typ == "string":
            val = " ".join("%02x" % b for b in val.encode("latin-1"))
        table[oid] = ["octet", val]
        json.dump(table, open(STATE, "w"))
)PY");
    script.close();

    m_port = PeerProcess::freeUdpPort();
    QFile conf(dir + QStringLiteral("/snmpd.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&conf);
    out << "agentaddress udp:127.0.0.1:" << m_port << "\n"
        << "rocommunity " << readCommunity << " 127.0.0.1\n"
        << "rwcommunity " << writeCommunity << " 127.0.0.1\n"
        << "override -rw .1.3.6.1.4.1.32473.2.1.0 integer 42\n"
        << "override -rw .1.3.6.1.4.1.32473.2.2.0 octet_str \"XEL-08 test\"\n"
        << "override .1.3.6.1.4.1.32473.2.3.0 counter 4294967295\n"
        << "override -rw .1.3.6.1.4.1.32473.2.4.0 integer -10\n"
        << "override .1.3.6.1.4.1.32473.100.4.0 integer " << deviceType << "\n"
        << "pass .1.3.6.1.4.1.32473.3 /usr/bin/python3 " << dir << "/pass.py\n";
    out.flush();
    conf.close();

    // SNMP_PERSISTENT_DIR points snmpd at this empty persist directory and MIBS= loads no MIBs. -C
    // skips the default configuration files, so only this snmpd.conf counts.
    QDir().mkpath(dir + QStringLiteral("/persist"));
    const QString snmpd = PeerProcess::findProgram(QStringLiteral("snmpd"));
    if (!m_process.start(snmpd, {QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-C"),
                                 QStringLiteral("-c"), dir + QStringLiteral("/snmpd.conf")},
                         {QStringLiteral("MIBS="), QStringLiteral("SNMP_PERSISTENT_DIR=") + dir
                                                       + QStringLiteral("/persist")})) {
        m_error = m_process.errorString();
        return false;
    }
    // -f and -Lo keep snmpd in the foreground, logging to stdout; that output is what is searched
    // for the banner and what becomes the error after ten seconds.
    if (!m_process.waitForOutput("NET-SNMP version", 10000)) {
        m_error = QString::fromLocal8Bit(m_process.output());
        return false;
    }
    return true;
}

int RecordingResponder::processSnmpRequest(int reqId, int value, int index)
{
    // The delivery is recorded before the hook runs, so the hook already sees it.
    deliveries.append({Delivery::Number, reqId, value, QString(), index});
    if (hook)
        hook();
    return result;
}

void RecordingResponder::processSnmpRequestString(int reqId, const QString &value, int index)
{
    deliveries.append({Delivery::Text, reqId, 0, value, index});
    if (hook)
        hook();
}

int RecordingResponder::processSnmpRequestUnsigned(int reqId, quint32 value, int index)
{
    // Widening to qint64 keeps 4294967295 positive instead of wrapping to -1.
    deliveries.append({Delivery::Unsigned, reqId, qint64(value), QString(), index});
    if (hook)
        hook();
    return result;
}
