#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>
#include <QtTest>

#include "snmp/snmpclient.h"
#include "tree/gatewaydesc.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

// The form's settings upload against a UDP socket in the device's place: a full
// upload is 76 SETs; one the device could not store sends nothing at all.
class tst_XelFormUpload : public QObject
{
    Q_OBJECT
private slots:
    void upload_data();
    void upload();
    void parameterDialogsOpenOnTheRecord_data();
    void parameterDialogsOpenOnTheRecord();
    void commandsOverSnmp();
};

void tst_XelFormUpload::upload_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("sets");
    QTest::addColumn<QString>("logged");
    QTest::newRow("settings that fit") << 0 << 76 << QString();
    QTest::newRow("password over the device's 16") << 1 << 0 << QStringLiteral("SMTP password");
    QTest::newRow("serial setting out of range") << 2 << 0 << QStringLiteral("serial baud rate");
}

void tst_XelFormUpload::upload()
{
    QFETCH(int, fault);
    QFETCH(int, sets);
    QFETCH(QString, logged);
    QUdpSocket agent;
    QVERIFY(agent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(agent.localPort());

    XelDesc record;
    record.smtpPass = fault == 1 ? QStringLiteral("0123456789abcdefX") : QStringLiteral("pw");
    record.nrBaud = fault == 2 ? 6 : 1;
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.stopComm = true;
    node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    node.name = QString::fromUtf8("Склад");
    node.xelDesc = &record;
    XelForm form(&node);
    form.xelDesc = &record;
    form.setSnmpClient(&client);
    form.busy = true;
    form.sendToXelParam();
    QCOMPARE(form.busy, false);

    int received = 0;
    QByteArray nameBytes = QByteArray::fromHex("d1eaebe0e4");
    bool nameSeen = false;
    QTest::qWait(100);
    while (agent.hasPendingDatagrams()) {
        const QByteArray d = agent.receiveDatagram().data();
        nameSeen = nameSeen || d.contains(nameBytes);
        ++received;
    }
    QCOMPARE(received, sets);
    QCOMPARE(nameSeen, sets > 0);
    const QString log = form.logLines().join(QLatin1Char('\n'));
    if (logged.isEmpty()) {
        QVERIFY(!log.contains(QLatin1String("not written")));
    } else {
        QVERIFY2(log.contains(logged), qPrintable(log));
        QVERIFY(!log.contains(record.smtpPass));
    }
}

void tst_XelFormUpload::parameterDialogsOpenOnTheRecord_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("edit"); // a field filled from the record
    QTest::newRow("Ethernet") << QStringLiteral("toolButtonSettingsProtocolsMonitorEthernet")
                              << QStringLiteral("Dialog_ParamEthernet") << QStringLiteral("lineEditSettingsRegMonEthServerIP");
    QTest::newRow("SNMP") << QStringLiteral("toolButtonSettingsProtocolsSNMP") << QStringLiteral("Dialog_ParamSNMP")
                          << QStringLiteral("lineEditParamSNMP_IP1");
    QTest::newRow("SMTP") << QStringLiteral("toolButtonSettingsProtocolsSMTP") << QStringLiteral("Dialog_ParamSMTP")
                          << QStringLiteral("lineEditSettingsSMTPServer");
    QTest::newRow("GPRS") << QStringLiteral("toolButtonSettingsProtocolsMonitorGPRS") << QStringLiteral("Dialog_ParamGPRS")
                          << QStringLiteral("lineEditParamGPRSAddress");
    QTest::newRow("SMS") << QStringLiteral("toolButtonSettingsProtocolsSMS") << QStringLiteral("Dialog_ParamSMS")
                         << QStringLiteral("lineEditSettingsSMSnotifyPhoneNumber_1");
    QTest::newRow("serial port") << QStringLiteral("toolButtonSettingsProtocolsTelnetCOM") << QStringLiteral("Dialog_Telnet")
                                 << QString();
}

void tst_XelFormUpload::parameterDialogsOpenOnTheRecord()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, edit);
    XelDesc record;
    record.monitorServer = record.snmp_traps1 = record.smtpServ = record.gprsServ = QStringLiteral("10.9.8.7");
    record.telNumSMS1 = "10987";
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.xelDesc = &record;
    XelForm form(&node);
    QVERIFY(QMetaObject::invokeMethod(&form, (QStringLiteral("on_") + button + QStringLiteral("_clicked")).toLatin1().constData()));
    QDialog *d = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == dialog && w->isVisible())
            d = qobject_cast<QDialog *>(w);
    QVERIFY(d);
    QVERIFY(!d->parent());
    QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!(d->windowFlags() & Qt::WindowContextHelpButtonHint));
    if (!edit.isEmpty())
        QVERIFY(d->findChild<QLineEdit *>(edit)->text().startsWith(QLatin1String("10")));
    QPointer<QDialog> gone(d);
    d->close();
    QTRY_VERIFY(gone.isNull());
}

void tst_XelFormUpload::commandsOverSnmp()
{
    QUdpSocket agent;
    QVERIFY(agent.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(agent.localPort());
    XelDesc record;
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.stopComm = true;
    node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    node.xelDesc = &record;
    XelForm form(&node);
    form.setSnmpClient(&client);
    const auto received = [&agent] {
        QStringList out;
        QTest::qWait(50);
        while (agent.hasPendingDatagrams())
            out << QString::fromLatin1(agent.receiveDatagram().data().toHex());
        return out;
    };
    received();

    // Loop power off for 15 s: the time, then command 4; each SET's value is the
    // last thing in its message.
    form.setSpin(QStringLiteral("spinBoxTim"), 15);
    QVERIFY(QMetaObject::invokeMethod(&form, "ButtonDisPowerClicked"));
    QStringList got = received();
    QCOMPARE(got.size(), 2);
    QVERIFY2(got[0].endsWith(QLatin1String("02010f")), qPrintable(got[0]));
    QVERIFY(got[0].contains(QLatin1String("2b0601040181fd59050a3800"))); // E.5.10.56.0
    QVERIFY2(got[1].endsWith(QLatin1String("020104")), qPrintable(got[1]));

    // The clock: one text, ending with a blank after the date.
    form.syncTime();
    got = received();
    QVERIFY(!got.isEmpty());
    QVERIFY2(got[0].endsWith(QLatin1String("20")), qPrintable(got[0]));
}

QTEST_MAIN(tst_XelFormUpload)
#include "tst_xelformupload.moc"
