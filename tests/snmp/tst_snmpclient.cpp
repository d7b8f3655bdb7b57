#include <QElapsedTimer>
#include <QMap>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QScopeGuard>
#include <QTest>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "datagramsender.h"
#include "snmp/snmpclient.h"
#include "snmp/snmpmessage.h"
#include "snmp/snmpreader.h"
#include "snmptestsupport.h"

// SnmpClient against a real net-snmp agent and snmptrap on loopback, and against
// a socket of the test where answers have to be wrong on purpose.
class tst_SnmpClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void getAnswers_data();
    void getAnswers();
    void unexpectedAnswerDump();
    void unsignedDefault_data();
    void unsignedDefault();
    void setIntegerReadBack_data();
    void setIntegerReadBack();
    void setStringReadBack_data();
    void setStringReadBack();
    void setAnswersTellWhatWasTaken();
    void ownCommunities();
    void answerMatching();
    void peerOfASender_data();
    void peerOfASender();
    void answerWithOtherCommunity_data();
    void answerWithOtherCommunity();
    void malformedAnswerIsDropped();
    void requestIds();
    void idsRestartWithNewSockets();
    void malformedFloodIsThrottled();
    void refusedSets();
    void bindFailures();
    void reinitInsideAnswerHandler();
    void answersDuringANestedLoop();
    void traps_data();
    void traps();
    void malformedTrapIsDropped();
    void stopTrapsDeliversWhatWasRead();
    void heldDeliveriesWaitForTheHoldsEnd();
    void trapBurst();
    void trapsBeyondTheBoundAreCounted_data();
    void trapsBeyondTheBoundAreCounted();
    void theLastReadTellsEveryTrapNotStored_data();
    void theLastReadTellsEveryTrapNotStored();
    void dropsAreCountedWhileTheReaderWaits();
    void noTrapLostThroughARenewal_data();
    void noTrapLostThroughARenewal();
    void answersReadAgainAfterABacklog();
    void answersGoBeforeWaitingTraps();
    void oneDeliveryWaitsAtATime();

private:
    static void bindClient(SnmpClient &client, quint16 agentPort);
    // A socket of the test in the place of the agent.
    static void bindToSocket(QUdpSocket &agent, SnmpClient &client);
    static QTextCodec *cp1251() { return QTextCodec::codecForName("Windows-1251"); }
    SnmpAgent m_agent;
};

static const QString E = QStringLiteral(".1.3.6.1.4.1.32473");

// net-snmp's answer to a GET (INTEGER -10) with `id` and `community` put in.
static QByteArray answerFor(int id, const QByteArray &community)
{
    const QByteArray captured = loadHexFixture(QStringLiteral("get-v2c-response-negative.hex"));
    if (captured.size() < 20 || community.size() > 100)
        return QByteArray();
    // 30 len | 02 01 01 | 04 06 "public" | a2 len 02 03 <id> ...
    const QByteArray pdu = captured.mid(13);
    QByteArray rest = pdu.mid(2);
    rest.replace(0, 5, QByteArray::fromHex("0204") + QByteArray(1, char(id)) + QByteArray(3, '\0'));
    QByteArray body = QByteArray::fromHex("020101") + char(0x04) + char(community.size()) + community
        + char(pdu[0]) + char(rest.size()) + rest;
    return char(0x30) + QByteArray(1, char(body.size())) + body;
}


// The fixture's trap with its last binding an INTEGER of four bytes: `number`.
static QByteArray numberedTrap(quint32 number)
{
    QByteArray trap = QByteArray::fromHex("303e02010004067075626c6963a43106082b0601040181fd5940047f000001020106020105"
                                          "430301422f3014301206"
                                          "0a2b0601040181fd5901020204");
    for (int shift = 24; shift >= 0; shift -= 8)
        trap += char((number >> shift) & 0xff);
    return trap;
}

// Sends the traps numbered `first` to `first` + `count` - 1, as sendDatagrams.
static bool sendNumbered(quint16 port, quint32 first, quint32 count)
{
    return sendDatagrams(port, count, [first](quint64 i) { return numberedTrap(first + quint32(i)); });
}

void tst_SnmpClient::initTestCase()
{
    if (!SnmpAgent::available())
        QSKIP("snmpd is not installed");
    QVERIFY2(m_agent.start(), qPrintable(m_agent.errorString()));
}

void tst_SnmpClient::bindClient(SnmpClient &client, quint16 agentPort)
{
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    QVERIFY(client.requestPort() != 0);
    QVERIFY(client.trapPort() != 0);
    client.setAgentPort(agentPort);
}

void tst_SnmpClient::bindToSocket(QUdpSocket &agent, SnmpClient &client)
{
    QVERIFY(agent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    bindClient(client, agent.localPort());
}

void tst_SnmpClient::getAnswers_data()
{
    QTest::addColumn<QString>("oid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("INTEGER") << E + QStringLiteral(".2.1.0") << int(Delivery::Number) << qint64(42) << QString() << 0;
    QTest::newRow("negative INTEGER") << E + QStringLiteral(".2.4.0") << int(Delivery::Number) << qint64(-10) << QString() << 0;
    QTest::newRow("text") << E + QStringLiteral(".2.2.0") << int(Delivery::Text) << qint64(0) << QStringLiteral("XEL-08 test") << 0;
    QTest::newRow("200-byte text") << E + QStringLiteral(".3.1.0") << int(Delivery::Text) << qint64(0)
                                   << QString(200, QLatin1Char('L')) << 0;
    QTest::newRow("Windows-1251 text") << E + QStringLiteral(".3.4.0") << int(Delivery::Text) << qint64(0)
                                       << QString::fromUtf8("Датчик") << 0;
    QTest::newRow("Counter32 max") << E + QStringLiteral(".2.3.0") << int(Delivery::Unsigned) << qint64(4294967295LL)
                                   << QString() << 0;
    QTest::newRow("Gauge32 max") << E + QStringLiteral(".3.3.0") << int(Delivery::Unsigned) << qint64(4294967295LL)
                                 << QString() << 0;
    QTest::newRow("TimeTicks above 2^31") << E + QStringLiteral(".3.2.0") << int(Delivery::Unsigned) << qint64(4000000000LL)
                                          << QString() << 0;
    QTest::newRow("device type, index 0") << E + QStringLiteral(".100.4.0") << int(Delivery::Number) << qint64(3) << QString()
                                          << 0;
    QTest::newRow("noSuchObject: no value") << E + QStringLiteral(".9.157") << int(Delivery::Number) << qint64(-1) << QString()
                                            << 157;
}

void tst_SnmpClient::getAnswers()
{
    QFETCH(QString, oid);
    QFETCH(int, kind);
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QFETCH(int, index);
    SnmpClient client;
    bindClient(client, m_agent.port());
    RecordingResponder device;
    SnmpOid encoded(oid);
    const int id = client.sendSnmpRequest(&device, &encoded);
    QCOMPARE(id, 1);
    QVERIFY(client.isPending(id));
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 10000);
    const Delivery d = device.deliveries.first();
    QCOMPARE(d.reqId, id);
    QCOMPARE(int(d.kind), kind);
    QCOMPARE(d.index, index);
    if (kind == Delivery::Text) {
        const QString decoded = oid.endsWith(QLatin1String(".3.4.0")) ? cp1251()->toUnicode(d.text.toLatin1())
                                                                      : d.text;
        QCOMPARE(decoded, text);
    } else {
        QCOMPARE(d.value, number);
    }
    QVERIFY(!client.isPending(id));
    QCOMPARE(client.counters().answers, quint64(1));
}

// An answer without a value that the form calls unexpected is dumped from the
// PDU on: the community never reaches the log.
void tst_SnmpClient::unexpectedAnswerDump()
{
    SnmpClient client;
    bindClient(client, m_agent.port());
    RecordingResponder device;
    device.result = 1;
    SnmpOid oid(E + QStringLiteral(".9.9.0"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^parseSnmpData IP sender:  \"?127\\.0\\.0\\.1")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^parseSnmpData request:  a2 [0-9a-f ]+ 80 $")));
    client.sendSnmpRequest(&device, &oid);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 10000);
    QCOMPARE(device.deliveries.first().value, qint64(-1));
}

// A form that takes no unsigned values gets them as numbers that never read as
// the -1 of "no value" nor as negative.
class PlainResponder : public SnmpResponder
{
public:
    int processSnmpRequest(int, int value, int) override { return last = value, 0; }
    void processSnmpRequestString(int, const QString &, int) override {}
    QHostAddress deviceAddress() const override { return QHostAddress(); }
    int last = 0;
};

void tst_SnmpClient::unsignedDefault_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("delivered");
    QTest::newRow("small") << quint32(5) << 5;
    QTest::newRow("INT_MAX") << quint32(INT_MAX) << INT_MAX;
    QTest::newRow("2^31") << quint32(2147483648u) << INT_MAX;
    QTest::newRow("4294967295") << quint32(4294967295u) << INT_MAX;
}

