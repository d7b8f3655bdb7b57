// The history query, the start-up load and the midnight clean-up against a large
// generated database. First the check of every page that the store runs on an
// existing file at the start ("PRAGMA quick_check;"), on its own: with the file
// in the system's cache (a restart) and with its pages dropped from it first
// (the first start after a boot, as far as the disk is concerned). Then the
// full check that the station runs hourly ("PRAGMA integrity_check;"), which
// holds one read transaction for as long as it reads, beside the same check
// made table by table, each table with its indexes in a read transaction of
// its own: the longest of those is what would keep the write-ahead log from
// being truncated. Both are figures of the engine's check alone, warm.
//   bench_store_history [events=5000000] [devices=500] [nodes=2000] [file=/tmp/doz-bench-store.db3]
// The database is generated once and kept; delete the file to generate it anew.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "core/eventtable.h"
#include "store/eventstore.h"
#include "store/storerows.h"

static const QDateTime yearStart(QDate(2023, 1, 1), QTime(0, 0));

// Drops the file's pages from the system's cache (this file only).
static void dropCached(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Milliseconds of `pragma` ("PRAGMA quick_check;" unless given) on a
// connection of its own, and its first answer.
static qint64 timedCheck(const QString &file, QString *answer, const QString &pragma = QStringLiteral("PRAGMA quick_check;"))
{
    qint64 ms = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QElapsedTimer t;
            t.start();
            QSqlQuery q(db);
            if (q.exec(pragma) && q.next())
                *answer = q.value(0).toString();
            while (q.next()) {
            }
            ms = t.elapsed();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return ms;
}

// The tables of the file, largest first.
static QStringList tablesBySize(const QString &file)
{
    QStringList tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tables"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                               "AND name NOT LIKE 'sqlite_%' ORDER BY name = 'logdata' DESC, name;")))
            while (q.next())
                tables << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tables"));
    return tables;
}

static bool generate(const QString &file, qint64 events, int devices, int nodes)
{
    EventStore store;
    if (store.open(file).status != EventStore::Created)
        return false;
    QElapsedTimer t;
    t.start();
    bool ok = true;
    store.run([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("COMMIT;"));
        q.exec(QStringLiteral("BEGIN;"));
        // Root, objects, then devices spread over the objects.
        const int objects = std::max(1, nodes - devices - 1);
        QSqlQuery n(db);
        n.prepare(StoreRows::insertNode(NodeRow{}).text);
        for (int id = 0; id < nodes; ++id) {
            const bool device = id > objects;
            const int parent = id == 0 ? 0 : device ? 1 + (id % objects) : (id - 1) / 4;
            const NodeRow r{id, QStringLiteral("node %1").arg(id), device ? 1 + (id % 3) : 0,
                            device ? QStringLiteral("10.%1.%2.%3").arg(id / 65536).arg((id / 256) % 256).arg(id % 256)
                                   : QString(), parent, QString(), 0, true};
            const SqlStatement s = StoreRows::insertNode(r);
            for (int i = 0; i < s.values.size(); ++i)
                n.bindValue(i, s.values.at(i));
            ok = ok && n.exec();
        }
        QSqlQuery e(db);
        e.prepare(eventInsertStatement(0, QString(), 0, 0).text);
        const qint64 span = 365LL * 24 * 3600;
        QRandomGenerator rnd(1);
        for (qint64 i = 0; i < events; ++i) {
            const qint64 second = i * span / events; // in time order, as the station writes them
            e.bindValue(0, objects + 1 + int(rnd.bounded(devices)));
            e.bindValue(1, yearStart.addSecs(second).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            e.bindValue(2, int(rnd.bounded(int(EventCode::Count))));
            e.bindValue(3, EventTable::NoChannel);
            ok = ok && e.exec();
            if (i % 1000000 == 999999) {
                q.exec(QStringLiteral("COMMIT;"));
                q.exec(QStringLiteral("BEGIN;"));
                std::printf("  %lld events\n", i + 1);
                std::fflush(stdout);
            }
        }
        q.exec(QStringLiteral("COMMIT;"));
        q.exec(QStringLiteral("BEGIN;"));
    });
    store.stop();
    std::printf("generated %lld events for %d devices, %d nodes in %.1f s\n", events, devices, nodes, t.elapsed() / 1000.0);
    return ok;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 events = args.value(1, QStringLiteral("5000000")).toLongLong();
    const int devices = args.value(2, QStringLiteral("500")).toInt();
    const int nodes = args.value(3, QStringLiteral("2000")).toInt();
    const QString file = args.value(4, QStringLiteral("/tmp/doz-bench-store.db3"));
    if (!QFile::exists(file) && !generate(file, events, devices, nodes)) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(file));
        return 1;
    }

    // The check of the file at the start, warm and cold.
    QString answer;
    const double megabytes = QFileInfo(file).size() / (1024.0 * 1024.0);
    const qint64 warm = (timedCheck(file, &answer), timedCheck(file, &answer));
    dropCached(file);
    const qint64 cold = timedCheck(file, &answer);
    std::printf("check at the start (PRAGMA quick_check) of %.1f MB: %lld ms with the file in the system's cache, "
                "%lld ms with its pages dropped first; \"%s\"\n",
                megabytes, warm, cold, qPrintable(answer));

    // The full check: the whole file in one read transaction, then table by table.
    const qint64 whole = (timedCheck(file, &answer, QStringLiteral("PRAGMA integrity_check;")),
                          timedCheck(file, &answer, QStringLiteral("PRAGMA integrity_check;")));
    std::printf("full check (PRAGMA integrity_check) of %.1f MB, warm: %lld ms in one read transaction; \"%s\"\n",
                megabytes, whole, qPrintable(answer));
    qint64 others = 0;
    qint64 longestOther = 0;
    for (const QString &table : tablesBySize(file)) {
        const qint64 ms = timedCheck(file, &answer, QStringLiteral("PRAGMA integrity_check(\"%1\");").arg(table));
        if (table == QLatin1String("logdata")) {
            std::printf("  table by table: \"logdata\" with its indexes %lld ms; \"%s\"\n", ms, qPrintable(answer));
        } else {
            others += ms;
            longestOther = std::max(longestOther, ms);
        }
    }
    std::printf("  table by table: the other tables %lld ms together, the longest %lld ms\n", others, longestOther);

    // Start-up load: open (schema and page check) and read and order every node row.
    QElapsedTimer t;
    t.start();
    EventStore store;
    if (store.open(file).status != EventStore::Opened)
        return 1;
    const SqlResult rows = store.exec(StoreRows::selectNodes());
    QList<NodeRow> list;
    for (const QSqlRecord &r : rows.rows)
        list << StoreRows::nodeFromRecord(r);
    const PlacementPlan plan = StoreRows::planPlacement(list);
    std::printf("start-up load: %lld nodes read and ordered (%lld placed) in %lld ms\n", qint64(list.size()),
                qint64(plan.placed.size()), t.elapsed());

    // History of one device over one day, ten different devices and days.
    const int firstDevice = std::max(1, nodes - devices - 1) + 1;
    QList<qint64> times;
    qint64 found = 0;
    for (int i = 0; i < 10; ++i) {
        const QDateTime from = yearStart.addDays(17 + i * 31);
        const QDateTime to = from.addSecs(24 * 3600 - 1);
        const int device = firstDevice + (i * 37) % devices;
        t.restart();
        const SqlResult r = store.exec(HistoryQuery::build(from, to, HistoryQuery::AllKind, {}, device, false));
        times << t.nsecsElapsed() / 1000;
        found += r.rows.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("history of one device over one day: median %.1f ms, worst %.1f ms (%lld rows in 10 queries)\n",
                times.at(times.size() / 2) / 1000.0, times.last() / 1000.0, found);

    // Midnight clean-up of the oldest month while the window goes on queuing
    // events: the longest the window's thread is held up.
    // The oldest month still in the file (each run cleans the next one).
    const SqlResult oldest = store.exec(SqlStatement{QStringLiteral("SELECT min(date) FROM logdata"), {}});
    const QDateTime first = QDateTime::fromString(oldest.rows.value(0).value(0).toString(), Qt::ISODate);
    const QDateTime cutoff = (first.isValid() ? first : yearStart).addMonths(1);
    // The window queues events every millisecond and, as the tick's commit does,
    // waits for the database thread once a second.
    const SqlResult before = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata where date <= ?"),
                                                     {cutoff.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}});
    t.restart();
    store.deleteEventsBefore(cutoff, QStringLiteral("clean-up failed"));
    bool cleaned = false;
    qint64 worstPost = 0, worstWait = 0;
    QElapsedTimer step;
    int posted = 0;
    while (!cleaned && t.elapsed() < 600000) {
        step.restart();
        store.post(eventInsertStatement(firstDevice, QStringLiteral("2024-01-01T00:00:00"),
            EventCode::ConnectionLost, EventTable::NoChannel));
        ++posted;
        worstPost = std::max(worstPost, step.nsecsElapsed() / 1000);
        if (posted % 200 == 0) {
            step.restart();
            const SqlResult left = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata where date <= ?"),
                                                           {cutoff.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}});
            worstWait = std::max(worstWait, step.nsecsElapsed() / 1000);
            cleaned = left.rows.value(0).value(0).toLongLong() == 0;
        }
        QThread::msleep(1);
    }
    std::printf("clean-up of one month: %lld events deleted in %lld ms; meanwhile the window queued %d events "
                "(longest %.2f ms) and waited for the database thread at most %.1f ms\n",
                before.rows.value(0).value(0).toLongLong(), t.elapsed(), posted, worstPost / 1000.0, worstWait / 1000.0);
    store.stop();
    return 0;
}
