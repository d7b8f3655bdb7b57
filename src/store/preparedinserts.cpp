/*
 * Keeps the SQLite statements of event inserts prepared once per SQL text and runs them with
 * values bound directly through the SQLite C API. get() finds or prepares the statement for a
 * text. exec(), execRows() and execKept() bind from parameter 1 on, then step() runs the statement
 * once and resets it, recording a failed engine code in m_failure. Text values are bound without
 * copying, from bytes held in m_texts, which stay alive until the next beginBinding(). clear(),
 * also run by the destructor, finalizes every statement.
 */
#include "store/preparedinserts.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <utility>

#include <sqlite3.h>

#include "store/storeengine.h"

PreparedInserts::~PreparedInserts()
{
    clear();
}

sqlite3_stmt *PreparedInserts::get(QSqlDatabase &db, const QString &text, QString *error)
{
    // Inserts of one shape share their text: most are found without hashing it.
    if (m_last && text.constData() == m_lastText.constData())
        return m_last;
    // QHash::value gives a null pointer for an unknown text, which sends control on to preparing
    // it.
    sqlite3_stmt *s = m_statements.value(text);
    if (s) {
        m_lastText = text;
        m_last = s;
        return s;
    }
    sqlite3 *handle = StoreEngine::handle(db);
    if (!handle) {
        *error = db.lastError().text();
        m_failure = SQLITE_OK;
        return nullptr;
    }
    s = nullptr;
    // A length of -1 makes SQLite read up to the terminating NUL. The persistent flag marks the
    // statement as long-lived, since it stays in m_statements until clear().
    m_failure = sqlite3_prepare_v3(handle, text.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (m_failure != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        // sqlite3_finalize accepts a null statement, so this is harmless when nothing was
        // prepared.
        sqlite3_finalize(s);
        return nullptr;
    }
    m_statements.insert(text, s);
    // m_lastText shares the key's data, so later calls with the same shared string hit the pointer
    // test at the top.
    m_lastText = text;
    m_last = s;
    return s;
}

void PreparedInserts::clear()
{
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    m_lastText.clear();
    m_last = nullptr;
    m_texts.clear();
}

// Compares only with the newest conversion, checking the cheap size first, then the data pointer,
// then the contents. The returned bytes live in m_texts and must outlive the step, because bind()
// hands them to SQLite without a copy.
const QByteArray &PreparedInserts::utf8(const QString &text)
{
    if (!m_texts.isEmpty()) {
        const Utf8Text &last = m_texts.constLast();
        if (last.text.size() == text.size() && (last.text.constData() == text.constData() || last.text == text))
            return last.bytes;
    }
    m_texts.append({text, text.toUtf8()});
    return m_texts.constLast().bytes;
}

// Drops every entry but the newest, whose statement was already stepped and reset. The newest
// stays so utf8() can reuse it when the next statement repeats the same text.
void PreparedInserts::beginBinding()
{
    // The bytes bound stay in m_texts until the step is done.
    if (m_texts.size() > 1)
        m_texts.remove(0, m_texts.size() - 1);
}

// Binds `values` from parameter `first` (1-based) on; the engine's code.
int PreparedInserts::bind(sqlite3_stmt *s, int first, const QVariantList &values)
{
    int rc = SQLITE_OK;
    // Binding stops at the first failure, and that code goes on to step(), which then skips
    // running the statement.
    for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant &v = values.at(i);
        const int at = first + i;
        switch (v.typeId()) {
        case QMetaType::Int:
            rc = sqlite3_bind_int64(s, at, *static_cast<const int *>(v.constData()));
            break;
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(s, at, *static_cast<const qlonglong *>(v.constData()));
            break;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            // The remaining integer types are widened through toLongLong. Int and LongLong above
            // are read straight from the variant's storage, with no conversion.
            rc = sqlite3_bind_int64(s, at, v.toLongLong());
            break;
        case QMetaType::QString: {
            const QByteArray &text = utf8(*static_cast<const QString *>(v.constData()));
            rc = sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_STATIC);
            break;
        }
        default:
            // Null variants of any other type become SQL NULL. Others are bound as their string
            // form, so a double 1.5 is stored as the text "1.5".
            if (v.isNull()) {
                rc = sqlite3_bind_null(s, at);
            } else {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array is freed
                // when this block ends.
                rc = sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            break;
        }
    }
    return rc;
}

bool PreparedInserts::step(sqlite3_stmt *s, int rc, QString *error)
{
    // A binding failure arrives in rc and is reported as it stands, without running the statement.
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) {
        *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s)));
        m_failure = rc;
    }
    // The statement is reset on success and failure alike, so none is left in progress.
    sqlite3_reset(s);
    return ok;
}

bool PreparedInserts::exec(sqlite3_stmt *s, const SqlStatement &statement, QString *error)
{
    beginBinding();
    return step(s, bind(s, 1, statement.values), error);
}

bool PreparedInserts::execRows(sqlite3_stmt *s, const DbTask *tasks, int count, QString *error)
{
    beginBinding();
    int rc = SQLITE_OK;
    for (int i = 0; i < count && rc == SQLITE_OK; ++i)
        rc = bind(s, 1 + 4 * i, tasks[i].statement.values);
    return step(s, rc, error);
}

// Skips beginBinding() because no text goes through m_texts: each date is bound without a copy
// from the reader's row, whose memory must stay valid through the step. The loop ends after count
// rows, at the first bind failure, or when the reader has no more rows.
bool PreparedInserts::execKept(sqlite3_stmt *s, EventBacklog::Reader &rows, int count, QString *error)
{
    int rc = SQLITE_OK;
    EventBacklog::Row row;
    for (int i = 0; i < count && rc == SQLITE_OK && rows.next(&row); ++i) {
        const int at = 1 + 4 * i;
        rc = sqlite3_bind_int64(s, at, row.id);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(s, at + 1, row.date, row.dateSize, SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(s, at + 2, row.type);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(s, at + 3, row.channel);
    }
    return step(s, rc, error);
}
