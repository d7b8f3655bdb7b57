// The main window's alarm dispatch with the notifications switched on: a gateway
// that loses its connection gives one SMS text and one call on a scripted pty
// modem and one mail in a real SMTP server with TLS; a refused login is a line
// in the live log and the next mail still goes out; the window keeps running
// its event loop meanwhile. The dialog's modem search borrows the AT port: an
// alarm meanwhile still gets its text, and a call under way keeps the port.
// Before any connection an alarm is named in the live log; the dialog's Connect
// button connects by its accessible action as by a click, and whatever else the
// dialog holds (a phone that is no number costs that phone, an unusable mail
// account the mails); Save and Connect store every field alike, the e-mail
// switch and account stored are what the station does from then on, and a mail
// that waits to be tried again goes at once with an account mended meanwhile;
// an alarm while the modem is pulled out gets its text and call once it is back.
#include <QIODevice>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "app/mainwindow.h"
#include "notify/gsmmodem.h"
#include "notify/maildispatcher.h"
#include "notify/notification.h"
#include "notify/notificationcenter.h"
#include "notify/qextserialenumerator.h"
#include "notify/serialports.h"
#include "peerprocess.h"
#include "scriptedmodem.h"
#include "smtpspeer.h"
#include "snmp/basedevice.h"
#include "stationtesthelpers.h"
#include "core/gatewaydesc.h"

namespace {

const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");

} // namespace

class TestNotifyStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void alarmBeforeAnyConnectionIsNamed();
    void connectByTheButtonsAccessibleAction();
    void lostGatewayGivesOneSmsOneCallOneMail();
    void failedMailIsLoggedAndTheNextGoesOut();
    void connectNeedsTheModemOnly_data();
    void connectNeedsTheModemOnly();
    void mendedAccountTakesTheWaitingMail_data();
    void mendedAccountTakesTheWaitingMail();
    void alarmWhileTheSearchHoldsThePortIsSent();
    void searchWaitsForACallToEnd();
    void alarmWhileTheModemIsPulledOutWaits();

private:
    QStringList logTexts() const
    {
        QStringList out;
        for (int i = 0; i < m_window->storeController()->logModel().rowCount(); ++i)
            out.append(m_window->storeController()->logModel().index(i).data(LogListModel::TextRole).toString());
        return out;
    }
    GatewayDesc *addGateway(const QString &name);
    // The modem connected as the operator's Connect does it (when it is not).
    void ensureConnected();
    // The enumerator lists the scripted modem; the modem is left idle.
    void searchFindsTheScriptedModem();
    GsmModem *gsm() const { return m_window->alarmCentre()->notificationCenter()->modem(); }

    QTemporaryDir m_dir;
    QString m_oldCwd;
    SmtpsPeer m_smtp;
    ScriptedModem m_modem;
    MainWindow *m_window = nullptr;
};

GatewayDesc *TestNotifyStation::addGateway(const QString &name)
{
    return addStationGateway(m_window, name);
}

void TestNotifyStation::initTestCase()
{
    QVERIFY2(m_smtp.start(kUser, kPassword), qPrintable(m_smtp.error()));
    QVERIFY2(m_modem.start(), qPrintable(m_modem.error()));
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QFile voice(m_dir.filePath(QStringLiteral("tel_out.wav")));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    voice.write(QByteArray(700, 'v'));
    voice.close();

    StationPorts ports;
    ports.snmpRequest = PeerProcess::freeUdpPort();
    ports.snmpTrap = PeerProcess::freeUdpPort();
    ports.snmpAgent = PeerProcess::freeUdpPort();
    ports.xelLink = PeerProcess::freeTcpPort();
    m_window = new MainWindow(nullptr, ports);

    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    s.phone1 = QStringLiteral("+1001");
    s.phoneMask1 = NotificationSettings::NotifySms | NotificationSettings::NotifyCall;
    s.lostMask = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
    s.smtpServer = QStringLiteral("127.0.0.1");
    s.smtpPort = QString::number(m_smtp.port());
    s.smtpUser = kUser;
    s.smtpPassword = kPassword;
    s.smtpRecipient = QStringLiteral("operator@example.test");
    m_window->alarmCentre()->notificationCenter()->setExtraCaCertificates(m_smtp.caCertificates());
    m_window->sltEnableMail(true);
}

