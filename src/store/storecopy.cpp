#include "store/storecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "store/databasethread.h"
#include "fileguard/disksync.h"
#include "store/storeengine.h"
#include "fileguard/storeidentity.h"

namespace {

// Whether the file open as `fd` is the one that `name` names (not a file put
// in its place, not a name removed meanwhile).
bool namesFile(const QString &name, int fd)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The part beside `target`, created for the owner only and locked while it is
// written: a sweep of another process (removeLeftovers()) passes it by. Null,
// with the reason, when none could be made.
std::unique_ptr<QTemporaryFile> makePart(const QString &target, QString *error)
{
    // A sweep that took the lock of a part just made removes it: another name.
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto part = std::make_unique<QTemporaryFile>(target + QStringLiteral(".part-XXXXXX"));
        if (!part->open()) {
            *error = part->errorString();
            return nullptr;
        }
        if (::flock(part->handle(), LOCK_EX | LOCK_NB) == 0 && namesFile(part->fileName(), part->handle()))
            return part;
        part->setAutoRemove(false); // the sweep that took it removes it
    }
    *error = qt_error_string(EWOULDBLOCK);
    return nullptr;
}

// "VACUUM INTO" `part` on a read-only connection of its own to `source`, with
// a bounded page cache; the connection is closed afterwards.
bool vacuumInto(const QString &source, const QString &part, int busyTimeoutMs,
                const std::function<void(sqlite3 *)> &handle, QString *error, bool *damaged)
{
    sqlite3 *db = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        const QByteArray cache = QByteArrayLiteral("PRAGMA cache_size=-") + QByteArray::number(StoreCopy::cacheKiB) + ';';
        sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
        if (handle)
            handle(db);
        sqlite3_stmt *vacuum = nullptr;
        code = sqlite3_prepare_v2(db, "VACUUM INTO ?1;", -1, &vacuum, nullptr);
        if (code == SQLITE_OK) {
            const QByteArray name = QFile::encodeName(part);
            code = sqlite3_bind_text(vacuum, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (code == SQLITE_OK)
                code = sqlite3_step(vacuum);
        }
        sqlite3_finalize(vacuum);
        if (handle)
            handle(nullptr);
    }
    const bool ok = code == SQLITE_DONE;
    if (!ok) {
        *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
        if (damaged)
            *damaged = StoreEngine::isDamage(code);
    }
    sqlite3_close_v2(db);
    return ok;
}

// Gives `part` the name `target`, never over an existing file: a second name
// where the file system has them, else a rename that replaces nothing. The
// part's lock stays meanwhile.
bool giveName(QTemporaryFile &part, const QString &target, QString *error)
{
    const QByteArray from = QFile::encodeName(part.fileName());
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return true; // the part's own name goes with `part`
    if (errno == EEXIST || QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        *error = qt_error_string(EEXIST);
        return false;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        // A file system without either: the name is checked just before.
        if ((errno != EINVAL && errno != ENOSYS) || QFileInfo::exists(target)
            || ::rename(from.constData(), to.constData()) != 0) {
            *error = qt_error_string(errno);
            return false;
        }
    }
    part.setAutoRemove(false);
    return true;
}

// The copy itself; `handle` is told the connection's handle while it copies,
// `mayName` asked before the copy takes its name. Once named, the name is
// written to the disk (the folder synced): `notOnDisk` says why it could
// not be (empty: it is there).
bool makeCopy(const QString &source, const QString &target, int busyTimeoutMs,
              const std::function<void(sqlite3 *)> &handle, const std::function<bool(QString *)> &mayName,
              QString *error, bool *damaged, QString *notOnDisk)
{
    notOnDisk->clear();
    if (damaged)
        *damaged = false;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        *error = qt_error_string(EEXIST);
        return false;
    }
    const std::unique_ptr<QTemporaryFile> part = makePart(target, error);
    if (!part)
        return false;
    const QString journal = part->fileName() + QStringLiteral("-journal");
    bool made = vacuumInto(source, part->fileName(), busyTimeoutMs, handle, error, damaged)
                && StoreIdentity::giveCopyIdentity(part->fileName(), error);
    // Still the part that was written (a sweep of another process that took
    // it for a leftover would have removed its name).
    if (made && !namesFile(part->fileName(), part->handle())) {
        *error = QCoreApplication::translate("StoreCopy", "the copy was removed while it was made");
        made = false;
    }
    made = made && (!mayName || mayName(error)) && giveName(*part, target, error);
    QFile::remove(journal);
    if (made)
        DiskSync::syncFolder(target, notOnDisk);
    return made;
}

} // namespace

