#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>
#include <QtTest>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "snmp/snmpclient.h"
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
    void addressChangeWaitsForTheApply();
};

namespace {

// A device in a UDP socket's place: every GetRequest is answered with the text
// `answer`, every datagram is kept with the time it was read.
class TextAgent : public QObject
{
public:
    explicit TextAgent(const QByteArray &answer) : m_answer(answer)
    {
        m_clock.start();
        connect(&socket, &QUdpSocket::readyRead, this, [this] { read(); });
    }
    QUdpSocket socket;
    QList<QPair<qint64, QByteArray>> received;
    static int pduTag(const QByteArray &m)
    {
        const int at = 5 + 2 + (m.size() > 6 ? uchar(m.at(6)) : 0);
        return m.size() > at ? uchar(m.at(at)) : -1;
    }

private:
    void read()
    {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            received << qMakePair(m_clock.elapsed(), d.data());
            const QByteArray reply = answer(d.data());
            if (!reply.isEmpty())
                socket.writeDatagram(reply, d.senderAddress(), quint16(d.senderPort()));
        }
    }
    static QByteArray tlv(char tag, const QByteArray &content)
    {
        return QByteArray(1, tag) + QByteArray(1, char(content.size())) + content;
    }
    // Short-form lengths throughout, as the station's requests have them.
    QByteArray answer(const QByteArray &m) const
    {
        if (m.size() < 8 || m.at(0) != 0x30 || pduTag(m) != 0xA0) // GetRequest only
            return {};
        int p = 2 + 3; // the message's header and the version
        const QByteArray community = m.mid(p + 2, uchar(m.at(p + 1)));
        p += 2 + community.size();
        p += 2;
        const QByteArray id = m.mid(p + 2, uchar(m.at(p + 1)));
        p += 2 + id.size() + 6 + 4; // id, error status and index, the two sequence headers
        const QByteArray oid = m.mid(p + 2, uchar(m.at(p + 1)));
        const QByteArray binding = tlv(0x30, tlv(0x06, oid) + tlv(0x04, m_answer));
        const QByteArray pdu = tlv(0x02, id) + tlv(0x02, QByteArray(1, 0)) + tlv(0x02, QByteArray(1, 0))
                               + tlv(0x30, binding);
        return tlv(0x30, tlv(0x02, QByteArray(1, 1)) + tlv(0x04, community) + tlv(char(0xA2), pdu));
    }
    QByteArray m_answer;
    QElapsedTimer m_clock;
};

} // namespace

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
    form.setRecord(&record);
    form.setSnmpClient(&client);
    form.setBusy(true);
    form.sendToXelParam();
    QCOMPARE(form.busy(), false);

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

// A save that moves the device: the upload ends with its apply command, and the
// address change follows only after a pause, so that the device has taken the
// settings before it moves. The node then takes the new address.
void tst_XelFormUpload::addressChangeWaitsForTheApply()
{
    TextAgent agent("XEL001");
    QVERIFY(agent.socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SnmpClient client;
    QCOMPARE(client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)), SnmpClient::Bound);
    client.setAgentPort(agent.socket.localPort());
    XelDesc record;
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.stopComm = true;
    node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    node.xelDesc = &record;
    XelForm form(&node);
    form.setRecord(&record);
    form.setSnmpClient(&client);
    form.answerTimeoutUnitMs = 100;
    form.configSession().setAddressChangePauseMs(400);
    form.checkAddress();
    // What the station's store does with a save's new address.
    connect(&form, &XelForm::signSaveXEL, &form, [&] {
        if (!record.newIpAddress.isNull() && record.newIpAddress != node.ipaddr) {
            form.writeNewIpAddress();
            node.ipaddr = record.newIpAddress;
        }
    });
    form.setLine(QStringLiteral("lineEditSettingsNetIP"), QStringLiteral("127.0.0.2"));
    QVERIFY(QMetaObject::invokeMethod(&form, "on_pushButton_3_clicked"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.busy(), 10000);
    QCOMPARE(node.ipaddr, QHostAddress(QStringLiteral("127.0.0.2")));

    const QByteArray apply = QByteArray::fromHex("2b0601040181fd5905020100020101");   // E.5.2.1.0 = 1
    const QByteArray address = QByteArray::fromHex("2b0601040181fd59050a0400");      // E.5.10.4.0
    qint64 applied = -1, moved = -1;
    int sets = 0;
    for (const auto &r : std::as_const(agent.received)) {
        if (TextAgent::pduTag(r.second) != 0xA3) // SetRequest
            continue;
        if (r.second.contains(address)) {
            moved = r.first;
            break;
        }
        ++sets;
        if (r.second.contains(apply))
            applied = r.first;
    }
    QCOMPARE(sets, 76);
    QVERIFY(applied >= 0 && moved >= 0);
    // Read as they arrive, in the pauses between SETs: at most a few tens of
    // milliseconds late each.
    QVERIFY2(moved - applied >= 300, qPrintable(QString::number(moved - applied)));
}

QTEST_MAIN(tst_XelFormUpload)
#include "tst_xelformupload.moc"
