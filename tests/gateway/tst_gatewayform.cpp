// The gateway window's behaviour: answers into lamps and labels, the
// identification fallback, converter mode, traps and failure edges, the polling
// plan of the tick and the tabs, and the lost-connection page.
#undef QT_NO_CAST_FROM_ASCII // the tables below are written with plain literals
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <QLabel>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <vector>

#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "forms/formlog.h"
#include "forms/settingdialog.h"
#include "gateway/colortable.h"
#include "gateway/gatewayform.h"
#include "gateway/gatewayrequests.h"
#include "gateway/gatewaytraps.h"
#include "gateway/indicator.h"
#include "snmp/slicedrun.h"
#include "programcatalog.h"

namespace {

constexpr int kReqId = 4711;

// A line of the recorder: an event's code and channel.
QString msg(int code, int channel = EventTable::NoChannel)
{
    return QStringLiteral("msg %1 %2").arg(code).arg(channel);
}

// A gateway form with a recorder of what it tells the main window.
struct Fixture
{
    explicit Fixture(quint8 kind = GatewayDesc::Gateway, bool neverShown = false)
    {
        node.type = kind;
        node.name = QStringLiteral("gw");
        node.id = 12;
        form = new gatewayForm(&node);
        node.form = form;
        if (kind == GatewayDesc::Converter)
            form->setSfpMode();
        QObject::connect(form, &BaseDevice::msgToMain, form, [this](GatewayDesc *) {
            log << QStringLiteral("msg %1 %2").arg(form->currentEvent().code).arg(form->currentEvent().channel);
            texts << form->currentEvent().text;
        });
        QObject::connect(form, &BaseDevice::enableAlarm, form, [this](GatewayDesc *) { log << "enableAlarm"; });
        QObject::connect(form, &BaseDevice::ntAlarm, form, [this](GatewayDesc *) { log << "ntAlarm"; });
        form->takeRequests(); // the constructor's type query is not what these tests look at
        // Every test runs with a form shown from the start and with one whose
        // widgets are first built where the test looks at them.
        QFETCH_GLOBAL(bool, shownFirst);
        if (shownFirst && !neverShown)
            form->buildWidgets();
    }
    ~Fixture() { delete form; }

    // The form with its widgets, built now if it never was shown.
    gatewayForm *w()
    {
        form->buildWidgets();
        return form;
    }

    int answer(int code, int value, int index = 0)
    {
        form->setRequestId(kReqId);
        form->setRequestCode(code);
        form->setRequestPending(true);
        return form->processSnmpRequest(kReqId, value, index);
    }
    void answerText(int code, const QByteArray &bytes)
    {
        form->setRequestId(kReqId);
        form->setRequestCode(code);
        form->setRequestPending(true);
        form->processSnmpRequestString(kReqId, QString::fromLatin1(bytes), 5);
    }
    void trap(int generic, int specific, int first, int last)
    {
        TrapDesc t;
        t.genericTrap = generic;
        t.specificTrap = specific;
        t.firstValue = first;
        t.lastValue = last;
        form->processSnmpTrap(t);
    }
    QList<int> queuedCodes() const
    {
        QList<int> codes;
        for (const RequestItem *item : form->requestQueue())
            codes << item->code;
        return codes;
    }

    GatewayDesc node;
    gatewayForm *form = nullptr;
    QStringList log;
    QStringList texts;
};

QColor rgb(quint32 v) { return QColor::fromRgba(v); }

// One more line in the form's own event log, numbered n.
void trapLine(gatewayForm *form, int n)
{
    form->currentEvent().text = QStringLiteral("line %1").arg(n);
    form->showEventText();
}

using Answers = QList<QPair<int, int>>;

} // namespace

class TestGatewayForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void newForm();
    void tickOverFormsComingAndGoing();
    void lampAnswers_data();
    void lampAnswers();
    void streamPresence();
    void mediaCorePresence();
    void labelAnswers_data();
    void labelAnswers();
    void answersThatChangeNothing();
    void identification_data();
    void identification();
    void converterMode();
    void trapsAndEdges_data();
    void trapsAndEdges();
    void polledStatesRaiseEdgesOnce();
    void trapsWhileStoppedAreDropped();
    void tickAndTabs();
    void startPollingSweeps();
    void lostAndRestored();
    void valuesOnlyAsSent_data();
    void valuesOnlyAsSent();
    void titleFollowsThePath();
    void neverShownPollsAsShown();
    void neverShownKeepsEventsAndShowsThemLater();
    void eventLinesKeepTheirRoom();
    void settings();
};

void TestGatewayForm::initTestCase_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("shown") << true;
    QTest::newRow("never shown") << false;
}

void TestGatewayForm::newForm()
{
    Fixture f;
    QCOMPARE(f.w()->tabDeviceWidget->count(), 4);
    QCOMPARE(f.form->currentTab(), 0);
    QCOMPARE(f.w()->label->text(), QStringLiteral("Device"));
    QCOMPARE(f.form->memoryUnit, QStringLiteral("KByte"));
    for (bool polled : f.form->pagePolled)
        QVERIFY(!polled);
    f.form->descriptionWork(QString());
    QVERIFY(f.w()->groupBox_Descrpt->isHidden());
    f.form->descriptionWork(QStringLiteral("rack 3"));
    QVERIFY(!f.w()->groupBox_Descrpt->isHidden());
    QCOMPARE(f.w()->label_Descrpt->text(), QStringLiteral("rack 3"));
}

void TestGatewayForm::lampAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("lamp");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("visible");
    using namespace ColorTable;
    QTest::newRow("timeslot idle") << 0 << 0 << 1 << "chn1_28" << rgb(lightGreen) << true;
    QTest::newRow("timeslot sync") << 0 << 4 << 512 << "chn19_31" << rgb(violet) << true;
    QTest::newRow("timeslot state 7 ignored") << 0 << 7 << 1 << "chn1_28" << QColor(Qt::white) << true;
    QTest::newRow("timeslot index 513 ignored") << 0 << 1 << 513 << "chn19_31" << QColor(Qt::white) << true;
    QTest::newRow("SIP G.729") << 1 << 2 << 40 << "chn41_0" << rgb(darkGreen) << true;
    QTest::newRow("SIP absent hides") << 1 << -1 << 40 << "chn41_0" << QColor(Qt::white) << false;
    QTest::newRow("SIP state 8 shows, no colour") << 1 << 8 << 468 << "chn411_38" << QColor(Qt::white) << true;
    QTest::newRow("SIP state 7 light grey") << 1 << 7 << 2 << "chn40_1" << rgb(lightGrey) << true;
    QTest::newRow("core 0 probe colours lamp 0") << 2 << 3 << 1 << "chn40_0" << rgb(red) << true;
    QTest::newRow("E1 normal") << 4 << 10 << 1 << "chnE1_0" << rgb(green) << true;
    QTest::newRow("E1 AIS16") << 6 << 13 << 3 << "chnE1_2" << QColor(255, 97, 99) << true;
    QTest::newRow("E1 reset") << 19 << 2 << 16 << "chnE1_15" << QColor(148, 0, 0) << true;
    QTest::newRow("E1 unused") << 7 << 1 << 4 << "chnE1_3" << QColor(206, 206, 206) << true;
    QTest::newRow("E1 state 7 keeps colour") << 7 << 7 << 4 << "chnE1_3" << QColor(Qt::white) << true;
    QTest::newRow("D down") << 20 << 3 << 4 << "chnD_3" << rgb(lightYellow) << true;
    QTest::newRow("D reset") << 20 << 4 << 1 << "chnD_0" << rgb(black) << true;
    QTest::newRow("D unused grey") << 20 << 1 << 1 << "chnD_0" << rgb(gray) << true;
    QTest::newRow("D state 5 ignored") << 20 << 5 << 1 << "chnD_0" << QColor(Qt::white) << true;
}

