// Events per second through the queue into the file, with the time from queuing
// an event to its commit (seen by a second connection, as another process would).
// Then the store at full speed against the plain sqlite3 C API on the same disk:
// `burst` events queued at once (as the event sink queues a delivery turn, and
// one statement per event) until all are committed, and the same rows through
// one prepared statement in one transaction, in a file the store made (same
// tables, indexes and pragmas), with the engine's default page cache and with
// the store's.
//   bench_store_events [seconds=30] [rate=20000 (0 = as fast as possible)] [file] [burst=1000000]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cstdio>
#include <deque>
#include <sqlite3.h>

#include "core/eventtable.h"
#include "store/eventstore.h"

namespace {

const QString eventDate = QStringLiteral("2024-01-01T00:00:00");

void removeDatabaseFiles(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// Events per second of the plain C program: one prepared statement, one
// transaction, the rows of the store's benchmark.
double referenceRate(const QString &file, qint64 events, bool storeCache)
{
    removeDatabaseFiles(file);
    {
        EventStore maker; // the station's tables, indexes and journal
        if (maker.open(file).status != EventStore::Created)
            return 0;
        maker.stop();
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return 0;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    if (storeCache) {
        const QByteArray cache = "PRAGMA cache_size=-" + QByteArray::number(EventStore::pageCacheKiB) + ';';
        sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO logdata( id, date, type, channel)VALUES(?, ?, ?, ?);", -1, &insert, nullptr);
    const QByteArray date = eventDate.toUtf8();
    QElapsedTimer clock;
    clock.start();
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    for (qint64 i = 0; i < events; ++i) {
        sqlite3_bind_int64(insert, 1, i % 500);
        sqlite3_bind_text(insert, 2, date.constData(), int(date.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, int(i % EventCode::Count));
        sqlite3_bind_int(insert, 4, EventTable::NoChannel);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "reference insert failed: %s\n", sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    const qint64 ms = qMax<qint64>(1, clock.elapsed());
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return events * 1000.0 / ms;
}

// Events per second of the store: `events` queued at once, in bursts of rows
// or one statement each, until the last is committed.
double storeRate(const QString &file, qint64 events, bool bursts)
{
    removeDatabaseFiles(file);
    EventStore store;
    if (store.open(file).status != EventStore::Created)
        return 0;
    QElapsedTimer clock;
    clock.start();
    constexpr int turn = 1000; // events of one delivery turn
    for (qint64 first = 0; first < events; first += turn) {
        const qint64 end = qMin(events, first + turn);
        if (bursts) {
            QList<EventRow> rows;
            rows.reserve(int(end - first));
            for (qint64 i = first; i < end; ++i)
                rows.append(EventRow{i % 500, eventDate, int(i % EventCode::Count), EventTable::NoChannel});
            store.postEvents(rows);
        } else {
            for (qint64 i = first; i < end; ++i)
                store.post(eventInsertStatement(
                    i % 500, eventDate, int(i % EventCode::Count), EventTable::NoChannel));
        }
    }
    store.stop(); // what is queued, then the final "COMMIT;"
    const qint64 ms = qMax<qint64>(1, clock.elapsed());
    return events * 1000.0 / ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.value(1, QStringLiteral("30")).toInt();
    const int rate = args.value(2, QStringLiteral("20000")).toInt();
    const QString file = args.value(3, QStringLiteral("/tmp/doz-bench-events.db3"));
    const qint64 burst = args.value(4, QStringLiteral("1000000")).toLongLong();
    removeDatabaseFiles(file);

    EventStore store;
    if (store.open(file).status != EventStore::Created) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    // Samples of (time, events queued so far), taken by the producer.
    std::deque<std::pair<qint64, qint64>> queued;
    QMutex queuedLock;
    std::atomic<bool> done{false};
    std::atomic<qint64> maxLag{0};
    std::atomic<qint64> committedAtEnd{0};

    QThread *reader = QThread::create([&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(file);
        db.open();
        while (!done.load()) {
            QThread::msleep(50);
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT max(number) FROM logdata")) || !q.next())
                continue;
            const qint64 committed = q.value(0).toLongLong();
            const qint64 now = clock.elapsed();
            QMutexLocker lock(&queuedLock);
            // Samples whose events are all committed are done with; the oldest
            // one left gives the lag.
            while (!queued.empty() && queued.front().second <= committed)
                queued.pop_front();
            if (!queued.empty())
                maxLag = std::max<qint64>(maxLag.load(), now - queued.front().first);
            committedAtEnd = committed;
        }
        db.close();
    });
    reader->start();

    qint64 posted = 0;
    const qint64 end = qint64(seconds) * 1000;
    while (clock.elapsed() < end) {
        const qint64 now = clock.elapsed();
        const qint64 due = rate > 0 ? now * rate / 1000 : posted + 1000;
        while (posted < due) {
            store.post(eventInsertStatement(posted % 500, QStringLiteral("2024-01-01T00:00:00"),
                int(posted % EventCode::Count), EventTable::NoChannel));
            ++posted;
        }
        {
            QMutexLocker lock(&queuedLock);
            queued.emplace_back(now, posted);
        }
        if (rate > 0)
            QThread::usleep(500);
    }
    const qint64 postEnd = clock.elapsed();
    // Let the queue drain, then one more sample.
    for (int i = 0; i < 200 && committedAtEnd.load() < posted; ++i)
        QThread::msleep(50);
    const qint64 drained = clock.elapsed();
    done = true;
    reader->wait();
    delete reader;
    store.stop();
    std::printf("queued %lld events in %.1f s (%.0f/s); all committed after %.1f s (%.0f/s into the file); "
                "longest time from queue to commit %lld ms\n",
                posted, postEnd / 1000.0, posted * 1000.0 / postEnd, drained / 1000.0,
                committedAtEnd.load() * 1000.0 / drained, maxLag.load());
    if (burst > 0) {
        const double reference = referenceRate(file + QStringLiteral("-ref"), burst, false);
        const double rows = storeRate(file, burst, true);
        const double cached = referenceRate(file + QStringLiteral("-ref"), burst, true);
        const double single = storeRate(file, burst, false);
        std::printf("%lld events at full speed: plain C (one prepared statement, one transaction) %.0f/s, "
                    "with the store's page cache %.0f/s; store, bursts of rows %.0f/s (%.2fx, %.2fx); "
                    "store, one statement per event %.0f/s (%.2fx, %.2fx)\n",
                    burst, reference, cached, rows, rows / reference, rows / cached, single, single / reference,
                    single / cached);
        removeDatabaseFiles(file + QStringLiteral("-ref"));
    }
    return 0;
}