void tst_SnmpClient::unsignedDefault()
{
    QFETCH(quint32, value);
    QFETCH(int, delivered);
    PlainResponder device;
    device.processSnmpRequestUnsigned(1, value, 0);
    QCOMPARE(device.last, delivered);
}

void tst_SnmpClient::setIntegerReadBack_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("-10") << -10;
    QTest::newRow("200") << 200;
    QTest::newRow("65535") << 65535;
    QTest::newRow("INT_MAX") << INT_MAX;
    QTest::newRow("INT_MIN") << INT_MIN;
}

void tst_SnmpClient::setIntegerReadBack()
{
    QFETCH(int, value);
    SnmpClient client;
    bindClient(client, m_agent.port());
    RecordingResponder device;
    SnmpOid oid(E + QStringLiteral(".2.1.0"));
    const int setId = client.sendSnmpSetInt(&device, &oid, value);
    QVERIFY(setId != 0);
    QVERIFY(!client.isPending(setId));
    // The SET's own answer is dropped: its id was never registered.
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, quint64(1), 10000);
    client.sendSnmpRequest(&device, &oid);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 10000);
    QCOMPARE(device.deliveries.first().value, qint64(value));
}

void tst_SnmpClient::setStringReadBack_data()
{
    QTest::addColumn<QString>("oid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << E + QStringLiteral(".2.2.0") << QByteArray("gw-renamed");
    QTest::newRow("200 bytes, long-form lengths") << E + QStringLiteral(".2.2.0") << QByteArray(200, 'Z');
    QTest::newRow("Windows-1251") << E + QStringLiteral(".3.4.0")
                                  << QTextCodec::codecForName("Windows-1251")->fromUnicode(
                                         QString::fromUtf8("Лампа №3 ЇєЁё"));
}

void tst_SnmpClient::setStringReadBack()
{
    QFETCH(QString, oid);
    QFETCH(QByteArray, bytes);
    SnmpClient client;
    bindClient(client, m_agent.port());
    RecordingResponder device;
    SnmpOid encoded(oid);
    // Only the first `length` bytes go out.
    QVERIFY(client.sendSnmpSetString(&device, &encoded, bytes + "tail", int(bytes.size())) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, quint64(1), 10000);
    client.sendSnmpRequest(&device, &encoded);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 10000);
    QCOMPARE(device.deliveries.first().text.toLatin1(), bytes);
}

void tst_SnmpClient::ownCommunities()
{
    SnmpAgent agent;
    QVERIFY2(agent.start(3, QStringLiteral("ro-s3cret"), QStringLiteral("rw-s3cret")),
             qPrintable(agent.errorString()));
    SnmpClient client;
    bindClient(client, agent.port());
    QVERIFY(!client.setCommunities(QString(), QStringLiteral("x")));
    QVERIFY(!client.setCommunities(QStringLiteral("x"), QString(256, QLatin1Char('w'))));
    QVERIFY(client.setCommunities(QStringLiteral("ro-s3cret"), QStringLiteral("rw-s3cret")));
    RecordingResponder device;
    SnmpOid oid(E + QStringLiteral(".2.1.0"));
    QVERIFY(client.sendSnmpSetInt(&device, &oid, 77) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, quint64(1), 10000);
    client.sendSnmpRequest(&device, &oid);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 10000);
    QCOMPARE(device.deliveries.first().value, qint64(77));
}

// Answers count only from the address and port the request went to, with an id
// that is still pending.
void tst_SnmpClient::answerMatching()
{
    QUdpSocket agent;
    QVERIFY(agent.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QUdpSocket otherPort;
    QVERIFY(otherPort.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QUdpSocket otherAddress;
    QVERIFY(otherAddress.bind(QHostAddress(QStringLiteral("127.0.0.2")), agent.localPort()));

    SnmpClient client;
    bindClient(client, agent.localPort());
    QVERIFY(client.setCommunities(QStringLiteral("my-read"), QStringLiteral("my-write")));
    RecordingResponder device;
    SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.100.4.0"));
    const int id = client.sendSnmpRequest(&device, &oid);
    QTRY_VERIFY_WITH_TIMEOUT(agent.hasPendingDatagrams(), 5000);
    const QNetworkDatagram request = agent.receiveDatagram();
    QCOMPARE(request.data().toHex(' '), SnmpMessage::buildGetRequest("my-read", id, oid).toHex(' '));
    const QHostAddress station = request.senderAddress();
    const quint16 stationPort = quint16(request.senderPort());
    QCOMPARE(stationPort, client.requestPort());

    // An answer in net-snmp's form with our id and community put in.
    QByteArray answer = answerFor(id, "my-read");
    QVERIFY(!answer.isEmpty());
    QByteArray wrongId = answerFor(id + 1, "my-read");

    const quint64 before = client.counters().unexpectedAnswers;
    otherPort.writeDatagram(answer, station, stationPort);
    otherAddress.writeDatagram(answer, station, stationPort);
    agent.writeDatagram(wrongId, station, stationPort);
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, before + 3, 5000);
    QVERIFY(device.deliveries.isEmpty());
    QVERIFY(client.isPending(id));

    agent.writeDatagram(answer, station, stationPort);
    agent.writeDatagram(answer, station, stationPort); // a repeated answer
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, before + 4, 5000);
    QCOMPARE(device.deliveries.size(), 1);
    QCOMPARE(device.deliveries.first().value, qint64(-10));
    QVERIFY(!client.isPending(id));
}

