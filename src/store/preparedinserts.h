#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include "store/eventbacklog.h"
#include "store/statementqueue.h"

class QSqlDatabase;
struct sqlite3_stmt;

// The prepared statements of the database thread's event inserts, one per
// statement text. They are the engine's own statements on the connection's
// handle: the rows are bound straight from their values, without the SQL
// module's conversions. Every statement is reset after its step: none is left
// in progress, so a ROLLBACK or COMMIT never finds one. Owned by the database
// thread; cleared before its connection closes.
class PreparedInserts
{
public:
    PreparedInserts() = default;
    ~PreparedInserts();
    PreparedInserts(const PreparedInserts &) = delete;
    PreparedInserts &operator=(const PreparedInserts &) = delete;

    // The prepared statement for `text`, or null with the engine's error.
    sqlite3_stmt *get(QSqlDatabase &db, const QString &text, QString *error);
    // Binds the statement's values to `s` and runs it to its end. False with
    // the engine's error.
    bool exec(sqlite3_stmt *s, const SqlStatement &statement, QString *error);
    // The same for the one-row event inserts `tasks[0..count)` run as one
    // insert of `count` rows (`s` has their parameters, in order).
    bool execRows(sqlite3_stmt *s, const DbTask *tasks, int count, QString *error);
    // The same for the next `count` kept rows of `rows`.
    bool execKept(sqlite3_stmt *s, EventBacklog::Reader &rows, int count, QString *error);
    // The engine's code of the last failure of get(), exec(), execRows() or
    // execKept().
    int failure() const { return m_failure; }
    // Finalizes every statement (before the connection closes).
    void clear();

private:
    void beginBinding();
    int bind(sqlite3_stmt *s, int first, const QVariantList &values);
    bool step(sqlite3_stmt *s, int rc, QString *error);
    // A text value in the file's encoding. Events of one second share their
    // date: it is converted once, not at every row.
    const QByteArray &utf8(const QString &text);

    QHash<QString, sqlite3_stmt *> m_statements;
    QString m_lastText; // the text of m_last, shared with the statements of its shape
    sqlite3_stmt *m_last = nullptr;
    int m_failure = 0;
    // The texts bound to the statement being run, with their bytes; the newest
    // is kept for the next statement.
    struct Utf8Text
    {
        QString text;
        QByteArray bytes;
    };
    QList<Utf8Text> m_texts;
};
