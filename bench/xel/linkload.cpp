// Many XEL-08 controllers on their TCP link, from one process: the load for the
// station's link end to end. Each device connects from a loopback address of
// 127.0.1.1 to 127.0.1.200, tells its identity (first + i) when asked and answers
// every status request at once; a device whose connection is closed calls again
// after three seconds, as a real one does.
//
//   linkload <port> <links> <warm-up s> <measured s> [first identity]
//
// It runs warm-up plus measured seconds and ends. Once a second it prints
//   "t <s> connected <n> requests <total>"
// and after the measured period the summary of that period:
//   "links L connected C requests R min_per_link A max_per_link B
//    gaps_over_2s G longest_gap_ms M closed K calls N cpu_s P"
// (N: the connections begun in the whole run, the first calls included) where a gap is the time between two status requests on one link (polled
// every second, a gap over 2 s is a poll the station missed), closed counts the
// connections that ended during the period.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "benchprocess.h"
#include "xellinkpeer.h"

namespace {

struct Device
{
    XelLinkPeer *peer = nullptr;
    QHostAddress local;
    bool wasConnected = false;
    qint64 lastRequestMs = -1;
    qint64 longestGapMs = 0;
    int requests = 0;
    int gapsOver2s = 0;
    int closed = 0;
    int downForS = 0;
    int calls = 1;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: linkload <port> <links> <warm-up s> <measured s> [first identity]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int links = std::atoi(argv[2]);
    const int warmup = std::atoi(argv[3]);
    const int seconds = std::atoi(argv[4]);
    const quint64 first = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1000;
    if (port < 1 || port > 65535 || links < 1 || links > 5000 || warmup < 0 || warmup > 600 || seconds < 1
        || seconds > 600 || first == 0) {
        std::fprintf(stderr, "linkload: argument out of range\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    bool measuring = false;
    std::vector<Device> devices(static_cast<size_t>(links));
    for (int i = 0; i < links; ++i) {
        Device &d = devices[size_t(i)];
        d.peer = new XelLinkPeer(first + quint64(i), "XEL " + QByteArray::number(i), &app);
        d.local = QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + i % 200));
        QObject::connect(d.peer, &XelLinkPeer::stationFrame, &app, [&d, &clock, &measuring](const QByteArray &f) {
            if (f.size() < 2 || quint8(f[1]) != 0x11)
                return;
            const qint64 now = clock.elapsed();
            if (measuring) {
                ++d.requests;
                if (d.lastRequestMs >= 0) {
                    const qint64 gap = now - d.lastRequestMs;
                    d.longestGapMs = std::max(d.longestGapMs, gap);
                    if (gap > 2000)
                        ++d.gapsOver2s;
                }
            }
            d.lastRequestMs = now;
            d.peer->clearFrames(); // the frames are counted here, not kept
        });
        d.peer->connectTo(quint16(port), d.local);
    }

    // Once a second: count the links, call again where a connection ended.
    int second = 0;
    long long totalRequests = 0;
    double cpuAtStart = 0;
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        ++second;
        int connected = 0;
        for (Device &d : devices) {
            const bool up = d.peer->isConnected();
            connected += up;
            if (d.wasConnected && !up && measuring)
                ++d.closed;
            if (!up && ++d.downForS >= 3) { // not yet connected, or closed: call again
                d.peer->close();
                d.peer->connectTo(quint16(port), d.local);
                ++d.calls;
                d.downForS = 0;
                d.lastRequestMs = -1;
            } else if (up) {
                d.downForS = 0;
            }
            d.wasConnected = up;
        }
        totalRequests = 0;
        for (const Device &d : devices)
            totalRequests += d.requests;
        std::printf("t %d connected %d requests %lld\n", second, connected, totalRequests);
        std::fflush(stdout);
        if (second == warmup) {
            measuring = true;
            cpuAtStart = cpuSeconds();
            for (Device &d : devices) {
                d.requests = 0;
                d.gapsOver2s = 0;
                d.longestGapMs = 0;
                d.closed = 0;
            }
        }
        if (second >= warmup + seconds)
            app.quit();
    });
    tick.start();
    app.exec();

    int connected = 0, minRequests = INT_MAX, maxRequests = 0, gaps = 0, closed = 0, calls = 0;
    qint64 longest = 0;
    long long requests = 0;
    for (Device &d : devices) {
        connected += d.peer->isConnected();
        // A link that went quiet at the end counts up to now.
        if (d.lastRequestMs >= 0)
            d.longestGapMs = std::max(d.longestGapMs, clock.elapsed() - d.lastRequestMs);
        minRequests = std::min(minRequests, d.requests);
        maxRequests = std::max(maxRequests, d.requests);
        gaps += d.gapsOver2s;
        closed += d.closed;
        longest = std::max(longest, d.longestGapMs);
        requests += d.requests;
        calls += d.calls;
    }
    std::printf("links %d connected %d requests %lld min_per_link %d max_per_link %d gaps_over_2s %d "
                "longest_gap_ms %lld closed %d calls %d cpu_s %.2f\n",
                links, connected, requests, minRequests, maxRequests, gaps, qlonglong(longest), closed, calls,
                cpuSeconds() - cpuAtStart);
    for (Device &d : devices)
        d.peer->close();
    return 0;
}
