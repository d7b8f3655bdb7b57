// The start judges the database file only when it is alone with it. While
// another program has the file or its log's index open (a report, a database
// shell, a program that holds one of the engine's locks), the start reads and
// writes nothing of them and names that program, every tenth of a second,
// until it has let go; then it judges the file as it finds it. A program that
// comes while the start checks the file voids what the checks found: the
// start waits again and checks again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "folderstate.h"
#include "peerprocess.h"
#include "storestarts.h"
#include "storetestutil.h"
#include "core/eventcodes.h"
#include "fileguard/checkprogress.h"
#include "fileguard/damagedfileswitch.h"
#include "fileguard/engineformat.h"
#include "store/eventstore.h"

namespace {

// A program of the test's own that holds one byte of a file with a lock of
// the engine's kind (the system's record locks of the older kind), as a
// program in the middle of a write or a checkpoint does, until it ends.
const char lockScript[] = "import fcntl, os, sys\n"
                          "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                          "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, int(sys.argv[2]))\n"
                          "print('locked', flush=True)\n"
                          "sys.stdin.read()\n";

// A writer of another program that commits events steadily and copies its
// log into the file after every third commit, dropping the file's pages from
// the system's cache meanwhile (so that a whole check of the file reads them
// from the disk again), until it is ended.
const char steadyWriterScript[] =
    "import os, sqlite3, sys, time\n"
    "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=5)\n"
    "c.execute('PRAGMA wal_autocheckpoint=0')\n"
    "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
    "n = 0\n"
    "for rounds in range(1000000):\n"
    "    c.execute('BEGIN')\n"
    "    c.executemany('INSERT INTO logdata(id, date, type, channel) VALUES(?, ?, 6, ?)',\n"
    "                  [(i % 40, '2024-02-01T00:00:00', 5000000 + n * 20 + i) for i in range(20)])\n"
    "    c.execute('COMMIT')\n"
    "    n += 1\n"
    "    if n == 1:\n"
    "        print('writing', flush=True)  # its first commit made: it holds the file open\n"
    "    if n % 3 == 0:\n"
    "        c.execute('PRAGMA wal_checkpoint(PASSIVE)').fetchall()\n"
    "    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)\n"
    "    if os.path.exists(sys.argv[1] + '.stop'):\n"
    "        break\n"
    "    time.sleep(0.003)\n"
    "print('wrote', n, flush=True)\n";

QString writeScript(const QTemporaryDir &dir, const QString &name, const char *text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0)
        return QString();
    return path;
}

int count(const QString &file, const QString &where = QString())
{
    return sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata%1;").arg(where)).toInt();
}

// The folder as the station may find it changed by the other program alone:
// the log's index of a program that has the file open is that program's to
// write (its readers' marks).
QMap<QString, QByteArray> withoutIndex(QMap<QString, QByteArray> state)
{
    state.remove(QStringLiteral("database.db3-shm"));
    return state;
}

// Another program, as each row of the tests makes it.
enum Holder {
    Report,             // the shell, read-only, that has read the file and stays
    WriteTransaction,   // the shell in the middle of a write transaction (killed)
    ReadTransaction,    // the shell in a read transaction on a file of the old journal
    CopyPutBack,        // a report that keeps the log's index, a copy put back under it
    ForeignLogUnderIt,  // a report that keeps the index of a log another database's log replaced
    OlderCopyUnderIt,   // a report over a killed run's log, an older copy written over the file
    IndexCutShort,      // a report that keeps the index, the index cut to 110 bytes
    IndexCountsTooMany, // a report in a read transaction, the index counting more frames as copied than there are
    PairRemoved,        // a shell that has the file open, its log and index removed under it
    IndexWriteLock,     // a program that holds the index's write lock
    IndexCheckpointLock,
    IndexRecoveryLock,
    FileWriteLock       // a program that holds the file's pending byte, as a writer of the old journal does
};

} // namespace

class TestStoreAlone : public QObject
{
    Q_OBJECT
private slots:
    void nothingIsReadUntilTheOtherProgramLetsGo_data();
    void nothingIsReadUntilTheOtherProgramLetsGo();
    void theWaitEndsWithTheFolderAsItWas();
    void aProgramThatComesDuringTheChecksVoidsThem_data();
    void aProgramThatComesDuringTheChecksVoidsThem();
    void aStartWithoutTheSystemsWatch();
};

