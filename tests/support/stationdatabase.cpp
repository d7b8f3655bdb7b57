#include "stationdatabase.h"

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
