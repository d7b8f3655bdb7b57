/*
 * Exercises the XEL-08 parameter dialogs as a user would, by typing key by key, ticking boxes,
 * picking combo entries and clicking named buttons, then reads the XelDesc record back. Each test
 * builds its own XelDesc and a GatewayDesc whose xelDesc points at it, and both are declared
 * before the dialog so they outlive it. makeDialog picks and shows the dialog, press clicks a
 * button found by object name, and fingerprint flattens every edited field so one comparison
 * proves that nothing was written. Nothing is shared between tests, so rows and slots run in any
 * order.
 */
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <memory>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "xel/dialog_paramethernet.h"
#include "xel/dialog_paramgprs.h"
#include "xel/dialog_paramsms.h"
#include "xel/dialog_paramsmtp.h"
#include "xel/dialog_paramsnmp.h"
#include "xel/dialog_telnet.h"

// The six parameter dialogs of a XEL-08, offscreen: what can be typed, what Save
// writes into the record, and that every way of leaving without Save writes nothing.
class tst_XelParamDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot feeds its rows through QFETCH to the slot of the same name, which runs once
    // per row.
    void typing_data();
    void typing();
    void dismissWritesNothing_data();
    void dismissWritesNothing();
    void ethernetAndGprsSave();
    void snmpTrimsAddresses();
    void smtpAddressCheck_data();
    void smtpAddressCheck();
    void smtpRefusedSaveWritesNothing();
    void passwordsMasked();
    void smsNumbersAndFlags();
    void serialPortIndexes();
};