void TestNotifyStation::ensureConnected()
{
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    if (s.modemConnected)
        return;
    s.savedModem->atPortName = m_modem.stationPort(ScriptedModem::At);
    s.savedModem->pcuiPortName = m_modem.stationPort(ScriptedModem::Status);
    s.savedModem->audioPortName = m_modem.stationPort(ScriptedModem::Audio);
    s.connectRequested = true;
    m_window->changeSettMod();
    QVERIFY(m_window->alarmCentre()->modemReady());
    QVERIFY(s.modemConnected);
    QTRY_VERIFY(!gsm()->isBusy()); // "ATE0"
    m_modem.clear();
    QCOMPARE(m_window->findChild<QAction *>(QStringLiteral("actionNotification"))->icon().cacheKey(),
             m_window->icons().notificationActiveIcon.cacheKey());
}

void TestNotifyStation::alarmBeforeAnyConnectionIsNamed()
{
    // The modem is never connected at start: an alarm that would send a text
    // and make a call says so in the live log, and nothing waits.
    m_window->sltEnableMail(false);
    const auto mailBack = qScopeGuard([this] { m_window->sltEnableMail(true); });
    GatewayDesc *early = addGateway(QStringLiteral("early"));
    loseConnection(early->form);
    QVERIFY(early->alarmOn);
    QTRY_VERIFY(logTexts().contains(QStringLiteral("No SMS or call for early: no modem is connected")));
    QCOMPARE(logTexts().filter(QStringLiteral("no modem is connected")).size(), 1);
    QCOMPARE(gsm()->queuedSms(), 0);
    QCOMPARE(gsm()->callPending(0), 0);
    QVERIFY(m_modem.commands().isEmpty());
}

void TestNotifyStation::connectByTheButtonsAccessibleAction()
{
    // A screen reader or an automation toggles the checkable Connect button
    // through its accessible action, which clicks nothing: the modem connects
    // all the same, and the button shows the modem's real state.
    m_window->sltEnableMail(false);
    const auto mailBack = qScopeGuard([this] { m_window->sltEnableMail(true); });
    searchFindsTheScriptedModem();
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    QVERIFY(!s.modemConnected);
    m_window->alarmCentre()->notificationCenter()->openDialog();
    Notification *dialog = m_window->alarmCentre()->notificationDialog();
    QSignalSpy found(dialog, &Notification::searchFinished);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 10000);
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("buttonConnect"));
    QVERIFY(button && !button->isChecked());
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(button);
    QVERIFY(a11y && a11y->actionInterface());
    const QString toggle = QAccessibleActionInterface::toggleAction();
    QCOMPARE(a11y->actionInterface()->actionNames().value(0), toggle);
    a11y->actionInterface()->doAction(toggle);
    QVERIFY(s.modemConnected);
    QVERIFY(button->isChecked());
    QVERIFY(a11y->state().checked);
    QCOMPARE(m_window->findChild<QAction *>(QStringLiteral("actionNotification"))->icon().cacheKey(),
             m_window->icons().notificationActiveIcon.cacheKey());
    QTRY_VERIFY(!gsm()->isBusy());
    m_modem.clear();
    // The next alarm gets its text and its call.
    QSignalSpy idle(gsm(), &GsmModem::idle);
    GatewayDesc *toggled = addGateway(QStringLiteral("toggled"));
    loseConnection(toggled->form);
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QVERIFY(m_modem.commands().contains("ALARM toggled:  Connection to device lost;\x1A"));
    QCOMPARE(m_modem.commands().count("ATD+1001;"), 1);
    // Toggled off the same way, with a phone field the operator left half
    // typed: disconnected all the same, the button shows it, every port is
    // free again; the field is stored as it stands.
    auto *phone2 = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMSnotifyPhoneNumber_2"));
    QVERIFY(phone2);
    const QString phone2Before = s.phone2;
    phone2->setText(QStringLiteral("12a"));
    a11y->actionInterface()->doAction(toggle);
    QVERIFY(!s.modemConnected);
    QVERIFY(!button->isChecked());
    QVERIFY(!a11y->state().checked);
    QVERIFY(!gsm()->isReady());
    QCOMPARE(s.phone2, QStringLiteral("12a"));
    for (ScriptedModem::Port port : {ScriptedModem::At, ScriptedModem::Status, ScriptedModem::Audio}) {
        std::unique_ptr<QIODevice> free(openSerialPort(m_modem.stationPort(port), 115200, nullptr));
        QVERIFY2(free, qPrintable(m_modem.stationPort(port)));
    }
    phone2->setText(phone2Before);
    // On again for what follows.
    a11y->actionInterface()->doAction(toggle);
    QVERIFY(s.modemConnected);
    QVERIFY(button->isChecked());
    QTRY_VERIFY(!gsm()->isBusy());
    m_modem.clear();
    dialog->close();
}

