#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Puts a damaged station database aside for repair and a new one in its place,
// so that the station goes on storing its events in a file it can trust.
//
// The damaged file is never written: it is read only through a view of its
// own (with a copy of its write-ahead log), and it is moved aside, with its log,
// the log's index and its journal, by renaming each in the same folder, so that
// every byte stays and the log stays beside the file it belongs to:
// "database.db3" and "database.db3-wal" become "database_damaged_<stamp>.db3"
// and "database_damaged_<stamp>.db3-wal".
//
// The new file is made beside it first, under a name of its own
// (freshName()): the damaged file's tables and indexes as its schema holds them,
// the rows of the tables the start-up load reads ("initdata", "xeldata",
// "ctsdata", "version"), once their pages have been checked as at a start, and
// an identity of its own, so that no log of the damaged file can ever be taken
// as its. It takes the events only once it has the database's name.
//
// A kill or a power cut at any moment leaves a folder the next start can use:
// before the mark (markName()) is written, the damaged file is in place as it
// was (a new file left half made is only litter, removed by the next switch);
// once it is written, the start finishes the renames it names
// (finishInterrupted()) before anything opens the file.
//
// The finding of the damage leaves a mark of its own before anything else is
// done about it (noteDamage()): beside the file, or in the station's settings
// store where the folder takes no new file (read-only, full). A start that
// finds it writes nothing into the file before it has checked it whole,
// read-only, and puts it aside if it is damaged, also when a kill or a power
// cut came before the new file existed. It goes once the file is put aside or
// found sound.
class DamagedFileSwitch
{
public:
    // `fileName`: the station database, damaged, with every connection of the
    // station that could write into it closed or kept from writing.
    explicit DamagedFileSwitch(const QString &fileName);

    // The new file while it is made, and the mark of a switch in progress,
    // beside the file (a file a link names: beside the link's target).
    static QString freshName(const QString &fileName);
    static QString markName(const QString &fileName);
    // The name the damaged file takes at `at`, in its folder:
    // "<name>_damaged_<yyyyMMdd_HHmmss>.<suffix>", with "_2", "_3", ... after
    // the stamp when a file of that name or one of its companions is there.
    static QString damagedName(const QString &fileName, const QDateTime &at);

    // Makes the new file (see above), with the damaged file's journal:
    // `journalMode` as a connection open on it says ("wal", "delete", ...), or
    // when empty as the engine reads it from the damaged file's view (never
    // read from the file itself, whose close would drop the locks the
    // process's connections hold on it). Changes nothing of the damaged file,
    // its log or their index. False with error(); lasting() when no later try
    // can do better (the tables of the tree are damaged as well), else a later
    // try may (a full disk, a folder that cannot be written now).
    bool prepare(int busyTimeoutMs, const QString &journalMode = QString());
    // Removes the new file that prepare() made (a switch given up).
    void discard();

    // Moves the damaged file aside and puts the new one in its place: begin(),
    // each step(), end(). Every connection of the station to the file must be
    // closed. On a failure the steps made are undone where they can be (the
    // damaged file back in place; false, with error()); what cannot be undone
    // is finished by the next start.
    bool moveAside();
    // The parts of moveAside(), for the tests that end a switch in the middle.
    // begin() writes the mark: from here on a start finishes the switch.
    bool begin();
    int stepCount() const { return m_moves.size(); }
    bool step(int index);
    // Removes the mark; the switch is done.
    bool end();

    // Whether the damaged file is back in its place after a failed moveAside().
    bool damagedInPlace() const { return m_inPlace; }
    QString fileName() const { return m_file; }
    // The damaged file's name once begin() has chosen it.
    QString damagedFile() const { return m_damaged; }
    QString error() const { return m_error; }
    bool lasting() const { return m_lasting; }

    // The mark of damage found in the file: "<file>-damaged" beside it,
    // holding the findings.
    static QString damageMarkName(const QString &fileName);
    // Leaves the mark that damage was found in `fileName` (`findings`), on
    // the disk when it returns: beside the file, or where the folder takes no
    // new file, in the settings store (group "DamagedDatabases"). False, with
    // `error`, when neither could keep it.
    static bool noteDamage(const QString &fileName, const QString &findings, QString *error = nullptr);
    // Whether a mark of damage found in `fileName` is there (beside it or in
    // the settings store), with what it says in `findings`.
    static bool damageNoted(const QString &fileName, QString *findings = nullptr);
    // Removes the marks of damage found in `fileName`: the file that has the
    // name is not the damaged one (any more), or it was found sound.
    static void clearDamageNote(const QString &fileName);

    // At start, before the file is opened: finishes a switch that a kill or a
    // power cut interrupted (a mark lies beside the file). True when there was
    // none or it is finished, with `told` naming the files when one was; false,
    // with `error`, when the folder is not as a switch leaves it (the start
    // must not open the file then).
    static bool finishInterrupted(const QString &fileName, QString *told, QString *error);

private:
    bool fill(const QString &view, int busyTimeoutMs, QString journalMode);
    void undo(int made);

    QString m_file; // the file itself (a link's target)
    QString m_fresh;
    QString m_mark;
    QString m_damaged;
    QList<QPair<QString, QString>> m_moves; // the renames of moveAside(), in order
    QString m_error;
    bool m_lasting = false;
    bool m_inPlace = true;
};
