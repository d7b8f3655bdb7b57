#pragma once

#include <QtGlobal>

// Lets a repeated diagnostic through at most once per interval and counts the
// occurrences held back meanwhile, so that a flood of bad input cannot fill the
// log. Times are milliseconds of any monotonic clock the caller chooses. Not
// thread-safe: one thread owns it.
class DiagnosticThrottle
{
public:
    explicit DiagnosticThrottle(qint64 intervalMs = 1000) : m_interval(intervalMs) {}

    // One occurrence at `nowMs`. True when it is to be written; *heldBack then
    // holds the occurrences held back since the last one written (they are
    // counted as reported). False when it is held back.
    bool admit(qint64 nowMs, quint64 *heldBack);
    // Occurrences held back and not reported yet, once an interval has passed
    // since the last line written (0 otherwise); they count as reported.
    quint64 takeDue(qint64 nowMs);
    // Occurrences held back and not reported yet.
    quint64 heldBack() const { return m_heldBack; }
    // Milliseconds from `nowMs` until takeDue() would report them; -1 when
    // nothing is held back.
    qint64 msUntilDue(qint64 nowMs) const;

private:
    qint64 m_interval;
    qint64 m_lastWritten = 0;
    bool m_written = false;
    quint64 m_heldBack = 0;
};
