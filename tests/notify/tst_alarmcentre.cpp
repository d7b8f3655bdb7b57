// The alarm centre without a main window: a site with two devices whose forms
// only keep their alarm bits, the tree controller's marks on a bare tree (each
// count and condition mark recorded) and a record of the centre's signals.
// Alarm sequences and what they leave on the nodes, the rows and the record; one
// turn's events reach the live log in one insertion; the lost watchdog tells on
// the third check.
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "core/eventcodes.h"
#include "core/eventtable.h"
#include "forms/messageboxes.h"
#include "forms/stationicons.h"
#include "notify/alarmcentre.h"
#include "snmp/basedevice.h"
#include "snmp/snmpclient.h"
#include "snmptestsupport.h"
#include "store/eventlog.h"
#include "history/loglistmodel.h"
#include "tree/devicemarks.h"
#include "stubdeviceform.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "tree/mtreewidget.h"
#include "tree/treecontroller.h"

namespace {

// A form that polls nothing: the centre reads its bits and event and calls
// acknowledgeAlarm / processSnmpTrap on it.
class QuietDevice : public StubDeviceForm
{
public:
    using StubDeviceForm::StubDeviceForm;
    void processSnmpTrap(TrapDesc) override { ++traps; }

    int traps = 0;
};

// The tree controller's marks, with a record of the counts and the condition
// marks asked for.
class RecordingMarks : public DeviceMarks
{
public:
    RecordingMarks(DeviceMarks &tree, QStringList &calls) : m_tree(tree), m_calls(calls) {}

    void setDeviceAlarmCount(GatewayDesc *node, int count) override
    {
        m_calls << QStringLiteral("count %1 %2").arg(node->name).arg(count);
        m_tree.setDeviceAlarmCount(node, count);
    }
    void iconToTree(GatewayDesc *node) override
    {
        m_calls << QStringLiteral("marks ") + node->name;
        m_tree.iconToTree(node);
    }
    void clearConditionIcons(GatewayDesc *node) override { m_tree.clearConditionIcons(node); }
    void setDeviceIcon(GatewayDesc *node, DeviceIcon icon) override { m_tree.setDeviceIcon(node, icon); }
    void paintRow(GatewayDesc *node, RowColour colour) override { m_tree.paintRow(node, colour); }
    bool holdView() override { return m_tree.holdView(); }
    void releaseView() override { m_tree.releaseView(); }
    bool setCurrentRow(GatewayDesc *node) override { return m_tree.setCurrentRow(node); }
    void selectRow(GatewayDesc *node) override { m_tree.selectRow(node); }
    GatewayDesc *takeViewRow() override { return m_tree.takeViewRow(); }

private:
    DeviceMarks &m_tree;
    QStringList &m_calls;
};

QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

class TestAlarmCentre : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void alarmSequence_data();
    void alarmSequence();
    void confirmAll();
    void confirmAllOverManyDevices_data();
    void confirmAllOverManyDevices();
    void onePassOneInsertion();
    void eventLinesLeaveTheTreeAlone();
    void watchdogRebindsOnThirdLostCheck();
    void watchdogHoldsWhileAnswersWait_data();
    void watchdogHoldsWhileAnswersWait();
    void trapGoesToItsSender();

private:
    GatewayDesc *addDevice(const QString &name, const QString &address);
    GatewayDesc *addObject(const QString &name);
    // Opens "Confirm all alarms?" and answers it with OK.
    void confirmAllWithOk();
    GatewayDesc *node(const QString &name) const;
    // "play", "stop", "not" of a device, with the bits its form has then.
    void step(const QString &text);

    LogListModel *m_log = nullptr;
    QMap<int, QString> m_texts;
    QMap<int, int> m_levels;
    EventLog *m_eventLog = nullptr;
    NodeRegistry m_nodes;
    GatewayDesc *m_root = nullptr; // above the site, outside the registry
    GatewayDesc *m_site = nullptr;
    MTreeWidget *m_tree = nullptr;
    StationIcons m_stationIcons;
    TreeController *m_treeController = nullptr;
    RecordingMarks *m_marks = nullptr;
    AlarmCentre *m_centre = nullptr;
    QStringList m_calls;
    int m_rebinds = 0;
    QIcon m_icons[4];
};

