/*
 * Finds other programs on a database file and watches its folder for their changes. holderAtStart
 * asks the system which process holds a lock that would conflict on the file's lock bytes or its
 * index's, and engineElsewhere searches the system's table of locks for any lock of another
 * process on either file. Watch either reads an inotify watch of the folder or, when it has none,
 * compares the files' lstat states against a snapshot. In both ways changes() first reads what
 * happened, and forget() starts a new period from now.
 */
#include "fileguard/otherprograms.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <functional>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "fileguard/engineformat.h"

namespace {

// The process that holds a lock on bytes of `name` that a write lock there
// would meet, as the system names it.
OtherPrograms::Holder lockHolder(const QString &name, off_t start, off_t length)
{
    OtherPrograms::Holder holder;
    // Not blocking on a named pipe, not through a link: the database and its
    // companions are plain files, and what else lies there is refused later.
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A file that cannot be opened (missing, a link, no access) gives found false: no holder.
    if (fd < 0)
        return holder;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        // F_GETLK reports only a lock that another process holds and that conflicts with a write
        // lock over the range; this process's own locks are never reported. A lock that names no
        // process keeps pid at 0 while found is true.
        if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
            holder.found = true;
            holder.pid = lock.l_pid > 0 ? lock.l_pid : 0;
        }
    }
    ::close(fd);
    // A process gone meanwhile leaves program empty, and describe() then falls back to the number.
    if (holder.pid > 0) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(holder.pid));
        if (comm.open(QIODevice::ReadOnly))
            holder.program = QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return holder;
}

// A file as the system's table of locks names it: "08:01:567".
QByteArray fileKey(const QString &name)
{
    struct stat st {};
    // A missing file gives an empty key, which the caller treats as matching no line.
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        return QByteArray();
    // Major and minor in hex padded to two digits, the inode in decimal: device 8:1 with inode 567
    // gives "08:01:567", as field 5 of a line of /proc/locks has it.
    return QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' + QByteArray::number(quint64(st.st_ino));
}

} // namespace

QString OtherPrograms::Holder::describe() const
{
    if (pid > 0 && !program.isEmpty())
        return QCoreApplication::translate("OtherPrograms", "%1 (process %2)").arg(program).arg(pid);
    if (pid > 0)
        return QCoreApplication::translate("OtherPrograms", "process %1").arg(pid);
    return QCoreApplication::translate("OtherPrograms", "a program whose process the system does not name");
}

OtherPrograms::Holder OtherPrograms::holderAtStart(const QString &fileName)
{
    // The file's lock bytes are asked first; the index's range is asked only when nothing is held
    // there, so a holder on the file wins.
    const Holder onFile = lockHolder(fileName, EngineFormat::FileLocksFirst, EngineFormat::FileLocksBytes);
    if (onFile.found)
        return onFile;
    return lockHolder(EngineFormat::sharedMemoryName(fileName), EngineFormat::IndexLocksFirst,
                      EngineFormat::IndexLocksBytes);
}

bool OtherPrograms::engineElsewhere(const QString &fileName)
{
    const QByteArray file = fileKey(fileName);
    const QByteArray index = fileKey(EngineFormat::sharedMemoryName(fileName));
    // With neither file there nothing can be locked; an unreadable table below also counts as
    // nobody else.
    if (file.isEmpty() && index.isEmpty())
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    // "1: POSIX  ADVISORY  READ 1234 08:01:567 128 128"; a waiter's line has
    // "->" after the number. A lock of the newer kind ("OFDLCK") names no
    // process: the station takes none, so it is another's.
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // For the line above, the fields are "1:", "POSIX", "ADVISORY", "READ", "1234",
        // "08:01:567"; dropping a waiter's "->" moves its fields into the same places.
        QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields.at(1) == "->")
            fields.removeAt(1);
        if (fields.size() < 6 || (fields.at(1) != "POSIX" && fields.at(1) != "OFDLCK"))
            continue;
        // Only POSIX lines carry the owner's pid, so only there can this process's own locks be
        // recognised and skipped.
        if (fields.at(1) == "POSIX" && fields.at(4) == self)
            continue;
        const QByteArray &key = fields.at(5);
        if ((!file.isEmpty() && key == file) || (!index.isEmpty() && key == index))
            return true;
    }
    return false;
}

OtherPrograms::Watch::Watch(const QString &fileName, Way way)
    : m_folder(QFileInfo(fileName).absolutePath()), m_name(QFileInfo(fileName).fileName())
{
    if (way == BySystem) {
        // Non-blocking, so drainWatch stops at EAGAIN instead of waiting. The folder is watched
        // rather than the files, so companions made, removed or renamed later are still seen.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(),
                                   IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                       | IN_DELETE_SELF | IN_MOVE_SELF)
                < 0) {
            // errno is read before close(), which could overwrite it.
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(m_fd);
            m_fd = -1;
        } else if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        }
    } else {
        // Any other way leaves m_fd at -1, so the snapshot below is taken and read() compares
        // against it.
        m_error = QStringLiteral("the files' state is compared");
    }
    if (m_fd < 0)
        m_states = statesNow();
}

OtherPrograms::Watch::~Watch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OtherPrograms::drainWatch(int fd, const std::function<void(quint32 mask, const QByteArray &name)> &each)
{
    // Aligned so that each event header can be read in place. At most 1000 reads, so a folder that
    // keeps changing cannot hold the caller; an EINTR retry uses up a round too.
    alignas(inotify_event) char buffer[4096];
    for (int reads = 0; reads < 1000; ++reads) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // nothing more (EAGAIN)
        // Each record is a header followed by len bytes of NUL-padded name, and at steps over
        // both. An event on the folder itself has len 0 and so an empty name.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            each(event->mask, event->len ? QByteArray(event->name) : QByteArray());
        }
    }
}

