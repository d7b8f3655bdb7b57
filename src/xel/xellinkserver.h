#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QTcpSocket;

class QTcpServer;
class XelLink;

// Accepts the XEL-08s that connect over TCP, asks each who it is and hands it out
// once it has told its identity. Until then a connection is unidentified: there
// are at most maxUnidentified() of them at a time (further connections wait in
// the listening queue until a place comes free), and one that has not identified
// itself within identifyTimeout() is closed. One source address has at most
// maxUnidentifiedPerSource() of them asked at a time; its further connections
// wait, accepted but not yet asked, up to maxWaitingPerSource(), and beyond that
// are closed at once, so that one address cannot keep the devices of others
// waiting. An identity of 0 names no device and is refused. A connection claiming
// the identity of a device that is linked already replaces the older link; both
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
    // from its newConnection().
    void acceptPending(QTcpServer *server);
    QTcpServer *server() const { return m_server; }

    void setIdentifyTimeout(int ms) { m_identifyTimeoutMs = ms; }
    int identifyTimeout() const { return m_identifyTimeoutMs; }
    void setMaxUnidentified(int n) { m_maxUnidentified = n; }
    int maxUnidentified() const { return m_maxUnidentified; }
    void setMaxUnidentifiedPerSource(int n) { m_maxPerSource = qMax(1, n); }
    int maxUnidentifiedPerSource() const { return m_maxPerSource; }
    void setMaxWaitingPerSource(int n) { m_maxWaitingPerSource = qMax(0, n); }
    int maxWaitingPerSource() const { return m_maxWaitingPerSource; }
    // Applied to every link made from now on (see XelLink).
    void setPartialFrameTimeout(int ms) { m_partialTimeoutMs = ms; }

    int unidentifiedCount() const { return int(m_unidentified.size()); }
    // Connections accepted and waiting for their source's turn.
    int waitingCount() const { return m_waitingTotal; }
    int linkedCount() const { return int(m_linked.size()); }
    // The open link of a device, or null.
    XelLink *linkOf(quint64 identity) const;

signals:
    // A device has identified itself. The link stays open until it ends by itself
    // or is closed; it is taken by whoever serves that identity.
    void linkIdentified(XelLink *link);

private:
    void take(QTcpSocket *socket);
    void ask(QTcpSocket *socket, const QString &source);
    void adopt(XelLink *link);
    void serveWaiting(const QString &source);
    void onIdentity(XelLink *link, quint64 identity);
    void onClosed(XelLink *link);
    void placeFreed(XelLink *link = nullptr);

    QTcpServer *m_server = nullptr;
    QSet<XelLink *> m_unidentified;
    QHash<XelLink *, QString> m_sourceOf;      // the unidentified links' source addresses
    QHash<QString, int> m_askedFrom;           // unidentified links per source address
    QHash<QString, QList<QPointer<QTcpSocket>>> m_waiting; // accepted, not yet asked
    QSet<QString> m_refusedNoted;              // sources told of once per flood
    int m_waitingTotal = 0;
    QHash<quint64, QPointer<XelLink>> m_linked;
    int m_identifyTimeoutMs = 5000;
    int m_maxUnidentified = 64;
    int m_maxPerSource = 4;
    int m_maxWaitingPerSource = 16;
    int m_partialTimeoutMs = 5000;
    QPointer<QTcpServer> m_source; // whose queue holds the connections still waiting
    bool m_waitingNoted = false;   // the warning that connections wait is given once a flood
};
