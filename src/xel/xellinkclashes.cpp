#include "xel/xellinkclashes.h"

bool XelLinkClashes::claim(quint64 identity, const QString &heldAddress, const QString &claimAddress, qint64 nowMs)
{
    auto it = m_clashes.find(identity);
    if (it != m_clashes.end() && nowMs - it->lastMs > m_quietMs)
        *it = Clash();
    if (it == m_clashes.end()) {
        if (m_clashes.size() >= m_sweepAt)
            sweep(nowMs);
        it = m_clashes.insert(identity, Clash());
    }
    it->lastMs = nowMs;
    ++it->claims;
    if (it->told || (heldAddress == claimAddress && it->claims < 2))
        return false;
    it->told = true;
    return true;
}

// Forgets the clashes that are over; the next sweep waits until as many again
// are tracked, so that a sweep costs little per claim.
void XelLinkClashes::sweep(qint64 nowMs)
{
    for (auto it = m_clashes.begin(); it != m_clashes.end();) {
        if (nowMs - it->lastMs > m_quietMs)
            it = m_clashes.erase(it);
        else
            ++it;
    }
    m_sweepAt = qMax(64, int(m_clashes.size()) * 2);
}
