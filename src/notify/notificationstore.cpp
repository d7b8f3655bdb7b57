// The notification settings in the settings store: subgroup "ModemWork" of
// group "MainWindow".
#include "notify/notificationstore.h"

#include <QSettings>

#include "notify/gsmmodem.h"

namespace SettingsStore {

namespace {

// The keys of subgroup "ModemWork", in the order they are read and written.
struct TextKey
{
    // Each table row pairs a key of the file with a pointer to the member it fills, so one loop
    // reads the keys and another writes the same keys back.
    const char *key;
    QString NotificationSettings::*field;
};
// After reading, these three numbers also pass through GsmModem::normalisedPhone; writing stores
// them as they stand.
const TextKey kPhoneKeys[] = {
    {"phone_1", &NotificationSettings::phone1},
    {"phone_2", &NotificationSettings::phone2},
    {"phone_3", &NotificationSettings::phone3},
};
// The password is not among these keys, and smtp_ca_file is read apart from them and never
// written.
const TextKey kMailKeys[] = {
    {"smtp_server", &NotificationSettings::smtpServer},
    {"smtp_port", &NotificationSettings::smtpPort},
    {"smtp_username", &NotificationSettings::smtpUser},
    {"smtp_recipient", &NotificationSettings::smtpRecipient},
};
struct MaskKey
{
    const char *key;
    quint32 NotificationSettings::*field;
    // A missing phone mask gets the empty text, whose toInt is 0, so it ends as 0 just as the
    // other masks do.
    const char *defaultValue; // as text; the phone masks default to an empty text
};
const MaskKey kMaskKeys[] = {
    {"tp_phone_not1", &NotificationSettings::phoneMask1, ""},
    {"tp_phone_not2", &NotificationSettings::phoneMask2, ""},
    {"tp_phone_not3", &NotificationSettings::phoneMask3, ""},
    {"e1_port_not", &NotificationSettings::e1Mask, "0"},
    {"D_chn_not", &NotificationSettings::dChannelMask, "0"},
    {"Eth_not", &NotificationSettings::ethMask, "0"},
    {"lost_conn_not", &NotificationSettings::lostMask, "0"},
    {"stub1_not", &NotificationSettings::stubMask1, "0"},
    {"stub2_not", &NotificationSettings::stubMask2, "0"},
    {"stub3_not", &NotificationSettings::stubMask3, "0"},
    {"stub4_not", &NotificationSettings::stubMask4, "0"},
    {"humid_not", &NotificationSettings::humidMask, "0"},
    {"extern_temp_not", &NotificationSettings::extTempMask, "0"},
    {"batter_not", &NotificationSettings::batteryMask, "0"},
    {"ac220_1", &NotificationSettings::ac220Mask1, "0"},
    {"ac220_2", &NotificationSettings::ac220Mask2, "0"},
    {"kdt_not", &NotificationSettings::ctsMask, "0"},
};

template<size_t N>
void readTexts(QSettings &s, NotificationSettings &n, const TextKey (&keys)[N])
{
    // A key that is missing reads as an empty text.
    for (const TextKey &k : keys)
        n.*k.field = s.value(QLatin1String(k.key), QString()).toString();
}

template<size_t N>
void writeTexts(QSettings &s, const NotificationSettings &n, const TextKey (&keys)[N])
{
    for (const TextKey &k : keys)
        s.setValue(QLatin1String(k.key), n.*k.field);
}

} // namespace

// The two beginGroup calls are matched by two endGroup calls at the end, so the caller's QSettings
// is back at its own group; the IMEI and the e-mail switch come out through the parameters, and
// n.enableEmail is not set here.
void readNotification(QSettings &s, NotificationSettings &n, QString &imei, bool &mailEnabled)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.beginGroup(QStringLiteral("ModemWork"));
    imei = s.value(QStringLiteral("IMEI"), QString()).toString();
    readTexts(s, n, kPhoneKeys);
    // Older files may hold numbers written with blanks or dashes.
    for (const TextKey &k : kPhoneKeys)
        n.*k.field = GsmModem::normalisedPhone(n.*k.field);
    mailEnabled = s.value(QStringLiteral("enbl_email"), QStringLiteral("false")).toBool();
    readTexts(s, n, kMailKeys);
    n.smtpCaFile = s.value(QStringLiteral("smtp_ca_file"), QString()).toString();
    // A stored mask "5" gives 5, that is NotifySms and NotifyEmail; a text that is no number gives
    // 0.
    for (const MaskKey &k : kMaskKeys)
        n.*k.field = quint32(s.value(QLatin1String(k.key), QString::fromLatin1(k.defaultValue)).toInt());
    s.endGroup();
    s.endGroup();
}

void writeNotification(QSettings &s, const NotificationSettings &n, const QString &imei)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.beginGroup(QStringLiteral("ModemWork"));
    s.setValue(QStringLiteral("IMEI"), imei);
    writeTexts(s, n, kPhoneKeys);
    // The switch is written from n.enableEmail, while reading hands it back through mailEnabled.
    s.setValue(QStringLiteral("enbl_email"), n.enableEmail);
    writeTexts(s, n, kMailKeys);
    for (const MaskKey &k : kMaskKeys)
        s.setValue(QLatin1String(k.key), n.*k.field);
    s.endGroup();
    s.endGroup();
}

} // namespace SettingsStore
