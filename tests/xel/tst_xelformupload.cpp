#include <memory>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QUdpSocket>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "snmp/snmpclient.h"
#include "store/storerows.h"
#include "store/storeschema.h"
#include "store/xelrowbinding.h"
#include "xel/xelform.h"
#include "xel/xelrequests.h"
#include "xel/xelsettings.h"

// The form's settings upload against a UDP socket in the device's place: a full
// upload is 76 SETs; one the device could not store sends nothing at all. The
// settings' ways between the store's row, the form and the device are held to
// recorded lists (golden/): the row put into a form and read back, and the
// requests of an upload, a save, a save with CTS probes and a download, object
// by object, in their order.
class tst_XelFormUpload : public QObject
{
    Q_OBJECT
private slots:
    void rowThroughTheForm_data();
    void rowThroughTheForm();
    void storeAndDeviceAgree_data();
    void storeAndDeviceAgree();
    void requestsOfTheSettings_data();
    void requestsOfTheSettings();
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

// BER as the station's messages have it: a tag, a length (short or long form)
// and the content.
struct Tlv
{
    int tag = -1;
    QByteArray content;
    int end = 0;
};

Tlv readTlv(const QByteArray &m, int at)
{
    Tlv t;
    if (at + 2 > m.size())
        return t;
    t.tag = uchar(m.at(at));
    int length = uchar(m.at(at + 1));
    int p = at + 2;
    if (length & 0x80) {
        const int bytes = length & 0x7f;
        length = 0;
        for (int i = 0; i < bytes && p < m.size(); ++i)
            length = length << 8 | uchar(m.at(p++));
    }
    t.content = m.mid(p, length);
    t.end = p + length;
    return t;
}

QByteArray berTlv(int tag, const QByteArray &content)
{
    QByteArray length;
    if (content.size() < 0x80) {
        length = QByteArray(1, char(content.size()));
    } else {
        length = QByteArray(1, char(0x82));
        length += char(content.size() >> 8);
        length += char(content.size() & 0xff);
    }
    return QByteArray(1, char(tag)) + length + content;
}

QString oidText(const QByteArray &oid)
{
    if (oid.isEmpty())
        return QString();
    QString out = QStringLiteral(".%1.%2").arg(uchar(oid.at(0)) / 40).arg(uchar(oid.at(0)) % 40);
    quint32 sub = 0;
    for (int i = 1; i < oid.size(); ++i) {
        sub = sub << 7 | (uchar(oid.at(i)) & 0x7f);
        if (!(uchar(oid.at(i)) & 0x80)) {
            out += QLatin1Char('.') + QString::number(sub);
            sub = 0;
        }
    }
    return out;
}

QString valueText(const Tlv &v)
{
    if (v.tag == 0x02) {
        qint64 n = v.content.isEmpty() ? 0 : qint8(v.content.at(0));
        for (int i = 1; i < v.content.size(); ++i)
            n = n << 8 | uchar(v.content.at(i));
        return QStringLiteral("integer ") + QString::number(n);
    }
    return QStringLiteral("tag%1 ").arg(v.tag, 2, 16, QLatin1Char('0')) + QString::fromLatin1(v.content.toHex());
}

// A XEL-08 in a UDP socket's place that keeps what it is set: a GetRequest is
// answered with the value last set to its object, else with the model text for
// the model and the number 0 for any other object. Every request is kept as a
// line: "get <oid>" or "set <oid> <value>". A SET is answered as taken. Only the
// requests of the forms' own clients count (`peers`, by their ports): the
// tests beside this one send their own traffic on loopback, and a datagram
// meant for a port that this agent took over meanwhile is no request of the
// form's.
class KeepingAgent : public QObject
{
public:
    KeepingAgent() { connect(&socket, &QUdpSocket::readyRead, this, [this] { read(); }); }
    QUdpSocket socket;
    QSet<quint16> peers;
    QStringList requests;
    QHash<QByteArray, QByteArray> values; // by OID bytes: the value's TLV

private:
    void read()
    {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            if (!peers.contains(quint16(d.senderPort()))) {
                qInfo() << "KeepingAgent: a datagram from port" << d.senderPort() << "is not the form's";
                continue;
            }
            const QByteArray reply = take(d.data());
            if (!reply.isEmpty())
                socket.writeDatagram(reply, d.senderAddress(), quint16(d.senderPort()));
        }
    }
    QByteArray take(const QByteArray &m)
    {
        const Tlv message = readTlv(m, 0);
        const Tlv version = readTlv(message.content, 0);
        const Tlv community = readTlv(message.content, version.end);
        const Tlv pdu = readTlv(message.content, community.end);
        const Tlv id = readTlv(pdu.content, 0);
        const Tlv status = readTlv(pdu.content, id.end);
        const Tlv index = readTlv(pdu.content, status.end);
        const Tlv list = readTlv(pdu.content, index.end);
        QByteArray bindings;
        for (int at = 0; at < list.content.size();) {
            const Tlv binding = readTlv(list.content, at);
            if (binding.tag < 0)
                break;
            at = binding.end;
            const Tlv oid = readTlv(binding.content, 0);
            const Tlv value = readTlv(binding.content, oid.end);
            if (pdu.tag == 0xA3) {
                requests << QStringLiteral("set ") + oidText(oid.content) + QLatin1Char(' ') + valueText(value);
                values.insert(oid.content, binding.content.mid(oid.end));
                bindings += berTlv(0x30, binding.content); // taken: the binding echoed
                continue;
            }
            requests << QStringLiteral("get ") + oidText(oid.content);
            QByteArray answer = values.value(oid.content);
            if (answer.isEmpty())
                answer = oidText(oid.content).endsWith(QLatin1String(".5.1.4.0")) ? berTlv(0x04, "XEL002")
                                                                                   : berTlv(0x02, QByteArray(1, 0));
            bindings += berTlv(0x30, berTlv(0x06, oid.content) + answer);
        }
        if (pdu.tag != 0xA0 && pdu.tag != 0xA3)
            return {};
        const QByteArray reply = berTlv(0x02, id.content) + berTlv(0x02, QByteArray(1, 0)) + berTlv(0x02, QByteArray(1, 0))
                                 + berTlv(0x30, bindings);
        return berTlv(0x30, berTlv(0x02, version.content) + berTlv(0x04, community.content) + berTlv(0xA2, reply));
    }
};

