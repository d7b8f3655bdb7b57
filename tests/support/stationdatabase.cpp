#include "stationdatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include "store/eventstore.h"

NodeRow rootObjectRow()
{
    return NodeRow{0, QStringLiteral("Objects"), 0, QString(), 0, QString(), 0, true};
}

bool prepareStationDatabase(const QString &path, const QList<NodeRow> &nodes, const QList<SqlStatement> &more,
                            QString *error)
{
    QString failure;
    EventStore store;
    const EventStore::OpenResult opened = store.open(path);
    if (opened.status != EventStore::Created) {
        failure = QStringLiteral("%1 was not made: %2").arg(path, opened.error);
    } else {
        QList<SqlStatement> statements;
        for (const NodeRow &row : nodes)
            statements << StoreRows::insertNode(row);
        statements << more;
        for (const SqlStatement &statement : std::as_const(statements)) {
            const SqlResult result = store.exec(statement);
            if (!result.ok) {
                failure = QStringLiteral("%1: %2").arg(statement.text, result.error);
                break;
            }
        }
    }
    QString finishError;
    if (!store.finish(&finishError) && failure.isEmpty())
        failure = QStringLiteral("%1 was not stored: %2").arg(path, finishError);
    if (error)
        *error = failure;
    return failure.isEmpty();
}

StoredPages storedPages(const QString &path, const QString &name)
{
    StoredPages pages;
    const QString connection = QStringLiteral("stored-pages");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Read as it lies, without its log: a read-only connection would
        // otherwise make an empty log and its index beside it.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString() + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA page_size;")) && q.next())
                pages.pageSize = q.value(0).toInt();
            q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?;"));
            q.addBindValue(name);
            if (q.exec() && q.next())
                pages.root = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    QFile file(path);
    if (pages.root <= 0 || pages.pageSize <= 0 || !file.open(QIODevice::ReadOnly))
        return pages;
    file.seek(qint64(pages.root - 1) * pages.pageSize);
    const QByteArray page = file.read(pages.pageSize);
    const int header = pages.root == 1 ? 100 : 0; // the first page begins with the file's header
    if (page.size() != pages.pageSize)
        return pages;
    const auto number = [&page](int at, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(page.at(at + i));
        return v;
    };
    // Inner pages: 0x05 of a table, 0x02 of an index; a cell begins with the
    // page to its left, the header ends with the rightmost one.
    const int type = quint8(page.at(header));
    if (type != 0x05 && type != 0x02)
        return pages;
    const int cells = int(number(header + 3, 2));
    for (int i = 0; i < cells; ++i)
        pages.children << int(number(int(number(header + 12 + 2 * i, 2)), 4));
    pages.children << int(number(header + 8, 4));
    return pages;
}

bool overwritePage(const QString &path, int page, int pageSize, char fill)
{
    QFile file(path);
    if (page < 1 || pageSize <= 0 || !file.open(QIODevice::ReadWrite) || file.size() < qint64(page) * pageSize)
        return false;
    return file.seek(qint64(page - 1) * pageSize) && file.write(QByteArray(pageSize, fill)) == pageSize;
}