namespace {

// Turns a UTF-8 literal into a QString, to keep the table rows short.
QString S(const char *text) { return QString::fromUtf8(text); }

// Every field the dialogs edit, as one comparable text (passwords included).
QString fingerprint(const XelDesc &d)
{
    // The order matters: the nine SMS flags and then the five serial indexes come last, and tests
    // read them with right(27) and right(9). Phone numbers go in as hex so that embedded NUL bytes
    // and exact lengths count.
    QStringList f{d.monitorServer, QString::number(d.monitorPort), d.snmp_traps1, d.snmp_traps2,
                  d.snmp_traps3, d.snmp_traps4, d.smtpHost, d.smtpServ, QString::number(d.smtpPort),
                  d.devEmail, d.smtpLogin, d.smtpPass, d.smtpEmail0, d.smtpEmail1,
                  QString::number(d.flModeGPRS), d.gprsAPN, d.gprsUser, d.gprsPass, d.gprsServ,
                  QString::number(d.gprsPort), QString::fromLatin1(d.telNumSMS1.toHex()),
                  QString::fromLatin1(d.telNumSMS2.toHex())};
    // QString::number takes each bool as an int, so a flag reads "0" or "1".
    for (bool b : {d.UseS0SMS, d.UseS1SMS, d.UseS2SMS, d.UseS3SMS, d.UseHSMS, d.UseTSMS, d.UseBSMS,
                   d.UseAC0SMS, d.UseAC1SMS})
        f << QString::number(b);
    for (int v : {d.nrBaud, d.nrData, d.nrParity, d.nrStop, d.nrFlow})
        f << QString::number(v);
    return f.join(QLatin1Char('|'));
}

// Fills many fields with values that differ from a default record, so a write made while
// dismissing a dialog shows up in the fingerprint.
XelDesc sampleRecord()
{
    XelDesc d;
    d.monitorServer = QStringLiteral("10.1.2.3");
    d.monitorPort = 7000;
    d.snmp_traps1 = QStringLiteral("10.0.0.1");
    d.smtpHost = QStringLiteral("xel");
    d.smtpServ = QStringLiteral("mail.example.org");
    d.smtpPort = 465;
    d.devEmail = QStringLiteral("dev@site.com");
    d.smtpLogin = QStringLiteral("login");
    d.smtpPass = QStringLiteral("s3cret");
    d.gprsAPN = QStringLiteral("internet");
    d.gprsPass = QStringLiteral("gprs-pass");
    d.gprsPort = 5000;
    d.telNumSMS1 = "+380441234567";
    d.UseHSMS = true;
    d.nrBaud = 2;
    d.nrParity = 1;
    return d;
}

// The Ethernet dialog takes the whole GatewayDesc. The others take only its XelDesc, and any kind
// not listed falls through to the Telnet dialog. The caller owns the dialog, and node must stay
// alive while it does.
std::unique_ptr<QDialog> makeDialog(const QString &kind, GatewayDesc *node)
{
    XelDesc *r = node->xelDesc;
    std::unique_ptr<QDialog> d;
    if (kind == QLatin1String("ethernet"))
        d.reset(new Dialog_ParamEthernet(node));
    else if (kind == QLatin1String("snmp"))
        d.reset(new Dialog_ParamSNMP(r));
    else if (kind == QLatin1String("smtp"))
        d.reset(new Dialog_ParamSMTP(r));
    else if (kind == QLatin1String("gprs"))
        d.reset(new Dialog_ParamGPRS(r));
    else if (kind == QLatin1String("sms"))
        d.reset(new Dialog_ParamSMS(r));
    else
        d.reset(new Dialog_Telnet(r));
    // Shown so that isVisible can tell whether Save or a dismissal closed it.
    d->show();
    return d;
}

// The button is looked up by object name. A press followed by a release makes a full click, which
// is what emits clicked.
void press(QDialog *dialog, const char *button)
{
    auto *b = dialog->findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mousePress(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
}

} // namespace

// Each row gives the text typed into one edit and the text the edit ends up showing once its
// validator or length limit has dropped the keys it refused.
void tst_XelParamDialogs::typing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString eIp = QStringLiteral("lineEditSettingsRegMonEthServerIP");
    const QString ePort = QStringLiteral("lineEditSettingsRegMonEthServerPort");
    QTest::newRow("ip: part above 255") << S("ethernet") << eIp << S("192.168.1.256") << S("192.168.1.25");
    QTest::newRow("ip: fourth digit") << S("ethernet") << eIp << S("1234.5.6.7") << S("123.5.6.7");
    QTest::newRow("ip: letters") << S("ethernet") << eIp << S("host.example") << S("");
    QTest::newRow("ip: fifth part") << S("snmp") << S("lineEditParamSNMP_IP1") << S("1.2.3.4.5") << S("1.2.3.45");
    QTest::newRow("ip: all ones") << S("snmp") << S("lineEditParamSNMP_IP4") << S("255.255.255.255") << S("255.255.255.255");
    // The last "0" would make 70000, so four digits remain. In "8a0-8" only the letter and the
    // hyphen are dropped.
    QTest::newRow("port: above 65535") << S("ethernet") << ePort << S("70000") << S("7000");
    QTest::newRow("port: sixth digit") << S("ethernet") << ePort << S("655351") << S("65535");
    QTest::newRow("port: letters") << S("gprs") << S("lineEditParamGPRSPort") << S("8a0-8") << S("808");
    // The SMTP port takes four digits at most, unlike the five of the Ethernet port.
    QTest::newRow("smtp port: above") << S("smtp") << S("lineEditSettingsSMTPPort") << S("99999") << S("9999");
    // Spaces, brackets, hyphens and letters are dropped one by one, leaving "+38044123".
    QTest::newRow("phone: digits and plus only") << S("sms") << S("lineEditSettingsSMSnotifyPhoneNumber_1")
                                                 << S("+38 (044) 12-3a") << S("+38044123");
    QTest::newRow("phone: 13 at most") << S("sms") << S("lineEditSettingsSMSnotifyPhoneNumber_2")
                                       << S("12345678901234567") << S("1234567890123");
    QTest::newRow("phone: plus anywhere") << S("sms") << S("lineEditSettingsSMSnotifyPhoneNumber_1") << S("12+34") << S("12+34");
    QTest::newRow("gprs user: 16 at most") << S("gprs") << S("lineEditParamSettingsGPRSUserName")
                                           << S("abcdefghijklmnopqrs") << S("abcdefghijklmnop");
    QTest::newRow("smtp name: 32 at most") << S("smtp") << S("lineEditSettingsSMTPName")
                                           << QString(40, QLatin1Char('n')) << QString(32, QLatin1Char('n'));
    // The server edit stops at 81 characters.
    QTest::newRow("smtp server: device limit") << S("smtp") << S("lineEditSettingsSMTPServer")
                                               << QString(90, QLatin1Char('s')) << QString(81, QLatin1Char('s'));
}

// The edit is cleared first because the dialog may fill it from the record. keyClicks sends one
// key event per character, so the validator judges each keystroke.
void tst_XelParamDialogs::typing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    XelDesc record;
    GatewayDesc node;
    node.xelDesc = &record;
    auto d = makeDialog(dialog, &node);
    auto *e = d->findChild<QLineEdit *>(edit);
    QVERIFY(e);
    e->clear();
    QTest::keyClicks(e, typed);
    QCOMPARE(e->text(), shown);
}

