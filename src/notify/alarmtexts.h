#pragma once

#include <QDateTime>
#include <QString>

#include "notify/notificationsettings.h"

// What a XEL-08 form hands to the composers besides its latched alarm word:
// the loop that went into alarm last, the four loop names and the pending CTS
// text (" CTS #1(KDT_1)," ...; empty when none is pending). The loop is an
// index 0 to 3, -1 when none is latched.
struct XelAlarmNames
{
    int lastAlarmLoop = -1;
    QString loopNames[4];
    QString ctsText;
};

// The alarm texts sent by SMS and by e-mail: "ALARM <node path>: " and one fixed
// English phrase per latched condition whose event-group mask has the channel's
// bit. Each composer returns the finished text, or an empty text when no phrase
// was added (then nothing is sent). Pure functions of their arguments.
namespace AlarmTexts {

// The latched bit of a lost connection, the device forms' own (the forms'
// class is not part of the core; the dispatch checks that the two agree). The
// other bits are the gateway's (GatewayTraps) and the XEL-08's (XelAlarms).
constexpr int LostBit = 0x1;

// An SMS body holds at most SmsLength septets of the GSM 7-bit alphabet (the
// modem takes it in ASCII, "IRA"), or SmsUcs2Length characters when one of
// its characters is not in that alphabet and the text goes in UCS2; then come
// 0x1A (end of the body for the modem) and 0x0D. A longer text loses the middle
// of its node path, never a phrase: "..." in septets, "…" in UCS2 takes its
// place. Only phrases that do not fit beside the shortest path are cut, at
// their end.
constexpr int SmsLength = 139;
constexpr int SmsUcs2Length = 70;

// An alarm's SMS before it is fitted into one message: the node path of its
// header and its phrases (empty: no text).
struct AlarmSms
{
    QString path;
    QString phrases;
    bool isEmpty() const { return phrases.isEmpty(); }
};

// "ALARM <path>: <phrases><tail>" fitted as above, then 0x1A 0x0D; empty for an
// empty `sms`. Control characters become blanks; in UCS2 a character beyond
// its range becomes "?".
QString smsBody(const AlarmSms &sms, const QString &tail = QString());
// The same text for a modem that refuses UCS2: in the GSM 7-bit alphabet as
// ASCII gives it (gsmText), fitted in septets.
QString smsBodyInGsm(const AlarmSms &sms, const QString &tail = QString());
// What a text sent long after its alarm ends with: " Raised dd.MM hh:mm:ss".
QString raisedTail(const QDateTime &raised);

// The phrases of the SMS of an alarm, as the composers below fit them.
AlarmSms gatewayAlarmSms(const QString &title, int latched, const NotificationSettings &s);

// Gateway and SFP converter: connection lost, E1 failed, D channel failed.
QString composeGatewayAlarmSms(const QString &title, int latched, const NotificationSettings &s);
QString composeGatewayAlarmMail(const QString &title, int latched, const NotificationSettings &s);
// XEL-08: connection lost, the loop in `names.lastAlarmLoop` (tested against its
// own mask; named by its label, "Loop #1" ..., where its name is empty),
// humidity, temperature, battery, 220 V inputs 1 and 2 (by number only, so an
// input without a name reads as well as one with it), CTS text.
QString composeXelAlarmSms(const QString &title, int latched, const NotificationSettings &s,
                           const XelAlarmNames &names);
AlarmSms xelAlarmSms(const QString &title, int latched, const NotificationSettings &s, const XelAlarmNames &names);
QString composeXelAlarmMail(const QString &title, int latched, const NotificationSettings &s,
                            const XelAlarmNames &names);

// The phones that want a call after an alarm: pending[i] becomes 1 for every
// phone with a number and NotifyCall; the others keep their value.
void armVoiceCalls(const NotificationSettings &s, int pending[3]);

// A text that goes into an SMS body (node paths, loop and probe names) with
// every control character (0x1A and ESC among them) replaced by a blank, so it
// cannot end or corrupt the body.
QString smsSafe(const QString &text);

// The septets `text` takes in the GSM 7-bit default alphabet as the modem
// sends it from ASCII: one per character, two for a character of the
// extension table ("^", "{", "}", "\\", "[", "~", "]", "|", form feed);
// -1 when a character has no place there (outside ASCII, or "`"). What every
// text in that alphabet is counted and cut by.
int gsmSeptets(const QString &text);
// `text` with every character that the GSM 7-bit alphabet as ASCII gives it
// lacks written with those it has: Ukrainian and Russian letters transliterated
// (by the Ukrainian rules when a letter only Ukrainian has is in the text, else
// by the Russian ones: "Шлейф №1" becomes "Shleif No.1"), Latin letters
// without their accents, typographic quotes, dashes and "…" as ASCII, "`" as
// "'", anything else "?". Control characters stay (smsSafe's to replace).
QString gsmText(const QString &text);
// The text has a character (other than a control character) without a place
// in the GSM 7-bit alphabet as ASCII gives it: it goes in UCS2.
bool smsNeedsUcs2(const QString &text);
// The text as UCS2 in upper-case hex, four digits per character; a character
// beyond the UCS2 range becomes "?".
QByteArray ucs2Hex(const QString &text);

} // namespace AlarmTexts
