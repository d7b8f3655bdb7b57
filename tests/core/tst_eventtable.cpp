/*
 * Tests EventTable, a table of event codes 0 to 88 with texts and levels. They check the table's
 * size and levels, the numbers behind EventCode names, exact source texts, lookups outside the
 * table, translation in the "QObject" context, and how fillText puts channels, loop, input and
 * probe names into a text. MarkingTranslator puts "T:" in front of every text of one context, so a
 * test can see which strings went through translation and in which context.
 */
#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include "core/eventtable.h"

// Translates every text of one context by putting "T:" in front.
class MarkingTranslator : public QTranslator
{
public:
    // Keeps the pointer, not a copy, so the context string must outlive the translator; string
    // literals do.
    explicit MarkingTranslator(const char *context = "QObject") : m_context(context) {}
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null result for any other context means QCoreApplication::translate falls back to the
        // next translator or to the source text.
        if (qstrcmp(context, m_context) != 0)
            return QString();
        // For example, " - Connection to device lost" becomes "T: - Connection to device lost".
        return QStringLiteral("T:") + QString::fromLatin1(source);
    }
    // A plain QTranslator with no loaded file reports itself empty; this one answers without any
    // file.
    bool isEmpty() const override { return false; }

private:
    const char *m_context;
};

class tst_EventTable : public QObject
{
    Q_OBJECT
private slots:
    void tableShape();
    // Each _data slot fills rows, and QTest runs the slot of the same name once per row.
    void storedNumbers_data();
    void storedNumbers();
    void entries_data();
    void entries();
    void outsideTheTable_data();
    void outsideTheTable();
    void buildTranslatesInQObjectContext();
    void placeholders_data();
    void placeholders();
    void loopNames_data();
    void loopNames();
    void loopLabelIsTheNotificationDialogs();
    void inputNames_data();
    void inputNames();
    void inputLabelIsTheNotificationDialogs();
};

void tst_EventTable::tableShape()
{
    QMap<int, QString> texts;
    QMap<int, int> levels;
    EventTable::build(texts, levels);
    // 89 distinct keys running from 0 to 88 means no code is missing: 88 - 0 + 1 = 89.
    QCOMPARE(texts.size(), 89);
    QCOMPARE(levels.size(), 89);
    QCOMPARE(texts.firstKey(), 0);
    QCOMPARE(texts.lastKey(), 88);
    QCOMPARE(levels.firstKey(), 0);
    QCOMPARE(levels.lastKey(), 88);
    // Alarm codes must have level 0 and normal codes level 2; every other code must have level 1.
    const QList<int> alarm{0, 2, 4, 6, 44, 45, 46, 47, 48, 50, 53, 56, 58, 78};
    const QList<int> normal{1, 3, 5, 7, 42, 43, 49, 51, 52, 54, 55, 57, 59, 79};
    for (int code = 0; code < 89; ++code) {
        const QString t = texts.value(code);
        // The failure message is the code, so a broken entry is named.
        QVERIFY2(t.startsWith(QLatin1String(" - ")), qPrintable(QString::number(code)));
        // Every source text is plain ASCII; translation supplies any other characters.
        for (const QChar c : t)
            QVERIFY2(c.unicode() < 128, qPrintable(QString::number(code)));
        // Worked: code 44 is in alarm and expects 0, code 42 is in normal and expects 2, and code
        // 8 is in neither list and expects 1.
        const int expected = alarm.contains(code) ? 0 : normal.contains(code) ? 2 : 1;
        QCOMPARE(levels.value(code), expected);
    }
}

