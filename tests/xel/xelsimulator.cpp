#include "xelsimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "snmpagent.h"
#include "xel/devicetext.h"

namespace {

// Every tail is appended to this text as is, so a tail must start with a dot.
const char Arc[] = ".1.3.6.1.4.1.32473";

bool runTool(const QString &tool, const QStringList &args) { return SnmpAgent::runTool(tool, args, true); }

} // namespace

bool XelSimulator::start(const QStringList &addresses, quint16 port, const QString &workDir, bool checksumObject)
{
    const QString snmpd = PeerProcess::findProgram(QStringLiteral("snmpd"));
    // Debian's own: snmpd starts the agent at the first request it gets, and a
    // wrapper on the PATH (a version manager's shim) can take seconds on busy
    // cores, longer than a test's SET waits.
    QString python = QStringLiteral("/usr/bin/python3");
    // Falls back to a PATH lookup only when the system interpreter is absent.
    if (!QFile::exists(python))
        python = PeerProcess::findProgram(QStringLiteral("python3"));
    if (snmpd.isEmpty() || python.isEmpty()) {
        m_error = QStringLiteral("snmpd or python3 not installed");
        return false;
    }
    m_port = port;
    // SETs go only to the first address; an empty list leaves it empty.
    m_address = addresses.value(0);
    m_setLog = workDir + QStringLiteral("/sets.log");
    // An old log is removed so setsReceived reports only this run's SETs.
    QFile::remove(m_setLog);
    // With DOZ_SOURCE_DIR unset the path starts at the root directory.
    const QString script = QString::fromLocal8Bit(qgetenv("DOZ_SOURCE_DIR")) + QStringLiteral("/tests/xel/xelagent.py");
    QString conf;
    conf += QStringLiteral("rocommunity public 127.0.0.0/8\nrwcommunity private 127.0.0.0/8\n");
    conf += QStringLiteral("dontLogTCPWrappersConnects yes\n");
    // After the subtree come the interpreter and script, then the log path and checksum mode as
    // the script's own arguments.
    conf += QStringLiteral("pass_persist %1 %2 %3 %4 %5\n")
                .arg(QLatin1String(Arc), python, script, m_setLog,
                     checksumObject ? QStringLiteral("checksum") : QStringLiteral("nochecksum"));
    return SnmpAgent::start(m_snmpd, snmpd, conf, addresses, port, workDir, &m_error);
}

void XelSimulator::stop() { m_snmpd.stop(); }

XelSimulator::Value XelSimulator::integer(const QString &tail, int value)
{
    return {tail, QStringLiteral("i"), QString::number(value)};
}

XelSimulator::Value XelSimulator::gauge(const QString &tail, quint32 value)
{
    return {tail, QStringLiteral("u"), QString::number(value)};
}

XelSimulator::Value XelSimulator::text(const QString &tail, const QString &text)
{
    const QByteArray bytes = DeviceText::toDevice(text);
    // snmpset takes no empty hex string: an empty text goes as an empty string.
    if (bytes.isEmpty())
        return {tail, QStringLiteral("s"), QString()};
    // Converted text goes as hex, so bytes outside ASCII pass snmpset unchanged.
    return {tail, QStringLiteral("x"), QString::fromLatin1(bytes.toHex())};
}

bool XelSimulator::set(const QList<Value> &values)
{
    QStringList args{QStringLiteral("-v2c"), QStringLiteral("-c"), QStringLiteral("private"), QStringLiteral("-t"),
                     QStringLiteral("3"), QStringLiteral("%1:%2").arg(m_address).arg(m_port)};
    for (const Value &v : values)
        args << QLatin1String(Arc) + v.tail << v.type << v.value;
    return runTool(QStringLiteral("snmpset"), args);
}

bool XelSimulator::setInteger(const QString &tail, int value)
{
    return set({integer(tail, value)});
}

bool XelSimulator::setText(const QString &tail, const QString &text)
{
    return set({XelSimulator::text(tail, text)});
}

bool XelSimulator::forget(const QString &tail)
{
    // The tail itself is the string written to the control object; an empty tail writes an empty
    // string.
    return set({{QStringLiteral(".5.99.9.0"), QStringLiteral("s"), tail}});
}

bool XelSimulator::refuseWrites(const QStringList &tails)
{
    // The tails travel as one space-separated text; an empty list gives empty text, sent with type
    // "s".
    return setText(QStringLiteral(".5.99.7.0"), tails.join(QLatin1Char(' ')));
}

bool XelSimulator::checksumFollowsSettings()
{
    return setInteger(QStringLiteral(".5.99.8.0"), 1);
}

QStringList XelSimulator::setsReceived() const
{
    QFile f(m_setLog);
    // No log yet (no SET taken) gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Blank lines, including the one after the final newline, are skipped.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            lines << QString::fromLatin1(line);
    return lines;
}

bool XelSimulator::sendTrap(const QString &source, quint16 trapPort, int genericTrap, int specificTrap,
                            const QList<int> &values)
{
    // After the enterprise, agent address and generic and specific codes comes the uptime
    // argument, left empty.
    QStringList args{QStringLiteral("-v"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("public"),
                     QStringLiteral("--clientaddr=%1").arg(source), QStringLiteral("127.0.0.1:%1").arg(trapPort),
                     QLatin1String(Arc), source, QString::number(genericTrap), QString::number(specificTrap),
                     QString()};
    for (int v : values)
        args << QLatin1String(Arc) + QStringLiteral(".5.12") << QStringLiteral("i") << QString::number(v);
    return runTool(QStringLiteral("snmptrap"), args);
}
