/*
 * Groups alarms that went without a text into storms. The first add opens a storm and starts a
 * single-shot quiet timer, and each later add restarts that timer. When the timer fires, or when
 * an alarm arrives after the longest interval, flush runs: it resets the storm and emits
 * stormEnded.
 */
#include "notify/alarmtally.h"

#include <QTimer>

#include "notify/controlchars.h"

AlarmTally::AlarmTally(QObject *parent) : QObject(parent)
{
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    connect(m_quiet, &QTimer::timeout, this, &AlarmTally::flush);
}

void AlarmTally::setIntervals(int quietMs, int longestMs)
{
    m_quietMs = qMax(0, quietMs);
    // The longest interval is never below the quiet one: setIntervals(8000, 3000) keeps both at
    // 8000.
    m_longestMs = qMax(m_quietMs, longestMs);
}

bool AlarmTally::add(const QString &alarm)
{
    // A storm that has gone on for the longest interval is told now; this
    // alarm begins the next one.
    if (m_open && m_began.hasExpired(m_longestMs))
        flush();
    if (!m_open) {
        m_open = true;
        m_began.start();
        m_quiet->start(m_quietMs);
        return true;
    }
    ++m_more;
    if (m_names.size() < ShownNames)
        m_names.append(alarm);
    m_quiet->start(m_quietMs);
    return false;
}

void AlarmTally::flush()
{
    m_quiet->stop();
    // These are copied and the state is reset before the emit, so a slot connected to stormEnded
    // already sees a closed, empty storm.
    const int more = m_more;
    const QStringList names = m_names;
    m_open = false;
    m_more = 0;
    m_names.clear();
    if (more > 0)
        emit stormEnded(more, names);
}

QString AlarmTally::namesText(int more, const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names)
        shown.append(logExcerpt(name, 80));
    QString text = shown.join(QStringLiteral(", "));
    // At most ShownNames names are kept, so a count above their number means some were dropped: 7
    // more with 5 names ends in ", ...".
    if (more > names.size())
        text += QStringLiteral(", ...");
    return text;
}