void TestNotifyStation::connectNeedsTheModemOnly_data()
{
    QTest::addColumn<QString>("button");    // "Connect" (the modem off before) or "Save" (on before)
    QTest::addColumn<QString>("phone3");    // typed into the third phone field
    QTest::addColumn<QString>("server");    // and into the e-mail account
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<bool>("mailBefore");   // the e-mail switch before the dialog
    QTest::addColumn<bool>("sendEmail");    // the dialog's "Send Email"
    QTest::addColumn<QString>("note");      // a line of the dialog's note (none: no note)
    QTest::addColumn<QString>("line");      // the live log's line of the mail ("%1": the alarm; none: no mail)
    const QString server = QStringLiteral("127.0.0.1");
    const QString recipient = QStringLiteral("operator@example.test");
    const QString badPhone = QStringLiteral("Phone number 3 may hold only digits and one leading \"+\"");
    const QString sent = QStringLiteral("Email sent for %1");
    for (const QString &button : {QStringLiteral("Connect"), QStringLiteral("Save")}) {
        const auto row = [&button](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(button), name);
        };
        // A bad number is told once in a run: each row has its own.
        row("a third phone that is no number")
            << button << (button == QLatin1String("Save") ? QStringLiteral("12a5") : QStringLiteral("12a4")) << server
            << recipient << false << false << badPhone << QString();
        row("Send Email without a recipient")
            << button << QStringLiteral("+3003") << server << QString() << false << true
            << QStringLiteral("No recipient is set") << QStringLiteral("Email for %1 not sent: No recipient is set");
        row("Send Email without a server")
            << button << QStringLiteral("+3003") << QString() << recipient << false << true
            << QStringLiteral("No SMTP server is set")
            << QStringLiteral("Email for %1 not sent: No SMTP server is set");
        // Checked and stored: the mails go from that moment, whichever button stored it.
        row("Send Email with a whole account")
            << button << QStringLiteral("+3003") << server << recipient << false << true << QString() << sent;
        row("Send Email switched off")
            << button << QStringLiteral("+3003") << server << recipient << true << false << QString() << QString();
    }
    QTest::newRow("Save: a bad phone and Send Email without a server")
        << QStringLiteral("Save") << QStringLiteral("12a6") << QString() << recipient << false << true
        << QStringLiteral("No SMTP server is set") << QStringLiteral("Email for %1 not sent: No SMTP server is set");
}

