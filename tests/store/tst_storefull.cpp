// The station database on a disk that runs full and on read-only mounts: no
// event is lost while the disk is full, the failure and the recovery are
// signalled once each, and a file the station could not write is refused at
// the start. Needs the right to mount (root); skipped otherwise.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QTest>

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "mount.h"
#include "core/eventcodes.h"
#include "fileguard/damagedfileswitch.h"
#include "store/eventstore.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"
#include "storetestutil.h"
#include "folderstate.h"

namespace {

// Events with channels first .. first + count - 1: one insert each, or as the
// event sink sends a burst (statements of several rows).
void postEvents(EventStore &store, int first, int count, bool burst = false)
{
    QList<EventRow> rows;
    for (int i = first; i < first + count; ++i) {
        if (burst)
            rows.append(
                EventRow{i % 40, QStringLiteral("2024-05-01T12:00:00"), EventCode::ConnectionLost, i});
        else
            store.post(eventInsertStatement(
                i % 40, QStringLiteral("2024-05-01T12:00:00"), EventCode::ConnectionLost, i));
    }
    if (burst)
        store.postEvents(rows);
}

// The bytes the process holds from the allocator, in every thread's arena.
qint64 heapInUse()
{
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#else
    return -1;
#endif
}

} // namespace

class TestStoreFull : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fullDiskKeepsEveryEvent();
    void theBoundIsReportedOnce();
    void theBoundIsHeldEventByEvent_data();
    void theBoundIsHeldEventByEvent();
    void aDiskThatFlapsIsOneIncident();
    void theCountToldIsOfTheEventsThatWaited_data();
    void theCountToldIsOfTheEventsThatWaited();
    void keptEventsAreWrittenAsTheyCame();
    void keptEventsTakeLittleMemory();
    void readOnlyPlacesAreRefused_data();
    void readOnlyPlacesAreRefused();
    void aDamagedFileWaitsForRoomForANewOne_data();
    void aDamagedFileWaitsForRoomForANewOne();
    void aFullDiskAtTheStartMakesNothing_data();
    void aFullDiskAtTheStartMakesNothing();
};

void TestStoreFull::initTestCase()
{
    // The settings store of these tests (where a mark of damage goes that a
    // full or read-only folder cannot take), not the user's.
    static QTemporaryDir settings;
    QVERIFY(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QTemporaryDir dir;
    Mount probe;
    if (!probe.tmpfs(dir.path(), QStringLiteral("64k")))
        QSKIP("a tmpfs cannot be mounted here (needs root)");
}

// The disk runs full while events come in: they wait, the operator is told
// once; when space comes back every one of them is written, in order, and the
// recovery is told once.
void TestStoreFull::fullDiskKeepsEveryEvent()
{
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("2m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    store.setRetryIntervalMs(200);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    postEvents(store, 0, 500);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));

    // Each round is given time to be committed before the next, so that no more
    // events wait than the filler's room takes back when it goes.
    int posted = 500;
    for (int round = 0; round < 40 && failed.isEmpty(); ++round) {
        postEvents(store, posted, 500, round % 2 == 1);
        posted += 500;
        for (int wait = 0; wait < 75 && failed.isEmpty(); ++wait)
            QTest::qWait(20);
    }
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().at(0).toString().isEmpty());
    // More events while the disk is full: kept as well, no second report.
    postEvents(store, posted, 3000);
    posted += 3000;
    postEvents(store, posted, 3333, true);
    posted += 3333;
    QTest::qWait(600);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(resumed.count(), 0);

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler"))));
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 15000);
    QVERIFY(resumed.first().at(0).toInt() > 0);
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), count(DISTINCT channel), min(channel), max(channel) FROM logdata;")),
             QStringLiteral("%1|%1|0|%2").arg(posted).arg(posted - 1));
    // Written in the order they came.
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata a JOIN logdata b ON b.number = a.number + 1 "
                                              "WHERE b.channel < a.channel;")),
             QStringLiteral("0"));
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// At the bound the store says so once, and what it kept is still written when
// the disk has room again; a quit before that says the events were not stored.
void TestStoreFull::theBoundIsReportedOnce()
{
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("1m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    store.setRetryIntervalMs(200);
    store.setRetryLimit(2000);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy limit(&store, &EventStore::storingLimitReached);
    QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));
    int posted = 0;
    for (int round = 0; round < 200 && limit.isEmpty(); ++round) {
        postEvents(store, posted, 500, round % 2 == 1);
        posted += 500;
        QTest::qWait(20);
    }
    // Told from the database thread: the failure before the bound.
    QTRY_COMPARE_WITH_TIMEOUT(limit.count(), 1, 15000);
    QCOMPARE(failed.count(), 1);
    // The bound counts events, also where a burst came as statements of many rows.
    QVERIFY2(limit.first().at(1).toInt() <= 2000 && limit.first().at(1).toInt() > 1500,
             qPrintable(QString::number(limit.first().at(1).toInt())));
    postEvents(store, posted, 1000);
    QTest::qWait(400);
    QCOMPARE(limit.count(), 1);
    QString error;
    QVERIFY(!store.finish(&error));
    QVERIFY2(error.contains(QStringLiteral("could not be stored")), qPrintable(error));
}

