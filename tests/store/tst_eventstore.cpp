// The station database against real files: schema, upgrades, rows, history,
// clean-up and backups.
#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTime>

#include <QSqlDatabase>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlError>
#include <QTemporaryDir>

#include <thread>



#include "peerprocess.h"
#include "stationdatabase.h"
#include "core/eventtable.h"
#include "store/eventstore.h"
#include "fileguard/storecheck.h"
#include "store/storecopy.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"
#include "store/storeengine.h"
#include "store/storerows.h"
#include "store/storeschema.h"
#include "storetestutil.h"
#include "writelock.h"

// Queues `count` connection events of node 1 with channels 0 .. count - 1.
static void postEvents(EventStore &store, int count)
{
    for (int i = 0; i < count; ++i)
        store.post(
            eventInsertStatement(1, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, i));
}

// A station database whose tables and indexes each span pages of their own:
// 1,500 nodes, 20,000 events of the year 2024 and 400 XEL-08 settings rows
// (nodes 1000 to 1399), made once for the tests that damage copies of it.
static QString damageFixture()
{
    static QTemporaryDir dir;
    static QString made;
    if (made.isEmpty()
        && makeDamageFixture(dir.filePath(QStringLiteral("fixture.db3")),
                             DamageFixture{1500, 1000, 400, 20000, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 60}))
        made = dir.filePath(QStringLiteral("fixture.db3"));
    return made;
}

// A copy of the fixture in `dir` and the pages of `table` (a table or an
// index), whose root points to two pages at least; empty when not.
static QString damageCopy(const QTemporaryDir &dir, const QString &table, StoredPages *pages)
{
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    if (damageFixture().isEmpty() || !QFile::copy(damageFixture(), file))
        return QString();
    *pages = storedPages(file, table);
    return pages->children.size() >= 2 ? file : QString();
}

// A copy of the fixture in `dir` whose table or index `name` has a page
// overwritten with `fill` bytes: its root, an inner page (`inner`), or one of
// the pages it points to, in the middle. Empty when not made.
static QString damagedPageCopy(const QTemporaryDir &dir, const QString &name, bool inner, char fill)
{
    StoredPages pages;
    const QString file = damageCopy(dir, name, &pages);
    if (file.isEmpty()
        || !overwritePage(file, inner ? pages.root : pages.children.at(pages.children.size() / 2), pages.pageSize, fill))
        return QString();
    return file;
}

// The columns of damagedPageCopy()'s cases.
static void damagedPageColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<char>("fill");
}

static QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TestEventStore : public QObject
{
    Q_OBJECT
private slots:
    void freshFileHasEveryTableAndColumn();
    void zeroByteFileIsANewDatabase();
    void upgradesOlderFiles_data();
    void upgradesOlderFiles();
    void unusableFilesAreLeftAlone_data();
    void unusableFilesAreLeftAlone();
    void aFolderIsNoDatabase();
    void aFileLockedForWritingIsWaitedFor();
    void aConnectionThatCannotWriteIsOpenedAnewOnceTheCauseHasGone();
    void aQuitBesideAnotherProgramsWriteLockWaitsForItOnce_data();
    void aQuitBesideAnotherProgramsWriteLockWaitsForItOnce();
    void modeOfAFoundFileIsKept();
    void anotherVersionIsUsedAsItIs();
    void nodeRowsKeepTheirTexts_data();
    void nodeRowsKeepTheirTexts();
    void nodeRowUpdateMoveAndDelete();
    void placementOfStoredNodes_data();
    void placementOfStoredNodes();
    void xelRowAndProbesRoundTrip();
    void historyQueryByFilterGroups_data();
    void historyQueryByFilterGroups();
    void cleanupCutoffIsInclusive();
    void cleanupInChunksDeletesEverythingUpToTheCutoff();
    void cleanupStatementParsing_data();
    void cleanupStatementParsing();
    void backupFileNames_data();
    void backupFileNames();
    void backupWhileWritingIsConsistent();
    void eventsReachTheFileWithoutCommitCall();
    void stopExecutesWhatIsQueued();
    void queuedEventsKeepTheirOrderAndValues();
    void walStaysSmallUnderSustainedLoad();
    void walNeverPassesItsLimit_data();
    void walNeverPassesItsLimit();
    void commitsStayPromptWhileAReaderHoldsTheLog_data();
    void commitsStayPromptWhileAReaderHoldsTheLog();
    void theFirstCommitAfterTheCheckTruncatesTheLog_data();
    void theFirstCommitAfterTheCheckTruncatesTheLog();
    void aLogHeldAtItsBoundIsEmptiedOnceTheReaderGoes();
    void pageCacheKeepsItsBoundBetweenTransactions_data();
    void pageCacheKeepsItsBoundBetweenTransactions();
    void aRowThatCannotBeReadFailsTheStatement_data();
    void aRowThatCannotBeReadFailsTheStatement();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void damagedEventsAreLeftToTheFullCheck_data();
    void damagedEventsAreLeftToTheFullCheck();
    void noCheckpointOnceTheDamageIsKnown();

private:
    QString path(const QTemporaryDir &dir) const { return dir.filePath(QStringLiteral("database.db3")); }
};

void TestEventStore::freshFileHasEveryTableAndColumn()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        const SqlResult root = store.exec(StoreRows::insertNode(NodeRow{0, QStringLiteral("Objects"), 0, {}, 0, {}, 0, true}));
        QVERIFY2(root.ok, qPrintable(root.error));
        QVERIFY(store.commit());
        QCOMPARE(unixMode(file + QStringLiteral("-wal")), 0600); // the journal holds the same secrets
        store.stop();
    }
    const QStringList tables = sqliteShell(file, QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name;")).split(QLatin1Char('\n'));
    QCOMPARE(tables, (QStringList{QStringLiteral("ctsdata"), QStringLiteral("initdata"), QStringLiteral("logdata"),
                                  QStringLiteral("version"), QStringLiteral("xel2_acdata"), QStringLiteral("xel2_gprs_data"),
                                  QStringLiteral("xel2_mon_eth_data"), QStringLiteral("xel2_net2rs_data"),
                                  QStringLiteral("xel2_smtp_data"), QStringLiteral("xel2_snmp_data"),
                                  QStringLiteral("xel2_stubdata"), QStringLiteral("xel2data"), QStringLiteral("xeldata")}));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('initdata');")),
             QStringLiteral("id,name,type,ipaddr,parent,descrpt,macID,stopComm"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('logdata');")),
             QStringLiteral("number,id,date,type,channel"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('ctsdata');")),
             QStringLiteral("number,id,kdtLowThreshold,kdtHighThreshold,kdtName"));
    const QStringList xel = sqliteShell(file, QStringLiteral("SELECT name FROM pragma_table_info('xeldata');")).split(QLatin1Char('\n'));
    QCOMPARE(xel.size(), 80);
    QCOMPARE(xel.mid(2), StoreSchema::xelColumns());
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT type FROM pragma_table_info('xeldata') WHERE name='smtpEmail1';")),
             QStringLiteral("TEXT"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT group_concat(version) FROM version;")), QStringLiteral("2"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT id, name, type, ipaddr, parent, stopComm FROM initdata;")),
             QStringLiteral("0|Objects|0||0|1"));
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));
    QCOMPARE(unixMode(file), 0600);
    QCOMPARE(unixMode(file + QStringLiteral("-wal")), -1); // gone after a clean stop
}

void TestEventStore::zeroByteFileIsANewDatabase()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    store.stop();
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT version FROM version;")), QStringLiteral("2"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM pragma_table_info('initdata');")), QStringLiteral("8"));
}