// Six dialogs times three ways out gives 18 rows. The button names are used exactly as the dialogs
// define them.
void tst_XelParamDialogs::dismissWritesNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<int>("how"); // 0 Cancel, 1 Escape, 2 close
    const char *dialogs[][2] = {{"ethernet", "pushButtonEthernetCansel"},
                                {"snmp", "pushButtonParamSNMPCancel"},
                                {"smtp", "pushButtonParamSMTPCancel"},
                                {"gprs", "pushButtonParamGPRSCancel"},
                                {"sms", "pushButtonSMSCancel"},
                                {"telnet", "pushButtonTelnetCancel"}};
    for (const auto &d : dialogs) {
        QTest::addRow("%s Cancel", d[0]) << S(d[0]) << S(d[1]) << 0;
        QTest::addRow("%s Escape", d[0]) << S(d[0]) << S(d[1]) << 1;
        QTest::addRow("%s close", d[0]) << S(d[0]) << S(d[1]) << 2;
    }
}

// The dialog starts from sampleRecord. Every edit, check box and combo box is then changed before
// leaving, so a dialog that wrote on dismissal would alter the fingerprint.
void tst_XelParamDialogs::dismissWritesNothing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, cancel);
    QFETCH(int, how);
    XelDesc record = sampleRecord();
    const QString before = fingerprint(record);
    GatewayDesc node;
    node.xelDesc = &record;
    auto d = makeDialog(dialog, &node);
    // Change everything that can be changed.
    for (QLineEdit *e : d->findChildren<QLineEdit *>()) {
        // The edit is cleared before "1" is typed, so the text differs from the sampled value
        // whatever the validator allows.
        e->clear();
        QTest::keyClicks(e, QStringLiteral("1"));
    }
    for (QCheckBox *c : d->findChildren<QCheckBox *>())
        c->toggle();
    // Each combo box is moved to its last entry.
    for (QComboBox *c : d->findChildren<QComboBox *>())
        c->setCurrentIndex(c->count() - 1);
    if (how == 0)
        press(d.get(), cancel.toLatin1().constData());
    else if (how == 1)
        QTest::keyClick(d.get(), Qt::Key_Escape);
    else
        d->close();
    // Escape and close are handled through events, so the check waits until the dialog has
    // actually hidden.
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(fingerprint(record), before);
}

// Three dialogs are opened in turn on one record. Each block destroys its dialog before the next
// one opens, so every block starts from the record as the previous Save left it.
void tst_XelParamDialogs::ethernetAndGprsSave()
{
    XelDesc record;
    // A host name could not be typed into this edit (see the "ip: letters" row), yet a stored one
    // is shown and saved back unchanged.
    record.monitorServer = QStringLiteral("monitor.local"); // set by the device: kept as is
    // 65535 checks that the top of the quint16 range survives the round trip.
    record.monitorPort = 65535;
    record.gprsPort = 32768;
    GatewayDesc node;
    node.xelDesc = &record;
    {
        auto d = makeDialog(QStringLiteral("ethernet"), &node);
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsRegMonEthServerIP"))->text(),
                 QStringLiteral("monitor.local"));
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsRegMonEthServerPort"))->text(),
                 QStringLiteral("65535"));
        press(d.get(), "pushButtonEthernetSave");
        QVERIFY(!d->isVisible());
        QCOMPARE(record.monitorServer, QStringLiteral("monitor.local"));
        QCOMPARE(record.monitorPort, quint16(65535));
    }
    {
        auto d = makeDialog(QStringLiteral("ethernet"), &node);
        // An empty port edit saves as 0.
        d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsRegMonEthServerPort"))->clear();
        press(d.get(), "pushButtonEthernetSave");
        QCOMPARE(record.monitorPort, quint16(0));
    }
    {
        auto d = makeDialog(QStringLiteral("gprs"), &node);
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("lineEditParamGPRSPort"))->text(),
                 QStringLiteral("32768"));
        // This check box is the one Save stores in flModeGPRS.
        d->findChild<QCheckBox *>(QStringLiteral("checkBoxParamSettingsGPRSLevelMeasure"))->setChecked(true);
        // This record leaves gprsPass unset, so the edit starts empty and "pw" is the whole
        // password.
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("lineEditParamSettingsGPRSUserPassword")),
                         QStringLiteral("pw"));
        press(d.get(), "pushButtonParamGPRSSave");
        QCOMPARE(record.flModeGPRS, true);
        QCOMPARE(record.gprsPass, QStringLiteral("pw"));
        QCOMPARE(record.gprsPort, quint16(32768));
    }
}