// The settings row the recorded lists start from: every column a value of its
// own, texts in Cyrillic where the device takes them so.
XelRow fixtureRow()
{
    XelRow row;
    const QList<QPair<const char *, QVariant>> values = {
        {"stubName1", QString::fromUtf8("Вход 1")}, {"stubSO1", 1}, {"stubType1", 1},
        {"stubName2", QString::fromUtf8("Вход 2")}, {"stubSO2", 0}, {"stubType2", 2},
        {"stubName3", QStringLiteral("Loop 3")}, {"stubSO3", 1}, {"stubType3", 0},
        {"stubName4", QStringLiteral("Loop 4")}, {"stubSO4", 0}, {"stubType4", 1},
        {"ac220aName", QString::fromUtf8("Ввод А")}, {"ac220aConf", 1},
        {"ac220bName", QString::fromUtf8("Ввод Б")}, {"ac220bConf", 3},
        {"humidHighVal", 85}, {"humidLowVal", 15}, {"extHighValue", 40}, {"extLowValue", -5},
        {"voltHighVal", 14.2}, {"voltLowVal", 11.3},
        {"flUseMonitor", 1}, {"monitorServer", QStringLiteral("10.1.2.3")}, {"monitorPort", 5050},
        {"flUseSNMP", 1}, {"snmp_traps1", QStringLiteral("10.1.2.4")}, {"snmp_traps2", QStringLiteral("10.1.2.5")},
        {"snmp_traps3", QString()}, {"snmp_traps4", QStringLiteral("10.1.2.6")},
        {"flUseSMTP", 0}, {"smtpHost", QStringLiteral("mail")}, {"smtpServ", QStringLiteral("10.1.2.8")},
        {"smtpPort", 25}, {"devEmail", QStringLiteral("xel@site")}, {"smtpLogin", QStringLiteral("xel")},
        {"smtpPass", QStringLiteral("pw1")}, {"smtpEmail0", QStringLiteral("a@b")}, {"smtpEmail1", QStringLiteral("c@d")},
        {"flUseGPRS", 1}, {"flModeGPRS", 1}, {"gprsAPN", QStringLiteral("apn")}, {"gprsUser", QStringLiteral("u")},
        {"gprsPass", QStringLiteral("p")}, {"gprsServ", QStringLiteral("10.1.2.9")}, {"gprsPort", 6060},
        {"flUseSMS", 0}, {"telNumSMS1", QStringLiteral("+380501112233")}, {"telNumSMS2", QString()},
        {"UseS0SMS", 1}, {"UseS1SMS", 0}, {"UseS2SMS", 1}, {"UseS3SMS", 0}, {"UseHSMS", 1},
        {"UseTSMS", 0}, {"UseBSMS", 1}, {"UseAC0SMS", 0}, {"UseAC1SMS", 1},
        {"flNet2RS", 1}, {"nrBaud", 3}, {"nrData", 1}, {"nrParity", 2}, {"nrStop", 1}, {"nrFlow", 0},
        {"dev_dhcp", 0}, {"dev_mask", QStringLiteral("255.255.255.0")}, {"dev_gateway", QStringLiteral("10.1.2.1")},
        {"dev_dns", QStringLiteral("10.1.2.2")}, {"adminLogin", QStringLiteral("admin")},
        {"adminPass", QStringLiteral("apass")}, {"userLogin", QStringLiteral("user")}, {"userPass", QStringLiteral("upass")},
        {"enbl_protect_st1", 1}, {"enbl_protect_st2", 0}, {"enbl_protect_st3", 0}, {"enbl_protect_st4", 1},
        {"kdt", 1}, {"tKdtNumber", 3}};
    for (const auto &v : values)
        row.set(QLatin1String(v.first), v.second);
    return row;
}