void TestNotifyStation::connectNeedsTheModemOnly()
{
    // "Connect" connects the modem whatever else the dialog holds, and
    // "Save" stores every field whatever another holds: the good phones get
    // their texts and calls, what cannot be used costs only itself, said in
    // the live log naming the alarm, and the e-mail switch and account stored
    // are what the station does from then on.
    QFETCH(QString, button);
    QFETCH(QString, phone3);
    QFETCH(QString, server);
    QFETCH(QString, recipient);
    QFETCH(bool, mailBefore);
    QFETCH(bool, sendEmail);
    QFETCH(QString, note);
    QFETCH(QString, line);
    const bool save = button == QLatin1String("Save");
    m_window->sltEnableMail(mailBefore);
    const auto mailBack = qScopeGuard([this] { m_window->sltEnableMail(true); });
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    const NotificationSettings before = s;
    const auto restore = qScopeGuard([this, &s, before] {
        s.connectRequested = false;
        m_window->changeSettMod();
        s.phone1 = before.phone1;
        s.phone2 = before.phone2;
        s.phone3 = before.phone3;
        s.phoneMask1 = before.phoneMask1;
        s.phoneMask2 = before.phoneMask2;
        s.phoneMask3 = before.phoneMask3;
        s.smtpServer = before.smtpServer;
        s.smtpRecipient = before.smtpRecipient;
    });
    // The earlier alarms' texts and calls are done; then the modem is off
    // for Connect, on for Save.
    QTRY_VERIFY_WITH_TIMEOUT(!gsm()->isBusy() && gsm()->queuedSms() == 0, 30000);
    if (save) {
        ensureConnected();
    } else if (s.modemConnected) {
        s.connectRequested = false;
        m_window->changeSettMod();
    }
    searchFindsTheScriptedModem();
    m_window->alarmCentre()->notificationCenter()->openDialog();
    Notification *dialog = m_window->alarmCentre()->notificationDialog();
    QSignalSpy found(dialog, &Notification::searchFinished);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(gsm()->hasAtPort() || !save, 20000); // the search gave the port back
    const auto field = [dialog](const char *name) { return dialog->findChild<QLineEdit *>(QLatin1String(name)); };
    const auto box = [dialog](const char *name) { return dialog->findChild<QCheckBox *>(QLatin1String(name)); };
    field("lineEditSettingsSMSnotifyPhoneNumber_1")->setText(QStringLiteral("+1001"));
    field("lineEditSettingsSMSnotifyPhoneNumber_2")->setText(QStringLiteral("+2002"));
    field("lineEditSettingsSMSnotifyPhoneNumber_3")->setText(phone3);
    for (const char *name : {"checkBox", "checkBox_3", "checkBox_2", "checkBox_4", "checkBox_5", "checkBox_6"})
        box(name)->setChecked(true);
    QCOMPARE(box("checkBox_enblEmail")->isChecked(), mailBefore);
    box("checkBox_enblEmail")->setChecked(sendEmail);
    field("lineEdit_SMTPServer")->setText(server);
    field("lineEdit_SMTPRecipient")->setText(recipient);
    const int noModem = int(logTexts().filter(QStringLiteral("no modem is connected")).size());
    const int mailLines = int(logTexts().filter(QStringLiteral("Email ")).size());
    const int mails = int(m_smtp.mails().size());
    dialog->findChild<QPushButton *>(save ? QStringLiteral("pushButtonSMSSave") : QStringLiteral("buttonConnect"))
        ->click();
    QVERIFY(s.modemConnected);
    QVERIFY(m_window->alarmCentre()->modemReady());
    // The switch stored is the one the station follows, its icon too.
    QCOMPARE(s.enableEmail, sendEmail);
    QCOMPARE(m_window->alarmCentre()->mailEnabled(), sendEmail);
    QCOMPARE(m_window->alarmCentre()->mailIconOn(), sendEmail);
    const QStringList shown =
        dialog->findChild<QLabel *>(QStringLiteral("labelStatus"))->text().split(QLatin1Char('\n'));
    const auto noteHas = [&shown](const QString &start) {
        return std::any_of(shown.cbegin(), shown.cend(), [&start](const QString &l) { return l.startsWith(start); });
    };
    const bool told = phone3 != QLatin1String("+3003") || !note.isEmpty();
    QVERIFY2(note.isEmpty() || noteHas(note), qPrintable(shown.join(QLatin1Char('|'))));
    if (phone3 != QLatin1String("+3003"))
        QVERIFY2(noteHas(QStringLiteral("Phone number 3 ")), qPrintable(shown.join(QLatin1Char('|'))));
    // Save stays open to tell what cannot be used, and closes on nothing.
    if (save)
        QCOMPARE(dialog->isVisible(), told);
    QTRY_VERIFY(!gsm()->isBusy());
    m_modem.clear();
    dialog->close();

    const QString name = QStringLiteral("site-%1")
                             .arg(QString::fromUtf8(QTest::currentDataTag()))
                             .replace(QLatin1Char(' '), QLatin1Char('-'))
                             .remove(QLatin1Char(':'));
    QSignalSpy idle(gsm(), &GsmModem::idle);
    GatewayDesc *site = addGateway(name);
    loseConnection(site->form);
    // A mail is in the dispatcher at once, or never.
    QCOMPARE(m_window->alarmCentre()->notificationCenter()->mail()->waitingAlarms().contains(name),
             line == QLatin1String("Email sent for %1"));
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 30000);
    QStringList reached;
    for (const ScriptedModem::Sms &sms : m_modem.delivered())
        reached.append(sms.number);
    const QStringList phones = phone3.startsWith(QLatin1Char('+'))
                                   ? QStringList{QStringLiteral("+1001"), QStringLiteral("+2002"), phone3}
                                   : QStringList{QStringLiteral("+1001"), QStringLiteral("+2002")};
    QCOMPARE(reached, phones);
    for (const QString &phone : phones)
        QCOMPARE(m_modem.commands().count("ATD" + phone.toLatin1() + ';'), 1);
    QCOMPARE(std::count_if(m_modem.commands().cbegin(), m_modem.commands().cend(),
                           [](const QByteArray &c) { return c.startsWith("ATD"); }),
             phones.size());
    QCOMPARE(logTexts().filter(QStringLiteral("no modem is connected")).size(), noModem);
    if (phone3 != QLatin1String("+3003"))
        QTRY_COMPARE_WITH_TIMEOUT(logTexts().filter(QStringLiteral("Phone number 3 is not valid (digits and one leading \"+\"): "
                                                                   "it gets no SMS and no call, the first time for %1")
                                                        .arg(name))
                                      .size(),
                                  1, 20000);
    if (line.isEmpty()) {
        // No mail, and none tried.
        QVERIFY(m_window->alarmCentre()->notificationCenter()->mail()->settled());
        QCOMPARE(logTexts().filter(QStringLiteral("Email ")).size(), mailLines);
        QCOMPARE(m_smtp.mails().size(), mails);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(logTexts().filter(line.arg(name)).size(), 1, 20000);
        QCOMPARE(m_smtp.mails().size(), mails + (line == QLatin1String("Email sent for %1") ? 1 : 0));
    }
    // Told once: the next alarm costs the same, without a second line.
    const qsizetype badPhoneLines = logTexts().filter(QStringLiteral("Phone number 3 is not valid")).size();
    GatewayDesc *next = addGateway(name + QStringLiteral("-next"));
    loseConnection(next->form);
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 2, 30000);
    QCOMPARE(logTexts().filter(QStringLiteral("Phone number 3 is not valid")).size(), badPhoneLines);
}

