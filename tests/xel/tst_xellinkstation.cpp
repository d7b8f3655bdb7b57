// The station with XEL-08s on their TCP link: the main window on free ports and
// device peers over loopback TCP. A new identity becomes a stored node in the
// tree, a known one takes its stored node; status frames raise and end events
// and alarms as the SNMP answers do; the link is lost by silence and by close
// and comes back by identity; settings and commands go out as frames.
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "forms/settingdialog.h"
#include "stationtesthelpers.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "xel/devicetext.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xelsettings.h"
#include "xel/xellink.h"
#include "xel/xellinkcontroller.h"
#include "xel/xellinkserver.h"
#include "xellinkpeer.h"

namespace {

QStringList s_messages;
QtMessageHandler s_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_messages << message;
    if (type != QtDebugMsg && s_previous)
        s_previous(type, context, message);
}

constexpr quint64 kStoredId = 0x0000A1B2C3D4E5F6ull & 0xFFFFFFFFFFFFull;
constexpr quint64 kNewId = 0x0000123456789ABCull;
// The poll tick of a form while a test waits for its polls (or for a silent
// controller to go lost): a status request every tenth of a second, not every second.
constexpr int kTickMs = 100;

QStringList logTexts(const LogListModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row).data(LogListModel::TextRole).toString();
    return texts;
}

enum Field { Loop1, Loop2, Loop3, Loop4, Humidity, Temperature, Battery, Input1, Input2 };

void setField(XelStatusFrame &s, int field, int value)
{
    switch (field) {
    case Loop1: case Loop2: case Loop3: case Loop4: s.loopState[field] = quint8(value); break;
    case Humidity: s.humidity = quint8(value); break;
    case Temperature: s.temperature = qint8(value); break;
    case Battery: s.voltage = qint16(value); break;
    case Input1: s.input220State[0] = quint8(value); break;
    case Input2: s.input220State[1] = quint8(value); break;
    }
}

} // namespace

class TestXelLinkStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void newIdentityBecomesStoredNode();
    void linkOnlyNodeKeepsDeviceSettings();
    void statusFrameValues();
    void statusRaisesAndEndsEvents_data();
    void statusRaisesAndEndsEvents();
    void commandsAndSettingsOverTheLink();
    void saveBeforeAnyStatusWritesNothing();
    void saveCutShortIsTold_data();
    void saveCutShortIsTold();
    void identifiedControllerThatNeverAnswersGoesLost_data();
    void identifiedControllerThatNeverAnswersGoesLost();
    void lostBySilenceAndBackByIdentity();
    void lostByCloseAndBackByIdentity();
    void knownIdentityTakesStoredNode();
    void secondClaimReplacesTheLink();
    void claimDoesNotRenameTheNode();
    void twinsClashToldOnce();
    void identityZeroIsNeverPlaced();
    void removedNodeClosesItsLink();
    void nameWithControlCharacters();
    void namelessControllerIsNamedAfterItsIdentity_data();
    void namelessControllerIsNamedAfterItsIdentity();
    void nodeStoredWithoutANameTakesOneWhenItCallsIn_data();
    void nodeStoredWithoutANameTakesOneWhenItCallsIn();
    void controllerCallsInOverIPv6();
    void linkMadeNodesAreBounded();
    void manyControllersCallInTogether();
    void formOutlivesItsWindow();
    void restartedStationGetsItsControllersBack();

private:
    QString dbPath() const { return m_dir.filePath(QStringLiteral("database.db3")); }
    bool stored(int nodeId, int type, int channel) const;
    // initdata rows: id -> "name|macID|ipaddr".
    QMap<int, QString> nodeRows() const;
    XelLinkPeer *connectPeer(quint64 identity, const QByteArray &name,
                             const QHostAddress &from = QHostAddress(QHostAddress::LocalHost));
    void readStore(const QString &sql, const QVariantList &values,
                   const std::function<void(const QSqlQuery &)> &take) const;
    // The xeldata row of a node: column -> value.
    QVariantMap settingsRow(int nodeId) const;
    GatewayDesc *nodeOf(quint64 identity) const;

    QTemporaryDir m_dir;
    QString m_oldCwd;
    MainWindow *m_window = nullptr;
    StationPorts m_ports;
    GatewayDesc *m_stored = nullptr;
    std::vector<std::unique_ptr<XelLinkPeer>> m_peers;
    XelLinkPeer *m_peer = nullptr; // the new node's controller
    GatewayDesc *m_node = nullptr; // its node
    XelLinkPeer *m_storedPeer = nullptr; // the stored node's controller
};

bool TestXelLinkStation::stored(int nodeId, int type, int channel) const
{
    for (const QString &row : storedEvents(dbPath())) {
        const QStringList f = row.split(QLatin1Char(' '));
        if (f.size() >= 4 && f.at(0).toInt() == nodeId && f.at(2).toInt() == type && f.at(3).toInt() == channel)
            return true;
    }
    return false;
}

// Runs one statement on a read-only connection of its own to the station's store
// and hands each row to `take`.
void TestXelLinkStation::readStore(const QString &sql, const QVariantList &values,
                                   const std::function<void(const QSqlQuery &)> &take) const
{
    const QString connection = QStringLiteral("test-read");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec())
                while (q.next())
                    take(q);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QMap<int, QString> TestXelLinkStation::nodeRows() const
{
    QMap<int, QString> rows;
    readStore(QStringLiteral("SELECT id, name, macID, ipaddr FROM initdata"), {}, [&rows](const QSqlQuery &q) {
        rows.insert(q.value(0).toInt(), q.value(1).toString() + QLatin1Char('|') + q.value(2).toString()
                                            + QLatin1Char('|') + q.value(3).toString());
    });
    return rows;
}

XelLinkPeer *TestXelLinkStation::connectPeer(quint64 identity, const QByteArray &name, const QHostAddress &from)
{
    m_peers.push_back(std::make_unique<XelLinkPeer>(identity, name));
    XelLinkPeer *p = m_peers.back().get();
    p->setStatus(XelLinkPeer::quietStatus());
    if (from.protocol() == QAbstractSocket::IPv6Protocol)
        p->connectTo(m_ports.xelLink, from, from);
    else
        p->connectTo(m_ports.xelLink, from);
    return p;
}

QVariantMap TestXelLinkStation::settingsRow(int nodeId) const
{
    QVariantMap row;
    readStore(QStringLiteral("SELECT * FROM xeldata WHERE id = ?"), {nodeId}, [&row](const QSqlQuery &q) {
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    });
    return row;
}

GatewayDesc *TestXelLinkStation::nodeOf(quint64 identity) const
{
    for (GatewayDesc *d : m_window->nodeRegistry().nodes)
        if (d->type == GatewayDesc::Xel && quint64(d->macID) == identity)
            return d;
    return nullptr;
}

