// The station with a simulated XEL-08: the main window on free ports polls a
// controller served by snmpd at 127.0.0.3; its loops, inputs, sensors and CTS
// probes raise and end events and alarms, its traps give their codes, it is lost
// and restored, the statistics page is filled and the meter report runs.
#include <QDate>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "peerprocess.h"
#include "stationtesthelpers.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/stationicons.h"
#include "history/devicetab.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"
#include "xelsimulator.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.3");
// The form's poll tick here: a poll every tenth of a second, not every second.
constexpr int kTickMs = 100;

QStringList logTexts(const LogListModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row).data(LogListModel::TextRole).toString();
    return texts;
}

} // namespace

class TestXelStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollRaisesAndEndsAlarms();
    void silentSensorsHaveNoReading_data();
    void silentSensorsHaveNoReading();
    void silentSensorKeepsItsAlarm_data();
    void silentSensorKeepsItsAlarm();
    void ctsProbes();
    void trapsGiveTheirCodes_data();
    void trapsGiveTheirCodes();
    void statisticsPage();
    void meterReport();
    void unsignedAnswersWhole();
    void lostAndRestored();

private:
    QString dbPath() const { return m_dir.filePath(QStringLiteral("database.db3")); }
    bool stored(int type, int channel) const;
    bool changeChecksums(quint32 stationHash, const QList<XelSimulator::Value> &deviceValues);
    void syncChecksum()
    {
        QVERIFY(m_sim.setInteger(QStringLiteral(".5.2.2.0"), int(m_node->xelDesc->configHash)));
    }
    QTemporaryDir m_dir;
    QString m_oldCwd;
    XelSimulator m_sim;
    MainWindow *m_window = nullptr;
    GatewayDesc *m_node = nullptr;
    XelForm *m_form = nullptr;
    StationPorts m_ports;
};

bool TestXelStation::stored(int type, int channel) const
{
    for (const QString &row : storedEvents(dbPath())) {
        const QStringList f = row.split(QLatin1Char(' '));
        if (f.size() >= 4 && f.at(0).toInt() == m_node->id && f.at(2).toInt() == type && f.at(3).toInt() == channel)
            return true;
    }
    return false;
}

// The station's checksum and the simulated device's changed together. A checksum
// read sent before the change and answered after it would compare one side's old
// value with the other's new one: a difference the operator is asked about, and
// the poll waits for the answer. So the poll is held until no read is out or
// queued, as a save holds it.
bool TestXelStation::changeChecksums(quint32 stationHash, const QList<XelSimulator::Value> &deviceValues)
{
    m_form->setBusy(true);
    const bool quiet = EventWait::until(
        [this] { return !m_form->requestPending() && m_form->requestQueue().isEmpty(); }, 15000);
    m_node->xelDesc->configHash = stationHash;
    const bool set = m_sim.set(deviceValues);
    m_form->setBusy(false);
    return quiet && set;
}