GatewayDesc *TestAlarmCentre::addDevice(const QString &name, const QString &address)
{
    auto *desc = new GatewayDesc;
    desc->type = GatewayDesc::Gateway;
    desc->name = name;
    desc->id = m_nodes.takeId();
    desc->parent = m_site;
    desc->ipaddr = QHostAddress(address);
    desc->treeItem = new QTreeWidgetItem(m_site->treeItem, QStringList(name));
    desc->form = new QuietDevice(desc);
    m_nodes.nodes.append(desc);
    connect(desc->form, &BaseDevice::stpAlarm, m_centre, &AlarmCentre::stopAlarm);
    return desc;
}

GatewayDesc *TestAlarmCentre::addObject(const QString &name)
{
    auto *desc = new GatewayDesc;
    desc->name = name;
    desc->id = m_nodes.takeId();
    desc->parent = m_site;
    desc->treeItem = new QTreeWidgetItem(m_site->treeItem, QStringList(name));
    m_nodes.nodes.append(desc);
    return desc;
}

void TestAlarmCentre::confirmAllWithOk()
{
    m_centre->confirmAlarm();
    auto findBox = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("confirmAlarmBox") && w->isVisible())
                return qobject_cast<QMessageBox *>(w);
        return static_cast<QMessageBox *>(nullptr);
    };
    QTRY_VERIFY(findBox());
    findBox()->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!findBox());
}

GatewayDesc *TestAlarmCentre::node(const QString &name) const
{
    for (GatewayDesc *desc : m_nodes.nodes)
        if (desc->name == name)
            return desc;
    return nullptr;
}

void TestAlarmCentre::init()
{
    m_icons[DeviceMarks::NormalIcon] = colourIcon(Qt::green);
    m_icons[DeviceMarks::AlarmIcon] = colourIcon(Qt::red);
    m_icons[DeviceMarks::LostIcon] = colourIcon(Qt::black);
    m_icons[DeviceMarks::StoppedIcon] = colourIcon(Qt::gray);
    m_log = new LogListModel;
    // The events of the tests have no channel: each code's line reads
    // " - event <code> on 65535"; the level is 0 for a lost connection, 2 else.
    for (int code = 0; code < EventCode::Count; ++code) {
        m_texts.insert(code, QStringLiteral(" - event %1 on 65535").arg(code));
        m_levels.insert(code, code == 6 ? 0 : 2);
    }
    m_eventLog = new EventLog(m_log, nullptr, m_texts, m_levels);
    m_tree = new MTreeWidget;
    m_tree->setColumnCount(11);

    m_stationIcons.deviceNormalIcon = m_icons[DeviceMarks::NormalIcon];
    m_stationIcons.deviceAlarmIcon = m_icons[DeviceMarks::AlarmIcon];
    m_stationIcons.deviceLostIcon = m_icons[DeviceMarks::LostIcon];
    m_stationIcons.deviceStoppedIcon = m_icons[DeviceMarks::StoppedIcon];
    m_treeController = new TreeController(m_nodes, m_tree, m_stationIcons, nullptr, nullptr);
    m_marks = new RecordingMarks(*m_treeController, m_calls);
    m_centre = new AlarmCentre(*m_eventLog, *m_marks, m_nodes);
    m_centre->setMuted(true); // no beeps from the test
    connect(m_centre, &AlarmCentre::deviceStateChanged, this,
            [this](GatewayDesc *desc) { m_calls << QStringLiteral("tab ") + desc->name; });
    connect(m_centre, &AlarmCentre::alarmRaised, this, [this] { m_calls << QStringLiteral("show"); });
    connect(m_centre, &AlarmCentre::allDevicesLost, this, [this] { ++m_rebinds; });

    // The devices' paths are "Site\A" and "Site\B": the site is an object
    // below the root.
    m_root = new GatewayDesc;
    m_root->name = QStringLiteral("Objects");
    auto *site = new GatewayDesc;
    site->name = QStringLiteral("Site");
    site->id = m_nodes.takeId();
    site->parent = m_root;
    site->treeItem = new QTreeWidgetItem(m_tree, QStringList(site->name));
    m_nodes.nodes.append(site);
    m_site = site;
    addDevice(QStringLiteral("A"), QStringLiteral("127.0.0.11"));
    addDevice(QStringLiteral("B"), QStringLiteral("127.0.0.12"));
    m_calls.clear();
    m_rebinds = 0;
}

