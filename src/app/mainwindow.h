#pragma once

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QSqlDatabase>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "forms/messageboxes.h"
#include "app/deviceforms.h"
#include "app/stationports.h"
#include "notify/notificationsettings.h"
#include "snmp/snmpclient.h"
#include "snmp/trapdesc.h"
#include "store/eventbatch.h"
#include "store/eventstore.h"
#include "store/loglistmodel.h"
#include "store/statementqueue.h"
#include "tree/noderegistry.h"

class About;
class AddObjWizard;
struct CandidateItem;
class DeviceTab;
struct GatewayDesc;
class LanguageChange;
class MTreeWidget;
class Notification;
class QAction;
class QMenu;
class QSoundEffect;
class QTreeWidgetItem;
class QSettings;
class SecretStore;
class SettingDialog;
class XelForm;
class XelLinkController;
class cl_addNode;
class editGat;
class insertDatabaseThread;

namespace Ui {
class MainWindow;
}

// The station's main window and the owner of its run-time state. Its slots are
// implemented by the subsystem whose work they do: the frame in src/app, the tree
// in src/tree/mainwindow_tree.cpp, the store in src/store/mainwindow_store.cpp,
// events and notifications in src/notify/mainwindow_notify.cpp; the XEL-08 link's
// slots hand their work to xelLinkController (src/app/mainwindow_xel.cpp).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, const StationPorts &ports = StationPorts());
    ~MainWindow() override;
    // Where no keyring keeps the secrets: the note that says they are kept in
    // the settings file, the first time it is asked for; empty otherwise.
    QString takeSecretsNote();

    // Node lookups and names (tree).
    GatewayDesc *findNodeById(int id) const;
    static GatewayDesc *findNodeInList(const QList<GatewayDesc *> &list, int id);
    GatewayDesc *findNodeByItem(QTreeWidgetItem *item) const;
    bool isAddressUsed(const GatewayDesc *node) const;
    void listWizardCandidates(QList<CandidateItem *> &list) const;
    QString devicePath(GatewayDesc *node) const;
    // The text of one event of the node as the live log, the history list and its
    // export show it: the table text with its placeholders filled from the node's
    // loop, input and probe names.
    QString eventLineText(const GatewayDesc *node, int code, int channel) const;
    QString uniquePointName(const QString &prefix) const;
    bool isNameInTree(const QString &name) const;

    // Placing nodes in the tree, their alarm marks and state icons (tree).
    void insertNodeItem(GatewayDesc *desc);
    void addFuncNode(GatewayDesc *desc);
    void alarmToParents(GatewayDesc *desc);
    void notAlarmToParents(GatewayDesc *desc);
    void addAlarmsToParents(GatewayDesc *desc, int count);
    void removeAlarmsFromParents(GatewayDesc *desc, int count);
    // Sets a device's count of raised conditions and moves its ancestors' counts
    // and marks by the same difference: an object's count stays the sum of the
    // counts of the devices below it.
    void setDeviceAlarmCount(GatewayDesc *desc, int count);
    void setTreeItemStopState(GatewayDesc *desc);
    void setTreeItemBpssState(GatewayDesc *desc);
    void deleteItem(GatewayDesc *desc);
    void removeNodeTree(GatewayDesc *desc);
    bool confirmMove(GatewayDesc *desc, GatewayDesc *target);
    bool moveNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    // Places a gateway or converter with a new form / a XEL-08 (start-up load, wizard).
    void addDev(GatewayDesc *desc);
    void addXelNode(GatewayDesc *desc);
    bool confirmRemoval(const QString &text);
    // The object tree widget ("treeWidget" of the designer form).
    MTreeWidget *objectTree() const;
    // Tells every holder of the node (open dialogs, the wizard, the synchronisation
    // queue) that it is about to be freed; emits nodeRemoving.
    void forgetNode(GatewayDesc *desc);

    // Start-up load, commit and backups (store).
    void xelConfigLoad();
    void commitDatabase();
    void backupDatabase();
    // Stops the database thread after it has executed everything queued and
    // commits ("COMMIT;"); called from full_quit before the event loop ends.
    // False with the driver's error when the final commit failed.
    bool stopDatabaseWriter(QString *error = nullptr);

    // Node rows and XEL-08 settings rows (store).
    void insertGatewayInDatabase(GatewayDesc *desc);
    void updateDatabaseRename(GatewayDesc *desc);
    void updateDatabaseConfig(GatewayDesc *desc);
    void removeGatewayInDatabase(GatewayDesc *desc);
    void readXELDatabase(GatewayDesc *desc, uint id);
    quint32 saveKDTtoDB(GatewayDesc *desc, quint32 hash);
    // The midnight clean-up: deletes the events up to the cut-off on the
    // database thread without waiting.
    void clearHistoryBefore(const QDateTime &cutoff);
    // One line "GENERAL MESSAGE - " + text in the live log at once (no database
    // row): the store's, the modem's and the mail's reports to the operator.
    void addGeneralMessage(const QString &text);

    // The all-devices-lost watchdog and tab blinking (notify).
    void checkConnections(int *flags);

    // Settings (frame): the start-up read and the writes of the quit.
    void loadSettings();
    void saveSettings();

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
    QDateTime currentTime() const { return clock ? clock() : QDateTime::currentDateTime(); }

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
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    // Members, in the order they are built. Other subsystems read and write them
    // directly, always on the GUI thread.
    StationPorts m_ports;
    SettingDialog *settingDialog = nullptr;
    QMap<int, QString> eventText;
    QMap<int, int> eventLevel;
    Ui::MainWindow *ui = nullptr;
    QTreeWidgetItem *currentItem = nullptr;
    QTreeWidgetItem *rootItem = nullptr;
    QSoundEffect *alarmSound = nullptr;
    DeviceTab *deviceTab = nullptr;
    EventStore database; // the database thread and its connection
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    QAction *hideAction = nullptr;
    QAction *expandAction = nullptr;
    QAction *quitAction = nullptr;
    cl_addNode *nodeDialog = nullptr;
    editGat *deviceDialog = nullptr;
    About *aboutBox = nullptr;
    QDateTime lastBackupTime;
    int cleanCountdown = 0;
    int backupCountdown = 0;
    int lostCheckCountdown = 20;
    int commitCountdown = 600;
    bool backupDayDue = false;
    int tickFlags = 0;
    int lostStreak = 0;
    SnmpClient snmpClient;
    StatementQueue &insertQueue = database.queue();
    insertDatabaseThread *writerThread = nullptr; // owned by database
    QAction *addDeviceAction = nullptr;
    QAction *addObjectAction = nullptr;
    QAction *editAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *expandBranchAction = nullptr;
    QAction *webAction = nullptr;
    QMenu *treeContextMenu = nullptr;
    bool modemReady = false;
    bool mailIconOn = false;
    bool mailEnabled = false;

    bool blinkOn = true;

    // The icon set.
    QIcon objectIcon;
    QIcon objectAlarmIcon;
    QIcon deviceNormalIcon;
    QIcon deviceAlarmIcon;
    QIcon deviceLostIcon;
    QIcon deviceStoppedIcon;
    QIcon bypassIcon;
    QIcon securityLoopIcon;
    QIcon fireLoopIcon;
    QIcon floodLoopIcon;
    QIcon customLoopIcon;
    QIcon humidityIcon;
    QIcon temperatureIcon;
    QIcon batteryIcon;
    QIcon powerInputIcon;
    QIcon editIcon;
    QIcon webIcon;
    QIcon notificationActiveIcon;
    QIcon notificationIdleIcon;

    int expandedWidth = 0;
    Notification *notificationDialog = nullptr;
    LanguageChange *languageDialog = nullptr;
    NotificationSettings notificationSettings;
    // Every node and the next id; nodeList and nodeIdCounter name its parts.
    NodeRegistry nodeRegistry;
    QList<GatewayDesc *> &nodeList = nodeRegistry.nodes;
    int &nodeIdCounter = nodeRegistry.nextId;
    // The device forms of the nodes and their wiring to the window's slots.
    std::unique_ptr<DeviceForms> deviceForms;
    // The XEL-08 TCP link and the synchronisation dialogs.
    std::unique_ptr<XelLinkController> xelLinkController;
    LogListModel historyModel;
    LogListModel logModel;
    // The live-log lines and database rows of one burst of events (the event sink).
    EventBatch eventBatch{&logModel, &database};
    // Trap routing within one burst: the node found for each source address.
    QHash<quint32, GatewayDesc *> trapRoutes;
    // The events and alarm changes of one turn of the event loop (an outage's
    // time-outs, a sweep of answers, "Confirm all") are handled as one batch:
    // the node records, counts, marks and item data change at once, while the
    // live log, the database thread and the tree's view take the whole batch at
    // its end (one insertion, one hand-over, one repaint). The first change
    // opens the batch and the end of the turn closes it; closeEventPass closes
    // it at once.
    void openEventPass();
    void closeEventPass();
    bool eventPassOpen() const { return m_passOpen; }
    AddObjWizard *addWizard = nullptr;

    // Frame: the clock of the tick (tests hand in their own), the keyring of the
    // secrets and the SNMP communities as read at start (never logged, never
    // written to the settings file).
    std::function<QDateTime()> clock;
    SecretStore *secretStore = nullptr;
    QString readCommunity;
    QString writeCommunity;

private:
    bool m_passOpen = false;
    // The row an alarm of the open batch made current; the tree selects it once,
    // at the end of the batch.
    GatewayDesc *m_passCurrent = nullptr;

    void bindSnmpPorts();
    // The box of a port that cannot be bound, then the end with exit code 1
    // (at start and when the watchdog re-creates the sockets).
    void endOnSnmpBindFailure(SnmpClient::BindResult result);
    void buildIconSet();
    void connectActions();
    void createTrayIcon();
    void loadSecrets(QSettings &settings);
    void saveSecrets(QSettings &settings);
    QString secretsInFileNote() const;
    void applyIconSize(int index);
    void applyFontSize(int points);

    QDateTime m_startTime; // the construction time the countdowns are armed from
    bool m_quitting = false; // set by a confirmed quit: the window closes then
    // The secrets as read at start; only a value the operator changed is written.
    QString m_loadedSecrets[3];
    bool m_secretsInFile = false; // no keyring keeps secrets: they stay in the settings file
    bool m_secretsNoteTaken = false;
};
