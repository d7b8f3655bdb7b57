#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QThread>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <functional>
#include <memory>
#include <vector>
#include <QDate>
#include <QDebug>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include "snmp/basedevice.h"
#include "snmp/snmpclient.h"
#include "snmptestsupport.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"

static const QString typeOid = QStringLiteral(".1.3.6.1.4.1.32473.100.4.0");

// A device form as the forms are written: every answer handler stops the timer,
// reports the answer to the base, acts on its own request only, then sends on.
class TestDevice : public BaseDevice
{
    Q_OBJECT
public:
    explicit TestDevice(GatewayDesc *node) : BaseDevice(node)
    {
        connect(this, &BaseDevice::msgToMain, this, [this] { events.append(currentEvent().code); texts.append(currentEvent().text); });
        connect(this, &BaseDevice::enableAlarm, this, [this] { ++alarmsRaised; });
        connect(this, &BaseDevice::ntAlarm, this, [this] { ++alarmsEnded; });
        connect(this, &BaseDevice::stpAlarm, this, [this] { ++alarmsConfirmed; });
    }
    void descriptionWork(const QString &) override {}
    void updateDevice(GatewayDesc *) override {}
    void setCurrentTab(int) override {}
    int currentTab() override { return 0; }
    int processSnmpRequest(int reqId, int value, int index) override
    {
        requestTimer()->stop();
        setLostConnection(false);
        if (reqId == requestId()) {
            answered.append(requestCode());
            if (requestCode() == 150)
                BaseDevice::processSnmpRequest(reqId, value, index);
        }
        setRequestId(0);
        setRequestPending(false);
        sendNextRequest();
        return 0;
    }
    void processSnmpRequestString(int reqId, const QString &, int) override
    {
        processSnmpRequest(reqId, 0, 0);
    }
    void applySettings(SettingDialog *) override {}
    void switchTransmit() override {}
    void requestTimedOut() override
    {
        ++timedOut;
        if (onTimeout)
            onTimeout();
    }
    void startPolling() override { ++pollingStarted; }
    void showLostConnection() override { ++lostShown; }
    void restoreConnection() override
    {
        ++restored;
        resetTypeCheck();
        addRequest(new SnmpOid(typeOid), 150);
    }
    void showEventText() override { ++textsShown; }

    std::function<void()> onTimeout;
    QList<int> events;
    QStringList texts;
    QList<int> answered;
    int alarmsRaised = 0, alarmsEnded = 0, alarmsConfirmed = 0;
    int timedOut = 0, pollingStarted = 0, lostShown = 0, restored = 0, textsShown = 0;
};

// The device base: queue, time-out, lost and restored, device-type check,
// standard traps.
class tst_BaseDevice : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void typeCheck_data();
    void typeCheck();
    void typeTransitions();
    void standardTraps_data();
    void standardTraps();
    void countsTimeouts();
    void noAddressSendsNothing();
    void oneRequestOutstanding();
    void lostAndRestored();
    void formGoingAway();
    void burstOfTimeouts();
    void answerWaitingPastItsTimeout_data();
    void answerWaitingPastItsTimeout();
    void ownWindow();
    void ownWindowOnTheScreen_data();
    void ownWindowOnTheScreen();
};

void tst_BaseDevice::construction()
{
    GatewayDesc node;
    TestDevice form(&node);
    QCOMPARE(form.requestQueue().size(), 1);
    QCOMPARE(form.requestQueue().first()->code, 150);
    QCOMPARE(*form.requestQueue().first()->oid, SnmpOid(typeOid));
    QVERIFY(form.requestPending());
    QCOMPARE(form.typeState(), 2);
    QCOMPARE(form.lostThreshold(), 3u);
    QCOMPARE(form.answerTimeout(), 3);
    QCOMPARE(form.pollInterval(), 1);
    QCOMPARE(form.tabIndex(), -1);
    QCOMPARE(form.deviceAddress(), QHostAddress());
}