// A peer at the device's address and port that answers with another community
// than the request carried (it does not know it) is not taken for the device.
// An answer is matched to its request by the sender as the socket gives it: an
// IPv4-mapped sender is the device's IPv4 address, the port counts, and a
// QHostAddress is made only where one is shown.
void tst_SnmpClient::peerOfASender_data()
{
    QTest::addColumn<QString>("sender");       // as received
    QTest::addColumn<int>("senderPort");
    QTest::addColumn<QString>("device");       // the device's address, agent port 161
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("shown");
    QTest::newRow("IPv4") << "127.0.0.9" << 161 << "127.0.0.9" << true << "127.0.0.9";
    QTest::newRow("IPv4 other port") << "127.0.0.9" << 1161 << "127.0.0.9" << false << "127.0.0.9";
    QTest::newRow("IPv4 other address") << "127.0.0.8" << 161 << "127.0.0.9" << false << "127.0.0.8";
    QTest::newRow("IPv4-mapped sender") << "::ffff:127.0.3.233" << 161 << "127.0.3.233" << true << "127.0.3.233";
    QTest::newRow("IPv4-mapped device") << "127.0.3.233" << 161 << "::ffff:127.0.3.233" << true << "127.0.3.233";
    QTest::newRow("IPv6") << "::1" << 161 << "::1" << true << "::1";
    QTest::newRow("IPv6 other") << "::2" << 161 << "::1" << false << "::2";
    QTest::newRow("IPv6 beside IPv4") << "::1" << 161 << "127.0.0.1" << false << "::1";
}

void tst_SnmpClient::peerOfASender()
{
    QFETCH(QString, sender);
    QFETCH(int, senderPort);
    QFETCH(QString, device);
    QFETCH(bool, matches);
    QFETCH(QString, shown);
    sockaddr_storage from{};
    const QHostAddress address(sender);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&from);
        in->sin_family = AF_INET;
        in->sin_port = htons(quint16(senderPort));
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
    } else {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&from);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(quint16(senderPort));
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, a.c, 16);
    }
    const SnmpPeer peer = SnmpPeer::fromSocket(&from);
    const SnmpPeer expected = SnmpPeer::fromAddress(QHostAddress(device), 161);
    QCOMPARE(peer == expected, matches);
    QCOMPARE(peer != expected, !matches);
    QCOMPARE(peer.address(), QHostAddress(shown));
    QCOMPARE(peer.port, quint16(senderPort));
    QVERIFY(SnmpPeer::fromAddress(QHostAddress(), 161).isNull());
}

void tst_SnmpClient::answerWithOtherCommunity_data()
{
    QTest::addColumn<QByteArray>("community");
    QTest::newRow("another") << QByteArray("public");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter") << QByteArray("my-rea");
    QTest::newRow("longer") << QByteArray("my-read2");
    QTest::newRow("other case") << QByteArray("MY-READ");
    QTest::newRow("the write community") << QByteArray("my-write");
}

void tst_SnmpClient::answerWithOtherCommunity()
{
    QFETCH(QByteArray, community);
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    QVERIFY(client.setCommunities(QStringLiteral("my-read"), QStringLiteral("my-write")));
    RecordingResponder device;
    const SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.100.4.0"));
    auto send = [&client, &device, &agent, oid](int *id) {
        SnmpOid asked = oid;
        *id = client.sendSnmpRequest(&device, &asked);
        (void)QTest::qWaitFor([&agent] { return agent.hasPendingDatagrams(); }, 5000); // an empty datagram fails below
        return agent.receiveDatagram();
    };
    int id = 0;
    const QNetworkDatagram request = send(&id);
    QVERIFY(!request.data().isEmpty());
    const QHostAddress station = request.senderAddress();
    const quint16 stationPort = quint16(request.senderPort());

    agent.writeDatagram(answerFor(id, community), station, stationPort);
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, quint64(1), 5000);
    QVERIFY(device.deliveries.isEmpty());
    QVERIFY(client.isPending(id));

    // The communities changed after the request: its answer still carries the old one.
    QVERIFY(client.setCommunities(QStringLiteral("next-read"), QStringLiteral("next-write")));
    agent.writeDatagram(answerFor(id, "my-read"), station, stationPort);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 5000);
    QCOMPARE(device.deliveries.first().value, qint64(-10));
    QCOMPARE(client.counters().unexpectedAnswers, quint64(1));

    // The same identifier asked again goes out under its new id and the new
    // community, also after the id wraps.
    for (int next : {0, -2}) {
        if (next != 0)
            client.setNextRequestId(next);
        int sent = 0;
        const QByteArray bytes = send(&sent).data();
        if (next != 0)
            QCOMPARE(sent, next);
        QCOMPARE(bytes.toHex(' '), SnmpMessage::buildGetRequest("next-read", sent, oid).toHex(' '));
    }
}

void tst_SnmpClient::malformedAnswerIsDropped()
{
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    RecordingResponder device;
    SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0"));
    const int id = client.sendSnmpRequest(&device, &oid);
    QTRY_VERIFY_WITH_TIMEOUT(agent.hasPendingDatagrams(), 5000);
    const QNetworkDatagram request = agent.receiveDatagram();
    const QList<QByteArray> junk = {QByteArray::fromHex("31"), QByteArray::fromHex("3084ffffffff"),
                                    QByteArray::fromHex("30 05 02 01 01 04"), QByteArray(1500, '\xff')};
    for (const QByteArray &j : junk)
        agent.writeDatagram(j, request.senderAddress(), quint16(request.senderPort()));
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().malformedAnswers, quint64(junk.size()), 5000);
    QVERIFY(client.isPending(id));
    QVERIFY(device.deliveries.isEmpty());
}

void tst_SnmpClient::requestIds()
{
    SnmpClient client;
    bindClient(client, PeerProcess::freeUdpPort());
    RecordingResponder device;
    SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0"));
    QCOMPARE(client.sendSnmpRequest(&device, &oid), 1);
    QCOMPARE(client.sendSnmpSetInt(&device, &oid, 5), 2); // one counter for GET and SET
    QCOMPARE(client.sendSnmpRequest(&device, &oid), 3);
    client.setNextRequestId(INT_MAX);
    QCOMPARE(client.sendSnmpRequest(&device, &oid), INT_MAX);
    QCOMPARE(client.sendSnmpRequest(&device, &oid), INT_MIN);
    client.setNextRequestId(-1);
    QCOMPARE(client.sendSnmpRequest(&device, &oid), -1);
    // 0 is never handed out, and 1 and 3 are still awaited.
    QCOMPARE(client.sendSnmpRequest(&device, &oid), 2);
    QCOMPARE(client.sendSnmpRequest(&device, &oid), 4);
    QCOMPARE(client.pendingCount(), 7);
    client.notRespond(1);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("notRespond.*not packet with req_id =.*1")));
    client.notRespond(1);
    client.forgetResponder(&device);
    QCOMPARE(client.pendingCount(), 0);
}

