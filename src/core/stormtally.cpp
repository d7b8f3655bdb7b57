/*
 * Tallies events into storms: add opens one and restarts the single-shot quiet timer; flush, run
 * by that timer, an overlong storm or a caller, emits the tally and resets.
 */
#include "core/stormtally.h"

#include <QTimer>

StormTally::StormTally(First first, QObject *parent) : QObject(parent), m_first(first)
{
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    connect(m_quiet, &QTimer::timeout, this, &StormTally::flush);
}

void StormTally::setIntervals(int quietMs, int longestMs)
{
    // Negatives become 0 and longest never falls below quiet: 5000 and 1000 give 5000 for both.
    m_quietMs = qMax(0, quietMs);
    m_longestMs = qMax(m_quietMs, longestMs);
}

bool StormTally::add(quint64 count, const QString &name)
{
    if (count == 0)
        return false;
    // A storm that has gone on for the longest interval is told now; this
    // begins the next one.
    if (m_open && m_began.elapsed() >= m_longestMs)
        flush();
    m_quiet->start(m_quietMs);
    const bool begins = !m_open;
    if (begins) {
        m_open = true;
        m_began.start();
        // Returned before counting, so it never enters stormEnded's count or names.
        if (m_first == FirstToldByCaller)
            return true;
    }
    m_count += count;
    if (!name.isNull() && m_names.size() < ShownNames)
        m_names.append(name);
    return begins;
}

void StormTally::flush()
{
    m_quiet->stop();
    // Copied and reset before the emit, so a slot calling add begins a fresh storm.
    const quint64 count = m_count;
    const QStringList names = m_names;
    m_open = false;
    m_count = 0;
    m_names.clear();
    if (count > 0)
        emit stormEnded(count, names);
}
