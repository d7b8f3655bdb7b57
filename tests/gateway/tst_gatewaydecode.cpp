// How the gateway's answers and traps read, without a window: value labels,
// up time, MAC text, lamp colours, trap events and the E1 / D-channel edges.
// The tables below are written with plain literals.
#undef QT_NO_CAST_FROM_ASCII
#include <QTest>

#include <climits>

#include "core/eventtable.h"
#include "gateway/colortable.h"
#include "gateway/gatewaydecode.h"
#include "gateway/gatewaytraps.h"

using GatewayDecode::LabelUpdate;

// Runs the window-free decoders of GatewayDecode and GatewayTraps against fixed rows.
// QTEST_APPLESS_MAIN below creates no QApplication, so none of these calls may need a widget. Each
// `_data` slot feeds its namesake one row at a time.
class TestGatewayDecode : public QObject
{
    Q_OBJECT
private slots:
    void labelAnswers_data();
    void labelAnswers();
    void memoryUnitFollowsCode25();
    void uptime_data();
    void uptime();
    void macText_data();
    void macText();
    void lampColours();
    void traps_data();
    void traps();
    void edges();
};

// Each row gives an answer's code and raw value, then the expected action, label object name and
// text. A value of -1 is the absent value throughout, and every field turns it into "- ".
void TestGatewayDecode::labelAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    const int set = LabelUpdate::SetText, none = LabelUpdate::None;
    // Every field of the page: an answer without a value shows "- " there,
    // never the last value, nothing, nor a value the device did not send.
    QTest::newRow("core 0 temp") << 21 << 45 << set << "label514_d" << "<b>45</b>°C";
    QTest::newRow("core 0 temp absent") << 21 << -1 << set << "label514_d" << "- ";
    QTest::newRow("core 1 temp absent") << 22 << -1 << set << "label515_d" << "- ";
    QTest::newRow("air temp negative") << 23 << -7 << set << "label516_d" << "<b>-7</b>°C";
    QTest::newRow("air temp absent") << 23 << -1 << set << "label516_d" << "- ";
    QTest::newRow("cpu temp absent") << 24 << -1 << set << "label517_d" << "- ";
    // Memory amounts divide by 1024 and drop the remainder. 1048576 / 1024 = 1024, and 2047 / 1024
    // = 1.99, which shows as 1.
    QTest::newRow("total memory") << 26 << 1048576 << set << "label58_d" << "<b>1024</b> KByte";
    QTest::newRow("total memory absent") << 26 << -1 << set << "label58_d" << "- ";
    QTest::newRow("used memory") << 27 << 2047 << set << "label59_d" << "<b>1</b> KByte";
    QTest::newRow("used memory absent") << 27 << -1 << set << "label59_d" << "- ";
    // SD amounts divide by 256 and round to nearest, half up. 1000 / 256 = 3.9 gives 4, 128 / 256
    // = 0.5 gives 1, and 127 gives 0.
    QTest::newRow("SD total rounds up") << 28 << 1000 << set << "label510_d" << "<b>4</b> KByte";
    QTest::newRow("SD used rounds half up") << 29 << 128 << set << "label511_d" << "<b>1</b> KByte";
    QTest::newRow("SD used below half") << 29 << 127 << set << "label511_d" << "<b>0</b> KByte";
    // 2147483647 / 256 = 8388607.996 rounds to 8388608. Adding the half (128) to the value would
    // pass the int range, so the rounding must not be done in int.
    QTest::newRow("SD huge no overflow") << 28 << 2147483647 << set << "label510_d" << "<b>8388608</b> KByte";
    QTest::newRow("SD total absent") << 28 << -1 << set << "label510_d" << "- ";
    QTest::newRow("SD used absent") << 29 << -1 << set << "label511_d" << "- ";
    // LAN state 1 reads Up. Both 2 and 0 read Down.
    QTest::newRow("LAN 0 up") << 31 << 1 << set << "label518_d" << "Up";
    QTest::newRow("LAN 0 down") << 31 << 2 << set << "label518_d" << "Down";
    QTest::newRow("LAN 0 absent") << 31 << -1 << set << "label518_d" << "- ";
    QTest::newRow("LAN 1 down") << 32 << 0 << set << "label519_d" << "Down";
    QTest::newRow("LAN 1 absent") << 32 << -1 << set << "label519_d" << "- ";
    QTest::newRow("success calls") << 33 << 17 << set << "label50_d" << "<b>17</b>";
    QTest::newRow("success calls absent") << 33 << -1 << set << "label50_d" << "- ";
    QTest::newRow("normal calls") << 34 << 0 << set << "label51_d" << "<b>0</b>";
    QTest::newRow("normal calls absent") << 34 << -1 << set << "label51_d" << "- ";
    QTest::newRow("fail calls absent") << 35 << -1 << set << "label52_d" << "- ";
    // The media core rows enable or disable their label instead of only setting text. An absent
    // value disables the row and still writes "- ".
    QTest::newRow("core 0 on") << 41 << 1 << int(LabelUpdate::Enable) << "label512_d" << "On";
    QTest::newRow("core 0 off") << 41 << 0 << int(LabelUpdate::Enable) << "label512_d" << "Off";
    QTest::newRow("core 0 absent") << 41 << -1 << int(LabelUpdate::Disable) << "label512_d" << "- ";
    QTest::newRow("core 1 absent") << 42 << -1 << int(LabelUpdate::Disable) << "label513_d" << "- ";
    // Up time is in hundredths of a second, so 8640000 is one day (100 * 86400).
    QTest::newRow("up time") << 146 << 8640000 << set << "labelUpTime_d" << " 1 day 0:00:00";
    QTest::newRow("up time absent") << 146 << -1 << set << "labelUpTime_d" << "- ";
    // Code 25 only picks the memory unit and updates no label. Code 30 falls between known codes,
    // and 147 lies past the last one, 146. Both give None.
    QTest::newRow("memory units") << 25 << 4096 << none << "" << "";
    QTest::newRow("unknown code") << 30 << 5 << none << "" << "";
    QTest::newRow("code 147") << 147 << 5 << none << "" << "";
}

