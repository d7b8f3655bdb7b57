// MainWindow: construction, teardown, the window's face, the tray icon and the
// history pane.
#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>

#include "app/about.h"
#include "app/deviceforms.h"
#include "gateway/colortable.h"
#include "store/eventtable.h"
#include "store/filelog.h"
#include "app/languagechange.h"
#include "app/startupload.h"
#include "forms/settingdialog.h"
#include "store/devicetab.h"
#include "tree/gatewaydesc.h"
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
void showStartFailure(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const StationPorts &ports)
    : QMainWindow(parent), m_ports(ports), ui(new Ui::MainWindow)
{
    // The SNMP ports first: a second running station stops here, before it shows
    // a window or touches the database.
    bindSnmpPorts();

    ui->setupUi(this);
    // The title bar's buttons before anything can show the window: changing the
    // flags of a shown window hides it and makes it anew, and a window that the
    // window manager was still taking on when that happened could stay unmapped.
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    ui->treeWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->treeWidget->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->treeWidget->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    const QDateTime now = currentTime();
    setWindowTitle(tr("XEL Dozidez"));


    icons.buildIconSet();
    aboutBox = nullptr;
    languageDialog = nullptr;
    connectActions();
    buildTreeController();
    deviceTab = nullptr;
    createTrayIcon();

    EventTable::build(eventText, eventLevel);

    settingDialog = new SettingDialog(this);
    connect(settingDialog, &SettingDialog::sgnGlbSttChng, this, &MainWindow::sltGlbSttChng);
    connect(settingDialog, &SettingDialog::sgnDesrDatabase, this, &MainWindow::sltDesrDatabase);
    settingDialog->setWindowFlags(settingDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    treeController->setSettingDialog(settingDialog);

    storeController = std::make_unique<StoreController>(nodeRegistry, eventText, eventLevel, settingDialog);

    AlarmCentre::Hooks alarmHooks;
    alarmHooks.setDeviceAlarmCount = [this](GatewayDesc *desc, int count) { treeController->setDeviceAlarmCount(desc, count); };
    alarmHooks.iconToTree = [this](GatewayDesc *desc) { treeController->iconToTree(desc); };
    alarmHooks.objectTree = [this] { return treeController->objectTree(); };
    alarmHooks.deviceIcon = [this](AlarmCentre::DeviceIcon icon) {
        switch (icon) {
        case AlarmCentre::AlarmIcon:
            return icons.deviceAlarmIcon;
        case AlarmCentre::LostIcon:
            return icons.deviceLostIcon;
        case AlarmCentre::StoppedIcon:
            return icons.deviceStoppedIcon;
        case AlarmCentre::NormalIcon:
            break;
        }
        return icons.deviceNormalIcon;
    };
    alarmHooks.setCurrentItem = [this](QTreeWidgetItem *item) { treeController->currentItem = item; };
    alarmHooks.updateRemoveAction = [this] { updateRemoveAction(); };
    alarmHooks.setTabStateIcon = [this](GatewayDesc *desc) {
        if (deviceTab)
            deviceTab->setTabStateIcon(desc);
    };
    alarmHooks.updateDatabaseRename = [this](GatewayDesc *desc) { storeController->updateDatabaseRename(desc); };
    alarmHooks.soundMuted = [this] { return ui && ui->actionMute && ui->actionMute->isChecked(); };
    alarmHooks.showWindow = [this] {
        // Devices lost at start raise their alarms while the window is being
        // built: the window is shown once, by its first show(), never by them.
        if (!m_shownOnce || !isHidden())
            return;
        if (isMaximized())
            showMaximized();
        else
            showNormal();
        raise();
        activateWindow();
        setFocus();
    };
    alarmHooks.updateNotificationIcon = [this] { updateNotificationIcon(); };
    alarmHooks.notificationIcon = [this] { return ui->actionNotification->icon(); };
    alarmHooks.takeSecretsNote = [this] { return takeSecretsNote(); };
    alarmHooks.reinitSnmpSockets = [this] { endOnSnmpBindFailure(snmpClient.reinitialSocets()); };
    // Also makes the looped alarm sound; without an audio device it stays silent.
    alarmCentre = std::make_unique<AlarmCentre>(storeController->eventLog(), nodeRegistry, std::move(alarmHooks), this);
    connect(alarmCentre.get(), &AlarmCentre::closeFlg_connect, this, &MainWindow::closeFlg_connect);
    connect(&snmpClient, &SnmpClient::trap, alarmCentre.get(), &AlarmCentre::trap);
    // Everything a delivery turn of traps and answers causes reaches the live log
    // and the database thread in one piece.
    connect(&snmpClient, &SnmpClient::deliveryBegins, this, [this] { storeController->eventLog().beginBurst(); });
    // The routes found in a turn never outlive it.
    connect(&snmpClient, &SnmpClient::deliveryEnds, this, [this] {
        storeController->eventLog().endBurst();
        alarmCentre->clearTrapRoutes();
    });
    connect(this, &MainWindow::nodeRemoving, alarmCentre.get(), &AlarmCentre::forgetNode);

    deviceForms = std::make_unique<DeviceForms>(this);
    deviceForms->setSettings(settingDialog);
    connect(deviceForms.get(), &DeviceForms::msgToMain, alarmCentre.get(), &AlarmCentre::xelEvent);
    connect(deviceForms.get(), &DeviceForms::enableAlarm, alarmCentre.get(), &AlarmCentre::playAlarm);
    connect(deviceForms.get(), &DeviceForms::stpAlarm, alarmCentre.get(), &AlarmCentre::stopAlarm);
    connect(deviceForms.get(), &DeviceForms::ntAlarm, alarmCentre.get(), &AlarmCentre::notAlarm);
    connect(deviceForms.get(), &DeviceForms::signSaveXEL, this, &MainWindow::slotSaveXEL);
    connect(deviceForms.get(), &DeviceForms::sgnReReadXelForm, this, &MainWindow::sltReReadXelForm);
    connect(deviceForms.get(), &DeviceForms::signDNMatchXEL, this, &MainWindow::sltDNMatchXEL);
    xelLinkController = std::make_unique<XelLinkController>(nodeRegistry, snmpClient, storeController->eventLog());
    xelLinkController->setWindow(this);
    xelLinkController->setSettings(settingDialog);
    {
        XelLinkController::Hooks hooks;
        hooks.connectForm = [this](XelForm *form) { deviceForms->connectDeviceForm(form); };
        hooks.placeNode = [this](GatewayDesc *node) { treeController->placeUnderRoot(node); };
        hooks.storeNode = [this](GatewayDesc *node) { storeController->insertGatewayInDatabase(node); };
        xelLinkController->setHooks(hooks);
    }
    // The link's queue and dialog let a removed node go with everyone else.
    connect(this, &MainWindow::nodeRemoving, xelLinkController.get(), &XelLinkController::forgetNode);

    m_startTime = now;
    loadSettings();

    lostCheckCountdown = 20;
    tickFlags = 0;
    alarmCentre->lostStreak = 0;
    questionOpen = false;

    QSize treeIcons;
    if (ColorTable::iconSizeFor(settingDialog->treeIconSize, &treeIcons))
        ui->treeWidget->setIconSize(treeIcons);
    applyFontSize(settingDialog->fontSize);

    // Opens the database (its thread starts with it), builds the tree and the
    // device forms and begins the long transaction.
    StartupLoad::Hooks loadHooks;
    loadHooks.addFuncNode = [this](GatewayDesc *desc) { treeController->addFuncNode(desc); };
    loadHooks.addDev = [this](GatewayDesc *desc) { treeController->addDev(desc); };
    loadHooks.createXelForm = [this](GatewayDesc *desc) { deviceForms->createXelForm(desc); };
    loadHooks.addXelNode = [this](GatewayDesc *desc) { treeController->addXelNode(desc); };
    loadHooks.setTreeItemStopState = [this](GatewayDesc *desc) { treeController->setTreeItemStopState(desc); };
    loadHooks.setTreeItemBpssState = [this](GatewayDesc *desc) { treeController->setTreeItemBpssState(desc); };
    StartupLoad(*storeController, nodeRegistry, treeController->objectTree(), treeController->currentItem,
                treeController->rootItem, std::move(loadHooks))
        .xelConfigLoad();

    deviceTab = ui->widget;
    connect(deviceTab, &DeviceTab::hist_request, this, &MainWindow::histRequest);
    connect(deviceTab, &DeviceTab::sgnlSwitchTree, this, &MainWindow::slotSwitchTree);
    connect(deviceTab, &DeviceTab::signHistPrint, this, &MainWindow::slotHistPrint);
    connect(settingDialog, &SettingDialog::signalTest, this, &MainWindow::clearHistory);
    for (GatewayDesc *node : std::as_const(nodeRegistry.nodes))
        if (node->type != GatewayDesc::Object)
            deviceTab->addDeviceToCombo(node);
    deviceTab->setLogModels(&storeController->historyModel(), &storeController->logModel());
    QFont tabFont = deviceTab->font();
    if (settingDialog->fontSize > 0)
        tabFont.setPointSize(settingDialog->fontSize);
    deviceTab->setFont(tabFont);

    QList<int> sizes = ui->splitter->sizes();
    if (sizes.size() == 2) {
        sizes[0] += 2;
        sizes[1] -= 2;
        ui->splitter->setSizes(sizes);
    }

    startTimer(1000);
    blinkOn = true;

    QHeaderView *header = ui->treeWidget->header();
    for (int column = 2; column <= 10; ++column) {
        header->resizeSection(column, 24);
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    }
    header->setIconSize(QSize(24, 24));

    xelLinkController->listen(m_ports.xelLink);
    connect(ui->MINMAX, &QPushButton::clicked, this, &MainWindow::SlotMINMAX);
}

MainWindow::~MainWindow()
{
    delete ui;
    ui = nullptr;
    // The database thread is stopped and joined by the store's `database` before
    // its queue goes; the base window then destroys its children.
}

void MainWindow::bindSnmpPorts()
{
    snmpClient.setAgentPort(m_ports.snmpAgent);
    endOnSnmpBindFailure(snmpClient.bindSockets(m_ports.snmpRequest, m_ports.snmpTrap));
}

void MainWindow::endOnSnmpBindFailure(SnmpClient::BindResult result)
{
    switch (result) {
    case SnmpClient::Bound:
        return;
    case SnmpClient::RequestPortFailed:
        showStartFailure(QStringLiteral("XEL Dozidez"),
                         tr("Can't use port 7754!") + QStringLiteral("\r\n")
                             + tr("Maybe the application is already running."));
        break;
    case SnmpClient::TrapPortFailed:
        showStartFailure(QString(), tr("Can't use port 162"));
        break;
    }
    // Past start-up (the watchdog's re-creation) the events queued so far are
    // stored before the station ends.
    if (storeController && storeController->database().isRunning())
        storeController->stopDatabaseWriter();
    FileLog::endProcess(QStringLiteral("MainWindow SNMP ports %1 %2 cannot be bound")
                            .arg(m_ports.snmpRequest)
                            .arg(m_ports.snmpTrap));
}

void MainWindow::buildTreeController()
{
    TreeController::Hooks hooks;
    hooks.insertGatewayInDatabase = [this](GatewayDesc *desc) { storeController->insertGatewayInDatabase(desc); };
    hooks.updateDatabaseRename = [this](GatewayDesc *desc) { storeController->updateDatabaseRename(desc); };
    hooks.updateDatabaseConfig = [this](GatewayDesc *desc) { storeController->updateDatabaseConfig(desc); };
    hooks.removeGatewayInDatabase = [this](GatewayDesc *desc) { storeController->removeGatewayInDatabase(desc); };
    hooks.readXELDatabase = [this](GatewayDesc *desc, uint id) { storeController->readXELDatabase(desc, id); };
    hooks.createGatewayForm = [this](GatewayDesc *desc) { deviceForms->createGatewayForm(desc); };
    hooks.createXelForm = [this](GatewayDesc *desc) { deviceForms->createXelForm(desc); };
    hooks.connectDeviceForm = [this](BaseDevice *form) { deviceForms->connectDeviceForm(form); };
    hooks.deviceTab = [this] { return deviceTab; };
    hooks.toggleDevicePane = [this] { SlotMINMAX(); };
    treeController = std::make_unique<TreeController>(nodeRegistry, ui->treeWidget, icons, &snmpClient, this,
                                                      std::move(hooks));
    TreeController::Actions actions;
    actions.addDevice = addDeviceAction;
    actions.addObject = addObjectAction;
    actions.edit = editAction;
    actions.remove = deleteAction;
    actions.expandBranch = expandBranchAction;
    actions.web = webAction;
    actions.stopCommunicating = ui->actionstop_communicating;
    treeController->setActions(actions);
    // Every holder of a node hears of its removal through the window's signal.
    connect(treeController.get(), &TreeController::nodeRemoving, this, &MainWindow::nodeRemoving);
}

void MainWindow::connectActions()
{
    ui->treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->treeWidget, &QWidget::customContextMenuRequested, this, &MainWindow::respConextMenuRequest);

    addDeviceAction = ui->actionAddDevice;
    addObjectAction = ui->actionAddObject;
    editAction = ui->actionEdit;
    deleteAction = ui->actionDelete;

    connect(ui->actionAddDevice, &QAction::triggered, this, &MainWindow::addDevice);
    connect(ui->actionAddObject, &QAction::triggered, this, &MainWindow::addNode_menu);
    connect(ui->actionEdit, &QAction::triggered, this, &MainWindow::configureDevice);
    connect(ui->actionDelete, &QAction::triggered, this, &MainWindow::removeDevice);

    expandBranchAction = new QAction(tr("Expand this branch"), this);
    connect(expandBranchAction, &QAction::triggered, this, &MainWindow::expandThBranch);
    webAction = new QAction(icons.webIcon, tr("WEB interface"), this);
    connect(webAction, &QAction::triggered, this, &MainWindow::sltMainOpenWEB);

    connect(ui->actionConfirmAlarm, &QAction::triggered, this, &MainWindow::confirmAlarm);
    connect(ui->actionCollapse, &QAction::triggered, this, &MainWindow::collapseTree);
    connect(ui->actionMute, &QAction::triggered, this, &MainWindow::muteSound);
    connect(ui->actionNotification, &QAction::triggered, this, &MainWindow::modemWork);
    connect(ui->actionInfo, &QAction::triggered, this, &MainWindow::dialogAbout);
    connect(ui->actionHistory, &QAction::triggered, this, &MainWindow::viewHistory);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::viewSetting);
    connect(ui->actionQuit, &QAction::triggered, this, &MainWindow::full_quit);
    connect(ui->actionstop_communicating, &QAction::triggered, this, &MainWindow::sltStopCommun);
    ui->actionNotification->setIcon(icons.notificationIdleIcon);
}

