// Helper of the crash tests: opens the database given as argument (a new one,
// or with "--existing" the one that is there), queues events and reports how
// many it has queued; the test kills it hard.
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "core/eventcodes.h"
#include "store/eventstore.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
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