StoreCopy::StoreCopy(QObject *parent) : QObject(parent)
{
}

StoreCopy::~StoreCopy()
{
    stop();
}

void StoreCopy::setSource(const QString &fileName, const insertDatabaseThread *writer, int busyTimeoutMs)
{
    m_source = fileName;
    m_writer = writer;
    m_busyTimeoutMs = busyTimeoutMs;
}

bool StoreCopy::copy(const QString &source, const QString &target, int busyTimeoutMs, QString *error, bool *damaged)
{
    QString why;
    QString notOnDisk;
    const bool made = makeCopy(source, target, busyTimeoutMs, {}, {}, &why, damaged, &notOnDisk);
    if (made && !notOnDisk.isEmpty())
        qWarning() << "StoreCopy" << "the name of" << target << "could not be written to the disk:" << notOnDisk;
    if (!made && error)
        *error = why;
    return made;
}

void StoreCopy::start(const Order &order)
{
    if (m_thread)
        m_waiting.append(order);
    else
        launch(order);
}

bool StoreCopy::isRunning() const
{
    return m_thread || !m_waiting.isEmpty();
}

void StoreCopy::launch(const Order &order)
{
    m_stop.reset();
    m_runningCopies = !order.copies.isEmpty();
    const int generation = m_writer ? m_writer->fileGeneration() : 0;
    const quint64 serial = ++m_orderSerial;
    m_thread = QThread::create([this, order, generation] { work(order, generation); });
    m_thread->setObjectName(QStringLiteral("StoreCopy")); // the thread's name in the system
    // Told once the thread has ended, however the threads are scheduled: a
    // news sent from the order's last line could come while the thread has
    // not finished returning. The order's number tells an order stopped
    // meanwhile from the one under way.
    connect(m_thread, &QThread::finished, this, [this, serial] { orderEnded(serial); }, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void StoreCopy::orderEnded(quint64 serial)
{
    if (!m_thread || serial != m_orderSerial)
        return; // one stopped meanwhile (stop() ended it), and a later one under way
    m_thread->wait(); // it has finished: only its last steps are left
    delete m_thread;
    m_thread = nullptr;
    emit orderDone();
    if (!m_waiting.isEmpty())
        launch(m_waiting.takeFirst());
}

bool StoreCopy::stop()
{
    bool under = m_thread && m_runningCopies;
    for (const Order &order : std::as_const(m_waiting))
        under = under || !order.copies.isEmpty();
    m_waiting.clear();
    if (!m_thread)
        return under;
    m_stop.stop();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    return under;
}

bool StoreCopy::mayName(int generation, QString *why) const
{
    if (m_stop.stopped()) {
        *why = QCoreApplication::translate("StoreCopy", "the copy was stopped");
        return false;
    }
    if (m_writer && (m_writer->checkpointsStopped() || m_writer->fileGeneration() != generation)) {
        *why = QCoreApplication::translate("StoreCopy", "the database file was found damaged, or changed by "
                                                        "another program, while the copy was made");
        return false;
    }
    return true;
}

void StoreCopy::work(const Order &order, int generation)
{
    for (const QString &folder : order.folders) {
        if (m_stop.stopped())
            return;
        for (const QString &removed : removeLeftovers(folder))
            qWarning() << "StoreCopy" << "the part of a copy that was never finished is removed:" << removed;
    }
    for (const Copy &c : order.copies) {
        if (m_stop.stopped())
            break;
        // A folder that is gone (a disk not mounted, a share away) is told as
        // such, not as a copy that failed.
        if (const QString folder = QFileInfo(c.target).absolutePath(); !QFileInfo(folder).isDir()) {
            emit folderMissing(order.operation, QDir::toNativeSeparators(folder));
            continue;
        }
        QString error;
        bool damaged = false;
        QString notOnDisk;
        QElapsedTimer clock;
        clock.start();
        const bool made = makeCopy(
            m_source, c.target, m_busyTimeoutMs, [this](sqlite3 *handle) { m_stop.setHandle(handle); },
            [this, generation](QString *why) { return mayName(generation, why); }, &error, &damaged, &notOnDisk);
        if (!made && m_stop.stopped()) {
            qWarning() << "StoreCopy" << "the copy" << c.target << "was stopped before it was whole";
            break;
        }
        if (made)
            qDebug() << "StoreCopy" << "copy of" << QFileInfo(c.target).size() << "bytes made in" << clock.elapsed()
                     << "ms:" << c.target;
        else
            emit failed(order.operation,
                        QCoreApplication::translate("MainWindow", "unable to copy file \"%1\" (%2)").arg(c.target, error));
        if (damaged) {
            // No copy of a damaged file, here or in the next folders.
            emit damageFound(error, generation);
            break;
        }
        // The previous copy stays when the new one failed, and until the new
        // one's name is on the disk: a power cut between the two leaves one.
        const bool removes = made && !c.removeAfter.isEmpty() && c.removeAfter != c.target && QFile::exists(c.removeAfter);
        if (made && !notOnDisk.isEmpty()) {
            QString text = QCoreApplication::translate("StoreCopy", "the name of the copy \"%1\" could not be written "
                                                                    "to the disk (%2)").arg(c.target, notOnDisk);
            if (removes)
                text += QStringLiteral("; ")
                        + QCoreApplication::translate("StoreCopy", "the copy before it, \"%1\", is kept").arg(c.removeAfter);
            emit failed(order.operation, text);
        } else if (removes && !QFile::remove(c.removeAfter)) {
            emit failed(order.operation,
                        QCoreApplication::translate("MainWindow", "unable to remove file \"%1\"").arg(c.removeAfter));
        }
        if (!c.textFrom.isEmpty() && !QFile::copy(c.textFrom, c.textTo))
            emit failed(order.operation,
                        QCoreApplication::translate("MainWindow", "unable to copy file \"%1\"").arg(c.textTo));
    }
#ifdef __GLIBC__
    // What the copy's connection took goes back to the system.
    malloc_trim(0);
#endif
}

QStringList StoreCopy::removeLeftovers(const QString &folder)
{
    QStringList removed;
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("database*.db3.part-*")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String("-journal")))
            continue;
        const QString part = dir.filePath(name);
        const QString journal = part + QStringLiteral("-journal");
        const int fd = ::open(QFile::encodeName(part).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue; // not ours to remove
        // A copy still written holds its lock; one taken here is released by
        // the close, after the names are gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(part, fd)
            && ::unlink(QFile::encodeName(part).constData()) == 0) {
            removed << part;
            if (::unlink(QFile::encodeName(journal).constData()) == 0)
                removed << journal;
        }
        ::close(fd);
    }
    // A journal whose part is gone belongs to no copy under way.
    for (const QString &name : names) {
        if (!name.endsWith(QLatin1String("-journal")))
            continue;
        const QString journal = dir.filePath(name);
        if (!removed.contains(journal) && !QFileInfo::exists(journal.chopped(8))
            && ::unlink(QFile::encodeName(journal).constData()) == 0)
            removed << journal;
    }
    return removed;
}
