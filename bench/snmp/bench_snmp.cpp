// SNMP codec timings, run by hand: nanoseconds per message for decoding a trap
// and a GetResponse and encoding a GET. The station's trap intake is measured end
// to end, on the real program, by bench_trapstorm.py.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    codecFigures();
    return sink == 42 ? 1 : 0;
}
