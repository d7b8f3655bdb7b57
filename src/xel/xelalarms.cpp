/*
 * Turns the device's loop, 220 V input, humidity, temperature, battery and CTS probe readings into
 * what a form field shows and the ordered steps the form takes. Each report method compares a
 * reading with the state kept in members (or in the caller's CtsSensor objects) and fills a
 * Display. It returns Send, LogOnly, Raise or End steps only when the reported state changes. set
 * and clear mirror every Raise and End into the alarm words reached through pointers. The static
 * text helpers run a scratch instance over sample states or readings to collect every text a field
 * can show.
 */
#include "xel/xelalarms.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QStringList>
#include <cmath>

#include "core/eventcodes.h"
#include "core/xeldesc.h"
#include "xel/xellinkframe.h"

namespace {

// Looks up in the "QObject" context, while formTr looks up in "XelForm"; each text must be looked
// up in the context its QT_TRANSLATE_NOOP marks, or Qt finds no translation for it.
QString generalText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString formTr(const char *text)
{
    return QCoreApplication::translate("XelForm", text);
}

// One loop state's row: the field text, whether it is translated through formTr (true) or
// generalText (false), the field's palette and the event code reported for it.
struct LoopRow
{
    const char *field;
    bool formContext;
    XelAlarms::Palette palette;
    int code;
};

// Indexed by loop state 0 to 6; loop maps every higher state onto the last row, so state 7 also
// reads "Undefined".
const LoopRow loopRows[] = {
    {QT_TRANSLATE_NOOP("QObject", "Inactive"), false, XelAlarms::InactivePalette, EventCode::LoopState},
    {QT_TRANSLATE_NOOP("XelForm", "Normal"), true, XelAlarms::NormalPalette, EventCode::LoopState + 1},
    {QT_TRANSLATE_NOOP("QObject", "Alarm"), false, XelAlarms::AlarmPalette, EventCode::LoopState + 2},
    {QT_TRANSLATE_NOOP("QObject", "Firefighter"), false, XelAlarms::AlarmPalette, EventCode::LoopState + 3},
    {QT_TRANSLATE_NOOP("QObject", "Flooding"), false, XelAlarms::AlarmPalette, EventCode::LoopState + 4},
    {QT_TRANSLATE_NOOP("XelForm", "Damage"), true, XelAlarms::DamagePalette, EventCode::LoopState + 5},
    {QT_TRANSLATE_NOOP("XelForm", "Undefined"), true, XelAlarms::WhitePalette, EventCode::LoopState + 6},
};

} // namespace

QString XelAlarms::voltsText(int tenths)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Worked example: 2199 tenths gives 219.9 and so "219.9", or "219,9" where the locale's
    // decimal sign is a comma; 10000 tenths reads "1000.0" with no group separator.
    return locale.toString(tenths / 10.0, 'f', 1);
}

QString XelAlarms::ctsValueText(int value)
{
    return value == CtsNoReading ? generalText(QT_TRANSLATE_NOOP("QObject", "OFF")) : QString::number(value);
}

QStringList XelAlarms::loopStateTexts()
{
    QStringList texts;
    // Index -1 makes loop fill only the display and return before any state is read or written.
    // States 6 and 7 both give "Undefined", and removeDuplicates keeps one of them.
    for (unsigned state = 0; state <= 7; ++state) {
        XelAlarms scratch;
        Display d;
        scratch.loop(-1, state, &d);
        texts << d.text;
    }
    texts.removeDuplicates();
    return texts;
}

QStringList XelAlarms::inputStateTexts()
{
    QStringList texts;
    // States 0 and 3 both fall to "Inactive", and removeDuplicates keeps one of them.
    for (int state = 0; state <= 3; ++state) {
        XelAlarms scratch;
        Display d;
        scratch.input(-1, state, &d);
        texts << d.text;
    }
    texts.removeDuplicates();
    return texts;
}

