/*
 * Plays the device side of a station's TCP link, which the peer dials itself. readStation collects
 * the station's bytes, cuts them into frames that start with 0xFE, records each as lowercase hex
 * and emits stationFrame, then replies according to m_mode. Replies go through answer, which
 * writes at once or, in Split mode, queues halves that the 30 ms timer feeds to sendRaw. In Merged
 * mode the identity waits in m_heldIdentity until the next 0x11 request so both leave in one
 * write.
 */
#include "xellinkpeer.h"

#include <QTimer>

#include <sys/socket.h>

XelLinkPeer::XelLinkPeer(quint64 identity, const QByteArray &name, QObject *parent)
    : QObject(parent)
    , m_identity(identity)
    , m_name(name)
{
    // Only the first loop is set here, unlike quietStatus; every other field keeps the frame's own
    // initial value.
    m_status.loopType[0] = 1;
    m_status.loopState[0] = 1;
    m_status.humidity = 45;
    m_status.temperature = 21;
    m_status.voltage = 126;
    m_status.voltLow = 105;
    m_status.voltHigh = 142;
    m_status.loopPowerOffTime = 5;
    // With no delay on small writes, each reply leaves promptly, so one write or two timed parts
    // reach the station as sent.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_outTimer.setInterval(30);
    // Sends one queued part per tick and stops the timer once the queue is empty, so a later
    // answer restarts it.
    connect(&m_outTimer, &QTimer::timeout, this, [this] {
        if (m_outQueue.isEmpty()) {
            m_outTimer.stop();
            return;
        }
        sendRaw(m_outQueue.takeFirst());
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &XelLinkPeer::readStation);
}

XelStatusFrame XelLinkPeer::quietStatus()
{
    XelStatusFrame s;
    for (int i = 0; i < 4; ++i) {
        s.loopType[i] = 1;
        s.loopState[i] = 1;
    }
    s.humidLow = 20;
    s.humidHigh = 80;
    s.humidity = 45;
    s.tempLow = -10;
    s.tempHigh = 40;
    s.temperature = 21;
    s.voltLow = 105;
    s.voltHigh = 142;
    s.voltage = 126;
    s.input220State[0] = 1;
    s.input220State[1] = 1;
    s.auxPowerMode = 0;
    s.loopPowerOffTime = 5;
    return s;
}

void XelLinkPeer::connectTo(quint16 port, const QHostAddress &local, const QHostAddress &station)
{
    m_in.clear();
    m_setParamsRead = 0;
    // Port 0 takes any free port, but the connection comes from the chosen loopback address, which
    // the station can tell apart.
    m_socket.bind(local, 0);
    m_socket.connectToHost(station, port);
}

bool XelLinkPeer::waitConnected(int ms)
{
    return m_socket.state() == QAbstractSocket::ConnectedState || m_socket.waitForConnected(ms);
}

bool XelLinkPeer::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void XelLinkPeer::close()
{
    m_socket.disconnectFromHost();
    // If pending data keeps the graceful close from finishing at once, abort ends it so the socket
    // is unconnected on return.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
}

void XelLinkPeer::reset()
{
    // Lingering for no time makes the close a reset.
    const qintptr fd = m_socket.socketDescriptor();
    if (fd >= 0) {
        const linger l{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    m_socket.abort();
}

void XelLinkPeer::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

int XelLinkPeer::count(const QByteArray &frameHex) const
{
    return int(m_frames.count(QString::fromLatin1(frameHex)));
}

void XelLinkPeer::readStation()
{
    m_in += m_socket.readAll();
    while (m_in.size() >= 2) {
        // Bytes before a 0xFE are dropped one at a time until the stream is back in step.
        if (quint8(m_in[0]) != 0xFE) {
            m_in.remove(0, 1);
            continue;
        }
        const quint8 cmd = quint8(m_in[1]);
        // A 0x20 frame is four bytes ("fe201805"), any other two ("fe11").
        const int len = cmd == 0x20 ? 4 : 2;
        // A partial frame stays in m_in until more bytes arrive.
        if (m_in.size() < len)
            return;
        const QByteArray frame = m_in.left(len);
        m_in.remove(0, len);
        m_frames << QString::fromLatin1(frame.toHex());
        emit stationFrame(frame);
        // With n = 2, the second 0x20 frame closes the link and nothing after it is answered; the
        // count restarts only through setCloseAfterSetParams or connectTo.
        if (cmd == 0x20 && m_closeAfterSetParams > 0 && ++m_setParamsRead == m_closeAfterSetParams) {
            // Gone in the middle of the save: what follows is never read.
            m_closeAfterSetParams = 0;
            m_in.clear();
            close();
            return;
        }
        // Silent still records and emits frames, it only never replies.
        if (m_mode == Silent)
            continue;
        if (cmd == 0x10) {
            const QByteArray id = XelFrameWriter::identity(m_identity, m_name);
            if (m_mode == Merged)
                m_heldIdentity = id;
            else
                answer(id, false);
        } else if (cmd == 0x11 && m_mode == ShortStatus) {
            // Sends half the encoded frame plus one byte, and this cut-short answer is not counted
            // in m_statusAnswers.
            sendRaw(m_status.encode().left(XelStatusFrame::Size / 2 + 1));
        } else if (cmd == 0x11 && m_mode != IdentityOnly) {
            ++m_statusAnswers;
            // The held identity is empty outside Merged, so only the status goes.
            answer(m_heldIdentity + m_status.encode(), true);
            m_heldIdentity.clear();
        }
    }
}

void XelLinkPeer::answer(const QByteArray &reply, bool)
{
    // Replies shorter than two bytes cannot be halved and go whole.
    if (m_mode != Split || reply.size() < 2) {
        sendRaw(reply);
        return;
    }
    // Each frame in two halves, every part 30 ms after the one before: the
    // station reads each frame in two parts.
    const int half = int(reply.size()) / 2;
    m_outQueue << reply.left(half) << reply.mid(half);
    if (!m_outTimer.isActive())
        m_outTimer.start();
}
