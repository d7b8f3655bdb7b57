/*
 * Keeps events waiting for the database in a deque of parts, oldest first, counting their events
 * in m_events. A "logdata" insert whose values all convert is packed row by row into byte parts:
 * per row an 8-byte id, a 4-byte type and a 4-byte channel, then a tag byte that either repeats
 * the previous row's date or gives the size of the date bytes that follow. Any other statement, or
 * rows that cannot be packed, is kept as a statement part. Reader walks a packed part from its
 * start, dropNewest trims from the back and removeFirst drops written parts from the front.
 */
#include "store/eventbacklog.h"

#include <QString>
#include <QVariant>

#include <cstring>
#include <limits>

namespace {

// The rows of a "logdata" insert (four values a row, the text of that many
// rows), or 0 for any other statement.
qint64 eventRows(const SqlStatement &statement)
{
    // The statement counts as rows only if its values fill whole rows of four and its text is
    // exactly the insert text for that many rows: 12 values with the three-row text give 3, with
    // any other text 0. The pointer check avoids comparing the text when both share their data.
    const qsizetype values = statement.values.size();
    if (values == 0 || values % 4 != 0)
        return 0;
    const int rows = int(values / 4);
    const QString text = eventRowsInsertText(rows);
    return statement.text.constData() == text.constData() || statement.text == text ? rows : 0;
}

// An integer value as the database thread binds it (see insertDatabaseThread).
bool integerValue(const QVariant &v, qint64 *out)
{
    // Only integer types pass; a double, or a text holding digits, fails, so its row is kept as a
    // statement instead of packed.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        *out = v.toLongLong();
        return true;
    default:
        return false;
    }
}

bool int32Value(const QVariant &v, qint32 *out)
{
    qint64 wide = 0;
    // Values outside the 32-bit range fail, since type and channel are packed in 4 bytes.
    if (!integerValue(v, &wide) || wide < std::numeric_limits<qint32>::min()
        || wide > std::numeric_limits<qint32>::max())
        return false;
    *out = qint32(wide);
    return true;
}

// The date of a row in UTF-8, at most 254 bytes; false for anything else (a
// null text is bound as NULL, not as an empty text: it is kept as it came).
bool dateBytes(const QVariant &v, char (&buffer)[254], int *size)
{
    if (v.typeId() != QMetaType::QString || v.isNull())
        return false;
    const QString &text = *static_cast<const QString *>(v.constData());
    // Fast path: when the text fits, each unit is copied as one byte; the first unit of 0x80 or
    // above ends the loop and falls back to UTF-8 below, which can exceed 254 bytes and then fail.
    if (text.size() <= qsizetype(sizeof buffer)) {
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            const char16_t c = text.at(i).unicode();
            ascii = c < 0x80;
            buffer[i] = char(c);
        }
        if (ascii) {
            *size = int(text.size());
            return true;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > qsizetype(sizeof buffer))
        return false;
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
    *size = int(utf8.size());
    return true;
}

