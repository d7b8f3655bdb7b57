#include "forms/formlog.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <utility>

namespace {

int s_batchDepth = 0;

// Adds lines to a log view as plain text, in one edit of its document (one
// change for its layout and its listeners). Like QTextEdit::append, it keeps a
// view that shows the newest line at the end.
void appendLines(QTextEdit *log, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QScrollBar *bar = log->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QTextCursor cursor(log->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    bool empty = log->document()->isEmpty();
    for (const QString &line : lines) {
        if (!empty)
            cursor.insertBlock();
        cursor.insertText(line);
        empty = false;
    }
    cursor.endEditBlock();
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
    if (!m_view)
        return;
    if (s_batchDepth == 0 && !m_showQueued) {
        appendLines(m_view, QStringList{line});
        return;
    }
    // The view keeps Lines blocks: older lines of the batch would only be
    // inserted to be dropped.
    m_unshown.append(line);
    if (m_unshown.size() > Lines)
        m_unshown.removeFirst();
    if (!m_showQueued) {
        m_showQueued = true;
        // The view is the form's child, as this log is the form's: the call
        // goes with both.
        QMetaObject::invokeMethod(m_view, [this] { showUnshown(); }, Qt::QueuedConnection);
    }
}

void FormLog::showUnshown()
{
    m_showQueued = false;
    const QStringList lines = std::exchange(m_unshown, {});
    if (m_view)
        appendLines(m_view, lines);
}

void FormLog::setView(QTextEdit *view)
{
    m_view = view;
    // The new view gets every line kept; a call queued for the old one finds
    // nothing left to show.
    m_unshown.clear();
    m_showQueued = false;
    if (!view)
        return;
    // A bound on the blocks also ends the undo history, which kept every line
    // a second time.
    view->document()->setMaximumBlockCount(Lines);
    appendLines(view, m_lines);
}

void FormLog::beginBatch()
{
    ++s_batchDepth;
}

void FormLog::endBatch()
{
    if (s_batchDepth > 0)
        --s_batchDepth;
}

bool FormLog::inBatch()
{
    return s_batchDepth > 0;
}