// New sockets hand out ids from 1 again, passing over the ids still awaited.
void tst_SnmpClient::idsRestartWithNewSockets()
{
    SnmpClient client;
    bindClient(client, PeerProcess::freeUdpPort());
    RecordingResponder device;
    SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0"));
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(client.sendSnmpRequest(&device, &oid), id);
    client.notRespond(1);
    QTest::ignoreMessage(QtDebugMsg, "reinitialSocets");
    QCOMPARE(client.reinitialSocets(), SnmpClient::Bound);
    QCOMPARE(client.sendSnmpRequest(&device, &oid), 1);
    QCOMPARE(client.sendSnmpRequest(&device, &oid), 4); // 2 and 3 are still awaited
    QCOMPARE(client.sendSnmpSetInt(&device, &oid, 1), 5);
    QVERIFY(client.isPending(2) && client.isPending(3));
}

namespace {
QStringList g_critical;
void captureCritical(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg)
        g_critical << text;
}

// Datagrams that the lines account for: one per line of a datagram, plus the
// counts of those held back.
quint64 accountedFor(const QStringList &lines)
{
    quint64 total = 0;
    static const QRegularExpression heldBack(QStringLiteral("(\\d+) malformed datagrams"));
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("ret = ")))
            ++total;
        const QRegularExpressionMatch m = heldBack.match(line);
        if (m.hasMatch())
            total += m.captured(1).toULongLong();
    }
    return total;
}
} // namespace

// A flood of malformed datagrams on both sockets: critical lines, at most one a
// second, that account for every datagram dropped.
void tst_SnmpClient::malformedFloodIsThrottled()
{
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    g_critical.clear();
    struct Capture
    {
        QtMessageHandler previous = qInstallMessageHandler(captureCritical);
        ~Capture() { qInstallMessageHandler(previous); }
    } capture;
    QElapsedTimer clock;
    clock.start();
    const int perSocket = 150; // within the sockets' receive buffers
    const QByteArray junk = QByteArray::fromHex("30 05 02 01 01 04");
    for (int i = 0; i < perSocket; ++i) {
        agent.writeDatagram(junk, QHostAddress(QHostAddress::LocalHost), client.trapPort());
        agent.writeDatagram(junk, QHostAddress(QHostAddress::LocalHost), client.requestPort());
    }
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().malformedTraps + client.counters().malformedAnswers,
                              quint64(2 * perSocket), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(accountedFor(g_critical), quint64(2 * perSocket), 5000);
    const qint64 seconds = clock.elapsed() / 1000;
    QVERIFY2(g_critical.size() <= 2 + seconds, qPrintable(g_critical.join(QLatin1Char('\n'))));
    QVERIFY(g_critical.first().startsWith(QLatin1String("parseSnmp")));
    QVERIFY(g_critical.first().contains(QLatin1String("ret = ")));
}

// A SET sent with its answer awaited reaches its device with the error status
// of the agent's answer: 0 for a value taken, the agent's reason for one
// refused; the value never comes as a reading.
void tst_SnmpClient::setAnswersTellWhatWasTaken()
{
    SnmpClient client;
    bindClient(client, m_agent.port());
    RecordingResponder device;
    SnmpOid writable(E + QStringLiteral(".2.1.0"));
    SnmpOid text(E + QStringLiteral(".2.2.0"));
    SnmpOid readOnly(E + QStringLiteral(".3.1.0"));
    SnmpOid textOnly(E + QStringLiteral(".3.4.0"));
    const int taken = client.sendSnmpSetInt(&device, &writable, 7, true);
    const int takenText = client.sendSnmpSetString(&device, &text, QByteArray("renamed"), 7, true);
    const int refused = client.sendSnmpSetInt(&device, &readOnly, 5, true);
    const int wrongType = client.sendSnmpSetInt(&device, &textOnly, 5, true);
    QVERIFY(client.isPending(taken) && client.isPending(takenText) && client.isPending(refused));
    QTRY_COMPARE_WITH_TIMEOUT(device.setAnswers.size(), 4, 10000);
    QCOMPARE(device.setAnswers.at(0), qMakePair(taken, 0));
    QCOMPARE(device.setAnswers.at(1), qMakePair(takenText, 0));
    QCOMPARE(device.setAnswers.at(2).first, refused);
    QCOMPARE(SnmpMessage::errorStatusName(device.setAnswers.at(2).second), QStringLiteral("notWritable"));
    QCOMPARE(device.setAnswers.at(3).first, wrongType);
    QCOMPARE(SnmpMessage::errorStatusName(device.setAnswers.at(3).second), QStringLiteral("wrongType"));
    QVERIFY(device.deliveries.isEmpty());
    QCOMPARE(client.pendingCount(), 0);
    // A SET whose answer is not awaited is dropped as before; one given up
    // (its answer late) is dropped too.
    client.sendSnmpSetInt(&device, &writable, 8);
    const int givenUp = client.sendSnmpSetInt(&device, &writable, 9, true);
    client.notRespond(givenUp);
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, quint64(2), 10000);
    QCOMPARE(device.setAnswers.size(), 4);
    QCOMPARE(SnmpMessage::errorStatusName(18), QStringLiteral("inconsistentName"));
    QCOMPARE(SnmpMessage::errorStatusName(19), QStringLiteral("error 19"));
}

void tst_SnmpClient::refusedSets()
{
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    RecordingResponder device;
    SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.2.2.0"));
    const QByteArray big(SnmpMessage::MaxMessageSize, 'x');
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("does not fit")));
    QCOMPARE(client.sendSnmpSetString(&device, &oid, big, int(big.size())), 0);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("outside the value")));
    QCOMPARE(client.sendSnmpSetString(&device, &oid, QByteArray("abc"), 4), 0);
    RecordingResponder noAddress;
    noAddress.address = QHostAddress();
    QCOMPARE(client.sendSnmpSetInt(&noAddress, &oid, 1), 0);
    // Nothing of that reached the wire; a sound SET does.
    const int id = client.sendSnmpSetString(&device, &oid, QByteArray(1000, 'y'), 1000);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(agent.hasPendingDatagrams(), 5000);
    QCOMPARE(agent.receiveDatagram().data(),
             SnmpMessage::buildSetString("private", id, oid, QByteArray(1000, 'y')));
    QTest::qWait(50);
    QVERIFY(!agent.hasPendingDatagrams());
}

void tst_SnmpClient::bindFailures()
{
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient first;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("bind request port")));
    QCOMPARE(first.bindSockets(holder.localPort(), 0, QHostAddress(QHostAddress::LocalHost)),
             SnmpClient::RequestPortFailed);
    QCOMPARE(first.trapPort(), quint16(0));
    SnmpClient second;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("bind trap port")));
    QCOMPARE(second.bindSockets(0, holder.localPort(), QHostAddress(QHostAddress::LocalHost)),
             SnmpClient::TrapPortFailed);
    // A second station on the same request port fails as well.
    SnmpClient bound;
    QCOMPARE(bound.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    SnmpClient copy;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("bind request port")));
    QCOMPARE(copy.bindSockets(bound.requestPort(), 0, QHostAddress(QHostAddress::LocalHost)),
             SnmpClient::RequestPortFailed);
}