void TestEventStore::upgradesOlderFiles_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expectedVersion");
    QTest::addColumn<QString>("expectedNodes");
    QTest::addColumn<bool>("senseTable");
    QTest::addColumn<int>("xelColumnCount");

    const QString oldInit = QStringLiteral("CREATE TABLE initdata(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                                           "type INTEGER, ipaddr TEXT, parent INTEGER, descrpt TEXT");
    const QString oldXel = QStringLiteral("CREATE TABLE xeldata(number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,"
                                          "stubName1 TEXT, stubSO1 INTEGER%1);");
    QTest::newRow("version 1 gains stopComm")
        << oldInit + QStringLiteral(", macID INTEGER);CREATE TABLE version (version INTEGER);INSERT INTO version VALUES(1);"
                                    "INSERT INTO initdata VALUES(0,'Objects',0,'',0,'',0);INSERT INTO initdata VALUES(4,'Site',0,'',0,'',0);")
        << QStringLiteral("2") << QStringLiteral("0|Objects|1\n4|Site|1") << false << 0;
    QTest::newRow("no version table")
        << oldInit + QStringLiteral(");INSERT INTO initdata VALUES(0,'Objects',0,'',0,'');") + oldXel.arg(QString())
        << QStringLiteral("2") << QStringLiteral("0|Objects|1") << true << 80;
    QTest::newRow("empty version table, stopComm already there")
        << oldInit + QStringLiteral(", macID INTEGER, stopComm INTEGER);CREATE TABLE version (version INTEGER);"
                                    "INSERT INTO initdata VALUES(0,'Objects',0,'',0,'',0,0);")
        << QStringLiteral("2") << QStringLiteral("0|Objects|0") << true << 80;
    QTest::newRow("half upgraded by an earlier start")
        << oldInit + QStringLiteral(", macID INTEGER);CREATE TABLE version (version INTEGER);"
                                    "INSERT INTO initdata VALUES(0,'Objects',0,'',0,'',0);CREATE TABLE xel2data(number INTEGER);")
               + oldXel.arg(QStringLiteral(", enbl_protect_st1 INTEGER, kdt INTEGER"))
        << QStringLiteral("2") << QStringLiteral("0|Objects|1") << true << 80;
    QTest::newRow("another version is left alone")
        << oldInit + QStringLiteral(");CREATE TABLE version (version INTEGER);INSERT INTO version VALUES(3);"
                                    "INSERT INTO initdata VALUES(0,'Objects',0,'',0,'');")
        << QStringLiteral("3") << QString() << false << 0;
}

void TestEventStore::upgradesOlderFiles()
{
    QFETCH(QString, script);
    QFETCH(QString, expectedVersion);
    QFETCH(QString, expectedNodes);
    QFETCH(bool, senseTable);
    QFETCH(int, xelColumnCount);
    QTemporaryDir dir;
    const QString file = path(dir);
    QVERIFY(sqliteScript(file, script));
    for (int start = 0; start < 2; ++start) { // a second start finds nothing left to do
        EventStore store;
        const EventStore::OpenResult r = store.open(file);
        QVERIFY2(r.status == EventStore::Opened, qPrintable(r.error));
        store.stop();
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT group_concat(version) FROM version;")), expectedVersion);
    }
    if (!expectedNodes.isEmpty())
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT id, name, stopComm FROM initdata ORDER BY id;")), expectedNodes);
    else
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM pragma_table_info('initdata') WHERE name='stopComm';")),
                 QStringLiteral("0"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='xel2_sense_data';")),
             senseTable ? QStringLiteral("1") : QStringLiteral("0"));
    if (xelColumnCount)
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM pragma_table_info('xeldata');")),
                 QString::number(xelColumnCount));
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

void TestEventStore::unusableFilesAreLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::newRow("no database at all") << QByteArray(4096, 'x') << int(EventStore::Unusable);
    QTest::newRow("too short") << QByteArray("SQLite format 3") << int(EventStore::Unusable);
    QByteArray header = QByteArray("SQLite format 3", 16) + QByteArray(84, '\0');
    header[16] = 0x10; // pages of 4096 bytes
    QTest::newRow("cut inside a page") << header + QByteArray(1000, '\0') << int(EventStore::Unusable);
    header[31] = 3;    // three pages, and the count is valid (bytes 92-95 match 24-27)
    QTest::newRow("cut after the first page") << header + QByteArray(4096 - 100, '\0') << int(EventStore::Unusable);
    QByteArray garbage = header + QByteArray(4096 * 3 - 100, '\x5a');
    QTest::newRow("damaged pages") << garbage << int(EventStore::Unusable);
}

// A file the station cannot use is reported and left exactly as it was.
void TestEventStore::unusableFilesAreLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString file = path(dir);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther));
    EventStore store;
    const EventStore::OpenResult r = store.open(file);
    QCOMPARE(int(r.status), status);
    QVERIFY(!r.error.isEmpty());
    store.stop();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QCOMPARE(unixMode(file), 0644);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("database.db3")});
}

void TestEventStore::aFolderIsNoDatabase()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("database.db3")));
    EventStore store;
    const EventStore::OpenResult r = store.open(path(dir));
    QCOMPARE(r.status, EventStore::Unusable);
    QVERIFY(r.error.contains(QStringLiteral("not a file")));
    store.stop();
    QVERIFY(QFileInfo(path(dir)).isDir());
}

// A file that another program holds in a write transaction could take no
// event: it is refused at the start, as the other unusable files are, and
// is usable again once the other program lets it go.
// Another program in a write transaction has the file: the start waits for
// it, and takes the file once it has let go.
void TestEventStore::aFileLockedForWritingIsWaitedFor()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        store.stop();
    }
    WriteLock holder;
    QVERIFY(holder.take(file));

    EventStore store;
    store.setBusyTimeoutMs(200);
    int looks = 0;
    connect(&store, &EventStore::waitingForOthers, this, [&] {
        if (++looks == 3)
            holder.release();
    });
    QCOMPARE(store.open(file).status, EventStore::Opened);
    QVERIFY(looks >= 3);
}

// The store's connection was opened while the log's index was a folder, and
// the engine let it read only: the events it refuses are kept, and once the
// folder has gone they are stored, the connection opened anew.
void TestEventStore::aConnectionThatCannotWriteIsOpenedAnewOnceTheCauseHasGone()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    const QString index = EngineFormat::sharedMemoryName(file);
    EventStore store;
    store.setRetryIntervalMs(50);
    store.setCheckpointIntervalMs(3600 * 1000);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    bool readOnly = false;
    store.run([&](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK;"));
        db.close(); // the file's last connection: its log and index go
        if (!QFile::exists(index) && QDir().mkdir(index) && db.open()) {
            QSqlQuery q(db);
            readOnly = !q.exec(QStringLiteral("BEGIN IMMEDIATE;")) && StoreEngine::isReadOnly(q.lastError());
            q.exec(QStringLiteral("BEGIN;"));
        }
    });
    QVERIFY(readOnly);
    for (int i = 0; i < 20; ++i)
        store.post(eventInsertStatement(1, QStringLiteral("2024-01-05T00:00:00"), EventCode::ConnectionLost, i));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("readonly")),
             qPrintable(failed.first().first().toString()));
    QVERIFY(QDir().rmdir(index));
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 30000);
    QCOMPARE(resumed.first().first().toInt(), 20);
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata WHERE date = '2024-01-05T00:00:00';")),
             QStringLiteral("20"));
}

void TestEventStore::aQuitBesideAnotherProgramsWriteLockWaitsForItOnce_data()
{
    QTest::addColumn<bool>("refusedBefore"); // events were refused before the quit
    QTest::addColumn<bool>("letGo");         // the other program lets go during the end's wait
    QTest::newRow("refused before the quit, held through it") << true << false;
    QTest::newRow("refused before the quit, let go at the end") << true << true;
    QTest::newRow("refused only at the quit, held through it") << false << false;
}

