// The alarm SMS and mail texts of gateways and XEL-08 controllers: which phrases
// a latched word and the masks give, the SMS cut and ending (counted in septets
// where a character takes two), unsafe characters in names, the text for a
// modem without UCS2 (transliterated into the GSM alphabet), and the phones
// armed for a call.
#include <QTest>

#include <QTranslator>

#include "gateway/gatewaytraps.h"
#include "notify/alarmtexts.h"
#include "xel/xelalarms.h"

using namespace AlarmTexts;

namespace {

const QString kEnd = QString(QChar(0x1A)) + QChar(0x0D);
const QString kCr = QString(QChar(0x0D));

// The septets a text takes in the GSM 7-bit default alphabet: two for the
// characters of its extension table, one for the other printable ASCII
// characters but "`", which it lacks (-1).
int septets(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (QStringLiteral("^{}\\[~]|").contains(c))
            n += 2;
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('`'))
            n += 1;
        else
            return -1;
    }
    return n;
}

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

// The loop labels in Ukrainian and Russian ("Шлейф №1" in both).
class LoopLabels : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QString text = QString::fromUtf8(source);
        if (qstrcmp(context, "Notification") != 0 || !text.startsWith(QLatin1String("Loop #")))
            return QString();
        return QString::fromUtf8("Шлейф №") + text.mid(6);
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
    void cutTakesThePathNeverThePhrases_data();
    void cutTakesThePathNeverThePhrases();
    void cutCountsSeptets_data();
    void cutCountsSeptets();
    void controlCharactersCannotEndTheBody();
    void gsmText_data();
    void gsmText();
    void bodyInGsm_data();
    void bodyInGsm();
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
    QTest::newRow("135 whole") << 135 << 135 << QChar(u'n');
    QTest::newRow("139 whole") << 139 << 139 << QChar(u'n');
    QTest::newRow("140: the path loses its middle") << 140 << 139 << QChar(u'n');
    QTest::newRow("300: the path loses its middle") << 300 << 139 << QChar(u'n');
    QTest::newRow("3000: the path loses its middle") << 3000 << 139 << QChar(u'n');
    // A Cyrillic title: UCS2, 70 characters at most.
    QTest::newRow("Cyrillic 70 whole") << 70 << 70 << QChar(u'ж');
    QTest::newRow("Cyrillic 71: the path loses its middle") << 71 << 70 << QChar(u'ж');
    QTest::newRow("Cyrillic 136: the path loses its middle") << 136 << 70 << QChar(u'Ї');
    QTest::newRow("Cyrillic 3000: the path loses its middle") << 3000 << 70 << QChar(u'Ї');
}

void TestAlarmTexts::smsCut()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    QFETCH(QChar, letter);
    const int titleLength = length - 8 - 27;
    // The path's first and last letters tell where it was cut.
    const QString title = QStringLiteral("A") + QString(titleLength - 2, letter) + QStringLiteral("Z");
    const QString sms = composeGatewayAlarmSms(title, 1, masks(1));
    QVERIFY(sms.endsWith(kEnd));
    const QString body = sms.chopped(2);
    QCOMPARE(body.size(), expected);
    // The phrase is whole; what gave way is the middle of the path.
    QVERIFY2(body.endsWith(QStringLiteral(":  Connection to device lost;")), qPrintable(body));
    QVERIFY(body.startsWith(QStringLiteral("ALARM A")));
    const QString mark = letter.unicode() > 0x7F ? QString(QChar(0x2026)) : QStringLiteral("...");
    QCOMPARE(body.contains(mark), expected != length);
    QVERIFY(body.contains(QStringLiteral("Z:  Connection")));
    // The mail is never cut.
    QCOMPARE(composeGatewayAlarmMail(title, 1, masks(4)).size(), length + 1);
}