void TestXelStation::initTestCase()
{
    if (PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty())
        QSKIP("snmpd is not installed");
    QVERIFY(enterStationDir(m_dir, &m_oldCwd));
    m_ports = freeStationPorts();
    QVERIFY2(m_sim.start({kDevice}, m_ports.snmpAgent, m_dir.filePath(QStringLiteral("sim"))),
             qPrintable(m_sim.errorString()));

    m_window = new MainWindow(nullptr, m_ports);
    m_node = new GatewayDesc;
    m_node->type = GatewayDesc::Xel;
    m_node->name = QStringLiteral("store");
    m_node->ipaddr = QHostAddress(kDevice);
    m_node->parent = m_window->nodeRegistry().nodes.first();
    m_node->id = m_window->nodeRegistry().takeId();
    m_node->xelDesc = new XelDesc;
    m_node->xelDesc->stubName2 = QStringLiteral("Hall");
    m_window->deviceForms()->createXelForm(m_node);
    m_form = qobject_cast<XelForm *>(m_node->form);
    QVERIFY(m_form);
    m_form->setAnswerTimeoutUnitMs(200);
    m_form->setPollTickMs(kTickMs);
    m_window->treeController()->addXelNode(m_node);
    // The thresholds as the settings page holds them, stored with the node.
    m_form->setSpin(QStringLiteral("spinBoxHumLwr"), 20);
    m_form->setSpin(QStringLiteral("spinBoxHumUpr"), 80);
    m_form->setSpin(QStringLiteral("spinBoxTempLwr"), -10);
    m_form->setSpin(QStringLiteral("spinBoxTempUpr"), 40);
    m_form->setDouble(QStringLiteral("doubleSpinBoxBtrLwr"), 11.0);
    m_form->setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), 14.0);
    m_form->setLine(QStringLiteral("lineEditNm2"), QStringLiteral("Hall"));
    m_form->setCombo(QStringLiteral("comboBox_Tp2"), 1); // a security loop
    m_form->widgetsToRecord();
    m_window->storeController()->insertGatewayInDatabase(m_node);
    // The controller reports the station's checksum whenever the node is stored.
    connect(m_form, &XelForm::signSaveXEL, this, [this](GatewayDesc *) {
        QTimer::singleShot(0, this, [this] { syncChecksum(); });
    });
    syncChecksum();
    QVERIFY(!m_form->widgetsBuilt());
    m_window->respItemClick(m_node->treeItem);
    QVERIFY(m_window->deviceTab()->indexOf(m_form) >= 0);
    QVERIFY(m_form->widgetsBuilt());
}

void TestXelStation::cleanupTestCase()
{
    delete m_window;
    m_sim.stop();
    QDir::setCurrent(m_oldCwd);
}

void TestXelStation::pollRaisesAndEndsAlarms()
{
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->typeConfirmed(), 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEditSettingsFwVersion->text(), QStringLiteral("3.2.1"), 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEditHumCrr->text(), QStringLiteral("50"), 15000);
    QCOMPARE(m_form->ui()->lineEditSt1->text(), QStringLiteral("Normal"));
    QVERIFY(!m_node->alarmOn);

    // Loop 2 into alarm: event 44 with channel 1, the alarm, the tree mark.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.1"), 2));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEditSt2->text(), QStringLiteral("Alarm"), 15000);
    QVERIFY(m_node->alarmOn);
    QCOMPARE(m_form->alarmFlags() & XelAlarms::LoopBit, XelAlarms::LoopBit);
    // Stored with the loop's index as its channel, shown as loop 2 as on every screen.
    const QString line = m_window->eventText().value(EventCode::LoopState + 2)
                             .arg(QStringLiteral("2"), QStringLiteral("Hall"));
    m_window->alarmCentre()->closeEventPass(); // the live log takes a turn's events at its end
    QVERIFY2(logTexts(m_window->storeController()->logModel()).contains(line), qPrintable(logTexts(m_window->storeController()->logModel()).join(QLatin1Char('|'))));
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::LoopState + 2, 1), 10000);
    QVERIFY(!m_node->treeItem->icon(2).isNull());

    // The other conditions, each raised and ended.
    struct Case { const char *oid; int bad; int good; int raised; int ended; int channel; int bit; };
    using namespace EventCode;
    const Case cases[] = {{".5.7.1.1.3.0", 2, 1, Input220State + 1, Input220State, 0, XelAlarms::Input1Bit},
        {".5.4.1.0", 90, 50, HumidityAlarm, HumidityNormal, EventTable::NoChannel, XelAlarms::HumidityBit},
        {".5.5.1.0", 45, 21, TemperatureAlarm, TemperatureNormal, EventTable::NoChannel,
            XelAlarms::TemperatureBit},
        {".5.6.1.0", 150, 125, BatteryAlarm, BatteryNormal, EventTable::NoChannel, XelAlarms::BatteryBit}};
    for (const Case &c : cases) {
        QVERIFY(m_sim.setInteger(QLatin1String(c.oid), c.bad));
        DOZ_TRY_VERIFY2_WITH_TIMEOUT(m_form->alarmFlags() & c.bit, c.oid, 15000);
        QVERIFY(m_sim.setInteger(QLatin1String(c.oid), c.good));
        DOZ_TRY_VERIFY2_WITH_TIMEOUT(!(m_form->alarmFlags() & c.bit), c.oid, 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(stored(c.raised, c.channel) && stored(c.ended, c.channel), c.oid, 10000);
    }
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.1"), 1));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->alarmFlags() & XelAlarms::LoopBit, 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::LoopState + 1, 1), 10000);
    // The humidity sensor off and back.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.4.1.0"), 255));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEditHumCrr->text(), QStringLiteral("OFF"), 15000);
    QVERIFY(!m_form->ui()->spinBoxHumLwr->isEnabled());
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.4.1.0"), 50));
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::HumidityInactive, EventTable::NoChannel), 15000);
}