// Another program holds the write lock while the store ends. The events it
// refused, and those of the quit, are tried once more with one whole wait
// for the lock: stored if the other program lets go meanwhile, else counted
// as not stored. The wait under way when the stop is asked, and a retry
// between it and the end, are not waited out as well: the quit runs out one
// wait, not one for each of its steps.
void TestEventStore::aQuitBesideAnotherProgramsWriteLockWaitsForItOnce()
{
    QFETCH(bool, refusedBefore);
    QFETCH(bool, letGo);
    QTemporaryDir dir;
    const QString file = path(dir);
    const QString letGoFlag = dir.filePath(QStringLiteral("let-go"));
    EventStore store;
    store.setBusyTimeoutMs(2000);
    store.setRetryIntervalMs(20); // a store that fails is nearly always in a wait
    QCOMPARE(store.open(file).status, EventStore::Created);
    WriteLock holder;
    QVERIFY(holder.take(file, letGo ? letGoFlag : QString()));
    int events = 0;
    if (refusedBefore) {
        postEvents(store, 100);
        events += 100;
        QTRY_COMPARE_WITH_TIMEOUT(store.keptEvents(), qint64(100), 30000);
        // The quit comes while a retry waits.
        const qint64 refused = store.busyWait().waits();
        QTRY_VERIFY_WITH_TIMEOUT(store.busyWait().waits() > refused, 30000);
    }
    const BusyWait &busy = store.busyWait();
    const qint64 begun = busy.waits();
    const qint64 ranOut = busy.runOut();
    for (int i = 0; i < 50; ++i)
        store.post(eventInsertStatement(2, QStringLiteral("2024-01-02T00:00:00"), EventCode::ConnectionLost, i));
    events += 50;
    // The other program lets go once the end's wait has begun.
    std::thread letter;
    if (letGo)
        letter = std::thread([&busy, begun, letGoFlag] {
            QElapsedTimer waited;
            waited.start();
            while (busy.waits() == begun && waited.elapsed() < 60000)
                QThread::msleep(1);
            QFile flag(letGoFlag);
            flag.open(QIODevice::WriteOnly);
        });
    QString error;
    const bool stored = store.finish(&error);
    if (letter.joinable())
        letter.join();
    if (letGo) {
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(busy.runOut() - ranOut, qint64(0));
    } else {
        QVERIFY(!stored);
        QVERIFY2(error.startsWith(QStringLiteral("%1 events could not be stored\r\n").arg(events)), qPrintable(error));
        QCOMPARE(busy.runOut() - ranOut, qint64(1)); // the end's own try
    }
    holder.release();
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;")), QString::number(letGo ? events : 0));
}

// A file of version 2 made by another station keeps its mode; the station's own
// new files are for the owner only.
void TestEventStore::modeOfAFoundFileIsKept()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        store.stop();
    }
    QCOMPARE(unixMode(file), 0600);
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    postEvents(store, 10);
    store.stop();
    QCOMPARE(unixMode(file), 0640);
}

void TestEventStore::nodeRowsKeepTheirTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("quotes") << QStringLiteral("O'Brien's \"site\"") << QStringLiteral("it's');DROP TABLE initdata;--");
    QTest::newRow("placeholders") << QStringLiteral("Rack %1 %2") << QStringLiteral("50%3 load");
    QTest::newRow("cyrillic") << QString::fromUtf8("Підстанція №5 «Ї»") << QString::fromUtf8("Щит ввода");
    QTest::newRow("empty") << QString() << QString();
}

void TestEventStore::nodeRowsKeepTheirTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    const NodeRow row{7, name, 2, QStringLiteral("10.0.0.7"), 0, description, 0x0102030405LL, false};
    QVERIFY(store.exec(StoreRows::insertNode(row)).ok);
    const SqlResult r = store.exec(StoreRows::selectNodes());
    QVERIFY(r.ok);
    QCOMPARE(r.rows.size(), 1);
    const NodeRow back = StoreRows::nodeFromRecord(r.rows.first());
    QCOMPARE(back.id, 7);
    QCOMPARE(back.name, name);
    QCOMPARE(back.descrpt, description);
    QCOMPARE(back.type, 2);
    QCOMPARE(back.ipaddr, QStringLiteral("10.0.0.7"));
    QCOMPARE(back.macID, 0x0102030405LL);
    QCOMPARE(back.stopComm, false);
}

void TestEventStore::nodeRowUpdateMoveAndDelete()
{
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    QVERIFY(store.exec(StoreRows::insertNode(NodeRow{3, QStringLiteral("a"), 2, {}, 0, {}, 0, true})).ok);
    QVERIFY(store.exec(StoreRows::insertNode(NodeRow{4, QStringLiteral("b"), 1, {}, 0, {}, 0, true})).ok);
    for (int i = 0; i < 3; ++i)
        store.post(eventInsertStatement(3, QStringLiteral("2024-01-01T00:00:0%1").arg(i),
            EventCode::ConnectionLost, EventTable::NoChannel));
    store.post(eventInsertStatement(
        4, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, EventTable::NoChannel));
    QVERIFY(store.exec(StoreRows::insertXel(3, XelRow())).ok);
    QVERIFY(store.exec(StoreRows::insertProbe(3, ProbeRow{QStringLiteral("KDT_1"), -15, 55})).ok);

    QVERIFY(store.exec(StoreRows::updateNode(NodeRow{3, QStringLiteral("it's new"), 2, QStringLiteral("1.2.3.4"), 9,
                                                     QStringLiteral("d"), 77, false})).ok);
    QVERIFY(store.exec(StoreRows::updateParent(3, 4)).ok);
    SqlResult r = store.exec(SqlStatement{QStringLiteral("SELECT * FROM initdata WHERE id = 3"), {}});
    NodeRow back = StoreRows::nodeFromRecord(r.rows.value(0));
    QCOMPARE(back.name, QStringLiteral("it's new"));
    QCOMPARE(back.parent, 4); // kind and parent are not rewritten by the update, only by the move
    QCOMPARE(back.type, 2);
    QCOMPARE(back.macID, 77LL);

    for (const QString &table : {QStringLiteral("xeldata"), QStringLiteral("ctsdata"), QStringLiteral("logdata"),
                                 QStringLiteral("initdata")})
        QVERIFY(store.exec(StoreRows::deleteRows(table, 3)).ok);
    r = store.exec(SqlStatement{QStringLiteral("SELECT (SELECT count(*) FROM logdata WHERE id=3) + (SELECT count(*) FROM xeldata)"
                                               " + (SELECT count(*) FROM ctsdata) + (SELECT count(*) FROM initdata WHERE id=3),"
                                               " (SELECT count(*) FROM logdata WHERE id=4)"), {}});
    QCOMPARE(r.rows.value(0).value(0).toInt(), 0);
    QCOMPARE(r.rows.value(0).value(1).toInt(), 1);
}

void TestEventStore::placementOfStoredNodes_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("parents");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("placedOrder");
    QTest::addColumn<QList<int>>("unplaced");
    QTest::addColumn<int>("nextId");

    QTest::newRow("root only") << QList<int>{0} << QList<int>{0} << QList<int>{0} << QList<int>{} << QList<int>{} << 2;
    QTest::newRow("children before parents")
        << QList<int>{5, 3, 0, 8} << QList<int>{3, 8, 0, 0} << QList<int>{1, 0, 0, 0}
        << QList<int>{8, 3, 5} << QList<int>{} << 9;
    QTest::newRow("orphan and cycle, highest id unplaced")
        << QList<int>{0, 2, 40, 41, 90} << QList<int>{0, 0, 41, 40, 77} << QList<int>{0, 1, 0, 0, 1}
        << QList<int>{2} << QList<int>{40, 41, 90} << 91;
    QTest::newRow("unknown kind hides its children")
        << QList<int>{0, 6, 7} << QList<int>{0, 0, 6} << QList<int>{0, 5, 1}
        << QList<int>{} << QList<int>{7} << 8;
    QTest::newRow("self parent") << QList<int>{0, 3} << QList<int>{0, 3} << QList<int>{0, 0}
                                 << QList<int>{} << QList<int>{3} << 4;
}

