// The XEL-08 form: answers into fields and colours, alarms and events, pages and
// the connection-lost view, the CTS table, the settings copies and the meter
// report, with and without its widgets built.
#undef QT_NO_CAST_FROM_ASCII
#include <QDate>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCodec>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QUdpSocket>

#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/formlog.h"
#include "forms/settingdialog.h"
#include "notify/alarmtexts.h"
#include "notify/notification.h"
#include "notify/notificationsettings.h"
#include "xel/dialog_paramsms.h"
#include "snmp/snmpclient.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"
#include "xel/xelrequests.h"

#include "../app/modaldriver.h"
#include "stationlanguage.h"

namespace {

struct Fixture
{
    GatewayDesc node;
    XelDesc record;
    XelForm *form = nullptr;
    QList<int> codes;     // events sent, in order
    QList<int> channels;
    QStringList signalsSeen; // "raise", "end", "event"
    explicit Fixture(bool built)
    {
        node.type = GatewayDesc::Xel;
        node.name = "Shop";
        node.xelDesc = &record;
        record.stubName2 = "Hall";
        form = new XelForm(&node);
        if (built)
            form->ensureWidgets();
        QObject::connect(form, &BaseDevice::msgToMain, form, [this](GatewayDesc *) {
            codes << form->currentEvent().code;
            channels << form->currentEvent().channel;
            signalsSeen << "event";
        });
        QObject::connect(form, &BaseDevice::enableAlarm, form, [this](GatewayDesc *) { signalsSeen << "raise"; });
        QObject::connect(form, &BaseDevice::ntAlarm, form, [this](GatewayDesc *) { signalsSeen << "end"; });
    }
    ~Fixture() { delete form; }
    void answer(int code, int value, int index = 0)
    {
        form->setRequestCode(code);
        form->setRequestId(77);
        form->processSnmpRequest(77, value, index);
    }
    void answerText(int code, const QString &text, int index = 0)
    {
        form->setRequestCode(code);
        form->setRequestId(78);
        const QByteArray bytes = QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
        form->processSnmpRequestString(78, QString::fromLatin1(bytes), index);
    }
    void clear()
    {
        codes.clear();
        channels.clear();
        signalsSeen.clear();
    }
};

QColor baseOf(XelForm *form, const char *field)
{
    return form->findChild<QLineEdit *>(field)->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

class TestXelForm : public QObject
{
    Q_OBJECT
private slots:
    void answersIntoFields_data();
    void answersIntoFields();
    void stateWithoutWidgetsReachesThem();
    void loopAndInputEvents();
    void loopWithoutANameIsCalledByItsLabel();
    void loopsAndInputsHaveOneLabel_data();
    void loopsAndInputsHaveOneLabel();
    void inputsNumberedFrom1AndCalledByTheirLabel();
    void nameAnswerWithoutATextKeepsTheNodesName_data();
    void nameAnswerWithoutATextKeepsTheNodesName();
    void saveRefusesAnEmptyName();
    void bypassedLoopStaysOutOfNotifications();
    void answerOfAnotherRequestIsDropped();
    void checksumAndTypeCheck();
    void pagesFollowTheDevice();
    void lostAndRestored();
    void ctsCountSpinBox();
    void ctsReadings();
    void settingsCopies();
    void typedAddressIsADottedQuad_data();
    void typedAddressIsADottedQuad();
    void trapsThroughTheForm();
    void repeatedTrapLeavesItsFieldAlone();
    void pollTicks();
    void meterReport();
    void batteryReadsLikeItsThresholds_data();
    void batteryReadsLikeItsThresholds();
    void meterShowsOnlyWellFormedValues_data();
    void meterShowsOnlyWellFormedValues();
    void deviceTextsArePlain();
    void logShowsTextsAsTheyAre_data();
    void logShowsTextsAsTheyAre();
    void logKeepsItsNewestLines_data();
    void logKeepsItsNewestLines();
    void valuesShowFromTheirStart_data();
    void valuesShowFromTheirStart();
};

void TestXelForm::answersIntoFields_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<bool>("enabled");
    const QColor alarm(250, 128, 114), normal(0, 204, 91), inactive(176, 196, 222), edge(255, 255, 128);
    QTest::newRow("loop normal") << 59 << 1 << "lineEditSt1" << "Normal" << normal << true;
    QTest::newRow("loop alarm") << 60 << 2 << "lineEditSt2" << "Alarm" << alarm << true;
    QTest::newRow("loop fire") << 61 << 3 << "lineEditSt3" << "Firefighter" << alarm << true;
    QTest::newRow("loop damage") << 62 << 5 << "lineEditSt4" << "Damage" << edge << true;
    QTest::newRow("loop undefined") << 62 << 9 << "lineEditSt4" << "Undefined" << QColor(Qt::white) << true;
    QTest::newRow("loop inactive") << 59 << 0 << "lineEditSt1" << "Inactive" << inactive << true;
    QTest::newRow("humidity at edge") << 63 << 20 << "lineEditHumCrr" << "20" << edge << true;
    QTest::newRow("humidity inside") << 63 << 50 << "lineEditHumCrr" << "50" << normal << true;
    QTest::newRow("humidity beyond") << 63 << 81 << "lineEditHumCrr" << "81" << alarm << true;
    QTest::newRow("humidity off") << 63 << 255 << "lineEditHumCrr" << "OFF" << inactive << false;
    QTest::newRow("temperature -49") << 64 << -49 << "lineEditTempCrr" << "-49" << alarm << true;
    QTest::newRow("temperature off") << 64 << -50 << "lineEditTempCrr" << "OFF" << inactive << false;
    QTest::newRow("battery 12.3") << 65 << 123 << "lineEditBtrCrr" << "12.3" << edge << true;
    QTest::newRow("battery above the row") << 65 << 2201 << "lineEditBtrCrr" << "" << QColor() << false;
    QTest::newRow("input norm") << 66 << 1 << "lineEdit220V1St" << "Norm" << normal << true;
    QTest::newRow("input alarm") << 67 << 2 << "lineEdit220V2St" << "Alarm" << alarm << true;
    QTest::newRow("input missing") << 66 << 3 << "lineEdit220V1St" << "Inactive" << inactive << true;
    QTest::newRow("meter number") << 162 << 4711 << "lineEdit_Number" << "4711" << QColor() << true;
    QTest::newRow("meter number 0 kept") << 162 << 0 << "lineEdit_Number" << "" << QColor() << true;
}

void TestXelForm::answersIntoFields()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QColor, base);
    QFETCH(bool, enabled);
    for (bool built : {true, false}) {
        Fixture f(built);
        f.form->alarms().humidLowVal = 20;
        f.form->alarms().humidHighVal = 80;
        f.form->alarms().extLowValue = -10;
        f.form->alarms().extHighValue = 40;
        f.form->alarms().voltLowVal = 11.0;
        f.form->alarms().voltHighVal = 12.3;
        f.answer(code, value);
        if (!built) {
            // Kept by field number, read back by name.
            QCOMPARE(f.form->fieldText(field), text);
            QCOMPARE(f.form->fieldEnabled(field), enabled);
            f.form->ensureWidgets();
        }
        QLineEdit *e = f.form->findChild<QLineEdit *>(field);
        QVERIFY(e);
        QCOMPARE(e->text(), text);
        QCOMPARE(e->isEnabled(), enabled);
        if (base.isValid())
            QCOMPARE(baseOf(f.form, qPrintable(field)), base);
    }
}