QList<ProbeRow> fixtureProbes()
{
    return {{QString::fromUtf8("Щит"), -10, 45}, {QStringLiteral("Rack"), 5, 35}, {QStringLiteral("Roof"), -30, 60}};
}

// A row as lines "<column> <type> <value>", the recorded lists' form.
QStringList rowLines(const XelRow &row)
{
    QStringList out;
    const QStringList &columns = StoreSchema::xelColumns();
    for (int i = 0; i < columns.size(); ++i)
        out << columns.at(i) + QLatin1Char(' ') + QString::fromLatin1(row.values.at(i).typeName()) + QLatin1Char(' ')
                   + row.values.at(i).toString();
    return out;
}

QStringList probeLines(const QList<ProbeRow> &probes)
{
    QStringList out;
    for (const ProbeRow &p : probes)
        out << QStringLiteral("probe %1 %2 %3").arg(p.name).arg(p.lowThreshold).arg(p.highThreshold);
    return out;
}

// The recorded list `name` (golden/<name>.txt beside this file); with
// DOZ_GOLDEN_WRITE=1 in the environment the list is written from `got` instead.
QStringList golden(const QString &name, const QStringList &got)
{
    const QString dir = QFINDTESTDATA("golden");
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".txt");
    QFile file(path);
    if (qEnvironmentVariableIntValue("DOZ_GOLDEN_WRITE") == 1) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(got.join(QLatin1Char('\n')).toUtf8() + '\n');
        return got;
    }
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no recorded list at ") + path};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A XEL-08 node of its own with its form, on the agent's socket.
struct FormFixture
{
    XelDesc record;
    GatewayDesc node;
    SnmpClient client;
    std::unique_ptr<XelForm> form;