void TestStoreFull::theBoundIsHeldEventByEvent_data()
{
    QTest::addColumn<int>("beforeTold"); // events of one burst before the failure is known
    QTest::addColumn<int>("afterTold");  // events of one burst after it
    // 4,064 events are 127 statements of 32 rows; the bound of 4,010 lies
    // inside the 126th.
    QTest::newRow("bound crossed by the transaction that failed") << 4064 << 0;
    QTest::newRow("bound crossed while events are kept") << 4000 << 64;
}

// The bound counts events, not statements: it is reached exactly, also where it
// lies inside a statement of several rows (whose oldest rows are kept), and the
// next event is dropped and counted. What was kept is written, in order, once
// the disk has room.
void TestStoreFull::theBoundIsHeldEventByEvent()
{
    QFETCH(int, beforeTold);
    QFETCH(int, afterTold);
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("2m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    store.setRetryIntervalMs(200);
    store.setResumeQuietMs(200);
    store.setRetryLimit(4010);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy limit(&store, &EventStore::storingLimitReached);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));

    postEvents(store, 0, beforeTold, true);
    QTRY_COMPARE(failed.count(), 1);
    QTRY_COMPARE(store.keptEvents(), qint64(qMin(beforeTold, 4010)));
    postEvents(store, beforeTold, afterTold, true);
    QTRY_COMPARE(limit.count(), 1);
    QCOMPARE(limit.first().at(1).toInt(), 4010);
    QCOMPARE(store.keptEvents(), qint64(4010));
    postEvents(store, beforeTold + afterTold, 1); // one more: dropped
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    QCOMPARE(store.keptEvents(), qint64(4010));
    QCOMPARE(limit.count(), 1);

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler"))));
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 15000);
    QCOMPARE(resumed.first().at(0).toInt(), 4010);
    QCOMPARE(resumed.first().at(1).toInt(), 4064 + 1 - 4010);
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), count(DISTINCT channel), min(channel), max(channel) FROM logdata;")),
             QStringLiteral("4010|4010|0|4009"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata a JOIN logdata b ON b.number = a.number + 1 "
                                              "WHERE b.channel < a.channel;")),
             QStringLiteral("0"));
}

// A nearly full disk takes and refuses events by turns: storing stops and
// resumes several times within seconds. That is one incident, told once when
// it begins and once when storing has gone on quietly; nothing is lost.
void TestStoreFull::aDiskThatFlapsIsOneIncident()
{
    QTemporaryDir dir;
    Mount fs;
    // Room for the file of four turns' events beside a log at its bound (4 MB):
    // on a busier machine the checkpoints come later and the log grows more, and
    // a log that fills the disk leaves no room for the file to take its pages
    // even once the filler is gone.
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("8m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    store.setRetryIntervalMs(100);
    // Longer than any turn of the disk below takes, however busy the machine;
    // made short once the disk has stopped flapping.
    store.setResumeQuietMs(600000);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    int posted = 0;
    int stops = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));
        for (int round = 0; round < 200 && store.keptEvents() == 0; ++round) {
            postEvents(store, posted, 300, round % 2 == 1);
            posted += 300;
            QTest::qWait(20);
        }
        stops += store.keptEvents() > 0;
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler"))));
        QTRY_COMPARE_WITH_TIMEOUT(store.keptEvents(), qint64(0), 30000);
    }
    QCOMPARE(stops, 4);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(resumed.count(), 0);
    store.setResumeQuietMs(300);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok); // the thread's next turn
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 30000);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(resumed.first().at(1).toInt(), 0); // nothing dropped
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), count(DISTINCT channel) FROM logdata;")),
             QStringLiteral("%1|%1").arg(posted));
}

