// The XEL-08's window-less parts: request lists, statistics texts, traps, the
// alarm words of loops, inputs, sensors and CTS probes, and the meter's texts.
#include <QDate>
#include <QTest>

#include "core/eventtable.h"
#include "core/xeldesc.h"
#include "xel/xelalarms.h"
#include "xel/xelmeter.h"
#include "xel/xelrequests.h"
#include "xel/xelstattext.h"
#include "xel/xeltraps.h"

using XelRequests::Request;

// Registers Steps with Qt's meta-type system so that a QVariant, and so a QTest data column, can
// hold a list of alarm steps.
Q_DECLARE_METATYPE(XelAlarms::Steps)

namespace {

// Reduces a request list to its codes in order, keeping repeats, so a whole poll plan can be
// compared as one int list.
QList<int> codes(const XelRequests::List &list)
{
    QList<int> out;
    for (const Request &r : list)
        out << r.code;
    return out;
}

// Builds the full object id from its tail the same way the library does, so each expected id in
// the tables is written only as its tail.
QString e(const char *tail)
{
    return XelRequests::oid(tail);
}

// Step builders in the shape XelAlarms returns. Raise and End always carry code 0, NoChannel and a
// null text, so a comparison with them checks those fields too.
XelAlarms::Step send(int code, int channel, const QString &text)
{
    return XelAlarms::Step{XelAlarms::Step::Send, code, channel, text};
}
XelAlarms::Step logOnly(int code, int channel, const QString &text)
{
    return XelAlarms::Step{XelAlarms::Step::LogOnly, code, channel, text};
}
XelAlarms::Step raise()
{
    return XelAlarms::Step{XelAlarms::Step::Raise, 0, EventTable::NoChannel, QString()};
}
XelAlarms::Step end()
{
    return XelAlarms::Step{XelAlarms::Step::End, 0, EventTable::NoChannel, QString()};
}

// Keeps only the first and last bound values and their count. With {0, 5, 71} the 5 is dropped, so
// a middle value can never affect decoding here. An empty list leaves firstValue and lastValue at
// TrapDesc's defaults. The default generic number 6 gives an enterprise-specific trap; 0 gives a
// standard one.
TrapDesc trap(int specific, QList<int> values, int generic = 6)
{
    TrapDesc t;
    t.genericTrap = generic;
    t.specificTrap = specific;
    t.valueCount = int(values.size());
    if (!values.isEmpty()) {
        t.firstValue = values.first();
        t.lastValue = values.last();
    }
    return t;
}

} // namespace

// Each slot is a QtTest case, and a slot ending in _data supplies the rows that the slot of the
// same name fetches.
class TestXelCore : public QObject
{
    Q_OBJECT
private slots:
    void objectsOfCodes_data();
    void objectsOfCodes();
    void pollPlan_data();
    void pollPlan();
    void downloadAndProbeLists();
    void statisticsOrder();
    void statText_data();
    void statText();
    void fieldTextsForTheirWidths();
    void traps_data();
    void traps();
    void loopAlarms();
    void trapOfALoopOrInputWithoutAName_data();
    void trapOfALoopOrInputWithoutAName();
    void bypassedLoops();
    void inputsAndSensors();
    void sensorsWithoutAReading_data();
    void sensorsWithoutAReading();
    void ctsProbes();
    void meterTexts();
    void controlsEscaped();
};

// Maps request codes to object ids. The last number of a per-loop or per-input id is the
// zero-based index: loop 2 ends in .1, loop 4 in .3, loop 1 in .0.
void TestXelCore::objectsOfCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("oid");
    QTest::newRow("device type") << int(XelRequests::DeviceType) << e(".100.4.0");
    QTest::newRow("name") << int(XelRequests::Name) << e(".5.1.3.0");
    QTest::newRow("checksum") << int(XelRequests::ConfigHash) << e(".5.2.2.0");
    QTest::newRow("loop 2 name") << 47 << e(".5.3.1.1.5.1");
    QTest::newRow("loop 4 type") << 54 << e(".5.3.1.1.2.3");
    QTest::newRow("loop 1 state") << int(XelRequests::LoopState1) << e(".5.3.1.1.3.0");
    QTest::newRow("input 2 state") << int(XelRequests::Input2State) << e(".5.7.1.1.3.1");
    QTest::newRow("input 2 name") << 77 << e(".5.7.1.1.4.1");
    QTest::newRow("mask") << 78 << e(".5.10.5.0");
    QTest::newRow("gprs server before its neighbours") << 91 << e(".5.10.14.0");
    QTest::newRow("gprs mode") << 87 << e(".5.10.16.0");
    QTest::newRow("smtp login") << 103 << e(".5.10.27.0");
    QTest::newRow("smtp server") << 100 << e(".5.10.29.0");
    QTest::newRow("dhcp") << 127 << e(".5.10.54.0");
    QTest::newRow("uptime") << 135 << e(".5.9.8.0");
    QTest::newRow("meter command") << int(XelRequests::MeterCommand) << e(".5.11.8.0");
    // A code with no object gives an empty id.
    QTest::newRow("no object") << 146 << QString();
}

void TestXelCore::objectsOfCodes()
{
    QFETCH(int, code);
    QFETCH(QString, oid);
    QCOMPARE(XelRequests::oidOfCode(code), oid);
}

// Each row sets the six PollState flags and lists the codes poll() must return, in order.
void TestXelCore::pollPlan_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("kdt");
    QTest::addColumn<int>("probes");
    QTest::addColumn<bool>("stat");
    QTest::addColumn<bool>("meter");
    QTest::addColumn<bool>("ctsPending");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> base{50, 59, 60, 61, 62, 63, 64, 65, 66, 67};
    // With a KDT present, the base plan leaves out code 64.
    const QList<int> noTemp{50, 59, 60, 61, 62, 63, 65, 66, 67};
    QList<int> stat = base;
    // The statistics codes follow the base plan. 135 and 136 come last, as .5.9.8.0 and .5.9.9.0
    // close statistics() in statisticsOrder.
    stat << 128 << 129 << 130 << 131 << 132 << 133 << 134 << 137 << 138 << 139 << 140 << 141 << 142 << 143 << 144
         << 145 << 135 << 136;
    // An unconfirmed device type reduces the plan to code 150 alone, whatever the other flags say.
    QTest::newRow("type not confirmed") << false << true << 3 << true << true << false << QList<int>{150};
    QTest::newRow("plain") << true << false << 0 << false << false << false << base;
    QTest::newRow("three probes") << true << true << 3 << false << false << false
                                  << (noTemp + QList<int>{154, 154, 155});
    // While the CTS poll is still pending, the three per-probe requests are left out, but 64 stays
    // out too.
    QTest::newRow("probes still being read") << true << true << 3 << false << false << true << noTemp;
    QTest::newRow("statistics shown") << true << false << 0 << true << false << false << stat;
    QTest::newRow("meter shown") << true << false << 0 << false << true << false
                                 << (base + QList<int>{161, 162, 163, 164});
}

