// Events per second through the queue into the file, with the time from queuing
// an event to its commit (seen by a second connection, as another process would).
//   bench_store_events [seconds=30] [rate=20000 (0 = as fast as possible)] [file]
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

#include "store/eventstore.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.value(1, QStringLiteral("30")).toInt();
    const int rate = args.value(2, QStringLiteral("20000")).toInt();
    const QString file = args.value(3, QStringLiteral("/tmp/doz-bench-events.db3"));
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));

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
            store.post(eventInsertStatement(posted % 500, QStringLiteral("2024-01-01T00:00:00"), int(posted % 89), 65535));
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
    return 0;
}