// Codes are stored in "logdata" and named in the history's filters: each name
// keeps the number that files written before it hold.
void tst_EventTable::storedNumbers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("stored");
    using namespace EventCode;
    struct Stored
    {
        const char *name;
        int code;
        int number;
    };
    // Count, at 89, is one past the last code and so equals the table size checked in tableShape.
    const Stored codes[] = {{"E1PortFailed", E1PortFailed, 0}, {"DChannelRestored", DChannelRestored, 3},
        {"EthernetPortFailed", EthernetPortFailed, 4}, {"ConnectionLost", ConnectionLost, 6},
        {"ConnectionRestored", ConnectionRestored, 7}, {"E1StateTrap", E1StateTrap, 8},
        {"DChannelStateTrap", DChannelStateTrap, 17}, {"TemperatureTrap", TemperatureTrap, 22},
        {"ProgramExitTrap", ProgramExitTrap, 26}, {"MediaProcessorTrap", MediaProcessorTrap, 37},
        {"LoopState", LoopState, 42}, {"HumidityInactive", HumidityInactive, 49},
        {"TemperatureInactive", TemperatureInactive, 52}, {"BatteryNormal", BatteryNormal, 55},
        {"Input220State", Input220State, 57}, {"HumidityThresholdTrap", HumidityThresholdTrap, 60},
        {"Input220Trap", Input220Trap, 63}, {"LoopTrap", LoopTrap, 66},
        {"StopCommunication", StopCommunication, 72}, {"RestoreCommunication", RestoreCommunication, 73},
        {"LoopBypassOn", LoopBypassOn, 74}, {"TypeMismatch", TypeMismatch, 76},
        {"CtsInactive", CtsInactive, 77}, {"FreeMemoryTrap", FreeMemoryTrap, 80},
        {"ColdStart", ColdStart, 83}, {"UnknownTrap", UnknownTrap, 87},
        {"CtsThresholdTrap", CtsThresholdTrap, 88}, {"Count", Count, 89}};
    // Each row is tagged with the enumerator's name, so a renumbered code fails under its own
    // name.
    for (const Stored &c : codes)
        QTest::newRow(c.name) << c.code << c.number;
}

void tst_EventTable::storedNumbers()
{
    QFETCH(int, code);
    QFETCH(int, stored);
    QCOMPARE(code, stored);
}

void tst_EventTable::entries_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Texts are compared character for character, so quotes, trailing blanks and the %1 and %2
    // placeholders must all stay exactly as written.
    QTest::newRow("0") << 0 << QStringLiteral(" - E1 Port %1 failed");
    QTest::newRow("3 ends with restore") << 3 << QStringLiteral(" - Status of the D channel #%1 restore");
    QTest::newRow("46 with quotes") << 46 << QStringLiteral(" - Loop %1 (%2) is in a state of \"flooding\"");
    QTest::newRow("77 trailing blank") << 77 << QStringLiteral(" - CTS #%1(%2) inactive ");
    QTest::newRow("79 trailing blank") << 79 << QStringLiteral(" - CTS #%1(%2) is in the normal state ");
    QTest::newRow("83 trailing blank") << 83 << QStringLiteral(" - Trap: coldStart ");
    QTest::newRow("84 trailing blank") << 84 << QStringLiteral(" - Trap: warmStart ");
    QTest::newRow("80 spelling kept") << 80 << QStringLiteral(" - Trap: Ammount of free memory is < threshold.");
    QTest::newRow("88") << 88 << QStringLiteral(" - Trap: CTS #%1(%2) crossing the temperature threshold");
}

void tst_EventTable::entries()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // sourceText gives the untranslated text; buildTranslatesInQObjectContext relies on this when
    // it compares built texts against it.
    QCOMPARE(EventTable::sourceText(code), text);
}

void tst_EventTable::outsideTheTable_data()
{
    QTest::addColumn<int>("code");
    // 89 is one past the last code, -1 is below the first, and 100000 is far past the end.
    QTest::newRow("89") << 89;
    QTest::newRow("-1") << -1;
    QTest::newRow("huge") << 100000;
}

void tst_EventTable::outsideTheTable()
{
    QFETCH(int, code);
    QMap<int, QString> texts;
    QMap<int, int> levels;
    EventTable::build(texts, levels);
    // QMap::value gives an empty string and 0 for a missing key, so these two lines pass only when
    // build stored nothing for the code.
    QCOMPARE(texts.value(code), QString());
    QCOMPARE(levels.value(code), 0);
    QCOMPARE(EventTable::sourceText(code), QString());
    // Outside the table, level also gives 0, the same value alarm codes carry in tableShape.
    QCOMPARE(EventTable::level(code), 0);
}