void TestXelForm::stateWithoutWidgetsReachesThem()
{
    Fixture f(false);
    f.answer(51, 2);          // loop 1 type
    f.answer(56, 1);          // loop 2 sound
    f.answer(68, 15);         // humidity low
    f.answer(73, 125);        // battery high, tenths
    f.answer(75, 3);          // input 2 not fitted
    f.answer(93, 1);          // SNMP service
    f.answer(127, 1);         // DHCP
    f.answer(151, 2);         // aux power mode beyond the list
    f.answer(152, 7);
    f.answerText(48, "Склад");
    f.answerText(78, "255.255.255.0");
    f.answerText(148, "2.1.7");
    f.answerText(128, "9;12;3");
    QVERIFY(!f.form->widgetsBuilt());
    QCOMPARE(f.form->loopType(0), 2);
    QCOMPARE(f.record.stubName3, "Склад");
    QVERIFY(f.record.flUseSNMP);
    QVERIFY(f.form->checkValue("checkBox_snd2"));
    QCOMPARE(f.form->fieldText("lineEditStatusMonEther"), "Error: 12 (3)");
    f.form->show();
    Ui::XelForm *ui = f.form->ui();
    QCOMPARE(ui->comboBox_Tp1->currentIndex(), 2);
    QVERIFY(ui->toolButton_St1->isEnabled());
    QVERIFY(!ui->toolButton_St2->isEnabled());
    QVERIFY(ui->checkBox_snd2->isChecked());
    QCOMPARE(ui->spinBoxHumLwr->value(), 15);
    QCOMPARE(ui->doubleSpinBoxBtrUpr->value(), 12.5);
    QCOMPARE(ui->comboBox220V2Cnt->currentIndex(), 1);
    QVERIFY(!ui->comboBox220V2Cnt->isEnabled());
    QVERIFY(!ui->lineEditNm220V2->isEnabled());
    QVERIFY(ui->checkBoxSettingsProtocolsSNMP->isChecked());
    QVERIFY(ui->toolButtonSettingsProtocolsSNMP->isEnabled());
    QVERIFY(!ui->toolButtonSettingsProtocolsSMTP->isEnabled());
    QVERIFY(ui->checkBoxSettingsNetDHCP->isChecked());
    QVERIFY(ui->lineEditSettingsNetIP->isReadOnly());
    QCOMPARE(ui->comboBoxSelect->currentIndex(), 1);
    QVERIFY(!ui->comboBoxSelect->isEnabled());
    QCOMPARE(ui->spinBoxTim->value(), 7);
    QCOMPARE(ui->lineEditNm3->text(), "Склад");
    QCOMPARE(ui->lineEditSettingsNetMask->text(), "255.255.255.0");
    QCOMPARE(ui->lineEditSettingsFwVersion->text(), "2.1.7");
    QCOMPARE(ui->lineEditStatusMonEther->text(), "Error: 12 (3)");
    // Once built, answers go straight into the widgets.
    f.answerText(136, "9;12;3");
    QCOMPARE(ui->lineEdit_systemTimeXEL->text(), "9;12;3");
    f.answerText(128, "9;12");
    QCOMPARE(ui->lineEditStatusMonEther->text(), "Error: 12 (3)");
}

void TestXelForm::loopAndInputEvents()
{
    Fixture f(false);
    f.answer(60, 2);
    QCOMPARE(f.signalsSeen, (QStringList{"raise", "event"}));
    QCOMPARE(f.codes, QList<int>{EventCode::LoopState + 2});
    QCOMPARE(f.channels, QList<int>{1});
    QCOMPARE(f.form->alarmFlags(), XelAlarms::LoopBit);
    QCOMPARE(int(f.form->loopAlarmBits()), 2);
    QCOMPARE(f.form->lastAlarmLoop(), 1);
    QVERIFY(f.form->logLines().last().endsWith(" - Loop 2 (Hall) is went into alarm state"));
    f.clear();
    f.answer(60, 1);
    QCOMPARE(f.signalsSeen, (QStringList{"end", "event"}));
    QCOMPARE(f.form->alarmFlags(), 0);
    f.clear();
    f.answer(66, 2);
    QCOMPARE(f.signalsSeen, (QStringList{"event", "raise"}));
    QCOMPARE(f.codes, QList<int>{EventCode::Input220State + 1});
    QCOMPARE(f.form->alarmFlags(), XelAlarms::Input1Bit);

    // A bypassed loop: only the form's log, no main-log event.
    f.clear();
    f.form->ensureWidgets();
    f.form->ui()->comboBox_Tp1->setCurrentIndex(1);
    f.form->ui()->toolButton_St1->click();
    QCOMPARE(f.record.bypassMask, quint8(1));
    QVERIFY(f.record.enbl_protect_st1);
    QCOMPARE(f.form->ui()->toolButton_St1->text(), "OFF");
    f.answer(59, 3);
    QVERIFY(f.codes.isEmpty());
    QVERIFY(f.form->logLines().last().endsWith("(BYPASS)"));
    QVERIFY(f.form->ui()->textEdit->toPlainText().endsWith("(BYPASS)"));
}

// A controller not yet read has no loop names: its log names the loop as the
// screens do, numbered from 1 and called by its label.
void TestXelForm::loopWithoutANameIsCalledByItsLabel()
{
    Fixture f(false);
    f.record.stubName2.clear();
    f.answer(62, 5); // loop 4
    QCOMPARE(f.channels, QList<int>{3});
    QVERIFY2(f.form->logLines().last().endsWith(" - Loop 4 (Loop #4) is damaged"),
             qPrintable(f.form->logLines().last()));
    f.answer(60, 2); // loop 2, its name emptied
    QVERIFY2(f.form->logLines().last().endsWith(" - Loop 2 (Loop #2) is went into alarm state"),
             qPrintable(f.form->logLines().last()));
}

void TestXelForm::loopsAndInputsHaveOneLabel_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("loop1");
    QTest::addColumn<QString>("input1");
    QTest::newRow("English") << 0 << QStringLiteral("Loop #1") << QStringLiteral("Input 220V #1");
    QTest::newRow("Ukrainian") << 1 << QString::fromUtf8("Шлейф №1") << QString::fromUtf8("Вхід 220 В №1");
    QTest::newRow("Russian") << 2 << QString::fromUtf8("Шлейф №1") << QString::fromUtf8("Вход 220 В №1");
}