void TestStoreAlone::nothingIsReadUntilTheOtherProgramLetsGo_data()
{
    QTest::addColumn<int>("holder");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("events"); // once taken: the events in the file (-1: not looked at)
    QTest::newRow("a report on a sound file") << int(Report) << int(EventStore::Opened) << 200;
    QTest::newRow("a write transaction, the writer killed") << int(WriteTransaction) << int(EventStore::Opened) << 200;
    QTest::newRow("a read transaction on a file of the old journal, upgraded after")
        << int(ReadTransaction) << int(EventStore::Opened) << 1;
    QTest::newRow("a copy put back while it had the file open, taken with every frame of the log")
        << int(CopyPutBack) << int(EventStore::Opened) << 2000 + 4000;
    QTest::newRow("the log of another database put under it") << int(ForeignLogUnderIt) << int(EventStore::ForeignLog)
                                                              << -1;
    QTest::newRow("an older copy over a killed run's log under it")
        << int(OlderCopyUnderIt) << int(EventStore::ForeignLog) << -1;
    QTest::newRow("its index cut short: every committed event of the killed run")
        << int(IndexCutShort) << int(EventStore::Opened) << 0;
    QTest::newRow("its index counting frames beyond the log as copied: every committed event")
        << int(IndexCountsTooMany) << int(EventStore::Opened) << 0;
    QTest::newRow("the log and its index removed while it had the file open")
        << int(PairRemoved) << int(EventStore::Opened) << 0;
    QTest::newRow("the index's write lock held") << int(IndexWriteLock) << int(EventStore::Opened) << 0;
    QTest::newRow("the index's checkpoint lock held") << int(IndexCheckpointLock) << int(EventStore::Opened) << 0;
    QTest::newRow("the index's recovery lock held") << int(IndexRecoveryLock) << int(EventStore::Opened) << 0;
    QTest::newRow("the file's pending byte held") << int(FileWriteLock) << int(EventStore::Opened) << 200;
}

