#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include "snmp/diagnosticthrottle.h"
#include "snmp/snmpoid.h"
#include "snmp/trapdesc.h"

class QUdpSocket;
class SnmpResponder;

// The station's one SNMP endpoint: v2c GetRequests and SetRequests from one local
// UDP port (7754) to port 161 of the devices, answers back on the same port, and
// SNMPv1 traps on another local port (162). Nothing is bound at construction: the
// owner calls bindSockets() first and reports a failure itself.
class SnmpClient : public QObject
{
    Q_OBJECT
public:
    enum BindResult { Bound, RequestPortFailed, TrapPortFailed };

    // Datagrams that were dropped, by reason; for diagnostics and tests.
    struct Counters
    {
        quint64 answers = 0;            // answers handed to a device form
        quint64 malformedAnswers = 0;   // not a well-formed GetResponse
        quint64 unexpectedAnswers = 0;  // id not pending, or from another address or port
        quint64 traps = 0;              // traps emitted
        quint64 malformedTraps = 0;     // not a well-formed SNMPv1 Trap-PDU
    };

    explicit SnmpClient(QObject *parent = nullptr);
    ~SnmpClient() override;

    // Binds the request socket and then the trap socket on `address`. A failure of
    // the first leaves the trap socket unbound. Remembers the ports for reinitialSocets.
    BindResult bindSockets(quint16 requestPort = 7754, quint16 trapPort = 162,
                           const QHostAddress &address = QHostAddress::Any);
    // Closes both sockets and binds them again on the same ports (the connection
    // watchdog). The old socket objects are deleted only once control is back in
    // the event loop, so a reader that is still running keeps a valid socket.
    BindResult reinitialSocets();
    // From now on each readyRead() of the trap socket reads one datagram (quit).
    void stopTraps();

    // The devices' agent port (161); tests use a free port.
    void setAgentPort(quint16 port) { m_agentPort = port; }
    quint16 agentPort() const { return m_agentPort; }
    // The read (GET) and write (SET) communities. Never logged. Refused (false,
    // the previous ones kept) when empty or longer than 255 bytes.
    bool setCommunities(const QString &readCommunity, const QString &writeCommunity);

    // Sends a GetRequest for `oid` to the device and registers the id for its answer.
    // Returns the id (never 0). Does not take `oid`.
    int sendSnmpRequest(SnmpResponder *device, SnmpOid *oid);
    // SetRequests; their ids are not registered, answers are dropped. Returns the id,
    // or 0 when the value cannot be sent (the device has no address, or the message
    // would not fit). Consecutive SETs to one device are paced: anything sent to it
    // within 40 ms after an INTEGER SET (10 ms after an OCTET STRING SET) waits out
    // the rest of that gap first, in a plain sleep with no event processing.
    int sendSnmpSetInt(SnmpResponder *device, SnmpOid *oid, int value);
    int sendSnmpSetString(SnmpResponder *device, SnmpOid *oid, const QByteArray &value, int length);
    // Forgets a request whose answer did not come.
    void notRespond(int requestId);
    // Forgets every request of a device form that is going away.
    void forgetResponder(SnmpResponder *device);

    // The id the next request takes (0 is taken as 1); tests use it to reach the wrap.
    void setNextRequestId(int id) { nextRequestId = id == 0 ? 1 : id; }
    bool isPending(int requestId) const { return m_pending.contains(requestId); }
    int pendingCount() const { return int(m_pending.size()); }
    Counters counters() const { return m_counters; }
    quint16 requestPort() const;
    quint16 trapPort() const;

    // Pacing after SETs, in milliseconds (INTEGER, OCTET STRING).
    static constexpr int SetIntGapMs = 40;
    static constexpr int SetStringGapMs = 10;

signals:
    void trap(TrapDesc desc);

public slots:
    void readPendingDatagrams();
    void readPendingDatagramsServer();

private:
    struct Pending
    {
        SnmpResponder *device = nullptr;
        QHostAddress address;
        quint16 port = 0;
    };

    int takeRequestId();
    void parseSnmpData(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);
    void parseSnmpTrap(const QByteArray &datagram, const QHostAddress &sender);
    bool writeMessage(const QByteArray &message, const QHostAddress &to);
    // The SET's destination; null (with a diagnostic) when it cannot be sent.
    QHostAddress setTarget(SnmpResponder *device, const SnmpOid *oid, const char *caller);
    void waitForGap(const QHostAddress &to);
    void noteSetSent(const QHostAddress &to, int gapMs);
    void releaseSockets();
    // The critical diagnostic of a malformed datagram, at most one line a second.
    void reportMalformed(const char *operation, const char *what, int code);
    void reportHeldBack();

    QUdpSocket *requestSocket = nullptr;
    QUdpSocket *trapSocket = nullptr;
    QHash<int, Pending> m_pending;
    QByteArray m_readBuffer; // one received datagram; parsed in place

    int nextRequestId = 1;
    bool stopTrapsFlag = false;
    QByteArray m_readCommunity;
    QByteArray m_writeCommunity;
    quint16 m_agentPort = 161;
    quint16 m_requestPort = 7754;
    quint16 m_trapPort = 162;
    QHostAddress m_bindAddress = QHostAddress(QHostAddress::Any);
    Counters m_counters;
    QHostAddress m_lastSetTo;
    QElapsedTimer m_lastSetClock;
    int m_lastSetGapMs = 0;
    DiagnosticThrottle m_malformedLog;
    QElapsedTimer m_clock;
    bool m_heldBackTimerArmed = false;
};
