#include "snmp/snmpreader.h"

#include <QDebug>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// Datagrams taken per system call and per socket before the other socket gets
// its turn.
constexpr int SlotsPerCall = DatagramSlots::SlotCount;
constexpr int MaxPerTurn = 1024;
// How long traps are gathered before the client is woken for them.
constexpr qint64 GatherTrapsNs = 2000000;

} // namespace

struct DatagramSlots::Slots
{
    static constexpr int SlotSize = SnmpMessage::MaxMessageSize + 1;
    std::unique_ptr<char[]> data{new char[size_t(SlotCount) * SlotSize]};
    mmsghdr headers[SlotCount];
    iovec vectors[SlotCount];
    sockaddr_storage from[SlotCount];
};

DatagramSlots::DatagramSlots() : m_slots(new Slots) {}

DatagramSlots::~DatagramSlots()
{
    delete m_slots;
}

int DatagramSlots::receive(int fd, int want)
{
    want = qBound(1, want, int(SlotCount));
    for (int i = 0; i < want; ++i) {
        m_slots->vectors[i].iov_base = m_slots->data.get() + size_t(i) * Slots::SlotSize;
        m_slots->vectors[i].iov_len = Slots::SlotSize;
        m_slots->headers[i] = mmsghdr{};
        m_slots->headers[i].msg_hdr.msg_iov = &m_slots->vectors[i];
        m_slots->headers[i].msg_hdr.msg_iovlen = 1;
        m_slots->headers[i].msg_hdr.msg_name = &m_slots->from[i];
        m_slots->headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
    }
    const int got = ::recvmmsg(fd, m_slots->headers, unsigned(want), MSG_DONTWAIT, nullptr);
    return got > 0 ? got : 0;
}

const char *DatagramSlots::data(int i) const
{
    return static_cast<const char *>(m_slots->vectors[i].iov_base);
}

int DatagramSlots::size(int i) const
{
    return int(m_slots->headers[i].msg_len);
}

const void *DatagramSlots::from(int i) const
{
    return &m_slots->from[i];
}

SnmpReader::SnmpReader(int requestFd, int trapFd, std::function<void()> wake)
    : m_requestFd(requestFd), m_trapFd(trapFd), m_wake(std::move(wake))
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_clock.start();
}

SnmpReader::~SnmpReader()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void SnmpReader::start()
{
    if (m_thread.joinable())
        return;
    m_stop.store(false);
    m_thread = std::thread([this] { run(); });
}

void SnmpReader::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    const quint64 one = 1;
    if (m_wakeFd >= 0)
        (void)!::write(m_wakeFd, &one, sizeof one);
    {
        QMutexLocker lock(&m_mutex);
        m_taken.wakeAll();
    }
    m_thread.join();
    countDrops(true); // what was dropped since the last look
    if (!m_batch.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        m_queue.append(std::move(m_batch));
        m_batch.clear();
    }
}

int SnmpReader::lastRead(int limit)
{
    if (m_thread.joinable() || m_trapFd < 0)
        return 0;
    QList<SnmpReceived> batch;
    int total = 0;
    while (total < limit) {
        const int got = readSocket(m_trapFd, true, &batch, limit - total);
        if (got <= 0)
            break;
        total += got;
    }
    if (!batch.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        m_queue.append(std::move(batch));
    }
    // From here on nothing more reaches the socket: what it holds now is all
    // that came, and is read off and counted. Where the socket cannot be
    // closed to newcomers, what keeps coming while it is read off is counted
    // too, up to a bound.
    const bool closed = closeTrapsIn();
    quint64 unread = 0;
    for (quint64 bound = closed ? ~quint64(0) : 4 * quint64(MaxQueued);;) {
        const int got = m_buffers.receive(m_trapFd, DatagramSlots::SlotCount);
        if (got <= 0)
            break;
        unread += quint64(got);
        if (unread >= bound)
            break;
    }
    if (unread > 0) {
        m_unreadTraps.fetch_add(unread);
        qCritical() << "SnmpClient" << unread
                    << "traps not stored: they reached the trap socket after the last read of the quit";
    }
    countDrops(true); // what the system dropped while the quit read, and before
    return total;
}

