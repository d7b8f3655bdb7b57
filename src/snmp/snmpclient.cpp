#include "snmp/snmpclient.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include "core/stormtally.h"
#include "snmp/snmpreader.h"
#include "snmp/snmpresponder.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A storm of this many datagrams leaves memory that the allocator keeps; it is
// handed back to the system a little after the storm (once the database thread
// has written what the storm queued).
constexpr quint64 TrimAfterDatagrams = 100000;
constexpr int TrimDelayMs = 3000;

// Kernel receive buffer of the trap socket: a burst of traps waits there while
// the reader hands over what it has.
constexpr int TrapReceiveBuffer = 8 * 1024 * 1024;
constexpr int RequestReceiveBuffer = 1024 * 1024;
// Answers read per system call, and per turn of the event loop.
constexpr int AnswerSlots = 16;
constexpr int AnswersPerTurn = 1024;

// Fills `out` with the address and port; false for an address of no family.
bool socketAddress(const QHostAddress &address, quint16 port, sockaddr_storage *out, socklen_t *length)
{
    std::memset(out, 0, sizeof *out);
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4 || address == QHostAddress(QHostAddress::Any) || address == QHostAddress(QHostAddress::AnyIPv4)) {
        auto *in = reinterpret_cast<sockaddr_in *>(out);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(isV4 ? v4 : INADDR_ANY);
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, a.c, 16);
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// The socket address of a peer; false for none.
bool socketAddress(const SnmpPeer &peer, sockaddr_storage *out, socklen_t *length)
{
    std::memset(out, 0, sizeof *out);
    if (peer.family == SnmpPeer::V4) {
        auto *in = reinterpret_cast<sockaddr_in *>(out);
        in->sin_family = AF_INET;
        in->sin_port = htons(peer.port);
        in->sin_addr.s_addr = htonl(peer.v4);
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (peer.family == SnmpPeer::V6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(peer.port);
        std::memcpy(&in6->sin6_addr, peer.v6, 16);
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// A UDP socket bound to address:port without sharing the port (a second copy of
// the station cannot bind it); -1 with the reason in `error`.
int bindUdp(const QHostAddress &address, quint16 port, int receiveBuffer, quint16 *boundPort, QString *error)
{
    sockaddr_storage where;
    socklen_t length = 0;
    if (!socketAddress(address, port, &where, &length)) {
        *error = QStringLiteral("unusable address");
        return -1;
    }
    const int fd = ::socket(where.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&where), length) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    // The plain option is capped by net.core.rmem_max; a privileged process may
    // go beyond it.
    int value = receiveBuffer;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof value);
    int actual = 0;
    socklen_t size = sizeof actual;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &actual, &size) == 0 && actual < receiveBuffer)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value);
    sockaddr_storage bound;
    socklen_t boundLength = sizeof bound;
    *boundPort = port;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &boundLength) == 0)
        *boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port
                                                       : reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    return fd;
}

} // namespace

QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

SnmpPeer SnmpPeer::fromSocket(const void *sockaddrStorage)
{
    const auto *from = static_cast<const sockaddr_storage *>(sockaddrStorage);
    SnmpPeer peer;
    if (from->ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(from);
        peer.family = V4;
        peer.port = ntohs(in->sin_port);
        peer.v4 = ntohl(in->sin_addr.s_addr);
    } else if (from->ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(from);
        peer.port = ntohs(in6->sin6_port);
        const quint8 *b = reinterpret_cast<const quint8 *>(&in6->sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            peer.family = V4;
            peer.v4 = quint32(b[12]) << 24 | quint32(b[13]) << 16 | quint32(b[14]) << 8 | quint32(b[15]);
        } else {
            peer.family = V6;
            std::memcpy(peer.v6, b, 16);
        }
    }
    return peer;
}

