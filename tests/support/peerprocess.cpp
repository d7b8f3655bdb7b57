#include "peerprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

PeerProcess::~PeerProcess()
{
    stop(2000);
}

bool PeerProcess::start(const QString &program, const QStringList &args,
                        const QStringList &extraEnv, const QString &workDir)
{
    stop();
    m_output.clear();
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        m_error = QStringLiteral("a peer is started from the test's main thread");
        return false;
    }
    m_proc = new QProcess;
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    m_proc->setEnvironment(environmentWith(extraEnv));
    if (!workDir.isEmpty())
        m_proc->setWorkingDirectory(workDir);
    // A process group of its own, and an end with the test (see the class's
    // comment). The signal at the test's end comes when the thread that forked
    // ends: hence the main thread, which lasts as long as the test. A test gone
    // before the child asked for the signal gets no peer.
    const pid_t test = ::getpid();
    m_proc->setChildProcessModifier([test] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != test)
            ::_exit(127);
    });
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

bool PeerProcess::waitForEnd(int timeoutMs)
{
    if (!m_proc)
        return true;
    if (m_proc->state() != QProcess::NotRunning)
        m_proc->waitForFinished(timeoutMs);
    return m_proc->state() == QProcess::NotRunning;
}

bool PeerProcess::pause()
{
    if (pid() <= 0 || ::kill(pid_t(pid()), SIGSTOP) != 0)
        return false;
    // The signal is only queued: the peer stops when the kernel next has it run.
    QDeadlineTimer deadline(5000);
    while (!isStopped()) {
        if (deadline.hasExpired() || !isRunning())
            return false;
        QThread::usleep(200);
    }
    return true;
}

void PeerProcess::resume()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGCONT);
}

bool PeerProcess::isStopped() const
{
    if (pid() <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state follows the name, which may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'T';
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

namespace {

// The ports the kernel hands out for a bind to port 0 or an outgoing
// connection; a port picked there and released can be taken by any test
// running beside before the station under test binds it.
void ephemeralRange(int *low, int *high)
{
    *low = 32768;
    *high = 60999;
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = f.readAll().simplified().split(' ');
        if (parts.size() == 2 && parts.at(0).toInt() > 1024 && parts.at(1).toInt() >= parts.at(0).toInt()) {
            *low = parts.at(0).toInt();
            *high = parts.at(1).toInt();
        }
    }
}

// A port free now on every local address, picked at random below the
// ephemeral range (above it when that leaves more room), so that what other
// tests bind to port 0 meanwhile never takes it; the ports this process
// handed out before are not given again. Falls back to the kernel's choice.
template <typename Free>
quint16 pickPort(Free isFree)
{
    static QMutex lock;
    static QSet<quint16> given;
    QMutexLocker locker(&lock);
    int low = 0, high = 0;
    ephemeralRange(&low, &high);
    const int first = low - 1 - 10000 >= 10000 ? low - 10000 : high + 1;
    const int last = low - 1 - 10000 >= 10000 ? low - 1 : std::min(65535, high + 10000);
    for (int tries = 0; tries < 200 && last > first; ++tries) {
        const auto port = quint16(QRandomGenerator::global()->bounded(first, last + 1));
        if (!given.contains(port) && isFree(port)) {
            given.insert(port);
            return port;
        }
    }
    return isFree(0);
}

} // namespace

quint16 PeerProcess::freeUdpPort()
{
    return pickPort([](quint16 port) -> quint16 {
        QUdpSocket s;
        return s.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress) ? s.localPort() : 0;
    });
}

quint16 PeerProcess::freeTcpPort()
{
    return pickPort([](quint16 port) -> quint16 {
        QTcpServer s;
        return s.listen(QHostAddress::AnyIPv4, port) ? s.serverPort() : 0;
    });
}

QByteArray readOutputUntil(QProcess &process, const QByteArray &marker, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray said = process.readAllStandardOutput();
    while (!said.contains(marker) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        said += process.readAllStandardOutput();
    }
    return said;
}

QByteArray shellAnswer(QProcess &shell, const QByteArray &script, int timeoutMs)
{
    const QByteArray marker("the shell ran the script\n");
    shell.write(script + "\n.print " + marker);
    const QByteArray said = readOutputUntil(shell, marker, timeoutMs);
    return said.left(said.lastIndexOf(marker)).trimmed();
}
