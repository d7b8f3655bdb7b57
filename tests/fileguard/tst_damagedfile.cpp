// A database file found damaged while the station runs: it is put aside for
// repair, byte for byte and with its write-ahead log, and a new file with the
// tree and the XEL-08 settings takes the events; a kill in the middle of that
// loses neither file and never keeps the station from starting.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/eventcodes.h"
#include "mount.h"
#include "peerprocess.h"
#include "fileguard/damagedfileswitch.h"
#include "store/eventstore.h"
#include "fileguard/checkprogress.h"
#include "fileguard/logbelonging.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"
#include "storetestutil.h"

namespace {

// The station database of the damage tests (see sharedDamageFixture).
QString fixture()
{
    return sharedDamageFixture();
}

QString copyOfFixture(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    return !fixture().isEmpty() && QFile::copy(fixture(), file) ? file : QString();
}

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database file and its write-ahead log, as their bytes.
struct Pair
{
    QByteArray file;
    QByteArray wal;
    bool operator==(const Pair &other) const { return file == other.file && wal == other.wal; }
};

Pair pairOf(const QString &file)
{
    return Pair{fileBytes(file), fileBytes(EngineFormat::logName(file))};
}

// Events of node 1 with channels first .. first + count - 1.
void postEvents(EventStore &store, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        store.post(
            eventInsertStatement(1, QStringLiteral("2024-03-12T08:00:00"), EventCode::ConnectionLost, i));
}

// The rows of the tables the start-up load reads, read-only (the file and its
// log are not changed), every row in one text.
QString nodeTables(const QString &file)
{
    QStringList rows;
    const QString name = QStringLiteral("node-tables");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return QStringLiteral("<cannot open>");
        for (const char *table : {"initdata", "xeldata", "ctsdata", "version"}) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid;").arg(QLatin1String(table))))
                return QStringLiteral("<%1 cannot be read>").arg(QLatin1String(table));
            rows << QLatin1String(table);
            while (q.next()) {
                QStringList columns;
                for (int i = 0; i < q.record().count(); ++i)
                    columns << q.value(i).toString();
                rows << columns.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows.join(QLatin1Char('\n'));
}

// The files put aside in `dir`.
QStringList damagedFiles(const QString &dir)
{
    QStringList files;
    for (const QString &name :
        QDir(dir).entryList({QStringLiteral("database_damaged_*.db3")}, QDir::Files, QDir::Name))
        files << QDir(dir).filePath(name);
    return files;
}

} // namespace

class TestDamagedFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eventsAfterTheDamageGoIntoANewFile_data();
    void eventsAfterTheDamageGoIntoANewFile();
    void aNewFileFoundDamagedIsPutAsideToo();
    void withoutANewFileTheEventsStayInMemory_data();
    void withoutANewFileTheEventsStayInMemory();
    void aQuitBeforeTheSwitchStoresEverything();
    void aKillInTheMiddleLosesNothing_data();
    void aKillInTheMiddleLosesNothing();
    void aKillBeforeTheMarkKeepsTheDamagedFileAsItWas_data();
    void aKillBeforeTheMarkKeepsTheDamagedFileAsItWas();
    void aMarkThatNamesNoFileStopsTheStart();
    void aKillBeforeTheNewFileWritesNothingIntoTheDamagedFile_data();
    void aKillBeforeTheNewFileWritesNothingIntoTheDamagedFile();
    void theNewFilesLogIsTakenAfterAKill();
    void noOtherLogIsTakenAsTheNewFiles_data();
    void noOtherLogIsTakenAsTheNewFiles();
    void theNewFileIsMadeWithoutDroppingTheConnectionsLocks_data();
    void theNewFileIsMadeWithoutDroppingTheConnectionsLocks();
};

