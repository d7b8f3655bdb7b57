#pragma once

#include <QAtomicInt>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

#include "store/busywait.h"
#include "fileguard/checkpointgate.h"
#include "fileguard/checkprogress.h"
#include "store/databasethread.h"
#include "store/statementqueue.h"
#include "fileguard/otherprograms.h"

class QSqlDatabase;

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
                       // a damaged file, a log or index the engine can open only for reading
        ForeignLog,    // a write-ahead log beside the file that is not the file's
        CheckStopped,  // the check of the whole file before the open was stopped (stopStartCheck)
        WaitStopped,   // the wait for another program to close the file was stopped (stopStartCheck)
        DiskFull       // the disk that holds the file has no room for what the open writes
    };
    struct OpenResult
    {
        OpenStatus status = OpenFailed;
        QString error;      // why, naming the file
        QString step;       // what the operator does about it, where the status does not say
        QString beginError; // the driver's error when the long transaction could not begin
        QString log;        // ForeignLog: the log to move away
        QString told;       // a file the last run found damaged, put aside now (see open())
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
    //
    // The file is judged only while the station is alone with it. While
    // another program has the file or its log's index open (the engine's
    // locks on either, OtherPrograms), nothing of them is read or written:
    // waitingForOthers names that program every tenth of a second until it
    // has let go. A program that comes while the checks read the file, or
    // before the file is held for writing, voids what they found: the start
    // waits again and checks again. Once judged, the file is held alone (the
    // engine's exclusive locking) while it is upgraded and given its identity.
    //
    // Nothing in the file's folder changes (the file, its write-ahead log, the
    // log's index) before the file is known usable: a refused file is left as
    // it was. A disk without the room the open takes (StoreSchema::roomToOpen)
    // is found before anything is made in the folder (DiskFull); one that
    // runs full during the open has what the open made there removed. A log
    // beside the file is taken only when it continues this very file
    // (LogBelonging); once it is taken, the file gets a new identity and the
    // run counts its commits (StoreIdentity).
    //
    // The mark of damage found in the file (DamagedFileSwitch::noteDamage),
    // or a new file of a switch without the switch's mark beside the file (a
    // run that found the file damaged was ended before the new file took its
    // place) means that the file is damaged: nothing is written into it
    // before it is checked whole, read-only; found damaged, it is put aside
    // as the switch would have put it (DamagedFileSwitch, `told` says so) and
    // the new file is opened; found sound, the marks and the new file go and
    // the file is opened.
    //
    // The checks before the open run on a thread of their own; while one of
    // the whole file runs (it takes time that grows with the file),
    // checkingWholeFile is emitted on the calling thread every tenth of a
    // second, and once more when the checks have ended; while the others
    // run, waitingForChecks is.
    OpenResult open(const QString &fileName);
    // Stops a check of the whole file that open() waits for, or its wait for
    // another program: open() returns CheckStopped or WaitStopped, with
    // nothing in the folder changed.
    void stopStartCheck() { m_startCheck.stop(); }
    // Where an open waits for its checks or for another program now (called
    // on its thread, from a handler of its signals: the start ends there, with
    // no way back into the open): stops them and waits up to `waitMs` for the
    // checks to end, their views removed with them.
    enum class ChecksStop { NoneRan, Ended, StillRunning };
    static ChecksStop stopChecksUnderWay(int waitMs);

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

    // The file of `generation` (fileGeneration() when the check began) was
    // found damaged outside the database thread (the full check): the thread
    // handles it as when a write meets the damage. Nothing more is written into
    // the file (no statement, no checkpoint, not even at the end); it is put
    // aside and a new file takes its name (databaseReplaced), or, where none
    // can be made, the events are kept in memory only and storingFailed is told
    // with `damaged`. News of a file put aside since is dropped.
    void fileDamaged(const QString &findings, int generation);
    // The file in use: raised by one at each switch to a new file (see
    // insertDatabaseThread::fileGeneration).
    int fileGeneration() const { return m_thread ? m_thread->fileGeneration() : 0; }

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
    // How the store's connection waits for the locks of other programs, and
    // how often it did (BusyWait); readable from any thread, also after stop().
    const BusyWait &busyWait() const { return m_busyWait; }
    // The size the write-ahead log is kept within (0: none; the log then grows
    // under sustained load).
    void setWalLimitBytes(qint64 bytes) { m_walLimit = bytes; }
    // What the page cache keeps between transactions (pageCacheKeptKiB; 0: no
    // bound but pageCacheKiB). Takes effect at the next open().
    void setPageCacheKeptKiB(int kib) { m_pageCacheKeptKiB = kib; }
    // The lock around the checkpoints, which also tells writes of others into
    // the file once the full check watches it (StoreCheck).
    CheckpointGate &checkpointGate() { return m_checkpointing; }
    // The time between two checkpoints of the checkpoint thread (a second).
    // Takes effect at the next open().
    void setCheckpointIntervalMs(int ms) { m_checkpointIntervalMs = ms; }

signals:
    // A check of the whole file before the open runs (see open()): how far it
    // is, and why it runs.
    void checkingWholeFile(int percent, CheckProgress::Reason reason);
    // The checks before the open run, none of them of the whole file: emitted
    // every tenth of a second while the calling thread waits for them.
    void waitingForChecks();
    // Another program has the file open (`holder` names it): emitted every
    // tenth of a second while open() waits for it to let go.
    void waitingForOthers(const QString &holder);
    // A failure of work that nobody waits for (clean-up, backups), delivered on
    // the thread that owns the store.
    void failed(const QString &operation, const QString &message);
    // Relayed from the database thread (see insertDatabaseThread), delivered on
    // the thread that owns the store.
    void storingFailed(const QString &error, int kept, bool damaged);
    void storingResumed(int written, int dropped);
    void storingLimitReached(const QString &error, int kept, bool damaged);
    void databaseReplaced(const QString &damagedFile, const QString &findings, int kept);

private:
    struct Verdict;
    struct Companions
    {
        bool log = false;
        bool index = false;
    };
    enum Opening { Done, Voided };
    enum class Hold { Taken, OthersThere, Failed };

    // The start's story, in its order (see open()).
    void startDatabaseThread(const QString &fileName);
    bool waitUntilAlone(const QString &real, OpenResult *result);
    Verdict judgeAlone(const QString &name, const QString &real, bool putAsideBefore);
    void checkOnItsOwnThread(const QString &name, const QString &real, bool putAsideBefore, Verdict *verdict);
    void checkBeforeOpen(const QString &name, const QString &real, bool putAsideBefore, Verdict *verdict);
    static bool othersCameMeanwhile(const QString &real, OtherPrograms::Watch &watch, int round, bool engineOwn = false);
    bool putAside(const QString &name, const QString &real, const QString &findings, OpenResult *result);
    static void settleDamageMarks(const QString &name, const Verdict &verdict);
    Opening openAlone(const QString &fileName, const QString &real, bool fresh, OtherPrograms::Watch &watch,
                      int round, OpenResult *result);
    Hold holdAlone(QSqlDatabase &db, bool fresh, OpenResult *result);
    void prepareAlone(QSqlDatabase &check, bool fresh, OpenResult *result);
    static void prepareFile(QSqlDatabase &db, bool fresh, bool *otherVersion, OpenResult *result);
    void openForEvents(const QString &fileName, const QString &real, OpenResult *result);
    static void refusedOpenMadeNothing(const QString &real, const Companions &before, bool madeHere,
                                       OpenResult *result);
    static Companions companionsOf(const QString &real);
    static bool damageFoundBefore(const QString &name, const QString &real);
    static QString diskFull(const QString &fileName, const QString &reason);
    static QString notCheckedStep();
    static QString unusableFileStep(const QString &fileName);

    void startCheckpoints();
    void deleteChunkLater(const SqlStatement &chunk, const QString &failureMessage);

    StatementQueue m_queue;
    insertDatabaseThread *m_thread = nullptr;
    QThread *m_checkpointer = nullptr;
    QAtomicInt m_stopCheckpoints;
    CheckpointGate m_checkpointing;
    BusyWait m_busyWait; // outlives the thread, which waits through it
    CheckProgress m_startCheck;
    QString m_fileName;
    QString m_connection;
    int m_retryLimit;
    int m_retryIntervalMs = 1000;
    int m_resumeQuietMs;
    int m_busyTimeoutMs = 5000;
    qint64 m_walLimit = insertDatabaseThread::defaultWalLimitBytes;
    int m_pageCacheKeptKiB = pageCacheKeptKiB;
    int m_checkpointIntervalMs = 1000;
    bool m_otherVersion = false; // the file is of another version: used as it is
    bool m_finalOk = true;
    QString m_finalError;
};