    bool start(quint16 agentPort)
    {
        node.type = GatewayDesc::Xel;
        node.stopComm = true;
        node.ipaddr = QHostAddress(QHostAddress::LocalHost);
        node.name = QString::fromUtf8("Склад");
        node.xelDesc = &record;
        if (client.bindSockets(0, 0, QHostAddress(QHostAddress::LocalHost)) != SnmpClient::Bound)
            return false;
        client.setAgentPort(agentPort);
        client.setSetGaps(1, 1);
        form = std::make_unique<XelForm>(&node);
        node.form = form.get();
        form->setRecord(&record);
        form->setSnmpClient(&client);
        form->setSetPauses(1, 1);
        form->setAnswerTimeoutUnitMs(5000);
        // No poll of its own: only what a test asks goes out. Nor a tick: the
        // first one would send the type read every form queues when made, at
        // whatever point of an upload a busy machine reaches by then.
        form->setPollInterval(1000000);
        form->setPollCountdown(1000000);
        form->setPollTickMs(1000000);
        form->checkAddress();
        return true;
    }
    // The store's row and probes put into the node, as a start does.
    void load(const XelRow &row, const QList<ProbeRow> &probes)
    {
        XelRowBinding::rowToNode(&node, row);
        XelRowBinding::setKdtPresent(&node, row.value(QStringLiteral("kdt")).toInt() != 0);
        XelRowBinding::probesToForm(&node, row.value(QStringLiteral("tKdtNumber")).toInt(), probes);
    }
};

// A settings record as lines "<field> <value>".
QStringList settingsLines(const XelSettings &s)
{
    QStringList out;
    for (int n = 0; n < 4; ++n)
        out << QStringLiteral("loop%1 type %2 sound %3").arg(n + 1).arg(s.loopType[n]).arg(s.loopSound[n]);
    out << QStringLiteral("inputs %1 %2").arg(s.ac220Conf[0]).arg(s.ac220Conf[1])
        << QStringLiteral("humidity %1 .. %2").arg(s.humidLow).arg(s.humidHigh)
        << QStringLiteral("temperature %1 .. %2").arg(s.tempLow).arg(s.tempHigh)
        << QStringLiteral("battery %1 .. %2").arg(s.voltLow).arg(s.voltHigh)
        << QStringLiteral("protocols %1%2%3%4%5%6")
               .arg(s.ethernet).arg(s.snmp).arg(s.smtp).arg(s.gprs).arg(s.sms).arg(s.telnet)
        << QStringLiteral("dhcp %1").arg(s.dhcp)
        << QStringList{s.netMask, s.gateway, s.dns, s.adminLogin, s.adminPass, s.userLogin, s.userPass}.join(
               QLatin1Char(' '));
    return out;
}

// What follows from the settings on the page: the record, the node's SNMP flag,
// which buttons and fields are enabled and, with the widgets built, which
// address fields are read-only and where their text is shown from.
QStringList pageState(XelForm &form, const XelDesc &record)
{
    QStringList out = settingsLines(form.settings());
    out << QStringLiteral("flUseSNMP %1").arg(record.flUseSNMP);
    for (const char *name :
         {"toolButtonSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsSNMP",
          "toolButtonSettingsProtocolsSMTP", "toolButtonSettingsProtocolsMonitorGPRS",
          "toolButtonSettingsProtocolsSMS", "toolButtonSettingsProtocolsTelnetCOM", "toolButton_St1",
          "toolButton_St2", "toolButton_St3", "toolButton_St4", "lineEditNm220V1", "lineEdit220V1St",
          "comboBox220V1Cnt", "lineEditNm220V2", "lineEdit220V2St", "comboBox220V2Cnt"})
        out << QLatin1String(name) + QStringLiteral(" enabled %1").arg(form.fieldEnabled(QLatin1String(name)));
    if (form.widgetsBuilt())
        for (const char *name : {"lineEditSettingsNetIP", "lineEditSettingsNetMask", "lineEditSettingsNetGatewayIP",
                                 "lineEditSettingsNetDNS"})
            if (auto *e = form.findChild<QLineEdit *>(QLatin1String(name)))
                out << e->objectName()
                           + QStringLiteral(" read-only %1 from %2").arg(e->isReadOnly()).arg(e->cursorPosition());
    return out;
}