// The operator mends the mail account while an alarm's mail waits to be
// tried again: that mail goes at once with the account as stored, not at
// its old schedule's next try (an hour here) with the old one.
void TestNotifyStation::mendedAccountTakesTheWaitingMail_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Save") << QStringLiteral("Save");
    QTest::newRow("Connect") << QStringLiteral("Connect");
}

void TestNotifyStation::mendedAccountTakesTheWaitingMail()
{
    QFETCH(QString, button);
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    MailDispatcher *mail = m_window->alarmCentre()->notificationCenter()->mail();
    QTRY_VERIFY_WITH_TIMEOUT(mail->settled(), 30000);
    mail->setRetry(3, 3600000);
    const QString goodPort = s.smtpPort;
    const auto restore = qScopeGuard([this, mail, &s, goodPort] {
        mail->setRetry(3, 60000);
        s.smtpPort = goodPort;
        s.connectRequested = false;
        m_window->changeSettMod();
    });
    m_window->sltEnableMail(true);
    s.smtpPort = QString::number(PeerProcess::freeTcpPort()); // nothing listens there
    const QString name = QStringLiteral("mended-") + button;
    GatewayDesc *site = addGateway(name);
    loseConnection(site->form);
    QTRY_COMPARE_WITH_TIMEOUT(mail->retrying(), 1, 20000);
    QTRY_COMPARE(logTexts().filter(QStringLiteral("Email for %1 not sent yet: ").arg(name)).size(), 1);
    const int mails = int(m_smtp.mails().size());

    m_window->alarmCentre()->notificationCenter()->openDialog();
    Notification *dialog = m_window->alarmCentre()->notificationDialog();
    QSignalSpy found(dialog, &Notification::searchFinished);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 10000);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_SMTPServerPort"))->setText(goodPort);
    dialog->findChild<QPushButton *>(button == QLatin1String("Save") ? QStringLiteral("pushButtonSMSSave")
                                                                       : QStringLiteral("buttonConnect"))
        ->click();
    QCOMPARE(s.smtpPort, goodPort);
    // Waited for as long as a loaded machine needs, far short of the hour.
    QTRY_VERIFY_WITH_TIMEOUT(logTexts().contains(QStringLiteral("Email sent for %1").arg(name)), 30000);
    QCOMPARE(m_smtp.mails().size(), mails + 1);
    QVERIFY(m_smtp.mails().last().contains("ALARM " + name.toUtf8() + ':'));
    QVERIFY(mail->settled());
    dialog->close();
}