void TestStoreFull::theCountToldIsOfTheEventsThatWaited_data()
{
    QTest::addColumn<int>("posted");  // events while the disk is full for good
    QTest::addColumn<int>("waiting"); // those kept (the bound is 4,000)
    QTest::addColumn<bool>("atBound");
    QTest::newRow("below the bound") << 2500 << 2500 << false;
    QTest::newRow("exactly the bound") << 4000 << 4000 << true;
    QTest::newRow("past the bound") << 4700 << 4000 << true;
}

// The disk refuses a first batch and takes it when some room comes free, then
// runs full for good: that batch is stored like the events before it. The
// resume says how many of the events that then waited were written, exactly,
// and counts every one dropped at the bound.
void TestStoreFull::theCountToldIsOfTheEventsThatWaited()
{
    QFETCH(int, posted);
    QFETCH(int, waiting);
    QFETCH(bool, atBound);
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("2m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString filler = dir.filePath(QStringLiteral("filler"));
    EventStore store;
    store.setRetryIntervalMs(100);
    store.setResumeQuietMs(600000); // one incident, however long the disk takes to run full again
    store.setRetryLimit(4000);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy limit(&store, &EventStore::storingLimitReached);
    QSignalSpy resumed(&store, &EventStore::storingResumed);

    QVERIFY(fillFileSystem(filler));
    postEvents(store, 0, 600, true);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(store.keptEvents(), qint64(600));
    QVERIFY(QFile::remove(filler));
    QTRY_COMPARE(store.keptEvents(), qint64(0)); // the first batch is stored
    QVERIFY(fillFileSystem(filler));
    postEvents(store, 600, posted, true);
    QTRY_COMPARE(store.keptEvents(), qint64(waiting));
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    QTRY_COMPARE(limit.count(), atBound ? 1 : 0);
    QCOMPARE(resumed.count(), 0);

    store.setResumeQuietMs(300);
    QVERIFY(QFile::remove(filler));
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 30000);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(resumed.first().at(0).toInt(), waiting);
    QCOMPARE(resumed.first().at(1).toInt(), posted - waiting);
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), count(DISTINCT channel), max(channel) FROM logdata;")),
             QStringLiteral("%1|%1|%2").arg(600 + waiting).arg(600 + waiting - 1));
}

// Kept events are written with the values they came with, in their order, as
// they would have been stored at once: one row, the rows of a burst (dates
// shared by runs of rows), dates that are no plain text of a second, and an
// insert of another shape, which is kept whole in its place.
void TestStoreFull::keptEventsAreWrittenAsTheyCame()
{
    QList<EventRow> burst;
    for (int i = 0; i < 7000; ++i) {
        const QString date = QStringLiteral("2024-05-01T12:%1:%2")
                                 .arg(i / 600 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i / 10 % 60, 2, 10, QLatin1Char('0'));
        burst << EventRow{i % 3 == 0 ? qint64(5000000000) + i : i % 41, date, i % EventCode::Count,
                          i % 5 == 0 ? int(EventTable::NoChannel) : i};
    }
    burst << EventRow{7, QStringLiteral("2024-05-01T13:00:00 Київ"), EventCode::ConnectionLost, 1}
          << EventRow{7, QStringLiteral("2024-05-01T12:00:00 ") + QString(300, QLatin1Char('x')), 6, 2}
          << EventRow{8, QString(), 6, 3} << EventRow{9, QString(), 6, 4};
    const auto postAll = [&](EventStore &store) {
        store.postEvents(burst);
        store.post(eventInsertStatement(-3, QStringLiteral("2024-05-01T14:00:00"), 6, -1));
        store.post(SqlStatement{QStringLiteral("INSERT INTO logdata(id, date, type, channel) VALUES (?, ?, ?, ?), (?, ?, ?, ?);"),
                                {11, QStringLiteral("2024-05-01T15:00:00"), 6, 5, 12, QStringLiteral("2024-05-01T15:00:01"), 6, 6}});
        store.post(eventInsertStatement(13, QStringLiteral("2024-05-01T16:00:00"), 6, 7));
    };
    const QString rows = QStringLiteral("SELECT id, quote(date), type, channel FROM logdata ORDER BY number;");
    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("reference.db3"));
    {
        EventStore store;
        QCOMPARE(store.open(reference).status, EventStore::Created);
        postAll(store);
        QVERIFY(store.finish());
    }

    const QString point = dir.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(point));
    Mount fs;
    QVERIFY(fs.tmpfs(point, QStringLiteral("2m")));
    const QString file = point + QStringLiteral("/database.db3");
    EventStore store;
    store.setRetryIntervalMs(100);
    store.setResumeQuietMs(100);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    QVERIFY(fillFileSystem(point + QStringLiteral("/filler")));
    postAll(store);
    QTRY_COMPARE(store.keptEvents(), qint64(7004 + 4));
    QVERIFY(QFile::remove(point + QStringLiteral("/filler")));
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 15000);
    QCOMPARE(resumed.first().at(0).toInt(), 7004 + 4);
    QString error;
    QVERIFY2(store.finish(&error), qPrintable(error));
    const QString expected = sqliteShell(reference, rows);
    QCOMPARE(expected.count(QLatin1Char('\n')) + 1, 7004 + 4);
    QVERIFY(expected.contains(QStringLiteral("|''|")));
    QCOMPARE(sqliteShell(file, rows), expected);
}