// A loop and a 220 V input read the same wherever the station names them: the
// statistics page, the SMS settings dialog and the notification dialog show
// the label the logs, the history and the alarm texts use (EventTable's).
void TestXelForm::loopsAndInputsHaveOneLabel()
{
    QFETCH(int, language);
    QFETCH(QString, loop1);
    QFETCH(QString, input1);
    const StationLanguage installed(language);
    QCOMPARE(EventTable::loopLabel(0), loop1);
    QCOMPARE(EventTable::inputLabel(0), input1);
    Fixture f(true);
    const char *statLoops[4] = {"labelStatStub1", "labelStatStub2", "labelStatStub3", "labelStatStub4"};
    XelDesc record;
    Dialog_ParamSMS sms(&record);
    const char *smsLoops[4] = {"labelSMSStub1", "labelSMSStub2", "labelSMSStub3", "labelSMSStub4"};
    NotificationSettings settings;
    Notification notification(settings);
    const char *dialogLoops[4] = {"xelLabel1", "xelLabel2", "xelLabel3", "xelLabel4"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(f.form->findChild<QLabel *>(statLoops[i])->text(), EventTable::loopLabel(i));
        QCOMPARE(sms.findChild<QLabel *>(smsLoops[i])->text(), EventTable::loopLabel(i));
        QCOMPARE(notification.findChild<QLabel *>(dialogLoops[i])->text(), EventTable::loopLabel(i));
    }
    const char *statInputs[2] = {"labelStat220_1", "labelStat220_2"};
    const char *smsInputs[2] = {"labelSMS220_1", "labelSMS220_2"};
    const char *dialogInputs[2] = {"xelLabel8", "xelLabel9"};
    for (int j = 0; j < 2; ++j) {
        QCOMPARE(f.form->findChild<QLabel *>(statInputs[j])->text(), EventTable::inputLabel(j) + QLatin1Char(':'));
        QCOMPARE(sms.findChild<QLabel *>(smsInputs[j])->text(), EventTable::inputLabel(j));
        QCOMPARE(notification.findChild<QLabel *>(dialogInputs[j])->text(), EventTable::inputLabel(j));
    }
    // The form's own log names a nameless loop by the same label.
    f.record.stubName1.clear();
    f.answer(59, 2); // loop 1 in alarm
    QVERIFY2(f.form->logLines().last().contains(QStringLiteral("(%1)").arg(loop1)),
             qPrintable(f.form->logLines().last()));
}

void TestXelForm::nameAnswerWithoutATextKeepsTheNodesName_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("name");
    QTest::newRow("a name") << QString::fromUtf8("Склад") << QString::fromUtf8("Склад");
    QTest::newRow("no name") << QString() << QString("Shop");
    QTest::newRow("blanks") << QString("   ") << QString("Shop");
}

// A device that reports no name never leaves its node without one: the tree,
// the tab, the logs and the alarm texts all name the node by it.
void TestXelForm::nameAnswerWithoutATextKeepsTheNodesName()
{
    QFETCH(QString, reported);
    QFETCH(QString, name);
    for (bool built : {true, false}) {
        Fixture f(built);
        f.answerText(XelRequests::Name, reported);
        QCOMPARE(f.node.name, name);
        QCOMPARE(f.form->deviceNameText(), name);
    }
}

// The settings page's name field emptied: the save is refused with the box the
// other node dialogs show, and nothing is taken or stored.
void TestXelForm::saveRefusesAnEmptyName()
{
    Fixture f(true);
    QSignalSpy saved(f.form, &XelForm::signSaveXEL);
    f.form->ui()->lineEditSettingsObjectName->setText(QString());
    f.form->ui()->lineEditNm1->setText("Gate");
    QString told;
    {
        ModalDriver driver({[&told](QWidget *box) {
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("infoText")))
                told = label->text();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        }});
        f.form->ui()->pushButton_5->click();
        QVERIFY(driver.finished());
    }
    QCOMPARE(told, QString("The field can not be empty!"));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(f.node.name, QString("Shop"));
    QVERIFY(f.record.stubName1.isEmpty());

    // With a name the same save goes through.
    f.form->ui()->lineEditSettingsObjectName->setText("Shop 2");
    f.form->ui()->pushButton_5->click();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(f.node.name, QString("Shop 2"));
    QCOMPARE(f.record.stubName1, QString("Gate"));
}

// The 220 V inputs likewise: input 1 and 2 in the form's log, whose channel
// stays the index, and one without a name (not read yet) called by its label;
// the input trap's line numbers it as the event table's text does.
void TestXelForm::inputsNumberedFrom1AndCalledByTheirLabel()
{
    Fixture f(false);
    f.record.ac220bName = "Generator";
    f.answer(67, 2); // input 2
    QCOMPARE(f.channels, QList<int>{1});
    QVERIFY2(f.form->logLines().last().endsWith(" - Voltage present 220 V input #2 (Generator) - Alarm state"),
             qPrintable(f.form->logLines().last()));
    f.clear();
    f.answer(66, 0); // input 1, no name
    QCOMPARE(f.channels, QList<int>{0});
    QVERIFY2(f.form->logLines().last().endsWith(" - Voltage present 220 V input #1 (Input 220V #1) - Inactive state"),
             qPrintable(f.form->logLines().last()));
    f.clear();
    TrapDesc t;
    t.genericTrap = 6;
    t.specificTrap = 4;
    t.firstValue = 0;
    t.lastValue = 1;
    t.valueCount = 2;
    f.form->processSnmpTrap(t);
    QCOMPARE(f.codes, (QList<int>{EventCode::Input220Trap + 1, EventCode::Input220State}));
    QCOMPARE(f.channels, (QList<int>{0, 0}));
    const QStringList log = f.form->logLines();
    // The trap's line as the live log reads its code and channel: by number.
    QVERIFY2(log.at(log.size() - 2).endsWith(" - Trap: Changing the status of the sensor 220V input #1: On"),
             qPrintable(log.join('|')));
    QVERIFY2(log.last().endsWith(" - Voltage present 220 V input #1 (Input 220V #1) - Norm state"),
             qPrintable(log.join('|')));
}

