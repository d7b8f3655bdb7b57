#include "snmp/droptally.h"

#include <QTimer>

DropTally::DropTally(QObject *parent) : QObject(parent)
{
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    connect(m_quiet, &QTimer::timeout, this, &DropTally::flush);
}

void DropTally::setIntervals(int quietMs, int longestMs)
{
    m_quietMs = qMax(0, quietMs);
    m_longestMs = qMax(m_quietMs, longestMs);
}

void DropTally::add(quint64 count)
{
    if (count == 0)
        return;
    // A storm that has gone on for the longest interval is told now; this
    // count begins the next one.
    if (m_count > 0 && m_began.elapsed() >= m_longestMs)
        flush();
    if (m_count == 0)
        m_began.start();
    m_count += count;
    m_quiet->start(m_quietMs);
}

void DropTally::flush()
{
    m_quiet->stop();
    const quint64 count = m_count;
    m_count = 0;
    if (count > 0)
        emit stormEnded(count);
}
