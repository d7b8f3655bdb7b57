// The hold of the checks at start on the database file and its log's index,
// against another program that has the file open (the sqlite3 shell): while
// the hold lives, the other program's commits go on, but nothing copies the
// log into the file, the log is not begun anew, and a last connection that
// closes leaves both as they are; the hold reads the index as that program
// keeps it, and writes nothing.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "peerprocess.h"
#include "fileguard/filehold.h"
#include "fileguard/storeidentity.h"

namespace {

// The sqlite3 shell on a file: another program that has it open. Ended by
// its PID when it goes.
class Shell
{
public:
    ~Shell() { end(); }

    bool start(const QString &file, bool readOnly = false)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args;
        if (readOnly)
            args << QStringLiteral("-readonly");
        m_process.start(QStringLiteral("sqlite3"), args << file);
        return m_process.waitForStarted(10000);
    }
    // Runs the statements and gives what they printed (errors too).
    QString say(const QByteArray &sql) { return QString::fromUtf8(shellAnswer(m_process, sql)); }
    // Ends its use of the file as a program that quits does.
    bool quit()
    {
        m_process.write(".quit\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(20000) && m_process.exitCode() == 0;
    }
    void end()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // SIGKILL to its PID: its log stays as it wrote it
            m_process.waitForFinished(10000);
        }
    }

private:
    QProcess m_process;
};

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray digest(const QString &file)
{
    return QCryptographicHash::hash(bytesOf(file), QCryptographicHash::Sha256).toHex();
}

// A database in the log's way with `rows` rows of 400 bytes, its log empty.
bool makeFile(const QString &file, int rows = 2000, const char *journal = "WAL")
{
    Shell maker;
    return maker.start(file)
        && maker.say(QByteArray("PRAGMA journal_mode=") + journal + ";\nCREATE TABLE t(x INTEGER, filler BLOB);\n"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     + QByteArray::number(rows) + ") INSERT INTO t SELECT i, randomblob(400) FROM n;\n"
                     "PRAGMA wal_checkpoint(TRUNCATE);\nSELECT count(*) FROM t;")
               .endsWith(QString::number(rows))
        && maker.quit();
}

QByteArray insertRows(int from, int count)
{
    return "WITH RECURSIVE n(i) AS (SELECT " + QByteArray::number(from) + " UNION ALL SELECT i + 1 FROM n WHERE i < "
        + QByteArray::number(from + count - 1) + ") INSERT INTO t SELECT i, randomblob(400) FROM n;";
}

// The locks this process holds, as the system's table of locks lists them
// (its own number of each line left out).
QStringList locksOfThisProcess()
{
    QStringList ours;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {QStringLiteral("no table of locks")};
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields.at(4) == self)
            ours << QString::fromLatin1(fields.mid(1).join(' '));
    }
    ours.sort();
    return ours;
}

} // namespace

class TestFileHold : public QObject
{
    Q_OBJECT
private slots:
    void anotherProgramCopiesNothingIntoTheHeldFile_data();
    void anotherProgramCopiesNothingIntoTheHeldFile();
    void theIndexIsReadAsAnotherProgramKeepsIt_data();
    void theIndexIsReadAsAnotherProgramKeepsIt();
    void anIndexMadeWhileHeldIsTold();
    void aWriterThatKeepsTheFileLockedIsWaitedFor();
    void aConnectionOfThisProcessKeepsItsLocks();
};

void TestFileHold::anotherProgramCopiesNothingIntoTheHeldFile_data()
{
    QTest::addColumn<QByteArray>("act");
    QTest::addColumn<bool>("quits");
    QTest::newRow("a checkpoint") << QByteArray("PRAGMA wal_checkpoint(PASSIVE);") << false;
    QTest::newRow("a checkpoint that begins the log anew") << QByteArray("PRAGMA wal_checkpoint(RESTART);") << false;
    QTest::newRow("a checkpoint that truncates the log") << QByteArray("PRAGMA wal_checkpoint(TRUNCATE);") << false;
    QTest::newRow("the last connection closing") << QByteArray() << true;
}