void tst_EventTable::buildTranslatesInQObjectContext()
{
    MarkingTranslator translator;
    // The translator is removed before any comparison so that sourceText is read untranslated; it
    // must also be removed before the stack object goes out of scope.
    QCoreApplication::installTranslator(&translator);
    QMap<int, QString> texts;
    QMap<int, int> levels;
    EventTable::build(texts, levels);
    QCoreApplication::removeTranslator(&translator);
    // MarkingTranslator defaults to the "QObject" context, so the prefix shows that build
    // translates in that context.
    QCOMPARE(texts.value(EventCode::ConnectionLost), QStringLiteral("T: - Connection to device lost"));
    QCOMPARE(levels.value(EventCode::ConnectionLost), 0);
    // The standard traps read as written in every language.
    for (int code = 0; code < EventTable::CodeCount; ++code) {
        // ColdStart to UnknownTrap, codes 83 to 87 by storedNumbers, stay as written. For example,
        // code 83 equals its source text, while code 88 gets "T:" in front.
        const bool asWritten = code >= EventCode::ColdStart && code <= EventCode::UnknownTrap;
        QCOMPARE(texts.value(code), asWritten ? EventTable::sourceText(code)
                                              : QStringLiteral("T:") + EventTable::sourceText(code));
    }
}