// A bypassed loop's alarm raises no notification, and none that follows names it:
// latched with no alarm signal to consume it, the loop bit and its index would
// ride along in the texts of the device's next alarm of another kind.
void TestXelForm::bypassedLoopStaysOutOfNotifications()
{
    Fixture f(false);
    f.record.stubName1 = "Door";
    f.form->setLine("lineEditNm1", "Door");
    f.form->setCombo("comboBox_Tp1", 1);
    f.form->widgetsToRecord();
    f.form->on_toolButton_St1(true);
    QCOMPARE(f.record.bypassMask, quint8(1));
    f.form->setSpin("spinBoxHumLwr", 20);
    f.form->setSpin("spinBoxHumUpr", 80);
    f.form->widgetsToRecord();
    f.answer(63, 50);
    f.form->clearNotifyFlags();
    f.clear();

    f.answer(59, 2); // loop 1, bypassed, into alarm
    QVERIFY(!f.signalsSeen.contains("raise"));
    QCOMPARE(f.form->alarmFlags() & XelAlarms::LoopBit, XelAlarms::LoopBit);
    QCOMPARE(f.form->notifyFlags(), 0);
    QCOMPARE(f.form->lastAlarmLoop(), -1);

    f.answer(63, 95); // humidity beyond: an alarm that notifies
    QVERIFY(f.signalsSeen.contains("raise"));
    NotificationSettings settings;
    settings.stubMask1 = settings.humidMask = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
    XelAlarmNames names;
    names.lastAlarmLoop = f.form->lastAlarmLoop();
    names.loopNames[0] = f.record.stubName1;
    const QString mail = AlarmTexts::composeXelAlarmMail("Shop", f.form->notifyFlags(), settings, names);
    const QString sms = AlarmTexts::composeXelAlarmSms("Shop", f.form->notifyFlags(), settings, names);
    QVERIFY2(mail.contains("Humidity") && !mail.contains("Door"), qPrintable(mail));
    QVERIFY2(!sms.contains("Door"), qPrintable(sms));
}

void TestXelForm::answerOfAnotherRequestIsDropped()
{
    Fixture f(false);
    f.form->setRequestCode(63);
    f.form->setRequestId(5);
    f.form->processSnmpRequest(6, 255, 0);
    QVERIFY(f.codes.isEmpty());
    QCOMPARE(f.form->requestId(), 5);
    // Communication off: the answer only ends the request.
    f.node.stopComm = false;
    f.answer(63, 255);
    QVERIFY(f.codes.isEmpty());
    QCOMPARE(f.form->requestId(), 0);
    // A request in flight to a silent peer: a stale answer of any kind leaves it
    // in flight with its time-out running, and the next ticks send nothing more.
    f.node.stopComm = true;
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(silent.localPort());
    f.form->setSnmpClient(&client);
    f.node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    QVERIFY(!f.form->checkAddress());
    f.form->sendNextRequest(); // the base's type read
    QCOMPARE(client.pendingCount(), 1);
    const int inFlight = f.form->requestId();
    f.form->processSnmpRequest(inFlight + 1, 3, 0);
    f.form->processSnmpRequestString(inFlight + 1, QStringLiteral("x"), 0);
    f.form->processSnmpNoValue(inFlight + 1, 0);
    QVERIFY(f.form->requestPending());
    QVERIFY(f.form->requestTimer()->isActive());
    QCOMPARE(f.form->requestId(), inFlight);
    for (int tick = 0; tick < 3; ++tick)
        f.form->pollTick();
    QCOMPARE(client.pendingCount(), 1);
    QCOMPARE(f.form->requestId(), inFlight);
    QVERIFY(!f.form->typeConfirmed());
    f.form->cancelRequest();
    f.form->requestTimer()->stop();
}

void TestXelForm::checksumAndTypeCheck()
{
    Fixture f(false);
    QSignalSpy mismatch(f.form, &XelForm::signDNMatchXEL);
    // 0xFFFFFFFF is a checksum like any other.
    f.record.configHash = 0xFFFFFFFF;
    f.answer(50, -1);
    QCOMPARE(mismatch.count(), 0);
    f.record.configHash = 7;
    // A device without the checksum object: no mismatch and no type alarm.
    f.form->setRequestCode(50);
    f.form->setRequestId(9);
    f.form->processSnmpNoValue(9, 0);
    QCOMPARE(mismatch.count(), 0);
    QCOMPARE(f.form->alarmFlags() & BaseDevice::TypeMismatchBit, 0);
    QVERIFY(!f.form->busy());
    QCOMPARE(f.form->requestId(), 0);
    f.answer(150, 3);
    QVERIFY(f.form->typeConfirmed());
    QCOMPARE(f.form->alarmFlags() & BaseDevice::TypeMismatchBit, 0);
    const int queued = f.form->requestQueue().size();
    QVERIFY(queued >= 21); // firmware, serial, statistics, meter presence
    f.answer(45, 5); // an INTEGER name answer is a checksum
    QCOMPARE(mismatch.count(), 1);
    QVERIFY(!f.form->busy()); // the question holds no poll
    // No such type object: the name probe accepts the device.
    Fixture g(false);
    g.answer(150, -1);
    QCOMPARE(g.form->requestQueue().last()->code, XelRequests::Name);
    g.answerText(45, "Склад-1");
    QVERIFY(g.form->typeConfirmed());
    QCOMPARE(g.node.name, "Склад-1");
}

void TestXelForm::pagesFollowTheDevice()
{
    for (bool built : {false, true}) {
        Fixture f(built);
        f.answer(160, 1);
        f.answer(160, 1);
        f.answer(159, 1);
        QCOMPARE(f.form->pages(), (QList<int>{0, 1, 2, 4, 3}));
        QCOMPARE(f.form->requestQueue().last()->code, 153);
        f.answer(153, 2);
        QCOMPARE(f.form->ctsSensors().size(), 2);
        QCOMPARE(f.form->ctsSensors().at(1)->name, "KDT_2");
        f.answer(153, -1); // a device without the count object has no probes
        QCOMPARE(f.form->ctsSensors().size(), 0);
        QSignalSpy save(f.form, &XelForm::signSaveXEL);
        f.form->setBusy(true);
        f.answer(159, 0);
        QCOMPARE(save.count(), 1);
        QVERIFY(!f.form->busy());
        QCOMPARE(f.form->pages(), (QList<int>{0, 1, 2, 4}));
        f.form->hideStatSettingsTabs();
        f.form->showStatSettingsTabs();
        QCOMPARE(f.form->pages(), (QList<int>{0, 4, 1, 2}));
        if (built)
            QCOMPARE(f.form->ui()->tabWidget->tabText(1), "Electricity meter");
    }
}

void TestXelForm::lostAndRestored()
{
    Fixture f(false);
    f.answer(60, 2);
    f.form->setLostThreshold(1);
    f.form->setLostConnection(true);
    QVERIFY(f.form->isConnectionLost());
    QCOMPARE(f.form->pages().last(), int(XelForm::LostPage));
    QCOMPARE(f.form->currentPage(), int(XelForm::LostPage));
    QCOMPARE(f.form->fieldText("lineEditSt2"), "--");
    f.form->show();
    QCOMPARE(f.form->ui()->tabWidget->currentWidget(), f.form->ui()->tab_lost_conn);
    QCOMPARE(f.form->ui()->lineEditSt2->text(), "--");
    QCOMPARE(baseOf(f.form, "lineEditSt2"), QColor(Qt::white));
    // Any page change while lost comes back to the lost page.
    f.form->ui()->tabWidget->setCurrentIndex(1);
    QCOMPARE(f.form->ui()->tabWidget->currentWidget(), f.form->ui()->tab_lost_conn);
    f.form->ui()->pushButton_acknowl->click();
    QCOMPARE(f.form->ui()->tabWidget->count(), 3);
    f.form->showLostConnectionTab();
    QCOMPARE(f.form->ui()->tabWidget->count(), 4);
    // The remembered loop state survives: the same report raises nothing.
    f.clear();
    f.answer(60, 2);
    QCOMPARE(f.codes, QList<int>{EventCode::ConnectionRestored});
    QCOMPARE(f.form->ui()->tabWidget->count(), 3);
    QCOMPARE(f.form->requestQueue().last()->code, 150);
}

