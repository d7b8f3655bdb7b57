#pragma once

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <vector>

#include "forms/messageboxes.h"
#include "app/deviceforms.h"
#include "app/folderlock.h"
#include "app/settingsstore.h"
#include "forms/stationicons.h"
#include "app/stationports.h"
#include "notify/alarmcentre.h"
#include "snmp/snmpclient.h"
#include "snmp/trapdesc.h"
#include "store/storecontroller.h"
#include "core/noderegistry.h"
#include "tree/treecontroller.h"

class About;
class DeviceTab;
struct GatewayDesc;
class LanguageChange;
class Notification;
class QAction;
class QMenu;
class QTreeWidgetItem;
class QSettings;
class SecretStore;
class SettingDialog;
class XelForm;
class XelLinkController;

namespace Ui {
class MainWindow;
}

// The station's main window: the frame (tool bar, tray, settings, the tick) and
// the owner of the subsystems' controllers, which keep their own state and do
// their own work. Its slots keep the names the forms and dialogs connect to and
// hand the work over: the tree's in src/app/mainwindow_tree.cpp (TreeController),
// the store's in src/app/mainwindow_store.cpp (StoreController), events, alarms and
// notifications in src/app/mainwindow_alarms.cpp (AlarmCentre) and the XEL-08
// link's in src/app/mainwindow_xel.cpp (XelLinkController).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, const StationPorts &ports = StationPorts());
    ~MainWindow() override;
    // Where no keyring keeps the secrets: the note that says they are kept in
    // the settings file, the first time it is asked for; empty otherwise.
    QString takeSecretsNote();

    // Settings (frame): the start-up read, and the writes of the quit.
    // `keyring`: a changed secret may be written to the keyring (which waits
    // for it in an event loop of its own).
    void loadSettings();
    void saveSettings(bool keyring = true);

    // How the station ends: the operator's "Quit" (after its question, a failure
    // told in a box), unattended (a signal, the end of the desktop session: no
    // question, no box), or while the process is already ending (the display
    // went away): then nothing may wait in an event loop either.
    enum class QuitWay { Operator, Unattended, ProcessEnding };
    // Ends the station as "Quit" does, without its question: the trap reader
    // stops and what it read is handed on, the settings are written, the
    // alarms' texts, calls and mails that wait get a few seconds (none while
    // the process is ending) and what did not go is named, the
    // database thread writes what waits and commits, what could not be stored
    // is told in the log (the file log's critical lines), and the event loops
    // end with 0. `reason` goes into the log. Nothing happens when a quit is
    // already under way (a second signal cuts nothing short), but for a
    // process that ends while the quit waits in an event loop (the alarms'
    // notifications, the keyring): the rest of the quit is done at once.
    void quitWithoutQuestion(const QString &reason, QuitWay way = QuitWay::Unattended);
    // A quit has begun (or ended).
    bool quitting() const { return m_quitting; }
    // The quit gives the alarms' texts, calls and mails their few seconds: a
    // process that ends meanwhile still does the rest of the quit
    // (quitWithoutQuestion with ProcessEnding).
    bool quitWaiting() const { return m_notificationsWaiting; }
    // The quit's question names at most this many alarms whose notifications wait.
    static constexpr int ShownWaitingAlarms = 8;

    // Frame helpers.
    void updateRemoveAction();
    // The tool bar's "Notification" icon: active while the modem is ready or
    // mail is switched on, idle otherwise.
    void updateNotificationIcon();
    static void setBranchExpanded(QTreeWidgetItem *item, bool expanded);
    // Writes the history list to `fileName` (time, TAB, source, TAB, text, LF per
    // line, UTF-8); shows a box when the file cannot be opened or written.
    bool exportHistory(const QString &fileName);
    // The local date and time the tick and the schedules work with.
    QDateTime currentTime() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    const StationPorts &ports() const { return m_ports; }

