#pragma once

#include <QHash>
#include <QString>

// Devices that take one identity's link from each other. A connection claiming
// an identity that is linked already replaces the older link; two devices that
// report the same identity (a replaced unit still powered, a copied
// configuration) do that over and over, each time one of them calls again. Each
// such clash is to be told once: at a claim from another address than the link it
// replaces, or at a second claim while the identity's last one is recent (two
// devices behind one address). It is over once the identity has gone quietMs()
// without a claim; a later clash is told again.
class XelLinkClashes
{
public:
    // A claim of `identity` from `claimAddress` replacing its link from
    // `heldAddress`, at `nowMs` of a monotonic clock. True when this claim is
    // the one to tell of.
    bool claim(quint64 identity, const QString &heldAddress, const QString &claimAddress, qint64 nowMs);

    void setQuietMs(qint64 ms) { m_quietMs = qMax<qint64>(0, ms); }
    qint64 quietMs() const { return m_quietMs; }
    // Identities with a claim within quietMs() (and some whose time is over,
    // until the next sweep).
    int tracked() const { return int(m_clashes.size()); }

private:
    struct Clash
    {
        qint64 lastMs = 0;
        int claims = 0;
        bool told = false;
    };
    void sweep(qint64 nowMs);

    QHash<quint64, Clash> m_clashes;
    qint64 m_quietMs = 15 * 60 * 1000;
    int m_sweepAt = 64;
};