SnmpPeer SnmpPeer::fromAddress(const QHostAddress &address, quint16 port)
{
    SnmpPeer peer;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also an IPv4-mapped IPv6 address
    if (isV4) {
        peer.family = V4;
        peer.v4 = v4;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        peer.family = V6;
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(peer.v6, a.c, 16);
    } else {
        return peer;
    }
    peer.port = port;
    return peer;
}

QHostAddress SnmpPeer::address() const
{
    if (family == V4)
        return QHostAddress(v4);
    if (family == V6)
        return QHostAddress(v6);
    return QHostAddress();
}

bool SnmpPeer::operator==(const SnmpPeer &o) const
{
    if (family != o.family || port != o.port)
        return false;
    if (family == V4)
        return v4 == o.v4;
    return family == None || std::memcmp(v6, o.v6, 16) == 0;
}

SnmpClient::SnmpClient(QObject *parent)
    : QObject(parent),
      m_readCommunity(QByteArrayLiteral("public")),
      m_writeCommunity(QByteArrayLiteral("private"))
{
    m_trapDrops = new StormTally(StormTally::FirstCounted, this);
    connect(m_trapDrops, &StormTally::stormEnded, this, &SnmpClient::trapsDropped);
}

SnmpClient::~SnmpClient()
{
    releaseSockets();
    m_pending.clear();
}

SnmpClient::BindResult SnmpClient::bindSockets(quint16 requestPort, quint16 trapPort, const QHostAddress &address)
{
    m_requestPort = requestPort;
    m_trapPort = trapPort;
    m_bindAddress = address;
    releaseSockets();

    if (!bindRequestSocket())
        return RequestPortFailed;

    QString error;
    m_trapFd = bindUdp(address, trapPort, TrapReceiveBuffer, &m_boundTrapPort, &error);
    if (m_trapFd < 0) {
        qCritical() << "initSockets" << "bind trap port" << trapPort << error;
        return TrapPortFailed;
    }
    m_trapPort = m_boundTrapPort;
    m_reader = std::make_unique<SnmpReader>(-1, m_trapFd, [this] { postDelivery(); });
    m_reader->setDropLookInterval(m_dropLookMs);
    // Counted on the reader's thread, told on this one (the file log has each
    // count). The count waits in m_untakenDrops, so that stopTraps takes it
    // at once, also the one of a call still queued.
    m_reader->setDropNotice([this](quint64 added) {
        m_untakenDrops.fetch_add(added);
        QMetaObject::invokeMethod(this, &SnmpClient::takeDrops, Qt::QueuedConnection);
    });
    m_reader->start();
    return Bound;
}

bool SnmpClient::bindRequestSocket()
{
    QString error;
    m_requestFd = bindUdp(m_bindAddress, m_requestPort, RequestReceiveBuffer, &m_boundRequestPort, &error);
    if (m_requestFd < 0) {
        qCritical() << "initSockets" << "bind request port" << m_requestPort << error;
        return false;
    }
    m_requestPort = m_boundRequestPort; // the port taken, also when 0 asked for any
    // Ids start again at 1 with a new socket; takeRequestId still skips the ids
    // whose answers are awaited, so no form's request is taken over by another.
    nextRequestId = 1;
    if (!m_answerBuffers)
        m_answerBuffers = std::make_unique<DatagramSlots>();
    m_answerNotifier = new QSocketNotifier(qintptr(m_requestFd), QSocketNotifier::Read, this);
    connect(m_answerNotifier, &QSocketNotifier::activated, this, &SnmpClient::readAnswers);
    return true;
}

void SnmpClient::releaseRequestSocket()
{
    if (m_answerNotifier) {
        // Answers already read are still delivered; none is read from the old socket.
        m_answerNotifier->setEnabled(false);
        m_answerNotifier->deleteLater();
        m_answerNotifier = nullptr;
    }
    if (m_requestFd >= 0)
        ::close(m_requestFd);
    m_requestFd = -1;
}

void SnmpClient::releaseSockets()
{
    releaseRequestSocket();
    releaseTrapSocket();
}

