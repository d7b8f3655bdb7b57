/*
 * Wraps the SQLite engine beneath Qt's SQL module. handle() pulls the raw connection out of a
 * QSqlDatabase, and the other calls use it to sort native error codes, test whether a connection
 * may write, and begin and commit transactions. A commit can also raise the file's user_version as
 * a count of commits. oneEngineLibrary() checks that the QSQLITE driver and this program use one
 * and the same copy of the engine. It does this by scanning the loaded objects for another default
 * file system layer, then by probing an in-memory connection.
 */
#include "store/storeengine.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <utility>

#include <dlfcn.h>
#include <link.h>

#include <sqlite3.h>

namespace StoreEngine {

sqlite3 *handle(QSqlDatabase &db)
{
    // A closed connection, or a driver whose handle is not "sqlite3*", yields null; each caller
    // then does nothing or reports it.
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the pointer itself, so constData() points at the sqlite3 pointer.
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool isDamage(int code)
{
    // The low byte of an extended code is its primary code, so every extended variant of
    // corruption or not-a-database counts as damage.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

bool isDamage(const QSqlError &error)
{
    bool ok = false;
    // A native code that is empty or not a number is never taken for damage.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && isDamage(code);
}

void setCheckpointOnClose(QSqlDatabase &db, bool on)
{
    // The engine's flag is the negation: `on` true clears NO_CKPT_ON_CLOSE.
    if (sqlite3 *h = handle(db))
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
}

bool isReadOnly(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_READONLY;
}

QString writeRefused(QSqlDatabase &db, int *code)
{
    // An empty result with the code left at SQLITE_OK means that writing is possible, or that it
    // was refused for another reason, such as busy.
    if (code)
        *code = SQLITE_OK;
    sqlite3 *h = handle(db);
    if (!h)
        return QCoreApplication::translate("StoreEngine", "the connection is not open");
    if (sqlite3_db_readonly(h, "main") == 1) {
        if (code)
            *code = SQLITE_READONLY;
        return QCoreApplication::translate("StoreEngine", "the engine opened the file read-only");
    }
    QSqlQuery q(db);
    // IMMEDIATE takes the write lock without changing anything, and the rollback gives it back at
    // once.
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE;"))) {
        q.exec(QStringLiteral("ROLLBACK;"));
        return QString();
    }
    if (!isReadOnly(q.lastError()))
        return QString();
    if (code)
        *code = sqlite3_extended_errcode(h);
    return q.lastError().text();
}

bool inTransaction(QSqlDatabase &db)
{
    sqlite3 *h = handle(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

bool begin(QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery q(db);
    // A failed BEGIN while a transaction is already open still counts as begun.
    if (q.exec(QStringLiteral("BEGIN;")) || inTransaction(db))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

namespace {

QSqlError engineError(sqlite3 *h, int code)
{
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::TransactionError,
                     QString::number(code));
}

// Raises the file's count of commits by one when the open transaction changed
// the file; nothing for a transaction that only read. False with the engine's
// error when the count could not be raised.
bool countCommit(QSqlDatabase &db, QSqlError *error)
{
    sqlite3 *h = handle(db);
    // Only a write transaction raises the count; a read-only one, or none, is left as it is.
    if (!h || sqlite3_txn_state(h, "main") != SQLITE_TXN_WRITE)
        return true;
    sqlite3_stmt *read = nullptr;
    int code = sqlite3_prepare_v2(h, "PRAGMA user_version;", -1, &read, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(read);
    // user_version is a signed 32-bit value, so the count wraps: 2147483647 + 1 is written as
    // -2147483648 and read back as 2147483648.
    const quint32 commits = code == SQLITE_ROW ? quint32(sqlite3_column_int64(read, 0)) : 0;
    sqlite3_finalize(read);
    if (code == SQLITE_ROW) {
        const QByteArray set = QByteArrayLiteral("PRAGMA user_version=") + QByteArray::number(qint32(commits + 1)) + ';';
        code = sqlite3_exec(h, set.constData(), nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_OK)
        return true;
    if (error)
        *error = engineError(h, code);
    return false;
}

} // namespace

bool commit(QSqlDatabase &db, bool countCommits, QSqlError *error)
{
    // The count is raised inside the same transaction, so it commits with the changes; when
    // raising fails, the transaction stays open.
    if (countCommits && !countCommit(db, error))
        return false;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT;")))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

namespace {

QAtomicInt probeSerial;

int collectObject(struct dl_phdr_info *info, size_t, void *data)
{
    // The main program's entry has an empty name and is skipped.
    if (info->dlpi_name && *info->dlpi_name)
        static_cast<QList<QByteArray> *>(data)->append(QByteArray(info->dlpi_name));
    return 0;
}

// The first loaded object that exports the engine's calls (its own, or those
// of what it depends on) and does not reach this very engine: its default
// file system layer is a static object of the engine, one per copy of it.
QString otherEngine(sqlite3_vfs *ours)
{
    // Named first, looked at after: the loader's lock is not held meanwhile.
    QList<QByteArray> objects;
    dl_iterate_phdr(&collectObject, &objects);
    using VfsFind = sqlite3_vfs *(*)(const char *);
    for (const QByteArray &name : std::as_const(objects)) {
        // RTLD_NOLOAD only returns objects already loaded and never loads one; dlclose drops the
        // reference taken here.
        void *object = dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (!object)
            continue;
        const auto find = reinterpret_cast<VfsFind>(dlsym(object, "sqlite3_vfs_find"));
        // sqlite3_vfs_find(nullptr) returns that copy's default layer; a different pointer means a
        // separate engine.
        const bool other = find && find(nullptr) != ours;
        dlclose(object);
        if (other)
            return QString::fromLocal8Bit(name);
    }
    return QString();
}

} // namespace

bool oneEngineLibrary(QString *why)
{
    const auto refused = [why](const QString &reason) {
        if (why)
            *why = QCoreApplication::translate("StoreEngine", "The database engine beneath the SQL module is not "
                                                              "the station's own: %1")
                       .arg(reason);
        return false;
    };
    sqlite3_vfs *ours = sqlite3_vfs_find(nullptr);
    if (const QString other = otherEngine(ours); !other.isEmpty())
        return refused(QCoreApplication::translate("StoreEngine", "\"%1\" brings an engine of its own").arg(other));

    // The counter gives each probe its own connection name, so probes never share a connection.
    const QString name = QStringLiteral("doz-engine-%1").arg(probeSerial.fetchAndAddRelaxed(1));
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QSqlQuery q(db);
        if (!db.open()) {
            reason = db.lastError().text();
        } else if (!q.exec(QStringLiteral("SELECT sqlite_source_id();")) || !q.next()) {
            reason = q.lastError().text();
        } else if (q.value(0).toString() != QString::fromLatin1(sqlite3_sourceid())) {
            reason = QCoreApplication::translate("StoreEngine", "the SQL module's engine is %1, the station's %2")
                         .arg(q.value(0).toString(), QString::fromLatin1(sqlite3_sourceid()));
        } else {
            // The same version; the connection's file system layer tells
            // whether it is the same copy of the engine.
            sqlite3_vfs *vfs = nullptr;
            sqlite3 *h = handle(db);
            // Equal source ids still allow two copies of the engine, so the connection's layer
            // pointer is compared with this program's own.
            if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK
                || vfs != ours)
                reason = QCoreApplication::translate("StoreEngine", "the SQL module's connections are served by "
                                                                    "another copy of the engine");
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!reason.isEmpty())
        return refused(reason);
    return true;
}

} // namespace StoreEngine