// The unit starts as KByte on every row, so a code 25 row cannot change what later rows read.
// memoryUnitFollowsCode25 checks that order separately.
void TestGatewayDecode::labelAnswers()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(int, action);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QString unit = QStringLiteral("KByte");
    const LabelUpdate u = GatewayDecode::labelAnswer(code, value, &unit);
    QCOMPARE(int(u.action), action);
    // A None answer carries no label or text worth comparing.
    if (action == LabelUpdate::None)
        return;
    QCOMPARE(QString::fromLatin1(u.label), label);
    QCOMPARE(u.text, text);
    // Only the media core codes 41 and 42 are expected to carry a title.
    if (code == 41 || code == 42)
        QVERIFY(u.title != nullptr);
}

// Walks one unit string through several calls, since code 25 writes the unit through the pointer
// and later amount codes read it.
void TestGatewayDecode::memoryUnitFollowsCode25()
{
    QString unit = QStringLiteral("KByte");
    QCOMPARE(int(GatewayDecode::labelAnswer(25, 4096, &unit).action), int(LabelUpdate::None));
    // 4096 and 1024 select MByte, and 1023 selects KByte. The divisor stays 1024 either way, so
    // 1024 * 1024 still shows 1024; only the word changes.
    QCOMPARE(unit, QStringLiteral("MByte"));
    QCOMPARE(GatewayDecode::labelAnswer(26, 1024 * 1024, &unit).text, QStringLiteral("<b>1024</b> MByte"));
    QCOMPARE(GatewayDecode::labelAnswer(28, 1000, &unit).text, QStringLiteral("<b>4</b> MByte"));
    GatewayDecode::labelAnswer(25, 1023, &unit);
    QCOMPARE(unit, QStringLiteral("KByte"));
    // No unit answered: the amounts have no unit to be read in, and are not
    // shown in one the device did not name.
    unit = QStringLiteral("MByte");
    GatewayDecode::labelAnswer(25, -1, &unit);
    // An absent unit leaves the string empty. Every amount code then shows "- " whatever its
    // value, until a later code 25 names a unit again.
    QCOMPARE(unit, QString());
    for (int code : {26, 27, 28, 29})
        QCOMPARE(GatewayDecode::labelAnswer(code, 1000, &unit).text, QStringLiteral("- "));
    GatewayDecode::labelAnswer(25, 1024, &unit);
    QCOMPARE(GatewayDecode::labelAnswer(26, 1024 * 1024, &unit).text, QStringLiteral("<b>1024</b> MByte"));
}