// A sensor whose object answers without a value (noSuchInstance) has no
// reading: "OFF", no threshold event and no alarm, and the form's log names
// the object, once for as long as it stays silent. A real -1 is still a reading.
void TestXelStation::silentSensorsHaveNoReading_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("inactiveCode"); // the sensor's own no-reading event, or 0
    QTest::addColumn<int>("reading");      // a value back: within the thresholds
    QTest::addColumn<QString>("shown");
    using namespace EventCode;
    QTest::newRow("humidity") << ".5.4.1.0" << "lineEditHumCrr" << int(XelAlarms::HumidityBit)
                              << int(HumidityInactive) << 50 << "50";
    QTest::newRow("temperature") << ".5.5.1.0" << "lineEditTempCrr" << int(XelAlarms::TemperatureBit)
                                 << int(TemperatureInactive) << -1 << "-1";
    QTest::newRow("battery") << ".5.6.1.0" << "lineEditBtrCrr" << int(XelAlarms::BatteryBit) << 0 << 125
                             << "12.5";
}

void TestXelStation::silentSensorsHaveNoReading()
{
    QFETCH(QString, tail);
    QFETCH(QString, field);
    QFETCH(int, bit);
    QFETCH(int, inactiveCode);
    QFETCH(int, reading);
    QFETCH(QString, shown);
    using namespace EventCode;
    const QString object = QStringLiteral(".1.3.6.1.4.1.32473") + tail;
    const auto namingLines = [this, &object] {
        int n = 0;
        for (const QString &line : m_form->logLines())
            n += line.contains(object);
        return n;
    };
    QList<int> codes;
    const QMetaObject::Connection c
        = connect(m_form, &BaseDevice::msgToMain, this, [&codes, this](GatewayDesc *) { codes << m_form->currentEvent().code; });
    const auto edit = m_form->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // A reading first, on show.
    QVERIFY(m_sim.setInteger(tail, reading));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(edit->text(), shown, 15000);
    codes.clear();
    QVERIFY(m_sim.forget(tail));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("OFF"), 15000);
    // Several polls later (a hundred answers more): still no reading, and the
    // object named once.
    const quint64 answered = m_window->snmpClient().counters().answers;
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->snmpClient().counters().answers >= answered + 100, 15000);
    QCOMPARE(edit->text(), QStringLiteral("OFF"));
    QCOMPARE(namingLines(), 1);
    QCOMPARE(m_form->alarmFlags() & bit, 0);
    for (int code : {HumidityAlarm, HumidityNormal, TemperatureAlarm, TemperatureNormal, BatteryAlarm, BatteryNormal})
        QVERIFY2(!codes.contains(code), qPrintable(QStringLiteral("event %1").arg(code)));
    // The sensor's own no-reading event, where it has one (a device lost and
    // back meanwhile, as on a busy machine, may send it again).
    if (inactiveCode)
        QVERIFY(codes.contains(inactiveCode));
    // The object back with a value: a reading again, and a later silence is named again.
    QVERIFY(m_sim.forget(QString()));
    QVERIFY(m_sim.setInteger(tail, reading));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(edit->text(), shown, 15000);
    QCOMPARE(m_form->alarmFlags() & bit, 0);
    QVERIFY(m_sim.forget(tail));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(namingLines(), 2, 15000);
    QVERIFY(m_sim.forget(QString()));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(edit->text(), shown, 15000);
    disconnect(c);
}

