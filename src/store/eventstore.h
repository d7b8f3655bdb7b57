#pragma once

#include <QAtomicInt>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QThread>

#include <QElapsedTimer>

#include <array>
#include <functional>

#include "store/eventbacklog.h"
#include "store/statementqueue.h"

class QMutex;
class QSqlDatabase;
struct sqlite3;

// The outcome of one statement run on the database thread.
struct SqlResult
{
    bool ok = true;
    QString error;           // the driver's error text when !ok
    QList<QSqlRecord> rows;  // every row of a query, read on the database thread; none when !ok
    int rowsAffected = 0;
    bool damaged = false;    // !ok because the engine found the file damaged
};

// Runs `statement` on `db` with its values bound; reads all rows of a query.
// A row that cannot be read fails the statement (no rows, the driver's error).
SqlResult execStatement(QSqlDatabase &db, const SqlStatement &statement);

// The database thread: the only thread that touches the station's connection.
// It executes the queued tasks in the order they were put, keeps a transaction
// open and commits it (and begins a new one) whenever the queue has run empty,
// at most a second after the first change, so that every event is on disk
// within about a second.
//
// An event insert or a commit that fails (a full disk, a file that went away)
// loses nothing: the events since the last good commit are kept in memory, in
// order, and written again once a second until the database takes them (part
// by part, with the events that come meanwhile kept behind them). One
// incident is told once: storingFailed when storing first stops, and
// storingResumed only once storing has gone on without a failure for
// resumeQuietMs(), so that a nearly full disk that takes and refuses events by
// turns is not reported at every retry. The bound of `retryLimit()` kept
// events is held event by event: beyond it the newest are dropped and counted
// (storingLimitReached once); the thread goes on trying to write the kept ones.
// A file that the engine finds damaged (SQLITE_CORRUPT, SQLITE_NOTADB) is
// written no more: its events stay in memory only, up to the bound, until the
// store ends. The kept events are packed by this thread into a few large
// buffers (EventBacklog), not left in the small blocks the window thread made
// for each of them: once they are written, the memory they took goes back to
// the system.
// After a commit the page cache gives back its pages once it holds more than
// the bound kept between transactions (setPageCacheKeptBytes).
// The write-ahead log stays within walLimitBytes() at every moment, also
// when the station is killed: after a commit it is checkpointed and truncated
// once the room left in it is less than the largest commit of late took, a
// transaction whose events would pass the limit at its commit is committed
// before, and a log left by a run that was killed is truncated at the first
// commit. That never waits for another program that still reads from the
// log: the rows that come meanwhile are committed as promptly as all others,
// and a later commit truncates the log once the reader has gone.
class insertDatabaseThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int defaultRetryLimit = 1000000;
    static constexpr qint64 defaultWalLimitBytes = 4 * 1024 * 1024;
    static constexpr int defaultResumeQuietMs = 5000;

    insertDatabaseThread(StatementQueue *queue, const QString &connectionName);

    QString connectionName() const { return m_connection; }

    // Set before the thread starts.
    void setRetryLimit(int events) { m_retryLimit = events; }
    int retryLimit() const { return m_retryLimit; }
    void setRetryIntervalMs(int ms) { m_retryIntervalMs = ms; }
    // The quiet time may also change while the thread runs (from any thread);
    // it counts from the thread's next turn.
    void setResumeQuietMs(int ms) { m_resumeQuietMs.storeRelaxed(ms); }
    void setWalLimitBytes(qint64 bytes) { m_walLimit = bytes; m_recentCommits = {{bytes / 4}}; }
    qint64 walLimitBytes() const { return m_walLimit; }
    // Held around the checkpoint thread's checkpoints; a truncation waits for it.
    void setCheckpointLock(QMutex *lock) { m_checkpointLock = lock; }
    // The largest size of the write-ahead log right after a commit (what a
    // kill at that moment leaves); readable from any thread.
    qint64 largestWalBytes() const { return m_walLargest.loadRelaxed(); }
    // The connection's busy time-out (the store's), given back after a
    // truncation of the log, which runs without one.
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    // What the page cache may keep after a commit (0: no bound of its own).
    void setPageCacheKeptBytes(qint64 bytes) { m_pageCacheKept = bytes; }
    // Whether each commit that changes the file raises its count of commits
    // (a file with the station's identity; see StoreIdentity). Set on the thread.
    void setCountCommits(bool on) { m_countCommits = on; }
    bool countsCommits() const { return m_countCommits; }

    // After the thread has ended: whether its last "COMMIT;" succeeded with every
    // kept event written, and the driver's error when not.
    bool finalCommitOk() const { return m_finalOk; }
    QString finalCommitError() const { return m_finalError; }
    // Events that wait in memory for the database now; readable from any thread.
    qint64 keptEvents() const { return m_keptShown.loadRelaxed(); }
    // The file was found damaged elsewhere (the full check, a query): from the
    // thread's next turn on it is handled as when a write meets the damage.
    // Callable from any thread.
    void fileFoundDamaged(const QString &findings);
    // Whether the thread writes no more into the file because it is damaged;
    // readable from any thread.
    bool writesNoMore() const { return m_writesNoMore.loadRelaxed(); }
    // Whether the file is known damaged, so that no checkpoint may copy the log
    // into it: set at once (by fileFoundDamaged(), or when a write meets the
    // damage), before the thread's next turn. Readable from any thread; a
    // checkpoint looks at it while it holds the checkpoint lock.
    bool checkpointsStopped() const { return m_checkpointsStopped.loadAcquire(); }

