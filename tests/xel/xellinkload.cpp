// Many XEL-08s on their TCP link from one process, for trying the station by hand,
// tests, benchmarks and soak runs against a running station:
//
//   xellinkload --port 7500 --count 500 --seconds 60 [--warmup W] [--first-identity N]
//               [--name-prefix TEXT] [--source-net 127.0.0] [--sources K] [--stagger MS]
//               [--redial S] [--plain-status] [--drop-save-after N] [--ticks] [--quiet]
//
// Each peer has its own identity (first-identity + i) and name (prefix + i),
// connects from one of K loopback addresses (<source-net>.1 .. <source-net>.K),
// answers the station's GetInfo and GetData at once (with the status of a quiet
// device, or with --plain-status the peer's own plain one). With --stagger 0 all
// peers call at once. A peer that is not connected (closed, its call not taken,
// or no station yet) calls again 3 seconds later, or S seconds with --redial S,
// as a real device does, so that a station started or restarted meanwhile gets
// its controllers (back); --redial 0 calls once only. With --drop-save-after N a
// peer ends its link after the Nth SetParam frame of the first settings save
// the station sends it, the rest of the save unread, as a controller whose link
// drops in the middle of a save; it calls again as above.
//
// It prints a line when the station takes a peer's call (it asks for the
// identity) and when a peer's link goes, unless --quiet. Once the last peer has
// called, the run lasts warm-up plus `seconds` seconds; what is counted is
// counted in the measured `seconds` only. With --ticks it prints once a second
// "t <s> connected <n> requests <total>". At the end it prints one line of JSON,
// the last line of its output:
//   peers, connected (peers the station spoke to), connectedAtEnd, polled (peers
//   with two status requests or more), closedByStation (connections that ended),
//   calls (connections begun in the whole run, the first ones included),
//   statusAnswers, requests, minRequestsPerPeer, maxRequestsPerPeer,
//   gapsOver2s and longestRequestGapMs (the time between two status requests of
//   one peer; polled every second, a gap over 2 s is a poll the station missed;
//   a peer that went quiet at the end counts up to the end), cpuSeconds (this
//   process in the measured period) and elapsedMs.
// Traffic goes to loopback only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include "xel/devicetext.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchprocess.h"
#include "xellinkpeer.h"

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

