#pragma once

#include <QPointer>
#include <QStringList>

class QTextEdit;

// A device form's own event log: its newest lines only (every event stays in
// the database and the history, so a form running for months stays small),
// kept while the form has no widgets and shown by its log view once it has.
// The view holds the same lines as plain text: a node's name or a device's text
// may hold characters that rich text takes for markup or entities.
class FormLog
{
public:
    static constexpr int Lines = 1000;
    // The room of the list once it is full: with half as many again, the list
    // moves its lines back to its front when it reaches its end, where it
    // otherwise grew to 2.7 times its lines (and wrote to ever more of that for
    // a quarter of an hour), in every device's form.
    static constexpr int Room = Lines * 3 / 2 + 2;

    // Adds a line, dropping the oldest beyond Lines, in the list and the view.
    void append(const QString &line);
    // From now on the lines show in `view`, which gets those kept so far. Its
    // document keeps Lines blocks and no undo steps.
    void setView(QTextEdit *view);
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
    QPointer<QTextEdit> m_view;
};