void TestGatewayForm::lampAnswers()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(int, index);
    QFETCH(QString, lamp);
    QFETCH(QColor, colour);
    QFETCH(bool, visible);
    Fixture f;
    QCOMPARE(f.answer(code, value, index), 0);
    auto *l = f.w()->findChild<Indicator *>(lamp);
    QVERIFY(l);
    QCOMPARE(l->color(), colour);
    QCOMPARE(!l->isHidden(), visible);
}

void TestGatewayForm::streamPresence()
{
    Fixture f;
    // Stream 1 absent (fallback not running): its column and TDM row go.
    f.answer(5, -1, 2);
    QVERIFY(f.w()->chnE1_1->isHidden());
    QVERIFY(f.w()->chnD_1->isHidden());
    QVERIFY(f.w()->label_77->isHidden());
    QVERIFY(f.w()->label_46->isHidden());
    QVERIFY(f.w()->timeslotLamps[32]->isHidden());
    QVERIFY(f.w()->timeslotLamps[63]->isHidden());
    QVERIFY(!f.w()->timeslotLamps[64]->isHidden());
    QVERIFY(!f.form->streamPresent[1]);
    // The next poll cycles leave it out of the D-channel and timeslot requests.
    f.form->requestDChannelStates(false);
    QCOMPARE(f.queuedCodes().size(), 15);
    f.form->takeRequests();
    // It answers again: shown, green, no failure.
    f.answer(5, 10, 2);
    QVERIFY(!f.w()->chnE1_1->isHidden());
    QVERIFY(!f.w()->label_46->isHidden());
    QCOMPARE(f.w()->chnE1_1->color(), QColor(Qt::green));
    QVERIFY(f.log.isEmpty());
    // Stream 15 hidden hides label_61 and chn19_*, nothing else.
    f.answer(19, -1, 16);
    QVERIFY(f.w()->label_61->isHidden());
    QVERIFY(f.w()->chn19_0->isHidden() && f.w()->chn19_31->isHidden());
    QVERIFY(!f.w()->label_60->isHidden());
    // Stream 0 absent is a type mismatch, not a hidden row.
    f.answer(4, -1, 1);
    QVERIFY(!f.w()->label_28->isHidden());
    QCOMPARE(f.log, QStringList{msg(EventCode::TypeMismatch)} << "enableAlarm");
}

void TestGatewayForm::mediaCorePresence()
{
    Fixture f;
    f.answer(2, -1, 1);
    QVERIFY(f.w()->label40_0->isHidden() && f.w()->label45_0->isHidden());
    QVERIFY(f.w()->sipChannelLamps[0]->isHidden() && f.w()->sipChannelLamps[233]->isHidden());
    QVERIFY(!f.w()->sipChannelLamps[234]->isHidden());
    QVERIFY(!f.w()->label4_0->isHidden()); // core 1 still shown: headers stay
    QVERIFY(!f.form->mediaCorePresent[0]);
    f.answer(2, -1, 1); // a second absence changes nothing
    QVERIFY(!f.w()->label4_0->isHidden());
    f.answer(3, -1, 235);
    QVERIFY(f.w()->label4_0->isHidden() && f.w()->label4_38->isHidden());
    QVERIFY(f.w()->label411_0->isHidden());
    // The SIP poll of a gateway with core 1 absent stops at the probe of core 1.
    f.form->mediaCorePresent[0] = true;
    f.form->requestSipStates();
    QCOMPARE(f.queuedCodes().size(), 235);
    QCOMPARE(f.queuedCodes().last(), 3);
    f.form->takeRequests();
    f.form->mediaCorePresent[0] = false;
    f.answer(2, 0, 1);
    QVERIFY(!f.w()->label40_0->isHidden() && !f.w()->sipChannelLamps[200]->isHidden());
    QVERIFY(!f.w()->label4_38->isHidden());
    QCOMPARE(f.w()->sipChannelLamps[0]->color(), QColor(198, 255, 198));
}

void TestGatewayForm::labelAnswers_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("temperature") << Answers{{21, 41}} << "label514_d" << "<b>41</b>°C";
    QTest::newRow("temperature absent") << Answers{{21, 41}, {21, -1}} << "label514_d" << "- ";
    QTest::newRow("air absent") << Answers{{23, 30}, {23, -1}} << "label516_d" << "- ";
    QTest::newRow("MByte memory") << Answers{{25, 4096}, {26, 1024 * 1024}} << "label58_d" << "<b>1024</b> MByte";
    QTest::newRow("SD rounding") << Answers{{25, 4096}, {28, 1000}} << "label510_d" << "<b>4</b> MByte";
    QTest::newRow("memory absent") << Answers{{26, 1024}, {26, -1}} << "label58_d" << "- ";
    QTest::newRow("memory in no unit") << Answers{{25, -1}, {26, 1024}} << "label58_d" << "- ";
    QTest::newRow("LAN 0 down") << Answers{{31, 2}} << "label518_d" << "Down";
    QTest::newRow("LAN 0 absent") << Answers{{31, 1}, {31, -1}} << "label518_d" << "- ";
    QTest::newRow("LAN 1 absent") << Answers{{32, 1}, {32, -1}} << "label519_d" << "- ";
    QTest::newRow("calls absent") << Answers{{35, 3}, {35, -1}} << "label52_d" << "- ";
    QTest::newRow("fail calls") << Answers{{35, 3}} << "label52_d" << "<b>3</b>";
    QTest::newRow("media core 1 on") << Answers{{42, 1}} << "label513_d" << "On";
    QTest::newRow("up time") << Answers{{146, 2 * 8640000 + 13 * 360000 + 5 * 6000 + 900}} << "labelUpTime_d"
                             << " 2 day 13:05:09";
    QTest::newRow("up time absent") << Answers{{146, 8640000}, {146, -1}} << "labelUpTime_d" << "- ";
}

