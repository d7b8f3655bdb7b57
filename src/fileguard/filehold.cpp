#include "fileguard/filehold.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "fileguard/storeidentity.h"

namespace {

// The engine's locks on the database file: a reader holds the shared range,
// taken behind the pending byte; a connection that takes the whole range
// (exclusive) writes the file, or closes as its last connection.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;

// The engine's locks in the log's index: a byte each, from byte 120. The
// writer's, the checkpointer's and the recovery's; then the readers'. A
// checkpoint copies frames into the file only while it holds the first
// reader's lock alone, and the log is begun anew only while nobody holds the
// others. Every connection that has the index open holds the byte after them.
constexpr off_t IndexLocks = 120;
constexpr off_t WriteLock = IndexLocks;
constexpr off_t FirstReadLock = IndexLocks + 3;
constexpr off_t OpenIndexByte = IndexLocks + 8;

// The index's header: two copies of 48 bytes, then the checkpoints' part (its
// first word: the frames copied into the file), in the machine's byte order.
constexpr int HeaderBytes = 48;
constexpr int CheckpointPart = 2 * HeaderBytes;
constexpr int IndexHeadBytes = CheckpointPart + 40;
constexpr quint32 IndexVersion = 3007000;

quint32 nativeWord(const uchar *p)
{
    quint32 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

int lockRange(int fd, int command, short type, off_t start, off_t length, struct flock *out = nullptr)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    lock.l_pid = 0;
    const int rc = ::fcntl(fd, command, &lock);
    if (out)
        *out = lock;
    return rc;
}

// Takes a reader's lock on the bytes, waiting while another holds them for
// writing; false with errno when it could not.
bool readLock(int fd, off_t start, off_t length, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (lockRange(fd, F_OFD_SETLK, F_RDLCK, start, length) == 0)
            return true;
        if ((errno != EAGAIN && errno != EACCES) || deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
}

// Whether another holds a lock on the bytes that a lock of `type` would meet.
bool lockedAgainst(int fd, short type, off_t start, off_t length)
{
    struct flock found {};
    return lockRange(fd, F_OFD_GETLK, type, start, length, &found) == 0 && found.l_type != F_UNLCK;
}

// Whether the two copies of the index's header agree and their checksum
// holds, as the engine asks before it reads the log through the index.
bool headerHolds(const uchar *head)
{
    if (std::memcmp(head, head + HeaderBytes, HeaderBytes) != 0 || nativeWord(head) != IndexVersion || head[12] != 1)
        return false;
    quint32 s1 = 0;
    quint32 s2 = 0;
    StoreIdentity::addChecksum(QSysInfo::ByteOrder == QSysInfo::BigEndian, head, 40, s1, s2);
    return s1 == nativeWord(head + 40) && s2 == nativeWord(head + 44);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A file as the system's table of locks names it: "08:01:567".
QByteArray fileKey(const struct stat &st)
{
    return QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' + QByteArray::number(quint64(st.st_ino));
}

// The files on which this process, or any other, holds a lock of the kind
// the engine takes (a hold's own are of another kind, "OFDLCK"). The table is
// read, not the files: a look through a descriptor of our own would drop the
// locks of this process's connections as it closes.
QSet<QByteArray> lockedFiles(FileHold::Holder holder)
{
    QSet<QByteArray> locked;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return locked;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    // "1: POSIX  ADVISORY  READ 1234 08:01:567 128 128"
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) == "POSIX" && (fields.at(4) == self) == (holder == FileHold::ThisProcess))
            locked.insert(fields.at(5));
    }
    return locked;
}

// Ends the hold's locks taken through `fd` and closes it, unless a connection
// of this process holds locks on the same file: the system would drop those
// as the descriptor closes. Such a descriptor is closed at a later release,
// once that connection has let go.
void letGo(int fd)
{
    static QMutex waitingLock;
    static QList<int> waiting;
    lockRange(fd, F_OFD_SETLK, F_UNLCK, 0, 0);
    QMutexLocker locked(&waitingLock);
    waiting << fd;
    const QSet<QByteArray> ours = lockedFiles(FileHold::ThisProcess);
    for (auto it = waiting.begin(); it != waiting.end();) {
        struct stat st {};
        if (::fstat(*it, &st) == 0 && ours.contains(fileKey(st))) {
            ++it;
            continue;
        }
        ::close(*it);
        it = waiting.erase(it);
    }
}

} // namespace

