// MainWindow: construction, teardown, the window's face, the tray icon and the
// history pane.
#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QMenu>
#include <QMessageBox>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <QSplitter>

#include "app/about.h"
#include "app/deviceforms.h"
#include "gateway/colortable.h"
#include "core/eventtable.h"
#include "store/filelog.h"
#include "app/languagechange.h"
#include "app/startupload.h"
#include "forms/formlog.h"
#include "forms/messageboxes.h"
#include "forms/settingdialog.h"
#include "notify/notification.h"
#include "history/devicetab.h"
#include "fileguard/fileview.h"
#include "core/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "ui_mainwindow.h"
#include "xel/xelform.h"
#include "xel/xellinkcontroller.h"

namespace {

const char kWindowIcon[] = ":/resource/esd.png";

QIcon iconFrom(const char *resource)
{
    QIcon icon;
    icon.addPixmap(QPixmap(QString::fromUtf8(resource)), QIcon::Normal, QIcon::Off);
    return icon;
}

// The box of a copy that cannot start. The running station's window may hold
// the focus (a second copy was started): the box comes in front of it and takes
// the focus, so that the operator sees it and Return answers it.
// A box of the start that ends it once answered; `why` is the line of that
// end (FileLog::endProcess), said also where the start ends at the box
// without an answer (the display's loss).
void showStartFailure(const QString &title, const QString &text, const QString &why)
{
    setStartEnding(why);
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const StationPorts &ports)
    : QMainWindow(parent), m_ports(ports), m_ui(new Ui::MainWindow)
{
    // The SNMP ports first: a second running station stops here, before it shows
    // a window or touches the database. One started from another network (its
    // ports free) stops at the working folder, which the first one holds.
    bindSnmpPorts();
    holdWorkingFolder();
    setUpFrame();
    const QDateTime now = currentTime();
    connectActions();
    buildTreeController();
    createTrayIcon();
    buildSettingDialog();
    m_storeController = std::make_unique<StoreController>(m_nodeRegistry, m_eventText, m_eventLevel, m_settingDialog);
    m_treeController->setNodeRows(m_storeController.get());
    buildAlarmCentre();
    buildDeviceForms();
    buildXelLink();

    m_startTime = now;
    loadSettings();
    questionOpen = false;
    applyStoredLook();

    // Opens the database (its thread starts with it), builds the tree and the
    // device forms and begins the long transaction. A check of the whole file
    // may show its box meanwhile, whose event loop runs: traps wait until the
    // nodes are there, as they do while the window is built, and the tray icon
    // (whose menu shows and quits the window) comes once the window is built.
    m_snmpClient.holdDeliveries(true);
    StartupLoad(*m_storeController, m_nodeRegistry, *m_treeController, *m_deviceForms).xelConfigLoad();
    m_snmpClient.holdDeliveries(false);
    m_trayIcon->setVisible(true);

    buildDeviceTab();
    finishLayout();
    startTimer(1000);
    m_xelLinkController->listen(m_ports.xelLink);
    connect(m_ui->MINMAX, &QPushButton::clicked, this, &MainWindow::SlotMINMAX);
    nameSidePanelButton();
    watchTheSessionEnd();
}

// The side button shows "<" or ">": a screen reader reads what it does.
void MainWindow::nameSidePanelButton()
{
    m_ui->MINMAX->setAccessibleName(m_ui->MINMAX->text() == QLatin1String("<") ? tr("Hide the tab area")
                                                                                : tr("Show the tab area"));
}

void MainWindow::watchTheSessionEnd()
{
    // The session manager's end of the session arrives as the application's
    // Quit event; the toolkit would close the windows (this one only hides) and
    // end the event loop without the quit's work.
    qApp->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
    // Asked to save before the session may end: the station saves and runs on
    // (the end may be cancelled).
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { saveForSession(); });
#endif
    // Any other end of the event loop: the quit's work is done before the window goes.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_quitting)
            quitWithoutQuestion(QStringLiteral("the event loop ended"));
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        quitWithoutQuestion(QStringLiteral("the application is asked to quit (the desktop session ends)"));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setUpFrame()
{
    m_ui->setupUi(this);
    // The title bar's buttons before anything can show the window: changing the
    // flags of a shown window hides it and makes it anew, and a window that the
    // window manager was still taking on when that happened could stay unmapped.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_ui->treeWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->treeWidget->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ui->treeWidget->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setWindowTitle(tr("XEL Dozidez"));
    m_icons.buildIconSet();
}

void MainWindow::buildSettingDialog()
{
    EventTable::build(m_eventText, m_eventLevel);
    m_settingDialog = new SettingDialog(this);
    connect(m_settingDialog, &SettingDialog::sgnGlbSttChng, this, &MainWindow::sltGlbSttChng);
    // What the operator confirmed is stored at once, not only at the quit.
    connect(m_settingDialog, &SettingDialog::sgnGlbSttChng, this, &MainWindow::saveGlobalSettings);
    connect(m_settingDialog, &SettingDialog::backupDirsChanged, this, &MainWindow::saveGlobalSettings);
    connect(m_settingDialog, &SettingDialog::sgnDesrDatabase, this, &MainWindow::sltDesrDatabase);
    m_settingDialog->setWindowFlags(m_settingDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_treeController->setSettingDialog(m_settingDialog);
}

void MainWindow::buildAlarmCentre()
{
    // Also makes the looped alarm sound; without an audio device it stays silent.
    m_alarmCentre = std::make_unique<AlarmCentre>(m_storeController->eventLog(), *m_treeController, m_nodeRegistry, this);
    AlarmCentre *centre = m_alarmCentre.get();
    centre->setMuted(m_ui->actionMute->isChecked());
    centre->setSnmpClient(&m_snmpClient);
    connect(m_ui->actionMute, &QAction::toggled, centre, &AlarmCentre::setMuted);
    connect(centre, &AlarmCentre::alarmRaised, this, &MainWindow::showOnAlarm);
    connect(centre, &AlarmCentre::communicationSwitched, m_storeController.get(),
            &StoreController::updateDatabaseRename);
    connect(centre, &AlarmCentre::allDevicesLost, this, &MainWindow::reinitSnmpSockets);
    connect(centre, &AlarmCentre::notificationStateChanged, this, &MainWindow::updateNotificationIcon);
    connect(centre, &AlarmCentre::notificationDialogOpened, this, &MainWindow::dressNotificationDialog);
    connect(centre, &AlarmCentre::closeFlg_connect, this, &MainWindow::closeFlg_connect);
    connect(centre, &AlarmCentre::notificationSettingsSaved, this, &MainWindow::saveNotificationSettings);
    connect(&m_snmpClient, &SnmpClient::trap, centre, &AlarmCentre::trap);
    // Traps the system dropped in a storm (their events are lost): one line with the count.
    connect(&m_snmpClient, &SnmpClient::trapsDropped, this, [this](quint64 count) {
        m_storeController->eventLog().general(SnmpClient::droppedTrapsText(count));
    });
    // Traps that came after the quit's last read of the trap socket: not stored.
    connect(&m_snmpClient, &SnmpClient::trapsUnread, this, [this](quint64 count) {
        m_storeController->eventLog().general(SnmpClient::unreadTrapsText(count));
    });
    // Everything a delivery turn of traps and answers causes reaches the live log
    // and the database thread in one piece.
    connect(&m_snmpClient, &SnmpClient::deliveryBegins, this, [this] {
        m_storeController->eventLog().beginBurst();
        FormLog::beginBatch();
    });
    // The routes found in a turn never outlive it.
    connect(&m_snmpClient, &SnmpClient::deliveryEnds, this, [this] {
        m_storeController->eventLog().endBurst();
        FormLog::endBatch();
        m_alarmCentre->clearTrapRoutes();
    });
    connect(this, &MainWindow::nodeRemoving, centre, &AlarmCentre::forgetNode);
}

void MainWindow::buildDeviceForms()
{
    m_deviceForms = std::make_unique<DeviceForms>(this);
    DeviceForms *forms = m_deviceForms.get();
    forms->setSettings(m_settingDialog);
    connect(forms, &DeviceForms::msgToMain, m_alarmCentre.get(), &AlarmCentre::xelEvent);
    connect(forms, &DeviceForms::enableAlarm, m_alarmCentre.get(), &AlarmCentre::playAlarm);
    connect(forms, &DeviceForms::stpAlarm, m_alarmCentre.get(), &AlarmCentre::stopAlarm);
    connect(forms, &DeviceForms::ntAlarm, m_alarmCentre.get(), &AlarmCentre::notAlarm);
    connect(forms, &DeviceForms::signSaveXEL, this, &MainWindow::slotSaveXEL);
    connect(forms, &DeviceForms::sgnReReadXelForm, this, &MainWindow::sltReReadXelForm);
    connect(forms, &DeviceForms::signDNMatchXEL, this, &MainWindow::sltDNMatchXEL);
    m_treeController->setDeviceForms(forms);
}

void MainWindow::buildXelLink()
{
    m_xelLinkController
        = std::make_unique<XelLinkController>(m_nodeRegistry, m_snmpClient, m_storeController->eventLog());
    XelLinkController *link = m_xelLinkController.get();
    link->setWindow(this);
    link->setSettings(m_settingDialog);
    // A node that calls in for the first time: its form is wired, its row placed
    // under the root and its rows stored.
    connect(link, &XelLinkController::formJoined, m_deviceForms.get(), &DeviceForms::connectDeviceForm);
    connect(link, &XelLinkController::nodeJoined, m_treeController.get(), &TreeController::placeUnderRoot);
    connect(link, &XelLinkController::nodeListed, m_storeController.get(), &StoreController::insertGatewayInDatabase);
    // The link's queue and dialog let a removed node go with everyone else.
    connect(this, &MainWindow::nodeRemoving, link, &XelLinkController::forgetNode);
}

void MainWindow::applyStoredLook()
{
    QSize treeIcons;
    if (ColorTable::iconSizeFor(m_settingDialog->treeIconSize, &treeIcons))
        m_ui->treeWidget->setIconSize(treeIcons);
    applyFontSize(m_settingDialog->fontSize);
}

void MainWindow::buildDeviceTab()
{
    m_deviceTab = m_ui->widget;
    m_treeController->setDeviceTab(m_deviceTab);
    connect(m_alarmCentre.get(), &AlarmCentre::deviceStateChanged, m_deviceTab, &DeviceTab::setTabStateIcon);
    // A confirmed alarm (after the alarm centre has taken it): its tab is read
    // without the alarm that had ended.
    connect(m_deviceForms.get(), &DeviceForms::stpAlarm, m_deviceTab, &DeviceTab::setTabStateIcon);
    connect(m_deviceTab, &DeviceTab::hist_request, this, &MainWindow::histRequest);
    connect(m_deviceTab, &DeviceTab::sgnlSwitchTree, this, &MainWindow::slotSwitchTree);
    connect(m_deviceTab, &DeviceTab::signHistPrint, this, &MainWindow::slotHistPrint);
    connect(m_settingDialog, &SettingDialog::signalTest, this, &MainWindow::clearHistory);
    for (GatewayDesc *node : std::as_const(m_nodeRegistry.nodes))
        if (node->type != GatewayDesc::Object)
            m_deviceTab->addDeviceToCombo(node);
    m_deviceTab->setLogModels(&m_storeController->historyModel(), &m_storeController->logModel());
    QFont tabFont = m_deviceTab->font();
    if (m_settingDialog->fontSize > 0)
        tabFont.setPointSize(m_settingDialog->fontSize);
    m_deviceTab->setFont(tabFont);
}

void MainWindow::finishLayout()
{
    QList<int> sizes = m_ui->splitter->sizes();
    if (sizes.size() == 2) {
        sizes[0] += 2;
        sizes[1] -= 2;
        m_ui->splitter->setSizes(sizes);
    }
    // The condition marks' columns: narrow, of a fixed width.
    QHeaderView *header = m_ui->treeWidget->header();
    for (int column = TreeController::FirstMarkColumn; column < TreeController::ColumnCount; ++column) {
        header->resizeSection(column, 24);
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    }
    header->setIconSize(QSize(24, 24));
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    delete m_ui;
    m_ui = nullptr;
    // The database thread is stopped and joined by the store's `database` before
    // its queue goes; the base window then destroys its children.
}

void MainWindow::bindSnmpPorts()
{
    m_snmpClient.setAgentPort(m_ports.snmpAgent);
    endOnSnmpBindFailure(m_snmpClient.bindSockets(m_ports.snmpRequest, m_ports.snmpTrap));
}

void MainWindow::endOnSnmpBindFailure(SnmpClient::BindResult result)
{
    const QString why =
        QStringLiteral("MainWindow SNMP ports %1 %2 cannot be bound").arg(m_ports.snmpRequest).arg(m_ports.snmpTrap);
    switch (result) {
    case SnmpClient::Bound:
        return;
    case SnmpClient::RequestPortFailed:
        showStartFailure(QStringLiteral("XEL Dozidez"),
                         tr("Can't use port 7754!") + QStringLiteral("\r\n")
                             + tr("Maybe the application is already running."),
                         why);
        break;
    case SnmpClient::TrapPortFailed:
        showStartFailure(QString(), tr("Can't use port 162"), why);
        break;
    }
    // Past start-up (the watchdog's re-creation) the events queued so far are
    // stored before the station ends.
    if (m_storeController && m_storeController->database().isRunning())
        m_storeController->stopDatabaseWriter();
    FileLog::endProcess(why);
}

void MainWindow::holdWorkingFolder()
{
    const QString workingFolder = QDir::currentPath();
    // A database that is a link to a file in another folder: the station of
    // that folder writes that very file.
    for (const QString &folder : FolderLock::stationFolders(workingFolder, StartupLoad::databaseName())) {
        auto lock = std::make_unique<FolderLock>();
        QString error;
        switch (lock->take(folder, &error)) {
        case FolderLock::Held: {
            // Held, nothing else of the station's works here: what a killed
            // run left goes before the store opens the file.
            QStringList failed;
            if (const int removed = FileView::removeLeftovers(folder, &failed))
                qWarning() << "MainWindow" << "removed" << removed << "folders of checks left in" << folder
                           << "by a run that was ended";
            if (!failed.isEmpty())
                qWarning() << "MainWindow" << "cannot remove what a run that was ended left:" << failed;
            m_folderLocks.push_back(std::move(lock));
            continue;
        }
        case FolderLock::NoLock:
            // The station ran on such folders before there was a hold: it still
            // does (and leaves what may be another station's as it is).
            qWarning() << "MainWindow" << "the folder" << folder << "cannot be locked:" << error
                       << "; a second station on it is not refused";
            continue;
        case FolderLock::InUse:
            break;
        }
        const QString why =
            folder == workingFolder
                ? QStringLiteral("MainWindow the working folder %1 is in use by another station").arg(folder)
                : QStringLiteral("MainWindow the folder %1 of the database file is in use by another station").arg(folder);
        showStartFailure(QStringLiteral("XEL Dozidez"),
                         tr("The folder \"%1\" is in use by another running station.").arg(QDir::toNativeSeparators(folder))
                             + QStringLiteral("\r\n") + tr("Only one station may work in a folder at a time."),
                         why);
        FileLog::endProcess(why);
    }
}

void MainWindow::buildTreeController()
{
    m_treeController = std::make_unique<TreeController>(m_nodeRegistry, m_ui->treeWidget, m_icons, &m_snmpClient, this);
    TreeController::Actions actions;
    actions.addDevice = m_addDeviceAction;
    actions.addObject = m_addObjectAction;
    actions.edit = m_editAction;
    actions.remove = m_deleteAction;
    actions.expandBranch = m_expandBranchAction;
    actions.web = m_webAction;
    actions.stopCommunicating = m_ui->actionstop_communicating;
    m_treeController->setActions(actions);
    // Every holder of a node hears of its removal through the window's signal.
    connect(m_treeController.get(), &TreeController::nodeRemoving, this, &MainWindow::nodeRemoving);
    connect(m_treeController.get(), &TreeController::devicePaneWanted, this, &MainWindow::SlotMINMAX);
}

void MainWindow::connectActions()
{
    m_ui->treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->treeWidget, &QWidget::customContextMenuRequested, this, &MainWindow::respConextMenuRequest);

    m_addDeviceAction = m_ui->actionAddDevice;
    m_addObjectAction = m_ui->actionAddObject;
    m_editAction = m_ui->actionEdit;
    m_deleteAction = m_ui->actionDelete;

    connect(m_ui->actionAddDevice, &QAction::triggered, this, &MainWindow::addDevice);
    connect(m_ui->actionAddObject, &QAction::triggered, this, &MainWindow::addNode_menu);
    connect(m_ui->actionEdit, &QAction::triggered, this, &MainWindow::configureDevice);
    connect(m_ui->actionDelete, &QAction::triggered, this, &MainWindow::removeDevice);

    m_expandBranchAction = new QAction(tr("Expand this branch"), this);
    connect(m_expandBranchAction, &QAction::triggered, this, &MainWindow::expandThBranch);
    m_webAction = new QAction(m_icons.webIcon, tr("WEB interface"), this);
    connect(m_webAction, &QAction::triggered, this, &MainWindow::sltMainOpenWEB);

    connect(m_ui->actionConfirmAlarm, &QAction::triggered, this, &MainWindow::confirmAlarm);
    // The two checkable tool buttons act on their check, however it changes: a
    // click, or a screen reader's action, which only toggles the check.
    connect(m_ui->actionCollapse, &QAction::toggled, this, &MainWindow::collapseTree);
    connect(m_ui->actionMute, &QAction::toggled, this, &MainWindow::muteSound);
    connect(m_ui->actionNotification, &QAction::triggered, this, &MainWindow::modemWork);
    connect(m_ui->actionInfo, &QAction::triggered, this, &MainWindow::dialogAbout);
    connect(m_ui->actionHistory, &QAction::triggered, this, &MainWindow::viewHistory);
    connect(m_ui->actionSettings, &QAction::triggered, this, &MainWindow::viewSetting);
    connect(m_ui->actionQuit, &QAction::triggered, this, &MainWindow::full_quit);
    connect(m_ui->actionstop_communicating, &QAction::triggered, this, &MainWindow::sltStopCommun);
    m_ui->actionNotification->setIcon(m_icons.notificationIdleIcon);
}

void MainWindow::createTrayIcon()
{
    const QIcon icon = iconFrom(kWindowIcon);

    m_hideAction = new QAction(tr("&Hide"), this);
    connect(m_hideAction, &QAction::triggered, this, &QWidget::hide);
    m_expandAction = new QAction(tr("&Expand"), this);
    connect(m_expandAction, &QAction::triggered, this, &QWidget::showNormal);
    m_quitAction = new QAction(tr("&Quit"), this);
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::full_quit);

