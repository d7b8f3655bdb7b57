/*
 * Helpers that feed the station traps and inspect what it did with them. Traps go over UDP to port
 * 162 on loopback, sent from a chosen local address so that they appear to come from that device.
 * TrapFlow paces its sends from a thread of its own. stop() joins that thread, and both start()
 * and the destructor call it first. sqliteNumber reads one value through the sqlite3 shell, and
 * logSays polls the harness's log text.
 */
#include "stationpeers.h"

#include <QFile>
#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "peerprocess.h"
#include "stationharness.h"

QByteArray coldStartTrap()
{
    // Gives an empty array when the fixture cannot be opened, and callers treat empty as failure.
    QFile hex(qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/tests/fixtures/snmp/trap-v1-coldstart.hex"));
    return hex.open(QIODevice::ReadOnly) ? QByteArray::fromHex(hex.readAll()) : QByteArray();
}

bool sendColdStarts(int count, const QString &source)
{
    const QByteArray trap = coldStartTrap();
    QUdpSocket device;
    // Binding `source` with port 0 makes each datagram carry that address. It fails when the
    // address is not local to this machine.
    if (trap.isEmpty() || !device.bind(QHostAddress(source), 0))
        return false;
    for (int i = 0; i < count; ++i)
        if (device.writeDatagram(trap, QHostAddress(QHostAddress::LocalHost), 162) != trap.size())
            return false;
    return true;
}

QByteArray numberedLoadTrap(quint32 number)
{
    // SNMPv1, community "public", the gateway's enterprise, generic 6,
    // specific 11, one INTEGER binding of four bytes: the number.
    QByteArray trap = QByteArray::fromHex("303e02010004067075626c6963a43106082b0601040181fd5940047f0000010201060201"
                                          "0b430301422f30143012060a2b0601040181fd5901020204");
    // Appends the number big-endian: 258 gives 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        trap += char((number >> shift) & 0xff);
    return trap;
}

bool TrapFlow::start(const QString &source, int perSecond, quint64 limit, bool numbered)
{
    // Joins any flow still running, so that two threads never share m_sent.
    stop();
    QByteArray trap = numbered ? numberedLoadTrap(1) : coldStartTrap();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (trap.isEmpty() || fd < 0)
        return false;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source.toLatin1().constData(), &from.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
        ::close(fd);
        return false;
    }
    m_stop = false;
    m_failed = false;
    m_sent = 0;
    // Sends perSecond / 100 traps per 10 ms tick: 500 gives 5 a tick. Anything below 200 gives 1 a
    // tick, which is 100 a second.
    const int burst = qMax(1, perSecond / 100);
    // The thread gets its own copy of the trap and rewrites it in place.
    m_thread = std::thread([this, fd, trap, burst, limit, numbered]() mutable {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(162);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bounded by the sends tried, refused ones included.
        auto next = std::chrono::steady_clock::now();
        quint64 tried = 0;
        while (!m_stop.load() && tried < limit) {
            for (int i = 0; i < burst && tried < limit; ++i, ++tried) {
                if (numbered) // the number in the last four bytes: the one sent next
                    for (int b = 0; b < 4; ++b)
                        trap[trap.size() - 1 - b] = char(((m_sent.load() + 1) >> (8 * b)) & 0xff);
                if (::sendto(fd, trap.constData(), size_t(trap.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
                    == ssize_t(trap.size()))
                    ++m_sent;
                else
                    m_failed = true;
            }
            // Each deadline follows the last deadline rather than now, so a late wake-up sends the
            // missed bursts back to back.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        ::close(fd);
    });
    return true;
}

quint64 TrapFlow::stop()
{
    // The thread checks the flag only between bursts, so the join waits up to one 10 ms sleep.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_sent.load();
}

int sqliteNumber(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    // Gives -1 after 30 s without an end, on a nonzero exit, or on output that is not a number,
    // such as an empty result.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const int n = p.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? n : -1;
}

bool logSays(StationHarness &h, const QByteArray &text, int timeoutMs)
{
    // Polls every 100 ms. The last check after the loop catches text written during the final
    // wait.
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (h.logText().contains(text))
            return true;
        QTest::qWait(100);
    }
    return h.logText().contains(text);
}
