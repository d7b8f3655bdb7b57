#include "xel/xellinkserver.h"

#include "xel/xellink.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

XelLinkServer::XelLinkServer(QObject *parent) : QObject(parent) {}

XelLinkServer::~XelLinkServer() = default;

bool XelLinkServer::listen(quint16 port, const QHostAddress &address)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        // Many devices call in together after a restart of the station.
        m_server->setListenBacklogSize(1024);
        connect(m_server, &QTcpServer::newConnection, this, [this] { acceptPending(m_server); });
        watch(m_server);
    }
    if (m_server->listen(address, port))
        return true;
    qWarning() << "XelLinkServer" << "cannot listen on TCP port" << port << ":"
               << m_server->errorString();
    return false;
}

void XelLinkServer::setMaxUnidentified(int n)
{
    m_admission.setMaxTotal(n);
    m_boundFitted = false;
}

void XelLinkServer::watch(QTcpServer *server)
{
    if (server)
        connect(server, &QTcpServer::acceptError, this, &XelLinkServer::acceptFailed, Qt::UniqueConnection);
}

// A server whose accept failed (no descriptor or memory left) stops accepting
// until told to go on: it is told so after a pause, again after each failure.
void XelLinkServer::acceptFailed()
{
    auto *server = qobject_cast<QTcpServer *>(sender());
    if (!server)
        return;
    if (!m_acceptFailNoted) {
        m_acceptFailNoted = true;
        qWarning().noquote() << "XelLinkServer" << "accepting a connection failed:" << server->errorString()
                             << "; accepting again in" << QString::number(m_acceptRetryMs) << "ms";
    }
    QTimer::singleShot(m_acceptRetryMs, server, [server] { server->resumeAccepting(); });
}

namespace {
// Files besides the unidentified connections: as many links of identified
// devices, and the station's own files, sockets and display.
constexpr quint64 ReservedFiles = 512;
// Accepting pauses while fewer descriptors than this are left.
constexpr quint64 DescriptorHeadroom = 32;
} // namespace

int XelLinkServer::boundWithin(int wanted, quint64 fileLimit)
{
    if (fileLimit == 0 || fileLimit >= quint64(qMax(0, wanted)) * 2 + ReservedFiles)
        return wanted;
    const quint64 room = fileLimit > ReservedFiles ? (fileLimit - ReservedFiles) / 2 : 0;
    return int(qMin<quint64>(quint64(qMax(1, wanted)), qMax<quint64>(16, room)));
}

int XelLinkServer::fitToDescriptorLimit(int wanted)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    // The links of identified devices count as well, as many as there are: the
    // soft limit goes up to the hard one (a desktop session's soft limit is 1024).
    const rlim_t need = rlim_t(qMax(0, wanted)) * 2 + ReservedFiles;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? qMax<rlim_t>(need, 65536) : limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const int fitted = boundWithin(wanted, quint64(limit.rlim_cur));
    if (fitted < wanted)
        qWarning().noquote() << "XelLinkServer" << "the process may open" << QString::number(quint64(limit.rlim_cur))
                             << "files; at most" << QString::number(fitted) << "connections wait for an identity";
    return fitted;
#else
    return wanted;
#endif
}

// Every connection is taken from the listening queue as it comes, so that the
// admission sees its source: a controller is not kept waiting behind a flood
// queued before it. A few hundred are taken per turn of the event loop; the
// devices asked meanwhile are read before the next ones are taken.
void XelLinkServer::acceptPending(QTcpServer *server)
{
    if (!server)
        return;
    m_source = server;
    if (!m_boundFitted) {
        m_boundFitted = true;
        m_admission.setMaxTotal(fitToDescriptorLimit(m_admission.maxTotal()));
    }
    while (m_acceptedThisTurn < m_acceptsPerTurn) {
        QTcpSocket *socket = server->nextPendingConnection();
        if (!socket)
            return;
        if (!m_turnQueued) {
            m_turnQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_turnQueued = false;
                m_acceptedThisTurn = 0;
                if (m_source && m_source->hasPendingConnections())
                    acceptPending(m_source);
            }, Qt::QueuedConnection);
        }
        ++m_acceptedThisTurn;
        qDebug() << "acceptConnection";
        take(socket);
    }
}

// Descriptors are handed out lowest first: one this close to the limit says that
// few are left. Accepting pauses for a while rather than have the system refuse
// every further accept (which the toolkit would try again at once, over and over).
bool XelLinkServer::fewDescriptorsLeft(const QTcpSocket *socket) const
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    const qintptr fd = socket->socketDescriptor();
    return fd >= 0 && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(fd) + DescriptorHeadroom >= limit.rlim_cur;
#else
    Q_UNUSED(socket);
    return false;
#endif
}

