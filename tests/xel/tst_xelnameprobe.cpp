// The question the add-device wizard asks a XEL-08 before it adds it: the
// controller's name over SNMP, against the simulated controller (snmpd). Its
// name, a name it does not keep, no name object, nothing at the address, a
// controller that stops answering for longer than every attempt, and a
// question given up.
#include <QTest>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "peerprocess.h"
#include "snmp/snmpclient.h"
#include "xel/xelnameprobe.h"
#include "xelsimulator.h"

namespace {

const QString kController = QStringLiteral("127.0.0.66");
const QString kNobody = QStringLiteral("127.0.0.67");
const QString kNameTail = QStringLiteral(".5.1.3.0");

} // namespace

class TestXelNameProbe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void answers_data();
    void answers();
    void controllerSilentPastEveryAttempt();
    void givenUpMeansNoSignal();
    void withoutAClientNothingAnswers();

private:
    QTemporaryDir m_simDir;
    XelSimulator m_sim;
    SnmpClient m_client;
};

void TestXelNameProbe::initTestCase()
{
    if (PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty())
        QSKIP("snmpd is not installed");
    const quint16 agentPort = PeerProcess::freeUdpPort();
    QVERIFY2(m_sim.start({kController}, agentPort, m_simDir.path(), false), qPrintable(m_sim.errorString()));
    QCOMPARE(m_client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    m_client.setAgentPort(agentPort);
}

void TestXelNameProbe::cleanupTestCase()
{
    m_sim.stop();
}

void TestXelNameProbe::cleanup()
{
    m_sim.resume();
    QVERIFY(m_sim.forget(QString()));
    QVERIFY(m_sim.setText(kNameTail, QString::fromUtf8("Склад")));
}

void TestXelNameProbe::answers_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("deviceName"); // "-": the object is not there
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("name");
    QTest::newRow("its name, in Windows-1251") << kController << QString::fromUtf8("Склад") << true
                                              << QString::fromUtf8("Склад");
    QTest::newRow("a controller without a name") << kController << QString() << true << QString();
    QTest::newRow("no name object: no XEL-08") << kController << "-" << false << QString();
    QTest::newRow("nothing at the address") << kNobody << QString::fromUtf8("Склад") << false << QString();
}

void TestXelNameProbe::answers()
{
    QFETCH(QString, address);
    QFETCH(QString, deviceName);
    QFETCH(bool, answered);
    if (deviceName == QLatin1String("-"))
        QVERIFY(m_sim.forget(kNameTail));
    else
        QVERIFY(m_sim.setText(kNameTail, deviceName));
    XelNameProbe probe(&m_client);
    QSignalSpy names(&probe, &XelNameProbe::answered);
    QSignalSpy silent(&probe, &XelNameProbe::noAnswer);
    probe.start(QHostAddress(address), 2, 500);
    QVERIFY(probe.isRunning());
    QCOMPARE(probe.deviceAddress(), QHostAddress(address));
    QTRY_COMPARE_WITH_TIMEOUT(names.size() + silent.size(), 1, 10000);
    QCOMPARE(names.size(), answered ? 1 : 0);
    if (answered)
        QTEST(names.first().first().toString(), "name");
    QVERIFY(!probe.isRunning());
    QCOMPARE(m_client.pendingCount(), 0);
}

// Paused for longer than every attempt: no controller there. Its late answers
// to the questions asked decide nothing any more.
void TestXelNameProbe::controllerSilentPastEveryAttempt()
{
    m_sim.pause();
    XelNameProbe probe(&m_client);
    QSignalSpy names(&probe, &XelNameProbe::answered);
    QSignalSpy silent(&probe, &XelNameProbe::noAnswer);
    probe.start(QHostAddress(kController), 3, 100);
    QTRY_COMPARE_WITH_TIMEOUT(silent.size(), 1, 10000);
    QCOMPARE(m_client.pendingCount(), 0);
    m_sim.resume();
    // The controller answers the three questions now.
    QVERIFY(m_sim.setText(kNameTail, QStringLiteral("Late")));
    QTest::qWait(300);
    QCOMPARE(names.size(), 0);
    QCOMPARE(silent.size(), 1);

    // The next question is answered.
    probe.start(QHostAddress(kController), 3, 500);
    QTRY_COMPARE_WITH_TIMEOUT(names.size(), 1, 10000);
    QCOMPARE(names.first().first().toString(), QStringLiteral("Late"));
    QCOMPARE(silent.size(), 1);
}

void TestXelNameProbe::givenUpMeansNoSignal()
{
    XelNameProbe probe(&m_client);
    QSignalSpy names(&probe, &XelNameProbe::answered);
    QSignalSpy silent(&probe, &XelNameProbe::noAnswer);
    probe.start(QHostAddress(kController), 1, 100);
    const int asked = probe.requestId();
    QVERIFY(asked != 0);
    probe.stop();
    QVERIFY(!probe.isRunning());
    QVERIFY(!m_client.isPending(asked));
    QTest::qWait(300); // the answer and the wait are both over
    QCOMPARE(names.size(), 0);
    QCOMPARE(silent.size(), 0);
    // An answer handed to it afterwards is not its own.
    QCOMPARE(probe.processSnmpRequest(asked, 1, 0), 1);
    probe.processSnmpRequestString(asked, QStringLiteral("x"), 0);
    QCOMPARE(names.size(), 0);
}

void TestXelNameProbe::withoutAClientNothingAnswers()
{
    XelNameProbe probe(nullptr);
    QSignalSpy silent(&probe, &XelNameProbe::noAnswer);
    probe.start(QHostAddress(kController), 3, 100);
    QCOMPARE(silent.size(), 1);
    QVERIFY(!probe.isRunning());
}

QTEST_GUILESS_MAIN(TestXelNameProbe)
#include "tst_xelnameprobe.moc"
