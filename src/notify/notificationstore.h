#pragma once

#include <QString>

#include "notify/notificationsettings.h"

class QSettings;

// The settings store's part of the notification settings (the rest of the store
// is the frame's, app/settingsstore.h).
namespace SettingsStore {

// Subgroup "ModemWork" without the password. `mailEnabled` receives "enbl_email".
void readNotification(QSettings &s, NotificationSettings &n, QString &imei, bool &mailEnabled);
void writeNotification(QSettings &s, const NotificationSettings &n, const QString &imei);

} // namespace SettingsStore