void TestXelLinkStation::initTestCase()
{
    QVERIFY(enterStationDir(m_dir, &m_oldCwd));
    m_ports = freeStationPorts();
    m_window = new MainWindow(nullptr, m_ports);
    QVERIFY(m_window->xelLinkController()->tcpServer().isListening());

    // A node stored earlier for a controller that calls in: no address; lost
    // once its time to call in is over (shortened here), until its link comes.
    m_stored = new GatewayDesc;
    m_stored->type = GatewayDesc::Xel;
    m_stored->name = QStringLiteral("Depot");
    m_stored->macID = qint64(kStoredId);
    m_stored->parent = m_window->nodeRegistry().nodes.first();
    m_stored->id = m_window->nodeRegistry().takeId();
    m_stored->xelDesc = new XelDesc;
    m_window->deviceForms()->createXelForm(m_stored);
    m_window->treeController()->addXelNode(m_stored);
    m_window->storeController()->insertGatewayInDatabase(m_stored);
    auto *storedForm = qobject_cast<XelForm *>(m_stored->form);
    QVERIFY(storedForm);
    storedForm->markLostWithoutAddress();
    QVERIFY(storedForm->awaitingCallIn());
    QVERIFY(!storedForm->isConnectionLost());
    storedForm->awaitCallIn(50);
    DOZ_TRY_VERIFY(storedForm->isConnectionLost());
}

void TestXelLinkStation::cleanupTestCase()
{
    m_peers.clear();
    delete m_window;
    m_window = nullptr;
    QDir::setCurrent(m_oldCwd);
}

void TestXelLinkStation::newIdentityBecomesStoredNode()
{
    const int nodesBefore = int(m_window->nodeRegistry().nodes.size());
    const int nextId = m_window->nodeRegistry().nextId;
    // A Cyrillic name, as the device keeps it: Windows-1251 bytes.
    const QString name = QStringLiteral("Склад №2");
    m_peer = connectPeer(kNewId, DeviceText::toDevice(name));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(kNewId), 10000);
    m_node = nodeOf(kNewId);
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodesBefore + 1);
    QCOMPARE(m_node->name, name);
    QCOMPARE(m_node->id, nextId);
    QVERIFY(m_node->ipaddr.isNull());

    // In the tree under the root object, selected, its name as plain text.
    QVERIFY(m_node->treeItem);
    QCOMPARE(m_node->treeItem->parent(), m_window->treeController()->rootItem());
    QCOMPARE(m_node->treeItem->text(0), name);
    QCOMPARE(m_window->treeController()->objectTree()->currentItem(), m_node->treeItem);
    QVERIFY(m_window->editAction()->isEnabled());
    QVERIFY(m_window->deleteAction()->isEnabled());

    // Stored with the name, the identity and no address.
    QTRY_COMPARE_WITH_TIMEOUT(m_node->id != 0 ? nodeRows().value(m_node->id) : QString(),
                              name + QLatin1Char('|') + QString::number(kNewId) + QLatin1Char('|'), 10000);

    // The form polls its link: the Statistics and Settings pages are away while it
    // lasts, the download waits for an address, the status keeps coming.
    auto *form = qobject_cast<XelForm *>(m_node->form);
    QVERIFY(form);
    QVERIFY(form->tcpLink());
    QVERIFY(!form->pages().contains(XelForm::StatisticsPage));
    QVERIFY(!form->pages().contains(XelForm::SettingsPage));
    QVERIFY(!form->requestQueue().isEmpty());
    QVERIFY(!form->busy());
    QCOMPARE(m_peer->frames().mid(0, 2), QStringList({QStringLiteral("fe10"), QStringLiteral("fe11")}));
    const int answers = m_peer->statusAnswers();
    form->setPollTickMs(kTickMs);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_peer->statusAnswers() >= answers + 2, 10000);
    form->setPollTickMs(1000);
    QVERIFY(!form->isConnectionLost());
}

// A node known only from its link keeps what its first status frame brought,
// in the store as on the page: re-reading the store shows the device's values.
void TestXelLinkStation::linkOnlyNodeKeepsDeviceSettings()
{
    QVERIFY(m_node);
    auto *form = qobject_cast<XelForm *>(m_node->form);
    const XelStatusFrame quiet = XelLinkPeer::quietStatus();
    QTRY_COMPARE_WITH_TIMEOUT(settingsRow(m_node->id).value(QStringLiteral("humidLowVal")).toInt(),
                              int(quiet.humidLow), 10000);
    const QVariantMap row = settingsRow(m_node->id);
    QCOMPARE(row.value(QStringLiteral("humidHighVal")).toInt(), int(quiet.humidHigh));
    QCOMPARE(row.value(QStringLiteral("extLowValue")).toInt(), int(quiet.tempLow));
    QCOMPARE(row.value(QStringLiteral("extHighValue")).toInt(), int(quiet.tempHigh));
    QCOMPARE(row.value(QStringLiteral("stubType1")).toInt(), int(quiet.loopType[0]));
    // Cancel on the page goes back to the store.
    QVERIFY(QMetaObject::invokeMethod(form, "sltCancelData"));
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxHumLwr")), int(quiet.humidLow));
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxTempUpr")), int(quiet.tempHigh));
    QCOMPARE(form->comboValue(QStringLiteral("comboBox_Tp1")), int(quiet.loopType[0]));
}

