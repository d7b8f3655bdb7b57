/*
 * Holds the fixed table of event texts and levels, indexed by event code, and turns a code and its
 * channel into the line the operator reads. text and build run the texts through the installed
 * translators at call time, all but the standard traps, so a catalog installed later changes what
 * they return. fillText then fills a text's placeholders with a channel number and a loop, input
 * or probe name. loopLabel and inputLabel give the fallback names that loopName and inputName use,
 * translated in the notification dialog's context rather than the table's.
 */
#include "core/eventtable.h"

#include <QCoreApplication>

namespace {

// One row of the table: the English source text, which is also the key translate looks up in the
// "QObject" context, and its level, numbered as EventTable::Level numbers them (0 alarm, 1
// information, 2 normal).
struct EventType
{
    const char *text;
    int level;
};

// Index = event code.
const EventType kEventTypes[EventTable::CodeCount] = {
    {QT_TRANSLATE_NOOP("QObject", " - E1 Port %1 failed"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - E1 Port %1 restored"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Status of the D channel #%1 failed"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Status of the D channel #%1 restore"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Ethernet Port %1 failed"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Ethernet Port %1 restored"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Connection to device lost"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Connection to device restored"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Undefined"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Unused"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Reset"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Normal"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Loss"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Aiss"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Ais16s"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Rais"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the E1 interface #%1 Unknow"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the D channel #%1 Undefined"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the D channel #%1 Unused"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the D channel #%1 Up"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the D channel #%1 Down"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change the status of the D channel #%1 Reset"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: ac0 temperature is higher than the threshold."), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: ac1 temperature is higher than the threshold."), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: extTemp temperature is higher than the threshold."), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: intTemp temperature is higher than the threshold."), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (sigint)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (sigbus)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (sigsegv)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (sigpipe)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (sigterm)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (esCmdReboot)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (esCmdExit)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (esCsProg)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (esCsKern)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (esSocketErr)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (unknow)"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Media processor #0 status: Disable"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Media processor #0 status: Enable"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Media processor #1 status: Disable"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Media processor #1 status: Enable"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Media processor status: Unknow"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is in an inactive state"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is in the normal state"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is went into alarm state"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is in a state of fire alarm"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is in a state of \"flooding\""), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is damaged"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) is in an undefined state"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Humidity sensor inactive"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Alarm! Humidity went beyond"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Humidity within the specified thresholds"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Temperature sensor inactive"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Alarm! The temperature went beyond"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Temperature within the specified thresholds"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Battery voltage within the specified threshold"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Alarm! The battery voltage is out of range"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Voltage present 220 V input #%1 (%2) - Norm state"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Voltage present 220 V input #%1 (%2) - Alarm state"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - Voltage present 220 V input #%1 (%2) - Inactive state"), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Crossing the humidity threshold"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Alarm! Crossing the temperature threshold"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Crossing battery voltage threshold"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Voltage present 220 V input #%1: Disconnected state"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Changing the status of the sensor 220V input #%1: On"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Changing the status of the sensor 220V input #%1: Off"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change of loop condition #%1: Disconnected"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change of loop condition #%1: Norm"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change of loop condition #%1: Alarm"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change of loop condition #%1: Fire"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change of loop condition #%1: Flooding"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Change of loop condition #%1: Damage"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - (User command) Stop communication"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - (User command) Restore communication"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) bypass mode enabled"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Loop %1 (%2) bypass mode disabled"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Device type did not match"), 1},
    {QT_TRANSLATE_NOOP("QObject", " - CTS #%1(%2) inactive "), 1},
    {QT_TRANSLATE_NOOP("QObject", " - CTS #%1(%2) the temperature went beyond"), 0},
    {QT_TRANSLATE_NOOP("QObject", " - CTS #%1(%2) is in the normal state "), 2},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Ammount of free memory is < threshold."), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: Load on the #%1 E1 channel exceeded the threshold."), 1},
    {QT_TRANSLATE_NOOP("QObject", " - Trap: The load on the SIP channels has exceeded the threshold."), 1},
    {" - Trap: coldStart ", 1}, // read as written in every language
    {" - Trap: warmStart ", 1}, // read as written in every language
    {" - Trap: linkdown", 1}, // read as written in every language
    {" - Trap: linkup", 1}, // read as written in every language
    {" - Trap: Unknow", 1}, // read as written in every language
    {QT_TRANSLATE_NOOP("QObject", " - Trap: CTS #%1(%2) crossing the temperature threshold"), 1},};

// Guards every index into kEventTypes: a negative code or one of 89 and above is outside, so
// callers get an empty text or level 0 instead of a read past the array.
bool inTable(int code)
{
    return code >= 0 && code < EventTable::CodeCount;
}

} // namespace

// The row as written, never translated even with a catalog installed.
QString EventTable::sourceText(int code)
{
    return inTable(code) ? QString::fromLatin1(kEventTypes[code].text) : QString();
}

QString EventTable::text(int code)
{
    if (!inTable(code))
        return QString();
    // Codes 83 to 87 carry no QT_TRANSLATE_NOOP mark, so no catalog would list them. Every other
    // code goes through translate, which gives the source text back when no installed catalog
    // holds it, as with English chosen and nothing installed.
    const bool asWritten = code >= FirstStandardTrap && code <= LastStandardTrap;
    return asWritten ? QString::fromLatin1(kEventTypes[code].text)
                     : QCoreApplication::translate("QObject", kEventTypes[code].text);
}

// A plain range check: 63 (Input220Trap) to 71 (LoopTrap + 5, the last of the six loop traps).
bool EventTable::isInputOrLoopTrap(int code)
{
    return code >= EventCode::Input220Trap && code <= EventCode::LoopTrap + 5;
}

