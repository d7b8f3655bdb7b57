#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "xel/xellinkadmission.h"

class QTcpSocket;

class QTcpServer;
class XelLink;

// Accepts the XEL-08s that connect over TCP, asks each who it is and hands it out
// once it has told its identity. Until then a connection is unidentified; one
// that has not identified itself within identifyTimeout() is closed.
//
// Which unidentified connections are asked, wait or are closed is decided by
// XelLinkAdmission: per source (an IPv4 address, an IPv6 /64) at most
// maxUnidentifiedPerSource() are asked at a time and maxWaitingPerSource() more
// wait, further ones are closed; all unidentified connections together are
// bounded by maxUnidentified(), at which a connection from a source holding
// fewer takes the place of one from the source holding the most. So a controller
// calling from an address of its own is asked at once whatever other addresses
// keep the station busy. The listening queue is emptied as connections come, a
// few hundred per turn of the event loop, so that the devices already asked are
// read in between.
//
// An identity of 0 names no device and is refused. A connection claiming the
// identity of a device that is linked already replaces the older link; both
// addresses are logged.
class XelLinkServer : public QObject
{
    Q_OBJECT
public:
    explicit XelLinkServer(QObject *parent = nullptr);
    ~XelLinkServer() override;

    // Listens on its own server; a failure is a warning and returns false.
    bool listen(quint16 port, const QHostAddress &address = QHostAddress(QHostAddress::Any));
    // Or serves connections of a server listening elsewhere: call acceptPending()
    // from its newConnection(). watch() lets the server go on accepting after a
    // failed accept (no descriptor left), which would otherwise stop it for good.
    void watch(QTcpServer *server);
    void acceptPending(QTcpServer *server);
    QTcpServer *server() const { return m_server; }

    void setIdentifyTimeout(int ms) { m_identifyTimeoutMs = ms; }
    int identifyTimeout() const { return m_identifyTimeoutMs; }
    // All connections held without an identity, asked and waiting.
    void setMaxUnidentified(int n);
    int maxUnidentified() const { return m_admission.maxTotal(); }
    void setMaxUnidentifiedPerSource(int n) { m_admission.setMaxAskedPerSource(n); }
    int maxUnidentifiedPerSource() const { return m_admission.maxAskedPerSource(); }
    void setMaxWaitingPerSource(int n) { m_admission.setMaxWaitingPerSource(n); }
    int maxWaitingPerSource() const { return m_admission.maxWaitingPerSource(); }
    // Applied to every link made from now on (see XelLink).
    void setPartialFrameTimeout(int ms) { m_partialTimeoutMs = ms; }
    // Connections taken from the listening queue in one turn of the event loop.
    void setAcceptsPerTurn(int n) { m_acceptsPerTurn = qMax(1, n); }
    // The pause before a server that failed to accept, or has few descriptors
    // left, accepts again.
    void setAcceptRetry(int ms) { m_acceptRetryMs = qMax(1, ms); }

    // Connections asked for their identity and not yet identified.
    int unidentifiedCount() const { return int(m_asked.size()); }
    // Connections accepted and waiting for their source's turn.
    int waitingCount() const { return int(m_waiting.size()); }
    int linkedCount() const { return int(m_linked.size()); }
    // Connections closed to make room for a source holding fewer.
    int evictedCount() const { return m_evicted; }
    const XelLinkAdmission &admission() const { return m_admission; }
    // The open link of a device, or null.
    XelLink *linkOf(quint64 identity) const;

    // The bound on unidentified connections that fits the process's limit of open
    // descriptors: the soft limit is raised to the hard one, and what is still
    // short lowers the bound (with a warning). While few descriptors are left the
    // server pauses accepting for setAcceptRetry() at a time.
    static int fitToDescriptorLimit(int wanted);
    // The bound that a limit of `fileLimit` open files leaves room for (0: none).
    static int boundWithin(int wanted, quint64 fileLimit);

signals:
    // A device has identified itself. The link stays open until it ends by itself
    // or is closed; it is taken by whoever serves that identity.
    void linkIdentified(XelLink *link);

private:
    void take(QTcpSocket *socket);
    void ask(quint64 id, QTcpSocket *socket);
    void askPromoted(const QList<quint64> &ids);
    void dropHeld(quint64 id);
    void release(quint64 id);
    void adopt(XelLink *link);
    void onIdentity(XelLink *link, quint64 identity);
    void onClosed(XelLink *link);
    void noteBound();
    void acceptFailed();
    bool fewDescriptorsLeft(const QTcpSocket *socket) const;

    QTcpServer *m_server = nullptr;
    XelLinkAdmission m_admission;
    QHash<quint64, XelLink *> m_asked;                 // unidentified links by connection
    QHash<XelLink *, quint64> m_idOf;
    QHash<quint64, QPointer<QTcpSocket>> m_waiting;   // accepted, not yet asked
    QSet<QString> m_refusedNoted;                     // sources told of once per flood
    QHash<quint64, QPointer<XelLink>> m_linked;
    quint64 m_nextId = 0;
    int m_identifyTimeoutMs = 5000;
    int m_partialTimeoutMs = 5000;
    int m_acceptsPerTurn = 256;
    int m_acceptRetryMs = 1000;
    int m_acceptedThisTurn = 0;
    bool m_turnQueued = false;
    int m_evicted = 0;
    bool m_boundFitted = false;
    bool m_boundNoted = false;     // the bound was reached; told once a flood
    QPointer<QTcpServer> m_source; // whose queue holds the connections still to take
    bool m_acceptFailNoted = false;
    bool m_descriptorsNoted = false;
};
