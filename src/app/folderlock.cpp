#include "app/folderlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders this process holds, by device and inode: the locked descriptor
// and the count of its holders. A second flock() on a descriptor of its own
// would find the folder held, by this very process.
struct Hold
{
    int fd = -1;
    int holders = 0;
};
QMutex g_holdsLock;
QHash<QPair<quint64, quint64>, Hold> g_holds;

QString systemError(const char *what, int number)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

FolderLock::~FolderLock()
{
    release();
}

FolderLock::Result FolderLock::take(const QString &folder, QString *error)
{
    release();
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError("open", errno);
        return NoLock;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        if (error)
            *error = systemError("fstat", errno);
        ::close(fd);
        return NoLock;
    }
    const QPair<quint64, quint64> key(quint64(st.st_dev), quint64(st.st_ino));
    QMutexLocker locked(&g_holdsLock);
    auto it = g_holds.find(key);
    if (it != g_holds.end()) {
        ::close(fd);
    } else {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int number = errno;
            ::close(fd);
            if (number == EWOULDBLOCK)
                return InUse;
            if (error)
                *error = systemError("flock", number);
            return NoLock;
        }
        it = g_holds.insert(key, Hold{fd, 0});
    }
    ++it->holders;
    m_held = true;
    m_device = key.first;
    m_inode = key.second;
    return Held;
}

void FolderLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    QMutexLocker locked(&g_holdsLock);
    const auto it = g_holds.find(qMakePair(m_device, m_inode));
    if (it == g_holds.end() || --it->holders > 0)
        return;
    ::close(it->fd); // the system lets go of the lock with its last descriptor
    g_holds.erase(it);
}

QStringList FolderLock::stationFolders(const QString &folder, const QString &fileName)
{
    QStringList folders{QDir(folder).absolutePath()};
    const QFileInfo file(QDir(folder).filePath(fileName));
    if (!file.isSymLink())
        return folders;
    QString target = file.canonicalFilePath(); // empty when the link names nothing
    if (target.isEmpty()) {
        // The last link of a chain that names nothing yet: the file is made there.
        QFileInfo link = file;
        for (int i = 0; i < 40 && link.isSymLink(); ++i)
            link = QFileInfo(QDir(link.absolutePath()).absoluteFilePath(link.symLinkTarget()));
        target = link.absoluteFilePath();
    }
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (!folders.contains(targetFolder))
        folders << targetFolder;
    return folders;
}