// The events kept while the disk is full take a few dozen bytes each, not a
// list of values and a date text per event: a million of them must not hold
// hundreds of megabytes. They come as the event sink sends them, in bursts,
// ten events a second sharing their date. Once written back, they leave no
// more pages in the cache than the bound kept between transactions.
void TestStoreFull::keptEventsTakeLittleMemory()
{
    if (heapInUse() < 0)
        QSKIP("the allocator's figures are those of the GNU C library");
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("32m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    constexpr int cacheKeptKiB = 512;
    EventStore store;
    store.setRetryIntervalMs(100);
    store.setResumeQuietMs(100);
    store.setPageCacheKeptKiB(cacheKeptKiB);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));
    postEvents(store, 0, 1);
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    const qint64 before = heapInUse();

    constexpr int events = 100000;
    for (int first = 1; first <= events; first += 500) {
        QList<EventRow> rows;
        for (int i = first; i < first + 500; ++i)
            rows.append(EventRow{i % 40,
                                 QStringLiteral("2024-05-01T%1:%2:%3")
                                     .arg(i / 36000 % 24, 2, 10, QLatin1Char('0'))
                                     .arg(i / 600 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(i / 10 % 60, 2, 10, QLatin1Char('0')),
                                 EventCode::ConnectionLost, i});
        store.postEvents(rows);
    }
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok); // every burst is taken
    QCOMPARE(store.keptEvents(), qint64(events + 1));
    const qint64 perEvent = (heapInUse() - before) / events;
    qDebug() << perEvent << "bytes a kept event";
    QVERIFY2(perEvent < 64, qPrintable(QStringLiteral("%1 bytes a kept event").arg(perEvent)));

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler"))));
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 30000);
    QCOMPARE(resumed.first().at(0).toInt(), events + 1);
    const int cached = pageCacheBytes(store);
    QVERIFY2(cached >= 0 && cached <= cacheKeptKiB * 1024, qPrintable(QString::number(cached)));
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(DISTINCT channel) FROM logdata;")), QString::number(events + 1));
}

void TestStoreFull::readOnlyPlacesAreRefused_data()
{
    QTest::addColumn<bool>("wholeFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("read-only file") << false;
}

// A database the station could open but not write is found at the start, and
// nothing in it changes.
void TestStoreFull::readOnlyPlacesAreRefused()
{
    QFETCH(bool, wholeFolder);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString view = dir.filePath(QStringLiteral("view"));
    QVERIFY(QDir().mkpath(source) && QDir().mkpath(view));
    const QString file = source + QStringLiteral("/database.db3");
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        postEvents(store, 0, 10);
        store.stop();
    }
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    Mount ro;
    QString target;
    if (wholeFolder) {
        QVERIFY(ro.readOnly(source, view));
        target = view + QStringLiteral("/database.db3");
    } else {
        QVERIFY(ro.readOnly(file, file));
        target = file;
    }
    EventStore store;
    const EventStore::OpenResult r = store.open(target);
    QCOMPARE(r.status, EventStore::Unusable);
    QVERIFY2(r.error.contains(QStringLiteral("cannot be written")), qPrintable(r.error));
    store.stop();
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray after = original.readAll();
    original.close(); // an open file would keep the mount busy
    QCOMPARE(after, bytes);
    QCOMPARE(unixMode(file), 0600);
}

