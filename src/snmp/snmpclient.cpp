#include "snmp/snmpclient.h"

#include <QDebug>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

#include "snmp/snmpmessage.h"
#include "snmp/snmpresponder.h"

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {

// Datagrams read per readyRead() before control goes back to the event loop, so
// that a flood cannot starve the window; the socket reports the rest again.
constexpr int MaxDatagramsPerRead = 1024;
// Kernel receive buffer of the trap socket: a burst of traps waits there while the
// window is busy.
constexpr int TrapReceiveBuffer = 8 * 1024 * 1024;

QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

void enlargeReceiveBuffer(QUdpSocket *socket, int bytes)
{
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
#ifdef Q_OS_LINUX
    // The plain option is capped by net.core.rmem_max; a privileged process may
    // go beyond it.
    if (socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt() < bytes) {
        const int value = bytes;
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value);
    }
#endif
}

} // namespace

SnmpClient::SnmpClient(QObject *parent)
    : QObject(parent),
      m_readBuffer(SnmpMessage::MaxMessageSize + 1, Qt::Uninitialized),
      m_readCommunity(QByteArrayLiteral("public")),
      m_writeCommunity(QByteArrayLiteral("private"))
{
    m_clock.start();
}

SnmpClient::~SnmpClient()
{
    m_pending.clear();
}

SnmpClient::BindResult SnmpClient::bindSockets(quint16 requestPort, quint16 trapPort,
                                               const QHostAddress &address)
{
    m_requestPort = requestPort;
    m_trapPort = trapPort;
    m_bindAddress = address;
    releaseSockets();

    requestSocket = new QUdpSocket(this);
    if (!requestSocket->bind(address, requestPort, QAbstractSocket::DontShareAddress)) {
        qCritical() << "initSockets" << "bind request port" << requestPort << requestSocket->errorString();
        delete requestSocket;
        requestSocket = nullptr;
        return RequestPortFailed;
    }
    connect(requestSocket, &QUdpSocket::readyRead, this, &SnmpClient::readPendingDatagrams);
    m_requestPort = requestSocket->localPort(); // the port taken, also when 0 asked for any

    trapSocket = new QUdpSocket(this);
    if (!trapSocket->bind(address, trapPort, QAbstractSocket::DontShareAddress)) {
        qCritical() << "initSockets" << "bind trap port" << trapPort << trapSocket->errorString();
        delete trapSocket;
        trapSocket = nullptr;
        return TrapPortFailed;
    }
    m_trapPort = trapSocket->localPort();
    enlargeReceiveBuffer(trapSocket, TrapReceiveBuffer);
    connect(trapSocket, &QUdpSocket::readyRead, this, &SnmpClient::readPendingDatagramsServer);
    stopTrapsFlag = false;
    // Ids start again at 1 with new sockets; takeRequestId still skips the ids
    // whose answers are awaited, so no form's request is taken over by another.
    nextRequestId = 1;
    return Bound;
}

void SnmpClient::releaseSockets()
{
    // Closing frees the ports at once; the objects go later, since a reader further
    // up the stack may still hold them.
    for (QUdpSocket **socket : {&requestSocket, &trapSocket}) {
        if (!*socket)
            continue;
        disconnect(*socket, nullptr, this, nullptr);
        (*socket)->close();
        (*socket)->deleteLater();
        *socket = nullptr;
    }
}

SnmpClient::BindResult SnmpClient::reinitialSocets()
{
    const BindResult result = bindSockets(m_requestPort, m_trapPort, m_bindAddress);
    qDebug() << "reinitialSocets";
    return result;
}

void SnmpClient::stopTraps()
{
    stopTrapsFlag = true;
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
    return true;
}

quint16 SnmpClient::requestPort() const
{
    return requestSocket ? requestSocket->localPort() : 0;
}

