#pragma once

#include "xel/xellinkframe.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// One XEL-08 connected over its TCP link. The link reads the device's frames from
// the byte stream and writes the station's frames. It lives until its connection
// ends: it then emits closed() once and deletes itself later, so holders keep it
// in a QPointer or drop it on closed().
class XelLink : public QObject
{
    Q_OBJECT
public:
    // Takes over the connected socket.
    explicit XelLink(QTcpSocket *socket, QObject *parent = nullptr);
    ~XelLink() override;

    quint64 identity() const { return m_identity; }
    bool isIdentified() const { return m_identified; }
    QString name() const { return m_name; }
    QString peerText() const { return m_peer; } // "address:port" of the device
    QString peerAddress() const { return m_peerAddress; } // its address alone
    bool isOpen() const;
    // The connection itself, for writes of whoever holds the link.
    QTcpSocket *socket() const { return m_socket; }
    // The station's bytes on this link: given to the connection so far (its
    // stream's length), and of those the ones that left the station (the
    // system took them). What was left over when the connection ended was
    // never sent.
    qint64 queuedBytes() const { return m_queued; }
    qint64 handedOverBytes() const;
    // Status requests written on this link that no status frame has answered
    // yet (whoever wrote them). An answer may come after its request's time is
    // up; one a device dropped stays owed.
    int unansweredStatusRequests() const { return m_unanswered; }

    // A frame left incomplete this long after its last byte is dropped.
    void setPartialFrameTimeout(int ms) { m_partialTimer.setInterval(ms); }
    const XelFrameReader &reader() const { return m_reader; }
    // Forgets the start of a frame still incomplete (before a new request).
    void dropPartialFrame();

    void sendGetInfo();
    void sendGetData();
    // The sixteen SetParam frames, each written on its own, then Commit.
    void writeSettings(const XelLinkSettings &settings);
    void resetStatistics();
    // FE 20 18 with the disconnect time, then FE 32.
    void disconnectLoopPower(int seconds);
    // Ends the connection; closed() follows.
    void close();

signals:
    // Any frame that begins with 0xFE: the device is alive and answered.
    void answered(XelLink *link);
    void identityReceived(XelLink *link, quint64 identity, const QString &name);
    void statusReceived(XelLink *link, const XelStatusFrame &status);
    // The connection ended (closed by either side or failed).
    void closed(XelLink *link);

private:
    void readAvailable();
    void connectionEnded();
    void write(const QByteArray &frame);
    // Notes what the system has taken so far, while the connection still
    // holds what it has not (it drops that when it ends).
    void noteHandedOver();

    QTcpSocket *m_socket;
    XelFrameReader m_reader;
    QList<XelLinkFrame> m_frames;
    QTimer m_partialTimer;
    QString m_peer;
    QString m_peerAddress;
    QString m_name;
    quint64 m_identity = 0;
    bool m_identified = false;
    bool m_ended = false;
    qint64 m_queued = 0;
    qint64 m_handedOver = 0;
    bool m_countingHandedOver = true; // until the connection drops what it held
    int m_unanswered = 0;
};