// A text too long for one SMS loses the middle of its node path ("..." in
// ASCII, "…" in UCS2), never a phrase; a text held for long ends with its
// alarm's time, and the path gives way to that too. Only phrases longer than
// the message itself are cut, at their end.
void TestAlarmTexts::cutTakesThePathNeverThePhrases_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("loopName"); // the third loop's
    QTest::addColumn<QString>("cts");      // the pending CTS text
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("expected"); // the body without 0x1A 0x0D
    const QString ellipsis(QChar(0x2026));
    const QString uk = QString::fromUtf8("Склад номер один на вулиці Довгій, будинок 15, корпус 3\\Шлюз");
    const QString ru = QString::fromUtf8("Склад номер один на улице Долгой, дом 15, корпус 3\\Шлюз");
    const QString loop = QString::fromUtf8("Шлейф №3");
    const QString temp = QStringLiteral(" Temperature went beyond;");
    // "ALARM " + ": " + " Шлейф №3;" + temperature: 8 + 10 + 25; of the 27 of 70
    // left, the mark takes one: the path's first 13 and last 13 stay.
    QTest::newRow("uk: the path in UCS2")
        << uk << loop << QString() << QString()
        << QString::fromUtf8("ALARM Склад номер о") + ellipsis + QString::fromUtf8("корпус 3\\Шлюз:  Шлейф №3;") + temp;
    QTest::newRow("ru: the path in UCS2")
        << ru << loop << QString() << QString()
        << QString::fromUtf8("ALARM Склад номер о") + ellipsis + QString::fromUtf8("корпус 3\\Шлюз:  Шлейф №3;") + temp;
    QTest::newRow("a label alone makes it UCS2")
        << QStringLiteral("Warehouse number one on Long Street, house 15, block 3\\Gate") << loop << QString()
        << QString()
        << QStringLiteral("ALARM Warehouse num") + ellipsis + QString::fromUtf8(" block 3\\Gate:  Шлейф №3;") + temp;
    QTest::newRow("ASCII: the whole alarm fits")
        << QStringLiteral("Warehouse number one on Long Street, house 15, block 3\\Gate") << QStringLiteral("Loop #3")
        << QString() << QString()
        << QStringLiteral("ALARM Warehouse number one on Long Street, house 15, block 3\\Gate:  Loop #3;") + temp;
    const QString longAscii = QString(60, QLatin1Char('a')) + QStringLiteral("\\") + QString(60, QLatin1Char('z'));
    // 8 + 121 + 9 + 25 = 163: 139 - 42 - 3 = 94 of the path are kept.
    QTest::newRow("ASCII: the path loses its middle")
        << longAscii << QStringLiteral("Loop #3") << QString() << QString()
        << QStringLiteral("ALARM ") + QString(47, QLatin1Char('a')) + QStringLiteral("...")
               + QString(47, QLatin1Char('z')) + QStringLiteral(":  Loop #3;") + temp;
    const QString tail = QStringLiteral(" Raised 03.02 07:05:09");
    // 27 - 22 - 1: 4 of the path stay.
    QTest::newRow("uk: held, with the alarm's time")
        << uk << loop << QString() << tail
        << QString::fromUtf8("ALARM Ск") + ellipsis + QString::fromUtf8("юз:  Шлейф №3;") + temp + tail;
    // The probes alone fill more than one message: the path is the mark
    // alone, and the phrases are cut at their end (the time stays).
    QString probes;
    for (int i = 1; i <= 8; ++i)
        probes += QStringLiteral(" CTS #%1(KDT_%1),").arg(i);
    const QString phrases = QString::fromUtf8(" Шлейф №3;") + temp + probes;
    QTest::newRow("phrases longer than the message")
        << uk << loop << probes << tail
        << QStringLiteral("ALARM ") + ellipsis + QStringLiteral(": ") + phrases.left(70 - 10 - 22) + ellipsis + tail;
    // A character beyond UCS2 is "?", never half of one.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\xA5");
    QTest::newRow("beyond UCS2")
        << emoji.repeated(20) + uk << loop << QString() << QString()
        << QStringLiteral("ALARM ") + QString(13, QLatin1Char('?')) + ellipsis
               + QString::fromUtf8("корпус 3\\Шлюз:  Шлейф №3;") + temp;
}

