/*
 * Turns a gateway's answers into what its form shows. State numbers become lamp colours through a
 * switch for E1 streams or through ColorTable's palettes for the other lamps. Integer answers
 * become a LabelUpdate that names a value label and its text. The caller's memory unit is read and
 * written by labelAnswer, so memory answers show in whatever unit the last units answer left
 * there. uptimeText and macText format the two values that are not plain numbers.
 */
#include "gateway/gatewaydecode.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

#include "gateway/gatewayrequests.h"

namespace GatewayDecode {

namespace {
// The value texts belong to the gateway window: they are written out with their
// context so that the translation tools file them where the window looks them up.
QString bold(qint64 value) { return QCoreApplication::translate("gatewayForm", "<b>%1</b>").arg(value); }
QString celsius(qint64 value) { return QCoreApplication::translate("gatewayForm", "<b>%1</b>°C").arg(value); }
QString memory(qint64 value, const QString &unit)
{
    return QCoreApplication::translate("gatewayForm", "<b>%1</b> %2").arg(value).arg(unit);
}
QString upDown(qint64 value)
{
    return value == 1 ? QCoreApplication::translate("gatewayForm", "Up")
                      : QCoreApplication::translate("gatewayForm", "Down");
}
QString onOff(qint64 value)
{
    return value == 1 ? QCoreApplication::translate("gatewayForm", "On")
                      : QCoreApplication::translate("gatewayForm", "Off");
}
} // namespace

// States 3 to 9 and any above 14 have no colour, so the lamp keeps the one it has.
bool e1StateColor(int state, quint32 *color)
{
    switch (state) {
    case E1Undefined: *color = ColorTable::white; return true;
    case E1Unused: *color = ColorTable::lightGrey; return true;
    case E1ResetState: *color = E1Reset; return true;
    case E1Normal: *color = ColorTable::green; return true;
    case E1Loss: *color = ColorTable::red; return true;
    // AIS, AIS16 and RAI share one alarm colour.
    case E1Ais:
    case E1Ais16:
    case E1Rai: *color = E1Alarm; return true;
    default: return false;
    }
}

bool timeslotColor(int state, quint32 *color)
{
    // Each count passed to paletteColor matches its palette's array size (7, 5 and 8).
    return ColorTable::paletteColor(ColorTable::portStateColors, 7, state, color);
}
bool dChannelColor(int state, quint32 *color)
{
    return ColorTable::paletteColor(ColorTable::dChannelColors, 5, state, color);
}
bool sipChannelColor(int state, quint32 *color)
{
    return ColorTable::paletteColor(ColorTable::channelStateColors, 8, state, color);
}

QString noValue() { return QCoreApplication::translate("gatewayForm", "- "); }

const QList<const char *> &valueFields()
{
    // Built once on first call; every caller shares the same list.
    static const QList<const char *> fields{
        "label_5",    "label_7",    "label50_d",  "label51_d",  "label52_d",  "labelUpTime_d",
        "label58_d",  "label59_d",  "label510_d", "label511_d", "label512_d", "label513_d",
        "label514_d", "label515_d", "label516_d", "label517_d", "label518_d", "label519_d"};
    return fields;
}

QString uptimeText(qint64 hundredths)
{
    // TimeTicks come whole; a device that sends its up time as an INTEGER wraps
    // negative past about 248 days: read that back as the unsigned counter it
    // is, except -1, which is an absent value.
    if (hundredths == -1)
        return noValue();
    // Example: 22590900 gives 2 days, 14 hours, 45 minutes and 9 seconds, so " 2 day 14:45:09". A
    // wrapped -2 reads as 4294967294, which gives " 497 day 2:27:52".
    const quint32 t = static_cast<quint32>(hundredths);
    const quint32 days = t / 8640000u;
    quint32 rest = t - days * 8640000u;
    const quint32 hours = rest / 360000u;
    rest -= hours * 360000u;
    const quint32 minutes = rest / 6000u;
    const quint32 seconds = (rest - minutes * 6000u) / 100u;
    const QString mm = QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (days != 0)
        return QStringLiteral(" %1 day %2:%3:%4").arg(days).arg(hours).arg(mm, ss);
    return QStringLiteral("  %1:%2:%3").arg(hours).arg(mm, ss);
}

QString macText(const QString &latin1)
{
    // Blank groups for bytes that did not come would read as an address.
    if (latin1.isEmpty())
        return noValue();
    QStringList bytes;
    // Only the low byte of each character is kept, as two lowercase hex digits; for example,
    // characters 0x00 and 0x1a give "00:1a".
    for (const QChar c : latin1)
        bytes << QStringLiteral("%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    return bytes.join(QLatin1Char(':'));
}

LabelUpdate labelAnswer(int code, qint64 value, QString *memoryUnit)
{
    using namespace GatewayRequests;
    LabelUpdate u;
    // Only exactly -1 is absent; other negative values are formatted as they are.
    const bool absent = value == -1;
    auto set = [&u, absent](const char *label, const std::function<QString()> &text) {
        u.action = LabelUpdate::SetText;
        u.label = label;
        // The formatting lambda runs only for a present value, so no formatter ever sees -1.
        u.text = absent ? noValue() : text();
    };
    // Memory in the unit of code 25's answer; none when that answer had no value.
    auto memoryIn = [memoryUnit](qint64 amount) {
        return memoryUnit->isEmpty() ? noValue() : memory(amount, *memoryUnit);
    };
    switch (code) {
    case TempCore0: set("label514_d", [value] { return celsius(value); }); break;
    case TempCore1: set("label515_d", [value] { return celsius(value); }); break;
    case TempAir: set("label516_d", [value] { return celsius(value); }); break;
    case TempCpu: set("label517_d", [value] { return celsius(value); }); break;
    case MemoryUnits:
        *memoryUnit = absent ? QString() : value > 1023 ? QStringLiteral("MByte") : QStringLiteral("KByte");
        break;
    // Integer division truncates, e.g. 1536 shows as 1.
    case MemoryTotal: set("label58_d", [&] { return memoryIn(value / 1024); }); break;
    case MemoryUsed: set("label59_d", [&] { return memoryIn(value / 1024); }); break;
    case SdTotal:
    case SdUsed:
        // value × 4 / 1024 to the nearest whole number, halves upward; 64-bit so
        // that large card sizes do not overflow.
        set(code == SdTotal ? "label510_d" : "label511_d", [&] {
            const qint64 quarterKb = qint64(value) * 4;
            // Example: 1152 gives quarterKb 4608, and (4608 + 512) / 1024 = 5, so 4.5 rounds up;
            // -4608 gives -4, also upward.
            return memoryIn(quarterKb >= 0 ? (quarterKb + 512) / 1024 : -((-quarterKb + 511) / 1024));
        });
        break;
    case Lan0: set("label518_d", [value] { return upDown(value); }); break;
    case Lan1: set("label519_d", [value] { return upDown(value); }); break;
    case CallsSuccess: set("label50_d", [value] { return bold(value); }); break;
    case CallsNormal: set("label51_d", [value] { return bold(value); }); break;
    case CallsFail: set("label52_d", [value] { return bold(value); }); break;
    case MediaCore0State:
    case MediaCore1State:
        u.label = code == MediaCore0State ? "label512_d" : "label513_d";
        u.title = code == MediaCore0State ? "label512_t" : "label513_t";
        // A media core's row is enabled or disabled along with its title, and its text is set as
        // well.
        u.action = absent ? LabelUpdate::Disable : LabelUpdate::Enable;
        u.text = absent ? noValue() : onOff(value);
        break;
    case UpTime: set("labelUpTime_d", [value] { return uptimeText(value); }); break;
    // Any other code leaves the action None, so the caller changes no label.
    default: break;
    }
    return u;
}

} // namespace GatewayDecode
