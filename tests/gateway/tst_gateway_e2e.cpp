// The real station program on a private display with one gateway at 127.0.0.2,
// served by the simulator on the station's fixed agent port: losing and regaining
// the device and its traps end up as stored events; a trap
// from an address no node has is dropped.
#include <QTest>

#include <QTemporaryDir>

#include "gatewaysimulator.h"
#include "stationdatabase.h"
#include "stationharness.h"
#include "stationtesthelpers.h"
#include "core/eventcodes.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.2");

} // namespace

class TestGatewayE2E : public QObject
{
    Q_OBJECT
private slots:
    void lostRestoredAndTraps();
};

void TestGatewayE2E::lostRestoredAndTraps()
{
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    if (!StationHarness::udpBindable(162) || !StationHarness::udpBindable(7754)
        || !StationHarness::udpBindable(161, QHostAddress(kDevice)))
        QSKIP("the station's fixed ports (162, 7754, 127.0.0.2:161) are not free here");

    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    const QString db = h.workDir() + QStringLiteral("/database.db3");
    QString error;
    const NodeRow gateway{1, QStringLiteral("east"), 1, kDevice};
    QVERIFY2(prepareStationDatabase(db, {rootObjectRow(), gateway}, {}, &error), qPrintable(error));
    QTemporaryDir simDir;
    GatewaySimulator sim;
    QVERIFY2(sim.start({kDevice}, 161, simDir.path()), qPrintable(sim.errorString()));
    QVERIFY(h.startStation());
    QCOMPARE(h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);

    // The station polls the device; once it stops answering, three answer
    // time-outs (3 s each) later event 6 is stored (the marks on the tree row
    // are checked by tst_gatewaystation; here the selected row hides them).
    QTest::qWait(4000);
    QCOMPARE(storedEventCount(db, EventCode::ConnectionLost), 0);
    sim.pause();
    QTRY_COMPARE_WITH_TIMEOUT(storedEventCount(db, EventCode::ConnectionLost), 1, 40000);
    sim.resume();
    QTRY_COMPARE_WITH_TIMEOUT(storedEventCount(db, EventCode::ConnectionRestored), 1, 30000);

    // A cold start from the device is stored; one from a stranger is not.
    QVERIFY(GatewaySimulator::sendTrap(QStringLiteral("127.0.0.9"), 162, 0, 0));
    QVERIFY(GatewaySimulator::sendTrap(kDevice, 162, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(storedEventCount(db, EventCode::ColdStart), 1, 15000);
    QTest::qWait(1500);
    QCOMPARE(storedEventCount(db, EventCode::ColdStart), 1);
    QVERIFY(h.stationRunning());
}

QTEST_GUILESS_MAIN(TestGatewayE2E)
#include "tst_gateway_e2e.moc"