void tst_EventTable::placeholders_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("xel"); // a XEL-08's event: filled also without a channel
    // fillText takes the source text, the code, the channel, the names, the word for a deleted
    // probe and the XEL flag; here %1 is replaced by channel 2.
    QTest::newRow("E1 port 2") << int(EventCode::E1PortFailed) << 2 << QStringLiteral(" - E1 Port 2 failed")
                               << false;
    // Without the XEL flag, NoChannel leaves %1 in place.
    QTest::newRow("no channel keeps text") << int(EventCode::E1PortFailed) << EventTable::NoChannel
                                           << QStringLiteral(" - E1 Port %1 failed") << false;
    QTest::newRow("lost, no channel") << int(EventCode::ConnectionLost) << EventTable::NoChannel
                                      << QStringLiteral(" - Connection to device lost") << false;
    QTest::newRow("text without placeholder")
        << int(EventCode::ConnectionLost) << 3 << QStringLiteral(" - Connection to device lost") << false;
    // A loop's channel is its index; the text numbers it from 1, as the screens do.
    QTest::newRow("loop channel 0 is loop 1") << int(EventCode::LoopState + 2) << 0
                            << QStringLiteral(" - Loop 1 (Door %1) is went into alarm state") << false;
    QTest::newRow("loop channel 3 is loop 4") << int(EventCode::LoopState) << 3
                            << QStringLiteral(" - Loop 4 (Roof) is in an inactive state") << false;
    // A loop without a name is called by its label.
    QTest::newRow("loop without a name") << int(EventCode::LoopState + 5) << 2
                            << QStringLiteral(" - Loop 3 (Loop #3) is damaged") << false;
    // There are four loops, 0 to 3, so channel 4 or -1 gives an empty line and not a partly filled
    // text.
    QTest::newRow("loop 4 empty") << int(EventCode::LoopState + 3) << 4 << QString() << false;
    QTest::newRow("loop -1 empty") << int(EventCode::LoopState + 3) << -1 << QString() << false;
    QTest::newRow("bypass names loop") << int(EventCode::LoopBypassOn) << 1
                                       << QStringLiteral(" - Loop 2 (Hall) bypass mode enabled") << false;
    QTest::newRow("bypass of a loop without a name")
        << int(EventCode::LoopBypassOff) << 2 << QStringLiteral(" - Loop 3 (Loop #3) bypass mode disabled") << false;
    // The XEL flag is set for traps; channel 0 is shown as "#1", the same numbering as the loop
    // rows.
    QTest::newRow("loop trap numbers from 1") << int(EventCode::LoopTrap + 3) << 0
                                              << QStringLiteral(" - Trap: Change of loop condition #1: Fire") << true;
    QTest::newRow("loop trap, last loop") << int(EventCode::LoopTrap) << 3
                                          << QStringLiteral(" - Trap: Change of loop condition #4: Disconnected")
                                          << true;
    // An input's channel is its index too: input 1 or 2 in the text.
    QTest::newRow("input channel 1 is input 2") << int(EventCode::Input220State + 1) << 1
                             << QStringLiteral(" - Voltage present 220 V input #2 (Backup %1) - Alarm state")
                             << false;
    QTest::newRow("input without a name") << int(EventCode::Input220State) << 0
                             << QStringLiteral(" - Voltage present 220 V input #1 (Input 220V #1) - Norm state")
                             << false;
    // Only inputs 0 and 1 exist, so channel 2 or -1 gives an empty line.
    QTest::newRow("input 2 empty") << int(EventCode::Input220State) << 2 << QString() << false;
    QTest::newRow("input -1 empty") << int(EventCode::Input220State + 2) << -1 << QString() << false;
    QTest::newRow("input trap numbers from 1")
        << int(EventCode::Input220Trap + 1) << 0
        << QStringLiteral(" - Trap: Changing the status of the sensor 220V input #1: On") << true;
    QTest::newRow("input trap, second input")
        << int(EventCode::Input220Trap) << 1
        << QStringLiteral(" - Trap: Voltage present 220 V input #2: Disconnected state") << true;
    // Probes are numbered from 1 and named from names.probes: channel 0 gives "#1(KDT_1)".
    QTest::newRow("cts first probe") << int(EventCode::CtsAlarm) << 0
                                     << QStringLiteral(" - CTS #1(KDT_1) the temperature went beyond")
                                     << false;
    QTest::newRow("cts trap second") << int(EventCode::CtsThresholdTrap) << 1
                                     << QStringLiteral(
                                            " - Trap: CTS #2(KDT_2) crossing the temperature threshold")
                                     << false;
    // A probe deleted since: the stored channel itself and the word for it.
    QTest::newRow("cts past list") << int(EventCode::CtsInactive) << 2
                                   << QStringLiteral(" - CTS #2(delete) inactive ") << false;
    QTest::newRow("cts far past list")
        << int(EventCode::CtsNormal) << 5 << QStringLiteral(" - CTS #5(delete) is in the normal state ")
        << false;
    // A XEL-08 trap naming no loop: every placeholder filled, %1 with 65535.
    QTest::newRow("xel loop trap, no channel")
        << int(EventCode::LoopTrap + 2) << EventTable::NoChannel
        << QStringLiteral(" - Trap: Change of loop condition #65535: Alarm") << true;
    // These rows differ from the one at "no channel keeps text" only in the XEL flag, which makes
    // NoChannel fill %1.
    QTest::newRow("xel input trap, no channel")
        << int(EventCode::Input220Trap + 2) << EventTable::NoChannel
        << QStringLiteral(" - Trap: Changing the status of the sensor 220V input #65535: Off") << true;
    // An E1 interface number is the channel as it stands: 7 shows as "#7", not the index plus 1
    // that loops and inputs use.
    QTest::newRow("trap interface") << int(EventCode::E1StateTrap
        + 4) << 7 << QStringLiteral(" - Trap: Change the status of the E1 interface #7 Loss")
                                    << false;
}

void tst_EventTable::placeholders()
{
    QFETCH(int, code);
    QFETCH(int, channel);
    QFETCH(QString, line);
    QFETCH(bool, xel);
    EventTable::Names names;
    // A name with a placeholder of its own must stay as it is.
    names.loops = QStringList{QStringLiteral("Door %1"), QStringLiteral("Hall"), QString(), QStringLiteral("Roof")};
    names.inputs = QStringList{QString(), QStringLiteral("Backup %1")};
    names.probes = QStringList{QStringLiteral("KDT_1"), QStringLiteral("KDT_2")};
    // "delete" is the word used for a probe whose channel lies past names.probes.
    QCOMPARE(EventTable::fillText(EventTable::sourceText(code), code, channel, names,
                                  QStringLiteral("delete"), xel),
             line);
}

