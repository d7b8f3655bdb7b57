#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QSqlDatabase;

// The marks by which the station tells whose write-ahead log lies beside its
// database (the rule itself is LogBelonging's). The engine takes any log it
// finds beside a file, whichever file it was written for, and reads the file
// through it: a log left by another database, or by this one before a copy
// was put back over it, makes the file look empty or damaged, and the first
// connection to close writes the log into it. So the station marks its files
// and reads the marks itself, from the file and from the log, before the
// engine opens either.
//
// Two fields of the file's header carry the marks; no table or column changes,
// and older readers ignore them:
// - the application id (bytes 68 to 71) is the identity of the file's line of
//   states: a random number given when the file is made and again at each
//   start that holds the file alone (once the log found beside it is taken),
//   and a number of its own in each copy the station makes. It is written into
//   the file itself, never through the log, so a log that carries it never
//   lies legitimately beside a file without it: not beside a copy made before
//   that start (by the station or by hand, also one that another program
//   changed meanwhile), nor beside one the station made after it.
// - the user version (bytes 60 to 63) counts the station's commits in a run
//   that gave the file its identity: each commit that changes the file raises
//   it by one, in the same transaction, so each writes page 1 into the log.
//   The log's commits thus carry the numbers that follow the file's state they
//   were written on: a file holds a number from one below the log's first to
//   its last (the log's frames were copied into the file up to some commit),
//   and any other number is a copy of another state. A run that could not give
//   the file its identity (another program had it open) counts nothing: its
//   log proves nothing by its marks.
namespace StoreIdentity {

// The marks of a file's header (its first 100 bytes), or of page 1 as a log holds it.
struct Header
{
    bool valid = false; // the bytes begin with the database header
    int pageSize = 0;
    quint32 identity = 0; // 0: none given (an older station's file, or another program's)
    quint32 commits = 0;
    QByteArray bytes; // the 100 bytes themselves
};
Header headerOf(const QByteArray &firstBytes);
Header fileHeader(const QString &fileName);

// The committed part of a write-ahead log, as the engine would read it: the
// frames up to the last commit whose salts and checksums hold.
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

// The first `frames` frames of a log as an index of it counts them (the
// engine's, "-shm", see FileHold): whether the log holds them as the index
// knows them (the log's salts `salts`, the last of them a commit, and the
// log's checksum after it `checksum`), and the newest of them that holds each
// page.
struct CountedFrames
{
    bool held = false;
    int pageSize = 0;
    QHash<quint32, quint32> newest; // a page: the frame of its newest copy (the first frame is 1)
};
CountedFrames countedFrames(const QString &logFile, quint32 frames, const QByteArray &salts, const quint32 checksum[2]);
// Where the page that frame `frame` (the first is 1) holds lies in its log.
qint64 frameDataOffset(quint32 frame, int pageSize);

// The engine's running checksum (of the log's frames, of its index's
// header) over `bytes` (a multiple of 8), its words in big-endian order or
// else little-endian, added to s0 and s1.
void addChecksum(bool bigEndianWords, const uchar *bytes, qsizetype size, quint32 &s0, quint32 &s1);

QString logName(const QString &fileName);
QString sharedMemoryName(const QString &fileName);

// The file's identity as the connection reads it (0: none).
quint32 identityOf(QSqlDatabase &db);

// Gives the file a new identity, written into the file itself: the log is
// first copied into it and removed (the journal leaves the log for the write),
// and the journal is as it was afterwards. Only on a file whose log is known
// to be its own. False with the driver's error when another connection holds
// the file.
bool giveIdentity(QSqlDatabase &db, QString *error);

// Gives the database file `fileName`, which no connection holds and which has
// no log (a copy just made), a new identity in a connection of its own; the
// write is on the disk when it returns. False with the driver's error.
bool giveCopyIdentity(const QString &fileName, QString *error);

// A new random identity (never 0).
quint32 newIdentity();

} // namespace StoreIdentity