void SnmpClient::releaseTrapSocket()
{
    if (m_reader) {
        m_reader->stop();
        // What it read from the old socket is still delivered, in order.
        QList<SnmpReceived> rest;
        if (m_reader->takeAll(&rest)) {
            m_ready.append(std::move(rest));
            postDelivery();
        }
        m_counters.malformedAnswers += m_reader->malformedAnswers();
        m_counters.malformedTraps += m_reader->malformedTraps();
        m_counters.droppedTraps += m_reader->droppedTraps();
        m_counters.unreadTraps += m_reader->unreadTraps();
        m_reader.reset();
    }
    if (m_trapFd >= 0)
        ::close(m_trapFd);
    m_trapFd = -1;
}

SnmpClient::BindResult SnmpClient::reinitialSocets()
{
    // Only the request socket is made anew. The trap socket stays bound and
    // its reader goes on: closing it would lose the traps waiting in its
    // buffer, and every trap sent while the port was closed, without a count.
    BindResult result = Bound;
    if (m_trapFd < 0) {
        result = bindSockets(m_requestPort, m_trapPort, m_bindAddress);
    } else {
        // The answers that wait in the old socket are read first and delivered
        // in their turn.
        if (receiveAnswers() > 0)
            postDelivery();
        releaseRequestSocket();
        if (!bindRequestSocket())
            result = RequestPortFailed;
    }
    qDebug() << "reinitialSocets";
    return result;
}

void SnmpClient::setDropIntervals(int quietMs, int longestMs, int lookMs)
{
    m_trapDrops->setIntervals(quietMs, longestMs);
    m_dropLookMs = lookMs;
    if (m_reader)
        m_reader->setDropLookInterval(lookMs);
}

QString SnmpClient::droppedTrapsText(quint64 count)
{
    return tr("Traps dropped by the system: %1; the trap socket's receive buffer was full")
        .arg(QString::number(count));
}

QString SnmpClient::unreadTrapsText(quint64 count)
{
    return tr("Traps not stored: %1; they reached the trap socket after the quit's last read of it")
        .arg(QString::number(count));
}

void SnmpClient::stopTraps()
{
    m_deliveriesHeld = false; // the quit delivers everything, held or not
    quint64 unread = 0;
    if (m_reader) {
        m_reader->stop();
        // Traps that reached the socket before the stop are the station's as much
        // as those it read: they are read too, up to the reader's bound. After
        // this last read the socket takes nothing more; what it still held, and
        // what the system dropped meanwhile, is counted.
        m_reader->lastRead(SnmpReader::MaxQueued);
        unread = m_reader->unreadTraps();
        do
            deliver();
        while (m_readyHead < m_ready.size() || m_reader->hasQueued());
        // No trap is read here any more: the port is closed (reinitialSocets
        // binds it again).
        releaseTrapSocket();
    }
    // The drops are told now, storm over or not: the quit ends the event loop
    // before a queued count or the tally's quiet interval would come.
    takeDrops();
    m_trapDrops->flush();
    if (unread > 0)
        emit trapsUnread(unread);
}

void SnmpClient::takeDrops()
{
    m_trapDrops->add(m_untakenDrops.exchange(0));
}

bool SnmpClient::setCommunities(const QString &readCommunity, const QString &writeCommunity)
{
    const QByteArray read = readCommunity.toUtf8();
    const QByteArray write = writeCommunity.toUtf8();
    if (read.isEmpty() || write.isEmpty() || read.size() > 255 || write.size() > 255) {
        qWarning() << "setCommunities" << "community refused: empty or longer than 255 bytes";
        return false;
    }
    m_readCommunity = read;
    m_writeCommunity = write;
    m_getTemplates.clear();
    return true;
}

qsizetype SnmpClient::undelivered() const
{
    return m_ready.size() - m_readyHead + (m_reader ? m_reader->queuedCount() : 0);
}

