// XEL-08 nodes served only over the TCP link (no address, an identity): at a
// start their controllers have not called in yet. A node has the time to call
// in before it counts as lost: one that calls in raises nothing, one that does
// not is lost (event and alarm) once that time is over; a node with an address
// or without an identity is not kept waiting. The form on its own with short
// times, then the start-up load of the main window.
#include <QDir>
#include <QTest>

#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/mainwindow.h"
#include "forms/settingdialog.h"
#include "stationdatabase.h"
#include "stationtesthelpers.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "history/loglistmodel.h"
#include "store/storecontroller.h"
#include "xel/xelform.h"
#include "xel/xellink.h"
#include "xel/xellinkserver.h"
#include "xellinkpeer.h"

namespace {

constexpr int kEventLost = 6;

// The live log's "connection lost" lines of a node.
int lostLines(const LogListModel &model, const QString &name)
{
    int n = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex i = model.index(row);
        if (i.data(LogListModel::SourceRole).toString().endsWith(name)
            && i.data(LogListModel::TextRole).toString().contains(QLatin1String("Connection to device lost")))
            ++n;
    }
    return n;
}

} // namespace

class TestXelLinkGrace : public QObject
{
    Q_OBJECT
private slots:
    void graceFollowsTheSettings_data();
    void graceFollowsTheSettings();
    void formGivesItsControllerTimeToCallIn_data();
    void formGivesItsControllerTimeToCallIn();
    void startGivesLinkOnlyNodesTimeToCallIn();
};

void TestXelLinkGrace::graceFollowsTheSettings_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<int>("grace");
    // The identity time, then as many polls as make it lost: each its interval
    // and the 5 s a status request waits for its answer.
    QTest::newRow("defaults") << 1 << 3 << 5000 + 3 * 6000;
    QTest::newRow("interval 10 s, 5 repetitions") << 10 << 5 << 5000 + 5 * 15000;
    QTest::newRow("one repetition") << 1 << 1 << 5000 + 6000;
}

void TestXelLinkGrace::graceFollowsTheSettings()
{
    QFETCH(int, interval);
    QFETCH(int, repetitions);
    QFETCH(int, grace);
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    XelForm form(&node);
    SettingDialog settings;
    settings.flagInterval = false;
    settings.xelInterval = interval;
    settings.NumberOfRepetitions = repetitions;
    form.applySettings(&settings);
    QCOMPARE(form.linkGraceMs(), grace);
}

void TestXelLinkGrace::formGivesItsControllerTimeToCallIn_data()
{
    QTest::addColumn<bool>("identity");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("callsIn");
    QTest::addColumn<bool>("hangsUp");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<bool>("lostAtEnd");
    QTest::newRow("calls in within the time") << true << false << true << false << true << false;
    QTest::newRow("never calls in") << true << false << false << false << true << true;
    QTest::newRow("calls in, then hangs up") << true << false << true << true << true << true;
    QTest::newRow("has an address") << true << true << false << false << false << false;
    QTest::newRow("has no identity") << false << false << false << false << false << true;
}

void TestXelLinkGrace::formGivesItsControllerTimeToCallIn()
{
    QFETCH(bool, identity);
    QFETCH(bool, address);
    QFETCH(bool, callsIn);
    QFETCH(bool, hangsUp);
    QFETCH(bool, waits);
    QFETCH(bool, lostAtEnd);
    constexpr quint64 kIdentity = 0x00000A0B0C0D0E0Full;
    // Long enough for a device on loopback to call in on a loaded machine.
    constexpr int kGraceMs = 2000;

    XelLinkServer server;
    QVERIFY(server.listen(0, QHostAddress(QHostAddress::LocalHost)));
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.name = QStringLiteral("Depot");
    node.macID = identity ? qint64(kIdentity) : 0;
    if (address)
        node.ipaddr = QHostAddress(QStringLiteral("127.0.0.1"));
    node.stopComm = false; // nothing goes out over SNMP
    XelDesc record;
    node.xelDesc = &record;
    auto form = std::make_unique<XelForm>(&node);
    node.form = form.get();
    QList<int> events;
    int raised = 0;
    connect(form.get(), &BaseDevice::msgToMain, this, [&events, &form] { events << form->currentEvent().code; });
    connect(form.get(), &BaseDevice::enableAlarm, this, [&raised] { ++raised; });
    connect(&server, &XelLinkServer::linkIdentified, form.get(), [&form](XelLink *link) { form->attachTcpLink(link); });

    form->awaitCallIn(kGraceMs);
    QCOMPARE(form->awaitingCallIn(), waits);
    if (!waits) {
        // Not kept waiting: lost at once, or left alone.
        QCOMPARE(form->isConnectionLost(), lostAtEnd);
        QCOMPARE(events, lostAtEnd ? QList<int>{kEventLost} : QList<int>{});
        QCOMPARE(raised, lostAtEnd ? 1 : 0);
        return;
    }
    std::unique_ptr<XelLinkPeer> peer;
    if (callsIn) {
        peer = std::make_unique<XelLinkPeer>(kIdentity, QByteArray("Depot"));
        peer->setStatus(XelLinkPeer::quietStatus());
        peer->connectTo(server.server()->serverPort());
        QTRY_VERIFY_WITH_TIMEOUT(form->tcpLink(), kGraceMs / 2);
        QVERIFY(!form->awaitingCallIn());
    } else {
        QTest::qWait(kGraceMs / 2);
    }
    // Within the time nothing counts as lost.
    QVERIFY(!form->isConnectionLost());
    QVERIFY(events.isEmpty());
    if (hangsUp) {
        peer->close();
        QTRY_VERIFY(form->isConnectionLost());
        QCOMPARE(events, QList<int>{kEventLost});
    }
    QTest::qWait(kGraceMs / 2 + 100);
    if (lostAtEnd)
        QTRY_VERIFY(form->isConnectionLost());
    QTest::qWait(50);
    QCOMPARE(form->isConnectionLost(), lostAtEnd);
    // One event and one alarm at most, whatever ended the wait.
    QCOMPARE(events, lostAtEnd ? QList<int>{kEventLost} : QList<int>{});
    QCOMPARE(raised, lostAtEnd ? 1 : 0);
    QVERIFY(!form->awaitingCallIn());
    form->cancelRequest();
}

