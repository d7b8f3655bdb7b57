/*
 * Lays out station database files for tests and damages them on disk. It builds a file through the
 * event store and reads a table's or index's b-tree pages straight from the file. It then swaps or
 * overwrites whole pages, numbered from 1. It also snapshots the file with its "-wal" and "-shm"
 * companions and writes them back, compares two files while ignoring the header fields a start
 * rewrites, and rebuilds the state a killed run or an interrupted checkpoint leaves. storedPages
 * or leafPages give the page numbers and size that swapPages and overwritePage take.
 */
#include "stationdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <cstring>

#include "core/eventcodes.h"
#include "store/eventstore.h"
#include "store/storecopy.h"

namespace {

// The pages an inner b-tree page points to, in key order; none for a leaf.
QList<int> innerChildren(const QString &path, int pageNumber, int pageSize)
{
    QList<int> children;
    QFile file(path);
    // A page number of 0 or less (such as a root of 0 for an unknown name) or a missing file gives
    // no children.
    if (pageNumber <= 0 || pageSize <= 0 || !file.open(QIODevice::ReadOnly))
        return children;
    file.seek(qint64(pageNumber - 1) * pageSize);
    const QByteArray page = file.read(pageSize);
    // Page 1 carries the 100-byte file header before its b-tree page header, so every offset below
    // shifts by it.
    const int header = pageNumber == 1 ? 100 : 0; // the first page begins with the file's header
    if (page.size() != pageSize)
        return children;
    // Reads `bytes` bytes at `at` as one big-endian unsigned number.
    const auto number = [&page](int at, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(page.at(at + i));
        return v;
    };
    // Inner pages: 0x05 of a table, 0x02 of an index; a cell begins with the
    // page to its left, the header ends with the rightmost one.
    const int type = quint8(page.at(header));
    if (type != 0x05 && type != 0x02)
        return children;
    // The header holds the cell count at offset 3 and the rightmost child at 8, and the cell
    // pointers start at 12. For example, 2 cells give the left children of the cells pointed to at
    // header+12 and header+14, then the right pointer: 3 children.
    const int cells = int(number(header + 3, 2));
    for (int i = 0; i < cells; ++i)
        children << int(number(int(number(header + 12 + 2 * i, 2)), 4));
    children << int(number(header + 8, 4));
    return children;
}

} // namespace

NodeRow rootObjectRow()
{
    // Id 0 with the name "Objects", the other fields empty or zero, and the last one true.
    return NodeRow{0, QStringLiteral("Objects"), 0, QString(), 0, QString(), 0, true};
}

bool prepareStationDatabase(const QString &path, const QList<NodeRow> &nodes, const QList<SqlStatement> &more,
                            QString *error)
{
    // Keeps only the first failure. finish still runs afterwards, and its error is reported only
    // when nothing failed before it.
    QString failure;
    EventStore store;
    const EventStore::OpenResult opened = store.open(path);
    // Only a file the store has just created is filled. A database that already holds data is
    // refused.
    if (opened.status != EventStore::Created) {
        failure = QStringLiteral("%1 was not made: %2").arg(path, opened.error);
    } else {
        QList<SqlStatement> statements;
        for (const NodeRow &row : nodes)
            statements << StoreRows::insertNode(row);
        statements << more;
        // Stops at the first statement that fails, so no later statement runs.
        for (const SqlStatement &statement : std::as_const(statements)) {
            const SqlResult result = store.exec(statement);
            if (!result.ok) {
                failure = QStringLiteral("%1: %2").arg(statement.text, result.error);
                break;
            }
        }
    }
    QString finishError;
    if (!store.finish(&finishError) && failure.isEmpty())
        failure = QStringLiteral("%1 was not stored: %2").arg(path, finishError);
    if (error)
        *error = failure;
    return failure.isEmpty();
}

StoredPages storedPages(const QString &path, const QString &name)
{
    StoredPages pages;
    const QString connection = QStringLiteral("stored-pages");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Read as it lies, without its log: a read-only connection would
        // otherwise make an empty log and its index beside it.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString() + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA page_size;")) && q.next())
                pages.pageSize = q.value(0).toInt();
            q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?;"));
            q.addBindValue(name);
            if (q.exec() && q.next())
                pages.root = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // The file is read directly, after the connection is removed. A root of 0 leaves no children.
    pages.children = innerChildren(path, pages.root, pages.pageSize);
    return pages;
}

StoredPages leafPages(const QString &path, const QString &name)
{
    StoredPages pages = storedPages(path, name);
    // Down the middle of the tree to an inner page whose children are leaves.
    for (int depth = 0; depth < 8 && !pages.children.isEmpty(); ++depth) {
        // For example, children [3, 7, 9] give page 7. If page 7 has no children of its own, the
        // current page and [3, 7, 9] are returned.
        const int middle = pages.children.at(pages.children.size() / 2);
        const QList<int> below = innerChildren(path, middle, pages.pageSize);
        if (below.isEmpty())
            return pages;
        pages.root = middle;
        pages.children = below;
    }
    // After 8 levels without reaching leaves, no children are given.
    return StoredPages{pages.pageSize, pages.root, {}};
}

bool swapPages(const QString &path, int a, int b, int pageSize)
{
    QFile file(path);
    // The file must hold both pages in full.
    if (a < 1 || b < 1 || pageSize <= 0 || !file.open(QIODevice::ReadWrite)
        || file.size() < qint64(qMax(a, b)) * pageSize)
        return false;
    file.seek(qint64(a - 1) * pageSize);
    const QByteArray first = file.read(pageSize);
    file.seek(qint64(b - 1) * pageSize);
    const QByteArray second = file.read(pageSize);
    // Both pages are read before either is written.
    return first.size() == pageSize && second.size() == pageSize && file.seek(qint64(a - 1) * pageSize)
           && file.write(second) == pageSize && file.seek(qint64(b - 1) * pageSize) && file.write(first) == pageSize;
}