void TestXelForm::ctsCountSpinBox()
{
    Fixture f(true);
    f.form->setKDTPresent(true);
    f.form->ctsTable().setRowCount(3);
    QSpinBox *spin = f.form->ui()->spinBoxKDT;
    {
        const QSignalBlocker b(spin);
        spin->setValue(3);
    }
    spin->setValue(4);
    QCOMPARE(f.form->ctsSensors().size(), 4);
    QCOMPARE(f.form->ui()->tableWidget->item(3, 0)->text(), "KDT_4");
    QCOMPARE(f.form->ui()->tableWidget->item(3, 2)->text(), "N/A");
    QCOMPARE(f.form->ui()->tableWidget->item(3, 1)->text(), "-15");
    QVERIFY(f.form->edited());
    spin->setValue(10);
    QCOMPARE(f.form->ctsSensors().size(), 4); // waits
    QVERIFY(f.form->ctsTable().spinTimer()->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(f.form->ctsSensors().size(), 10, 3000);
    QCOMPARE(f.form->ui()->tableWidget->rowCount(), 10);
    spin->setValue(2);
    QVERIFY(f.form->ctsTable().spinTimer()->isActive());
    spin->setValue(5); // a change while waiting applies at once
    QCOMPARE(f.form->ctsSensors().size(), 5);
    f.form->ctsTable().setRowCount(2);
    QCOMPARE(f.form->ui()->tableWidget->rowCount(), 2);
    QCOMPARE(f.form->ctsSensors().size(), 2);
    f.form->ui()->tableWidget->item(1, 3)->setText("70");
    f.form->ui()->tableWidget->item(1, 1)->setText("cold");
    f.form->ctsTable().readView();
    QCOMPARE(f.form->ctsSensors().at(1)->highThreshold, 70);
    QCOMPARE(f.form->ctsSensors().at(1)->lowThreshold, -15);
}

void TestXelForm::ctsReadings()
{
    Fixture f(false);
    f.form->setKDTPresent(true);
    f.form->ctsTable().setRowCount(2);
    f.answer(154, -1, 0);
    QVERIFY(f.form->ctsTable().pollPending());
    QVERIFY(f.codes.isEmpty()); // -1 °C is a reading within the thresholds
    f.answer(155, 255, 1);
    QVERIFY(!f.form->ctsTable().pollPending());
    QCOMPARE(f.codes, QList<int>{EventCode::CtsInactive});
    QCOMPARE(f.channels, QList<int>{1});
    f.clear();
    f.answer(154, 70, 0);
    QCOMPARE(f.codes, QList<int>{EventCode::CtsAlarm});
    QVERIFY(f.form->hasCTSstrNotif());
    QCOMPARE(f.form->getCTSstrNotif(), " CTS #1(KDT_1),");
    f.form->clearCTSstrNotif();
    QVERIFY(!f.form->hasCTSstrNotif());
    f.answer(154, -12, 0);
    f.answer(156, -30, 7); // no such probe
    f.answer(158, 0, 7);
    f.form->show();
    QCOMPARE(f.form->ui()->tableWidget->item(0, 2)->text(), "-12");
    QCOMPARE(f.form->ui()->tableWidget->item(1, 2)->text(), "OFF");
    QCOMPARE(f.form->ui()->tableWidget->item(1, 2)->background().color(), QColor(176, 196, 222));
    QSignalSpy save(f.form, &XelForm::signSaveXEL);
    f.form->setBusy(true);
    f.answerText(158, "Цех", 1);
    QCOMPARE(f.form->ui()->tableWidget->item(1, 0)->text(), "Цех");
    QCOMPARE(save.count(), 1);
    QVERIFY(!f.form->busy());
}

void TestXelForm::settingsCopies()
{
    Fixture f(true);
    Ui::XelForm *ui = f.form->ui();
    ui->doubleSpinBoxBtrLwr->setValue(12.0);
    ui->doubleSpinBoxBtrUpr->setValue(11.5); // the guard lifts it
    QCOMPARE(ui->doubleSpinBoxBtrUpr->value(), 12.2);
    ui->doubleSpinBoxBtrUpr->setValue(12.1);
    QCOMPARE(ui->doubleSpinBoxBtrUpr->value(), 12.1);
    f.form->widgetsToRecord();
    QCOMPARE(f.form->alarms().voltHighVal, 12.1);
    f.form->recordToWidgets();
    QCOMPARE(ui->doubleSpinBoxBtrUpr->value(), 12.2);
    ui->lineEditNm1->setText("Door");
    ui->lineEditSettingsObjectName->setText("Shop 2");
    f.form->widgetsToRecord();
    QCOMPARE(f.record.stubName1, "Door");
    QCOMPARE(f.node.name, "Shop 2");
    ui->lineEditSettingsNetIP->setText("127.0.0.9");
    f.form->storeIpAddressEdit();
    QCOMPARE(f.record.newIpAddress, QHostAddress("127.0.0.9"));
    ui->lineEditSettingsNetIP->setText("nonsense");
    f.form->storeIpAddressEdit();
    QCOMPARE(f.record.newIpAddress, QHostAddress("127.0.0.9"));
    // Reset re-reads the stored settings and drops the edit flag.
    QSignalSpy reread(f.form, &XelForm::sgnReReadXelForm);
    f.form->setEdited(true);
    f.form->sltCancelData();
    QCOMPARE(reread.count(), 1);
    QVERIFY(!f.form->edited());
    QVERIFY(f.form->confirmClose());

    SettingDialog settings;
    settings.flagInterval = true;
    settings.commonInterval = 7;
    settings.xelInterval = 2;
    settings.treeIconSize = 6;
    settings.NumberOfRepetitions = 5;
    settings.TimeOut = 4;
    f.form->applySettings(&settings);
    QCOMPARE(f.form->pollInterval(), 7);
    QCOMPARE(ui->toolButton_confirm->iconSize(), QSize(32, 32));
    QCOMPARE(f.form->lostThreshold(), 5u);
    QCOMPARE(f.form->answerTimeout(), 4);
}

// The address typed for the device becomes its new address only when it is a
// complete dotted quad, as the tree takes addresses.
void TestXelForm::typedAddressIsADottedQuad_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: no new address
    QTest::newRow("dotted quad") << "127.0.0.9" << "127.0.0.9";
    QTest::newRow("spaces around") << " 127.0.0.9 " << "127.0.0.9";
    QTest::newRow("shorthand") << "127.1" << "";
    QTest::newRow("IPv6") << "::1" << "";
    QTest::newRow("octet above 255") << "127.0.0.256" << "";
}

