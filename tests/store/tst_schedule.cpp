/*
 * Checks the date and time arithmetic behind scheduled backups and cleaning: a countdown step, the
 * seconds left to midnight, the first and the later backup countdowns, whether a copy is due on a
 * given day, and the cutoff for cleaning old data. Every test builds fixed QDateTime values with
 * at(), so results don't depend on the real clock. Countdowns are in seconds. The rows name mode 0
 * as every day, 1 as chosen weekdays and 2 as monthly.
 */
#include <QTest>

#include "store/schedule.h"

namespace {
// at builds a QDateTime in local time, with minutes and seconds defaulting to zero.
QDateTime at(int y, int m, int d, int h, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
} // namespace

class tst_Schedule : public QObject
{
    Q_OBJECT
private slots:
    void countdownRule_data();
    void countdownRule();
    void secondsToMidnight_data();
    void secondsToMidnight();
    void initialBackupCountdown_data();
    void initialBackupCountdown();
    void backupDue_data();
    void backupDue();
    void acceptedBackupCountdown_data();
    void acceptedBackupCountdown();
    void cleanCutoff_data();
    void cleanCutoff();
};

void tst_Schedule::countdownRule_data()
{
    QTest::addColumn<int>("armed");
    QTest::addColumn<int>("firesInTick");
    // An armed value of 1 or less, down to the lowest int, fires on the first tick; larger values
    // fire after that many ticks, so 20 fires on tick 20.
    QTest::newRow("negative") << -7 << 1;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("twenty") << 20 << 20;
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << 1;
}

void tst_Schedule::countdownRule()
{
    QFETCH(int, armed);
    QFETCH(int, firesInTick);
    int countdown = armed;
    int tick = 0;
    bool fired = false;
    // The 1000-tick cap ends the loop even if countDown never fires.
    while (!fired && tick < 1000) {
        ++tick;
        fired = Schedule::countDown(countdown);
    }
    QCOMPARE(tick, firesInTick);
}

void tst_Schedule::secondsToMidnight_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("seconds");
    QTest::newRow("noon") << at(2024, 3, 15, 12) << 43200;
    QTest::newRow("last second") << at(2024, 3, 15, 23, 59, 59) << 1;
    // At 00:00 a full day of 86400 seconds is left, never zero.
    QTest::newRow("midnight itself") << at(2024, 3, 15, 0) << 86400;
    QTest::newRow("new year's eve") << at(2023, 12, 31, 23) << 3600;
}

void tst_Schedule::secondsToMidnight()
{
    QFETCH(QDateTime, now);
    QFETCH(int, seconds);
    QCOMPARE(Schedule::secondsToMidnight(now), seconds);
}

void tst_Schedule::initialBackupCountdown_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("countdown");
    const QDateTime now = at(2024, 3, 15, 10);
    // No stored copy: the last copy counts as one day before the start.
    QTest::newRow("everyday, time passed: overdue") << now << now.addDays(-1) << 0 << QTime(8, 0) << 1;
    QTest::newRow("everyday, time ahead today") << now << now.addDays(-1) << 0 << QTime(15, 0) << 5 * 3600;
    QTest::newRow("by days like everyday") << now << now.addDays(-1) << 1 << QTime(10, 30) << 1800;
    // After a copy at 02:00 today, the next one is 02:00 tomorrow, 16 hours from 10:00.
    QTest::newRow("copied this morning") << now << at(2024, 3, 15, 2) << 0 << QTime(2, 0) << 16 * 3600;
    // A last copy stored in the future is waited for: 26 hours from now reaches that copy's own
    // 12:00 the next day.
    QTest::newRow("stored time in the future") << now << at(2024, 3, 16, 12) << 0 << QTime(8, 0) << 26 * 3600;
    // Monthly from 31 January lands on 29 February, the last day of the shorter month in a leap
    // year.
    QTest::newRow("monthly from 31 Jan") << at(2024, 2, 10, 9) << at(2024, 1, 31, 10) << 2 << QTime(9, 0)
                                         << int(at(2024, 2, 10, 9).secsTo(at(2024, 2, 29, 9)));
    // By 10 March that day has passed, so the countdown is 1.
    QTest::newRow("monthly overdue") << at(2024, 3, 10, 9) << at(2024, 1, 31, 10) << 2 << QTime(9, 0) << 1;
}