quint16 SnmpClient::trapPort() const
{
    return trapSocket ? trapSocket->localPort() : 0;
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

void SnmpClient::waitForGap(const QHostAddress &to)
{
    if (!m_lastSetClock.isValid() || m_lastSetTo != to)
        return;
    const qint64 left = m_lastSetGapMs - m_lastSetClock.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    m_lastSetClock.invalidate();
}

void SnmpClient::noteSetSent(const QHostAddress &to, int gapMs)
{
    m_lastSetTo = to;
    m_lastSetGapMs = gapMs;
    m_lastSetClock.start();
}

bool SnmpClient::writeMessage(const QByteArray &message, const QHostAddress &to)
{
    if (!requestSocket || message.isEmpty() || to.isNull())
        return false;
    waitForGap(to);
    return requestSocket->writeDatagram(message, to, m_agentPort) == message.size();
}

int SnmpClient::sendSnmpRequest(SnmpResponder *device, SnmpOid *oid)
{
    const int id = takeRequestId();
    const QHostAddress to = device ? plainAddress(device->deviceAddress()) : QHostAddress();
    m_pending.insert(id, Pending{device, to, m_agentPort});
    if (!oid || !oid->isValid()) {
        qCritical() << "sendSnmpRequest" << " Not send packet req_id = " << id << "invalid identifier";
        return id;
    }
    const QByteArray message = SnmpMessage::buildGetRequest(m_readCommunity, id, *oid);
    if (!writeMessage(message, to)) {
        qCritical() << "sendSnmpRequest" << " Not send packet req_id = " << id << "socket error: "
                    << (requestSocket ? requestSocket->errorString() : QStringLiteral("not bound"));
    }
    return id;
}

QHostAddress SnmpClient::setTarget(SnmpResponder *device, const SnmpOid *oid, const char *caller)
{
    const QHostAddress to = device ? plainAddress(device->deviceAddress()) : QHostAddress();
    if (to.isNull() || !oid || !oid->isValid()) {
        qDebug() << caller << "no address or identifier, not sent";
        return QHostAddress();
    }
    return to;
}

int SnmpClient::sendSnmpSetInt(SnmpResponder *device, SnmpOid *oid, int value)
{
    const QHostAddress to = setTarget(device, oid, "sendSnmpSetInt");
    if (to.isNull())
        return 0;
    const int id = takeRequestId();
    if (writeMessage(SnmpMessage::buildSetInt(m_writeCommunity, id, *oid, value), to))
        noteSetSent(to, SetIntGapMs);
    return id;
}

int SnmpClient::sendSnmpSetString(SnmpResponder *device, SnmpOid *oid, const QByteArray &value, int length)
{
    const QHostAddress to = setTarget(device, oid, "sendSnmpSetString");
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
    if (writeMessage(message, to))
        noteSetSent(to, SetStringGapMs);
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

void SnmpClient::readPendingDatagrams()
{
    QUdpSocket *socket = requestSocket;
    QHostAddress sender;
    quint16 senderPort = 0;
    for (int n = 0; socket && socket == requestSocket && socket->hasPendingDatagrams(); ++n) {
        if (n == MaxDatagramsPerRead) {
            return;
        }
        const qint64 size = socket->readDatagram(m_readBuffer.data(), m_readBuffer.size(), &sender, &senderPort);
        if (size < 0)
            return;
        parseSnmpData(QByteArray::fromRawData(m_readBuffer.constData(), qsizetype(size)), sender, senderPort);
    }
}

void SnmpClient::readPendingDatagramsServer()
{
    QUdpSocket *socket = trapSocket;
    QHostAddress sender;
    for (int n = 0; socket && socket == trapSocket && socket->hasPendingDatagrams(); ++n) {
        if (n == MaxDatagramsPerRead) {
            return;
        }
        const qint64 size = socket->readDatagram(m_readBuffer.data(), m_readBuffer.size(), &sender);
        if (size < 0)
            return;
        parseSnmpTrap(QByteArray::fromRawData(m_readBuffer.constData(), qsizetype(size)), sender);
        if (stopTrapsFlag)
            return;
    }
}

void SnmpClient::parseSnmpData(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort)
{
    SnmpMessage::Response answer;
    const int rc = SnmpMessage::parseResponse(datagram, &answer);
    if (rc != SnmpMessage::Ok) {
        ++m_counters.malformedAnswers;
        reportMalformed("parseSnmpData", "snmp: recv error ret = ", rc);
        return;
    }
    const auto it = m_pending.constFind(answer.requestId);
    if (it == m_pending.constEnd()) {
        ++m_counters.unexpectedAnswers; // a SET's answer, a late or a repeated one
        return;
    }
    const QHostAddress from = plainAddress(sender);
    if (from != it->address || senderPort != it->port) {
        ++m_counters.unexpectedAnswers;
        qDebug() << "parseSnmpData" << "answer from another address or port, req_id = " << answer.requestId;
        return;
    }
    SnmpResponder *device = it->device;
    const int id = answer.requestId;
    m_pending.remove(id);
    ++m_counters.answers;
    if (!device)
        return;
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
        if (device->processSnmpRequest(id, -1, answer.index) == 1) {
            qDebug() << "parseSnmpData" << "IP sender: " << from.toString();
            // From the PDU on: the community stays out of the log.
            QString dump;
            for (int i = answer.pduOffset; i <= answer.valueTagOffset && i < datagram.size(); ++i)
                dump += QString::number(quint8(datagram.at(i)), 16) + QLatin1Char(' ');
            qDebug().noquote() << "parseSnmpData" << "request: " << dump;
        }
        break;
    }
}

void SnmpClient::parseSnmpTrap(const QByteArray &datagram, const QHostAddress &sender)
{
    TrapDesc desc;
    const int rc = SnmpMessage::parseTrap(datagram, &desc);
    if (rc != SnmpMessage::Ok) {
        ++m_counters.malformedTraps;
        reportMalformed("parseSnmpTrap", "ret = ", rc);
        return;
    }
    desc.source = plainAddress(sender);
    ++m_counters.traps;
    emit trap(desc);
}

void SnmpClient::reportMalformed(const char *operation, const char *what, int code)
{
    quint64 heldBack = 0;
    if (m_malformedLog.admit(m_clock.elapsed(), &heldBack)) {
        if (heldBack > 0)
            qCritical() << operation << what << code << "(" << heldBack << "malformed datagrams before it not logged)";
        else
            qCritical() << operation << what << code;
        return;
    }
    // The count of those held back is written once the second is over, also
    // when no further datagram comes.
    if (!m_heldBackTimerArmed) {
        m_heldBackTimerArmed = true;
        QTimer::singleShot(int(m_malformedLog.msUntilDue(m_clock.elapsed())) + 1, this, &SnmpClient::reportHeldBack);
    }
}

void SnmpClient::reportHeldBack()
{
    m_heldBackTimerArmed = false;
    const qint64 now = m_clock.elapsed();
    if (const quint64 due = m_malformedLog.takeDue(now)) {
        qCritical() << "SnmpClient" << due << "malformed datagrams not logged";
    } else if (m_malformedLog.heldBack() > 0) {
        m_heldBackTimerArmed = true;
        QTimer::singleShot(int(m_malformedLog.msUntilDue(now)) + 1, this, &SnmpClient::reportHeldBack);
    }
}