void TestXelForm::typedAddressIsADottedQuad()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f(true);
    f.form->ui()->lineEditSettingsNetIP->setText(typed);
    f.form->storeIpAddressEdit();
    QCOMPARE(f.record.newIpAddress, stored.isEmpty() ? QHostAddress() : QHostAddress(stored));
}

void TestXelForm::trapsThroughTheForm()
{
    Fixture f(false);
    TrapDesc t;
    t.genericTrap = 6;
    t.specificTrap = 5;
    t.firstValue = 1;
    t.lastValue = 2;
    t.valueCount = 2;
    f.form->processSnmpTrap(t);
    // The trap's event first, then the loop's own.
    QCOMPARE(f.codes, (QList<int>{EventCode::LoopTrap + 2, EventCode::LoopState + 2}));
    QCOMPARE(f.channels, (QList<int>{1, 1}));
    QCOMPARE(f.form->fieldText("lineEditSt2"), "Alarm");
    f.clear();
    t.specificTrap = 4;
    t.firstValue = 0;
    t.lastValue = 3;
    f.form->processSnmpTrap(t);
    QCOMPARE(f.codes, (QList<int>{EventCode::Input220Trap, EventCode::Input220State + 2}));
    f.clear();
    t.specificTrap = 6;
    t.firstValue = 4;
    f.form->processSnmpTrap(t);
    QCOMPARE(f.codes, QList<int>{EventCode::UnknownTrap});
    f.clear();

    // Threshold and probe traps that lost their value: the event of their kind,
    // and the displays, alarm bits and probe readings stay as the poll left them.
    f.form->setHumidity(50);
    f.form->ctsTable().setRowCount(2);
    f.form->processingCTS(20, 1);
    f.clear();
    const QString humidity = f.form->fieldText("lineEditHumCrr");
    const int alarmsBefore = f.form->alarmFlags();
    TrapDesc bare;
    bare.genericTrap = 6;
    for (int kind : {1, 2, 3}) {
        bare.specificTrap = kind;
        f.form->processSnmpTrap(bare);
    }
    TrapDesc probe;
    probe.genericTrap = 6;
    probe.specificTrap = 6;
    probe.firstValue = probe.lastValue = 1;
    probe.valueCount = 1;
    f.form->processSnmpTrap(probe);
    QCOMPARE(f.codes,
        (QList<int>{EventCode::HumidityThresholdTrap, EventCode::TemperatureThresholdTrap,
            EventCode::BatteryThresholdTrap, EventCode::CtsThresholdTrap}));
    QCOMPARE(
        f.channels, (QList<int>{EventTable::NoChannel, EventTable::NoChannel, EventTable::NoChannel, 1}));
    QCOMPARE(f.form->fieldText("lineEditHumCrr"), humidity);
    QCOMPARE(f.form->alarmFlags(), alarmsBefore);
    QCOMPARE(f.form->ctsSensors().at(1)->value, 20);
    QVERIFY(f.form->logLines().last().contains("CTS #2"));
    f.clear();
    f.node.stopComm = false;
    f.form->processSnmpTrap(t);
    QVERIFY(f.codes.isEmpty());
}

// A storm of one trap shows the same value again and again: the field is set
// when its value changes only (setting a line edit costs a layout and text
// events on the accessibility bus, and it clears the edit's state, here its
// modified flag), while every trap still makes its event and log line.
void TestXelForm::repeatedTrapLeavesItsFieldAlone()
{
    Fixture f(true);
    TrapDesc t;
    t.genericTrap = 6;
    t.specificTrap = 2; // temperature threshold
    t.firstValue = t.lastValue = 30;
    t.valueCount = 1;
    f.form->processSnmpTrap(t);
    auto *field = f.form->findChild<QLineEdit *>("lineEditTempCrr");
    QVERIFY(field);
    QCOMPARE(field->text(), "30");
    field->setModified(true);
    f.clear();
    const int lines = int(f.form->logLines().size());
    for (int i = 0; i < 3; ++i)
        f.form->processSnmpTrap(t);
    QVERIFY(field->isModified());
    QCOMPARE(field->text(), "30");
    QCOMPARE(f.codes, QList<int>(3, EventCode::TemperatureThresholdTrap));
    QCOMPARE(int(f.form->logLines().size()), lines + 3);
    t.firstValue = t.lastValue = 31;
    f.form->processSnmpTrap(t);
    QCOMPARE(field->text(), "31");
    QVERIFY(!field->isModified());
}

void TestXelForm::pollTicks()
{
    Fixture f(false);
    SnmpClient client;
    f.form->setSnmpClient(&client);
    f.form->setPollInterval(3);
    for (RequestItem *item : std::as_const(f.form->requestQueue())) { // the base's type read
        delete item;
    }
    f.form->takeRequests();
    f.form->setRequestPending(false);
    QList<int> sizes;
    for (int tick = 0; tick < 7; ++tick) {
        f.form->pollTick();
        sizes << int(f.form->requestQueue().size());
    }
    // No address yet: nothing goes out, and the type read is queued once only.
    QCOMPARE(sizes, (QList<int>{1, 1, 1, 1, 1, 1, 1}));
    QVERIFY(!f.form->fieldText("lineEdit_TimePC").isEmpty());
}

void TestXelForm::meterReport()
{
    Fixture f(false);
    f.answer(160, 1);
    f.form->show();
    f.form->ui()->radioButton_5->click(); // "In a day" for an earlier day
    const QDate day = QDate::currentDate().addDays(-3);
    f.form->ui()->dateEdit->setDate(day);
    f.form->meterRun().setPeriodMs(20);
    QMetaObject::invokeMethod(f.form, "emRequest");
    QCOMPARE(f.form->meterRun().toDate(), day.addDays(1));
    QCOMPARE(f.form->meterRun().fromDate(), day);
    QCOMPARE(f.form->meterRun().reportKind(), 1);
    QVERIFY(f.form->meterRun().timer()->isActive());
    // One re-read waits in the queue at a time.
    QTest::qWait(120);
    int reads = 0;
    for (const RequestItem *r : std::as_const(f.form->requestQueue()))
        reads += r->code == XelRequests::MeterCommand ? 1 : 0;
    QCOMPARE(reads, 1);
    f.answerText(165, day.addDays(1).toString("d.M.yyyy") + " 0 0 0 1 1 5000500 1 700");
    QCOMPARE(f.form->meterRun().reportKind(), 0);
    QCOMPARE(f.form->meterRun().total(), 5000.5);
    QVERIFY(f.form->meterRun().timer()->isActive());
    f.answerText(165, day.toString("d.M.yyyy") + " 0 0 0 1 1 4000000 1 600");
    QVERIFY(!f.form->meterRun().timer()->isActive());
    QCOMPARE(f.form->ui()->history_EnergyP->text(), "1000.5");
    QCOMPARE(f.form->ui()->history_EnergyQ->text(), "0.6");
    QMetaObject::invokeMethod(f.form, "emRequest");
    f.answerText(165, "x 0 0 0 4");
    QCOMPARE(f.form->ui()->history_info->text(), "No response from the electric meter");
    QVERIFY(!f.form->meterRun().timer()->isActive());
    f.answerText(164, "1 12345 1 0 1 1500 1 0 1 23000 0 1500 1 5000 1 95");
    QCOMPARE(f.form->ui()->lineEdit_EnergyP->text(), "12.345");
    QVERIFY(!f.form->ui()->lineEdit_Current->isEnabled());
    QVERIFY(!f.form->ui()->label_10->isEnabled());
    QCOMPARE(f.form->ui()->lineEdit_Current->text(), "-"); // none came yet
    QCOMPARE(f.form->ui()->lineEdit_PowerFactor->text(), "0.95");
    // Dates: never after today, the end never before the start.
    f.form->ui()->radioButton_8->click();
    QVERIFY(!f.form->ui()->dateEdit_2->isHidden());
    f.form->ui()->dateEdit_2->setDate(QDate::currentDate().addDays(1));
    QCOMPARE(f.form->ui()->dateEdit_2->date(), QDate::currentDate());
    f.form->ui()->dateEdit_2->setDate(day.addDays(-1));
    QCOMPARE(f.form->ui()->dateEdit->date(), day.addDays(-1));
}