template <typename T> void put(std::vector<char> &bytes, T value)
{
    // The value's bytes go in host order; memcpy, here and in get(), lets a value sit at any
    // offset in the buffer without alignment.
    const size_t at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T> T get(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

constexpr size_t fixedBytes = sizeof(qint64) + 2 * sizeof(qint32);

} // namespace

// A row that repeats the date reuses the pointer from the row read before it, so a part must be
// read in order from its start; the date points into the part's buffer and stays valid only while
// the part is unchanged.
bool EventBacklog::Reader::next(Row *row)
{
    if (m_read >= m_part.rows)
        return false;
    const char *at = m_part.bytes.data() + m_at;
    row->id = get<qint64>(at);
    row->type = get<qint32>(at + sizeof(qint64));
    row->channel = get<qint32>(at + sizeof(qint64) + sizeof(qint32));
    const unsigned char tag = static_cast<unsigned char>(at[fixedBytes]);
    m_at += fixedBytes + 1;
    if (tag != sameDate) {
        m_date = m_part.bytes.data() + m_at;
        m_dateSize = tag;
        m_at += tag;
    }
    row->date = m_date;
    row->dateSize = m_dateSize;
    ++m_read;
    return true;
}

qint64 EventBacklog::eventsIn(const SqlStatement &statement)
{
    // Never below one: a statement of another kind, or one without values, counts as one event,
    // while eight values count as two.
    return qMax<qint64>(1, statement.values.size() / 4);
}

EventBacklog::Part &EventBacklog::rowsPart()
{
    // A part holding a statement has no rows, so packing starts a new part after it, or after a
    // full part.
    if (m_parts.empty() || m_parts.back().rows == 0 || m_parts.back().rows >= partRows) {
        m_parts.emplace_back();
        // Room for a part of rows that share their dates; more when they do not.
        m_parts.back().bytes.reserve(size_t(partRows) * (fixedBytes + 4));
    }
    return m_parts.back();
}

// Packs the first `rows` rows of an event insert; false, with nothing packed,
// when one of them holds a value that is not kept as such.
bool EventBacklog::packRows(const SqlStatement &statement, qint64 rows)
{
    struct Fields
    {
        qint64 id;
        qint32 type;
        qint32 channel;
    };
    // All rows are checked before any is written, so a failing value leaves nothing packed.
    for (qint64 r = 0; r < rows; ++r) {
        const qsizetype at = qsizetype(r) * 4;
        Fields f;
        char date[254];
        int size = 0;
        if (!integerValue(statement.values.at(at), &f.id)
            || !dateBytes(statement.values.at(at + 1), date, &size)
            || !int32Value(statement.values.at(at + 2), &f.type)
            || !int32Value(statement.values.at(at + 3), &f.channel))
            return false;
    }
    for (qint64 r = 0; r < rows; ++r) {
        const qsizetype at = qsizetype(r) * 4;
        qint64 id = 0;
        qint32 type = 0, channel = 0;
        char date[254];
        int size = 0;
        integerValue(statement.values.at(at), &id);
        dateBytes(statement.values.at(at + 1), date, &size);
        int32Value(statement.values.at(at + 2), &type);
        int32Value(statement.values.at(at + 3), &channel);
        Part &part = rowsPart();
        put(part.bytes, id);
        put(part.bytes, type);
        put(part.bytes, channel);
        // A date equal to the one last written in this part is stored as the tag alone.
        if (part.lastDateSize == size
            && std::memcmp(part.bytes.data() + part.lastDateAt, date, size_t(size)) == 0) {
            part.bytes.push_back(char(sameDate));
        } else {
            part.bytes.push_back(char(size));
            // An offset, not a pointer: later puts may reallocate the vector.
            part.lastDateAt = part.bytes.size();
            part.lastDateSize = size;
            part.bytes.insert(part.bytes.end(), date, date + size);
        }
        ++part.rows;
        ++m_events;
    }
    return true;
}

qint64 EventBacklog::append(const SqlStatement &statement, qint64 room)
{
    const qint64 rows = eventRows(statement);
    const qint64 events = eventsIn(statement);
    // A negative room means no bound. A five-row insert with room 3 packs three rows and returns
    // 2, the events not kept.
    const qint64 taken = room < 0 ? events : qMin(events, room);
    if (taken <= 0)
        return events;
    if (rows > 0 && packRows(statement, taken))
        return events - taken;
    if (taken < events && rows == 0)
        return events; // a statement of another kind is kept whole or not at all
    Part part;
    // Rows that could not be packed are kept as an insert of only the taken rows, with the
    // matching text.
    if (taken < events) {
        part.statement.text = eventRowsInsertText(int(taken));
        part.statement.values = statement.values.mid(0, qsizetype(taken) * 4);
    } else {
        part.statement = statement;
    }
    part.statementEvents = taken;
    m_parts.push_back(std::move(part));
    m_events += taken;
    return events - taken;
}

void EventBacklog::append(EventBacklog &&newer)
{
    // Parts of `newer` follow this backlog's, keeping the order, and `newer` is left empty.
    for (Part &part : newer.m_parts)
        m_parts.push_back(std::move(part));
    m_events += newer.m_events;
    newer.m_parts.clear();
    newer.m_events = 0;
}

qint64 EventBacklog::dropNewest(qint64 events)
{
    qint64 dropped = 0;
    while (dropped < events && !m_parts.empty()) {
        Part &newest = m_parts.back();
        const qint64 excess = events - dropped;
        if (newest.events() <= excess) {
            dropped += newest.events();
            m_events -= newest.events();
            m_parts.pop_back();
            continue;
        }
        // The newest part holds more than the remaining excess, so at least one row stays. Ten
        // rows with an excess of 4: six rows are read, the buffer is cut after the sixth, and the
        // last date fields point at the date that row used, so rows packed later compare against
        // it.
        if (newest.rows > 0) {
            // The oldest rows stay: cut the part after the last of them.
            const int keep = int(newest.rows - excess);
            Reader reader(newest);
            Row row;
            for (int i = 0; i < keep; ++i)
                reader.next(&row);
            newest.lastDateAt = size_t(row.date - newest.bytes.data());
            newest.lastDateSize = row.dateSize;
            newest.bytes.resize(reader.offset());
            newest.rows = keep;
        } else if (eventRows(newest.statement) == 0) {
            // Another kind of statement is dropped whole.
            dropped += newest.events();
            m_events -= newest.events();
            m_parts.pop_back();
            continue;
        } else {
            // An insert part is cut to its first `keep` rows, with the text for that many rows.
            const qint64 keep = newest.statementEvents - excess;
            newest.statement.text = eventRowsInsertText(int(keep));
            newest.statement.values = newest.statement.values.mid(0, qsizetype(keep) * 4);
            newest.statementEvents = keep;
        }
        m_events -= excess;
        dropped += excess;
    }
    return dropped;
}

void EventBacklog::removeFirst(size_t count)
{
    // Counts parts, not events: the parts just written.
    for (size_t i = 0; i < count && !m_parts.empty(); ++i) {
        m_events -= m_parts.front().events();
        m_parts.pop_front();
    }
}

void EventBacklog::clear()
{
    // Swapping with a fresh deque destroys the old one, blocks included, so the memory goes back.
    std::deque<Part>().swap(m_parts);
    m_events = 0;
}