// Builds the poll state from the row's flags and compares the resulting codes.
void TestXelCore::pollPlan()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, kdt);
    QFETCH(int, probes);
    QFETCH(bool, stat);
    QFETCH(bool, meter);
    QFETCH(bool, ctsPending);
    QFETCH(QList<int>, expected);
    XelRequests::PollState s;
    s.typeConfirmed = confirmed;
    s.kdtPresent = kdt;
    s.probes = probes;
    s.statisticsShown = stat;
    s.meterShown = meter;
    s.ctsPollPending = ctsPending;
    const XelRequests::List list = XelRequests::poll(s);
    QCOMPARE(codes(list), expected);
    // For the three-probe row, the per-probe requests are the last three. Their ids end in the
    // probe index 0 to 2, so the first and last probes are checked by id.
    if (confirmed && kdt && probes == 3 && !ctsPending) {
        QCOMPARE(list.at(list.size() - 3).oid, e(".5.8.1.1.2.0"));
        QCOMPARE(list.last().oid, e(".5.8.1.1.2.2"));
    }
}

// Checks the full settings download, the per-probe CTS settings and the start of polling.
void TestXelCore::downloadAndProbeLists()
{
    const XelRequests::List d = XelRequests::download();
    // The download holds 77 requests, with neither the no-object code 146 nor the configuration
    // hash among them.
    QCOMPARE(d.size(), 77);
    QVERIFY(!codes(d).contains(146));
    QVERIFY(!codes(d).contains(XelRequests::ConfigHash));
    // The download always ends with these four codes, in this order.
    QCOMPARE(codes(d.mid(d.size() - 4)),
        (QList<int>{XelRequests::AuxPowerMode, XelRequests::LoopPowerOffTime, XelRequests::CtsPresent,
            XelRequests::MeterPresent}));
    QCOMPARE(codes(d).indexOf(87) < codes(d).indexOf(91), true); // E.5.10.16.0 goes before E.5.10.14.0
    for (const Request &r : d)
        QVERIFY2(!r.oid.isEmpty(), qPrintable(QString::number(r.code)));

    // ctsSettings(n) gives three requests per probe, codes 156 to 158, repeated for each probe.
    // With zero probes it gives nothing.
    QVERIFY(XelRequests::ctsSettings(0).isEmpty());
    const XelRequests::List c = XelRequests::ctsSettings(3);
    QCOMPARE(codes(c), (QList<int>{156, 157, 158, 156, 157, 158, 156, 157, 158}));
    // Entry 3 is probe index 1's code 156, which ends in .3.1. Entry 8 is probe index 2's code
    // 158, which ends in .5.2.
    QCOMPARE(c.at(3).oid, e(".5.8.1.1.3.1"));
    QCOMPARE(c.at(8).oid, e(".5.8.1.1.5.2"));
    // Start of polling begins with the firmware version and serial number and ends with the same
    // code as the download.
    QCOMPARE(codes(XelRequests::startPolling()).mid(0, 2),
        (QList<int>{XelRequests::FwVersion, XelRequests::SerialNumber}));
    QCOMPARE(codes(XelRequests::startPolling()).last(), XelRequests::MeterPresent);
}

// The statistics list has 18 requests. Its first and last two ids are pinned; the rest are not
// checked here.
void TestXelCore::statisticsOrder()
{
    const XelRequests::List s = XelRequests::statistics();
    QCOMPARE(s.size(), 18);
    QCOMPARE(s.first().oid, e(".5.9.1.0"));
    QCOMPARE(s.at(16).oid, e(".5.9.8.0"));
    QCOMPARE(s.at(17).oid, e(".5.9.9.0"));
}

// An answer is "template;field;…": the first number picks a template, and the fields after it fill
// that template's markers.
void TestXelCore::statText_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown"); // null: the field keeps its text
    // Template 9 takes two fields: "9;12;3" gives "Error: 12 (3)".
    QTest::newRow("error") << "9;12;3" << "Error: 12 (3)";
    // The battery template joins two fields with a dot before " V", so 12 and 6 read 12.6 V.
    QTest::newRow("battery") << "16;12;6" << "connected (12.6 V)";
    QTest::newRow("uptime") << "19;3;04:15:20" << "3 day, 04:15:20";
    QTest::newRow("plain") << "2" << "Waiting for configuration ...";
    QTest::newRow("service") << "5" << "Service";
    QTest::newRow("not a number") << "abc" << "Not supported";
    QTest::newRow("empty") << "" << "Not supported";
    // The field count must match the markers exactly. Template 18 takes one field, so "18" and
    // "18;1;2" both give null.
    QTest::newRow("bare value") << "18;42" << "42";
    QTest::newRow("too few") << "18" << QString();
    QTest::newRow("too many") << "18;1;2" << QString();
    QTest::newRow("short error") << "9;12" << QString();
    QTest::newRow("out of range") << "25;1" << QString();
    // A negative or too large template number also gives null: the shown field keeps its text.
    // Only an answer that isn't a number gives "Not supported".
    QTest::newRow("negative") << "-1" << QString();
    QTest::newRow("losses") << "12;10;0;3" << "In progress: OK - 10, Errors - 0, Losses - 3";
    // Three empty fields still count as three fields and fill their markers with nothing.
    QTest::newRow("empty fields") << "10;;;" << "In progress: rx , tx , drop ";
    // Every field is put in once: a place marker inside a field stays as it is.
    QTest::newRow("marker in a field") << "9;%2;x" << "Error: %2 (x)";
    // A large answer of markers is not filled again and again, and is cut.
    const QString markers = QStringLiteral("%2").repeated(12000);
    // The first field is 12000 copies of "%2". The expected text is "Error: " followed by those
    // markers, cut to MaxShown. So the second field's "%2" never replaces them, and the cut
    // applies to the filled text.
    QTest::newRow("answer of markers")
        << QStringLiteral("9;%1;%2").arg(markers, markers.left(2))
        << (QStringLiteral("Error: ") + markers).left(XelStatText::MaxShown);
    // A single field longer than the limit is cut to MaxShown characters.
    QTest::newRow("long field cut") << QStringLiteral("18;") + QString(1000, QLatin1Char('a'))
                                    << QString(XelStatText::MaxShown, QLatin1Char('a'));
    // The double blanks between the pairs in template 23 are kept as they are.
    QTest::newRow("two blanks") << "23;1;2;3" << "Low - 1  Normal - 2  High - 3";
}