signals:
    // Events could not be stored; `kept` of them wait in memory. `damaged`: the
    // engine found the file damaged; nothing more is written to it, the events
    // stay in memory only (up to the bound) and are lost when the store ends.
    // Told again, with `damaged`, when a file already refusing events turns
    // out to be damaged.
    void storingFailed(const QString &error, int kept, bool damaged);
    // The database takes events again; `written` kept events are in the file:
    // those kept since storing was last refused, written back (of a disk that
    // took and refused events by turns, those written back before the last
    // refusal are left out: they are stored like the events before it).
    // `dropped` newer ones were lost at the bound in the whole incident.
    void storingResumed(int written, int dropped);
    // `kept` events wait, exactly the bound (or fewer when a statement that is
    // no event insert did not fit), and no more can be kept: newer ones are dropped.
    void storingLimitReached(const QString &error, int kept, bool damaged);

protected:
    void run() override;

private:
    class Prepared;
    bool commitIfDirty(QSqlDatabase &db, Prepared &prepared);
    void insertEvent(QSqlDatabase &db, Prepared &prepared, const SqlStatement &statement);
    // Writes the statement that heads `tasks`, or the one-row event inserts
    // that head it as one insert; the count of tasks done.
    int insertEvents(QSqlDatabase &db, Prepared &prepared, const QList<DbTask> &tasks);
    void storingStopped(QSqlDatabase &db, Prepared &prepared, const QString &error, bool damaged);
    void tellStopped(const QString &error, bool damaged);
    void tellLimitIfReached(const QString &error);
    void keep(const SqlStatement &statement, const QString &error);
    bool writeKept(QSqlDatabase &db, Prepared &prepared, const EventBacklog::Part &part, QString *error);
    bool retryKept(QSqlDatabase &db, Prepared &prepared);
    void releaseBacklog();
    static int walCommitted(void *self, sqlite3 *, const char *, int frames);
    void watchWal(QSqlDatabase &db);
    void checkpointIfLarge(QSqlDatabase &db, qint64 events);
    bool walWouldPassLimit() const;
    void releasePageCacheIfLarge(QSqlDatabase &db);
    void truncateWal(QSqlDatabase &db);
    void setKept(qint64 events);
    void endIncidentIfQuiet();
    void takeDamageNews(QSqlDatabase &db, Prepared &prepared);
    void writeNoMore(QSqlDatabase &db);
    void stopCheckpoints();

    StatementQueue *m_queue;
    QString m_connection;
    bool m_dirty = false;
    int m_retryLimit = defaultRetryLimit;
    int m_retryIntervalMs = 1000;
    QAtomicInt m_resumeQuietMs = defaultResumeQuietMs;
    qint64 m_walLimit = defaultWalLimitBytes;
    int m_busyTimeoutMs = 5000;
    qint64 m_pageCacheKept = 0;
    bool m_countCommits = false;
    QMutex *m_checkpointLock = nullptr; // held by the checkpoint thread while it checkpoints
    QList<SqlStatement> m_uncommitted; // event inserts since the last good commit
    qint64 m_uncommittedEvents = 0;    // the events they hold
    // The write-ahead log: frames per commit told by the engine, the bytes of a
    // frame, the log's size after the last commit, the bytes of the last
    // commits and the most a committed event took in it of late,
    // whether the log found at the start was dealt with, and whether a reader
    // kept the last truncation from emptying the log.
    int m_walFrames = 0;
    qint64 m_committedFrames = 0;
    qint64 m_frameBytes = 0;
    qint64 m_walSize = 0;
    std::array<qint64, 16> m_recentCommits{{defaultWalLimitBytes / 4}};
    size_t m_nextCommit = 0;
    qint64 m_eventBytes = 512;
    bool m_walStarted = false;
    bool m_walHeld = false; // the last truncation found a reader of another program
    QAtomicInteger<qint64> m_walLargest;
    EventBacklog m_kept;               // events waiting for the database, oldest first
    qint64 m_recovered = 0;            // kept events written since storing was last refused
    QAtomicInteger<qint64> m_keptShown;
    bool m_failing = false;
    bool m_writingBack = false;        // the kept events are being written, part by part
    bool m_damaged = false;            // the engine found the file damaged: nothing more is written to it
    bool m_incident = false;           // told as failed, not yet as resumed
    QElapsedTimer m_sinceRecovery;     // storing works again since
    bool m_limitReported = false;
    qint64 m_dropped = 0;
    QString m_lastError;
    QElapsedTimer m_sinceRetry;
    bool m_finalOk = true;
    QString m_finalError;
    QAtomicInt m_damageNews;           // fileFoundDamaged() was called
    QMutex m_newsLock;
    QString m_newsFindings;
    QAtomicInt m_writesNoMore;
    QAtomicInt m_checkpointsStopped;
};

