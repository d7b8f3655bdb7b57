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
#include "notify/alarmcentre.h"
#include "notify/controlchars.h"

void MainWindow::loadSettings()
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    SettingsStore::readGlobals(settings, *m_settingDialog, &m_keptSettings);
    m_alarmCentre->loadSettings(settings);
    loadSecrets(settings);

    m_storeController->startSchedule(m_startTime, SettingsStore::readLastBackup(settings));

    const QStringList dirs =
        SettingsStore::readBackupDirs(settings, QDir::toNativeSeparators(QDir::currentPath()));
    for (const QString &dir : dirs)
        m_settingDialog->addBackupDir(dir);
    m_settingDialog->fillWidgets();
}

namespace {

QStringList backupDirList(const SettingDialog &dialog)
{
    QStringList dirs;
    for (int i = 0; i < SettingsStore::MaxBackupDirs; ++i)
        dirs.append(dialog.backupDir(i));
    return dirs;
}

} // namespace

void MainWindow::saveSettings(bool keyring)
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    SettingsStore::writeGlobals(settings, *m_settingDialog, &m_keptSettings);
    m_alarmCentre->saveSettings(settings);
    SettingsStore::writeBackupDirs(settings, backupDirList(*m_settingDialog));
    if (keyring && m_secretStore) {
        // A keyring that does not answer at once holds the quit up for a second at most.
        m_secretStore->setTimeoutMs(qMin(m_secretStore->timeoutMs(), 1000));
        saveSecrets(settings);
    }
    SettingsStore::protectClearSecrets(settings);
    syncSettings(settings, "full_quit");
}

void MainWindow::saveGlobalSettings()
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    SettingsStore::writeGlobals(settings, *m_settingDialog, &m_keptSettings);
    SettingsStore::writeBackupDirs(settings, backupDirList(*m_settingDialog));
    syncSettings(settings, "saveGlobalSettings");
}

void MainWindow::saveNotificationSettings()
{
    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    m_alarmCentre->saveSettings(settings);
    // The password typed goes to the keyring (or, where none keeps it, into
    // this file, owner-only), never into the clear elsewhere.
    saveSecrets(settings);
    SettingsStore::protectClearSecrets(settings);
    syncSettings(settings, "saveNotificationSettings");
}

bool MainWindow::syncSettings(QSettings &settings, const char *operation)
{
    // The store writes a new file beside the old one and renames it over it: a
    // power cut leaves the old file or the new one, never a part of either.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCritical() << operation << "the settings could not be written to" << settings.fileName();
    return false;
}

void MainWindow::saveForSession()
{
    if (m_quitting)
        return;
    qWarning() << "saveForSession" << "the session manager asks to save: the settings are written and the events committed";
    saveSettings();
    QString error;
    if (!m_storeController->database().commit(&error))
        qCritical() << "saveForSession" << tr("Error work with the database") + QStringLiteral("\r\n") + error;
}

void MainWindow::full_quit()
{
    if (m_quitting)
        return;
    // Events that wait for the database (a full disk) are lost with the quit:
    // the question says how many. Alarms whose texts, calls or mails have not
    // gone out yet are named: the quit gives them a few seconds only.
    QStringList notes;
    const qint64 waiting = m_storeController->database().keptEvents();
    if (waiting > 0)
        notes << tr("%1 events wait to be stored in the database; they will be lost if the station quits now.")
                     .arg(waiting);
    const QStringList alarms = m_alarmCentre->waitingNotifications();
    if (!alarms.isEmpty()) {
        QStringList shown;
        for (const QString &alarm : alarms.mid(0, ShownWaitingAlarms))
            shown << logExcerpt(alarm, 80);
        QString names = shown.join(QStringLiteral(", "));
        if (alarms.size() > ShownWaitingAlarms)
            names += QStringLiteral(" (+%1)").arg(alarms.size() - ShownWaitingAlarms);
        notes << tr("SMS texts, calls or emails of these alarms have not gone out yet: %1. "
                    "What has not gone out a few seconds after the quit is not sent.")
                     .arg(names);
    }
    if (!confirmBox(&questionOpen, ConfirmQuit, notes.join(QStringLiteral("\r\n"))))
        return;
    // A signal may have ended the station while the question was open.
    if (m_quitting)
        return;
    endStation(QuitWay::Operator);
}

void MainWindow::quitWithoutQuestion(const QString &reason, QuitWay way)
{
    if (m_quitting && way == QuitWay::ProcessEnding && !m_stationFinished) {
        // The process ends while the quit waits in an event loop (the few
        // seconds of the alarms' texts, the keyring): the process does not
        // come back to it, so the rest of the quit is done now.
        qWarning().noquote() << "MainWindow" << reason + QStringLiteral("; the quit ends without waiting further");
        if (!m_settingsWritten)
            saveSettings(false);
        finishStation(way);
        return;
    }
    if (m_quitting) {
        qWarning().noquote() << "MainWindow" << reason + QStringLiteral("; the station is ending already");
        return;
    }
    qWarning().noquote() << "MainWindow" << reason + QStringLiteral("; the station ends as Quit does");
    endStation(way);
}