void TestGatewayForm::labelAnswers()
{
    QFETCH(Answers, answers);
    QFETCH(QString, label);
    QFETCH(QString, text);
    Fixture f;
    for (const auto &a : answers)
        f.answer(a.first, a.second);
    QCOMPARE(f.w()->findChild<QLabel *>(label)->text(), text);
}

void TestGatewayForm::answersThatChangeNothing()
{
    Fixture f;
    // Media core 0 absent disables its row, which says nothing of its state.
    f.answer(41, -1);
    QVERIFY(!f.w()->label512_t->isEnabled() && !f.w()->label512_d->isEnabled());
    QCOMPARE(f.w()->label512_d->text(), QStringLiteral("- "));
    f.answer(41, 1);
    QVERIFY(f.w()->label512_d->isEnabled());
    QCOMPARE(f.w()->label512_d->text(), QStringLiteral("On"));
    // An answer to another request id changes nothing and sends nothing: the
    // request in flight still waits for its own answer or time-out.
    f.form->setRequestId(kReqId);
    f.form->setRequestCode(21);
    f.form->setRequestPending(true);
    f.form->requestTimer()->start(60000);
    QCOMPARE(f.form->processSnmpRequest(kReqId + 1, 55, 0), 0);
    f.form->processSnmpRequestString(kReqId + 1, QStringLiteral("x"), 0);
    QCOMPARE(f.w()->label514_d->text(), QStringLiteral("- "));
    QVERIFY(f.form->requestPending());
    QCOMPARE(f.form->requestId(), kReqId);
    QVERIFY(f.form->requestTimer()->isActive());
    // With communication stopped nothing is shown.
    f.node.stopComm = false;
    f.answer(21, 60);
    QCOMPARE(f.w()->label514_d->text(), QStringLiteral("- "));
    f.answerText(43, QByteArray::fromHex("00005e00530a"));
    QCOMPARE(f.w()->label_5->text(), QStringLiteral("- "));
    f.node.stopComm = true;
    f.answerText(43, QByteArray::fromHex("00005e00530a"));
    QCOMPARE(f.w()->label_5->text(), QStringLiteral("00:00:5e:00:53:0a"));
    // A text where a number belongs is no value: the last one does not stay.
    f.answer(21, 41);
    f.answerText(21, QByteArray("text"));
    QCOMPARE(f.w()->label514_d->text(), QStringLiteral("- "));
}

void TestGatewayForm::identification_data()
{
    // The device did not answer its type object; each step is one answer (code,
    // value; a value of 1000 stands for a MAC text). `queued` is the start of what
    // the answers queued (the form sends one at a time), `events` what went to the
    // main window.
    QTest::addColumn<bool>("converter");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QList<int>>("queued");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("events");
    const QStringList mismatch{msg(EventCode::TypeMismatch), "enableAlarm"};
    QTest::newRow("gateway: type absent asks stream 0") << false << Answers{{150, -1}} << QList<int>{4} << false << QStringList();
    QTest::newRow("gateway: stream 0 then MAC text") << false << Answers{{150, -1}, {4, 10}, {43, 1000}} << (QList<int>{4, 43, 43, 4}) << true
                                                     << QStringList();
    QTest::newRow("gateway: stream 0 then MAC absent") << false << Answers{{150, -1}, {4, 10}, {43, -1}} << (QList<int>{4, 43}) << false
                                                       << mismatch;
    QTest::newRow("gateway: stream 0 absent") << false << Answers{{150, -1}, {4, -1}} << QList<int>{4} << false << mismatch;
    QTest::newRow("converter: stream 1 absent confirms") << true << Answers{{150, -1}, {4, 10}, {5, -1}} << (QList<int>{4, 5, 43, 31}) << true
                                                         << QStringList();
    QTest::newRow("converter: stream 1 answers") << true << Answers{{150, -1}, {4, 10}, {5, 10}} << (QList<int>{4, 5}) << false << mismatch;
    QTest::newRow("converter: MAC absent confirms") << true << Answers{{150, -1}, {4, 10}, {43, -1}} << (QList<int>{4, 5, 43, 31}) << true
                                                    << QStringList();
    QTest::newRow("converter: MAC text mismatch") << true << Answers{{150, -1}, {4, 10}, {43, 1000}} << (QList<int>{4, 5}) << false
                                                  << mismatch;
}

void TestGatewayForm::identification()
{
    QFETCH(bool, converter);
    QFETCH(Answers, answers);
    QFETCH(QList<int>, queued);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, events);
    Fixture f(converter ? GatewayDesc::Converter : GatewayDesc::Gateway);
    for (const auto &a : answers) {
        if (a.second == 1000)
            f.answerText(a.first, QByteArray::fromHex("00005e00530a"));
        else
            f.answer(a.first, a.second, a.first == 150 ? 0 : 1);
    }
    QCOMPARE(f.queuedCodes().mid(0, queued.size()), queued);
    QCOMPARE(f.form->typeConfirmed(), confirmed);
    QCOMPARE(f.form->typeNotSupported(), answers.size() == 1);
    QCOMPARE(f.log, events);
    if (confirmed && !converter)
        QCOMPARE(f.w()->label_5->text(), QStringLiteral("00:00:5e:00:53:0a"));
    if (confirmed && converter)
        QVERIFY(f.w()->chnE1_1->isHidden() || answers.last().first == 43);
}

void TestGatewayForm::converterMode()
{
    Fixture f(GatewayDesc::Converter);
    QVERIFY(f.form->sfpMode);
    QVERIFY(f.w()->groupBox_7->isHidden());
    QVERIFY(f.w()->label514_t->isHidden() && f.w()->label516_d->isHidden());
    QVERIFY(!f.w()->label517_t->isHidden());
    QCOMPARE(f.w()->label519_t->text(), QString());
    QCOMPARE(f.w()->label510_d->text(), QString());
    f.form->startPolling();
    QCOMPARE(f.w()->label_9->text(), QStringLiteral("SFP VoIP Converter"));
    QVERIFY(f.w()->label41_0->isHidden() && f.w()->label411_0->isHidden());
    QVERIFY(!f.w()->label40_0->isHidden());
    QVERIFY(f.w()->sipChannelLamps[32]->isHidden() && !f.w()->sipChannelLamps[31]->isHidden());
    QVERIFY(f.w()->label4_32->isHidden() && !f.w()->label4_31->isHidden());
    const QList<int> codes = f.queuedCodes();
    QCOMPARE(codes.mid(0, 2), (QList<int>{43, 31}));
    QCOMPARE(codes.count(31), 2);
    f.form->takeRequests();
    // Poll cycles of a converter: one E1 state, one D channel, 32 timeslots, 39 SIP.
    f.form->setTypeConfirmed(true);
    f.form->tabSelected(0);
    QCOMPARE(f.queuedCodes().size(), 9);
    f.form->takeRequests();
    f.form->requestE1States(true);
    f.form->requestDChannelStates(true);
    f.form->requestTdmStates(true);
    f.form->requestSipStates();
    QCOMPARE(f.queuedCodes().size(), 1 + 1 + 32 + 39);
    // A lost converter shows no LAN 0 state: it sent none.
    f.form->showLostConnection();
    QCOMPARE(f.w()->label518_d->text(), QStringLiteral("- "));
}

