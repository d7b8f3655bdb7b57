#include "store/storeidentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

#include <unistd.h>

namespace StoreIdentity {

namespace {

constexpr int headerBytes = 100;
constexpr int logHeaderBytes = 32;
constexpr int frameHeaderBytes = 24;

quint32 bigEndian(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 littleEndian(const uchar *p)
{
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}

// The log's running checksum over `bytes` (a multiple of 8), its words in the
// byte order the log's magic number names.
void addChecksum(bool bigEndianWords, const uchar *bytes, qsizetype size, quint32 &s0, quint32 &s1)
{
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        const quint32 a = bigEndianWords ? bigEndian(bytes + i) : littleEndian(bytes + i);
        const quint32 b = bigEndianWords ? bigEndian(bytes + i + 4) : littleEndian(bytes + i + 4);
        s0 += a + s1;
        s1 += b + s0;
    }
}

bool validPageSize(qint64 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

Header headerOf(const QByteArray &firstBytes)
{
    Header h;
    if (firstBytes.size() < headerBytes || !firstBytes.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return h;
    const auto *p = reinterpret_cast<const uchar *>(firstBytes.constData());
    const quint32 rawPageSize = quint32(p[16]) << 8 | p[17];
    h.pageSize = rawPageSize == 1 ? 65536 : int(rawPageSize);
    h.commits = bigEndian(p + 60);
    h.identity = bigEndian(p + 68);
    h.valid = validPageSize(h.pageSize);
    return h;
}

Header fileHeader(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Header();
    return headerOf(file.read(headerBytes));
}

Log readLog(const QString &logFile)
{
    Log log;
    QFile file(logFile);
    if (!file.exists())
        return log;
    log.present = true;
    if (!file.open(QIODevice::ReadOnly)) {
        log.error = file.errorString();
        return log;
    }
    const QByteArray head = file.read(logHeaderBytes);
    if (head.size() < logHeaderBytes)
        return log; // empty, or too short for the engine to read anything
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const quint32 magic = bigEndian(h);
    if ((magic & 0xfffffffe) != 0x377f0682 || bigEndian(h + 4) != 3007000 || !validPageSize(bigEndian(h + 8)))
        return log; // the engine reads no frame of such a log
    const bool bigEndianWords = magic & 1;
    quint32 s0 = 0;
    quint32 s1 = 0;
    addChecksum(bigEndianWords, h, 24, s0, s1);
    if (s0 != bigEndian(h + 24) || s1 != bigEndian(h + 28))
        return log;
    log.pageSize = int(bigEndian(h + 8));

    QList<Header> pending; // page 1 in frames after the last commit so far
    QByteArray frame;
    for (;;) {
        frame = file.read(frameHeaderBytes + log.pageSize);
        if (frame.size() < frameHeaderBytes + log.pageSize)
            break;
        const auto *f = reinterpret_cast<const uchar *>(frame.constData());
        const quint32 page = bigEndian(f);
        if (page == 0 || memcmp(f + 8, h + 16, 8) != 0) // salts of an earlier round of the log
            break;
        addChecksum(bigEndianWords, f, 8, s0, s1);
        addChecksum(bigEndianWords, f + frameHeaderBytes, log.pageSize, s0, s1);
        if (s0 != bigEndian(f + 16) || s1 != bigEndian(f + 20))
            break;
        if (page == 1)
            pending << headerOf(frame.mid(frameHeaderBytes, headerBytes));
        if (bigEndian(f + 4) != 0) { // a commit: the frames up to here are read
            ++log.commits;
            log.firstPages << pending;
            pending.clear();
        }
    }
    return log;
}

QString logName(const QString &fileName)
{
    return fileName + QStringLiteral("-wal");
}

QString sharedMemoryName(const QString &fileName)
{
    return fileName + QStringLiteral("-shm");
}

QString logMismatch(const QString &fileName)
{
    // The file's header is read first: a commit of another program made
    // meanwhile can then only add to the log what follows it.
    const QFileInfo info(fileName);
    const Header file = fileHeader(fileName);
    const Log log = readLog(logName(fileName));
    if (!log.error.isEmpty())
        return QCoreApplication::translate("StoreIdentity", "its write-ahead log cannot be read: %1")
            .arg(log.error);
    if (log.commits == 0)
        return QString();
    if (!info.exists() || info.size() == 0)
        return QCoreApplication::translate(
            "StoreIdentity", "a write-ahead log of %1 commits lies beside an empty file")
            .arg(log.commits);
    if (!file.valid)
        return QString(); // no database: refused for that
    if (log.pageSize != file.pageSize)
        return QCoreApplication::translate(
            "StoreIdentity", "the write-ahead log is of pages of %1 bytes, the file of %2")
            .arg(log.pageSize)
            .arg(file.pageSize);
    if (log.firstPages.isEmpty())
        return QString(); // nothing in the log tells whose it is
    for (const Header &page : log.firstPages) {
        if (page.identity != file.identity)
            return QCoreApplication::translate(
                "StoreIdentity", "the write-ahead log is of another database (identity %1, the file's %2)")
                .arg(page.identity)
                .arg(file.identity);
    }
    if (file.identity == 0)
        return QString(); // neither was written by a station that marks its commits
    // Modulo 2^32: the count wraps around.
    const quint32 base = log.firstPages.constFirst().commits - 1;
    const quint32 span = log.firstPages.constLast().commits - base;
    if (quint32(file.commits - base) > span)
        return QCoreApplication::translate("StoreIdentity",
            "the write-ahead log is of another state of this database (its commits %1 "
            "to %2, the file's %3): a copy was put back over it")
            .arg(log.firstPages.constFirst().commits)
            .arg(log.firstPages.constLast().commits)
            .arg(file.commits);
    return QString();
}

FileView::FileView(const QString &fileName, bool withLog)
{
    const QFileInfo info(fileName);
    m_dir = std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.doz-check-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = m_dir->errorString();
        return;
    }
    const QString path = m_dir->filePath(info.fileName());
    // A second name of the same file: nothing is copied, and what the engine
    // opens read-only it cannot change under any name.
    if (::link(QFile::encodeName(info.absoluteFilePath()).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile source(fileName);
        if (!source.copy(path)) {
            m_error = source.errorString();
            return;
        }
    }
    if (withLog && QFileInfo::exists(logName(fileName))) {
        QFile log(logName(fileName));
        if (!log.copy(logName(path))) {
            m_error = log.errorString();
            return;
        }
    }
    m_path = path;
}

FileView::~FileView() = default;

quint32 identityOf(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA application_id;")) || !q.next())
        return 0;
    return quint32(q.value(0).toLongLong());
}

quint32 newIdentity()
{
    quint32 id = 0;
    while (id == 0)
        id = QRandomGenerator::system()->generate();
    return id;
}

bool giveIdentity(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    const auto failed = [&q, error] {
        if (error)
            *error = q.lastError().text();
        return false;
    };
    if (!q.exec(QStringLiteral("PRAGMA journal_mode;")) || !q.next())
        return failed();
    const QString mode = q.value(0).toString();
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE;")) || !q.next()
        || q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return failed();
    q.finish();
    // PRAGMA takes no bound value; the number is the station's own.
    const bool given = q.exec(QStringLiteral("PRAGMA application_id=%1;").arg(qint32(newIdentity())));
    if (!given)
        failed();
    q.finish();
    q.exec(QStringLiteral("PRAGMA journal_mode=%1;").arg(mode));
    return given;
}

} // namespace StoreIdentity