void TestAlarmCentre::cleanup()
{
    delete m_centre;
    delete m_marks;
    delete m_treeController;
    for (GatewayDesc *desc : std::as_const(m_nodes.nodes)) {
        delete desc->form;
        delete desc;
    }
    m_nodes.nodes.clear();
    delete m_root;
    delete m_tree;
    delete m_eventLog;
    delete m_log;
}

void TestAlarmCentre::step(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    GatewayDesc *desc = node(parts.at(1));
    QVERIFY(desc);
    desc->form->setAlarmFlags(parts.value(2, QStringLiteral("0")).toInt());
    if (parts.at(0) == QLatin1String("play"))
        m_centre->playAlarm(desc);
    else if (parts.at(0) == QLatin1String("stop"))
        m_centre->stopAlarm(desc);
    else if (parts.at(0) == QLatin1String("not"))
        m_centre->notAlarm(desc);
    else
        QFAIL(qPrintable(text));
}

void TestAlarmCentre::alarmSequence_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("alarmOn");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("calls");

    // The count goes up once per alarm; the row shows lost before alarm.
    QTest::newRow("raised") << QStringList{QStringLiteral("play A 2")} << 1 << true << int(DeviceMarks::AlarmIcon)
                            << QStringList{QStringLiteral("count A 1"), QStringLiteral("marks A"),
                                           QStringLiteral("tab A"), QStringLiteral("show")};
    QTest::newRow("lost") << QStringList{QStringLiteral("play A 1")} << 1 << true << int(DeviceMarks::LostIcon)
                          << QStringList{QStringLiteral("count A 1"), QStringLiteral("marks A"),
                                         QStringLiteral("tab A"), QStringLiteral("show")};
    // One of two conditions ends: the device keeps one count and its alarm icon.
    QTest::newRow("one of two ends")
        << QStringList{QStringLiteral("play A 2"), QStringLiteral("play A 6"), QStringLiteral("not A 4")} << 1 << true
        << int(DeviceMarks::AlarmIcon)
        << QStringList{QStringLiteral("count A 1"), QStringLiteral("marks A"), QStringLiteral("tab A"),
                       QStringLiteral("show"), QStringLiteral("count A 2"), QStringLiteral("marks A"),
                       QStringLiteral("tab A"), QStringLiteral("show"), QStringLiteral("count A 1"),
                       QStringLiteral("marks A"), QStringLiteral("tab A")};
    // A device still in alarm never drops below one.
    QTest::newRow("ended but still on") << QStringList{QStringLiteral("play A 2"), QStringLiteral("not A 2")} << 1
                                        << true << int(DeviceMarks::AlarmIcon)
                                        << QStringList{QStringLiteral("count A 1"), QStringLiteral("marks A"),
                                                       QStringLiteral("tab A"), QStringLiteral("show"),
                                                       QStringLiteral("count A 1"), QStringLiteral("marks A"),
                                                       QStringLiteral("tab A")};
    QTest::newRow("all ended") << QStringList{QStringLiteral("play A 2"), QStringLiteral("not A 0")} << 0 << true
                               << int(DeviceMarks::NormalIcon)
                               << QStringList{QStringLiteral("count A 1"), QStringLiteral("marks A"),
                                              QStringLiteral("tab A"), QStringLiteral("show"),
                                              QStringLiteral("count A 0"), QStringLiteral("marks A"),
                                              QStringLiteral("tab A")};
    // Acknowledged: no longer sounding, still counted and marked.
    QTest::newRow("acknowledged") << QStringList{QStringLiteral("play A 2"), QStringLiteral("stop A 2")} << 1 << false
                                  << int(DeviceMarks::AlarmIcon)
                                  << QStringList{QStringLiteral("count A 1"), QStringLiteral("marks A"),
                                                 QStringLiteral("tab A"), QStringLiteral("show"),
                                                 QStringLiteral("marks A")};
}