// Formats the answer with the translated templates.
void TestXelCore::statText()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    const QString text = XelStatText::format(XelStatText::translatedTemplates(), answer);
    // Nullness is compared on its own because QCOMPARE treats a null and an empty QString as
    // equal. A null result means "leave the field as it is", unlike "Not supported".
    QCOMPARE(text.isNull(), shown.isNull());
    QCOMPARE(text, shown);
}

// What the form makes room for: every statistics template with its place
// markers filled (and none left over), every state of the loops and inputs, and
// the sensors' readings at the ends of their ranges, "OFF" among them.
void TestXelCore::fieldTextsForTheirWidths()
{
    // Fills every marker of every template with "123456", giving one sample per template.
    const QStringList samples = XelStatText::samples(XelStatText::translatedTemplates(), QStringLiteral("123456"));
    QCOMPARE(samples.size(), XelStatText::TemplateCount);
    // No '%' may remain, so every marker of every template is filled.
    for (const QString &sample : samples)
        QVERIFY2(!sample.contains(QLatin1Char('%')), qPrintable(sample));
    QVERIFY(samples.contains(QStringLiteral("In progress: OK - 123456, Errors - 123456, Losses - 123456")));
    // The battery's "not connected" template is among the samples, filled as two fields around the
    // dot.
    QVERIFY(samples.contains(QStringLiteral("not connected (123456.123456 V)")));
    // Samples keep the templates' order: entry 23 is the template that statText_data selects with
    // "23;…".
    QCOMPARE(samples.at(23), QStringLiteral("Low - 123456  Normal - 123456  High - 123456"));

    // Splits a '|'-joined Latin-1 literal into the expected list.
    const auto list = [](const char *joined) { return QString::fromLatin1(joined).split(QLatin1Char('|')); };
    // Seven loop states. Index 6 is "Undefined", the text that loopAlarms expects for state 6 and
    // above.
    QCOMPARE(XelAlarms::loopStateTexts(), list("Inactive|Normal|Alarm|Firefighter|Flooding|Damage|Undefined"));
    QCOMPARE(XelAlarms::inputStateTexts(), list("Inactive|Norm|Alarm"));
    QCOMPARE(XelAlarms::humidityTexts(), list("0|100|254|OFF"));
    QCOMPARE(XelAlarms::temperatureTexts(), list("OFF|-49|127"));
    QCOMPARE(XelAlarms::batteryTexts(), list("0.0|199.9|219.9|OFF"));
}

// The specific trap number picks the kind: 1 humidity, 2 temperature, 3 battery, 4 input, 5 loop,
// 6 CTS, 8 reboot. Other numbers are unknown but not malformed.
void TestXelCore::traps_data()
{
    QTest::addColumn<TrapDesc>("trap");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("textEnd");
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("malformed");
    QTest::newRow("humidity") << trap(1, {73}) << int(EventCode::HumidityThresholdTrap)
                              << EventTable::NoChannel << ": 73" << int(XelTraps::Humidity) << false;
    QTest::newRow("temperature") << trap(2, {-5}) << int(EventCode::TemperatureThresholdTrap)
                                 << EventTable::NoChannel << "threshold: -5" << int(XelTraps::Temperature)
                                 << false;
    // The battery value is in tenths of a volt and is always shown with one decimal: 118 reads
    // 11.8, 120 reads 12.0.
    QTest::newRow("battery") << trap(3, {118}) << int(EventCode::BatteryThresholdTrap)
                             << EventTable::NoChannel << ": 11.8" << int(XelTraps::Battery) << false;
    QTest::newRow("battery whole") << trap(3, {120}) << int(EventCode::BatteryThresholdTrap)
                                   << EventTable::NoChannel << ": 12.0" << int(XelTraps::Battery) << false;
    // A threshold trap without its value is still that threshold's event; no value
    // is made up for the display (-1 would read as a humidity, a temperature).
    QTest::newRow("humidity without value")
        << trap(1, {}) << int(EventCode::HumidityThresholdTrap) << EventTable::NoChannel
        << "humidity threshold: no value" << int(XelTraps::NoDisplay) << false;
    // Without a value, a threshold trap keeps its code but shows "no value" and has no display.
    QTest::newRow("temperature without value")
        << trap(2, {}) << int(EventCode::TemperatureThresholdTrap) << EventTable::NoChannel
        << "temperature threshold: no value" << int(XelTraps::NoDisplay) << false;
    QTest::newRow("battery without value")
        << trap(3, {}) << int(EventCode::BatteryThresholdTrap) << EventTable::NoChannel
        << "voltage threshold: no value" << int(XelTraps::NoDisplay) << false;
    // -1 is an ordinary temperature reading and is displayed.
    QTest::newRow("temperature of -1 reported")
        << trap(2, {-1}) << int(EventCode::TemperatureThresholdTrap) << EventTable::NoChannel
        << "threshold: -1" << int(XelTraps::Temperature) << false;
    // Input traps are {index, state}. The channel is the index, the text numbers it from 1, and
    // states 1 and 2 add 1 and 2 to Input220Trap.
    QTest::newRow("input on") << trap(4, {0, 1}) << int(EventCode::Input220Trap + 1) << 0 << "input #1: On"
                              << int(XelTraps::Input) << false;
    QTest::newRow("input off") << trap(4, {1, 2}) << int(EventCode::Input220Trap + 2) << 1 << "input #2: Off"
                               << int(XelTraps::Input) << false;
    // State 3 uses Input220Trap itself with the "Disconnected state" text, still on the input's
    // channel.
    QTest::newRow("input missing is an input event")
        << trap(4, {0, 3}) << int(EventCode::Input220Trap) << 0 << "220 V input #1: Disconnected state"
        << int(XelTraps::Input) << false;
    // Input state 4 is outside the table: an unknown, malformed trap.
    QTest::newRow("input state out of table")
        << trap(4, {0, 4}) << int(EventCode::UnknownTrap) << EventTable::NoChannel << "Trap:  unknow. "
        << int(XelTraps::NoDisplay) << true;
    // Index 5 is past the two input names. The event keeps its state's code but gets no channel
    // and no display, and it is not marked malformed.
    QTest::newRow("input of no input")
        << trap(4, {5, 1}) << int(EventCode::Input220Trap + 1) << EventTable::NoChannel << "input #65535: On"
        << int(XelTraps::NoDisplay) << false;
    // Loop traps are {index, state}, with code LoopTrap plus the state. Index 1 is channel 1 and
    // is written as #2.
    QTest::newRow("loop alarm") << trap(5, {1, 2}) << int(EventCode::LoopTrap + 2) << 1 << "loop condition #2: Alarm"
                                << int(XelTraps::Loop) << false;
    QTest::newRow("loop damage") << trap(5, {3, 5}) << int(EventCode::LoopTrap + 5) << 3
                                 << "loop condition #4: Damage" << int(XelTraps::Loop) << false;
    // Loop states outside 0 to 5, negative ones included, and a loop trap with no values are all
    // malformed unknown traps.
    QTest::newRow("loop state out of table")
        << trap(5, {1, 6}) << int(EventCode::UnknownTrap) << EventTable::NoChannel << "Trap:  unknow. "
        << int(XelTraps::NoDisplay) << true;
    QTest::newRow("loop negative state")
        << trap(5, {1, -1}) << int(EventCode::UnknownTrap) << EventTable::NoChannel << "Trap:  unknow. "
        << int(XelTraps::NoDisplay) << true;
    QTest::newRow("loop without bindings")
        << trap(5, {}) << int(EventCode::UnknownTrap) << EventTable::NoChannel << "Trap:  unknow. "
        << int(XelTraps::NoDisplay) << true;
    // CTS traps are {probe index, temperature}, and the text names the probe by its number and
    // name.
    QTest::newRow("cts") << trap(6, {1, 70}) << int(EventCode::CtsThresholdTrap) << 1
                         << "CTS #2(KDT_2) crossing the temperature threshold" << int(XelTraps::Cts) << false;
    // Index 2 is past the two probe names, so the trap is malformed.
    QTest::newRow("cts of no probe") << trap(6, {2, 70}) << int(EventCode::UnknownTrap)
                                     << EventTable::NoChannel << "Trap:  unknow. " << int(XelTraps::NoDisplay)
                                     << true;
    // One value names the probe; it is no temperature for its display.
    QTest::newRow("cts with one value")
        << trap(6, {1}) << int(EventCode::CtsThresholdTrap) << 1
        << "CTS #2(KDT_2) crossing the temperature threshold" << int(XelTraps::NoDisplay) << false;
    // With one value, that value is taken as the probe index, so 70 names no probe.
    QTest::newRow("cts with one value naming no probe")
        << trap(6, {70}) << int(EventCode::UnknownTrap) << EventTable::NoChannel << "Trap:  unknow. "
        << int(XelTraps::NoDisplay) << true;
    // With three values, the first is the probe and the last the temperature.
    QTest::newRow("cts of three values")
        << trap(6, {0, 5, 71}) << int(EventCode::CtsThresholdTrap) << 0
        << "CTS #1(KDT_1) crossing the temperature threshold" << int(XelTraps::Cts) << false;
    QTest::newRow("cts without bindings")
        << trap(6, {}) << int(EventCode::UnknownTrap) << EventTable::NoChannel << "Trap:  unknow. "
        << int(XelTraps::NoDisplay) << true;
    // Specific trap 8 maps to ProgramExitTrap + 5, with the command name in its text.
    QTest::newRow("reboot") << trap(8, {}) << int(EventCode::ProgramExitTrap + 5) << EventTable::NoChannel
                            << "(esCmdReboot)" << int(XelTraps::NoDisplay) << false;
    // Unknown kinds are not malformed, unlike bad values of a known kind.
    QTest::newRow("kind 7") << trap(7, {1}) << int(EventCode::UnknownTrap) << EventTable::NoChannel
                            << "Trap:  unknow. " << int(XelTraps::NoDisplay) << false;
    QTest::newRow("negative kind") << trap(-3, {1}) << int(EventCode::UnknownTrap) << EventTable::NoChannel
                                   << "Trap:  unknow. " << int(XelTraps::NoDisplay) << false;
}