void TestXelForm::batteryReadsLikeItsThresholds_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English, whole volts") << 0 << 110 << QStringLiteral("11.0");
    QTest::newRow("English, tenths") << 0 << 125 << QStringLiteral("12.5");
    QTest::newRow("Ukrainian, whole volts") << 1 << 110 << QStringLiteral("11,0");
    QTest::newRow("Russian, whole volts") << 2 << 110 << QStringLiteral("11,0");
    QTest::newRow("Russian, tenths") << 2 << 999 << QStringLiteral("99,9");
    QTest::newRow("English, zero") << 0 << 0 << QStringLiteral("0.0");
}

// A battery reading and its thresholds in one format: a whole-volt reading
// beside the threshold of the same voltage reads the same, in the form's
// field and in the log's trap line.
void TestXelForm::batteryReadsLikeItsThresholds()
{
    QFETCH(int, language);
    QFETCH(int, tenths);
    QFETCH(QString, shown);
    const StationLanguage installed(language);
    Fixture f(true);
    f.form->ui()->doubleSpinBoxBtrLwr->setValue(tenths / 10.0);
    f.answer(65, tenths);
    QCOMPARE(f.form->ui()->lineEditBtrCrr->text(), shown);
    QCOMPARE(f.form->ui()->doubleSpinBoxBtrLwr->text(), shown);
    TrapDesc trap;
    trap.genericTrap = 6;
    trap.specificTrap = 3; // the battery threshold crossed
    trap.firstValue = trap.lastValue = tenths;
    trap.valueCount = 1;
    const qsizetype before = f.form->logLines().size();
    f.form->processSnmpTrap(trap);
    QVERIFY(f.form->logLines().size() > before);
    const QString line = f.form->logLines().at(before); // the trap's own, the reading's events after it
    QVERIFY2(line.endsWith(QStringLiteral(": ") + shown), qPrintable(line));
}

void TestXelForm::meterShowsOnlyWellFormedValues_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("reading"); // 12345 Wh as the page shows it
    QTest::addColumn<QString>("invalid"); // a value that came malformed
    QTest::newRow("English") << 0 << QStringLiteral("12.345") << QStringLiteral("invalid");
    QTest::newRow("Ukrainian") << 1 << QStringLiteral("12,345") << QString::fromUtf8("некоректно");
    QTest::newRow("Russian") << 2 << QStringLiteral("12,345") << QString::fromUtf8("некорректно");
}

// The meter page shows no value the meter did not send: "-" until one came,
// a sign of the error for one that came malformed ("12x45", "abc"), and every
// number with the decimal sign of the station's language.
void TestXelForm::meterShowsOnlyWellFormedValues()
{
    QFETCH(int, language);
    QFETCH(QString, reading);
    QFETCH(QString, invalid);
    const StationLanguage installed(language);
    Fixture f(true);
    f.answer(160, 1);
    Ui::XelForm *ui = f.form->ui();
    QLineEdit *readings[8] = {ui->lineEdit_EnergyP, ui->lineEdit__EnergyQ, ui->lineEdit_PowerP, ui->lineEdit_PowerQ,
                              ui->lineEdit_Voltage, ui->lineEdit_Current, ui->lineEdit_Frequency,
                              ui->lineEdit_PowerFactor};
    for (QLineEdit *e : readings)
        QCOMPARE(e->text(), QStringLiteral("-"));
    QCOMPARE(ui->history_EnergyP->text(), QStringLiteral("-"));
    QCOMPARE(ui->history_EnergyQ->text(), QStringLiteral("-"));

    f.answerText(164, "1 12345 1 12x45 1 abc 1 500 1 23012 1 1500 1 5000 1");
    QCOMPARE(ui->lineEdit_EnergyP->text(), reading);
    QCOMPARE(ui->lineEdit__EnergyQ->text(), invalid);
    QCOMPARE(ui->lineEdit_PowerP->text(), invalid);
    QCOMPARE(ui->lineEdit_PowerQ->text(), QStringLiteral("5"));
    QCOMPARE(ui->lineEdit_PowerFactor->text(), invalid); // the answer ends before its value
    QVERIFY(ui->lineEdit_PowerFactor->isEnabled());

    // A report: "-" while it runs, the counter that came whole, the sign of
    // the error for the one that did not.
    f.form->meterRun().setPeriodMs(100000);
    ui->radioButton_1->click();
    QMetaObject::invokeMethod(f.form, "emRequest");
    QCOMPARE(ui->history_EnergyP->text(), QStringLiteral("-"));
    QCOMPARE(ui->history_EnergyQ->text(), QStringLiteral("-"));
    f.answerText(165, QDate::currentDate().toString("d.M.yyyy") + " 0 0 0 1 1 12345 1 abc");
    QCOMPARE(ui->history_EnergyP->text(), reading);
    QCOMPARE(ui->history_EnergyQ->text(), invalid);
    QMetaObject::invokeMethod(f.form, "emRequest");
    f.answerText(165, QDate::currentDate().toString("d.M.yyyy") + " 0 0 0 1 1 12x45 1 300");
    QCOMPARE(ui->history_EnergyP->text(), invalid);
    QCOMPARE(ui->history_EnergyQ->text(), language ? QStringLiteral("0,3") : QStringLiteral("0.3"));
    // An answer whose status is no number ends the run and says so.
    QMetaObject::invokeMethod(f.form, "emRequest");
    QVERIFY(f.form->meterRun().timer()->isActive());
    f.answerText(165, "1.1.2026 0 0 0 x1");
    QVERIFY(!f.form->meterRun().timer()->isActive());
    QCOMPARE(ui->history_info->text(), invalid);
    QCOMPARE(ui->history_EnergyP->text(), QStringLiteral("-"));
}