void TestNotifyStation::cleanupTestCase()
{
    delete m_window;
    QDir::setCurrent(m_oldCwd);
}

void TestNotifyStation::lostGatewayGivesOneSmsOneCallOneMail()
{
    ensureConnected();
    GatewayDesc *east = addGateway(QStringLiteral("east"));
    QSignalSpy idle(m_window->alarmCentre()->notificationCenter()->modem(), &GsmModem::idle);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(20);
    loseConnection(east->form);
    QVERIFY(east->alarmOn);

    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    const QByteArray text = "ALARM east:  Connection to device lost;\x1A";
    QCOMPARE(m_modem.commands(),
             (QList<QByteArray>{"AT+CMGF=1", "AT+CSCS=\"IRA\"", "AT+CSMP=17,167,0,0", "AT+CMGS=\"+1001\"", text,
                                "ATD+1001;", "AT^DDSETEX=2", "AT+CHUP"}));
    QCOMPARE(m_modem.received(ScriptedModem::Audio), QByteArray(700, 'v'));
    QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), 1, 20000);
    const QByteArray mail = m_smtp.mails().first();
    QVERIFY(mail.contains("Subject: Sentravox\r\n\r\nALARM east:  Connection to device lost;\r\n"));
    QTRY_VERIFY(logTexts().contains(QStringLiteral("Email sent for east")));
    QCOMPARE(logTexts().filter(QStringLiteral("Email sent")).size(), 1);
    QVERIFY(ticks > 10); // the window's loop kept turning
    // Nothing more comes of the same alarm.
    QTest::qWait(300);
    QCOMPARE(m_smtp.mails().size(), 1);
    QCOMPARE(m_modem.commands().count(text), 1);
}

void TestNotifyStation::failedMailIsLoggedAndTheNextGoesOut()
{
    ensureConnected();
    m_modem.clear();
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    const int mails = int(m_smtp.mails().size());
    s.smtpPassword = QStringLiteral("wrong");
    GatewayDesc *west = addGateway(QStringLiteral("west"));
    loseConnection(west->form);
    QTRY_VERIFY_WITH_TIMEOUT(logTexts().filter(QStringLiteral(" not sent: ")).size() == 1, 20000);
    const QString line = logTexts().filter(QStringLiteral(" not sent: ")).first();
    QVERIFY2(line.startsWith(QStringLiteral("Email for west not sent: ")) && line.contains(QStringLiteral("535")),
             qPrintable(line));
    s.smtpPassword = kPassword;
    GatewayDesc *north = addGateway(QStringLiteral("north"));
    loseConnection(north->form);
    QTRY_COMPARE_WITH_TIMEOUT(m_smtp.mails().size(), mails + 1, 20000);
    QVERIFY(m_smtp.mails().last().contains("ALARM north:"));
}

void TestNotifyStation::searchFindsTheScriptedModem()
{
    const QString hw = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
    QList<QextPortInfo> ports;
    const ScriptedModem::Port order[3] = {ScriptedModem::At, ScriptedModem::Audio, ScriptedModem::Status};
    for (int k = 0; k < 3; ++k) {
        QextPortInfo p;
        p.portName = m_modem.stationPort(order[k]);
        p.hardwareId = hw.arg(k, 2, 10, QLatin1Char('0'));
        p.containerId = QStringLiteral("/sys/devices/usb1/1-4");
        QextSerialEnumerator::parseIds(p);
        ports.append(p);
    }
    QextSerialEnumerator::setSource([ports] { return ports; });
    QTRY_VERIFY_WITH_TIMEOUT(!gsm()->isBusy() && gsm()->queuedSms() == 0, 20000);
    m_modem.clear();
}

