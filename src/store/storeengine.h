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

} // namespace StoreEngine