// The station database: its file, the database thread and the queue that feeds it.
class EventStore : public QObject
{
    Q_OBJECT
public:
    enum OpenStatus {
        Opened,        // an existing file, checked and brought to version 2
        Created,       // a new file with every table
        OpenFailed,    // the file could not be opened
        CreateFailed,  // a new file could not be given its tables
        VersionFailed, // the version table could not be created (not a database?)
        UpgradeFailed, // the schema check or upgrade failed
        Unusable,      // a folder, a read-only or truncated file, no database at all,
                       // a damaged file, a file another program holds in a write transaction
        ForeignLog     // a write-ahead log beside the file that is not the file's
    };
    struct OpenResult
    {
        OpenStatus status = OpenFailed;
        QString error;
        QString beginError; // the driver's error when the long transaction could not begin
        QString log;        // ForeignLog: the log to move away
    };

    // The page cache of the store's connection: a second of events at full
    // speed is written at its commit, not spilled into the log before it.
    static constexpr int pageCacheKiB = 65536;
    // What the page cache keeps between transactions: after a commit that
    // leaves it holding more, its pages are given back (they are in the file
    // and read again when needed). Without this bound the cache kept every page
    // it had read up to pageCacheKiB, filling over hours of steady events.
    static constexpr int pageCacheKeptKiB = 8192;

    explicit EventStore(QObject *parent = nullptr);
    ~EventStore() override;

    StatementQueue &queue() { return m_queue; }
    insertDatabaseThread *thread() const { return m_thread; }
    QString fileName() const { return m_fileName; }
    bool isRunning() const;

    // Starts the database thread and opens `fileName` on it: a missing or empty
    // file is created with every table, an existing one is checked and upgraded.
    // The file and its journal are readable and writable by the owner only.
    // Nothing in the file's folder changes (the file, its write-ahead log, the
    // log's index) before the file is known usable: a refused file is left as
    // it was.
    OpenResult open(const QString &fileName);

    // Queues a statement without waiting (the event inserts). One that fails is
    // kept and written again later (see insertDatabaseThread).
    void post(const SqlStatement &statement) { m_queue.put(statement); }
    // Queues the rows of a burst of events, in order, with one wake-up of the
    // database thread. Failures are handled as for post().
    void postEvents(const QList<EventRow> &rows) { m_queue.putAll(eventInsertStatements(rows)); }
    // Runs a statement and waits for its result.
    SqlResult exec(const SqlStatement &statement);
    // Runs `job` on the database thread and waits until it is done.
    void run(const std::function<void(QSqlDatabase &)> &job);
    // Runs `job` on the database thread without waiting.
    void runLater(std::function<void(QSqlDatabase &)> job);