// Ticks are hundredths of a second. The text starts with a blank. The day count and " day " appear
// only from one full day on; under a day, the day field is empty and a second blank stands in its
// place. Hours have no leading zero, while minutes and seconds use two digits.
void TestGatewayDecode::uptime_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "  0:00:00";
    QTest::newRow("hundredths dropped") << qint64(99) << "  0:00:00";
    QTest::newRow("hour less one") << qint64(359999) << "  0:59:59";
    QTest::newRow("day less one") << qint64(8639999) << "  23:59:59";
    QTest::newRow("one day") << qint64(8640000) << " 1 day 0:00:00";
    QTest::newRow("2d 13:05:09") << qint64(2 * 8640000 + 13 * 360000 + 5 * 6000 + 9 * 100) << " 2 day 13:05:09";
    // 2147483647 / 100 = 21474836 s, which is 248 days plus 47636 s, that is 13:13:56. 2147483648
    // drops to the same whole second.
    QTest::newRow("int max") << qint64(2147483647) << " 248 day 13:13:56";
    // TimeTicks come whole, to their end.
    QTest::newRow("2^31") << qint64(2147483648LL) << " 248 day 13:13:56";
    QTest::newRow("347 days") << qint64(3000000000LL) << " 347 day 5:20:00";
    // 4294967295 / 100 = 42949672 s, which is 497 days plus 8872 s, that is 2:27:52.
    QTest::newRow("TimeTicks end") << qint64(4294967295LL) << " 497 day 2:27:52";
    // An up time sent as an INTEGER arrives negative past 2^31; it still reads as time.
    QTest::newRow("wrapped") << qint64(int(0x80000000u)) << " 248 day 13:13:56";
    QTest::newRow("wrapped further") << qint64(int(0xfffffffeu)) << " 497 day 2:27:52";
    // -1 is an absent value: neither a device up for 497 days nor one just started.
    QTest::newRow("absent") << qint64(-1) << "- ";
}

void TestGatewayDecode::uptime()
{
    QFETCH(qint64, ticks);
    QFETCH(QString, text);
    QCOMPARE(GatewayDecode::uptimeText(ticks), text);
}

// Bytes arrive as Latin-1 text, one character per byte. Each becomes two lowercase hex digits,
// joined by colons, for however many bytes came. An empty answer reads "- ".
void TestGatewayDecode::macText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("six bytes") << QByteArray::fromHex("00005e00530a") << "00:00:5e:00:53:0a";
    QTest::newRow("high bytes") << QByteArray::fromHex("ffe0c4a5b6c7") << "ff:e0:c4:a5:b6:c7";
    // What came and no more: no blank groups that read as an address.
    QTest::newRow("short") << QByteArray::fromHex("0102") << "01:02";
    QTest::newRow("one byte") << QByteArray::fromHex("0a") << "0a";
    QTest::newRow("eight bytes") << QByteArray::fromHex("00005e00530a0b0c") << "00:00:5e:00:53:0a:0b:0c";
    QTest::newRow("empty") << QByteArray() << "- ";
}

void TestGatewayDecode::macText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // fromLatin1 maps each byte to one character of the same value, so high bytes such as 0xff
    // stay a single character.
    QCOMPARE(GatewayDecode::macText(QString::fromLatin1(bytes)), text);
}

