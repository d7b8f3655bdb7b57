/*
 * Runs net-snmp tools for tests: runTool runs one tool with MIBS set empty, and start writes
 * snmpd.conf into a work folder and starts snmpd there, listening on every given address at one
 * UDP port.
 */
#include "snmpagent.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "peerprocess.h"

bool SnmpAgent::runTool(const QString &tool, const QStringList &args, bool warn)
{
    const QString program = PeerProcess::findProgram(tool);
    if (program.isEmpty())
        return false;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString());
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A tool still running after 10 seconds is killed and counts as failed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The warning shows the argument third from the end (empty when there are fewer than
        // three) and the tool's standard error.
        if (warn)
            qWarning() << tool << args.value(args.size() - 3) << p.readAllStandardError();
        return false;
    }
    return true;
}

bool SnmpAgent::start(PeerProcess &snmpd, const QString &program, const QString &conf, const QStringList &addresses,
                      quint16 port, const QString &workDir, QString *error)
{
    QDir().mkpath(workDir + QStringLiteral("/persist"));
    const QString confPath = workDir + QStringLiteral("/snmpd.conf");
    QFile f(confPath);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(confPath);
        return false;
    }
    f.write(conf.toUtf8());
    f.close();
    // The listening addresses go on the command line: a configuration line would
    // be too short for a few hundred of them.
    QStringList endpoints;
    for (const QString &a : addresses)
        endpoints << QStringLiteral("udp:%1:%2").arg(a).arg(port);
    const QStringList env{QStringLiteral("MIBS="), QStringLiteral("MIBDIRS="),
                          QStringLiteral("SNMP_PERSISTENT_DIR=%1/persist").arg(workDir)};
    // -f keeps snmpd in the foreground, -Lo logs to standard output, and -C with -c reads only the
    // written configuration; the endpoints follow.
    const QStringList args = QStringList{QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-C"),
                                         QStringLiteral("-c"), confPath}
                             + endpoints;
    if (!snmpd.start(program, args, env, workDir)) {
        *error = snmpd.errorString();
        return false;
    }
    // The version banner snmpd logs shows it is up; without it within 10 seconds, its output
    // becomes the error and it is stopped.
    if (!snmpd.waitForOutput(QByteArrayLiteral("NET-SNMP version"), 10000)) {
        *error = QStringLiteral("snmpd did not start: ") + QString::fromLocal8Bit(snmpd.output());
        snmpd.stop();
        return false;
    }
    return true;
}