bool SnmpReader::closeTrapsIn()
{
    // Connected to its own address and port, the socket takes datagrams from
    // there only, and nothing sends from there: any other finds no socket for
    // it. What it holds already stays readable.
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    if (::getsockname(m_trapFd, reinterpret_cast<sockaddr *>(&own), &length) != 0)
        return false;
    if (own.ss_family == AF_INET) {
        auto *in = reinterpret_cast<sockaddr_in *>(&own);
        if (in->sin_addr.s_addr == htonl(INADDR_ANY))
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else if (own.ss_family == AF_INET6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&own);
        if (IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr))
            in6->sin6_addr = in6addr_loopback;
    } else {
        return false;
    }
    return ::connect(m_trapFd, reinterpret_cast<const sockaddr *>(&own), length) == 0;
}

bool SnmpReader::takeAll(QList<SnmpReceived> *out)
{
    QMutexLocker lock(&m_mutex);
    if (m_queue.isEmpty())
        return false;
    if (out->isEmpty())
        out->swap(m_queue);
    else
        out->append(std::move(m_queue));
    m_queue.clear();
    m_taken.wakeAll();
    return true;
}

bool SnmpReader::hasQueued() const
{
    QMutexLocker lock(&m_mutex);
    return !m_queue.isEmpty();
}

qsizetype SnmpReader::queuedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

void SnmpReader::run()
{
    QList<SnmpReceived> &batch = m_batch;
    // Traps gathered while the client's queue is empty, since this time (ns).
    qint64 gatheringSince = -1;
    QElapsedTimer gatherClock;
    gatherClock.start();
    for (;;) {
        pollfd fds[3] = {{m_trapFd, POLLIN, 0}, {m_requestFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        qint64 due = -1;
        {
            QMutexLocker lock(&m_throttleMutex);
            due = m_throttle.msUntilDue(m_clock.elapsed());
        }
        timespec wait{};
        const timespec *timeout = nullptr;
        if (due >= 0) {
            wait.tv_sec = time_t((due + 1) / 1000);
            wait.tv_nsec = long((due + 1) % 1000) * 1000000L;
            timeout = &wait;
        }
        if (m_dropsDueMs >= 0) {
            const qint64 left = qMax<qint64>(0, m_dropsDueMs - m_clock.elapsed()) + 1;
            if (!timeout || left * 1000000LL < qint64(wait.tv_sec) * 1000000000LL + wait.tv_nsec) {
                wait.tv_sec = time_t(left / 1000);
                wait.tv_nsec = long(left % 1000) * 1000000L;
                timeout = &wait;
            }
        }
        if (gatheringSince >= 0) {
            const qint64 left = qMax<qint64>(0, GatherTrapsNs - (gatherClock.nsecsElapsed() - gatheringSince));
            if (!timeout || left < qint64(wait.tv_sec) * 1000000000LL + wait.tv_nsec) {
                wait.tv_sec = time_t(left / 1000000000LL);
                wait.tv_nsec = long(left % 1000000000LL);
                timeout = &wait;
            }
        }
        // While traps are being gathered the trap socket is left out of the wait:
        // it would wake the reader for every datagram of a storm. What arrives
        // meanwhile waits in its buffer and is read in one go when the gathering
        // time is over; answers and the stop request still end the wait at once.
        const bool gathering = gatheringSince >= 0;
        const int rc = gathering ? ::ppoll(fds + 1, 2, timeout, nullptr) : ::ppoll(fds, 3, timeout, nullptr);
        if (m_stop.load())
            return;
        flushHeldBack();
        countDrops(false);
        if (rc < 0)
            continue;
        if (fds[2].revents & POLLIN) {
            quint64 count = 0;
            (void)!::read(m_wakeFd, &count, sizeof count);
        }
        bool answers = false;
        if (gathering) {
            // The gathering time is over (or an answer came): whatever the trap
            // socket holds now joins the batch.
            if (gatherClock.nsecsElapsed() - gatheringSince >= GatherTrapsNs || (fds[1].revents & (POLLIN | POLLERR)))
                readSocket(m_trapFd, true, &batch);
        } else if (fds[0].revents & (POLLIN | POLLERR)) {
            readSocket(m_trapFd, true, &batch);
        }
        if (fds[1].revents & (POLLIN | POLLERR))
            answers = readSocket(m_requestFd, false, &batch) > 0;
        if (batch.isEmpty())
            continue;
        // Answers go on at once (each device waits for its answer before its next
        // request). Traps alone wait a moment for more, so that a storm wakes the
        // client once per gathering and the reader reads many datagrams per
        // system call, not one (also while the client is still busy with what it
        // was given before: it takes the queue whole when it comes back).
        if (!answers && batch.size() < MaxPerTurn) {
            if (gatheringSince < 0)
                gatheringSince = gatherClock.nsecsElapsed();
            if (gatherClock.nsecsElapsed() - gatheringSince < GatherTrapsNs)
                continue;
        }
        gatheringSince = -1;
        bool wasEmpty = false;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.size() >= MaxQueued && !m_stop.load()) {
                // The trap socket is not read while the reader waits, so a storm
                // that goes on overflows it now: a look is due every interval of
                // the wait, also after one that found nothing dropped yet.
                if (m_dropsDueMs < 0)
                    m_dropsDueMs = m_clock.elapsed() + m_dropLookMs.load();
                m_taken.wait(&m_mutex, qMin(200, m_dropLookMs.load()));
                countDrops(false); // what the socket drops meanwhile is told while it goes on
            }
            if (m_stop.load())
                return;
            wasEmpty = m_queue.isEmpty();
            if (wasEmpty)
                m_queue.swap(batch);
            else
                m_queue.append(std::move(batch));
        }
        batch.clear();
        if (wasEmpty && m_wake)
            m_wake();
    }
}

