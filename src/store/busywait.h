#pragma once

#include <QAtomicInt>
#include <QAtomicInteger>

class QSqlDatabase;

// How long the store's connection waits for a lock that another program
// holds: its busy handler, in place of the engine's busy time-out. A wait
// lasts up to the time-out, in the engine's own steps; no time at all within
// a NoWait (a truncation of the log never waits for a reader); and once the
// database thread is asked to stop (setStopAsked()), a wait of the writes of
// events (within an EventWrites) ends at once and none begins: the events of
// a write that fails are kept, and the thread's end tries them once more
// with a whole wait of its own, so that a quit beside another program's
// write lock waits for it once, not once for every step of the end. Counts
// the waits it began and those that ran out, readable from any thread.
class BusyWait
{
public:
    explicit BusyWait(int timeoutMs = 5000);
    BusyWait(const BusyWait &) = delete;
    BusyWait &operator=(const BusyWait &) = delete;

    void setTimeoutMs(int ms) { m_timeoutMs.storeRelaxed(ms); }
    int timeoutMs() const { return m_timeoutMs.loadRelaxed(); }
    // The handler of `db`'s connection from now on: again after each open of
    // it (an open, like "PRAGMA busy_timeout", gives the engine's own back).
    void install(QSqlDatabase &db);
    // From any thread: the stop is asked (see above), or no longer.
    void setStopAsked(bool asked) { m_stopAsked.storeRelease(asked ? 1 : 0); }
    bool stopAsked() const { return m_stopAsked.loadAcquire() != 0; }
    // The waits begun since the object was made, and those of them that ran
    // out (the statement failed for the lock).
    qint64 waits() const { return m_waits.loadRelaxed(); }
    qint64 runOut() const { return m_runOut.loadRelaxed(); }

    // The statements run while one lives wait no time for a lock.
    class NoWait
    {
    public:
        explicit NoWait(BusyWait &wait);
        ~NoWait();
        NoWait(const NoWait &) = delete;
        NoWait &operator=(const NoWait &) = delete;

    private:
        BusyWait &m_wait;
    };
    // The statements run while one lives write events: their wait ends once
    // the stop is asked.
    class EventWrites
    {
    public:
        explicit EventWrites(BusyWait &wait);
        ~EventWrites();
        EventWrites(const EventWrites &) = delete;
        EventWrites &operator=(const EventWrites &) = delete;

    private:
        BusyWait &m_wait;
    };

private:
    static int handler(void *self, int count);

    QAtomicInt m_timeoutMs;
    QAtomicInt m_stopAsked;
    QAtomicInteger<qint64> m_waits;
    QAtomicInteger<qint64> m_runOut;
    // Set and read on the thread of the connection only.
    int m_noWait = 0;
    int m_eventWrites = 0;
};
