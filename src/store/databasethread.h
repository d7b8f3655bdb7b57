#pragma once

#include <QAtomicInt>
#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QThread>


#include "store/busywait.h"
#include "fileguard/checkpointgate.h"
#include "store/eventbacklog.h"
#include "store/preparedinserts.h"
#include "store/statementqueue.h"
#include "store/walbudget.h"

class QSqlDatabase;

// The outcome of one statement run on the database thread.
struct SqlResult
{
    bool ok = true;
    QString error;           // the driver's error text when !ok
    QList<QSqlRecord> rows;  // every row of a query, read on the database thread; none when !ok
    int rowsAffected = 0;
    bool damaged = false;    // !ok because the engine found the file damaged
    int generation = 0;      // the file it ran on (insertDatabaseThread::fileGeneration)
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
// written no more. It is put aside for repair, with its write-ahead log, and a
// new file with the tree and the XEL-08 settings takes its name and the events
// (DamagedFileSwitch; databaseReplaced); the events kept meanwhile are written
// into it. Where no new file can be made, the events stay in memory only, up
// to the bound, and the switch is tried again at every retry interval and at
// the end (never when the tables of the tree are damaged too). The kept events are packed by this thread into a few large
// buffers (EventBacklog), not left in the small blocks the window thread made
// for each of them: once they are written, the memory they took goes back to
// the system.
// After a commit the page cache gives back its pages once it holds more than
// the bound kept between transactions (setPageCacheKeptBytes).
// The write-ahead log stays within the limit setWalLimitBytes() gives at every moment, also
// when the station is killed (WalBudget); a reader of the log (another
// program, the full check, a copy) never holds a commit back.
// Every transaction of its connection is begun and committed through
// StoreEngine::begin() and StoreEngine::commit(), so that each commit that
// changes the file is counted; while none can begin, events wait in memory.
class insertDatabaseThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int defaultRetryLimit = 1000000;
    static constexpr qint64 defaultWalLimitBytes = WalBudget::defaultLimitBytes;
    static constexpr int defaultResumeQuietMs = 5000;

    insertDatabaseThread(StatementQueue *queue, const QString &connectionName, BusyWait &busyWait);

    QString connectionName() const { return m_connection; }

