#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <set>
#include <utility>
#include <vector>

// Which connections of the XEL-08 link are asked who they are, which wait for
// their turn and which are closed, until each has told its identity. It only
// decides; XelLinkServer holds the connections and does what it is told.
//
// Connections are counted by source: an IPv4 address, or the /64 network of an
// IPv6 address (one host can hold a whole /64 and call from any address in it).
// A source has at most maxAskedPerSource() connections asked at a time; its
// further ones wait, in the order they came, up to maxWaitingPerSource(), and
// are asked as its asked ones go. Beyond that they are closed at once.
//
// All connections held without an identity, asked or waiting, are bounded by
// maxTotal(). At the bound a connection from a source that holds fewer than the
// source holding the most takes the place of one of that source's (its newest
// waiting one, or else its oldest asked one; among sources holding as many, the
// one whose connection came first gives way): a controller calling from an
// address of its own is asked at once, however many addresses a flood of silent
// or slow connections comes from, and keeps its place longer than the flood's
// older connections. A connection from a source holding as many as any other is
// closed instead.
class XelLinkAdmission
{
public:
    enum Verdict { Ask, Wait, Refuse };
    struct Decision
    {
        Verdict verdict = Refuse;
        // A connection held so far that is to be closed to make room (0: none).
        // It is no longer counted.
        quint64 evicted = 0;
    };

    // The source a peer address counts for: an IPv4 address (also one written
    // as IPv4-mapped IPv6) as it is, an IPv6 address as its /64, "2001:db8::/64".
    static QString sourceKey(const QHostAddress &peer);

    void setMaxAskedPerSource(int n) { m_maxAsked = qMax(1, n); }
    int maxAskedPerSource() const { return m_maxAsked; }
    void setMaxWaitingPerSource(int n) { m_maxWaiting = qMax(0, n); }
    int maxWaitingPerSource() const { return m_maxWaiting; }
    void setMaxTotal(int n) { m_maxTotal = qMax(1, n); }
    int maxTotal() const { return m_maxTotal; }

    // A new connection `id` (unique, not 0) from `source`.
    Decision arrive(quint64 id, const QString &source);
    // Connection `id` is gone or has told its identity (nothing for an unknown
    // id). Returns the waiting connections of its source that are to be asked
    // now, in order; they count as asked from here on.
    QList<quint64> leave(quint64 id);

    bool isAsked(quint64 id) const;
    bool isWaiting(quint64 id) const;
    int askedCount() const { return m_askedTotal; }
    int waitingCount() const { return int(m_connections.size()) - m_askedTotal; }
    int total() const { return int(m_connections.size()); }
    int sourceCount() const { return int(m_sources.size()); }
    int askedFrom(const QString &source) const;
    int waitingFrom(const QString &source) const;
    QString sourceOf(quint64 id) const { return m_connections.value(id).source; }

private:
    struct Connection
    {
        QString source;
        quint64 arrival = 0; // the order connections came in
        bool asked = false;
    };
    struct Source
    {
        QList<quint64> asked;   // in the order they were asked
        QList<quint64> waiting; // oldest first
        int held() const { return int(asked.size() + waiting.size()); }
        // Where the source stands in m_byHeld.
        int placedHeld = 0;
        quint64 placedArrival = 0;
    };
    using Rank = std::pair<quint64, QString>; // earliest arrival, source

    void admit(quint64 id, const QString &source, bool asked);
    quint64 evictFrom(const QString &source);
    void remove(quint64 id, QList<quint64> *promoted);
    // Files the source under its count and its earliest connection anew.
    void place(const QString &key, Source &source);
    QString largestSource() const;

    QHash<quint64, Connection> m_connections;
    QHash<QString, Source> m_sources;
    // The sources by the number of connections they hold, each set ordered by the
    // arrival of the source's earliest connection still held.
    std::vector<std::set<Rank>> m_byHeld;
    quint64 m_arrivals = 0;
    int m_askedTotal = 0;
    int m_maxAsked = 4;
    int m_maxWaiting = 16;
    int m_maxTotal = 1024;
};