void TestDamagedFile::initTestCase()
{
    // The settings store of these tests and of the runs they start (where a
    // mark of damage goes that the folder cannot take), not the user's.
    static QTemporaryDir settings;
    QVERIFY(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QVERIFY(!fixture().isEmpty());
}

enum Finder { TheFullCheck, AQuery, AnInsert };

void TestDamagedFile::eventsAfterTheDamageGoIntoANewFile_data()
{
    QTest::addColumn<int>("finder");
    QTest::newRow("found by the full check") << int(TheFullCheck);
    QTest::newRow("met by a query") << int(AQuery);
    QTest::newRow("met by an event insert") << int(AnInsert);
}

// However the damage is found, the file and its log are put aside unchanged,
// and the events since go into a new file that the next start takes as the
// station's own: the tree and the XEL-08 settings of the damaged file, and
// every event that was not committed into it.
void TestDamagedFile::eventsAfterTheDamageGoIntoANewFile()
{
    QFETCH(int, finder);
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    const StoredPages pages = storedPages(file, QStringLiteral("logdata"));
    QVERIFY(pages.children.size() >= 3);
    const QString nodes = nodeTables(file);
    EventStore store;
    store.setCheckpointIntervalMs(3600 * 1000); // the log keeps what the test commits
    QCOMPARE(store.open(file).status, EventStore::Opened);
    QSignalSpy replaced(&store, &EventStore::databaseReplaced);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    int channel = 0;
    if (finder != AnInsert) {
        postEvents(store, channel, 10);
        channel += 10;
        QVERIFY(store.commit()); // the first commit empties the log found at the start
        postEvents(store, channel, 10);
        channel += 10;
        QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok); // these stay in the log
    }
    const int committed = channel;
    Pair before;
    switch (finder) {
    case TheFullCheck:
        before = pairOf(file);
        QVERIFY(!before.wal.isEmpty());
        store.fileDamaged(QStringLiteral("row 274 missing from index logdata_date"), store.fileGeneration());
        break;
    case AQuery: {
        QVERIFY(overwritePage(file, pages.children.at(pages.children.size() / 2), pages.pageSize));
        before = pairOf(file);
        const SqlResult r
            = store.exec(SqlStatement{QStringLiteral("SELECT count(channel) FROM logdata;"), {}});
        QVERIFY(!r.ok && r.damaged);
        break;
    }
    case AnInsert:
        QVERIFY(overwritePage(file, pages.root, pages.pageSize));
        before = pairOf(file);
        postEvents(store, channel, 10);
        channel += 10;
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, 30000);
    QCOMPARE(failed.count(), 0);
    const QString damaged = replaced.first().at(0).toString();
    QCOMPARE(QFileInfo(damaged).absolutePath(), QFileInfo(file).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^database_damaged_\\d{8}_\\d{6}\\.db3$"))
                 .match(QFileInfo(damaged).fileName())
                 .hasMatch(),
        qPrintable(damaged));
    if (finder == TheFullCheck)
        QCOMPARE(
            replaced.first().at(1).toString(), QStringLiteral("row 274 missing from index logdata_date"));
    // The events of the insert that met the damage (those of the rest of its
    // burst follow them into the new file).
    QCOMPARE(replaced.first().at(2).toInt() > 0, finder == AnInsert);
    QVERIFY(pairOf(damaged) == before);

    const int firstNew = finder == AnInsert ? 0 : committed;
    postEvents(store, channel, 5);
    channel += 5;
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(failed.count(), 0);
    QVERIFY(pairOf(damaged) == before);
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::markName(file)));

    // The new file: sound, the station's tree and settings, the events since.
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QCOMPARE(nodeTables(file), nodes);
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), min(channel), max(channel) FROM logdata;")),
        QStringLiteral("%1|%2|%3").arg(channel - firstNew).arg(firstNew).arg(channel - 1));
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));
    const quint32 identity = EngineFormat::fileHeader(file).identity;
    QVERIFY(identity != 0);
    QVERIFY(identity != EngineFormat::fileHeader(damaged).identity);

    // The next start opens the new file as it opens the station's own; the
    // damaged pair stays as it was.
    EventStore next;
    QCOMPARE(next.open(file).status, EventStore::Opened);
    const SqlResult r = next.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM initdata;"), {}});
    QVERIFY(r.ok);
    QCOMPARE(r.rows.first().value(0).toInt(), 600);
    next.stop();
    QVERIFY(pairOf(damaged) == before);
}