void tst_EventTable::loopNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("called");
    // loopName returns a non-blank name unchanged. A blank name gets "Loop #" plus index + 1. An
    // index outside 0 to 3 gets an empty string.
    QTest::newRow("named") << QStringLiteral("Gate") << 0 << QStringLiteral("Gate");
    QTest::newRow("named with blanks kept as written") << QStringLiteral(" Gate ") << 1 << QStringLiteral(" Gate ");
    QTest::newRow("empty, first loop") << QString() << 0 << QStringLiteral("Loop #1");
    QTest::newRow("empty, last loop") << QStringLiteral("") << 3 << QStringLiteral("Loop #4");
    // A name of only spaces and tabs counts as blank: index 2 gives "Loop #3".
    QTest::newRow("blanks say nothing") << QStringLiteral("  \t ") << 2 << QStringLiteral("Loop #3");
    QTest::newRow("no such loop has no label") << QString() << 4 << QString();
    QTest::newRow("nor below the first") << QString() << -1 << QString();
}

void tst_EventTable::loopNames()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    // QTEST fetches the "called" column itself and compares the result with it.
    QTEST(EventTable::loopName(name, index), "called");
}

// The label is the notification dialog's own text, translated where it is.
void tst_EventTable::loopLabelIsTheNotificationDialogs()
{
    // The "Notification" context leaves the event text itself unmarked, so only the label gets
    // "T:".
    MarkingTranslator translator("Notification");
    QCoreApplication::installTranslator(&translator);
    const QString label = EventTable::loopLabel(1);
    const QString line = EventTable::fillText(EventTable::sourceText(EventCode::LoopState + 2),
                                              EventCode::LoopState + 2, 1, EventTable::Names{}, QString());
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(label, QStringLiteral("T:Loop #2"));
    QCOMPARE(line, QStringLiteral(" - Loop 2 (T:Loop #2) is went into alarm state"));
}

void tst_EventTable::inputNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("called");
    // Inputs run from 0 to 1 only; a blank name becomes "Input 220V #" plus index + 1.
    QTest::newRow("named") << QStringLiteral("Mains") << 0 << QStringLiteral("Mains");
    QTest::newRow("named with blanks kept as written") << QStringLiteral(" Mains ") << 1 << QStringLiteral(" Mains ");
    QTest::newRow("empty, first input") << QString() << 0 << QStringLiteral("Input 220V #1");
    QTest::newRow("blanks, second input") << QStringLiteral(" \t ") << 1 << QStringLiteral("Input 220V #2");
    QTest::newRow("no third input") << QString() << 2 << QString();
    QTest::newRow("nor below the first") << QString() << -1 << QString();
}

void tst_EventTable::inputNames()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QTEST(EventTable::inputName(name, index), "called");
}

// The input's label is the notification dialog's text too, translated there.
void tst_EventTable::inputLabelIsTheNotificationDialogs()
{
    MarkingTranslator translator("Notification");
    QCoreApplication::installTranslator(&translator);
    const QString label = EventTable::inputLabel(1);
    // As with loops, the empty Names make the line use the translated input label in place of a
    // name.
    const QString line = EventTable::fillText(EventTable::sourceText(EventCode::Input220State + 1),
                                              EventCode::Input220State + 1, 1, EventTable::Names{}, QString());
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(label, QStringLiteral("T:Input 220V #2"));
    QCOMPARE(line, QStringLiteral(" - Voltage present 220 V input #2 (T:Input 220V #2) - Alarm state"));
}

// QTEST_GUILESS_MAIN builds the QCoreApplication that installTranslator needs; the .moc include is
// required because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(tst_EventTable)
#include "tst_eventtable.moc"
