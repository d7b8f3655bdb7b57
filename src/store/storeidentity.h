#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QSqlDatabase;

// Whose write-ahead log lies beside the station database. The engine takes any
// log it finds beside a file, whichever file it was written for, and reads the
// file through it: a log left by another database, or by this one before an
// older copy was put back over it, makes the file look empty or damaged, and
// the first connection to close writes the log into it. So the station marks
// its files and reads the marks itself, from the file and from the log, before
// the engine opens either.
//
// Two fields of the file's header carry the marks; no table or column changes,
// and older readers ignore them:
// - the application id (bytes 68 to 71) is the database's identity, a random
//   number given when the file is made, or at the first start on a file of an
//   older station; its copies keep it. It is written into the file itself, never
//   through the log, so a log that carries it never lies legitimately beside a
//   file without it.
// - the user version (bytes 60 to 63) counts the station's commits: each commit
//   that changes the file raises it by one, in the same transaction. The log's
//   commits thus carry the numbers that follow the file's state they were
//   written on: a file holds a number from one below the log's first to its
//   last (the log's frames were copied into the file up to some commit), and
//   any other number is a copy of another state.
namespace StoreIdentity {

// The marks of a file's header (its first 100 bytes), or of page 1 as a log holds it.
struct Header
{
    bool valid = false; // the bytes begin with the database header
    int pageSize = 0;
    quint32 identity = 0; // 0: none given (an older station's file, or another program's)
    quint32 commits = 0;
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
    int commits = 0;              // 0: nothing the engine would read from it
    QList<Header> firstPages;     // page 1 as each committed frame of it holds it, oldest first
};
Log readLog(const QString &logFile);

QString logName(const QString &fileName);
QString sharedMemoryName(const QString &fileName);

// Why the log beside `fileName` does not belong to it, or empty when it does,
// when there is none or when nothing in it would be read. Reads both files
// only; changes nothing.
QString logMismatch(const QString &fileName);

// A view of a database file for read-only checks, in a private folder beside
// it: a second name of the file (a copy where the file system has no links)
// and, with `withLog`, a copy of its log. The engine may make its own log and
// index there; the file's folder, its log and its index stay as they are. The
// folder goes when the view does.
class FileView
{
public:
    FileView(const QString &fileName, bool withLog);
    ~FileView();
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    // The file to open read-only; empty with error() when none could be made.
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_error;
};

// The file's identity as the connection reads it (0: none).
quint32 identityOf(QSqlDatabase &db);

// Gives a file without identity one, written into the file itself: the log is
// first copied into it and removed (the journal leaves the log for the write),
// and the journal is the log again afterwards. False with the driver's error
// when another connection holds the file (the next start tries again).
bool giveIdentity(QSqlDatabase &db, QString *error);

// A new random identity (never 0).
quint32 newIdentity();

} // namespace StoreIdentity
