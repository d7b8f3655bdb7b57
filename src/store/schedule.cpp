/*
 * Turns the store's schedule into countdowns of whole seconds for a one-second tick. Every
 * difference goes through secondsBetween(), which clamps to the int range.
 * initialBackupCountdown() arms the copy countdown at start. backupDue() decides, each time that
 * countdown fires, whether to copy and how long to wait next. acceptedBackupCountdown() re-arms it
 * after the settings change, and cleanCutoff() gives the clean-up's age limit.
 */
#include "store/schedule.h"

#include <limits>

bool Schedule::countDown(int &countdown)
{
    // Saturates at the int minimum instead of wrapping. A countdown of 1 becomes 0 and fires.
    if (countdown > std::numeric_limits<int>::min())
        --countdown;
    return countdown <= 0;
}

int Schedule::secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // Clamped because the countdowns are ints: a gap of 3,000,000,000 seconds gives INT_MAX.
    const qint64 s = from.secsTo(to);
    if (s > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (s < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(s);
}

int Schedule::secondsToMidnight(const QDateTime &now)
{
    // At 23:59:59.400, this gives 1 second.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeSpec());
    // secsTo drops the milliseconds; the clean-up runs in the tick that reaches 0.
    return secondsBetween(now, midnight);
}

int Schedule::initialBackupCountdown(const QDateTime &now, const QDateTime &lastBackup,
                                     int modeCopy, const QTime &timeMakeCopy)
{
    if (now < lastBackup)
        return secondsBetween(now, lastBackup);
    const int elapsed = secondsBetween(lastBackup, now);
    QDateTime advanced;
    switch (modeCopy) {
    case Everyday:
    case ByDays:
        advanced = lastBackup.addDays(1);
        break;
    case OnceAMonth:
        advanced = lastBackup.addMonths(1);
        break;
    default:
        return 1; // no copy is ever made in this mode; the value does not matter
    }
    // The copy is due on the day or month after the last copy, at the copy time, or at midnight if
    // that time is invalid. Say the last copy was Monday 10:00, the mode Everyday, the time 03:00,
    // and now Monday 20:00. Then due is Tuesday 03:00, the interval is 61200 and elapsed is 36000,
    // which gives 25200.
    const QDateTime due(advanced.date(), timeMakeCopy.isValid() ? timeMakeCopy : QTime(0, 0),
                        lastBackup.timeSpec());
    const int interval = secondsBetween(lastBackup, due);
    if (elapsed < interval)
        return interval - elapsed;
    return 1; // overdue: fires in the first tick
}

Schedule::BackupStep Schedule::backupDue(const QDateTime &now, int modeCopy, quint8 storeWeek,
                                         const QDateTime &lastBackup)
{
    BackupStep step;
    QDateTime next;
    switch (modeCopy) {
    case Everyday:
        step.makeCopy = true;
        next = now.addDays(1);
        break;
    case ByDays: {
        const int day = now.date().dayOfWeek(); // Monday 1 ... Sunday 7
        // Bit 0 of storeWeek is Monday, up to bit 6 for Sunday. With storeWeek 5 only Monday and
        // Wednesday copy; on any other day the countdown is re-armed for a day later.
        step.dayDue = (storeWeek >> (day - 1)) & 1;
        step.makeCopy = step.dayDue;
        next = now.addDays(1);
        break;
    }
    case OnceAMonth:
        step.makeCopy = true;
        next = now.addMonths(1);
        break;
    default:
        next = lastBackup;
        break;
    }
    step.nextCountdown = secondsBetween(now, next);
    return step;
}

int Schedule::acceptedBackupCountdown(const QDateTime &now, const QTime &timeMakeCopy,
                                      int daysToMonthlyCopy)
{
    // Starts today at the copy time, moves daysToMonthlyCopy days on, then steps by days until due
    // is strictly after now. For now 10:00, time 03:00 and 0 days, today's 03:00 has passed, so
    // due is tomorrow's 03:00 and the result is 61200.
    QDateTime due(now.date(), timeMakeCopy.isValid() ? timeMakeCopy : QTime(0, 0), now.timeSpec());
    due = due.addDays(daysToMonthlyCopy);
    // Bounded: the due time is at most one day behind after the first step.
    for (int i = 0; i < 400 && secondsBetween(now, due) <= 0; ++i)
        due = due.addDays(1);
    return secondsBetween(now, due);
}

QDateTime Schedule::cleanCutoff(const QDateTime &now, int modeClean)
{
    switch (modeClean) {
    case 0:
        return now.addDays(-7);
    case 1:
        // Qt's addMonths clamps to the month's last day: from 31 March, one month back gives the
        // last day of February.
        return now.addMonths(-1);
    case 2:
        return now.addMonths(-3);
    case 3:
        return now.addMonths(-6);
    default:
        return now.addYears(-1);
    }
}
