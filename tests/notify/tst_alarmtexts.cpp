// The alarm SMS and mail texts of gateways and XEL-08 controllers: which phrases
// a latched word and the masks give, the SMS cut and ending, unsafe characters
// in names, and the phones armed for a call.
#include <QTest>

#include <QTranslator>

#include "gateway/gatewaytraps.h"
#include "notify/alarmtexts.h"
#include "xel/xelalarms.h"

using namespace AlarmTexts;

namespace {

const QString kEnd = QString(QChar(0x1A)) + QChar(0x0D);
const QString kCr = QString(QChar(0x0D));

// Marks every text it is asked for, in every context.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("T:") + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};

NotificationSettings masks(quint32 lost, quint32 e1 = 0, quint32 dch = 0)
{
    NotificationSettings s;
    s.lostMask = lost;
    s.e1Mask = e1;
    s.dChannelMask = dch;
    return s;
}

} // namespace

class TestAlarmTexts : public QObject
{
    Q_OBJECT
private slots:
    void gateway_data();
    void gateway();
    void xel_data();
    void xel();
    void loopWithoutANameIsCalledByItsLabel_data();
    void loopWithoutANameIsCalledByItsLabel();
    void inputsByTheirNumberInEveryLanguage_data();
    void inputsByTheirNumberInEveryLanguage();
    void smsCut_data();
    void smsCut();
    void controlCharactersCannotEndTheBody();
    void voiceCalls();
};

void TestAlarmTexts::gateway_data()
{
    QTest::addColumn<int>("latched");
    QTest::addColumn<quint32>("lost");
    QTest::addColumn<quint32>("e1");
    QTest::addColumn<quint32>("dch");
    QTest::addColumn<QString>("sms");
    QTest::addColumn<QString>("mail");

    const QString h = QStringLiteral("ALARM Site\\GW: ");
    QTest::newRow("lost by SMS") << LostBit << 1u << 0u << 0u
                                 << h + QStringLiteral(" Connection to device lost;") + kEnd << QString();
    QTest::newRow("lost by mail") << LostBit << 4u << 0u << 0u << QString()
                                  << h + QStringLiteral(" Connection to device lost;") + kCr;
    QTest::newRow("call bit only is no phrase") << LostBit << 2u << 2u << 2u << QString() << QString();
    QTest::newRow("latched 0 gives nothing") << 0 << 7u << 7u << 7u << QString() << QString();
    QTest::newRow("all three in order")
        << (LostBit | GatewayTraps::E1AlarmBit | GatewayTraps::DChannelAlarmBit) << 5u << 5u << 1u
        << h + QStringLiteral(" Connection to device lost; E1 FAILED; D channel FAILED;") + kEnd
        << h + QStringLiteral(" Connection to device lost; E1 FAILED;") + kCr;
    QTest::newRow("type mismatch and others add nothing") << 0x804 << 7u << 7u << 7u << QString() << QString();
}

void TestAlarmTexts::gateway()
{
    QFETCH(int, latched);
    QFETCH(quint32, lost);
    QFETCH(quint32, e1);
    QFETCH(quint32, dch);
    const NotificationSettings s = masks(lost, e1, dch);
    QTEST(composeGatewayAlarmSms(QStringLiteral("Site\\GW"), latched, s), "sms");
    QTEST(composeGatewayAlarmMail(QStringLiteral("Site\\GW"), latched, s), "mail");
}

void TestAlarmTexts::xel_data()
{
    QTest::addColumn<int>("latched");
    QTest::addColumn<int>("loop");
    QTest::addColumn<QString>("cts");
    QTest::addColumn<QString>("sms");
    QTest::addColumn<QString>("mail");

    const QString h = QStringLiteral("ALARM X: ");
    // Masks below: loop 4 SMS only, loops 1-3 both, humidity mail, temperature,
    // battery and both inputs SMS, CTS mail only.
    QTest::newRow("loop 4 named by its own mask")
        << int(XelAlarms::LoopBit) << 3 << QString() << h + QStringLiteral(" Door;") + kEnd << QString();
    QTest::newRow("loop 1") << int(XelAlarms::LoopBit) << 0 << QString()
                            << h + QStringLiteral(" Hall;") + kEnd << h + QStringLiteral(" Hall;") + kCr;
    QTest::newRow("no loop index names none")
        << int(XelAlarms::LoopBit) << -1 << QString() << QString() << QString();
    QTest::newRow("CTS only in the mail") << int(XelAlarms::CtsBit) << 0 << QStringLiteral(" CTS #2(KDT_2),")
                                          << QString() << h + QStringLiteral(" CTS #2(KDT_2),") + kCr;
    QTest::newRow("general alarm alone")
        << int(XelAlarms::CtsBit) << 0 << QString() << QString() << QString();
    QTest::newRow("sensors in table order")
        << (XelAlarms::HumidityBit | XelAlarms::TemperatureBit | XelAlarms::BatteryBit) << 0 << QString()
        << h + QStringLiteral(" Temperature went beyond; Alarm! The battery voltage is out of range;") + kEnd
        << h + QStringLiteral(" Humidity went beyond;") + kCr;
    QTest::newRow("both inputs") << (XelAlarms::Input1Bit | XelAlarms::Input2Bit) << 0 << QString()
                                 << h
            + QStringLiteral(" Alarm operation of the sensor 220V input #1;"
                             " Alarm operation of the sensor 220V input #2;")
            + kEnd << QString();
}