void TestEventStore::placementOfStoredNodes()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, parents);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, placedOrder);
    QFETCH(QList<int>, unplaced);
    QFETCH(int, nextId);
    QList<NodeRow> rows;
    for (int i = 0; i < ids.size(); ++i)
        rows << NodeRow{ids[i], QString::number(ids[i]), types[i], {}, parents[i], {}, 0, true};
    const PlacementPlan plan = StoreRows::planPlacement(rows);
    QVERIFY(plan.hasRoot);
    QList<int> placed, left;
    for (const NodeRow &r : plan.placed)
        placed << r.id;
    for (const NodeRow &r : plan.unplaced)
        left << r.id;
    std::sort(left.begin(), left.end());
    QCOMPARE(placed, placedOrder);
    QCOMPARE(left, unplaced);
    QCOMPARE(plan.nextId, nextId);
}

void TestEventStore::xelRowAndProbesRoundTrip()
{
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    XelRow row;
    row.set(QStringLiteral("stubName1"), QString::fromUtf8("Вхід 'А' %1"));
    row.set(QStringLiteral("stubSO1"), 2);
    row.set(QStringLiteral("ac220aConf"), 3);
    row.set(QStringLiteral("voltHighVal"), 12.25);
    row.set(QStringLiteral("voltLowVal"), 11.0);
    row.set(QStringLiteral("extLowValue"), -15);
    row.set(QStringLiteral("snmp_traps1"), QStringLiteral("192.168.1.10"));
    row.set(QStringLiteral("smtpPass"), QStringLiteral("p'w%2"));
    row.set(QStringLiteral("telNumSMS1"), QStringLiteral("+380441234567"));
    row.set(QStringLiteral("kdt"), 1);
    row.set(QStringLiteral("tKdtNumber"), 2);
    QVERIFY(store.exec(StoreRows::insertXel(11, row)).ok);
    const QList<ProbeRow> probes{{QStringLiteral("KDT_1"), -20, 40}, {QString::fromUtf8("Зал '2'"), 0, 30}};
    for (const ProbeRow &p : probes)
        QVERIFY(store.exec(StoreRows::insertProbe(11, p)).ok);

    SqlResult r = store.exec(StoreRows::selectXel(11));
    QVERIFY(r.ok);
    QCOMPARE(r.rows.size(), 1);
    const XelRow back = StoreRows::xelFromRecord(r.rows.first());
    QCOMPARE(back.values.size(), 78);
    for (int i = 0; i < 78; ++i)
        QCOMPARE(back.values.at(i).toString(), row.values.at(i).toString());
    QCOMPARE(ConfigHash::ofRow(QStringLiteral("X"), back), ConfigHash::ofRow(QStringLiteral("X"), row));

    r = store.exec(StoreRows::selectProbes(11));
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(StoreRows::probeFromRecord(r.rows.at(1)).name, probes.at(1).name);
    QCOMPARE(StoreRows::probeFromRecord(r.rows.at(0)).lowThreshold, -20);

    // The update rewrites every column; the kdt reset leaves 0 and 0.
    row.set(QStringLiteral("stubName1"), QStringLiteral("renamed"));
    QVERIFY(store.exec(StoreRows::updateXel(11, row)).ok);
    QVERIFY(store.exec(StoreRows::resetKdt(11)).ok);
    r = store.exec(StoreRows::selectXel(11));
    const XelRow updated = StoreRows::xelFromRecord(r.rows.first());
    QCOMPARE(updated.value(QStringLiteral("stubName1")).toString(), QStringLiteral("renamed"));
    QCOMPARE(updated.value(QStringLiteral("kdt")).toInt(), 0);
    QCOMPARE(updated.value(QStringLiteral("tKdtNumber")).toInt(), 0);
    QCOMPARE(updated.value(QStringLiteral("voltHighVal")).toDouble(), 12.25);
    QVERIFY(store.exec(StoreRows::setKdt(11, 5)).ok);
    r = store.exec(StoreRows::selectXel(11));
    QCOMPARE(StoreRows::xelFromRecord(r.rows.first()).value(QStringLiteral("tKdtNumber")).toInt(), 5);
}

void TestEventStore::historyQueryByFilterGroups_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("allDevices");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("expectedTypes");

    const QString day = QStringLiteral("2024-03-05T23:59:59");
    QTest::newRow("all, nothing checked")
        << 2 << QList<int>{} << true << day
        << QList<int>{EventCode::E1PortFailed, EventCode::ConnectionLost, EventCode::LoopState,
               EventCode::LoopState + 1, EventCode::CtsInactive, EventCode::LinkDown, EventCode::LinkUp};
    QTest::newRow("gateway, E1 and Trap")
        << 0 << QList<int>{4, 0} << false << day << QList<int>{EventCode::E1PortFailed, EventCode::LinkDown};
    QTest::newRow("xel, Loop and CTS")
        << 1 << QList<int>{0, 8} << false << day
        << QList<int>{EventCode::LoopState, EventCode::LoopState + 1, EventCode::CtsInactive};
    QTest::newRow("xel, Trap") << 1 << QList<int>{6} << false << day << QList<int>{EventCode::LinkUp};
    QTest::newRow("all, Connect") << 2 << QList<int>{3} << true << day
                                  << QList<int>{EventCode::ConnectionLost};
    QTest::newRow("end second is inclusive")
        << 2 << QList<int>{} << true << QStringLiteral("2024-03-05T12:00:00")
        << QList<int>{EventCode::E1PortFailed, EventCode::ConnectionLost};
    QTest::newRow("start after end") << 2 << QList<int>{} << true << QStringLiteral("2024-03-04T00:00:00") << QList<int>{};
}

void TestEventStore::historyQueryByFilterGroups()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, rows);
    QFETCH(bool, allDevices);
    QFETCH(QString, to);
    QFETCH(QList<int>, expectedTypes);
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    // Device 1 a gateway, device 2 a XEL-08; one event outside the day.
    struct E { int id; const char *date; int type; };
    using namespace EventCode;
    const E events[] = {{1, "2024-03-05T00:00:00", E1PortFailed}, {1, "2024-03-05T12:00:00", ConnectionLost},
        {1, "2024-03-05T13:00:00", LinkDown}, {2, "2024-03-05T13:00:00", LoopState},
        {2, "2024-03-05T14:00:00", LoopState + 1}, {2, "2024-03-05T15:00:00", CtsInactive},
        {2, "2024-03-05T16:00:00", LinkUp}, {1, "2024-03-06T00:00:00", E1PortFailed},
        {1, "2024-03-04T23:59:59", ConnectionLost}};
    for (const E &e : events)
        store.post(eventInsertStatement(e.id, QLatin1String(e.date), e.type, EventTable::NoChannel));
    const int device = kind == 0 ? 1 : 2;
    const QDateTime from = QDateTime::fromString(QStringLiteral("2024-03-05T00:00:00"), Qt::ISODate);
    const SqlStatement q = HistoryQuery::build(from, QDateTime::fromString(to, Qt::ISODate), kind, rows, device, allDevices);
    QVERIFY(!q.text.contains(QStringLiteral("2024")));
    const SqlResult r = store.exec(q);
    QVERIFY2(r.ok, qPrintable(r.error));
    QList<int> types;
    for (const QSqlRecord &rec : r.rows)
        types << rec.value(QStringLiteral("type")).toInt();
    std::sort(types.begin(), types.end());
    QCOMPARE(types, expectedTypes);
}

