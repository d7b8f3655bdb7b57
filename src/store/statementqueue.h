#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

// Blocking queue of SQL statements between the GUI thread and the database thread.
class StatementQueue
{
public:
    void put(const QString &statement);
    QString take();

private:
    QMutex m_mutex;
    QWaitCondition m_ready;
    QList<QString> m_list;
};