// The new file is found damaged as well: it is put aside in turn, under a
// name of its own, and a third file takes the events. News of the first file,
// once it is put aside, is no news of the one in use.
void TestDamagedFile::aNewFileFoundDamagedIsPutAsideToo()
{
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const Pair found = pairOf(file); // with the identity the start gave it
    QSignalSpy replaced(&store, &EventStore::databaseReplaced);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    const int first = store.fileGeneration();
    store.fileDamaged(QStringLiteral("the first"), first);
    QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, 30000);
    QCOMPARE(store.fileGeneration(), first + 1);
    postEvents(store, 0, 5);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok);
    const SqlResult stale = store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}});
    QCOMPARE(stale.generation, first + 1);
    store.fileDamaged(QStringLiteral("news of the first, late"), first);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok);
    QCOMPARE(replaced.count(), 1);

    store.fileDamaged(QStringLiteral("the second"), first + 1);
    QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 2, 30000);
    postEvents(store, 5, 5);
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(failed.count(), 0);
    const QString firstAside = replaced.at(0).at(0).toString();
    const QString secondAside = replaced.at(1).at(0).toString();
    QVERIFY(firstAside != secondAside);
    QCOMPARE(damagedFiles(dir.path()), QStringList({firstAside, secondAside}));
    QCOMPARE(replaced.at(1).at(1).toString(), QStringLiteral("the second"));
    QVERIFY(pairOf(firstAside) == found);
    QCOMPARE(sqliteShell(secondAside, QStringLiteral("SELECT count(*), min(channel) FROM logdata;")),
        QStringLiteral("5|0"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), min(channel) FROM logdata;")),
        QStringLiteral("5|5"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM initdata;")), QStringLiteral("600"));
}

void TestDamagedFile::withoutANewFileTheEventsStayInMemory_data()
{
    QTest::addColumn<bool>("treeDamaged"); // else a new file cannot be made for now
    QTest::newRow("the tables of the tree are damaged too") << true;
    QTest::newRow("no new file can be made for now") << false;
}

// No new file can be made: the damaged file is written no more, and the
// events are kept in memory up to the bound, as before. Where the tree itself
// is damaged, no new file is ever tried again; otherwise it is, and once it
// can be made the kept events go into it, with the count of those dropped.
void TestDamagedFile::withoutANewFileTheEventsStayInMemory()
{
    QFETCH(bool, treeDamaged);
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    store.setRetryIntervalMs(20);
    store.setRetryLimit(100);
    store.setResumeQuietMs(20);
    QCOMPARE(store.open(file).status, EventStore::Opened);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy limit(&store, &EventStore::storingLimitReached);
    QSignalSpy replaced(&store, &EventStore::databaseReplaced);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    const QString inTheWay = DamagedFileSwitch::freshName(file);
    if (treeDamaged) {
        const StoredPages tree = storedPages(file, QStringLiteral("initdata"));
        QVERIFY(tree.children.size() >= 2);
        QVERIFY(overwritePage(file, tree.children.at(tree.children.size() / 2), tree.pageSize));
    } else {
        QVERIFY(QDir().mkdir(inTheWay)); // a folder where the new file would be made
    }
    const Pair before = pairOf(file);
    store.fileDamaged(QStringLiteral("row 274 missing from index logdata_date"), store.fileGeneration());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
    QCOMPARE(failed.first().at(2).toBool(), true);
    const QString told = failed.first().at(0).toString();
    QVERIFY2(told.startsWith(QStringLiteral("row 274 missing from index logdata_date\r\n"
                                            "No new database file could be made beside it: ")),
        qPrintable(told));
    postEvents(store, 0, 120);
    QTRY_COMPARE(limit.count(), 1);
    QCOMPARE(limit.first().at(1).toInt(), 100);
    QTRY_COMPARE(store.keptEvents(), qint64(100));
    QTest::qWait(200); // ten retry intervals
    QCOMPARE(replaced.count(), 0);
    QCOMPARE(failed.count(), 1);
    QVERIFY(pairOf(file) == before);
    QCOMPARE(damagedFiles(dir.path()), QStringList());
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::markName(file)));
    QString error;
    if (treeDamaged) {
        QVERIFY(!QFileInfo::exists(inTheWay));
        // Nothing more is written into it, not a node row, not at a commit.
        const SqlResult node
            = store.exec(StoreRows::insertNode(NodeRow{7000, QStringLiteral("late"), 0, {}, 0, {}, 0, true}));
        QVERIFY(!node.ok);
        QVERIFY(!node.damaged);
        QVERIFY(store.commit());
        QVERIFY(!store.finish(&error));
        QVERIFY2(error.contains(QStringLiteral("120 events could not be stored")), qPrintable(error));
        QVERIFY(pairOf(file) == before);
        QCOMPARE(damagedFiles(dir.path()), QStringList());
        return;
    }
    QVERIFY(QDir().rmdir(inTheWay));
    QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, 30000);
    QCOMPARE(replaced.first().at(2).toInt(), 100);
    QTRY_COMPARE(resumed.count(), 1);
    QCOMPARE(resumed.first().at(0).toInt(), 100);
    QCOMPARE(resumed.first().at(1).toInt(), 20);
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(failed.count(), 1);
    QVERIFY(pairOf(replaced.first().at(0).toString()) == before);
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), min(channel), max(channel) FROM logdata;")),
        QStringLiteral("100|0|99"));
}