SnmpClient::Counters SnmpClient::counters() const
{
    Counters c = m_counters;
    if (m_reader) {
        c.malformedAnswers += m_reader->malformedAnswers();
        c.malformedTraps += m_reader->malformedTraps();
        c.droppedTraps += m_reader->droppedTraps();
        c.unreadTraps += m_reader->unreadTraps();
    }
    return c;
}

int SnmpClient::takeRequestId()
{
    // 1, 2, ... 2147483647, -2147483648, ... -1, 1, ...: 0 is never handed out, and
    // an id whose answer is still awaited is skipped.
    for (int guard = 0; guard <= m_pending.size(); ++guard) {
        const int id = nextRequestId;
        quint32 next = quint32(nextRequestId) + 1u;
        if (next == 0)
            next = 1;
        nextRequestId = int(next);
        if (!m_pending.contains(id))
            return id;
    }
    return nextRequestId; // unreachable: more ids than pending entries were tried
}

void SnmpClient::waitForGap(const SnmpPeer &to)
{
    if (!m_lastSetClock.isValid() || m_lastSetTo != to)
        return;
    const qint64 left = m_lastSetGapMs - m_lastSetClock.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    m_lastSetClock.invalidate();
}

void SnmpClient::setSetGaps(int intMs, int stringMs)
{
    m_setIntGapMs = qMax(0, intMs);
    m_setStringGapMs = qMax(0, stringMs);
}

void SnmpClient::noteSetSent(const SnmpPeer &to, int gapMs)
{
    m_lastSetTo = to;
    m_lastSetGapMs = gapMs;
    m_lastSetClock.start();
}

bool SnmpClient::writeMessage(const QByteArray &message, const SnmpPeer &to)
{
    if (m_requestFd < 0 || message.isEmpty() || to.isNull())
        return false;
    sockaddr_storage where;
    socklen_t length = 0;
    if (!socketAddress(to, &where, &length))
        return false;
    waitForGap(to);
    const ssize_t sent = ::sendto(m_requestFd, message.constData(), size_t(message.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&where), length);
    return sent == message.size();
}

int SnmpClient::sendSnmpRequest(SnmpResponder *device, const SnmpOid *oid)
{
    const int id = takeRequestId();
    const SnmpPeer to = device ? SnmpPeer::fromAddress(device->deviceAddress(), m_agentPort) : SnmpPeer();
    m_pending.insert(id, Pending{device, to, m_readCommunity});
    if (!oid || !oid->isValid()) {
        qCritical() << "sendSnmpRequest" << " Not send packet req_id = " << id << "invalid identifier";
        return id;
    }
    if (!writeMessage(getRequest(id, *oid), to)) {
        qCritical() << "sendSnmpRequest" << " Not send packet req_id = " << id << "socket error: "
                    << (m_requestFd >= 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("not bound"));
    }
    return id;
}

const QByteArray &SnmpClient::getRequest(int requestId, const SnmpOid &oid)
{
    // The polling plans name about two thousand identifiers; beyond the bound the
    // cache starts afresh.
    constexpr int MaxTemplates = 8192;
    const size_t key = qHashBits(oid.data(), size_t(oid.length()));
    auto it = m_getTemplates.find(key);
    if (it != m_getTemplates.end() && it->oid == oid && !it->message.isEmpty()) {
        SnmpMessage::putRequestId(it->message.data() + it->idOffset, requestId);
        return it->message;
    }
    if (m_getTemplates.size() >= MaxTemplates)
        m_getTemplates.clear();
    GetTemplate made;
    made.oid = oid;
    made.message = SnmpMessage::buildGetRequest(m_readCommunity, requestId, oid, &made.idOffset);
    it = m_getTemplates.insert(key, made);
    return it->message;
}

SnmpPeer SnmpClient::setTarget(SnmpResponder *device, const SnmpOid *oid, const char *caller)
{
    const SnmpPeer to = device ? SnmpPeer::fromAddress(device->deviceAddress(), m_agentPort) : SnmpPeer();
    if (to.isNull() || !oid || !oid->isValid()) {
        qDebug() << caller << "no address or identifier, not sent";
        return SnmpPeer();
    }
    return to;
}

