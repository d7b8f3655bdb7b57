// XEL-08 TCP link timings.
//
//   bench_xellink frames [count]           ns per status frame read from the stream
//   bench_xellink links [links] [seconds]   links connected to one station, each
//                                           polled every second with a 5 s answer time
//
// "links" starts a second process of itself holding the device ends (every device
// answers each request at once), and reports for the station's process: answers,
// time-outs on live links, CPU time per second and resident memory per link.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include "benchprocess.h"
#include "xel/xellink.h"
#include "xel/xellinkserver.h"
#include "xellinkpeer.h"

namespace {

// residentMb() gives megabytes, which are converted to kilobytes and rounded.
long rssKb()
{
    return std::lround(residentMb() * 1024.0);
}

// Runs the event loop for `ms` without spinning.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One status frame is encoded and then repeated 64 times. For each chunk the number of reads is
// count divided by the frames per chunk, so 5,000,000 gives 5,000,000 single-frame reads or 78,125
// reads of 64 frames. The time is divided by the total number of frames. sum returns 1 if no frame
// was ever decoded.
int benchFrames(qint64 count)
{
    XelStatusFrame st;
    st.voltage = 126;
    const QByteArray one = st.encode();
    QByteArray many;
    for (int i = 0; i < 64; ++i)
        many += one;
    QList<XelLinkFrame> out;
    qint64 sum = 0;
    for (const auto &[label, chunk] : {std::pair<const char *, QByteArray>{"one frame per read", one},
                                       {"64 frames per read", many}}) {
        XelFrameReader reader;
        const qint64 reads = count / (chunk.size() / XelStatusFrame::Size);
        QElapsedTimer t;
        t.start();
        for (qint64 i = 0; i < reads; ++i) {
            reader.feed(chunk.constData(), int(chunk.size()), out);
            sum += out.size();
        }
        const double ns = double(t.nsecsElapsed()) / double(reads * (chunk.size() / XelStatusFrame::Size));
        std::printf("%-20s %8.1f ns per status frame\n", label, ns);
    }
    return sum > 0 ? 0 : 1;
}

// The device ends, in a process of their own.
int runPeers(int links, quint16 port)
{
    QList<XelLinkPeer *> peers;
    for (int i = 0; i < links; ++i) {
        auto *p = new XelLinkPeer(quint64(1000 + i), "XEL " + QByteArray::number(i));
        // Spread over loopback addresses so that no address runs short of ports.
        p->connectTo(port, QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + i % 200)));
        peers << p;
    }
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &report, [&peers] {
        int connected = 0;
        for (XelLinkPeer *p : std::as_const(peers))
            connected += p->isConnected();
        std::fprintf(stderr, "peers connected: %d\n", connected);
    });
    // The connected count is printed every 2 s only when BENCH_XEL_VERBOSE is set.
    if (qEnvironmentVariableIsSet("BENCH_XEL_VERBOSE"))
        report.start(2000);
    return QCoreApplication::exec();
}