void TestAlarmTexts::xel()
{
    QFETCH(int, latched);
    QFETCH(int, loop);
    QFETCH(QString, cts);
    NotificationSettings s;
    s.stubMask1 = s.stubMask2 = s.stubMask3 = 5;
    s.stubMask4 = 1;
    s.humidMask = 4;
    s.extTempMask = s.batteryMask = s.ac220Mask1 = s.ac220Mask2 = 1;
    s.ctsMask = 4;
    XelAlarmNames names;
    names.lastAlarmLoop = loop;
    names.loopNames[0] = QStringLiteral("Hall");
    names.loopNames[1] = QStringLiteral("Stock");
    names.loopNames[2] = QStringLiteral("Roof");
    names.loopNames[3] = QStringLiteral("Door");
    names.ctsText = cts;
    QTEST(composeXelAlarmSms(QStringLiteral("X"), latched, s, names), "sms");
    QTEST(composeXelAlarmMail(QStringLiteral("X"), latched, s, names), "mail");
}

// A controller known only by its link, or not yet read, has no loop names: the
// phrase names the loop as the notification dialog does, never " ;" alone.
void TestAlarmTexts::loopWithoutANameIsCalledByItsLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("loop");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("first loop, no name") << QString() << 0 << QStringLiteral(" Loop #1;");
    QTest::newRow("last loop, no name") << QString() << 3 << QStringLiteral(" Loop #4;");
    QTest::newRow("a name of blanks") << QStringLiteral("   ") << 1 << QStringLiteral(" Loop #2;");
    QTest::newRow("a name is kept") << QStringLiteral("Gate") << 2 << QStringLiteral(" Gate;");
}

void TestAlarmTexts::loopWithoutANameIsCalledByItsLabel()
{
    QFETCH(QString, name);
    QFETCH(int, loop);
    QFETCH(QString, phrase);
    NotificationSettings s;
    s.stubMask1 = s.stubMask2 = s.stubMask3 = s.stubMask4 = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
    XelAlarmNames names;
    names.lastAlarmLoop = loop;
    names.loopNames[loop] = name;
    const QString header = QStringLiteral("ALARM Kyiv Site\\Gate: ");
    QCOMPARE(composeXelAlarmSms(QStringLiteral("Kyiv Site\\Gate"), XelAlarms::LoopBit, s, names), header + phrase + kEnd);
    QCOMPARE(composeXelAlarmMail(QStringLiteral("Kyiv Site\\Gate"), XelAlarms::LoopBit, s, names), header + phrase + kCr);
}

// An input's phrase names it by its number, 1 or 2, and carries no name, so an
// input without one leaves no gap; like every phrase it reads the same in every
// language (a translator that marks every text changes nothing).
void TestAlarmTexts::inputsByTheirNumberInEveryLanguage_data()
{
    QTest::addColumn<int>("latched");
    QTest::addColumn<QString>("sms");
    QTest::addColumn<QString>("mail");
    const QString h = QStringLiteral("ALARM Kyiv Site\\Gate: ");
    const QString first = QStringLiteral(" Alarm operation of the sensor 220V input #1;");
    const QString second = QStringLiteral(" Alarm operation of the sensor 220V input #2;");
    // Masks below: input 1 by SMS, input 2 by mail.
    QTest::newRow("input 1") << int(XelAlarms::Input1Bit) << h + first + kEnd << QString();
    QTest::newRow("input 2") << int(XelAlarms::Input2Bit) << QString() << h + second + kCr;
    QTest::newRow("both") << int(XelAlarms::Input1Bit | XelAlarms::Input2Bit) << h + first + kEnd
                          << h + second + kCr;
}