// Colour lookup and failure are separate questions. An unknown state (7, -1) yields no colour, so
// the lamp keeps its last one, yet it still counts as failed. In this table only states 1 and 10
// are not failed.
void TestGatewayDecode::lampColours()
{
    // E1 states: fixed colours; undefined values leave the lamp but count as failed.
    const struct { int state; bool known; quint32 colour; bool failed; } e1[] = {
        {0, true, ColorTable::white, true},        {1, true, ColorTable::lightGrey, false},
        {2, true, 0xff940000, true},               {10, true, ColorTable::green, false},
        {11, true, ColorTable::red, true},         {12, true, 0xffff6163, true},
        {13, true, 0xffff6163, true},              {14, true, 0xffff6163, true},
        {7, false, 0, true},                       {-1, false, 0, true}};
    for (const auto &c : e1) {
        // Reset before each lookup. It is compared only when the state is known, so an unknown
        // state may leave it untouched.
        quint32 colour = 0;
        QCOMPARE(GatewayDecode::e1StateColor(c.state, &colour), c.known);
        if (c.known)
            QCOMPARE(colour, c.colour);
        QCOMPARE(GatewayDecode::e1Failed(c.state), c.failed);
    }
    quint32 colour = 0;
    QVERIFY(GatewayDecode::timeslotColor(4, &colour));
    QCOMPARE(colour, ColorTable::violet);
    // Each colour lookup returns false for a state outside its table. The first rejected state is
    // 7 for timeslots, 5 for D channels and 8 for SIP channels.
    QVERIFY(!GatewayDecode::timeslotColor(7, &colour));
    QVERIFY(GatewayDecode::dChannelColor(3, &colour));
    QCOMPARE(colour, ColorTable::lightYellow);
    QVERIFY(!GatewayDecode::dChannelColor(5, &colour));
    QVERIFY(GatewayDecode::sipChannelColor(2, &colour));
    QCOMPARE(colour, ColorTable::darkGreen);
    QVERIFY(GatewayDecode::sipChannelColor(7, &colour));
    QCOMPARE(colour, ColorTable::lightGrey);
    QVERIFY(!GatewayDecode::sipChannelColor(8, &colour));
    for (int s : {0, 3, 4, 7})
        QVERIFY(GatewayDecode::dChannelFailed(s));
    for (int s : {1, 2})
        QVERIFY(!GatewayDecode::dChannelFailed(s));
}