// The fixture row's settings as the device answers them, one object at a time in
// the order of a poll: the address texts before the DHCP switch.
void answerSettings(XelForm &form, const XelRow &row)
{
    const auto num = [&row](const char *column) { return row.value(QLatin1String(column)).toInt(); };
    const auto answer = [&form](int code, int value) {
        form.setRequestCode(code);
        form.setRequestId(77);
        form.processSnmpRequest(77, value, 0);
    };
    const auto answerText = [&form, &row](int code, const char *column) {
        form.setRequestCode(code);
        form.setRequestId(78);
        form.processSnmpRequestString(78, row.value(QLatin1String(column)).toString(), 0);
    };
    for (int n = 0; n < 4; ++n) {
        answer(XelRequests::LoopType1 + n, num(QStringLiteral("stubType%1").arg(n + 1).toLatin1().constData()));
        answer(XelRequests::LoopSound1 + n, num(QStringLiteral("stubSO%1").arg(n + 1).toLatin1().constData()));
    }
    answer(XelRequests::Input1Mode, num("ac220aConf"));
    answer(XelRequests::Input2Mode, num("ac220bConf"));
    answer(XelRequests::HumidityLow, num("humidLowVal"));
    answer(XelRequests::HumidityHigh, num("humidHighVal"));
    answer(XelRequests::TemperatureLow, num("extLowValue"));
    answer(XelRequests::TemperatureHigh, num("extHighValue"));
    answer(XelRequests::BatteryLow, qRound(row.value(QStringLiteral("voltLowVal")).toDouble() * 10));
    answer(XelRequests::BatteryHigh, qRound(row.value(QStringLiteral("voltHighVal")).toDouble() * 10));
    answerText(XelRequests::NetMask, "dev_mask");
    answerText(XelRequests::NetGateway, "dev_gateway");
    answerText(XelRequests::NetDns, "dev_dns");
    answerText(XelRequests::Login, "adminLogin");
    answerText(XelRequests::Password, "adminPass");
    answer(XelRequests::EthernetMonitor, num("flUseMonitor"));
    answer(XelRequests::Snmp, num("flUseSNMP"));
    answer(XelRequests::Smtp, num("flUseSMTP"));
    answer(XelRequests::GprsMonitor, num("flUseGPRS"));
    answer(XelRequests::Sms, num("flUseSMS"));
    answer(XelRequests::Telnet, num("flNet2RS"));
    answerText(XelRequests::Login2, "userLogin");
    answerText(XelRequests::Password2, "userPass");
    answer(XelRequests::Dhcp, num("dev_dhcp"));
}

// Waits until the agent has taken nothing new for a while (bounded).
void settle(const KeepingAgent &agent)
{
    for (int i = 0; i < 100; ++i) {
        const qsizetype before = agent.requests.size();
        QTest::qWait(100);
        if (agent.requests.size() == before)
            return;
    }
}

} // namespace

void tst_XelFormUpload::rowThroughTheForm_data()
{
    QTest::addColumn<int>("widgets"); // 0 none, 1 built before the row comes, 2 after
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("list");
    QTest::newRow("no widgets") << 0 << false << QStringLiteral("row-nowidgets");
    // The node's SNMP flag follows the box without widgets as with them, so an
    // insert writes the same row either way.
    QTest::newRow("no widgets, insert") << 0 << true << QStringLiteral("row-widgets-insert");
    QTest::newRow("widgets built first") << 1 << false << QStringLiteral("row-widgets");
    QTest::newRow("widgets built after the row") << 2 << false << QStringLiteral("row-widgets");
    QTest::newRow("widgets, insert") << 1 << true << QStringLiteral("row-widgets-insert");
}