public slots:
    void sltEnableMail(bool on);

    // Frame.
    void full_quit();
    void sltGlbSttChng();
    void viewSetting();
    void respItemEnter(QTreeWidgetItem *item);
    void collapseTree();
    void expandThBranch();
    void on_treeWidget_collapsed(const QModelIndex &index);
    void on_treeWidget_expanded(const QModelIndex &index);
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void SlotMINMAX();
    void slotSwitchTree(GatewayDesc *desc);
    void slotHistPrint();
    void viewHistory();
    void dialogAbout();
    void changeLanguage();

    // Tree.
    void addFuncSlotNode(GatewayDesc *desc);
    void addNode_menu();
    void addDevice();
    void addDevSlot(GatewayDesc *desc);
    void addObjectSlot(GatewayDesc *desc);
    void iconToTree(GatewayDesc *desc);
    void editNode(GatewayDesc *desc);
    void removeDevice();
    void configureDevice();
    void slotSaveXEL(GatewayDesc *desc);
    void sltMainOpenWEB();
    void respConextMenuRequest(const QPoint &pos);
    void respItemClick(QTreeWidgetItem *item);

    // Store.
    void histRequest(const SqlStatement &query);
    void sltDesrDatabase(const QString &description);
    void sltReReadXelForm(GatewayDesc *desc);
    void clearHistory(const QString &statement);

    // Events, alarms and notifications.
    void trap(TrapDesc desc);
    void xelEvent(GatewayDesc *desc);
    void playAlarm(GatewayDesc *desc);
    void stopAlarm(GatewayDesc *desc);
    void notAlarm(GatewayDesc *desc);
    void modemWork();
    void confirmAlarm();
    void muteSound(bool mute);
    void changeSettMod();
    void mailSent(const QString &result);
    void sltStopCommun();

    // XEL-08 link.
    void newConnection();
    void newFormReceive(XelForm *form);
    void sltDNMatchXEL(GatewayDesc *desc);
    void sltConfrmDlg();

signals:
    void closeFlg_connect();
    // A node is about to be freed: whoever keeps its pointer drops it now.
    void nodeRemoving(GatewayDesc *desc);