// A stored address with surrounding spaces is shown trimmed, is saved trimmed, and a cleared edit
// saves an empty string.
void tst_XelParamDialogs::snmpTrimsAddresses()
{
    XelDesc record;
    record.snmp_traps1 = QStringLiteral("  10.0.0.1 ");
    record.snmp_traps2 = QStringLiteral("10.0.0.2");
    GatewayDesc node;
    node.xelDesc = &record;
    auto d = makeDialog(QStringLiteral("snmp"), &node);
    QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("lineEditParamSNMP_IP1"))->text(),
             QStringLiteral("10.0.0.1"));
    d->findChild<QLineEdit *>(QStringLiteral("lineEditParamSNMP_IP2"))->clear();
    press(d.get(), "pushButtonParamSNMPSave");
    QCOMPARE(record.snmp_traps1, QStringLiteral("10.0.0.1"));
    QCOMPARE(record.snmp_traps2, QString());
}

// The rows pin down the address rule: a domain with one label and no hyphen, then an ending where
// three or four characters pass and one or five fail. Empty addresses pass. The device address is
// checked first, then #1, then #2, and only the first failure is reported.
void tst_XelParamDialogs::smtpAddressCheck_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("all empty") << S("") << S("") << S("") << S("");
    QTest::newRow("good") << S("a.b-c_d9@host.com") << S("x@y.123") << S("q@w.info") << S("");
    QTest::newRow("two domain labels") << S("a@b.c.com") << S("") << S("") << S("Bad  Device email address");
    QTest::newRow("hyphen in domain") << S("") << S("a@my-host.com") << S("") << S("Bad  email address#1 for notifications");
    QTest::newRow("one-letter ending") << S("") << S("") << S("a@host.c") << S("Bad  email address#2 for notifications");
    QTest::newRow("five-letter ending") << S("") << S("") << S("a@host.abcde") << S("Bad  email address#2 for notifications");
    QTest::newRow("first failing reported") << S("bad") << S("bad") << S("") << S("Bad  Device email address");
}

// The login edit is changed only to reveal whether Save wrote anything. The box is looked up after
// press returns, so Save shows it without a blocking exec, as a child named badAddressBox. A
// refused Save leaves the dialog open and the login unwritten.
void tst_XelParamDialogs::smtpAddressCheck()
{
    QFETCH(QString, device);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    // Addresses stored earlier reach the edits unchecked; Save checks them.
    XelDesc record;
    record.devEmail = device;
    record.smtpEmail0 = first;
    record.smtpEmail1 = second;
    GatewayDesc node;
    node.xelDesc = &record;
    auto d = makeDialog(QStringLiteral("smtp"), &node);
    d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMTPLogin"))->setText(QStringLiteral("new"));
    press(d.get(), "pushButtonParamSMTPSave");
    auto *box = d->findChild<QMessageBox *>(QStringLiteral("badAddressBox"));
    if (message.isEmpty()) {
        QVERIFY(!box);
        QVERIFY(!d->isVisible());
        QCOMPARE(record.smtpLogin, QStringLiteral("new"));
    } else {
        QVERIFY(box);
        QCOMPARE(box->text(), message);
        QVERIFY(d->isVisible());
        QCOMPARE(record.smtpLogin, QString());
        box->close();
    }
}

// The server is changed too, and the unchanged fingerprint shows that a refused Save writes no
// field at all, not just the addresses.
void tst_XelParamDialogs::smtpRefusedSaveWritesNothing()
{
    XelDesc record = sampleRecord();
    record.devEmail = QStringLiteral("broken@");
    const QString before = fingerprint(record);
    GatewayDesc node;
    node.xelDesc = &record;
    auto d = makeDialog(QStringLiteral("smtp"), &node);
    d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMTPServer"))->setText(QStringLiteral("other"));
    press(d.get(), "pushButtonParamSMTPSave");
    QCOMPARE(fingerprint(record), before);
    // Corrected, the next Save writes.
    d->findChildren<QMessageBox *>().value(0)->close();
    auto *dev = d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMTPEmailDevice"));
    dev->clear();
    QTest::keyClicks(dev, QStringLiteral("ok@site.net"));
    press(d.get(), "pushButtonParamSMTPSave");
    QCOMPARE(record.devEmail, QStringLiteral("ok@site.net"));
    QCOMPARE(record.smtpServ, QStringLiteral("other"));
    QCOMPARE(record.smtpPass, QStringLiteral("s3cret"));
}

