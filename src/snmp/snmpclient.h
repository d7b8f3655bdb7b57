#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

#include "snmp/snmpdatagram.h"
#include "snmp/snmpoid.h"

class DatagramSlots;
class QSocketNotifier;
class SnmpReader;
class SnmpResponder;
class StormTally;

// The station's one SNMP endpoint: v2c GetRequests and SetRequests from one local
// UDP port (7754) to port 161 of the devices, answers back on the same port, and
// SNMPv1 traps on another local port (162). Nothing is bound at construction: the
// owner calls bindSockets() first and reports a failure itself.
//
// A reader thread of its own receives and decodes the traps and hands them to
// the thread of the client in batches, in the order they arrived; answers are
// read by the client's thread itself when its socket holds some (an answer is
// the next request's cue, and a hand-over between threads per answer would cost
// more than reading it). That thread routes what it has in one turn of its
// event loop (longer batches in turns of a few milliseconds each): answers to
// the device forms, traps through the signal `trap`. deliveryBegins and deliveryEnds frame every
// such turn, so that receivers can gather what the batch causes. Requests are
// sent from the calling thread.
//
// Answers go first in every turn, in the order they came, ahead of the traps
// still waiting: the two sockets keep no order between them, and a storm of
// traps (thousands waiting for the window thread) must not hold up the answers
// while their devices' time-outs run. A device whose wait runs out asks
// takeAnswer first: an answer that came but waits unread or undelivered (the
// window thread was busy) is handed over then, and the request is answered.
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
        quint64 unexpectedAnswers = 0;  // id not pending, from another address or port, or another community
        quint64 traps = 0;              // traps emitted
        quint64 malformedTraps = 0;     // not a well-formed SNMPv1 Trap-PDU
        quint64 droppedTraps = 0;       // dropped by the system: the trap socket's buffer was full
        quint64 unreadTraps = 0;        // left in the trap socket after the quit's last read
    };

    explicit SnmpClient(QObject *parent = nullptr);
    ~SnmpClient() override;

    // Binds the request socket and then the trap socket on `address`. A failure of
    // the first leaves the trap socket unbound. Remembers the ports for
    // reinitialSocets. Request ids start again at 1.
    BindResult bindSockets(quint16 requestPort = 7754, quint16 trapPort = 162,
                           const QHostAddress &address = QHostAddress::Any);
    // The connection watchdog's renewal: closes the request socket and binds it
    // again on the same port (request ids start again at 1); answers already
    // in it are read first and delivered. The trap socket stays as it is, its
    // reader going on: no trap that reaches the port is lost to the renewal.
    // A trap socket that is not bound (none could be, or stopTraps closed it)
    // is bound again with the request socket, as bindSockets does.
    BindResult reinitialSocets();
    // The quit: no datagram is read any more. What was read, and what the trap
    // socket holds at this moment (up to the reader's bound), is delivered
    // before this returns, in order (each turn framed by deliveryBegins and
    // deliveryEnds as always). The trap socket takes nothing after that last
    // read and is closed; the traps the system dropped up to then are told
    // (trapsDropped), also those of a storm not over yet and those dropped
    // while the quit read, and so are those it still held (trapsUnread).
    void stopTraps();
    // While held, nothing read is delivered: the traps and answers wait in the
    // reader's queue (up to its bound; those beyond are counted as dropped)
    // and are delivered, in order, from the event loop once the hold ends. For
    // the start, whose boxes may run the event loop before the nodes are there.
    void holdDeliveries(bool held);

    // The devices' agent port (161); tests use a free port.
    void setAgentPort(quint16 port) { m_agentPort = port; }
    quint16 agentPort() const { return m_agentPort; }
    // The read (GET) and write (SET) communities. Never logged. Refused (false,
    // the previous ones kept) when empty or longer than 255 bytes.
    bool setCommunities(const QString &readCommunity, const QString &writeCommunity);

    // Sends a GetRequest for `oid` to the device and registers the id for its answer.
    // Returns the id (never 0). Does not take `oid`.
    int sendSnmpRequest(SnmpResponder *device, const SnmpOid *oid);
    // SetRequests. Returns the id, or 0 when the value cannot be sent (the device
    // has no address, or the message would not fit). With `awaitAnswer` the id is
    // registered like a GetRequest's and the device's answer goes to
    // processSnmpSetAnswer with its error status (the caller forgets, with
    // notRespond, a SET whose answer did not come); without it the answer is
    // dropped. Consecutive SETs to one device are paced: anything sent to it
    // within 40 ms after an INTEGER SET (10 ms after an OCTET STRING SET) waits out
    // the rest of that gap first, in a plain sleep with no event processing.
    int sendSnmpSetInt(SnmpResponder *device, SnmpOid *oid, int value, bool awaitAnswer = false);
    int sendSnmpSetString(SnmpResponder *device, SnmpOid *oid, const QByteArray &value, int length,
                          bool awaitAnswer = false);
    // Forgets a request whose answer did not come.
    void notRespond(int requestId);
    // Forgets every request of a device form that is going away.
    void forgetResponder(SnmpResponder *device);
    // Called before a request is counted unanswered: reads what the request
    // socket holds and, when the answer to `requestId` is among the answers
    // waiting, hands it to its device now, out of turn. True when it reached
    // the device (its handler has run); false when no such answer waits, or it
    // is one to drop (another sender or community).
    bool takeAnswer(int requestId);
    // Whether answers to requests still awaited have come and wait to be
    // delivered (the request socket is read first). The connection watchdog
    // does not take devices for gone while their answers wait.
    bool answersWaiting();

    // The id the next request takes (0 is taken as 1); tests use it to reach the wrap.
    void setNextRequestId(int id) { nextRequestId = id == 0 ? 1 : id; }
    bool isPending(int requestId) const { return m_pending.contains(requestId); }
    int pendingCount() const { return int(m_pending.size()); }
    Counters counters() const;
    // Datagrams read and not yet delivered.
    qsizetype undelivered() const;
    quint16 requestPort() const { return m_requestFd >= 0 ? m_boundRequestPort : 0; }
    quint16 trapPort() const { return m_trapFd >= 0 ? m_boundTrapPort : 0; }

    // Pacing after SETs, in milliseconds (INTEGER, OCTET STRING): the defaults,
    // and the client's own (tests shorten them).
    static constexpr int SetIntGapMs = 40;
    static constexpr int SetStringGapMs = 10;
    void setSetGaps(int intMs, int stringMs);
    // Longest stretch of one delivery turn before the event loop gets control back.
    static constexpr int DeliveryTurnMs = 8;

    // Traps the system dropped are told once per storm (trapsDropped): when
    // none has been dropped for `quietMs`, or every `longestMs` while the
    // storm goes on. The socket's drop count is looked at every `lookMs` while
    // traps come. Tests shorten them.
    void setDropIntervals(int quietMs, int longestMs, int lookMs = 1000);
    // The live log's line for a storm's dropped traps.
    static QString droppedTrapsText(quint64 count);
    // The live log's line for the traps left in the trap socket at the quit.
    static QString unreadTrapsText(quint64 count);

