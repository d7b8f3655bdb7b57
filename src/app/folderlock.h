#pragma once

#include <QString>
#include <QStringList>

// One running station a working folder: two stations on one folder would both
// poll and both write the one database. The hold is an flock() on an open
// descriptor of the folder itself, so no file is made in the folder, and the
// system lets go of it when the process ends in any way (a quit, a crash,
// SIGKILL, a power cut). The descriptor is not handed to the programs the
// station starts.
//
// Within one process the holds on a folder are shared (a second hold on it,
// by any path, is granted); the folder is let go when the last of them is
// released, so that it can be unmounted or held by another process then.
class FolderLock
{
public:
    enum Result {
        Held,  // this object holds the folder now
        InUse, // another process holds it
        NoLock // the folder cannot be locked (it cannot be opened, or its file system takes no locks)
    };

    FolderLock() = default;
    ~FolderLock(); // releases
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the hold on `folder` (a hold this object had is released first);
    // `error` gets the reason of NoLock.
    Result take(const QString &folder, QString *error = nullptr);
    void release();
    bool isHeld() const { return m_held; }

    // The folders a station that works in `folder` holds: the folder itself
    // and, where its database `fileName` (a name in it) is a link, the folder
    // of the file the link names (links of links followed to the end; a link
    // that names nothing: the folder it names), where another station may
    // work on that very file. Each folder once.
    static QStringList stationFolders(const QString &folder, const QString &fileName);

private:
    bool m_held = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};
