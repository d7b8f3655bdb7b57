#include "fileguard/storeidentity.h"

#include <QAtomicInt>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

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

bool validPageSize(qint64 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

void addChecksum(bool bigEndianWords, const uchar *bytes, qsizetype size, quint32 &s0, quint32 &s1)
{
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        const quint32 a = bigEndianWords ? bigEndian(bytes + i) : littleEndian(bytes + i);
        const quint32 b = bigEndianWords ? bigEndian(bytes + i + 4) : littleEndian(bytes + i + 4);
        s0 += a + s1;
        s1 += b + s0;
    }
}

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
    h.bytes = firstBytes.left(headerBytes);
    return h;
}

Header fileHeader(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Header();
    return headerOf(file.read(headerBytes));
}

namespace {

// A log's header, as the engine reads it before any frame.
struct LogHead
{
    bool valid = false;
    bool bigEndianWords = false;
    int pageSize = 0;
    QByteArray salts; // bytes 16 to 23
    quint32 s0 = 0;   // the checksum after the header
    quint32 s1 = 0;
};

LogHead readHead(QFile &file)
{
    LogHead head;
    const QByteArray bytes = file.read(logHeaderBytes);
    if (bytes.size() < logHeaderBytes)
        return head; // empty, or too short for the engine to read anything
    const auto *h = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 magic = bigEndian(h);
    if ((magic & 0xfffffffe) != 0x377f0682 || bigEndian(h + 4) != 3007000 || !validPageSize(bigEndian(h + 8)))
        return head; // the engine reads no frame of such a log
    head.bigEndianWords = magic & 1;
    addChecksum(head.bigEndianWords, h, 24, head.s0, head.s1);
    if (head.s0 != bigEndian(h + 24) || head.s1 != bigEndian(h + 28))
        return head;
    head.pageSize = int(bigEndian(h + 8));
    head.salts = bytes.mid(16, 8);
    head.valid = true;
    return head;
}

// Reads the next frame of the log; false at its end, or at a frame that does
// not continue the log (salts of an earlier round, a checksum that fails).
// `page` and `commit` say what it holds.
bool nextFrame(QFile &file, LogHead &head, QByteArray &frame, quint32 *page, bool *commit)
{
    frame = file.read(frameHeaderBytes + head.pageSize);
    if (frame.size() < frameHeaderBytes + head.pageSize)
        return false;
    const auto *f = reinterpret_cast<const uchar *>(frame.constData());
    *page = bigEndian(f);
    if (*page == 0 || memcmp(f + 8, head.salts.constData(), 8) != 0)
        return false;
    quint32 s0 = head.s0;
    quint32 s1 = head.s1;
    addChecksum(head.bigEndianWords, f, 8, s0, s1);
    addChecksum(head.bigEndianWords, f + frameHeaderBytes, head.pageSize, s0, s1);
    if (s0 != bigEndian(f + 16) || s1 != bigEndian(f + 20))
        return false;
    head.s0 = s0;
    head.s1 = s1;
    *commit = bigEndian(f + 4) != 0;
    return true;
}

} // namespace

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
    LogHead head = readHead(file);
    if (!head.valid)
        return log;
    log.pageSize = head.pageSize;

    QList<Header> pending;       // page 1 in frames after the last commit so far
    QSet<quint32> pendingPages;  // the pages of those frames
    QByteArray frame;
    quint32 page = 0;
    bool commit = false;
    while (nextFrame(file, head, frame, &page, &commit)) {
        if (page == 1)
            pending << headerOf(frame.mid(frameHeaderBytes, headerBytes));
        pendingPages.insert(page);
        if (commit) { // the frames up to here are read
            ++log.commits;
            log.pages = bigEndian(reinterpret_cast<const uchar *>(frame.constData()) + 4); // the size after it
            log.firstPages << pending;
            log.framePages.unite(pendingPages);
            pending.clear();
            pendingPages.clear();
        }
    }
    return log;
}

CountedFrames countedFrames(const QString &logFile, quint32 frames, const QByteArray &salts, const quint32 checksum[2])
{
    CountedFrames counted;
    if (frames == 0) {
        counted.held = true;
        return counted;
    }
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return counted;
    LogHead head = readHead(file);
    if (!head.valid || head.salts != salts)
        return counted;
    counted.pageSize = head.pageSize;
    QByteArray frame;
    quint32 page = 0;
    bool commit = false;
    quint32 read = 0;
    while (read < frames && nextFrame(file, head, frame, &page, &commit))
        counted.newest.insert(page, ++read);
    counted.held = read == frames && commit && head.s0 == checksum[0] && head.s1 == checksum[1];
    return counted;
}

qint64 frameDataOffset(quint32 frame, int pageSize)
{
    return logHeaderBytes + qint64(frame - 1) * (frameHeaderBytes + pageSize) + frameHeaderBytes;
}

bool Log::holdsPagesBeyond(quint32 filePages) const
{
    if (commits == 0)
        return false;
    for (quint32 page = filePages + 1; page <= pages; ++page)
        if (!framePages.contains(page))
            return false;
    return true;
}

QString logName(const QString &fileName)
{
    return fileName + QStringLiteral("-wal");
}

QString sharedMemoryName(const QString &fileName)
{
    return fileName + QStringLiteral("-shm");
}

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

bool giveCopyIdentity(const QString &fileName, QString *error)
{
    static QAtomicInt serial;
    const QString connection = QStringLiteral("doz-copy-identity-%1").arg(serial.fetchAndAddRelaxed(1));
    bool given = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(fileName);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The copy's journal is the rollback journal: the number is
            // written into the file itself and synced before the commit ends.
            given = q.exec(QStringLiteral("PRAGMA synchronous=FULL;"))
                    && q.exec(QStringLiteral("PRAGMA application_id=%1;").arg(qint32(newIdentity())));
            if (!given && error)
                *error = q.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return given;
}

} // namespace StoreIdentity
