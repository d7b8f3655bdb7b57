/*
 * Reads and writes the identity number kept in the database header's application id. identityOf
 * reads it through a given connection and newIdentity draws a random nonzero one. giveIdentity
 * writes one on an open connection by first leaving write-ahead logging and then restoring the
 * journal mode. giveCopyIdentity writes one into a copied file through a connection it opens and
 * removes itself.
 */
#include "fileguard/storeidentity.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace StoreIdentity {

quint32 identityOf(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA application_id;")) || !q.next())
        return 0;
    return quint32(q.value(0).toLongLong());
}

quint32 newIdentity()
{
    quint32 id = 0;
    // 0 stands for no identity, so a drawn 0 is drawn again.
    while (id == 0)
        id = QRandomGenerator::system()->generate();
    return id;
}

bool giveIdentity(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    const auto failed = [&q, error] {
        if (error)
            *error = q.lastError().text();
        return false;
    };
    if (!q.exec(QStringLiteral("PRAGMA journal_mode;")) || !q.next())
        return failed();
    const QString mode = q.value(0).toString();
    q.finish();
    // Switching to DELETE copies the log into the file and deletes it; any reply other than
    // "delete" means the switch did not happen.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE;")) || !q.next()
        || q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return failed();
    q.finish();
    // PRAGMA takes no bound value; the number is the station's own.
    const bool given = q.exec(QStringLiteral("PRAGMA application_id=%1;").arg(qint32(newIdentity())));
    if (!given)
        failed();
    q.finish();
    // The mode read first is set back whether or not the identity was written.
    q.exec(QStringLiteral("PRAGMA journal_mode=%1;").arg(mode));
    return given;
}

bool giveCopyIdentity(const QString &fileName, QString *error)
{
    static QAtomicInt serial;
    // Each call gets its own connection name, so calls on several threads never share one named
    // connection.
    const QString connection = QStringLiteral("doz-copy-identity-%1").arg(serial.fetchAndAddRelaxed(1));
    bool given = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(fileName);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The copy's journal is the rollback journal: the number is
            // written into the file itself and synced before the commit ends.
            given = q.exec(QStringLiteral("PRAGMA synchronous=FULL;"))
                    && q.exec(QStringLiteral("PRAGMA application_id=%1;").arg(qint32(newIdentity())));
            if (!given && error)
                *error = q.lastError().text();
            q.finish();
            db.close();
        }
    }
    // The database and query handles went out of scope in the block above, so no handle still uses
    // the connection when it is removed.
    QSqlDatabase::removeDatabase(connection);
    return given;
}

} // namespace StoreIdentity