void TestEventStore::cleanupCutoffIsInclusive()
{
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    for (const char *d : {"2024-01-31T23:59:58", "2024-01-31T23:59:59", "2024-02-01T00:00:00"})
        store.post(
            eventInsertStatement(1, QLatin1String(d), EventCode::ConnectionLost, EventTable::NoChannel));
    const SqlResult del = store.exec(StoreMaintenance::cleanupStatement(
        QDateTime::fromString(QStringLiteral("2024-01-31T23:59:59"), Qt::ISODate)));
    QVERIFY(del.ok);
    QCOMPARE(del.rowsAffected, 2);
    const SqlResult left = store.exec(SqlStatement{QStringLiteral("SELECT date FROM logdata"), {}});
    QCOMPARE(left.rows.size(), 1);
    QCOMPARE(left.rows.first().value(0).toString(), QStringLiteral("2024-02-01T00:00:00"));
}

void TestEventStore::cleanupInChunksDeletesEverythingUpToTheCutoff()
{
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    for (int i = 0; i < 10000; ++i) // several chunks' worth, old and new events mixed
        store.post(eventInsertStatement(i % 7,
            i % 3 ? QStringLiteral("2024-01-10T00:00:00") : QStringLiteral("2024-03-01T00:00:00"),
            EventCode::ConnectionLost, i));
    QSignalSpy failures(&store, &EventStore::failed);
    store.deleteEventsBefore(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), QStringLiteral("failed"));
    // Work queued meanwhile is served between the chunks.
    QVERIFY(store.exec(StoreRows::insertNode(NodeRow{1, QStringLiteral("n"), 0, {}, 0, {}, 0, true})).ok);
    QString left;
    for (int attempt = 0; attempt < 100 && left != QLatin1String("0|3334"); ++attempt) {
        QTest::qWait(20);
        const SqlResult r = store.exec(SqlStatement{QStringLiteral("SELECT (SELECT count(*) FROM logdata WHERE date < '2024-02'),"
                                                                   " (SELECT count(*) FROM logdata WHERE date > '2024-02')"), {}});
        left = r.rows.value(0).value(0).toString() + QLatin1Char('|') + r.rows.value(0).value(1).toString();
    }
    QCOMPARE(left, QStringLiteral("0|3334"));
    QCOMPARE(failures.size(), 0);
}

void TestEventStore::cleanupStatementParsing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("cutoff");
    QTest::newRow("dialog form") << QStringLiteral("DELETE FROM logdata where date <= '2024-05-01T00:00:00' ")
                                 << true << QStringLiteral("2024-05-01T00:00:00");
    QTest::newRow("without trailing blank") << QStringLiteral("DELETE FROM logdata where date <= '2023-12-31T23:59:59'")
                                            << true << QStringLiteral("2023-12-31T23:59:59");
    QTest::newRow("other table") << QStringLiteral("DELETE FROM initdata where date <= '2024-05-01T00:00:00' ")
                                 << false << QString();
    QTest::newRow("injected") << QStringLiteral("DELETE FROM logdata where date <= '2024-05-01T00:00:00' OR 1=1 ")
                              << false << QString();
    QTest::newRow("impossible date") << QStringLiteral("DELETE FROM logdata where date <= '2024-13-45T00:00:00' ")
                                     << false << QString();
}

void TestEventStore::cleanupStatementParsing()
{
    QFETCH(QString, statement);
    QFETCH(bool, accepted);
    QFETCH(QString, cutoff);
    QDateTime t;
    QCOMPARE(StoreMaintenance::parseCleanupStatement(statement, &t), accepted);
    if (accepted)
        QCOMPARE(t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), cutoff);
}

void TestEventStore::backupFileNames_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("description");
    QTest::newRow("morning") << QDateTime(QDate(2021, 3, 5), QTime(9, 7, 5))
                             << QStringLiteral("C:/bk/database_05_03_21__9_07_05.db3")
                             << QStringLiteral("C:/bk/database_descr_05_03_21__9_07_05.txt");
    QTest::newRow("two-digit hour") << QDateTime(QDate(2021, 3, 5), QTime(10, 7, 5))
                                    << QStringLiteral("C:/bk/database_05_03_21__10_07_05.db3")
                                    << QStringLiteral("C:/bk/database_descr_05_03_21__10_07_05.txt");
    QTest::newRow("midnight") << QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0))
                              << QStringLiteral("C:/bk/database_31_12_99__0_00_00.db3")
                              << QStringLiteral("C:/bk/database_descr_31_12_99__0_00_00.txt");
}

void TestEventStore::backupFileNames()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, copy);
    QFETCH(QString, description);
    QCOMPARE(StoreMaintenance::backupFileName(QStringLiteral("C:/bk"), time), copy);
    QCOMPARE(StoreMaintenance::descriptionFileName(QStringLiteral("C:/bk"), time), description);
}

// A copy made beside the storing (its own connection, on the calling thread
// here) is whole and consistent, has an identity of its own, is the owner's
// only and never replaces a file; nothing of it is left beside it.
void TestEventStore::backupWhileWritingIsConsistent()
{
    QTemporaryDir dir;
    EventStore store;
    QCOMPARE(store.open(path(dir)).status, EventStore::Created);
    QAtomicInt stopFlag;
    QThread *producer = QThread::create([&] {
        for (int i = 0; i < 200000 && !stopFlag.loadRelaxed(); ++i)
            store.post(eventInsertStatement(
                i % 50, QStringLiteral("2024-01-01T00:00:00"), i % EventCode::Count, EventTable::NoChannel));
    });
    producer->start();
    // The copy holds what was committed when it began: some events are.
    QVERIFY(QTest::qWaitFor(
        [this, &dir] { return sqliteShell(path(dir), QStringLiteral("SELECT count(*) FROM logdata;")).toInt() > 0; }, 30000));
    const QString target = dir.filePath(QStringLiteral("copy.db3"));
    QString error;
    const bool ok = StoreCopy::copy(path(dir), target, 5000, &error);
    stopFlag.storeRelaxed(1);
    QVERIFY(producer->wait(30000));
    delete producer;
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(sqliteShell(target, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QVERIFY(sqliteShell(target, QStringLiteral("SELECT count(*) FROM logdata;")).toInt() > 0);
    QCOMPARE(unixMode(target), 0600);
    const quint32 own = EngineFormat::fileHeader(target).identity;
    QVERIFY(own != 0 && own != EngineFormat::fileHeader(path(dir)).identity);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("copy.db3*")}, QDir::Files), QStringList{QStringLiteral("copy.db3")});
    // A copy never overwrites: the same name again fails and the first copy stays.
    const qint64 size = QFileInfo(target).size();
    QVERIFY(!StoreCopy::copy(path(dir), target, 5000, &error));
    QCOMPARE(QFileInfo(target).size(), size);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("copy.db3*")}, QDir::Files), QStringList{QStringLiteral("copy.db3")});
    // The store goes on writing after a copy.
    QVERIFY(store.exec(StoreRows::insertNode(NodeRow{1, QStringLiteral("n"), 0, {}, 0, {}, 0, true})).ok);
}

void TestEventStore::eventsReachTheFileWithoutCommitCall()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    postEvents(store, 100);
    // Another process sees them once the queue has run empty (bounded wait).
    QString seen;
    for (int attempt = 0; attempt < 50 && seen != QLatin1String("100"); ++attempt) {
        QTest::qWait(100);
        seen = sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;"));
    }
    QCOMPARE(seen, QStringLiteral("100"));
}

void TestEventStore::stopExecutesWhatIsQueued()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        postEvents(store, 5000);
        store.stop();
        QVERIFY(!store.isRunning());
        store.stop(); // twice is harmless
    }
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), max(channel) FROM logdata;")), QStringLiteral("5000|4999"));
}