// The watchdog may re-create the sockets while an answer is being handled; the
// reader must not touch a freed socket, and traffic goes on over the new ones.
void tst_SnmpClient::reinitInsideAnswerHandler()
{
    SnmpClient client;
    bindClient(client, m_agent.port());
    const quint16 requestPort = client.requestPort();
    RecordingResponder device;
    int reinits = 0;
    device.hook = [&] {
        if (reinits++ == 0)
            QCOMPARE(client.reinitialSocets(), SnmpClient::Bound);
    };
    SnmpOid oid(E + QStringLiteral(".2.4.0"));
    const int waiting = client.sendSnmpRequest(&device, &oid);
    Q_UNUSED(waiting);
    client.sendSnmpRequest(&device, &oid);
    QTRY_VERIFY_WITH_TIMEOUT(device.deliveries.size() >= 1, 10000);
    QCOMPARE(client.requestPort(), requestPort);
    client.sendSnmpRequest(&device, &oid);
    QTRY_VERIFY_WITH_TIMEOUT(device.deliveries.size() >= 2, 10000);
    QCOMPARE(device.deliveries.last().value, qint64(-10));
}

// A form that runs an event loop inside its answer (the pauses between SETs)
// while the rest of the same batch is still to be delivered: answers that arrive
// meanwhile are delivered too, not left waiting for good.
void tst_SnmpClient::answersDuringANestedLoop()
{
    SnmpClient client;
    bindClient(client, m_agent.port());
    RecordingResponder first;
    RecordingResponder second;
    SnmpOid oid(E + QStringLiteral(".2.4.0"));
    int late = 0;
    bool nested = false;
    first.hook = [&] {
        if (nested)
            return;
        nested = true;
        late = client.sendSnmpRequest(&second, &oid);
        QTest::qWait(500);
    };
    client.sendSnmpRequest(&first, &oid);
    const int early = client.sendSnmpRequest(&second, &oid);
    // Both answers arrive while this thread does not look: one batch.
    QThread::msleep(500);
    QTRY_VERIFY_WITH_TIMEOUT(nested, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(second.deliveries.size(), 2, 10000);
    QCOMPARE(second.deliveries.at(0).reqId, early);
    QCOMPARE(second.deliveries.at(1).reqId, late);
}

void tst_SnmpClient::traps_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("generic");
    QTest::addColumn<int>("specific");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("oid");
    QTest::newRow("coldStart") << QStringList{E, QStringLiteral("127.0.0.1"), QStringLiteral("0"),
                                              QStringLiteral("0"), QStringLiteral("1234")}
                               << QStringLiteral("127.0.0.1") << 0 << 0 << -1 << -1 << QString();
    QTest::newRow("specific 200, -10, from 127.0.0.2")
        << QStringList{QStringLiteral("--clientaddr=127.0.0.2"), E, QStringLiteral("10.0.0.9"), QStringLiteral("6"),
                       QStringLiteral("200"), QStringLiteral("1234"), E + QStringLiteral(".1.6.1.0"),
                       QStringLiteral("i"), QStringLiteral("-10")}
        << QStringLiteral("127.0.0.2") << 6 << 200 << -10 << -10 << E + QStringLiteral(".1.6.1.0");
    QTest::newRow("three bindings")
        << QStringList{E, QStringLiteral("127.0.0.1"), QStringLiteral("6"), QStringLiteral("3"), QStringLiteral("1234"),
                       E + QStringLiteral(".1.2.1"), QStringLiteral("i"), QStringLiteral("5"),
                       E + QStringLiteral(".1.2.2"), QStringLiteral("s"), QStringLiteral("loop"),
                       E + QStringLiteral(".1.2.3"), QStringLiteral("i"), QStringLiteral("7")}
        << QStringLiteral("127.0.0.1") << 6 << 3 << 5 << 7 << E + QStringLiteral(".1.2.3");
}

void tst_SnmpClient::traps()
{
    QFETCH(QStringList, args);
    QFETCH(QString, from);
    QFETCH(int, generic);
    QFETCH(int, specific);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, oid);
    const QString snmptrap = PeerProcess::findProgram(QStringLiteral("snmptrap"));
    if (snmptrap.isEmpty())
        QSKIP("snmptrap is not installed");
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::Any)), SnmpClient::Bound);
    QList<TrapDesc> received;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc t) { received.append(t); });
    QStringList full = {QStringLiteral("-v"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("public")};
    QStringList rest = args;
    while (!rest.isEmpty() && rest.first().startsWith(QLatin1String("--")))
        full << rest.takeFirst();
    full << QStringLiteral("127.0.0.1:%1").arg(client.trapPort()) << rest;
    PeerProcess sender;
    QVERIFY(sender.start(snmptrap, full, {QStringLiteral("MIBS=")}));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    const TrapDesc t = received.first();
    QCOMPARE(t.source, QHostAddress(from));
    QCOMPARE(t.genericTrap, generic);
    QCOMPARE(t.specificTrap, specific);
    QCOMPARE(t.firstValue, first);
    QCOMPARE(t.lastValue, last);
    QCOMPARE(t.oid.toDotted(), oid);
    QCOMPARE(client.counters().traps, quint64(1));
}

void tst_SnmpClient::malformedTrapIsDropped()
{
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    QList<TrapDesc> received;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc t) { received.append(t); });
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    const QHostAddress station(QHostAddress::LocalHost);
    device.writeDatagram(good.left(40), station, client.trapPort());
    device.writeDatagram(QByteArray::fromHex("3084ffffffff"), station, client.trapPort());
    device.writeDatagram(good, station, client.trapPort());
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
    QCOMPARE(client.counters().malformedTraps, quint64(2));
    QCOMPARE(received.first().lastValue, 7);
    QCOMPARE(received.first().source, station);
}

// The quit stops the reader: the traps it read before, which the event loop has
// not delivered yet, are delivered by stopTraps itself, in order, before it
// returns. Re-created sockets read again.
void tst_SnmpClient::stopTrapsDeliversWhatWasRead()
{
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    QList<int> values;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc t) { values.append(t.lastValue); });
    QUdpSocket device;
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    QVERIFY(!good.isEmpty());
    const int sent = 300;
    for (int i = 0; i < sent; ++i) {
        // The fixture's last INTEGER is its last byte: each trap is numbered.
        QByteArray numbered = good;
        numbered[numbered.size() - 1] = char(i % 100);
        device.writeDatagram(numbered, QHostAddress(QHostAddress::LocalHost), client.trapPort());
    }
    // Read by the reader thread; no turn of the event loop delivers them.
    for (int i = 0; i < 1000 && client.undelivered() < sent; ++i)
        QThread::msleep(10);
    QCOMPARE(client.undelivered(), qsizetype(sent));
    QVERIFY(values.isEmpty());
    client.stopTraps();
    QCOMPARE(values.size(), sent);
    for (int i = 0; i < sent; ++i)
        QCOMPARE(values.at(i), i % 100);
    QCOMPARE(client.undelivered(), qsizetype(0));
    QCOMPARE(client.counters().traps, quint64(sent));

    QCOMPARE(client.reinitialSocets(), SnmpClient::Bound);
    for (int i = 0; i < 5; ++i)
        device.writeDatagram(good, QHostAddress(QHostAddress::LocalHost), client.trapPort());
    QTRY_COMPARE_WITH_TIMEOUT(values.size(), sent + 5, 5000);
}