int SnmpClient::sendSnmpSetInt(SnmpResponder *device, SnmpOid *oid, int value, bool awaitAnswer)
{
    const SnmpPeer to = setTarget(device, oid, "sendSnmpSetInt");
    if (to.isNull())
        return 0;
    const int id = takeRequestId();
    if (awaitAnswer)
        m_pending.insert(id, Pending{device, to, m_writeCommunity, true});
    if (writeMessage(SnmpMessage::buildSetInt(m_writeCommunity, id, *oid, value), to))
        noteSetSent(to, m_setIntGapMs);
    return id;
}

int SnmpClient::sendSnmpSetString(SnmpResponder *device, SnmpOid *oid, const QByteArray &value, int length,
                                  bool awaitAnswer)
{
    const SnmpPeer to = setTarget(device, oid, "sendSnmpSetString");
    if (to.isNull())
        return 0;
    if (length < 0 || length > value.size()) {
        qCritical() << "sendSnmpSetString" << "length" << length << "outside the value of" << value.size()
                    << "bytes, not sent";
        return 0;
    }
    const int id = takeRequestId();
    const QByteArray message = SnmpMessage::buildSetString(m_writeCommunity, id, *oid, value.left(length));
    if (message.isEmpty()) {
        qCritical() << "sendSnmpSetString" << "value of" << length << "bytes does not fit a message, not sent";
        return 0;
    }
    if (awaitAnswer)
        m_pending.insert(id, Pending{device, to, m_writeCommunity, true});
    if (writeMessage(message, to))
        noteSetSent(to, m_setStringGapMs);
    return id;
}

void SnmpClient::notRespond(int requestId)
{
    if (!m_pending.remove(requestId))
        qDebug() << "notRespond" << "not packet with req_id = " << requestId;
}

void SnmpClient::forgetResponder(SnmpResponder *device)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->device == device)
            it = m_pending.erase(it);
        else
            ++it;
    }
}

void SnmpClient::postDelivery()
{
    // Called on the reader thread once per batch that finds the queue empty, and
    // on this thread to continue a long batch. One call waits at a time: each
    // waiting call is a turn of its own in the same pass of the event loop, so
    // a second one (the answer socket read meanwhile, the reader woken) would
    // double the pass, and every read during a burst would add one more, the
    // window's own events waiting behind all of them.
    if (m_deliveryPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &SnmpClient::deliverPosted, Qt::QueuedConnection);
}

void SnmpClient::readAnswers()
{
    // What the socket holds now is taken in order behind the answers that wait
    // already and delivered at once, ahead of any traps waiting; a receiver that
    // runs an event loop may come back here in a nested turn, and the order
    // still holds. While many answers wait undelivered (a flood of datagrams on
    // the request port), the socket is left alone until they are down.
    if (m_requestFd < 0 || !m_answerBuffers)
        return;
    if (answersQueued() >= SnmpReader::MaxQueued) {
        if (m_answerNotifier)
            m_answerNotifier->setEnabled(false);
        postDelivery();
        return;
    }
    if (receiveAnswers() > 0)
        deliver();
}

int SnmpClient::receiveAnswers()
{
    if (m_requestFd < 0 || !m_answerBuffers)
        return 0;
    if (m_answersHead >= m_answers.size()) { // all delivered: the list starts again
        m_answers.clear();
        m_answersHead = 0;
    }
    int total = 0;
    while (total < AnswersPerTurn && answersQueued() < SnmpReader::MaxQueued) {
        const int got = m_answerBuffers->receive(m_requestFd, AnswerSlots);
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i) {
            SnmpReceived item;
            const int rc = SnmpReader::decodeAnswer(m_answerBuffers->data(i), m_answerBuffers->size(i),
                                                    m_answerBuffers->from(i), &item);
            if (rc != SnmpMessage::Ok) {
                if (m_reader)
                    m_reader->malformed(false, rc);
                else
                    ++m_counters.malformedAnswers;
                continue;
            }
            m_answers.append(std::move(item));
        }
        total += got;
        if (got < AnswerSlots)
            break;
    }
    return total;
}

