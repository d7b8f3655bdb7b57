#include "app/settingsstore.h"

#include <QFile>

#include <QDebug>

#include "notify/gsmmodem.h"
#include "notify/notificationsettings.h"

namespace SettingsStore {

const SecretKey SecretKeys[3] = {
    {"MainWindow/ModemWork", "smtp_password", ""},
    {"MainWindow", "readCommunity", "public"},
    {"MainWindow", "writeCommunity", "private"},
};

QString organisation()
{
    return QStringLiteral("Orvantis");
}

QString application()
{
    return QStringLiteral("rirozaravo");
}

namespace {

// The keys of subgroup "ModemWork", in the order they are read and written.
struct TextKey
{
    const char *key;
    QString NotificationSettings::*field;
};
const TextKey kPhoneKeys[] = {
    {"phone_1", &NotificationSettings::phone1},
    {"phone_2", &NotificationSettings::phone2},
    {"phone_3", &NotificationSettings::phone3},
};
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
    s.setValue(QStringLiteral("enbl_email"), n.enableEmail);
    writeTexts(s, n, kMailKeys);
    for (const MaskKey &k : kMaskKeys)
        s.setValue(QLatin1String(k.key), n.*k.field);
    s.endGroup();
    s.endGroup();
}

QDateTime readLastBackup(QSettings &s)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.beginGroup(QStringLiteral("DatabaseWork"));
    const QDateTime t = s.value(QStringLiteral("store_datebase"), QString()).toDateTime();
    s.endGroup();
    s.endGroup();
    return t;
}

int clampGlobal(const char *key, int value)
{
    struct Range
    {
        const char *key;
        int low;
        int high;
    };
    // The dialog's ranges; the icon-size index may also name the table's last
    // entry, which only a stored value reaches.
    static const Range ranges[] = {
        {"treeIconSize", 0, 6},   {"fontSize", 8, 11},       {"modeCopy", 0, 2},
        {"modeClean", 0, 4},      {"commonInterval", 1, 10}, {"gatInterval", 1, 10},
        {"xelInterval", 1, 10},   {"sfpInterval", 1, 10},    {"NumberOfRepetitions", 3, 10},
        {"TimeOut", 3, 10},
    };
    for (const Range &r : ranges) {
        if (qstrcmp(r.key, key) != 0)
            continue;
        const int clamped = qBound(r.low, value, r.high);
        if (clamped != value)
            qWarning() << "loadSettings" << key << value << "is outside" << r.low << "to" << r.high << "; read as"
                       << clamped;
        return clamped;
    }
    return value;
}

QStringList readBackupDirs(QSettings &s, const QString &fallback)
{
    QStringList dirs;
    const int stored = s.beginReadArray(QStringLiteral("path_database"));
    if (stored > MaxBackupDirs)
        qWarning() << "loadSettings" << "the store names" << stored << "backup folders; the first" << MaxBackupDirs
                   << "are read";
    const int n = qBound(0, stored, MaxBackupDirs);
    QList<int> empty;
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        const QString dir = s.value(QStringLiteral("path_dir")).toString();
        if (dir.isEmpty())
            empty.append(i);
        else
            dirs.append(dir);
    }
    s.endArray();
    if (!empty.isEmpty())
        qWarning() << "loadSettings" << empty.size() << "backup folder entries have no path and are dropped, the first"
                   << empty.first();
    if (dirs.isEmpty())
        dirs.append(fallback);
    return dirs;
}

void writeBackupDirs(QSettings &s, const QStringList &dirs)
{
    s.beginWriteArray(QStringLiteral("path_database"));
    int written = 0;
    for (const QString &dir : dirs) {
        if (written >= MaxBackupDirs)
            break;
        if (dir.isEmpty())
            continue;
        s.setArrayIndex(written++);
        s.setValue(QStringLiteral("path_dir"), dir);
    }
    s.endArray();
}

QString clearSecret(QSettings &s, const SecretKey &secret, bool *found)
{
    s.beginGroup(QLatin1String(secret.group));
    const QString key = QLatin1String(secret.key);
    const bool present = s.contains(key);
    const QString value = present ? s.value(key).toString() : QString();
    s.endGroup();
    if (found)
        *found = present;
    return value;
}

void writeClearSecret(QSettings &s, const SecretKey &secret, const QString &value)
{
    // The file is the owner's alone before the secret goes in (a rewrite keeps
    // the mode of the file it replaces).
    s.sync();
    if (QFile::exists(s.fileName()))
        QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.beginGroup(QLatin1String(secret.group));
    s.setValue(QLatin1String(secret.key), value);
    s.endGroup();
}

void removeClearSecret(QSettings &s, const SecretKey &secret)
{
    s.beginGroup(QLatin1String(secret.group));
    s.remove(QLatin1String(secret.key));
    s.endGroup();
}

bool protectClearSecrets(QSettings &s)
{
    s.sync();
    bool holds = false;
    for (const SecretKey &secret : SecretKeys) {
        bool found = false;
        clearSecret(s, secret, &found);
        holds = holds || found;
    }
    if (holds && QFile::exists(s.fileName()))
        QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return holds;
}

} // namespace SettingsStore