// Decodes each row against four loop names, two input names and two probe names, which set the
// index bounds the rows test.
void TestXelCore::traps()
{
    QFETCH(TrapDesc, trap);
    QFETCH(int, code);
    QFETCH(int, channel);
    QFETCH(QString, textEnd);
    QFETCH(int, display);
    QFETCH(bool, malformed);
    XelTraps::Names names;
    names.loops = {QStringLiteral("Door"), QStringLiteral("Hall"), QStringLiteral("Yard"), QStringLiteral("Roof")};
    names.inputs = {QStringLiteral("Mains"), QStringLiteral("Gen")};
    names.probes = {QStringLiteral("KDT_1"), QStringLiteral("KDT_2")};
    const XelTraps::Decoded d = XelTraps::decode(trap, names);
    QVERIFY(!d.standard);
    QCOMPARE(d.code, code);
    QCOMPARE(d.channel, channel);
    // Only the end of the text is pinned, since the rows list only their endings.
    QVERIFY2(d.text.endsWith(textEnd), qPrintable(d.text));
    QCOMPARE(int(d.display), display);
    QCOMPARE(d.malformed, malformed);
    // Whenever a display is chosen, its value is the trap's last bound value.
    if (d.display != XelTraps::NoDisplay)
        QCOMPARE(d.value, trap.lastValue);
    // Generic trap 0 is decoded as a standard trap, apart from the enterprise kinds.
    QVERIFY(XelTraps::decode(::trap(0, {}, 0), names).standard);
}

// XelAlarms writes the alarm and notification words and reads the bypass mask through pointers to
// the caller's variables, so these are set before any loop call. loop(index, state, display)
// returns the steps and fills the display.
void TestXelCore::loopAlarms()
{
    int alarm = 0, notify = 0;
    quint8 bypass = 0;
    XelAlarms a;
    a.alarmFlags = &alarm;
    a.notifyFlags = &notify;
    a.bypassMask = &bypass;
    a.loopNames[1] = QStringLiteral("Hall");
    XelAlarms::Display d;

    // The first report of the normal state is no change; inactive is a quiet event.
    QVERIFY(a.loop(0, 1, &d).isEmpty());
    // The first report of a loop gives no steps, but the display is still filled.
    QCOMPARE(d.text, QStringLiteral("Normal"));
    // A loop with no name is called "Loop #n", with n counted from 1. The inactive state is sent
    // without raising anything.
    QCOMPARE(a.loop(2, 0, &d),
        (XelAlarms::Steps{
            send(EventCode::LoopState, 2, QStringLiteral(" - Loop 3 (Loop #3) is in an inactive state"))}));

    // Loop 2 (index 1) into alarm: bits first, then the signal, then the event.
    QCOMPARE(a.loop(1, 2, &d),
        (XelAlarms::Steps{raise(),
            send(EventCode::LoopState + 2, 1, QStringLiteral(" - Loop 2 (Hall) is went into alarm state"))}));
    // Into alarm, both words get LoopBit. The per-loop bit for index 1 is 0x02, and alarmLoop
    // records the index.
    QCOMPARE(d.palette, XelAlarms::AlarmPalette);
    QCOMPARE(alarm, XelAlarms::LoopBit);
    QCOMPARE(notify, XelAlarms::LoopBit);
    // loopAlarmBits has one bit per loop index; the shared LoopBit stays set while any of them is
    // set.
    QCOMPARE(int(a.loopAlarmBits), 0x02);
    QCOMPARE(int(a.alarmLoop), 1);
    QVERIFY(a.loop(1, 2, &d).isEmpty()); // repeated: nothing

    // Two loops in alarm; one returns: its alarm ends, the word stays.
    QCOMPARE(a.loop(0, 3, &d).size(), 2);
    // Loop 0 ends its own alarm, but the word keeps LoopBit because loop 1 is still in alarm. Only
    // the last loop back clears it.
    QCOMPARE(a.loop(0, 1, &d).first(), end());
    QCOMPARE(alarm, XelAlarms::LoopBit);
    QCOMPARE(a.loop(1, 1, &d).first(), end());
    QCOMPARE(alarm, 0);
    QCOMPARE(int(a.loopAlarmBits), 0);

    // Undefined states, one after the other: two alarms; above 5 shows white.
    QCOMPARE(a.loop(3, 6, &d).first(), raise());
    QCOMPARE(d.text, QStringLiteral("Undefined"));
    // States 6 and above show "Undefined" on a white palette.
    QCOMPARE(d.palette, XelAlarms::WhitePalette);
    // States above 6, even unsigned(-1), map to the same event code as state 6.
    QCOMPARE(a.loop(3, 9, &d).at(1).code, EventCode::LoopState + 6);
    QCOMPARE(a.loop(3, unsigned(-1), &d).at(1).code, EventCode::LoopState + 6);
    // Loop index 4 gives no steps, even for an alarm state.
    QVERIFY(a.loop(4, 2, &d).isEmpty());
}