// A sensor in alarm whose object stops answering (noSuchInstance) has no
// reading, which ends nothing: its bit, the device's alarm icon, the sensor's
// mark and the count that the objects above follow stay, however many polls go
// by, until a reading within the thresholds ends the alarm.
void TestXelStation::silentSensorKeepsItsAlarm_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("beyond");
    QTest::addColumn<int>("within");
    QTest::addColumn<QString>("shown");
    QTest::newRow("humidity") << ".5.4.1.0" << "lineEditHumCrr" << int(XelAlarms::HumidityBit) << 95 << 50 << "50";
    QTest::newRow("temperature") << ".5.5.1.0" << "lineEditTempCrr" << int(XelAlarms::TemperatureBit) << 45 << 21
                                 << "21";
    QTest::newRow("battery") << ".5.6.1.0" << "lineEditBtrCrr" << int(XelAlarms::BatteryBit) << 150 << 125 << "12.5";
}

void TestXelStation::silentSensorKeepsItsAlarm()
{
    QFETCH(QString, tail);
    QFETCH(QString, field);
    QFETCH(int, bit);
    QFETCH(int, beyond);
    QFETCH(int, within);
    QFETCH(QString, shown);
    const StationIcons &icons = m_window->icons();
    const QIcon *const marks[] = {&icons.humidityIcon, &icons.temperatureIcon, &icons.batteryIcon};
    const qint64 mark = marks[bit == XelAlarms::HumidityBit ? 0 : bit == XelAlarms::TemperatureBit ? 1 : 2]->cacheKey();
    const auto marked = [this, mark] {
        for (int column = 2; column < m_node->treeItem->columnCount(); ++column)
            if (m_node->treeItem->icon(column).cacheKey() == mark)
                return true;
        return false;
    };
    const auto edit = m_form->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Whatever happens here, the next cases find every sensor answering within its thresholds.
    const auto restore = qScopeGuard([this, tail, within] {
        m_sim.forget(QString());
        m_sim.setInteger(tail, within);
    });
    QVERIFY(m_sim.setInteger(tail, beyond));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->alarmFlags() & bit, 15000);
    QVERIFY(m_node->alarmCount >= 1);
    QCOMPARE(m_node->treeItem->icon(0).cacheKey(), icons.deviceAlarmIcon.cacheKey());
    QVERIFY(marked());

    int ended = 0;
    const QMetaObject::Connection c = connect(m_form, &BaseDevice::ntAlarm, this, [&ended](GatewayDesc *) { ++ended; });
    QVERIFY(m_sim.forget(tail));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("OFF"), 15000);
    const quint64 answered = m_window->snmpClient().counters().answers;
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->snmpClient().counters().answers >= answered + 100, 15000);
    QCOMPARE(edit->text(), QStringLiteral("OFF"));
    QCOMPARE(m_form->alarmFlags() & bit, bit);
    QCOMPARE(ended, 0);
    QVERIFY(m_node->alarmCount >= 1);
    QCOMPARE(m_node->treeItem->icon(0).cacheKey(), icons.deviceAlarmIcon.cacheKey());
    QVERIFY(marked());
    disconnect(c);

    // A reading within the thresholds ends it.
    QVERIFY(m_sim.forget(QString()));
    QVERIFY(m_sim.setInteger(tail, within));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(edit->text(), shown, 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->alarmFlags() & bit, 0, 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_node->alarmCount, 0, 15000);
    QCOMPARE(m_node->treeItem->icon(0).cacheKey(), icons.deviceNormalIcon.cacheKey());
    QVERIFY(!marked());
}

