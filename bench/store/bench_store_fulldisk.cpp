// The store on a disk that runs full: events kept in memory up to the bound, then
// written back once the disk has room again. The database thread of the station
// (EventStore, the store's layer: no window, no network) with its one-million
// bound, on a tmpfs of its own that a filler file makes full; events come as the
// event sink queues them (bursts of rows, a steady rate) before, during and after
// the incident.
//
// Reported: the events kept at the bound and those dropped beyond it; the time
// the write-back took and the events that came meanwhile; the most events kept
// during it (sampled); the resident memory of the process
// before the incident, with the kept events, and after the write-back (at once
// and two seconds later), with the rows stored in the end.
//
// Needs root (the tmpfs):
//   bench_store_fulldisk [bound=1000000] [beyond=50] [rate=50000 events/s] [burst=500]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <cstdio>

#include "benchprocess.h"
#include "mount.h"
#include "core/eventtable.h"
#include "store/eventstore.h"

namespace {

const QString eventDate = QStringLiteral("2024-01-01T00:00:00");

// Runs the event loop for `ms`, or until `done` returns true.
template<typename Done>
void waitFor(int ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The rows of "logdata", read by a connection of its own.
qint64 storedRows(const QString &file)
{
    qint64 rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM logdata")) && q.next())
                rows = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int bound = qBound(1000, args.value(1, QStringLiteral("1000000")).toInt(), 10000000);
    const int beyond = qBound(0, args.value(2, QStringLiteral("50")).toInt(), 1000000);
    const int rate = qBound(1000, args.value(3, QStringLiteral("50000")).toInt(), 1000000);
    const int burst = qBound(1, args.value(4, QStringLiteral("500")).toInt(), 100000);

    QTemporaryDir dir;
    Mount fs;
    // Room for the rows of the bound and their log, the filler takes the rest.
    const QString size = QStringLiteral("%1m").arg(64 + qint64(bound) * 300 / (1024 * 1024));
    if (!dir.isValid() || !fs.tmpfs(dir.path(), size)) {
        std::fprintf(stderr, "a tmpfs cannot be mounted on %s (needs root)\n", qPrintable(dir.path()));
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString filler = dir.filePath(QStringLiteral("filler"));
    EventStore::setDefaultRetryLimit(bound);
    qint64 rowsAtEnd = -1;
    {
        EventStore store;
        if (store.open(file).status != EventStore::Created) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
            return 1;
        }
        bool failed = false;
        bool resumed = false;
        int written = 0, dropped = 0, keptAtLimit = -1;
        QObject::connect(&store, &EventStore::storingFailed, &app, [&] { failed = true; });
        QObject::connect(&store, &EventStore::storingLimitReached, &app,
                         [&](const QString &, int kept) { keptAtLimit = kept; });
        QObject::connect(&store, &EventStore::storingResumed, &app, [&](int w, int d) {
            resumed = true;
            written = w;
            dropped = d;
        });

        qint64 posted = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 paced = 0; // events the rate allows so far
        // Queues the events the rate allows since the last call, in bursts.
        auto pace = [&](qint64 most) {
            const qint64 due = qMin(most, qint64(clock.elapsed()) * rate / 1000);
            while (paced < due) {
                const int n = int(qMin<qint64>(burst, due - paced));
                QList<EventRow> rows;
                rows.reserve(n);
                for (int i = 0; i < n; ++i, ++posted)
                    rows.append(EventRow{posted % 500, eventDate, int(posted % EventCode::Count), int(posted % 60000)});
                store.postEvents(rows);
                paced += n;
            }
        };
        // A few seconds of normal storing first.
        const qint64 before = qint64(rate) * 2;
        while (posted < before) {
            pace(before);
            QThread::msleep(5);
        }
        store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}); // everything queued is handled
        waitFor(1500, [] { return false; });                     // and committed
        const double rssBefore = residentMb();
        const qint64 storedBefore = posted;

        if (!fillFileSystem(filler)) {
            std::fprintf(stderr, "the tmpfs did not run full\n");
            return 1;
        }
        // The disk is full: the bound and `beyond` more.
        const qint64 target = posted + bound + beyond;
        clock.restart();
        paced = 0;
        while (posted < target) {
            pace(target - storedBefore);
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}});
        QCoreApplication::processEvents();
        const qint64 keptAtBound = store.keptEvents();
        const double rssKept = residentMb();

        // Room again: events go on coming while the kept ones are written back.
        QFile::remove(filler);
        QElapsedTimer writeBack;
        writeBack.start();
        clock.restart();
        paced = 0;
        const qint64 postedBeforeWriteBack = posted;
        qint64 keptMost = keptAtBound;
        qint64 cameDuring = 0;
        qint64 writeBackMs = -1;
        double rssMost = rssKept;
        double rssWritten = 0;
        while (!resumed && writeBack.elapsed() < 600000) {
            pace(qint64(rate) * 600);
            QCoreApplication::processEvents();
            QThread::msleep(5);
            const qint64 kept = store.keptEvents();
            keptMost = qMax(keptMost, kept);
            if (writeBackMs < 0)
                rssMost = qMax(rssMost, residentMb());
            if (kept == 0 && writeBackMs < 0) {
                writeBackMs = writeBack.elapsed();
                cameDuring = posted - postedBeforeWriteBack;
                waitFor(200, [] { return false; });
                rssWritten = residentMb();
            }
        }
        const double rssAfter = residentMb();
        waitFor(2000, [] { return false; });
        const double rssLater = residentMb();
        store.stop();
        rowsAtEnd = storedRows(file);
        const double fileMb = QFileInfo(file).size() / (1024.0 * 1024.0);

        std::printf("store on a full tmpfs, bound %d, %d events/s in bursts of %d\n", bound, rate, burst);
        std::printf("  storing failed: %s; kept when the bound was told: %d; kept after %d beyond it: %lld\n",
                    failed ? "told" : "NOT told", keptAtLimit, beyond, keptAtBound);
        std::printf("  write-back: %lld ms until nothing was kept; told %s: %d written, %d dropped\n", writeBackMs,
                    resumed ? "resumed" : "NOT resumed", written, dropped);
        std::printf("  during the write-back: %lld events came, at most %lld were kept\n", cameDuring, keptMost);
        std::printf("  rows stored: %lld of %lld queued (%lld dropped), file %.1f MB\n", rowsAtEnd, posted,
                    posted - rowsAtEnd, fileMb);
        std::printf("  resident memory: %.1f MB before, %.1f MB with the kept events, %.1f MB at the most during the "
                    "write-back, %.1f MB 0.2 s after it, %.1f MB when storing was told resumed, %.1f MB two seconds later\n",
                    rssBefore, rssKept, rssMost, rssWritten, rssAfter, rssLater);
    }
    fs.unmount();
    return rowsAtEnd >= 0 ? 0 : 1;
}
