// The station's start-up with a long history, as an operator sees it: the real
// program (build/dozidez, or the one in DOZ_BINARY_DIR), started on a database
// of the same tree with 0 events (the small file, the peer of every row) and
// with a long history, timed until its main window is mapped. Each size starts
// cold (the page cache dropped before the start, as after a power cut) and
// warm (the file read just before), in turns, in the same run. The figure
// "x small" is the start's time less the small file's of the same kind.
// The background check's own time ("check ms") is the program's debug line,
// a figure of that one layer.
//
//   bench_starthistory [--events 0,1000000,5000000] [--runs 3] [--gateways 20] [--cache DIR] [--locked]
//
// The databases are made once into DIR (default /tmp/doz-bench-history; 5
// million events are about 520 MB) and copied before every start. Cold: as
// root "echo 3 > /proc/sys/vm/drop_caches"; otherwise the database and the
// program are evicted with posix_fadvise(DONTNEED). Every gateway has a
// loopback address (127.1.x.y) that nothing answers. The program binds the
// station's fixed ports: the benchmark holds /tmp/doz-e2e.lock while it runs;
// pass --locked when it already runs under `flock /tmp/doz-e2e.lock`.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include "stationharness.h"
#include "store/eventstore.h"
#include "store/storerows.h"

namespace {

// The root, one object and `gateways` gateways below it, then `events`
// events of the gateways, 30 seconds apart up to now.
bool prepareDatabase(const QString &file, int gateways, qint64 events)
{
    {
        EventStore store;
        if (store.open(file).status != EventStore::Created)
            return false;
        QList<NodeRow> nodes{NodeRow{0, QStringLiteral("Objects"), 0, QString(), 0, QString(), 0, true},
                             NodeRow{1, QStringLiteral("Site"), 0, QString(), 0, QString(), 0, true}};
        for (int g = 0; g < gateways; ++g)
            nodes << NodeRow{2 + g, QStringLiteral("Gateway %1").arg(g + 1), 1,
                             QStringLiteral("127.1.%1.%2").arg((g + 1) / 250).arg((g + 1) % 250 + 1), 1, QString(), 0, true};
        for (const NodeRow &n : nodes)
            if (!store.exec(StoreRows::insertNode(n)).ok)
                return false;
        if (!store.finish())
            return false;
    }
    if (events <= 0)
        return true;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO logdata(id, date, type, channel) VALUES(?, ?, ?, ?);", -1, &insert, nullptr);
    const QDateTime first = QDateTime::currentDateTime().addSecs(-30 * events);
    bool ok = insert != nullptr;
    for (qint64 i = 0; ok && i < events; ++i) {
        const QByteArray date = first.addSecs(30 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
        sqlite3_bind_int(insert, 1, 2 + int(i % qMax(1, gateways)));
        sqlite3_bind_text(insert, 2, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, i % 2 ? 7 : 6);
        sqlite3_bind_int(insert, 4, 65535);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        if (ok && i % 200000 == 199999)
            ok = sqlite3_exec(db, "COMMIT; BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Out of the page cache: everything when allowed (root), else the file itself.
void evict(const QStringList &files)
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2)
        return;
    for (const QString &file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Into the page cache.
void readThrough(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.read(1 << 20).isEmpty()) {
    }
}

struct Run
{
    bool ok = false;
    double shownMs = 0;
    double checkMs = -1; // the background check's own line, when it came within the settle time
};

Run startOnce(const QString &prepared, bool cold, int settleSeconds)
{
    Run run;
    StationHarness h;
    if (!h.startDisplay(true)) {
        std::fprintf(stderr, "%s\n", qPrintable(h.displayError()));
        return run;
    }
    const QString file = QDir(h.workDir()).filePath(QStringLiteral("database.db3"));
    const QString program = QDir(h.binDir()).filePath(QStringLiteral("dozidez"));
    if (!QFile::copy(prepared, file)
        || !QFile::copy(qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/dozidez"), program)) {
        std::fprintf(stderr, "the database or the program could not be copied\n");
        return run;
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    if (cold) {
        evict({file, program});
    } else {
        readThrough(file);
        readThrough(program);
    }
    QElapsedTimer clock;
    clock.start();
    if (!h.startStation())
        return run;
    const qint64 limitMs = 300000;
    bool shown = false;
    QByteArray output;
    while (clock.elapsed() < limitMs && h.stationRunning()) {
        QCoreApplication::processEvents(); // keeps the program's output pipe drained
        output += h.stationOutput();
        const QByteArray ids = h.x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                               QStringLiteral("--name"), QStringLiteral("^XEL Dozidez$")});
        if (!ids.trimmed().isEmpty()) {
            shown = true;
            break;
        }
        QThread::msleep(5);
    }
    run.shownMs = clock.nsecsElapsed() / 1e6;
    if (!shown) {
        std::fprintf(stderr, "the window did not show\n%s\n", output.right(2000).constData());
        return run;
    }
    const QRegularExpression checkLine(QStringLiteral("StoreCheck integrity_check of \\d+ bytes in (\\d+) ms"));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleSeconds * 1000 && h.stationRunning()) {
        QCoreApplication::processEvents();
        output += h.stationOutput();
        const QRegularExpressionMatch m = checkLine.match(QString::fromUtf8(output));
        if (m.hasMatch()) {
            run.checkMs = m.captured(1).toDouble();
            break;
        }
        QThread::msleep(50);
    }
    run.ok = h.stationRunning();
    return run; // the harness ends the program, the tray host and the display
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_starthistory [--events 0,1000000,5000000] [--runs 3] [--gateways 20] [--settle 60] "
                    "[--cache DIR] [--locked]\n");
        return 0;
    }
    const auto option = [&](const char *name, const QString &fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    QList<qint64> sizes{0};
    for (const QString &s : option("--events", QStringLiteral("1000000,5000000")).split(QLatin1Char(',')))
        if (s.toLongLong() > 0)
            sizes << s.toLongLong();
    const int runs = qMax(1, option("--runs", QStringLiteral("3")).toInt());
    const int gateways = qMax(0, option("--gateways", QStringLiteral("20")).toInt());
    const int settle = qMax(0, option("--settle", QStringLiteral("60")).toInt());
    const QString cache = option("--cache", QStringLiteral("/tmp/doz-bench-history"));
    // The program's debug lines (the check's among them) are off by default here.
    qputenv("QT_LOGGING_RULES", "default.debug=true");
    if (qEnvironmentVariableIsEmpty("DOZ_BINARY_DIR"))
        qputenv("DOZ_BINARY_DIR", DOZ_BENCH_BINARY_DIR);
    if (qEnvironmentVariableIsEmpty("DOZ_SOURCE_DIR"))
        qputenv("DOZ_SOURCE_DIR", DOZ_BENCH_SOURCE_DIR);
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "missing tools: %s\n", qPrintable(missing));
        return 1;
    }
    QDir().mkpath(cache);
    QList<QString> files;
    for (qint64 size : sizes) {
        const QString file = QDir(cache).filePath(QStringLiteral("history-%1-%2.db3").arg(gateways).arg(size));
        if (!QFile::exists(file)) {
            std::printf("making %s ...\n", qPrintable(file));
            std::fflush(stdout);
            if (!prepareDatabase(file + QStringLiteral(".part"), gateways, size)
                || !QFile::rename(file + QStringLiteral(".part"), file)) {
                std::fprintf(stderr, "the database of %lld events could not be made\n", size);
                return 1;
            }
        }
        files << file;
    }