// While the deliveries are held (the start, whose boxes may run the event loop
// before the nodes are there to take the traps), turns of the event loop
// deliver nothing; the traps read meanwhile come once the hold ends, all of
// them and in order.
void tst_SnmpClient::heldDeliveriesWaitForTheHoldsEnd()
{
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    QList<int> values;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc t) { values.append(t.lastValue); });
    client.holdDeliveries(true);
    QUdpSocket device;
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    QVERIFY(!good.isEmpty());
    const int sent = 300;
    for (int i = 0; i < sent; ++i) {
        QByteArray numbered = good;
        numbered[numbered.size() - 1] = char(i % 100);
        device.writeDatagram(numbered, QHostAddress(QHostAddress::LocalHost), client.trapPort());
    }
    for (int i = 0; i < 1000 && client.undelivered() < sent; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
    QCOMPARE(values.size(), 0);
    QCOMPARE(client.undelivered(), qsizetype(sent));
    client.holdDeliveries(false);
    QTRY_COMPARE_WITH_TIMEOUT(values.size(), sent, 10000);
    for (int i = 0; i < sent; ++i)
        QCOMPARE(values.at(i), i % 100);
}

// More datagrams than one readyRead() takes: every one is still delivered.
void tst_SnmpClient::trapBurst()
{
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    int received = 0;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc) { ++received; });
    QUdpSocket device;
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    const int burst = 3000;
    for (int i = 0; i < burst; ++i)
        QCOMPARE(device.writeDatagram(good, QHostAddress(QHostAddress::LocalHost), client.trapPort()),
                 qint64(good.size()));
    QTRY_COMPARE_WITH_TIMEOUT(received, burst, 20000);
    QCOMPARE(client.counters().traps, quint64(burst));
}

void tst_SnmpClient::trapsBeyondTheBoundAreCounted_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("the event loop takes them") << QString();
    // The quit's stop follows the storm before the event loop turns once: the
    // drops are counted by the stop itself.
    QTest::newRow("stopped before the event loop turns") << QStringLiteral("at once");
    // The reader has counted drops already (their count is queued for this
    // thread, which does not turn), and more are dropped before the stop.
    QTest::newRow("stopped after the reader counted some") << QStringLiteral("after a count");
}

// A storm the window thread does not keep up with: the reader's queue reaches
// its bound, the socket's buffer fills and the system drops the rest. Every trap
// sent is either delivered or counted as dropped, none goes missing unseen, and
// the drops are told on the client's thread (trapsDropped) with their count;
// stopTraps tells them all before it returns, once.
void tst_SnmpClient::trapsBeyondTheBoundAreCounted()
{
    QFETCH(QString, stop);
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    // A storm is told soon after its last drop: what counts is that all are told.
    client.setDropIntervals(10, 60000, 50);
    quint64 received = 0;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc) { ++received; });
    quint64 told = 0;
    int lines = 0;
    connect(&client, &SnmpClient::trapsDropped, this, [&](quint64 count) {
        told += count;
        ++lines;
    });
    quint64 toldUnread = 0;
    connect(&client, &SnmpClient::trapsUnread, this, [&](quint64 count) { toldUnread += count; });
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    const auto send = [&](quint64 count) { return sendDatagrams(client.trapPort(), good, count); };
    // No event is handled while they are sent: the queue's bound plus whatever the
    // 8 MB buffer holds is far below three times the bound.
    quint64 sent = 3 * SnmpReader::MaxQueued;
    QVERIFY(send(sent));
    if (!stop.isEmpty()) {
        quint64 counted = 0;
        if (stop == QLatin1String("after a count")) {
            // The reader looks at the socket's drops once a second while the storm goes on.
            for (int i = 0; i < 1000 && client.counters().droppedTraps == 0; ++i)
                QThread::msleep(10);
            counted = client.counters().droppedTraps;
            QVERIFY(counted > 0);
            // The reader may still be taking the buffer's traps into its queue (a
            // slow machine): as many again as the first burst overflow what the
            // queue and the buffer can hold in any case, and the stop counts them.
            const quint64 more = 3 * SnmpReader::MaxQueued;
            QVERIFY(send(more));
            sent += more;
        }
        QCOMPARE(told, quint64(0));
        client.stopTraps();
        QVERIFY(client.counters().droppedTraps > counted);
        QCOMPARE(client.counters().traps, received);
        QCOMPARE(told, client.counters().droppedTraps);
        // Every trap sent is delivered, or told as dropped or as left unread.
        QCOMPARE(toldUnread, client.counters().unreadTraps);
        QCOMPARE(received + told + toldUnread, sent);
        // The counts still queued find nothing left to tell.
        const int toldLines = lines;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(told, client.counters().droppedTraps);
        QCOMPARE(lines, toldLines);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(received + client.counters().droppedTraps, sent, 30000);
    QVERIFY(client.counters().droppedTraps > 0);
    QCOMPARE(client.counters().traps, received);
    // Told in a few lines (one per storm, unless the machine stalls the
    // reader's looks), that add up to every drop counted.
    QTRY_COMPARE_WITH_TIMEOUT(told, client.counters().droppedTraps, 15000);
    QVERIFY(lines >= 1);
}

void tst_SnmpClient::theLastReadTellsEveryTrapNotStored_data()
{
    QTest::addColumn<int>("buffer");   // the trap socket's receive buffer (1: the system's least)
    QTest::addColumn<bool>("early");   // sent before the reader first runs, else after its stop
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("limit");    // the last read's bound
    // A storm that fills the buffer before the reader first reads from it (a
    // busy machine, a quit at once) is dropped whole but for what the buffer
    // holds.
    QTest::newRow("dropped before the first read") << 1 << true << 200 << int(SnmpReader::MaxQueued);
    // The stop has looked at the drops; the storm goes on and the system drops
    // while the quit reads (short of CPU): counted after the last read.
    QTest::newRow("dropped after the stop's look") << 1 << false << 200 << int(SnmpReader::MaxQueued);
    // The last read reaches its bound with traps still in the socket.
    QTest::newRow("more in the socket than the last read takes") << 1 << false << 200 << 1;
    // Far more than the system's default buffer holds, a bound below what it holds.
    QTest::newRow("a full default buffer, read in part") << 0 << false << 20000 << 100;
}

