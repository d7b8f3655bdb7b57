// The gateway's polling plan: which GetRequests each batch queues, under which
// request code and object identifier.
// The tables below are written with plain literals.
#undef QT_NO_CAST_FROM_ASCII
#include <QTest>

#include "gateway/gatewayrequests.h"

// Registers GatewayRequest with the meta-type system, which QTest::addColumn needs to carry it in
// a data row.
Q_DECLARE_METATYPE(GatewayRequest)

using namespace GatewayRequests;

namespace {
// The request codes of a batch, in queue order.
QList<int> codes(const QList<GatewayRequest> &list)
{
    QList<int> out;
    for (const GatewayRequest &r : list)
        out.append(r.code);
    return out;
}

// The last sub-identifier of each request.
QList<int> indexes(const QList<GatewayRequest> &list)
{
    QList<int> out;
    for (const GatewayRequest &r : list)
        out.append(r.oid.section(QLatin1Char('.'), -1).toInt());
    return out;
}

// Numbers from..to with both ends included, minus any in except: range(1, 16, {4, 8}) gives the 14
// values 1-3, 5-7 and 9-16.
QList<int> range(int from, int to, QList<int> except = {})
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        if (!except.contains(i))
            out.append(i);
    return out;
}
} // namespace

class TestGatewayPlan : public QObject
{
    Q_OBJECT
private slots:
    void singleObjects_data();
    void singleObjects();
    void e1AndDChannels();
    void parameterBatch_data();
    void parameterBatch();
    void tdmSkipsAbsentStreams();
    void sipStates_data();
    void sipStates();
    void fullSweepOfAGateway();
};

void TestGatewayPlan::singleObjects_data()
{
    QTest::addColumn<GatewayRequest>("request");
    QTest::addColumn<QString>("oid");
    QTest::addColumn<int>("code");
    QTest::newRow("device type") << deviceType() << ".1.3.6.1.4.1.32473.100.4.0" << 150;
    // Stream k is asked at index k + 1 under code 4 + k: stream 15 gives index 16 and code 19.
    QTest::newRow("stream 0") << e1State(0) << ".1.3.6.1.4.1.32473.1.2.3.1.2.1" << 4;
    QTest::newRow("stream 15") << e1State(15) << ".1.3.6.1.4.1.32473.1.2.3.1.2.16" << 19;
    QTest::newRow("gateway MAC") << macAddress(false) << ".1.3.6.1.2.1.2.2.1.6.5" << 43;
    QTest::newRow("converter MAC") << macAddress(true) << ".1.3.6.1.2.1.2.2.1.6.1" << 43;
    QTest::newRow("gateway LAN 0") << lan0State(false) << ".1.3.6.1.2.1.2.2.1.7.4" << 31;
    QTest::newRow("converter LAN 0") << lan0State(true) << ".1.3.6.1.2.1.2.2.1.7.1" << 31;
    QTest::newRow("core 0 probe") << sipProbe(0) << ".1.3.6.1.4.1.32473.1.2.5.1.2.1" << 2;
    QTest::newRow("core 1 probe") << sipProbe(1) << ".1.3.6.1.4.1.32473.1.2.5.1.2.235" << 3;
}

void TestGatewayPlan::singleObjects()
{
    QFETCH(GatewayRequest, request);
    QFETCH(QString, oid);
    QFETCH(int, code);
    QCOMPARE(request.oid, oid);
    QCOMPARE(request.code, code);
}

void TestGatewayPlan::e1AndDChannels()
{
    // A gateway asks all 16 streams, codes 4 to 19; a converter asks only the first.
    QCOMPARE(codes(e1States(false)), range(4, 19));
    QCOMPARE(codes(e1States(true)), QList<int>{4});

    bool present[16];
    std::fill(std::begin(present), std::end(present), true);
    // With streams 3 and 7 absent, indexes 4 and 8 drop out, which leaves 14 requests, every one
    // under code 20.
    present[3] = present[7] = false;
    const QList<GatewayRequest> d = dChannelStates(false, present);
    QCOMPARE(indexes(d), range(1, 16, {4, 8}));
    QCOMPARE(codes(d), QList<int>(14, 20));
    QCOMPARE(d.first().oid, QStringLiteral(".1.3.6.1.4.1.32473.1.2.4.1.2.1"));
    // A converter asks its one D channel whatever the presence flags say.
    present[0] = false;
    QCOMPARE(indexes(dChannelStates(true, present)), QList<int>{1});
}

