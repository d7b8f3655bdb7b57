#pragma once

class QSqlDatabase;
class QSqlError;
struct sqlite3;

// What the store's classes ask of the database engine beneath the SQL module.
namespace StoreEngine {

// The engine's own handle of an open connection, or null.
sqlite3 *handle(QSqlDatabase &db);

// Whether the engine's code (of a statement, or of the SQL module's error)
// says that the file is damaged (SQLITE_CORRUPT, SQLITE_NOTADB): it will not
// take events again by itself.
bool isDamage(int code);
bool isDamage(const QSqlError &error);

// Whether closing the connection copies the log into the file (and removes the
// log) when it is the file's last connection.
void setCheckpointOnClose(QSqlDatabase &db, bool on);

// "COMMIT;" of the open transaction. With `countCommits` (a file with the
// station's identity, see StoreIdentity) a transaction that changed the file
// first raises the file's count of commits by one; one that only read leaves
// it. False, with the driver's error in `error`, when the commit failed.
bool commit(QSqlDatabase &db, bool countCommits, QSqlError *error = nullptr);

} // namespace StoreEngine
