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

#include <unistd.h>

#include "app/folderlock.h"
#include "peerprocess.h"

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
    return readOutputUntil(holder, "\n", 10000);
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
    void aLinkedDatabaseNamesTheFolderOfItsFile_data();
    void aLinkedDatabaseNamesTheFolderOfItsFile();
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

void tst_FolderLock::aLinkedDatabaseNamesTheFolderOfItsFile_data()
{
    QTest::addColumn<QString>("link"); // what database.db3 in "station" names; empty: a file of its own
    QTest::addColumn<QStringList>("folders"); // the folders held, below the top folder
    const QStringList station{QStringLiteral("station")};
    const QStringList both{QStringLiteral("station"), QStringLiteral("other")};
    QTest::newRow("a file of its own") << QString() << station;
    QTest::newRow("a link to a file in another folder") << QStringLiteral("../other/database.db3") << both;
    QTest::newRow("a link to a file in the same folder") << QStringLiteral("kept.db3") << station;
    QTest::newRow("a link to a link to a file in another folder") << QStringLiteral("../third/link.db3")
                                                                  << both;
    QTest::newRow("a link that names no file yet") << QStringLiteral("../other/new.db3") << both;
    QTest::newRow("a link to a link that names no file yet") << QStringLiteral("../third/dangling.db3") << both;
}

// Two stations on one file: the database of one a link to the other's file.
// The station holds the folder of the file a link names (to the end of a
// chain of links), as well as its working folder.
void tst_FolderLock::aLinkedDatabaseNamesTheFolderOfItsFile()
{
    QFETCH(QString, link);
    QFETCH(QStringList, folders);
    QTemporaryDir top;
    QDir dir(top.path());
    for (const char *name : {"station", "other", "third"})
        QVERIFY(dir.mkdir(QLatin1String(name)));
    for (const char *name : {"station/kept.db3", "other/database.db3"}) {
        QFile f(top.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(QStringLiteral("../other/database.db3"), top.filePath(QStringLiteral("third/link.db3"))));
    QVERIFY(QFile::link(QStringLiteral("../other/new.db3"), top.filePath(QStringLiteral("third/dangling.db3"))));
    const QString station = top.filePath(QStringLiteral("station"));
    if (link.isEmpty()) {
        QFile f(top.filePath(QStringLiteral("station/database.db3")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        // Made by ln -s: relative to the link's folder.
        QVERIFY(::symlink(QFile::encodeName(link).constData(),
                          QFile::encodeName(top.filePath(QStringLiteral("station/database.db3"))).constData())
                == 0);
    }
    QStringList expected;
    for (const QString &folder : folders)
        expected << QDir(top.filePath(folder)).canonicalPath();
    QStringList held;
    for (const QString &folder : FolderLock::stationFolders(station, QStringLiteral("database.db3")))
        held << QDir(folder).canonicalPath();
    QCOMPARE(held, expected);

    // Another station on the file's folder refuses this one there.
    if (folders.size() > 1) {
        QProcess other;
        QCOMPARE(startHolder(other, top.filePath(QStringLiteral("other"))), QByteArray("held\n"));
        FolderLock lock;
        QCOMPARE(lock.take(FolderLock::stationFolders(station, QStringLiteral("database.db3")).last()),
                 FolderLock::InUse);
        QVERIFY(endHolder(other, SIGKILL));
    }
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