    // Deletes the events up to `cutoff` (inclusive) on the database thread, in
    // chunks so that other work waiting for the thread gets its turn between
    // them. A failure is signalled as "clearHistory" with `failureMessage`.
    void deleteEventsBefore(const QDateTime &cutoff, const QString &failureMessage);

    // "COMMIT;" and "BEGIN;"; returns false with the driver's error on failure.
    bool commit(QString *error = nullptr);

    // The file was found damaged outside the database thread (the full check):
    // the thread handles it as when a write meets the damage. It keeps the
    // events in memory only, writes nothing more into the file (no statement,
    // no checkpoint, not even at the end) and tells storingFailed with
    // `damaged`, unless it knew already.
    void fileDamaged(const QString &findings);

    // Executes what is queued, commits ("COMMIT;") and ends the thread. Safe to
    // call more than once; after it the store runs nothing more.
    void stop();
    // stop(), and whether its final "COMMIT;" stored everything (false with the
    // driver's error when events could not be written).
    bool finish(QString *error = nullptr);

    // Take effect at the next open().
    void setRetryLimit(int events) { m_retryLimit = events; }
    int retryLimit() const { return m_retryLimit; }
    void setRetryIntervalMs(int ms) { m_retryIntervalMs = ms; }
    // How long a statement waits for a lock that another program holds (the
    // write lock tried at open() included) before it fails.
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    // The quiet time also changes for a store that is open, from its next
    // statement on.
    void setResumeQuietMs(int ms);
    // The bound a store starts with (the station's: one million); for tests
    // that reach it with a small number.
    static void setDefaultRetryLimit(int events);
    // The quiet time a store starts with (see insertDatabaseThread).
    static void setDefaultResumeQuietMs(int ms);
    // Events waiting in memory for the database (see insertDatabaseThread).
    qint64 keptEvents() const { return m_thread ? m_thread->keptEvents() : 0; }
    // The size the write-ahead log is kept within (0: none; the log then grows
    // under sustained load).
    void setWalLimitBytes(qint64 bytes) { m_walLimit = bytes; }
    // What the page cache keeps between transactions (pageCacheKeptKiB; 0: no
    // bound but pageCacheKiB). Takes effect at the next open().
    void setPageCacheKeptKiB(int kib) { m_pageCacheKeptKiB = kib; }
    // The time between two checkpoints of the checkpoint thread (a second).
    // Takes effect at the next open().
    void setCheckpointIntervalMs(int ms) { m_checkpointIntervalMs = ms; }

signals:
    // A failure of work that nobody waits for (clean-up, backups), delivered on
    // the thread that owns the store.
    void failed(const QString &operation, const QString &message);
    // Relayed from the database thread (see insertDatabaseThread), delivered on
    // the thread that owns the store.
    void storingFailed(const QString &error, int kept, bool damaged);
    void storingResumed(int written, int dropped);
    void storingLimitReached(const QString &error, int kept, bool damaged);

private:
    bool checkBeforeOpen(const QString &fileName, bool fresh, OpenResult *result);
    static bool openForCheck(QSqlDatabase &db, bool fresh, int busyTimeoutMs, bool *alone, OpenResult *result);
    static void prepareFile(QSqlDatabase &db, bool fresh, bool *otherVersion, OpenResult *result);
    void startCheckpoints();
    void deleteChunkLater(const SqlStatement &chunk, const QString &failureMessage);

    StatementQueue m_queue;
    insertDatabaseThread *m_thread = nullptr;
    QThread *m_checkpointer = nullptr;
    QAtomicInt m_stopCheckpoints;
    QMutex m_checkpointing;
    QString m_fileName;
    QString m_connection;
    int m_retryLimit;
    int m_retryIntervalMs = 1000;
    int m_resumeQuietMs;
    int m_busyTimeoutMs = 5000;
    qint64 m_walLimit = insertDatabaseThread::defaultWalLimitBytes;
    int m_pageCacheKeptKiB = pageCacheKeptKiB;
    int m_checkpointIntervalMs = 1000;
    bool m_finalOk = true;
    QString m_finalError;
};
