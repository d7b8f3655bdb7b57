#include "gateway/gatewaydecode.h"

#include <QCoreApplication>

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

bool e1StateColor(int state, quint32 *color)
{
    switch (state) {
    case E1Undefined: *color = ColorTable::white; return true;
    case E1Unused: *color = ColorTable::lightGrey; return true;
    case E1ResetState: *color = E1Reset; return true;
    case E1Normal: *color = ColorTable::green; return true;
    case E1Loss: *color = ColorTable::red; return true;
    case E1Ais:
    case E1Ais16:
    case E1Rai: *color = E1Alarm; return true;
    default: return false;
    }
}

bool timeslotColor(int state, quint32 *color)
{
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

QString uptimeText(qint64 hundredths)
{
    // TimeTicks come whole; a device that sends its up time as an INTEGER wraps
    // negative past about 248 days: read that back as the unsigned counter it
    // is, except -1, which is an absent value (shown as 0:00:00).
    const quint32 t = hundredths == -1 ? 0u : static_cast<quint32>(hundredths);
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
    QString text;
    for (const QChar c : latin1)
        text += QStringLiteral("%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    for (int pos : {2, 5, 8, 11, 14}) {
        while (text.size() < pos)
            text += QLatin1Char(' ');
        text.insert(pos, QLatin1Char(':'));
    }
    return text;
}

LabelUpdate labelAnswer(int code, qint64 value, QString *memoryUnit)
{
    using namespace GatewayRequests;
    LabelUpdate u;
    const bool absent = value == -1;
    auto set = [&u](const char *label, const QString &text) {
        u.action = LabelUpdate::SetText;
        u.label = label;
        u.text = text;
    };
    auto clear = [&u](const char *label) {
        u.action = LabelUpdate::Clear;
        u.label = label;
    };
    switch (code) {
    case TempCore0: absent ? clear("label514_d") : set("label514_d", celsius(value)); break;
    case TempCore1: absent ? clear("label515_d") : set("label515_d", celsius(value)); break;
    case TempAir: if (!absent) set("label516_d", celsius(value)); break;
    case TempCpu: if (!absent) set("label517_d", celsius(value)); break;
    case MemoryUnits:
        *memoryUnit = (!absent && value > 1023) ? QStringLiteral("MByte") : QStringLiteral("KByte");
        break;
    case MemoryTotal: set("label58_d", memory(value / 1024, *memoryUnit)); break;
    case MemoryUsed: set("label59_d", memory(value / 1024, *memoryUnit)); break;
    case SdTotal:
    case SdUsed: {
        const char *label = code == SdTotal ? "label510_d" : "label511_d";
        if (absent) {
            clear(label);
        } else {
            // value × 4 / 1024 to the nearest whole number, halves upward; 64-bit so
            // that large card sizes do not overflow.
            const qint64 quarterKb = qint64(value) * 4;
            const qint64 rounded = quarterKb >= 0 ? (quarterKb + 512) / 1024 : -((-quarterKb + 511) / 1024);
            set(label, memory(rounded, *memoryUnit));
        }
        break;
    }
    case Lan0: absent ? clear("label518_d") : set("label518_d", upDown(value)); break;
    case Lan1: absent ? clear("label519_d") : set("label519_d", upDown(value)); break;
    case CallsSuccess: if (!absent) set("label50_d", bold(value)); break;
    case CallsNormal: if (!absent) set("label51_d", bold(value)); break;
    case CallsFail: if (!absent) set("label52_d", bold(value)); break;
    case MediaCore0State:
    case MediaCore1State:
        u.label = code == MediaCore0State ? "label512_d" : "label513_d";
        u.title = code == MediaCore0State ? "label512_t" : "label513_t";
        u.action = absent ? LabelUpdate::Disable : LabelUpdate::Enable;
        u.text = onOff(absent ? 0 : value);
        break;
    case UpTime: set("labelUpTime_d", uptimeText(value)); break;
    default: break;
    }
    return u;
}

} // namespace GatewayDecode
