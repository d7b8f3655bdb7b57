#include "fileguard/checkpointgate.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

#include "fileguard/otherprograms.h"

CheckpointGate::~CheckpointGate()
{
    unwatch();
}

bool CheckpointGate::watch(const QString &fileName, QString *error)
{
    QMutexLocker lock(&m_mutex);
    closeWatch();
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(fileName).constData(), IN_MODIFY) < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_watch = fd;
    // The engine's files of a file a link names lie beside the link's target.
    const QFileInfo info(fileName);
    m_fileName = info.isSymLink() ? info.canonicalFilePath() : fileName;
    m_watching.storeRelaxed(1);
    return true;
}

// Under m_mutex.
void CheckpointGate::closeWatch()
{
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
    m_watching.storeRelaxed(0);
}

void CheckpointGate::unwatch()
{
    QMutexLocker lock(&m_mutex);
    closeWatch();
}

bool CheckpointGate::watching() const
{
    return m_watching.loadRelaxed() != 0;
}

// Under m_mutex. The system queues a change while the write that made it
// runs: once a write has returned, its change is here to be read.
bool CheckpointGate::drainChanges()
{
    if (m_watch < 0)
        return false;
    bool changed = false;
    OtherPrograms::drainWatch(m_watch, [&changed](quint32 mask, const QByteArray &) {
        // A full queue lost changes: any of them may be another's.
        if (mask & (IN_MODIFY | IN_Q_OVERFLOW))
            changed = true;
    });
    return changed;
}

// Under m_mutex: a change seen outside the station's checkpoints. Another
// program that has the file open through the engine checkpoints its own
// commits into it: its writes are its checkpoints, no reason to doubt the
// file. Any other is a write of another.
void CheckpointGate::othersChanged()
{
    if (OtherPrograms::engineElsewhere(m_fileName)) {
        m_othersCheckpoints.fetchAndAddRelaxed(1);
        return;
    }
    m_othersWrote = true;
    m_held.storeRelease(1);
}

void CheckpointGate::lock() noexcept
{
    m_mutex.lock();
    if (drainChanges())
        othersChanged();
}

void CheckpointGate::unlock() noexcept
{
    if (drainChanges())
        m_ownWrites.fetchAndAddRelaxed(1);
    m_mutex.unlock();
}

void CheckpointGate::hold()
{
    QMutexLocker lock(&m_mutex);
    m_held.storeRelease(1);
}

bool CheckpointGate::takeWritesOfOthers()
{
    QMutexLocker lock(&m_mutex);
    if (drainChanges())
        othersChanged();
    const bool wrote = m_othersWrote;
    m_othersWrote = false;
    return wrote;
}

void CheckpointGate::release()
{
    QMutexLocker lock(&m_mutex);
    if (drainChanges())
        othersChanged();
    if (!m_othersWrote)
        m_held.storeRelease(0);
}

void CheckpointGate::newFile()
{
    QMutexLocker lock(&m_mutex);
    closeWatch();
    m_othersWrote = false;
    m_held.storeRelease(0);
}