// While another program has the file open, the start reads and writes
// nothing of the file, its log and the log's index, and names that program;
// once it has let go, the file is judged as it lies, and a log that belongs
// to it is taken with every committed event.
void TestStoreAlone::nothingIsReadUntilTheOtherProgramLetsGo()
{
    QFETCH(int, holder);
    QFETCH(int, status);
    QFETCH(int, events);
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString index = EngineFormat::sharedMemoryName(file);
    QProcess shell;
    const auto endShell = qScopeGuard([&shell] { killShell(shell); });
    PeerProcess locker;
    qint64 holderPid = 0;
    QString holderName = QStringLiteral("sqlite3");
    // How the other program lets go.
    std::function<void()> letGo = [&shell] {
        shell.write(".quit\n");
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(20000));
    };
    const auto openReport = [&](bool readOnly) {
        QStringList args;
        if (readOnly)
            args << QStringLiteral("-readonly");
        shell.start(QStringLiteral("sqlite3"), args << file);
        QVERIFY(shell.waitForStarted(10000));
        QVERIFY(shellAnswer(shell, "SELECT count(*) FROM logdata;").toInt() > 0);
    };
    // A killed run of the station's writer: committed events in its log.
    const auto killedRunWithEvents = [&] {
        QVERIFY(makeStation(file, 40, 200));
        QVERIFY(killedRun(file, true));
        events = readThroughLog(file, QStringLiteral("SELECT count(*) FROM logdata;")).toInt();
        QVERIFY(events > 200);
    };
    const auto lockByte = [&](const QString &name, qint64 byte) {
        const QString script = writeScript(other, QStringLiteral("lock.py"), lockScript);
        QVERIFY(locker.start(QStringLiteral("python3"), {script, name, QString::number(byte)}));
        QVERIFY(locker.waitForOutput("locked", 20000));
        holderPid = locker.pid();
        holderName = QStringLiteral("python3");
        letGo = [&locker] { locker.stop(); };
    };
    switch (Holder(holder)) {
    case Report:
        QVERIFY(makeStation(file, 40, 200));
        openReport(true);
        break;
    case WriteTransaction:
        QVERIFY(makeStation(file, 40, 200));
        QVERIFY(startShell(shell, file, "BEGIN IMMEDIATE;\nINSERT INTO logdata(id, type) VALUES (1, 1);"));
        letGo = [&shell] { killShell(shell); };
        break;
    case ReadTransaction:
        QVERIFY(sqliteScript(file, QStringLiteral(
            "CREATE TABLE initdata(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, type INTEGER, ipaddr TEXT, "
            "parent INTEGER, descrpt TEXT);INSERT INTO initdata VALUES(0,'Objects',0,'',0,'');"
            "CREATE TABLE logdata(number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,date DATETIME,type INTEGER,"
            "channel INTEGER);INSERT INTO logdata(id, date, type, channel) VALUES(0,'2020-01-01T00:00:00',1,0);")));
        QVERIFY(startShell(shell, file, "BEGIN;\nSELECT count(*) FROM logdata;"));
        break;
    case CopyPutBack:
        QVERIFY(makeStation(file, 400, 2000));
        QVERIFY(putBackWhileOpen(file, shell));
        break;
    case ForeignLogUnderIt: {
        QVERIFY(makeStation(file, 400, 200));
        const QString foreign = other.filePath(QStringLiteral("report.db"));
        QProcess writer;
        QVERIFY(startShell(writer, foreign,
                           "PRAGMA journal_mode=WAL;\nPRAGMA wal_autocheckpoint=0;\nCREATE TABLE report(line TEXT);\n"
                           "INSERT INTO report VALUES('a line of the report');"));
        killShell(writer);
        QVERIFY(startShell(writer, file, "PRAGMA wal_autocheckpoint=0;\n" + eventsOfAnotherProgram(1, 100)));
        killShell(writer);
        openReport(true);
        // Written over the log in place: the other program's index is of the old one.
        QFile log(EngineFormat::logName(file));
        QVERIFY(log.open(QIODevice::WriteOnly));
        QVERIFY(log.write(readStationFiles(foreign).log) > 0);
        break;
    }
    case OlderCopyUnderIt: {
        QVERIFY(makeStation(file, 400, 200));
        const QString copy = other.filePath(QStringLiteral("database20240101.db3"));
        QVERIFY(QFile::copy(file, copy));
        {
            EventStore store; // a later run, ended as usual: the file moves on from the copy
            QCOMPARE(store.open(file).status, EventStore::Opened);
            store.post(eventInsertStatement(1, QStringLiteral("2024-01-02T00:00:00"), EventCode::ConnectionLost, 0));
            QVERIFY(store.finish());
        }
        QVERIFY(killedRun(file, true));
        openReport(true);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(readStationFiles(copy).file) > 0);
        break;
    }
    case IndexCutShort: {
        killedRunWithEvents();
        openReport(true);
        QFile f(index);
        QVERIFY(f.resize(110)); // its two headers whole, nothing of the frames' table
        break;
    }
    case IndexCountsTooMany: {
        killedRunWithEvents();
        QVERIFY(startShell(shell, file, "BEGIN;\nSELECT count(*) FROM logdata;"));
        // The frames copied into the file (after the two headers, outside
        // their checksum), set beyond the log's last frame.
        QFile f(index);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(96));
        const quint32 many = 1000000;
        QVERIFY(f.write(reinterpret_cast<const char *>(&many), 4) == 4);
        letGo = [&shell] { killShell(shell); };
        break;
    }
    case PairRemoved:
        QVERIFY(makeStation(file, 40, 200));
        QVERIFY(startShell(shell, file, "PRAGMA wal_autocheckpoint=0;\n" + eventsOfAnotherProgram(1, 100)));
        QVERIFY(QFile::remove(EngineFormat::logName(file)) && QFile::remove(index));
        // As it quits, its last connection copies its commits from the log it
        // still has open into the file.
        events = 300;
        break;
    case IndexWriteLock:
    case IndexCheckpointLock:
    case IndexRecoveryLock:
        killedRunWithEvents();
        lockByte(index, EngineFormat::IndexLocksFirst + (holder - IndexWriteLock));
        break;
    case FileWriteLock:
        QVERIFY(makeStation(file, 40, 200));
        lockByte(file, EngineFormat::PendingByte);
        break;
    }
    if (QTest::currentTestFailed())
        return; // a step of the set-up above failed
    if (holderPid == 0)
        holderPid = shell.processId();
    const QMap<QString, QByteArray> before = folderState(dir.path());

    EventStore store;
    store.setBusyTimeoutMs(200);
    QStringList named;
    QMap<QString, QByteArray> inTheWait;
    connect(&store, &EventStore::waitingForOthers, this, [&](const QString &holding) {
        named << holding;
        if (named.size() == 5) { // a few looks: nothing was read or written meanwhile
            inTheWait = folderState(dir.path());
            letGo();
            if (QTest::currentTestFailed())
                store.stopStartCheck();
        }
    });
    const EventStore::OpenResult r = store.open(file);
    QVERIFY2(named.size() >= 5, "the start did not wait for the other program");
    QVERIFY2(named.first().contains(holderName) && named.first().contains(QString::number(holderPid)),
             qPrintable(named.first()));
    QCOMPARE(withoutIndex(inTheWait), withoutIndex(before));
    if (Holder(holder) >= IndexWriteLock)
        QCOMPARE(inTheWait, before); // nobody wrote the index either
    QVERIFY2(int(r.status) == status, qPrintable(r.error));
    if (status != EventStore::Opened) {
        store.stop();
        return;
    }
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-03T00:00:00"), EventCode::ConnectionLost, 777777));
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    if (events > 0)
        QCOMPARE(count(file), events + 1);
    QCOMPARE(count(file, QStringLiteral(" WHERE channel = 777777")), 1);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}), QStringList());
}