bool overwritePage(const QString &path, int page, int pageSize, char fill, bool mapped)
{
    QFile file(path);
    if (page < 1 || pageSize <= 0 || !file.open(QIODevice::ReadWrite) || file.size() < qint64(page) * pageSize)
        return false;
    if (mapped) {
        // Writes through a shared mapping rather than through write().
        uchar *at = file.map(qint64(page - 1) * pageSize, pageSize);
        if (!at)
            return false;
        std::memset(at, fill, size_t(pageSize));
        return file.unmap(at);
    }
    return file.seek(qint64(page - 1) * pageSize) && file.write(QByteArray(pageSize, fill)) == pageSize;
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeOrRemove(const QString &path, const QByteArray &bytes)
{
    // Empty bytes mean the file should not exist, which is success when it is already absent.
    if (bytes.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

quint32 bigEndian(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

} // namespace

QString differenceBeyondStartMarks(const QByteArray &a, const QByteArray &b)
{
    // When the sizes differ, no bytes are compared.
    if (a.size() != b.size())
        return QStringLiteral("%1 bytes, not %2").arg(a.size()).arg(b.size());
    // Offsets of the header: 24 the change counter, 60 the user version, 68
    // the application id, 92 the version-valid-for number, 96 the engine's
    // version.
    const auto startMark = [](qsizetype at) {
        return (at >= 24 && at < 28) || (at >= 60 && at < 64) || (at >= 68 && at < 72) || (at >= 92 && at < 100);
    };
    // Reports the first differing byte outside those fields, with both values as unsigned numbers.
    for (qsizetype at = 0; at < a.size(); ++at)
        if (a.at(at) != b.at(at) && !startMark(at))
            return QStringLiteral("byte %1: %2, not %3").arg(at).arg(quint8(a.at(at))).arg(quint8(b.at(at)));
    return QString();
}

StationFiles readStationFiles(const QString &path)
{
    // A missing companion reads as empty.
    return StationFiles{bytesOf(path), bytesOf(path + QStringLiteral("-wal")), bytesOf(path + QStringLiteral("-shm"))};
}

bool writeStationFiles(const QString &path, const StationFiles &files)
{
    // Stops at the first file that could not be written or removed.
    return writeOrRemove(path, files.file) && writeOrRemove(path + QStringLiteral("-wal"), files.log)
           && writeOrRemove(path + QStringLiteral("-shm"), files.index);
}

bool killedRunFiles(const QString &path, int commits, StationFiles *left, const QString &copy, int eventsPerCommit)
{
    EventStore store;
    // A limit of 0 and an hourly checkpoint interval keep every commit of the run in the log.
    store.setWalLimitBytes(0);
    store.setCheckpointIntervalMs(3600 * 1000);
    // Needs an existing database; one the store would create is refused.
    if (store.open(path).status != EventStore::Opened)
        return false;
    bool ok = true;
    const QDateTime first(QDate(2024, 2, 1), QTime(0, 0));
    for (int c = 0; c < commits && ok; ++c) {
        QList<EventRow> rows;
        // Events go to nodes 1 to 5 in turn. Their times run on across commits one second apart,
        // for example commit 2, event 3 of 200 per commit is 403 s after `first`.
        for (int i = 0; i < eventsPerCommit; ++i)
            rows << EventRow{1 + i % 5, first.addSecs(qint64(c) * eventsPerCommit + i).toString(Qt::ISODate),
                             EventCode::ConnectionLost, i};
        store.postEvents(rows);
        ok = store.commit();
        // The copy is made after commit commits/2 - 1, which is the third of six commits. With one
        // commit this is -1, so no copy is made.
        if (ok && !copy.isEmpty() && c == commits / 2 - 1)
            ok = StoreCopy::copy(path, copy, 5000, nullptr);
    }
    if (ok)
        *left = readStationFiles(path);
    // finish comes first, so it runs even when a step failed. Success also needs a non-empty log.
    return store.finish() && ok && !left->log.isEmpty();
}

bool cutCheckpointAfterPage1(StationFiles *files)
{
    const QByteArray &log = files->log;
    if (log.size() < 32)
        return false;
    // In the log's 32-byte header, the page size is at offset 8 and the two salts are at 16 to 24.
    const int pageSize = int(bigEndian(log, 8));
    QByteArray page1;
    QByteArray pending;
    // Each frame is a 24-byte header followed by one page. A partial frame at the end is not read.
    for (qsizetype at = 32; pageSize > 0 && at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
        // Frames whose salts differ from the header's stop the scan.
        if (log.mid(at + 8, 8) != log.mid(16, 8))
            break; // a frame of an earlier round of the log
        // The frame header gives the page number at offset 0 and, at 4, the size after a commit,
        // which is nonzero only on a commit frame.
        if (bigEndian(log, at) == 1)
            pending = log.mid(at + 24, pageSize);
        // A commit makes the latest page 1 seen so far the result, so page1 ends as page 1 of the
        // last commit that wrote it.
        if (bigEndian(log, at + 4) != 0 && !pending.isEmpty()) // a commit
            page1 = pending;
    }
    if (page1.isEmpty() || files->file.size() < pageSize)
        return false;
    // Only the first pageSize bytes of the file change.
    files->file.replace(0, pageSize, page1);
    return true;
}
