#include "gatewaysimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
QStringList netSnmpEnv() { return {QStringLiteral("MIBS="), QStringLiteral("MIBDIRS=")}; }

bool runTool(const QString &tool, const QStringList &args)
{
    const QString program = PeerProcess::findProgram(tool);
    if (program.isEmpty())
        return false;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString());
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

bool GatewaySimulator::start(const QStringList &addresses, quint16 port, const QString &workDir, int deviceType)
{
    const QString snmpd = PeerProcess::findProgram(QStringLiteral("snmpd"));
    if (snmpd.isEmpty()) {
        m_error = QStringLiteral("snmpd not installed");
        return false;
    }
    m_port = port;
    QStringList endpoints;
    for (const QString &a : addresses)
        endpoints << QStringLiteral("udp:%1:%2").arg(a).arg(port);
    QString conf;
    conf += QStringLiteral("rocommunity public 127.0.0.0/8\nrwcommunity private 127.0.0.0/8\n");
    conf += QStringLiteral("dontLogTCPWrappersConnects yes\n");
    auto integer = [&conf](const QString &oid, int value) {
        conf += QStringLiteral("override -rw %1 integer %2\n").arg(oid).arg(value);
    };
    const QString arc = QStringLiteral(".1.3.6.1.4.1.32473");
    integer(arc + QStringLiteral(".100.4.0"), deviceType);
    for (int n = 1; n <= 16; ++n) {
        integer(arc + QStringLiteral(".1.2.3.1.2.%1").arg(n), 10); // E1 normal
        integer(arc + QStringLiteral(".1.2.4.1.2.%1").arg(n), 2);  // D channel up
    }
    for (int n = 1; n <= 4; ++n)
        integer(arc + QStringLiteral(".1.2.6.%1.0").arg(n), 38 + n);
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
        conf += QStringLiteral("override .1.3.6.1.2.1.2.2.1.6.%1 octet_str \"sim-%1\"\n").arg(n);
    }
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.4.1"), 1024);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.5.1"), 262144);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.1"), 131072);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.5.39"), 7800);
    integer(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.39"), 1200);
    QDir().mkpath(workDir + QStringLiteral("/persist"));
    const QString confPath = workDir + QStringLiteral("/snmpd.conf");
    QFile f(confPath);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(confPath);
        return false;
    }
    f.write(conf.toUtf8());
    f.close();
    const QStringList env = netSnmpEnv() << QStringLiteral("SNMP_PERSISTENT_DIR=%1/persist").arg(workDir);
    // The listening addresses go on the command line: a configuration line would
    // be too short for a few hundred of them.
    const QStringList args = QStringList{QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-C"),
                                         QStringLiteral("-c"), confPath}
                             + endpoints;
    if (!m_snmpd.start(snmpd, args, env, workDir)) {
        m_error = m_snmpd.errorString();
        return false;
    }
    if (!m_snmpd.waitForOutput(QByteArrayLiteral("NET-SNMP version"), 10000)) {
        m_error = QStringLiteral("snmpd did not start: ") + QString::fromLocal8Bit(m_snmpd.output());
        m_snmpd.stop();
        return false;
    }
    return true;
}

void GatewaySimulator::stop() { m_snmpd.stop(); }

bool GatewaySimulator::setInteger(const QString &address, const QString &oid, int value)
{
    return runTool(QStringLiteral("snmpset"),
                   {QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("private"), QStringLiteral("-t"),
                    QStringLiteral("2"), QStringLiteral("%1:%2").arg(address).arg(m_port), oid,
                    QStringLiteral("i"), QString::number(value)});
}

bool GatewaySimulator::sendTrap(const QString &source, quint16 trapPort, int genericTrap, int specificTrap,
                                const QList<int> &values)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("public"),
                     QStringLiteral("--clientaddr=%1").arg(source),
                     QStringLiteral("127.0.0.1:%1").arg(trapPort), QStringLiteral(".1.3.6.1.4.1.32473"), source,
                     QString::number(genericTrap), QString::number(specificTrap), QString()};
    for (int v : values)
        args << QStringLiteral(".1.3.6.1.4.1.32473.1.2") << QStringLiteral("i") << QString::number(v);
    return runTool(QStringLiteral("snmptrap"), args);
}
