// Timings of the frame's window-less parts:
//  - the file log handler, which opens, appends to and closes its hourly file for
//    every message (nothing is buffered between messages);
//  - the tick's date arithmetic, which runs once a second.
// Usage: bench_frame [messages]   (default 20000)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include "core/eventtable.h"
#include "store/filelog.h"
#include "store/schedule.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("bench_frame [messages]: file log and tick arithmetic timings\n");
        return 0;
    }
    const int messages = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 20000;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    FileLog::Switches all;
    all.debug = all.warning = all.critical = true;
    FileLog::install(all, dir.path());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < messages; ++i)
        qWarning("bench_frame message %d with some text of a typical length for a station", i);
    const qint64 logNs = clock.nsecsElapsed();
    qInstallMessageHandler(nullptr);
    qint64 bytes = 0;
    for (const QString &f : QDir(dir.path()).entryList(QStringList{QStringLiteral("log*.txt")}, QDir::Files))
        bytes += QFileInfo(dir.filePath(f)).size();

    // The tick: one clean-up check, one copy check and the event text of a line.
    const int ticks = 200000;
    const QDateTime start(QDate(2024, 3, 11), QTime(8, 0));
    EventTable::Names names;
    names.loops = QStringList{QStringLiteral("Door"), QStringLiteral("Hall"), QStringLiteral("Yard"),
                              QStringLiteral("Roof")};
    const QString text = EventTable::sourceText(EventCode::LoopState + 2);
    qint64 sink = 0;
    clock.restart();
    for (int i = 0; i < ticks; ++i) {
        const QDateTime now = start.addSecs(i);
        sink += Schedule::secondsToMidnight(now);
        sink += Schedule::backupDue(now, 1, 0x55, start).nextCountdown;
        sink += EventTable::fillText(text, EventCode::LoopState + 2, i & 3, names, QStringLiteral("delete"))
                    .size();
    }
    const qint64 tickNs = clock.nsecsElapsed();

    std::printf("file log: %d messages in %.1f ms, %.1f us per message (open, append, close), %lld bytes\n",
                messages, logNs / 1e6, logNs / 1e3 / messages, static_cast<long long>(bytes));
    std::printf("tick arithmetic: %d ticks in %.1f ms, %.2f us per tick (checksum %lld)\n", ticks, tickNs / 1e6,
                tickNs / 1e3 / ticks, static_cast<long long>(sink));
    return 0;
}
