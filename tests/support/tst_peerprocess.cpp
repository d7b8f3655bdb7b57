#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

#include "peerprocess.h"

namespace {

// Run with this variable, the test's program is a test that starts a peer
// (paused when the value is "paused"), prints the peer's PID and waits to be
// killed, as a test is that runs past its time limit.
const char HolderVariable[] = "DOZ_PEER_HOLDER";

int holdPeer()
{
    PeerProcess peer;
    if (!peer.start(PeerProcess::findProgram(QStringLiteral("sleep")), {QStringLiteral("60")}))
        return 1;
    if (qgetenv(HolderVariable) == "paused" && !peer.pause())
        return 1;
    std::printf("%lld\n", static_cast<long long>(peer.pid()));
    std::fflush(stdout);
    // Bounded: the test kills it long before.
    QThread::sleep(60);
    return 0;
}

// Whether the process is gone (or ended and not yet reaped).
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'Z';
}

} // namespace

// The peers the tests start: one paused to play a device that stopped
// answering stays paused until the test resumes it, whatever the test's
// process group is sent meanwhile; and none outlives the test.
class tst_PeerProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pausedPeerStaysPaused_data();
    void pausedPeerStaysPaused();
    void peerEndsWithTheTest_data();
    void peerEndsWithTheTest();
};

void tst_PeerProcess::initTestCase()
{
    // A process group of this test's own: the signals below reach this process
    // and what it starts, not the tests that run beside it.
    if (::getpgrp() != ::getpid())
        QCOMPARE(::setpgid(0, 0), 0);
}

void tst_PeerProcess::pausedPeerStaysPaused_data()
{
    QTest::addColumn<QList<int>>("toGroup");
    // A shell's or a supervisor's continuation of the test's group.
    QTest::newRow("SIGCONT") << QList<int>{SIGCONT};
    // What the kernel sends to a group holding a stopped process once no member
    // has a parent outside it (the command that started a run in the background
    // has returned): a stopped peer would wake, then end or answer.
    QTest::newRow("orphaned group: SIGHUP, SIGCONT") << QList<int>{SIGHUP, SIGCONT};
}

void tst_PeerProcess::pausedPeerStaysPaused()
{
    QFETCH(QList<int>, toGroup);
    PeerProcess peer;
    const QString sleep = PeerProcess::findProgram(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    QVERIFY2(peer.start(sleep, {QStringLiteral("60")}), qPrintable(peer.errorString()));
    QVERIFY(!peer.isStopped());
    QVERIFY(peer.pause());
    QVERIFY(peer.isStopped());

    for (const int number : std::as_const(toGroup)) {
        // This process is in the group as well: it lets the signal go by.
        struct sigaction ignore = {};
        struct sigaction before = {};
        ignore.sa_handler = SIG_IGN;
        QCOMPARE(::sigaction(number, &ignore, &before), 0);
        const int sent = ::kill(0, number);
        ::sigaction(number, &before, nullptr);
        QCOMPARE(sent, 0);
    }
    QVERIFY(peer.isStopped());

    peer.resume();
    QVERIFY(!peer.isStopped());
    QVERIFY(peer.isRunning());
    peer.stop();
}

// A test killed (its time limit, the end of a run) leaves no peer behind,
// running or paused.
void tst_PeerProcess::peerEndsWithTheTest_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("running") << QByteArray("running");
    QTest::newRow("paused") << QByteArray("paused");
}

void tst_PeerProcess::peerEndsWithTheTest()
{
    QFETCH(QByteArray, mode);
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HolderVariable), QString::fromLatin1(mode));
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(holder.waitForStarted(10000));
    QByteArray said;
    QDeadlineTimer deadline(10000);
    while (!said.contains('\n') && !deadline.hasExpired() && holder.state() == QProcess::Running) {
        holder.waitForReadyRead(100);
        said += holder.readAllStandardOutput();
    }
    const qint64 peer = said.trimmed().toLongLong();
    if (peer <= 0)
        holder.kill(); // by its PID
    QVERIFY2(peer > 0, said.constData());

    QCOMPARE(::kill(pid_t(holder.processId()), SIGKILL), 0);
    QVERIFY(holder.waitForFinished(10000));
    QDeadlineTimer gone(10000);
    while (!processGone(peer) && !gone.hasExpired())
        QThread::msleep(10);
    const bool ended = processGone(peer);
    if (!ended) {
        ::kill(pid_t(peer), SIGKILL); // the peer the holder left, by its PID
    }
    QVERIFY(ended);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(HolderVariable))
        return holdPeer();
    tst_PeerProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_peerprocess.moc"
