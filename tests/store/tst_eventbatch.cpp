// A burst of events through EventBatch: the live log gets one insertion, the
// database every row in order (statements of several rows each), and like lines
// share their strings.
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/eventcodes.h"
#include "store/eventbatch.h"
#include "store/eventstore.h"
#include "history/loglistmodel.h"
#include "storetestutil.h"

class TestEventBatch : public QObject
{
    Q_OBJECT
private slots:
    void burstInOnePiece_data();
    void burstInOnePiece();
    void timesOncePerSecond();
};

// Three cases: a burst of 461 events, whose log rows must arrive in one insertion, and one or
// three events added outside a burst, which reach the log one at a time.
void TestEventBatch::burstInOnePiece_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<bool>("inBurst");
    // 461 = 14 statements of 32 rows, one of 8 and five single rows.
    QTest::newRow("burst of 461") << 461 << true;
    QTest::newRow("one event outside a burst") << 1 << false;
    QTest::newRow("three events outside a burst") << 3 << false;
}

// Every seventh event (i % 7 == 6) goes to the log without a row, so the log holds all events
// while the database holds only the others, in their order.
void TestEventBatch::burstInOnePiece()
{
    QFETCH(int, events);
    QFETCH(bool, inBurst);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    LogListModel log;
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    EventBatch batch(&log, &store);
    const QDateTime when(QDate(2026, 2, 3), QTime(7, 5, 9));
    // Between begin() and end() the log stays empty; the check inside the loop expects no rows
    // until the burst ends.
    if (inBurst)
        batch.begin();
    for (int i = 0; i < events; ++i) {
        auto *entry = new LogEntry;
        // Both times come from the batch, so events within the same second reuse one formatted
        // string.
        entry->time = batch.logTime(when);
        entry->source = QStringLiteral("Site\\gw");
        entry->text = i % 2 ? QStringLiteral(" - Trap: coldStart ") : QStringLiteral(" - Trap: warmStart ");
        entry->level = 1;
        const EventRow row{12, batch.storeTime(when), i % 2 ? EventCode::ColdStart : EventCode::WarmStart, i};
        batch.add(entry, i % 7 == 6 ? nullptr : &row); // every seventh is not stored (as code 76)
        QCOMPARE(log.rowCount(), inBurst ? 0 : i + 1);
    }
    if (inBurst)
        batch.end();
    // A burst gives exactly one rowsInserted signal; outside a burst each event gives its own.
    QCOMPARE(inserted.size(), inBurst ? 1 : events);
    QCOMPARE(log.rowCount(), events);
    for (int row = 0; row < events; ++row)
        QCOMPARE(log.index(row).data(LogListModel::TextRole).toString(),
                 row % 2 ? QStringLiteral(" - Trap: coldStart ") : QStringLiteral(" - Trap: warmStart "));
    // The log's time text has the form "<dd.MM.yyyy hh:mm:ss> ", with a trailing blank.
    QCOMPARE(log.index(0).data(LogListModel::TimeRole).toString(), QStringLiteral("<03.02.2026 07:05:09> "));
    store.stop(); // executes what is queued and commits
    QStringList expected;
    // The expected rows skip the events that had no row; odd channels carry type 83 and even ones
    // 84.
    for (int i = 0; i < events; ++i)
        if (i % 7 != 6)
            expected << QStringLiteral("12|2026-02-03T07:05:09|%1|%2").arg(i % 2 ? 83 : 84).arg(i);
    // Ordering by rowid shows the statements kept the insertion order of the rows.
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT id, date, type, channel FROM logdata ORDER BY rowid;")),
             expected.join(QLatin1Char('\n')));
}

// a and b differ only in milliseconds (100 and 900), so b reuses a's string; c falls in the next
// second and is formatted anew.
void TestEventBatch::timesOncePerSecond()
{
    // With no log and no store, only the batch's time formatting is exercised.
    EventBatch batch(nullptr, nullptr);
    const QDateTime a(QDate(2026, 2, 3), QTime(7, 5, 9, 100));
    const QDateTime b(QDate(2026, 2, 3), QTime(7, 5, 9, 900));
    const QDateTime c(QDate(2026, 2, 3), QTime(7, 5, 10));
    const QString first = batch.storeTime(a);
    QCOMPARE(first, QStringLiteral("2026-02-03T07:05:09"));
    QVERIFY(batch.storeTime(b).isSharedWith(first)); // the same second: formatted once
    QCOMPARE(batch.storeTime(c), QStringLiteral("2026-02-03T07:05:10"));
    QCOMPARE(batch.logTime(QDateTime(QDate(2026, 2, 4), QTime(7, 5, 10))), QStringLiteral("<04.02.2026 07:05:10> "));
    // Lines equal to the one before share its strings.
    LogListModel log;
    EventBatch sharing(&log, nullptr);
    // i / 2 gives the times "<0> ", "<0> " and "<1> ", so rows 0 and 1 have equal time text and
    // row 2 does not; source and text are equal in all three.
    for (int i = 0; i < 3; ++i) {
        auto *e = new LogEntry;
        e->time = QStringLiteral("<%1> ").arg(i / 2); // built at run time, as the sink does
        e->source = QStringLiteral("Site\\%1").arg(QStringLiteral("gw"));
        e->text = QString::number(83);
        sharing.add(e, nullptr);
        // begin() comes after the second add, so the third entry is shared with a line that was
        // added outside the burst.
        if (i == 1)
            sharing.begin(); // the third within a burst
    }
    sharing.end();
    const auto at = [&log](int row, int role) { return log.index(row).data(role).toString(); };
    // Comparing constData pointers proves that the strings share storage, not merely that their
    // texts are equal.
    QCOMPARE(at(0, LogListModel::SourceRole).constData(), at(1, LogListModel::SourceRole).constData());
    QCOMPARE(at(1, LogListModel::SourceRole).constData(), at(2, LogListModel::SourceRole).constData());
    QCOMPARE(at(0, LogListModel::TextRole).constData(), at(2, LogListModel::TextRole).constData());
    // Row 2's time text differs from row 0's, so their strings must not share storage.
    QVERIFY(at(0, LogListModel::TimeRole).constData() != at(2, LogListModel::TimeRole).constData());
}

QTEST_GUILESS_MAIN(TestEventBatch)
#include "tst_eventbatch.moc"