// A controller not yet read has no loop or input names: its loop and input
// traps' lines in the form's log read as the live log reads their code and
// channel, the loop or input by its number, with no empty name.
void TestXelCore::trapOfALoopOrInputWithoutAName_data()
{
    // Each row expects the full log text, prefix included, for names that are null or blank.
    QTest::addColumn<TrapDesc>("trap");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");
    // State 3 of a loop reads "Fire" in the trap text.
    QTest::newRow("loop 2") << trap(5, {1, 3}) << int(EventCode::LoopTrap + 3) << 1
                            << " - Trap: Change of loop condition #2: Fire";
    QTest::newRow("input 1") << trap(4, {0, 1}) << int(EventCode::Input220Trap + 1) << 0
                             << " - Trap: Changing the status of the sensor 220V input #1: On";
    // Input index 1 is named "  ": blanks count as no name, and the input is called by its number.
    QTest::newRow("input 2, a name of blanks")
        << trap(4, {1, 3}) << int(EventCode::Input220Trap) << 1
        << " - Trap: Voltage present 220 V input #2: Disconnected state";
}

void TestXelCore::trapOfALoopOrInputWithoutAName()
{
    QFETCH(TrapDesc, trap);
    XelTraps::Names names;
    // Loop index 1 and both inputs have no usable name. The other loops are named, so only the
    // indexes tested are empty.
    names.loops = {QStringLiteral("Door"), QString(), QStringLiteral("Yard"), QStringLiteral("Roof")};
    names.inputs = {QString(), QStringLiteral("  ")};
    const XelTraps::Decoded d = XelTraps::decode(trap, names);
    // QTEST compares against the row's column of the same name.
    QTEST(d.code, "code");
    QTEST(d.channel, "channel");
    QTEST(d.text, "text");
}

void TestXelCore::bypassedLoops()
{
    int alarm = 0, notify = 0;
    // Bit 0 set: loop index 0 is bypassed.
    quint8 bypass = 0x1;
    XelAlarms a;
    a.alarmFlags = &alarm;
    a.notifyFlags = &notify;
    a.bypassMask = &bypass;
    a.loopNames[0] = QStringLiteral("Door");
    XelAlarms::Display d;

    // A bypassed loop's alarm is only written into the form's log and is not
    // latched for the notifications nor named by them.
    a.alarmLoop = 3;
    // alarmLoop is preset to 3 to show that a bypassed alarm leaves it alone. Only a LogOnly step
    // comes, with "(BYPASS)" appended.
    QCOMPARE(a.loop(0, 3, &d),
        (XelAlarms::Steps{logOnly(EventCode::LoopState + 3, 0,
            QStringLiteral(" - Loop 1 (Door) is in a state of fire alarm(BYPASS)"))}));
    // The alarm word still gets LoopBit, but neither the notification word nor the per-loop bits
    // do.
    QCOMPARE(alarm, XelAlarms::LoopBit);
    QCOMPARE(notify, 0);
    QCOMPARE(int(a.alarmLoop), 3);
    QCOMPARE(int(a.loopAlarmBits), 0);
    // Returning to normal gives one step and clears the alarm word.
    QCOMPARE(a.loop(0, 1, &d).size(), 1);
    QCOMPARE(alarm, 0);

    // In service into alarm, then bypassed, then back to normal: the alarm it
    // raised ends and its bit clears.
    bypass = 0;
    // In service, the same loop raises and sets its own per-loop bit.
    QCOMPARE(a.loop(0, 2, &d).first(), raise());
    QCOMPARE(int(a.loopAlarmBits), 1);
    // Bypassed again before it returns. The return is logged with "(BYPASS)", and the alarm it
    // raised in service still ends.
    bypass = 1;
    QCOMPARE(a.loop(0, 1, &d),
        (XelAlarms::Steps{logOnly(EventCode::LoopState + 1, 0,
                              QStringLiteral(" - Loop 1 (Door) is in the normal state(BYPASS)")),
            end()}));
    QCOMPARE(int(a.loopAlarmBits), 0);
    QCOMPARE(alarm, 0);
    // Quiet to quiet is sent normally, bypass or not.
    QCOMPARE(a.loop(0, 0, &d).first().kind, XelAlarms::Step::Send);
}