protected:
    // The application's Quit event (the session manager's end of the session,
    // QCoreApplication::quit): the unattended quit.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    // The frame's parts and the subsystems' controllers (always used on the GUI
    // thread; tests reach them here).
    Ui::MainWindow *ui() const { return m_ui; }
    StationIcons &icons() { return m_icons; }
    const StationIcons &icons() const { return m_icons; }
    SettingDialog *settingDialog() const { return m_settingDialog; }
    DeviceTab *deviceTab() const { return m_deviceTab; }
    const QMap<int, QString> &eventText() const { return m_eventText; }
    const QMap<int, int> &eventLevel() const { return m_eventLevel; }
    NodeRegistry &nodeRegistry() { return m_nodeRegistry; }
    SnmpClient &snmpClient() { return m_snmpClient; }
    StoreController *storeController() const { return m_storeController.get(); }
    TreeController *treeController() const { return m_treeController.get(); }
    AlarmCentre *alarmCentre() const { return m_alarmCentre.get(); }
    DeviceForms *deviceForms() const { return m_deviceForms.get(); }
    XelLinkController *xelLinkController() const { return m_xelLinkController.get(); }
    SecretStore *secretStore() const { return m_secretStore; }

    // The tray icon and its menu's actions; the tree's actions made here.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *trayIconMenu() const { return m_trayIconMenu; }
    QAction *hideAction() const { return m_hideAction; }
    QAction *expandAction() const { return m_expandAction; }
    QAction *quitAction() const { return m_quitAction; }
    QAction *addDeviceAction() const { return m_addDeviceAction; }
    QAction *addObjectAction() const { return m_addObjectAction; }
    QAction *editAction() const { return m_editAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *expandBranchAction() const { return m_expandBranchAction; }
    QAction *webAction() const { return m_webAction; }

    // The tick: its flags (AlarmCentre::TickFlag), the blink phase and the
    // seconds to the next lost check.
    int tickFlags() const { return m_tickFlags; }
    bool blinkOn() const { return m_blinkOn; }
    int lostCheckCountdown() const { return m_lostCheckCountdown; }
    void setLostCheckCountdown(int seconds) { m_lostCheckCountdown = seconds; }
    // The clock of the tick (tests hand in their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The SNMP communities as read at start (never logged, never written to the
    // settings file); an operator's change is written at quit.
    const QString &readCommunity() const { return m_readCommunity; }
    const QString &writeCommunity() const { return m_writeCommunity; }
    void setReadCommunity(const QString &community) { m_readCommunity = community; }
    void setWriteCommunity(const QString &community) { m_writeCommunity = community; }

private:
    void bindSnmpPorts();
    // The box of a port that cannot be bound, then the end with exit code 1
    // (at start and when the watchdog re-creates the sockets).
    void endOnSnmpBindFailure(SnmpClient::BindResult result);
    // The working folder while the window lives, and the folder of the file
    // its database names when that is a link: a folder that another running
    // station holds ends this one with a box naming it and exit code 1, before
    // anything in the folder is touched. What a run of the station that was
    // killed left in a folder it holds is removed then (see FileView).
    void holdWorkingFolder();
    // The constructor's steps, in their order: the designer form, the title and
    // the icons; the actions; the tree; the tray; the event table and the
    // settings dialog; (the store;) the alarm centre with the window's reactions;
    // the device forms; the XEL-08 link; (the settings, the start-up load;) the
    // device tabs; the splitter and the header.
    void setUpFrame();
    void connectActions();
    void buildTreeController();
    void buildSettingDialog();
    void buildAlarmCentre();
    void buildDeviceForms();
    void buildXelLink();
    // The tree's icon size and the font as the settings have them.
    void applyStoredLook();
    void buildDeviceTab();
    void finishLayout();
    void nameSidePanelButton();
    // The window's part of an alarm: back from the tray.
    void showOnAlarm();
    // The notification dialog's icon (the tool bar's) and the secrets note.
    void dressNotificationDialog(Notification *dialog);
    // The watchdog found every device lost: the SNMP sockets are made anew.
    void reinitSnmpSockets();
    void createTrayIcon();
    // The end of the desktop session and of the event loop (see eventFilter).
    void watchTheSessionEnd();
    // The quit's work after the question (see quitWithoutQuestion), and its
    // end after the alarms' notifications had their few seconds.
    void endStation(QuitWay way);
    void finishStation(QuitWay way);
    // What the operator confirmed in a dialog goes to the settings store at
    // once, written out before these return: the settings dialog's values and
    // folders (its OK, a folder added or deleted), the notification settings
    // (the notification dialog's Save and Connect).
    void saveGlobalSettings();
    void saveNotificationSettings();
    // The session manager asks to save what is unsaved (the session may end):
    // the settings and the database's open transaction; the station runs on.
    void saveForSession();
    // Writes `settings` out now and says so in the log when it could not.
    static bool syncSettings(QSettings &settings, const char *operation);
    void loadSecrets(QSettings &settings);
    void saveSecrets(QSettings &settings);
    QString secretsInFileNote() const;
    void applyIconSize(int index);
    void applyFontSize(int points);

    // The frame's members and the subsystems' controllers. They go in the
    // reverse order: the controllers before the store whose event sink and
    // database they use.
    StationPorts m_ports;
    // Held from the start to the window's end, after the store's (declared
    // before it, they go after it).
    std::vector<std::unique_ptr<FolderLock>> m_folderLocks;
    SettingDialog *m_settingDialog = nullptr;
    QMap<int, QString> m_eventText;
    QMap<int, int> m_eventLevel;
    Ui::MainWindow *m_ui = nullptr;
    DeviceTab *m_deviceTab = nullptr;
    // The database, its thread, the live log and the history list; built once the
    // settings dialog exists (its backup folders).
    std::unique_ptr<StoreController> m_storeController;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayIconMenu = nullptr;
    QAction *m_hideAction = nullptr;
    QAction *m_expandAction = nullptr;
    QAction *m_quitAction = nullptr;
    About *m_aboutBox = nullptr;
    int m_lostCheckCountdown = 20;
    int m_tickFlags = 0;
    SnmpClient m_snmpClient;
    QAction *m_addDeviceAction = nullptr;
    QAction *m_addObjectAction = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_expandBranchAction = nullptr;
    QAction *m_webAction = nullptr;

    bool m_blinkOn = true;
    // The window icons of the tick, normal (0) and alarm (1), each made once;
    // the one the tick set last (-1: none yet).
    QIcon m_windowIcons[2];
    int m_windowIconShown = -1;

    // The icon set (the tree's, the dialogs' and the tool bar's).
    StationIcons m_icons;

    int m_expandedWidth = 0;
    LanguageChange *m_languageDialog = nullptr;
    // Every node and the next id.
    NodeRegistry m_nodeRegistry;
    // The object tree: its rows, marks, dialogs and commands.
    std::unique_ptr<TreeController> m_treeController;
    // Events, alarms, trap routing, the lost watchdog and the notifications.
    std::unique_ptr<AlarmCentre> m_alarmCentre;
    // The device forms of the nodes and their wiring to the window's slots.
    std::unique_ptr<DeviceForms> m_deviceForms;
    // The XEL-08 TCP link and the synchronisation dialogs.
    std::unique_ptr<XelLinkController> m_xelLinkController;

    // The clock of the tick, the keyring of the secrets and the SNMP
    // communities as read at start.
    std::function<QDateTime()> m_clock;
    SecretStore *m_secretStore = nullptr;
    QString m_readCommunity;
    QString m_writeCommunity;
    // The global values the store holds outside the dialog's ranges, written
    // back as they are until the operator changes them.
    SettingsStore::KeptValues m_keptSettings;

    QDateTime m_startTime; // the construction time the countdowns are armed from
    bool m_quitting = false; // set by a confirmed quit: the window closes then
    bool m_notificationsWaiting = false; // the quit waits for the alarms' notifications
    bool m_settingsWritten = false; // by the quit
    bool m_stationFinished = false;
    bool m_shownOnce = false; // the window has been shown: an alarm may bring it back from the tray
    // The secrets as read at start; only a value the operator changed is written.
    QString m_loadedSecrets[3];
    bool m_secretsInFile = false; // no keyring keeps secrets: they stay in the settings file
    bool m_secretsNoteTaken = false;
};