void TestXelLinkStation::statusFrameValues()
{
    QVERIFY(m_node);
    auto *form = qobject_cast<XelForm *>(m_node->form);
    form->ensureWidgets();
    // The first frame of the link filled the settings widgets.
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxHumLwr")), 20);
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxTempLwr")), -10);
    QCOMPARE(form->doubleValue(QStringLiteral("doubleSpinBoxBtrLwr")), 10.5);

    // Later frames change the values and displays, not the operator's widgets.
    XelStatusFrame s = XelLinkPeer::quietStatus();
    s.loopType[0] = 2; // loop byte 0x21: a firefighter loop, normal
    s.humidity = 0xFF;
    s.temperature = -10;
    s.voltage = 120;
    s.humidLow = 30;
    s.tempLow = -20;
    s.voltLow = 100;
    m_peer->setStatus(s);
    m_peer->sendRaw(s.encode());
    DOZ_TRY_COMPARE_WITH_TIMEOUT(form->fieldText(QStringLiteral("lineEditBtrCrr")), QStringLiteral("12.0"), 5000);
    QCOMPARE(quint8(s.encode().at(2)), quint8(0x21));
    QCOMPARE(form->loopType(0), 2);
    QCOMPARE(form->fieldText(QStringLiteral("lineEditSt1")), QStringLiteral("Normal"));
    QCOMPARE(form->fieldText(QStringLiteral("lineEditHumCrr")), QStringLiteral("OFF"));
    QCOMPARE(form->fieldText(QStringLiteral("lineEditTempCrr")), QStringLiteral("-10"));
    QCOMPARE(form->alarms().humidLowVal, 30);
    QCOMPARE(form->alarms().extLowValue, -20);
    QCOMPARE(form->alarms().voltLowVal, 10.0);
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxHumLwr")), 20);
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxTempLwr")), -10);

    s = XelLinkPeer::quietStatus();
    m_peer->setStatus(s);
    m_peer->sendRaw(s.encode());
    DOZ_TRY_COMPARE_WITH_TIMEOUT(form->fieldText(QStringLiteral("lineEditHumCrr")), QStringLiteral("45"), 5000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(form->alarmFlags(), 0, 5000);

    // With its communication stopped the node takes nothing from its frames.
    m_node->stopComm = false;
    XelStatusFrame alarm = XelLinkPeer::quietStatus();
    alarm.loopState[2] = 2;
    QSignalSpy frames(form->tcpLink(), &XelLink::statusReceived);
    m_peer->sendRaw(alarm.encode());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(frames.count() >= 1, 5000);
    QCOMPARE(form->fieldText(QStringLiteral("lineEditSt3")), QStringLiteral("Normal"));
    QCOMPARE(form->alarmFlags(), 0);
    m_node->stopComm = true;
}

void TestXelLinkStation::statusRaisesAndEndsEvents_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("raised");
    QTest::addColumn<int>("ended");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bit");
    QTest::newRow("loop 1 inactive") << int(Loop1) << 0 << int(EventCode::LoopState)
                                     << int(EventCode::LoopState + 1) << 0 << 0;
    QTest::newRow("loop 2 alarm") << int(Loop2) << 2 << int(EventCode::LoopState + 2)
                                  << int(EventCode::LoopState + 1) << 1 << int(XelAlarms::LoopBit);
    QTest::newRow("loop 3 fire") << int(Loop3) << 3 << int(EventCode::LoopState + 3)
                                 << int(EventCode::LoopState + 1) << 2 << int(XelAlarms::LoopBit);
    QTest::newRow("loop 4 flooding") << int(Loop4) << 4 << int(EventCode::LoopState + 4)
                                     << int(EventCode::LoopState + 1) << 3 << int(XelAlarms::LoopBit);
    QTest::newRow("loop 1 damaged") << int(Loop1) << 5 << int(EventCode::LoopState + 5)
                                    << int(EventCode::LoopState + 1) << 0 << int(XelAlarms::LoopBit);
    QTest::newRow("loop 2 undefined") << int(Loop2) << 6 << int(EventCode::LoopState + 6)
                                      << int(EventCode::LoopState + 1) << 1 << int(XelAlarms::LoopBit);
    QTest::newRow("humidity off") << int(Humidity) << 255 << int(EventCode::HumidityInactive)
                                  << int(EventCode::HumidityNormal) << EventTable::NoChannel << 0;
    QTest::newRow("humidity beyond") << int(Humidity) << 90 << int(EventCode::HumidityAlarm)
                                     << int(EventCode::HumidityNormal) << EventTable::NoChannel
                                     << int(XelAlarms::HumidityBit);
    QTest::newRow("temperature off") << int(Temperature) << -60 << int(EventCode::TemperatureInactive)
                                     << int(EventCode::TemperatureNormal) << EventTable::NoChannel << 0;
    QTest::newRow("temperature beyond")
        << int(Temperature) << 45 << int(EventCode::TemperatureAlarm) << int(EventCode::TemperatureNormal)
        << EventTable::NoChannel << int(XelAlarms::TemperatureBit);
    QTest::newRow("battery low") << int(Battery) << 100 << int(EventCode::BatteryAlarm)
                                 << int(EventCode::BatteryNormal) << EventTable::NoChannel
                                 << int(XelAlarms::BatteryBit);
    QTest::newRow("220 V input 1 alarm") << int(Input1) << 2 << int(EventCode::Input220State + 1)
                                         << int(EventCode::Input220State) << 0 << int(XelAlarms::Input1Bit);
    QTest::newRow("220 V input 2 alarm") << int(Input2) << 2 << int(EventCode::Input220State + 1)
                                         << int(EventCode::Input220State) << 1 << int(XelAlarms::Input2Bit);
    QTest::newRow("220 V input 2 inactive")
        << int(Input2) << 0 << int(EventCode::Input220State + 2) << int(EventCode::Input220State) << 1 << 0;
}

void TestXelLinkStation::statusRaisesAndEndsEvents()
{
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(int, raised);
    QFETCH(int, ended);
    QFETCH(int, channel);
    QFETCH(int, bit);
    QVERIFY(m_node);
    auto *form = qobject_cast<XelForm *>(m_node->form);
    const int rowsBefore = int(storedEvents(dbPath()).size());

    XelStatusFrame s = XelLinkPeer::quietStatus();
    setField(s, field, value);
    m_peer->setStatus(s);
    m_peer->sendRaw(s.encode());
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_node->id, raised, channel), 10000);
    if (bit) {
        QCOMPARE(form->alarmFlags() & bit, bit);
        QVERIFY(m_node->alarmOn);
    }
    // The live log words the line from the event table with the node's names.
    const QString table = m_window->storeController()->eventLog().lineText(m_node, raised, channel);
    QVERIFY2(logTexts(m_window->storeController()->logModel()).contains(table), qPrintable(table));

    s = XelLinkPeer::quietStatus();
    m_peer->setStatus(s);
    m_peer->sendRaw(s.encode());
    DOZ_TRY_COMPARE_WITH_TIMEOUT(form->alarmFlags() & (bit ? bit : ~BaseDevice::LostBit), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(storedEvents(dbPath()).size() >= rowsBefore + 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_node->id, ended, channel), 10000);
}