    m_trayIconMenu = new QMenu(this);
    m_trayIconMenu->addAction(m_hideAction);
    m_trayIconMenu->addAction(m_expandAction);
    m_trayIconMenu->addSeparator();
    m_trayIconMenu->addAction(m_quitAction);

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(icon);
    setWindowIcon(icon);
    m_trayIcon->setContextMenu(m_trayIconMenu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
}

void MainWindow::sltEnableMail(bool on)
{
    m_alarmCentre->enableMail(on);
}

void MainWindow::updateNotificationIcon()
{
    const bool active = m_alarmCentre->modemReady() || m_alarmCentre->mailIconOn();
    m_ui->actionNotification->setIcon(active ? m_icons.notificationActiveIcon : m_icons.notificationIdleIcon);
}

void MainWindow::dressNotificationDialog(Notification *dialog)
{
    dialog->setWindowIcon(m_ui->actionNotification->icon());
    dialog->showNote(takeSecretsNote());
}

void MainWindow::reinitSnmpSockets()
{
    if (m_quitting) // the quit has read the trap socket for the last time
        return;
    endOnSnmpBindFailure(m_snmpClient.reinitialSocets());
}

// ---- the window's face -------------------------------------------------------

void MainWindow::applyFontSize(int points)
{
    QFont font = QApplication::font();
    if (points > 0)
        font.setPointSize(points);
    QApplication::setFont(font);
}

void MainWindow::applyIconSize(int index)
{
    QSize size;
    if (!ColorTable::iconSizeFor(index, &size))
        return;
    m_ui->treeWidget->setIconSize(size);
    m_ui->mainToolBar->setIconSize(size);
}

void MainWindow::viewSetting()
{
    m_settingDialog->showSettings();
}

void MainWindow::respItemEnter(QTreeWidgetItem *item)
{
    m_ui->actionDelete->setEnabled(item != m_treeController->rootItem());
    m_treeController->setCurrentItem(item);
    if (item && item->treeWidget())
        item->setSelected(true);
}

void MainWindow::updateRemoveAction()
{
    m_ui->actionDelete->setEnabled(m_treeController->currentItem() != m_treeController->rootItem());
}

void MainWindow::setBranchExpanded(QTreeWidgetItem *item, bool expanded)
{
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        setBranchExpanded(item->child(i), expanded);
    if (item->treeWidget())
        item->setExpanded(expanded);
}

void MainWindow::expandThBranch()
{
    setBranchExpanded(m_treeController->currentItem(), true);
}

void MainWindow::collapseTree()
{
    QTreeWidgetItem *rootItem = m_treeController->rootItem();
    if (!rootItem)
        return;
    if (m_ui->actionCollapse->isChecked()) {
        setBranchExpanded(rootItem, true);
        return;
    }
    for (int i = 0; i < rootItem->childCount(); ++i)
        setBranchExpanded(rootItem->child(i), false);
}

// A column that sizes itself to its contents is measured by the header once per
// layout; measuring it again for every expanded branch costs seconds on a large tree.
static void fitTreeColumn(QTreeWidget *tree, int column)
{
    if (tree->header()->sectionResizeMode(column) != QHeaderView::ResizeToContents)
        tree->resizeColumnToContents(column);
}

void MainWindow::on_treeWidget_collapsed(const QModelIndex &index)
{
    fitTreeColumn(m_ui->treeWidget, index.column());
}

void MainWindow::on_treeWidget_expanded(const QModelIndex &index)
{
    fitTreeColumn(m_ui->treeWidget, index.column());
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTreeWidgetItem *item = m_ui->treeWidget->currentItem();
        if (GatewayDesc *node = m_treeController->findNodeByItem(item)) {
            if (node->type != GatewayDesc::Object)
                respItemClick(item);
            else
                item->setExpanded(!item->isExpanded());
        }
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::dialogAbout()
{
    delete m_aboutBox;
    m_aboutBox = new About;
    m_aboutBox->setWindowFlags((m_aboutBox->windowFlags() | Qt::WindowStaysOnTopHint)
                             & ~Qt::WindowContextHelpButtonHint);
    m_aboutBox->show();
}

void MainWindow::changeLanguage()
{
    delete m_languageDialog;
    m_languageDialog = new LanguageChange(this);
    m_languageDialog->setWindowFlags(m_languageDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_languageDialog->show();
}

// ---- tray icon and window visibility -----------------------------------------

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    if (isVisible())
        hide();
    else
        showNormal();
}

void MainWindow::showOnAlarm()
{
    // An open question keeps the window as it is. Devices lost at start raise
    // their alarms while the window is being built: the window is shown once,
    // by its first show(), never by them.
    if (questionOpen || !m_shownOnce || !isHidden() || m_quitting)
        return;
    if (isMaximized())
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
    setFocus();
}

void MainWindow::showEvent(QShowEvent *event)
{
    m_shownOnce = true;
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once the operator has confirmed the quit nothing may hold the process.
    if (m_quitting || isHidden()) {
        event->accept();
        return;
    }
    hide();
    event->ignore();
}

void MainWindow::SlotMINMAX()
{
    if (m_ui->MINMAX->text() == QLatin1String("<")) {
        m_ui->MINMAX->setText(QStringLiteral(">"));
        m_ui->widget->hide();
        m_expandedWidth = width();
        setFixedWidth(m_ui->treeWidget->width() + 48);
        nameSidePanelButton();
        return;
    }
    m_ui->MINMAX->setText(QStringLiteral("<"));
    nameSidePanelButton();
    m_ui->widget->show();
    setFixedWidth(m_expandedWidth);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setMinimumWidth(1300);
}

// ---- history pane and export -------------------------------------------------

void MainWindow::viewHistory()
{
    m_deviceTab->showHistoryTabs();
}

void MainWindow::slotSwitchTree(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem)
        return;
    m_ui->treeWidget->setCurrentItem(desc->treeItem);
    m_treeController->setCurrentItem(desc->treeItem);
}

void MainWindow::slotHistPrint()
{
    // What a damaged file's history lists may be wrong: it is not exported.
    if (m_storeController->refusedAsDamaged(StoreController::ExportRefused))
        return;
    // A name typed without a suffix gets the filter's ".txt"; the dialog asks
    // before it replaces a file of that full name.
    QFileDialog dialog(this, tr("Export to file"), QStringLiteral("History"), QStringLiteral("*.txt"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    if (fileName.isEmpty())
        return;
    exportHistory(fileName);
}

bool MainWindow::exportHistory(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMessageBox::information(this, tr("Unable to open file"), file.errorString(), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        return false;
    }
    bool written = true;
    const LogListModel &historyModel = m_storeController->historyModel();
    for (int row = 0; written && row < historyModel.rowCount(); ++row) {
        const QModelIndex index = historyModel.index(row, 0);
        const QString line = historyModel.data(index, LogListModel::TimeRole).toString() + QLatin1Char('\t')
            + historyModel.data(index, LogListModel::SourceRole).toString() + QLatin1Char('\t')
            + historyModel.data(index, LogListModel::TextRole).toString() + QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        written = file.write(bytes) == bytes.size();
    }
    written = file.flush() && written;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // A full disk or a broken medium: the operator must know the file is incomplete.
        qWarning() << "slotHistPrint" << "writing" << fileName << "failed:" << file.errorString();
        QMessageBox::information(this, tr("Unable to write file"), file.errorString(), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        return false;
    }
    return true;
}
