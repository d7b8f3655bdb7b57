#include "fileguard/engineformat.h"

#include <QFile>

#include <cstring>

namespace EngineFormat {

namespace {

constexpr int logHeaderBytes = 32;
constexpr int frameHeaderBytes = 24;
constexpr quint32 logMagic = 0x377f0682; // the lowest bit: the checksum's words are big-endian
constexpr quint32 logVersion = 3007000;

quint32 bigEndian(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 littleEndian(const uchar *p)
{
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}

// The engine's running checksum of the log over `bytes` (a multiple of 8),
// its words in big-endian order or else little-endian, added to s0 and s1.
void addChecksum(bool bigEndianWords, const uchar *bytes, qsizetype size, quint32 &s0, quint32 &s1)
{
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        const quint32 a = bigEndianWords ? bigEndian(bytes + i) : littleEndian(bytes + i);
        const quint32 b = bigEndianWords ? bigEndian(bytes + i + 4) : littleEndian(bytes + i + 4);
        s0 += a + s1;
        s1 += b + s0;
    }
}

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
    if ((magic & 0xfffffffe) != logMagic || bigEndian(h + 4) != logVersion || !validPageSize(bigEndian(h + 8)))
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
    if (*page == 0 || std::memcmp(f + 8, head.salts.constData(), 8) != 0)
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

QString logName(const QString &fileName)
{
    return fileName + QStringLiteral("-wal");
}

QString sharedMemoryName(const QString &fileName)
{
    return fileName + QStringLiteral("-shm");
}

QString journalName(const QString &fileName)
{
    return fileName + QStringLiteral("-journal");
}

bool validPageSize(qint64 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

bool isDatabaseHeader(const QByteArray &firstBytes)
{
    return firstBytes.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

Header headerOf(const QByteArray &firstBytes)
{
    Header h;
    if (firstBytes.size() < HeaderBytes || !isDatabaseHeader(firstBytes))
        return h;
    const auto *p = reinterpret_cast<const uchar *>(firstBytes.constData());
    const quint32 rawPageSize = quint32(p[16]) << 8 | p[17];
    h.pageSize = rawPageSize == 1 ? 65536 : int(rawPageSize);
    h.writeVersion = p[18];
    h.readVersion = p[19];
    h.pages = bigEndian(p + 28);
    // The size in pages holds where the number it was written with (92)
    // is the change counter (24).
    h.pagesValid = bigEndian(p + 92) == bigEndian(p + 24);
    h.commits = bigEndian(p + 60);
    h.identity = bigEndian(p + 68);
    h.valid = validPageSize(h.pageSize);
    h.bytes = firstBytes.left(HeaderBytes);
    return h;
}

Header fileHeader(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Header();
    return headerOf(file.read(HeaderBytes));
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
    LogHead head = readHead(file);
    if (!head.valid)
        return log;
    log.pageSize = head.pageSize;

    QList<Header> pending;      // page 1 in frames after the last commit so far
    QSet<quint32> pendingPages; // the pages of those frames
    QByteArray frame;
    quint32 page = 0;
    bool commit = false;
    while (nextFrame(file, head, frame, &page, &commit)) {
        if (page == 1)
            pending << headerOf(frame.mid(frameHeaderBytes, HeaderBytes));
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

bool Log::holdsPagesBeyond(quint32 filePages) const
{
    if (commits == 0)
        return false;
    for (quint32 page = filePages + 1; page <= pages; ++page)
        if (!framePages.contains(page))
            return false;
    return true;
}

} // namespace EngineFormat
