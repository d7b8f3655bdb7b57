#include "notify/alarmtexts.h"

#include "core/eventtable.h"
#include "notify/controlchars.h"
#include "gateway/gatewaytraps.h"
#include "xel/xelalarms.h"

namespace AlarmTexts {

namespace {

struct Row
{
    int bit;
    quint32 NotificationSettings::*mask;
    const char *phrase;
};

const Row kGatewayRows[] = {
    {LostBit, &NotificationSettings::lostMask, " Connection to device lost;"},
    {GatewayTraps::E1AlarmBit, &NotificationSettings::e1Mask, " E1 FAILED;"},
    {GatewayTraps::DChannelAlarmBit, &NotificationSettings::dChannelMask, " D channel FAILED;"},
};

// The XEL-08 rows after the loop row.
const Row kXelRows[] = {
    {XelAlarms::HumidityBit, &NotificationSettings::humidMask, " Humidity went beyond;"},
    {XelAlarms::TemperatureBit, &NotificationSettings::extTempMask, " Temperature went beyond;"},
    {XelAlarms::BatteryBit, &NotificationSettings::batteryMask, " Alarm! The battery voltage is out of range;"},
    {XelAlarms::Input1Bit, &NotificationSettings::ac220Mask1, " Alarm operation of the sensor 220V input #1;"},
    {XelAlarms::Input2Bit, &NotificationSettings::ac220Mask2, " Alarm operation of the sensor 220V input #2;"},
};

QString header(const QString &title)
{
    return QStringLiteral("ALARM ") + title + QStringLiteral(": ");
}

QString gatewayPhrases(int latched, const NotificationSettings &s, quint32 channel)
{
    QString phrases;
    for (const Row &row : kGatewayRows) {
        if ((latched & row.bit) && (s.*row.mask & channel))
            phrases += QLatin1String(row.phrase);
    }
    return phrases;
}

QString xelPhrases(int latched, const NotificationSettings &s, const XelAlarmNames &names, quint32 channel)
{
    QString phrases;
    if ((latched & LostBit) && (s.lostMask & channel))
        phrases += QLatin1String(" Connection to device lost;");
    if (latched & XelAlarms::LoopBit) {
        const quint32 loopMasks[4] = {s.stubMask1, s.stubMask2, s.stubMask3, s.stubMask4};
        const int loop = names.lastAlarmLoop;
        if (loop >= 0 && loop < 4 && (loopMasks[loop] & channel))
            phrases += QLatin1Char(' ') + EventTable::loopName(names.loopNames[loop], loop) + QLatin1Char(';');
    }
    for (const Row &row : kXelRows) {
        if ((latched & row.bit) && (s.*row.mask & channel))
            phrases += QLatin1String(row.phrase);
    }
    if ((s.ctsMask & channel) && !names.ctsText.isEmpty())
        phrases += names.ctsText;
    return phrases;
}

// UCS2 has no room for a character beyond it, nor for half of one.
QString withinUcs2(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isSurrogate()) {
            out += QLatin1Char('?');
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The first and the last characters of `text`, `keep` in all, around `mark`.
QString middleCut(const QString &text, int keep, const QString &mark)
{
    const int head = (keep + 1) / 2;
    return text.left(head) + mark + text.right(keep - head);
}

QString mailText(const QString &title, int latched, const QString &phrases)
{
    if (latched == 0 || phrases.isEmpty())
        return QString();
    return header(title) + phrases + QChar(0x0D);
}

} // namespace

QString smsBody(const AlarmSms &sms, const QString &tail)
{
    if (sms.isEmpty())
        return QString();
    QString path = smsSafe(sms.path);
    QString phrases = smsSafe(sms.phrases);
    QString end = smsSafe(tail);
    const bool ucs2 = smsNeedsUcs2(path + phrases + end);
    if (ucs2) {
        path = withinUcs2(path);
        phrases = withinUcs2(phrases);
        end = withinUcs2(end);
    }
    const int limit = ucs2 ? SmsUcs2Length : SmsLength;
    const QString mark = ucs2 ? QString(QChar(0x2026)) : QStringLiteral("...");
    const QString open = QStringLiteral("ALARM ");
    const QString close = QStringLiteral(": ");
    const int fixed = int(open.size() + close.size() + phrases.size() + end.size());
    if (fixed + path.size() > limit) {
        // The path gives way first: what happened is what the text is for.
        const int keep = limit - fixed - int(mark.size());
        if (keep >= 0) {
            path = middleCut(path, keep, mark);
        } else {
            // Phrases longer than the text itself (many probes): the shortest
            // path, the tail if it still fits, and the phrases cut at their end.
            path = mark;
            int room = limit - int(open.size() + close.size() + 2 * mark.size() + end.size());
            if (room < 1) {
                end.clear();
                room = limit - int(open.size() + close.size() + 2 * mark.size());
            }
            phrases = phrases.left(room) + mark;
        }
    }
    return open + path + close + phrases + end + QChar(0x1A) + QChar(0x0D);
}

QString raisedTail(const QDateTime &raised)
{
    return QStringLiteral(" Raised ") + raised.toString(QStringLiteral("dd.MM hh:mm:ss"));
}

AlarmSms gatewayAlarmSms(const QString &title, int latched, const NotificationSettings &s)
{
    if (latched == 0)
        return AlarmSms();
    return AlarmSms{title, gatewayPhrases(latched, s, NotificationSettings::NotifySms)};
}

AlarmSms xelAlarmSms(const QString &title, int latched, const NotificationSettings &s, const XelAlarmNames &names)
{
    if (latched == 0)
        return AlarmSms();
    return AlarmSms{title, xelPhrases(latched, s, names, NotificationSettings::NotifySms)};
}

QString composeGatewayAlarmSms(const QString &title, int latched, const NotificationSettings &s)
{
    return smsBody(gatewayAlarmSms(title, latched, s));
}

QString composeGatewayAlarmMail(const QString &title, int latched, const NotificationSettings &s)
{
    return mailText(title, latched, gatewayPhrases(latched, s, NotificationSettings::NotifyEmail));
}

QString composeXelAlarmSms(const QString &title, int latched, const NotificationSettings &s,
                           const XelAlarmNames &names)
{
    return smsBody(xelAlarmSms(title, latched, s, names));
}

QString composeXelAlarmMail(const QString &title, int latched, const NotificationSettings &s,
                            const XelAlarmNames &names)
{
    return mailText(title, latched, xelPhrases(latched, s, names, NotificationSettings::NotifyEmail));
}

void armVoiceCalls(const NotificationSettings &s, int pending[3])
{
    for (int i = 0; i < 3; ++i) {
        if (!s.phone(i).isEmpty() && (s.phoneMask(i) & NotificationSettings::NotifyCall))
            pending[i] = 1;
    }
}

QString smsSafe(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (isControlChar(c))
            c = QLatin1Char(' ');
    }
    return out;
}

bool smsNeedsUcs2(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return true;
    }
    return false;
}

QByteArray ucs2Hex(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 4);
    for (const QChar c : text) {
        const ushort u = c.isSurrogate() ? ushort('?') : c.unicode();
        out += QByteArray::number(u, 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

} // namespace AlarmTexts
