/*
 * Decides by the caller's clock whether an occurrence is written now, and reports or times the
 * held-back count once an interval has passed since the last write.
 */
#include "snmp/diagnosticthrottle.h"

bool DiagnosticThrottle::admit(qint64 nowMs, quint64 *heldBack)
{
    // The first occurrence passes whatever nowMs is, since m_written starts false.
    if (m_written && nowMs - m_lastWritten < m_interval) {
        ++m_heldBack;
        return false;
    }
    if (heldBack)
        *heldBack = m_heldBack;
    m_heldBack = 0;
    m_written = true;
    m_lastWritten = nowMs;
    return true;
}

quint64 DiagnosticThrottle::takeDue(qint64 nowMs)
{
    if (m_heldBack == 0 || nowMs - m_lastWritten < m_interval)
        return 0;
    const quint64 due = m_heldBack;
    m_heldBack = 0;
    m_lastWritten = nowMs;
    return due;
}

qint64 DiagnosticThrottle::msUntilDue(qint64 nowMs) const
{
    if (m_heldBack == 0)
        return -1;
    return qMax<qint64>(0, m_lastWritten + m_interval - nowMs);
}
