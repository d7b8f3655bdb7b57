// The station with a simulated gateway: the main window on free ports polls a
// gateway served by snmpd at 127.0.0.2, loses and regains it, raises and confirms
// the alarm, routes its traps, drops strangers' traps, and re-creates its sockets
// when every device stays silent.
#include <QLoggingCategory>
#include <QTest>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTreeWidgetItem>
#include <QSignalSpy>
#include <QUdpSocket>

#include <functional>

#include "history/devicetab.h"

#include "app/mainwindow.h"
#include "eventwait.h"
#include "gateway/gatewayform.h"
#include "gateway/gatewayrequests.h"
#include "gatewaysimulator.h"
#include "peerprocess.h"
#include "snmp/slicedrun.h"
#include "stationtesthelpers.h"
#include "core/eventcodes.h"
#include "core/gatewaydesc.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.2");
// The gateways' poll tick here: every half second rather than every second.
constexpr int kTickMs = 500;
// The E1 state trap "LOSS".
constexpr int E1Loss = EventCode::E1StateTrap + 4;
const QString kStranger = QStringLiteral("127.0.0.9");

// Values the simulated gateway serves as unsigned types (TimeTicks, Counter32,
// Gauge32), at 2^31 and beyond, and what the form shows of each: a gateway up
// 347 days, counters at their end.
struct UnsignedValue
{
    const char *name;
    const char *oid;
    const char *type; // net-snmp's name of the type
    const char *value;
    const char *label;
    const char *shown;
};
const UnsignedValue kUnsigned[] = {
    {"up time, 347 days", ".1.3.6.1.2.1.1.3.0", "timeticks", "3000000000", "labelUpTime_d", " 347 day 5:20:00"},
    {"success calls at the end", ".1.3.6.1.4.1.32473.1.2.7.1.0", "counter", "4294967295", "label50_d",
     "<b>4294967295</b>"},
    {"normal calls at 2^31", ".1.3.6.1.4.1.32473.1.2.7.2.0", "uinteger", "2147483648", "label51_d",
     "<b>2147483648</b>"},
    {"fail calls at 2^31 - 1", ".1.3.6.1.4.1.32473.1.2.7.3.0", "counter", "2147483647", "label52_d",
     "<b>2147483647</b>"},
    {"memory", ".1.3.6.1.2.1.25.2.3.1.5.1", "uinteger", "3000000000", "label58_d", "<b>2929687</b> MByte"},
    {"memory on SD", ".1.3.6.1.2.1.25.2.3.1.5.39", "uinteger", "4000000000", "label510_d",
     "<b>15625000</b> MByte"},
};

QStringList logTexts(const LogListModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row).data(LogListModel::TextRole).toString();
    return texts;
}

// An SNMPv1 trap from `agent` with INTEGER bindings under the gateway's arc.
QByteArray v1Trap(int generic, int specific, const QList<int> &values = {})
{
    const auto tlv = [](quint8 tag, const QByteArray &content) {
        return QByteArray(1, char(tag)) + char(content.size()) + content;
    };
    QByteArray bindings;
    for (int v : values)
        bindings += tlv(0x30, tlv(0x06, QByteArray::fromHex("2b0601040181fd590102")) + tlv(0x02, QByteArray(1, char(v))));
    const QByteArray pdu = tlv(0x06, QByteArray::fromHex("2b0601040181fd59")) + tlv(0x40, QByteArray::fromHex("7f000002"))
        + tlv(0x02, QByteArray(1, char(generic))) + tlv(0x02, QByteArray(1, char(specific)))
        + tlv(0x43, QByteArray(1, '\0')) + tlv(0x30, bindings);
    return tlv(0x30, tlv(0x02, QByteArray(1, '\0')) + tlv(0x04, QByteArrayLiteral("public")) + tlv(0xA4, pdu));
}

} // namespace

class TestGatewayStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollLoseRestoreConfirm();
    void unsignedValuesWhole_data();
    void unsignedValuesWhole();
    void trapsAreRoutedByAddress();
    void trapBurstReachesEverythingInOrder();
    void silentDevicesRecreateSockets();
    void oneRequestChainAcrossLostAndRestored();
    void objectsWithoutAValueReadADash();

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    GatewaySimulator m_sim;
    MainWindow *m_window = nullptr;
    GatewayDesc *m_node = nullptr;
    StationPorts m_ports;
};

