#pragma once

#include <QAtomicInt>
#include <QAtomicInteger>
#include <QMutex>
#include <QString>

// The lock around every write of the station into its database file: the
// checkpoints that copy the write-ahead log into it (the checkpoint thread's,
// and the database thread's truncations of the log). Every other write goes
// into the log, never into the file.
//
// Once watch() is called it also tells writes of others: the system tells
// every change of the file's content (inotify), and a change told while
// nobody holds the lock was not the station's. Where another program has the
// file open through the engine at that moment (OtherPrograms::engineElsewhere),
// the change is its checkpoint, which copies its own commits into the file:
// counted (othersCheckpoints()), and no reason to doubt the file. Any other
// (a stray write, a program that overwrote pages) holds the checkpoints from
// then on (held()): no checkpoint copies the log into a file that may be
// damaged, until the full check has found it sound (release()). A write of
// another made during one of the station's own checkpoints is taken for the
// station's, and so is a stray write made while another program has the file
// open: the rolling check (StoreCheck) finds what they damaged, as it finds
// damage that no write through the file system made (a failing disk, another
// machine's write on a shared disk).
//
// lock() and unlock() serve QMutexLocker; the rest may be called from any
// thread.
class CheckpointGate
{
public:
    CheckpointGate() = default;
    ~CheckpointGate();
    CheckpointGate(const CheckpointGate &) = delete;
    CheckpointGate &operator=(const CheckpointGate &) = delete;

    // Watches `fileName` from now on (writes told before are not looked at).
    // False, with the reason in `error`, when the system gives no watch (none
    // left for the user): then writes of others are not told.
    bool watch(const QString &fileName, QString *error = nullptr);
    // Ends the watch; the checkpoints stay held if they are.
    void unwatch();
    bool watching() const;

    // The lock, taken around each checkpoint. Taking it looks for writes of
    // others first (they hold the checkpoints before the one that takes the
    // lock looks at held()); giving it back takes what was written meanwhile
    // as the station's own.
    void lock() noexcept;
    void unlock() noexcept;

    // Whether no checkpoint may copy the log into the file now: a write of
    // another was seen, or hold() was called, and release() has not come since.
    bool held() const { return m_held.loadAcquire() != 0; }
    // Holds the checkpoints (damage is suspected); a checkpoint in progress
    // has ended when this returns.
    void hold();
    // A write of another seen since the last call, waiting for a checkpoint in
    // progress first; the checkpoints are held from the moment it was seen.
    bool takeWritesOfOthers();
    // The full check found the file sound: the checkpoints go on, unless
    // another write of another came meanwhile (the next takeWritesOfOthers()
    // tells it).
    void release();

    // A new file took the watched one's name (a damaged file put aside): the
    // watch ends, and the checkpoints are no longer held for what was seen of
    // the old one. Called once no check reads either file.
    void newFile();

    // How many of the station's checkpoints changed the file while watched.
    qint64 ownWrites() const { return m_ownWrites.loadRelaxed(); }
    // How many changes seen were checkpoints of another program that has the
    // file open (the changes seen at one look count once).
    qint64 othersCheckpoints() const { return m_othersCheckpoints.loadRelaxed(); }

private:
    // Reads what the system told since the last read; true when it told a change.
    bool drainChanges();
    // Ends the watch, if any.
    void closeWatch();
    // A change seen outside the station's checkpoints (see above).
    void othersChanged();

    QMutex m_mutex;
    int m_watch = -1; // the inotify descriptor, while watching; read under m_mutex
    QString m_fileName; // the watched file; under m_mutex
    QAtomicInt m_watching;
    QAtomicInt m_held;
    bool m_othersWrote = false; // under m_mutex
    QAtomicInteger<qint64> m_ownWrites;
    QAtomicInteger<qint64> m_othersCheckpoints;
};