// Another program writes while the hold lives: its commits go on into the
// log, but no checkpoint of its own, nor its close as the file's last
// connection, changes the file or begins the log anew. Once the hold is gone,
// its log goes into the file with every commit.
void TestFileHold::anotherProgramCopiesNothingIntoTheHeldFile()
{
    QFETCH(QByteArray, act);
    QFETCH(bool, quits);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString log = StoreIdentity::logName(file);
    QVERIFY(makeFile(file));
    Shell writer;
    QVERIFY(writer.start(file));
    QCOMPARE(writer.say("PRAGMA wal_autocheckpoint=0;\n" + insertRows(2001, 200)), QStringLiteral("0"));
    const QByteArray fileBefore = bytesOf(file);
    const QByteArray logBefore = bytesOf(log);
    QVERIFY(!logBefore.isEmpty());
    {
        const FileHold hold(file, 5000);
        QVERIFY2(hold.isHeld(), qPrintable(hold.error()));
        QVERIFY(hold.index().kept);
        QCOMPARE(writer.say(insertRows(2201, 200)), QString());
        if (quits) {
            QVERIFY(writer.quit());
            QVERIFY(QFileInfo::exists(StoreIdentity::sharedMemoryName(file)));
        } else {
            // "busy|frames of the log|frames copied into the file"
            const QStringList said = writer.say(act).split(QLatin1Char('|'));
            QCOMPARE(said.size(), 3);
            QCOMPARE(said.at(2), QStringLiteral("0"));
        }
        QVERIFY(bytesOf(file) == fileBefore);
        // The log as it was, and the second commit after it.
        QVERIFY(bytesOf(log).startsWith(logBefore));
        QCOMPARE(StoreIdentity::readLog(log).commits, 2);
    }
    Shell after;
    QVERIFY(after.start(file));
    QCOMPARE(after.say("PRAGMA wal_checkpoint(TRUNCATE);"), QStringLiteral("0|0|0"));
    QCOMPARE(after.say("SELECT count(*) FROM t;"), QStringLiteral("2400"));
    QVERIFY(bytesOf(file) != fileBefore);
}

void TestFileHold::theIndexIsReadAsAnotherProgramKeepsIt_data()
{
    QTest::addColumn<bool>("readerStays");
    QTest::newRow("a reader of another program keeps it") << true;
    QTest::newRow("nobody keeps it (a killed writer's)") << false;
}

// A writer copies part of its log into the file (a reader of another program
// keeps the rest out) and is killed. While another program keeps the index,
// the hold reads in it how many frames it counts, and how many of them it
// takes as copied into the file; nobody keeping it, the engine builds it anew
// and there is nothing to read. The hold changes no byte of the three files.
void TestFileHold::theIndexIsReadAsAnotherProgramKeepsIt()
{
    QFETCH(bool, readerStays);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeFile(file));
    Shell writer;
    QVERIFY(writer.start(file));
    QCOMPARE(writer.say("PRAGMA wal_autocheckpoint=0;\n" + insertRows(2001, 300)), QStringLiteral("0"));
    Shell reader;
    QVERIFY(reader.start(file, true));
    QCOMPARE(reader.say("BEGIN;\nSELECT count(*) FROM t;"), QStringLiteral("2300"));
    QCOMPARE(writer.say(insertRows(2301, 300)), QString());
    const QStringList checkpoint = writer.say("PRAGMA wal_checkpoint(PASSIVE);").split(QLatin1Char('|'));
    QCOMPARE(checkpoint.size(), 3);
    const quint32 frames = checkpoint.at(1).toUInt();
    const quint32 copied = checkpoint.at(2).toUInt();
    QVERIFY2(copied > 0 && copied < frames, qPrintable(checkpoint.join(QLatin1Char('|'))));
    const QString pages = writer.say("PRAGMA page_count;");
    QCOMPARE(reader.say("COMMIT;"), QString());
    writer.end();
    if (!readerStays)
        reader.end();
    const QString index = StoreIdentity::sharedMemoryName(file);
    const QByteArray before[] = {digest(file), digest(StoreIdentity::logName(file)), digest(index)};
    {
        const FileHold hold(file, 5000);
        QVERIFY2(hold.isHeld(), qPrintable(hold.error()));
        QVERIFY(hold.keptStill());
        QCOMPARE(hold.index().kept, readerStays);
        if (readerStays) {
            QVERIFY(hold.index().readable);
            QCOMPARE(hold.index().frames, frames);
            QCOMPARE(hold.index().copied, copied);
            QCOMPARE(hold.index().pageSize, 4096);
            QCOMPARE(QString::number(hold.index().pages), pages);
            QCOMPARE(hold.index().salts, bytesOf(StoreIdentity::logName(file)).mid(16, 8));
        }
    }
    const QByteArray after[] = {digest(file), digest(StoreIdentity::logName(file)), digest(index)};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(after[i], before[i]);
}

