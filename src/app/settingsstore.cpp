#include "app/settingsstore.h"

#include <QDebug>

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

QString text(QSettings &s, const char *key)
{
    return s.value(QLatin1String(key), QString()).toString();
}

quint32 mask(QSettings &s, const char *key, const char *def)
{
    return quint32(s.value(QLatin1String(key), QString::fromLatin1(def)).toInt());
}

} // namespace

void readNotification(QSettings &s, NotificationSettings &n, QString &imei, bool &mailEnabled)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.beginGroup(QStringLiteral("ModemWork"));
    imei = text(s, "IMEI");
    n.phone1 = text(s, "phone_1");
    n.phone2 = text(s, "phone_2");
    n.phone3 = text(s, "phone_3");
    mailEnabled = s.value(QStringLiteral("enbl_email"), QStringLiteral("false")).toBool();
    n.smtpServer = text(s, "smtp_server");
    n.smtpPort = text(s, "smtp_port");
    n.smtpUser = text(s, "smtp_username");
    n.smtpRecipient = text(s, "smtp_recipient");
    n.phoneMask1 = mask(s, "tp_phone_not1", "");
    n.phoneMask2 = mask(s, "tp_phone_not2", "");
    n.phoneMask3 = mask(s, "tp_phone_not3", "");
    n.e1Mask = mask(s, "e1_port_not", "0");
    n.dChannelMask = mask(s, "D_chn_not", "0");
    n.ethMask = mask(s, "Eth_not", "0");
    n.lostMask = mask(s, "lost_conn_not", "0");
    n.stubMask1 = mask(s, "stub1_not", "0");
    n.stubMask2 = mask(s, "stub2_not", "0");
    n.stubMask3 = mask(s, "stub3_not", "0");
    n.stubMask4 = mask(s, "stub4_not", "0");
    n.humidMask = mask(s, "humid_not", "0");
    n.extTempMask = mask(s, "extern_temp_not", "0");
    n.batteryMask = mask(s, "batter_not", "0");
    n.ac220Mask1 = mask(s, "ac220_1", "0");
    n.ac220Mask2 = mask(s, "ac220_2", "0");
    n.ctsMask = mask(s, "kdt_not", "0");
    s.endGroup();
    s.endGroup();
}

void writeNotification(QSettings &s, const NotificationSettings &n, const QString &imei)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.beginGroup(QStringLiteral("ModemWork"));
    s.setValue(QStringLiteral("IMEI"), imei);
    s.setValue(QStringLiteral("phone_1"), n.phone1);
    s.setValue(QStringLiteral("phone_2"), n.phone2);
    s.setValue(QStringLiteral("phone_3"), n.phone3);
    s.setValue(QStringLiteral("enbl_email"), n.enableEmail);
    s.setValue(QStringLiteral("smtp_server"), n.smtpServer);
    s.setValue(QStringLiteral("smtp_port"), n.smtpPort);
    s.setValue(QStringLiteral("smtp_username"), n.smtpUser);
    s.setValue(QStringLiteral("smtp_recipient"), n.smtpRecipient);
    s.setValue(QStringLiteral("tp_phone_not1"), n.phoneMask1);
    s.setValue(QStringLiteral("tp_phone_not2"), n.phoneMask2);
    s.setValue(QStringLiteral("tp_phone_not3"), n.phoneMask3);
    s.setValue(QStringLiteral("e1_port_not"), n.e1Mask);
    s.setValue(QStringLiteral("D_chn_not"), n.dChannelMask);
    s.setValue(QStringLiteral("Eth_not"), n.ethMask);
    s.setValue(QStringLiteral("lost_conn_not"), n.lostMask);
    s.setValue(QStringLiteral("stub1_not"), n.stubMask1);
    s.setValue(QStringLiteral("stub2_not"), n.stubMask2);
    s.setValue(QStringLiteral("stub3_not"), n.stubMask3);
    s.setValue(QStringLiteral("stub4_not"), n.stubMask4);
    s.setValue(QStringLiteral("humid_not"), n.humidMask);
    s.setValue(QStringLiteral("extern_temp_not"), n.extTempMask);
    s.setValue(QStringLiteral("batter_not"), n.batteryMask);
    s.setValue(QStringLiteral("ac220_1"), n.ac220Mask1);
    s.setValue(QStringLiteral("ac220_2"), n.ac220Mask2);
    s.setValue(QStringLiteral("kdt_not"), n.ctsMask);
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

QStringList readBackupDirs(QSettings &s, const QString &fallback)
{
    QStringList dirs;
    const int n = s.beginReadArray(QStringLiteral("path_database"));
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        const QString dir = s.value(QStringLiteral("path_dir")).toString();
        if (dir.isEmpty()) {
            qWarning() << "loadSettings" << "backup folder entry" << i << "has no path; dropped";
            continue;
        }
        if (dirs.size() < MaxBackupDirs)
            dirs.append(dir);
    }
    s.endArray();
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

QString takeClearSecret(QSettings &s, const SecretKey &secret, bool *found)
{
    s.beginGroup(QLatin1String(secret.group));
    const QString key = QLatin1String(secret.key);
    const bool present = s.contains(key);
    const QString value = present ? s.value(key).toString() : QString();
    if (present)
        s.remove(key);
    s.endGroup();
    if (found)
        *found = present;
    return value;
}

} // namespace SettingsStore