int SnmpReader::readSocket(int fd, bool traps, QList<SnmpReceived> *batch, int most)
{
    if (traps && m_dropsDueMs < 0)
        m_dropsDueMs = m_clock.elapsed() + m_dropLookMs.load();
    most = most < 0 ? MaxPerTurn : qMin(most, MaxPerTurn);
    int total = 0;
    while (total < most) {
        const int want = qMin(SlotsPerCall, most - total);
        const int got = m_buffers.receive(fd, want);
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i)
            decode(m_buffers.data(i), m_buffers.size(i), m_buffers.from(i), traps, batch);
        total += got;
        if (got < want)
            break;
    }
    return total;
}

void SnmpReader::decode(const char *data, int size, const void *from, bool traps, QList<SnmpReceived> *batch)
{
    const QByteArray datagram = QByteArray::fromRawData(data, size);
    if (traps) {
        SnmpReceived item;
        item.kind = SnmpReceived::Trap;
        const int rc = SnmpMessage::parseTrap(datagram, &item.trap);
        if (rc != SnmpMessage::Ok) {
            malformed(true, rc);
            return;
        }
        item.trap.source = trapSource(SnmpPeer::fromSocket(from));
        batch->append(std::move(item));
        return;
    }
    SnmpReceived item;
    const int rc = decodeAnswer(data, size, from, &item);
    if (rc != SnmpMessage::Ok) {
        malformed(false, rc);
        return;
    }
    batch->append(std::move(item));
}

