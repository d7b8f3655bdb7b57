#include "store/statementqueue.h"

#include <QMutexLocker>

void StatementQueue::put(const QString &statement)
{
    QMutexLocker lock(&m_mutex);
    m_list.append(statement);
    m_ready.wakeOne();
}

QString StatementQueue::take()
{
    QMutexLocker lock(&m_mutex);
    while (m_list.isEmpty())
        m_ready.wait(&m_mutex);
    return m_list.takeFirst();
}
