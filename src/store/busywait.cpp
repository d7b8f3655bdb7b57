/*
 * Implements the SQLite busy handler that BusyWait installs: each call sleeps the next step of a
 * fixed schedule until the time-out is spent, while the NoWait and EventWrites guards raise
 * counters that make it give up at once.
 */
#include "store/busywait.h"

#include <QSqlDatabase>
#include <QThread>

#include <sqlite3.h>

#include "store/storeengine.h"

namespace {

// The engine's own steps of a wait: the milliseconds slept at each call, and
// slept before it.
constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
// Each entry is the sum of the delays before it, e.g. totals[3] = 1+2+5 = 8.
constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
constexpr int steps = int(sizeof delays / sizeof delays[0]);

} // namespace

BusyWait::BusyWait(int timeoutMs) : m_timeoutMs(timeoutMs)
{
}

void BusyWait::install(QSqlDatabase &db)
{
    if (sqlite3 *handle = StoreEngine::handle(db))
        sqlite3_busy_handler(handle, &BusyWait::handler, this);
}

int BusyWait::handler(void *self, int count)
{
    auto *wait = static_cast<BusyWait *>(self);
    const int timeout = wait->timeoutMs();
    // Returning 0 makes the engine fail the statement as busy instead of calling again.
    if (timeout <= 0 || wait->m_noWait > 0 || (wait->m_eventWrites > 0 && wait->stopAsked()))
        return 0;
    if (count == 0)
        wait->m_waits.fetchAndAddRelaxed(1);
    int delay = count < steps ? delays[count] : delays[steps - 1];
    // Past the table each call adds 100 ms, e.g. count 13 gives 228 + 2*100 = 428.
    const int before = count < steps ? totals[count] : totals[steps - 1] + (count - steps + 1) * delays[steps - 1];
    if (before + delay > timeout) {
        // The last sleep is clipped to the time-out: with 10 ms, count 3 sleeps 2 ms (8+10 > 10),
        // then count 4 runs out.
        delay = timeout - before;
        if (delay <= 0) {
            wait->m_runOut.fetchAndAddRelaxed(1);
            return 0;
        }
    }
    QThread::msleep(ulong(delay));
    return 1;
}

BusyWait::NoWait::NoWait(BusyWait &wait) : m_wait(wait)
{
    ++m_wait.m_noWait;
}

BusyWait::NoWait::~NoWait()
{
    --m_wait.m_noWait;
}

BusyWait::EventWrites::EventWrites(BusyWait &wait) : m_wait(wait)
{
    ++m_wait.m_eventWrites;
}

BusyWait::EventWrites::~EventWrites()
{
    --m_wait.m_eventWrites;
}