void TestXelForm::deviceTextsArePlain()
{
    Fixture f(false);
    f.answerText(45, "<b>Shop</b>\x1b[2J");
    f.form->show();
    QCOMPARE(f.form->ui()->lineEditSettingsObjectName->text(), "<b>Shop</b>\x1b[2J");
    QCOMPARE(f.form->ui()->labelName->textFormat(), Qt::PlainText);
    f.record.stubName2 = "<i>x</i>\n";
    f.answer(60, 2);
    QVERIFY(f.form->ui()->textEdit->toPlainText().contains("(<i>x</i>\\x0a)"));
}

void TestXelForm::logShowsTextsAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Hall";
    QTest::newRow("ampersand") << "Bits & Pieces";
    QTest::newRow("quotes") << "\"North\" gate";
    QTest::newRow("angle brackets") << "a < b > c";
    QTest::newRow("a tag") << "<b>bold</b>";
    QTest::newRow("an entity") << "&quot;&lt;&amp;";
    QTest::newRow("all at once") << "<&\">" + QString(300, 'x');
}

// The form's own log shows each event's text as it is: the flooding state's
// quotation marks, and names with characters rich text would take for markup,
// both for lines written while the log view is built and for those kept before.
void TestXelForm::logShowsTextsAsTheyAre()
{
    QFETCH(QString, name);
    const QString line = QString(" - Loop 2 (%1) is in a state of \"flooding\"").arg(name);
    for (bool built : {true, false}) {
        Fixture f(built);
        f.record.stubName2 = name;
        f.answer(60, 4);
        QCOMPARE(f.codes, QList<int>{EventCode::LoopState + 4});
        QVERIFY(f.form->logLines().last().endsWith(line));
        f.form->ensureWidgets();
        const QString shown = f.form->ui()->textEdit->toPlainText();
        QVERIFY2(shown.endsWith(line), qPrintable(shown));
        QCOMPARE(f.form->ui()->textEdit->document()->blockCount(), 1);
        // The next line goes below it, also as it is.
        f.answer(60, 1);
        QCOMPARE(f.form->ui()->textEdit->document()->blockCount(), 2);
        QVERIFY(f.form->ui()->textEdit->toPlainText().endsWith(QString(" - Loop 2 (%1) is in the normal state").arg(name)));
    }
}

void TestXelForm::logKeepsItsNewestLines_data()
{
    QTest::addColumn<bool>("built");
    QTest::newRow("log on show") << true;
    QTest::newRow("built after the lines") << false;
}

// A form left open for months: ten times as many events as it keeps leave its
// newest lines, in order, in its list and its view alike, the view without an
// undo history of them, and the list's room what it was when it first filled.
void TestXelForm::logKeepsItsNewestLines()
{
    QFETCH(bool, built);
    Fixture f(built);
    const QStringList &lines = f.form->logLines();
    qsizetype roomWhenFull = 0;
    for (int i = 0; i < 10 * FormLog::Lines; ++i) {
        f.form->currentEvent().text = QStringLiteral("line %1").arg(i);
        f.form->showEventText();
        if (i + 1 == FormLog::Lines + 1)
            roomWhenFull = lines.capacity();
    }
    QCOMPARE(lines.capacity(), roomWhenFull);
    QCOMPARE(lines.size(), FormLog::Lines);
    QCOMPARE(lines.first(), QStringLiteral("line %1").arg(9 * FormLog::Lines));
    QCOMPARE(lines.last(), QStringLiteral("line %1").arg(10 * FormLog::Lines - 1));
    f.form->ensureWidgets();
    QTextDocument *shown = f.form->ui()->textEdit->document();
    QCOMPARE(shown->blockCount(), FormLog::Lines);
    QCOMPARE(shown->toPlainText().split('\n'), lines);
    QCOMPARE(shown->availableUndoSteps(), 0);
    // One more line: still as many, the oldest gone.
    f.form->currentEvent().text = "last";
    f.form->showEventText();
    QCOMPARE(shown->blockCount(), FormLog::Lines);
    QCOMPARE(shown->firstBlock().text(), QStringLiteral("line %1").arg(9 * FormLog::Lines + 1));
    QCOMPARE(shown->lastBlock().text(), "last");
}

void TestXelForm::valuesShowFromTheirStart_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::newRow("main power off") << 133 << "15;12;6" << "lineEdit_statusPowerMain" << "not connected";
    QTest::newRow("battery charging") << 134 << "17;13;1" << "lineEdit_statusPowerAcc" << "connected (13.1 V)";
    QTest::newRow("counters") << 142 << "23;123456;123456;123456" << "lineEditStatTemp" << "Low - 123456";
    QTest::newRow("ten times the field") << 128 << "18;" + QString(2000, 'w') + "end" << "lineEditStatusMonEther"
                                         << "wwww";
    QTest::newRow("device clock") << 136 << "Tuesday, 31 December 2099 23:59:59" << "lineEdit_systemTimeXEL"
                                  << "Tuesday";
    // The meter's readings: a negative power shows its sign.
    QTest::newRow("meter power Q") << 164 << "1 1 1 1 1 1 1 -123456789 1 1 1 1 1 1 1 1" << "lineEdit_PowerQ"
                                   << "-1.23457e+06";
    QTest::newRow("meter clock") << 163 << "Tuesday, 31 December 2099 23:59:59" << "lineEdit_DateTime" << "Tuesday";
}

// A read-only value longer than its field shows its beginning and loses its
// end ("not connected" must not read "connected"), whether it comes while the
// field is on screen or before the widgets are built.
void TestXelForm::valuesShowFromTheirStart()
{
    QFETCH(int, code);
    QFETCH(QString, answer);
    QFETCH(QString, field);
    QFETCH(QString, start);
    for (bool built : {true, false}) {
        Fixture f(built);
        if (built) {
            f.form->show();
            f.form->findChild<QLineEdit *>(field)->setFixedWidth(60);
        }
        f.answerText(code, answer);
        if (!built) {
            f.form->show();
            f.form->findChild<QLineEdit *>(field)->setFixedWidth(60);
        }
        QLineEdit *e = f.form->findChild<QLineEdit *>(field);
        QVERIFY(e->isReadOnly());
        QVERIFY(e->text().startsWith(start));
        QVERIFY(e->fontMetrics().horizontalAdvance(e->text()) > e->width()); // it does not fit
        e->grab(); // lays the text out as painted
        QCOMPARE(e->cursorPosition(), 0);
        // The cursor, at the first character, stands at the field's left edge:
        // the text is not scrolled to show its end.
        const int cursorX = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        QVERIFY2(cursorX < 10, qPrintable(QString::number(cursorX)));
    }
}

QTEST_MAIN(TestXelForm)
#include "tst_xelform.moc"
