// The storm tally: what comes in one storm is told once, added up, when the
// storm is quiet; a storm that goes on beyond the longest interval is told and
// begins again; everything is told, by the storm's line or, where the first is
// the caller's, by the caller's own line.
#include <QTest>

#include <QSignalSpy>

#include "core/stormtally.h"

class tst_StormTally : public QObject
{
    Q_OBJECT
private slots:
    void stormsTold_data();
    void stormsTold();
    void stormAfterATold();
    void namesOfAStorm_data();
    void namesOfAStorm();
};

void tst_StormTally::stormsTold_data()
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

void tst_StormTally::stormsTold()
{
    QFETCH(int, longestMs);
    QFETCH(QList<quint64>, counts);
    QFETCH(QList<quint64>, told);
    StormTally tally(StormTally::FirstCounted);
    tally.setIntervals(0, longestMs);
    QSignalSpy lines(&tally, &StormTally::stormEnded);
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

void tst_StormTally::stormAfterATold()
{
    StormTally tally(StormTally::FirstCounted);
    tally.setIntervals(0, 60000);
    QSignalSpy lines(&tally, &StormTally::stormEnded);
    QVERIFY(tally.add(40));
    QCOMPARE(tally.untold(), quint64(40));
    QTRY_COMPARE(lines.size(), 1);
    // The next drops begin a storm of their own.
    QVERIFY(tally.add(3));
    QVERIFY(!tally.add(4));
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

namespace {

// "A<from>", "A<from + 1>", ... `n` of them.
QStringList alarmNames(int from, int n)
{
    QStringList names;
    for (int i = from; i < from + n; ++i)
        names.append(QStringLiteral("A%1").arg(i));
    return names;
}

} // namespace

void tst_StormTally::namesOfAStorm_data()
{
    QTest::addColumn<int>("first"); // StormTally::First
    QTest::addColumn<int>("alarms"); // A0, A1, ... one storm, then a flush
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QStringList>("names");
    const int caller = StormTally::FirstToldByCaller;
    const int counted = StormTally::FirstCounted;
    const int shown = StormTally::ShownNames;
    // The caller names the first itself: it is in no line, and a storm of one
    // has nothing more to tell.
    QTest::newRow("caller's first, alone") << caller << 1 << quint64(0) << QStringList();
    QTest::newRow("caller's first and two") << caller << 3 << quint64(2) << alarmNames(1, 2);
    QTest::newRow("caller's first and the names' bound")
        << caller << 1 + shown << quint64(shown) << alarmNames(1, shown);
    QTest::newRow("caller's first, beyond the bound") << caller << 400 << quint64(399) << alarmNames(1, shown);
    QTest::newRow("all counted") << counted << 7 << quint64(7) << alarmNames(0, shown);
}

void tst_StormTally::namesOfAStorm()
{
    QFETCH(int, first);
    QFETCH(int, alarms);
    QFETCH(quint64, count);
    QFETCH(QStringList, names);
    StormTally tally{StormTally::First(first)};
    QSignalSpy lines(&tally, &StormTally::stormEnded);
    QList<int> begun;
    for (int i = 0; i < alarms; ++i)
        if (tally.add(1, QStringLiteral("A%1").arg(i)))
            begun.append(i);
    QCOMPARE(begun, QList<int>{0});
    QCOMPARE(tally.untold(), count);
    tally.flush();
    QCOMPARE(lines.size(), count > 0 ? 1 : 0);
    if (count > 0) {
        QCOMPARE(lines.first().at(0).value<quint64>(), count);
        QCOMPARE(lines.first().at(1).toStringList(), names);
    }
    // The next one begins a storm of its own, named by the caller again.
    QVERIFY(tally.add(1, QStringLiteral("B")));
    tally.flush();
    QCOMPARE(lines.size(), (count > 0 ? 1 : 0) + (first == StormTally::FirstCounted ? 1 : 0));
}

QTEST_GUILESS_MAIN(tst_StormTally)
#include "tst_stormtally.moc"