// The store's row put into a node's form and read back, with its probes: the
// same row, whether the form's widgets are built before, after or not at all.
void tst_XelFormUpload::rowThroughTheForm()
{
    QFETCH(int, widgets);
    QFETCH(bool, insert);
    QFETCH(QString, list);
    FormFixture f;
    QVERIFY(f.start(0));
    if (widgets == 1)
        f.form->ensureWidgets();
    f.load(fixtureRow(), fixtureProbes());
    if (widgets == 2)
        f.form->ensureWidgets();
    const XelRow back = XelRowBinding::rowFromNode(&f.node, insert);
    const QStringList got = rowLines(back) + probeLines(XelRowBinding::probesOfForm(&f.node));
    QCOMPARE(got, golden(list, got));
    // Every value as it came; an insert takes the SNMP switch from the node's
    // flag, which the box set.
    const XelRow row = fixtureRow();
    for (int i = 0; i < row.values.size(); ++i)
        QCOMPARE(StoreSchema::xelColumns().at(i) + QLatin1Char(' ') + back.values.at(i).toString(),
                 StoreSchema::xelColumns().at(i) + QLatin1Char(' ') + row.values.at(i).toString());
    QCOMPARE(probeLines(XelRowBinding::probesOfForm(&f.node)), probeLines(fixtureProbes()));
}

void tst_XelFormUpload::storeAndDeviceAgree_data()
{
    QTest::addColumn<int>("widgets"); // 0 none, 1 built before the settings come, 2 after
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("no widgets") << 0 << true;
    QTest::newRow("widgets built first") << 1 << true;
    QTest::newRow("widgets built after") << 2 << true;
    QTest::newRow("widgets built first, no DHCP") << 1 << false;
    QTest::newRow("widgets built after, no DHCP") << 2 << false;
}

// The same settings from the store's row and from the device's answers leave the
// page alike: the values, the SNMP flag, the buttons that follow their boxes, the
// inputs the device lacks, the address fields read-only under DHCP.
void tst_XelFormUpload::storeAndDeviceAgree()
{
    QFETCH(int, widgets);
    QFETCH(bool, dhcp);
    XelRow row = fixtureRow();
    row.set(QStringLiteral("dev_dhcp"), dhcp ? 1 : 0);
    row.set(QStringLiteral("dev_mask"), QStringLiteral("255.255.255.255.255.255.255.255"));
    FormFixture stored;
    FormFixture answered;
    QVERIFY(stored.start(0));
    QVERIFY(answered.start(0));
    if (widgets == 1) {
        stored.form->ensureWidgets();
        answered.form->ensureWidgets();
    }
    stored.load(row, {});
    answerSettings(*answered.form, row);
    const QStringList fromDevice = pageState(*answered.form, answered.record);
    QCOMPARE(pageState(*stored.form, stored.record), fromDevice);
    QVERIFY2(fromDevice.contains(QStringLiteral("flUseSNMP 1")), qPrintable(fromDevice.join(QLatin1Char('\n'))));
    QVERIFY(fromDevice.contains(QStringLiteral("lineEditNm220V2 enabled 0")));
    if (widgets == 2) {
        stored.form->ensureWidgets();
        answered.form->ensureWidgets();
        QCOMPARE(pageState(*stored.form, stored.record), pageState(*answered.form, answered.record));
    }
    // A read-only address shows from its start, however it became read-only.
    if (widgets != 0) {
        const QString mask = pageState(*answered.form, answered.record).filter(QStringLiteral("NetMask")).value(0);
        QVERIFY2(mask.startsWith(QStringLiteral("lineEditSettingsNetMask read-only 1 from 0")) == dhcp, qPrintable(mask));
    }
}

