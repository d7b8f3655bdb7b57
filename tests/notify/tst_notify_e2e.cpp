// The real station program on a private display with one gateway at 127.0.0.2
// (the simulator on the fixed agent port), a scripted modem on pseudo-terminals
// and an SMTP server with TLS: the operator opens "Notification", the search
// finds the modem, Connect (toggled by its accessible action) opens it; when the
// gateway stops answering, the SMS text reaches the modem and the mail the
// server, each once. A SIGTERM while the station's call plays: the station
// hangs up ("AT+CHUP") and its log file names the alarm.
#include <QFile>
#include <QIODevice>
#include <QTest>

#include <csignal>

#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>

#include "gatewaysimulator.h"
#include "scriptedmodem.h"
#include "smtpspeer.h"
#include "stationdatabase.h"
#include "stationharness.h"
#include "stationtesthelpers.h"
#include "core/eventcodes.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.2");
const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");

} // namespace

class TestNotifyE2E : public QObject
{
    Q_OBJECT
private slots:
    void lostGatewayGivesOneSmsAndOneMail();
    void sigtermDuringACallHangsUpAndNamesTheAlarm();

private:
    // The peers, the station on a gateway at 127.0.0.2 (phone 1 with
    // `phoneMask`, the connection-lost and E1 groups with `lostMask` and
    // `e1Mask`), started with `args`; the modem connected as the operator does
    // it (Notification, Modems, Connect) and left idle.
    struct Rig
    {
        SmtpsPeer smtp;
        ScriptedModem modem;
        QTemporaryDir ports;
        QTemporaryDir simDir;
        GatewaySimulator sim;
        StationHarness h;
        QString db;
        bool ready = false; // started, not skipped and no check failed
    };
    void startStation(Rig &rig, int phoneMask, int lostMask, int e1Mask, const QStringList &args);
};