// The readings at the ends of each sensor's range and the sensor switched off.
QStringList XelAlarms::humidityTexts()
{
    QStringList texts;
    // Only the text matters here, so the scratch's zero thresholds do no harm: "0", "100", "254",
    // and 255 as "OFF".
    for (int percent : {0, 100, 254, 255}) {
        XelAlarms scratch;
        Display d;
        scratch.humidity(percent, &d);
        texts << d.text;
    }
    return texts;
}

QStringList XelAlarms::temperatureTexts()
{
    QStringList texts;
    // -50 lies below -49, so temperature treats it as no reading and gives "OFF"; -49 and 127 give
    // their numbers.
    for (int degrees : {-50, -49, 127}) {
        XelAlarms scratch;
        Display d;
        scratch.temperature(degrees, &d);
        texts << d.text;
    }
    return texts;
}

QStringList XelAlarms::batteryTexts()
{
    // An answer above 220 V disables the battery's row instead (the form's poll).
    QStringList texts;
    // 0, 1999 and 2199 tenths give "0.0", "199.9" and "219.9"; batteryNoReading then adds "OFF".
    for (int tenths : {0, 1999, 2199}) {
        XelAlarms scratch;
        Display d;
        scratch.battery(tenths, &d);
        texts << d.text;
    }
    texts << batteryNoReading().text;
    return texts;
}

// A null pointer skips its word. notifyFlags takes the bits only when notify is true, which a
// bypassed loop's alarm passes as false.
void XelAlarms::set(int bits, bool notify)
{
    if (alarmFlags)
        *alarmFlags |= bits;
    if (notify && notifyFlags)
        *notifyFlags |= bits;
}

// Only the active word is cleared; notifyFlags keeps the bits, so an alarm once notified stays
// latched there after it ends.
void XelAlarms::clear(int bits)
{
    if (alarmFlags)
        *alarmFlags &= ~bits;
}

XelAlarms::Steps XelAlarms::loop(int i, unsigned s, Display *display)
{
    // The display is filled before the index check, which is what lets loopStateTexts pass index
    // -1.
    const LoopRow &row = loopRows[s > 6 ? 6 : s];
    if (display) {
        display->text = row.formContext ? formTr(row.field) : generalText(row.field);
        display->palette = row.palette;
    }
    Steps steps;
    if (i < 0 || i > 3)
        return steps;
    // The event's text as the live log and the history give it (the event
    // table's): loop 1 to 4 as every screen numbers them, named by its label
    // when it has no name.
    EventTable::Names names;
    names.loops = QStringList{loopNames[0], loopNames[1], loopNames[2], loopNames[3]};
    const QString text = EventTable::fillText(EventTable::text(row.code), row.code, i, names, QString());
    // Compared only after the text is built; an unchanged state gives no steps, though the display
    // above is still refreshed.
    const int old = loopState[i];
    if (old == int(s))
        return steps;
    const bool bypassed = bypassMask && (*bypassMask & (1u << i));
    // Every state from 2 up counts as an alarm, Damage and Undefined included; only 0 and 1 are
    // quiet.
    const bool alarm = s >= 2;
    const bool wasQuiet = old == 0 || old == 1;
    loopState[i] = int(s);
    if (alarm) {
        // A bypassed loop is only monitored: its state counts in the active word,
        // but it is not latched for the notifications and not named in them.
        set(LoopBit, !bypassed);
        if (!bypassed)
            alarmLoop = qint8(i);
        if (bypassed) {
            steps << Step{Step::LogOnly, row.code, i, text + QStringLiteral("(BYPASS)")};
            return steps;
        }
        // Worked example: loop 2 going from 1 to 2 unbypassed sets LoopBit in both words,
        // alarmLoop becomes 2 and bit 0x04 here, and the steps are Raise, then Send with code
        // LoopState + 2 on channel 2.
        loopAlarmBits |= quint8(1u << i);
        steps << Step{Step::Raise, 0, EventTable::NoChannel, QString()} << Step{Step::Send, row.code, i, text};
        return steps;
    }
    // A change between 0 and 1 is only sent: no Raise or End, since no alarm began or ended.
    if (wasQuiet) {
        steps << Step{Step::Send, row.code, i, text};
        return steps;
    }
    // Checked after loopState[i] took the new state, so LoopBit is cleared only when the last loop
    // leaves alarm. With loops 0 and 2 in alarm, loop 0 going normal keeps the bit.
    bool allQuiet = true;
    for (int n : loopState)
        if (n != 0 && n != 1)
            allQuiet = false;
    if (allQuiet)
        clear(LoopBit);
    // A loop that was bypassed when its alarm began raised nothing; one bypassed
    // since keeps no alarm either: its bit is cleared on the way back to normal.
    const bool raised = loopAlarmBits & (1u << i);
    loopAlarmBits &= quint8(~(1u << i));
    if (bypassed) {
        steps << Step{Step::LogOnly, row.code, i, text + QStringLiteral("(BYPASS)")};
        if (raised)
            steps << Step{Step::End, 0, EventTable::NoChannel, QString()};
        return steps;
    }
    // End comes before Send on the way back; on the way into alarm Raise came before Send.
    steps << Step{Step::End, 0, EventTable::NoChannel, QString()} << Step{Step::Send, row.code, i, text};
    return steps;
}

