#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

#include "notify/notificationsettings.h"
#include "snmp/trapdesc.h"

class EventLog;
struct GatewayDesc;
class MTreeWidget;
class NodeRegistry;
class Notification;
class NotificationCenter;
class QSoundEffect;
class QTreeWidgetItem;
class QWidget;

// The station's event sink and alarm state: the events of the device forms go
// into the live log and the database (through the event batch), alarms raise,
// lower and clear the devices' marks and counts, play the looped alarm sound and
// go out as SMS texts, calls and mails; traps are routed to the device that sent
// them; the watchdog re-creates the SNMP sockets when every device is lost.
// The tree's marks and icons, the current row, the device tabs and the store
// belong to other parts of the window: they are reached through the hooks.
class AlarmCentre : public QObject
{
    Q_OBJECT
public:
    // The row icon of a device.
    enum DeviceIcon { NormalIcon, AlarmIcon, LostIcon, StoppedIcon };

    struct Hooks
    {
        // Tree: a device's alarm count with its ancestors', the marks of the
        // node's row, the tree widget (may be null; its view's updates are held
        // over a batch).
        std::function<void(GatewayDesc *, int)> setDeviceAlarmCount;
        std::function<void(GatewayDesc *)> iconToTree;
        std::function<MTreeWidget *()> objectTree;
        std::function<QIcon(DeviceIcon)> deviceIcon;
        // The window's current row (the remembered item, not the selection) and
        // the "Delete" action that follows it.
        std::function<void(QTreeWidgetItem *)> setCurrentItem;
        std::function<void()> updateRemoveAction;
        // Store: the device tab's state icon, the node's row.
        std::function<void(GatewayDesc *)> setTabStateIcon;
        std::function<void(GatewayDesc *)> updateDatabaseRename;
        // Frame: the tool bar's "Mute" is checked; shows the window hidden to
        // the tray (a window not shown yet, still being built, stays as it is:
        // its first show is its own); the tool bar's "Notification" icon; the
        // secrets note of the dialog; the watchdog's re-creation of the SNMP
        // sockets.
        std::function<bool()> soundMuted;
        std::function<void()> showWindow;
        std::function<void()> updateNotificationIcon;
        std::function<QIcon()> notificationIcon;
        std::function<QString()> takeSecretsNote;
        std::function<void()> reinitSnmpSockets;
    };

    // `window` parents the boxes and the notification dialog and is alerted on
    // an alarm (may be null).
    AlarmCentre(EventLog &eventLog, NodeRegistry &nodes, Hooks hooks, QWidget *window = nullptr,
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
    // Stops or restores communication with the device of the current row.
    void sltStopCommun();
    // A trap to the device that sent it.
    void trap(TrapDesc t);
    // The routes found in a delivery turn never outlive it.
    void clearTrapRoutes() { m_trapRoutes.clear(); }
    // A node is about to be freed.
    void forgetNode(GatewayDesc *node);

    // The all-devices-lost watchdog and tab blinking: bit 1 of `flags` asks for
    // the lost check, bit 2 (blinking) is cleared when no device is in alarm.
    void checkConnections(int *flags);

    // Notifications: the dialog, the modem's connection, the mail's report and
    // the switch of e-mail.
    void modemWork();
    void changeSettMod();
    // `alarm`: the node path the mail told of.
    void mailSent(const QString &result, const QString &alarm = QString());
    void enableMail(bool on);
    // Made on first use (it reads the settings' certificate file).
    NotificationCenter *notificationCenter();
    Notification *notificationDialog() const;

    QSoundEffect *alarmSound() const { return m_alarmSound; }

    NotificationSettings notificationSettings;
    bool modemReady = false;
    bool mailIconOn = false;
    bool mailEnabled = false;
    // Checks in a row that found every device lost.
    int lostStreak = 0;

signals:
    // The modem was disconnected (the dialog's "connect" box follows it).
    void closeFlg_connect();

private:
    // Hands one alarm to the notifications and consumes the latched bits.
    void dispatchAlarmNotification(GatewayDesc *node);
    bool soundMuted() const;
    void setRowIcon(GatewayDesc *node, DeviceIcon icon);
    void setTabStateIcon(GatewayDesc *node);
    bool anyDeviceAlarmed() const;
    // Stops the alarm sound when no device is alarmed any more.
    void stopSoundIfQuiet();

    EventLog &m_eventLog;
    NodeRegistry &m_nodes;
    Hooks m_hooks;
    QWidget *m_window;
    QSoundEffect *m_alarmSound = nullptr;
    NotificationCenter *m_notificationCenter = nullptr;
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
