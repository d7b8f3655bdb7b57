#include <QNetworkDatagram>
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

QTEST_MAIN(tst_XelFormUpload)
#include "tst_xelformupload.moc"