void TestXelCore::inputsAndSensors()
{
    int alarm = 0, notify = 0;
    XelAlarms a;
    a.alarmFlags = &alarm;
    a.notifyFlags = &notify;
    a.inputNames[0] = QStringLiteral("Mains");
    XelAlarms::Display d;

    // The first report of an input gives no steps.
    QVERIFY(a.input(0, 1, &d).isEmpty());
    // Input 1 or 2 as the screens number them; the stored channel is the index.
    QCOMPARE(a.input(0, 3, &d),
        (XelAlarms::Steps{send(
            EventCode::Input220State + 2, 0, QStringLiteral(" - Voltage present 220 V input #1 (Mains) - Inactive state"))}));
    // Input state 3 is "Inactive" with code Input220State + 2; state 2 is the alarm with + 1.
    QCOMPARE(d.text, QStringLiteral("Inactive"));
    // An input sends first, then signals. One without a name is called by its label.
    QCOMPARE(a.input(1, 2, &d),
        (XelAlarms::Steps{send(EventCode::Input220State + 1, 1,
                              QStringLiteral(" - Voltage present 220 V input #2 (Input 220V #2) - Alarm state")),
            raise()}));
    // Input index 1 uses Input2Bit, and returning to state 1 ends the alarm as the last step.
    QCOMPARE(alarm, XelAlarms::Input2Bit);
    QCOMPARE(a.input(1, 1, &d).last(), end());
    QCOMPARE(alarm, 0);

    // Humidity thresholds 20 to 80.
    a.humidLowVal = 20;
    a.humidHighVal = 80;
    // A reading inside the thresholds gives no steps on a normal palette.
    QVERIFY(a.humidity(50, &d).isEmpty());
    QCOMPARE(d.palette, XelAlarms::NormalPalette);
    // A reading on a threshold gives no event but is painted with the damage palette.
    QVERIFY(a.humidity(20, &d).isEmpty());
    QCOMPARE(d.palette, XelAlarms::DamagePalette);
    // 81 is past the upper threshold: the event is sent, then the alarm is raised.
    QCOMPARE(a.humidity(81, &d),
        (XelAlarms::Steps{send(EventCode::HumidityAlarm, EventTable::NoChannel,
                              QStringLiteral(" - Alarm! Humidity went beyond")),
            raise()}));
    QCOMPARE(alarm, XelAlarms::HumidityBit);
    // Off while in alarm: the event, and the alarm stays (sensorsWithoutAReading).
    QCOMPARE(a.humidity(255, &d),
        (XelAlarms::Steps{send(EventCode::HumidityInactive, EventTable::NoChannel,
                              QStringLiteral(" - Humidity sensor inactive"))}));
    // 255 means no reading: the display is disabled and the alarm bit stays.
    QVERIFY(!d.enabled);
    QCOMPARE(alarm, XelAlarms::HumidityBit);
    // A reading inside the thresholds again ends the alarm.
    QCOMPARE(a.humidity(50, &d).last(), end());
    QCOMPARE(alarm, 0);

    // Temperature thresholds -10 to 40.
    a.extLowValue = -10;
    a.extHighValue = 40;
    // -49 is below -10, so it raises an alarm.
    QVERIFY(a.temperature(-49, &d).first().code == EventCode::TemperatureAlarm); // -49 is a reading
    // -50 and -128 both mean no reading. Only the change into that state is reported, so -128
    // right after -50 gives nothing.
    QCOMPARE(a.temperature(-50, &d).first().code, EventCode::TemperatureInactive);
    QVERIFY(a.temperature(-128, &d).isEmpty());
    // Still the bit set by -49: going off does not clear it.
    QCOMPARE(alarm, XelAlarms::TemperatureBit); // off, the alarm of -49 stays
    QCOMPARE(a.temperature(0, &d).last(), end());

    // Battery thresholds are in volts, and readings are in tenths.
    a.voltLowVal = 11.0;
    a.voltHighVal = 12.3;
    // 123 is 12.3 V, on the upper threshold: no event, damage palette.
    QVERIFY(a.battery(123, &d).isEmpty());
    QCOMPARE(d.text, QStringLiteral("12.3"));
    QCOMPARE(d.palette, XelAlarms::DamagePalette);
    // The battery: bits, event, then the signal.
    QCOMPARE(a.battery(124, &d),
        (XelAlarms::Steps{send(EventCode::BatteryAlarm, EventTable::NoChannel,
                              QStringLiteral(" - Alarm! The battery voltage is out of range")),
            raise()}));
    // 124 is beyond it and raises. 130 is still beyond and gives nothing more.
    QCOMPARE(alarm, XelAlarms::BatteryBit);
    QVERIFY(a.battery(130, &d).isEmpty());
    QCOMPARE(a.battery(122, &d).last(), end());
    QCOMPARE(alarm, 0);
    // 120 is shown as "12.0", one decimal like its thresholds.
    a.battery(120, &d);
    QCOMPARE(d.text, QStringLiteral("12.0")); // as its thresholds show, one decimal
}

// The steps of one report, short: "send 50", "raise", "end".
static QStringList kinds(const XelAlarms::Steps &steps)
{
    // Codes are kept only for Send and LogOnly. Raise and End carry none worth comparing.
    QStringList out;
    for (const XelAlarms::Step &s : steps) {
        switch (s.kind) {
        case XelAlarms::Step::Send: out << QStringLiteral("send %1").arg(s.code); break;
        case XelAlarms::Step::LogOnly: out << QStringLiteral("log %1").arg(s.code); break;
        case XelAlarms::Step::Raise: out << QStringLiteral("raise"); break;
        case XelAlarms::Step::End: out << QStringLiteral("end"); break;
        }
    }
    return out;
}

// A humidity or temperature sensor that goes off (the device says so, or its
// object is gone: the form then reports the same no-reading value) keeps the
// alarm it raised: bit, tree marks and folder stay until a reading within the
// thresholds comes. Going off raises nothing either.
void TestXelCore::sensorsWithoutAReading_data()
{
    // The sensor under test: humidity, or otherwise temperature.
    QTest::addColumn<bool>("humidity");
    QTest::addColumn<QList<int>>("readings");
    // An empty entry means the reading gave no steps.
    QTest::addColumn<QStringList>("steps"); // per reading, joined by "|"
    QTest::addColumn<QList<int>>("alarmed"); // the sensor's bit after each reading
    using namespace EventCode;
    // Expected step strings, written as kinds() spells them.
    const QString hOff = QStringLiteral("send %1").arg(HumidityInactive);
    const QString hBeyond = QStringLiteral("send %1|raise").arg(HumidityAlarm);
    const QString hWithin = QStringLiteral("send %1").arg(HumidityNormal);
    const QString tOff = QStringLiteral("send %1").arg(TemperatureInactive);
    const QString tBeyond = QStringLiteral("send %1|raise").arg(TemperatureAlarm);
    const QString tWithin = QStringLiteral("send %1").arg(TemperatureNormal);
    // Off while in alarm keeps the bit. The next reading within sends the normal event and then
    // ends the alarm.
    QTest::newRow("humidity beyond, off, within") << true << QList<int>{95, 255, 50}
                                                  << QStringList{hBeyond, hOff, hWithin + QStringLiteral("|end")}
                                                  << QList<int>{1, 1, 0};
    // A second 255 gives nothing. 80 sits on the upper threshold and counts as within.
    QTest::newRow("humidity off twice, then at the threshold")
        << true << QList<int>{95, 255, 255, 80} << QStringList{hBeyond, hOff, QString(), hWithin + QStringLiteral("|end")}
        << QList<int>{1, 1, 1, 0};
    // Beyond again after the gap: the same alarm, told but not raised twice.
    QTest::newRow("humidity beyond, off, beyond again")
        << true << QList<int>{95, 255, 90, 50}
        << QStringList{hBeyond, hOff, QStringLiteral("send %1").arg(HumidityAlarm), hWithin + QStringLiteral("|end")}
        << QList<int>{1, 1, 1, 0};
    // Without an alarm, going off and coming back give only their events and never touch the bit.
    // The first reading of 50 gives nothing.
    QTest::newRow("humidity off without an alarm") << true << QList<int>{50, 255, 50}
                                                   << QStringList{QString(), hOff, hWithin} << QList<int>{0, 0, 0};
    // Temperature uses -50 as its off value.
    QTest::newRow("temperature beyond, off, within") << false << QList<int>{45, -50, 21}
                                                     << QStringList{tBeyond, tOff, tWithin + QStringLiteral("|end")}
                                                     << QList<int>{1, 1, 0};
    // TemperatureNoReading acts like -50, and -10 on the lower threshold counts as within.
    QTest::newRow("temperature below, no reading, at the threshold")
        << false << QList<int>{-11, XelAlarms::TemperatureNoReading, -10}
        << QStringList{tBeyond, tOff, tWithin + QStringLiteral("|end")} << QList<int>{1, 1, 0};
    // Going off before any alarm reports the off state but raises nothing. -128 after a beyond
    // reading is also an off value.
    QTest::newRow("temperature off first, then beyond, off, within")
        << false << QList<int>{-50, 45, -128, 0}
        << QStringList{tOff, tBeyond, tOff, tWithin + QStringLiteral("|end")} << QList<int>{0, 1, 1, 0};
}