bool SnmpClient::takeAnswer(int requestId)
{
    if (requestId == 0 || !m_pending.contains(requestId))
        return false;
    receiveAnswers();
    for (qsizetype i = m_answersHead; i < m_answers.size();) {
        if (m_answers.at(i).answer.requestId != requestId) {
            ++i;
            continue;
        }
        // Out of the list before it is handled: the handler may send the next
        // request, and a turn nested in it must not deliver this one again. One
        // to drop (another sender) leaves the search going: the device's own
        // may follow.
        SnmpReceived item = m_answers.takeAt(i);
        if (dispatchAnswer(item)) {
            if (answersQueued() > 0)
                postDelivery(); // the others read along, in their turn
            return true;
        }
    }
    if (answersQueued() > 0)
        postDelivery();
    return false;
}

bool SnmpClient::answersWaiting()
{
    receiveAnswers();
    if (answersQueued() == 0)
        return false;
    postDelivery(); // what was read here is delivered in the next turn
    for (qsizetype i = m_answersHead; i < m_answers.size(); ++i) {
        if (m_pending.contains(m_answers.at(i).answer.requestId))
            return true;
    }
    return false;
}

void SnmpClient::deliverPosted()
{
    // Cleared before the reader's queue is looked at: what the reader queues from
    // here on posts a call of its own.
    m_deliveryPosted.store(false);
    deliver();
}

void SnmpClient::holdDeliveries(bool held)
{
    const bool was = m_deliveriesHeld;
    m_deliveriesHeld = held;
    if (was && !held)
        postDelivery(); // the reader wakes this thread only when its queue was empty
}

void SnmpClient::deliver()
{
    if (m_deliveriesHeld)
        return;
    // More is taken from the reader only once everything taken before has been
    // delivered: the reader's queue then takes the place of the empty list at
    // no cost, where appending it behind what still waits moved every item (a
    // storm's queue of many thousands, in each turn, with the reader's lock
    // held), and the reader's bound holds when this thread falls behind. A turn
    // nested in a receiver's event loop (the pauses between SETs) takes too:
    // the reader wakes this thread only when its queue was empty, so what it
    // queued meanwhile would otherwise wait for good.
    if (m_readyHead >= m_ready.size()) {
        m_ready.clear();
        m_readyHead = 0;
    }
    if (m_answersHead >= m_answers.size()) {
        m_answers.clear();
        m_answersHead = 0;
    }
    const qsizetype waiting = m_ready.size() - m_readyHead;
    if (m_reader && waiting == 0) {
        if (m_reader->takeAll(&m_ready)) {
            m_sinceTrim += quint64(m_ready.size() - m_readyHead - waiting);
            m_lastDelivery.start();
        }
    }
    resumeAnswers();
    if (m_readyHead >= m_ready.size() && answersQueued() == 0) {
        if (m_sinceTrim >= TrimAfterDatagrams) {
            m_sinceTrim = 0;
            QTimer::singleShot(TrimDelayMs, this, &SnmpClient::trimWhenQuiet);
        }
        return;
    }
    QElapsedTimer turn;
    turn.start();
    emit deliveryBegins();
    int n = 0;
    // Taken one at a time from the front: a receiver that runs an event loop may
    // deliver the next ones in a nested turn, and the order stays as it arrived.
    // The answers first: each is a device's cue for its next request, and its
    // time-out runs while it waits.
    while (m_answersHead < m_answers.size()) {
        if ((++n & 7) == 0 && turn.elapsed() >= DeliveryTurnMs)
            break;
        SnmpReceived item = std::move(m_answers[m_answersHead++]);
        dispatchAnswer(item);
    }
    while (m_answersHead >= m_answers.size() && m_readyHead < m_ready.size()) {
        if ((++n & 7) == 0 && turn.elapsed() >= DeliveryTurnMs)
            break;
        SnmpReceived item = std::move(m_ready[m_readyHead++]);
        if (item.kind == SnmpReceived::Trap) {
            ++m_counters.traps;
            emit trap(item.trap);
        } else {
            dispatchAnswer(item);
        }
    }
    emit deliveryEnds();
    // A turn that took the backlog down (all of it, when the receivers were
    // quick) lets the answers in again: no later turn may come to do it.
    resumeAnswers();
    if (m_readyHead < m_ready.size() || answersQueued() > 0 || (m_reader && m_reader->hasQueued()))
        postDelivery(); // the rest in the next turn, after the window's own events
}