void TestGatewayForm::trapsAndEdges_data()
{
    QTest::addColumn<QList<QList<int>>>("traps"); // generic, specific, F, L
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("alarmFlags");
    QTest::addColumn<int>("notifyFlags");
    QTest::addColumn<QString>("lastText"); // the wording after the stamp of the last event
    using T = QList<QList<int>>;
    QTest::newRow("E1 loss") << T{{6, 5, 3, 11}}
                             << QStringList{msg(EventCode::E1StateTrap + 4, 2),
                                    msg(EventCode::E1PortFailed, 2), "enableAlarm"}
                             << GatewayTraps::E1AlarmBit << GatewayTraps::E1AlarmBit << " - E1 Port 2 failed";
    QTest::newRow("E1 loss twice") << T{{6, 5, 3, 11}, {6, 5, 3, 11}}
                                   << QStringList{msg(EventCode::E1StateTrap + 4, 2),
                                          msg(EventCode::E1PortFailed, 2), "enableAlarm",
                                          msg(EventCode::E1StateTrap + 4, 2)}
                                   << GatewayTraps::E1AlarmBit << GatewayTraps::E1AlarmBit
                                   << " - Trap: Change the status of the E1 interface # 2: LOSS";
    QTest::newRow("E1 loss and normal")
        << T{{6, 5, 3, 11}, {6, 5, 3, 10}}
        << QStringList{msg(EventCode::E1StateTrap + 4, 2), msg(EventCode::E1PortFailed, 2), "enableAlarm",
               msg(EventCode::E1StateTrap + 3, 2), msg(EventCode::E1PortRestored, 2), "ntAlarm"}
        << 0 << GatewayTraps::E1AlarmBit << " - E1 Port 2 restored";
    QTest::newRow("two ports, one recovers")
        << T{{6, 5, 1, 11}, {6, 5, 3, 11}, {6, 5, 3, 10}}
        << QStringList{msg(EventCode::E1StateTrap + 4, 0), msg(EventCode::E1PortFailed, 0), "enableAlarm",
               msg(EventCode::E1StateTrap + 4, 2), msg(EventCode::E1PortFailed, 2), "enableAlarm",
               msg(EventCode::E1StateTrap + 3, 2), msg(EventCode::E1PortRestored, 2), "ntAlarm"}
        << GatewayTraps::E1AlarmBit << GatewayTraps::E1AlarmBit << " - E1 Port 2 restored";
    QTest::newRow("D down") << T{{6, 6, 1, 3}}
                            << QStringList{msg(EventCode::DChannelStateTrap + 3, 0),
                                   msg(EventCode::DChannelFailed, 0), "enableAlarm"}
                            << GatewayTraps::DChannelAlarmBit << GatewayTraps::DChannelAlarmBit
                            << " - Status of the D channel #0 failed";
    QTest::newRow("D down then up") << T{{6, 6, 1, 3}, {6, 6, 1, 2}}
                                    << QStringList{msg(EventCode::DChannelStateTrap + 3, 0),
                                           msg(EventCode::DChannelFailed, 0), "enableAlarm",
                                           msg(EventCode::DChannelStateTrap + 2, 0),
                                           msg(EventCode::DChannelRestored, 0), "ntAlarm"}
                                    << 0 << GatewayTraps::DChannelAlarmBit
                                    << " - Status of the D channel #0 restore";
    QTest::newRow("D unused recovers")
        << T{{6, 6, 1, 0}, {6, 6, 1, 1}}
        << QStringList{msg(EventCode::DChannelStateTrap, 0), msg(EventCode::DChannelFailed, 0), "enableAlarm",
               msg(EventCode::DChannelStateTrap + 1, 0), msg(EventCode::DChannelRestored, 0), "ntAlarm"}
        << 0 << GatewayTraps::DChannelAlarmBit << " - Status of the D channel #0 restore";
    QTest::newRow("E1 port from F 0: no edge")
        << T{{6, 5, 0, 11}} << QStringList{msg(EventCode::E1StateTrap + 4, -1)} << 0 << 0
        << " - Trap: Change the status of the E1 interface # -1: LOSS";
    QTest::newRow("E1 port 16: no edge")
        << T{{6, 5, 17, 11}} << QStringList{msg(EventCode::E1StateTrap + 4, 16)} << 0 << 0
        << " - Trap: Change the status of the E1 interface # 16: LOSS";
    QTest::newRow("E1 recovery of a working port")
        << T{{6, 5, 4, 10}} << QStringList{msg(EventCode::E1StateTrap + 3, 3)} << 0 << 0
        << " - Trap: Change the status of the E1 interface # 3: normal";
    QTest::newRow("media processor") << T{{6, 4, 2, 2}} << QStringList{msg(EventCode::MediaProcessorTrap + 2)}
                                     << 0 << 0 << "Trap: Media processor #1 status: Disable";
    QTest::newRow("E1 load") << T{{6, 11, 4, 4}} << QStringList{msg(EventCode::E1LoadTrap, 4)} << 0 << 0
                             << "Trap: Load on the #4 E1 channel exceeded the threshold.";
    QTest::newRow("cold start") << T{{0, 0, -1, -1}} << QStringList{msg(EventCode::ColdStart)} << 0 << 0
                                << " - Trap: coldStart ";
    QTest::newRow("warm start") << T{{1, 0, -1, -1}} << QStringList{msg(EventCode::WarmStart)} << 0 << 0
                                << " - Trap: warmStart ";
}

void TestGatewayForm::trapsAndEdges()
{
    QFETCH(QList<QList<int>>, traps);
    QFETCH(QStringList, log);
    QFETCH(int, alarmFlags);
    QFETCH(int, notifyFlags);
    QFETCH(QString, lastText);
    Fixture f;
    for (const QList<int> &t : traps)
        f.trap(t[0], t[1], t[2], t[3]);
    QCOMPARE(f.log, log);
    QCOMPARE(f.form->alarmFlags(), alarmFlags);
    QCOMPARE(f.form->notifyFlags(), notifyFlags);
    QVERIFY2(f.texts.last().endsWith(lastText), qPrintable(f.texts.last()));
    // Every text starts with the stamp: date, blank, time as HH:mm:ss, blank.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    QVERIFY(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d ").arg(QRegularExpression::escape(date)))
                .match(f.texts.last())
                .hasMatch());
    // The form's own log shows every event.
    QCOMPARE(f.w()->textEdit->document()->blockCount(), f.texts.size());
    QVERIFY(!f.form->currentEvent().pending);
}

