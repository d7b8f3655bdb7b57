#pragma once

class QSqlDatabase;
class QSqlError;
class QString;
struct sqlite3;

// What the store's classes ask of the database engine beneath the SQL module.
//
// The store calls the engine on the SQL module's own handle (handle()) and
// opens connections of its own beside the module's (the rolling check, the
// copies): this needs one engine library in the process. Two copies of the
// engine each keep their own list of the files their connections lock, and
// the locks are the process's: a close of a file through one copy drops the
// locks the other holds on it, so that another program, or the checkpoints,
// could then write into a file that a connection still reads or writes.
// oneEngineLibrary() is checked before the station opens its database.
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

// The one "BEGIN;" of the connection's long transaction, which every write of
// the connection goes into. True when a transaction is open afterwards (one
// that was open before included); false, with the driver's error in `error`,
// when none is: a write would then be committed by itself, and not counted.
bool begin(QSqlDatabase &db, QSqlError *error = nullptr);

// Why the connection cannot write the file, or empty: the engine opened the
// file read-only, or cannot write its log or the log's index (a folder in the
// index's place, a mode that lets nobody write it). Tried by taking the write
// lock and letting it go at once, outside any transaction; a lock that
// another program holds (busy) is no refusal.
// `code`: the engine's extended code of the refusal.
QString writeRefused(QSqlDatabase &db, int *code = nullptr);
// Whether an error of the engine says that the connection cannot write
// (SQLITE_READONLY and its kinds): it will not write again before it is
// opened anew.
bool isReadOnly(const QSqlError &error);

// Whether a transaction is open on the connection.
bool inTransaction(QSqlDatabase &db);

// The one "COMMIT;" of the open transaction. With `countCommits` (a file with
// the station's identity, see StoreIdentity) a transaction that changed the
// file first raises the file's count of commits by one, in the same
// transaction; one that only read leaves it. False, with the driver's error in
// `error`, when the commit failed, or when the count could not be raised: the
// transaction is then left open, uncommitted.
bool commit(QSqlDatabase &db, bool countCommits, QSqlError *error = nullptr);

// Whether the SQL module's driver and the station's own calls share one
// engine library, and no other loaded object brings an engine of its own
// (see above). False, with the reason in `why`.
bool oneEngineLibrary(QString *why);

} // namespace StoreEngine