void TestXelLinkStation::commandsAndSettingsOverTheLink()
{
    QVERIFY(m_node);
    auto *form = qobject_cast<XelForm *>(m_node->form);
    form->ensureWidgets();

    // The loop power disconnection: FE 20 18 vv, then FE 32.
    form->setSpin(QStringLiteral("spinBoxTim"), 15);
    m_peer->clearFrames();
    QVERIFY(QMetaObject::invokeMethod(form, "ButtonDisPowerClicked"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_peer->count("fe32") == 1, 5000);
    QStringList f = m_peer->frames();
    f.removeAll(QStringLiteral("fe11"));
    QCOMPARE(f, QStringList({QStringLiteral("fe20180f"), QStringLiteral("fe32")}));

    // The statistics reset: FE 31.
    m_peer->clearFrames();
    form->statReset();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_peer->count("fe31") == 1, 5000);
    f = m_peer->frames();
    f.removeAll(QStringLiteral("fe11"));
    QCOMPARE(f, QStringList({QStringLiteral("fe31")}));

    // A node known only from its link: the inputs' control and the loops' sound,
    // which no frame carries, cannot be edited, and say why; what the status
    // frames brought can.
    const QString notCarried = QStringLiteral("Not written to this device: its link does not report this setting");
    for (const char *name : {"comboBox220V1Cnt", "comboBox220V2Cnt", "checkBox_snd1", "checkBox_snd4"}) {
        QWidget *w = form->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w && !w->isEnabled(), name);
        QCOMPARE(w->toolTip(), notCarried);
    }
    for (const char *name : {"comboBox_Tp1", "spinBoxHumLwr", "doubleSpinBoxBtrUpr", "spinBoxTim"})
        QVERIFY2(form->fieldEnabled(QLatin1String(name)), name);

    // The settings: sixteen SetParam frames in the device's order, then Commit.
    form->setCombo(QStringLiteral("comboBox_Tp1"), 2);
    form->setCombo(QStringLiteral("comboBox_Tp2"), 1);
    form->setCombo(QStringLiteral("comboBox_Tp3"), 3);
    form->setCombo(QStringLiteral("comboBox_Tp4"), 0);
    form->setSpin(QStringLiteral("spinBoxHumLwr"), 15);
    form->setSpin(QStringLiteral("spinBoxHumUpr"), 85);
    form->setSpin(QStringLiteral("spinBoxTempLwr"), -5);
    form->setSpin(QStringLiteral("spinBoxTempUpr"), 35);
    form->setDouble(QStringLiteral("doubleSpinBoxBtrLwr"), 11.6);
    form->setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), 14.2);
    form->setCombo(QStringLiteral("comboBox220V1Cnt"), 1);
    form->setCombo(QStringLiteral("comboBox220V2Cnt"), 0);
    form->setCombo(QStringLiteral("comboBoxSelect"), 1);
    form->setSpin(QStringLiteral("spinBoxTim"), 7);
    // Input 2 is not fitted: its mode stays 3.
    XelSettings settings = form->settings();
    settings.ac220Conf[1] = 3;
    form->setSettings(settings);
    m_peer->clearFrames();
    // The save button of the settings: the widgets into the record, then the frames.
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_peer->count("fe30") == 1, 5000);
    f = m_peer->frames();
    f.removeAll(QStringLiteral("fe11"));
    const QStringList expected = {
        QStringLiteral("fe201002"), QStringLiteral("fe201101"), QStringLiteral("fe201203"), QStringLiteral("fe201300"),
        QStringLiteral("fe20150f"), QStringLiteral("fe201655"), QStringLiteral("fe2020fb"), QStringLiteral("fe202123"),
        QStringLiteral("fe203074"), QStringLiteral("fe203200"), QStringLiteral("fe20318e"), QStringLiteral("fe203300"),
        QStringLiteral("fe201701"), QStringLiteral("fe201807"), QStringLiteral("fe30")};
    // The node is known from its link alone: the inputs' control modes, which no
    // status frame carries, were never read from the device and are not written.
    QCOMPARE(f, expected);
    QCOMPARE(form->settings().ac220Conf[1], 3);
    // The form's log names what the save kept but did not send.
    const QString log = form->logLines().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String(
                 "Not written to the device, never read from it over the link: the 220 V inputs' control, the loops' sound")),
             qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("no status from the device yet")), qPrintable(log));
    // The device answers the next status request, written after the save: the
    // save has arrived, and the form's log says so; no box.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(
        form->logLines().join(QLatin1Char('\n')).contains(QLatin1String("The device confirmed the settings saved over the link")),
        10000);
    QVERIFY(!form->findChild<QMessageBox *>(QStringLiteral("linkSaveBox")));
    QVERIFY(!form->logLines().join(QLatin1Char('\n')).contains(QLatin1String("cut short")));
}

// A node whose device has told its identity and nothing else has no settings
// of the device to write back: its save writes nothing over the link.
void TestXelLinkStation::saveBeforeAnyStatusWritesNothing()
{
    constexpr quint64 kId = 0x0000000051ull;
    m_peers.push_back(std::make_unique<XelLinkPeer>(kId, QByteArray("Mute")));
    XelLinkPeer *p = m_peers.back().get();
    p->setMode(XelLinkPeer::IdentityOnly);
    p->connectTo(m_ports.xelLink);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(kId), 10000);
    auto *form = qobject_cast<XelForm *>(nodeOf(kId)->form);
    QVERIFY(form->tcpLink());
    form->ensureWidgets();
    form->setSpin(QStringLiteral("spinBoxHumLwr"), 33);
    p->clearFrames();
    // Until the device has sent its status nothing of the page can be written:
    // the controls say so.
    const QString noStatus = QStringLiteral("Not written to this device until it has sent its status over the link");
    for (const char *name : {"comboBox_Tp2", "spinBoxHumLwr", "spinBoxTempUpr", "doubleSpinBoxBtrLwr",
                             "comboBoxSelect", "spinBoxTim"}) {
        QWidget *w = form->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w && !w->isEnabled(), name);
        QCOMPARE(w->toolTip(), noStatus);
    }
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    QTest::qWait(200);
    for (const QString &f : p->frames())
        QVERIFY2(!f.startsWith(QLatin1String("fe20")) && f != QLatin1String("fe30"), qPrintable(f));
    QString log = form->logLines().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("the 220 V inputs' control, the loops' sound, loop types, thresholds, "
                                        "auxiliary power output and loop power off time (no status from the device yet)")),
             qPrintable(log));
    form->takeTcpLink()->close();

    // The link gone, the controls are as they were; a save then keeps the
    // settings in the station, says that nothing reached the device, and leaves
    // the poll free for when the device calls in again.
    for (const char *name : {"spinBoxHumLwr", "comboBox220V1Cnt"}) {
        QWidget *w = form->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w->isEnabled(), name);
        QVERIFY2(w->toolTip() != noStatus && w->toolTip() != QLatin1String("Not written to this device: its link "
                                                                            "does not report this setting"),
                 name);
    }
    QSignalSpy saved(form, &XelForm::signSaveXEL);
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    QCOMPARE(saved.count(), 1);
    QVERIFY(!form->busy());
    for (const RequestItem *r : std::as_const(form->requestQueue()))
        QVERIFY(r->code != 147);
    log = form->logLines().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String(
                 "Settings not written to the device: it has no address and is not connected over its link")),
             qPrintable(log));
    // A box tells the operator too, and that nothing follows by itself.
    auto *box = form->findChild<QMessageBox *>(QStringLiteral("linkSaveBox"));
    QVERIFY(box);
    QVERIFY2(box->isVisible()
                 && box->text().startsWith(QLatin1String("Mute: the settings are stored in the station, nothing was "
                                                         "sent to the device"))
                 && box->text().contains(QLatin1String("Nothing is sent by itself when the device calls in")),
             qPrintable(box->text()));
    box->close();
}

void TestXelLinkStation::saveCutShortIsTold_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<quint64>("identity");
    QTest::addColumn<bool>("handedOver"); // the save's frames left the station before the link went
    QTest::newRow("closed after 5 of 14 SetParam frames") << QStringLiteral("close") << quint64(0x61) << true;
    QTest::newRow("reset before the save") << QStringLiteral("reset") << quint64(0x62) << false;
    QTest::newRow("silent from the save on") << QStringLiteral("silent") << quint64(0x63) << true;
}