void TestAlarmCentre::alarmSequence()
{
    QFETCH(QStringList, steps);
    QFETCH(int, count);
    QFETCH(bool, alarmOn);
    QFETCH(int, icon);
    QFETCH(QStringList, calls);

    for (const QString &s : std::as_const(steps))
        step(s);
    QVERIFY(m_centre->eventPassOpen());
    m_centre->closeEventPass();

    GatewayDesc *a = node(QStringLiteral("A"));
    QCOMPARE(a->alarmCount, count);
    QCOMPARE(a->alarmOn, alarmOn);
    QCOMPARE(a->treeItem->icon(0).cacheKey(), m_icons[icon].cacheKey());
    QCOMPARE(m_calls, calls);
    // The alarmed row is yellow (white once acknowledged) and current at the
    // end of the pass.
    QCOMPARE(a->treeItem->background(0).color(), alarmOn ? QColor(0xFF, 0xFF, 0x80) : QColor(Qt::white));
    QCOMPARE(m_treeController->currentItem(), a->treeItem);
    QCOMPARE(m_tree->currentItem(), a->treeItem);
    // The notifications consumed the latched bits.
    QCOMPARE(a->form->notifyFlags(), 0);
    QCOMPARE(node(QStringLiteral("B"))->alarmCount, 0);
}

void TestAlarmCentre::confirmAll()
{
    step(QStringLiteral("play A 2"));
    step(QStringLiteral("play B 2"));
    m_centre->closeEventPass();
    m_calls.clear();

    confirmAllWithOk();
    QTRY_VERIFY(!node(QStringLiteral("B"))->alarmOn);
    QVERIFY(!node(QStringLiteral("A"))->alarmOn);
    // Counts stay: the conditions are still on.
    QCOMPARE(node(QStringLiteral("A"))->alarmCount, 1);
    QCOMPARE(node(QStringLiteral("B"))->alarmCount, 1);
    QCOMPARE(m_calls, (QStringList{QStringLiteral("marks A"), QStringLiteral("marks B")}));
}

void TestAlarmCentre::confirmAllOverManyDevices_data()
{
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("removedAt"); // a device frees the next one when its row is marked; -1: none

    QTest::newRow("200") << 200 << -1;
    QTest::newRow("2000") << 2000 << -1;
    QTest::newRow("200, one freed on the way") << 200 << 119;
    QTest::newRow("2000, one freed on the way") << 2000 << 1499;
}

// "Confirm all" over a large site: objects between the devices, every third
// device alarmed, every seventh stopped. Each device is acknowledged once in
// list order, alarmed or not; the communicating rows turn white and the stopped
// ones stay grey; counts and icons stay as the conditions left them; a device
// that goes away while the others are acknowledged is not touched.
void TestAlarmCentre::confirmAllOverManyDevices()
{
    QFETCH(int, devices);
    QFETCH(int, removedAt);
    const QColor grey(0xDF, 0xDF, 0xDF);
    QList<GatewayDesc *> all{node(QStringLiteral("A")), node(QStringLiteral("B"))};
    for (int i = 0; i < devices; ++i) {
        if (i % 10 == 0)
            addObject(QStringLiteral("site%1").arg(i / 10));
        GatewayDesc *d = addDevice(QStringLiteral("gw%1").arg(i),
                                   QStringLiteral("127.20.%1.%2").arg(i / 250).arg(2 + i % 250));
        all << d;
        if (i % 3 == 0)
            step(QStringLiteral("play gw%1 1").arg(i));
        if (i % 7 == 0) {
            d->stopComm = false;
            for (int c = 0; c < 11; ++c)
                d->treeItem->setBackground(c, grey);
        }
    }
    m_centre->closeEventPass();
    QHash<GatewayDesc *, int> counts;
    QHash<GatewayDesc *, qint64> icons;
    for (GatewayDesc *d : std::as_const(all)) {
        counts.insert(d, d->alarmCount);
        icons.insert(d, d->treeItem->icon(0).cacheKey());
    }

    GatewayDesc *freed = nullptr;
    if (removedAt >= 0) {
        GatewayDesc *marker = all.at(2 + removedAt);
        freed = all.at(2 + removedAt + 1);
        QVERIFY(freed->alarmOn);
        // Acknowledging `marker` takes `freed` out of the node list, as a
        // removal does.
        connect(marker->form, &BaseDevice::stpAlarm, m_centre, [this, freed] {
            m_nodes.nodes.removeOne(freed);
            m_centre->forgetNode(freed);
        });
    }
    m_calls.clear();
    confirmAllWithOk();

    QStringList expected;
    for (GatewayDesc *d : std::as_const(all)) {
        if (d != freed)
            expected << QStringLiteral("marks ") + d->name;
    }
    QCOMPARE(m_calls, expected);
    for (GatewayDesc *d : std::as_const(all)) {
        QCOMPARE(d->alarmCount, counts.value(d));
        QCOMPARE(d->treeItem->icon(0).cacheKey(), icons.value(d));
        if (d == freed) {
            QVERIFY(d->alarmOn); // untouched
            QCOMPARE(d->treeItem->background(0).color(), QColor(0xFF, 0xFF, 0x80));
            continue;
        }
        QVERIFY2(!d->alarmOn, qPrintable(d->name));
        QCOMPARE(d->treeItem->background(10).color(), d->stopComm ? QColor(Qt::white) : grey);
    }
    if (freed) {
        // Still owned by the test: freed with the others at the end.
        m_nodes.nodes.append(freed);
    }
}

