// SNMP benchmarks, run by hand:
//   bench_snmp [--seconds S] [--rates R1,R2,...] [--codec-only]
// 1. Nanoseconds per message: decoding a trap and a GetResponse, encoding a GET.
// 2. Trap intake: a paced sender offers SNMPv1 traps over loopback at rising rates,
//    S seconds per rate, to the station's trap socket and to net-snmp's snmptrapd
//    on the same machine; for each the highest rate with no datagram lost.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "snmp/snmpclient.h"
#include "snmp/snmpmessage.h"

namespace {

// Captured with snmptrap -v 1 (enterprise 6/5, one INTEGER binding) and from snmpd.
const QByteArray trapBytes = QByteArray::fromHex(
    "303b02010004067075626c6963a42e06082b0601040181fd5940047f000001020106020105430301422f"
    "3011300f060a2b0601040181fd59010202010" "7");
const QByteArray responseBytes = QByteArray::fromHex(
    "303702010104067075626c6963a22a02042695cd810201000201003" "01c301a060b2b0601040181fd59"
    "020200040b58454c2d30382074657374");

volatile int sink = 0;

template<typename F>
double nsPerCall(F f, int iterations)
{
    for (int i = 0; i < iterations / 10; ++i)
        f(); // warm up
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < iterations; ++i)
        f();
    return double(clock.nsecsElapsed()) / iterations;
}

void codecFigures()
{
    const int n = 2000000;
    const double trap = nsPerCall([] {
        TrapDesc t;
        sink += SnmpMessage::parseTrap(trapBytes, &t) + t.lastValue;
    }, n);
    const double response = nsPerCall([] {
        SnmpMessage::Response r;
        sink += SnmpMessage::parseResponse(responseBytes, &r) + int(r.text.size());
    }, n);
    const SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.100.4.0"));
    int id = 1;
    const double get = nsPerCall([&] {
        sink += int(SnmpMessage::buildGetRequest(QByteArrayLiteral("public"), id++, oid).size());
    }, n);
    std::printf("decode trap (61 bytes):        %8.1f ns/message\n", trap);
    std::printf("decode GetResponse (57 bytes): %8.1f ns/message\n", response);
    std::printf("encode GetRequest (46 bytes):  %8.1f ns/message\n", get);
}

// Sends `count` copies of the trap to 127.0.0.1:port, `rate` per second, on its
// own thread; returns how many went out.
qint64 offerTraps(quint16 port, int rate, int seconds, std::atomic<bool> *done)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const qint64 count = qint64(rate) * seconds;
    qint64 sent = 0;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 dueNs = i * 1000000000LL / rate;
        for (int spin = 0; spin < 100000000; ++spin) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const qint64 elapsed = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
            const qint64 wait = dueNs - elapsed;
            if (wait <= 0)
                break;
            if (wait > 200000) {
                timespec pause{0, long(wait - 100000)};
                nanosleep(&pause, nullptr);
            }
        }
        if (::sendto(fd, trapBytes.constData(), size_t(trapBytes.size()), 0,
                     reinterpret_cast<const sockaddr *>(&to), sizeof to) == trapBytes.size())
            ++sent;
    }
    ::close(fd);
    done->store(true);
    return sent;
}

// Runs the event loop until `done` and then until `count()` stops growing (at
// most 5 s more).
template<typename Count>
void drain(const std::atomic<bool> &done, Count count)
{
    QEventLoop loop;
    QTimer tick;
    qint64 last = -1;
    int quiet = 0;
    int afterDone = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!done.load())
            return;
        ++afterDone;
        const qint64 now = count();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
        if (quiet >= 5 || afterDone > 50)
            loop.quit();
    });
    tick.start(100);
    loop.exec();
}

qint64 stationIntake(int rate, int seconds, qint64 *sent)
{
    SnmpClient client;
    if (client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)) != SnmpClient::Bound)
        return -1;
    qint64 received = 0;
    QObject::connect(&client, &SnmpClient::trap, &client, [&received](TrapDesc) { ++received; });
    std::atomic<bool> done{false};
    std::thread sender([&] { *sent = offerTraps(client.trapPort(), rate, seconds, &done); });
    drain(done, [&] { return received; });
    sender.join();
    return received;
}

