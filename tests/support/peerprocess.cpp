#include "peerprocess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

PeerProcess::~PeerProcess()
{
    stop(2000);
}

bool PeerProcess::start(const QString &program, const QStringList &args,
                        const QStringList &extraEnv, const QString &workDir)
{
    stop();
    m_output.clear();
    m_proc = new QProcess;
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    m_proc->setEnvironment(environmentWith(extraEnv));
    if (!workDir.isEmpty())
        m_proc->setWorkingDirectory(workDir);
    m_proc->start(program, args);
    if (!m_proc->waitForStarted(10000)) {
        m_error = m_proc->errorString();
        delete m_proc;
        m_proc = nullptr;
        return false;
    }
    return true;
}

bool PeerProcess::waitForOutput(const QByteArray &marker, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_proc) {
        m_output += m_proc->readAll();
        if (m_output.contains(marker))
            return true;
        if (deadline.hasExpired() || m_proc->state() != QProcess::Running)
            break;
        m_proc->waitForReadyRead(100);
    }
    if (m_proc)
        m_output += m_proc->readAll();
    return m_output.contains(marker);
}

void PeerProcess::stop(int graceMs)
{
    if (!m_proc)
        return;
    const qint64 id = m_proc->processId();
    if (m_proc->state() != QProcess::NotRunning && id > 0) {
        ::kill(pid_t(id), SIGCONT);
        ::kill(pid_t(id), SIGTERM);
        if (!m_proc->waitForFinished(graceMs)) {
            ::kill(pid_t(id), SIGKILL);
            m_proc->waitForFinished(5000);
        }
    }
    m_output += m_proc->readAll();
    delete m_proc;
    m_proc = nullptr;
}

void PeerProcess::pause()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGSTOP);
}

void PeerProcess::resume()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGCONT);
}

qint64 PeerProcess::pid() const
{
    return m_proc ? m_proc->processId() : 0;
}

bool PeerProcess::isRunning() const
{
    return m_proc && m_proc->state() == QProcess::Running;
}

QByteArray PeerProcess::output() const
{
    if (m_proc)
        m_output += m_proc->readAll();
    return m_output;
}

QStringList PeerProcess::environmentWith(const QStringList &extra)
{
    QStringList env = QProcess::systemEnvironment();
    for (const QString &e : extra) {
        const QString key = e.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        env.erase(std::remove_if(env.begin(), env.end(), [&](const QString &v) { return v.startsWith(key); }),
                  env.end());
        env << e;
    }
    return env;
}

QString PeerProcess::findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                     QStringLiteral("/sbin")});
    return path;
}

quint16 PeerProcess::freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

quint16 PeerProcess::freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