// Quit at the wait box (or a signal) ends the start with the folder byte for
// byte as it was.
void TestStoreAlone::theWaitEndsWithTheFolderAsItWas()
{
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 40, 200));
    QVERIFY(killedRun(file, true));
    PeerProcess locker;
    QVERIFY(locker.start(QStringLiteral("python3"),
                         {writeScript(other, QStringLiteral("lock.py"), lockScript),
                          EngineFormat::sharedMemoryName(file), QString::number(EngineFormat::IndexLocksFirst)}));
    QVERIFY(locker.waitForOutput("locked", 20000));
    const QMap<QString, QByteArray> before = folderState(dir.path());
    EventStore store;
    int looks = 0;
    connect(&store, &EventStore::waitingForOthers, this, [&] {
        if (++looks == 3)
            QCOMPARE(EventStore::stopChecksUnderWay(1000), EventStore::ChecksStop::Ended);
    });
    const EventStore::OpenResult r = store.open(file);
    store.stop();
    QCOMPARE(r.status, EventStore::WaitStopped);
    QVERIFY2(r.error.contains(QString::number(locker.pid())), qPrintable(r.error));
    QCOMPARE(EventStore::stopChecksUnderWay(0), EventStore::ChecksStop::NoneRan);
    QCOMPARE(folderState(dir.path()), before);
}

void TestStoreAlone::aProgramThatComesDuringTheChecksVoidsThem_data()
{
    QTest::addColumn<bool>("markedDamaged");
    QTest::addColumn<bool>("steady"); // a writer that commits and checkpoints steadily from before the start
    QTest::newRow("a sound file the last run found damaged, a writer coming during its whole check")
        << true << false;
    QTest::newRow("a log nothing proves, a writer coming during the whole check") << false << false;
    QTest::newRow("a steady writer from before the start, the file's pages dropped from the cache") << false << true;
}