void tst_BaseDevice::typeCheck_data()
{
    QTest::addColumn<int>("nodeType");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("typeState");
    QTest::addColumn<bool>("notSupported");
    QTest::addColumn<int>("polling");
    QTest::addColumn<QList<int>>("events");
    QTest::newRow("gateway answers 2") << 1 << 150 << 2 << 0 << 0 << false << 1 << QList<int>();
    QTest::newRow("XEL-08 answers 3") << 2 << 150 << 3 << 0 << 0 << false << 1 << QList<int>();
    QTest::newRow("converter answers 4") << 3 << 150 << 4 << 0 << 0 << false << 1 << QList<int>();
    QTest::newRow("XEL-08 node, gateway answers")
        << 2 << 150 << 2 << 0 << 1 << false << 0 << QList<int>{EventCode::TypeMismatch};
    QTest::newRow("unknown value") << 1 << 150 << 5 << 1 << 1 << false << 0
                                   << QList<int>{EventCode::TypeMismatch};
    QTest::newRow("no value") << 1 << 150 << -1 << 1 << 2 << true << 0 << QList<int>();
    QTest::newRow("answer to another code")
        << 1 << 7 << 2 << 1 << 1 << false << 0 << QList<int>{EventCode::TypeMismatch};
}

void tst_BaseDevice::typeCheck()
{
    QFETCH(int, nodeType);
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(int, result);
    QFETCH(int, typeState);
    QFETCH(bool, notSupported);
    QFETCH(int, polling);
    QFETCH(QList<int>, events);
    GatewayDesc node;
    node.type = quint8(nodeType);
    TestDevice form(&node);
    form.setRequestCode(code);
    QCOMPARE(form.BaseDevice::processSnmpRequest(1, value, 0), result);
    QCOMPARE(form.typeState(), typeState);
    QCOMPARE(form.typeConfirmed(), typeState == 0);
    QCOMPARE(form.typeNotSupported(), notSupported);
    QCOMPARE(form.pollingStarted, polling);
    QCOMPARE(form.events, events);
    QCOMPARE(form.alarmsRaised, int(events.size()));
    QCOMPARE(bool(form.alarmFlags() & BaseDevice::TypeMismatchBit), typeState == 1);
    QCOMPARE(form.notifyFlags() & BaseDevice::TypeMismatchBit, 0);
}

void tst_BaseDevice::typeTransitions()
{
    GatewayDesc node;
    TestDevice form(&node);
    // A pending trap event goes out before the mismatch event.
    form.currentEvent().pending = true;
    form.currentEvent().code = EventCode::ColdStart;
    form.setTypeMismatch(1);
    form.setTypeMismatch(1);
    form.setTypeMismatch(7);
    QCOMPARE(form.events, (QList<int>{EventCode::ColdStart, EventCode::TypeMismatch}));
    QVERIFY(form.texts.last().endsWith(QStringLiteral("  - Device type did not match")));
    QCOMPARE(form.alarmsRaised, 1);
    form.setAlarmFlags(form.alarmFlags() | 0x1 | 0x2);
    form.setTypeMismatch(0);
    QCOMPARE(form.alarmsEnded, 1);
    QCOMPARE(form.alarmFlags(), 0x3);
    QVERIFY(form.typeConfirmed());
    QCOMPARE(form.events.size(), 2);
    // From unknown to a match: no signal.
    form.resetTypeCheck();
    form.setTypeMismatch(0);
    QCOMPARE(form.alarmsEnded, 1);
}

void tst_BaseDevice::standardTraps_data()
{
    QTest::addColumn<int>("generic");
    QTest::addColumn<int>("specific");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("coldStart") << 0 << 0 << int(EventCode::ColdStart) << " - Trap: coldStart ";
    QTest::newRow("warmStart") << 1 << 0 << int(EventCode::WarmStart) << " - Trap: warmStart ";
    QTest::newRow("coldStart with specific 5") << 0 << 5 << int(EventCode::UnknownTrap) << " - Trap: Unknow";
    QTest::newRow("linkUp") << 3 << 0 << int(EventCode::UnknownTrap) << " - Trap: Unknow";
    QTest::newRow("enterprise 200") << 6 << 200 << int(EventCode::UnknownTrap) << " - Trap: Unknow";
}