// Read straight from the row; outside the table 0, the same number as Alarm.
int EventTable::level(int code)
{
    return inTable(code) ? kEventTypes[code].level : 0;
}

// Inserts without clearing, so keys 0 to 88 are overwritten and any other keys the caller put in
// stay; calling it again after another translator is installed refreshes the texts.
void EventTable::build(QMap<int, QString> &texts, QMap<int, int> &levels)
{
    for (int code = 0; code < CodeCount; ++code) {
        texts.insert(code, text(code));
        levels.insert(code, kEventTypes[code].level);
    }
}

QString EventTable::fillText(const QString &text, int code, int channel, const Names &names,
                             const QString &missingProbe, bool fillWithoutChannel)
{
    // Only the sentinel 0xFFFF counts as no channel; any other value, negative ones included, goes
    // on to the code checks below.
    if (channel == NoChannel && !fillWithoutChannel)
        return text;
    // One pass over the text, so a name that itself holds "%1" stays as it is;
    // a text without placeholders is returned unchanged (and without a warning).
    const auto fill = [&text](int number, const QString &name) -> QString {
        // %1 is checked first, so a text with %2 but no %1 comes back unchanged, as does one with
        // neither, such as code 6.
        if (!text.contains(QLatin1String("%1")))
            return text;
        // Only %1: the number alone; code 0 with channel 3 gives " - E1 Port 3 failed".
        if (!text.contains(QLatin1String("%2")))
            return text.arg(number);
        // Both markers: %1 takes the number as text and %2 the name.
        return text.arg(QString::number(number), name);
    };
    // The stored channel of a loop is its index; the text numbers it from 1.
    if ((code >= EventCode::LoopState && code <= EventCode::LoopState + 6) || code == EventCode::LoopBypassOn
        || code == EventCode::LoopBypassOff) {
        if (channel < 0 || channel > 3)
            return QString();
        // Example: code 44, channel 2, third loop name blank: loopName falls back to loopLabel(2),
        // giving " - Loop 3 (Loop #3) is went into alarm state". value() gives an empty string
        // when the list has fewer than three names, with the same result.
        return fill(channel + 1, loopName(names.loops.value(channel), channel));
    }
    // Loop traps have only %1, so the empty name is never used. A loop-trap channel outside 0 to
    // 3, such as 0xFFFF under fillWithoutChannel, skips this and reaches the last line: " - Trap:
    // Change of loop condition #65535: Alarm".
    if (code >= EventCode::LoopTrap && code <= EventCode::LoopTrap + 5 && channel >= 0 && channel <= 3)
        return fill(channel + 1, QString());
    // The same for a 220 V input: its index is stored, the text says input 1 or 2.
    if (code >= EventCode::Input220State && code <= EventCode::Input220State + 2) {
        if (channel < 0 || channel > 1)
            return QString();
        // Example: code 58, channel 0, input name "Boiler" gives " - Voltage present 220 V input
        // #1 (Boiler) - Alarm state".
        return fill(channel + 1, inputName(names.inputs.value(channel), channel));
    }
    // Input traps 63 to 65 on channel 0 or 1; any other channel falls to the last line and shows
    // as stored.
    if (code >= EventCode::Input220Trap && code <= EventCode::Input220Trap + 2 && channel >= 0 && channel <= 1)
        return fill(channel + 1, QString());
    if ((code >= EventCode::CtsInactive && code <= EventCode::CtsNormal)
        || code == EventCode::CtsThresholdTrap) {
        // A probe still in the list: code 78, channel 1, probes KDT_1 and KDT_2 give " - CTS
        // #2(KDT_2) the temperature went beyond".
        if (channel >= 0 && channel < names.probes.size())
            return fill(channel + 1, names.probes.at(channel));
        // No such probe: the raw channel, not plus one, beside missingProbe; channel 5 with two
        // probes shows #5.
        return fill(channel, missingProbe);
    }
    // Every other code: %1 is the channel as stored, with no offset.
    return fill(channel, QString());
}

// The array holds source strings only; QT_TRANSLATE_NOOP just marks them for extraction, and
// translate at call time picks the installed language.
QString EventTable::loopLabel(int index)
{
    // The notification dialog's own texts (its context), so that a loop reads
    // the same there, in the logs and in the alarm texts.
    static const char *const labels[4] = {QT_TRANSLATE_NOOP("Notification", "Loop #1"),
                                          QT_TRANSLATE_NOOP("Notification", "Loop #2"),
                                          QT_TRANSLATE_NOOP("Notification", "Loop #3"),
                                          QT_TRANSLATE_NOOP("Notification", "Loop #4")};
    if (index < 0 || index > 3)
        return QString();
    return QCoreApplication::translate("Notification", labels[index]);
}

QString EventTable::loopName(const QString &name, int index)
{
    // A whitespace-only name counts as empty, but a real name is returned untrimmed, with its own
    // spaces.
    return name.trimmed().isEmpty() ? loopLabel(index) : name;
}

QString EventTable::inputLabel(int index)
{
    // As the notification dialog names the inputs (its context), like loopLabel.
    static const char *const labels[2] = {QT_TRANSLATE_NOOP("Notification", "Input 220V #1"),
                                          QT_TRANSLATE_NOOP("Notification", "Input 220V #2")};
    if (index < 0 || index > 1)
        return QString();
    return QCoreApplication::translate("Notification", labels[index]);
}

// A name with any non-space character wins; otherwise the label, itself empty for an index other
// than 0 or 1.
QString EventTable::inputName(const QString &name, int index)
{
    return name.trimmed().isEmpty() ? inputLabel(index) : name;
}
