// Many XEL-08s on their TCP link from one process, for benchmarks and soak runs
// against a running station:
//
//   xellinkload --port 7500 --count 500 --seconds 60 [--first-identity N]
//               [--name-prefix TEXT] [--sources K] [--stagger MS]
//
// Each peer has its own identity (first-identity + i) and name (prefix + i),
// connects from one of K loopback addresses (127.0.0.1 .. 127.0.0.K), answers
// the station's GetInfo and GetData and records its frames. After `seconds` it
// prints one line of JSON: how many peers connected and identified (were polled),
// how many the station closed, the status answers sent, and the longest gap
// between two status requests of one peer (a poll that timed out at the station
// shows as a long gap). Traffic goes to 127.0.0.1 only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "xellinkpeer.h"

namespace {

struct Peer
{
    std::unique_ptr<XelLinkPeer> link;
    bool connected = false;
    bool closedByStation = false;
    qint64 lastRequestMs = -1;
    qint64 longestGapMs = 0;
    int requests = 0;
};

// Every loop normal and every value within its thresholds: the station raises no
// alarm, so a run measures the link and not the alarm handling.
XelStatusFrame quietStatus()
{
    XelStatusFrame s;
    for (int i = 0; i < 4; ++i) {
        s.loopType[i] = 1;
        s.loopState[i] = 1;
    }
    s.humidLow = 20;
    s.humidHigh = 80;
    s.humidity = 45;
    s.tempLow = -10;
    s.tempHigh = 40;
    s.temperature = 21;
    s.voltLow = 105;
    s.voltHigh = 142;
    s.voltage = 126;
    s.input220State[0] = 1;
    s.input220State[1] = 1;
    s.loopPowerOffTime = 5;
    return s;
}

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
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Run time after the last connect."),
                                        QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption firstOpt(QStringLiteral("first-identity"), QStringLiteral("Identity of the first peer."),
                                      QStringLiteral("id"), QStringLiteral("1000000"));
    const QCommandLineOption prefixOpt(QStringLiteral("name-prefix"), QStringLiteral("Name prefix."),
                                       QStringLiteral("text"), QStringLiteral("XEL-"));
    const QCommandLineOption sourcesOpt(QStringLiteral("sources"), QStringLiteral("Loopback source addresses."),
                                        QStringLiteral("k"), QStringLiteral("1"));
    const QCommandLineOption staggerOpt(QStringLiteral("stagger"), QStringLiteral("Milliseconds between connects."),
                                        QStringLiteral("ms"), QStringLiteral("2"));
    parser.addOptions({portOpt, countOpt, secondsOpt, firstOpt, prefixOpt, sourcesOpt, staggerOpt});
    parser.process(app);

    const quint16 port = quint16(parser.value(portOpt).toUInt());
    const int count = std::clamp(parser.value(countOpt).toInt(), 1, 20000);
    const int seconds = std::clamp(parser.value(secondsOpt).toInt(), 1, 24 * 3600);
    const quint64 first = parser.value(firstOpt).toULongLong();
    const QByteArray prefix = parser.value(prefixOpt).toUtf8();
    const int sources = std::clamp(parser.value(sourcesOpt).toInt(), 1, 254);
    const int stagger = std::clamp(parser.value(staggerOpt).toInt(), 0, 10000);

    QElapsedTimer clock;
    clock.start();
    std::vector<Peer> peers(static_cast<size_t>(count));
    int started = 0;

    auto connectNext = [&] {
        if (started >= count)
            return;
        const int i = started++;
        Peer &p = peers[size_t(i)];
        p.link = std::make_unique<XelLinkPeer>(first + quint64(i), prefix + QByteArray::number(i));
        p.link->setStatus(quietStatus());
        QObject::connect(p.link.get(), &XelLinkPeer::stationFrame, p.link.get(), [&p, &clock](const QByteArray &f) {
            p.connected = true;
            if (f.size() >= 2 && quint8(f[1]) == 0x11) {
                const qint64 now = clock.elapsed();
                if (p.lastRequestMs >= 0)
                    p.longestGapMs = std::max(p.longestGapMs, now - p.lastRequestMs);
                p.lastRequestMs = now;
                ++p.requests;
            }
        });
        p.link->connectTo(port, QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + i % sources)));
    };

    QTimer connector;
    connector.setInterval(stagger);
    QObject::connect(&connector, &QTimer::timeout, &app, [&] {
        connectNext();
        if (started >= count) {
            connector.stop();
            QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        }
    });
    connector.start();
    // A peer that was connected and is no longer was closed by the station.
    QTimer watch;
    watch.setInterval(200);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        for (Peer &p : peers)
            if (p.link && p.connected && !p.closedByStation && !p.link->isConnected())
                p.closedByStation = true;
    });
    watch.start();
    app.exec();

    int connected = 0, polled = 0, closed = 0, answers = 0;
    qint64 longestGap = 0;
    for (const Peer &p : peers) {
        connected += p.connected ? 1 : 0;
        polled += p.requests >= 2 ? 1 : 0;
        closed += p.closedByStation ? 1 : 0;
        if (p.link)
            answers += p.link->statusAnswers();
        longestGap = std::max(longestGap, p.longestGapMs);
    }
    QJsonObject out{{QStringLiteral("peers"), count},
                    {QStringLiteral("connected"), connected},
                    {QStringLiteral("polled"), polled},
                    {QStringLiteral("closedByStation"), closed},
                    {QStringLiteral("statusAnswers"), answers},
                    {QStringLiteral("longestRequestGapMs"), longestGap},
                    {QStringLiteral("elapsedMs"), clock.elapsed()}};
    printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}
