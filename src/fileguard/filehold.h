#pragma once

#include <QByteArray>
#include <QString>

// What the checks at start hold while they read the database file and its
// write-ahead log, so that all they read is one state of the pair that
// existed, whatever another program that has the file open (a report, a
// database shell) does meanwhile. It takes, on the file and on the log's index
// ("-shm"), the locks that the engine's own readers take, and writes nothing:
// - a reader's lock on the file: no connection that closes takes itself for
//   the file's last one (which would copy the log into the file and remove
//   it), and no writer in the old journal's way writes the file;
// - the reader's locks of the index that keep every checkpoint from copying
//   the log into the file and the log from being begun anew: the file stays
//   as it is, and so do the log's frames; another program's commits go on,
//   each appended to the log after those there.
// While it lives, the log grows by another program's commits as it does while
// any reader reads.
//
// Another program that has the file open keeps the index ("kept"): the engine
// then reads the log through it, and takes the frames it counts as copied
// from the file, not from the log. The hold reads what the index says, for
// the check that judges the pair as the engine will read it (LogBelonging).
//
// Where there is no index beside the file, there is none to hold: a program
// that opens the file meanwhile makes one, and keptStill() tells it.
//
// The hold's locks are of the kind the system keeps for each open of a file
// (not for each process), so that the engine's connections of this process
// keep theirs as the hold comes and goes; they meet the connections' locks as
// another program's would. The system drops every lock that a process holds
// on a file of that older kind when the process closes any descriptor of it:
// the hold closes its own only once no connection of this process holds such
// a lock on the file.
class FileHold
{
public:
    // The log's index as another program keeps it.
    struct Index
    {
        bool kept = false;     // another program has it open: the engine reads the log through it
        bool readable = false; // its header holds together (else the engine builds it anew from the log)
        quint32 frames = 0;    // the log's frames it counts, up to the last commit
        quint32 copied = 0;    // of those, the ones a checkpoint copied into the file
        quint32 pages = 0;     // the database's size in pages after the last commit
        int pageSize = 0;
        QByteArray salts;      // the salts of the log it counts the frames of (8 bytes, as the log holds them)
        quint32 checksum[2] = {0, 0}; // the log's checksum after its last counted frame
    };

    // Takes the hold on `fileName` (its real name, not a link to it), waiting
    // up to `busyTimeoutMs` while another program holds what it takes (a
    // checkpoint under way, a writer in the old journal's way).
    FileHold(const QString &fileName, int busyTimeoutMs);
    ~FileHold();
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

    bool isHeld() const { return m_held; }
    // Why it is not held; `busy`: another program kept it from being taken.
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    const Index &index() const { return m_index; }

    // Whether the file and its log are still as the hold found them: false
    // once an index lies beside the file where there was none to hold when
    // it was taken (a program opened the file meanwhile, and may have copied
    // its log into it).
    bool keptStill() const;
    // Lets go and takes the hold again, with what the index says now.
    bool retake();

    // Whether a process (this one, or any other) holds a lock of the engine
    // on `fileName` or on its log's index: every connection that has the
    // file open in the log's way holds one on the index; a reader or a
    // writer in the old journal's way one on the file while it reads or
    // writes. Looks only, at the system's table of locks; opens neither file.
    enum Holder { ThisProcess, OtherProcesses };
    static bool lockedBy(const QString &fileName, Holder holder);

private:
    void take();
    void release();
    bool readIndex();

    QString m_fileName;
    int m_busyTimeoutMs = 0;
    int m_file = -1;  // the database file, read only, with the reader's lock
    int m_shm = -1;   // the log's index, read only, with the reader's locks
    bool m_indexThere = false;
    bool m_held = false;
    bool m_busy = false;
    QString m_error;
    Index m_index;
};
