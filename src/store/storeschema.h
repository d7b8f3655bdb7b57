#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The tables of the station database and the creation and upgrade of the file.
namespace StoreSchema {

constexpr int currentVersion = 2;

// The 78 setting columns of "xeldata", in table order, and their declared types.
const QStringList &xelColumns();
bool xelColumnIsText(int index);

QString initdataCreate();
QString logdataCreate();
QString xeldataCreate(bool ifNotExists);
QString ctsdataCreate(bool ifNotExists);
QString versionCreate();
// The "xel2" tables in creation order; `withSense` adds "xel2_sense_data".
QStringList xel2Tables(bool withSense);
QString xel2Create(const QString &table);

// Why the station cannot use `fileName` as its database, and what the
// operator does about it (both translated).
struct Problem
{
    QString why;  // names the file
    QString step; // "... then start the station again."
    bool found() const { return !why.isEmpty(); }
};
// What keeps the station from using `fileName`, or nothing: a folder or
// anything but a plain file, a file or folder it cannot write, a file whose
// mode lets nobody write it (also when root could), a log or a log's index
// beside it that is no plain file it can write (a folder, a link: the engine
// would open the database only for reading), a file too short to be a
// database, one that is no SQLite database at all, one of a newer file format
// that the engine would open read-only or not at all, or one cut short (that
// lacks pages the write-ahead log beside it does not hold either). Reads the
// first bytes and the log only; changes nothing.
Problem fileProblem(const QString &fileName);

// The room the engine takes beside the file when it opens it for writing: the
// log's index and the first commits of the log (a new file's tables, the
// file's new identity, an upgrade of its schema).
inline constexpr qint64 roomToOpen = 256 * 1024;
// Whether the disk that holds `fileName` (the file a link names) lacks
// `bytes` of room: tried by taking them for a file of its own beside it,
// which goes at once. The system's reason when the disk is full (no space,
// a quota reached), else empty.
QString noRoom(const QString &fileName, qint64 bytes = roomToOpen);

// The stored schema version, read without changing anything.
struct StoredVersion
{
    bool readable = false; // false: the file is no database (error set)
    bool hasRow = false;   // a "version" table with a row
    int version = 0;
    QString error;
};
StoredVersion readVersion(QSqlDatabase &db);

// Sets the journal (WAL, synchronous NORMAL); false when the file is no database.
bool applyPragmas(QSqlDatabase &db, QString *error);
// What every connection of the station sets for itself on a file of this
// version (synchronous NORMAL: with the log, a commit waits for no sync).
bool applyConnectionPragmas(QSqlDatabase &db, QString *error);

// A new file with its identity: every table, version 2. One transaction, its
// commit counted as the station's later ones; nothing is left half made.
bool createNew(QSqlDatabase &db, QString *error);

enum CheckResult { CheckOk, CheckVersionFailed, CheckUpgradeFailed };
// An existing file: creates "version" when missing and brings a file without a
// version row or at version 1 to version 2. Every step looks at what the file
// holds, so a file that an earlier start left half upgraded is finished; the
// upgrade runs in one transaction. Any other version leaves the tables as they are.
CheckResult checkAndUpgrade(QSqlDatabase &db, QString *error);

// Adds the enbl_protect, kdt and tKdtNumber columns that an older "xeldata"
// lacks, one by one, and "ctsdata" when missing.
bool repairXelColumns(QSqlDatabase &db, QString *error);

// The indexes of the history query and the clean-up (older readers ignore them).
bool ensureIndexes(QSqlDatabase &db, QString *error);

// The table's columns (none for a missing table). `ok` is false, with the
// driver's error, when they could not be read (a damaged file).
QStringList columnsOf(QSqlDatabase &db, const QString &table, bool *ok = nullptr, QString *error = nullptr);
// Whether the table exists; false with `ok` false and the driver's error when
// the schema could not be read.
bool hasTable(QSqlDatabase &db, const QString &table, bool *ok = nullptr, QString *error = nullptr);

} // namespace StoreSchema