    int lock = -1;
    if (!args.contains(QStringLiteral("--locked"))) {
        lock = ::open("/tmp/doz-e2e.lock", O_RDWR | O_CREAT, 0666);
        if (lock < 0 || (::flock(lock, LOCK_EX | LOCK_NB) != 0 && ::flock(lock, LOCK_EX) != 0)) {
            std::perror("/tmp/doz-e2e.lock");
            return 1;
        }
    }

    std::printf("start-up of %s/dozidez until its window is mapped (median of %d runs, %d gateways)\n",
                qPrintable(qEnvironmentVariable("DOZ_BINARY_DIR")), runs, gateways);
    std::printf("%9s %10s %6s %10s %10s %11s %10s\n", "events", "MB", "cache", "shown ms", "x small", "check ms",
                "runs ok");
    std::fflush(stdout);
    bool failed = false;
    double small[2] = {0, 0};
    for (int i = 0; i < sizes.size(); ++i) {
        for (const bool cold : {true, false}) {
            QList<double> ms, check;
            for (int r = 0; r < runs; ++r) {
                const Run run = startOnce(files.at(i), cold, sizes.at(i) > 0 ? settle : 0);
                if (!run.ok) {
                    failed = true;
                    continue;
                }
                ms << run.shownMs;
                if (run.checkMs >= 0)
                    check << run.checkMs;
            }
            if (ms.isEmpty())
                continue;
            if (sizes.at(i) == 0)
                small[cold ? 0 : 1] = median(ms);
            const double base = small[cold ? 0 : 1];
            std::printf("%9lld %10.0f %6s %10.0f %+10.0f %11s %7d/%d\n", sizes.at(i),
                        QFileInfo(files.at(i)).size() / 1e6, cold ? "cold" : "warm", median(ms),
                        base > 0 ? median(ms) - base : 0.0,
                        check.isEmpty() ? "-" : qPrintable(QString::number(median(check), 'f', 0)), int(ms.size()), runs);
            std::fflush(stdout);
        }
    }
    if (lock >= 0)
        ::close(lock);
    return failed ? 1 : 0;
}
