// The signals that quit: each is read in the event loop and told once, a
// second one as well, and none ends the process by itself.
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

#include "app/quitsignals.h"

class tst_QuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void installsItsHandlers();
    void eachIsToldInTheEventLoop_data();
    void eachIsToldInTheEventLoop();
};

void tst_QuitSignals::installsItsHandlers()
{
    QuitSignals quit;
    QVERIFY(quit.isInstalled());
    QCOMPARE(QuitSignals::handled(), (QList<int>{SIGTERM, SIGHUP, SIGINT}));
    QCOMPARE(quit.first(), 0);
}

void tst_QuitSignals::eachIsToldInTheEventLoop_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Each row with an object of its own, made before its signals and gone after
// them: a row passes alone, in any order.
void tst_QuitSignals::eachIsToldInTheEventLoop()
{
    QFETCH(int, number);
    const auto quit = std::make_unique<QuitSignals>();
    QVERIFY(quit->isInstalled());
    QCOMPARE(quit->first(), 0);
    QSignalSpy received(quit.get(), &QuitSignals::received);
    // Twice, as a session manager or an impatient operator does: the process
    // lives on, and each is told, in the event loop, not in the handler.
    QCOMPARE(::raise(number), 0);
    QCOMPARE(::raise(number), 0);
    QCOMPARE(received.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    QCOMPARE(received.at(0).at(0).toInt(), number);
    QCOMPARE(received.at(1).at(0).toInt(), number);
    QCOMPARE(quit->first(), number);
}

QTEST_GUILESS_MAIN(tst_QuitSignals)
#include "tst_quitsignals.moc"