// A storm of traps only adds lines to the log: its passes must not hold the tree
// (holding lays it out and paints it again at the end of every pass); the first
// change in the tree within the pass holds it until the pass ends.
void TestAlarmCentre::eventLinesLeaveTheTreeAlone()
{
    GatewayDesc *a = node(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i) {
        a->form->currentEvent().time = QDateTime::currentDateTime();
        a->form->currentEvent().code = EventCode::ColdStart;
        a->form->currentEvent().channel = EventTable::NoChannel;
        m_centre->xelEvent(a);
    }
    QVERIFY(m_centre->eventPassOpen());
    QVERIFY(!m_tree->updatesHeld());
    step(QStringLiteral("play A 1"));
    QVERIFY(m_tree->updatesHeld());
    m_centre->xelEvent(a);
    m_centre->closeEventPass();
    QVERIFY(!m_tree->updatesHeld());
    QCOMPARE(m_log->rowCount(), 4);
    // A later pass of lines alone holds nothing either.
    m_centre->xelEvent(a);
    QVERIFY(!m_tree->updatesHeld());
    QTRY_VERIFY(!m_centre->eventPassOpen());
    QCOMPARE(m_log->rowCount(), 5);
}

void TestAlarmCentre::onePassOneInsertion()
{
    GatewayDesc *a = node(QStringLiteral("A"));
    GatewayDesc *b = node(QStringLiteral("B"));
    QSignalSpy inserted(m_log, &QAbstractItemModel::rowsInserted);
    const QDateTime now = QDateTime::currentDateTime();
    for (GatewayDesc *desc : {a, b}) {
        desc->form->currentEvent().time = now;
        desc->form->currentEvent().code = EventCode::ConnectionLost;
        desc->form->currentEvent().channel = EventTable::NoChannel;
        m_centre->xelEvent(desc);
        step(QStringLiteral("play ") + desc->name + QStringLiteral(" 1"));
    }
    a->form->currentEvent().code = EventCode::TypeMismatch; // a line without a row
    m_centre->xelEvent(a);
    QCOMPARE(m_log->rowCount(), 0);
    QVERIFY(m_centre->eventPassOpen());

    // The end of the turn closes the pass.
    QTRY_VERIFY(!m_centre->eventPassOpen());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(m_log->rowCount(), 3);
    const auto line
        = [](int code) { return QStringLiteral(" - event %1 on %2").arg(code).arg(EventTable::NoChannel); };
    const QStringList expected{
        line(EventCode::ConnectionLost), line(EventCode::ConnectionLost), line(EventCode::TypeMismatch)};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = m_log->index(row);
        QCOMPARE(index.data(LogListModel::TextRole).toString(), expected.at(row));
        QCOMPARE(index.data(LogListModel::SourceRole).toString(),
                 QStringLiteral("Site\\") + (row == 1 ? QStringLiteral("B") : QStringLiteral("A")));
    }
    QCOMPARE(m_log->index(0).data(LogListModel::LevelRole).toInt(), 0);
    QCOMPARE(m_log->index(2).data(LogListModel::LevelRole).toInt(), 2);
    // The last alarm's row is the one made current.
    QCOMPARE(m_tree->currentItem(), b->treeItem);
}