// A save over the link whose device never answered after it (the link closed
// in the middle of it, was reset before its first frame, or went silent) is
// told in the form's log, the log file and a box, naming each setting not sent
// or not confirmed. When the controller calls in again nothing is sent again.
void TestXelLinkStation::saveCutShortIsTold()
{
    QFETCH(QString, end);
    QFETCH(quint64, identity);
    QFETCH(bool, handedOver);
    XelLinkPeer *p = connectPeer(identity, QByteArray("Cut"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(identity), 10000);
    auto *form = qobject_cast<XelForm *>(nodeOf(identity)->form);
    // Once the device's first status has come, the save writes what it brought.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink() && p->statusAnswers() >= 1
                                    && form->fieldEnabled(QStringLiteral("spinBoxHumLwr")),
                                10000);
    form->linkSession().setAnswerMs(200);
    form->setPollInterval(1);
    form->setPollTickMs(kTickMs);
    form->setSpin(QStringLiteral("spinBoxHumLwr"), 33);
    const int logBefore = int(form->logLines().size());
    if (end == QLatin1String("close"))
        p->setCloseAfterSetParams(5);
    else if (end == QLatin1String("silent"))
        p->setMode(XelLinkPeer::Silent);
    p->clearFrames();
    s_messages.clear();
    s_previous = qInstallMessageHandler(collect);
    // Reset at once before the save, before the station has seen it: its writes fail.
    if (end == QLatin1String("reset"))
        p->reset();
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->isConnectionLost(), 10000);
    qInstallMessageHandler(s_previous);
    if (end == QLatin1String("close")) {
        QStringList read = p->frames();
        read.removeAll(QStringLiteral("fe11"));
        QCOMPARE(read.size(), 5);
    }

    // The node is known from its link only: the inputs' control is not written.
    const QStringList settings{QStringLiteral("Loop #1: Type"),
                               QStringLiteral("Loop #2: Type"),
                               QStringLiteral("Loop #3: Type"),
                               QStringLiteral("Loop #4: Type"),
                               QStringLiteral("Humidity, %: Lower threshold"),
                               QStringLiteral("Humidity, %: Upper threshold"),
                               QStringLiteral("Temperature, °C: Lower threshold"),
                               QStringLiteral("Temperature, °C: Upper threshold"),
                               QStringLiteral("Battery voltage, V: Lower threshold"),
                               QStringLiteral("Battery voltage, V: Upper threshold"),
                               QStringLiteral("Auxiliary power output operating mode"),
                               QStringLiteral("Disconnect power supply of loops [2..15] seconds"),
                               QStringLiteral("the command to apply the settings")};
    const QString told = handedOver ? QStringLiteral("Sent, but not confirmed by the device:")
                                    : QStringLiteral("Not sent to the device:");
    const QString log = form->logLines().mid(logBefore).join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String(
                 " - Settings save over the link cut short: the link went before the device confirmed it")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral(" - ") + told + QLatin1Char(' ') + settings.join(QStringLiteral("; "))),
             qPrintable(log));
    QVERIFY2(!log.contains(handedOver ? QLatin1String("Not sent to the device") : QLatin1String("not confirmed")),
             qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("The device confirmed")), qPrintable(log));

    // The log file's line names the node and the settings.
    bool logged = false;
    for (const QString &m : std::as_const(s_messages))
        logged = logged
                 || (m.contains(QLatin1String("Cut")) && m.contains(QLatin1String("settings save over the link cut short"))
                     && m.contains(settings.join(QStringLiteral("; "))));
    QVERIFY2(logged, qPrintable(s_messages.join(QLatin1Char('\n'))));

    // The box: one setting a line.
    auto *box = form->findChild<QMessageBox *>(QStringLiteral("linkSaveBox"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    const QString text = box->text();
    QVERIFY2(text.startsWith(QLatin1String("Cut: the settings save over the link was cut short")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1Char('\n') + (handedOver ? QStringLiteral("Sent, but not confirmed by the device:")
                                                            : QStringLiteral("Not sent:"))
                           + QLatin1Char('\n') + settings.join(QLatin1Char('\n')) + QLatin1Char('\n')),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Nothing is sent by itself when the device calls in")), qPrintable(text));
    box->close();

    // The controller calls in again: its node takes the link back and polls
    // it; nothing of the save is sent again.
    p->setMode(XelLinkPeer::Answer);
    p->close();
    p->clearFrames();
    const int answers = p->statusAnswers();
    p->connectTo(m_ports.xelLink);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink() && !form->isConnectionLost() && p->statusAnswers() >= answers + 3,
                                10000);
    for (const QString &f : p->frames())
        QVERIFY2(!f.startsWith(QLatin1String("fe20")) && f != QLatin1String("fe30"), qPrintable(f));
    QVERIFY(!form->findChild<QMessageBox *>(QStringLiteral("linkSaveBox")));
    form->linkSession().setAnswerMs(5000);
    form->setPollTickMs(1000);
}

void TestXelLinkStation::identifiedControllerThatNeverAnswersGoesLost_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint64>("identity");
    QTest::newRow("status never sent") << int(XelLinkPeer::IdentityOnly) << quint64(0x52);
    QTest::newRow("status frames cut short") << int(XelLinkPeer::ShortStatus) << quint64(0x53);
}

// The identity frame is the device's first answer: the poll starts, and a
// device that never sends a whole status frame after it goes lost after the
// usual time-outs, its connection closed.
void TestXelLinkStation::identifiedControllerThatNeverAnswersGoesLost()
{
    QFETCH(int, mode);
    QFETCH(quint64, identity);
    m_peers.push_back(std::make_unique<XelLinkPeer>(identity, QByteArray("Half")));
    XelLinkPeer *p = m_peers.back().get();
    p->setStatus(XelLinkPeer::quietStatus());
    p->setMode(XelLinkPeer::Mode(mode));
    p->connectTo(m_ports.xelLink);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(identity), 10000);
    GatewayDesc *node = nodeOf(identity);
    auto *form = qobject_cast<XelForm *>(node->form);
    form->linkSession().setAnswerMs(200);
    form->setPollInterval(1);
    form->setPollTickMs(kTickMs);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->isConnectionLost(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(node->id, EventCode::ConnectionLost, EventTable::NoChannel), 10000);
    QVERIFY(!form->tcpLink());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!p->isConnected(), 5000);
    QVERIFY(p->count("fe11") >= 3);
}

void TestXelLinkStation::lostBySilenceAndBackByIdentity()
{
    QVERIFY(m_node);
    auto *form = qobject_cast<XelForm *>(m_node->form);
    form->linkSession().setAnswerMs(300);
    form->setPollTickMs(kTickMs);
    m_peer->setMode(XelLinkPeer::Silent);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->isConnectionLost(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_node->id, EventCode::ConnectionLost, EventTable::NoChannel), 10000);
    // The lost node drops its link: the device sees the close, the pages come back.
    QVERIFY(!form->tcpLink());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_peer->isConnected(), 5000);
    QVERIFY(form->pages().contains(XelForm::StatisticsPage));
    QVERIFY(form->pages().contains(XelForm::SettingsPage));
    QVERIFY(form->pages().contains(XelForm::LostPage));

    // The controller calls in again: its node, not a new one, takes the link.
    const int nodes = int(m_window->nodeRegistry().nodes.size());
    m_peer = connectPeer(kNewId, DeviceText::toDevice(m_node->name));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->isConnectionLost(), 10000);
    QVERIFY(form->tcpLink());
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodes);
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_node->id, EventCode::ConnectionRestored, EventTable::NoChannel), 10000);
    QVERIFY(!form->pages().contains(XelForm::LostPage));
    QVERIFY(!form->pages().contains(XelForm::SettingsPage));
    form->linkSession().setAnswerMs(5000);
    form->setPollTickMs(1000);
}