void TestNotifyStation::alarmWhileTheSearchHoldsThePortIsSent()
{
    ensureConnected();
    searchFindsTheScriptedModem();
    m_window->alarmCentre()->notificationCenter()->openDialog();
    QSignalSpy found(m_window->alarmCentre()->notificationDialog(), &Notification::searchFinished);
    // Lent to the search, which begins once the dialog has shown (and once a call
    // of an earlier alarm that may still be under way has ended).
    QTRY_VERIFY_WITH_TIMEOUT(!gsm()->hasAtPort(), 20000);
    GatewayDesc *south = addGateway(QStringLiteral("south"));
    loseConnection(south->form);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 10000);
    const QByteArray text = "ALARM south:  Connection to device lost;\x1A";
    QTRY_VERIFY_WITH_TIMEOUT(m_modem.commands().contains(text), 10000);
    const QList<QByteArray> c = m_modem.commands();
    QVERIFY(c.indexOf("ATI") < c.indexOf("AT+CMGF=1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_modem.commands().count("ATD+1001;"), 1, 10000);
    m_window->alarmCentre()->notificationDialog()->close();
}

void TestNotifyStation::searchWaitsForACallToEnd()
{
    // A message of about a second: the call is surely under way below.
    QFile voice(QStringLiteral("tel_out.wav"));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    voice.write(QByteArray(GsmModem::AudioChunk * 50, 'v'));
    voice.close();
    ensureConnected();
    searchFindsTheScriptedModem();
    GatewayDesc *first = addGateway(QStringLiteral("first"));
    loseConnection(first->form);
    QTRY_VERIFY_WITH_TIMEOUT(gsm()->callState() == GsmModem::CallPlaying, 10000);
    m_window->alarmCentre()->notificationCenter()->openDialog();
    QSignalSpy found(m_window->alarmCentre()->notificationDialog(), &Notification::searchFinished);
    QVERIFY(gsm()->hasAtPort());
    GatewayDesc *second = addGateway(QStringLiteral("second"));
    loseConnection(second->form);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, 20000);
    const QByteArray text = "ALARM second:  Connection to device lost;\x1A";
    QTRY_VERIFY_WITH_TIMEOUT(m_modem.commands().contains(text), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_modem.commands().count("ATD+1001;"), 2, 10000);
    // Nothing but the call's own commands until it was hung up; the search
    // and the next text came after.
    const QList<QByteArray> c = m_modem.commands();
    const int dial = int(c.indexOf("ATD+1001;"));
    const int hangUp = int(c.indexOf("AT+CHUP"));
    QVERIFY(dial >= 0 && hangUp > dial);
    QCOMPARE(c.mid(dial + 1, hangUp - dial - 1), QList<QByteArray>{"AT^DDSETEX=2"});
    QVERIFY(c.indexOf("ATE0") > hangUp);
    // The second alarm's text went before its own call, right after the first.
    QVERIFY(c.indexOf(text) > hangUp);
    QVERIFY(c.indexOf(text) < c.indexOf("ATD+1001;", dial + 1));
    m_window->alarmCentre()->notificationDialog()->close();
}

void TestNotifyStation::alarmWhileTheModemIsPulledOutWaits()
{
    ensureConnected();
    QTRY_VERIFY_WITH_TIMEOUT(!gsm()->isBusy(), 20000);
    m_modem.hangUp(ScriptedModem::Status); // pulled out
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    QTRY_VERIFY(!s.modemConnected);
    QVERIFY(logTexts().contains(QStringLiteral("GSM modem lost: its ports closed. Texts wait until it is connected again")));
    const int noModem = int(logTexts().filter(QStringLiteral("no modem is connected")).size());
    GatewayDesc *away = addGateway(QStringLiteral("away"));
    loseConnection(away->form);
    QVERIFY(away->alarmOn);
    QCOMPARE(gsm()->queuedSms(), 1);
    QVERIFY(gsm()->callPending(0) > 0);
    // Plugged in again (on new ports) and connected: the text and the call go out.
    ScriptedModem again;
    QVERIFY2(again.start(), qPrintable(again.error()));
    s.savedModem->atPortName = again.stationPort(ScriptedModem::At);
    s.savedModem->pcuiPortName = again.stationPort(ScriptedModem::Status);
    s.savedModem->audioPortName = again.stationPort(ScriptedModem::Audio);
    s.connectRequested = true;
    m_window->changeSettMod();
    QVERIFY(s.modemConnected);
    QTRY_VERIFY_WITH_TIMEOUT(again.commands().contains("ALARM away:  Connection to device lost;\x1A"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(again.commands().count("ATD+1001;"), 1, 10000);
    QCOMPARE(logTexts().filter(QStringLiteral("no modem is connected")).size(), noModem);
    QTRY_VERIFY_WITH_TIMEOUT(!gsm()->isBusy(), 20000);
    s.connectRequested = false;
    m_window->changeSettMod();
}

int main(int argc, char **argv)
{
    TestNotifyStation test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_notifystation.moc"
