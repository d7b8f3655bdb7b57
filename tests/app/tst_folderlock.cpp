// One station a working folder: the hold on a folder against another process
// (this program in its holder role, and flock(1)), its end with the holder's
// end or its last release, and the folders that cannot be locked. Each case
// uses folders of its own.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <thread>

#include "app/folderlock.h"

namespace {

// The holder's role: holds `folder`, says so on its output, and waits to be
// ended (at most a minute).
int holdAndWait(const QString &folder)
{
    FolderLock lock;
    const FolderLock::Result result = lock.take(folder);
    std::printf("%s\n", result == FolderLock::Held ? "held" : "not held");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}

// Another process of this program taking `folder`: what it says, "held\n" or
// "not held\n" (empty when it said nothing).
QByteArray startHolder(QProcess &holder, const QString &folder)
{
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), folder});
    if (!holder.waitForStarted(10000))
        return QByteArray();
    QByteArray said;
    for (int i = 0; i < 100 && !said.contains('\n'); ++i) {
        holder.waitForReadyRead(100);
        said += holder.readAllStandardOutput();
    }
    return said;
}

// Ends the holder by its PID with `signalNumber` and waits for its end.
bool endHolder(QProcess &holder, int signalNumber)
{
    if (holder.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(holder.processId()), signalNumber);
    return holder.waitForFinished(10000);
}

// The exit code of flock(1) taking `folder` without waiting: 0 when it got it,
// 1 when another holds it.
int flockTool(const QString &folder)
{
    QProcess tool;
    tool.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), folder, QStringLiteral("true")});
    if (!tool.waitForFinished(10000))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

} // namespace

class tst_FolderLock : public QObject
{
    Q_OBJECT
private slots:
    void aFolderHeldElsewhereIsRefused();
    void theHoldEndsWithItsProcess_data();
    void theHoldEndsWithItsProcess();
    void holdsAreSharedWithinTheProcess();
    void foldersThatCannotBeLocked_data();
    void foldersThatCannotBeLocked();
};

// Another process holds the folder: refused by any path to it; the folder
// beside it is not held.
void tst_FolderLock::aFolderHeldElsewhereIsRefused()
{
    QTemporaryDir top;
    QVERIFY(QDir(top.path()).mkdir(QStringLiteral("station")));
    QVERIFY(QDir(top.path()).mkdir(QStringLiteral("beside")));
    const QString folder = top.filePath(QStringLiteral("station"));
    QVERIFY(QFile::link(folder, top.filePath(QStringLiteral("link"))));
    QProcess holder;
    QCOMPARE(startHolder(holder, folder), QByteArray("held\n"));
    FolderLock lock;
    QCOMPARE(lock.take(folder), FolderLock::InUse);
    QVERIFY(!lock.isHeld());
    QCOMPARE(lock.take(top.filePath(QStringLiteral("link"))), FolderLock::InUse);
    QCOMPARE(lock.take(folder + QStringLiteral("/../station/.")), FolderLock::InUse);
    QCOMPARE(lock.take(top.filePath(QStringLiteral("beside"))), FolderLock::Held);
    QVERIFY(endHolder(holder, SIGKILL));
}

void tst_FolderLock::theHoldEndsWithItsProcess_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// However the holder ends, the system lets go of the folder: the next station
// gets it at once.
void tst_FolderLock::theHoldEndsWithItsProcess()
{
    QFETCH(int, signalNumber);
    QTemporaryDir folder;
    QProcess holder;
    QCOMPARE(startHolder(holder, folder.path()), QByteArray("held\n"));
    FolderLock lock;
    QCOMPARE(lock.take(folder.path()), FolderLock::InUse);
    QVERIFY(endHolder(holder, signalNumber));
    QCOMPARE(lock.take(folder.path()), FolderLock::Held);
}

// Holds on one folder are shared within the process (two windows of the
// station in one test program): another program (flock(1)) and another process
// of this program are refused while any of them holds it, a program this one
// starts does not inherit it, the folder holds no file more than before, and
// the last release lets go.
void tst_FolderLock::holdsAreSharedWithinTheProcess()
{
    QTemporaryDir folder;
    QFile database(folder.filePath(QStringLiteral("database.db3")));
    QVERIFY(database.open(QIODevice::WriteOnly));
    database.write("events");
    database.close();
    FolderLock first;
    QCOMPARE(first.take(folder.path()), FolderLock::Held);
    {
        FolderLock second;
        QCOMPARE(second.take(folder.path() + QStringLiteral("/.")), FolderLock::Held);
        first.release();
        QCOMPARE(flockTool(folder.path()), 1);
        QProcess other;
        QCOMPARE(startHolder(other, folder.path()), QByteArray("not held\n"));
        QVERIFY(endHolder(other, SIGKILL));
        QProcess child;
        child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ls -l /proc/$$/fd")});
        QVERIFY(child.waitForFinished(10000));
        QVERIFY2(!child.readAllStandardOutput().contains(QFile::encodeName(QDir(folder.path()).canonicalPath()) + '\n'),
                 "the folder's descriptor was handed to a child program");
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("database.db3")});
    }
    QCOMPARE(flockTool(folder.path()), 0);
}

void tst_FolderLock::foldersThatCannotBeLocked_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no such folder") << QStringLiteral("missing");
    QTest::newRow("a file") << QStringLiteral("database.db3");
}

// A folder that cannot be opened as one is no folder held by another: NoLock,
// with the reason.
void tst_FolderLock::foldersThatCannotBeLocked()
{
    QFETCH(QString, name);
    QTemporaryDir top;
    QFile file(top.filePath(QStringLiteral("database.db3")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    FolderLock lock;
    QCOMPARE(lock.take(top.filePath(name), &error), FolderLock::NoLock);
    QVERIFY(!lock.isHeld());
    QVERIFY(error.startsWith(QLatin1String("open: ")));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdAndWait(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    tst_FolderLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderlock.moc"