void TestGatewayForm::polledStatesRaiseEdgesOnce()
{
    Fixture f;
    f.answer(6, 11, 3);  // stream 2 loss
    f.answer(6, 12, 3);  // still failed: no second edge
    f.answer(20, 3, 3);  // D channel 2 down
    f.answer(20, 3, 3);
    f.answer(6, 10, 3);  // stream 2 normal again
    QCOMPARE(f.log,
        (QStringList{msg(EventCode::E1PortFailed, 2), "enableAlarm", msg(EventCode::DChannelFailed, 2),
            "enableAlarm", msg(EventCode::E1PortRestored, 2), "ntAlarm"}));
    QCOMPARE(f.form->e1FailMask, quint16(0));
    QCOMPARE(f.form->dChannelFailMask, quint16(0x4));
    QCOMPARE(f.form->alarmFlags(), GatewayTraps::DChannelAlarmBit);
    QCOMPARE(f.form->notifyFlags(), GatewayTraps::E1AlarmBit | GatewayTraps::DChannelAlarmBit);
    // A direct report out of range changes nothing.
    QVERIFY(!f.form->e1PortEvent(16, true));
    QVERIFY(!f.form->e1PortEvent(3, false));
}

void TestGatewayForm::trapsWhileStoppedAreDropped()
{
    Fixture f;
    f.node.stopComm = false;
    f.trap(6, 5, 3, 11);
    f.trap(0, 0, -1, -1);
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.form->e1FailMask, quint16(0));
}

void TestGatewayForm::tickAndTabs()
{
    Fixture f;
    // Before the type is confirmed a due tick asks the type, and nothing else.
    f.form->setRequestPending(false);
    f.form->setPollCountdown(1);
    f.form->pollTick();
    QCOMPARE(f.queuedCodes(), QList<int>{150});
    f.form->takeRequests();
    f.form->tabSelected(2);
    QVERIFY(f.queuedCodes().isEmpty());
    QVERIFY(!f.form->pagePolled[gatewayForm::TdmPage]);

    // Confirmed, interval 5: a cycle on every fifth tick only.
    f.form->setTypeConfirmed(true);
    f.form->setPollInterval(5);
    f.form->setPollCountdown(1);
    int cycles = 0;
    for (int tick = 0; tick < 10; ++tick) {
        f.form->setRequestPending(false);
        f.form->pollTick();
        if (!f.form->requestQueue().isEmpty())
            ++cycles;
        f.form->takeRequests();
    }
    QCOMPARE(cycles, 2);
    // A due tick with a GET outstanding queues nothing; with communication off neither.
    f.form->setPollCountdown(1);
    f.form->setRequestPending(true);
    f.form->pollTick();
    QVERIFY(f.queuedCodes().isEmpty());
    QCOMPARE(f.form->pollCountdown(), 5);
    f.node.stopComm = false;
    f.form->setPollCountdown(1);
    f.form->setRequestPending(false);
    f.form->pollTick();
    QVERIFY(f.queuedCodes().isEmpty());
    f.node.stopComm = true;

    // The tabs: streams 3 and 7 absent.
    f.form->streamPresent[3] = f.form->streamPresent[7] = false;
    f.form->tabSelected(1);
    QVERIFY(f.form->pagePolled[gatewayForm::E1Page]);
    QCOMPARE(f.queuedCodes().size(), 16 + 14);
    f.form->takeRequests();
    f.form->tabSelected(2);
    QVERIFY(!f.form->pagePolled[gatewayForm::E1Page] && f.form->pagePolled[gatewayForm::TdmPage]);
    QCOMPARE(f.queuedCodes().size(), 448);
    f.form->takeRequests();
    // A due cycle then asks the E1 states and the open tab's table.
    f.form->setPollCountdown(1);
    f.form->setRequestPending(false);
    f.form->pollTick();
    QCOMPARE(f.queuedCodes().size(), 16 + 448);
    f.form->takeRequests();
    f.form->tabSelected(4);
    for (bool polled : f.form->pagePolled)
        QVERIFY(!polled);
    QVERIFY(f.queuedCodes().isEmpty());
    // Page 0 shows the description and asks the parameters.
    f.node.descrpt = QStringLiteral("cabinet");
    f.form->tabSelected(0);
    QCOMPARE(f.w()->label_Descrpt->text(), QStringLiteral("cabinet"));
    QCOMPARE(f.queuedCodes().size(), 17);
    // Closing the own window stops the detail polling.
    f.form->setOwnWindow(true);
    f.form->close();
    QVERIFY(!f.form->pagePolled[gatewayForm::ParametersPage]);
    QVERIFY(!f.form->ownWindow());
}

void TestGatewayForm::startPollingSweeps()
{
    Fixture f;
    f.form->startPolling();
    const QList<int> codes = f.queuedCodes();
    QCOMPARE(codes.size(), 1030);
    QCOMPARE(codes.first(), 43);
    QCOMPARE(codes.count(0), 512);
    QCOMPARE(codes.count(20), 16);
    // Every form queues the batches' identifiers encoded once: each request
    // still carries its own, also after a form with other streams and media
    // cores queued its sweep, and a second sweep of the first form is the same.
    Fixture other;
    other.form->streamPresent[2] = false;
    other.form->mediaCorePresent[1] = false;
    other.form->startPolling();
    f.form->startPolling();
    const auto identifiers = [](const Fixture &fx) {
        QStringList out;
        for (const RequestItem *item : fx.form->requestQueue())
            out << item->oid->toDotted();
        return out;
    };
    const auto planned = [](const gatewayForm *form) {
        QStringList out;
        QList<GatewayRequest> plan;
        plan << GatewayRequests::macAddress(false) << GatewayRequests::e1States(false)
             << GatewayRequests::dChannelStates(false, form->streamPresent) << GatewayRequests::deviceParameters(false)
             << GatewayRequests::tdmStates(false, form->streamPresent)
             << GatewayRequests::sipStates(false, form->mediaCorePresent);
        for (const GatewayRequest &r : plan)
            out << SnmpOid(r.oid).toDotted();
        return out;
    };
    const QStringList sweep = planned(f.form);
    QCOMPARE(sweep.size(), 1030);
    QCOMPARE(identifiers(f), sweep + sweep);
    QCOMPARE(identifiers(other), planned(other.form));
    QCOMPARE(other.form->requestQueue().size(), 1030 - 32 - 1 - 233);
}

void TestGatewayForm::valuesOnlyAsSent_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    for (const char *language : {"", "uk", "ru"}) {
        QTest::addRow("gateway %s", language) << QString::fromLatin1(language) << int(GatewayDesc::Gateway);
        QTest::addRow("converter %s", language) << QString::fromLatin1(language) << int(GatewayDesc::Converter);
    }
}

