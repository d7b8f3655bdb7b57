// The real station program on a private display with one gateway at 127.0.0.2,
// served by the simulator on the station's fixed agent port: losing and regaining
// the device and its traps end up as stored events; a trap
// from an address no node has is dropped.
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "gatewaysimulator.h"
#include "stationharness.h"
#include "stationtesthelpers.h"
#include "store/eventcodes.h"
#include "store/storerows.h"
#include "store/storeschema.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.2");

// A database with the root object and one gateway at 127.0.0.2.
bool prepareDatabase(const QString &path, QString *error)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-prepare"));
        db.setDatabaseName(path);
        ok = db.open() && StoreSchema::createNew(db, error);
        NodeRow root;
        root.id = 0;
        root.name = QStringLiteral("Objects");
        NodeRow gateway;
        gateway.id = 1;
        gateway.name = QStringLiteral("east");
        gateway.type = 1;
        gateway.ipaddr = kDevice;
        for (const NodeRow &row : {root, gateway}) {
            const SqlStatement s = StoreRows::insertNode(row);
            QSqlQuery q(db);
            ok = ok && q.prepare(s.text);
            for (const QVariant &v : s.values)
                q.addBindValue(v);
            ok = ok && q.exec();
            if (!ok && error && error->isEmpty())
                *error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-prepare"));
    return ok;
}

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
    QVERIFY(h.startDisplay(true));
    const QString db = h.workDir() + QStringLiteral("/database.db3");
    QString error;
    QVERIFY2(prepareDatabase(db, &error), qPrintable(error));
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
