// The station's start-up as an operator sees it: the real program (build/dozidez),
// started on a prepared database on a private X display with a tray host, timed
// until its main window is shown, with its resident memory at that moment and a
// few seconds later. One row per tree size, all in the same run.
//
//   bench_startup [--sizes 0,200,2000,5000] [--runs 3] [--settle 3] [--objects 10] [--locked]
//   bench_startup --prepare FILE GATEWAYS [--objects 10]   (only writes such a database, for profiling)
//
// The program binds the station's fixed ports (UDP 7754 and 162, TCP 7500), so the
// benchmark holds /tmp/doz-e2e.lock while it runs, as the end-to-end tests do; pass
// --locked when it already runs under `flock /tmp/doz-e2e.lock`.
// Every gateway has a loopback address (127.1.x.y) that nothing answers.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "stationharness.h"
#include "store/eventstore.h"
#include "store/storerows.h"

namespace {

// Root, `objects` objects below it, and `gateways` devices spread over the objects
// in turn (every tenth one a converter).
bool prepareDatabase(const QString &file, int gateways, int objects)
{
    EventStore store;
    if (store.open(file).status != EventStore::Created)
        return false;
    bool ok = true;
    store.run([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("COMMIT;"));
        q.exec(QStringLiteral("BEGIN;"));
        QSqlQuery n(db);
        n.prepare(StoreRows::insertNode(NodeRow{}).text);
        const auto insert = [&](const NodeRow &r) {
            const SqlStatement s = StoreRows::insertNode(r);
            for (int i = 0; i < s.values.size(); ++i)
                n.bindValue(i, s.values.at(i));
            ok = ok && n.exec();
        };
        insert(NodeRow{0, QStringLiteral("Objects"), 0, QString(), 0, QString(), 0, true});
        const int shown = gateways > 0 ? objects : 0;
        for (int o = 1; o <= shown; ++o)
            insert(NodeRow{o, QStringLiteral("Site %1").arg(o), 0, QString(), 0, QString(), 0, true});
        for (int g = 0; g < gateways; ++g) {
            const int id = shown + 1 + g;
            const int host = g + 1;
            insert(NodeRow{id, QStringLiteral("Gateway %1").arg(g + 1), g % 10 == 9 ? 3 : 1,
                           QStringLiteral("127.1.%1.%2").arg(host / 250).arg(host % 250 + 1), 1 + g % objects,
                           QStringLiteral("rack %1").arg(g % 40), 0, true});
        }
        q.exec(QStringLiteral("COMMIT;"));
        q.exec(QStringLiteral("BEGIN;"));
    });
    store.stop();
    return ok;
}

qint64 findPid(const QString &program)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &p : pids) {
        bool isPid = false;
        const qint64 pid = p.toLongLong(&isPid);
        if (isPid && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(p)) == program)
            return pid;
    }
    return 0;
}

// VmRSS (or another field) of /proc/<pid>/status in MB.
double statusMb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Run
{
    bool ok = false;
    double shownMs = 0;
    double rssShownMb = 0;
    double rssSettledMb = 0;
    double peakMb = 0;
};

