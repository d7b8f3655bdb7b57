#pragma once

#include <QDateTime>
#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <type_traits>

#include "notify/notificationstore.h"

// The station's settings store: organisation "Orvantis", application
// "rirozaravo", the native per-user format. Read once at start, written once at
// quit. Secrets (the e-mail password and the SNMP communities) never go to this
// store; see SecretKeys.
namespace SettingsStore {

inline constexpr int MaxBackupDirs = 100;

QString organisation();
QString application();

// The values of group "MainWindow" that the store holds outside the dialog's
// ranges (or not as numbers), as the store holds them, by key.
using KeptValues = QHash<QString, QVariant>;

// The sixteen global values of group "MainWindow", read with their defaults. The
// holder is the settings dialog in the program and a plain record in tests, so
// the two operations take any type with these members. An integer value outside
// the dialog's range is taken in force (and shown) as its nearest bound, the
// weekdays as their seven bits; `kept` (when given) gets each such value as the
// store holds it.
template<class Holder>
void readGlobals(QSettings &s, Holder &h, KeptValues *kept = nullptr);
// Writes the values of `h`. A value of `kept` goes back to the store as it was
// read while the holder's value is still what it was read as (the operator
// left it as it was); one the operator changed is written as changed and
// leaves `kept`.
template<class Holder>
void writeGlobals(QSettings &s, const Holder &h, KeptValues *kept = nullptr);
// What a value of the store reads as for an integer `key` (clamped to the
// range the settings dialog gives it, so that a hand-edited store cannot make
// texts unreadable or stop polling) or for the weekdays ("storeWeek", the
// seven bits); `exact` tells whether the store holds just that.
int readInteger(const char *key, const QVariant &stored, bool *exact = nullptr);
// The diagnostic of a value of the store that `readInteger` read as `read`,
// outside its range (nothing for one read as it is stored).
void noteOutOfRange(const char *key, const QVariant &stored, int read);

// Subgroup "ModemWork" (readNotification, writeNotification): notify/notificationstore.h.

// Subgroup "DatabaseWork", "store_datebase": the last scheduled copy, null when
// missing or unreadable.
QDateTime readLastBackup(QSettings &s);

// Array "path_database" with key "path_dir". Reading looks at the first 100
// entries only, whatever count the store gives, and drops entries without a
// path (with one diagnostic) so that they cannot hide the folders behind them;
// an array stored empty or absent gives `fallback`.
QStringList readBackupDirs(QSettings &s, const QString &fallback);
// Writes the non-empty folders, in order, at most 100.
void writeBackupDirs(QSettings &s, const QStringList &dirs);

// Group/key pairs of the secrets. Such a value found in the clear in the store
// (an older station wrote the password there, or no keyring kept it) is moved
// to the keyring and removed from the store once the keyring gives it back;
// where no keyring keeps secrets they are written here, owner-only.
struct SecretKey
{
    const char *group;
    const char *key;
    const char *defaultValue;
};
extern const SecretKey SecretKeys[3]; // password, read community, write community
QString clearSecret(QSettings &s, const SecretKey &secret, bool *found);
void writeClearSecret(QSettings &s, const SecretKey &secret, const QString &value);
void removeClearSecret(QSettings &s, const SecretKey &secret);
// Writes the store out and, while it still holds a secret in the clear (where no
// keyring takes it), makes its file readable and writable by the owner only.
// Returns whether it holds one.
bool protectClearSecrets(QSettings &s);

} // namespace SettingsStore

// ---- the two template operations ---------------------------------------------

namespace SettingsStore {

// The sixteen keys of group "MainWindow" with their defaults (as text) and the
// holder's field of the same name, in the order they are read and written.
template<class Holder, class Visit>
void forEachGlobal(Holder &h, Visit &&visit)
{
    visit("treeIconSize", "4", h.treeIconSize);
    visit("fontSize", "10", h.fontSize);
    visit("storeWeek", "127", h.storeWeek);
    visit("makeCopy", "false", h.makeCopy);
    visit("removeCopy", "false", h.removeCopy);
    visit("makeClean", "false", h.makeClean);
    visit("modeCopy", "0", h.modeCopy);
    visit("modeClean", "0", h.modeClean);
    visit("timeMakeCopy", "00:00:00", h.timeMakeCopy);
    visit("flagInterval", "false", h.flagInterval);
    visit("commonInterval", "1", h.commonInterval);
    visit("gatInterval", "1", h.gatInterval);
    visit("xelInterval", "1", h.xelInterval);
    visit("sfpInterval", "1", h.sfpInterval);
    visit("NumberOfRepetitions", "3", h.NumberOfRepetitions);
    visit("TimeOut", "3", h.TimeOut);
}

} // namespace SettingsStore

template<class Holder>
void SettingsStore::readGlobals(QSettings &s, Holder &h, KeptValues *kept)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    forEachGlobal(h, [&s, kept](const char *key, const char *def, auto &field) {
        using T = std::decay_t<decltype(field)>;
        const QVariant v = s.value(QLatin1String(key), QString::fromLatin1(def));
        if constexpr (std::is_same_v<T, bool>) {
            field = v.toBool();
        } else if constexpr (std::is_same_v<T, QTime>) {
            field = v.toTime();
        } else {
            bool exact = true;
            const int read = readInteger(key, v, &exact);
            field = T(read);
            if (!exact && !std::is_same_v<T, quint8>)
                noteOutOfRange(key, v, read);
            if (kept && !exact)
                kept->insert(QLatin1String(key), v);
            else if (kept)
                kept->remove(QLatin1String(key));
        }
    });
    s.endGroup();
}

template<class Holder>
void SettingsStore::writeGlobals(QSettings &s, const Holder &h, KeptValues *kept)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    forEachGlobal(h, [&s, kept](const char *key, const char *, const auto &field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QTime>) {
            s.setValue(QLatin1String(key), field);
        } else {
            const auto it = kept ? kept->find(QLatin1String(key)) : KeptValues::iterator();
            if (kept && it != kept->end()) {
                if (readInteger(key, it.value()) == int(field)) {
                    s.setValue(QLatin1String(key), it.value());
                    return;
                }
                kept->erase(it);
            }
            s.setValue(QLatin1String(key), int(field));
        }
    });
    s.endGroup();
}
