#pragma once

#include <QAtomicInteger>
#include <QElapsedTimer>

#include <array>

class BusyWait;
class QSqlDatabase;
struct sqlite3;

// The size budget of the database thread's write-ahead log: the log stays
// within limit() at every moment, also when the station is killed. After a
// commit it is truncated once the room left in it is less than the largest of
// the last commits took (the next commit of that size would pass the limit),
// and a transaction is committed early when its events would take more than
// the room left (wouldPassLimit()), as events took room in the log of late. An
// eighth of the limit is kept for what a commit takes beyond its rows (the
// pages above them, a page that splits). A log found at the first commit (left
// by a run that was killed) is truncated then.
//
// A truncation never waits for a reader of the log (another program, the
// station's own full check or copy): the log then keeps its size, the commits
// go on as promptly as ever, and the next commit tries again; without commits,
// the thread tries again at its retry interval (msToRetry()).
//
// The arithmetic (framesAfterCommit(), committed(), wouldPassLimit()) needs
// neither a connection nor a disk; watch(), afterCommit() and truncate() are
// its side on the engine. Used on the database thread only, but for
// largestBytes().
class WalBudget
{
public:
    static constexpr qint64 defaultLimitBytes = 4 * 1024 * 1024;
    // The commits whose sizes the budget keeps in mind.
    static constexpr int recentCommits = 16;

    explicit WalBudget(qint64 limitBytes = defaultLimitBytes);
    WalBudget(const WalBudget &) = delete;
    WalBudget &operator=(const WalBudget &) = delete;

    // The size the log is kept within; 0: none (the log then grows under load).
    void setLimit(qint64 bytes);
    qint64 limit() const { return m_limit; }

    // The bytes of a frame of the log (a page and its header); 0 until known.
    void setFrameBytes(qint64 bytes) { m_frameBytes = bytes; }
    // The frames that the log holds after a commit, as the engine tells them.
    void framesAfterCommit(int frames);
    // After a commit of `events` events (on top of the frames told since the
    // last call), with the log `logBytes` long: whether to truncate it now.
    bool committed(qint64 logBytes, qint64 events);
    // Whether `uncommittedEvents` events and those of one more insert (32
    // rows at most) could carry the log past its limit at their commit. Never
    // while the log is held: committing more often would not help it.
    bool wouldPassLimit(qint64 uncommittedEvents) const;
    // The log was truncated to nothing.
    void emptied();
    // Whether a truncation left the log as it was, because a reader still uses
    // it or the checkpoints are held (setHeld()), and the time until it is
    // tried again without a commit.
    bool held() const { return m_held; }
    void setHeld(bool held) { m_held = held; }
    int msToRetry(int intervalMs) const;
    // The file was replaced: its log is measured from nothing.
    void newFile();
    // The largest size of the log right after a commit (what a kill at that
    // moment leaves); readable from any thread.
    qint64 largestBytes() const { return m_largest.loadRelaxed(); }
    // The truncations tried (truncate()); readable from any thread.
    qint64 truncations() const { return m_truncations.loadRelaxed(); }

    // From now on the engine tells the frames of the log after every commit
    // on `db` (its handle keeps a pointer to this object). Once per file.
    void watch(QSqlDatabase &db);
    // committed() with the log's size on the disk.
    bool afterCommit(QSqlDatabase &db, qint64 events);
    // Outside any transaction: copies the log into the file and starts it
    // again from nothing, without waiting for a reader (see above): the
    // connection's busy handler `busy` waits no time meanwhile. A checkpoint
    // of another connection in progress is waited for a moment.
    void truncate(QSqlDatabase &db, BusyWait &busy);

private:
    static int hook(void *self, sqlite3 *, const char *, int frames);

    qint64 m_limit;
    int m_frames = 0;             // in the log after the last commit
    qint64 m_committedFrames = 0; // written by the commits since committed()
    qint64 m_frameBytes = 0;
    qint64 m_size = 0;            // the log's size after the last commit
    std::array<qint64, recentCommits> m_recent{}; // bytes of the last commits
    size_t m_next = 0;
    qint64 m_eventBytes = 512;    // the most an event took of late
    bool m_started = false;       // the log found at the start was dealt with
    bool m_held = false;
    QElapsedTimer m_sinceHeld;
    QAtomicInteger<qint64> m_largest;
    QAtomicInteger<qint64> m_truncations;
};
