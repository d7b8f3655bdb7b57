#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Other programs on the station's database file (a report, a database shell),
// as the system tells them: who has it open through the engine now, and
// whether anything changed the file or its companions (the write-ahead log,
// the log's index, the journal) while the station looked.
//
// The start judges the file only when it is alone with it: it waits while
// another program has it open (holderAtStart), watches the folder while it
// checks (Watch), and takes no verdict read while another program came and
// went. Whatever the engine keeps in its files for the programs that have
// them open (the index's content, its locks) is the engine's to read; the
// station only asks the system who holds the engine's locks.
class OtherPrograms
{
public:
    struct Holder
    {
        bool found = false;
        qint64 pid = 0;  // 0 where the system does not tell it (another namespace, a lock of the newer kind)
        QString program; // the process's name, where the system tells it
        // "sqlite3 (process 1234)", or what is known of it.
        QString describe() const;
        bool operator==(const Holder &other) const
        {
            return found == other.found && pid == other.pid && program == other.program;
        }
    };

    // A process that holds a lock of the engine on `fileName` (its real name,
    // not a link to it) or on its log's index now: every program that has the
    // file open in the log's way holds one on both as long as it does; one in
    // the old journal's way while it reads or writes. Asks the system for a
    // lock that would conflict with one on those bytes (F_GETLK, which names
    // the holder's process), through descriptors of its own that it closes:
    // the system then drops every lock of that kind that this process holds on
    // the files. So only while no connection of this process has the file
    // open (the start, before the station opens it).
    static Holder holderAtStart(const QString &fileName);

    // Whether another process holds a lock of the engine on `fileName` or on
    // its log's index now, read from the system's table of locks: no file is
    // opened, so the station's own connections keep theirs. For the running
    // station, which asks only when the file changed outside its checkpoints.
    static bool engineElsewhere(const QString &fileName);

    // Reads every change the system queued on the watch `fd` (an inotify
    // descriptor, not blocking) and hands each on: its mask and the name of
    // the file in the watched folder (empty for the folder itself).
    static void drainWatch(int fd, const std::function<void(quint32 mask, const QByteArray &name)> &each);

    // The watch of the folder that holds `fileName` (its real name), for the
    // file and its companions, from construction on: every change of their
    // content, their mode, their names (made, removed, renamed). Nothing else
    // of the folder counts (the station's own views and probes have names of
    // their own).
    //
    // Where the system gives no watch (none left for the user), the files'
    // state as the system tells it is taken instead, at construction and at
    // each forget(): which file has the name, its size, the times of its last
    // write and its last change. A change the system dates within the same
    // tick of its clock as the state taken, and that keeps the size, is not
    // seen then; the start still asks who holds the file after its checks.
    class Watch
    {
    public:
        enum Way { BySystem, ByState };
        explicit Watch(const QString &fileName, Way way = BySystem);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

        // False where the system gives no watch: the files' state stands in.
        bool watching() const { return m_fd >= 0; }
        QString error() const { return m_error; }

        // What changed since construction or the last forget(), for the log
        // file: "\"database.db3-wal\" made", "\"database.db3\" written", ...
        // `engineOwn`: the station's own engine took the file for itself
        // meanwhile, and may have made the log and made and written the
        // journal: those count not (a write into the file or the log does).
        QStringList changes(bool engineOwn = false);
        // Takes what was seen so far as seen.
        void forget();

    private:
        // A file as the system tells it (lstat): none where `exists` is false.
        struct State
        {
            bool exists = false;
            quint64 device = 0;
            quint64 inode = 0;
            qint64 size = 0;
            qint64 writtenNs = 0;
            qint64 changedNs = 0;
            bool operator==(const State &other) const;
        };
        void read();
        void compareStates();
        QList<State> statesNow() const;
        void note(const QString &change, bool engineOwn = false);

        QString m_folder;
        QString m_name;
        int m_fd = -1;
        QString m_error;
        QList<State> m_states; // ByState: the folder, then the file and its companions
        QStringList m_changes;
        QStringList m_engineOwn; // what the station's own engine may have done
        bool m_overflow = false;
    };
};
