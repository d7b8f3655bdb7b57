#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date arithmetic of the store's schedule, counted down by the one-second tick:
// the midnight clean-up and the scheduled database copies. Window-less, so every
// rule is tested with fixed clocks.
class Schedule
{
public:
    enum CopyMode { Everyday = 0, ByDays = 1, OnceAMonth = 2 };

    // Decrements a countdown; true when it fires (the decremented value is 0 or
    // less). The caller re-arms a fired countdown.
    static bool countDown(int &countdown);

    // Seconds from `now` to 00:00:00.000 of the next day.
    static int secondsToMidnight(const QDateTime &now);

    // The countdown of the copy schedule at start, from the last copy's time.
    static int initialBackupCountdown(const QDateTime &now, const QDateTime &lastBackup,
                                      int modeCopy, const QTime &timeMakeCopy);

    // What a fired copy countdown does at `now`.
    struct BackupStep
    {
        bool makeCopy = false;    // call the copy
        bool dayDue = false;      // the "By days" weekday test (mode 1 only)
        int nextCountdown = 0;    // seconds to the next test
    };
    static BackupStep backupDue(const QDateTime &now, int modeCopy, quint8 storeWeek,
                                const QDateTime &lastBackup);

    // The copy countdown after the settings dialog was accepted with copies on.
    static int acceptedBackupCountdown(const QDateTime &now, const QTime &timeMakeCopy,
                                       int daysToMonthlyCopy);

    // The oldest time the midnight clean-up keeps: 0 one week, 1 one month,
    // 2 three months, 3 six months, anything else one year before `now`.
    static QDateTime cleanCutoff(const QDateTime &now, int modeClean);

private:
    static int secondsBetween(const QDateTime &from, const QDateTime &to);
};
