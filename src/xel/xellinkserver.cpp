#include "xel/xellinkserver.h"

#include "xel/xellink.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

XelLinkServer::XelLinkServer(QObject *parent)
    : QObject(parent)
    , m_refuseFlush(new QTimer(this))
{
    m_clock.start();
    m_refuseFlush->setSingleShot(true);
    // The connections closed at the end of a flood are counted in a line of their own.
    connect(m_refuseFlush, &QTimer::timeout, this, [this] {
        if (const quint64 due = m_refuseThrottle.takeDue(m_clock.elapsed()))
            qWarning() << "XelLinkServer" << "too many connections waiting for an identity;" << due
                       << "more closed";
        else if (m_refuseThrottle.heldBack() > 0)
            m_refuseFlush->start(int(m_refuseThrottle.msUntilDue(m_clock.elapsed())) + 1);
    });
}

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

void XelLinkServer::acceptPending(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (m_unidentified.size() >= m_maxUnidentified) {
            // A flood of connections logs one line a second, with the count.
            quint64 heldBack = 0;
            if (m_refuseThrottle.admit(m_clock.elapsed(), &heldBack)) {
                qWarning() << "XelLinkServer" << "too many connections waiting for an identity;"
                           << heldBack + 1 << "closed, the last from" << socket->peerAddress().toString();
            } else if (!m_refuseFlush->isActive()) {
                m_refuseFlush->start(int(m_refuseThrottle.msUntilDue(m_clock.elapsed())) + 1);
            }
            socket->abort();
            socket->deleteLater();
            continue;
        }
        qDebug() << "acceptConnection";
        adopt(new XelLink(socket, this));
    }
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

    link->sendGetInfo();
    link->sendGetData();
}

void XelLinkServer::onIdentity(XelLink *link, quint64 identity)
{
    const bool wasWaiting = m_unidentified.remove(link);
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
    m_unidentified.remove(link);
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