// The start-up load: the nodes served over the link wait for their controllers
// instead of counting as lost (event, alarm, SMS and mail) at every start.
void TestXelLinkGrace::startGivesLinkOnlyNodesTimeToCallIn()
{
    constexpr qint64 kDepot = 0x0000111111111111ll;
    constexpr qint64 kKiosk = 0x0000222222222222ll;
    QTemporaryDir dir;
    QString oldCwd;
    QVERIFY(enterStationDir(dir, &oldCwd));
    const QList<NodeRow> rows{rootObjectRow(),
                              {5, QStringLiteral("Depot"), 2, {}, 0, {}, kDepot, true},
                              {6, QStringLiteral("Kiosk"), 2, {}, 0, {}, kKiosk, true},
                              {7, QStringLiteral("Blank"), 2, {}, 0, {}, 0, true},
                              // Communication off: nothing is sent to it.
                              {8, QStringLiteral("Addressed"), 2, QStringLiteral("127.0.0.1"), 0, {}, 0, false}};
    QString error;
    QVERIFY2(prepareStationDatabase(dir.filePath(QStringLiteral("database.db3")), rows, {}, &error),
             qPrintable(error));
    const StationPorts ports = freeStationPorts();
    auto *window = new MainWindow(nullptr, ports);
    auto formOf = [window](int id) {
        GatewayDesc *node = window->nodeRegistry().findById(id);
        return node ? qobject_cast<XelForm *>(node->form) : nullptr;
    };
    XelForm *depot = formOf(5);
    XelForm *kiosk = formOf(6);
    XelForm *blank = formOf(7);
    XelForm *addressed = formOf(8);
    QVERIFY(depot && kiosk && blank && addressed);
    const LogListModel &log = window->storeController()->logModel();

    // Just started: the two served over the link wait, for the time they need.
    for (XelForm *f : {depot, kiosk}) {
        QVERIFY(!f->isConnectionLost());
        QVERIFY(f->awaitingCallIn());
        QCOMPARE(f->desc()->alarmCount, 0);
    }
    // One without an identity can never call in: lost at once, as before.
    QVERIFY(blank->isConnectionLost());
    QTRY_COMPARE(lostLines(log, QStringLiteral("Blank")), 1);
    QCOMPARE(lostLines(log, QStringLiteral("Depot")) + lostLines(log, QStringLiteral("Kiosk")), 0);
    // One with an address is polled as ever.
    QVERIFY(!addressed->isConnectionLost());
    QVERIFY(!addressed->awaitingCallIn());

    // The kiosk's controller calls in.
    XelLinkPeer peer(quint64(kKiosk), QByteArray("Kiosk"));
    peer.setStatus(XelLinkPeer::quietStatus());
    peer.connectTo(ports.xelLink);
    QTRY_VERIFY_WITH_TIMEOUT(kiosk->tcpLink(), 5000);
    QVERIFY(!kiosk->awaitingCallIn());

    // Their time runs out (shortened here): the depot, which never called, is
    // lost with its event and alarm; the kiosk is not.
    depot->awaitCallIn(100);
    QTRY_VERIFY(depot->isConnectionLost());
    QTRY_COMPARE(lostLines(log, QStringLiteral("Depot")), 1);
    QCOMPARE(depot->desc()->alarmCount, 1);
    QTest::qWait(200);
    QVERIFY(!kiosk->isConnectionLost());
    QCOMPARE(lostLines(log, QStringLiteral("Kiosk")), 0);
    QCOMPARE(kiosk->desc()->alarmCount, 0);
    QCOMPARE(lostLines(log, QStringLiteral("Depot")), 1);

    peer.close();
    deleteStation(window);
    QDir::setCurrent(oldCwd);
}

int main(int argc, char **argv)
{
    TestXelLinkGrace test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_xellinkgrace.moc"