// What the checks read while another program came and wrote is not taken: a
// sound file that the last run found damaged is not put aside for damage
// read on a mix of two states, and the other program's log and index stay
// where it left them. The start waits for it again, checks again, and takes
// the file with every commit of both.
void TestStoreAlone::aProgramThatComesDuringTheChecksVoidsThem()
{
    QFETCH(bool, markedDamaged);
    QFETCH(bool, steady);
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 40, 200));
    // A history of some size, so that the whole check takes a while.
    QVERIFY(sqliteScript(file, QString::fromLatin1(eventsOfAnotherProgram(1000000, 300000))));
    if (markedDamaged) {
        QVERIFY(DamagedFileSwitch::noteDamage(file, QStringLiteral("a page of the events overwritten")));
    } else {
        QVERIFY(unprovenLog(file, 1, 1));
    }
    const int before = readThroughLog(file, QStringLiteral("SELECT count(*) FROM logdata;")).toInt();
    const QString script = writeScript(other, QStringLiteral("writer.py"), steadyWriterScript);
    const QString stopFile = file + QStringLiteral(".stop");
    PeerProcess writer;
    const auto startWriter = [&] {
        QVERIFY(writer.start(QStringLiteral("python3"), {script, file}));
        QVERIFY(writer.waitForOutput("writing", 20000));
    };
    if (steady)
        startWriter();

    EventStore store;
    int waits = 0;
    bool checkedWhole = false;
    connect(&store, &EventStore::checkingWholeFile, this, [&](int percent) {
        checkedWhole = true;
        // Well into the check, it comes, and writes until it is told to end.
        if (!steady && !writer.isRunning() && waits == 0 && percent >= 5)
            startWriter();
    });
    connect(&store, &EventStore::waitingForOthers, this, [&] {
        // The start waits for it: it is told to end (after a few more commits).
        if (++waits == 3) {
            QFile stop(stopFile);
            QVERIFY(stop.open(QIODevice::WriteOnly));
        }
    });
    const EventStore::OpenResult r = store.open(file);
    QVERIFY2(r.status == EventStore::Opened, qPrintable(r.error));
    QVERIFY(checkedWhole || steady); // a steady writer copies its log into the file as it quits
    QVERIFY2(waits >= 3, "the start did not wait for the program that came");
    QVERIFY(writer.waitForEnd(30000));
    QVERIFY(writer.output().contains("wrote"));
    const int written = writer.output().mid(writer.output().indexOf("wrote") + 6).trimmed().toInt();
    QVERIFY(written > 0);
    QVERIFY(r.told.isEmpty()); // nothing put aside
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}), QStringList());
    QVERIFY(!DamagedFileSwitch::damageNoted(file));
    // The first statements after the open work, and so do the commits.
    const SqlResult rows = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata;"), {}});
    QVERIFY2(rows.ok, qPrintable(rows.error));
    QCOMPARE(rows.rows.first().value(0).toInt(), before + written * 20);
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-03T00:00:00"), EventCode::ConnectionLost, 77));
    QVERIFY(store.commit());
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;"), 120000), QStringLiteral("ok"));
    QCOMPARE(count(file), before + written * 20 + 1);
}

// Where the system gives the station no watch of the folder (every watch of
// the user taken), the start still takes the file, checked whole where
// nothing proves its log, with every event: the state of the files before
// and after the checks stands in for the watch. The station runs here in a
// user namespace of its own that allows no watch.
void TestStoreAlone::aStartWithoutTheSystemsWatch()
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-U"), QStringLiteral("-r"), QStringLiteral("sh"),
                                                      QStringLiteral("-c"),
                                                      QStringLiteral("echo 0 > /proc/sys/user/max_inotify_instances")})
        != 0)
        QSKIP("no user namespace whose watches can be limited here");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 40, 200));
    QVERIFY(unprovenLog(file, 1, 3));
    const int before = readThroughLog(file, QStringLiteral("SELECT count(*) FROM logdata;")).toInt();
    PeerProcess station;
    QVERIFY(station.start(QStringLiteral("unshare"),
                          {QStringLiteral("-U"), QStringLiteral("-r"), QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("echo 0 > /proc/sys/user/max_inotify_instances && exec \"$0\" \"$1\" "
                                          "--existing"),
                           qEnvironmentVariable("DOZ_CRASH_WRITER"), file}));
    const bool opened = station.waitForOutput("queued 500", 300000);
    station.stop();
    QVERIFY2(opened, station.output().right(2000).constData());
    QVERIFY2(station.output().contains("gives no watch of the folder"), station.output().right(2000).constData());
    QVERIFY2(!station.output().contains("made again"), station.output().right(2000).constData());
    QVERIFY2(station.output().contains("integrity_check"), station.output().right(2000).constData());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;"), 120000), QStringLiteral("ok"));
    QVERIFY(count(file) >= before);
    QCOMPARE(count(file, QStringLiteral(" WHERE date = '2024-02-01T00:00:00'")), 150); // the killed program's
}

QTEST_GUILESS_MAIN(TestStoreAlone)
#include "tst_storealone.moc"