void SnmpClient::resumeAnswers()
{
    // The answer socket, left alone by readAnswers while much waited undelivered,
    // is read again once half of that bound is left.
    if (m_answerNotifier && !m_answerNotifier->isEnabled() && answersQueued() < SnmpReader::MaxQueued / 2)
        m_answerNotifier->setEnabled(true);
}

void SnmpClient::trimWhenQuiet()
{
    // Only while nothing arrives: handing memory back takes a moment, which a
    // storm in progress must not wait for.
    if (m_lastDelivery.isValid() && m_lastDelivery.elapsed() < TrimDelayMs / 2) {
        m_sinceTrim = qMax(m_sinceTrim, TrimAfterDatagrams); // once the next storm is over
        return;
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool SnmpClient::dispatchAnswer(SnmpReceived &item)
{
    SnmpMessage::Response &answer = item.answer;
    const auto it = m_pending.constFind(answer.requestId);
    if (it == m_pending.constEnd()) {
        ++m_counters.unexpectedAnswers; // a SET's answer, a late or a repeated one
        return false;
    }
    if (item.sender != it->to) {
        ++m_counters.unexpectedAnswers;
        qDebug() << "parseSnmpData" << "answer from another address or port, req_id = " << answer.requestId;
        return false;
    }
    // Whoever can send from the device's address may still not know its community:
    // such an answer is dropped as one with a wrong id is (the community stays out
    // of the log).
    if (item.community != it->community) {
        ++m_counters.unexpectedAnswers;
        qDebug() << "parseSnmpData" << "answer with another community, req_id = " << answer.requestId;
        return false;
    }
    SnmpResponder *device = it->device;
    const int id = answer.requestId;
    const bool set = it->set;
    m_pending.remove(id);
    ++m_counters.answers;
    if (!device)
        return false;
    if (set) {
        // The value echoed is the one sent; what counts is whether it was taken.
        device->processSnmpSetAnswer(id, answer.errorStatus);
        return true;
    }
    switch (answer.kind) {
    case SnmpMessage::Response::Number:
    case SnmpMessage::Response::Unsigned:
        if (device->deviceLost())
            qDebug() << " Package arrived for a device not connected req_id = " << id;
        if (answer.kind == SnmpMessage::Response::Number)
            device->processSnmpRequest(id, answer.number, answer.index);
        else
            device->processSnmpRequestUnsigned(id, answer.unsignedNumber, answer.index);
        break;
    case SnmpMessage::Response::Text:
        device->processSnmpRequestString(id, answer.text, answer.index);
        break;
    case SnmpMessage::Response::NoValue:
        if (device->processSnmpNoValue(id, answer.index) == 1) {
            qDebug() << "parseSnmpData" << "IP sender: " << item.sender.address().toString();
            // From the PDU on: the community stays out of the log.
            QString dump;
            for (char c : std::as_const(item.dump))
                dump += QString::number(quint8(c), 16) + QLatin1Char(' ');
            qDebug().noquote() << "parseSnmpData" << "request: " << dump;
        }
        break;
    }
    return true;
}