void tst_BaseDevice::standardTraps()
{
    QFETCH(int, generic);
    QFETCH(int, specific);
    QFETCH(int, code);
    QFETCH(QString, message);
    GatewayDesc node;
    TestDevice form(&node);
    TrapDesc trap;
    trap.genericTrap = generic;
    trap.specificTrap = specific;
    form.processSnmpTrap(trap);
    QCOMPARE(form.events, QList<int>{code});
    QCOMPARE(form.currentEvent().channel, EventTable::NoChannel);
    QVERIFY(!form.currentEvent().pending);
    QVERIFY(form.currentEvent().time.isValid());
    QCOMPARE(form.textsShown, 1);
    // "<short date> HH:mm:ss " and the message, which starts with " - ".
    QVERIFY2(QRegularExpression(QLatin1Char('^')
                                + QRegularExpression::escape(
                                    QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat))
                                + QStringLiteral(" \\d\\d:\\d\\d:\\d\\d ") + QRegularExpression::escape(message)
                                + QLatin1Char('$'))
                 .match(form.currentEvent().text)
                 .hasMatch(),
             qPrintable(form.currentEvent().text));
    QCOMPARE(form.alarmsRaised + form.alarmsEnded, 0);
    QCOMPARE(form.alarmFlags(), 0);
}

// Time-outs in a row are counted; the threshold marks the device lost once; an
// answer before it only resets the count.
void tst_BaseDevice::countsTimeouts()
{
    GatewayDesc node;
    node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    TestDevice form(&node);
    SnmpClient client;
    form.setSnmpClient(&client);
    for (RequestItem *item : std::as_const(form.requestQueue())) {
        delete item;
    }
    form.takeRequests();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("notRespond")));
    form.timerRequestTimeout();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("notRespond")));
    form.timerRequestTimeout();
    QCOMPARE(form.lostCount(), 2u);
    QVERIFY(form.events.isEmpty());
    form.setLostConnection(false);
    QCOMPARE(form.lostCount(), 0u);
    QVERIFY(form.events.isEmpty());
    for (int i = 0; i < 5; ++i)
        form.setLostConnection(true);
    QCOMPARE(form.events, QList<int>{EventCode::ConnectionLost});
    QCOMPARE(form.lostCount(), 3u);
    QCOMPARE(form.alarmsRaised, 1);
    QCOMPARE(form.timedOut, 2);
    // A time-out with nothing queued leaves the form idle.
    QVERIFY(!form.requestPending());
    QVERIFY(!form.requestTimer()->isActive());
}

void tst_BaseDevice::noAddressSendsNothing()
{
    GatewayDesc node;
    TestDevice form(&node);
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    form.setSnmpClient(&client);
    form.addRequest(new SnmpOid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0")), 1);
    QVERIFY(form.checkAddress());
    QVERIFY(form.requestPending());
    form.sendNextRequest();
    form.setRequestPending(false);
    form.sendNextRequest();
    QCOMPARE(client.pendingCount(), 0);
    QCOMPARE(form.requestQueue().size(), 2);
    form.on_formOpenWeb(); // nothing to open
}

// An snmpd that reports a XEL-08, a client bound to it and a XEL-08 node with
// the agent's address.
struct XelPeer
{
    SnmpAgent agent;
    SnmpClient client;
    GatewayDesc node;

    // Empty when all is set up, else what failed.
    QString start()
    {
        if (!agent.start(3))
            return agent.errorString();
        if (client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)) != SnmpClient::Bound)
            return QStringLiteral("bind failed");
        client.setAgentPort(agent.port());
        node.type = GatewayDesc::Xel;
        node.ipaddr = QHostAddress(QHostAddress::LocalHost);
        return QString();
    }
};

