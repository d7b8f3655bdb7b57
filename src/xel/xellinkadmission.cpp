/*
 * Decides, for each connection not yet identified, whether it is asked, waits or is refused. It
 * keeps m_connections (per id) and m_sources (per source key, with asked and waiting lists) in
 * step. arrive and leave change them only through admit and remove, and each change is followed by
 * place, which refiles the source in m_byHeld so that largestSource finds the fullest source
 * without a scan.
 */
#include "xel/xellinkadmission.h"

QString XelLinkAdmission::sourceKey(const QHostAddress &peer)
{
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    if (peer.protocol() != QAbstractSocket::IPv6Protocol)
        return peer.toString();
    // Bytes 8 to 15 are the interface half, so zeroing them gives every address of one /64 the
    // same key: 2001:db8::1 and 2001:db8::ff both become 2001:db8::/64.
    Q_IPV6ADDR bytes = peer.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

XelLinkAdmission::Decision XelLinkAdmission::arrive(quint64 id, const QString &source)
{
    Decision d;
    // Id 0, or an id already held, is refused before any count changes, so a repeated arrival is
    // never counted twice.
    if (id == 0 || m_connections.contains(id))
        return d;
    const auto it = m_sources.constFind(source);
    const int held = it == m_sources.constEnd() ? 0 : it->held();
    const int asked = it == m_sources.constEnd() ? 0 : int(it->asked.size());
    // The per-source cap applies even when the total has room: with the defaults 4 and 16, a
    // source's twenty-first held connection is refused.
    if (held >= m_maxAsked + m_maxWaiting)
        return d;
    // At the total bound, room is made only from a source holding strictly more than this one; a
    // tie refuses the newcomer. The eviction runs before admit, so total() is back under the
    // bound.
    if (total() >= m_maxTotal) {
        const QString largest = largestSource();
        if (largest.isEmpty() || m_sources.value(largest).held() <= held)
            return d;
        d.evicted = evictFrom(largest);
    }
    // asked was read before the eviction, and it still holds: the evicted source held more than
    // this one, so it is another source.
    d.verdict = asked < m_maxAsked ? Ask : Wait;
    admit(id, source, d.verdict == Ask);
    return d;
}

QList<quint64> XelLinkAdmission::leave(quint64 id)
{
    QList<quint64> promoted;
    remove(id, &promoted);
    return promoted;
}

bool XelLinkAdmission::isAsked(quint64 id) const
{
    const auto it = m_connections.constFind(id);
    return it != m_connections.constEnd() && it->asked;
}

bool XelLinkAdmission::isWaiting(quint64 id) const
{
    const auto it = m_connections.constFind(id);
    return it != m_connections.constEnd() && !it->asked;
}

int XelLinkAdmission::askedFrom(const QString &source) const
{
    const auto it = m_sources.constFind(source);
    return it == m_sources.constEnd() ? 0 : int(it->asked.size());
}

int XelLinkAdmission::waitingFrom(const QString &source) const
{
    const auto it = m_sources.constFind(source);
    return it == m_sources.constEnd() ? 0 : int(it->waiting.size());
}

void XelLinkAdmission::admit(quint64 id, const QString &key, bool asked)
{
    auto it = m_sources.find(key);
    const bool isNew = it == m_sources.end();
    if (isNew)
        it = m_sources.insert(key, Source());
    (asked ? it->asked : it->waiting).append(id);
    m_connections.insert(id, Connection{key, ++m_arrivals, asked});
    if (asked)
        ++m_askedTotal;
    place(key, *it);
}

// The newest waiting connection of the source (the ones before it keep their
// turn), or else its oldest asked one (it has had the longest time to answer).
quint64 XelLinkAdmission::evictFrom(const QString &key)
{
    const Source &s = m_sources[key];
    const quint64 victim = !s.waiting.isEmpty() ? s.waiting.last() : s.asked.first();
    QList<quint64> promoted;
    remove(victim, &promoted);
    return victim;
}

void XelLinkAdmission::remove(quint64 id, QList<quint64> *promoted)
{
    const auto c = m_connections.constFind(id);
    if (c == m_connections.constEnd())
        return;
    const QString key = c->source;
    const bool wasAsked = c->asked;
    m_connections.erase(c);
    auto it = m_sources.find(key);
    if (it == m_sources.end())
        return;
    if (wasAsked) {
        it->asked.removeOne(id);
        --m_askedTotal;
        // The source's next waiting connections take its free places, oldest first.
        while (it->asked.size() < m_maxAsked && !it->waiting.isEmpty()) {
            const quint64 next = it->waiting.takeFirst();
            it->asked.append(next);
            m_connections[next].asked = true;
            ++m_askedTotal;
            if (promoted)
                promoted->append(next);
        }
    } else {
        it->waiting.removeOne(id);
    }
    place(key, *it);
    if (it->held() == 0)
        m_sources.erase(it);
}

void XelLinkAdmission::place(const QString &key, Source &source)
{
    const int held = source.held();
    quint64 earliest = 0;
    for (const QList<quint64> *ids : {&source.asked, &source.waiting}) {
        for (quint64 id : *ids) {
            const quint64 arrival = m_connections.value(id).arrival;
            if (earliest == 0 || arrival < earliest)
                earliest = arrival;
        }
    }
    // The old rank is found by the values filed last time, so it must be erased before placedHeld
    // and placedArrival are overwritten.
    if (held == source.placedHeld && earliest == source.placedArrival)
        return;
    if (source.placedHeld > 0)
        m_byHeld[size_t(source.placedHeld)].erase(Rank(source.placedArrival, key));
    if (held > 0) {
        if (m_byHeld.size() <= size_t(held))
            m_byHeld.resize(size_t(held) + 1);
        m_byHeld[size_t(held)].insert(Rank(earliest, key));
    }
    source.placedHeld = held;
    source.placedArrival = earliest;
}

QString XelLinkAdmission::largestSource() const
{
    // Counts are scanned from the highest down; index 0 is never filled. Within a count, the first
    // rank is the source whose earliest held connection came first.
    for (size_t n = m_byHeld.size(); n-- > 1;) {
        if (!m_byHeld[n].empty())
            return m_byHeld[n].begin()->second;
    }
    return QString();
}
