/*
 * Builds an snmpd configuration from fixed default values plus the objects a test asked to serve
 * or withhold, then starts the agent through SnmpAgent. Later it changes values with snmpset and
 * sends traps with snmptrap. serve() and withhold() only fill lists that start() reads, so they
 * must be called before start(). start() also records the port that setInteger() targets.
 */
#include "gatewaysimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include "snmpagent.h"

namespace {
bool runTool(const QString &tool, const QStringList &args) { return SnmpAgent::runTool(tool, args); }
} // namespace

// Fails with m_error set when no snmpd program is found; otherwise writes the whole configuration
// as text and hands it to SnmpAgent::start.
bool GatewaySimulator::start(const QStringList &addresses, quint16 port, const QString &workDir, int deviceType)
{
    const QString snmpd = PeerProcess::findProgram(QStringLiteral("snmpd"));
    if (snmpd.isEmpty()) {
        m_error = QStringLiteral("snmpd not installed");
        return false;
    }
    // Stored before the agent starts, and kept even if it fails; setInteger sends to this port (0
    // before any start).
    m_port = port;
    QString conf;
    // Everything is in the view the communities see, but what is withheld.
    conf += QStringLiteral("view device included .1\n");
    // Each withheld OID is cut out of the one view both communities use, so the agent answers it
    // with noSuchObject.
    for (const QString &oid : std::as_const(m_withheld))
        conf += QStringLiteral("view device excluded %1\n").arg(oid);
    conf += QStringLiteral("rocommunity public 127.0.0.0/8 -V device\nrwcommunity private 127.0.0.0/8 -V device\n");
    conf += QStringLiteral("dontLogTCPWrappersConnects yes\n");
    // Linear scan of m_served. An OID a test serves is skipped by the defaults below, so it gets
    // exactly one override line, the test's.
    const auto served = [this](const QString &oid) {
        return std::any_of(m_served.cbegin(), m_served.cend(), [&oid](const Served &s) { return s.oid == oid; });
    };
    // Writes a writable (-rw) INTEGER override, which is why a test can change these values later
    // with SET.
    auto integer = [&conf, &served](const QString &oid, int value) {
        if (!served(oid))
            conf += QStringLiteral("override -rw %1 integer %2\n").arg(oid).arg(value);
    };
    const QString arc = QStringLiteral(".1.3.6.1.4.1.32473");
    integer(arc + QStringLiteral(".100.4.0"), deviceType);
    // Rows 1 to 16 of both tables, e.g. .1.2.3.1.2.1 through .1.2.3.1.2.16.
    for (int n = 1; n <= 16; ++n) {
        integer(arc + QStringLiteral(".1.2.3.1.2.%1").arg(n), 10); // E1 normal
        integer(arc + QStringLiteral(".1.2.4.1.2.%1").arg(n), 2);  // D channel up
    }
    // n = 1..4 gives the values 39, 40, 41 and 42.
    for (int n = 1; n <= 4; ++n)
        integer(arc + QStringLiteral(".1.2.6.%1.0").arg(n), 38 + n);
    // n = 1..3 gives 100, 200 and 300.
    for (int n = 1; n <= 3; ++n)
        integer(arc + QStringLiteral(".1.2.7.%1.0").arg(n), 100 * n);
    integer(arc + QStringLiteral(".1.2.8.1.0"), 1);
    integer(arc + QStringLiteral(".1.2.8.2.0"), 1);
    integer(arc + QStringLiteral(".1.2.5.1.2.1"), 0);
    integer(arc + QStringLiteral(".1.2.5.1.2.235"), 0);
    // The standard objects the form reads are served here too, with fixed values:
    // left to snmpd they would follow the host's own interfaces and storage,
    // which differ from machine to machine. Interfaces 1 (converter), 4 and 5
    // (gateway LAN 0 and 1): up, with a hardware address; storage 1 (memory)
    // and 39 (SD card).
    for (int n : {1, 4, 5}) {
        integer(QStringLiteral(".1.3.6.1.2.1.2.2.1.7.%1").arg(n), 1);
        const QString mac = QStringLiteral(".1.3.6.1.2.1.2.2.1.6.%1").arg(n);
        // Without -rw, so SET cannot change it; interface 4 reads as the string "sim-4".
        if (!served(mac))
            conf += QStringLiteral("override %1 octet_str \"sim-%2\"\n").arg(mac).arg(n);
    }
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.4.1"), 1024);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.5.1"), 262144);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.1"), 131072);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.5.39"), 7800);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.39"), 1200);
    // Served entries go last, each as written by the test, with net-snmp's type name and without
    // -rw.
    for (const Served &s : std::as_const(m_served))
        conf += QStringLiteral("override %1 %2 %3\n").arg(s.oid, s.type, s.value);
    return SnmpAgent::start(m_snmpd, snmpd, conf, addresses, port, workDir, &m_error);
}

void GatewaySimulator::stop() { m_snmpd.stop(); }

void GatewaySimulator::serve(const QString &oid, const QString &type, const QString &value)
{
    // Appends even when the OID is already there; both lines then reach the configuration at the
    // next start.
    m_served.append({oid, type, value});
}

void GatewaySimulator::withhold(const QString &oid) { m_withheld.append(oid); }

bool GatewaySimulator::setInteger(const QString &address, const QString &oid, int value)
{
    // SNMPv2c SET with a 2 s timeout to the port the last start() used, type i (INTEGER).
    return runTool(QStringLiteral("snmpset"),
                   {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("private"), QStringLiteral("-t"),
                    QStringLiteral("2"), QStringLiteral("%1:%2").arg(address).arg(m_port), oid,
                    QStringLiteral("i"), QString::number(value)});
}

bool GatewaySimulator::sendTrap(const QString &source, quint16 trapPort, int genericTrap, int specificTrap,
                                const QList<int> &values)
{
    // SNMPv1 trap from `source`: --clientaddr sets the UDP source, and the same address goes in
    // the agent-address field. The empty last argument is the uptime, which snmptrap fills in
    // itself.
    QStringList args{QStringLiteral("-v"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("public"),
                     QStringLiteral("--clientaddr=%1").arg(source),
                     QStringLiteral("127.0.0.1:%1").arg(trapPort), QStringLiteral(".1.3.6.1.4.1.32473"), source,
                     QString::number(genericTrap), QString::number(specificTrap), QString()};
    // Every value is bound to the same OID, in the order given.
    for (int v : values)
        args << QStringLiteral(".1.3.6.1.4.1.32473.1.2") << QStringLiteral("i") << QString::number(v);
    return runTool(QStringLiteral("snmptrap"), args);
}
