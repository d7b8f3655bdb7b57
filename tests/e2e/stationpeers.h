#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <atomic>
#include <thread>

#include "writelock.h" // another program's write lock on the database

class StationHarness;

// Peers of the station's end-to-end cases beside its display: traps from a
// device's address, another program's write lock on the database, the sqlite3
// shell that reads it, and the station's log files.

// The cold start trap of the fixtures (tests/fixtures/snmp), as sent.
QByteArray coldStartTrap();

// Sends `count` cold start traps from `source` to the station (127.0.0.1:162)
// as fast as the system takes them.
bool sendColdStarts(int count, const QString &source);

// A gateway's trap that the E1 load of a channel exceeded its threshold, the
// channel's number `number` (stored as the event's channel): numbered traps,
// whose missing numbers the database shows.
QByteArray numberedLoadTrap(quint32 number);

// Traps from `source` to the station at `perSecond`, a burst every 10 ms, from
// a thread of its own, until stop() or `limit` traps: cold starts, or with
// `numbered` numberedLoadTrap with the numbers 1, 2, 3, ... in the order sent.
class TrapFlow
{
public:
    TrapFlow() = default;
    ~TrapFlow() { stop(); }
    TrapFlow(const TrapFlow &) = delete;
    TrapFlow &operator=(const TrapFlow &) = delete;

    bool start(const QString &source, int perSecond, quint64 limit, bool numbered = false);
    // Ends the flow; the traps sent.
    quint64 stop();
    quint64 sent() const { return m_sent.load(); }
    // A send the system refused (not a datagram dropped at the receiver).
    bool failed() const { return m_failed.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<quint64> m_sent{0};
};

// One number that sqlite3 gives for `sql` on `db`; -1 when it gives none.
int sqliteNumber(const QString &db, const QString &sql);

// Waits until the program's log files hold `text`.
bool logSays(StationHarness &h, const QByteArray &text, int timeoutMs);