void TestAlarmTexts::cutTakesThePathNeverThePhrases()
{
    QFETCH(QString, path);
    QFETCH(QString, loopName);
    QFETCH(QString, cts);
    QFETCH(QString, tail);
    QFETCH(QString, expected);
    NotificationSettings s;
    s.stubMask3 = s.extTempMask = s.ctsMask = NotificationSettings::NotifySms;
    XelAlarmNames names;
    names.lastAlarmLoop = 2;
    names.loopNames[2] = loopName;
    names.ctsText = cts;
    const AlarmSms sms = xelAlarmSms(path, XelAlarms::LoopBit | XelAlarms::TemperatureBit, s, names);
    const QString body = smsBody(sms, tail);
    QVERIFY(body.endsWith(kEnd));
    QCOMPARE(body.chopped(2), expected);
    QVERIFY(smsNeedsUcs2(body) ? body.chopped(2).size() <= SmsUcs2Length : septets(body.chopped(2)) <= SmsLength);
    // Composed at once, without a tail, the text is the same as ever.
    if (tail.isEmpty())
        QCOMPARE(composeXelAlarmSms(path, XelAlarms::LoopBit | XelAlarms::TemperatureBit, s, names), body);
    // The mail keeps it all.
    s.stubMask3 = s.extTempMask = s.ctsMask = NotificationSettings::NotifyEmail;
    const QString mail = composeXelAlarmMail(path, XelAlarms::LoopBit | XelAlarms::TemperatureBit, s, names);
    QCOMPARE(mail, QStringLiteral("ALARM ") + path + QStringLiteral(": ") + sms.phrases + QChar(0x0D));
}

// A text in the GSM 7-bit alphabet is as long as its septets: "[", "]", "{",
// "}", "~", "^", "|" and the "\\" between a path's names take two each, so a
// text of 139 characters can be more than a message holds. A character the
// alphabet lacks ("`") makes the text UCS2.
void TestAlarmTexts::cutCountsSeptets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cts"); // the pending CTS text (phrases beyond the message)
    QTest::addColumn<bool>("ucs2");
    QTest::addColumn<bool>("whole");
    const QString phrase = QStringLiteral(" Connection to device lost;");
    // 139 characters with 28 that take two: 167 septets.
    const QString brackets = QStringLiteral("Kyiv[1]\\Rack{A}\\Shelf|2|\\Box~3^\\");
    QString path = brackets.repeated(2) + QStringLiteral("Hall 4\\Gate{W}\\Gateway west wing, second floor");
    path.truncate(139 - 8 - int(phrase.size()));
    QCOMPARE(septets(QStringLiteral("ALARM ") + path + QStringLiteral(": ") + phrase), 167);
    QTest::newRow("139 characters, 167 septets") << path << QString() << false << false;
    // The separators alone: a deep tree of short names.
    QString deep;
    for (int i = 0; deep.size() < 104; ++i)
        deep += QStringLiteral("N%1\\").arg(i % 10);
    deep.truncate(104);
    QTest::newRow("a deep path, its separators two septets each") << deep << QString() << false << false;
    // Exactly 139 septets: 125 characters, 14 of them extension characters.
    const QString fits = QStringLiteral("[Hall]").repeated(7) + QString(125 - 42 - 8 - int(phrase.size()), u'x');
    QTest::newRow("exactly 139 septets") << fits << QString() << false << true;
    QTest::newRow("140 septets") << fits + QStringLiteral("y") << QString() << false << false;
    QTest::newRow("only extension characters, ten times the message") << QString(1390, u'[') << QString() << false
                                                                       << false;
    QTest::newRow("a backtick: UCS2") << QStringLiteral("Hall `B`\\GW") << QString() << true << true;
    QTest::newRow("a backtick in a long path: UCS2, 70 characters")
        << QStringLiteral("`") + brackets.repeated(3) << QString() << true << false;
    // The probes' names alone fill more than one message: the phrases are cut
    // at their end, by septets too.
    QString probes;
    for (int i = 1; i <= 12; ++i)
        probes += QStringLiteral(" CTS #%1([KDT]_%1),").arg(i);
    QTest::newRow("phrases beyond the message") << brackets << probes << false << false;
}