struct Peer
{
    std::unique_ptr<XelLinkPeer> link;
    QHostAddress local;
    QString name;
    quint64 identity = 0;
    bool spokenTo = false;
    bool announced = false; // the station took this connection (and it was printed)
    int connections = 0;    // connections the station took
    bool wasConnected = false;
    qint64 lastRequestMs = -1;
    qint64 longestGapMs = 0;
    int requests = 0;
    int gapsOver2s = 0;
    int closed = 0;
    int downForS = 0;
    int calls = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Station TCP port."), QStringLiteral("port"),
                                     QStringLiteral("7500"));
    const QCommandLineOption countOpt(QStringLiteral("count"), QStringLiteral("Number of peers."), QStringLiteral("n"),
                                      QStringLiteral("500"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"),
                                        QStringLiteral("Measured run time after the last connect and the warm-up."),
                                        QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption warmupOpt(QStringLiteral("warmup"),
                                       QStringLiteral("Seconds after the last connect before the measured time."),
                                       QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption firstOpt(QStringLiteral("first-identity"), QStringLiteral("Identity of the first peer."),
                                      QStringLiteral("id"), QStringLiteral("1000000"));
    const QCommandLineOption prefixOpt(QStringLiteral("name-prefix"), QStringLiteral("Name prefix."),
                                       QStringLiteral("text"), QStringLiteral("XEL-"));
    const QCommandLineOption netOpt(QStringLiteral("source-net"),
                                    QStringLiteral("First three parts of the loopback source addresses."),
                                    QStringLiteral("a.b.c"), QStringLiteral("127.0.0"));
    const QCommandLineOption sourcesOpt(QStringLiteral("sources"), QStringLiteral("Loopback source addresses."),
                                        QStringLiteral("k"), QStringLiteral("1"));
    const QCommandLineOption staggerOpt(QStringLiteral("stagger"),
                                        QStringLiteral("Milliseconds between connects (0: all at once)."),
                                        QStringLiteral("ms"), QStringLiteral("2"));
    const QCommandLineOption redialOpt(QStringLiteral("redial"),
                                       QStringLiteral("Seconds after which a peer not connected calls again (0: never)."),
                                       QStringLiteral("s"), QStringLiteral("3"));
    const QCommandLineOption plainOpt(QStringLiteral("plain-status"),
                                      QStringLiteral("Answer with the peer's plain status, not a quiet one."));
    const QCommandLineOption dropSaveOpt(
        QStringLiteral("drop-save-after"),
        QStringLiteral("End the link after the Nth SetParam frame of the first settings save (0: never)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption ticksOpt(QStringLiteral("ticks"), QStringLiteral("Print a line once a second."));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"),
                                      QStringLiteral("No line for each connection taken or lost."));
    parser.addOptions({portOpt, countOpt, secondsOpt, warmupOpt, firstOpt, prefixOpt, netOpt, sourcesOpt, staggerOpt,
                       redialOpt, plainOpt, dropSaveOpt, ticksOpt, quietOpt});
    parser.process(app);

    const quint16 port = quint16(parser.value(portOpt).toUInt());
    const int count = std::clamp(parser.value(countOpt).toInt(), 1, 20000);
    const int seconds = std::clamp(parser.value(secondsOpt).toInt(), 1, 24 * 3600);
    const int warmup = std::clamp(parser.value(warmupOpt).toInt(), 0, 3600);
    const quint64 first = parser.value(firstOpt).toULongLong();
    // Controllers speak Windows-1251.
    const QByteArray prefix = DeviceText::toDevice(parser.value(prefixOpt));
    const QString net = parser.value(netOpt);
    const int sources = std::clamp(parser.value(sourcesOpt).toInt(), 1, 254);
    const int stagger = std::clamp(parser.value(staggerOpt).toInt(), 0, 10000);
    const int redial = std::clamp(parser.value(redialOpt).toInt(), 0, 3600);
    const bool plain = parser.isSet(plainOpt);
    const int dropSaveAfter = std::clamp(parser.value(dropSaveOpt).toInt(), 0, 16);
    const bool ticks = parser.isSet(ticksOpt);
    const bool quiet = parser.isSet(quietOpt);
    if (port == 0 || first == 0 || !QHostAddress(net + QStringLiteral(".1")).isLoopback()) {
        std::fprintf(stderr, "xellinkload: port, first identity or source net out of range\n");
        return 2;
    }

    if (!quiet)
        say(QStringLiteral("%1 XEL-08 controller%2 (identities %3 to %4) calling the station at 127.0.0.1:%5%6")
                .arg(count)
                .arg(count == 1 ? QString() : QStringLiteral("s"))
                .arg(first)
                .arg(first + quint64(count) - 1)
                .arg(port)
                .arg(redial > 0 ? QStringLiteral("; each calls again %1 s after its link is down").arg(redial)
                                : QStringLiteral(", once each")));

    QElapsedTimer clock;
    clock.start();
    bool measuring = warmup == 0;
    std::vector<Peer> peers(static_cast<size_t>(count));
    int started = 0;

    auto connectNext = [&] {
        if (started >= count)
            return;
        const int i = started++;
        Peer &p = peers[size_t(i)];
        p.identity = first + quint64(i);
        p.name = parser.value(prefixOpt) + QString::number(i);
        p.link = std::make_unique<XelLinkPeer>(p.identity, prefix + QByteArray::number(i));
        if (!plain)
            p.link->setStatus(XelLinkPeer::quietStatus());
        p.link->setCloseAfterSetParams(dropSaveAfter);
        p.local = QHostAddress(QStringLiteral("%1.%2").arg(net).arg(1 + i % sources));
        QObject::connect(p.link.get(), &XelLinkPeer::stationFrame, p.link.get(),
                         [&p, &clock, &measuring, port, quiet](const QByteArray &f) {
                             p.spokenTo = true;
                             if (!p.announced) {
                                 // The station asks for the identity of every call it takes.
                                 p.announced = true;
                                 ++p.connections;
                                 if (!quiet)
                                     say(QStringLiteral("%1 (identity %2) connected to the station at port %3%4")
                                             .arg(p.name)
                                             .arg(p.identity)
                                             .arg(port)
                                             .arg(p.connections > 1 ? QStringLiteral(" again") : QString()));
                             }
                             if (f.size() >= 2 && quint8(f[1]) == 0x11) {
                                 const qint64 now = clock.elapsed();
                                 if (measuring) {
                                     ++p.requests;
                                     if (p.lastRequestMs >= 0) {
                                         const qint64 gap = now - p.lastRequestMs;
                                         p.longestGapMs = std::max(p.longestGapMs, gap);
                                         if (gap > 2000)
                                             ++p.gapsOver2s;
                                     }
                                 }
                                 p.lastRequestMs = now;
                             }
                             p.link->clearFrames(); // the frames are counted here, not kept
                         });
        p.link->connectTo(port, p.local);
        ++p.calls;
    };

    // Once a second after the last connect: count the links, call again where a
    // connection is down, begin the measured time after the warm-up and end after it.
    int second = 0;
    double cpuAtStart = measuring ? cpuSeconds() : 0;
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        ++second;
        int connected = 0;
        long long total = 0;
        for (Peer &p : peers) {
            const bool up = p.link->isConnected();
            connected += up;
            if (redial > 0 && !up && ++p.downForS >= redial) {
                p.link->close();
                p.link->connectTo(port, p.local);
                ++p.calls;
                p.downForS = 0;
                p.lastRequestMs = -1;
            } else if (up) {
                p.downForS = 0;
            }
            total += p.requests;
        }
        if (ticks) {
            std::printf("t %d connected %d requests %lld\n", second, connected, total);
            std::fflush(stdout);
        }
        if (second == warmup) {
            measuring = true;
            cpuAtStart = cpuSeconds();
            for (Peer &p : peers) {
                p.requests = 0;
                p.gapsOver2s = 0;
                p.longestGapMs = 0;
                p.closed = 0;
            }
        }
        if (second >= warmup + seconds)
            app.quit();
    });

    // A peer that was connected and is no longer: its connection was closed.
    QTimer watch;
    watch.setInterval(200);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        for (Peer &p : peers) {
            if (!p.link)
                continue;
            const bool up = p.link->isConnected();
            if (p.wasConnected && !up && measuring)
                ++p.closed;
            p.wasConnected = up;
            // A call the station took, however short.
            if (p.announced && !up) {
                p.announced = false;
                if (!quiet)
                    say(redial > 0 ? QStringLiteral("%1: link closed; calling again every %2 s").arg(p.name).arg(redial)
                                   : QStringLiteral("%1: link closed").arg(p.name));
            }
        }
    });
    watch.start();

    QTimer connector;
    connector.setInterval(stagger);
    QObject::connect(&connector, &QTimer::timeout, &app, [&] {
        connectNext();
        if (started >= count) {
            connector.stop();
            tick.start();
        }
    });
    if (stagger == 0) {
        while (started < count)
            connectNext();
        tick.start();
    } else {
        connector.start();
    }
    app.exec();

    int spokenTo = 0, connectedAtEnd = 0, polled = 0, closed = 0, answers = 0, calls = 0, gaps = 0;
    int minRequests = INT_MAX, maxRequests = 0;
    long long requests = 0;
    qint64 longestGap = 0;
    for (Peer &p : peers) {
        // A peer that went quiet at the end counts up to now.
        if (p.lastRequestMs >= 0)
            p.longestGapMs = std::max(p.longestGapMs, clock.elapsed() - p.lastRequestMs);
        spokenTo += p.spokenTo ? 1 : 0;
        connectedAtEnd += p.link->isConnected() ? 1 : 0;
        polled += p.requests >= 2 ? 1 : 0;
        closed += p.closed;
        answers += p.link->statusAnswers();
        calls += p.calls;
        gaps += p.gapsOver2s;
        minRequests = std::min(minRequests, p.requests);
        maxRequests = std::max(maxRequests, p.requests);
        requests += p.requests;
        longestGap = std::max(longestGap, p.longestGapMs);
    }
    const QJsonObject out{{QStringLiteral("peers"), count},
                          {QStringLiteral("connected"), spokenTo},
                          {QStringLiteral("connectedAtEnd"), connectedAtEnd},
                          {QStringLiteral("polled"), polled},
                          {QStringLiteral("closedByStation"), closed},
                          {QStringLiteral("calls"), calls},
                          {QStringLiteral("statusAnswers"), answers},
                          {QStringLiteral("requests"), requests},
                          {QStringLiteral("minRequestsPerPeer"), minRequests},
                          {QStringLiteral("maxRequestsPerPeer"), maxRequests},
                          {QStringLiteral("gapsOver2s"), gaps},
                          {QStringLiteral("longestRequestGapMs"), longestGap},
                          {QStringLiteral("cpuSeconds"), cpuSeconds() - cpuAtStart},
                          {QStringLiteral("elapsedMs"), clock.elapsed()}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    for (Peer &p : peers)
        p.link->close();
    return 0;
}
