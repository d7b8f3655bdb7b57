// The tally of traps the system dropped: the counts of one storm are told once,
// added up, when the storm is quiet; a storm that goes on beyond the longest
// interval is told and begins again; every count is told.
#include <QtTest>

#include <QSignalSpy>

#include "snmp/droptally.h"

class tst_DropTally : public QObject
{
    Q_OBJECT
private slots:
    void stormsTold_data();
    void stormsTold();
    void stormAfterATold();
};

void tst_DropTally::stormsTold_data()
{
    QTest::addColumn<int>("longestMs");
    QTest::addColumn<QList<quint64>>("counts"); // added in one go, the event loop not running
    QTest::addColumn<QList<quint64>>("told");
    QTest::newRow("one storm, one line") << 60000 << QList<quint64>{300, 12000, 1} << QList<quint64>{12301};
    QTest::newRow("nothing dropped") << 60000 << QList<quint64>{0, 0} << QList<quint64>{};
    QTest::newRow("one count") << 60000 << QList<quint64>{95024} << QList<quint64>{95024};
    // Every count past the longest interval tells the storm so far.
    QTest::newRow("longest interval over at every count")
        << 0 << QList<quint64>{5, 7, 1} << QList<quint64>{5, 7, 1};
    QTest::newRow("beyond 32 bits") << 60000 << QList<quint64>{0xFFFFFFFFull, 2} << QList<quint64>{0x100000001ull};
}

void tst_DropTally::stormsTold()
{
    QFETCH(int, longestMs);
    QFETCH(QList<quint64>, counts);
    QFETCH(QList<quint64>, told);
    DropTally tally;
    tally.setIntervals(0, longestMs);
    QSignalSpy lines(&tally, &DropTally::stormEnded);
    quint64 sum = 0;
    for (quint64 c : counts) {
        tally.add(c);
        sum += c;
    }
    QTRY_COMPARE(quint64(lines.size()), quint64(told.size()));
    QList<quint64> got;
    for (const QList<QVariant> &args : lines)
        got << args.first().value<quint64>();
    QCOMPARE(got, told);
    QCOMPARE(tally.untold(), quint64(0));
    quint64 toldSum = 0;
    for (quint64 c : got)
        toldSum += c;
    QCOMPARE(toldSum, sum);
}

void tst_DropTally::stormAfterATold()
{
    DropTally tally;
    tally.setIntervals(0, 60000);
    QSignalSpy lines(&tally, &DropTally::stormEnded);
    tally.add(40);
    QCOMPARE(tally.untold(), quint64(40));
    QTRY_COMPARE(lines.size(), 1);
    // The next drops begin a storm of their own.
    tally.add(3);
    tally.add(4);
    QTRY_COMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).first().value<quint64>(), quint64(7));
    // Told at once on request, and only once.
    tally.add(9);
    tally.flush();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(2).first().value<quint64>(), quint64(9));
    tally.flush();
    QCOMPARE(lines.size(), 3);
}

QTEST_GUILESS_MAIN(tst_DropTally)
#include "tst_droptally.moc"
