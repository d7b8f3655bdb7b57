/*
 * Tests SettingsStore's static read and write functions against an INI-format QSettings file in a
 * temporary folder that init replaces before every test, so each test starts with no file at all.
 * Globals stands for the settings dialog's sixteen values, and readGlobals and writeGlobals fill
 * it and store it. The tests cover the first-start defaults, a full round trip that leaves the
 * SMTP password out of the file, and the clamping of stored values to the dialog's ranges with
 * exactly one warning per changed value. They also cover KeptValues, which writes an out-of-range
 * stored value back until the value in force changes, the backup folder array (capped at a hundred
 * entries, skipping empty ones), and taking a clear-text secret out of the file.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/settingsstore.h"
#include "notify/notificationsettings.h"

namespace {
// The sixteen values, as the settings dialog holds them.
struct Globals
{
    // Every field starts at a value unlike its first-start default, which firstStartDefaults
    // checks, so a field that readGlobals leaves untouched fails that test instead of passing by
    // chance.
    int treeIconSize = -9;
    int fontSize = -9;
    // 0xFF is 255, which has all eight bits set; the reads checked below never give more than the
    // low seven bits.
    quint8 storeWeek = 0xFF;
    bool makeCopy = true;
    bool makeClean = true;
    bool removeCopy = true;
    int modeCopy = -9;
    int modeClean = -9;
    // A default-constructed QTime is null and invalid, which differs from the QTime(0, 0) default
    // that firstStartDefaults expects.
    QTime timeMakeCopy;
    bool flagInterval = true;
    int commonInterval = -9;
    int gatInterval = -9;
    int xelInterval = -9;
    int sfpInterval = -9;
    int NumberOfRepetitions = -9;
    int TimeOut = -9;
};
} // namespace

class tst_SettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstStartDefaults();
    void roundTrip();
    void storeWeekKeepsSevenBits_data();
    void storeWeekKeepsSevenBits();
    void textUnderIntegerKeyReadsZero();
    void phoneNumbersLoseBlanksAndDashes_data();
    void phoneNumbersLoseBlanksAndDashes();
    void valuesOutsideTheDialogsRangesAreClamped_data();
    void valuesOutsideTheDialogsRangesAreClamped();
    void valuesOutsideTheRangesStayInTheStoreUntilChanged_data();
    void valuesOutsideTheRangesStayInTheStoreUntilChanged();
    void hugeBackupFolderCountReadsAHundredAndLogsOnce();
    void backupDirs_data();
    void backupDirs();
    void emptyEntryDoesNotHideLaterFolders();
    void clearSecretIsTakenOutOfTheFile();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("rirozaravo.conf")); }
    // A scoped pointer lets init destroy the previous QTemporaryDir, and with it the folder and
    // its settings file, before it makes a new one for the next test.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_SettingsStore::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_SettingsStore::firstStartDefaults()
{
    // The file does not exist yet, so every key reads as missing and each value falls to its
    // default.
    QSettings s(iniPath(), QSettings::IniFormat);
    Globals g;
    SettingsStore::readGlobals(s, g);
    QCOMPARE(g.treeIconSize, 4);
    QCOMPARE(g.fontSize, 10);
    QCOMPARE(int(g.storeWeek), 127);
    QCOMPARE(g.makeCopy, false);
    QCOMPARE(g.removeCopy, false);
    QCOMPARE(g.makeClean, false);
    QCOMPARE(g.modeCopy, 0);
    QCOMPARE(g.modeClean, 0);
    QCOMPARE(g.timeMakeCopy, QTime(0, 0));
    QCOMPARE(g.flagInterval, false);
    QCOMPARE(g.commonInterval, 1);
    QCOMPARE(g.gatInterval, 1);
    QCOMPARE(g.xelInterval, 1);
    QCOMPARE(g.sfpInterval, 1);
    QCOMPARE(g.NumberOfRepetitions, 3);
    QCOMPARE(g.TimeOut, 3);

    NotificationSettings n;
    // These two are seeded with non-empty values to show that readNotification overwrites them
    // with empty values, not merely that it leaves fresh fields alone.
    n.phone1 = QStringLiteral("x");
    n.ctsMask = 5;
    QString imei = QStringLiteral("x");
    bool mail = true;
    SettingsStore::readNotification(s, n, imei, mail);
    QVERIFY(imei.isEmpty() && n.phone1.isEmpty() && n.smtpServer.isEmpty() && n.smtpPort.isEmpty());
    QCOMPARE(n.ctsMask, 0u);
    QCOMPARE(n.phoneMask1, 0u);
    QCOMPARE(mail, false);
    QVERIFY(SettingsStore::readLastBackup(s).isNull());
    // With no path_database array in the file, the fallback folder given here is returned as the
    // only entry.
    QCOMPARE(SettingsStore::readBackupDirs(s, QStringLiteral("/work")), QStringList{QStringLiteral("/work")});
}

void tst_SettingsStore::roundTrip()
{
    Globals w;
    w.treeIconSize = 6;
    w.fontSize = 11;
    // 0x41 sets only bits 0 and 6, both inside the seven bits kept, so it must come back
    // unchanged.
    w.storeWeek = 0x41;
    w.makeCopy = true;
    w.removeCopy = false;
    w.makeClean = true;
    w.modeCopy = 2;
    w.modeClean = 3;
    w.timeMakeCopy = QTime(23, 45, 10);
    w.flagInterval = true;
    w.commonInterval = 5;
    w.gatInterval = 6;
    w.xelInterval = 7;
    w.sfpInterval = 8;
    w.NumberOfRepetitions = 9;
    w.TimeOut = 10;
    NotificationSettings n;
    n.phone1 = QStringLiteral("+380001");
    n.phone3 = QStringLiteral("+380003");
    n.smtpServer = QStringLiteral("mail.example.test");
    n.smtpPort = QStringLiteral("465");
    // A non-ASCII user name checks that the INI file keeps such text across the round trip.
    n.smtpUser = QStringLiteral("\u043e\u043f\u0435\u0440\u0430\u0442\u043e\u0440");
    // The password is handed to writeNotification, yet the raw file check below and the empty
    // value read back show that it never reaches the file.
    n.smtpPassword = QStringLiteral("s3cret-never-in-file");
    n.smtpRecipient = QStringLiteral("ops@example.test");
    n.enableEmail = true;
    n.phoneMask2 = 3;
    n.dChannelMask = 4;
    n.ctsMask = 7;
    n.ac220Mask2 = 6;
    const QStringList dirs{QStringLiteral("/b/one"), QStringLiteral("/b/\u0434\u0432\u0430")};
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        SettingsStore::writeGlobals(s, w);
        SettingsStore::writeNotification(s, n, QStringLiteral("350000000000001"));
        SettingsStore::writeBackupDirs(s, dirs);
    }
    // The block above has ended, so its QSettings has been destroyed and has written its values to
    // disk before the raw bytes are read here.
    QFile raw(iniPath());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("s3cret"));

    QSettings s(iniPath(), QSettings::IniFormat);
    Globals r;
    SettingsStore::readGlobals(s, r);
    QCOMPARE(r.treeIconSize, 6);
    QCOMPARE(r.fontSize, 11);
    QCOMPARE(int(r.storeWeek), 0x41);
    QCOMPARE(r.makeCopy, true);
    QCOMPARE(r.removeCopy, false);
    QCOMPARE(r.makeClean, true);
    QCOMPARE(r.modeCopy, 2);
    QCOMPARE(r.modeClean, 3);
    QCOMPARE(r.timeMakeCopy, QTime(23, 45, 10));
    QCOMPARE(r.flagInterval, true);
    QCOMPARE(r.commonInterval, 5);
    QCOMPARE(r.gatInterval, 6);
    QCOMPARE(r.xelInterval, 7);
    QCOMPARE(r.sfpInterval, 8);
    QCOMPARE(r.NumberOfRepetitions, 9);
    QCOMPARE(r.TimeOut, 10);
    NotificationSettings m;
    QString imei;
    bool mail = false;
    SettingsStore::readNotification(s, m, imei, mail);
    QCOMPARE(imei, QStringLiteral("350000000000001"));
    QCOMPARE(m.phone1, n.phone1);
    // phone2 was never set, so it must read back empty and not pick up a neighbouring phone
    // number.
    QCOMPARE(m.phone2, QString());
    QCOMPARE(m.phone3, n.phone3);
    QCOMPARE(m.smtpServer, n.smtpServer);
    QCOMPARE(m.smtpPort, n.smtpPort);
    QCOMPARE(m.smtpUser, n.smtpUser);
    QCOMPARE(m.smtpPassword, QString());
    QCOMPARE(m.smtpRecipient, n.smtpRecipient);
    QCOMPARE(mail, true);
    QCOMPARE(m.phoneMask2, 3u);
    QCOMPARE(m.dChannelMask, 4u);
    QCOMPARE(m.ctsMask, 7u);
    QCOMPARE(m.ac220Mask2, 6u);
    QCOMPARE(SettingsStore::readBackupDirs(s, QStringLiteral("/fallback")), dirs);
}

void tst_SettingsStore::storeWeekKeepsSevenBits_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    // Each row agrees with keeping only the low seven bits: 255 (0xFF) gives 127, 128 (0x80) gives
    // 0, 64 stays 64, and -1, which has every bit set, gives 127.
    QTest::newRow("255") << 255 << 127;
    QTest::newRow("128") << 128 << 0;
    QTest::newRow("64") << 64 << 64;
    QTest::newRow("-1") << -1 << 127;
}

void tst_SettingsStore::storeWeekKeepsSevenBits()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("MainWindow/storeWeek"), stored);
    Globals g;
    SettingsStore::readGlobals(s, g);
    QCOMPARE(int(g.storeWeek), read);
}

void tst_SettingsStore::phoneNumbersLoseBlanksAndDashes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    // Spaces and dashes are dropped and the plus sign and digits kept in order, so " +38
    // 050-123-45 67 " becomes "+380501234567".
    QTest::newRow("blanks and dashes") << QStringLiteral(" +38 050-123-45 67 ") << QStringLiteral("+380501234567");
    QTest::newRow("plain") << QStringLiteral("+380501234567") << QStringLiteral("+380501234567");
    // Still no number: kept, the modem says so in the live log.
    QTest::newRow("letters") << QStringLiteral("050 CALL-ME") << QStringLiteral("050CALLME");
}

void tst_SettingsStore::phoneNumbersLoseBlanksAndDashes()
{
    QFETCH(QString, stored);
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("MainWindow/ModemWork/phone_2"), stored);
    NotificationSettings n;
    QString imei;
    bool mail = false;
    SettingsStore::readNotification(s, n, imei, mail);
    // QTEST compares n.phone2 with the row's "read" column.
    QTEST(n.phone2, "read");
}

// Text stored under numeric or time keys: fontSize reads as 0 and is then raised to 8, the time
// reads as invalid, and the last backup date reads as null.
void tst_SettingsStore::textUnderIntegerKeyReadsZero()
{
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("MainWindow/fontSize"), QStringLiteral("big"));
    s.setValue(QStringLiteral("MainWindow/timeMakeCopy"), QStringLiteral("noon"));
    s.setValue(QStringLiteral("MainWindow/DatabaseWork/store_datebase"), QStringLiteral("yesterday"));
    Globals g;
    SettingsStore::readGlobals(s, g);
    QCOMPARE(g.fontSize, 8); // reads as 0, the smallest size the dialog offers
    QVERIFY(!g.timeMakeCopy.isValid());
    QVERIFY(SettingsStore::readLastBackup(s).isNull());
}

void tst_SettingsStore::valuesOutsideTheDialogsRangesAreClamped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    // The rows mark the dialog's ranges: font size 8 to 11, intervals 1 to 10, repetitions 3 to
    // 10, time-out at least 3, icon size 0 to 6, copy period at most 2 and clean-up age at least
    // 0.
    QTest::newRow("font size huge") << "fontSize" << 99999 << 11;
    QTest::newRow("font size 20") << "fontSize" << 20 << 11;
    QTest::newRow("font size 0") << "fontSize" << 0 << 8;
    QTest::newRow("font size 9 kept") << "fontSize" << 9 << 9;
    QTest::newRow("common interval int max") << "commonInterval" << 2147483647 << 10;
    QTest::newRow("gateway interval 0") << "gatInterval" << 0 << 1;
    QTest::newRow("XEL-08 interval negative") << "xelInterval" << -5 << 1;
    QTest::newRow("converter interval 11") << "sfpInterval" << 11 << 10;
    QTest::newRow("repetitions 1") << "NumberOfRepetitions" << 1 << 3;
    QTest::newRow("repetitions huge") << "NumberOfRepetitions" << 100000 << 10;
    QTest::newRow("time-out 0") << "TimeOut" << 0 << 3;
    QTest::newRow("icon size last table entry kept") << "treeIconSize" << 6 << 6;
    QTest::newRow("icon size past the table") << "treeIconSize" << 7 << 6;
    QTest::newRow("icon size negative") << "treeIconSize" << -1 << 0;
    QTest::newRow("copy period 9") << "modeCopy" << 9 << 2;
    QTest::newRow("clean-up age negative") << "modeClean" << -3 << 0;
}

void tst_SettingsStore::valuesOutsideTheDialogsRangesAreClamped()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, read);
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("MainWindow/") + key, stored);
    // A value read otherwise than stored leaves one diagnostic; one read as
    // stored none.
    const QString diagnostic = QStringLiteral("loadSettings %1 %2 is outside the dialog's range; read as %3 "
                                              "(the store keeps it until it is changed)")
                                   .arg(key)
                                   .arg(stored)
                                   .arg(read);
    // When the value is read as stored, failOnWarning turns any "loadSettings" warning into a
    // failure; otherwise ignoreMessage expects exactly that diagnostic and the test fails if it is
    // missing.
    if (stored != read)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(diagnostic));
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^loadSettings ")));
    Globals g;
    SettingsStore::readGlobals(s, g);
    // The map picks out the field named by the row's key; the check below stops a row naming a key
    // the map lacks from comparing against a default 0.
    const QMap<QString, int> values{{QStringLiteral("fontSize"), g.fontSize},
                                    {QStringLiteral("commonInterval"), g.commonInterval},
                                    {QStringLiteral("gatInterval"), g.gatInterval},
                                    {QStringLiteral("xelInterval"), g.xelInterval},
                                    {QStringLiteral("sfpInterval"), g.sfpInterval},
                                    {QStringLiteral("NumberOfRepetitions"), g.NumberOfRepetitions},
                                    {QStringLiteral("TimeOut"), g.TimeOut},
                                    {QStringLiteral("treeIconSize"), g.treeIconSize},
                                    {QStringLiteral("modeCopy"), g.modeCopy},
                                    {QStringLiteral("modeClean"), g.modeClean}};
    QVERIFY(values.contains(key));
    QCOMPARE(values.value(key), read);
}

void tst_SettingsStore::valuesOutsideTheRangesStayInTheStoreUntilChanged_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("changed"); // another value the dialog offers
    QTest::newRow("copy period 7") << "modeCopy" << QVariant(7) << 2 << 1;
    QTest::newRow("copy period -1") << "modeCopy" << QVariant(-1) << 0 << 2;
    QTest::newRow("font size 20") << "fontSize" << QVariant(20) << 11 << 9;
    QTest::newRow("font size as a word") << "fontSize" << QVariant(QStringLiteral("big")) << 8 << 10;
    QTest::newRow("time-out 0") << "TimeOut" << QVariant(0) << 3 << 5;
    QTest::newRow("clean-up age 9") << "modeClean" << QVariant(9) << 4 << 0;
    QTest::newRow("weekdays with bit 7") << "storeWeek" << QVariant(0xC1) << 0x41 << 0x7F;
}

// A value the store holds outside the dialog's ranges is taken in force as
// the nearest one the dialog offers, and written back as the store held it
// for as long as the value in force is still that one (at every write: the
// dialog's OK and the quit); once it is changed, the change is written, also
// when it is later changed back to the value it was read as.
void tst_SettingsStore::valuesOutsideTheRangesStayInTheStoreUntilChanged()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, read);
    QFETCH(int, changed);
    const QString path = QStringLiteral("MainWindow/") + key;
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(path, stored);
    // An in-range neighbour shows that keeping the row's value back leaves other keys written as
    // they are.
    s.setValue(QStringLiteral("MainWindow/gatInterval"), 4); // within its range
    Globals g;
    // KeptValues records the keys that were read otherwise than stored; only the row's key may
    // appear in it.
    SettingsStore::KeptValues kept;
    SettingsStore::readGlobals(s, g, &kept);
    // valueOf and set mirror each other; storeWeek is handled apart because it is a quint8 and
    // cannot share a conditional lvalue with the int fields.
    const auto valueOf = [&key](const Globals &h) {
        return key == QLatin1String("storeWeek") ? int(h.storeWeek)
             : key == QLatin1String("modeCopy")  ? h.modeCopy
             : key == QLatin1String("fontSize")  ? h.fontSize
             : key == QLatin1String("TimeOut")   ? h.TimeOut
                                                 : h.modeClean;
    };
    const auto set = [&g, &key](int value) {
        if (key == QLatin1String("storeWeek"))
            g.storeWeek = quint8(value);
        else
            (key == QLatin1String("modeCopy")   ? g.modeCopy
             : key == QLatin1String("fontSize") ? g.fontSize
             : key == QLatin1String("TimeOut")  ? g.TimeOut
                                                : g.modeClean) = value;
    };
    QCOMPARE(valueOf(g), read);
    QCOMPARE(kept.keys(), QStringList{key});

    // Two writes stand for the dialog's OK followed by the quit; the stored value must survive
    // both, compared as text so that a word such as "big" counts too.
    for (int write = 0; write < 2; ++write) {
        SettingsStore::writeGlobals(s, g, &kept);
        s.sync();
        QCOMPARE(s.value(path).toString(), stored.toString());
        QCOMPARE(s.value(QStringLiteral("MainWindow/gatInterval")).toInt(), 4);
    }
    // What a later start reads of it: the same.
    Globals again;
    SettingsStore::readGlobals(s, again);
    QCOMPARE(valueOf(again), read);

    set(changed);
    // Once the value in force changes, the change is written and KeptValues is emptied, so the
    // original stored value is no longer remembered.
    SettingsStore::writeGlobals(s, g, &kept);
    QCOMPARE(s.value(path).toInt(), changed);
    QVERIFY(kept.isEmpty());
    set(read);
    // Example: a stored font size of 20 is read as 11, then changed to 9 and written as 9; setting
    // it back to 11 now writes 11, not 20, because the kept entry is gone.
    SettingsStore::writeGlobals(s, g, &kept);
    QCOMPARE(s.value(path).toInt(), read);
    QCOMPARE(s.value(path).toString(), QString::number(read));
}

// A hand-edited count far beyond what the dialog keeps: the first hundred entries
// are looked at, and the missing ones give one log line, not one per entry.
void tst_SettingsStore::hugeBackupFolderCountReadsAHundredAndLogsOnce()
{
    QSettings s(iniPath(), QSettings::IniFormat);
    // The array's size is set to 100000, but only entries 1 and 150 get a value: entry 0 is
    // missing and 150 lies past the hundred entries that are read, so only "/b/second" may come
    // back.
    s.beginWriteArray(QStringLiteral("path_database"), 100000);
    s.setArrayIndex(1);
    s.setValue(QStringLiteral("path_dir"), QStringLiteral("/b/second"));
    s.setArrayIndex(150);
    s.setValue(QStringLiteral("path_dir"), QStringLiteral("/b/past the hundred"));
    s.endArray();
    int lines = 0;
    // The handler lambda captures nothing so that it converts to a QtMessageHandler function
    // pointer, and it reaches the local counter through this static pointer instead.
    static int *counter = nullptr;
    counter = &lines;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {
        ++*counter;
    });
    const QStringList dirs = SettingsStore::readBackupDirs(s, QStringLiteral("/fallback"));
    // The earlier handler is restored before any check, so a failing comparison is still reported
    // through it.
    qInstallMessageHandler(previous);
    QCOMPARE(dirs, QStringList{QStringLiteral("/b/second")});
    // One log line per missing entry would give about ninety-nine; a bound of two allows the
    // single summary line and rules out one line per entry.
    QVERIFY2(lines <= 2, qPrintable(QString::number(lines)));
}

void tst_SettingsStore::backupDirs_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    // A stored count of 0 gives one entry, the fallback; 150 stored entries are cut to the first
    // 100.
    QTest::newRow("count 0 gives the fallback") << 0 << 1;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("150 keeps the first 100") << 150 << 100;
}

void tst_SettingsStore::backupDirs()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    QSettings s(iniPath(), QSettings::IniFormat);
    s.beginWriteArray(QStringLiteral("path_database"), stored);
    for (int i = 0; i < stored; ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("path_dir"), QStringLiteral("/b/%1").arg(i));
    }
    s.endArray();
    const QStringList dirs = SettingsStore::readBackupDirs(s, QStringLiteral("/fallback"));
    QCOMPARE(dirs.size(), read);
    QCOMPARE(dirs.first(), stored ? QStringLiteral("/b/0") : QStringLiteral("/fallback"));

    // Writing the list back must store a size equal to the number read, so a cut list of 150 is
    // saved as 100, and reading again gives the same list.
    SettingsStore::writeBackupDirs(s, dirs);
    QCOMPARE(s.beginReadArray(QStringLiteral("path_database")), read);
    s.endArray();
    QCOMPARE(SettingsStore::readBackupDirs(s, QStringLiteral("/fallback")), dirs);
}

void tst_SettingsStore::emptyEntryDoesNotHideLaterFolders()
{
    QSettings s(iniPath(), QSettings::IniFormat);
    // Entry 1 is never set, so it reads as empty; the read skips it and still returns the third
    // folder.
    s.beginWriteArray(QStringLiteral("path_database"), 3);
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("path_dir"), QStringLiteral("/b/first"));
    s.setArrayIndex(2);
    s.setValue(QStringLiteral("path_dir"), QStringLiteral("/b/third"));
    s.endArray();
    const QStringList dirs = SettingsStore::readBackupDirs(s, QStringLiteral("/fallback"));
    QCOMPARE(dirs, (QStringList{QStringLiteral("/b/first"), QStringLiteral("/b/third")}));
    // A holder that still has an empty entry in the middle writes the rest all the same.
    SettingsStore::writeBackupDirs(s, QStringList{QStringLiteral("/b/first"), QString(), QStringLiteral("/b/third")});
    QCOMPARE(SettingsStore::readBackupDirs(s, QStringLiteral("/fallback")), dirs);
}

void tst_SettingsStore::clearSecretIsTakenOutOfTheFile()
{
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("MainWindow/ModemWork/smtp_password"), QStringLiteral("old-clear-pw"));
        s.setValue(QStringLiteral("MainWindow/ModemWork/smtp_server"), QStringLiteral("mail.example.test"));
    }
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        bool found = false;
        // SecretKeys[0] finds the smtp_password entry set above, and found reports it;
        // SecretKeys[1] has no entry in this file, so it yields an empty string with found false,
        // which tells a missing secret from an empty one.
        QCOMPARE(SettingsStore::clearSecret(s, SettingsStore::SecretKeys[0], &found), QStringLiteral("old-clear-pw"));
        QVERIFY(found);
        QCOMPARE(SettingsStore::clearSecret(s, SettingsStore::SecretKeys[1], &found), QString());
        QVERIFY(!found);
        // Only the named secret is removed: the check below requires the SMTP server entry to
        // remain, and the block's end flushes the change to disk before the raw read.
        SettingsStore::removeClearSecret(s, SettingsStore::SecretKeys[0]);
    }
    QFile raw(iniPath());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    QVERIFY(!content.contains("old-clear-pw"));
    QVERIFY(content.contains("mail.example.test"));
}

// The tests need no widgets, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
