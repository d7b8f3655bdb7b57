/*
 * Collects the live-log lines and database rows of a burst and hands them on together. begin()
 * raises a depth, end() lowers it and flushes, and add() flushes at once when the depth is zero. A
 * flush passes the lines to the log and the rows to the store, keeping the newest line's strings
 * so the next burst's first line can share them.
 */
#include "store/eventbatch.h"

#include <QDateTime>

#include "store/eventstore.h"
#include "history/loglistmodel.h"

EventBatch::EventBatch(LogListModel *log, EventStore *store) : m_log(log), m_store(store) {}

EventBatch::~EventBatch()
{
    flush();
}

void EventBatch::begin()
{
    ++m_depth;
}

void EventBatch::end()
{
    // An end() without a begin() leaves the depth at zero instead of going negative.
    if (m_depth > 0)
        --m_depth;
    flush();
}

void EventBatch::add(LogEntry *entry, const EventRow *row)
{
    if (row)
        m_rows.append(*row);
    if (entry) {
        // Equal strings are shared with the line before, not kept twice.
        const LogEntry *previous = m_entries.isEmpty() ? nullptr : m_entries.constLast();
        // After a flush there is no previous line, so the first line of a new burst compares with
        // the newest line handed on.
        const QString &time = previous ? previous->time : m_lastTime;
        const QString &source = previous ? previous->source : m_lastSource;
        const QString &text = previous ? previous->text : m_lastText;
        // Assigning the equal string makes this entry share the earlier line's QString data rather
        // than keep its own copy.
        if (entry->time == time)
            entry->time = time;
        if (entry->source == source)
            entry->source = source;
        if (entry->text == text)
            entry->text = text;
        m_entries.append(entry);
    }
    if (m_depth == 0)
        flush();
}

void EventBatch::flush()
{
    if (!m_entries.isEmpty()) {
        const LogEntry *last = m_entries.constLast();
        m_lastTime = last->time;
        m_lastSource = last->source;
        m_lastText = last->text;
        // Without a log the batch still owns the lines, so they are deleted here.
        if (m_log)
            m_log->addEntries(m_entries);
        else
            qDeleteAll(m_entries);
        m_entries.clear();
    }
    if (!m_rows.isEmpty()) {
        if (m_store)
            m_store->postEvents(m_rows);
        m_rows.clear();
    }
}

const QString &EventBatch::logTime(const QDateTime &time)
{
    return format(m_logSecond, time, true);
}

const QString &EventBatch::storeTime(const QDateTime &time)
{
    return format(m_storeSecond, time, false);
}

const QString &EventBatch::format(Second &cache, const QDateTime &time, bool forLog)
{
    const QDate date = time.date();
    // The time is reduced to whole seconds of the day: 13:05:07.400 gives 47107.
    const int second = time.time().msecsSinceStartOfDay() / 1000;
    // The date is compared too, because the same second of the day recurs on every date.
    if (second != cache.second || date != cache.date) {
        cache.date = date;
        cache.second = second;
        cache.text = forLog ? QStringLiteral("<") + time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                  + QStringLiteral("> ")
                            : time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return cache.text;
}