void XelLinkServer::take(QTcpSocket *socket)
{
    if (fewDescriptorsLeft(socket) && m_source) {
        if (!m_descriptorsNoted) {
            m_descriptorsNoted = true;
            qWarning().noquote() << "XelLinkServer" << "few file descriptors left; accepting pauses for"
                                 << QString::number(m_acceptRetryMs) << "ms at a time";
        }
        QTcpServer *server = m_source;
        server->pauseAccepting();
        QTimer::singleShot(m_acceptRetryMs, server, [server] { server->resumeAccepting(); });
    } else {
        m_descriptorsNoted = false;
    }
    m_acceptFailNoted = false;
    const QString source = XelLinkAdmission::sourceKey(socket->peerAddress());
    const quint64 id = ++m_nextId;
    const XelLinkAdmission::Decision d = m_admission.arrive(id, source);
    if (d.evicted) {
        ++m_evicted;
        dropHeld(d.evicted);
    }
    if (m_admission.total() >= m_admission.maxTotal() || d.evicted)
        noteBound();
    switch (d.verdict) {
    case XelLinkAdmission::Ask:
        ask(id, socket);
        return;
    case XelLinkAdmission::Wait:
        socket->setParent(this);
        // What it sends meanwhile is read once it is asked; a little is enough.
        socket->setReadBufferSize(4096);
        m_waiting.insert(id, socket);
        // One that hangs up while it waits gives its place back at once.
        connect(socket, &QAbstractSocket::disconnected, this, [this, id] {
            if (!m_admission.isWaiting(id))
                return;
            if (const QPointer<QTcpSocket> s = m_waiting.take(id))
                s->deleteLater();
            release(id);
        });
        return;
    case XelLinkAdmission::Refuse:
        break;
    }
    const int full = m_admission.maxAskedPerSource() + m_admission.maxWaitingPerSource();
    if (m_admission.askedFrom(source) + m_admission.waitingFrom(source) >= full && !m_refusedNoted.contains(source)) {
        m_refusedNoted.insert(source);
        qWarning().noquote() << "XelLinkServer" << QString::number(full) << "connections from" << source
                             << "wait for an identity; further connections from it are closed";
    }
    socket->abort();
    socket->deleteLater();
}

void XelLinkServer::noteBound()
{
    if (m_boundNoted)
        return;
    m_boundNoted = true;
    qWarning().noquote() << "XelLinkServer" << QString::number(m_admission.maxTotal())
                         << "connections wait for an identity; a new one takes the place of the oldest"
                         << "from the address holding the most, or is closed";
}

void XelLinkServer::ask(quint64 id, QTcpSocket *socket)
{
    socket->setReadBufferSize(0);
    auto *link = new XelLink(socket, this);
    m_asked.insert(id, link);
    m_idOf.insert(link, id);
    adopt(link);
}

// Connections whose turn has come are asked once the current handler has
// returned: one that ended while it waited is closed, and ends, on the spot.
void XelLinkServer::askPromoted(const QList<quint64> &ids)
{
    QMetaObject::invokeMethod(this, [this, ids] {
        for (quint64 id : ids) {
            if (!m_waiting.contains(id))
                continue; // made room for another meanwhile
            const QPointer<QTcpSocket> socket = m_waiting.take(id);
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                if (socket)
                    socket->deleteLater();
                release(id);
                continue;
            }
            socket->disconnect(this);
            ask(id, socket);
        }
    }, Qt::QueuedConnection);
}

// Closes a connection the admission no longer counts.
void XelLinkServer::dropHeld(quint64 id)
{
    if (XelLink *link = m_asked.value(id)) {
        link->close(); // onClosed forgets it
        return;
    }
    if (const QPointer<QTcpSocket> socket = m_waiting.take(id)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// A connection is no longer unidentified: its place goes to the next of its source.
void XelLinkServer::release(quint64 id)
{
    const QString source = m_admission.sourceOf(id);
    const QList<quint64> promoted = m_admission.leave(id);
    if (!promoted.isEmpty())
        askPromoted(promoted);
    if (!source.isEmpty() && m_admission.askedFrom(source) + m_admission.waitingFrom(source) == 0)
        m_refusedNoted.remove(source);
    if (m_admission.total() < m_admission.maxTotal() / 2)
        m_boundNoted = false;
}

void XelLinkServer::adopt(XelLink *link)
{
    link->setPartialFrameTimeout(m_partialTimeoutMs);
    connect(link, &XelLink::identityReceived, this,
            [this](XelLink *l, quint64 identity, const QString &) { onIdentity(l, identity); });
    connect(link, &XelLink::closed, this, &XelLinkServer::onClosed);

    auto *deadline = new QTimer(link);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, link, [this, link] {
        if (!m_idOf.contains(link))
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
    const bool wasWaiting = m_idOf.contains(link);
    if (wasWaiting) {
        const quint64 id = m_idOf.take(link);
        m_asked.remove(id);
        release(id);
    }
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
    if (m_idOf.contains(link)) {
        const quint64 id = m_idOf.take(link);
        m_asked.remove(id);
        release(id);
    }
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
