#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "store/statementqueue.h"

class EventStore;
class LogListModel;
struct LogEntry;
class QDateTime;

// Gathers what a burst of events adds to the live log and to the database, so
// that the log gets one insertion and the database thread one wake-up per burst
// (a delivery turn of the SNMP client, framed by begin() and end()). Outside a
// burst every event goes on at once. Times are formatted once per second, and a
// line takes the strings of the line before it where they are equal, so that a
// storm of like events shares them.
class EventBatch
{
public:
    EventBatch(LogListModel *log, EventStore *store);
    ~EventBatch();
    EventBatch(const EventBatch &) = delete;
    EventBatch &operator=(const EventBatch &) = delete;

    void begin();
    // Ends a burst and hands on what it gathered (also when bursts nest, so
    // that nothing waits for an outer one).
    void end();
    // One event: its live-log line (the log owns it from now on) and, unless
    // null, its database row.
    void add(LogEntry *entry, const EventRow *row);
    void flush();
    bool inBurst() const { return m_depth > 0; }

    // "<dd.MM.yyyy HH:mm:ss> " and "yyyy-MM-ddTHH:mm:ss" of a local time.
    const QString &logTime(const QDateTime &time);
    const QString &storeTime(const QDateTime &time);

private:
    struct Second
    {
        QDate date;
        int second = -1;
        QString text;
    };
    const QString &format(Second &cache, const QDateTime &time, bool forLog);

    LogListModel *m_log;
    EventStore *m_store;
    int m_depth = 0;
    QList<LogEntry *> m_entries;
    QList<EventRow> m_rows;
    QString m_lastTime, m_lastSource, m_lastText; // of the newest line handed on
    Second m_logSecond;
    Second m_storeSecond;
};