// The Device Parameters page shows the device's values only once the device
// sent them: opened while the device is lost before it ever answered, the
// serial number, the software version (which no request reads) and the state
// of the port the station reaches it by read "- ", in every language; once lost
// again nothing it sent holds: every field, both LAN rows alike, reads "- " (no
// last value, no state it did not send) until it answers again; an answer
// without a value reads "- " in every field.
void TestGatewayForm::valuesOnlyAsSent()
{
    QFETCH(QString, language);
    QFETCH(int, kind);
    const ProgramCatalog catalog(language);
    QVERIFY(catalog.loaded(language));
    const QString none = QCoreApplication::translate("gatewayForm", "- ");
    const QString down = QCoreApplication::translate("gatewayForm", "Down");
    const QString up = QCoreApplication::translate("gatewayForm", "Up");
    const bool converter = kind == GatewayDesc::Converter;
    Fixture f{quint8(kind)};
    for (uint i = 0; i < f.form->lostThreshold(); ++i)
        f.form->setLostConnection(true);
    QVERIFY(f.form->isConnectionLost());
    QLabel *port = converter ? f.w()->label518_d : f.w()->label519_d;
    QCOMPARE(f.w()->label_5->text(), none);
    QCOMPARE(f.w()->label_7->text(), none);
    QCOMPARE(port->text(), none);
    QCOMPARE(f.w()->tabDeviceWidget->currentWidget(), f.w()->tab_lost_conn);

    // It answers: its serial number and its port's state show.
    f.answer(150, converter ? 4 : 2);
    QVERIFY(!f.form->isConnectionLost());
    f.answerText(GatewayRequests::MacAddress, QByteArray::fromHex("00005e00530a"));
    f.answer(converter ? GatewayRequests::Lan0 : GatewayRequests::Lan1, 1);
    QCOMPARE(f.w()->label_5->text(), QStringLiteral("00:00:5e:00:53:0a"));
    QCOMPARE(port->text(), up);

    // Every field with a value (the calls' counters at their greatest, a
    // temperature below zero, both ports down); then lost again: nothing it
    // sent holds, every field reads "- ", LAN 0 as LAN 1, none keeps its last
    // value or reads as a state the device did not send.
    const QList<GatewayRequest> batch = GatewayRequests::deviceParameters(converter);
    const auto answerAll = [&] {
        for (const GatewayRequest &r : batch) {
            const qint64 value = r.code == GatewayRequests::MemoryUnits ? 1024
                                 : r.code == GatewayRequests::Lan0 || r.code == GatewayRequests::Lan1 ? 2
                                 : r.code == GatewayRequests::CallsSuccess ? 2147483647
                                 : r.code == GatewayRequests::TempAir ? -45
                                                                       : 1;
            f.answer(r.code, value);
        }
        f.answerText(GatewayRequests::MacAddress, QByteArray::fromHex("00005e00530a"));
    };
    answerAll();
    QStringList fields{"label_5", "label517_d", "label58_d", "label59_d", "label518_d",
                       "label50_d", "label51_d", "label52_d", "labelUpTime_d"};
    if (!converter)
        fields << "label514_d" << "label515_d" << "label516_d" << "label510_d" << "label511_d" << "label519_d"
               << "label512_d" << "label513_d";
    const auto field = [&f](const QString &name) { return f.w()->findChild<QLabel *>(name)->text(); };
    for (const QString &name : std::as_const(fields))
        QVERIFY2(field(name) != none, qPrintable(name));
    QCOMPARE(f.w()->label518_d->text(), down);
    for (uint i = 0; i < f.form->lostThreshold(); ++i)
        f.form->setLostConnection(true);
    QVERIFY(f.form->isConnectionLost());
    for (const QString &name : std::as_const(fields) + QStringList{"label_7"})
        QVERIFY2(field(name) == none, qPrintable(name + " reads \"" + field(name) + "\" while lost"));
    // Acknowledged, the page shows greyed with the same "- ".
    f.form->sltAcknowlageLostConnGateway();
    QVERIFY(!f.w()->tabDeviceWidget->isEnabled());
    QCOMPARE(f.w()->tabDeviceWidget->currentIndex(), int(gatewayForm::ParametersPage));
    QCOMPARE(field("label518_d"), none);

    // It answers again: the values come back with its answers; then every
    // field without one (noSuchInstance, noSuchObject), and its hardware
    // address empty: each field reads "- ", none keeps its last value, reads
    // as a value the device did not send, or is left empty (read out as the
    // title of its group).
    f.answer(150, converter ? 4 : 2);
    QVERIFY(!f.form->isConnectionLost());
    answerAll();
    for (const QString &name : std::as_const(fields))
        QVERIFY2(field(name) != none, qPrintable(name));
    for (const GatewayRequest &r : batch)
        f.answer(r.code, -1);
    f.answerText(GatewayRequests::MacAddress, QByteArray());
    for (const QString &name : std::as_const(fields))
        QVERIFY2(field(name) == none, qPrintable(name + " reads \"" + field(name) + "\""));
    // An address that came short shows the bytes that came, no blank groups.
    f.answerText(GatewayRequests::MacAddress, QByteArray::fromHex("00005e"));
    QCOMPARE(field("label_5"), QStringLiteral("00:00:5e"));
    f.answer(GatewayRequests::MacAddress, -1);
    QCOMPARE(field("label_5"), none);
}

// The header and, in a window of its own, the title bar show the path the form
// takes as its title, when the node or an object above it is renamed or moved.
void TestGatewayForm::titleFollowsThePath()
{
    GatewayDesc root;
    GatewayDesc site;
    site.name = QStringLiteral("Kyiv Site");
    site.parent = &root;
    Fixture f;
    f.node.parent = &site;
    f.node.ipaddr = QHostAddress(QStringLiteral("127.0.0.9"));
    f.form->updateDevice(&f.node);
    QCOMPARE(f.w()->label->text(), QStringLiteral("Kyiv Site\\gw"));
    f.form->setOwnWindow(true);
    site.name = QStringLiteral("Lviv Site");
    takeTitle(&f.node);
    QCOMPARE(f.form->titleName(), QStringLiteral("Lviv Site\\gw"));
    QCOMPARE(f.w()->label->text(), QStringLiteral("Lviv Site\\gw"));
    QCOMPARE(f.form->windowTitle(), QStringLiteral("Lviv Site\\gw : 127.0.0.9"));
    // Docked, the form's title bar is not shown: only the header follows.
    f.form->setOwnWindow(false);
    site.name = QStringLiteral("Odesa Site");
    takeTitle(&f.node);
    QCOMPARE(f.w()->label->text(), QStringLiteral("Odesa Site\\gw"));
    QCOMPARE(f.form->windowTitle(), QStringLiteral("Lviv Site\\gw : 127.0.0.9"));
}