// The station quits while the database thread is busy and has not taken the
// news of the damage yet: it puts the file aside and stores every event in
// the new one before it ends.
void TestDamagedFile::aQuitBeforeTheSwitchStoresEverything()
{
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const Pair before = pairOf(file); // with the identity the start gave it
    QSemaphore held;
    QSemaphore release;
    store.runLater([&held, &release](QSqlDatabase &) {
        held.release();
        release.acquire();
    });
    QVERIFY(held.tryAcquire(1, 30000));
    store.fileDamaged(QStringLiteral("row 274 missing from index logdata_date"), store.fileGeneration());
    postEvents(store, 0, 30);
    // Let go once the quit waits behind the news and the events.
    std::thread releaser([&release] {
        QThread::msleep(50);
        release.release();
    });
    QString error;
    const bool finished = store.finish(&error);
    releaser.join();
    QVERIFY2(finished, qPrintable(error));
    const QStringList aside = damagedFiles(dir.path());
    QCOMPARE(aside.size(), 1);
    QVERIFY(pairOf(aside.first()) == before);
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), min(channel), max(channel) FROM logdata;")),
        QStringLiteral("30|0|29"));
}

// Kills the writer `child` hard (SIGKILL to its PID) once the log beside
// `file` holds `commits` commits of its own (bounded); whether it has ended
// with them there.
static bool killOnceLogged(PeerProcess &child, const QString &file, int commits)
{
    QElapsedTimer clock;
    clock.start();
    while (EngineFormat::readLog(EngineFormat::logName(file)).commits < commits && clock.elapsed() < 20000)
        QThread::msleep(20);
    ::kill(pid_t(child.pid()), SIGKILL);
    for (int i = 0; i < 200 && child.isRunning(); ++i)
        QTest::qWait(20);
    return !child.isRunning() && EngineFormat::readLog(EngineFormat::logName(file)).commits >= commits;
}

// A run killed while it wrote: the file, its log (with commits) and the log's
// index, as a switch finds them. Made once; each row works on a copy.
static QString killedRun()
{
    static QTemporaryDir dir;
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    if (!QFileInfo::exists(writer) || fixture().isEmpty() || !QFile::copy(fixture(), file))
        return QString();
    PeerProcess child;
    if (!child.start(writer, {file, QStringLiteral("--existing")})
        || !child.waitForOutput("queued 1000", 20000))
        return QString();
    if (!killOnceLogged(child, file, 2))
        return QString();
    made = file;
    return made;
}

void TestDamagedFile::aKillInTheMiddleLosesNothing_data()
{
    QTest::addColumn<int>("steps"); // see store_crash_writer
    QTest::newRow("the new file made") << -1;
    QTest::newRow("the mark written") << 0;
    QTest::newRow("the file moved") << 1;
    QTest::newRow("the file and its log moved") << 2;
    QTest::newRow("the file, its log and the index moved") << 3;
    QTest::newRow("the new file in place, the mark left") << 99;
}