// Events queued one by one are written in groups: every row keeps its place and
// its values, across groups of every size, bursts, jobs and a date per row.
void TestEventStore::queuedEventsKeepTheirOrderAndValues()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    QStringList expected;
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        int n = 0;
        const auto postOne = [&](const QString &date) {
            store.post(eventInsertStatement(n % 7, date, n % EventCode::Count, n));
            expected << QStringLiteral("%1|%2|%3|%4").arg(n % 7).arg(date).arg(n % 89).arg(n);
            ++n;
        };
        const QString shared = QStringLiteral("2024-01-01T00:00:00");
        for (int i = 0; i < 45; ++i) // a new text for every row
            postOne(QStringLiteral("2024-02-%1T10:00:%2").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < 40; ++i)
            postOne(i % 3 ? shared : QStringLiteral("2024-03-01T00:00:0%1").arg(i % 10));
        QList<EventRow> burst;
        for (int i = 0; i < 11; ++i, ++n) {
            burst.append(EventRow{n % 7, shared, n % EventCode::Count, n});
            expected << QStringLiteral("%1|%2|%3|%4").arg(n % 7).arg(shared).arg(n % 89).arg(n);
        }
        store.postEvents(burst);
        for (int i = 0; i < 9; ++i)
            postOne(shared);
        store.runLater([](QSqlDatabase &) {});
        for (int i = 0; i < 33; ++i)
            postOne(shared);
        store.stop();
    }
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT id, date, type, channel FROM logdata ORDER BY number;")),
             expected.join(QLatin1Char('\n')));
}

// The largest size of the write-ahead log while 1500 commits of 40 events each
// are made (a commit follows every job), with the given limit.
static qint64 largestWalUnderLoad(const QString &file, qint64 limit)
{
    EventStore store;
    store.setWalLimitBytes(limit);
    if (store.open(file).status != EventStore::Created)
        return -1;
    qint64 largest = 0;
    for (int round = 0; round < 1500; ++round) {
        for (int i = 0; i < 40; ++i)
            store.post(eventInsertStatement(
                round % 50, QStringLiteral("2024-01-01T00:00:00"), i % EventCode::Count, round * 40 + i));
        if (!store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok)
            return -1;
        largest = qMax(largest, QFileInfo(file + QStringLiteral("-wal")).size());
    }
    store.stop();
    return largest;
}

// Sustained load: without a limit the log outgrows the database; with one it
// is truncated whenever it passes the limit and stays small.
void TestEventStore::walStaysSmallUnderSustainedLoad()
{
    QTemporaryDir dir;
    const qint64 limit = 1024 * 1024;
    const qint64 unlimited = largestWalUnderLoad(dir.filePath(QStringLiteral("unlimited.db3")), 0);
    QVERIFY2(unlimited > 4 * limit, qPrintable(QString::number(unlimited)));
    const QString file = path(dir);
    const qint64 limited = largestWalUnderLoad(file, limit);
    QVERIFY2(limited > 0 && limited <= 2 * limit, qPrintable(QString::number(limited)));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;")), QStringLiteral("60000"));
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

void TestEventStore::walNeverPassesItsLimit_data()
{
    QTest::addColumn<int>("devices");  // events spread over that many ids
    QTest::addColumn<int>("steady");   // events between two commits
    QTest::addColumn<int>("burst");    // then bursts of that many events at once
    QTest::newRow("one device") << 1 << 200 << 0;
    QTest::newRow("events of 500 devices") << 500 << 200 << 0;
    QTest::newRow("bursts ten times the steady load") << 500 << 200 << 2000;
    QTest::newRow("a burst larger than the limit") << 500 << 200 << 10000;
}

// The write-ahead log is never larger than its limit right after a commit,
// where a kill would leave it: not when the load is steady, where the commit
// that would pass the limit comes after a truncation, nor when a burst far
// larger than the commits before it comes at once.
void TestEventStore::walNeverPassesItsLimit()
{
    QFETCH(int, devices);
    QFETCH(int, steady);
    QFETCH(int, burst);
    constexpr qint64 limit = 512 * 1024;
    QTemporaryDir dir;
    const QString file = path(dir);
    EventStore store;
    store.setWalLimitBytes(limit);
    QCOMPARE(store.open(file).status, EventStore::Created);
    int posted = 0;
    const auto post = [&](int count) {
        QList<EventRow> rows;
        for (int i = 0; i < count; ++i, ++posted)
            rows.append(EventRow{posted % devices, QStringLiteral("2024-01-01T00:%1:00").arg(posted / 5000 % 60, 2, 10, QLatin1Char('0')),
                                 EventCode::ConnectionLost, posted});
        store.postEvents(rows);
    };
    for (int round = 0; round < 60; ++round) {
        post(steady);
        QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok); // a commit after every round
    }
    for (int round = 0; burst > 0 && round < 3; ++round) {
        post(burst);
        QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    }
    QVERIFY2(store.thread()->largestWalBytes() > limit / 2, qPrintable(QString::number(store.thread()->largestWalBytes())));
    QVERIFY2(store.thread()->largestWalBytes() <= limit, qPrintable(QString::number(store.thread()->largestWalBytes())));
    QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() <= limit);
    store.stop();
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), count(DISTINCT channel) FROM logdata;")),
             QStringLiteral("%1|%1").arg(posted));
}

// Rows committed so far, as another connection sees them (-1 on an error).
static int committedRows(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && q.next() ? q.value(0).toInt() : -1;
}

// Waits at most `limitMs` until `done()`; the milliseconds it took (-1: never).
template <typename Done>
static qint64 msUntil(Done done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return -1;
        QThread::msleep(5);
    }
    return clock.elapsed();
}

void TestEventStore::commitsStayPromptWhileAReaderHoldsTheLog_data()
{
    QTest::addColumn<int>("burst");
    QTest::newRow("a burst") << 5000;
    QTest::newRow("ten times the burst") << 50000;
}

// Another program reads the file and keeps its snapshot (a report, a poller that
// counts the rows): the write-ahead log, past its limit, cannot be truncated
// meanwhile. Rows that come after a commit are still committed while the
// reader holds its snapshot: the truncation does not wait for the reader to
// go. Once the reader has gone, a later commit truncates the log.
void TestEventStore::commitsStayPromptWhileAReaderHoldsTheLog()
{
    QFETCH(int, burst);
    // Above what the new file's tables leave in the log.
    constexpr qint64 walLimit = 256 * 1024;
    QTemporaryDir dir;
    const QString file = path(dir);
    const QString wal = file + QStringLiteral("-wal");
    EventStore store;
    store.setWalLimitBytes(walLimit);
    // A statement that waited for the reader would wait for far longer than
    // the test waits for the rows: the reader goes only once they are seen.
    store.setBusyTimeoutMs(10 * 60 * 1000);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok); // the tables are committed
    QVERIFY(QFileInfo(wal).size() <= walLimit);
    const QString readerName = QStringLiteral("reader-%1").arg(burst);
    const QString watcherName = QStringLiteral("watcher-%1").arg(burst);
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        QSqlDatabase watcher = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), watcherName);
        reader.setDatabaseName(file);
        watcher.setDatabaseName(file);
        QVERIFY(reader.open() && watcher.open());
        QSqlQuery snapshot(reader);
        QVERIFY(snapshot.exec(QStringLiteral("BEGIN;")));
        QVERIFY(snapshot.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && snapshot.next());
        // Also when a check fails: the store's thread may wait for the reader.
        auto releaseReader = qScopeGuard([&] {
            snapshot.finish();
            QSqlQuery(reader).exec(QStringLiteral("ROLLBACK;"));
        });

        postEvents(store, burst);
        QVERIFY2(msUntil([&] { return committedRows(watcher) == burst; }, 60000) >= 0,
                 qPrintable(QString::number(committedRows(watcher))));
        QVERIFY2(QFileInfo(wal).size() > walLimit, qPrintable(QString::number(QFileInfo(wal).size())));

        // The last rows of the burst, after the commit that passed the limit:
        // seen by a third connection while the reader still holds its snapshot.
        store.post(
            eventInsertStatement(1, QStringLiteral("2024-01-01T00:00:01"), EventCode::ConnectionLost, burst));
        QVERIFY2(msUntil([&] { return committedRows(watcher) == burst + 1; }, 60000) >= 0,
                 qPrintable(QStringLiteral("the last row was not committed while the reader held the log (%1 rows)")
                                .arg(committedRows(watcher))));
        QCOMPARE(snapshot.value(0).toInt(), 0); // the reader kept its snapshot all along
    }
    QSqlDatabase::removeDatabase(readerName);
    {
        QSqlDatabase watcher = QSqlDatabase::database(watcherName);
        postEvents(store, 10);
        QVERIFY2(msUntil([&] { return committedRows(watcher) == burst + 11; }, 30000) >= 0,
                 qPrintable(QString::number(committedRows(watcher))));
    }
    // The watcher counting rows is a reader too: a commit it overlapped kept the
    // log. With no reader left, the next commit truncates it.
    QSqlDatabase::removeDatabase(watcherName);
    postEvents(store, 1);
    QVERIFY2(msUntil([&] { return QFileInfo(wal).size() <= walLimit; }, 30000) >= 0,
             qPrintable(QString::number(QFileInfo(wal).size())));
    store.stop();
}