void TestGatewayStation::initTestCase()
{
    if (PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty())
        QSKIP("snmpd is not installed");
    // The station writes a debug line for every request that times out and every
    // trap: thousands in the trap burst, past the test log's limit, after which
    // the log would swallow the diagnostics that matter.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(enterStationDir(m_dir, &m_oldCwd));
    m_ports = freeStationPorts();
    for (const UnsignedValue &v : kUnsigned)
        m_sim.serve(QLatin1String(v.oid), QLatin1String(v.type), QLatin1String(v.value));
    QVERIFY2(m_sim.start({kDevice}, m_ports.snmpAgent, m_dir.filePath(QStringLiteral("sim"))),
             qPrintable(m_sim.errorString()));

    gatewayForm::setTickTiming(kTickMs, SlicedRun::DefaultSliceMs);
    m_window = new MainWindow(nullptr, m_ports);
    QVERIFY(!m_window->nodeRegistry().nodes.isEmpty());
    GatewayDesc *root = m_window->nodeRegistry().nodes.first();
    m_node = new GatewayDesc;
    m_node->type = GatewayDesc::Gateway;
    m_node->name = QStringLiteral("east");
    m_node->ipaddr = QHostAddress(kDevice);
    m_node->parent = root;
    m_node->id = m_window->nodeRegistry().takeId();
    m_window->treeController()->addDev(m_node);
    QVERIFY(qobject_cast<gatewayForm *>(m_node->form));
    m_node->form->setAnswerTimeoutUnitMs(150); // time-outs of 0.45 s keep the test short
    m_window->respItemClick(m_node->treeItem); // its page in the tab area
    QVERIFY(m_window->deviceTab()->indexOf(m_node->form) >= 0);
}

void TestGatewayStation::cleanupTestCase()
{
    delete m_window;
    gatewayForm::setTickTiming(1000, SlicedRun::DefaultSliceMs);
    m_sim.stop();
    QDir::setCurrent(m_oldCwd);
}

