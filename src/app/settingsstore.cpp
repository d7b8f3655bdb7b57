/*
 * Implements the store's helpers: fixed names, the last-backup time, integer reading with clamps,
 * the backup-folder array and the secrets kept in the clear. readInteger is the one place where a
 * stored integer becomes the value in force; the template readGlobals and writeGlobals in the
 * header call it, and noteOutOfRange logs the difference. The secret helpers use the SecretKeys
 * table and make the file owner-only whenever a secret goes in or is still there.
 */
#include "app/settingsstore.h"

#include <QFile>

#include <QDebug>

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

QDateTime readLastBackup(QSettings &s)
{
    s.beginGroup(QStringLiteral("MainWindow"));
    s.beginGroup(QStringLiteral("DatabaseWork"));
    // The empty-text default converts to an invalid QDateTime, so a missing key and unreadable
    // text give the same null result.
    const QDateTime t = s.value(QStringLiteral("store_datebase"), QString()).toDateTime();
    s.endGroup();
    s.endGroup();
    return t;
}

namespace {

// The range the settings dialog gives an integer value of group "MainWindow":
// `value` as its nearest value within it (a key with no range: `value`).
int boundGlobal(const char *key, int value)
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
    // A linear search by key text: fontSize 14 gives 11 and commonInterval 0 gives 1, while a key
    // missing from the table returns its value unchanged.
    for (const Range &r : ranges) {
        if (qstrcmp(r.key, key) == 0)
            return qBound(r.low, value, r.high);
    }
    return value;
}

} // namespace

void noteOutOfRange(const char *key, const QVariant &stored, int read)
{
    const int value = stored.toInt();
    // The check compares with stored.toInt() only: a non-number such as "x" for modeCopy gives 0,
    // reads as 0 and logs nothing, even though readInteger called it inexact.
    if (read != value)
        qWarning() << "loadSettings" << key << value << "is outside the dialog's range; read as" << read
                   << "(the store keeps it until it is changed)";
}

int readInteger(const char *key, const QVariant &stored, bool *exact)
{
    bool number = false;
    const int value = stored.toInt(&number);
    // The weekdays are masked, not clamped: a stored 255 reads as 127. Text that is not a number
    // converts to 0 with number false, so it is never exact; fontSize "abc" reads as 8.
    const int read = qstrcmp(key, "storeWeek") == 0 ? value & 0x7F : boundGlobal(key, value);
    if (exact)
        *exact = number && read == value;
    return read;
}

QStringList readBackupDirs(QSettings &s, const QString &fallback)
{
    QStringList dirs;
    const int stored = s.beginReadArray(QStringLiteral("path_database"));
    if (stored > MaxBackupDirs)
        qWarning() << "loadSettings" << "the store names" << stored << "backup folders; the first" << MaxBackupDirs
                   << "are read";
    // A count of 150 reads only 100 entries, and a negative count reads none.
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
        // written advances only for entries that are kept, so the array's indexes stay contiguous
        // and its stored size is the number written, with no gaps where empty paths were skipped.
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
    // Pending changes go to the file first, so the mode set below applies to the file as it now
    // stands.
    s.sync();
    bool holds = false;
    for (const SecretKey &secret : SecretKeys) {
        bool found = false;
        clearSecret(s, secret, &found);
        // Only presence matters here; the value clearSecret returns is dropped.
        holds = holds || found;
    }
    if (holds && QFile::exists(s.fileName()))
        QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return holds;
}

} // namespace SettingsStore
