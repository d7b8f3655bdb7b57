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
#include <QTcpServer>

#include <functional>
#include <memory>

#include "forms/messageboxes.h"
#include "forms/stationicons.h"
#include "app/stationports.h"
#include "notify/notificationsettings.h"
#include "snmp/snmpclient.h"
#include "snmp/trapdesc.h"
#include "store/eventbatch.h"
#include "store/eventstore.h"
#include "store/loglistmodel.h"
#include "store/statementqueue.h"
#include "tree/noderegistry.h"
#include "tree/treecontroller.h"

class AcceptConfig;
class About;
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
class XelLinkServer;
class insertDatabaseThread;

namespace Ui {
class MainWindow;
}

// The station's main window and the owner of its run-time state. Its slots are
// implemented by the subsystem whose work they do: the frame in src/app, the tree
// by TreeController (src/tree; the slots hand over in src/app/mainwindow_tree.cpp),
// the store in src/store/mainwindow_store.cpp, events and notifications in
// src/notify/mainwindow_notify.cpp and the XEL-08 link in src/xel/mainwindow_xel.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, const StationPorts &ports = StationPorts());
    ~MainWindow() override;
    // Where no keyring keeps the secrets: the note that says they are kept in
    // the settings file, the first time it is asked for; empty otherwise.
    QString takeSecretsNote();

    void createXelForm(GatewayDesc *desc);
    void connectXelForm(XelForm *form);

    // Node lookups of the registry.
    GatewayDesc *findNodeById(int id) const;
    static GatewayDesc *findNodeInList(const QList<GatewayDesc *> &list, int id);
    bool isAddressUsed(const GatewayDesc *node) const;
    // The text of one event of the node as the live log, the history list and its
    // export show it: the table text with its placeholders filled from the node's
    // loop, input and probe names.
    QString eventLineText(const GatewayDesc *node, int code, int channel) const;
    // Shows the synchronisation dialog of a XEL-08 node (mainwindow_xel.cpp).
    void openAcceptConfig(GatewayDesc *desc, QWidget *parent);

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
    QTcpServer tcpServer;
    XelLinkServer *xelLinkServer = nullptr; // serves tcpServer's connections; made by the first
    int xelLinkNodeLimit = 256; // new nodes the link may store in one run
    int xelLinkNodesMade = 0;
    bool xelLinkLimitNoted = false;
    Ui::MainWindow *ui = nullptr;
    QSoundEffect *alarmSound = nullptr;
    DeviceTab *deviceTab = nullptr;
    EventStore database; // the database thread and its connection
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    QAction *hideAction = nullptr;
    QAction *expandAction = nullptr;
    QAction *quitAction = nullptr;
    AcceptConfig *acceptConfigDialog = nullptr;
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
    bool modemReady = false;
    bool mailIconOn = false;
    bool mailEnabled = false;

    bool blinkOn = true;

    // The icon set (the tree's, the dialogs' and the tool bar's).
    StationIcons icons;

    int expandedWidth = 0;
    Notification *notificationDialog = nullptr;
    LanguageChange *languageDialog = nullptr;
    NotificationSettings notificationSettings;
    QList<GatewayDesc *> acceptConfigQueue;
    // Every node and the next id; nodeList and nodeIdCounter name its parts.
    NodeRegistry nodeRegistry;
    QList<GatewayDesc *> &nodeList = nodeRegistry.nodes;
    int &nodeIdCounter = nodeRegistry.nextId;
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
    // The object tree: its rows, marks, dialogs and commands.
    std::unique_ptr<TreeController> treeController;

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
    void connectActions();
    void buildTreeController();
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