XelAlarms::Steps XelAlarms::input(int j, int s, Display *display)
{
    // Any state other than 1 or 2 is stored as 0 and reported as inactive with code Input220State
    // + 2.
    int stored = 0;
    int code = EventCode::Input220State + 2; // inactive
    Palette palette = InactivePalette;
    QString field = generalText(QT_TRANSLATE_NOOP("QObject", "Inactive"));
    if (s == 1) {
        stored = 1;
        code = EventCode::Input220State;
        palette = NormalPalette;
        field = generalText(QT_TRANSLATE_NOOP("QObject", "Norm"));
    } else if (s == 2) {
        stored = 2;
        code = EventCode::Input220State + 1;
        palette = AlarmPalette;
        field = generalText(QT_TRANSLATE_NOOP("QObject", "Alarm"));
    }
    if (display) {
        display->text = field;
        display->palette = palette;
    }
    Steps steps;
    // Compared with the stored value, not with s, so 0 and 3 count as the same state and give no
    // steps.
    if (j < 0 || j > 1 || input220State[j] == stored)
        return steps;
    // The event's text as the live log and the history give it (the event
    // table's): input 1 or 2 as the screens number them, named by its label
    // when it has no name.
    EventTable::Names names;
    names.inputs = QStringList{inputNames[0], inputNames[1]};
    const QString text = EventTable::fillText(EventTable::text(code), code, j, names, QString());
    steps << Step{Step::Send, code, j, text};
    // Input 2 (j 1) gives 0x200, which is Input2Bit.
    const int mask = Input1Bit << j;
    // Here Raise or End follows the Send. input220State[j] is written only after the else-if,
    // which needs the old value to tell whether an alarm is ending.
    if (stored == 2) {
        set(mask);
        steps << Step{Step::Raise, 0, EventTable::NoChannel, QString()};
    } else if (input220State[j] == 2) {
        clear(mask);
        steps << Step{Step::End, 0, EventTable::NoChannel, QString()};
    }
    input220State[j] = stored;
    return steps;
}

// Worked example with low 20 and high 80: 19 or 81 is Alarm, 20 or 80 is Damage, 50 is Normal.
static XelAlarms::Palette rangePalette(double v, double low, double high)
{
    if (v < low || v > high)
        return XelAlarms::AlarmPalette;
    if (v == low || v == high)
        return XelAlarms::DamagePalette;
    return XelAlarms::NormalPalette;
}