bool FileHold::lockedBy(const QString &fileName, Holder holder)
{
    const QSet<QByteArray> locked = lockedFiles(holder);
    for (const QString &name : {fileName, StoreIdentity::sharedMemoryName(fileName)}) {
        struct stat st {};
        if (::stat(QFile::encodeName(name).constData(), &st) == 0 && locked.contains(fileKey(st)))
            return true;
    }
    return false;
}

FileHold::FileHold(const QString &fileName, int busyTimeoutMs) : m_fileName(fileName), m_busyTimeoutMs(busyTimeoutMs)
{
    take();
}

FileHold::~FileHold()
{
    release();
}

bool FileHold::retake()
{
    release();
    take();
    return m_held;
}

bool FileHold::keptStill() const
{
    struct stat st {};
    return m_indexThere
        || ::lstat(QFile::encodeName(StoreIdentity::sharedMemoryName(m_fileName)).constData(), &st) != 0;
}

void FileHold::release()
{
    if (m_shm >= 0)
        letGo(m_shm);
    if (m_file >= 0)
        letGo(m_file);
    m_shm = -1;
    m_file = -1;
    m_held = false;
    m_busy = false;
    m_indexThere = false;
    m_error.clear();
    m_index = Index();
}

void FileHold::take()
{
    const QString indexName = StoreIdentity::sharedMemoryName(m_fileName);
    const QDeadlineTimer deadline(qMax(0, m_busyTimeoutMs));
    const auto busyWith = [this](const QString &what) {
        m_busy = errno == EAGAIN || errno == EACCES;
        m_error = m_busy ? QCoreApplication::translate("FileHold", "another program kept %1 locked for %2 s")
                               .arg(what)
                               .arg(m_busyTimeoutMs / 1000.0)
                         : systemError();
    };
    m_file = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_file < 0 && errno != ENOENT) {
        m_error = systemError();
        return;
    }
    // A reader's lock, taken as the engine's readers take it: behind the
    // pending byte, which a writer that waits for the readers holds.
    if (m_file >= 0) {
        if (!readLock(m_file, PendingByte, 1, deadline)) {
            busyWith(QCoreApplication::translate("FileHold", "the file"));
            return;
        }
        const bool shared = readLock(m_file, SharedFirst, SharedSize, deadline);
        const int lockError = errno;
        lockRange(m_file, F_OFD_SETLK, F_UNLCK, PendingByte, 1);
        errno = lockError;
        if (!shared) {
            busyWith(QCoreApplication::translate("FileHold", "the file"));
            return;
        }
    }
    m_shm = ::open(QFile::encodeName(indexName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_shm < 0) {
        if (errno != ENOENT) {
            m_error = systemError();
            return;
        }
        m_held = true; // no index to hold: keptStill() watches for one
        return;
    }
    m_indexThere = true;
    // The first two readers' locks: no checkpoint copies a frame into the
    // file, and the log is not begun anew (which needs the readers' locks but
    // the first, and comes only once every frame is in the file).
    if (!readLock(m_shm, FirstReadLock, 2, deadline)) {
        busyWith(QCoreApplication::translate("FileHold", "the log's index"));
        return;
    }
    m_held = true;
    m_index.kept = lockedAgainst(m_shm, F_WRLCK, OpenIndexByte, 1);
    if (m_index.kept) {
        // A writer changes the header under its lock, and so does a recovery
        // that builds it anew: a header that does not hold together is read
        // again once they are done.
        while (!readIndex() && lockedAgainst(m_shm, F_RDLCK, WriteLock, 1) && !deadline.hasExpired())
            QThread::msleep(2);
        if (!m_index.readable)
            readIndex();
    }
}

bool FileHold::readIndex()
{
    uchar head[IndexHeadBytes];
    const ssize_t got = ::pread(m_shm, head, sizeof head, 0);
    m_index.readable = got == ssize_t(sizeof head) && headerHolds(head);
    if (!m_index.readable)
        return false;
    quint16 pageField;
    std::memcpy(&pageField, head + 14, sizeof pageField);
    m_index.pageSize = int((pageField & 0xfe00) + ((pageField & 0x0001) << 16));
    m_index.frames = nativeWord(head + 16);
    m_index.pages = nativeWord(head + 20);
    m_index.checksum[0] = nativeWord(head + 24);
    m_index.checksum[1] = nativeWord(head + 28);
    m_index.salts = QByteArray(reinterpret_cast<const char *>(head + 32), 8);
    m_index.copied = nativeWord(head + CheckpointPart);
    return true;
}