void TestGatewayStation::pollLoseRestoreConfirm()
{
    auto *form = qobject_cast<gatewayForm *>(m_node->form);
    SnmpClient &client = m_window->snmpClient();
    // The type check passes and the sweep after it colours the E1 lamps, one
    // request at a time. The waits behind the sweep run the event loop as the
    // program does (see runEventsUntil).
    QVERIFY(runEventsUntil([form] { return form->typeConfirmed(); }, 15000));
    runEventsUntil([form] { return form->chnE1_15->color() == QColor(Qt::green); }, 30000);
    QCOMPARE(form->chnE1_15->color(), QColor(Qt::green));
    QVERIFY(client.pendingCount() <= 1);
    QCOMPARE(form->label518_d->text().isEmpty(), false);

    // A failed stream, polled: event 0 once, the alarm raised.
    QVERIFY(m_sim.setInteger(kDevice, QStringLiteral(".1.3.6.1.4.1.32473.1.2.3.1.2.3"), 11));
    QVERIFY(runEventsUntil([form] { return form->e1FailMask == 0x4; }, 15000));
    QTRY_VERIFY(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - E1 Port 2 failed")));
    QVERIFY(m_node->alarmOn);
    QVERIFY(m_sim.setInteger(kDevice, QStringLiteral(".1.3.6.1.4.1.32473.1.2.3.1.2.3"), 10));
    QVERIFY(runEventsUntil([form] { return form->e1FailMask == 0; }, 15000));

    // The device stops answering: three time-outs later it is lost.
    m_sim.pause();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(form->isConnectionLost(), chainState(form).constData(), 20000);
    m_window->alarmCentre()->closeEventPass(); // the live log takes a turn's events at its end
    QVERIFY(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - Connection to device lost")));
    QVERIFY(m_node->alarmOn);
    QCOMPARE(m_node->treeItem->background(0).color(), QColor(0xFF, 0xFF, 0x80));
    QCOMPARE(m_node->treeItem->background(10).color(), QColor(0xFF, 0xFF, 0x80));
    QVERIFY(m_node->alarmCount >= 1);
    QVERIFY(m_node->parent->alarmCount >= 1 || m_node->parent->treeItem == m_window->treeController()->rootItem());
    QCOMPARE(form->tabDeviceWidget->currentWidget(), form->tab_lost_conn);
    // The tick sees an alarmed device and keeps the blink bit for the window icon.
    int flags = 2;
    m_window->alarmCentre()->checkConnections(&flags);
    QCOMPARE(flags, 2);
    if (m_window->alarmCentre()->alarmSound() && m_window->alarmCentre()->alarmSound()->status() != QSoundEffect::Error)
        QVERIFY(m_window->alarmCentre()->alarmSound()->isPlaying());
    // The one-second tick blinks the device's tab text and the window icon.
    const int page = m_window->deviceTab()->indexOf(form);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->deviceTab()->tabBar()->tabTextColor(page), QColor(0xFA8072), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->deviceTab()->tabBar()->tabTextColor(page), QColor(Qt::black), 5000);
    const QImage alarmIcon = QIcon(QStringLiteral(":/resource/esd1.png")).pixmap(16, 16).toImage();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowIcon().pixmap(16, 16).toImage() == alarmIcon, 5000);
    // Stored by the database thread (it commits within about a second).
    QTRY_COMPARE_WITH_TIMEOUT(
        storedEventCount(m_dir.filePath(QStringLiteral("database.db3")), EventCode::ConnectionLost), 1,
        10000);

    // It answers again: event 7, the watchdog count and marker reset.
    m_window->alarmCentre()->setLostStreak(2);
    m_sim.resume();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(!form->isConnectionLost(), chainState(form).constData(), 20000);
    m_window->alarmCentre()->closeEventPass(); // the live log takes a turn's events at its end
    QVERIFY(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - Connection to device restored")));
    QCOMPARE(m_window->alarmCentre()->lostStreak(), 0);
    QCOMPARE(form->restoredMark(), quint8(0));
    // The row stays yellow until the operator confirms.
    QVERIFY(m_node->alarmOn);
    QCOMPARE(m_node->treeItem->background(0).color(), QColor(0xFF, 0xFF, 0x80));

    // "Confirm Alarm", OK: acknowledged, the sound stops, the row turns white.
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->confirmAlarm();
    QTRY_VERIFY(!m_node->alarmOn);
    QVERIFY(!questionOpen);
    QCOMPARE(m_node->treeItem->background(0).color(), QColor(Qt::white));
    if (m_window->alarmCentre()->alarmSound())
        QVERIFY(!m_window->alarmCentre()->alarmSound()->isPlaying());
    flags = 2;
    m_window->alarmCentre()->checkConnections(&flags);
    QCOMPARE(flags, 0);
}

// Unsigned answers reach the form whole, from the agent through the client.
void TestGatewayStation::unsignedValuesWhole_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    for (const UnsignedValue &v : kUnsigned)
        QTest::newRow(v.name) << QString::fromLatin1(v.label) << QString::fromUtf8(v.shown);
}

void TestGatewayStation::unsignedValuesWhole()
{
    QFETCH(QString, label);
    QFETCH(QString, shown);
    auto *form = qobject_cast<gatewayForm *>(m_node->form);
    QLabel *field = form->findChild<QLabel *>(label);
    QVERIFY(field);
    form->setCurrentTab(gatewayForm::ParametersPage);
    runEventsUntil([field, &shown] { return field->text() == shown; }, 15000);
    QCOMPARE(field->text(), shown);
}

