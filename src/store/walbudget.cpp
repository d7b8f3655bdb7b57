#include "store/walbudget.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QtDebug>

#include <algorithm>

#include <sqlite3.h>

#include "store/busywait.h"
#include "store/storeengine.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"

WalBudget::WalBudget(qint64 limitBytes)
{
    setLimit(limitBytes);
}

void WalBudget::setLimit(qint64 bytes)
{
    m_limit = bytes;
    // Until commits of its own are known, one of a quarter of the limit.
    m_recent.fill(0);
    m_recent[0] = bytes / 4;
    m_next = 0;
}

void WalBudget::framesAfterCommit(int frames)
{
    // Fewer frames than before: the commit began the log again from its start.
    m_committedFrames += frames > m_frames ? frames - m_frames : frames;
    m_frames = frames;
}

bool WalBudget::committed(qint64 logBytes, qint64 events)
{
    if (m_limit <= 0)
        return false;
    m_largest.storeRelaxed(qMax(m_largest.loadRelaxed(), logBytes));
    const qint64 bytes = m_committedFrames * m_frameBytes;
    m_committedFrames = 0;
    if (bytes > 0) {
        m_recent[m_next] = bytes;
        m_next = (m_next + 1) % m_recent.size();
    }
    if (events > 0)
        m_eventBytes = qMax(bytes / events, m_eventBytes - m_eventBytes / 16);
    m_size = logBytes;
    const qint64 largest = *std::max_element(m_recent.cbegin(), m_recent.cend());
    // A log that a reader kept is tried again however small it is: a hold met
    // at the first commit, or after a write-back, is otherwise never ended.
    const bool truncate = !m_started || m_held || logBytes + largest > m_limit - m_limit / 8;
    m_started = true;
    return truncate;
}

bool WalBudget::wouldPassLimit(qint64 uncommittedEvents) const
{
    return m_limit > 0 && uncommittedEvents > 0 && !m_held
           && (uncommittedEvents + 32) * m_eventBytes > m_limit - m_limit / 8 - m_size;
}

void WalBudget::emptied()
{
    m_frames = 0;
    m_size = 0;
}

int WalBudget::msToRetry(int intervalMs) const
{
    if (!m_held || !m_sinceHeld.isValid())
        return -1;
    return int(qMax<qint64>(0, intervalMs - m_sinceHeld.elapsed()));
}

void WalBudget::newFile()
{
    m_frameBytes = 0;
    m_frames = 0;
    m_committedFrames = 0;
    m_size = 0;
    m_held = false;
}

int WalBudget::hook(void *self, sqlite3 *, const char *, int frames)
{
    static_cast<WalBudget *>(self)->framesAfterCommit(frames);
    return SQLITE_OK;
}

void WalBudget::watch(QSqlDatabase &db)
{
    if (m_frameBytes > 0 || m_limit <= 0)
        return;
    sqlite3 *handle = StoreEngine::handle(db);
    QSqlQuery q(db);
    if (!handle || !q.exec(QStringLiteral("PRAGMA page_size;")) || !q.next())
        return;
    m_frameBytes = q.value(0).toLongLong() + 24; // a frame: its header and a page
    q.finish();
    sqlite3_wal_hook(handle, &WalBudget::hook, this);
}

bool WalBudget::afterCommit(QSqlDatabase &db, qint64 events)
{
    if (m_limit <= 0)
        return false;
    return committed(QFileInfo(EngineFormat::logName(db.databaseName())).size(), events);
}

void WalBudget::truncate(QSqlDatabase &db, BusyWait &busy)
{
    m_committedFrames = 0;
    m_truncations.fetchAndAddRelaxed(1);
    const BusyWait::NoWait noWait(busy);
    QSqlQuery q(db);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"))) {
            qDebug() << "insertDatabaseThread" << "checkpoint:" << q.lastError().text();
            break;
        }
        // busy, frames in the log, frames copied: -1 for both when another
        // checkpoint held the lock, so that nothing was done.
        const bool answered = q.next();
        const bool locked = answered && q.value(0).toInt() != 0 && q.value(1).toInt() < 0;
        if (answered && !locked) {
            // Busy with frames in the log: a reader still uses them. Tried
            // again at the next commit, or a retry interval later without one.
            m_held = q.value(0).toInt() != 0;
            if (m_held)
                m_sinceHeld.start();
            else
                emptied();
        }
        q.finish();
        if (!locked)
            break;
        QThread::msleep(2);
    }
}
