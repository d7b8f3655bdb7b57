#include "xel/xellinkserver.h"

#include "xel/xellink.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The source address of a connection, an IPv4 peer on a dual-stack socket
// written as IPv4.
QString sourceText(const QTcpSocket *socket)
{
    QHostAddress peer = socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    if (isV4)
        peer = QHostAddress(v4);
    return peer.toString();
}

} // namespace

XelLinkServer::XelLinkServer(QObject *parent) : QObject(parent) {}

XelLinkServer::~XelLinkServer() = default;

bool XelLinkServer::listen(quint16 port, const QHostAddress &address)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        // Many devices call in together after a restart of the station.
        m_server->setListenBacklogSize(1024);
        connect(m_server, &QTcpServer::newConnection, this, [this] { acceptPending(m_server); });
    }
    if (m_server->listen(address, port))
        return true;
    qWarning() << "XelLinkServer" << "cannot listen on TCP port" << port << ":"
               << m_server->errorString();
    return false;
}

// Connections beyond the unidentified limit are not taken yet: they wait in the
// listening queue (the toolkit stops accepting from the system's backlog while
// its own list is full) and are taken as soon as a place comes free. Closing
// them instead would have every device of a large site call again and again
// after a restart of the station.
void XelLinkServer::acceptPending(QTcpServer *server)
{
    m_source = server;
    while (m_unidentified.size() < m_maxUnidentified && m_waitingTotal < m_maxUnidentified) {
        QTcpSocket *socket = server->nextPendingConnection();
        if (!socket)
            return;
        qDebug() << "acceptConnection";
        take(socket);
    }
    if (server->hasPendingConnections() && !m_waitingNoted) {
        m_waitingNoted = true;
        qWarning() << "XelLinkServer" << m_maxUnidentified
                   << "connections are waiting for an identity; further connections wait their turn";
    }
}

// A source with its share of unidentified connections has further ones wait,
// a few of them; beyond those they are closed: the devices behind one address
// call again later, while a single address cannot take every place.
void XelLinkServer::take(QTcpSocket *socket)
{
    const QString source = sourceText(socket);
    if (m_askedFrom.value(source) < m_maxPerSource) {
        ask(socket, source);
        return;
    }
    QList<QPointer<QTcpSocket>> &waiting = m_waiting[source];
    if (waiting.size() < m_maxWaitingPerSource) {
        socket->setParent(this);
        waiting << socket;
        ++m_waitingTotal;
        // One that hangs up while it waits is gone when its turn comes.
        return;
    }
    if (!m_refusedNoted.contains(source)) {
        m_refusedNoted.insert(source);
        qWarning().noquote() << "XelLinkServer" << QString::number(m_maxPerSource + m_maxWaitingPerSource)
                             << "connections from" << source
                             << "wait for an identity; further connections from it are closed";
    }
    socket->abort();
    socket->deleteLater();
}

void XelLinkServer::ask(QTcpSocket *socket, const QString &source)
{
    auto *link = new XelLink(socket, this);
    m_sourceOf.insert(link, source);
    ++m_askedFrom[source];
    adopt(link);
}

// The next connection waiting for its source's turn is asked who it is.
void XelLinkServer::serveWaiting(const QString &source)
{
    while (m_askedFrom.value(source) < m_maxPerSource) {
        const auto it = m_waiting.find(source);
        if (it == m_waiting.end())
            break;
        if (it->isEmpty()) {
            m_waiting.erase(it);
            break;
        }
        const QPointer<QTcpSocket> socket = it->takeFirst();
        --m_waitingTotal;
        if (!socket)
            continue;
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        ask(socket, source);
    }
    if (m_askedFrom.value(source) == 0 && !m_waiting.contains(source))
        m_refusedNoted.remove(source);
    placeFreed();
}

// A place among the unidentified came free: the next waiting connection gets it,
// once the current handler has returned.
void XelLinkServer::placeFreed(XelLink *link)
{
    if (link) {
        const QString source = m_sourceOf.take(link);
        if (--m_askedFrom[source] <= 0)
            m_askedFrom.remove(source);
        // Served once the current handler has returned: a connection that
        // ended while it waited is closed, and ends, on the spot.
        QMetaObject::invokeMethod(this, [this, source] { serveWaiting(source); }, Qt::QueuedConnection);
    }
    if (m_unidentified.size() < m_maxUnidentified / 2)
        m_waitingNoted = false;
    if (m_source && m_source->hasPendingConnections())
        QMetaObject::invokeMethod(this, [this] {
            if (m_source)
                acceptPending(m_source);
        }, Qt::QueuedConnection);
}

void XelLinkServer::adopt(XelLink *link)
{
    link->setPartialFrameTimeout(m_partialTimeoutMs);
    m_unidentified.insert(link);
    connect(link, &XelLink::identityReceived, this,
            [this](XelLink *l, quint64 identity, const QString &) { onIdentity(l, identity); });
    connect(link, &XelLink::closed, this, &XelLinkServer::onClosed);

    auto *deadline = new QTimer(link);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, link, [this, link] {
        if (!m_unidentified.contains(link))
            return;
        qWarning() << "XelLinkServer" << "no identity within" << m_identifyTimeoutMs
                   << "ms; connection closed" << link->peerText();
        link->close();
    });
    deadline->start(m_identifyTimeoutMs);

    // A device that hung up while it waited in the queue has already had its
    // end signalled, before anyone listened: its place is freed at once.
    if (!link->isOpen()) {
        link->close();
        return;
    }
    link->sendGetInfo();
    link->sendGetData();
}

void XelLinkServer::onIdentity(XelLink *link, quint64 identity)
{
    const bool wasWaiting = m_unidentified.remove(link);
    if (wasWaiting)
        placeFreed(link);
    if (identity == 0) {
        qWarning() << "XelLinkServer" << "device reports identity 0; connection closed"
                   << link->peerText();
        link->close();
        return;
    }
    if (!wasWaiting) {
        // A linked device repeating its identity (it is asked again when the
        // node that takes the link has none yet).
        const auto it = m_linked.constFind(identity);
        if (it != m_linked.constEnd() && it.value() == link)
            return;
        for (auto i = m_linked.begin(); i != m_linked.end(); ++i) {
            if (i.value() == link) {
                qWarning() << "XelLinkServer" << "linked device changed its identity from"
                           << i.key() << "to" << identity << "; connection closed" << link->peerText();
                link->close();
                return;
            }
        }
    }
    QPointer<XelLink> older = m_linked.value(identity);
    if (older && older != link) {
        qWarning().noquote() << "XelLinkServer" << "identity" << QString::number(identity)
                             << "claimed by" << link->peerText() << "while linked from"
                             << older->peerText() << "; the older link is replaced";
    }
    m_linked.insert(identity, link);
    emit linkIdentified(link);
    if (older && older != link)
        older->close();
}

void XelLinkServer::onClosed(XelLink *link)
{
    if (m_unidentified.remove(link))
        placeFreed(link);
    for (auto i = m_linked.begin(); i != m_linked.end();) {
        if (i.value() == link || i.value().isNull())
            i = m_linked.erase(i);
        else
            ++i;
    }
}

XelLink *XelLinkServer::linkOf(quint64 identity) const
{
    return m_linked.value(identity).data();
}