void TestGatewayForm::lostAndRestored()
{
    Fixture f;
    // Three time-outs in a row mark the device lost.
    for (int i = 0; i < 3; ++i)
        f.form->setLostConnection(true);
    QCOMPARE(f.log, (QStringList{msg(EventCode::ConnectionLost), "enableAlarm"}));
    QCOMPARE(f.w()->label519_d->text(), QStringLiteral("- "));
    QCOMPARE(f.w()->tabDeviceWidget->currentWidget(), f.w()->tab_lost_conn);
    // Acknowledged while lost: page gone, pages disabled; selecting the form's
    // page again brings it back.
    f.form->sltAcknowlageLostConnGateway();
    QCOMPARE(f.w()->tabDeviceWidget->count(), 4);
    QVERIFY(!f.w()->tabDeviceWidget->isEnabled());
    f.form->showLostConnectionTab();
    QCOMPARE(f.w()->tabDeviceWidget->count(), 5);
    QVERIFY(f.w()->tabDeviceWidget->isEnabled());
    // While lost, picking another tab keeps the lost page in front.
    f.form->setTypeConfirmed(true);
    f.w()->tabDeviceWidget->setCurrentIndex(2);
    QCOMPARE(f.w()->tabDeviceWidget->currentWidget(), f.w()->tab_lost_conn);
    f.form->takeRequests();
    // An answer restores it: event 7, ntAlarm, page gone, the type asked once.
    f.log.clear();
    f.answer(21, 40);
    QCOMPARE(f.log, (QStringList{msg(EventCode::ConnectionRestored), "ntAlarm"}));
    QCOMPARE(f.w()->tabDeviceWidget->count(), 4);
    QCOMPARE(f.form->currentTab(), 0);
    QVERIFY(f.w()->tabDeviceWidget->isEnabled());
    QCOMPARE(f.queuedCodes().count(150), 1);
    QCOMPARE(f.form->restoredMark(), quint8(3));
}

// The polling plan hangs on the inner tabs (a page shown polls its table; the
// lost page stops that). A form without widgets follows the same path.
void TestGatewayForm::neverShownPollsAsShown()
{
    Fixture shown;
    Fixture hidden(GatewayDesc::Gateway, true);
    shown.w();
    QList<Fixture *> both = {&shown, &hidden};
    const auto step = [&](const char *what, const std::function<void(Fixture &)> &act) {
        for (Fixture *f : both)
            act(*f);
        QVERIFY2(!hidden.form->widgetsBuilt(), what);
        QVERIFY2(shown.queuedCodes() == hidden.queuedCodes(), what);
        QVERIFY2(shown.form->currentTab() == hidden.form->currentTab(), what);
        for (int p = 0; p < 4; ++p)
            QVERIFY2(shown.form->pagePolled[p] == hidden.form->pagePolled[p], what);
        QVERIFY2(shown.log == hidden.log, what);
        for (Fixture *f : both)
            f->form->takeRequests();
    };
    step("type confirmed", [](Fixture &f) { f.answer(150, 2); });
    step("page 2, then page 0", [](Fixture &f) {
        f.form->setCurrentTab(2);
        f.form->setCurrentTab(0);
    });
    step("page 3", [](Fixture &f) { f.form->setCurrentTab(3); });
    step("a poll", [](Fixture &f) {
        f.form->setPollCountdown(1);
        f.form->setRequestPending(false);
        f.form->pollTick();
    });
    step("lost", [](Fixture &f) {
        for (int i = 0; i < 3; ++i)
            f.form->timerRequestTimeout();
    });
    step("another page while lost", [](Fixture &f) { f.form->setCurrentTab(1); });
    step("acknowledged while lost, shown again", [](Fixture &f) {
        f.form->sltAcknowlageLostConnGateway();
        f.form->showLostConnectionTab();
    });
    step("restored", [](Fixture &f) { f.answer(21, 40); });
    step("type confirmed again", [](Fixture &f) { f.answer(150, 2); });
    step("page 1", [](Fixture &f) { f.form->setCurrentTab(1); });
    step("a poll", [](Fixture &f) {
        f.form->setPollCountdown(1);
        f.form->setRequestPending(false);
        f.form->pollTick();
    });
}

// A form nobody opened still raises and ends its events and alarms; opened later,
// it shows what the device reported meanwhile.
void TestGatewayForm::neverShownKeepsEventsAndShowsThemLater()
{
    GatewayDesc node;
    node.type = GatewayDesc::Gateway;
    node.name = QStringLiteral("far");
    node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));
    QTabWidget area;
    auto *form = new gatewayForm(&node);
    node.form = form;
    node.ipaddr = QHostAddress(); // nothing is sent: the answers come from the test
    QStringList log;
    connect(form, &BaseDevice::msgToMain, this, [&](GatewayDesc *) { log << QString::number(form->currentEvent().code); });
    connect(form, &BaseDevice::enableAlarm, this, [&](GatewayDesc *) { log << QStringLiteral("alarm"); });
    connect(form, &BaseDevice::ntAlarm, this, [&](GatewayDesc *) { log << QStringLiteral("end"); });
    const auto answer = [form](int code, int value, int index = 0) {
        form->setRequestId(kReqId);
        form->setRequestCode(code);
        form->setRequestPending(true);
        form->processSnmpRequest(kReqId, value, index);
    };
    answer(150, 2);
    QVERIFY(form->typeConfirmed());
    answer(6, 11, 3);     // stream 2 failed
    answer(7, 10, 4);     // stream 3 up
    answer(20, 3, 5);     // D channel 4 down
    answer(0, 4, 40);     // timeslot 40 in sync
    answer(1, -1, 45);    // SIP channel 45 absent
    answer(1, 2, 46);     // SIP channel 46 G.729
    answer(21, 61);       // temperature of core 0
    answer(9, -1, 6);     // stream 5 absent
    answer(41, -1);       // media core 0 state absent
    answer(20, 2, 5);     // D channel 4 back
    for (int i = 0; i < 3; ++i)
        form->timerRequestTimeout();
    QVERIFY(form->isConnectionLost());
    const auto text = [](int event) { return QString::number(event); };
    QCOMPARE(log,
        (QStringList{text(EventCode::E1PortFailed), "alarm", text(EventCode::DChannelFailed), "alarm",
            text(EventCode::DChannelRestored), "end", text(EventCode::ConnectionLost), "alarm"}));
    const int lostAndE1 = BaseDevice::LostBit | GatewayTraps::E1AlarmBit;
    QCOMPARE(form->alarmFlags() & lostAndE1, lostAndE1);
    QVERIFY(!form->widgetsBuilt());
    const GatewayView &v = form->view();
    QCOMPARE(v.e1Colour(2), ColorTable::red);
    QCOMPARE(v.timeslotColour(39), ColorTable::violet);
    QCOMPARE(v.sipColour(44), 0u);
    QCOMPARE(v.streamShown[5], qint8(0));
    QCOMPARE(v.labelText.value(QStringLiteral("label519_d")), QStringLiteral("- "));
    QCOMPARE(v.currentTab, 4);
    QCOMPARE(v.log.lines().size(), 4);

    // Opened as a page of the tab area: built, and showing all of it.
    area.addTab(form, node.name);
    area.show();
    QVERIFY(form->widgetsBuilt());
    QCOMPARE(form->chnE1_2->color(), rgb(ColorTable::red));
    QCOMPARE(form->chnE1_3->color(), rgb(ColorTable::green));
    QCOMPARE(form->chnD_4->color(), rgb(ColorTable::dChannelColors[2]));
    QCOMPARE(form->timeslotLamps[39]->color(), rgb(ColorTable::violet));
    QVERIFY(form->sipChannelLamps[44]->isHidden());
    QCOMPARE(form->sipChannelLamps[45]->color(), rgb(ColorTable::darkGreen));
    QVERIFY(form->chnE1_5->isHidden() && form->chnD_5->isHidden() && !form->chnE1_4->isHidden());
    QCOMPARE(form->label514_d->text(), v.labelText.value(QStringLiteral("label514_d")));
    QVERIFY(!form->label514_d->text().isEmpty());
    QVERIFY(!form->label512_d->isEnabled());
    QCOMPARE(form->label519_d->text(), QStringLiteral("- "));
    QCOMPARE(form->label_3->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(form->tabDeviceWidget->count(), 5);
    QCOMPARE(form->tabDeviceWidget->currentWidget(), form->tab_lost_conn);
    QCOMPARE(form->textEdit->toPlainText().split(QLatin1Char('\n')), v.log.lines());
    // From now on the widgets follow the answers directly.
    answer(6, 10, 3);
    QCOMPARE(form->chnE1_2->color(), rgb(ColorTable::green));
    QCOMPARE(form->tabDeviceWidget->count(), 4);
    QCOMPARE(form->textEdit->toPlainText().split(QLatin1Char('\n')).size(), 6);

    // A form that runs for months keeps its newest lines only, shown or not.
    for (int i = 0; i < FormLog::Lines + 50; ++i)
        trapLine(form, i);
    QCOMPARE(v.log.lines().size(), FormLog::Lines);
    QVERIFY(v.log.lines().last().endsWith(QString::number(FormLog::Lines + 49)));
    QVERIFY(v.log.lines().first().endsWith(QStringLiteral(" 50")));
    QCOMPARE(form->textEdit->document()->blockCount(), FormLog::Lines);
    QCOMPARE(form->textEdit->toPlainText().split(QLatin1Char('\n')), v.log.lines());
}