int SnmpReader::decodeAnswer(const char *data, int size, const void *from, SnmpReceived *out)
{
    SnmpReceived &item = *out;
    item.kind = SnmpReceived::Answer;
    const int rc = SnmpMessage::parseResponse(QByteArray::fromRawData(data, size), &item.answer);
    if (rc != SnmpMessage::Ok)
        return rc;
    item.sender = SnmpPeer::fromSocket(from);
    item.community = QByteArray(data + item.answer.communityOffset, item.answer.communityLength);
    if (item.answer.kind == SnmpMessage::Response::NoValue) {
        const int first = item.answer.pduOffset;
        const int last = qMin(item.answer.valueTagOffset, size - 1);
        if (first >= 0 && last >= first)
            item.dump = QByteArray(data + first, last - first + 1);
    }
    return SnmpMessage::Ok;
}

QHostAddress SnmpReader::trapSource(const SnmpPeer &peer)
{
    // A storm comes from few senders: each IPv4 sender's address is made once and
    // shared by its traps (a copy only counts a reference).
    constexpr int MaxSenders = 4096;
    if (peer.family != SnmpPeer::V4)
        return peer.address();
    const auto it = m_trapSenders.constFind(peer.v4);
    if (it != m_trapSenders.constEnd())
        return it.value();
    if (m_trapSenders.size() >= MaxSenders)
        m_trapSenders.clear();
    return m_trapSenders.insert(peer.v4, peer.address()).value();
}

void SnmpReader::malformed(bool traps, int code)
{
    (traps ? m_malformedTraps : m_malformedAnswers).fetch_add(1);
    quint64 heldBack = 0;
    {
        QMutexLocker lock(&m_throttleMutex);
        const bool wasHolding = m_throttle.heldBack() > 0;
        if (!m_throttle.admit(m_clock.elapsed(), &heldBack)) {
            // The reader sleeps without a time-out while nothing is held back:
            // it is woken to write the count once the second is over.
            if (!wasHolding && m_wakeFd >= 0 && std::this_thread::get_id() != m_thread.get_id()) {
                const quint64 one = 1;
                (void)!::write(m_wakeFd, &one, sizeof one);
            }
            return;
        }
    }
    const char *operation = traps ? "parseSnmpTrap" : "parseSnmpData";
    const char *what = traps ? "ret = " : "snmp: recv error ret = ";
    if (heldBack > 0)
        qCritical() << operation << what << code << "(" << heldBack << "malformed datagrams before it not logged)";
    else
        qCritical() << operation << what << code;
}

void SnmpReader::countDrops(bool now)
{
    // A look at once (the stop's) is taken also when nothing was read since the
    // last: a storm that fills the buffer before the reader first runs is
    // dropped whole, and only the socket's count knows of it.
    if (m_trapFd < 0 || !m_dropsReadable || (!now && (m_dropsDueMs < 0 || m_clock.elapsed() < m_dropsDueMs)))
        return;
    quint32 info[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof info;
    if (::getsockopt(m_trapFd, SOL_SOCKET, SO_MEMINFO, info, &size) != 0 || size <= SK_MEMINFO_DROPS * sizeof(quint32)) {
        m_dropsReadable = false;
        m_dropsDueMs = -1;
        return;
    }
    const quint32 drops = info[SK_MEMINFO_DROPS];
    const quint32 added = drops - m_socketDrops; // the count wraps at 2^32
    m_socketDrops = drops;
    // Looked at again in a second: the storm may still be going on, and what it
    // drops after the last read is counted then.
    m_dropsDueMs = added > 0 || now ? m_clock.elapsed() + m_dropLookMs.load() : -1;
    if (added == 0)
        return;
    m_droppedTraps.fetch_add(added);
    qCritical() << "SnmpClient" << added << "traps dropped: the trap socket's receive buffer was full";
    if (m_dropNotice)
        m_dropNotice(added);
}

void SnmpReader::flushHeldBack()
{
    quint64 due = 0;
    {
        QMutexLocker lock(&m_throttleMutex);
        due = m_throttle.takeDue(m_clock.elapsed());
    }
    if (due)
        qCritical() << "SnmpClient" << due << "malformed datagrams not logged";
}
