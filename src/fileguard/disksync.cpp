/*
 * Syncs a file's folder entries, or a file's own bytes, to the disk through the system's fsync on
 * descriptors opened and closed here.
 */
#include "fileguard/disksync.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace DiskSync {

bool syncFolder(const QString &fileName, QString *error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    // Saved before close(), which may change errno, so the reason reported is that of open() or
    // fsync().
    const int reason = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok && error)
        *error = qt_error_string(reason);
    return ok;
}

bool syncFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const bool ok = ::fsync(file.handle()) == 0;
    file.close();
    return ok;
}

} // namespace DiskSync