    // Set before the thread starts.
    void setRetryLimit(int events) { m_retryLimit = events; }
    int retryLimit() const { return m_retryLimit; }
    void setRetryIntervalMs(int ms) { m_retryIntervalMs = ms; }
    // The quiet time may also change while the thread runs (from any thread);
    // it counts from the thread's next turn.
    void setResumeQuietMs(int ms) { m_resumeQuietMs.storeRelaxed(ms); }
    void setWalLimitBytes(qint64 bytes) { m_wal.setLimit(bytes); }
    // Held around the checkpoint thread's checkpoints; a truncation waits for it.
    void setCheckpointLock(CheckpointGate *lock) { m_checkpointLock = lock; }
    // The largest size of the write-ahead log right after a commit (what a
    // kill at that moment leaves); readable from any thread.
    qint64 largestWalBytes() const { return m_wal.largestBytes(); }
    // The store's busy time-out, for the connections the thread opens beside
    // its own (a switch to a new file).
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    // On the thread, after each open of the connection: it waits for the
    // locks of others through `busyWait` (see there), which the store keeps.
    // Once the stop is asked of it, a write of events that waits for another
    // program's lock ends its wait, and none waits until the thread's end:
    // their events are kept, and the end tries them once more with a whole
    // wait (finish()).
    void useBusyWait(QSqlDatabase &db) { m_busy.install(db); }
    // What the page cache may keep after a commit (0: no bound of its own).
    void setPageCacheKeptBytes(qint64 bytes) { m_pageCacheKept = bytes; }
    // Whether each commit that changes the file raises its count of commits
    // (a file with the station's identity; see StoreIdentity). Set on the
    // thread; on for the new file that replaces a damaged one.
    void setCountCommits(bool on) { m_countCommits = on; }
    bool countsCommits() const { return m_countCommits; }
    // The database file, for the mark that damage found in it leaves (see
    // DamagedFileSwitch::noteDamage). Set before the thread starts.
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // After the thread has ended: whether its last "COMMIT;" succeeded with every
    // kept event written, and the driver's error when not.
    bool finalCommitOk() const { return m_finalOk; }
    QString finalCommitError() const { return m_finalError; }
    // Events that wait in memory for the database now; readable from any thread.
    qint64 keptEvents() const { return m_keptShown.loadRelaxed(); }
    // The thread's turns in which no task came (its wait ran out: a commit,
    // a retry or a truncation of the log fell due), and the truncations of
    // the log it tried; readable from any thread.
    qint64 idleTurns() const { return m_idleTurns.loadRelaxed(); }
    qint64 walTruncations() const { return m_wal.truncations(); }
    // The file of `generation` was found damaged elsewhere (the full check, a
    // query): from the thread's next turn on it is handled as when a write
    // meets the damage. News of a file put aside since is dropped. Callable
    // from any thread.
    void fileFoundDamaged(const QString &findings, int generation);
    // The file in use: 0 for the file opened, raised by one at each switch to
    // a new file. Readable from any thread.
    int fileGeneration() const { return m_fileGeneration.loadAcquire(); }
    // Whether the file is known damaged, so that no checkpoint may copy the log
    // into it: set at once (by fileFoundDamaged(), or when a write meets the
    // damage), before the thread's next turn; or whether damage is suspected
    // and the checkpoints are held until the full check decides (see
    // CheckpointGate). Readable from any thread; a checkpoint looks at it
    // while it holds the checkpoint lock.
    bool checkpointsStopped() const
    {
        return m_checkpointsStopped.loadAcquire() || (m_checkpointLock && m_checkpointLock->held());
    }

signals:
    // Events could not be stored; `kept` of them wait in memory. `damaged`: the
    // engine found the file damaged and no new file could replace it (`error`
    // says why); nothing more is written to it, and the events stay in memory
    // only (up to the bound) until a new file can be made, or are lost when
    // the store ends. Told again, with `damaged`, when a file already refusing
    // events turns out to be damaged.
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
    // The file was found damaged and put aside as `damagedFile`, with its
    // log; a new file of the same name takes the events from now on, and the
    // `kept` events that waited in memory are being written into it.
    void databaseReplaced(const QString &damagedFile, const QString &findings, int kept);

protected:
    void run() override;

private:
    bool commitIfDirty(QSqlDatabase &db);
    bool beginTransaction(QSqlDatabase &db, QString *error);
    bool transactionOpen(QSqlDatabase &db, QString *error);
    void insertEvent(QSqlDatabase &db, const SqlStatement &statement);
    // Writes the statement that heads `tasks`, or the one-row event inserts
    // that head it as one insert; the count of tasks done.
    int insertEvents(QSqlDatabase &db, const QList<DbTask> &tasks);
    void storingStopped(QSqlDatabase &db, const QString &error, bool damaged);
    static QStringList connectionSettings(QSqlDatabase &db);
    QStringList closeForReopen(QSqlDatabase &db);
    bool openAgain(QSqlDatabase &db, const QStringList &settings);
    void reopenIfReadOnly(QSqlDatabase &db);
    void tellStopped(const QString &error, bool damaged);
    void tellLimitIfReached(const QString &error);
    void keep(const SqlStatement &statement, const QString &error);
    bool writeKept(QSqlDatabase &db, const EventBacklog::Part &part, QString *error);
    bool retryKept(QSqlDatabase &db);
    void releaseBacklog();
    void releasePageCacheIfLarge(QSqlDatabase &db);
    void truncateWal(QSqlDatabase &db);
    void setKept(qint64 events);
    void endIncidentIfQuiet();
    void takeDamageNews(QSqlDatabase &db);
    void writeNoMore(QSqlDatabase &db);
    void stopCheckpoints();
    void noteDamage(const QString &findings);
    bool replaceDamagedFile(QSqlDatabase &db, const QString &findings);
    bool switchDue() const;
    int walRetryIn() const;
    int msToWait(const QElapsedTimer &sinceChange) const;
    void idleTurn(QSqlDatabase &db, bool got, const QElapsedTimer &sinceChange);
    void finish(QSqlDatabase &db, const DbTask &stop);
    QString withSwitchError(const QString &error) const;

    StatementQueue *m_queue;
    QString m_connection;
    QString m_fileName;
    QMutex m_noteLock;                 // held while the mark of found damage is left
    int m_notedGeneration = -1;        // the file whose damage is marked
    bool m_dirty = false;
    bool m_beginFailed = false;        // the last "BEGIN;" failed (told once)
    int m_retryLimit = defaultRetryLimit;
    int m_retryIntervalMs = 1000;
    QAtomicInt m_resumeQuietMs = defaultResumeQuietMs;
    int m_busyTimeoutMs = 5000;
    qint64 m_pageCacheKept = 0;
    bool m_countCommits = false;
    CheckpointGate *m_checkpointLock = nullptr; // held by the checkpoint thread while it checkpoints
    QList<SqlStatement> m_uncommitted; // event inserts since the last good commit
    qint64 m_uncommittedEvents = 0;    // the events they hold
    PreparedInserts m_prepared;        // the event inserts, cleared before the connection closes
    WalBudget m_wal;                   // the write-ahead log's size
    BusyWait &m_busy;                  // the connection's waits for the locks of others
    EventBacklog m_kept;               // events waiting for the database, oldest first
    qint64 m_recovered = 0;            // kept events written since storing was last refused
    QAtomicInteger<qint64> m_keptShown;
    QAtomicInteger<qint64> m_idleTurns;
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
    int m_newsGeneration = 0;
    bool m_writesNoMore = false;       // the connection is kept from writing (writeNoMore)
    QAtomicInt m_checkpointsStopped;
    QAtomicInt m_fileGeneration;
    // The switch to a new file: why the last try failed, whether no later try
    // can do better, and since when it was tried.
    QString m_damageFindings;
    QString m_switchError;
    bool m_switchLasting = false;
    QElapsedTimer m_sinceSwitch;
};