void TestXelStation::ctsProbes()
{
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.5.4.0"), 2));
    QVERIFY(m_sim.setText(QStringLiteral(".5.8.1.1.5.0"), QStringLiteral("Цех")));
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.2.4.0"), 1));
    // The device reports probes: the page comes, then the count and each probe's settings.
    m_form->queue({XelRequests::request(XelRequests::CtsPresent)});
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->kdtPresent(), 15000);
    QVERIFY(m_form->pages().contains(XelForm::CtsPage));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ctsSensors().size(), 2, 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ctsSensors().at(0)->name, QStringLiteral("Цех"), 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->tableWidget->item(1, 2)->text(), QStringLiteral("20"), 15000);
    // Beyond, then no reading: events 78 and 77 with the probe's index, the CTS alarm.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.8.1.1.2.1"), 70));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->alarmFlags() & XelAlarms::CtsBit, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::CtsAlarm, 1), 10000);
    // The probe's object stops answering: no reading (event 77), the alarm stays.
    QVERIFY(m_sim.forget(QStringLiteral(".5.8.1.1.2.1")));
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::CtsInactive, 1), 15000);
    QCOMPARE(m_form->ui()->tableWidget->item(1, 2)->text(), QStringLiteral("OFF"));
    QVERIFY(!stored(EventCode::CtsNormal, 1));
    QVERIFY(m_form->alarmFlags() & XelAlarms::CtsBit);
    QVERIFY(m_sim.forget(QString()));
    // A real reading of -1 degrees is a reading: back within the thresholds.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.8.1.1.2.1"), -1));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->tableWidget->item(1, 2)->text(), QStringLiteral("-1"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::CtsNormal, 1), 10000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->alarmFlags() & XelAlarms::CtsBit, 0, 15000);
    // Beyond again for the steps below.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.8.1.1.2.1"), 70));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->alarmFlags() & XelAlarms::CtsBit, 15000);
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.8.1.1.2.1"), 255));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->tableWidget->item(1, 2)->text(), QStringLiteral("OFF"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::CtsInactive, 1), 10000);
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.8.1.1.2.1"), -3));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->tableWidget->item(1, 2)->text(), QStringLiteral("-3"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::CtsNormal, 1), 10000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->alarmFlags() & XelAlarms::CtsBit, 0, 15000);
}

void TestXelStation::trapsGiveTheirCodes_data()
{
    QTest::addColumn<int>("specific");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::newRow("1 humidity") << 1 << QList<int>{73} << int(EventCode::HumidityThresholdTrap)
                                << EventTable::NoChannel;
    QTest::newRow("2 temperature") << 2 << QList<int>{30} << int(EventCode::TemperatureThresholdTrap)
                                   << EventTable::NoChannel;
    QTest::newRow("3 battery") << 3 << QList<int>{118} << int(EventCode::BatteryThresholdTrap)
                               << EventTable::NoChannel;
    QTest::newRow("4 input") << 4 << QList<int>{1, 2} << int(EventCode::Input220Trap + 2) << 1;
    QTest::newRow("5 loop") << 5 << QList<int>{2, 3} << int(EventCode::LoopTrap + 3) << 2;
    QTest::newRow("6 cts") << 6 << QList<int>{1, 80} << int(EventCode::CtsThresholdTrap) << 1;
    QTest::newRow("7 unknown") << 7 << QList<int>{} << int(EventCode::UnknownTrap) << EventTable::NoChannel;
    QTest::newRow("8 reboot") << 8 << QList<int>{} << int(EventCode::ProgramExitTrap + 5)
                              << EventTable::NoChannel;
    QTest::newRow("loop state out of table")
        << 5 << QList<int>{0, 9} << int(EventCode::UnknownTrap) << EventTable::NoChannel;
    QTest::newRow("loop index out of table")
        << 5 << QList<int>{9, 2} << int(EventCode::LoopTrap + 2) << EventTable::NoChannel;
}

