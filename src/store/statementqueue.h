#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

#include <functional>

#include "core/eventtable.h"

class QSqlDatabase;

// One SQL statement with its bound values ("?" placeholders, in order). Every
// value that comes from outside (names, addresses, device texts, dates) travels
// in `values`, never inside `text`.
struct SqlStatement
{
    QString text;
    QVariantList values;
};
Q_DECLARE_METATYPE(SqlStatement)

// The "logdata" insert text of `rows` rows; those of 1, 8 and 32 rows are made
// once and shared by every statement of that shape.
QString eventRowsInsertText(int rows);

// The "logdata" insert of one event, as the event sink queues it.
SqlStatement eventInsertStatement(qint64 id, const QString &date, int type, int channel);

// One "logdata" row of an event.
struct EventRow
{
    qint64 id = 0;
    QString date; // "yyyy-MM-ddTHH:mm:ss", local time
    int type = 0;
    int channel = EventTable::NoChannel;
};
// The inserts of a burst of events, in their order: statements of several rows
// each (a few fixed sizes, so the database thread prepares each shape once).
QList<SqlStatement> eventInsertStatements(const QList<EventRow> &rows);

// One task for the database thread: an event insert (one that fails is kept
// and written again later, see insertDatabaseThread), or a job that runs on
// the thread's connection, or the request to stop after everything queued
// before it.
struct DbTask
{
    enum Kind { Statement, Job, Stop };
    Kind kind = Statement;
    SqlStatement statement;
    std::function<void(QSqlDatabase &)> job;
};

// Blocking queue between the GUI thread and the database thread. Tasks are taken
// in the order they were put.
class StatementQueue
{
public:
    StatementQueue() = default;
    StatementQueue(const StatementQueue &) = delete;
    StatementQueue &operator=(const StatementQueue &) = delete;

    void put(const SqlStatement &statement);
    // Appends the statements in their order with one wake-up of the taker.
    void putAll(const QList<SqlStatement> &statements);
    void putTask(DbTask task);
    DbTask take();
    // Waits at most `timeoutMs` for a task; false when none came.
    bool take(DbTask *task, int timeoutMs);
    // Moves every queued task to the end of `tasks`, waiting at most `timeoutMs`
    // (-1: without limit) for the first; false when none came.
    bool takeAll(QList<DbTask> *tasks, int timeoutMs);
    bool isEmpty() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_ready;
    QList<DbTask> m_list;
};