// SIGKILL in the middle of a switch: the damaged file and its log are never
// parted nor lost, and the next start opens a database (the damaged one as it
// was before the switch, or the new one once the mark is written: the start
// finishes the renames), with the tree.
void TestDamagedFile::aKillInTheMiddleLosesNothing()
{
    QFETCH(int, steps);
    const QString killed = killedRun();
    QVERIFY(!killed.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    for (const QString &companion : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY(!QFileInfo::exists(killed + companion) || QFile::copy(killed + companion, file + companion));
    const Pair before = pairOf(file);
    QVERIFY(!before.wal.isEmpty());

    QProcess child;
    child.start(
        qEnvironmentVariable("DOZ_CRASH_WRITER"), {file, QStringLiteral("--switch"), QString::number(steps)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QString told;
    QString error;
    QVERIFY2(DamagedFileSwitch::finishInterrupted(file, &told, &error), qPrintable(error));
    QCOMPARE(told.isEmpty(), steps < 0);
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::markName(file)));
    const QStringList aside = damagedFiles(dir.path());
    if (steps < 0) {
        QVERIFY(pairOf(file) == before);
        QCOMPARE(aside, QStringList());
        QVERIFY(QFileInfo::exists(DamagedFileSwitch::freshName(file))); // litter, taken by the next switch
    } else {
        QCOMPARE(aside.size(), 1);
        QVERIFY(pairOf(aside.first()) == before);
        QVERIFY2(told.contains(QFileInfo(aside.first()).fileName()), qPrintable(told));
        QVERIFY(!QFileInfo::exists(DamagedFileSwitch::freshName(file)));
        QVERIFY(!QFileInfo::exists(EngineFormat::logName(file)));
    }

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    // The file was sound: the new file the kill left goes with the start's check.
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    const SqlResult r = store.exec(
        SqlStatement{QStringLiteral("SELECT (SELECT count(*) FROM initdata), count(*) FROM logdata;"), {}});
    QVERIFY(r.ok);
    QCOMPARE(r.rows.first().value(0).toInt(), 600);
    QCOMPARE(r.rows.first().value(1).toInt() > 20000, steps < 0);
    if (steps < 0) {
        // The litter of the killed switch is no obstacle to the next one.
        QSignalSpy replaced(&store, &EventStore::databaseReplaced);
        store.fileDamaged(QStringLiteral("found again"), store.fileGeneration());
        QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, 30000);
    }
    store.stop();
    if (steps >= 0)
        QVERIFY(pairOf(aside.first()) == before);
}

void TestDamagedFile::aKillBeforeTheMarkKeepsTheDamagedFileAsItWas_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("the events damaged") << QStringLiteral("events");
    QTest::newRow("found sound by the whole check") << QString();
    QTest::newRow("the tree damaged as well") << QStringLiteral("tree");
}

