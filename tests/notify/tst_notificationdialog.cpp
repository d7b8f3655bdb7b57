// The notification dialog offscreen: its widgets by name, loading and saving
// every mask (the two "Connection lost" rows as one), phone and account checks,
// Save, Connect and Cancel, Connect pressed or toggled by its accessible action,
// and the modem list filled by the search.
#undef QT_NO_CAST_FROM_ASCII // the tables below are written with plain literals
#include <QIODevice>
#include <QTest>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include "app/stationtranslations.h"
#include "notify/notification.h"
#include "notify/qextserialenumerator.h"
#include "notify/serialports.h"
#include "scriptedmodem.h"

namespace {

template<typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning() << "no widget" << name;
    return c;
}

// Mask field, EMail box (or none), SMS box, Call box.
struct Row
{
    quint32 NotificationSettings::*mask;
    const char *email;
    const char *sms;
    const char *call;
};
const Row kRows[] = {
    {&NotificationSettings::e1Mask, "checkBoxSettingsEMailE1", "checkBoxSettingsSMSE1", "checkBoxSettingsSoundE1"},
    {&NotificationSettings::dChannelMask, "checkBoxSettingsEmailDC", "checkBoxSettingsSMSDC", "checkBoxSettingsSoundDC"},
    {&NotificationSettings::ethMask, "checkBoxSettingsEmailEth", "checkBoxSettingsSMSEth", "checkBoxSettingsSoundEth"},
    {&NotificationSettings::stubMask1, "checkBoxEMailStub1", "checkBoxSMSStub1", "checkBoxCallStub1"},
    {&NotificationSettings::stubMask2, "checkBoxEMailStub2", "checkBoxSMSStub2", "checkBoxCallStub2"},
    {&NotificationSettings::stubMask3, "checkBoxEMailStub3", "checkBoxSMSStub3", "checkBoxCallStub3"},
    {&NotificationSettings::stubMask4, "checkBoxEMailStub4", "checkBoxSMSStub4", "checkBoxCallStub4"},
    {&NotificationSettings::humidMask, "checkBoxEMailHumidity", "checkBoxSMSHumidity", "checkBoxCallHumidity"},
    {&NotificationSettings::extTempMask, "checkBoxEMailExternalTemp", "checkBoxSMSExternalTemp", "checkBoxCallExternalTemp"},
    {&NotificationSettings::batteryMask, "checkBoxEMailBattery", "checkBoxSMSBattery", "checkBoxCallBattery"},
    {&NotificationSettings::ac220Mask1, "checkBoxEMail220_1", "checkBoxSMS220_1", "checkBoxCall220_1"},
    {&NotificationSettings::ac220Mask2, "checkBoxEMail220_2", "checkBoxSMS220_2", "checkBoxCall220_2"},
    {&NotificationSettings::ctsMask, "checkBoxEMailXELCTS", "checkBoxSMSXELCTS", "checkBoxCallXELCTS"},
    {&NotificationSettings::phoneMask1, nullptr, "checkBox", "checkBox_3"},
    {&NotificationSettings::phoneMask2, nullptr, "checkBox_2", "checkBox_4"},
    {&NotificationSettings::phoneMask3, nullptr, "checkBox_5", "checkBox_6"},
};

} // namespace

class TestNotificationDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { QextSerialEnumerator::setSource(nullptr); }
    void form();
    void masksRoundTrip();
    void callColumnSaysWhoIsCalled_data();
    void callColumnSaysWhoIsCalled();
    void lostRowsAreOneMask_data();
    void lostRowsAreOneMask();
    void inputChecks_data();
    void inputChecks();
    void saveConnectCancel();
    void connectShowsTheModemsState_data();
    void connectShowsTheModemsState();
    void modemListFromTheSearch();
    void searchAfterTheDialogIsBuilt();

private:
    NotificationSettings m_settings;
    ModemInfo m_saved;
};

void TestNotificationDialog::init()
{
    m_settings = NotificationSettings();
    m_saved = ModemInfo();
    m_settings.savedModem = &m_saved;
    QextSerialEnumerator::setSource([] { return QList<QextPortInfo>(); });
}