// The quit's last read of the trap socket (after the reader's stop): every trap
// sent is read, or told as dropped by the system (the drop notice, also those
// dropped after the stop looked), or as left in the socket after the last
// read (unreadTraps). After it the socket takes nothing more.
void tst_SnmpClient::theLastReadTellsEveryTrapNotStored()
{
    QFETCH(int, buffer);
    QFETCH(bool, early);
    QFETCH(int, sent);
    QFETCH(int, limit);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    QCOMPARE(::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &length), 0);
    if (buffer > 0)
        QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer), 0);
    const quint16 port = ntohs(at.sin_port);
    const QByteArray trap = loadHexFixture(QStringLiteral("trap-v1.hex"));
    if (early)
        QVERIFY(sendDatagrams(port, trap, quint64(sent)));
    quint64 noticed = 0;
    SnmpReader reader(-1, fd, [] {});
    reader.setDropNotice([&noticed](quint64 added) { noticed += added; });
    reader.start();
    reader.stop();
    if (!early)
        QVERIFY(sendDatagrams(port, trap, quint64(sent)));
    const int read = reader.lastRead(limit);
    QVERIFY(read <= limit);
    QList<SnmpReceived> stored;
    reader.takeAll(&stored);
    QVERIFY(stored.size() >= read); // the reader may have read some before its stop
    QVERIFY(reader.droppedTraps() > 0);
    QCOMPARE(noticed, reader.droppedTraps());
    if (read == limit)
        QVERIFY(reader.unreadTraps() > 0);
    // What was told is what was sent and not stored.
    QCOMPARE(reader.droppedTraps() + reader.unreadTraps(), quint64(sent) - quint64(stored.size()));
    QCOMPARE(reader.malformedTraps(), quint64(0));

    // Later traps find no socket: none is queued or counted.
    const quint64 told = reader.droppedTraps() + reader.unreadTraps();
    QVERIFY(sendDatagrams(port, trap, 50));
    char byte = 0;
    QCOMPARE(::recv(fd, &byte, 1, MSG_DONTWAIT), ssize_t(-1));
    QCOMPARE(reader.lastRead(limit), 0);
    QCOMPARE(reader.droppedTraps() + reader.unreadTraps(), told);
}

// The window thread is busy: the reader waits on its full queue and reads the
// trap socket no more. Its looks at the drops while it waits found none, and
// then the storm goes on and overflows the socket: those drops are counted
// while it goes on, not only when the window thread comes back or at the stop.
void tst_SnmpClient::dropsAreCountedWhileTheReaderWaits()
{
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setDropIntervals(10, 60000, 20);
    quint64 received = 0;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc) { ++received; });
    quint64 told = 0;
    connect(&client, &SnmpClient::trapsDropped, this, [&](quint64 count) { told += count; });
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    // No turn of the event loop takes what the reader queues (nor does any
    // wait below): it reaches its bound and waits.
    constexpr quint64 chunk = 5000;
    quint64 sent = 0;
    for (int i = 0; i < 30 && client.undelivered() < SnmpReader::MaxQueued; ++i) {
        QVERIFY(sendDatagrams(client.trapPort(), good, chunk));
        sent += chunk;
        QThread::msleep(20);
    }
    for (int i = 0; i < 1000 && client.undelivered() < SnmpReader::MaxQueued; ++i)
        QThread::msleep(10); // a slow reader is still taking the buffer's traps
    QVERIFY(client.undelivered() >= SnmpReader::MaxQueued);
    // A few more, which the reader reads and then waits with them.
    QVERIFY(sendDatagrams(client.trapPort(), good, 100));
    sent += 100;
    QThread::msleep(200); // ten looks while it waits
    const quint64 before = client.counters().droppedTraps;
    const quint64 more = 3 * SnmpReader::MaxQueued; // far more than the socket's buffer holds
    QVERIFY(sendDatagrams(client.trapPort(), good, more));
    sent += more;
    for (int i = 0; i < 1000 && client.counters().droppedTraps == before; ++i)
        QThread::msleep(10);
    QVERIFY2(client.counters().droppedTraps > before, "the drops wait for the window thread");
    QCOMPARE(told, quint64(0));
    client.stopTraps();
    // Every trap sent is delivered or counted as dropped, and all drops are told.
    QCOMPARE(received + client.counters().droppedTraps, sent);
    QCOMPARE(told, client.counters().droppedTraps);
}

void tst_SnmpClient::noTrapLostThroughARenewal_data()
{
    QTest::addColumn<bool>("atTheBound");
    // The window thread is busy (a full disk, a storm): the reader's queue is at
    // its bound and thousands of traps wait in the socket when the watchdog
    // renews the sockets.
    QTest::newRow("thousands waiting in the socket") << true;
    // Traps keep coming while the window thread delivers them and renews the
    // sockets again and again.
    QTest::newRow("renewed while traps come") << false;
}

// The watchdog renews the sockets while traps come from a device that answers
// no poll: every numbered trap is delivered once, or counted as dropped by the
// system; none is lost unseen (in the socket that the renewal closed, or in
// the moment the port was closed).
void tst_SnmpClient::noTrapLostThroughARenewal()
{
    QFETCH(bool, atTheBound);
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setDropIntervals(10, 60000);
    const quint16 trapPort = client.trapPort();
    QList<bool> seen;
    quint64 received = 0;
    quint64 twice = 0;
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc t) {
        const qsizetype n = t.lastValue;
        if (n < 0 || n >= seen.size())
            return;
        twice += seen.at(n) ? 1 : 0;
        seen[n] = true;
        ++received;
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("reinitialSocets")));
    quint32 sent = 0;
    if (atTheBound) {
        // No turn of the event loop takes what the reader queues: it stops at
        // its bound (the system may drop some on the way), and the rest waits
        // in the socket's buffer.
        constexpr quint32 chunk = 5000;
        seen.fill(false, 4 * SnmpReader::MaxQueued);
        for (int i = 0; i < 30 && client.undelivered() < SnmpReader::MaxQueued; ++i) {
            QVERIFY(sendNumbered(trapPort, sent, chunk));
            sent += chunk;
            QThread::msleep(20);
        }
        for (int i = 0; i < 1000 && client.undelivered() < SnmpReader::MaxQueued; ++i)
            QThread::msleep(10); // a slow reader is still taking the buffer's traps
        QVERIFY(client.undelivered() >= SnmpReader::MaxQueued);
        QVERIFY(sendNumbered(trapPort, sent, 2 * chunk));
        sent += 2 * chunk;
        QCOMPARE(client.reinitialSocets(), SnmpClient::Bound);
    } else {
        const quint32 total = 200000;
        seen.fill(false, total);
        std::atomic<bool> sending{true};
        std::thread sender([&] {
            for (quint32 n = 0; n < total; n += 1000)
                sendNumbered(trapPort, n, 1000);
            sending.store(false);
        });
        // Bounded in count and in time: at most 200 renewals, 30 seconds.
        QElapsedTimer clock;
        clock.start();
        for (int renewals = 0; renewals < 200 && sending.load() && clock.elapsed() < 30000; ++renewals) {
            QCOMPARE(client.reinitialSocets(), SnmpClient::Bound);
            QTest::qWait(5);
        }
        sender.join();
        sent = total;
    }
    QCOMPARE(client.trapPort(), trapPort);
    QTRY_COMPARE_WITH_TIMEOUT(received + client.counters().droppedTraps, quint64(sent), 30000);
    QCOMPARE(twice, quint64(0));
    QCOMPARE(client.counters().traps, received);
    // Traps still come on the same port after it.
    const quint64 before = client.counters().traps;
    QVERIFY(sendNumbered(trapPort, 0, 1));
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().traps, before + 1, 10000);
}

