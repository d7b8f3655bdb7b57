#include "store/storeengine.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace StoreEngine {

sqlite3 *handle(QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

bool isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && isDamage(code);
}

void setCheckpointOnClose(QSqlDatabase &db, bool on)
{
    if (sqlite3 *h = handle(db))
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
}

namespace {

// Raises the file's count of commits by one when the open transaction changed
// the file; nothing for a transaction that only read.
void countCommit(QSqlDatabase &db)
{
    sqlite3 *h = handle(db);
    if (!h || sqlite3_txn_state(h, "main") != SQLITE_TXN_WRITE)
        return;
    sqlite3_stmt *read = nullptr;
    quint32 commits = 0;
    if (sqlite3_prepare_v2(h, "PRAGMA user_version;", -1, &read, nullptr) == SQLITE_OK
        && sqlite3_step(read) == SQLITE_ROW)
        commits = quint32(sqlite3_column_int64(read, 0));
    sqlite3_finalize(read);
    const QByteArray set = QByteArrayLiteral("PRAGMA user_version=") + QByteArray::number(qint32(commits + 1)) + ';';
    sqlite3_exec(h, set.constData(), nullptr, nullptr, nullptr);
}

} // namespace

bool commit(QSqlDatabase &db, bool countCommits, QSqlError *error)
{
    if (countCommits)
        countCommit(db);
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT;")))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

} // namespace StoreEngine