enum NoRoom { FullDisk, ReadOnlyFolder, IndexCannotMove };

void TestStoreFull::aDamagedFileWaitsForRoomForANewOne_data()
{
    QTest::addColumn<int>("noRoom");
    QTest::newRow("a full disk") << int(FullDisk);
    QTest::newRow("a read-only folder") << int(ReadOnlyFolder);
    // The new file is made, the file and its log are moved, and then the log's
    // index cannot be: both go back, and the new file goes.
    QTest::newRow("the log's index cannot be moved") << int(IndexCannotMove);
}

// The file is found damaged where no new file can be made beside it: it is
// written no more, and the events are kept in memory up to the bound, as
// before. Once the disk has room again (the folder can be written again), the
// file is put aside as it was, and the kept events go into a new file.
void TestStoreFull::aDamagedFileWaitsForRoomForANewOne()
{
    QFETCH(int, noRoom);
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("3m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QList<EventRow> stored;
    for (int i = 0; i < 2000; ++i)
        stored << EventRow{1, QStringLiteral("2024-05-01T11:00:00"), EventCode::ConnectionLost, i};
    QString error;
    QVERIFY2(prepareStationDatabase(file, {rootObjectRow(), NodeRow{1, QStringLiteral("Gate"), 1, {}, 0, {}, 0, true}},
                                    eventInsertStatements(stored), &error),
             qPrintable(error));
    EventStore store;
    store.setRetryIntervalMs(50);
    store.setRetryLimit(100);
    store.setResumeQuietMs(20);
    QCOMPARE(store.open(file).status, EventStore::Opened);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy replaced(&store, &EventStore::databaseReplaced);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    Mount ro;
    if (noRoom == ReadOnlyFolder)
        QVERIFY(ro.readOnly(dir.path(), dir.path())); // the store keeps what it has open
    else if (noRoom == IndexCannotMove)
        QVERIFY(ro.readOnly(EngineFormat::sharedMemoryName(file), EngineFormat::sharedMemoryName(file))); // busy
    else
        QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));
    const auto bytes = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(file);
    const QByteArray walBefore = bytes(EngineFormat::logName(file));
    // Each try fails alike: the log file says so once, not at every try.
    const QRegularExpression tryFailed(
        QStringLiteral("^insertDatabaseThread (no new database file beside|the damaged file was not put aside)"));
    QTest::ignoreMessage(QtWarningMsg, tryFailed);
    QTest::failOnWarning(tryFailed);
    store.fileDamaged(QStringLiteral("row 9 missing from index logdata_date"), store.fileGeneration());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
    QCOMPARE(failed.first().at(2).toBool(), true);
    QVERIFY2(failed.first().at(0).toString().contains(QStringLiteral("No new database file could be made beside it: ")),
             qPrintable(failed.first().at(0).toString()));
    postEvents(store, 0, 120);
    QTRY_COMPARE(store.keptEvents(), qint64(100));
    QTest::qWait(1300); // tries in more than one second (a damaged file's name holds its second): no new file, and nothing written
    QCOMPARE(replaced.count(), 0);
    // What a start after a kill now would see: the file found damaged.
    QVERIFY(DamagedFileSwitch::damageNoted(file));
    // The folder as a try of the switch leaves it, seen from the database
    // thread between two tries: each try makes a new file and, where the
    // index cannot be moved, moves the file and its log aside and back.
    QByteArray fileNow;
    QByteArray walNow;
    QStringList left;
    store.run([&](QSqlDatabase &) {
        fileNow = bytes(file);
        walNow = bytes(EngineFormat::logName(file));
        left = QDir(dir.path()).entryList(
            {QStringLiteral("database_damaged_*"), QFileInfo(DamagedFileSwitch::freshName(file)).fileName() + u'*',
             QFileInfo(DamagedFileSwitch::markName(file)).fileName()},
            QDir::Files | QDir::Hidden);
    });
    QVERIFY(fileNow == before);
    QVERIFY(walNow == walBefore);
    QCOMPARE(left, QStringList());

    if (noRoom == ReadOnlyFolder)
        QVERIFY(ro.unmount());
    else if (noRoom == IndexCannotMove)
        ro.unmount(); // the store's connection keeps the index open: a lazy unmount frees the name

    else
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler"))));
    QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, 15000);
    QCOMPARE(replaced.first().at(2).toInt(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 15000);
    QCOMPARE(resumed.first().at(0).toInt(), 100);
    QCOMPARE(resumed.first().at(1).toInt(), 20);
    QVERIFY2(store.finish(&error), qPrintable(error));
    const QString aside = replaced.first().at(0).toString();
    QVERIFY(bytes(aside) == before);
    QVERIFY(bytes(EngineFormat::logName(aside)) == walBefore);
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*), min(channel), max(channel) FROM logdata;")),
             QStringLiteral("100|0|99"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM initdata;")), QStringLiteral("2"));
    QVERIFY(!QFileInfo::exists(DamagedFileSwitch::freshName(file)));
    QVERIFY(!DamagedFileSwitch::damageNoted(file)); // the file of the name is the new one
}

