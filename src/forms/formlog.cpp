#include "forms/formlog.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Adds one line to a log view as plain text. Like QTextEdit::append, it keeps a
// view that shows the newest line at the end.
void appendLine(QTextEdit *log, const QString &line)
{
    QScrollBar *bar = log->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace

void FormLog::append(const QString &line)
{
    if (m_lines.size() >= Lines && m_lines.capacity() < Room)
        m_lines.reserve(Room);
    m_lines.append(line);
    if (m_lines.size() > Lines)
        m_lines.removeFirst();
    if (m_view)
        appendLine(m_view, line);
}

void FormLog::setView(QTextEdit *view)
{
    m_view = view;
    if (!view)
        return;
    // A bound on the blocks also ends the undo history, which kept every line
    // a second time.
    view->document()->setMaximumBlockCount(Lines);
    for (const QString &line : std::as_const(m_lines))
        appendLine(view, line);
}