// A run that found its file damaged is killed while it makes the new file,
// before the mark: the next start finds the new file without the mark. It
// writes nothing into the file (no new identity, no checkpoint of its log)
// before the file is checked whole, read-only, and says why it checks: a
// damaged file is put aside byte for byte with its log, as the switch would
// have put it, and a new one with the tree takes its place; a sound one is
// opened as it is, and the new file goes; with the tree damaged too, the
// start refuses the file as it was.
void TestDamagedFile::aKillBeforeTheMarkKeepsTheDamagedFileAsItWas()
{
    QFETCH(QString, damage);
    const QString killed = killedRun();
    QVERIFY(!killed.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    for (const QString &companion : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY(!QFileInfo::exists(killed + companion) || QFile::copy(killed + companion, file + companion));
    QProcess child;
    child.start(qEnvironmentVariable("DOZ_CRASH_WRITER"), {file, QStringLiteral("--switch"), QStringLiteral("-1")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::markName(file)));
    // Killed in the middle of its rows, the new file keeps its journal too.
    const QString journal = DamagedFileSwitch::freshName(file) + QStringLiteral("-journal");
    QFile hot(journal);
    QVERIFY(hot.open(QIODevice::WriteOnly));
    hot.write(QByteArray(512, '\x11'));
    hot.close();
    if (damage == QLatin1String("events"))
        QVERIFY(damagePages(file, OverwrittenLeaf, QStringLiteral("logdata_date")));
    else if (damage == QLatin1String("tree"))
        QVERIFY(damagePages(file, OverwrittenLeaf, QStringLiteral("initdata")));
    const Pair before = pairOf(file);
    QVERIFY(!before.wal.isEmpty());
    const QString count = QStringLiteral("SELECT count(*) FROM logdata;");
    const int committed = readThroughLog(file, count).toInt();

    EventStore store;
    QSignalSpy checking(&store, &EventStore::checkingWholeFile);
    const EventStore::OpenResult r = store.open(file);
    QVERIFY(!checking.isEmpty());
    QCOMPARE(checking.first().at(1).value<CheckProgress::Reason>(), CheckProgress::FoundDamagedBefore);
    QCOMPARE(checking.last().at(0).toInt(), 100);
    const QStringList aside = damagedFiles(dir.path());
    QVERIFY(!QFileInfo::exists(journal));
    if (damage == QLatin1String("tree")) {
        QCOMPARE(r.status, EventStore::Unusable);
        QVERIFY2(r.error.contains(QStringLiteral("damaged")), qPrintable(r.error));
        store.stop();
        QVERIFY(pairOf(file) == before);
        QCOMPARE(aside, QStringList());
        return;
    }
    QVERIFY2(r.status == EventStore::Opened, qPrintable(r.error));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::markName(file)));
    const SqlResult rows = store.exec(
        SqlStatement{QStringLiteral("SELECT (SELECT count(*) FROM initdata), count(*) FROM logdata;"), {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toInt(), 600);
    if (damage.isEmpty()) {
        QCOMPARE(r.told, QString());
        QCOMPARE(aside, QStringList());
        QCOMPARE(rows.rows.first().value(1).toInt(), committed);
        store.stop();
        return;
    }
    QCOMPARE(aside.size(), 1);
    QVERIFY2(r.told.contains(QFileInfo(aside.first()).fileName()), qPrintable(r.told));
    QCOMPARE(rows.rows.first().value(1).toInt(), 0); // the events stay in the damaged file
    QVERIFY(EngineFormat::fileHeader(file).identity != EngineFormat::headerOf(before.file).identity);
    store.stop();
    QVERIFY(pairOf(aside.first()) == before);
}

// A mark whose name is not of a file beside the database is not followed:
// the start stops with a reason, and nothing is moved.
void TestDamagedFile::aMarkThatNamesNoFileStopsTheStart()
{
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    QFile::copy(file, DamagedFileSwitch::freshName(file));
    for (const QByteArray &named :
        {QByteArray("../elsewhere.db3\n"), QByteArray("\n"), QByteArray("database.db3\n")}) {
        QFile mark(DamagedFileSwitch::markName(file));
        QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mark.write(named);
        mark.close();
        QString told;
        QString error;
        QVERIFY(!DamagedFileSwitch::finishInterrupted(file, &told, &error));
        QVERIFY2(error.contains(QStringLiteral("does not name a file moved aside")), qPrintable(error));
        QCOMPARE(fileBytes(file), fileBytes(fixture()));
        QVERIFY(QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    }
}

void TestDamagedFile::aKillBeforeTheNewFileWritesNothingIntoTheDamagedFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("killed at the switch's first step") << false;
    QTest::newRow("killed while the folder takes no new file") << true;
}

// A run meets damage in its file and is killed (SIGKILL) before the new file
// exists: at the switch's first step, or while the folder takes no new file
// (a read-only mount: the settings store keeps the mark of the damage then).
// The next start writes nothing into the file: it checks it whole,
// read-only, and puts it aside byte for byte with its log, as the switch
// would have; a new file with the tree takes its place, and the marks of the
// damage go.
void TestDamagedFile::aKillBeforeTheNewFileWritesNothingIntoTheDamagedFile()
{
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    // The events' inner page: the checks of a start (the tables of the tree)
    // do not read it, the run's first insert does.
    QVERIFY(damagePages(file, OverwrittenInner, QStringLiteral("logdata")));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    const auto endChild = qScopeGuard([&child] {
        if (child.state() != QProcess::NotRunning) {
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished(10000);
        }
    });
    child.start(qEnvironmentVariable("DOZ_CRASH_WRITER"),
                {file, QStringLiteral("--meet-damage"),
                 readOnlyFolder ? QStringLiteral("read-only") : QStringLiteral("kill-at-switch")});
    QVERIFY(child.waitForStarted(10000));
    Mount readOnly;
    if (readOnlyFolder) {
        QVERIFY(readOutputUntil(child, "opened", 30000).contains("opened"));
        if (!readOnly.readOnly(dir.path(), dir.path()))
            QSKIP("the folder cannot be mounted read-only here (needs the right to mount: root)");
        const QByteArray told = readOutputUntil(child, "kept", 30000);
        QVERIFY2(told.contains("kept"), told.constData());
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
    }
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    if (readOnlyFolder)
        QVERIFY(readOnly.unmount());
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::markName(file)));
    // Beside the file where the folder took it, else in the settings store.
    QCOMPARE(QFileInfo::exists(DamagedFileSwitch::damageMarkName(file)), !readOnlyFolder);
    QVERIFY(DamagedFileSwitch::damageNoted(file));
    const Pair before = pairOf(file);

    EventStore store;
    QSignalSpy checking(&store, &EventStore::checkingWholeFile);
    const EventStore::OpenResult r = store.open(file);
    QVERIFY2(r.status == EventStore::Opened, qPrintable(r.error));
    QVERIFY(!checking.isEmpty());
    QCOMPARE(checking.first().at(1).value<CheckProgress::Reason>(), CheckProgress::FoundDamagedBefore);
    const QStringList aside = damagedFiles(dir.path());
    QCOMPARE(aside.size(), 1);
    QVERIFY(pairOf(aside.first()) == before);
    QVERIFY2(r.told.contains(QFileInfo(aside.first()).fileName()), qPrintable(r.told));
    QVERIFY(!DamagedFileSwitch::damageNoted(file));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::damageMarkName(file)));
    const SqlResult rows = store.exec(
        SqlStatement{QStringLiteral("SELECT (SELECT count(*) FROM initdata), count(*) FROM logdata;"), {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toInt(), 600);
    QCOMPARE(rows.rows.first().value(1).toInt(), 0);
    store.stop();
    QVERIFY(pairOf(aside.first()) == before);
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// A run killed hard after it put its damaged file aside (with a commit in
// the damaged file's log), made the station's copy and committed events into
// the new file: the new file, its log and their index, the damaged pair and
// the copy, as the kill left them. Made once; the tests work on copies.
struct SwitchedRun
{
    StationFiles fresh;
    StationFiles damaged;
    QByteArray copy;
};

static const SwitchedRun *killedAfterTheSwitch()
{
    static QTemporaryDir dir;
    static SwitchedRun made;
    static bool done = false;
    if (done)
        return &made;
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString copy = dir.filePath(QStringLiteral("database_01_02_24__0_00_00.db3"));
    if (!QFileInfo::exists(writer) || fixture().isEmpty() || !QFile::copy(fixture(), file))
        return nullptr;
    PeerProcess child;
    if (!child.start(writer, {file, QStringLiteral("--damaged"), copy}) || !child.waitForOutput("committed 300", 30000))
        return nullptr;
    const bool killed = killOnceLogged(child, file, 3); // the new file's log
    const QStringList aside = damagedFiles(dir.path());
    if (!killed || aside.size() != 1)
        return nullptr;
    made = SwitchedRun{readStationFiles(file), readStationFiles(aside.first()), fileBytes(copy)};
    done = true;
    return &made;
}

// A kill right after the switch: the next start takes the new file's log by
// the marks of the new file (its own identity, its commits counted from the
// switch on, also where the damaged file's were not), with every event
// committed into it, gives the file a new identity and counts on; the
// damaged pair is not touched.
void TestDamagedFile::theNewFilesLogIsTakenAfterAKill()
{
    const SwitchedRun *run = killedAfterTheSwitch();
    QVERIFY(run);
    // The run gave the damaged file a new identity at its start.
    QVERIFY(EngineFormat::headerOf(run->damaged.file).identity != EngineFormat::fileHeader(fixture()).identity);
    const EngineFormat::Header fresh = EngineFormat::headerOf(run->fresh.file);
    QVERIFY(fresh.identity != 0);
    QVERIFY(fresh.identity != EngineFormat::headerOf(run->damaged.file).identity);
    QVERIFY(fresh.identity != EngineFormat::headerOf(run->copy).identity);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString aside = dir.filePath(QStringLiteral("database_damaged_20240102_000000.db3"));
    QVERIFY(writeStationFiles(file, run->fresh));
    QVERIFY(writeStationFiles(aside, run->damaged));
    const EngineFormat::Log log = EngineFormat::readLog(EngineFormat::logName(file));
    QVERIFY(log.commits >= 3);
    QCOMPARE(LogBelonging::judge(file, QStringLiteral("judge"), 5000).verdict, LogBelonging::Judgement::Proven);
    const QString count = QStringLiteral("SELECT count(*), min(channel) FROM logdata;");
    const QString committed = readThroughLog(file, QStringLiteral("SELECT count(*) FROM logdata;"));
    QVERIFY2(committed.toInt() >= 300, qPrintable(committed));

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const SqlResult rows = store.exec(SqlStatement{count, {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toString(), committed);
    QCOMPARE(rows.rows.first().value(1).toInt(), 100); // the events of the new file alone
    const EngineFormat::Header started = EngineFormat::fileHeader(file);
    QVERIFY(started.identity != 0);
    QVERIFY(started.identity != fresh.identity);
    postEvents(store, 0, 5);
    QVERIFY(store.commit());
    QVERIFY(store.finish());
    QVERIFY(EngineFormat::fileHeader(file).commits > started.commits);
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM initdata;")), QStringLiteral("600"));
    QVERIFY(readStationFiles(aside).file == run->damaged.file);
    QVERIFY(readStationFiles(aside).log == run->damaged.log);
}

void TestDamagedFile::noOtherLogIsTakenAsTheNewFiles_data()
{
    QTest::addColumn<bool>("copy"); // else the new file
    QTest::addColumn<bool>("damagedLog"); // else the new file's
    QTest::newRow("the damaged file's log beside the new file") << false << true;
    QTest::newRow("the new file's log beside the copy made after the switch") << true << false;
}

// A log that is not the new file's, put beside it (the damaged file's, which
// moved aside with it), or the new file's log beside the station's copy of
// it put back in its place: refused, and the folder is left as it was.
void TestDamagedFile::noOtherLogIsTakenAsTheNewFiles()
{
    QFETCH(bool, copy);
    QFETCH(bool, damagedLog);
    const SwitchedRun *run = killedAfterTheSwitch();
    QVERIFY(run);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const StationFiles placed{copy ? run->copy : run->fresh.file, damagedLog ? run->damaged.log : run->fresh.log, {}};
    QVERIFY(EngineFormat::headerOf(placed.file).valid);
    QVERIFY(writeStationFiles(file, placed));
    QVERIFY(EngineFormat::readLog(EngineFormat::logName(file)).commits > 0);
    QCOMPARE(LogBelonging::judge(file, QStringLiteral("judge"), 5000).verdict, LogBelonging::Judgement::NotTheFiles);
    EventStore store;
    const EventStore::OpenResult r = store.open(file);
    QCOMPARE(r.status, EventStore::ForeignLog);
    store.stop();
    QVERIFY(fileBytes(file) == placed.file);
    QVERIFY(fileBytes(EngineFormat::logName(file)) == placed.log);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("database.db3"), QStringLiteral("database.db3-wal")}));
}

// The locks that this process holds on `file` (the system's lock table).
static QStringList locksOn(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {QStringLiteral("no file")};
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return {QStringLiteral("no lock table")};
    const QByteArray own = ' ' + QByteArray::number(::getpid()) + ' ';
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    QStringList locks;
    for (const QByteArray &line : table.readAll().split('\n'))
        if (line.contains(own) && line.contains(inode))
            locks << QString::fromLatin1(line.mid(line.indexOf(':') + 1).simplified()); // without its place in the table
    return locks;
}

void TestDamagedFile::theNewFileIsMadeWithoutDroppingTheConnectionsLocks_data()
{
    QTest::addColumn<bool>("told"); // the journal told by the store's connection, else read through the view
    QTest::newRow("the journal as the store's connection tells it") << true;
    QTest::newRow("the journal read by the engine through the view") << false;
}

// The new file is made while the store's connection is still open on the
// damaged one (it closes only to switch): nothing reads the damaged file
// behind the engine, whose close would drop the locks that the connection
// holds on it, and the new file gets the damaged one's journal.
void TestDamagedFile::theNewFileIsMadeWithoutDroppingTheConnectionsLocks()
{
    QFETCH(bool, told);
    QTemporaryDir dir;
    const QString file = copyOfFixture(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    QString mode;
    store.run([&mode](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && q.next() && q.exec(QStringLiteral("PRAGMA journal_mode;"))
            && q.next())
            mode = q.value(0).toString();
    });
    QCOMPARE(mode, QStringLiteral("wal"));
    const QStringList before = locksOn(file);
    QVERIFY2(!before.isEmpty(), "the store's connection holds no lock on its file");
    DamagedFileSwitch change(file);
    QVERIFY2(change.prepare(5000, told ? mode : QString()), qPrintable(change.error()));
    QCOMPARE(locksOn(file), before);
    const QByteArray header = fileBytes(DamagedFileSwitch::freshName(file)).left(20);
    QVERIFY(header.size() == 20 && header.at(18) == 2 && header.at(19) == 2); // the write-ahead log
    change.discard();
    store.stop();
}

QTEST_GUILESS_MAIN(TestDamagedFile)
#include "tst_damagedfile.moc"