void MainWindow::endStation(QuitWay way)
{
    // From here on the window closes (closeEvent no longer hides it instead),
    // the tick rests and a second request to quit changes nothing.
    m_quitting = true;
    // No trap is read any more; those read before (and those the socket holds)
    // become events now, and the events of the turn go to the database thread
    // at once, not at the end of a turn that may never come.
    m_snmpClient.stopTraps();
    m_alarmCentre->closeEventPass();
    saveSettings(way != QuitWay::ProcessEnding);
    m_settingsWritten = true;
    // The alarms' texts, calls and mails under way or waiting get a few
    // seconds to go out; no event loop may run while the process is ending.
    if (way != QuitWay::ProcessEnding) {
        m_notificationsWaiting = true;
        m_alarmCentre->letNotificationsGo();
        m_notificationsWaiting = false;
    }
    finishStation(way);
}

void MainWindow::finishStation(QuitWay way)
{
    if (m_stationFinished)
        return;
    m_stationFinished = true;
    // A call the station made is hung up, and every alarm whose text, call or
    // mail did not go out is named in the log file and the live log.
    m_alarmCentre->abandonNotifications();
    // The events of the wait go to the database thread with the others.
    m_alarmCentre->closeEventPass();
    // Executes every statement still queued, tries once more to write the
    // waiting events, then "COMMIT;"; what could not be stored is reported in
    // the log (and to the operator in a box) and the quit goes on.
    QString error;
    if (!m_storeController->stopDatabaseWriter(&error)) {
        const QString message = tr("Error work with the database") + QStringLiteral("\r\n") + error;
        qCritical() << "full_quit" << message;
        if (way == QuitWay::Operator)
            QMessageBox::critical(nullptr, tr("Error"), message, QMessageBox::Ok);
    }
    // The event loops end, nested ones (an open box or dialog) included.
    if (way != QuitWay::ProcessEnding && QThread::currentThread()->loopLevel() > 0)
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
    if (!m_secretStore)
        m_secretStore = new SecretStore(SecretStore::defaultService(), this);
    // Without a keyring that keeps them, secrets stay in the settings file
    // (readable by its owner only): a secret is never lost. This is the one
    // line of the start that says where they are kept, and why.
    m_secretsInFile = !m_secretStore->keepsLasting();
    if (m_secretsInFile)
        qWarning().noquote() << "loadSettings" << secretsInFileNote()
                             << QStringLiteral("(%1)").arg(m_secretStore->notLastingReason());
    QString values[3];
    for (int i = 0; i < 3; ++i) {
        const SettingsStore::SecretKey &key = SettingsStore::SecretKeys[i];
        bool inFile = false;
        const QString clear = SettingsStore::clearSecret(settings, key, &inFile);
        bool inKeyring = false;
        QString value = m_secretStore->read(secretName(key), &inKeyring);
        if (inFile) {
            // Kept in the clear (by an older station, or where no keyring
            // keeps it). It leaves the settings file only once it was read
            // back from a keyring that keeps it.
            if (!inKeyring)
                value = clear;
            if (!m_secretsInFile && m_secretStore->write(secretName(key), value)
                && m_secretStore->keyringHolds(secretName(key), value)) {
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
    m_alarmCentre->notificationSettings().smtpPassword = values[0];
    m_readCommunity = values[1];
    m_writeCommunity = values[2];
    if (!m_snmpClient.setCommunities(m_readCommunity, m_writeCommunity))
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
    if (!m_secretStore)
        return;
    // Only what the operator changed is written: an unchanged value (a default
    // included) is where it was read from or needs no entry, and a quit that
    // writes nothing never waits for the keyring.
    const QString values[3] = {m_alarmCentre->notificationSettings().smtpPassword, m_readCommunity, m_writeCommunity};
    for (int i = 0; i < 3; ++i) {
        if (values[i] == m_loadedSecrets[i])
            continue;
        const SettingsStore::SecretKey &key = SettingsStore::SecretKeys[i];
        // The keyring must give the value back before the file lets it go.
        if (!m_secretsInFile && m_secretStore->write(secretName(key), values[i])
            && m_secretStore->keyringHolds(secretName(key), values[i])) {
            SettingsStore::removeClearSecret(settings, key);
        } else {
            SettingsStore::writeClearSecret(settings, key, values[i]);
            qWarning() << "full_quit" << secretName(key) << "is kept in the settings file";
        }
        m_loadedSecrets[i] = values[i];
    }
}