void TestXelLinkStation::lostByCloseAndBackByIdentity()
{
    QVERIFY(m_node);
    auto *form = qobject_cast<XelForm *>(m_node->form);
    // A closed link is lost at once, however many repetitions are allowed: with
    // the link gone no further request could ever time out.
    form->setLostThreshold(6);
    const int lostRows = storedEventCount(dbPath(), EventCode::ConnectionLost);
    m_peer->close();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->isConnectionLost(), 5000);
    QVERIFY(!form->tcpLink());
    QTRY_COMPARE_WITH_TIMEOUT(storedEventCount(dbPath(), EventCode::ConnectionLost), lostRows + 1, 10000);

    const int restoredRows = storedEventCount(dbPath(), EventCode::ConnectionRestored);
    m_peer = connectPeer(kNewId, DeviceText::toDevice(m_node->name));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->isConnectionLost(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        storedEventCount(dbPath(), EventCode::ConnectionRestored), restoredRows + 1, 10000);
    form->setLostThreshold(3);
}

void TestXelLinkStation::knownIdentityTakesStoredNode()
{
    auto *form = qobject_cast<XelForm *>(m_stored->form);
    QVERIFY(form->isConnectionLost());
    const int nodes = int(m_window->nodeRegistry().nodes.size());
    const QMap<int, QString> rows = nodeRows();
    const int nextId = m_window->nodeRegistry().nextId;

    XelLinkPeer *p = connectPeer(kStoredId, QByteArray("Depot"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink(), 10000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->isConnectionLost(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        stored(m_stored->id, EventCode::ConnectionRestored, EventTable::NoChannel), 10000);
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodes);
    QCOMPARE(nodeRows(), rows);
    // The stand-in of the connection used one id; later nodes skip it.
    QCOMPARE(m_window->nodeRegistry().nextId, nextId + 1);
    QVERIFY(!form->pages().contains(XelForm::StatisticsPage));
    QVERIFY(!form->pages().contains(XelForm::SettingsPage));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(p->statusAnswers() >= 2, 5000);
}

void TestXelLinkStation::secondClaimReplacesTheLink()
{
    auto *form = qobject_cast<XelForm *>(m_stored->form);
    QVERIFY(form->tcpLink());
    XelLinkPeer *first = m_peers.back().get();
    QPointer<XelLink> firstLink = form->tcpLink();
    const int lostRows = storedEventCount(dbPath(), EventCode::ConnectionLost);

    XelLinkPeer *second = connectPeer(kStoredId, QByteArray("Depot"));
    m_storedPeer = second;
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink() && form->tcpLink() != firstLink.data(), 10000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!first->isConnected(), 5000);
    QVERIFY(second->isConnected());
    // Handing the link over is not a loss of the device.
    QVERIFY(!form->isConnectionLost());
    QTest::qWait(200);
    QCOMPARE(storedEventCount(dbPath(), EventCode::ConnectionLost), lostRows);
    // A controller calling again from its address is no clash of two devices.
    QCOMPARE(logTexts(m_window->storeController()->logModel()).filter(QLatin1String("is claimed from")),
             QStringList());
}

// A further connection claiming a linked identity takes the link but not the
// node's name; the claim is logged with both addresses and both names.
void TestXelLinkStation::claimDoesNotRenameTheNode()
{
    auto *form = qobject_cast<XelForm *>(m_stored->form);
    QVERIFY(form->tcpLink());
    QPointer<XelLink> held = form->tcpLink();
    const QMap<int, QString> rows = nodeRows();
    s_messages.clear();
    s_previous = qInstallMessageHandler(collect);
    XelLinkPeer *claimant = connectPeer(kStoredId, QByteArray("Claimant"), QHostAddress(QStringLiteral("127.0.0.3")));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink() && form->tcpLink() != held.data(), 10000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(claimant->statusAnswers() >= 1, 5000);
    qInstallMessageHandler(s_previous);
    m_storedPeer = claimant;
    QCOMPARE(m_stored->name, QStringLiteral("Depot"));
    QCOMPARE(m_stored->treeItem->text(0), QStringLiteral("Depot"));
    QCOMPARE(nodeRows(), rows);
    bool logged = false;
    for (const QString &m : std::as_const(s_messages))
        logged = logged || (m.contains(QLatin1String("Claimant")) && m.contains(QLatin1String("127.0.0.3"))
                            && m.contains(QLatin1String("Depot")));
    QVERIFY2(logged, qPrintable(s_messages.join(QLatin1Char('\n'))));
}

// Three controllers with one identity take its link from each other, each
// calling again as soon as it is closed: the newest connection holds the link,
// and the live log says so once, naming the identity, the node and the first two
// addresses.
void TestXelLinkStation::twinsClashToldOnce()
{
    constexpr quint64 kTwinId = 0x00000000717171ull;
    const QStringList from{QStringLiteral("127.0.0.7"), QStringLiteral("127.0.0.8"), QStringLiteral("127.0.0.9")};
    const LogListModel &log = m_window->storeController()->logModel();
    const int linesBefore = int(logTexts(log).size());
    connectPeer(kTwinId, QByteArray("Twin"), QHostAddress(from[0]));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(kTwinId) && qobject_cast<XelForm *>(nodeOf(kTwinId)->form)->tcpLink(),
                                10000);
    GatewayDesc *node = nodeOf(kTwinId);
    auto *form = qobject_cast<XelForm *>(node->form);
    // Nine claims in turn from the three addresses.
    for (int i = 1; i <= 9; ++i) {
        const QString address = from[i % 3];
        XelLinkPeer *p = connectPeer(kTwinId, QByteArray("Twin"), QHostAddress(address));
        DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink() && form->tcpLink()->peerAddress() == address
                                        && p->statusAnswers() >= 1,
                                    10000);
    }
    QCOMPARE(m_window->nodeRegistry().nodes.count(node), 1);
    const QStringList claims = logTexts(log).mid(linesBefore).filter(QLatin1String("is claimed from"));
    QCOMPARE(claims.size(), 1);
    QVERIFY2(claims[0].contains(QString::number(kTwinId)) && claims[0].contains(QLatin1String("Twin"))
                 && claims[0].contains(from[0] + QLatin1Char(':')) && claims[0].contains(from[1] + QLatin1Char(':')),
             qPrintable(claims[0]));
    QVERIFY(!claims[0].contains(from[2]));
}

void TestXelLinkStation::identityZeroIsNeverPlaced()
{
    const int nodes = int(m_window->nodeRegistry().nodes.size());
    const QMap<int, QString> rows = nodeRows();
    GatewayDesc *root = m_window->nodeRegistry().nodes.first();
    QVERIFY(!root->form);
    XelLinkPeer *p = connectPeer(0, QByteArray("nobody"));
    QVERIFY(p->waitConnected());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(p->count("fe10") == 1, 5000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!p->isConnected(), 5000);
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodes);
    QVERIFY(!root->form);
    QCOMPARE(nodeRows(), rows);
    QVERIFY(!nodeOf(0));
}