// Each row drives a fresh XelAlarms through its readings, checking the steps and the alarm word
// after each one.
void TestXelCore::sensorsWithoutAReading()
{
    QFETCH(bool, humidity);
    QFETCH(QList<int>, readings);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, alarmed);
    // The thresholds are the same as in inputsAndSensors: humidity 20 to 80, temperature -10 to
    // 40.
    int alarm = 0, notify = 0;
    XelAlarms a;
    a.alarmFlags = &alarm;
    a.notifyFlags = &notify;
    a.humidLowVal = 20;
    a.humidHighVal = 80;
    a.extLowValue = -10;
    a.extHighValue = 40;
    const int bit = humidity ? XelAlarms::HumidityBit : XelAlarms::TemperatureBit;
    // Another condition's bit stays untouched throughout.
    alarm = XelAlarms::BatteryBit;
    // A fresh Display per reading, so no field carries over from the previous one.
    for (int i = 0; i < readings.size(); ++i) {
        XelAlarms::Display d;
        const XelAlarms::Steps got = humidity ? a.humidity(readings.at(i), &d) : a.temperature(readings.at(i), &d);
        // Compared as one joined string, so the order and count of the steps both matter.
        QCOMPARE(kinds(got).join(QLatin1Char('|')), steps.at(i));
        QCOMPARE(alarm, XelAlarms::BatteryBit | (alarmed.at(i) ? bit : 0));
    }
}

// cts(probes, reading, index, display) judges the probe at the index and keeps its state in the
// CtsSensor.
void TestXelCore::ctsProbes()
{
    int alarm = 0, notify = 0;
    XelAlarms a;
    a.alarmFlags = &alarm;
    a.notifyFlags = &notify;
    // The probes are allocated here, owned by this test and deleted at its end. Their names appear
    // in the texts.
    QList<CtsSensor *> probes;
    for (int i = 0; i < 2; ++i) {
        auto *p = new CtsSensor;
        p->name = QStringLiteral("KDT_%1").arg(i + 1);
        probes << p;
    }
    XelAlarms::Display d;

    // Within the thresholds after a new record: no event.
    QVERIFY(a.cts(probes, 20, 0, &d).isEmpty());
    // -1 °C is a reading like any other, and shows as a negative number.
    QVERIFY(a.cts(probes, -1, 0, &d).isEmpty());
    QCOMPARE(d.text, QStringLiteral("-1"));
    // The probe's state is still 0 after readings inside its thresholds.
    QCOMPARE(probes.at(0)->state, 0);
    // Only the no-reading value means no reading.
    QCOMPARE(a.cts(probes, 255, 0, &d),
        (XelAlarms::Steps{
            raise(), send(EventCode::CtsInactive, 0, QStringLiteral(" - CTS #1(KDT_1) inactive "))}));
    // 255 shows "OFF", and the raise comes before the inactive event, unlike inputs.
    QCOMPARE(d.text, QStringLiteral("OFF"));
    QCOMPARE(alarm, XelAlarms::CtsBit);
    // A repeated 255 gives nothing.
    QVERIFY(a.cts(probes, 255, 0, &d).isEmpty());

    // 55 is within, 56 beyond: the notification piece grows once.
    QVERIFY(a.cts(probes, 55, 1, &d).isEmpty());
    // No thresholds are set in this test, so 55 and 56 straddle the limits it leaves in place. The
    // alarm is the last step.
    QCOMPARE(a.cts(probes, 56, 1, &d).last().code, EventCode::CtsAlarm);
    // The beyond probe is added to the notification text once. Further beyond readings neither add
    // it again nor send anything.
    QCOMPARE(a.ctsNotifyText, QStringLiteral(" CTS #2(KDT_2),"));
    QVERIFY(a.cts(probes, 60, 1, &d).isEmpty());
    // A repeated beyond reading keeps the colours and updates only the text.
    QVERIFY(d.keepColours);
    QCOMPARE(d.text, QStringLiteral("60"));
    QCOMPARE(a.ctsNotifyText, QStringLiteral(" CTS #2(KDT_2),"));

    // Probe 0 back to normal while probe 1 is beyond: the event, but the alarm stays.
    QCOMPARE(a.cts(probes, 10, 0, &d),
        (XelAlarms::Steps{
            send(EventCode::CtsNormal, 0, QStringLiteral(" - CTS #1(KDT_1) is in the normal state "))}));
    // Probe 0's normal event comes, but CtsBit stays while probe 1 is beyond.
    QCOMPARE(alarm, XelAlarms::CtsBit);
    // Probe 1 returning ends the alarm and clears the word.
    QCOMPARE(a.cts(probes, 10, 1, &d).first(), end());
    QCOMPARE(alarm, 0);
    // Probe index 7 is past the list and gives no steps.
    QVERIFY(a.cts(probes, 10, 7, &d).isEmpty());

    // A probe without a reading keeps the alarm that another probe's return
    // within its thresholds would end; its own reading within them ends it.
    QCOMPARE(a.cts(probes, 255, 0, &d).first(), raise());
    // Each probe going into alarm raises again, even with another probe's alarm already active.
    QCOMPARE(a.cts(probes, 70, 1, &d).first(), raise());
    // Probe 1 returns: its event only, since probe 0 still has no reading.
    QCOMPARE(a.cts(probes, 10, 1, &d),
        (XelAlarms::Steps{
            send(EventCode::CtsNormal, 1, QStringLiteral(" - CTS #2(KDT_2) is in the normal state "))}));
    QCOMPARE(alarm, XelAlarms::CtsBit);
    // Probe 0's own reading inside its thresholds ends the alarm.
    QCOMPARE(a.cts(probes, 10, 0, &d).first(), end());
    QCOMPARE(alarm, 0);
    qDeleteAll(probes);
}