void TestXelStation::trapsGiveTheirCodes()
{
    QFETCH(int, specific);
    QFETCH(QList<int>, values);
    QFETCH(int, code);
    QFETCH(int, channel);
    QList<int> codes;
    QList<int> channels;
    const QMetaObject::Connection c = connect(m_form, &BaseDevice::msgToMain, this, [&](GatewayDesc *) {
        codes << m_form->currentEvent().code;
        channels << m_form->currentEvent().channel;
    });
    QVERIFY(XelSimulator::sendTrap(kDevice, m_ports.snmpTrap, 6, specific, values));
    // Poll events of other conditions may come in between; the trap's is the one
    // with its code.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(codes.contains(code), 10000);
    disconnect(c);
    QCOMPARE(channels.at(codes.indexOf(code)), channel);
    QTRY_VERIFY_WITH_TIMEOUT(stored(code, channel), 10000);
    // The live log's line has every placeholder filled.
    const QString line = m_window->storeController()->eventLog().lineText(m_node, code, channel);
    QTRY_VERIFY_WITH_TIMEOUT(logTexts(m_window->storeController()->logModel()).contains(line), 10000);
    QVERIFY2(!line.contains(QLatin1String("%1")) && !line.contains(QLatin1String("%2")), qPrintable(line));
}

void TestXelStation::statisticsPage()
{
    m_form->setCurrentTab(m_form->pages().indexOf(XelForm::StatisticsPage));
    QVERIFY(m_form->statisticsShown());
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEdit_uptime->text(), QStringLiteral("3 day, 04:15:20"), 20000);
    QCOMPARE(m_form->ui()->lineEdit_statusPowerAcc->text(), QStringLiteral("connected (12.6 V)"));
    QCOMPARE(m_form->ui()->lineEdit_statusSNMP->text(), QStringLiteral("In progress: OK - 5, Errors - 0"));
    QCOMPARE(m_form->ui()->lineEditStatusMonEther->text(), QStringLiteral("Stopped"));
    QCOMPARE(m_form->ui()->lineEdit_systemTimeXEL->text(), QStringLiteral("14.12.2026 10:00:00"));
    QCOMPARE(m_form->ui()->lineEditStatStub1->text(), QStringLiteral("Accidents - 0 Damages - 0"));
    // A coded text that does not fit its template leaves the field as it was.
    QCOMPARE(m_form->ui()->lineEdit_statusSPI->text(), QStringLiteral("Not supported"));
    QVERIFY(m_sim.setText(QStringLiteral(".5.9.17.0"), QStringLiteral("24;3;1")));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEdit_StatAC220_1->text(), QStringLiteral("On - 3  Off - 1"), 20000);
    m_form->switchTransmit();
    QVERIFY(!m_form->statisticsShown());
}

void TestXelStation::meterReport()
{
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->meterPresent(), 15000);
    m_form->setCurrentTab(m_form->pages().indexOf(XelForm::MeterPage));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEdit_Number->text(), QStringLiteral("4711"), 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEdit_EnergyP->text(), QStringLiteral("12.345"), 15000);
    QCOMPARE(m_form->ui()->lineEdit_PowerFactor->text(), QStringLiteral("0.95"));
    QCOMPARE(m_form->ui()->lineEdit_DateTime->text(), QStringLiteral("14.12.2026 10:00"));

    // "In a day" for an earlier day: two commands, the energy between them.
    const QDate day = QDate::currentDate().addDays(-2);
    QVERIFY(m_sim.setText(QStringLiteral(".5.99.1.0"), day.addDays(1).toString(QStringLiteral("d.M.yyyy"))));
    QVERIFY(m_sim.setText(QStringLiteral(".5.99.6.0"), day.toString(QStringLiteral("d.M.yyyy"))));
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.99.2.0"), 1));
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.99.3.0"), 9000500));
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.99.5.0"), 8000000));
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.99.4.0"), 250));
    m_form->ui()->radioButton_5->click();
    m_form->ui()->dateEdit->setDate(day);
    m_form->meterRun().setPeriodMs(100);
    m_form->ui()->pushButton->click();
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->history_EnergyP->text(), QStringLiteral("1000.5"), 20000);
    QCOMPARE(m_form->ui()->history_EnergyQ->text(), QStringLiteral("0.25"));
    QVERIFY(!m_form->meterRun().timer()->isActive());
    QStringList commands;
    for (const QString &line : m_sim.setsReceived())
        if (line.startsWith(XelRequests::oidOfCode(165)))
            commands << line;
    QCOMPARE(commands.size(), 2);
    QVERIFY(commands.at(0).endsWith(QStringLiteral(" 1 0 0\"")));
    QVERIFY(commands.at(0).contains(QLocale::system().toString(day.addDays(1), QLocale::ShortFormat)));
    QVERIFY(commands.at(1).contains(QLocale::system().toString(day, QLocale::ShortFormat)));

    // Status values end the run with their texts.
    const QList<QPair<int, QString>> statuses{{2, QStringLiteral("There is no data")},
                                              {3, QStringLiteral("Commands not supported")},
                                              {5, QStringLiteral("Error0")}};
    m_form->ui()->radioButton_1->click();
    for (const auto &s : statuses) {
        QVERIFY(m_sim.setInteger(QStringLiteral(".5.99.2.0"), s.first));
        m_form->ui()->pushButton->click();
        DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->history_info->text(), s.second, 15000);
        QVERIFY(!m_form->meterRun().timer()->isActive());
    }
    m_form->switchTransmit();
}

