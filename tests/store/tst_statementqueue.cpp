/*
 * Checks that statements put on a StatementQueue from the main thread come out of take() on a
 * second thread in the order they were put, each tagged by its one bound value.
 */
#include <QTest>
#include <QThread>

#include "store/statementqueue.h"

class TestStatementQueue : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderAcrossThreads();
};

void TestStatementQueue::keepsOrderAcrossThreads()
{
    StatementQueue queue;
    QStringList seen;
    QThread *reader = QThread::create([&] {
        for (int i = 0; i < 100; ++i)
            seen << queue.take().statement.values.value(0).toString();
    });
    reader->start();
    for (int i = 0; i < 100; ++i)
        queue.put(SqlStatement{QStringLiteral("?"), {QString::number(i)}});
    // The five-second bound keeps a reader still waiting in take() from hanging the test; it fails
    // instead.
    QVERIFY(reader->wait(5000));
    delete reader;
    QCOMPARE(seen.size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(seen.at(i), QString::number(i));
}

QTEST_GUILESS_MAIN(TestStatementQueue)
#include "tst_statementqueue.moc"
