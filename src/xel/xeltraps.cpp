#include "xel/xeltraps.h"

#include <QCoreApplication>

#include "notify/controlchars.h"
#include "xel/xelalarms.h"

namespace XelTraps {

namespace {

QString generalText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// The line of an input's or a loop's trap as the live log and the history read
// its stored code and channel: the event table's text, the input or loop
// numbered from 1 (65535 where the trap names none of them), without its name.
QString tableLine(int code, int channel)
{
    return EventTable::fillText(EventTable::text(code), code, channel, {}, QString(), true);
}

QString noValueText()
{
    return generalText(QT_TRANSLATE_NOOP("QObject", "no value"));
}

Decoded unknown(bool malformed)
{
    Decoded d;
    d.code = EventCode::UnknownTrap;
    d.channel = EventTable::NoChannel;
    d.text = QStringLiteral("Trap: ") + generalText(QT_TRANSLATE_NOOP("QObject", " unknow. "));
    d.malformed = malformed;
    return d;
}

} // namespace

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isControlChar(c))
            out += QStringLiteral("\\x%1").arg(ushort(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

Decoded decode(const TrapDesc &trap, const Names &names)
{
    Decoded d;
    if (trap.genericTrap != 6) { // not enterprise-specific
        d.standard = true;
        return d;
    }
    const uint kind = uint(trap.specificTrap);
    const bool hasValue = trap.valueCount > 0;
    const int v = trap.lastValue;
    const QString value = QString::number(v);
    switch (kind) {
    case HumidityThresholdKind:
    case TemperatureThresholdKind:
    case BatteryThresholdKind: {
        // The kind alone says which threshold was crossed: a trap that lost its
        // value is still that event, worded without a value, and leaves the
        // display to the next poll rather than show a value nobody sent.
        d.value = v;
        d.channel = EventTable::NoChannel;
        d.valueMissing = !hasValue;
        const QString shown = !hasValue ? noValueText()
                              : kind == BatteryThresholdKind ? XelAlarms::voltsText(v)
                                          : value;
        if (kind == HumidityThresholdKind) {
            d.code = EventCode::HumidityThresholdTrap;
            d.text = generalText(QT_TRANSLATE_NOOP("QObject", " - Trap: Crossing the humidity threshold")) + QStringLiteral(": ") + shown;
            d.display = Humidity;
        } else if (kind == TemperatureThresholdKind) {
            d.code = EventCode::TemperatureThresholdTrap;
            d.text = generalText(QT_TRANSLATE_NOOP("QObject", " - Trap: Crossing the temperature threshold: ")) + shown;
            d.display = Temperature;
        } else {
            d.code = EventCode::BatteryThresholdTrap;
            d.text = generalText(QT_TRANSLATE_NOOP("QObject", " - Trap: Crossing battery voltage threshold")) + QStringLiteral(": ")
                + shown;
            d.display = Battery;
        }
        if (!hasValue)
            d.display = NoDisplay;
        return d;
    }
    case InputKind: {
        if (!hasValue || v < 0 || v > 3)
            return unknown(true);
        const int j = trap.firstValue;
        const bool known = j == 0 || j == 1;
        d.channel = known ? j : EventTable::NoChannel;
        // "missing" is an input event too: the input's disconnected event.
        d.code = v == 3 ? EventCode::Input220Trap : EventCode::Input220Trap + v;
        d.text = tableLine(d.code, d.channel);
        d.display = known ? Input : NoDisplay;
        d.index = j;
        d.value = v;
        return d;
    }
    case LoopKind: {
        if (!hasValue || v < 0 || v > 5)
            return unknown(true);
        const int i = trap.firstValue;
        const bool known = i >= 0 && i <= 3;
        d.channel = known ? i : EventTable::NoChannel;
        d.code = EventCode::LoopTrap + v;
        d.text = tableLine(d.code, d.channel);
        d.display = known ? Loop : NoDisplay;
        d.index = i;
        d.value = v;
        return d;
    }
    case CtsThresholdKind: {
        // The first value names the probe, the last is its temperature. With one
        // value only the probe is known: the event names it, and the probe's
        // display waits for the next poll (the index is no temperature).
        const int i = trap.firstValue;
        if (!hasValue || i < 0 || i >= names.probes.size())
            return unknown(true);
        d.code = EventCode::CtsThresholdTrap;
        d.channel = i;
        d.text = generalText(QT_TRANSLATE_NOOP("QObject", " - Trap: CTS #%1(%2) crossing the temperature threshold"))
                     .arg(QString::number(i + 1), names.probes.at(i));
        d.index = i;
        d.value = v;
        d.valueMissing = trap.valueCount < 2;
        d.display = d.valueMissing ? NoDisplay : Cts;
        return d;
    }
    case ProgramExitKind:
        d.code = EventCode::ProgramExitTrap + 5; // the reboot command's exit
        d.text = generalText(QT_TRANSLATE_NOOP("QObject", " - Trap: Exit of the program (esCmdReboot)"));
        return d;
    default:
        return unknown(false);
    }
}

} // namespace XelTraps