void TestGatewayPlan::parameterBatch_data()
{
    QTest::addColumn<bool>("converter");
    QTest::addColumn<QList<int>>("expected");
    // Codes in queue order; the converter's batch is the gateway's without 21-23, 28, 29, 32, 41
    // and 42.
    QTest::newRow("gateway") << false
                             << QList<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 41, 42, 146};
    QTest::newRow("converter") << true << QList<int>{24, 25, 26, 27, 31, 33, 34, 35, 146};
}

void TestGatewayPlan::parameterBatch()
{
    QFETCH(bool, converter);
    QFETCH(QList<int>, expected);
    const QList<GatewayRequest> list = GatewayRequests::deviceParameters(converter);
    QCOMPARE(codes(list), expected);
    // The oids are checked only for the three codes named, and only when the batch holds them.
    for (const GatewayRequest &r : list) {
        if (r.code == Lan0)
            QCOMPARE(r.oid, lan0State(converter).oid);
        if (r.code == UpTime)
            QCOMPARE(r.oid, QStringLiteral(".1.3.6.1.2.1.1.3.0"));
        if (r.code == SdUsed)
            QCOMPARE(r.oid, QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.39"));
    }
}

void TestGatewayPlan::tdmSkipsAbsentStreams()
{
    bool present[16];
    std::fill(std::begin(present), std::end(present), true);
    present[3] = present[7] = false;
    const QList<GatewayRequest> list = tdmStates(false, present);
    // With streams 3 and 7 absent, 14 x 32 = 448 timeslots remain; timeslot t of stream s sits at
    // index s x 32 + t + 1, so stream 3 covers 97-128 and stream 7 covers 225-256.
    QCOMPARE(list.size(), 448);
    QCOMPARE(indexes(list), range(1, 512, range(97, 128) + range(225, 256)));
    QCOMPARE(list.first().oid, QStringLiteral(".1.3.6.1.4.1.32473.1.2.2.1.3.1"));
    QCOMPARE(codes(list), QList<int>(448, 0));
    // A converter asks only indexes 1-32, the first stream's timeslots.
    QCOMPARE(indexes(tdmStates(true, present)), range(1, 32));
}

void TestGatewayPlan::sipStates_data()
{
    QTest::addColumn<bool>("converter");
    QTest::addColumn<bool>("core0");
    QTest::addColumn<bool>("core1");
    QTest::addColumn<QList<int>>("expectedIndexes");
    // Core 0 owns indexes 1-234 and core 1 owns 235-468; an absent core keeps only its probe,
    // index 1 or 235, and a converter asks 1-39.
    QTest::newRow("gateway, both cores") << false << true << true << range(1, 468);
    QTest::newRow("gateway, core 1 absent") << false << true << false << range(1, 235);
    QTest::newRow("gateway, core 0 absent") << false << false << true << (QList<int>{1} + range(235, 468));
    QTest::newRow("gateway, both absent") << false << false << false << QList<int>{1, 235};
    QTest::newRow("converter") << true << true << true << range(1, 39);
}

void TestGatewayPlan::sipStates()
{
    QFETCH(bool, converter);
    QFETCH(bool, core0);
    QFETCH(bool, core1);
    QFETCH(QList<int>, expectedIndexes);
    const bool present[2] = {core0, core1};
    const QList<GatewayRequest> list = GatewayRequests::sipStates(converter, present);
    QCOMPARE(indexes(list), expectedIndexes);
    // Probes under their own codes, every other index under code 1.
    for (const GatewayRequest &r : list) {
        const int index = r.oid.section(QLatin1Char('.'), -1).toInt();
        // Index 1 maps to code 2 and index 235 to code 3, for a converter too; every other index
        // maps to 1.
        QCOMPARE(r.code, index == 1 ? 2 : index == 235 ? 3 : 1);
    }
}

void TestGatewayPlan::fullSweepOfAGateway()
{
    bool streams[16];
    std::fill(std::begin(streams), std::end(streams), true);
    const bool cores[2] = {true, true};
    // One device-type read, 16 E1 states, 16 D channels, 17 parameters, 512 timeslots and 468 SIP
    // channels: 1 + 16 + 16 + 17 + 512 + 468 = 1030.
    const int sweep = 1 + e1States(false).size() + dChannelStates(false, streams).size()
                      + GatewayRequests::deviceParameters(false).size() + tdmStates(false, streams).size()
                      + GatewayRequests::sipStates(false, cores).size();
    QCOMPARE(sweep, 1030);
}

// No application object is created, since these tests only build request lists.
QTEST_APPLESS_MAIN(TestGatewayPlan)
#include "tst_gatewayplan.moc"