// Columns are the trap's specific number, its first and last values (F and L), and the expected
// event code, channel, text, edge kind and failed flag. For E1 and D-channel traps F - 1 is the
// channel and L the state. For the E1 load trap F is the channel as it stands (4 gives 4).
void TestGatewayDecode::traps_data()
{
    QTest::addColumn<int>("specific");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edge");
    QTest::addColumn<bool>("failed");
    const int none = GatewayTraps::TrapEvent::NoEdge, e1 = GatewayTraps::TrapEvent::E1Port,
              d = GatewayTraps::TrapEvent::DChannel;
    const QString e1Text = QStringLiteral(" - Trap: Change the status of the E1 interface # ");
    const QString dText = QStringLiteral(" - Trap: Change the status of the D channel #");
    // Program exit traps add an offset per reason to ProgramExitTrap. F 2 adds 0, 701 adds 6, 800
    // adds 9, and an unlisted F such as 5 adds 10 with the text "unknow".
    QTest::newRow("exit sigint") << 1 << 2 << 2 << int(EventCode::ProgramExitTrap) << EventTable::NoChannel
                                 << "Trap: exit of the program (sigint)" << none << false;
    QTest::newRow("exit esCmdExit") << 1 << 701 << 701 << int(EventCode::ProgramExitTrap + 6)
                                    << EventTable::NoChannel << "Trap: exit of the program (esCmdExit)"
                                    << none << false;
    QTest::newRow("exit socket") << 1 << 800 << 800 << int(EventCode::ProgramExitTrap + 9)
                                 << EventTable::NoChannel << "Trap: exit of the program (esSocketErr)" << none
                                 << false;
    QTest::newRow("exit unknown") << 1 << 5 << 5 << int(EventCode::ProgramExitTrap + 10)
                                  << EventTable::NoChannel << "Trap: exit of the program (unknow)" << none
                                  << false;
    // Media processor rows: F 0 gives processor #0 Disable, 2 gives #1 Disable, 3 gives #1 Enable,
    // and the offset equals F. F 9 falls outside and gives offset 4 with no processor number.
    QTest::newRow("media 0 disable") << 4 << 0 << 0 << int(EventCode::MediaProcessorTrap)
                                     << EventTable::NoChannel << "Trap: Media processor #0 status: Disable"
                                     << none << false;
    QTest::newRow("media 1 disable") << 4 << 2 << 2 << int(EventCode::MediaProcessorTrap + 2)
                                     << EventTable::NoChannel << "Trap: Media processor #1 status: Disable"
                                     << none << false;
    QTest::newRow("media 1 enable") << 4 << 3 << 3 << int(EventCode::MediaProcessorTrap + 3)
                                    << EventTable::NoChannel << "Trap: Media processor #1 status: Enable"
                                    << none << false;
    QTest::newRow("media unknown") << 4 << 9 << 9 << int(EventCode::MediaProcessorTrap + 4)
                                   << EventTable::NoChannel << "Trap: Media processor status: Unknow" << none
                                   << false;
    QTest::newRow("E1 loss") << 5 << 3 << 11 << int(EventCode::E1StateTrap + 4) << 2 << e1Text + "2: LOSS"
                             << e1 << true;
    QTest::newRow("E1 normal") << 5 << 3 << 10 << int(EventCode::E1StateTrap + 3) << 2 << e1Text + "2: normal"
                               << e1 << false;
    QTest::newRow("E1 unused") << 5 << 1 << 1 << int(EventCode::E1StateTrap + 1) << 0 << e1Text + "0: unused"
                               << e1 << false;
    QTest::newRow("E1 rais") << 5 << 16 << 14 << int(EventCode::E1StateTrap + 7) << 15 << e1Text + "15: rais"
                             << e1 << true;
    QTest::newRow("E1 state 7") << 5 << 2 << 7 << int(EventCode::E1StateTrap + 8) << 1 << e1Text + "1: unknow"
                                << e1 << true;
    // F 0 gives channel -1 and F -1 gives -2. The event still goes out with that channel, and the
    // edge kind is still E1Port.
    QTest::newRow("E1 port 0 from F 0")
        << 5 << 0 << 11 << int(EventCode::E1StateTrap + 4) << -1 << e1Text + "-1: LOSS" << e1 << true;
    QTest::newRow("E1 no binding") << 5 << -1 << -1 << int(EventCode::E1StateTrap + 8) << -2
                                   << e1Text + "-2: unknow" << e1 << true;
    // F - 1 wraps at the lowest integer instead of overflowing.
    QTest::newRow("E1 F lowest") << 5 << INT_MIN << 10 << int(EventCode::E1StateTrap + 3) << INT_MAX
                                 << e1Text + "2147483647: normal" << e1 << false;
    QTest::newRow("D F lowest") << 6 << INT_MIN << 3 << int(EventCode::DChannelStateTrap + 3) << INT_MAX
                                << dText + "2147483647: Down" << d << true;
    QTest::newRow("D down") << 6 << 1 << 3 << int(EventCode::DChannelStateTrap + 3) << 0 << dText + "0: Down"
                            << d << true;
    QTest::newRow("D up") << 6 << 1 << 2 << int(EventCode::DChannelStateTrap + 2) << 0 << dText + "0: Up" << d
                          << false;
    QTest::newRow("D unused") << 6 << 4 << 1 << int(EventCode::DChannelStateTrap + 1) << 3
                              << dText + "3: Unused" << d << false;
    QTest::newRow("D reset") << 6 << 4 << 4 << int(EventCode::DChannelStateTrap + 4) << 3
                             << dText + "3: Reset" << d << true;
    // D-channel state 9 has no name, so it leaves the DChannelStateTrap range for UnknownTrap, and
    // it still counts as failed.
    QTest::newRow("D state 9 unnamed")
        << 6 << 2 << 9 << int(EventCode::UnknownTrap) << 1 << dText + "1: unknow" << d << true;
    QTest::newRow("free memory") << 7 << 0 << 0 << int(EventCode::FreeMemoryTrap) << EventTable::NoChannel
                                 << " - Trap: Ammount of free memory is < threshold." << none << false;
    QTest::newRow("temp intTemp") << 9 << 3 << 3 << int(EventCode::TemperatureTrap + 3)
                                  << EventTable::NoChannel
                                  << " - Trap: Crossing the temperature threshold: intTemp" << none << false;
    QTest::newRow("temp ac0") << 9 << 0 << 0 << int(EventCode::TemperatureTrap) << EventTable::NoChannel
                              << " - Trap: Crossing the temperature threshold: ac0" << none << false;
    // Temperature index 3 maps to intTemp and 0 to ac0, each offset from TemperatureTrap. Index 4
    // leaves the range for UnknownTrap.
    QTest::newRow("temp index 4") << 9 << 4 << 4 << int(EventCode::UnknownTrap) << EventTable::NoChannel
                                  << " - Trap: Crossing the temperature threshold: unknow" << none << false;
    QTest::newRow("E1 load") << 11 << 4 << 4 << int(EventCode::E1LoadTrap) << 4
                             << "Trap: Load on the #4 E1 channel exceeded the threshold." << none << false;
    QTest::newRow("SIP load") << 12 << 0 << 0 << int(EventCode::SipLoadTrap) << EventTable::NoChannel
                              << "Trap:  The load on the SIP channels has exceeded the threshold." << none
                              << false;
    QTest::newRow("specific 3") << 3 << 0 << 0 << int(EventCode::UnknownTrap) << EventTable::NoChannel
                                << "Trap:  unknow. " << none << false;
    QTest::newRow("specific 0") << 0 << 0 << 0 << int(EventCode::UnknownTrap) << EventTable::NoChannel
                                << "Trap:  unknow. " << none << false;
    // A specific value of 200 seen as a signed byte is -56. It must fall to the unknown trap, not
    // index a table.
    QTest::newRow("byte 200 read -56") << -56 << 0 << 0 << int(EventCode::UnknownTrap)
                                       << EventTable::NoChannel << "Trap:  unknow. " << none << false;
}