Run startOnce(int gateways, int objects, int settleSeconds)
{
    Run run;
    StationHarness h;
    if (!h.startDisplay(true)) {
        std::fprintf(stderr, "%s\n", qPrintable(h.displayError()));
        return run;
    }
    if (!prepareDatabase(QDir(h.workDir()).filePath(QStringLiteral("database.db3")), gateways, objects)) {
        std::fprintf(stderr, "the database could not be prepared\n");
        return run;
    }
    // Copied beforehand, so the clock sees only the program.
    const QString program = QDir(h.binDir()).filePath(QStringLiteral("dozidez"));
    QFile::copy(qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/dozidez"), program);
    QElapsedTimer clock;
    clock.start();
    if (!h.startStation())
        return run;
    qint64 pid = 0;
    const qint64 limitMs = 900000;
    bool shown = false;
    while (clock.elapsed() < limitMs && h.stationRunning()) {
        QCoreApplication::processEvents(); // keeps the program's output pipe drained
        h.stationOutput();
        if (!pid)
            pid = findPid(program);
        const QByteArray ids = h.x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                               QStringLiteral("--name"), QStringLiteral("^XEL Dozidez$")});
        if (!ids.trimmed().isEmpty()) {
            shown = true;
            break;
        }
        QThread::msleep(5);
    }
    run.shownMs = clock.nsecsElapsed() / 1e6;
    if (!shown || !pid) {
        std::fprintf(stderr, "the window did not show (%d gateways)\n", gateways);
        return run;
    }
    run.rssShownMb = statusMb(pid, "VmRSS:");
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleSeconds * 1000 && h.stationRunning()) {
        QCoreApplication::processEvents();
        h.stationOutput();
        QThread::msleep(20);
    }
    run.rssSettledMb = statusMb(pid, "VmRSS:");
    run.peakMb = statusMb(pid, "VmHWM:");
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
        std::printf("bench_startup [--sizes 0,200,2000,5000] [--runs 3] [--settle 3] [--objects 10] [--locked]\n");
        return 0;
    }
    const auto option = [&](const char *name, const QString &fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    QList<int> sizes;
    for (const QString &s : option("--sizes", QStringLiteral("0,200,2000,5000")).split(QLatin1Char(',')))
        sizes << qMax(0, s.toInt());
    const int runs = qMax(1, option("--runs", QStringLiteral("3")).toInt());
    const int settle = qMax(0, option("--settle", QStringLiteral("3")).toInt());
    const int objects = qMax(1, option("--objects", QStringLiteral("10")).toInt());
    if (const int at = args.indexOf(QStringLiteral("--prepare")); at > 0 && at + 2 < args.size()) {
        const QString file = args.at(at + 1);
        QFile::remove(file);
        return prepareDatabase(file, qMax(0, args.at(at + 2).toInt()), objects) ? 0 : 1;
    }
    if (qEnvironmentVariableIsEmpty("DOZ_BINARY_DIR"))
        qputenv("DOZ_BINARY_DIR", DOZ_BENCH_BINARY_DIR);
    if (qEnvironmentVariableIsEmpty("DOZ_SOURCE_DIR"))
        qputenv("DOZ_SOURCE_DIR", DOZ_BENCH_SOURCE_DIR);
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "missing tools: %s\n", qPrintable(missing));
        return 1;
    }

    int lock = -1;
    if (!args.contains(QStringLiteral("--locked"))) {
        lock = ::open("/tmp/doz-e2e.lock", O_RDWR | O_CREAT, 0666);
        if (lock < 0) {
            std::perror("/tmp/doz-e2e.lock");
            return 1;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            std::printf("waiting for /tmp/doz-e2e.lock ...\n");
            std::fflush(stdout);
            if (::flock(lock, LOCK_EX) != 0) {
                std::perror("flock");
                return 1;
            }
        }
    }

    std::printf("start-up of build/dozidez until its window shows (median of %d runs, %d objects)\n", runs, objects);
    std::printf("%9s %12s %14s %13s %12s %12s\n", "gateways", "shown ms", "RSS shown MB", "RSS later MB", "peak MB",
                "x empty");
    std::fflush(stdout);
    double emptyMs = 0;
    bool failed = false;
    for (int size : sizes) {
        QList<double> ms, rss, settled, peak;
        for (int r = 0; r < runs; ++r) {
            const Run run = startOnce(size, objects, settle);
            if (!run.ok) {
                failed = true;
                continue;
            }
            ms << run.shownMs;
            rss << run.rssShownMb;
            settled << run.rssSettledMb;
            peak << run.peakMb;
        }
        if (ms.isEmpty())
            continue;
        if (size == 0)
            emptyMs = median(ms);
        const QString ratio = emptyMs > 0 ? QString::number(median(ms) / emptyMs, 'f', 2) : QStringLiteral("-");
        std::printf("%9d %12.0f %14.1f %13.1f %12.1f %12s\n", size, median(ms), median(rss), median(settled),
                    median(peak), qPrintable(ratio));
        std::fflush(stdout);
    }
    if (lock >= 0)
        ::close(lock);
    return failed ? 1 : 0;
}
