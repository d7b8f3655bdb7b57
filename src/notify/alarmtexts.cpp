#include "notify/alarmtexts.h"

#include "core/eventtable.h"
#include "notify/controlchars.h"
#include "gateway/gatewaytraps.h"
#include "xel/xelalarms.h"

namespace AlarmTexts {

namespace {

// The septets of one character in the GSM 7-bit default alphabet as the modem
// takes it from ASCII, -1 when it has no place there.
int charSeptets(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'^' || u == u'{' || u == u'}' || u == u'\\' || u == u'[' || u == u'~' || u == u']' || u == u'|'
        || u == 0x0C)
        return 2; // the escape to the extension table and the character
    if ((u >= 0x20 && u < 0x7F && u != u'`') || u == u'\n' || u == u'\r')
        return 1;
    return -1;
}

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

// The room a text takes in the message: UCS2 units, or its septets. A text
// that goes in septets has only characters of the alphabet (smsSafe and
// smsNeedsUcs2 saw to that, or gsmText).
int length(const QString &text, bool ucs2)
{
    return ucs2 ? int(text.size()) : gsmSeptets(text);
}

int charLength(QChar c, bool ucs2)
{
    return ucs2 ? 1 : charSeptets(c);
}

// The first characters of `text` that cost at most `room`.
QString headWithin(const QString &text, int room, bool ucs2)
{
    int n = 0;
    for (; n < text.size(); ++n) {
        room -= charLength(text.at(n), ucs2);
        if (room < 0)
            break;
    }
    return text.left(n);
}

// The last characters of `text` that cost at most `room`.
QString tailWithin(const QString &text, int room, bool ucs2)
{
    int n = 0;
    for (; n < text.size(); ++n) {
        room -= charLength(text.at(text.size() - 1 - n), ucs2);
        if (room < 0)
            break;
    }
    return text.right(n);
}

// The first and the last characters of `text`, costing `keep` at most, around
// `mark`; the head has the larger half.
QString middleCut(const QString &text, int keep, const QString &mark, bool ucs2)
{
    const QString head = headWithin(text, (keep + 1) / 2, ucs2);
    return head + mark + tailWithin(text, keep - length(head, ucs2), ucs2);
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
    // Counted as the modem sends it: UCS2 units, or septets of the GSM
    // alphabet, where "\\" between the path's names and "[", "]", "{", "}",
    // "~", "^", "|" take two.
    const int limit = ucs2 ? SmsUcs2Length : SmsLength;
    const QString mark = ucs2 ? QString(QChar(0x2026)) : QStringLiteral("...");
    const QString open = QStringLiteral("ALARM ");
    const QString close = QStringLiteral(": ");
    const int fixed = length(open + close + phrases + end, ucs2);
    if (fixed + length(path, ucs2) > limit) {
        // The path gives way first: what happened is what the text is for.
        const int keep = limit - fixed - length(mark, ucs2);
        if (keep >= 0) {
            path = middleCut(path, keep, mark, ucs2);
        } else {
            // Phrases longer than the text itself (many probes): the shortest
            // path, the tail if it still fits, and the phrases cut at their end.
            path = mark;
            int room = limit - length(open + close + mark + mark + end, ucs2);
            if (room < 1) {
                end.clear();
                room = limit - length(open + close + mark + mark, ucs2);
            }
            phrases = headWithin(phrases, room, ucs2) + mark;
        }
    }
    return open + path + close + phrases + end + QChar(0x1A) + QChar(0x0D);
}

QString smsBodyInGsm(const AlarmSms &sms, const QString &tail)
{
    if (sms.isEmpty())
        return QString();
    return smsBody(AlarmSms{gsmText(sms.path), gsmText(sms.phrases)}, gsmText(tail));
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

int gsmSeptets(const QString &text)
{
    int septets = 0;
    for (const QChar c : text) {
        const int n = charSeptets(c);
        if (n < 0)
            return -1;
        septets += n;
    }
    return septets;
}

namespace {

// The Cyrillic letters а to я, then ё, є, і, ї, ґ, ў: their Latin spellings.
// The Ukrainian table writes є, ї, й, ю, я at the start of a word otherwise
// (the second table).
struct Translit
{
    char16_t letter;
    const char *ukrainian;
    const char *ukrainianFirst;
    const char *russian;
};
const Translit kTranslit[] = {
    {u'а', "a", "a", "a"},       {u'б', "b", "b", "b"},       {u'в', "v", "v", "v"},
    {u'г', "h", "h", "g"},       {u'д', "d", "d", "d"},       {u'е', "e", "e", "e"},
    {u'ж', "zh", "zh", "zh"},    {u'з', "z", "z", "z"},       {u'и', "y", "y", "i"},
    {u'й', "i", "y", "i"},       {u'к', "k", "k", "k"},       {u'л', "l", "l", "l"},
    {u'м', "m", "m", "m"},       {u'н', "n", "n", "n"},       {u'о', "o", "o", "o"},
    {u'п', "p", "p", "p"},       {u'р', "r", "r", "r"},       {u'с', "s", "s", "s"},
    {u'т', "t", "t", "t"},       {u'у', "u", "u", "u"},       {u'ф', "f", "f", "f"},
    {u'х', "kh", "kh", "kh"},    {u'ц', "ts", "ts", "ts"},    {u'ч', "ch", "ch", "ch"},
    {u'ш', "sh", "sh", "sh"},    {u'щ', "shch", "shch", "shch"}, {u'ъ', "", "", ""},
    {u'ы', "y", "y", "y"},       {u'ь', "", "", ""},          {u'э', "e", "e", "e"},
    {u'ю', "iu", "yu", "iu"},    {u'я', "ia", "ya", "ia"},    {u'ё', "e", "e", "e"},
    {u'є', "ie", "ye", "ie"},    {u'і', "i", "i", "i"},       {u'ї', "i", "yi", "i"},
    {u'ґ', "g", "g", "g"},       {u'ў', "u", "u", "u"},
};

const Translit *translit(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    for (const Translit &t : kTranslit) {
        if (t.letter == lower)
            return &t;
    }
    return nullptr;
}

// Signs and punctuation a text may carry (a loop label's "№", a name typed
// with typographic quotes).
QString asciiSign(char16_t u)
{
    switch (u) {
    case 0x2116:
        return QStringLiteral("No.");
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: case 0x02BC: case u'`':
        return QStringLiteral("'");
    case 0x201C: case 0x201D: case 0x201E: case 0x00AB: case 0x00BB: case 0x2033:
        return QStringLiteral("\"");
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
        return QStringLiteral("-");
    case 0x2026:
        return QStringLiteral("...");
    case 0x00A0: case 0x2007: case 0x2009: case 0x200A: case 0x202F:
        return QStringLiteral(" ");
    case 0x00B0:
        return QStringLiteral("deg");
    default:
        return QString();
    }
}

bool isUkrainianOnly(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    return lower == u'є' || lower == u'і' || lower == u'ї' || lower == u'ґ';
}

} // namespace

QString gsmText(const QString &text)
{
    bool ukrainian = false;
    for (const QChar c : text)
        ukrainian = ukrainian || isUkrainianOnly(c);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (charSeptets(c) >= 0 || isControlChar(c)) {
            out += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QLatin1Char('?');
            ++i;
            continue;
        }
        if (const Translit *t = translit(c)) {
            const bool wordStart = i == 0 || !text.at(i - 1).isLetter();
            const QString latin = QString::fromLatin1(
                ukrainian ? (wordStart ? t->ukrainianFirst : t->ukrainian) : t->russian);
            if (latin.isEmpty() || !c.isUpper()) {
                out += latin;
                continue;
            }
            // "Щ" in "Щит" is "Shch", in "ЩИТ" "SHCH".
            const bool nextUpper = i + 1 < text.size() && text.at(i + 1).isUpper();
            const bool nextLower = i + 1 < text.size() && text.at(i + 1).isLower();
            const bool allCaps = nextUpper || (i > 0 && text.at(i - 1).isUpper() && !nextLower);
            out += allCaps ? latin.toUpper() : latin.left(1).toUpper() + latin.mid(1);
            continue;
        }
        const QString sign = asciiSign(c.unicode());
        if (!sign.isEmpty()) {
            out += sign;
            continue;
        }
        // A Latin letter with its accents: the letter.
        QString base;
        for (const QChar d : QString(c).normalized(QString::NormalizationForm_D)) {
            if (charSeptets(d) >= 0 && !isControlChar(d))
                base += d;
        }
        out += base.isEmpty() ? QStringLiteral("?") : base;
    }
    return out;
}

bool smsNeedsUcs2(const QString &text)
{
    for (const QChar c : text) {
        if (!isControlChar(c) && charSeptets(c) < 0)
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