void TestEventStore::theFirstCommitAfterTheCheckTruncatesTheLog_data()
{
    QTest::addColumn<qint64>("walLimit");
    QTest::addColumn<int>("eventsPerCommit");
    QTest::addColumn<bool>("eventsAfter"); // events come after the check, or none
    QTest::newRow("the station's limit, no event after") << insertDatabaseThread::defaultWalLimitBytes << 100 << false;
    QTest::newRow("the station's limit, events after") << insertDatabaseThread::defaultWalLimitBytes << 100 << true;
    QTest::newRow("the station's limit, bursts, no event after") << insertDatabaseThread::defaultWalLimitBytes << 2000 << false;
    QTest::newRow("a small limit, no event after") << qint64(256 * 1024) << 100 << false;
}

// The full check reads the whole file in one read transaction on a read-only
// connection of its own: the log grows past its limit meanwhile. Once the check
// has ended, the log is truncated by the next commit of events, and without
// events by the store's own next turn.
void TestEventStore::theFirstCommitAfterTheCheckTruncatesTheLog()
{
    QFETCH(qint64, walLimit);
    QFETCH(int, eventsPerCommit);
    QFETCH(bool, eventsAfter);
    QTemporaryDir dir;
    const QString file = path(dir);
    const QString wal = file + QStringLiteral("-wal");
    EventStore store;
    store.setWalLimitBytes(walLimit);
    store.setRetryIntervalMs(20);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok);
    const QString checkName = QStringLiteral("the-check");
    int posted = 0;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkName);
        check.setDatabaseName(file);
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        QVERIFY(check.open());
        QSqlQuery reading(check);
        QVERIFY(reading.exec(QStringLiteral("BEGIN;")));
        QVERIFY(reading.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && reading.next());
        for (int round = 0; round < 5000 && QFileInfo(wal).size() <= walLimit + walLimit / 2; ++round) {
            postEvents(store, eventsPerCommit);
            posted += eventsPerCommit;
            QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok); // committed
        }
        QVERIFY2(QFileInfo(wal).size() > walLimit, qPrintable(QString::number(QFileInfo(wal).size())));
        // The commit the store makes after each job is made before the check
        // ends (when the machine is not so loaded that it comes later: then
        // it is the first commit after the check, which the row tests too).
        QTest::qWait(100);
        reading.finish();
        QVERIFY(reading.exec(QStringLiteral("ROLLBACK;")));
        reading.finish();
        check.close();
    }
    QSqlDatabase::removeDatabase(checkName);
    if (eventsAfter) {
        // The first commit after the check: the log holds that commit at most.
        postEvents(store, 1);
        ++posted;
        QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok);
        QVERIFY2(QFileInfo(wal).size() < walLimit / 8, qPrintable(QString::number(QFileInfo(wal).size())));
    } else {
        QTRY_COMPARE(QFileInfo(wal).size(), qint64(0));
    }
    store.stop();
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;")), QString::number(posted));
}

// A reader keeps the log when a commit brings it to its bound (a small one
// here): the truncation is tried again a retry interval after each try, and
// not at every turn of the thread. Once the reader has gone, the store's own
// next turn empties the log, with no event to commit.
void TestEventStore::aLogHeldAtItsBoundIsEmptiedOnceTheReaderGoes()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    const QString wal = file + QStringLiteral("-wal");
    {
        EventStore made;
        QCOMPARE(made.open(file).status, EventStore::Created);
        made.stop();
    }
    StationFiles left;
    QVERIFY(killedRunFiles(file, 2, &left, QString(), 5));
    QVERIFY(!left.log.isEmpty());
    QVERIFY(writeStationFiles(file, left));
    EventStore store;
    store.setRetryIntervalMs(20);
    store.setWalLimitBytes(16 * 1024);
    QCOMPARE(store.open(file).status, EventStore::Opened);
    // A reader from before the commit that brings the log to its bound.
    const QString readerName = QStringLiteral("the-reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        reader.setDatabaseName(file);
        reader.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        QVERIFY(reader.open());
        QSqlQuery reading(reader);
        QVERIFY(reading.exec(QStringLiteral("BEGIN;")));
        QVERIFY(reading.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && reading.next());
        postEvents(store, 10);
        QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok); // committed
        // Turns of the store while the reader holds the log: each, a retry
        // interval after the one before, tries the truncation again; none
        // comes without one (the store turned at full speed here once).
        const insertDatabaseThread *thread = store.thread();
        const qint64 turns = thread->idleTurns();
        const qint64 tries = thread->walTruncations();
        QTRY_VERIFY_WITH_TIMEOUT(thread->walTruncations() >= tries + 10 || thread->idleTurns() >= turns + 1000, 30000);
        const qint64 turned = thread->idleTurns() - turns;
        const qint64 tried = thread->walTruncations() - tries;
        QVERIFY2(turned <= 2 * tried + 5, qPrintable(QStringLiteral("%1 idle turns, %2 truncations").arg(turned).arg(tried)));
        QVERIFY(QFileInfo(wal).size() > 0);
        reading.finish();
        QVERIFY(reading.exec(QStringLiteral("ROLLBACK;")));
        reading.finish();
        reader.close();
        QTRY_COMPARE(QFileInfo(wal).size(), qint64(0));
        store.stop();
    }
    QSqlDatabase::removeDatabase(readerName);
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;")), QStringLiteral("20"));
}

void TestEventStore::pageCacheKeepsItsBoundBetweenTransactions_data()
{
    QTest::addColumn<int>("keptKiB");
    QTest::addColumn<int>("rowsPerRound");
    QTest::newRow("1 MB kept") << 1024 << 5000;
    QTest::newRow("1 MB kept, ten times the rows") << 1024 << 50000;
    // The load below fills far more than the bound when nothing is given back.
    QTest::newRow("no bound of its own") << 0 << 5000;
}

// Events of many devices land all over the file's indexes: the page cache
// fills with the pages of a growing file. After each commit it keeps at most
// its bound, and every row is stored.
void TestEventStore::pageCacheKeepsItsBoundBetweenTransactions()
{
    QFETCH(int, keptKiB);
    QFETCH(int, rowsPerRound);
    constexpr int devices = 5000;
    constexpr int rounds = 8;
    QTemporaryDir dir;
    const QString file = path(dir);
    EventStore store;
    store.setPageCacheKeptKiB(keptKiB);
    QCOMPARE(store.open(file).status, EventStore::Created);
    int highest = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString date = QStringLiteral("2024-01-01T00:%1:00").arg(round, 2, 10, QLatin1Char('0'));
        QList<EventRow> rows;
        rows.reserve(rowsPerRound);
        for (int i = 0; i < rowsPerRound; ++i)
            rows.append(EventRow{1 + (i * 7919) % devices, date, EventCode::ColdStart, i});
        store.postEvents(rows);
        const int used = pageCacheBytes(store);
        QVERIFY(used >= 0);
        highest = qMax(highest, used);
        if (keptKiB > 0)
            QVERIFY2(used <= keptKiB * 1024,
                     qPrintable(QStringLiteral("round %1: %2 KiB in the page cache").arg(round).arg(used / 1024)));
    }
    if (keptKiB == 0)
        QVERIFY2(highest > 4 * 1024 * 1024, qPrintable(QString::number(highest)));
    store.stop();
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), count(DISTINCT id) FROM logdata;")),
             QStringLiteral("%1|%2").arg(rounds * rowsPerRound).arg(devices));
}