// Numbers that come as Gauge32 (or Counter32, TimeTicks) reach the form whole:
// the meter's number at its end, and a configuration checksum above 2^31 that
// equals the station's asks for no synchronisation (one cut at 2^31 - 1 would
// differ from it at every poll). The statistics are texts: their counts stay
// whole as well.
void TestXelStation::unsignedAnswersWhole()
{
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->meterPresent(), 15000);
    const quint32 stationHash = m_node->xelDesc->configHash;
    QVERIFY(changeChecksums(0xF00DCAFEu,
                            {XelSimulator::gauge(QStringLiteral(".5.2.2.0"), 0xF00DCAFEu),
                             XelSimulator::gauge(QStringLiteral(".5.11.2.0"), 4294967295u),
                             XelSimulator::text(QStringLiteral(".5.9.3.0"), QStringLiteral("11;4294967296;3000000000"))}));
    // The meter's page asked for again (its fields are polled while it is on show).
    m_form->setCurrentTab(m_form->pages().indexOf(XelForm::MonitoringPage));
    m_form->setCurrentTab(m_form->pages().indexOf(XelForm::MeterPage));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->configSession().lastDeviceChecksum(), 0xF00DCAFEu, 15000);
    QVERIFY(!m_form->busy());
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEdit_Number->text(), QStringLiteral("4294967295"), 15000);
    m_form->setCurrentTab(m_form->pages().indexOf(XelForm::StatisticsPage));
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEdit_statusSNMP->text(),
                                 QStringLiteral("In progress: OK - 4294967296, Errors - 3000000000"), 20000);
    QVERIFY(changeChecksums(stationHash, {XelSimulator::integer(QStringLiteral(".5.2.2.0"), int(stationHash)),
                                          XelSimulator::integer(QStringLiteral(".5.11.2.0"), 4711),
                                          XelSimulator::text(QStringLiteral(".5.9.3.0"), QStringLiteral("11;5;0"))}));
    m_form->switchTransmit();
}

void TestXelStation::lostAndRestored()
{
    m_sim.pause();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(m_form->isConnectionLost(), (chainState(m_form) + (m_form->busy() ? ", busy" : "")).constData(), 30000);
    m_window->alarmCentre()->closeEventPass(); // the live log takes a turn's events at its end
    QVERIFY(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - Connection to device lost")));
    QCOMPARE(m_form->ui()->tabWidget->currentWidget(), m_form->ui()->tab_lost_conn);
    QCOMPARE(m_form->ui()->lineEditSt1->text(), QStringLiteral("--"));
    QVERIFY(m_node->alarmOn);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::ConnectionLost, EventTable::NoChannel), 10000);
    m_sim.resume();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(!m_form->isConnectionLost(), (chainState(m_form) + (m_form->busy() ? ", busy" : "")).constData(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(stored(EventCode::ConnectionRestored, EventTable::NoChannel), 10000);
    QVERIFY(!m_form->pages().contains(XelForm::LostPage));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_form->typeConfirmed(), 15000);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_form->ui()->lineEditSt1->text(), QStringLiteral("Normal"), 15000);
}

int main(int argc, char **argv)
{
    TestXelStation test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_xelstation.moc"
