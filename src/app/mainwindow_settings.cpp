// MainWindow: the start-up read of the settings store, the quit with its writes,
// and the secrets kept in the system keyring.
#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSettings>
#include <QThread>

#include "app/schedule.h"
#include "app/secretstore.h"
#include "app/settingdialog.h"
#include "app/settingsstore.h"

void MainWindow::loadSettings()
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    notificationSettings.savedModem = new ModemInfo;

    SettingsStore::readGlobals(settings, *settingDialog);

    QString imei;
    bool mail = false;
    SettingsStore::readNotification(settings, notificationSettings, imei, mail);
    notificationSettings.savedModem->imei = imei;
    mailEnabled = mail;
    sltEnableMail(mailEnabled);
    notificationSettings.enableEmail = mailEnabled;
    loadSecrets(settings);

    lastBackupTime = SettingsStore::readLastBackup(settings);
    if (lastBackupTime.isNull())
        lastBackupTime = m_startTime.addDays(-1);
    backupCountdown = Schedule::initialBackupCountdown(m_startTime, lastBackupTime, settingDialog->modeCopy,
                                                       settingDialog->timeMakeCopy);

    const QStringList dirs =
        SettingsStore::readBackupDirs(settings, QDir::toNativeSeparators(QDir::currentPath()));
    for (const QString &dir : dirs)
        settingDialog->addBackupDir(dir);
    settingDialog->fillWidgets();
}

void MainWindow::saveSettings()
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    SettingsStore::writeGlobals(settings, *settingDialog);
    SettingsStore::writeNotification(settings, notificationSettings,
                                     notificationSettings.savedModem ? notificationSettings.savedModem->imei
                                                                     : QString());
    QStringList dirs;
    for (int i = 0; i < SettingsStore::MaxBackupDirs; ++i)
        dirs.append(settingDialog->backupDir(i));
    SettingsStore::writeBackupDirs(settings, dirs);
    saveSecrets();
    SettingsStore::protectClearSecrets(settings);
}

void MainWindow::full_quit()
{
    if (m_quitting || !confirmBox(&questionOpen, ConfirmQuit))
        return;
    saveSettings();
    snmpClient.stopTraps();
    // Executes every statement still queued, then "COMMIT;"; a failure is a
    // critical diagnostic with the driver's error, and the quit goes on.
    QString error;
    if (!stopDatabaseWriter(&error))
        qCritical() << "full_quit" << (tr("Error work with the database") + QStringLiteral("\r\n") + error);
    // The window closes now (closeEvent no longer hides it instead), and the
    // event loops end, nested ones (an open box or dialog) included.
    m_quitting = true;
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

// ---- secrets -------------------------------------------------------------------

namespace {

QString secretName(const SettingsStore::SecretKey &key)
{
    return QLatin1String(key.key);
}

} // namespace

void MainWindow::loadSecrets(QSettings &settings)
{
    if (!secretStore)
        secretStore = new SecretStore(SecretStore::defaultService(), this);
    QString values[3];
    for (int i = 0; i < 3; ++i) {
        const SettingsStore::SecretKey &key = SettingsStore::SecretKeys[i];
        bool inFile = false;
        const QString clear = SettingsStore::clearSecret(settings, key, &inFile);
        bool inKeyring = false;
        QString value = secretStore->read(secretName(key), &inKeyring);
        if (inFile) {
            // An older station kept it in the clear. It leaves the settings file
            // once the keyring holds it; without a keyring it stays there (this
            // station never writes it), so that it is not lost.
            if (!inKeyring)
                value = clear;
            if (secretStore->write(secretName(key), value) && secretStore->keyringAvailable()) {
                SettingsStore::removeClearSecret(settings, key);
                qWarning() << "loadSettings" << secretName(key) << "was moved from the settings file to the keyring";
            } else {
                qWarning() << "loadSettings" << secretName(key)
                           << "stays in the settings file until a keyring is available";
            }
            inKeyring = true;
        }
        values[i] = inKeyring ? value : QString::fromLatin1(key.defaultValue);
        m_loadedSecrets[i] = values[i];
    }
    SettingsStore::protectClearSecrets(settings);
    notificationSettings.smtpPassword = values[0];
    readCommunity = values[1];
    writeCommunity = values[2];
    if (!snmpClient.setCommunities(readCommunity, writeCommunity))
        qWarning() << "loadSettings" << "the stored SNMP communities are not usable; the previous ones stay";
}

void MainWindow::saveSecrets()
{
    if (!secretStore)
        return;
    // Only what the operator changed goes to the keyring: an unchanged value (a
    // default included) is there already or needs no entry, and a quit that
    // writes nothing never waits for the keyring.
    const QString values[3] = {notificationSettings.smtpPassword, readCommunity, writeCommunity};
    // A keyring that does not answer at once holds the quit up for a second at most.
    secretStore->setTimeoutMs(qMin(secretStore->timeoutMs(), 1000));
    for (int i = 0; i < 3; ++i) {
        if (values[i] == m_loadedSecrets[i])
            continue;
        if (!secretStore->write(secretName(SettingsStore::SecretKeys[i]), values[i]))
            qWarning() << "full_quit" << secretName(SettingsStore::SecretKeys[i]) << "could not be kept";
        m_loadedSecrets[i] = values[i];
    }
}
