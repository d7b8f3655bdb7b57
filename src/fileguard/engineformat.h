#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <sys/types.h>

// What the station reads of the engine's files by hand, all of it here: the
// database file's header, the write-ahead log's header and frames, and the
// bytes of the engine's locks on the file and on the log's index. Everything
// else of the files (pages, the index's content, the journal) is the engine's
// to read: the station reads it through the engine only.
//
// Read from the engine of version readFrom (Debian 12's libsqlite3-0), its
// file format documentation and its source of that version; the test of this
// file fails where the installed engine is another, so that the formats are
// read again before the station trusts them with another engine.
namespace EngineFormat {

// The engine version the formats below were read from.
inline constexpr char readFrom[] = "3.40.1";

// The database file's companions: the write-ahead log, the log's index (the
// engine's shared memory), the rollback journal.
QString logName(const QString &fileName);
QString sharedMemoryName(const QString &fileName);
QString journalName(const QString &fileName);

// The database file's header (its first 100 bytes), or page 1 as a log
// holds it.
struct Header
{
    bool valid = false;   // the bytes begin with the database header and name a page size
    int pageSize = 0;
    int writeVersion = 0; // 1: the old journal, 2: the log; above 2: a newer format, written by no engine of ours
    int readVersion = 0;  // above 2: a format no engine of ours reads
    quint32 pages = 0;    // the size in pages, where pagesValid
    bool pagesValid = false; // the size was written with the change counter (not by an older engine)
    quint32 identity = 0; // the application id (bytes 68 to 71): 0 where none was given
    quint32 commits = 0;  // the user version (bytes 60 to 63)
    QByteArray bytes;     // the 100 bytes themselves
};
inline constexpr int HeaderBytes = 100;
// Whether the bytes begin as a database file's header does.
bool isDatabaseHeader(const QByteArray &firstBytes);
Header headerOf(const QByteArray &firstBytes);
Header fileHeader(const QString &fileName);
// Whether `size` is a page size the engine writes.
bool validPageSize(qint64 size);

// The first byte of a page that says what it holds (after the file's header
// on page 1), and its value for a leaf of a table, which holds rows.
inline int pageKindOffset(qint64 page)
{
    return page == 1 ? HeaderBytes : 0;
}
inline constexpr unsigned char TableLeaf = 0x0d;

// The committed part of a write-ahead log, as the engine reads it where it
// builds the log's index anew: the frames from the first, up to the last
// commit whose salts and checksums hold.
struct Log
{
    bool present = false; // a log file lies there
    QString error;        // it could not be read
    int pageSize = 0;
    int commits = 0;          // 0: nothing the engine would read from it
    QList<Header> firstPages; // page 1 as each committed frame of it holds it, oldest first
    quint32 pages = 0;        // the database's size in pages at the last commit
    QSet<quint32> framePages; // the pages its committed frames hold

    // Whether the log holds every page of the database beyond the first
    // `filePages` pages, up to its size at the last commit: a file that lacks
    // them (a checkpoint cut short) is whole with its log.
    bool holdsPagesBeyond(quint32 filePages) const;
};
Log readLog(const QString &logFile);

// The engine's locks (the system's record locks of the older kind, which it
// takes for each process): on the database file, the pending byte, the
// reserved byte after it and the shared range after that; a reader holds a
// part of the shared range, and a writer in the old journal's way the whole.
// A connection in the log's way holds a part of the shared range as long as
// it has the file open.
inline constexpr off_t PendingByte = 0x40000000;
inline constexpr off_t FileLocksFirst = PendingByte;
inline constexpr off_t FileLocksBytes = 2 + 510;
// On the log's index: a byte each for the writer, the checkpointer, the
// recovery and five readers, from byte 120; every connection that has the
// index open holds the byte after them (128) as long as it does.
inline constexpr off_t IndexLocksFirst = 120;
inline constexpr off_t IndexLocksBytes = 9;

} // namespace EngineFormat
