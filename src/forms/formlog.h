#pragma once

#include <QPointer>
#include <QStringList>

class QTextEdit;

// A device form's own event log: its newest lines only (every event stays in
// the database and the history, so a form running for months stays small),
// kept while the form has no widgets and shown by its log view once it has.
// The view holds the same lines as plain text: a node's name or a device's text
// may hold characters that rich text takes for markup or entities.
//
// Within a batch (a delivery turn of traps and answers, framed by beginBatch
// and endBatch) the lines reach the view together once the event loop turns:
// one edit of its document per batch, so that a storm of traps costs the view
// (its layout, its scroll bar and what it tells the accessibility bus) one
// change per batch and not one per line. Outside a batch a line shows at once.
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
    // Lines added but not yet in the view (the batch's).
    int unshownLines() const { return int(m_unshown.size()); }

    // Batches nest; the views take their lines after the outermost one ends.
    static void beginBatch();
    static void endBatch();
    static bool inBatch();

private:
    void showUnshown();

    QStringList m_lines;
    QStringList m_unshown;
    bool m_showQueued = false;
    QPointer<QTextEdit> m_view;
};