void TestXelLinkStation::removedNodeClosesItsLink()
{
    auto *form = qobject_cast<XelForm *>(m_stored->form);
    QVERIFY(form && form->tcpLink());
    XelLinkPeer *p = m_storedPeer;
    QVERIFY(p && p->isConnected());
    m_window->treeController()->setCurrentItem(m_stored->treeItem);
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->removeDevice();
    QVERIFY(!m_window->nodeRegistry().nodes.contains(m_stored));
    m_stored = nullptr;
    // The device sees its connection end instead of a link nobody reads.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!p->isConnected(), 5000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_window->xelLinkController()->linkServer()->linkOf(kStoredId), nullptr, 5000);
}

// A device's name is shown as plain text and never writes raw control
// characters into a log line.
void TestXelLinkStation::nameWithControlCharacters()
{
    constexpr quint64 kId = 0x0000000000BADull;
    const QByteArray raw("<b>Hall</b>\x1b[2J\nfake line\r");
    s_messages.clear();
    s_previous = qInstallMessageHandler(collect);
    XelLinkPeer *p = connectPeer(kId, raw);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(kId), 10000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(p->statusAnswers() >= 1, 5000);
    qInstallMessageHandler(s_previous);
    GatewayDesc *node = nodeOf(kId);
    QCOMPARE(node->name, QString::fromLatin1(raw));
    QCOMPARE(node->treeItem->text(0), QString::fromLatin1(raw));
    bool named = false;
    for (const QString &m : std::as_const(s_messages)) {
        named = named || m.contains(QLatin1String("Hall"));
        QVERIFY2(!m.contains(QChar(0x1b)) && !m.contains(QLatin1Char('\n')) && !m.contains(QLatin1Char('\r')),
                 qPrintable(m));
    }
    QVERIFY(named);
}

void TestXelLinkStation::namelessControllerIsNamedAfterItsIdentity_data()
{
    QTest::addColumn<quint64>("identity");
    QTest::addColumn<QByteArray>("reported");
    QTest::newRow("empty name") << quint64(9501) << QByteArray();
    QTest::newRow("blanks only") << quint64(9502) << QByteArray("   ");
    QTest::newRow("the largest identity") << quint64(0xFFFFFFFFFFFFull) << QByteArray();
}

// A controller whose identity frame carries no name becomes a node named after
// its identity, in the tree, the store and every line of its events.
void TestXelLinkStation::namelessControllerIsNamedAfterItsIdentity()
{
    QFETCH(quint64, identity);
    QFETCH(QByteArray, reported);
    XelLinkPeer *p = connectPeer(identity, reported);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(identity), 10000);
    GatewayDesc *node = nodeOf(identity);
    const QString name = QStringLiteral("XEL-08 ") + QString::number(identity);
    QCOMPARE(node->name, name);
    QCOMPARE(node->treeItem->text(0), name);
    QCOMPARE(node->form->titleName(), name);
    QCOMPARE(nodeRows().value(node->id), name + QLatin1Char('|') + QString::number(identity) + QLatin1Char('|'));

    // Its connection lost is told under that name.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(p->statusAnswers() >= 1, 5000);
    p->close();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(node->form->isConnectionLost(), 5000);
    m_window->alarmCentre()->closeEventPass();
    const LogListModel &log = m_window->storeController()->logModel();
    QString source;
    for (int row = log.rowCount() - 1; row >= 0 && source.isEmpty(); --row)
        if (log.index(row).data(LogListModel::TextRole).toString() == QLatin1String(" - Connection to device lost"))
            source = log.index(row).data(LogListModel::SourceRole).toString();
    QCOMPARE(source, name);
}

void TestXelLinkStation::nodeStoredWithoutANameTakesOneWhenItCallsIn_data()
{
    QTest::addColumn<quint64>("identity");
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QString>("name");
    QTest::newRow("the name it reports") << quint64(0xA51) << QByteArray("Gate") << QStringLiteral("Gate");
    QTest::newRow("no name either") << quint64(0xA52) << QByteArray() << QStringLiteral("XEL-08 2642");
}

// A node stored without a name (as a controller that reported none used to be)
// takes one when its controller calls in, and the store keeps it. One with a
// name keeps its own (claimDoesNotRenameTheNode).
void TestXelLinkStation::nodeStoredWithoutANameTakesOneWhenItCallsIn()
{
    QFETCH(quint64, identity);
    QFETCH(QByteArray, reported);
    QFETCH(QString, name);
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Xel;
    node->macID = qint64(identity);
    node->parent = m_window->nodeRegistry().nodes.first();
    node->id = m_window->nodeRegistry().takeId();
    node->xelDesc = new XelDesc;
    m_window->deviceForms()->createXelForm(node);
    m_window->treeController()->addXelNode(node);
    m_window->storeController()->insertGatewayInDatabase(node);
    QCOMPARE(nodeRows().value(node->id), QLatin1Char('|') + QString::number(identity) + QLatin1Char('|'));

    connectPeer(identity, reported);
    auto *form = qobject_cast<XelForm *>(node->form);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink(), 10000);
    QCOMPARE(nodeOf(identity), node);
    QCOMPARE(node->name, name);
    QCOMPARE(node->treeItem->text(0), name);
    QTRY_COMPARE_WITH_TIMEOUT(nodeRows().value(node->id),
                              name + QLatin1Char('|') + QString::number(identity) + QLatin1Char('|'), 10000);
}

// The station's link listens on every address: a controller calling over IPv6
// is placed as one over IPv4.
void TestXelLinkStation::controllerCallsInOverIPv6()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QHostAddress::LocalHostIPv6), 0))
        QSKIP("this host has no IPv6 loopback");
    probe.close();
    constexpr quint64 kId = 0x0000000066ull;
    XelLinkPeer *p = connectPeer(kId, QByteArray("Six"), QHostAddress(QHostAddress::LocalHostIPv6));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(kId), 10000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(p->statusAnswers() >= 1, 5000);
    QCOMPARE(nodeOf(kId)->name, QStringLiteral("Six"));
}

