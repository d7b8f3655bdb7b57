#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class CheckProgress;

// A view of a database file for read-only checks: the file itself, opened
// read-only, and with `withLog` a copy of its write-ahead log, in a private
// folder beside it (".doz-check-XXXXXX"). A connection opens the view by
// uri() with the options connectOptions() names; it reads the file and the
// copy of the log as the engine would read the pair, and changes nothing: not
// the file, not its log, not the log's index beside it (the view keeps its
// index in the connection's own memory). The engine may make a log of its own
// for the view in the folder. The folder goes when the view does.
//
// No second name of the file is made, on the disk or anywhere: the view's
// name stands for the file only inside this process (a file system of the
// engine, registered by the store), while the view lives. A folder that a
// kill leaves holds an empty file under the database's name and a copy of an
// old log: opened by any program, it can write into that empty file only,
// never into the database. The station removes such folders at its start
// (removeLeftovers).
//
// What it assumes of other writers. The view reads the file itself, live, and
// the log as it was when the view copied it; the view's index is built from
// that copy, every frame of it read, as the engine builds an index that
// nobody keeps. That is one state of the pair as long as, from the copy to
// the view's end, nothing copies the log into the file, begins the log anew
// or writes the file otherwise: a checkpoint of another program under a view
// would mix the log's older state with the file's newer one. Commits that
// another program appends to the log meanwhile do no harm (the copy ends
// before them). So the checks at start read their views only while no other
// program has the file open, and take nothing they read while one came and
// went (OtherPrograms::Watch); with nobody else on the file, the engine builds
// the log's index anew from every frame, as the view does. The switch from a
// damaged file reads its view while the station's own checkpoints are stopped
// (another program's are not held there).
class FileView
{
public:
    // `progress`: told of the pages the view's connections read from the file.
    FileView(const QString &fileName, bool withLog, CheckProgress *progress = nullptr);
    ~FileView();
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    // The name to open the view by (a URI); empty with error() when none
    // could be made.
    QString uri() const { return m_uri; }
    QString error() const { return m_error; }
    // The connection options a view is opened with (read-only, by URI).
    static QString connectOptions();

    // The folders of views in `folder` that runs of the station left (killed
    // meanwhile), with all they hold; those of older versions of the station
    // too, which held a second name of the database. Only for a folder the
    // station holds (FolderLock): a running station's views go with them.
    // The names that could not be removed go into `failed`.
    static int removeLeftovers(const QString &folder, QStringList *failed = nullptr);
    // The pattern of their names.
    static QString folderPattern();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_uri;
    QString m_key; // the view's name in the registry of views
    QString m_error;
};