// Both sample passwords are non-empty, so the displayText check means something: the masked
// display must not contain the real text. Both edits allow 16 characters.
void tst_XelParamDialogs::passwordsMasked()
{
    XelDesc record = sampleRecord();
    GatewayDesc node;
    node.xelDesc = &record;
    const struct {
        const char *dialog;
        const char *edit;
    } cases[] = {{"smtp", "lineEditSettingsSMTPPassword"}, {"gprs", "lineEditParamSettingsGPRSUserPassword"}};
    for (const auto &c : cases) {
        auto d = makeDialog(QLatin1String(c.dialog), &node);
        auto *e = d->findChild<QLineEdit *>(QLatin1String(c.edit));
        QVERIFY(e);
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        QCOMPARE(e->maxLength(), 16);
        QVERIFY(!e->displayText().contains(e->text()));
    }
}

// telNumSMS1 holds 8 bytes with a NUL after "+3805". The edit shows the part before the NUL, and
// Save stores those five bytes only, dropping the NUL and what follows.
void tst_XelParamDialogs::smsNumbersAndFlags()
{
    XelDesc record;
    record.telNumSMS1 = QByteArray("+3805\0" "99", 8);
    record.UseS0SMS = record.UseTSMS = true;
    GatewayDesc node;
    node.xelDesc = &record;
    auto d = makeDialog(QStringLiteral("sms"), &node);
    QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMSnotifyPhoneNumber_1"))->text(),
             QStringLiteral("+3805"));
    // Only the Ac220b box ends up ticked; every other box is cleared.
    for (QCheckBox *c : d->findChildren<QCheckBox *>())
        c->setChecked(c->objectName() == QLatin1String("checkBoxSettingsSMSAc220b"));
    QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMSnotifyPhoneNumber_2")),
                     QStringLiteral("12+34"));
    press(d.get(), "pushButtonSMSSave");
    QCOMPARE(record.telNumSMS1, QByteArray("+3805"));
    QCOMPARE(record.telNumSMS2, QByteArray("12+34"));
    // The last 27 characters cover 14 single-digit values and 13 separators: the nine flags, where
    // only the ninth, UseAC1SMS, is 1, then the five serial indexes, which read 0.
    QCOMPARE(fingerprint(record).right(27), QStringLiteral("0|0|0|0|0|0|0|0|1|0|0|0|0|0"));
}

// A fresh record shows 9600, 7 bit, Even, 1 bit and Xon/Xoff. Save stores the chosen combo indexes
// as they are, and "5|1|2|0|2" is five digits with four separators.
void tst_XelParamDialogs::serialPortIndexes()
{
    XelDesc record;
    GatewayDesc node;
    node.xelDesc = &record;
    const char *boxes[] = {"comboBoxSettingsTelnetComSpeed", "comboBoxSettingsTelnetDataBits",
                           "comboBoxSettingsTelnetParity", "comboBoxSettingsTelnetStopBits",
                           "comboBoxSettingsTelnetFlow"};
    {
        auto d = makeDialog(QStringLiteral("telnet"), &node);
        QStringList shown;
        for (const char *b : boxes)
            shown << d->findChild<QComboBox *>(QLatin1String(b))->currentText();
        QCOMPARE(shown, (QStringList{S("9600"), S("7 bit"), S("Even"), S("1 bit"), S("Xon/Xoff")}));
        const int choose[] = {5, 1, 2, 0, 2}; // 115200, 8 bit, None, 1 bit, None
        for (int i = 0; i < 5; ++i)
            d->findChild<QComboBox *>(QLatin1String(boxes[i]))->setCurrentIndex(choose[i]);
        press(d.get(), "pushButtonTelnetSave");
        QCOMPARE(fingerprint(record).right(9), QStringLiteral("5|1|2|0|2"));
    }
    {
        // Out of range from an older store: no choice shown, and Save keeps the
        // stored value instead of writing 255.
        record.nrBaud = 6;
        // Together with the nrBaud line above, these are set on the record the first block saved,
        // so the other three indexes keep that block's values.
        record.nrData = 2;
        auto d = makeDialog(QStringLiteral("telnet"), &node);
        QCOMPARE(d->findChild<QComboBox *>(QLatin1String(boxes[0]))->currentIndex(), -1);
        QCOMPARE(d->findChild<QComboBox *>(QLatin1String(boxes[1]))->currentIndex(), -1);
        press(d.get(), "pushButtonTelnetSave");
        QCOMPARE(int(record.nrBaud), 6);
        QCOMPARE(int(record.nrData), 2);
    }
}

// QTEST_MAIN creates a QApplication, which the widget dialogs need.
QTEST_MAIN(tst_XelParamDialogs)
#include "tst_xelparamdialogs.moc"