// Every node the link makes is logged with its peer's address; with as many
// nodes known only by their link as the bound allows, a new identity is refused,
// and that is reported once, with the first one's identity and address.
void TestXelLinkStation::linkMadeNodesAreBounded()
{
    const int limit = m_window->xelLinkController()->nodeLimit();
    m_window->xelLinkController()->setNodeLimit(m_window->xelLinkController()->linkNodeCount() + 1);
    const int nodes = int(m_window->nodeRegistry().nodes.size());
    const QMap<int, QString> rows = nodeRows();
    s_messages.clear();
    s_previous = qInstallMessageHandler(collect);
    XelLinkPeer *first = connectPeer(0x71, QByteArray("Admitted"), QHostAddress(QStringLiteral("127.0.0.4")));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(nodeOf(0x71), 10000);
    XelLinkPeer *second = connectPeer(0x72, QByteArray("Refused"), QHostAddress(QStringLiteral("127.0.0.5")));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(second->count("fe10") == 1, 5000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!second->isConnected(), 5000);
    XelLinkPeer *third = connectPeer(0x73, QByteArray("Refused too"), QHostAddress(QStringLiteral("127.0.0.6")));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(third->count("fe10") == 1, 5000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!third->isConnected(), 5000);
    qInstallMessageHandler(s_previous);
    m_window->xelLinkController()->setNodeLimit(limit);

    QVERIFY(first->isConnected());
    QVERIFY(!nodeOf(0x72) && !nodeOf(0x73));
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodes + 1);
    QCOMPARE(nodeRows().size(), rows.size() + 1);
    QCOMPARE(s_messages.filter(QLatin1String("new XEL-08 node")).filter(QLatin1String("127.0.0.4")).size(), 1);
    const QStringList refused = s_messages.filter(QLatin1String("further new identities are refused"));
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused[0].contains(QLatin1String("127.0.0.5")), qPrintable(refused[0]));
    const QStringList lines = logTexts(m_window->storeController()->logModel()).filter(QLatin1String("refused"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QLatin1String("identity 114 from 127.0.0.5:")), qPrintable(lines[0]));
}

// The benchmarks' load tool: many controllers from one process, each with its
// own identity, become as many nodes, each polled on its own link. The warm-up
// gives a busy machine time to take every call before the polls are counted.
void TestXelLinkStation::manyControllersCallInTogether()
{
    const QString tool = qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/tests/xel/xellinkload");
    if (!QFile::exists(tool))
        QSKIP("xellinkload is not built");
    constexpr int kCount = 40;
    constexpr quint64 kFirst = 5000000;
    const int nodes = int(m_window->nodeRegistry().nodes.size());
    QProcess load;
    load.start(tool, {QStringLiteral("--port"), QString::number(m_ports.xelLink), QStringLiteral("--count"),
                      QString::number(kCount), QStringLiteral("--warmup"), QStringLiteral("6"), QStringLiteral("--seconds"), QStringLiteral("4"),
                      QStringLiteral("--first-identity"), QString::number(kFirst), QStringLiteral("--sources"),
                      QStringLiteral("4"), QStringLiteral("--stagger"), QStringLiteral("0")});
    QVERIFY(load.waitForStarted(5000));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(load.state() == QProcess::NotRunning, 60000);
    QCOMPARE(load.exitCode(), 0);
    // A line for every call the station took, then the summary, last.
    const QStringList lines = QString::fromLocal8Bit(load.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.filter(QStringLiteral("connected to the station at port %1").arg(m_ports.xelLink)).size(), kCount);
    QCOMPARE(lines.filter(QStringLiteral("connected to the station at port %1 again").arg(m_ports.xelLink)).size(), 0);
    QVERIFY2(lines.filter(QStringLiteral("XEL-39 (identity %1) connected").arg(kFirst + kCount - 1)).size() == 1,
             qPrintable(lines.join(QLatin1Char('\n'))));
    const QJsonObject out = QJsonDocument::fromJson(lines.constLast().toUtf8()).object();
    QCOMPARE(out.value(QStringLiteral("connected")).toInt(), kCount);
    QCOMPARE(out.value(QStringLiteral("polled")).toInt(), kCount);
    QCOMPARE(out.value(QStringLiteral("closedByStation")).toInt(), 0);
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodes + kCount);
    for (quint64 i = 0; i < kCount; ++i) {
        GatewayDesc *node = nodeOf(kFirst + i);
        QVERIFY(node);
        QCOMPARE(node->name, QStringLiteral("XEL-%1").arg(i));
    }
    // The tool has ended: every link is closed, every node lost.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(qobject_cast<XelForm *>(nodeOf(kFirst + kCount - 1)->form)->isConnectionLost(), 10000);
}

// The window goes first (the forms are not its children): a form whose link went
// with the window's server no longer writes to that link.
void TestXelLinkStation::formOutlivesItsWindow()
{
    QPointer<XelForm> form = qobject_cast<XelForm *>(m_node->form);
    QVERIFY(form);
    m_peer = connectPeer(kNewId, DeviceText::toDevice(m_node->name));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->tcpLink(), 10000);
    delete m_window;
    m_window = nullptr;
    QVERIFY(form);
    QVERIFY(!form->tcpLink());
    QVERIFY(!form->linkSession().socket());
    form->statReset();
    QVERIFY(QMetaObject::invokeMethod(form, "ButtonDisPowerClicked"));
    form->pollTick();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_peer->isConnected(), 5000);
}

// The load tool's controllers, as a user starts it (no --redial): the station
// ends and starts again on its database, and they call again by themselves,
// each taking its stored node; the tool prints a line for each call taken.
void TestXelLinkStation::restartedStationGetsItsControllersBack()
{
    const QString tool = qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/tests/xel/xellinkload");
    if (!QFile::exists(tool))
        QSKIP("xellinkload is not built");
    constexpr quint64 kFirst = 6000000;
    if (!m_window) // the case before ended it
        m_window = new MainWindow(nullptr, m_ports);
    QProcess load;
    load.start(tool, {QStringLiteral("--port"), QString::number(m_ports.xelLink), QStringLiteral("--count"),
                      QStringLiteral("2"), QStringLiteral("--seconds"), QStringLiteral("60"),
                      QStringLiteral("--first-identity"), QString::number(kFirst), QStringLiteral("--stagger"),
                      QStringLiteral("0")});
    QVERIFY(load.waitForStarted(5000));
    QString printed;
    const auto lines = [&](const QString &part) {
        printed += QString::fromLocal8Bit(load.readAllStandardOutput());
        return printed.split(QLatin1Char('\n')).filter(part).size();
    };
    const QString taken = QStringLiteral("connected to the station at port %1").arg(m_ports.xelLink);
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(lines(taken) == 2, qPrintable(printed), 20000);
    const auto linked = [this](quint64 identity) {
        GatewayDesc *node = nodeOf(identity);
        auto *form = node ? qobject_cast<XelForm *>(node->form) : nullptr;
        return form && form->tcpLink() && !form->isConnectionLost();
    };
    DOZ_TRY_VERIFY_WITH_TIMEOUT(linked(kFirst) && linked(kFirst + 1), 10000);

    // The station ends (its device windows stay, as in the case before).
    delete m_window;
    m_window = nullptr;
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(lines(QStringLiteral("link closed")) == 2, qPrintable(printed), 10000);
    m_window = new MainWindow(nullptr, m_ports);
    QVERIFY(nodeOf(kFirst) && nodeOf(kFirst + 1));
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(lines(taken + QStringLiteral(" again")) == 2, qPrintable(printed), 20000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(linked(kFirst) && linked(kFirst + 1), 10000);
    QCOMPARE(lines(taken), 4);
    load.kill();
    QVERIFY(load.waitForFinished(5000));
}

int main(int argc, char **argv)
{
    TestXelLinkStation test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_xellinkstation.moc"