// An answer that arrives while more traps wait undelivered than the reader's
// bound leaves the answer socket alone until the backlog is down. Here the
// receiver is slow at first (a turn delivers a few hundred traps) and then goes,
// so that one turn takes the whole rest: the socket is still read again
// afterwards, and every answer after the storm is delivered as it comes.
// Without that, no answer would be read again and every polled device would
// count as lost for good.
void tst_SnmpClient::answersReadAgainAfterABacklog()
{
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    const QHostAddress station(QHostAddress::LocalHost);
    RecordingResponder device;
    SnmpOid oid(E + QStringLiteral(".2.4.0"));

    bool slow = true;
    qint64 trapsSeen = 0;
    int duringStorm = 0;
    int turns = 0;
    int answerTurn = -1;
    const QMetaObject::Connection receiver = connect(&client, &SnmpClient::trap, this, [&](TrapDesc) {
        ++trapsSeen;
        QElapsedTimer cost;
        cost.start();
        while (cost.nsecsElapsed() < 50000) {
        }
        if (trapsSeen == 300) {
            // The second turn: what the reader had read meanwhile was taken as
            // well, more than its bound waits.
            duringStorm = client.sendSnmpRequest(&device, &oid);
            QVERIFY(agent.hasPendingDatagrams() || agent.waitForReadyRead(2000));
            agent.receiveDatagram();
            agent.writeDatagram(answerFor(duringStorm, "public"), station, client.requestPort());
            answerTurn = turns;
        }
    });
    // A few turns later (the answer socket was looked at meanwhile) the
    // receiver goes: the rest is delivered in one turn.
    connect(&client, &SnmpClient::deliveryBegins, this, [&] {
        ++turns;
        if (slow && answerTurn >= 0 && turns >= answerTurn + 3) {
            slow = false;
            disconnect(receiver);
        }
    });

    // The reader fills its queue to the bound while this thread does not look;
    // thousands more wait in the socket.
    QUdpSocket sender;
    const QByteArray trap = loadHexFixture(QStringLiteral("trap-v1.hex"));
    QVERIFY(!trap.isEmpty());
    const int storm = SnmpReader::MaxQueued + 10000;
    for (int i = 0; i < storm; ++i) {
        sender.writeDatagram(trap, station, client.trapPort());
        if (i % 250 == 249)
            QThread::usleep(1000); // the reader keeps up: none is dropped
    }
    QTRY_VERIFY_WITH_TIMEOUT(duringStorm != 0 && !slow, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), 1, 10000);
    QCOMPARE(device.deliveries.first().reqId, duringStorm);

    // Polling goes on: the next answers are read as they come.
    for (int round = 0; round < 3; ++round) {
        const int id = client.sendSnmpRequest(&device, &oid);
        QTRY_VERIFY_WITH_TIMEOUT(agent.hasPendingDatagrams(), 5000);
        agent.receiveDatagram();
        agent.writeDatagram(answerFor(id, "public"), station, client.requestPort());
        QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), round + 2, 5000);
        QCOMPARE(device.deliveries.last().reqId, id);
    }
}

// Answers keep coming faster than the receivers take them (thousands of
// devices restored at once): each turn of the event loop delivers one turn's
// worth at most from the queue and one from the socket read, so the window's
// own events come between; every read while the backlog lasted used to queue
// one more delivery call, and a turn ran them all. All arrive, in order.
void tst_SnmpClient::oneDeliveryWaitsAtATime()
{
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    const QHostAddress station(QHostAddress::LocalHost);
    RecordingResponder device;
    device.hook = [] {
        QElapsedTimer cost; // a restored device's answer sets off its sweep
        cost.start();
        while (cost.nsecsElapsed() < 1000000) {
        }
    };
    SnmpOid oid(E + QStringLiteral(".2.4.0"));
    const int count = 250; // ids below 256, as answerFor writes them
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(client.sendSnmpRequest(&device, &oid)); // the test's agent answers without reading them

    int turn = 0;
    int written = 0;
    QMap<int, int> deliveriesIn;
    QTimer stream; // once a turn: the turn's count, and fifty more answers
    connect(&stream, &QTimer::timeout, this, [&] {
        ++turn;
        for (int i = 0; i < 50 && written < count; ++i, ++written)
            agent.writeDatagram(answerFor(ids[written], "public"), station, client.requestPort());
    });
    connect(&client, &SnmpClient::deliveryBegins, this, [&] { ++deliveriesIn[turn]; });
    stream.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(device.deliveries.size(), count, 30000);
    stream.stop();

    for (int i = 0; i < count; ++i)
        QCOMPARE(device.deliveries[i].reqId, ids[i]);
    int most = 0;
    for (int n : std::as_const(deliveriesIn))
        most = qMax(most, n);
    QVERIFY2(most <= 2, qPrintable(QStringLiteral("%1 delivery turns in one turn of the event loop").arg(most)));
}

// Traps wait for a slow receiver (each costs the thread a millisecond) when an
// answer comes: the answer is delivered in the next turn, ahead of the traps
// still waiting, which then follow in the order they came. Behind them it
// would wait out the whole backlog while its device's time-out runs.
void tst_SnmpClient::answersGoBeforeWaitingTraps()
{
    QUdpSocket agent;
    SnmpClient client;
    bindToSocket(agent, client);
    const QHostAddress station(QHostAddress::LocalHost);
    RecordingResponder device;
    SnmpOid oid(E + QStringLiteral(".2.4.0"));
    const int id = client.sendSnmpRequest(&device, &oid);
    QVERIFY(agent.waitForReadyRead(5000));
    agent.receiveDatagram();

    const int traps = 300;
    int trapsSeen = 0;
    int answerAfter = -1; // traps delivered before the answer
    connect(&client, &SnmpClient::trap, this, [&](TrapDesc) {
        if (++trapsSeen == 1)
            agent.writeDatagram(answerFor(id, "public"), station, client.requestPort());
        QElapsedTimer cost;
        cost.start();
        while (cost.nsecsElapsed() < 1000000) {
        }
    });
    device.hook = [&] { answerAfter = trapsSeen; };
    QUdpSocket sender;
    const QByteArray trap = loadHexFixture(QStringLiteral("trap-v1.hex"));
    QVERIFY(!trap.isEmpty());
    for (int i = 0; i < traps; ++i)
        QCOMPARE(sender.writeDatagram(trap, station, client.trapPort()), qint64(trap.size()));
    QTRY_VERIFY_WITH_TIMEOUT(trapsSeen == traps && device.deliveries.size() == 1, 30000);
    QVERIFY2(answerAfter >= 1 && answerAfter < traps / 2, qPrintable(QString::number(answerAfter)));
    QCOMPARE(device.deliveries.first().reqId, id);
    QCOMPARE(client.counters().traps, quint64(traps));
}

QTEST_GUILESS_MAIN(tst_SnmpClient)
#include "tst_snmpclient.moc"