void TestAlarmTexts::cutCountsSeptets()
{
    QFETCH(QString, path);
    QFETCH(QString, cts);
    QFETCH(bool, ucs2);
    QFETCH(bool, whole);
    NotificationSettings s;
    s.lostMask = s.ctsMask = NotificationSettings::NotifySms;
    XelAlarmNames names;
    names.ctsText = cts;
    const AlarmSms sms = xelAlarmSms(path, LostBit, s, names);
    const QString sent = composeXelAlarmSms(path, LostBit, s, names);
    QVERIFY(sent.endsWith(kEnd));
    const QString body = sent.chopped(2);
    QCOMPARE(smsNeedsUcs2(body), ucs2);
    QCOMPARE(septets(body) < 0, ucs2);
    const int limit = ucs2 ? SmsUcs2Length : SmsLength;
    const int units = ucs2 ? int(body.size()) : septets(body);
    QVERIFY2(units <= limit, qPrintable(QStringLiteral("%1 of %2: %3").arg(units).arg(limit).arg(body)));
    const QString full = QStringLiteral("ALARM ") + path + QStringLiteral(": ") + sms.phrases;
    if (whole) {
        QCOMPARE(body, full);
        return;
    }
    // The room is used: at most one septet is lost to a character of two.
    QVERIFY2(units >= limit - 1, qPrintable(QStringLiteral("%1 of %2: %3").arg(units).arg(limit).arg(body)));
    const QString mark = ucs2 ? QString(QChar(0x2026)) : QStringLiteral("...");
    QVERIFY(body.startsWith(QStringLiteral("ALARM ")));
    if (cts.isEmpty()) {
        // What happened is whole; the path kept its start and its end.
        QVERIFY2(body.endsWith(QStringLiteral(": ") + sms.phrases), qPrintable(body));
        const QString kept = body.mid(6, body.size() - 6 - 2 - sms.phrases.size());
        const int cut = int(kept.indexOf(mark));
        QVERIFY2(cut >= 0, qPrintable(kept));
        QVERIFY(path.startsWith(kept.left(cut)));
        QVERIFY(path.endsWith(kept.mid(cut + mark.size())));
        // Head and tail share the room alike, give or take a character of two.
        QVERIFY2(qAbs(septets(kept.left(cut)) - septets(kept.mid(cut + mark.size()))) <= 2 || ucs2, qPrintable(kept));
    } else {
        QVERIFY2(body.startsWith(QStringLiteral("ALARM ") + mark + QStringLiteral(":  Connection to device lost;")),
                 qPrintable(body));
        QVERIFY(body.endsWith(mark));
        QVERIFY(sms.phrases.startsWith(body.mid(8 + mark.size(), body.size() - 8 - 2 * mark.size())));
    }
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

// For a modem that refuses UCS2: every character the GSM alphabet lacks is
// written with those it has.
void TestAlarmTexts::gsmText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ASCII stays") << QStringLiteral("Kyiv[1]\\GW ~2") << QStringLiteral("Kyiv[1]\\GW ~2");
    QTest::newRow("the loop label") << QString::fromUtf8("Шлейф №1") << QStringLiteral("Shleif No.1");
    QTest::newRow("Ukrainian letters: the Ukrainian rules")
        << QString::fromUtf8("Київ, Яблунівка, Щастя, ґанок, Європа")
        << QStringLiteral("Kyiv, Yablunivka, Shchastia, ganok, Yevropa");
    QTest::newRow("Russian: the Russian rules") << QString::fromUtf8("Москва, Ярославль, подъезд, Щит")
                                                << QStringLiteral("Moskva, Iaroslavl, podezd, Shchit");
    QTest::newRow("capitals") << QString::fromUtf8("ЩИТ ЖЕЛЕЗО") << QStringLiteral("SHCHIT ZHELEZO");
    QTest::newRow("accents, quotes, dashes") << QString::fromUtf8("Zürich «Hall» – “B” … 5°")
                                             << QStringLiteral("Zurich \"Hall\" - \"B\" ... 5deg");
    QTest::newRow("a backtick") << QStringLiteral("Hall `B`") << QStringLiteral("Hall 'B'");
    QTest::newRow("nothing to write it with") << QString::fromUtf8("中 🔥 x") << QStringLiteral("? ? x");
    QTest::newRow("control characters stay") << QStringLiteral("a\x1A\rb") << QStringLiteral("a\x1A\rb");
}