void TestNotificationDialog::form()
{
    Notification d(m_settings);
    QCOMPARE(d.objectName(), QStringLiteral("Notification"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Alarm Notification"));
    QCOMPARE(d.minimumSize(), QSize(450, 760));
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
    auto *tabs = child<QTabWidget>(&d, "tabWidget");
    auto *events = child<QTabWidget>(&d, "TabEvent");
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tab_2"));
    QCOMPARE(events->currentWidget()->objectName(), QStringLiteral("tab_4"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Modems"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Email"));
    QCOMPARE(events->tabText(0), QStringLiteral("VoIP Gateway"));
    QCOMPARE(events->tabText(1), QStringLiteral("XEL-08"));
    for (const Row &r : kRows) {
        QVERIFY(child<QCheckBox>(&d, r.sms));
        QVERIFY(child<QCheckBox>(&d, r.call));
        if (r.email)
            QVERIFY(child<QCheckBox>(&d, r.email));
    }
    QCOMPARE(child<QLineEdit>(&d, "lineEdit_SMTPPassword")->echoMode(), QLineEdit::Password);
    QVERIFY(child<QPushButton>(&d, "buttonConnect")->isCheckable());
    QCOMPARE(child<QLabel>(&d, "LabelInterf")->text(), QStringLiteral("Phone number: "));
    // No modem interface on this machine.
    auto *list = child<QComboBox>(&d, "lineEdit_COM1");
    QTRY_COMPARE(list->itemText(0), QStringLiteral("No modems"));
    QCOMPARE(list->count(), 1);
}

void TestNotificationDialog::masksRoundTrip()
{
    // Every row gets its own pattern of the three bits.
    int k = 0;
    for (const Row &r : kRows)
        m_settings.*r.mask = quint32(++k % 8) & (r.email ? 7u : 3u);
    const NotificationSettings before = m_settings;
    Notification d(m_settings);
    for (const Row &r : kRows) {
        const quint32 m = m_settings.*r.mask;
        QCOMPARE(child<QCheckBox>(&d, r.sms)->isChecked(), bool(m & 1));
        QCOMPARE(child<QCheckBox>(&d, r.call)->isChecked(), bool(m & 2));
        if (r.email)
            QCOMPARE(child<QCheckBox>(&d, r.email)->isChecked(), bool(m & 4));
        m_settings.*r.mask = 0;
    }
    d.saveNotificationSettings();
    for (const Row &r : kRows)
        QCOMPARE(m_settings.*r.mask, before.*r.mask);
}

// Who is called follows each phone's own Call box, after every alarm; the
// per-event Call boxes never chose anything. The column shows the stored
// choice disabled, and says so, in every language; the phones' boxes stay.
void TestNotificationDialog::callColumnSaysWhoIsCalled_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("note");
    QTest::newRow("English") << 0 << QString::fromUtf8("Calls follow each phone's own Call box on the Modems page.");
    QTest::newRow("Ukrainian")
        << 1
        << QString::fromUtf8(
               "Виклики отримують ті телефони, у яких на сторінці «Модеми» позначено власний прапорець «Виклик».");
    QTest::newRow("Russian")
        << 2
        << QString::fromUtf8(
               "Вызовы получают те телефоны, у которых на странице «Модемы» отмечен собственный флажок «Вызов».");
}

void TestNotificationDialog::callColumnSaysWhoIsCalled()
{
    QFETCH(int, language);
    QFETCH(QString, note);
    QTranslator toolkit;
    QTranslator program;
    StationTranslations::install(language, toolkit, program);
    m_settings.stubMask3 = NotificationSettings::NotifyCall | NotificationSettings::NotifySms;
    m_settings.lostMask = NotificationSettings::NotifyCall;
    Notification d(m_settings);
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    QLocale::setDefault(QLocale::c());
    for (const Row &r : kRows) {
        QCheckBox *call = child<QCheckBox>(&d, r.call);
        QCheckBox *sms = child<QCheckBox>(&d, r.sms);
        QVERIFY(sms->isEnabled());
        // A phone's own box chooses; an event's shows its stored bit, disabled.
        QCOMPARE(call->isEnabled(), r.email == nullptr);
        QCOMPARE(call->toolTip(), r.email ? note : QString());
    }
    for (const char *name : {"checkBoxSettingsSoundLost", "checkBoxCallXELLost", "gwHeadCall", "xelHeadCall"}) {
        QWidget *w = child<QWidget>(&d, name);
        QVERIFY(!w->isEnabled());
        QCOMPARE(w->toolTip(), note);
    }
    QVERIFY(child<QCheckBox>(&d, "checkBoxCallStub3")->isChecked());
    QVERIFY(child<QCheckBox>(&d, "checkBoxCallXELLost")->isChecked());
    // Saved as stored: the bits stay where they were.
    d.saveNotificationSettings();
    QCOMPARE(m_settings.stubMask3, quint32(NotificationSettings::NotifyCall | NotificationSettings::NotifySms));
    QCOMPARE(m_settings.lostMask, quint32(NotificationSettings::NotifyCall));
}

void TestNotificationDialog::lostRowsAreOneMask_data()
{
    QTest::addColumn<QString>("checked");
    QTest::addColumn<quint32>("mask");
    QTest::newRow("XEL-08 SMS only") << "checkBoxSMSXELLost" << 1u;
    QTest::newRow("gateway e-mail") << "checkBoxSettingsEmailLost" << 4u;
    QTest::newRow("XEL-08 call") << "checkBoxCallXELLost" << 2u;
}

void TestNotificationDialog::lostRowsAreOneMask()
{
    QFETCH(QString, checked);
    QFETCH(quint32, mask);
    Notification d(m_settings);
    child<QCheckBox>(&d, checked.toLatin1().constData())->setChecked(true);
    d.saveNotificationSettings();
    QCOMPARE(m_settings.lostMask, mask);
    const char *pairs[3][2] = {{"checkBoxSettingsSMSLost", "checkBoxSMSXELLost"},
                               {"checkBoxSettingsSoundLost", "checkBoxCallXELLost"},
                               {"checkBoxSettingsEmailLost", "checkBoxEMailXELLost"}};
    for (int bit = 0; bit < 3; ++bit)
        for (const char *name : pairs[bit])
            QCOMPARE(child<QCheckBox>(&d, name)->isChecked(), bool(mask & (1u << bit)));
}

// Save stores every field as it stands, whatever another field holds: what
// cannot be used costs only itself (the station says so at the alarms), and
// the dialog stays open with one line for each such field and what it costs.
void TestNotificationDialog::inputChecks_data()
{
    QTest::addColumn<QString>("phone"); // typed into phone 2
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("notes"); // how each line of the note begins (none: usable)
    const QString server = "mail.example.test";
    const QString badPhone = "Phone number 2 may hold only digits and one leading \"+\": it gets no SMS and no call";
    QTest::newRow("international number") << "+380441234567" << false << server << "" << QStringList();
    QTest::newRow("empty phone") << "" << false << server << "" << QStringList();
    QTest::newRow("letters") << "12a4" << false << server << "" << QStringList{badPhone};
    QTest::newRow("AT command in a number") << "123\";ATH" << false << server << "" << QStringList{badPhone};
    QTest::newRow("two plus signs") << "++12" << false << server << "" << QStringList{badPhone};
    QTest::newRow("plus in the middle") << "12+3" << false << server << "" << QStringList{badPhone};
    QTest::newRow("one recipient") << "" << true << server << "op@example.test" << QStringList();
    QTest::newRow("two recipients")
        << "" << true << server << "a@example.test, b@example.test"
        << QStringList{"Only one recipient address may be given: the alarms get no email"};
    QTest::newRow("a mended phone while the account lacks a server")
        << "+380441234567" << true << "" << "op@example.test"
        << QStringList{"No SMTP server is set: the alarms get no email"};
    QTest::newRow("a bad phone and two recipients")
        << "12a4" << true << server << "a@example.test;b@example.test"
        << QStringList{badPhone, "Only one recipient address may be given: the alarms get no email"};
    QTest::newRow("no server while Send Email is off") << "+380441234567" << false << "" << "" << QStringList();
}

void TestNotificationDialog::inputChecks()
{
    QFETCH(QString, phone);
    QFETCH(bool, mail);
    QFETCH(QString, server);
    QFETCH(QString, recipient);
    QFETCH(QStringList, notes);
    m_settings.smtpServer = QStringLiteral("old.example.test");
    m_settings.smtpPort = QStringLiteral("465");
    m_settings.smtpUser = QStringLiteral("st@example.test");
    m_settings.enableEmail = !mail;
    Notification d(m_settings);
    child<QLineEdit>(&d, "lineEditSettingsSMSnotifyPhoneNumber_2")->setText(phone);
    child<QLineEdit>(&d, "lineEdit_SMTPServer")->setText(server);
    child<QLineEdit>(&d, "lineEdit_SMTPRecipient")->setText(recipient);
    child<QCheckBox>(&d, "checkBox_enblEmail")->setChecked(mail);
    const QStringList found = d.checkInput().isEmpty() ? QStringList() : d.checkInput().split('\n');
    QSignalSpy mailSwitch(&d, &Notification::sgnEnableMail);
    QSignalSpy saved(&d, &Notification::settingsSaved);
    d.show();
    child<QPushButton>(&d, "pushButtonSMSSave")->click();
    // Every field stored, and the e-mail switch handed over.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(mailSwitch.size(), 1);
    QCOMPARE(mailSwitch.first().first().toBool(), mail);
    QCOMPARE(m_settings.phone2, phone);
    QCOMPARE(m_settings.smtpServer, server);
    QCOMPARE(m_settings.smtpRecipient, recipient);
    QCOMPARE(m_settings.enableEmail, mail);
    // Open with the note while a field cannot be used: a line for each, with
    // what it costs.
    QCOMPARE(d.isVisible(), !notes.isEmpty());
    QCOMPARE(found.size(), notes.size());
    for (int i = 0; i < notes.size(); ++i)
        QVERIFY2(found.at(i).startsWith(notes.at(i)), qPrintable(found.at(i)));
    const QString note = child<QLabel>(&d, "labelStatus")->text();
    if (notes.isEmpty())
        QCOMPARE(note, QString());
    else
        QCOMPARE(note, "Saved. These fields cannot be used:\n" + found.join('\n'));
}

void TestNotificationDialog::saveConnectCancel()
{
    m_settings.phone1 = QStringLiteral("+1001");
    m_settings.phoneMask1 = 3;
    m_settings.enableEmail = false;
    Notification d(m_settings);
    d.show();
    QSignalSpy open(&d, &Notification::openCom);
    QSignalSpy mailSwitch(&d, &Notification::sgnEnableMail);

    // Cancel keeps the record as it was.
    child<QLineEdit>(&d, "lineEditSettingsSMSnotifyPhoneNumber_1")->setText(QStringLiteral("+2002"));
    child<QPushButton>(&d, "pushButtonSMSCancel")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(m_settings.phone1, QStringLiteral("+1001"));

    // Connect stores the widgets and the wish, and stays open.
    d.show();
    auto *connectButton = child<QPushButton>(&d, "buttonConnect");
    connectButton->click();
    QCOMPARE(open.size(), 1);
    QVERIFY(m_settings.connectRequested);
    QCOMPARE(m_settings.phone1, QStringLiteral("+2002"));
    QVERIFY(d.isVisible());
    // The ports did not open: the button falls back to the real state, and
    // the dialog says why.
    d.verf_flg_connect();
    QVERIFY(!connectButton->isChecked());
    QVERIFY(!m_settings.connectRequested);
    QCOMPARE(child<QLabel>(&d, "labelStatus")->text(), QStringLiteral("The modem's ports did not open"));

    // Save closes and hands the e-mail switch over.
    child<QCheckBox>(&d, "checkBox_enblEmail")->setChecked(false);
    child<QPushButton>(&d, "pushButtonSMSSave")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(mailSwitch.size(), 1);
    QCOMPARE(mailSwitch.first().first().toBool(), false);
}

void TestNotificationDialog::connectShowsTheModemsState_data()
{
    QTest::addColumn<QString>("how"); // how the operator works the button
    QTest::addColumn<bool>("opens");  // the modem's ports open
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("offPhone"); // typed into phone 2 before switching off (none: left alone)
    QTest::newRow("click, ports open") << "click" << true << "+1001" << "";
    QTest::newRow("click, ports fail") << "click" << false << "+1001" << "";
    QTest::newRow("accessible toggle, ports open") << "toggle" << true << "+1001" << "";
    QTest::newRow("accessible toggle, ports fail") << "toggle" << false << "+1001" << "";
    QTest::newRow("space key, ports open") << "key" << true << "+1001" << "";
    // Connecting needs the modem only: a bad phone is stored as typed (it
    // costs that phone its texts and calls), the note says so, and the modem
    // connects; switching off likewise.
    QTest::newRow("accessible toggle, bad phone") << "toggle" << true << "12a4" << "";
    QTest::newRow("click, bad phone, ports fail") << "click" << false << "12a4" << "";
    QTest::newRow("accessible toggle, off with a bad phone") << "toggle" << true << "+1001" << "12a";
    QTest::newRow("click, off with a bad phone") << "click" << true << "+1001" << "12a";
    QTest::newRow("space key, off with a bad phone") << "key" << true << "+1001" << "++1";
}

void TestNotificationDialog::connectShowsTheModemsState()
{
    // Whatever works the button, and whatever the other fields hold, the
    // wish goes to the station once, and the button then shows what the
    // modem really is; the dialog's own change of the button asks nothing.
    QFETCH(QString, how);
    QFETCH(bool, opens);
    QFETCH(QString, phone);
    QFETCH(QString, offPhone);
    m_settings.phone1 = phone;
    m_settings.phone2 = QStringLiteral("+2002");
    Notification d(m_settings);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto *button = child<QPushButton>(&d, "buttonConnect");
    int asked = 0;
    // As the station answers openCom: the ports open or not, and a
    // disconnection or a failure is told back.
    connect(&d, &Notification::openCom, &d, [&] {
        ++asked;
        m_settings.modemConnected = m_settings.connectRequested && opens;
        if (!m_settings.modemConnected)
            d.verf_flg_connect();
    });
    auto work = [&] {
        if (how == "click") {
            button->click();
        } else if (how == "key") {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a11y && a11y->actionInterface());
            // Its first action, the one a screen reader offers.
            QCOMPARE(a11y->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
            a11y->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
    };
    work();
    const bool usable = phone == "+1001";
    QCOMPARE(asked, 1);
    QCOMPARE(m_settings.modemConnected, opens);
    QCOMPARE(button->isChecked(), opens);
    QCOMPARE(m_settings.connectRequested, opens);
    QCOMPARE(m_settings.phone1, phone);
    const QString note = child<QLabel>(&d, "labelStatus")->text();
    if (!opens)
        QCOMPARE(note, QStringLiteral("The modem's ports did not open"));
    else if (!usable)
        QVERIFY2(note.startsWith("Phone number 1"), qPrintable(note));
    else
        QCOMPARE(note, QString());
    if (!usable || !opens)
        return;
    if (!offPhone.isEmpty())
        child<QLineEdit>(&d, "lineEditSettingsSMSnotifyPhoneNumber_2")->setText(offPhone);
    // And off again the same way.
    work();
    QCOMPARE(asked, 2);
    QVERIFY(!m_settings.modemConnected);
    QVERIFY(!button->isChecked());
    QVERIFY(!m_settings.connectRequested);
    QCOMPARE(m_settings.phone2, offPhone.isEmpty() ? QStringLiteral("+2002") : offPhone);
    const QString offNote = child<QLabel>(&d, "labelStatus")->text();
    if (offPhone.isEmpty())
        QCOMPARE(offNote, QString());
    else
        QVERIFY2(offNote.startsWith("Phone number 2"), qPrintable(offNote));
    // On again with the bad number: connected all the same.
    if (offPhone.isEmpty())
        return;
    work();
    QCOMPARE(asked, 3);
    QVERIFY(button->isChecked());
    QVERIFY(m_settings.modemConnected);
}

void TestNotificationDialog::modemListFromTheSearch()
{
    ScriptedModem modem;
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    const QString hw = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
    const QString container = QStringLiteral("/sys/devices/usb1/1-4");
    QextPortInfo at, voice, status;
    at.portName = modem.stationPort(ScriptedModem::At);
    at.hardwareId = hw.arg("00");
    voice.portName = modem.stationPort(ScriptedModem::Audio);
    voice.hardwareId = hw.arg("01");
    status.portName = modem.stationPort(ScriptedModem::Status);
    status.hardwareId = hw.arg("02");
    for (QextPortInfo *p : {&at, &voice, &status}) {
        p->containerId = container;
        QextSerialEnumerator::parseIds(*p);
    }
    QextSerialEnumerator::setSource([=] { return QList<QextPortInfo>{at, voice, status}; });
    Notification d(m_settings);
    QSignalSpy done(&d, &Notification::searchFinished);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    auto *list = child<QComboBox>(&d, "lineEdit_COM1");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentText(), QStringLiteral("ACME M1"));
    QCOMPARE(child<QLineEdit>(&d, "lineEdit_COM3")->text(), QStringLiteral("350000000000001"));
    QCOMPARE(child<QLineEdit>(&d, "lineEdit_COM2")->text(), QStringLiteral("\"+10005550100\""));
    // The preselected modem became the saved modem.
    QCOMPARE(m_saved.imei, QStringLiteral("350000000000001"));
    QCOMPARE(m_saved.atPortName, at.portName);
    QCOMPARE(m_saved.pcuiPortName, status.portName);
    QCOMPARE(m_saved.audioPortName, voice.portName);
}

void TestNotificationDialog::searchAfterTheDialogIsBuilt()
{
    // Ten modems whose ports do not open. Opening a port may take long (a lock
    // file written to disk): the dialog is built without listing or opening
    // any, and the search then opens them in order on a thread of its own.
    QList<QextPortInfo> ports;
    for (int i = 0; i < 10; ++i) {
        for (int k = 0; k < 3; ++k) {
            QextPortInfo p;
            p.portName = QStringLiteral("/nonexistent/modem%1-%2").arg(i).arg(k);
            p.hardwareId = QStringLiteral("USB\\VID_12D1&PID_1001&MI_0%1").arg(k);
            p.containerId = QStringLiteral("usb-%1").arg(i);
            QextSerialEnumerator::parseIds(p);
            ports.append(p);
        }
    }
    int listed = 0;
    QextSerialEnumerator::setSource([&listed, ports] {
        ++listed;
        return ports;
    });
    QStringList opened;
    QList<bool> offTheWindow;
    QThread *const window = QThread::currentThread();
    auto opener = [&](const QString &name, QObject *) -> QIODevice * {
        opened.append(name);
        offTheWindow.append(QThread::currentThread() != window);
        return nullptr;
    };
    Notification d(m_settings, nullptr, ModemSearch::Release(), opener);
    QCOMPARE(listed, 0);
    QVERIFY(opened.isEmpty());
    auto *list = child<QComboBox>(&d, "lineEdit_COM1");
    QCOMPARE(list->currentText(), QStringLiteral("Searching for modems..."));
    QSignalSpy done(&d, &Notification::searchFinished);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QCOMPARE(listed, 1);
    QCOMPARE(opened.size(), 10);
    QCOMPARE(opened.first(), QStringLiteral("/nonexistent/modem0-0"));
    QCOMPARE(offTheWindow, QList<bool>(10, true));
    QCOMPARE(list->count(), 10);
}

QTEST_MAIN(TestNotificationDialog)
#include "tst_notificationdialog.moc"
