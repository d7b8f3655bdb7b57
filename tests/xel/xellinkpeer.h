#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include "xel/xellinkframe.h"

// A XEL-08 on its TCP link, for tests and benchmarks: it connects to the station,
// answers GetInfo with its identity and GetData with its status frame, and records
// every station frame it receives. It can be told to stay silent, to send its
// answers together (identity and status in one write) or split (each frame in two
// writes some milliseconds apart), to tell its identity and then leave status
// requests unanswered or answer them with frames cut short, and to close (also
// in the middle of a save, or with a reset).
class XelLinkPeer : public QObject
{
    Q_OBJECT
public:
    enum Mode { Answer, Silent, Merged, Split, IdentityOnly, ShortStatus };

    explicit XelLinkPeer(quint64 identity, const QByteArray &name = QByteArray("XEL"),
                         QObject *parent = nullptr);

    // Connects from `local` (any 127.x address, or ::1) to the station at `station`.
    void connectTo(quint16 port, const QHostAddress &local = QHostAddress(QHostAddress::LocalHost),
                   const QHostAddress &station = QHostAddress(QHostAddress::LocalHost));
    bool waitConnected(int ms = 5000);
    bool isConnected() const;
    void close();
    // Ends the connection at once with a reset, as a device that vanished and
    // came back does: the station's next write to it fails.
    void reset();
    // Ends the connection right after the `n`th SetParam frame of a save it
    // reads (once; 0: never), the rest of the save unread.
    void setCloseAfterSetParams(int n) { m_closeAfterSetParams = n; m_setParamsRead = 0; }

    void setMode(Mode mode) { m_mode = mode; }
    void setIdentity(quint64 identity) { m_identity = identity; }
    void setStatus(const XelStatusFrame &status) { m_status = status; }
    // The status of a quiet device: every loop normal, every value within its
    // thresholds, both 220 V inputs normal. The station raises no alarm on it.
    static XelStatusFrame quietStatus();
    void sendRaw(const QByteArray &bytes);

    // Every station frame received so far, as hex ("fe11", "fe201805" ...).
    QStringList frames() const { return m_frames; }
    int count(const QByteArray &frameHex) const;
    void clearFrames() { m_frames.clear(); }
    int statusAnswers() const { return m_statusAnswers; }

signals:
    void stationFrame(const QByteArray &frame);

private:
    void readStation();
    void answer(const QByteArray &reply, bool withStatusNext);

    QTcpSocket m_socket;
    QByteArray m_in;
    QStringList m_frames;
    quint64 m_identity;
    QByteArray m_name;
    XelStatusFrame m_status;
    Mode m_mode = Answer;
    QByteArray m_heldIdentity; // Merged: the identity waits for the status
    int m_statusAnswers = 0;
    QList<QByteArray> m_outQueue;
    QTimer m_outTimer;
    int m_closeAfterSetParams = 0;
    int m_setParamsRead = 0;
};