void tst_XelFormUpload::requestsOfTheSettings_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("widgets");
    QTest::addColumn<bool>("probes");
    QTest::addColumn<QString>("list");
    QTest::newRow("upload") << QStringLiteral("upload") << false << false << QStringLiteral("upload");
    QTest::newRow("upload, widgets") << QStringLiteral("upload") << true << false << QStringLiteral("upload-widgets");
    QTest::newRow("save") << QStringLiteral("save") << false << false << QStringLiteral("save");
    QTest::newRow("save, widgets") << QStringLiteral("save") << true << false << QStringLiteral("save-widgets");
    QTest::newRow("save with probes") << QStringLiteral("save") << true << true << QStringLiteral("save-probes");
    QTest::newRow("download") << QStringLiteral("download") << false << true << QStringLiteral("download");
    QTest::newRow("download, widgets") << QStringLiteral("download") << true << true
                                       << QStringLiteral("download-widgets");
}

// What the form sends for the settings, request by request: an upload, a save
// (its model check first; without widgets the power settings read before), a
// save with CTS probes (their SETs and apply command ahead of the upload), and
// a download of what a save left in the device, with the row it then gives.
void tst_XelFormUpload::requestsOfTheSettings()
{
    QFETCH(QString, action);
    QFETCH(bool, widgets);
    QFETCH(bool, probes);
    QFETCH(QString, list);
    KeepingAgent agent;
    QVERIFY(agent.socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    XelRow row = fixtureRow();
    if (!probes) {
        row.set(QStringLiteral("kdt"), 0);
        row.set(QStringLiteral("tKdtNumber"), 0);
    }
    FormFixture f;
    QVERIFY(f.start(agent.socket.localPort()));
    agent.peers << f.client.requestPort();
    if (widgets && action != QLatin1String("download"))
        f.form->ensureWidgets();
    f.load(row, probes ? fixtureProbes() : QList<ProbeRow>());
    QStringList got;
    if (action == QLatin1String("upload")) {
        f.form->setBusy(true);
        f.form->sendToXelParam();
    } else {
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "on_pushButton_3_clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->busy(), 20000);
    }
    settle(agent);
    QVERIFY(!f.form->busy());
    if (action == QLatin1String("download")) {
        // What the device now holds goes into a node of its own.
        agent.requests.clear();
        FormFixture d;
        QVERIFY(d.start(agent.socket.localPort()));
        agent.peers << d.client.requestPort();
        if (widgets)
            d.form->ensureWidgets();
        d.form->downloadXelSettings();
        QTRY_VERIFY_WITH_TIMEOUT(!d.form->configSession().downloading(), 20000);
        settle(agent);
        got = agent.requests + rowLines(XelRowBinding::rowFromNode(&d.node, false))
              + probeLines(XelRowBinding::probesOfForm(&d.node));
    } else {
        got = agent.requests;
    }
    const QStringList expected = golden(list, got);
    for (qsizetype i = 0; i < qMax(got.size(), expected.size()); ++i) {
        if (got.value(i) != expected.value(i)) {
            qInfo().noquote() << "first difference at request" << i << "got" << got.value(i) << "expected"
                              << expected.value(i) << "; got" << got.mid(qMax<qsizetype>(0, i - 2), 5);
            break;
        }
    }
    QCOMPARE(got, expected);
}

void tst_XelFormUpload::upload_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("sets");
    QTest::addColumn<QString>("logged");
    QTest::newRow("settings that fit") << 0 << 76 << QString();
    QTest::newRow("password over the device's 16") << 1 << 0 << QStringLiteral("Email notification options: Password");
    QTest::newRow("serial setting out of range") << 2 << 0 << QStringLiteral("Serial port setup: Baud rate");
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
    form.setAnswerTimeoutUnitMs(10); // the socket answers no SET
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
        // A device that takes the SETs in silence: after the answer time-out
        // the form's log says that none was confirmed, naming them.
        QVERIFY2(log.contains(QLatin1String(" - No answer from the device to 76 of 76 settings: Loop #1: Type; ")),
                 qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("Settings written to the device")));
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
    node.name = QStringLiteral("Gate"); // a save needs a name
    node.stopComm = true;
    node.ipaddr = QHostAddress(QHostAddress::LocalHost);
    node.xelDesc = &record;
    XelForm form(&node);
    form.setRecord(&record);
    form.setSnmpClient(&client);
    form.setAnswerTimeoutUnitMs(100);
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