void TestGatewayStation::trapsAreRoutedByAddress()
{
    m_window->alarmCentre()->closeEventPass(); // lines of a turn still open count before
    const int before = m_window->storeController()->logModel().rowCount();
    QVERIFY(GatewaySimulator::sendTrap(kStranger, m_ports.snmpTrap, 0, 0));
    QVERIFY(GatewaySimulator::sendTrap(kDevice, m_ports.snmpTrap, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - Trap: coldStart ")), 10000);
    // Only the device's trap made a line.
    QCOMPARE(m_window->storeController()->logModel().rowCount(), before + 1);
    // An enterprise trap: E1 stream 4 (F 5) down, then its edge.
    QVERIFY(GatewaySimulator::sendTrap(kDevice, m_ports.snmpTrap, 6, 5, {5, 11}));
    QTRY_VERIFY_WITH_TIMEOUT(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - E1 Port 4 failed")), 10000);
    // The trap's line comes right before the port's failure; the device's next
    // answer (its port is up) may already have added the restored line after it.
    const QStringList texts = logTexts(m_window->storeController()->logModel());
    const int failed = int(texts.lastIndexOf(QStringLiteral(" - E1 Port 4 failed")));
    QVERIFY(failed >= 1);
    QCOMPARE(texts.at(failed - 1), m_window->eventText().value(E1Loss).arg(4));
    QVERIFY(m_node->alarmOn);
    QTRY_COMPARE_WITH_TIMEOUT(
        storedEventCount(m_dir.filePath(QStringLiteral("database.db3")), EventCode::ColdStart), 1, 10000);
}

// A burst of traps, as fast as a socket sends them: every one reaches the live
// log and the database in the order sent, the log in a few insertions rather than
// one per event, and the last one (an E1 failure) marks the tree.
void TestGatewayStation::trapBurstReachesEverythingInOrder()
{
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->confirmAlarm();
    QTRY_VERIFY(!m_node->alarmOn);
    const QString database = m_dir.filePath(QStringLiteral("database.db3"));
    m_window->alarmCentre()->closeEventPass(); // lines of a turn still open count before
    const int logBefore = m_window->storeController()->logModel().rowCount();
    const int storedBefore = int(storedEvents(database).size());
    QSignalSpy inserted(&m_window->storeController()->logModel(), &QAbstractItemModel::rowsInserted);

    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(kDevice), 0));
    const int burst = 3000;
    const QByteArray kinds[3] = {v1Trap(0, 0), v1Trap(1, 0), v1Trap(2, 0)}; // cold start, warm start, unknown
    for (int i = 0; i < burst; ++i)
        QCOMPARE(device.writeDatagram(kinds[i % 3], QHostAddress::LocalHost, m_ports.snmpTrap),
                 qint64(kinds[i % 3].size()));
    const QByteArray e1Failure = v1Trap(6, 5, {9, 11});
    QCOMPARE(device.writeDatagram(e1Failure, QHostAddress::LocalHost, m_ports.snmpTrap), qint64(e1Failure.size()));

    // Two lines for the E1 trap: the trap and the port's failure. The device is
    // polled meanwhile, so its answers may add lines of their own (an E1 port
    // read back as up, say): the burst's lines are picked out by their texts.
    const int expected = burst + 2;
    const int types[3] = {EventCode::ColdStart, EventCode::WarmStart, EventCode::UnknownTrap};
    const QString texts[3] = {m_window->eventText().value(types[0]), m_window->eventText().value(types[1]),
        m_window->eventText().value(types[2])};
    const QStringList burstTexts = {texts[0], texts[1], texts[2], m_window->eventText().value(E1Loss).arg(8),
        QStringLiteral(" - E1 Port 8 failed")};
    const auto burstLines = [&] {
        QStringList lines;
        for (int row = logBefore; row < m_window->storeController()->logModel().rowCount(); ++row) {
            const QString text = m_window->storeController()->logModel().index(row).data(LogListModel::TextRole).toString();
            if (burstTexts.contains(text))
                lines << text;
        }
        return lines;
    };
    QTRY_VERIFY_WITH_TIMEOUT(burstLines().size() >= expected, 20000);
    QVERIFY2(inserted.size() < burst / 10, qPrintable(QString::number(inserted.size())));
    const QStringList lines = burstLines();
    QCOMPARE(lines.size(), expected);
    for (int i = 0; i < burst; ++i)
        QCOMPARE(lines.at(i), texts[i % 3]);
    QCOMPARE(lines.at(burst), burstTexts.at(3));
    QCOMPARE(lines.at(burst + 1), burstTexts.at(4));

    // The stored rows of the burst, in the same order (rows of the events before
    // may still have been on their way when counted, and answers add their own).
    const QStringList storedKinds
        = {QString::number(types[0]), QString::number(types[1]), QString::number(types[2])};
    const QString lossRow = QStringLiteral("%1 8").arg(E1Loss);
    const QString failureRow = QStringLiteral("%1 8").arg(EventCode::E1PortFailed);
    const auto burstRows = [&] {
        QStringList rows;
        const QStringList all = storedEvents(database);
        for (int i = storedBefore; i < all.size(); ++i) {
            const QString typeChannel = all.at(i).section(QLatin1Char(' '), 2, 3);
            if (storedKinds.contains(typeChannel.section(QLatin1Char(' '), 0, 0)) || typeChannel == lossRow
                || typeChannel == failureRow)
                rows << typeChannel;
        }
        return rows;
    };
    QTRY_VERIFY_WITH_TIMEOUT(burstRows().size() >= expected && burstRows().constLast() == failureRow, 20000);
    const QStringList rows = burstRows().mid(burstRows().size() - expected);
    for (int i = 0; i < burst; ++i)
        QCOMPARE(rows.at(i).section(QLatin1Char(' '), 0, 0).toInt(), types[i % 3]);
    QCOMPARE(rows.last(), failureRow);

    QVERIFY(m_node->alarmOn);
    QCOMPARE(m_node->treeItem->background(0).color(), QColor(0xFF, 0xFF, 0x80));
    // The port's failure counts until the device's next answer reads port 8 back
    // as up (the simulator's streams are all up): then its restored line ends it.
    const bool restored = logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - E1 Port 8 restored"));
    QVERIFY2(m_node->alarmCount >= 1 || restored, "the E1 failure ended without a restored line");
}

void TestGatewayStation::silentDevicesRecreateSockets()
{
    auto *form = m_node->form;
    m_sim.pause();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(form->isConnectionLost(), chainState(form).constData(), 20000);
    const quint16 trapPort = m_window->snmpClient().trapPort();
    m_window->alarmCentre()->setLostStreak(0);
    for (int check = 1; check <= 2; ++check) {
        int flags = 1;
        m_window->alarmCentre()->checkConnections(&flags);
        QCOMPARE(m_window->alarmCentre()->lostStreak(), check);
    }
    int flags = 1;
    m_window->alarmCentre()->checkConnections(&flags); // the third: sockets re-created, count back to 0
    QCOMPARE(m_window->alarmCentre()->lostStreak(), 0);
    flags = 1;
    m_window->alarmCentre()->checkConnections(&flags);
    QCOMPARE(m_window->alarmCentre()->lostStreak(), 1);
    QCOMPARE(m_window->snmpClient().trapPort(), trapPort);
    // The new trap socket still hears the device.
    m_window->alarmCentre()->closeEventPass(); // lines of a turn still open count before
    const int before = m_window->storeController()->logModel().rowCount();
    QVERIFY(GatewaySimulator::sendTrap(kDevice, m_ports.snmpTrap, 1, 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->storeController()->logModel().rowCount() > before, 10000);
    QVERIFY(logTexts(m_window->storeController()->logModel()).contains(QStringLiteral(" - Trap: warmStart ")));
    m_sim.resume();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(!form->isConnectionLost(), chainState(form).constData(), 20000);
    // A device that answers keeps the count at 0.
    flags = 1;
    m_window->alarmCentre()->checkConnections(&flags);
    QCOMPARE(m_window->alarmCentre()->lostStreak(), 0);
}

// Every answer the gateway gives, as the request code it answers, and the most
// requests seen outstanding at once. Outstanding requests are counted as each
// batch of answers comes in, before any is taken off (two chains' requests are
// both out then), and on every pass of the event loop the waits run.
class AnswerLog : public QObject
{
public:
    AnswerLog(SnmpClient &client, BaseDevice *form) : m_client(client), m_form(form)
    {
        connect(&client, &SnmpClient::deliveryBegins, this, [this] {
            note();
            m_answers = m_client.counters().answers;
            m_code = m_form->requestCode();
        });
        connect(&client, &SnmpClient::deliveryEnds, this, [this] {
            const quint64 taken = m_client.counters().answers - m_answers;
            if (taken == 1)
                codes << m_code;
            else if (taken > 1)
                maxPending = qMax(maxPending, int(taken)); // two answers in one batch: two were out
        });
    }
    void note() { maxPending = qMax(maxPending, m_client.pendingCount()); }

    QList<int> codes;
    int maxPending = 0;

private:
    SnmpClient &m_client;
    BaseDevice *m_form;
    quint64 m_answers = 0;
    int m_code = -1;
};

namespace {

// The requests of one poll period with the first page open: the E1 states and
// the page's parameters, in that order.
QList<int> parametersPeriod()
{
    QList<int> codes;
    for (const GatewayRequest &r : GatewayRequests::e1States(false) + GatewayRequests::deviceParameters(false))
        codes << r.code;
    return codes;
}

// Whether `codes` are whole poll periods `period`, one after the other, at
// least `periods` of them (a period begun at the end may be cut short).
bool periodsOf(const QList<int> &codes, const QList<int> &period, int periods)
{
    if (codes.size() < period.size() * periods)
        return false;
    for (qsizetype i = 0; i < codes.size(); ++i)
        if (codes.at(i) != period.at(i % period.size()))
            return false;
    return true;
}

QString codeList(const QList<int> &codes)
{
    QStringList out;
    for (int c : codes)
        out << QString::number(c);
    return out.join(QLatin1Char(' '));
}

} // namespace

void TestGatewayStation::oneRequestChainAcrossLostAndRestored()
{
    using namespace GatewayRequests;
    auto *form = qobject_cast<gatewayForm *>(m_node->form);
    // Shorter time-outs (0.45 s) than a device needs: the simulator answers at once.
    QCOMPARE(form->answerTimeoutUnitMs(), 150);
    const QList<int> period = parametersPeriod();
    QCOMPARE(period.constLast(), int(UpTime));
    // The waits run the event loop as the program does (see runEventsUntil): the
    // sweeps go at the simulator's pace, not at one request per pass of QTRY's.
    QVERIFY(runEventsUntil([form] { return !form->isConnectionLost(); }, 20000));
    QVERIFY(runEventsUntil([form] { return form->typeConfirmed() && form->requestQueue().size() < 40; }, 30000));
    // The operator looks at the first page (as after a restore), so every period
    // polls the same requests.
    form->setCurrentTab(1);
    form->setCurrentTab(0);
    AnswerLog log(m_window->snmpClient(), form);
    const auto noted = [&log](const std::function<bool()> &done) {
        return [&log, done] {
            log.note();
            return done();
        };
    };
    // Before any loss: once the pages' own batches are through (a parameters
    // batch followed by a period's first request), whole periods.
    const auto firstPeriod = [&log]() -> qsizetype {
        for (qsizetype i = 0; i + 1 < log.codes.size(); ++i)
            if (log.codes.at(i) == int(UpTime) && log.codes.at(i + 1) == int(E1StateFirst))
                return i + 1;
        return -1;
    };
    QVERIFY2(runEventsUntil(noted([&] {
                 const qsizetype first = firstPeriod();
                 return first >= 0 && log.codes.size() - first >= 2 * period.size();
             }), 30000),
             qPrintable(codeList(log.codes)));
    QVERIFY2(periodsOf(log.codes.mid(firstPeriod()), period, 2), qPrintable(codeList(log.codes)));
    QCOMPARE(log.maxPending, 1);

    for (int cycle = 1; cycle <= 3; ++cycle) {
        m_sim.pause();
        QVERIFY(runEventsUntil(noted([form] { return form->isConnectionLost(); }), 20000));
        log.codes.clear();
        m_sim.resume();
        // What the device answers from its return on: what was left of the queue,
        // then one type read, the one sweep it starts (the MAC address first, the
        // SIP channels last), then whole periods again. The sweep ends with the
        // last request that no period asks.
        const auto sweepEnd = [&] {
            qsizetype end = -1;
            for (int code : {int(DeviceType), int(MacAddress), int(DChannel), int(Timeslot), int(SipChannel),
                             int(MediaCore0Probe), int(MediaCore1Probe)})
                end = qMax(end, log.codes.lastIndexOf(code));
            return end;
        };
        const auto afterSweep = [&] {
            return log.codes.contains(int(MacAddress)) ? log.codes.size() - sweepEnd() - 1 : 0;
        };
        QVERIFY2(runEventsUntil(noted([&] { return afterSweep() >= 2 * period.size(); }), 60000),
                 qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(codeList(log.codes))));
        QVERIFY2(periodsOf(log.codes.mid(sweepEnd() + 1), period, 2),
                 qPrintable(QStringLiteral("cycle %1: %2").arg(cycle).arg(codeList(log.codes))));
        QVERIFY(!form->isConnectionLost());
        QVERIFY2(log.maxPending <= 1, qPrintable(QStringLiteral("cycle %1: %2 requests outstanding at once")
                                                     .arg(cycle).arg(log.maxPending)));
        // One type read, one sweep right behind it: no second chain, no second sweep.
        QCOMPARE(log.codes.count(int(DeviceType)), 1);
        QCOMPARE(log.codes.count(int(MacAddress)), 1);
        QCOMPARE(log.codes.at(log.codes.indexOf(int(DeviceType)) + 1), int(MacAddress));
    }
}

// A gateway that lacks the state of its LAN 1 and of its media core 1
// (noSuchObject) and keeps an empty hardware address, and a converter with an
// empty hardware address that lacks its used memory, each served by snmpd:
// those fields read "- " once the device answered, never blank (which a screen
// reader reads as the group's title), blank groups "  :  :  :  :  :", "Off" or
// "0 KByte".
void TestGatewayStation::objectsWithoutAValueReadADash()
{
    struct Device
    {
        const char *address;
        quint8 kind;
        QStringList withheld;
        QString emptyMac;
        QStringList dashed;
    };
    const Device devices[] = {
        {"127.0.0.3", GatewayDesc::Gateway,
         {QStringLiteral(".1.3.6.1.2.1.2.2.1.7.5"), QStringLiteral(".1.3.6.1.4.1.32473.1.2.8.2.0")},
         QStringLiteral(".1.3.6.1.2.1.2.2.1.6.5"),
         {QStringLiteral("label519_d"), QStringLiteral("label_5"), QStringLiteral("label513_d")}},
        {"127.0.0.4", GatewayDesc::Converter, {QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.1")},
         QStringLiteral(".1.3.6.1.2.1.2.2.1.6.1"), {QStringLiteral("label_5"), QStringLiteral("label59_d")}},
    };
    for (const Device &d : devices) {
        const QString address = QLatin1String(d.address);
        GatewaySimulator sim;
        for (const QString &oid : d.withheld)
            sim.withhold(oid);
        sim.serve(d.emptyMac, QStringLiteral("octet_str"), QStringLiteral("\"\""));
        QVERIFY2(sim.start({address}, m_ports.snmpAgent, m_dir.filePath(QStringLiteral("sim-") + address),
                           d.kind == GatewayDesc::Converter ? 4 : 2),
                 qPrintable(sim.errorString()));
        auto *node = new GatewayDesc;
        node->type = d.kind;
        node->name = address;
        node->ipaddr = QHostAddress(address);
        node->parent = m_window->nodeRegistry().nodes.first();
        node->id = m_window->nodeRegistry().takeId();
        m_window->treeController()->addDev(node);
        auto *form = qobject_cast<gatewayForm *>(node->form);
        QVERIFY(form);
        form->setAnswerTimeoutUnitMs(150);
        m_window->respItemClick(node->treeItem);
        // The sweep after the type read asks the address first and the up time
        // last of the parameters: once that shows, every field was answered.
        QVERIFY2(runEventsUntil([form] { return form->labelUpTime_d->text() != QLatin1String("--:--:--"); },
                                30000),
                 chainState(form).constData());
        QVERIFY(form->typeConfirmed());
        QCOMPARE(form->label518_d->text(), QStringLiteral("Up"));
        for (const QString &name : d.dashed)
            QCOMPARE(form->findChild<QLabel *>(name)->text(), QStringLiteral("- "));
        if (d.kind == GatewayDesc::Gateway)
            QVERIFY(!form->label513_d->isEnabled());
        sim.stop();
    }
}

int main(int argc, char **argv)
{
    TestGatewayStation test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_gatewaystation.moc"
