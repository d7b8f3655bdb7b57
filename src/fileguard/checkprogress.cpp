/*
 * Holds the counts of a full check, bumped by the checking thread and read by the showing one:
 * begin() resets them and marks a check running, pageRead() counts pages until secondPass()
 * switches to counting table leaves alone, and percent() turns the counts into 0 to 100.
 */
#include "fileguard/checkprogress.h"

void CheckProgress::begin(qint64 pages)
{
    // At least 1, so a count of zero pages never divides by zero.
    m_pages.store(qMax<qint64>(1, pages), std::memory_order_relaxed);
    m_pagesRead.store(0, std::memory_order_relaxed);
    m_leavesFirst.store(0, std::memory_order_relaxed);
    m_leavesSecond.store(0, std::memory_order_relaxed);
    m_second.store(false, std::memory_order_relaxed);
    m_running.store(true, std::memory_order_release);
    m_begun.fetch_add(1, std::memory_order_acq_rel);
}

void CheckProgress::pageRead(bool tableLeaf)
{
    // Pages read outside begin() and end() count nowhere.
    if (!m_running.load(std::memory_order_relaxed))
        return;
    if (m_second.load(std::memory_order_relaxed)) {
        if (tableLeaf)
            m_leavesSecond.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_pagesRead.fetch_add(1, std::memory_order_relaxed);
    if (tableLeaf)
        m_leavesFirst.fetch_add(1, std::memory_order_relaxed);
}

void CheckProgress::secondPass()
{
    m_second.store(true, std::memory_order_relaxed);
}

void CheckProgress::end()
{
    m_running.store(false, std::memory_order_release);
}

int CheckProgress::percent() const
{
    // Before any check this is 0; after one has ended it is 100.
    if (!running())
        return checksBegun() > 0 ? 100 : 0;
    if (!m_second.load(std::memory_order_relaxed)) {
        const qint64 pages = m_pages.load(std::memory_order_relaxed);
        const qint64 read = m_pagesRead.load(std::memory_order_relaxed);
        // Example: 200 of 400 pages read gives 25 * 200 / 400 = 12.
        return int(qMin<qint64>(FirstPassPercent, FirstPassPercent * read / qMax<qint64>(1, pages)));
    }
    // Example: 500 leaves in the second pass of 1000 in the first gives 25 + 75 * 500 / 1000 = 62;
    // the cap holds it at 99.
    const qint64 first = m_leavesFirst.load(std::memory_order_relaxed);
    const qint64 second = m_leavesSecond.load(std::memory_order_relaxed);
    // Never 100 before the end: the counts of the indexes follow the last leaf.
    return FirstPassPercent
        + int(qMin<qint64>(99 - FirstPassPercent, (100 - FirstPassPercent) * second / qMax<qint64>(1, first)));
}


