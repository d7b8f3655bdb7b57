#include "store/statementqueue.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

SqlStatement eventInsertStatement(qint64 id, const QString &date, int type, int channel)
{
    return SqlStatement{QStringLiteral("INSERT INTO logdata( id, date, type, channel)VALUES(?, ?, ?, ?);"),
                        {id, date, type, channel}};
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
        while (rows.size() - next >= shape) {
            SqlStatement s;
            s.text = QStringLiteral("INSERT INTO logdata( id, date, type, channel)VALUES(?, ?, ?, ?)");
            s.text.reserve(s.text.size() + shape * 15);
            for (int i = 1; i < shape; ++i)
                s.text += QStringLiteral(",(?, ?, ?, ?)");
            s.text += QLatin1Char(';');
            s.values.reserve(shape * 4);
            for (int i = 0; i < shape; ++i, ++next) {
                const EventRow &r = rows.at(next);
                s.values << r.id << r.date << r.type << r.channel;
            }
            statements.append(std::move(s));
        }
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
    m_list.append(std::move(task));
    m_ready.wakeOne();
}

void StatementQueue::putAll(const QList<SqlStatement> &statements)
{
    if (statements.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    for (const SqlStatement &statement : statements) {
        DbTask task;
        task.statement = statement;
        m_list.append(std::move(task));
    }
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
