#include "store/statementqueue.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

SqlStatement eventInsertStatement(qint64 id, const QString &date, int type, int channel)
{
    return SqlStatement{QStringLiteral("INSERT INTO logdata( id, date, type, channel)VALUES(?, ?, ?, ?);"),
                        {id, date, type, channel}};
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