// Another station's file of version 3: nothing in it changes, not even the
// journal mode or its indexes; the events still go in.
void TestEventStore::anotherVersionIsUsedAsItIs()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    QVERIFY(sqliteScript(file, QStringLiteral(
        "CREATE TABLE initdata(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, type INTEGER, ipaddr TEXT, parent INTEGER, "
        "descrpt TEXT, macID INTEGER, stopComm INTEGER);"
        "CREATE TABLE logdata(number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,date DATETIME,type INTEGER,channel INTEGER);"
        "CREATE TABLE version (version INTEGER);INSERT INTO version VALUES(3);"
        "INSERT INTO initdata VALUES(0,'Objects',0,'',0,'',0,1);")));
    const QString schema = sqliteShell(file, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name;"));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    postEvents(store, 3);
    QVERIFY(store.commit());
    store.stop();
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name;")), schema);
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;")), QStringLiteral("3"));
}

void TestEventStore::aRowThatCannotBeReadFailsTheStatement_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<SqlStatement>("statement");
    QTest::addColumn<int>("rows"); // of the whole table
    QTest::newRow("node rows (the start-up load)") << QStringLiteral("initdata") << StoreRows::selectNodes() << 1500;
    QTest::newRow("events (the history)")
        << QStringLiteral("logdata")
        << HistoryQuery::build(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 59)),
                               HistoryQuery::AllKind, {}, 0, true)
        << 20000;
    QTest::newRow("XEL-08 settings (a row before the damaged page)") << QStringLiteral("xeldata") << StoreRows::selectXel(1000) << 1;
}

// A page of rows overwritten while the station runs: the rows before it are
// read, then the engine says the file is damaged. The statement fails with
// the engine's words and gives no rows, so that no caller takes part of a
// table for all of it; the store itself goes on.
void TestEventStore::aRowThatCannotBeReadFailsTheStatement()
{
    QFETCH(QString, table);
    QFETCH(SqlStatement, statement);
    QFETCH(int, rows);
    QTemporaryDir dir;
    StoredPages pages;
    const QString file = damageCopy(dir, table, &pages);
    QVERIFY2(!file.isEmpty(), qPrintable(table));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);

    QVERIFY(overwritePage(file, pages.children.at(pages.children.size() / 2), pages.pageSize));
    const SqlResult r = store.exec(statement);
    QVERIFY2(!r.ok, qPrintable(QStringLiteral("%1 of %2 rows read, no error").arg(r.rows.size()).arg(rows)));
    QVERIFY2(r.error.contains(QStringLiteral("malformed")), qPrintable(r.error));
    QCOMPARE(r.rows.size(), 0);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT version FROM version"), {}}).ok);
    store.stop();
}

void TestEventStore::damagedFilesAreRefused_data()
{
    damagedPageColumns();
    QTest::newRow("a page of node rows") << QStringLiteral("initdata") << false << '\x5a';
    QTest::newRow("a page of node rows, zeroed") << QStringLiteral("initdata") << false << '\0';
    QTest::newRow("the inner page of the node rows") << QStringLiteral("initdata") << true << '\x5a';
    QTest::newRow("a page of XEL-08 settings") << QStringLiteral("xeldata") << false << '\xff';
}

// A file whose node tables have a damaged page is found at the start, whatever
// the page holds: refused as the other files the station cannot use, and left
// byte for byte as it was, with no journal beside it.
void TestEventStore::damagedFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, inner);
    QFETCH(char, fill);
    QTemporaryDir dir;
    const QString file = damagedPageCopy(dir, name, inner, fill);
    QVERIFY2(!file.isEmpty(), qPrintable(name));
    const QByteArray before = fileBytes(file);

    EventStore store;
    const EventStore::OpenResult r = store.open(file);
    QCOMPARE(r.status, EventStore::Unusable);
    QVERIFY2(r.error.contains(QStringLiteral("is damaged")), qPrintable(r.error));
    store.stop();
    QVERIFY(fileBytes(file) == before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("database.db3")});
}

void TestEventStore::damagedEventsAreLeftToTheFullCheck_data()
{
    damagedPageColumns();
    QTest::newRow("a page of events") << QStringLiteral("logdata") << false << '\x5a';
    QTest::newRow("a page of events, zeroed") << QStringLiteral("logdata") << false << '\0';
    QTest::newRow("the inner page of the events") << QStringLiteral("logdata") << true << '\x5a';
    QTest::newRow("an inner page of an index") << QStringLiteral("logdata_date") << true << '\x5a';
}

// The history's pages are not read at the start, whose time would grow with
// it: the file opens, and the full check finds the damage.
void TestEventStore::damagedEventsAreLeftToTheFullCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, inner);
    QFETCH(char, fill);
    QTemporaryDir dir;
    const QString file = damagedPageCopy(dir, name, inner, fill);
    QVERIFY2(!file.isEmpty(), qPrintable(name));

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const StoreCheck::Result r = StoreCheck::check(file, QStringLiteral("tst-check"), 1000);
    QCOMPARE(r.outcome, StoreCheck::Result::Damaged);
    store.stop();
}

// The damage is known (the full check found it) while the database thread is
// busy with other work and has not taken the news yet: from that moment on no
// checkpoint copies the log into the file, not the checkpoint thread's either.
void TestEventStore::noCheckpointOnceTheDamageIsKnown()
{
    QTemporaryDir dir;
    const QString file = path(dir);
    QSemaphore held;
    QSemaphore release;
    EventStore store;
    store.setCheckpointIntervalMs(20);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1;"), {}}).ok); // the tables are committed
    auto releaseThread = qScopeGuard([&release] { release.release(); });
    const QString readerName = QStringLiteral("damage-reader");
    {
        // A reader of another program keeps the events below in the log, out
        // of the file, until it goes.
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        reader.setDatabaseName(file);
        QVERIFY(reader.open());
        QSqlQuery snapshot(reader);
        QVERIFY(snapshot.exec(QStringLiteral("BEGIN;")));
        QVERIFY(snapshot.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && snapshot.next());
        postEvents(store, 500);
        QVERIFY(store.commit());

        // The database thread is busy meanwhile: it takes no news.
        store.runLater([&held, &release](QSqlDatabase &) {
            held.release();
            release.acquire();
        });
        QVERIFY(held.tryAcquire(1, 30000));
        store.fileDamaged(QStringLiteral("row 274 missing from index logdata_date"), store.fileGeneration());
        QVERIFY(store.thread()->checkpointsStopped());
        snapshot.finish();
        QVERIFY(QSqlQuery(reader).exec(QStringLiteral("ROLLBACK;")));
    }
    QSqlDatabase::removeDatabase(readerName);
    const QByteArray before = fileBytes(file);
    QVERIFY(!fileBytes(file + QStringLiteral("-wal")).isEmpty());
    QTest::qWait(400); // twenty turns of the checkpoint thread
    QVERIFY(fileBytes(file) == before);
    releaseThread.dismiss();
    release.release();
    store.stop();
    // Put aside as it was, and a new file in its place.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("database_damaged_*.db3")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(fileBytes(dir.filePath(aside.first())) == before);
}

QTEST_GUILESS_MAIN(TestEventStore)
#include "tst_eventstore.moc"
