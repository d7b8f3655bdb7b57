// Helper of the crash tests: opens the database given as argument (a new one,
// or with "--existing" the one that is there), queues events and reports how
// many it has queued; the test kills it hard.
// With "--switch N" it puts the database aside as damaged (DamagedFileSwitch)
// and kills itself hard in the middle: after the new file is made (N = -1),
// after the mark (0) or after the first N renames.
#include <QCoreApplication>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "core/eventcodes.h"
#include "store/damagedfileswitch.h"
#include "store/eventstore.h"

static int switchAndDie(const QString &file, int steps)
{
    DamagedFileSwitch change(file);
    if (!change.prepare(5000)) {
        std::fprintf(stderr, "%s\n", qPrintable(change.error()));
        return 4;
    }
    if (steps >= 0 && !change.begin())
        return 5;
    for (int i = 0; i < steps && i < change.stepCount(); ++i)
        if (!change.step(i))
            return 6;
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 7;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (argc > 3 && qstrcmp(argv[2], "--switch") == 0)
        return switchAndDie(QString::fromLocal8Bit(argv[1]), QByteArray(argv[3]).toInt());
    const bool existing = argc > 2 && qstrcmp(argv[2], "--existing") == 0;
    EventStore store;
    if (store.open(QString::fromLocal8Bit(argv[1])).status != (existing ? EventStore::Opened : EventStore::Created))
        return 3;
    for (int batch = 0; batch < 100000; ++batch) {
        for (int i = 0; i < 100; ++i)
            store.post(eventInsertStatement(
                1, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, batch * 100 + i));
        std::printf("queued %d\n", (batch + 1) * 100);
        std::fflush(stdout);
        QThread::msleep(20);
    }
    return 0;
}