void MainWindow::createTrayIcon()
{
    const QIcon icon = iconFrom(kWindowIcon);

    hideAction = new QAction(tr("&Hide"), this);
    connect(hideAction, &QAction::triggered, this, &QWidget::hide);
    expandAction = new QAction(tr("&Expand"), this);
    connect(expandAction, &QAction::triggered, this, &QWidget::showNormal);
    quitAction = new QAction(tr("&Quit"), this);
    connect(quitAction, &QAction::triggered, this, &QWidget::close);
    connect(quitAction, &QAction::triggered, this, &MainWindow::full_quit);

    trayIconMenu = new QMenu(this);
    trayIconMenu->addAction(hideAction);
    trayIconMenu->addAction(expandAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(quitAction);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setIcon(icon);
    setWindowIcon(icon);
    trayIcon->setVisible(true);
    trayIcon->setContextMenu(trayIconMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
}

void MainWindow::sltEnableMail(bool on)
{
    alarmCentre->enableMail(on);
}

void MainWindow::updateNotificationIcon()
{
    ui->actionNotification->setIcon(alarmCentre->modemReady || alarmCentre->mailIconOn ? icons.notificationActiveIcon
                                                                                      : icons.notificationIdleIcon);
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
    ui->treeWidget->setIconSize(size);
    ui->mainToolBar->setIconSize(size);
}

void MainWindow::viewSetting()
{
    settingDialog->showSettings();
}

void MainWindow::respItemEnter(QTreeWidgetItem *item)
{
    ui->actionDelete->setEnabled(item != treeController->rootItem);
    treeController->currentItem = item;
    if (item && item->treeWidget())
        item->setSelected(true);
}

void MainWindow::updateRemoveAction()
{
    ui->actionDelete->setEnabled(treeController->currentItem != treeController->rootItem);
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
    setBranchExpanded(treeController->currentItem, true);
}

void MainWindow::collapseTree()
{
    QTreeWidgetItem *rootItem = treeController->rootItem;
    if (!rootItem)
        return;
    if (ui->actionCollapse->isChecked()) {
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
    fitTreeColumn(ui->treeWidget, index.column());
}

void MainWindow::on_treeWidget_expanded(const QModelIndex &index)
{
    fitTreeColumn(ui->treeWidget, index.column());
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTreeWidgetItem *item = ui->treeWidget->currentItem();
        if (GatewayDesc *node = treeController->findNodeByItem(item)) {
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
    delete aboutBox;
    aboutBox = new About;
    aboutBox->setWindowFlags((aboutBox->windowFlags() | Qt::WindowStaysOnTopHint)
                             & ~Qt::WindowContextHelpButtonHint);
    aboutBox->show();
}

void MainWindow::changeLanguage()
{
    delete languageDialog;
    languageDialog = new LanguageChange(this);
    languageDialog->setWindowFlags(languageDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    languageDialog->show();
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
    if (ui->MINMAX->text() == QLatin1String("<")) {
        ui->MINMAX->setText(QStringLiteral(">"));
        ui->widget->hide();
        expandedWidth = width();
        setFixedWidth(ui->treeWidget->width() + 48);
        return;
    }
    ui->MINMAX->setText(QStringLiteral("<"));
    ui->widget->show();
    setFixedWidth(expandedWidth);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setMinimumWidth(1300);
}

// ---- history pane and export -------------------------------------------------

void MainWindow::viewHistory()
{
    deviceTab->showHistoryTabs();
}

void MainWindow::slotSwitchTree(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem)
        return;
    ui->treeWidget->setCurrentItem(desc->treeItem);
    treeController->currentItem = desc->treeItem;
}

void MainWindow::slotHistPrint()
{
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
    const LogListModel &historyModel = storeController->historyModel();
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