// Where no index lies beside the file there is none to hold: a program that
// opens the file meanwhile makes one, and may copy the log into the file. The
// hold tells it; taken again, it holds the new index.
void TestFileHold::anIndexMadeWhileHeldIsTold()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeFile(file));
    QVERIFY(!QFileInfo::exists(StoreIdentity::sharedMemoryName(file)));
    FileHold hold(file, 5000);
    QVERIFY(hold.isHeld());
    QVERIFY(!hold.index().kept);
    QVERIFY(hold.keptStill());
    Shell other;
    QVERIFY(other.start(file));
    QCOMPARE(other.say("SELECT count(*) FROM t;"), QStringLiteral("2000"));
    QVERIFY(!hold.keptStill());
    QVERIFY(hold.retake());
    QVERIFY(hold.keptStill());
    QVERIFY(hold.index().kept);
}

// A writer in the old journal's way holds the file while it writes: the hold
// waits for it as long as it is asked to, then says that another program
// keeps the file locked; once the writer is done, it is taken.
void TestFileHold::aWriterThatKeepsTheFileLockedIsWaitedFor()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeFile(file, 200, "DELETE"));
    Shell writer;
    QVERIFY(writer.start(file));
    QCOMPARE(writer.say("BEGIN EXCLUSIVE;\n" + insertRows(201, 10)), QString());
    FileHold hold(file, 300);
    QVERIFY(!hold.isHeld());
    QVERIFY(hold.busy());
    QVERIFY2(hold.error().contains(QLatin1String("locked")), qPrintable(hold.error()));
    QCOMPARE(writer.say("COMMIT;"), QString());
    QVERIFY(hold.retake());
    QVERIFY(writer.say("BEGIN EXCLUSIVE;").contains(QLatin1String("locked")));
}

// The system keeps the locks of the engine's connections for the process,
// and drops them all when the process closes any descriptor of the file. A
// connection of this process in a read transaction meets the hold as another
// program's would, and keeps every lock of its own once the hold is gone; its
// descriptors are closed later, at a hold that finds no connection there.
void TestFileHold::aConnectionOfThisProcessKeepsItsLocks()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeFile(file));
    const QString connection = QStringLiteral("ours");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("BEGIN;")));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t;")) && q.next());
        const QStringList ours = locksOfThisProcess();
        QVERIFY2(ours.size() >= 3, qPrintable(ours.join(QLatin1Char('\n')))); // the file, the index open, a reader's
        QVERIFY(FileHold::lockedBy(file, FileHold::ThisProcess));
        QVERIFY(!FileHold::lockedBy(file, FileHold::OtherProcesses));
        {
            const FileHold hold(file, 5000);
            QVERIFY2(hold.isHeld(), qPrintable(hold.error()));
            QVERIFY(hold.index().kept);
            QVERIFY(hold.index().readable);
        }
        QCOMPARE(locksOfThisProcess(), ours);
        q.finish();
        QVERIFY(q.exec(QStringLiteral("COMMIT;")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QCOMPARE(locksOfThisProcess(), QStringList());
    {
        const FileHold again(file, 5000);
        QVERIFY(again.isHeld());
        QVERIFY(!again.index().kept);
    }
    // No descriptor of the file is left open.
    int open = 0;
    const QFileInfo wanted(file);
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == wanted.absoluteFilePath())
            ++open;
    QCOMPARE(open, 0);
}

QTEST_GUILESS_MAIN(TestFileHold)
#include "tst_filehold.moc"