void TestStoreFull::aFullDiskAtTheStartMakesNothing_data()
{
    QTest::addColumn<bool>("existing"); // else no file yet
    QTest::addColumn<bool>("withLog");  // the log and index of a killed run beside it
    QTest::addColumn<int>("roomKiB");   // left on the disk
    QTest::newRow("the station's file") << true << false << 0;
    QTest::newRow("the station's file beside a killed run's log") << true << true << 0;
    QTest::newRow("no file yet") << false << false << 0;
    // Room for the log's index and the first commits, none for the copy of
    // the log that the start's check reads through.
    QTest::newRow("room for less than the log") << true << true << 400;
}

// The station starts on a full disk: the file is refused and the refusal says
// that the disk is full; the folder holds exactly what it held before (no
// log, no index, no new file beside the file or in its place).
void TestStoreFull::aFullDiskAtTheStartMakesNothing()
{
    QFETCH(bool, existing);
    QFETCH(bool, withLog);
    QFETCH(int, roomKiB);
    QTemporaryDir dir;
    Mount fs;
    QVERIFY(fs.tmpfs(dir.path(), QStringLiteral("4m")));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    if (existing) {
        // Made elsewhere, as a killed run leaves it with `withLog`.
        QTemporaryDir made;
        const QString source = made.filePath(QStringLiteral("database.db3"));
        QList<EventRow> stored;
        for (int i = 0; i < 2000; ++i)
            stored << EventRow{1, QStringLiteral("2024-05-01T11:00:00"), EventCode::ConnectionLost, i};
        QString error;
        QVERIFY2(prepareStationDatabase(source,
                                        {rootObjectRow(), NodeRow{1, QStringLiteral("Gate"), 1, {}, 0, {}, 0, true}},
                                        eventInsertStatements(stored), &error),
                 qPrintable(error));
        StationFiles left = readStationFiles(source);
        if (withLog)
            QVERIFY(killedRunFiles(source, 8, &left, {}, 1000));
        QVERIFY(writeStationFiles(file, left));
        QCOMPARE(QFileInfo::exists(EngineFormat::logName(file)), withLog);
    }
    QVERIFY(fillFileSystem(dir.filePath(QStringLiteral("filler"))));
    if (roomKiB > 0) {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.resize(filler.size() - roomKiB * 1024));
        QVERIFY2(QFileInfo(EngineFormat::logName(file)).size() > roomKiB * 1024,
                 qPrintable(QString::number(QFileInfo(EngineFormat::logName(file)).size())));
    }
    const QMap<QString, QByteArray> before = folderState(dir.path());

    EventStore store;
    const EventStore::OpenResult r = store.open(file);
    store.stop();
    QCOMPARE(int(r.status), int(EventStore::DiskFull));
    QVERIFY2(r.error.contains(QStringLiteral("\"%1\" is full").arg(file)), qPrintable(r.error));
    QCOMPARE(folderState(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestStoreFull)
#include "tst_storefull.moc"