signals:
    void trap(TrapDesc desc);
    // Frame every delivery turn (direct connections; a turn may nest when a
    // receiver runs an event loop).
    void deliveryBegins();
    void deliveryEnds();
    // Traps the system dropped because the trap socket's receive buffer was
    // full (a storm faster than the station takes it): the count of one storm.
    void trapsDropped(quint64 count);
    // Traps that reached the trap socket after the quit's last read of it
    // (stopTraps): not stored.
    void trapsUnread(quint64 count);

private:
    struct Pending
    {
        SnmpResponder *device = nullptr;
        SnmpPeer to;          // address and agent port the request went to
        QByteArray community; // the one the request carried
        bool set = false;     // a SetRequest: its answer tells whether the value was taken
    };

    // Every identifier's GetRequest is encoded once (per community); later requests
    // only put their id in.
    struct GetTemplate
    {
        SnmpOid oid;
        QByteArray message;
        int idOffset = 0;
    };
    const QByteArray &getRequest(int requestId, const SnmpOid &oid);

    int takeRequestId();
    void deliver();
    void deliverPosted();
    void postDelivery();
    void readAnswers();
    // Reads what the request socket holds into m_answers; the number read.
    int receiveAnswers();
    qsizetype answersQueued() const { return m_answers.size() - m_answersHead; }
    void resumeAnswers();
    // True when the answer reached its device.
    bool dispatchAnswer(SnmpReceived &item);
    void trimWhenQuiet();
    bool writeMessage(const QByteArray &message, const SnmpPeer &to);
    // The SET's destination; null (with a diagnostic) when it cannot be sent.
    SnmpPeer setTarget(SnmpResponder *device, const SnmpOid *oid, const char *caller);
    void waitForGap(const SnmpPeer &to);
    void noteSetSent(const SnmpPeer &to, int gapMs);
    void releaseSockets();
    // Stops the trap reader (what it read is still delivered, its counts
    // kept) and closes the trap socket.
    void releaseTrapSocket();
    // Binds the request socket on m_bindAddress:m_requestPort and reads it from
    // this thread; false (with the critical diagnostic) when it cannot be bound.
    bool bindRequestSocket();
    void releaseRequestSocket();
    // Hands the drops the reader counted, and this thread has not taken yet, to
    // the storm tally.
    void takeDrops();

    std::atomic<bool> m_deliveryPosted{false}; // a queued deliver() is waiting
    bool m_deliveriesHeld = false;
    int m_requestFd = -1;
    int m_trapFd = -1;
    quint16 m_boundRequestPort = 0;
    quint16 m_boundTrapPort = 0;
    std::unique_ptr<SnmpReader> m_reader;
    StormTally *m_trapDrops = nullptr;
    int m_dropLookMs = 1000;
    std::atomic<quint64> m_untakenDrops{0}; // counted by the reader, not yet in m_trapDrops
    QSocketNotifier *m_answerNotifier = nullptr;
    std::unique_ptr<DatagramSlots> m_answerBuffers;
    QHash<int, Pending> m_pending;
    QHash<size_t, GetTemplate> m_getTemplates; // by a hash of the identifier's bytes
    QList<SnmpReceived> m_ready; // taken from the reader, delivered from m_readyHead on
    qsizetype m_readyHead = 0;
    QList<SnmpReceived> m_answers; // read from the request socket, delivered from m_answersHead on
    qsizetype m_answersHead = 0;
    quint64 m_sinceTrim = 0; // datagrams delivered since memory was last handed back
    QElapsedTimer m_lastDelivery;

    int nextRequestId = 1;
    QByteArray m_readCommunity;
    QByteArray m_writeCommunity;
    quint16 m_agentPort = 161;
    quint16 m_requestPort = 7754;
    quint16 m_trapPort = 162;
    QHostAddress m_bindAddress = QHostAddress(QHostAddress::Any);
    Counters m_counters;
    SnmpPeer m_lastSetTo;
    QElapsedTimer m_lastSetClock;
    int m_lastSetGapMs = 0;
    int m_setIntGapMs = SetIntGapMs;
    int m_setStringGapMs = SetStringGapMs;
};