void TestGatewayDecode::traps()
{
    QFETCH(int, specific);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, code);
    QFETCH(int, channel);
    QFETCH(QString, text);
    QFETCH(int, edge);
    QFETCH(bool, failed);
    // decode needs no form state. The same three integers always give the same event.
    const GatewayTraps::TrapEvent ev = GatewayTraps::decode(specific, first, last);
    QCOMPARE(ev.code, code);
    QCOMPARE(ev.channel, channel);
    QCOMPARE(ev.text, text);
    QCOMPARE(int(ev.edge), edge);
    // Failed flag and port are checked only where the trap raises an edge.
    if (edge != GatewayTraps::TrapEvent::NoEdge) {
        QCOMPARE(ev.failed, failed);
        // The port is F - 1 in unsigned arithmetic, cut to its low byte. F 0 gives 255, and F
        // INT_MIN gives 0x7fffffff & 0xff = 255.
        QCOMPARE(int(ev.port), int((quint32(first) - 1u) & 0xffu));
    }
}

// applyEdge keeps one bit per port in a 16-bit mask (port 2 is 0x4, port 15 is 0x8000). It reports
// FailureEdge when a port's bit is newly set, RecoveryEdge when it is cleared, and NoChange when
// the bit already held that value.
void TestGatewayDecode::edges()
{
    using namespace GatewayTraps;
    quint16 mask = 0;
    int alarm = 0, notify = 0;
    // The first failure sets the kind's bit (E1AlarmBit is 0x2 here) in both the alarm word and
    // the notify word.
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 2, true, &alarm, &notify), FailureEdge);
    QCOMPARE(mask, quint16(0x4));
    QCOMPARE(alarm, 0x2);
    QCOMPARE(notify, 0x2);
    // Repeating a failure of the same port is no edge.
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 2, true, &alarm, &notify), NoChange);
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 0, true, &alarm, &notify), FailureEdge);
    // One of two failed ports recovers: an edge, but the bit stays.
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 2, false, &alarm, &notify), RecoveryEdge);
    QCOMPARE(alarm, 0x2);
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 0, false, &alarm, &notify), RecoveryEdge);
    // The alarm bit clears only once no port in the mask still fails.
    QCOMPARE(alarm, 0);
    QCOMPARE(notify, 0x2); // the latched word keeps it for the notifications
    // Recovery of a port that never failed is no edge.
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 3, false, &alarm, &notify), NoChange);
    // Ports 16 and 255 lie outside the 16-bit mask and change nothing. 255 is the port a trap with
    // F 0 yields.
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 16, true, &alarm, &notify), NoChange);
    QCOMPARE(applyEdge(&mask, E1AlarmBit, 255, true, &alarm, &notify), NoChange);
    QCOMPARE(mask, quint16(0));
    // The D-channel bit is kept apart from the E1 bit in the same words.
    quint16 dmask = 0;
    alarm = 0x1;
    notify = 0;
    QCOMPARE(applyEdge(&dmask, DChannelAlarmBit, 15, true, &alarm, &notify), FailureEdge);
    // 0x1 | 0x8 = 0x9: the D-channel bit is 0x8, and the bit already in the alarm word stays.
    QCOMPARE(alarm, 0x9);
    QCOMPARE(dmask, quint16(0x8000));
    QCOMPARE(applyEdge(&dmask, DChannelAlarmBit, 15, false, &alarm, &notify), RecoveryEdge);
    QCOMPARE(alarm, 0x1);
}

// No QApplication is built, so every call in this suite must run without widgets.
QTEST_APPLESS_MAIN(TestGatewayDecode)
#include "tst_gatewaydecode.moc"