// readings() parses "flag value" pairs, always eight of them.
void TestXelCore::meterTexts()
{
    // Pairs are 1 12345, 1 500, 1 1500, 0 7, 1 23012, 1 1500, 1 5000 and 0x1 0x5f. Flags and
    // values may be hex.
    const QList<XelMeter::Pair> r = XelMeter::readings(QStringLiteral("1 12345 1 500 1 1500 0 7 1 23012 1 1500 1 5000 0x1 0x5f"));
    QCOMPARE(r.size(), 8);
    QCOMPARE(XelMeter::number(r.at(0).value), QStringLiteral("12.345"));
    // The same raw 1500 reads "15" at pair 2 and "1.5" at pair 5, so readings() scales each value
    // by its position. number() trims trailing zeros.
    QCOMPARE(XelMeter::number(r.at(2).value), QStringLiteral("15"));
    // Flag 0 marks a pair as not present.
    QVERIFY(!r.at(3).present);
    QCOMPARE(XelMeter::number(r.at(5).value), QStringLiteral("1.5"));
    // 0x5f is 95, shown as "0.95".
    QCOMPARE(XelMeter::number(r.at(7).value), QStringLiteral("0.95"));
    // Every present pair of a well-formed answer is valid.
    for (const XelMeter::Pair &p : r)
        QVERIFY(p.valid || !p.present);
    // Whole numbers only, in the bases the meter may use; anything else is no
    // reading at all, never a part of one.
    const struct {
        // Each case is a token, whether readInt accepts it, and the value it must leave.
        const char *token;
        bool ok;
        int value;
    } ints[] = {{"010", true, 8}, {"0b11", true, 3}, {"0x1f", true, 31}, {"-12", true, -12}, {"12345", true, 12345},
                {"x", false, 0}, {"abc", false, 0}, {"12x45", false, 0}, {"1.5", false, 0}, {"", false, 0}};
    // 010 is octal 8 and 0b11 is binary 3. On failure the value is set to 0, not left at -1.
    for (const auto &t : ints) {
        int value = -1;
        QCOMPARE(XelMeter::readInt(QLatin1String(t.token), &value), t.ok);
        QCOMPARE(value, t.value);
    }
    // Malformed values, a malformed flag and a short answer: present, not valid.
    const QList<XelMeter::Pair> bad = XelMeter::readings(QStringLiteral("1 12x45 1 abc 0 zz 1 500 y 7 1"));
    // The cut-short answer still yields eight pairs.
    QCOMPARE(bad.size(), 8);
    QVERIFY(bad.at(0).present && !bad.at(0).valid);
    QVERIFY(bad.at(1).present && !bad.at(1).valid);
    // A pair flagged 0 is not present, whatever its value token holds.
    QVERIFY(!bad.at(2).present);
    QVERIFY(bad.at(3).present && bad.at(3).valid);
    // A flag that isn't a number, "y", still makes the pair present, but not valid.
    QVERIFY(bad.at(4).present && !bad.at(4).valid);
    QVERIFY(bad.at(5).present && !bad.at(5).valid);
    // The last pair lies past the tokens given and is present but not valid.
    QVERIFY(bad.at(7).present && !bad.at(7).valid);

    // The first token is day.month.year, and the other numbers fill status and the two counters.
    const XelMeter::Result res = XelMeter::result(QStringLiteral("5.3.2026 0 0 0 1 1 2000500 1 300"));
    QCOMPARE(res.date, QDate(2026, 3, 5));
    QCOMPARE(res.status, 1);
    QVERIFY(res.statusValid && res.pValid && res.qValid);
    QCOMPARE(res.pCounter, 2000500);
    QCOMPARE(res.qCounter, 300);
    // An answer that cannot be parsed gives an invalid date and an invalid status.
    QVERIFY(!XelMeter::result(QStringLiteral("garbage")).date.isValid());
    QVERIFY(!XelMeter::result(QStringLiteral("garbage")).statusValid);
    // Malformed counters are present but not valid, while the status before them stays valid.
    const XelMeter::Result malformed = XelMeter::result(QStringLiteral("5.3.2026 0 0 0 1 1 12x45 abc 300"));
    QVERIFY(malformed.statusValid);
    QVERIFY(malformed.pPresent != 0 && !malformed.pValid);
    QVERIFY(malformed.qPresent != 0 && !malformed.qValid);

    // statusText reports through ends whether the exchange is over.
    bool ends = false;
    // Status 0 with 12 gives no text and keeps going; with 13 it gives "No answer XEL " and ends.
    QVERIFY(XelMeter::statusText(0, 12, &ends).isNull());
    QVERIFY(!ends);
    QCOMPARE(XelMeter::statusText(0, 13, &ends), QStringLiteral("No answer XEL "));
    QVERIFY(ends);
    // Status 5 appends the second argument to "Error".
    QCOMPARE(XelMeter::statusText(5, 0, &ends), QStringLiteral("Error0"));
    // Status 6 and -1 give no text but end.
    QVERIFY(XelMeter::statusText(6, 0, &ends).isNull());
    QVERIFY(ends);
    QVERIFY(XelMeter::statusText(-1, 0, &ends).isNull());
    QVERIFY(ends);
    // The command text ends with the second argument followed by " 0 0".
    QVERIFY(XelMeter::command(QDate(2026, 3, 5), 2).endsWith(QStringLiteral(" 2 0 0")));
}

void TestXelCore::controlsEscaped()
{
    // Control characters become \x and two lowercase hex digits. The text after ESC stays literal.
    QCOMPARE(XelTraps::escapeControls(QStringLiteral("a\nb\x1b[31m")), QStringLiteral("a\\x0ab\\x1b[31m"));
    // Letters outside ASCII are left as they are.
    QCOMPARE(XelTraps::escapeControls(QStringLiteral("Зал")), QStringLiteral("Зал"));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXelCore)
#include "tst_xelcore.moc"
