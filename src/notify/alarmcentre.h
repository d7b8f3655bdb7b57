#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "notify/notificationsettings.h"
#include "snmp/trapdesc.h"

class DeviceMarks;
class EventLog;
struct GatewayDesc;
class NodeRegistry;
class Notification;
class NotificationCenter;
class QSettings;
class QSoundEffect;
class QWidget;
class SnmpClient;

// The station's event sink and alarm state: the events of the device forms go
// into the event log, alarms raise, lower and clear the devices' marks and
// counts, play the looped alarm sound and go out as SMS texts, calls and mails;
// traps are routed to the device that sent them; the watchdog tells when every
// device is lost. The tree shows the marks (DeviceMarks); what the window does
// about an alarm, a lost station or the notification state follows the signals.
class AlarmCentre : public QObject
{
    Q_OBJECT
public:
    // `marks` shows the devices' state in the tree; `window` parents the boxes and
    // the notification dialog and is alerted on an alarm (may be null).
    AlarmCentre(EventLog &eventLog, DeviceMarks &marks, NodeRegistry &nodes, QWidget *window = nullptr,
                QObject *parent = nullptr);
    ~AlarmCentre() override;

    // The events and alarm changes of one turn of the event loop (an outage's
    // time-outs, a sweep of answers, "Confirm all") are handled as one batch:
    // the node records, counts, marks and item data change at once, while the
    // live log, the database thread and the tree's view take the whole batch at
    // its end (one insertion, one hand-over, one repaint). The first change
    // opens the batch and the end of the turn closes it; closeEventPass closes
    // it at once. The tree's view is held only by a change that touches the tree
    // (`holdTree`): an event line alone (a storm of traps) leaves it alone.
    void openEventPass(bool holdTree = true);
    void closeEventPass();
    bool eventPassOpen() const { return m_passOpen; }

    // The event sink and the alarm changes of the device forms.
    void xelEvent(GatewayDesc *node);
    void playAlarm(GatewayDesc *node);
    void stopAlarm(GatewayDesc *node);
    void notAlarm(GatewayDesc *node);
    // "Confirm all" (after the question) and the tool bar's "Mute".
    void confirmAlarm();
    void muteSound(bool on);
    // Whether the tool bar's "Mute" is checked: a muted alarm neither starts the
    // sound nor beeps.
    void setMuted(bool muted) { m_muted = muted; }
    // Stops or restores communication with the device of the current row.
    void sltStopCommun();
    // A trap to the device that sent it.
    void trap(TrapDesc t);
    // The routes found in a delivery turn never outlive it.
    void clearTrapRoutes() { m_trapRoutes.clear(); }
    // A node is about to be freed.
    void forgetNode(GatewayDesc *node);

    // The flags of the frame's tick that checkConnections reads and clears.
    enum TickFlag { LostCheckDue = 0x1, Blinking = 0x2 };
    // The all-devices-lost watchdog and tab blinking: LostCheckDue in `flags`
    // asks for the lost check, Blinking is cleared when no device is in alarm.
    void checkConnections(int *flags);
    // The client whose answers the watchdog looks at: a check that finds answers
    // waiting to be delivered counts no device as gone (made after the centre).
    void setSnmpClient(SnmpClient *client) { m_snmpClient = client; }
    // Checks in a row that found every device lost.
    int lostStreak() const { return m_lostStreak; }
    void setLostStreak(int checks) { m_lostStreak = checks; }

    // Notifications: the dialog, the modem's connection, the mail's report and
    // the switch of e-mail.
    void modemWork();
    void changeSettMod();
    // `alarm`: the node path the mail told of.
    void mailSent(const QString &result, const QString &alarm = QString());
    // The e-mail switch (the settings' `enableEmail`, which each alarm reads)
    // and its icon.
    void enableMail(bool on);
    // Made on first use (it reads the settings' certificate file).
    NotificationCenter *notificationCenter();
    Notification *notificationDialog() const;
    // The quit (NotificationCenter): the alarms whose texts, calls or mails
    // wait; a few seconds for them to go; then the call hung up and what did
    // not go named. Nothing to do while no notification was ever made.
    QStringList waitingNotifications() const;
    void letNotificationsGo();
    void abandonNotifications();

    // The notification settings: subgroup "ModemWork" of the settings store,
    // read at start and written at quit (the password is the keyring's).
    NotificationSettings &notificationSettings() { return m_notificationSettings; }
    void loadSettings(QSettings &settings);
    void saveSettings(QSettings &settings) const;
    // The modem is connected (the tool bar's icon); e-mail is switched on (and
    // its icon shown).
    bool modemReady() const { return m_modemReady; }
    void setModemReady(bool ready) { m_modemReady = ready; }
    bool mailEnabled() const { return m_notificationSettings.enableEmail; }
    bool mailIconOn() const { return m_mailIconOn; }

    QSoundEffect *alarmSound() const { return m_alarmSound; }

signals:
    // A device raised an alarm (its row is marked, the sound started): the
    // window comes back from the tray.
    void alarmRaised(GatewayDesc *node);
    // The device's alarm or communication state changed: its tab shows it.
    void deviceStateChanged(GatewayDesc *node);
    // Communication with the device was stopped or restored: its node row keeps it.
    void communicationSwitched(GatewayDesc *node);
    // The watchdog found every device lost three checks in a row: the SNMP
    // request socket is made anew (SnmpClient::reinitialSocets).
    void allDevicesLost();
    // The modem's readiness or the e-mail switch changed: the tool bar's
    // "Notification" icon follows.
    void notificationStateChanged();
    // The notification dialog was made and is about to show.
    void notificationDialogOpened(Notification *dialog);
    // The modem was disconnected (the dialog's "connect" box follows it).
    void closeFlg_connect();
    // The notification dialog put the operator's values into the settings
    // (Save, Connect): they are to be stored now.
    void notificationSettingsSaved();

private:
    // Hands one alarm to the notifications and consumes the latched bits.
    void dispatchAlarmNotification(GatewayDesc *node);
    bool anyDeviceAlarmed() const;
    // Stops the alarm sound when no device is alarmed any more.
    void stopSoundIfQuiet();

    EventLog &m_eventLog;
    DeviceMarks &m_marks;
    NodeRegistry &m_nodes;
    QWidget *m_window;
    QSoundEffect *m_alarmSound = nullptr;
    NotificationCenter *m_notificationCenter = nullptr;
    NotificationSettings m_notificationSettings;
    bool m_muted = false;
    bool m_modemReady = false;
    bool m_mailIconOn = false;
    int m_lostStreak = 0;
    SnmpClient *m_snmpClient = nullptr;
    // Trap routing within one burst: the node found for each source address.
    QHash<quint32, GatewayDesc *> m_trapRoutes;
    bool m_passOpen = false;
    // "Confirm all" is acknowledging every device, of the nodes it found those
    // still there.
    bool m_confirmingAll = false;
    QSet<GatewayDesc *> m_confirmPresent;
    bool m_treeHeld = false; // the open batch holds the tree's view
    // The row an alarm of the open batch made current; the tree selects it once,
    // at the end of the batch.
    GatewayDesc *m_passCurrent = nullptr;
};