void TestAlarmCentre::watchdogRebindsOnThirdLostCheck()
{
    for (GatewayDesc *desc : m_nodes.nodes)
        if (desc->form)
            desc->form->setDeviceLost(true);
    for (int check = 1; check <= 2; ++check) {
        int flags = 1 | 2;
        m_centre->checkConnections(&flags);
        QCOMPARE(m_centre->lostStreak(), check);
        QCOMPARE(flags, 1); // nothing in alarm: no blinking
    }
    int flags = 1;
    m_centre->checkConnections(&flags);
    QCOMPARE(m_rebinds, 1);
    QCOMPARE(m_centre->lostStreak(), 0);

    // One device that answers breaks the streak.
    node(QStringLiteral("B"))->form->setDeviceLost(false);
    m_centre->checkConnections(&flags);
    m_centre->checkConnections(&flags);
    m_centre->checkConnections(&flags);
    QCOMPARE(m_rebinds, 1);
    QCOMPARE(m_centre->lostStreak(), 0);
}

// Every device counts as lost, but an answer to a request still awaited has
// come and waits for the window thread (busy with a storm): the sockets work,
// and the watchdog does not re-create them however many checks find the
// devices lost meanwhile. An answer nobody awaits any more (its request timed
// out) holds nothing. Once the answer is handled, the checks count again.
void TestAlarmCentre::watchdogHoldsWhileAnswersWait_data()
{
    QTest::addColumn<bool>("awaited");
    QTest::newRow("answer awaited") << true;
    QTest::newRow("answer no longer awaited") << false;
}

void TestAlarmCentre::watchdogHoldsWhileAnswersWait()
{
    QFETCH(bool, awaited);
    GatewayDesc *a = node(QStringLiteral("A"));
    QUdpSocket agent;
    QVERIFY(agent.bind(a->ipaddr, 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(agent.localPort());
    m_centre->setSnmpClient(&client);
    for (GatewayDesc *desc : m_nodes.nodes)
        if (desc->form)
            desc->form->setDeviceLost(true);

    const SnmpOid oid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0"));
    const int id = client.sendSnmpRequest(a->form, &oid);
    QVERIFY(agent.waitForReadyRead(5000));
    const QByteArray answer = answerWithoutValue(agent.receiveDatagram().data());
    QVERIFY(!answer.isEmpty());
    QCOMPARE(agent.writeDatagram(answer, QHostAddress(QHostAddress::LocalHost), client.requestPort()),
             qint64(answer.size()));
    if (!awaited)
        client.notRespond(id); // its request timed out
    // No event is handled meanwhile: the answer waits in the socket.
    for (int check = 0; check < 3; ++check) {
        int flags = 1;
        m_centre->checkConnections(&flags);
    }
    QCOMPARE(m_rebinds, awaited ? 0 : 1);
    QCOMPARE(m_centre->lostStreak(), 0);
    if (!awaited)
        return;

    QTRY_COMPARE_WITH_TIMEOUT(client.pendingCount(), 0, 5000);
    for (int check = 0; check < 3; ++check) {
        int flags = 1;
        m_centre->checkConnections(&flags);
    }
    QCOMPARE(m_rebinds, 1);
    m_centre->setSnmpClient(nullptr);
}

void TestAlarmCentre::trapGoesToItsSender()
{
    TrapDesc t;
    t.source = QHostAddress(QStringLiteral("::ffff:127.0.0.12"));
    m_centre->trap(t);
    QCOMPARE(static_cast<QuietDevice *>(node(QStringLiteral("A"))->form)->traps, 0);
    QCOMPARE(static_cast<QuietDevice *>(node(QStringLiteral("B"))->form)->traps, 1);
}

QTEST_MAIN(TestAlarmCentre)
#include "tst_alarmcentre.moc"