void tst_Schedule::initialBackupCountdown()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, last);
    QFETCH(int, mode);
    QFETCH(QTime, time);
    QFETCH(int, countdown);
    QCOMPARE(Schedule::initialBackupCountdown(now, last, mode, time), countdown);
}

void tst_Schedule::backupDue_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("week");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<int>("next");
    const QDateTime monday = at(2024, 3, 11, 8);
    const QDateTime sunday = at(2024, 3, 17, 8);
    QTest::newRow("everyday") << monday << 0 << 0 << true << 86400;
    // In the week mask, bit 0 is Monday and bit 6 is Sunday.
    QTest::newRow("by days, Monday set") << monday << 1 << 0x01 << true << 86400;
    // Modes 0 and 1 re-arm for 86400 seconds whether or not a copy is made that day.
    QTest::newRow("by days, Monday clear") << monday << 1 << 0x7E << false << 86400;
    QTest::newRow("by days, Sunday bit 6") << sunday << 1 << 0x40 << true << 86400;
    QTest::newRow("by days, only Sunday on Monday") << monday << 1 << 0x40 << false << 86400;
    QTest::newRow("monthly from 31 Jan") << at(2024, 1, 31, 8) << 2 << 0 << true
                                         << int(at(2024, 1, 31, 8).secsTo(at(2024, 2, 29, 8)));
    QTest::newRow("unknown period") << monday << 5 << 0x7F << false << -3600; // back to the last copy
}

void tst_Schedule::backupDue()
{
    QFETCH(QDateTime, now);
    QFETCH(int, mode);
    QFETCH(int, week);
    QFETCH(bool, copy);
    QFETCH(int, next);
    // The last copy is given as an hour before now, which is where the unknown mode's -3600 comes
    // from.
    const Schedule::BackupStep step = Schedule::backupDue(now, mode, quint8(week), now.addSecs(-3600));
    QCOMPARE(step.makeCopy, copy);
    // dayDue is checked only for mode 1, where it must equal makeCopy.
    if (mode == 1)
        QCOMPARE(step.dayDue, copy);
    QCOMPARE(step.nextCountdown, next);
}

void tst_Schedule::acceptedBackupCountdown_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("countdown");
    // now is 10:00
    QTest::newRow("later today") << QTime(11, 0) << 0 << 3600;
    QTest::newRow("passed today: tomorrow") << QTime(8, 0) << 0 << 22 * 3600;
    // A time equal to now counts as passed, so the countdown is a full day.
    QTest::newRow("exactly now: tomorrow") << QTime(10, 0) << 0 << 86400;
    QTest::newRow("monthly, same day, passed") << QTime(9, 0) << 0 << 23 * 3600;
    // The days are added first: 15 days to 08:00, minus the 2 hours already past 08:00 today.
    QTest::newRow("monthly in 15 days") << QTime(8, 0) << 15 << 15 * 86400 - 2 * 3600;
}

void tst_Schedule::acceptedBackupCountdown()
{
    QFETCH(QTime, time);
    QFETCH(int, days);
    QFETCH(int, countdown);
    QCOMPARE(Schedule::acceptedBackupCountdown(at(2024, 4, 10, 10), time, days), countdown);
}

void tst_Schedule::cleanCutoff_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("cutoff");
    // From the 31st at 00:00:01, a week goes back to the 24th; one, three, six and twelve months
    // land on the same day or on the last day of a shorter month, keeping the time of day.
    QTest::newRow("week") << 0 << at(2024, 3, 24, 0, 0, 1);
    QTest::newRow("month, end of month") << 1 << at(2024, 2, 29, 0, 0, 1);
    QTest::newRow("three months") << 2 << at(2023, 12, 31, 0, 0, 1);
    QTest::newRow("six months") << 3 << at(2023, 9, 30, 0, 0, 1);
    QTest::newRow("year") << 4 << at(2023, 3, 31, 0, 0, 1);
    // Modes outside 0 to 4, here -1 and 7, give the same cutoff as the year mode 4.
    QTest::newRow("unknown is a year") << -1 << at(2023, 3, 31, 0, 0, 1);
    QTest::newRow("seven is a year") << 7 << at(2023, 3, 31, 0, 0, 1);
}

void tst_Schedule::cleanCutoff()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, cutoff);
    QCOMPARE(Schedule::cleanCutoff(at(2024, 3, 31, 0, 0, 1), mode), cutoff);
}

QTEST_GUILESS_MAIN(tst_Schedule)
#include "tst_schedule.moc"