void TestNotifyE2E::startStation(Rig &rig, int phoneMask, int lostMask, int e1Mask, const QStringList &args)
{
    const QString missing = (StationHarness::missingTools() + QLatin1Char(' ')
                             + StationHarness::missingAccessibilityTools()).trimmed();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    if (!StationHarness::udpBindable(162) || !StationHarness::udpBindable(7754)
        || !StationHarness::udpBindable(161, QHostAddress(kDevice)))
        QSKIP("the station's fixed ports (162, 7754, 127.0.0.2:161) are not free here");

    SmtpsPeer &smtp = rig.smtp;
    ScriptedModem &modem = rig.modem;
    StationHarness &h = rig.h;
    QVERIFY2(smtp.start(kUser, kPassword), qPrintable(smtp.error()));
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    // The station's last run stopped in the middle of a text: the modem is still
    // in its text entry, and the search must get its answers all the same.
    {
        QSerialPort at(modem.stationPort(ScriptedModem::At));
        QVERIFY(at.open(QIODevice::ReadWrite));
        at.write("AT+CMGS=\"+1001\"\r");
        QVERIFY(at.waitForBytesWritten(2000));
        QTRY_VERIFY_WITH_TIMEOUT(modem.inTextEntry(), 5000);
    }
    modem.clear();
    QFile list(rig.ports.filePath(QStringLiteral("ports.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(modem.portList("usb-1-4"));
    list.close();
    qputenv("DOZ_PORT_LIST", list.fileName().toLocal8Bit());

    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    rig.db = h.workDir() + QStringLiteral("/database.db3");
    QString error;
    const NodeRow gateway{1, QStringLiteral("east"), 1, kDevice};
    QVERIFY2(prepareStationDatabase(rig.db, {rootObjectRow(), gateway}, {}, &error), qPrintable(error));
    {
        QSettings s(h.settingsFile(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("MainWindow/ModemWork"));
        s.setValue(QStringLiteral("IMEI"), QStringLiteral("350000000000001"));
        s.setValue(QStringLiteral("phone_1"), QStringLiteral("+1001"));
        s.setValue(QStringLiteral("tp_phone_not1"), phoneMask);
        s.setValue(QStringLiteral("lost_conn_not"), lostMask);
        s.setValue(QStringLiteral("e1_port_not"), e1Mask);
        s.setValue(QStringLiteral("enbl_email"), true);
        s.setValue(QStringLiteral("smtp_server"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("smtp_port"), QString::number(smtp.port()));
        s.setValue(QStringLiteral("smtp_username"), kUser);
        // No keyring here: a password left in the file is used and kept there.
        s.setValue(QStringLiteral("smtp_password"), kPassword);
        s.setValue(QStringLiteral("smtp_recipient"), QStringLiteral("operator@example.test"));
        s.setValue(QStringLiteral("smtp_ca_file"), smtp.caFile());
        s.endGroup();
    }
    QVERIFY2(rig.sim.start({kDevice}, 161, rig.simDir.path()), qPrintable(rig.sim.errorString()));
    QVERIFY(h.startStation(args));
    const QStringList main = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(main.size(), 1);

    // "Notification" on the tool bar, pressed by its name.
    QVERIFY2(h.press(QStringLiteral("Notification"), QStringLiteral("push button"), QStringLiteral("XEL Dozidez"),
                     20000, &error),
             qPrintable(error));
    const QString title = QStringLiteral("Alarm Notification");
    const QStringList dialog = h.waitForWindows(title, 15000);
    QCOMPARE(dialog.size(), 1);
    // The search probes the modem.
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands(), (QList<QByteArray>{"ATE0", "AT+CNUM", "ATI"}), 10000);
    QVERIFY(!modem.inTextEntry());
    // The "Modems" page, then "Connect" on it: a checkable button (shown as a
    // check box), pressed by its accessible action ("Toggle", as a screen
    // reader does it), which clicks nothing.
    QVERIFY2(h.press(QStringLiteral("Modems"), QStringLiteral("page tab"), title, 15000, &error), qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("Connect"), QStringLiteral("check box"), title, 15000, &error),
             qPrintable(error));
    h.keyIn(dialog.first(), QStringLiteral("Escape"));
    // The connection ends any text entry (ESC) and turns the echo off ("ATE0"
    // once more) before any text.
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands().count("ATE0"), 2, 10000);
    modem.clear();
    rig.ready = true;
}

void TestNotifyE2E::lostGatewayGivesOneSmsAndOneMail()
{
    Rig rig;
    startStation(rig, 1, 5, 0, QStringList());
    if (!rig.ready)
        return;
    ScriptedModem &modem = rig.modem;
    SmtpsPeer &smtp = rig.smtp;
    StationHarness &h = rig.h;

    // The gateway stops answering: three answer time-outs later it is lost.
    QTest::qWait(3000);
    rig.sim.pause();
    QTRY_COMPARE_WITH_TIMEOUT(storedEventCount(rig.db, EventCode::ConnectionLost), 1, 40000);
    const QByteArray text = "ALARM east:  Connection to device lost;\x1A";
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands(),
                              (QList<QByteArray>{"AT+CMGF=1", "AT+CSCS=\"IRA\"", "AT+CSMP=17,167,0,0",
                                                 "AT+CMGS=\"+1001\"", text}),
                              15000);
    QTRY_COMPARE_WITH_TIMEOUT(smtp.mails().size(), 1, 20000);
    QVERIFY(smtp.mails().first().contains("Subject: Sentravox\r\n\r\nALARM east:  Connection to device lost;\r\n"));
    QTest::qWait(3000);
    QCOMPARE(modem.commands().count(text), 1);
    QCOMPARE(smtp.mails().size(), 1);
    QVERIFY(h.stationRunning());
    rig.sim.resume();
}

// A logout or a shutdown (SIGTERM) while the station's call plays its message:
// the station hangs the call up itself and its log file names the alarm the
// call was for.
void TestNotifyE2E::sigtermDuringACallHangsUpAndNamesTheAlarm()
{
    Rig rig;
    // A message of eight seconds, longer than any quit waits.
    {
        QFile voice(rig.h.workDir() + QStringLiteral("/tel_out.wav"));
        QVERIFY(voice.open(QIODevice::WriteOnly));
        voice.write(QByteArray(320 * 400, 'v'));
    }
    // Warnings into the log file, as "-W" asks.
    startStation(rig, 3, 0, 1, {QStringLiteral("-W")});
    if (!rig.ready)
        return;
    ScriptedModem &modem = rig.modem;
    StationHarness &h = rig.h;
    QTest::qWait(3000); // the gateway is known by its answers
    // E1 port 1 failed: its text, then the call.
    QVERIFY(GatewaySimulator::sendTrap(kDevice, 162, 6, 5, {1, 11}));
    QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("ALARM east:  E1 FAILED;\x1A"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("AT^DDSETEX=2"), 20000);
    QVERIFY(!modem.commands().contains("AT+CHUP"));
    QVERIFY(h.signalStation(SIGTERM));
    int code = -1;
    QVERIFY(h.waitForExit(20000, &code));
    QCOMPARE(code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("AT+CHUP"), 5000);
    const QByteArray log = h.logText();
    QVERIFY2(log.contains("Voice call to phone 1 for east hung up: the station quits"), log.right(3000).constData());
}

QTEST_GUILESS_MAIN(TestNotifyE2E)
#include "tst_notify_e2e.moc"