XelAlarms::Steps XelAlarms::rangeSensor(int v, bool off, int low, int high, int &state, bool &alarm, int bit,
                                        int firstCode, const char *const texts[3], Display *display)
{
    int k;
    Display d;
    // A reading always enables the row, so a row that an "OFF" disabled comes back with the next
    // reading.
    d.changeEnabled = true;
    if (off) {
        d.text = generalText(QT_TRANSLATE_NOOP("QObject", "OFF"));
        d.enabled = false;
        d.palette = InactivePalette;
        k = 0;
    } else {
        d.text = QString::number(v);
        d.palette = rangePalette(v, low, high);
        // A reading on a threshold (Damage palette) counts as within, k 2.
        k = d.palette == AlarmPalette ? 1 : 2;
    }
    // The display is copied before the state check, so it shows even when nothing is reported.
    if (display)
        *display = d;
    Steps steps;
    if (state == k)
        return steps;
    steps << Step{Step::Send, firstCode + k, EventTable::NoChannel, generalText(texts[k])};
    // A sensor gone off (or its object silent) says nothing about the room:
    // its alarm stays, and only a reading within the thresholds ends it. Beyond
    // them again after such a gap, the alarm still raised is not raised twice.
    if (k == 1 && !alarm) {
        alarm = true;
        set(bit);
        steps << Step{Step::Raise, 0, EventTable::NoChannel, QString()};
    } else if (k == 2 && alarm) {
        alarm = false;
        clear(bit);
        steps << Step{Step::End, 0, EventTable::NoChannel, QString()};
    }
    // The state moves to k even when k is 0 and the alarm stays as it was.
    state = k;
    return steps;
}

XelAlarms::Steps XelAlarms::humidity(int v, Display *display)
{
    static const char *const texts[] = {QT_TRANSLATE_NOOP("QObject", " - Humidity sensor inactive"),
                                        QT_TRANSLATE_NOOP("QObject", " - Alarm! Humidity went beyond"),
                                        QT_TRANSLATE_NOOP("QObject", " - Humidity within the specified thresholds")};
    // Only 255 means no reading; every other value is compared with the thresholds.
    return rangeSensor(v, v == 255, humidLowVal, humidHighVal, humidState, humidAlarm, HumidityBit,
                       EventCode::HumidityInactive, texts, display);
}

XelAlarms::Steps XelAlarms::temperature(int v, Display *display)
{
    static const char *const texts[] = {QT_TRANSLATE_NOOP("QObject", " - Temperature sensor inactive"),
                                        QT_TRANSLATE_NOOP("QObject", " - Alarm! The temperature went beyond"),
                                        QT_TRANSLATE_NOOP("QObject", " - Temperature within the specified thresholds")};
    // Any value below -49 counts as off, TemperatureNoReading (-128) among them.
    return rangeSensor(v, v < -49, extLowValue, extHighValue, tempState, tempAlarm, TemperatureBit,
                       EventCode::TemperatureInactive, texts, display);
}

XelAlarms::Steps XelAlarms::battery(int t, Display *display)
{
    // Kept in volts: 125 tenths gives 12.5.
    batteryVoltage = float(t / 10.0);
    const int low = voltsToTenths(voltLowVal);
    const int high = voltsToTenths(voltHighVal);
    Display d;
    d.text = voltsText(t);
    d.palette = rangePalette(t, double(low), double(high));
    if (display)
        *display = d;
    // A voltage exactly on a threshold shows the Damage palette but is not out, so it raises
    // nothing.
    const bool out = d.palette == AlarmPalette;
    Steps steps;
    // Only a change of out reports: the first reading within the thresholds, with batteryAlarm
    // still false, gives no steps.
    if (out == batteryAlarm)
        return steps;
    batteryAlarm = out;
    if (out) {
        set(BatteryBit);
        steps << Step{Step::Send, EventCode::BatteryAlarm, EventTable::NoChannel, generalText(QT_TRANSLATE_NOOP("QObject", " - Alarm! The battery voltage is out of range"))}
              << Step{Step::Raise, 0, EventTable::NoChannel, QString()};
    } else {
        clear(BatteryBit);
        steps << Step{Step::Send, EventCode::BatteryNormal, EventTable::NoChannel, generalText(QT_TRANSLATE_NOOP("QObject", " - Battery voltage within the specified threshold"))}
              << Step{Step::End, 0, EventTable::NoChannel, QString()};
    }
    return steps;
}