void TestAlarmTexts::gsmText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString got = AlarmTexts::gsmText(text);
    QCOMPARE(got, expected);
    QVERIFY(!smsNeedsUcs2(got));
}

// The loop's label in each language (Ukrainian and Russian alike), a Latin and
// a Cyrillic path, one too long for a message: in septets, fitted as any
// other, what happened whole.
void TestAlarmTexts::bodyInGsm_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // the whole text, or its end when cut
    const QString temp = QStringLiteral(" Temperature went beyond;");
    QTest::newRow("English") << 0 << QStringLiteral("Kyiv/GW-1") << QStringLiteral("ALARM Kyiv/GW-1:  Loop #3;") + temp;
    QTest::newRow("Ukrainian, Latin path") << 1 << QStringLiteral("Kyiv/GW-1")
                                           << QStringLiteral("ALARM Kyiv/GW-1:  Shleif No.3;") + temp;
    QTest::newRow("Russian, Latin path") << 2 << QStringLiteral("Kyiv/GW-1")
                                         << QStringLiteral("ALARM Kyiv/GW-1:  Shleif No.3;") + temp;
    QTest::newRow("Ukrainian, Cyrillic path") << 1 << QString::fromUtf8("Київ/Шлюз 1")
                                              << QStringLiteral("ALARM Kyiv/Shliuz 1:  Shleif No.3;") + temp;
    QTest::newRow("Russian, long Cyrillic path")
        << 2 << QString::fromUtf8("Склад номер один на улице Долгой, дом 15, корпус 3\\Шлюз").repeated(3)
        << QStringLiteral("korpus 3\\Shliuz:  Shleif No.3;") + temp;
}

void TestAlarmTexts::bodyInGsm()
{
    QFETCH(int, language);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The loop labels as both catalogs have them (the catalogs themselves
    // are the modem test's).
    LoopLabels program;
    if (language > 0)
        QCoreApplication::installTranslator(&program);
    NotificationSettings s;
    s.stubMask3 = s.extTempMask = NotificationSettings::NotifySms;
    XelAlarmNames names;
    names.lastAlarmLoop = 2;
    const AlarmSms sms = xelAlarmSms(path, XelAlarms::LoopBit | XelAlarms::TemperatureBit, s, names);
    const QString body = smsBodyInGsm(sms);
    QCoreApplication::removeTranslator(&program);
    QVERIFY(body.endsWith(kEnd));
    const QString text = body.chopped(2);
    QVERIFY2(septets(text) >= 0 && septets(text) <= SmsLength, qPrintable(text));
    QVERIFY2(text.endsWith(expected), qPrintable(text));
    if (expected.startsWith(QLatin1String("ALARM ")))
        QCOMPARE(text, expected);
    else
        QVERIFY2(text.startsWith(QStringLiteral("ALARM Sklad nomer odin")) && text.contains(QStringLiteral("...")),
                 qPrintable(text));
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