int benchLinks(int links, int seconds)
{
    XelLinkServer server;
    // The limit on unidentified links is raised to the link count, so every peer can connect at
    // once before it has told its identity.
    server.setMaxUnidentified(links);
    if (!server.listen(0, QHostAddress(QHostAddress::LocalHost)))
        return 1;
    const long rssBefore = rssKb();

    // One Poll per identified link. QPointer turns null if the link is deleted, and answerTimer is
    // a child of the link, so it goes with it. pending marks a request that is still awaiting its
    // answer.
    struct Poll
    {
        QPointer<XelLink> link;
        QTimer *answerTimer = nullptr;
        bool pending = false;
    };
    QHash<quint64, Poll *> polls;
    qint64 answers = 0, timeouts = 0, requests = 0, closed = 0;
    bool measuring = false;

    // Polls are kept by identity. The time-out clears pending so the link is polled again, and
    // time-outs are counted only while measuring.
    QObject::connect(&server, &XelLinkServer::linkIdentified, &server, [&](XelLink *link) {
        auto *p = new Poll;
        p->link = link;
        p->answerTimer = new QTimer(link);
        p->answerTimer->setSingleShot(true);
        p->answerTimer->setInterval(5000);
        polls.insert(link->identity(), p);
        QObject::connect(p->answerTimer, &QTimer::timeout, link, [&, p] {
            p->pending = false;
            if (measuring)
                ++timeouts;
        });
        // An answer counts only if it meets a pending request during the measured period. It also
        // cancels that request's 5 s time-out.
        QObject::connect(link, &XelLink::answered, link, [&, p] {
            if (p->pending && measuring)
                ++answers;
            p->pending = false;
            p->answerTimer->stop();
        });
        QObject::connect(link, &XelLink::closed, &server, [&] { ++closed; });
    });

    QProcess peers;
    peers.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same program in "peers" mode with the link count and the station's port. Its
    // output goes straight to this console.
    peers.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("peers"), QString::number(links), QString::number(server.server()->serverPort())});
    QElapsedTimer wait;
    wait.start();
    // Waits up to 60 s, running the event loop in 100 ms steps, until every link is identified.
    while (polls.size() < links && wait.elapsed() < 60000)
        runFor(100);
    std::printf("%d links identified in %.1f s\n", links, wait.elapsed() / 1000.0);
    if (polls.size() < links) {
        std::printf("only %lld of %d links identified\n", qlonglong(polls.size()), links);
        peers.kill();
        peers.waitForFinished();
        return 1;
    }
    runFor(500);
    const long rssLinked = rssKb();

    // Every link is polled once a second, the polls spread over the second.
    QTimer tick;
    // There are 50 ticks a second, each polling ceil(links/50) links. With 500 links that is 10
    // per tick, covering indices 0 to 499 once a second. With 120 links it is 3 per tick: the 150
    // positions wrap, so links 0 to 29 are reached twice, and the second try is skipped if a
    // request is still pending.
    tick.setInterval(1000 / 50);
    int slot = 0;
    QList<Poll *> all = polls.values();
    QObject::connect(&tick, &QTimer::timeout, &server, [&] {
        const int per = (links + 49) / 50;
        for (int i = 0; i < per; ++i) {
            Poll *p = all.value((slot * per + i) % links);
            if (!p || !p->link || p->pending)
                continue;
            p->pending = true;
            ++requests;
            p->link->sendGetData();
            p->answerTimer->start();
        }
        slot = (slot + 1) % 50;
    });
    tick.start();
    // Warm-up of 5 s, then the measured period.
    runFor(5000);
    // Only the requests from the measured period are counted.
    measuring = true;
    requests = 0;
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    runFor(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = t.elapsed() / 1000.0;
    measuring = false;
    tick.stop();

    std::printf("links %d, measured %.1f s after 5 s warm-up\n", links, wall);
    std::printf("requests %lld, answers %lld, time-outs on live links %lld, links closed %lld\n",
                qlonglong(requests), qlonglong(answers), qlonglong(timeouts), qlonglong(closed));
    std::printf("station CPU %.1f %% of one core (%.2f s CPU over %.1f s)\n", 100.0 * cpu / wall, cpu, wall);
    std::printf("resident memory: %ld kB before, %ld kB with the links: %.1f kB per link\n", rssBefore,
                rssLinked, double(rssLinked - rssBefore) / links);
    peers.kill();
    peers.waitForFinished();
    qDeleteAll(polls);
    // The exit code is 2 if any live link timed out.
    return timeouts == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    if (mode == QLatin1String("frames"))
        return benchFrames(a.size() > 2 ? a[2].toLongLong() : 5000000);
    if (mode == QLatin1String("links"))
        return benchLinks(a.size() > 2 ? a[2].toInt() : 500, a.size() > 3 ? a[3].toInt() : 30);
    // "peers" mode is only started by benchLinks, which always passes the count and the port.
    if (mode == QLatin1String("peers"))
        return runPeers(a[2].toInt(), quint16(a[3].toUInt()));
    std::printf("usage: bench_xellink frames [count] | links [links] [seconds]\n");
    return mode == QLatin1String("--help") ? 0 : 1;
}