qint64 countLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().count("T .");
}

qint64 trapdIntake(const QString &snmptrapd, int rate, int seconds, qint64 *sent)
{
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("snmptrapd.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return -1;
    conf.write("disableAuthorization yes\n");
    conf.close();
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = probe.localPort();
    probe.close();
    const QString log = dir.filePath(QStringLiteral("traps.log"));
    QProcess trapd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIBS"), QString());
    trapd.setProcessEnvironment(env);
    trapd.start(snmptrapd, {QStringLiteral("-f"), QStringLiteral("-Lf"), log, QStringLiteral("-C"),
                            QStringLiteral("-c"), conf.fileName(), QStringLiteral("-On"), QStringLiteral("-n"),
                            QStringLiteral("-F"), QStringLiteral("T %v\n"),
                            QStringLiteral("udp:127.0.0.1:%1").arg(port)});
    if (!trapd.waitForStarted(5000))
        return -1;
    for (int i = 0; i < 50; ++i) { // until it has started up
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("NET-SNMP version"))
            break;
        QThread::msleep(100);
    }
    std::atomic<bool> done{false};
    std::thread sender([&] { *sent = offerTraps(port, rate, seconds, &done); });
    drain(done, [&] { return countLines(log); });
    sender.join();
    trapd.terminate(); // SIGTERM to its own PID
    if (!trapd.waitForFinished(5000)) {
        trapd.kill();
        trapd.waitForFinished(5000);
    }
    return countLines(log);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int seconds = 10;
    QList<int> rates = {2000, 5000, 10000, 20000, 50000, 100000, 200000};
    bool codecOnly = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = qBound(1, args[++i].toInt(), 60);
        } else if (args[i] == QLatin1String("--rates") && i + 1 < args.size()) {
            rates.clear();
            for (const QString &r : args[++i].split(QLatin1Char(',')))
                rates << qBound(1, r.toInt(), 1000000);
        } else if (args[i] == QLatin1String("--codec-only")) {
            codecOnly = true;
        } else {
            std::printf("usage: bench_snmp [--seconds S] [--rates R1,R2,...] [--codec-only]\n");
            return 2;
        }
    }
    codecFigures();
    if (codecOnly)
        return 0;

    QString snmptrapd = QStandardPaths::findExecutable(QStringLiteral("snmptrapd"));
    if (snmptrapd.isEmpty())
        snmptrapd = QStandardPaths::findExecutable(QStringLiteral("snmptrapd"), {QStringLiteral("/usr/sbin")});
    std::printf("\ntrap intake, %d s per rate (sent / received)\n", seconds);
    std::printf("%10s  %24s  %24s\n", "rate/s", "station", "snmptrapd");
    int stationBest = 0, trapdBest = 0;
    bool stationLost = false, trapdLost = false;
    for (int rate : rates) {
        if (stationLost && trapdLost)
            break;
        QString stationText = QStringLiteral("-"), trapdText = QStringLiteral("-");
        if (!stationLost) {
            qint64 sent = 0;
            const qint64 got = stationIntake(rate, seconds, &sent);
            stationText = QStringLiteral("%1 / %2").arg(sent).arg(got);
            if (got == sent && sent > 0)
                stationBest = rate;
            else
                stationLost = true;
        }
        if (!trapdLost && !snmptrapd.isEmpty()) {
            qint64 sent = 0;
            const qint64 got = trapdIntake(snmptrapd, rate, seconds, &sent);
            trapdText = QStringLiteral("%1 / %2").arg(sent).arg(got);
            if (got == sent && sent > 0)
                trapdBest = rate;
            else
                trapdLost = true;
        } else if (snmptrapd.isEmpty()) {
            trapdLost = true;
        }
        std::printf("%10d  %24s  %24s\n", rate, qPrintable(stationText), qPrintable(trapdText));
        std::fflush(stdout);
    }
    std::printf("highest rate without loss: station %d/s, snmptrapd %d/s\n", stationBest, trapdBest);
    return sink == 42 ? 1 : 0;
}