void tst_BaseDevice::oneRequestOutstanding()
{
    if (!SnmpAgent::available())
        QSKIP("snmpd is not installed");
    XelPeer peer;
    const QString failure = peer.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    SnmpClient &client = peer.client;
    GatewayDesc &node = peer.node;
    TestDevice form(&node);
    form.setSnmpClient(&client);
    for (int code = 1; code <= 3; ++code)
        form.addRequest(new SnmpOid(QStringLiteral(".1.3.6.1.4.1.32473.2.%1.0").arg(code)), code);
    QVERIFY(!form.checkAddress());
    form.sendNextRequest();
    form.sendNextRequest();
    form.sendNextRequest();
    QCOMPARE(client.pendingCount(), 1);
    QCOMPARE(form.requestQueue().size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(form.answered, (QList<int>{150, 1, 2, 3}), 10000);
    QVERIFY(form.typeConfirmed());
    QCOMPARE(form.pollingStarted, 1);
    QVERIFY(form.events.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!form.requestPending(), 5000);
    QVERIFY(!form.requestTimer()->isActive());
    QCOMPARE(client.pendingCount(), 0);
}

// A stopped agent: the requests time out one by one and are not repeated; the
// threshold marks the device lost; the first answer restores it. The waits are
// short only while the agent is stopped, when every request must time out; an
// agent that answers has longer than the test waits for it (on a loaded
// machine it may answer late).
void tst_BaseDevice::lostAndRestored()
{
    if (!SnmpAgent::available())
        QSKIP("snmpd is not installed");
    XelPeer peer;
    const QString failure = peer.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    SnmpClient &client = peer.client;
    GatewayDesc &node = peer.node;
    node.name = QStringLiteral("site A");
    TestDevice form(&node);
    form.setSnmpClient(&client);
    constexpr int answeringUnitMs = 10000; // answerTimeout 3 -> 30 s
    constexpr int stoppedUnitMs = 100;     // 300 ms
    form.setAnswerTimeoutUnitMs(answeringUnitMs);
    form.checkAddress();
    form.sendNextRequest();
    QTRY_VERIFY_WITH_TIMEOUT(form.typeConfirmed(), 10000);

    QVERIFY(peer.agent.process().pause());
    form.setAnswerTimeoutUnitMs(stoppedUnitMs);
    for (int code = 1; code <= 5; ++code)
        form.addRequest(new SnmpOid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0")), code);
    form.sendNextRequest();
    // An answer here could only come from an agent woken by someone else.
    const auto silence = [&] {
        QString answered;
        QDebug(&answered).nospace() << form.answered;
        return QStringLiteral("%1 timed out; answered %2; the agent is %3")
            .arg(form.timedOut)
            .arg(answered, peer.agent.process().isStopped() ? QStringLiteral("stopped") : QStringLiteral("running"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(form.timedOut == 5, qPrintable(silence()), 20000);
    QVERIFY(peer.agent.process().isStopped());
    QVERIFY(form.isConnectionLost());
    QCOMPARE(form.events, QList<int>{EventCode::ConnectionLost});
    QVERIFY(form.texts.first().endsWith(QStringLiteral("  - Connection to device lost")));
    QCOMPARE(form.alarmsRaised, 1);
    QCOMPARE(form.lostShown, 1);
    QCOMPARE(form.lostCount(), 3u);
    QVERIFY(form.notifyFlags() & BaseDevice::LostBit);
    QVERIFY(form.requestQueue().isEmpty());
    QVERIFY(!form.requestPending());
    QVERIFY(!form.requestTimer()->isActive());
    QCOMPARE(client.pendingCount(), 0);

    // The agent wakes and answers the five stale requests, each sent once: all
    // are dropped, since none is awaited any more.
    form.setAnswerTimeoutUnitMs(answeringUnitMs);
    peer.agent.process().resume();
    QTRY_COMPARE_WITH_TIMEOUT(client.counters().unexpectedAnswers, quint64(5), 10000);
    QCOMPARE(form.answered, QList<int>{150});
    QVERIFY(form.isConnectionLost());

    form.addRequest(new SnmpOid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0")), 9);
    form.sendNextRequest();
    QTRY_COMPARE_WITH_TIMEOUT(form.answered, (QList<int>{150, 9, 150}), 10000);
    QCOMPARE(form.events, (QList<int>{EventCode::ConnectionLost, EventCode::ConnectionRestored}));
    QVERIFY(form.texts.last().endsWith(QStringLiteral("  - Connection to device restored")));
    QCOMPARE(form.alarmsEnded, 1);
    QCOMPARE(form.restoredMark(), quint8(3));
    QCOMPARE(form.restored, 1);
    QVERIFY(!form.isConnectionLost());
    QVERIFY(form.notifyFlags() & BaseDevice::LostBit);
    QCOMPARE(form.lostCount(), 0u);
    QCOMPARE(form.pollingStarted, 2);
    QCOMPARE(client.counters().unexpectedAnswers, quint64(5));
    form.clearNotifyFlags();
    QCOMPARE(form.notifyFlags(), 0);
}

// The window thread is held up past a request's time-out (a long repaint, the
// forms and logs busy with a storm of traps) while the device's answer waits in
// the request socket, sent in time: the device answered and is not lost, however
// many traps wait for the window thread as well. An answer that does not come,
// or comes from another port, still counts as missing.
void tst_BaseDevice::answerWaitingPastItsTimeout_data()
{
    QTest::addColumn<int>("traps");
    QTest::addColumn<QString>("answerFrom");
    QTest::addColumn<bool>("timeoutFirst"); // the time-out is handled before the socket is read
    QTest::addColumn<bool>("lost");
    QTest::newRow("thread held") << 0 << QStringLiteral("agent") << false << false;
    QTest::newRow("time-out handled first") << 0 << QStringLiteral("agent") << true << false;
    QTest::newRow("behind a storm of traps") << 400 << QStringLiteral("agent") << false << false;
    QTest::newRow("storm, time-out handled first") << 400 << QStringLiteral("agent") << true << false;
    QTest::newRow("storm, no answer") << 400 << QString() << false << true;
    QTest::newRow("storm, answer from another port") << 400 << QStringLiteral("stranger") << false << true;
    QTest::newRow("answer from another port, time-out handled first") << 0 << QStringLiteral("stranger") << true
                                                                       << true;
}

void tst_BaseDevice::answerWaitingPastItsTimeout()
{
    QFETCH(int, traps);
    QFETCH(QString, answerFrom);
    QFETCH(bool, timeoutFirst);
    QFETCH(bool, lost);
    const QHostAddress local(QHostAddress::LocalHost);
    QUdpSocket agent;
    QUdpSocket stranger;
    QVERIFY(agent.bind(local, 0) && stranger.bind(local, 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, local), SnmpClient::Bound);
    client.setAgentPort(agent.localPort());
    GatewayDesc node;
    node.name = QStringLiteral("busy site");
    node.ipaddr = local;
    TestDevice form(&node);
    form.setSnmpClient(&client);
    form.setLostThreshold(1); // the first time-out counted makes the device lost
    form.setAnswerTimeoutUnitMs(50);
    const int timeoutMs = form.answerTimeout() * form.answerTimeoutUnitMs();
    // Each trap costs the window thread a millisecond, as a form with its
    // widgets and logs does under a storm.
    int trapsSeen = 0;
    connect(&client, &SnmpClient::trap, &form, [&trapsSeen] {
        ++trapsSeen;
        QElapsedTimer cost;
        cost.start();
        while (cost.nsecsElapsed() < 1000000) {
        }
    });

    QVERIFY(!form.checkAddress());
    form.sendNextRequest(); // the device-type query
    QVERIFY(agent.waitForReadyRead(5000));
    const QByteArray answer = answerWithoutValue(agent.receiveDatagram().data());
    QVERIFY(!answer.isEmpty());
    const QByteArray trap = loadHexFixture(QStringLiteral("trap-v1.hex"));
    QVERIFY(!trap.isEmpty());
    QUdpSocket sender;
    for (int i = 0; i < traps; ++i)
        QCOMPARE(sender.writeDatagram(trap, local, client.trapPort()), qint64(trap.size()));
    if (answerFrom == QLatin1String("agent"))
        QCOMPARE(agent.writeDatagram(answer, local, client.requestPort()), qint64(answer.size()));
    else if (answerFrom == QLatin1String("stranger"))
        QCOMPARE(stranger.writeDatagram(answer, local, client.requestPort()), qint64(answer.size()));
    // Held up: the answer (if any) is in the socket before the time-out is due;
    // the window thread gets to it only after.
    QThread::msleep(ulong(3 * timeoutMs));
    if (timeoutFirst) {
        if (lost)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("answer from another address")));
        form.timerRequestTimeout(); // as the queue of answer waits that ran out hands it out
    }

    QTRY_VERIFY_WITH_TIMEOUT(trapsSeen == traps && (form.timedOut + form.answered.size()) >= 1, 20000);
    QCOMPARE(form.isConnectionLost(), lost);
    QCOMPARE(form.events, lost ? QList<int>{EventCode::ConnectionLost} : QList<int>{});
    QCOMPARE(form.alarmsRaised, lost ? 1 : 0);
    QCOMPARE(form.answered, lost ? QList<int>{} : QList<int>{150});
    QCOMPARE(form.timedOut, lost ? 1 : 0);
    QCOMPARE(client.pendingCount(), 0);
}

void tst_BaseDevice::formGoingAway()
{
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(silent.localPort());
    GatewayDesc node;
    node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    auto *form = new TestDevice(&node);
    form->setSnmpClient(&client);
    form->checkAddress();
    form->sendNextRequest();
    QCOMPARE(client.pendingCount(), 1);
    delete form; // without cancelRequest: the client still forgets it
    QCOMPARE(client.pendingCount(), 0);

    auto *second = new TestDevice(&node);
    second->setSnmpClient(&client);
    second->checkAddress();
    second->sendNextRequest();
    second->cancelRequest();
    QCOMPARE(client.pendingCount(), 0);
    delete second;
}

// The answer waits of a whole tick run out together (a site's uplink fails):
// they are handled in the order the requests went, each once, a slice at a
// time with the event loop turning between slices. An answer that comes
// meanwhile ends its wait, and a form that goes meanwhile is left out.
void tst_BaseDevice::burstOfTimeouts()
{
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(silent.localPort());

    // Without debug output, as the station runs: a line per device would swamp the log.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const auto debugBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const int count = 1500;
    const int answered = 5, gone = 7;
    std::vector<std::unique_ptr<GatewayDesc>> nodes;
    QList<TestDevice *> forms;
    QList<int> order;
    QList<int> turnOf;
    int turn = 0;
    QTimer probe; // fires once in every turn of the event loop
    connect(&probe, &QTimer::timeout, this, [&] { ++turn; });
    for (int i = 0; i < count; ++i) {
        nodes.push_back(std::make_unique<GatewayDesc>());
        nodes.back()->ipaddr = QHostAddress(QHostAddress::LocalHost);
        nodes.back()->type = GatewayDesc::Gateway;
        auto *form = new TestDevice(nodes.back().get());
        form->setSnmpClient(&client);
        form->setAnswerTimeoutUnitMs(10); // 30 ms
        form->setLostThreshold(1);        // the first time-out is the loss: event, alarm and all
        form->checkAddress();
        form->onTimeout = [&, i] {
            order.append(i);
            turnOf.append(turn);
            QElapsedTimer cost; // a device's time-out is not free: thousands fill a turn
            cost.start();
            while (cost.nsecsElapsed() < 40000) {
            }
            if (i == 0) {
                TestDevice *late = forms[answered];
                late->processSnmpRequest(late->requestId(), 2, 0);
                delete forms[gone];
                forms[gone] = nullptr;
            }
        };
        forms.append(form);
    }
    for (TestDevice *form : std::as_const(forms))
        form->sendNextRequest(); // all in one turn, as a tick sends them
    QThread::msleep(60);         // every wait is over before the event loop turns again
    probe.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), count - 2, 20000);

    QList<int> expected;
    for (int i = 0; i < count; ++i)
        if (i != answered && i != gone)
            expected.append(i);
    QCOMPARE(order, expected);
    QCOMPARE(forms[answered]->timedOut, 0);
    QVERIFY(!forms[answered]->isConnectionLost());
    for (int i : std::as_const(expected)) {
        QCOMPARE(forms[i]->timedOut, 1);
        QCOMPARE(forms[i]->events, QList<int>{EventCode::ConnectionLost});
    }
    QMap<int, int> perTurn;
    for (int t : std::as_const(turnOf))
        ++perTurn[t];
    int largest = 0;
    for (int n : std::as_const(perTurn))
        largest = qMax(largest, n);
    QVERIFY2(perTurn.size() > 2 && largest <= count / 3,
             qPrintable(QStringLiteral("%1 time-outs in %2 turns, at most %3 in one").arg(order.size()).arg(perTurn.size()).arg(largest)));
    // Only the request the test answered by hand is still the client's.
    QCOMPARE(client.pendingCount(), 1);
    qDeleteAll(forms);
}

void tst_BaseDevice::ownWindow()
{
    GatewayDesc node;
    node.ipaddr = QHostAddress(QStringLiteral("127.0.0.5"));
    TestDevice form(&node);
    form.setTitleName(QStringLiteral("Site\\Gateway 1"));
    form.toggleOwnWindow();
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Site\\Gateway 1 : 127.0.0.5"));
    form.toggleOwnWindow();
    QVERIFY(!form.isVisible());
    form.acknowledgeAlarm();
    form.on_acknowledge_clicked();
    QCOMPARE(form.alarmsConfirmed, 2);
}

// The window comes up wholly on the screen, title bar included, wherever its
// remembered place is and however large the form is; a place on the screen
// is kept.
void tst_BaseDevice::ownWindowOnTheScreen_data()
{
    QTest::addColumn<QPoint>("stored"); // relative to the free area's top-left
    QTest::addColumn<QSize>("size");    // in free areas; 0 keeps the form's size
    QTest::addColumn<bool>("kept");     // the stored place is where it opens
    QTest::newRow("on the screen") << QPoint(20, 30) << QSize() << true;
    QTest::newRow("above the top") << QPoint(20, -40) << QSize() << false;
    QTest::newRow("far off to the top left") << QPoint(-5000, -5000) << QSize() << false;
    QTest::newRow("far off to the bottom right") << QPoint(9000, 9000) << QSize() << false;
    QTest::newRow("larger than the screen") << QPoint(20, 30) << QSize(3, 3) << false;
}

void tst_BaseDevice::ownWindowOnTheScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(QSize, size);
    QFETCH(bool, kept);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect available = screen->availableGeometry();
    GatewayDesc node;
    node.ipaddr = QHostAddress(QStringLiteral("127.0.0.5"));
    TestDevice form(&node);
    form.resize(size.isEmpty() ? available.size() / 2
                               : QSize(available.width() * size.width(), available.height() * size.height()));
    form.setOwnWindowPos(available.topLeft() + stored);
    QWidget mainWindow; // framed as the form's window will be
    mainWindow.setGeometry(QRect(available.topLeft() + QPoint(10, 10), available.size() / 3));
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    form.toggleOwnWindow(&mainWindow);
    QVERIFY(form.isVisible());
    QVERIFY2(available.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a free area of %5x%6")
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    if (kept)
        QCOMPARE(form.frameGeometry().topLeft(), form.ownWindowPos());
    // Hidden and shown again, it comes back where it was.
    const QPoint shownAt = form.pos();
    form.toggleOwnWindow();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.ownWindowPos(), shownAt);
    form.toggleOwnWindow();
    QCOMPARE(form.pos(), shownAt);
    QVERIFY(available.contains(form.frameGeometry()));
}

QTEST_MAIN(tst_BaseDevice)
#include "tst_basedevice.moc"
