#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTime>

struct NotificationSettings;

// The station's settings store: organisation "Orvantis", application
// "rirozaravo", the native per-user format. Read once at start, written once at
// quit. Secrets (the e-mail password and the SNMP communities) never go to this
// store; see SecretKeys.
namespace SettingsStore {

inline constexpr int MaxBackupDirs = 100;

QString organisation();
QString application();

// The sixteen global values of group "MainWindow", read with their defaults. The
// holder is the settings dialog in the program and a plain record in tests, so
// the two operations take any type with these members.
template<class Holder>
void readGlobals(QSettings &s, Holder &h);
template<class Holder>
void writeGlobals(QSettings &s, const Holder &h);

// Subgroup "ModemWork" without the password. `mailEnabled` receives "enbl_email".
void readNotification(QSettings &s, NotificationSettings &n, QString &imei, bool &mailEnabled);
void writeNotification(QSettings &s, const NotificationSettings &n, const QString &imei);

// Subgroup "DatabaseWork", "store_datebase": the last scheduled copy, null when
// missing or unreadable.
QDateTime readLastBackup(QSettings &s);

// Array "path_database" with key "path_dir". Reading keeps at most 100 folders
// and drops entries without a path (with a diagnostic) so that they cannot hide
// the folders behind them; an array stored empty or absent gives `fallback`.
QStringList readBackupDirs(QSettings &s, const QString &fallback);
// Writes the non-empty folders, in order, at most 100.
void writeBackupDirs(QSettings &s, const QStringList &dirs);

// Group/key pairs of the secrets. Such a value found in the clear in the store
// (an older station wrote the password there) is read once, moved to the keyring
// and then removed from the store.
struct SecretKey
{
    const char *group;
    const char *key;
    const char *defaultValue;
};
extern const SecretKey SecretKeys[3]; // password, read community, write community
QString clearSecret(QSettings &s, const SecretKey &secret, bool *found);
void removeClearSecret(QSettings &s, const SecretKey &secret);

} // namespace SettingsStore

// ---- the two template operations ---------------------------------------------

template<class Holder>
void SettingsStore::readGlobals(QSettings &s, Holder &h)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    const auto integer = [&s](const char *key, const char *def) {
        return s.value(QLatin1String(key), QString::fromLatin1(def)).toInt();
    };
    const auto boolean = [&s](const char *key) {
        return s.value(QLatin1String(key), QStringLiteral("false")).toBool();
    };
    h.treeIconSize = integer("treeIconSize", "4");
    h.fontSize = integer("fontSize", "10");
    h.storeWeek = quint8(integer("storeWeek", "127") & 0x7F);
    h.makeCopy = boolean("makeCopy");
    h.removeCopy = boolean("removeCopy");
    h.makeClean = boolean("makeClean");
    h.modeCopy = integer("modeCopy", "0");
    h.modeClean = integer("modeClean", "0");
    h.timeMakeCopy = s.value(QStringLiteral("timeMakeCopy"), QStringLiteral("00:00:00")).toTime();
    h.flagInterval = boolean("flagInterval");
    h.commonInterval = integer("commonInterval", "1");
    h.gatInterval = integer("gatInterval", "1");
    h.xelInterval = integer("xelInterval", "1");
    h.sfpInterval = integer("sfpInterval", "1");
    h.NumberOfRepetitions = integer("NumberOfRepetitions", "3");
    h.TimeOut = integer("TimeOut", "3");
    s.endGroup();
}

template<class Holder>
void SettingsStore::writeGlobals(QSettings &s, const Holder &h)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.setValue(QStringLiteral("treeIconSize"), h.treeIconSize);
    s.setValue(QStringLiteral("fontSize"), h.fontSize);
    s.setValue(QStringLiteral("storeWeek"), int(h.storeWeek));
    s.setValue(QStringLiteral("makeCopy"), h.makeCopy);
    s.setValue(QStringLiteral("removeCopy"), h.removeCopy);
    s.setValue(QStringLiteral("makeClean"), h.makeClean);
    s.setValue(QStringLiteral("modeCopy"), h.modeCopy);
    s.setValue(QStringLiteral("modeClean"), h.modeClean);
    s.setValue(QStringLiteral("timeMakeCopy"), h.timeMakeCopy);
    s.setValue(QStringLiteral("flagInterval"), h.flagInterval);
    s.setValue(QStringLiteral("commonInterval"), h.commonInterval);
    s.setValue(QStringLiteral("gatInterval"), h.gatInterval);
    s.setValue(QStringLiteral("xelInterval"), h.xelInterval);
    s.setValue(QStringLiteral("sfpInterval"), h.sfpInterval);
    s.setValue(QStringLiteral("NumberOfRepetitions"), h.NumberOfRepetitions);
    s.setValue(QStringLiteral("TimeOut"), h.TimeOut);
    s.endGroup();
}