// A form's own lines over a long run (ten times as many events as it keeps):
// the newest lines in order, and the list's room stays what it was when it
// first filled, not growing to more than twice the lines it holds.
void TestGatewayForm::eventLinesKeepTheirRoom()
{
    Fixture f(GatewayDesc::Gateway, true);
    const GatewayView &v = f.form->view();
    qsizetype roomWhenFull = 0;
    for (int i = 0; i < 10 * FormLog::Lines; ++i) {
        trapLine(f.form, i);
        if (i + 1 == FormLog::Lines + 1)
            roomWhenFull = v.log.lines().capacity();
        QVERIFY2(v.log.lines().capacity() <= FormLog::Room,
                 qPrintable(QStringLiteral("after %1 lines: room for %2").arg(i + 1).arg(v.log.lines().capacity())));
    }
    QCOMPARE(v.log.lines().capacity(), roomWhenFull);
    QCOMPARE(v.log.lines().size(), FormLog::Lines);
    QCOMPARE(v.log.lines().first(), QStringLiteral("line %1").arg(9 * FormLog::Lines));
    QCOMPARE(v.log.lines().last(), QStringLiteral("line %1").arg(10 * FormLog::Lines - 1));
}

void TestGatewayForm::settings()
{
    Fixture f;
    SettingDialog dialog;
    dialog.fontSize = 12;
    dialog.treeIconSize = 6;
    dialog.flagInterval = true;
    dialog.commonInterval = 7;
    dialog.gatInterval = 3;
    dialog.sfpInterval = 9;
    f.form->applySettings(&dialog);
    QCOMPARE(f.form->pollInterval(), 7);
    QCOMPARE(f.form->sfpPollInterval, 9);
    QCOMPARE(f.form->font().pointSize(), 12);
    QCOMPARE(f.w()->toolButton_WEB->iconSize(), QSize(32, 32));
    dialog.flagInterval = false;
    f.form->applySettings(&dialog);
    QCOMPARE(f.form->pollInterval(), 3);
    f.node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));
    f.node.name = QStringLiteral("east");
    f.form->updateDevice(&f.node);
    QCOMPARE(f.w()->label->text(), QStringLiteral("east"));
    QCOMPARE(f.w()->label_3->text(), QStringLiteral("127.0.0.2"));
    QVERIFY(f.form->windowTitle() != QStringLiteral("east : 127.0.0.2"));
    f.form->setOwnWindow(true);
    f.form->updateDevice(&f.node);
    QCOMPARE(f.form->windowTitle(), QStringLiteral("east : 127.0.0.2"));
}

// The common tick hands out its forms a slice at a time, the event loop turning
// between slices: forms that go or come meanwhile neither break the round nor
// cost another form its tick.
void TestGatewayForm::tickOverFormsComingAndGoing()
{
    std::vector<std::unique_ptr<GatewayDesc>> nodes;
    QList<gatewayForm *> first, later;
    auto make = [&nodes] {
        nodes.push_back(std::make_unique<GatewayDesc>());
        nodes.back()->type = GatewayDesc::Gateway;
        auto *form = new gatewayForm(nodes.back().get());
        form->setPollInterval(100000); // every tick only counts down
        form->setPollCountdown(100000);
        return form;
    };
    for (int i = 0; i < 80; ++i)
        first.append(make());
    gatewayForm::setTickTiming(2, 0); // a slice of eight forms, a tick every 2 ms
    const auto back = qScopeGuard([] { gatewayForm::setTickTiming(1000, SlicedRun::DefaultSliceMs); });

    // While a round is handed out (the first forms' counts differ), one that was
    // ticked in it already goes, and a new form comes in.
    QTimer churn;
    connect(&churn, &QTimer::timeout, this, [&] {
        if (first.size() <= 40 || first.first()->pollCountdown() == first.last()->pollCountdown())
            return;
        auto ticked = std::min_element(first.begin(), first.end(), [](gatewayForm *a, gatewayForm *b) {
            return a->pollCountdown() < b->pollCountdown();
        });
        delete *ticked;
        first.erase(ticked);
        later.append(make());
    });
    churn.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(first.size() <= 40, 20000);
    churn.stop();
    // The last round ends; no other starts.
    gatewayForm::setTickTiming(1000000, 0);
    QTest::qWait(50);

    const int ticks = 100000 - first.first()->pollCountdown();
    for (gatewayForm *form : std::as_const(first))
        QCOMPARE(100000 - form->pollCountdown(), ticks);
    for (gatewayForm *form : std::as_const(later))
        QVERIFY(100000 - form->pollCountdown() <= ticks);
    qDeleteAll(first);
    qDeleteAll(later);
}

QTEST_MAIN(TestGatewayForm)
#include "tst_gatewayform.moc"
