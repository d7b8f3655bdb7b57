// MainWindow: the start-up read of the settings store, the quit with its writes,
// and the secrets kept in the system keyring.
#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QThread>

#include "app/secretstore.h"
#include "forms/settingdialog.h"
#include "app/settingsstore.h"

void MainWindow::loadSettings()
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    alarmCentre->notificationSettings.savedModem = new ModemInfo;

    SettingsStore::readGlobals(settings, *settingDialog);

    QString imei;
    bool mail = false;
    SettingsStore::readNotification(settings, alarmCentre->notificationSettings, imei, mail);
    alarmCentre->notificationSettings.savedModem->imei = imei;
    alarmCentre->mailEnabled = mail;
    sltEnableMail(alarmCentre->mailEnabled);
    alarmCentre->notificationSettings.enableEmail = alarmCentre->mailEnabled;
    loadSecrets(settings);

    storeController->startSchedule(m_startTime, SettingsStore::readLastBackup(settings));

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
    const NotificationSettings &notification = alarmCentre->notificationSettings;
    SettingsStore::writeNotification(settings, notification,
                                     notification.savedModem ? notification.savedModem->imei : QString());
    QStringList dirs;
    for (int i = 0; i < SettingsStore::MaxBackupDirs; ++i)
        dirs.append(settingDialog->backupDir(i));
    SettingsStore::writeBackupDirs(settings, dirs);
    saveSecrets(settings);
    SettingsStore::protectClearSecrets(settings);
}

void MainWindow::full_quit()
{
    if (m_quitting)
        return;
    // Events that wait for the database (a full disk) are lost with the quit:
    // the question says how many.
    const qint64 waiting = storeController->database().keptEvents();
    const QString note = waiting > 0
        ? tr("%1 events wait to be stored in the database; they will be lost if the station quits now.")
              .arg(waiting)
        : QString();
    if (!confirmBox(&questionOpen, ConfirmQuit, note))
        return;
    saveSettings();
    snmpClient.stopTraps();
    // Executes every statement still queued, tries once more to write the
    // waiting events, then "COMMIT;"; what could not be stored is reported in
    // a box and the log, and the quit goes on.
    QString error;
    if (!storeController->stopDatabaseWriter(&error)) {
        const QString message = tr("Error work with the database") + QStringLiteral("\r\n") + error;
        qCritical() << "full_quit" << message;
        QMessageBox::critical(nullptr, tr("Error"), message, QMessageBox::Ok);
    }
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
    // Without a keyring that keeps them, secrets stay in the settings file
    // (readable by its owner only): a secret is never lost. This is the one
    // line of the start that says where they are kept, and why.
    m_secretsInFile = !secretStore->keepsLasting();
    if (m_secretsInFile)
        qWarning().noquote() << "loadSettings" << secretsInFileNote()
                             << QStringLiteral("(%1)").arg(secretStore->notLastingReason());
    QString values[3];
    for (int i = 0; i < 3; ++i) {
        const SettingsStore::SecretKey &key = SettingsStore::SecretKeys[i];
        bool inFile = false;
        const QString clear = SettingsStore::clearSecret(settings, key, &inFile);
        bool inKeyring = false;
        QString value = secretStore->read(secretName(key), &inKeyring);
        if (inFile) {
            // Kept in the clear (by an older station, or where no keyring
            // keeps it). It leaves the settings file only once it was read
            // back from a keyring that keeps it.
            if (!inKeyring)
                value = clear;
            if (!m_secretsInFile && secretStore->write(secretName(key), value)
                && secretStore->keyringHolds(secretName(key), value)) {
                SettingsStore::removeClearSecret(settings, key);
                qWarning() << "loadSettings" << secretName(key) << "was moved from the settings file to the keyring";
            } else {
                qWarning() << "loadSettings" << secretName(key)
                           << "stays in the settings file until a keyring keeps it";
            }
            inKeyring = true;
        }
        values[i] = inKeyring ? value : QString::fromLatin1(key.defaultValue);
        m_loadedSecrets[i] = values[i];
    }
    SettingsStore::protectClearSecrets(settings);
    alarmCentre->notificationSettings.smtpPassword = values[0];
    readCommunity = values[1];
    writeCommunity = values[2];
    if (!snmpClient.setCommunities(readCommunity, writeCommunity))
        qWarning() << "loadSettings" << "the stored SNMP communities are not usable; the previous ones stay";
}

QString MainWindow::takeSecretsNote()
{
    if (!m_secretsInFile || m_secretsNoteTaken)
        return QString();
    m_secretsNoteTaken = true;
    return secretsInFileNote();
}

QString MainWindow::secretsInFileNote() const
{
    return tr("No keyring keeps passwords here: the e-mail password and the SNMP communities are kept in "
              "the settings file, readable by you only.");
}

void MainWindow::saveSecrets(QSettings &settings)
{
    if (!secretStore)
        return;
    // Only what the operator changed is written: an unchanged value (a default
    // included) is where it was read from or needs no entry, and a quit that
    // writes nothing never waits for the keyring.
    const QString values[3] = {alarmCentre->notificationSettings.smtpPassword, readCommunity, writeCommunity};
    // A keyring that does not answer at once holds the quit up for a second at most.
    secretStore->setTimeoutMs(qMin(secretStore->timeoutMs(), 1000));
    for (int i = 0; i < 3; ++i) {
        if (values[i] == m_loadedSecrets[i])
            continue;
        const SettingsStore::SecretKey &key = SettingsStore::SecretKeys[i];
        // The keyring must give the value back before the file lets it go.
        if (!m_secretsInFile && secretStore->write(secretName(key), values[i])
            && secretStore->keyringHolds(secretName(key), values[i])) {
            SettingsStore::removeClearSecret(settings, key);
        } else {
            SettingsStore::writeClearSecret(settings, key, values[i]);
            qWarning() << "full_quit" << secretName(key) << "is kept in the settings file";
        }
        m_loadedSecrets[i] = values[i];
    }
}