XelAlarms::Display XelAlarms::batteryNoReading()
{
    // Touches no member, so the battery alarm and batteryAlarm stay as they were.
    Display d;
    d.text = generalText(QT_TRANSLATE_NOOP("QObject", "OFF"));
    d.palette = InactivePalette;
    return d;
}

XelAlarms::Steps XelAlarms::ctsAlarm(bool raise, const QList<CtsSensor *> &probes, int code, int channel, const QString &text)
{
    Steps steps;
    if (raise) {
        set(CtsBit);
        steps << Step{Step::Raise, 0, EventTable::NoChannel, QString()};
    } else {
        // A probe without a reading raised the alarm as well, and keeps it
        // until it reads within its thresholds again.
        bool anyBeyond = false;
        // cts already set the reporting probe's state, so a probe now within its thresholds (state
        // 0) does not count. Example: probes 1 and 2 beyond, probe 1 back in range: End is
        // withheld and only the Send goes out.
        for (const CtsSensor *p : probes)
            if (p && (p->state == 1 || p->state == 3))
                anyBeyond = true;
        if (!anyBeyond) {
            clear(CtsBit);
            steps << Step{Step::End, 0, EventTable::NoChannel, QString()};
        }
    }
    // The Send always comes last, after any Raise or End.
    steps << Step{Step::Send, code, channel, text};
    return steps;
}

XelAlarms::Steps XelAlarms::cts(const QList<CtsSensor *> &probes, int value, int index, Display *display)
{
    Steps steps;
    // An out-of-range index or a null probe gives no steps and leaves the display untouched.
    if (index < 0 || index >= probes.size() || !probes.at(index))
        return steps;
    CtsSensor *r = probes.at(index);
    r->value = value;
    Display d;
    d.text = ctsValueText(value);
    d.palette = WhitePalette;
    const QString number = QString::number(index + 1);
    // state holds the present reading's class and pending the last one reported. When they match,
    // only the value text changes (keepColours) and nothing is reported.
    if (value == CtsNoReading) {
        r->state = 3;
        if (r->pending == 3) {
            d.keepColours = true;
        } else {
            r->pending = 3;
            d.palette = InactivePalette;
            steps = ctsAlarm(true, probes, EventCode::CtsInactive, index, generalText(QT_TRANSLATE_NOOP("QObject", " - CTS #%1(%2) inactive ")).arg(number, r->name));
        }
    } else if (r->lowThreshold <= value && value <= r->highThreshold) {
        r->state = 0;
        if (r->pending == 0) {
            d.keepColours = true;
        } else {
            r->pending = 0;
            d.palette = WhitePalette;
            steps = ctsAlarm(false, probes, EventCode::CtsNormal, index, generalText(QT_TRANSLATE_NOOP("QObject", " - CTS #%1(%2) is in the normal state ")).arg(number, r->name));
        }
    } else {
        r->state = 1;
        if (r->pending == 1) {
            d.keepColours = true;
        } else {
            r->pending = 1;
            d.palette = AlarmPalette;
            const QString piece = formTr(QT_TRANSLATE_NOOP("XelForm", " CTS #%1(%2)")).arg(number, r->name);
            qDebug() << "processingCTS" << "append email string:" << piece;
            // Each new beyond report appends the probe's piece and a comma, so two probes give "
            // CTS #1(a), CTS #2(b),".
            ctsNotifyText += piece + QLatin1Char(',');
            steps = ctsAlarm(true, probes, EventCode::CtsAlarm, index, generalText(QT_TRANSLATE_NOOP("QObject", " - CTS #%1(%2) the temperature went beyond")).arg(number, r->name));
        }
    }
    if (display)
        *display = d;
    return steps;
}
