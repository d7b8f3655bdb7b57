#pragma once

#include <QtGlobal>

#include <deque>
#include <vector>

#include "store/statementqueue.h"

// Event inserts that wait in memory for the database, oldest first, in a
// compact form: the rows of the "logdata" inserts (one row or several) are
// packed into buffers of up to partRows rows each, about twenty bytes a row,
// instead of a list of values and a date text per event. A million kept events
// thus take two hundred buffers, made by the thread that keeps them, which go
// back whole once the events are written. Any other statement is kept as it
// came, in its place.
class EventBacklog
{
public:
    static constexpr int partRows = 5000;

    // One row as packed; `date` points into the backlog and stays valid until
    // its part is removed.
    struct Row
    {
        qint64 id = 0;
        qint32 type = 0;
        qint32 channel = 0;
        const char *date = nullptr; // UTF-8, not terminated
        int dateSize = 0;
    };

    // Packed rows, or one statement kept as it came (rows == 0). A row is its
    // id (8 bytes), type and channel (4 each), and its date: a byte with its
    // length and the date, or sameDate where the row before has the same one
    // (the events of one second share it).
    struct Part
    {
        std::vector<char> bytes;
        int rows = 0;
        size_t lastDateAt = 0; // where the date of the newest row is
        int lastDateSize = -1; // its length; -1 before the first row
        SqlStatement statement;
        qint64 statementEvents = 0;
        qint64 events() const { return rows > 0 ? rows : statementEvents; }
    };
    static constexpr unsigned char sameDate = 0xff;

    // Reads the rows of a part in order.
    class Reader
    {
    public:
        explicit Reader(const Part &part)
            : m_part(part)
        { }
        // The next row; false after the last.
        bool next(Row *row);
        // Where the next row begins in the part's bytes.
        size_t offset() const { return m_at; }

    private:
        const Part &m_part;
        size_t m_at = 0;
        int m_read = 0;
        const char *m_date = nullptr;
        int m_dateSize = 0;
    };

    EventBacklog() = default;
    EventBacklog(EventBacklog &&) = default;
    EventBacklog &operator=(EventBacklog &&) = default;
    EventBacklog(const EventBacklog &) = delete;
    EventBacklog &operator=(const EventBacklog &) = delete;

    // The events a statement stores: an insert of several rows binds four
    // values a row; at least one.
    static qint64 eventsIn(const SqlStatement &statement);

    // Keeps the oldest events of `statement`, at most `room` of them (-1: all);
    // the count of its events that were not kept. A statement that is no event
    // insert is kept whole or not at all.
    qint64 append(const SqlStatement &statement, qint64 room = -1);
    // Moves the events of `newer` behind these, in their order.
    void append(EventBacklog &&newer);
    // Drops the newest `events`, event by event, but a statement that is no
    // event insert whole; the count dropped.
    qint64 dropNewest(qint64 events);

    qint64 events() const { return m_events; }
    bool isEmpty() const { return m_parts.empty(); }
    const std::deque<Part> &parts() const { return m_parts; }
    // Removes the oldest `count` parts.
    void removeFirst(size_t count);
    // Forgets everything and gives back the memory it took.
    void clear();

private:
    bool packRows(const SqlStatement &statement, qint64 rows);
    Part &rowsPart();

    std::deque<Part> m_parts;
    qint64 m_events = 0;
};