void TestAlarmTexts::inputsByTheirNumberInEveryLanguage()
{
    QFETCH(int, latched);
    NotificationSettings s;
    s.ac220Mask1 = NotificationSettings::NotifySms;
    s.ac220Mask2 = NotificationSettings::NotifyEmail;
    const XelAlarmNames names; // a controller not yet read: no names at all
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const QString sms = composeXelAlarmSms(QStringLiteral("Kyiv Site\\Gate"), latched, s, names);
    const QString mail = composeXelAlarmMail(QStringLiteral("Kyiv Site\\Gate"), latched, s, names);
    QCoreApplication::removeTranslator(&translator);
    QTEST(sms, "sms");
    QTEST(mail, "mail");
}

void TestAlarmTexts::smsCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QChar>("letter"); // of the title
    // Header "ALARM " + title + ": " + " Connection to device lost;" (27).
    QTest::newRow("135 unchanged") << 135 << 135 << QChar(u'n');
    QTest::newRow("136 cut with dots") << 136 << 139 << QChar(u'n');
    QTest::newRow("300 cut with dots") << 300 << 139 << QChar(u'n');
    // A Cyrillic title: UCS2, 70 characters at most.
    QTest::newRow("Cyrillic 70 unchanged") << 70 << 70 << QChar(u'ж');
    QTest::newRow("Cyrillic 71 cut to 70 with dots") << 71 << 70 << QChar(u'ж');
    QTest::newRow("Cyrillic 136 cut to 70 with dots") << 136 << 70 << QChar(u'Ї');
}

void TestAlarmTexts::smsCut()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    QFETCH(QChar, letter);
    const int titleLength = length - 8 - 27;
    const QString title(titleLength, letter);
    const QString sms = composeGatewayAlarmSms(title, 1, masks(1));
    QVERIFY(sms.endsWith(kEnd));
    const QString body = sms.chopped(2);
    QCOMPARE(body.size(), expected);
    QCOMPARE(body.endsWith(QStringLiteral("...")), expected != length);
    // The mail is never cut.
    QCOMPARE(composeGatewayAlarmMail(title, 1, masks(4)).size(), length + 1);
}

void TestAlarmTexts::controlCharactersCannotEndTheBody()
{
    XelAlarmNames names;
    names.lastAlarmLoop = 1;
    names.loopNames[1] = QStringLiteral("Back") + QChar(0x1A) + QStringLiteral("door") + QChar(0x1B) + QChar(0x0D)
                         + QChar(0x0A) + QStringLiteral("AT+CMGD=1");
    NotificationSettings s;
    s.stubMask2 = 1;
    const QString title = QStringLiteral("Site") + QChar(0x1A) + QStringLiteral("\\X");
    const QString sms = composeXelAlarmSms(title, XelAlarms::LoopBit, s, names);
    QCOMPARE(sms, QStringLiteral("ALARM Site \\X:  Back door   AT+CMGD=1;") + kEnd);
    QCOMPARE(sms.count(QChar(0x1A)), 1);
    QCOMPARE(sms.count(QChar(0x0D)), 1);
    // Cyrillic names stay as they are (the modem port turns them into "?").
    QCOMPARE(smsSafe(QStringLiteral("Склад")), QStringLiteral("Склад"));
    // C0, DEL and C1 go; the printable neighbours of each range stay.
    const char16_t edges[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0x9F, 0xA0};
    QCOMPARE(smsSafe(QString::fromUtf16(edges, 8)), QStringLiteral("   ~   ") + QChar(0xA0));
}

void TestAlarmTexts::voiceCalls()
{
    NotificationSettings s;
    s.phone1 = QStringLiteral("+100");
    s.phoneMask1 = 2;
    s.phone2 = QString(); // a mask without a number arms nothing
    s.phoneMask2 = 3;
    s.phone3 = QStringLiteral("300");
    s.phoneMask3 = 1; // SMS only
    int pending[3] = {0, 0, 2};
    armVoiceCalls(s, pending);
    QCOMPARE(pending[0], 1);
    QCOMPARE(pending[1], 0);
    QCOMPARE(pending[2], 2); // others keep their value
}

QTEST_GUILESS_MAIN(TestAlarmTexts)
#include "tst_alarmtexts.moc"
