#pragma once

#include <QAtomicInt>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include "fileguard/enginestop.h"

class CheckProgress;
class CheckpointGate;
class QThread;

// The check of the station database by the engine, on a read-only connection
// of its own, which is closed afterwards: the store's connection keeps none of
// the pages it read, and pages changed on the disk under the running station
// are read from the disk.
//
// Two depths. The tables the start-up load reads (the node rows, the XEL-08
// settings and probes, the version and the schema) are small: they are checked
// page by page before the tree is loaded. The whole file, every index compared
// with its table ("PRAGMA integrity_check"), takes time that grows with the
// history: it runs in a thread of its own while the station works, and tells
// its result by `finished`. Only an index compared with its table finds two
// well-formed index pages that changed places (a lost or misdirected write),
// which the check of the pages alone takes for sound. It reads in one read
// transaction, so the write-ahead log cannot be truncated until it ends;
// checking table by table would not shorten that much, since the events with
// their indexes take nearly all of its time (bench_store_history).
//
// Between two full checks the file is watched, on the same thread:
// - writes of others: the store's checkpoint lock (CheckpointGate) tells a
//   change of the file that no checkpoint of the station made; the
//   checkpoints are held from that moment and the full check runs at once.
//   Found sound, the checkpoints go on; found damaged, they never do.
// - the rolling check (PageWalk): from the end of the first full check on,
//   each step() (the schedule's tick) walks a slice of the file's tables and
//   indexes, so that every page of them is read once in a round of
//   setRoundSteps() steps; damage met there holds the checkpoints and is told
//   by `finished` at once. It finds what no write through the file system
//   made (a failing disk, a write of another machine), and what another
//   program wrote during one of the station's own checkpoints. Steps that
//   cannot be made, and trees that the rounds leave out, are told once
//   (rollingCheckStalled, rollingCheckLeavesOut), and once again when the
//   rolling check makes its steps, or reads every tree, again.
class StoreCheck : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        enum Outcome {
            Sound,      // the engine found nothing wrong
            Damaged,    // the engine found the file damaged: `findings` says where
            NotChecked  // the check could not be made (the file went away, it was stopped)
        };
        Outcome outcome = NotChecked;
        QString findings; // the first few lines of what was found, or why no check was made
    };

    // The tables the start-up load reads.
    static QStringList nodeTables();

    // The check on the calling thread: the pages of `tables` that the file
    // holds (those it lacks are skipped), or the whole file when `tables` is
    // empty. A `stop` set meanwhile ends it as NotChecked, also in the middle
    // of the check of the whole file. `fileName` may be a view's name
    // (FileView::uri()). `progress` is told how far the check of the whole
    // file has come (with the pages the view reads, see CheckProgress).
    static Result check(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                        const QStringList &tables = {}, const QAtomicInt *stop = nullptr,
                        CheckProgress *progress = nullptr);

    // What the check of the node tables found wrong, or empty. A check that
    // cannot be made counts as damage here: the file is not used.
    static QString nodeTablesDamage(const QString &fileName, const QString &connectionName, int busyTimeoutMs);

    explicit StoreCheck(QObject *parent = nullptr);
    ~StoreCheck() override;

    // The file of the checks that start() makes and of the rolling check.
    void setFile(const QString &fileName, int busyTimeoutMs);
    QString fileName() const { return m_fileName; }
    // The checkpoint lock of the store that writes the file, set before the
    // first start() or step(): the check watches the file through it (see
    // above) from then until stop(). Null: no watch.
    void setGate(CheckpointGate *gate);
    // The steps of one round of the rolling check.
    void setRoundSteps(int steps);

    // Starts the check of the whole file in its thread. False (and nothing
    // starts) while one runs: its result answers this call too. False without
    // a file.
    bool start();
    // Whether a full check runs (asked by start() or begun by the watch) and
    // has not told its result yet.
    bool isRunning() const;
    // One step of the watch: looks for writes of others and, once the first
    // full check has ended, walks a slice of the file. Steps that come while
    // the thread is busy wait (up to a minute of them), so that a round keeps
    // its length; those that wait through a full check are dropped.
    void step();
    // Whether steps wait or one is under way.
    bool stepping() const;
    // Ends a check or a step in progress (its result is not told), waits for
    // the thread and ends the watch; checkpoints that are held stay held.
    void stop();

    // The most steps that wait for the thread.
    static constexpr int MaxWaitingSteps = 60;

signals:
    // The end of a full check (asked by start(), or begun because another
    // program wrote into the file), or damage that the rolling check met; on
    // the thread that owns the object.
    void finished(const StoreCheck::Result &result);
    // The rolling check's steps cannot be made (`why`: the engine's reason of
    // the first that failed), or can again.
    void rollingCheckStalled(const QString &why);
    void rollingCheckResumed();
    // The trees (each named with the engine's reason) that the rounds leave
    // out; empty once they read every tree again.
    void rollingCheckLeavesOut(const QStringList &trees);

private:
    void ensureThread();
    // The thread's work; `generation` tells its results from those of a
    // thread stopped before.
    void work(const QString &fileName, int busyTimeoutMs, int generation);
    // Runs the full check on the thread and tells its result; `asked`: by
    // start(), else by the watch; `othersWrote`: the watch saw a write of another.
    Result fullCheck(const QString &fileName, int busyTimeoutMs, bool asked, bool othersWrote, int generation);
    void tell(const Result &result, bool fullCheck, int generation);
    // What the worker saw of the rolling check's last step (see the signals).
    void tellWalk(bool steps, const QString &why, const QStringList &leftOut, int generation);

    QString m_fileName;
    int m_busyTimeoutMs = 5000;
    CheckpointGate *m_gate = nullptr;
    QThread *m_thread = nullptr;
    int m_generation = 0; // raised by stop(); on the owner's thread
    // Interrupts the check or the step in progress on stop().
    EngineStop m_stop;
    QAtomicInt m_fullBusy; // a full check asked or under way, its result not yet told
    // What the thread is asked to do, under m_workLock.
    mutable QMutex m_workLock;
    QWaitCondition m_work;
    bool m_fullAsked = false;
    int m_stepsWaiting = 0;
    bool m_stepping = false;
    int m_roundSteps = 480;
    // What was told of the rolling check (on the owner's thread).
    bool m_walkStalled = false;
    QStringList m_leftOut;
};

Q_DECLARE_METATYPE(StoreCheck::Result)
