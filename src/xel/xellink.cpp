/*
 * Wraps one TCP connection to a controller. The link owns the socket, decodes the incoming bytes
 * into frames and turns each frame into the answered signal, followed by identityReceived or
 * statusReceived. Outgoing requests go through write, which counts the queued bytes so
 * handedOverBytes can tell how much the socket has passed on, while sendGetData counts status
 * requests that are still unanswered. The end of the connection, whether reported by the socket or
 * caused by close, runs connectionEnded once: it emits closed and schedules the link's own
 * deletion.
 */
#include "xel/xellink.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

#include <limits>

XelLink::XelLink(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    QHostAddress peer = m_socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    if (isV4)
        peer = QHostAddress(v4);
    m_peerAddress = peer.toString();
    m_peer = m_peerAddress + QLatin1Char(':') + QString::number(m_socket->peerPort());

    // If a frame stays incomplete for 5 s after the last bytes arrived, its bytes are discarded so
    // that the next frame starts clean.
    m_partialTimer.setSingleShot(true);
    m_partialTimer.setInterval(5000);
    connect(&m_partialTimer, &QTimer::timeout, this, [this] {
        const int n = m_reader.dropPartial();
        if (n > 0)
            qDebug() << "XelLink" << "incomplete frame dropped:" << n << "bytes from" << m_peer;
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &XelLink::readAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &XelLink::noteHandedOver);
    connect(m_socket, &QTcpSocket::disconnected, this, &XelLink::connectionEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &XelLink::connectionEnded);
    // Bytes that came while the connection waited for its turn signal nothing more.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &XelLink::readAvailable, Qt::QueuedConnection);
}

XelLink::~XelLink()
{
    // The socket is a child; make sure the device sees the connection end.
    m_socket->disconnect(this);
    m_socket->abort();
}

bool XelLink::isOpen() const
{
    return !m_ended && m_socket->state() == QAbstractSocket::ConnectedState;
}

void XelLink::readAvailable()
{
    char chunk[4096];
    // Bounded: at most 64 kB per signal; the rest comes with the next readyRead.
    for (int round = 0; round < 16 && !m_ended; ++round) {
        const qint64 n = m_socket->read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        m_reader.feed(chunk, int(n), m_frames);
        // The copy matters because a handler may write or close, and each frame checks m_ended
        // before its signals are emitted.
        const QList<XelLinkFrame> frames = m_frames; // handlers may write or close
        for (const XelLinkFrame &f : frames) {
            if (m_ended)
                return;
            emit answered(this);
            if (f.kind == XelLinkFrame::Identity) {
                m_identity = f.identity;
                m_name = f.name;
                m_identified = true;
                emit identityReceived(this, f.identity, f.name);
            } else if (f.kind == XelLinkFrame::Status) {
                // Floors at zero, so an unrequested status frame cannot make the count negative.
                m_unanswered = qMax(0, m_unanswered - 1);
                emit statusReceived(this, f.status);
            }
        }
    }
    if (m_ended)
        return;
    // Restarted on every read that leaves a partial frame, so the 5 s count from the latest bytes.
    if (m_reader.pendingBytes() > 0)
        m_partialTimer.start();
    else
        m_partialTimer.stop();
    // Bytes beyond the bound are read in a later event-loop pass instead of waiting for another
    // readyRead.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &XelLink::readAvailable, Qt::QueuedConnection);
}

qint64 XelLink::handedOverBytes() const
{
    if (!m_countingHandedOver)
        return m_handedOver;
    // Bytes accepted by write minus those the socket still buffers. qMax keeps the value from
    // going down, and once counting stops the last noted value is frozen.
    return qMax(m_handedOver, m_queued - m_socket->bytesToWrite());
}

void XelLink::noteHandedOver()
{
    if (m_countingHandedOver)
        m_handedOver = qMax(m_handedOver, m_queued - m_socket->bytesToWrite());
}

void XelLink::connectionEnded()
{
    // Both disconnected and errorOccurred can arrive for one connection; only the first does
    // anything.
    if (m_ended)
        return;
    // The connection tells its end before it drops what it still held.
    noteHandedOver();
    m_countingHandedOver = false;
    m_ended = true;
    m_partialTimer.stop();
    m_socket->disconnect(this);
    emit closed(this);
    // Deferred deletion lets receivers of closed still use the pointer while they handle it.
    deleteLater();
}

void XelLink::write(const QByteArray &frame)
{
    if (m_ended)
        return;
    const qint64 n = m_socket->write(frame);
    // A failed write (-1) adds nothing to the queued count.
    if (n > 0)
        m_queued += n;
}

void XelLink::dropPartialFrame()
{
    m_partialTimer.stop();
    const int n = m_reader.dropPartial();
    if (n > 0)
        qDebug() << "XelLink" << "incomplete frame dropped:" << n << "bytes from" << m_peer;
}

void XelLink::sendGetInfo()
{
    write(XelFrameWriter::getInfo());
    m_socket->flush();
}

void XelLink::sendGetData()
{
    // Saturating count; a request sent after the end is not counted.
    if (!m_ended && m_unanswered < std::numeric_limits<int>::max())
        ++m_unanswered;
    write(XelFrameWriter::getData());
    m_socket->flush();
}

void XelLink::writeSettings(const XelLinkSettings &settings)
{
    const QList<QByteArray> frames = settings.frames();
    for (const QByteArray &f : frames)
        write(f);
    m_socket->flush();
}

void XelLink::resetStatistics()
{
    write(XelFrameWriter::resetStatistics());
    m_socket->flush();
}

void XelLink::disconnectLoopPower(int seconds)
{
    // The seconds are cut to one byte: 300 is sent as 44.
    write(XelFrameWriter::setParam(XelLinkParam::LoopPowerOffTime, quint8(seconds)));
    write(XelFrameWriter::disconnectLoopPower());
    m_socket->flush();
}

void XelLink::close()
{
    if (m_ended)
        return;
    noteHandedOver(); // the abort drops what was not sent
    m_countingHandedOver = false;
    m_socket->abort();
    // abort can itself emit disconnected, which runs connectionEnded; the call here makes sure
    // closed follows either way, and m_ended keeps it to once.
    connectionEnded();
}
