#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <thread>

#include "snmp/diagnosticthrottle.h"
#include "snmp/snmpdatagram.h"

// Room for the datagrams of one recvmmsg call, each slot as large as the largest
// datagram (virtual memory only: the pages a datagram does not reach stay
// untouched).
class DatagramSlots
{
public:
    static constexpr int SlotCount = 64;
    DatagramSlots();
    ~DatagramSlots();
    DatagramSlots(const DatagramSlots &) = delete;
    DatagramSlots &operator=(const DatagramSlots &) = delete;

    // Reads up to `want` (at most SlotCount) datagrams from `fd` without waiting;
    // how many came (0 when none).
    int receive(int fd, int want);
    const char *data(int i) const;
    int size(int i) const;
    const void *from(int i) const; // a sockaddr_storage

private:
    struct Slots;
    Slots *m_slots;
};

// The reader thread of SnmpClient: waits on the trap socket (and on the request
// socket when it is given one), reads what they hold (many datagrams per system
// call), decodes them and appends them to a queue that the client's thread takes
// whole. When the queue goes from empty to holding something, `wake` is called
// (on the reader thread) once; it is called again only after the queue has been
// taken. Answers are never delayed (each device's requests go one at a time, so
// a delay of every answer would slow each device's polling); traps alone are
// gathered for up to two milliseconds first, so that a storm does not wake the
// client for every few datagrams. A queue that the client does not take grows to
// a bound; then the reader waits and the datagrams stay in the sockets' buffers.
// The client reads its answers itself (no hand-over between threads for each
// answer): it passes -1 as the request socket.
//
// Malformed datagrams are dropped with a critical diagnostic, at most one line a
// second for both sockets together; the count of those held back is written
// with the next line, or on its own once the second is over.
//
// Traps that the system drops because the trap socket's receive buffer is full
// (a storm faster than the station stores, with the queue at its bound) are
// counted from the socket's own drop count, looked at no more than once a
// second while traps come, once more a second after the last, every second
// while the reader waits on its full queue, at the stop (also when nothing
// was read before it) and after the quit's last read (lastRead): each increase
// is written as one critical diagnostic line and handed to the drop notice.
class SnmpReader
{
public:
    SnmpReader(int requestFd, int trapFd, std::function<void()> wake);
    ~SnmpReader(); // stops and joins the thread

    void start();
    // Ends the thread. What it had read and not yet queued is queued still:
    // a stop loses no datagram that was read.
    void stop();
    // The quit's last read, after stop(): reads what the trap socket holds
    // now, without waiting, up to `limit` datagrams, into the queue; how many
    // were read. Then the socket takes no datagram any more (it is connected
    // to its own address: a trap sent to the port later finds no socket, as
    // at a closed port), what it still holds is read and counted as not
    // stored (unreadTraps, with a critical diagnostic), and the socket's drop
    // count is looked at after all that: what the system dropped while the
    // quit read is counted and handed to the drop notice too. Every trap that
    // reached the socket is then read, or counted as dropped or unread. The
    // socket is read no more (the owner closes it).
    int lastRead(int limit);
    // Moves every queued datagram to the end of `out`; false when there was none.
    bool takeAll(QList<SnmpReceived> *out);
    bool hasQueued() const;
    qsizetype queuedCount() const;
    // Decodes an answer datagram from `from` (a sockaddr_storage) into `out`;
    // SnmpMessage's failing code otherwise.
    static int decodeAnswer(const char *data, int size, const void *from, SnmpReceived *out);

    quint64 malformedAnswers() const { return m_malformedAnswers.load(); }
    // Counts a malformed datagram read on another thread, with the throttled
    // diagnostic (any thread).
    void malformed(bool traps, int code);
    quint64 malformedTraps() const { return m_malformedTraps.load(); }
    // Traps the system dropped for want of room in the trap socket's buffer, as
    // far as counted (see above).
    quint64 droppedTraps() const { return m_droppedTraps.load(); }
    // Traps the socket still held after the last read (lastRead): not stored.
    quint64 unreadTraps() const { return m_unreadTraps.load(); }
    // Called with each increase of droppedTraps, on the reader thread (or on
    // the one that calls stop); set before start.
    void setDropNotice(std::function<void(quint64 added)> notice) { m_dropNotice = std::move(notice); }
    // How often the socket's drop count is looked at while a storm goes on
    // (1 s); tests shorten it. Any thread.
    void setDropLookInterval(int ms) { m_dropLookMs.store(qMax(1, ms)); }

    // Datagrams the queue holds before the reader waits for the client.
    static constexpr int MaxQueued = 50000;

private:
    void run();
    // Reads up to `most` datagrams (-1: a turn's worth); how many were read.
    int readSocket(int fd, bool traps, QList<SnmpReceived> *batch, int most = -1);
    void decode(const char *data, int size, const void *from, bool traps, QList<SnmpReceived> *batch);
    QHostAddress trapSource(const SnmpPeer &peer);
    void flushHeldBack();
    // Counts what the trap socket dropped since the last look, when a look is due
    // (or at once with `now`).
    void countDrops(bool now);
    // Makes the trap socket take no more datagrams (lastRead); false where it
    // cannot.
    bool closeTrapsIn();

    int m_requestFd;
    int m_trapFd;
    int m_wakeFd = -1;
    std::function<void()> m_wake;
    std::function<void(quint64)> m_dropNotice;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_malformedAnswers{0};
    std::atomic<quint64> m_malformedTraps{0};
    std::atomic<quint64> m_droppedTraps{0};
    std::atomic<quint64> m_unreadTraps{0};
    quint32 m_socketDrops = 0;  // the trap socket's drop count at the last look
    qint64 m_dropsDueMs = -1;   // when to look next (m_clock), -1: nothing came since
    std::atomic<int> m_dropLookMs{1000};
    bool m_dropsReadable = true; // false where the system gives no count of drops

    mutable QMutex m_mutex;
    QWaitCondition m_taken;
    QList<SnmpReceived> m_queue;
    // Read and not yet queued: the reader thread's while it runs.
    QList<SnmpReceived> m_batch;

    DatagramSlots m_buffers;
    QMutex m_throttleMutex;
    DiagnosticThrottle m_throttle; // under m_throttleMutex
    QHash<quint32, QHostAddress> m_trapSenders; // reader thread only
    QElapsedTimer m_clock;
};
