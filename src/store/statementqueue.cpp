#include "store/statementqueue.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {

// The "logdata" insert text of `count` rows.
QString eventRowsText(int count)
{
    QString text = QStringLiteral("INSERT INTO logdata( id, date, type, channel)VALUES(?, ?, ?, ?)");
    text.reserve(text.size() + count * 15);
    for (int i = 1; i < count; ++i)
        text += QStringLiteral(",(?, ?, ?, ?)");
    text += QLatin1Char(';');
    return text;
}

// The "logdata" insert of `count` rows from `rows`, starting at `first`. The
// texts of the usual sizes are made once and shared by every statement.
SqlStatement eventRowsInsert(const QList<EventRow> &rows, qsizetype first, int count)
{
    SqlStatement s;
    s.text = eventRowsInsertText(count);
    s.values.reserve(count * 4);
    for (qsizetype i = first; i < first + count; ++i) {
        const EventRow &r = rows.at(i);
        s.values << r.id << r.date << r.type << r.channel;
    }
    return s;
}

} // namespace

QString eventRowsInsertText(int rows)
{
    static const QString one = eventRowsText(1);
    static const QString eight = eventRowsText(8);
    static const QString thirtyTwo = eventRowsText(32);
    return rows == 1 ? one : rows == 8 ? eight : rows == 32 ? thirtyTwo : eventRowsText(rows);
}

SqlStatement eventInsertStatement(qint64 id, const QString &date, int type, int channel)
{
    SqlStatement s;
    s.text = eventRowsInsertText(1);
    s.values.reserve(4);
    s.values << id << date << type << channel;
    return s;
}

QList<SqlStatement> eventInsertStatements(const QList<EventRow> &rows)
{
    // Rows per statement, largest first; the rest of a burst is made of the
    // smaller shapes. Binding looks each parameter up in a list, so a statement's
    // cost grows with the square of its parameters: 32 rows (128 values) is past
    // the point where more rows per statement still pay.
    static const int shapes[] = {32, 8, 1};
    QList<SqlStatement> statements;
    qsizetype next = 0;
    for (int shape : shapes) {
        for (; rows.size() - next >= shape; next += shape)
            statements.append(eventRowsInsert(rows, next, shape));
    }
    return statements;
}

void StatementQueue::put(const SqlStatement &statement)
{
    DbTask task;
    task.statement = statement;
    putTask(std::move(task));
}

void StatementQueue::putTask(DbTask task)
{
    QMutexLocker lock(&m_mutex);
    // The taker only waits on an empty queue: one wake-up when it fills is enough.
    const bool wasEmpty = m_list.isEmpty();
    m_list.append(std::move(task));
    if (wasEmpty)
        m_ready.wakeOne();
}

void StatementQueue::putAll(const QList<SqlStatement> &statements)
{
    if (statements.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    const bool wasEmpty = m_list.isEmpty();
    for (const SqlStatement &statement : statements) {
        DbTask task;
        task.statement = statement;
        m_list.append(std::move(task));
    }
    if (wasEmpty)
        m_ready.wakeOne();
}

DbTask StatementQueue::take()
{
    QMutexLocker lock(&m_mutex);
    while (m_list.isEmpty())
        m_ready.wait(&m_mutex);
    return m_list.takeFirst();
}

bool StatementQueue::take(DbTask *task, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    if (m_list.isEmpty() && timeoutMs > 0)
        m_ready.wait(&m_mutex, QDeadlineTimer(timeoutMs));
    if (m_list.isEmpty())
        return false;
    *task = m_list.takeFirst();
    return true;
}

bool StatementQueue::takeAll(QList<DbTask> *tasks, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    if (timeoutMs < 0) {
        while (m_list.isEmpty())
            m_ready.wait(&m_mutex);
    } else if (m_list.isEmpty() && timeoutMs > 0) {
        m_ready.wait(&m_mutex, QDeadlineTimer(timeoutMs));
    }
    if (m_list.isEmpty())
        return false;
    if (tasks->isEmpty())
        tasks->swap(m_list);
    else
        tasks->append(std::move(m_list)), m_list.clear();
    return true;
}

bool StatementQueue::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_list.isEmpty();
}