namespace {

// The file and its companions, in the order of the watch's states (after the
// folder's).
QStringList companionsOf(const QString &name)
{
    // Index 0 of the states is the folder, so companion i sits at state i+1.
    return {name, EngineFormat::logName(name), EngineFormat::sharedMemoryName(name), EngineFormat::journalName(name)};
}

} // namespace

bool OtherPrograms::Watch::State::operator==(const State &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && writtenNs == other.writtenNs && changedNs == other.changedNs;
}

QList<OtherPrograms::Watch::State> OtherPrograms::Watch::statesNow() const
{
    QList<State> states;
    const QDir folder(m_folder);
    for (const QString &path : QStringList{m_folder} + companionsOf(m_name)) {
        State state;
        struct stat st {};
        const QString full = path == m_folder ? path : folder.filePath(path);
        // lstat, so a link is seen as itself; a missing entry keeps exists false and zero fields.
        if (::lstat(QFile::encodeName(full).constData(), &st) == 0) {
            state.exists = true;
            state.device = quint64(st.st_dev);
            state.inode = quint64(st.st_ino);
            state.size = qint64(st.st_size);
            // Seconds times 10^9 plus nanoseconds: 2 s and 5 ns give 2000000005.
            state.writtenNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            state.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        }
        states << state;
    }
    return states;
}

// The files' state now against the state taken: what changed, told as the
// system's watch tells it.
void OtherPrograms::Watch::compareStates()
{
    const QList<State> now = statesNow();
    const QStringList names = companionsOf(m_name);
    // m_states is set only when there is no descriptor (in the constructor or in forget()), and
    // read() calls this only then.
    const State &folderBefore = m_states.at(0);
    const State &folderNow = now.at(0);
    if (folderNow.exists != folderBefore.exists || folderNow.device != folderBefore.device
        || folderNow.inode != folderBefore.inode)
        note(QStringLiteral("the folder was removed or renamed"));
    for (int i = 0; i < names.size(); ++i) {
        const State &before = m_states.at(i + 1);
        const State &after = now.at(i + 1);
        // m_states is not renewed here, so each call notes the whole difference since the snapshot
        // again; note() drops the repeats.
        if (after == before)
            continue;
        const QString &name = names.at(i);
        const bool journal = name == EngineFormat::journalName(m_name);
        const bool log = name == EngineFormat::logName(m_name);
        // Checked in this order: removed, made, replaced by another inode (renamed), size or
        // modification time (written), and what is left (only the change time differs) as mode or
        // owner. Log and journal making, and journal writes, go to the engine's own list.
        if (before.exists && !after.exists)
            note(QStringLiteral("\"%1\" removed").arg(name));
        else if (!before.exists)
            note(QStringLiteral("\"%1\" made").arg(name), journal || log);
        else if (after.device != before.device || after.inode != before.inode)
            note(QStringLiteral("\"%1\" renamed").arg(name));
        else if (after.size != before.size || after.writtenNs != before.writtenNs)
            note(QStringLiteral("\"%1\" written").arg(name), journal);
        else
            note(QStringLiteral("\"%1\" changed its mode or owner").arg(name), journal || log);
    }
}

void OtherPrograms::Watch::read()
{
    if (m_fd < 0) {
        compareStates();
        return;
    }
    const QStringList companions = companionsOf(m_name);
    drainWatch(m_fd, [&](quint32 mask, const QByteArray &encoded) {
        // The system dropped events; the flag makes changes() report that until forget().
        if (mask & IN_Q_OVERFLOW) {
            m_overflow = true;
            return;
        }
        if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            note(QStringLiteral("the folder was removed or renamed"));
            return;
        }
        const QString name = QFile::decodeName(encoded);
        // Names outside the four companions are ignored; events on the folder itself were handled
        // above.
        if (!companions.contains(name))
            return;
        // What the station's own engine may make as it takes the file
        // for itself: a log, a journal that it writes and keeps.
        const bool journal = name == EngineFormat::journalName(m_name);
        const bool log = name == EngineFormat::logName(m_name);
        // The move events of the watched set are the only ones left to fall through to "renamed".
        if (mask & IN_MODIFY)
            note(QStringLiteral("\"%1\" written").arg(name), journal);
        else if (mask & IN_ATTRIB)
            note(QStringLiteral("\"%1\" changed its mode or owner").arg(name), journal || log);
        else if (mask & IN_CREATE)
            note(QStringLiteral("\"%1\" made").arg(name), journal || log);
        else if (mask & IN_DELETE)
            note(QStringLiteral("\"%1\" removed").arg(name));
        else
            note(QStringLiteral("\"%1\" renamed").arg(name));
    });
}

void OtherPrograms::Watch::note(const QString &change, bool engineOwn)
{
    // A change already listed is not added again, so repeated reads do not grow the lists.
    QStringList &into = engineOwn ? m_engineOwn : m_changes;
    if (!into.contains(change))
        into << change;
}

QStringList OtherPrograms::Watch::changes(bool engineOwn)
{
    // Reading first counts pending events. With engineOwn true the engine's own list is left out;
    // with false both lists are returned, and overflow is added either way.
    read();
    QStringList seen = m_changes;
    if (!engineOwn)
        seen << m_engineOwn;
    if (m_overflow)
        seen << QStringLiteral("more changes than the system could tell");
    return seen;
}

void OtherPrograms::Watch::forget()
{
    // Reading first drains pending events so they are not reported after the reset; without a
    // descriptor the new snapshot makes later comparisons start from now.
    read();
    m_changes.clear();
    m_engineOwn.clear();
    m_overflow = false;
    if (m_fd < 0)
        m_states = statesNow();
}
