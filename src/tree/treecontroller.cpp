// The object tree: placement, alarm marks, state icons, removal, moves and the
// tree's commands and dialogs.
#include "tree/treecontroller.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QVariant>

#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "forms/messageboxes.h"
#include "forms/plaintooltip.h"
#include "forms/settingdialog.h"
#include "forms/stationicons.h"
#include "snmp/basedevice.h"
#include "history/devicetab.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/deviceformmaker.h"
#include "tree/editgat.h"
#include "tree/mtreewidget.h"
#include "tree/noderows.h"
#include "tree/treerow.h"
#include "tree/wizardpages.h"
#include "xel/xelalarms.h"
#include "xel/xelform.h"

namespace {

// Selectable, drag-enabled, drop-enabled and enabled (0x2d); never editable.
const Qt::ItemFlags nodeItemFlags
    = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
// The colours of a device's row: in alarm and with communication stopped
// (white while it communicates).
const QColor alarmRowColour(0xFF, 0xFF, 0x80);
const QColor stoppedRowColour(0xDF, 0xDF, 0xDF);

// Zero for a null node or a node without a form, so both read as not in alarm; otherwise it is the
// form's alarm flag word.
int alarmWordOf(const GatewayDesc *node)
{
    return node && node->form ? node->form->alarmFlags() : 0;
}

using AccessibleNames::DeviceState;

// Column 0's icon, and the state it shows, which a screen reader reads with the name.
void showState(QTreeWidgetItem *item, const QIcon &icon, DeviceState state)
{
    item->setIcon(0, icon);
    TreeRow::setState(item, state);
}

// A new child item of `parentItem` right after `previousItem` (first when null).
QTreeWidgetItem *newItemAfter(QTreeWidgetItem *parentItem, QTreeWidgetItem *previousItem)
{
    auto *item = new TreeRow;
    // The new item lands directly below previousItem. If previousItem is not a child of
    // parentItem, indexOfChild gives -1, so the index is 0 and the item comes first.
    const int index = previousItem ? parentItem->indexOfChild(previousItem) + 1 : 0;
    parentItem->insertChild(index, item);
    item->setFlags(nodeItemFlags);
    return item;
}

// Column 0 fitted to the names. A header that already sizes the column to its
// contents does it by itself, once per layout; asking again would measure every
// row at every placement.
void fitNameColumn(QTreeWidget *tree)
{
    if (tree && tree->header()->sectionResizeMode(0) != QHeaderView::ResizeToContents)
        tree->resizeColumnToContents(0);
}

} // namespace

// The drop handler captures this, so the destructor has to clear it before the controller goes.
TreeController::TreeController(NodeRegistry &nodes, MTreeWidget *tree, const StationIcons &icons,
    SnmpClient *snmpClient, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_nodes(nodes)
    , m_tree(tree)
    , m_icons(icons)
    , m_snmpClient(snmpClient)
    , m_window(window)
{
    // A drop moves the node (after the operator's consent); the view itself never moves items.
    if (tree)
        tree->setDropHandler(
            [this](QTreeWidgetItem *dragged, QTreeWidgetItem *target) { return moveNode(dragged, target); });
}

TreeController::~TreeController()
{
    // An empty std::function is what MTreeWidget::dropEvent checks before it calls the handler.
    if (m_tree)
        m_tree->setDropHandler({});
}

void TreeController::setActions(const Actions &actions)
{
    m_actions = actions;
}

DeviceTab *TreeController::deviceTab() const
{
    return m_deviceTab;
}

void TreeController::updateRemoveAction()
{
    // The root row can never be removed, so Remove follows whether the current row is the root.
    if (m_actions.remove)
        m_actions.remove->setEnabled(m_currentItem != m_rootItem);
}

// ---- Lookups and names

GatewayDesc *TreeController::findNodeByItem(QTreeWidgetItem *item) const
{
    return m_nodes.findByItem(item);
}

void TreeController::listWizardCandidates(QList<CandidateItem *> &list) const
{
    // Only objects and XEL nodes are offered. Each entry is allocated with new and appended to the
    // caller's list, which is not cleared first.
    for (GatewayDesc *node : m_nodes.nodes)
        if (node->type == GatewayDesc::Object || node->type == GatewayDesc::Xel)
            list.append(new CandidateItem{nullptr, node});
}

QString TreeController::devicePath(GatewayDesc *node) const
{
    return nodePath(node);
}

static void collectNames(QTreeWidgetItem *item, QSet<QString> &names)
{
    // Depth first: the item's own text comes first, then every child's subtree, and repeated texts
    // collapse in the set.
    names.insert(item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        collectNames(item->child(i), names);
}

// Every text shown in column 0 of the tree, at any depth.
static QSet<QString> namesInTree(const QTreeWidget *tree)
{
    QSet<QString> names;
    if (tree)
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            collectNames(tree->topLevelItem(i), names);
    return names;
}

QString TreeController::uniquePointName(const QString &prefix) const
{
    // The candidates are checked against row texts, not records, so any row at any depth blocks a
    // name. A null text comes back when all hundred names are used.
    return NodeChain::uniqueName(prefix, namesInTree(objectTree()));
}

bool TreeController::isNameInTree(const QString &name) const
{
    // The whole name set is rebuilt on every call, so the cost grows with the number of rows.
    return namesInTree(objectTree()).contains(name);
}

MTreeWidget *TreeController::objectTree() const
{
    return m_tree;
}

WizardContext TreeController::wizardContext() const
{
    WizardContext context;
    context.nodes = &m_nodes;
    // Both callbacks capture this, so the context must not outlive the controller.
    context.uniquePointName = [this](const QString &prefix) { return uniquePointName(prefix); };
    context.listCandidates = [this](QList<CandidateItem *> &list) { listWizardCandidates(list); };
    context.settingDialog = m_settingDialog;
    context.snmpClient = m_snmpClient;
    return context;
}

// ---- Placing nodes

void TreeController::insertNodeItem(GatewayDesc *desc)
{
    if (!desc) {
        qDebug() << "insertNodeItem"
                 << ": desc = 0";
        return;
    }
    GatewayDesc *previous = nullptr;
    // A selected device puts the new node right after it under the same parent; a selected object
    // makes it that object's last child. With no usable parent row, nothing is linked or shown.
    GatewayDesc *parent = NodeChain::devicePlace(findNodeByItem(m_currentItem), &previous);
    if (!parent || !parent->treeItem) {
        qCritical() << "insertNodeItem"
                    << ": no selected node";
        return;
    }
    // Linking comes before the item is made, so a refused link leaves both the chain and the view
    // unchanged.
    if (!NodeChain::linkAfter(desc, parent, previous)) {
        qCritical() << "insertNodeItem" << nodePath(desc) << ": the node is placed already or would lie below itself";
        return;
    }
    // The row goes after previous's row, so the row order matches the sibling chain.
    QTreeWidgetItem *item = newItemAfter(parent->treeItem, previous ? previous->treeItem : nullptr);
    desc->treeItem = item;
    if (!desc->name.isEmpty())
        item->setText(0, desc->name);

    // The ancestors carry exactly the device's own count, so that taking it off
    // again (removal, move) and the later ends of its alarms leave them right. A
    // device that arrives in alarm without a counted alarm counts as one.
    const int word = alarmWordOf(desc);
    if (word != 0 && desc->alarmCount <= 0)
        desc->alarmCount = 1;
    if (desc->alarmCount > 0) {
        // The walk starts at the parent, so the device's own count is not changed again. A device
        // with count 3 under object B adds 3 to B and to each ancestor below the root.
        const auto marks = NodeChain::addAlarmsUp(parent, desc->alarmCount);
        for (const NodeChain::Mark &mark : marks) {
            // break, not continue: once a node has no row or the root is reached, nothing above it
            // is drawn.
            if (!mark.node->treeItem || mark.node->treeItem == m_rootItem)
                break;
            showState(mark.node->treeItem, m_icons.objectAlarmIcon, DeviceState::AlarmInside);
            mark.node->treeItem->setExpanded(true);
        }
    }
    // LostBit is tested first, so a lost device shows the lost icon even when other alarm bits are
    // set.
    if (word & BaseDevice::LostBit)
        showState(item, m_icons.deviceLostIcon, DeviceState::Lost);
    else if (word != 0)
        showState(item, m_icons.deviceAlarmIcon, DeviceState::Alarm);
    else
        showState(item, m_icons.deviceNormalIcon, DeviceState::Normal);
    item->setToolTip(0, plainToolTip(desc->descrpt));
    // The new row becomes current, which later steps such as showPlaced select in the view.
    m_currentItem = item;
    takeTitles(desc);
    qDebug() << "insertNodeItem" << nodePath(desc);
}

void TreeController::placeUnderRoot(GatewayDesc *desc)
{
    // The root is made current, so the node is placed relative to the root and not to the selected
    // row.
    m_currentItem = m_rootItem;
    insertNodeItem(desc);
    showPlaced();
    // After a successful insert the current item is the new row; after a refused one it is the
    // root.
    if (MTreeWidget *tree = objectTree())
        tree->scrollToItem(m_currentItem);
}

void TreeController::addFuncNode(GatewayDesc *desc)
{
    if (!desc) {
        qCritical() << "addFuncNode"
                    << ": desc = 0";
        return;
    }
    // The type is forced before placing, so objectPlace and the later drawing treat the node as an
    // object whatever the caller set.
    desc->type = GatewayDesc::Object;
    GatewayDesc *previous = nullptr;
    // objectPlace keeps objects ahead of devices: the new object follows the last object of the
    // leading run of object children.
    GatewayDesc *parent = NodeChain::objectPlace(findNodeByItem(m_currentItem), &previous);
    if (!parent || !parent->treeItem) {
        qCritical() << "addFuncNode"
                    << ": no selected node";
        return;
    }
    if (!NodeChain::linkAfter(desc, parent, previous)) {
        qCritical() << "addFuncNode" << nodePath(desc) << ": the node is placed already or would lie below itself";
        return;
    }
    QTreeWidgetItem *item = newItemAfter(parent->treeItem, previous ? previous->treeItem : nullptr);
    item->setText(0, desc->name);
    showState(item, m_icons.objectIcon, DeviceState::Normal);
    m_currentItem = item;
    if (MTreeWidget *tree = objectTree()) {
        tree->setCurrentItem(item);
        fitNameColumn(tree);
    }
    if (m_actions.edit)
        m_actions.edit->setEnabled(true);
    if (m_actions.remove)
        m_actions.remove->setEnabled(true);
    // The record gets its row only here, after the view and the actions are updated.
    desc->treeItem = item;
    takeTitles(desc);
    qDebug() << "addFuncNode" << nodePath(desc);
}

void TreeController::takeTitles(GatewayDesc *node)
{
    takeTitle(node);
    // takeTitle runs on the node and then on every node below it, depth first.
    const QList<GatewayDesc *> below = NodeChain::descendants(node);
    for (GatewayDesc *device : below)
        takeTitle(device);
}

// ---- Alarm marks

// Draws what a walk left on the ancestors; the root is never touched.
void TreeController::drawMarks(const QList<NodeChain::Mark> &marks, bool expand)
{
    for (const NodeChain::Mark &mark : marks) {
        QTreeWidgetItem *item = mark.node->treeItem;
        // Marks run from the start node upward, so stopping at the first row without an item, or
        // at the root, leaves everything above untouched.
        if (!item || item == m_rootItem)
            break;
        // Unchanged marks keep the current icon; only Alarm and Normal repaint.
        if (mark.icon == NodeChain::FolderIcon::Alarm)
            showState(item, m_icons.objectAlarmIcon, DeviceState::AlarmInside);
        else if (mark.icon == NodeChain::FolderIcon::Normal)
            showState(item, m_icons.objectIcon, DeviceState::Normal);
        if (expand) {
            // Through expandRow, an expansion during a hold joins the batch and causes one
            // deferred layout; a plain QTreeWidget expands the row at once.
            if (auto *tree = qobject_cast<MTreeWidget *>(item->treeWidget()))
                tree->expandRow(item);
            else
                item->setExpanded(true);
        }
    }
}

void TreeController::alarmToParents(GatewayDesc *desc)
{
    // Every node from desc up to, not including, the root gains one alarm, shows the alarm folder
    // and is expanded.
    drawMarks(NodeChain::alarmUp(desc), true);
}

void TreeController::notAlarmToParents(GatewayDesc *desc)
{
    // Each node from desc upward loses one alarm; only a node whose count falls from 1 to 0 gets
    // the plain folder back.
    drawMarks(NodeChain::notAlarmUp(desc), true);
}

void TreeController::addAlarmsToParents(GatewayDesc *desc, int count)
{
    // No expansion: this carries a whole count, as when a moved object arrives under its new
    // parent.
    drawMarks(NodeChain::addAlarmsUp(desc, count), false);
}

void TreeController::removeAlarmsFromParents(GatewayDesc *desc, int count)
{
    // No expansion: this takes a whole count off, as when a device or a moved object leaves.
    drawMarks(NodeChain::removeAlarmsUp(desc, count), false);
}

// Only the difference travels up. Going from 1 to 4 adds 3 to each ancestor, from 4 to 1 removes
// 3, and equal counts draw nothing. Negative counts clamp to 0 first, and objects are left alone.
void TreeController::setDeviceAlarmCount(GatewayDesc *desc, int count)
{
    if (!desc || desc->type == GatewayDesc::Object)
        return;
    count = qMax(count, 0);
    const int change = count - desc->alarmCount;
    desc->alarmCount = count;
    if (change > 0)
        drawMarks(NodeChain::addAlarmsUp(desc->parent, change), true);
    else if (change < 0)
        drawMarks(NodeChain::removeAlarmsUp(desc->parent, -change), true);
}

// ---- State icons

void TreeController::setTreeItemStopState(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem || desc->stopComm)
        return;
    setDeviceIcon(desc, StoppedIcon);
    paintRow(desc, StoppedRow);
}

void TreeController::setTreeItemBpssState(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem) {
        qCritical() << "setTreeItemBpssState"
                    << ": QTreeWidgetItem = 0";
        return;
    }
    // Any set bit in bypassMask shows the bypass icon in column 1; otherwise the column's icon is
    // cleared.
    if (desc->xelDesc && desc->xelDesc->bypassMask != 0) {
        desc->treeItem->setIcon(1, m_icons.bypassIcon);
        desc->treeItem->setToolTip(
            1, QCoreApplication::translate("MainWindow", "ON-full control, OFF-only monitoring"));
    } else {
        desc->treeItem->setIcon(1, QIcon());
    }
}

void TreeController::iconToTree(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem)
        return;
    QTreeWidgetItem *item = desc->treeItem;
    // A column without an icon is left alone: each change is announced to the
    // view, and "Confirm all" clears the marks of every device in one turn.
    for (int column = FirstMarkColumn; column < ColumnCount; ++column) {
        if (!item->icon(column).isNull()) {
            item->setIcon(column, QIcon());
            item->setData(column, Qt::AccessibleTextRole, QVariant());
        }
    }
    // Only XEL forms draw marks; for any other form the row ends with every mark column cleared.
    const auto *xel = qobject_cast<const XelForm *>(desc->form);
    if (!xel)
        return;
    const int word = xel->alarmFlags();
    // Marks fill columns one after another from FirstMarkColumn: loops first, then conditions.
    // Alarm loops 0 and 2 plus humidity take FirstMarkColumn, +1 and +2.
    int column = FirstMarkColumn;
    if (word & XelAlarms::LoopBit) {
        for (int loop = 0; loop < 4; ++loop) {
            // loopAlarmBits holds one bit per loop, bit 0 for loop 0. Each alarming loop takes a
            // column even when its type draws no icon, and loops are read only while LoopBit is
            // set.
            if (!(xel->loopAlarmBits() & (1 << loop)))
                continue;
            switch (xel->loopType(loop)) {
            case XelAlarms::SecurityLoop:
                item->setIcon(column, m_icons.securityLoopIcon);
                item->setToolTip(column, QCoreApplication::translate("MainWindow", "Security"));
                break;
            case XelAlarms::FireLoop:
                item->setIcon(column, m_icons.fireLoopIcon);
                item->setToolTip(column, QCoreApplication::translate("MainWindow", "Firefighter"));
                break;
            case XelAlarms::FloodLoop:
                item->setIcon(column, m_icons.floodLoopIcon);
                item->setToolTip(column, QCoreApplication::translate("MainWindow", "Flooding"));
                break;
            case XelAlarms::CustomLoop:
                item->setIcon(column, m_icons.customLoopIcon);
                item->setToolTip(column, QCoreApplication::translate("MainWindow", "Custom"));
                break;
            default:
                break;
            }
            // A screen reader reads a mark by what it marks: the loop and its type.
            if (!item->icon(column).isNull())
                item->setData(column, Qt::AccessibleTextRole,
                              QStringLiteral("%1, %2").arg(EventTable::loopLabel(loop), item->toolTip(column)));
            ++column;
        }
    }
    // Table-driven: the conditions are checked in this order, and each set bit takes the next free
    // column.
    const struct
    {
        int bit;
        const QIcon *icon;
        const char *tip;
        int input; // the 220 V input it marks, or -1
    } conditions[] = {
        {XelAlarms::HumidityBit, &m_icons.humidityIcon, QT_TRANSLATE_NOOP("MainWindow", "Humidity"), -1},
        {XelAlarms::TemperatureBit, &m_icons.temperatureIcon, QT_TRANSLATE_NOOP("MainWindow", "Temperature"), -1},
        {XelAlarms::BatteryBit, &m_icons.batteryIcon, QT_TRANSLATE_NOOP("MainWindow", "Battery"), -1},
        {XelAlarms::Input1Bit, &m_icons.powerInputIcon, QT_TRANSLATE_NOOP("MainWindow", "Input 220_1"), 0},
        {XelAlarms::Input2Bit, &m_icons.powerInputIcon, QT_TRANSLATE_NOOP("MainWindow", "Input 220_2"), 1},
    };
    for (const auto &condition : conditions) {
        if (!(word & condition.bit))
            continue;
        // The tips are marked with QT_TRANSLATE_NOOP for extraction and translated here at run
        // time in the same MainWindow context.
        const QString tip = QCoreApplication::translate("MainWindow", condition.tip);
        item->setIcon(column, *condition.icon);
        item->setToolTip(column, tip);
        // Read by what it marks; an input by the label every screen gives it.
        item->setData(column, Qt::AccessibleTextRole,
                      condition.input >= 0 ? EventTable::inputLabel(condition.input) : tip);
        ++column;
    }
}

// Unlike iconToTree, this clears every mark column without checking whether it has an icon.
void TreeController::clearConditionIcons(GatewayDesc *node)
{
    if (!node || !node->treeItem)
        return;
    for (int column = FirstMarkColumn; column < ColumnCount; ++column) {
        node->treeItem->setIcon(column, QIcon());
        node->treeItem->setData(column, Qt::AccessibleTextRole, QVariant());
    }
}

void TreeController::setDeviceIcon(GatewayDesc *node, DeviceIcon icon)
{
    if (!node || !node->treeItem)
        return;
    // Each DeviceIcon maps to one icon and the matching accessible state, so a screen reader reads
    // the same state the icon shows.
    switch (icon) {
    case NormalIcon:
        showState(node->treeItem, m_icons.deviceNormalIcon, DeviceState::Normal);
        break;
    case AlarmIcon:
        showState(node->treeItem, m_icons.deviceAlarmIcon, DeviceState::Alarm);
        break;
    case LostIcon:
        showState(node->treeItem, m_icons.deviceLostIcon, DeviceState::Lost);
        break;
    case StoppedIcon:
        showState(node->treeItem, m_icons.deviceStoppedIcon, DeviceState::Stopped);
        break;
    }
}

void TreeController::paintRow(GatewayDesc *node, RowColour colour)
{
    if (!node || !node->treeItem)
        return;
    // Any colour other than AlarmRow and StoppedRow paints white.
    const QColor brush = colour == AlarmRow     ? alarmRowColour
                       : colour == StoppedRow ? stoppedRowColour
                                              : QColor(Qt::white);
    // Every column is painted, so the mark columns share the row's background.
    for (int column = 0; column < ColumnCount; ++column)
        node->treeItem->setBackground(column, brush);
    // The yellow row of an alarm that is not confirmed is read as such, also
    // once its conditions have ended.
    TreeRow::setUnconfirmed(node->treeItem, colour == AlarmRow);
}

// ---- The view and the current row

bool TreeController::holdView()
{
    // The result says whether a hold was taken, so a caller pairs releaseView only with true.
    // Holds nest in MTreeWidget, and while nothing is held an extra release is ignored.
    MTreeWidget *tree = objectTree();
    if (!tree)
        return false;
    tree->holdUpdates();
    return true;
}

void TreeController::releaseView()
{
    if (MTreeWidget *tree = objectTree())
        tree->releaseUpdates();
}

bool TreeController::setCurrentRow(GatewayDesc *node)
{
    // A row counts as shown only while its item still belongs to a tree widget. The view's
    // selection is not changed here, unlike in selectRow.
    const bool shown = node && node->treeItem && node->treeItem->treeWidget();
    if (shown)
        m_currentItem = node->treeItem;
    updateRemoveAction();
    return shown;
}

void TreeController::selectRow(GatewayDesc *node)
{
    MTreeWidget *tree = objectTree();
    // Only an item of this controller's own tree is selected.
    if (!tree || !node || !node->treeItem || node->treeItem->treeWidget() != tree)
        return;
    tree->setCurrentItem(node->treeItem);
    m_currentItem = node->treeItem;
    updateRemoveAction();
}

GatewayDesc *TreeController::takeViewRow()
{
    // m_currentItem follows the view, and becomes null when nothing is current.
    MTreeWidget *tree = objectTree();
    QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    m_currentItem = item;
    return item ? findNodeByItem(item) : nullptr;
}

// ---- Removal

void TreeController::forgetNode(GatewayDesc *desc)
{
    if (!desc)
        return;
    // Each dialog editing the node about to be freed is closed, so none keeps a dangling pointer.
    // The wizard and every pending place drop it too, and nodeRemoving is emitted last while the
    // record is still valid.
    if (m_nodeDialog && m_nodeDialog->desc == desc) {
        delete m_nodeDialog;
        m_nodeDialog = nullptr;
    }
    if (m_deviceDialog && m_deviceDialog->widget && m_deviceDialog->widget->desc == desc) {
        delete m_deviceDialog;
        m_deviceDialog = nullptr;
    }
    if (m_addWizard)
        m_addWizard->forgetNode(desc);
    // A place after this node falls back to the end of its object. A place inside this node keeps
    // the object's name for the question in takePlace.
    NodeChain::forgetInPlace(m_objectPlace, desc);
    // The "Add objects" dialog still asking for a name under a removed object goes.
    if (m_objectPlace.objectRemoved && m_nodeDialog && !m_nodeDialog->hasReturned() && !m_nodeDialog->desc) {
        delete m_nodeDialog;
        m_nodeDialog = nullptr;
    }
    // These are the places of wizard XELs that are still waiting for their first save.
    for (NodeChain::Place &place : m_pendingPlaces)
        NodeChain::forgetInPlace(place, desc);
    emit nodeRemoving(desc);
}

// Closes a device's form: its outstanding request is dropped, its tab or window goes.
static void dropForm(GatewayDesc *desc)
{
    if (!desc->form)
        return;
    desc->form->cancelRequest();
    delete desc->form;
    desc->form = nullptr;
}

static void freeRecord(GatewayDesc *desc)
{
    // Callers first unlink the record, forget it and take it out of m_nodes.nodes; only then are
    // the XEL part and the record freed.
    delete desc->xelDesc;
    delete desc;
}

void TreeController::deleteItem(GatewayDesc *desc)
{
    if (!desc)
        return;
    // For an object, everything below it is freed by removeNodeTree, which also takes the devices'
    // counts off the ancestors. For a device, only its own count is taken off. The record itself
    // is not freed here.
    if (desc->type == GatewayDesc::Object) {
        removeNodeTree(desc->firstChild);
        desc->firstChild = nullptr;
    } else if (desc->alarmCount > 0) {
        removeAlarmsFromParents(desc->parent, desc->alarmCount);
    }
    QTreeWidgetItem *item = desc->treeItem;
    // The parent row becomes current, so the view can select a live row once this one is deleted.
    if (item && item->parent())
        m_currentItem = item->parent();
    NodeChain::unlink(desc);
    if (item) {
        qDebug() << "delete item" << item->text(0);
        // The cell's widget is removed from the view before the item is deleted.
        if (MTreeWidget *tree = objectTree())
            tree->removeItemWidget(item, 0);
        delete item;
    }
    desc->treeItem = nullptr;
}

void TreeController::removeNodeTree(GatewayDesc *desc)
{
    // All later siblings go too: everything below each of them first, then the
    // siblings themselves from the last to the first.
    const QList<GatewayDesc *> chain = [desc] {
        QList<GatewayDesc *> list;
        for (GatewayDesc *node = desc; node; node = node->nextSibling)
            list.append(node);
        return list;
    }();
    // Children first, recursively, so every record below the chain is freed before the chain's own
    // records.
    for (GatewayDesc *node : chain) {
        removeNodeTree(node->firstChild);
        node->firstChild = nullptr;
    }
    MTreeWidget *tree = objectTree();
    // From last to first, each record leaves m_nodes and is forgotten; a device also loses its
    // count, form and combo entry. The database row is removed, the record freed, and then its row
    // deleted.
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        GatewayDesc *node = *it;
        QTreeWidgetItem *item = node->treeItem; // read before the record goes
        m_nodes.nodes.removeAll(node);
        // An object's own count is not taken off here: each device below it already took its count
        // off every ancestor, the object included, as it went.
        if (node->type != GatewayDesc::Object) {
            if (node->alarmCount > 0)
                removeAlarmsFromParents(node->parent, node->alarmCount);
            forgetNode(node);
            dropForm(node);
            if (DeviceTab *tab = deviceTab())
                tab->removeDeviceFromCombo(node);
        } else {
            forgetNode(node);
        }
        if (m_rows)
            m_rows->removeGatewayInDatabase(node);
        freeRecord(node);
        if (item) {
            if (tree)
                tree->removeItemWidget(item, 0);
            delete item;
        }
    }
}

// A modal question above the other windows, OK and Cancel, OK the default;
// closing the box counts as Cancel.
// `format` says how the text reads: node names in it are shown as written, so a
// text with markup of its own carries them escaped.
static bool askOkCancel(
    const QString &title, const QString &text, const QString &iconPath, Qt::TextFormat format)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setTextFormat(format);
    box.setWindowIcon(QIcon(iconPath));
    // The box stays on top, and the title bar has no context-help button.
    box.setWindowFlags((box.windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    box.setDefaultButton(QMessageBox::Ok);
    // OK is both default and focused, so Enter confirms.
    box.button(QMessageBox::Ok)->setFocus();
    return box.exec() == QMessageBox::Ok;
}

bool TreeController::confirmRemoval(const QString &text)
{
    // Plain text, so node names in the question are shown as written.
    return askOkCancel(QCoreApplication::translate("MainWindow", "XEL Dozidez"), text,
        QStringLiteral(":/resource/icons8-удалить-свойство-40.png"), Qt::PlainText);
}

void TreeController::removeDevice()
{
    // The current row, not the view's selection, decides the node. The root and a parentless node
    // are never removed.
    GatewayDesc *node = findNodeByItem(m_currentItem);
    if (!node || node->treeItem == m_rootItem || !node->parent)
        return;
    const bool isObject = node->type == GatewayDesc::Object;
    const QString text = isObject
        ? QCoreApplication::translate("MainWindow", "Delete this object and all associated devices: %1?")
              .arg(nodePath(node))
        : QCoreApplication::translate(
            "MainWindow", "Delete the device and all related data in the database %1?")
              .arg(devicePath(node));
    if (!confirmRemoval(text))
        return;
    // The question ran its own event loop: act only on a node that is still there.
    if (!m_nodes.nodes.contains(node))
        return;
    // Order matters. deleteItem frees any subtree and unlinks the node, forgetNode closes its
    // dialogs, and the form and combo entry go. Next the record leaves the list and the view
    // selects the row deleteItem made current. The database row goes, and only then is the record
    // freed.
    deleteItem(node);
    forgetNode(node);
    if (!isObject) {
        dropForm(node);
        if (DeviceTab *tab = deviceTab())
            tab->removeDeviceFromCombo(node);
    }
    m_nodes.nodes.removeAll(node);
    MTreeWidget *tree = objectTree();
    if (tree) {
        fitNameColumn(tree);
        tree->setCurrentItem(m_currentItem);
    }
    updateRemoveAction();
    if (m_rows)
        m_rows->removeGatewayInDatabase(node);
    freeRecord(node);
}

// ---- Moving by drag and drop

bool TreeController::confirmMove(GatewayDesc *desc, GatewayDesc *target)
{
    // Rich text with escaped paths, so a name containing markup shows literally beside the bold
    // tags.
    const QString text = desc->type == GatewayDesc::Object
        ? QCoreApplication::translate("MainWindow", "Move object <b>%1</b><br> to object <b>%2</b>?")
        : QCoreApplication::translate("MainWindow", "Move device <b>%1</b><br> to object <b>%2</b>?");
    return askOkCancel(QCoreApplication::translate("MainWindow", "Move the device"),
        text.arg(nodePath(desc).toHtmlEscaped(), nodePath(target).toHtmlEscaped()),
        QStringLiteral(":/resource/select_all_32_32.png"), Qt::RichText);
}

bool TreeController::moveNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    // Only an object can be a drop target; a drop on a device does nothing.
    GatewayDesc *dest = findNodeByItem(target);
    if (!dest || dest->type != GatewayDesc::Object)
        return false;
    GatewayDesc *node = findNodeByItem(dragged);
    if (!node)
        return false;
    // The root never moves, and nothing goes into itself or below itself.
    if (!node->parent || NodeChain::isWithin(dest, node))
        return false;
    if (!confirmMove(node, dest))
        return false;
    // The question ran its own event loop: both nodes must still be there.
    if (!m_nodes.nodes.contains(node) || !m_nodes.nodes.contains(dest) || NodeChain::isWithin(dest, node))
        return false;

    if (node->type != GatewayDesc::Object) {
        // deleteItem takes the device's count off the old ancestors and
        // insertNodeItem puts the same count on the new ones.
        deleteItem(node);
        m_currentItem = dest->treeItem;
        insertNodeItem(node);
    } else {
        // The object moves whole: its child chain stays on the record and its child rows are
        // carried across. For count 2 moved from A to B, A and those above lose 2, B and those
        // above gain 2, and the object keeps its alarm folder.
        GatewayDesc *oldParent = node->parent;
        NodeChain::unlink(node);
        removeAlarmsFromParents(oldParent, node->alarmCount);
        QTreeWidgetItem *oldItem = node->treeItem;
        // takeChildren detaches the rows first; deleting the old item would otherwise delete them
        // with it.
        const QList<QTreeWidgetItem *> kids = oldItem->takeChildren();
        delete oldItem;
        node->treeItem = nullptr;
        m_currentItem = dest->treeItem;
        // With the destination current, objectPlace puts the object after the destination's
        // leading objects, and the record gets a fresh row.
        addFuncNode(node);
        node->treeItem->addChildren(kids);
        if (node->alarmCount > 0)
            showState(node->treeItem, m_icons.objectAlarmIcon, DeviceState::AlarmInside);
        addAlarmsToParents(dest, node->alarmCount);
    }
    // Only the moved node's database row is updated here; rows of the nodes below it are not
    // written.
    if (m_rows)
        m_rows->updateDatabaseConfig(node);
    return true;
}

// ---- Commands

void TreeController::respConextMenuRequest(const QPoint &pos)
{
    MTreeWidget *tree = objectTree();
    if (!tree)
        return;
    QTreeWidgetItem *item = tree->itemAt(pos);
    m_currentItem = item;
    // A new menu for each request, parented to the window; the previous menu is deleted first.
    delete m_treeContextMenu;
    m_treeContextMenu = new QMenu(m_window);
    auto add = [this](QAction *action) {
        if (action)
            m_treeContextMenu->addAction(action);
    };
    QAction *stopAction = m_actions.stopCommunicating;
    // On empty space the root becomes current, and only the add actions are offered.
    if (!item) {
        if (m_actions.remove)
            m_actions.remove->setEnabled(false);
        m_currentItem = m_rootItem;
        tree->setCurrentItem(m_rootItem);
        add(m_actions.addObject);
        add(m_actions.addDevice);
    } else if (item == m_rootItem) {
        if (m_actions.remove)
            m_actions.remove->setEnabled(false);
        add(m_actions.expandBranch);
        m_treeContextMenu->addSeparator();
        add(m_actions.addObject);
        add(m_actions.addDevice);
        add(m_actions.edit);
    } else {
        if (m_actions.remove)
            m_actions.remove->setEnabled(true);
        const GatewayDesc *node = findNodeByItem(item);
        // Objects get expand, add, edit and remove. Devices get add, stop, edit, remove and the
        // web page.
        if (node && node->type == GatewayDesc::Object) {
            add(m_actions.expandBranch);
            m_treeContextMenu->addSeparator();
            add(m_actions.addObject);
            add(m_actions.addDevice);
            add(m_actions.edit);
            add(m_actions.remove);
        } else {
            add(m_actions.addObject);
            add(m_actions.addDevice);
            add(stopAction);
            add(m_actions.edit);
            add(m_actions.remove);
            add(m_actions.web);
        }
    }
    m_treeContextMenu->exec(QCursor::pos());
}

// The configured font size applies when settings exist, and the help button is dropped either way.
static void dressDialog(QWidget *dialog, const SettingDialog *settings)
{
    if (settings) {
        QFont font = dialog->font();
        font.setPointSize(settings->fontSize);
        dialog->setFont(font);
    }
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void TreeController::addNode_menu()
{
    // The place is taken before the dialog exists; forgetNode keeps it up to date if its object or
    // device is removed meanwhile.
    m_objectPlace = NodeChain::placeFor(findNodeByItem(m_currentItem));
    delete m_nodeDialog;
    // Only one add-object dialog at a time: an open one is deleted.
    m_nodeDialog = new cl_addNode(uniquePointName(QStringLiteral("Point_")), m_window);
    dressDialog(m_nodeDialog, m_settingDialog);
    m_nodeDialog->setWindowTitle(QCoreApplication::translate("MainWindow", "Add objects"));
    m_nodeDialog->lineEdit->setFocus();
    connect(m_nodeDialog, &cl_addNode::returnValue, this, &TreeController::addFuncSlotNode);
    m_nodeDialog->show();
}

void TreeController::addFuncSlotNode(GatewayDesc *desc)
{
    if (!desc || !m_currentItem)
        return;
    // A repeated returnValue is refused, so one record is never placed twice.
    if (m_nodes.nodes.contains(desc) || desc->treeItem) {
        qCritical() << "addFuncSlotNode" << nodePath(desc) << ": the object is placed already";
        return;
    }
    // Under the object selected when the dialog opened, not under a row an
    // alarm selected meanwhile.
    if (m_objectPlace.object && m_objectPlace.object->treeItem)
        m_currentItem = m_objectPlace.object->treeItem;
    // The place is cleared before placing, so it is used only once.
    m_objectPlace = NodeChain::Place();
    addFuncNode(desc);
    // addFuncNode can refuse; then no id, list entry or database row is made.
    if (!desc->treeItem)
        return;
    desc->id = m_nodes.takeId();
    m_nodes.nodes.append(desc);
    if (m_rows)
        m_rows->insertGatewayInDatabase(desc);
}

void TreeController::addDevice()
{
    // Only one wizard at a time; the place is taken from the row current when it opens.
    delete m_addWizard;
    m_addWizard = new AddObjWizard(m_window);
    m_addWizard->place = NodeChain::placeFor(findNodeByItem(m_currentItem));
    dressDialog(m_addWizard, m_settingDialog);
    m_addWizard->setContext(wizardContext());
    connect(m_addWizard->finalPage(), &pageWizard1::returnDev, this, &TreeController::addObjectSlot);
    m_addWizard->show();
}

// The finishing steps shared by every device placed with its form.
void TreeController::showPlaced()
{
    if (MTreeWidget *tree = objectTree()) {
        tree->setCurrentItem(m_currentItem);
        fitNameColumn(tree);
    }
    if (m_actions.edit)
        m_actions.edit->setEnabled(true);
    if (m_actions.remove)
        m_actions.remove->setEnabled(true);
}

// The end of placing a device that polls: shown, reachable, listed.
void TreeController::finishPlacing(GatewayDesc *desc)
{
    showPlaced();
    if (desc->form)
        desc->form->checkAddress();
    // The record joins the list last, after its row and form are ready.
    m_nodes.nodes.append(desc);
}

static void showOwnWindow(BaseDevice *form)
{
    // The form becomes a top-level window and is shown restored.
    form->setWindowFlags(Qt::Window);
    form->setOwnWindow(true);
    form->showNormal();
}

void TreeController::addObjectSlot(GatewayDesc *desc)
{
    qDebug() << Q_FUNC_INFO << "addObjectSlot";
    if (!desc) {
        qCritical() << "addObjectSlot"
                    << ": desc = 0";
        return;
    }
    if (!m_addWizard) {
        qCritical() << "addObjectSlot"
                    << ": addObjectForm = 0";
        return;
    }
    if (!m_currentItem) {
        qCritical() << "addObjectSlot"
                    << ": mnItem = 0";
        return;
    }
    // Handed over twice means already in the list, already with a row, or already waiting for its
    // first save.
    if (m_nodes.nodes.contains(desc) || desc->treeItem || m_pendingPlaces.contains(desc)) {
        qCritical() << "addObjectSlot" << nodePath(desc) << ": the device was handed over already";
        return;
    }
    const int mode = m_addWizard->addMode;
    // Only the two modes that place at once need the place now, and they never ask: a removed
    // object just cancels. The hand-entered and copied XELs are placed at their first save, which
    // may ask.
    if ((mode == pageWizard1::AddGateway || mode == pageWizard1::AddXelConnect) && !takePlace(m_addWizard->place, false)) {
        qCritical() << "addObjectSlot" << nodePath(desc) << ": the object it was to be added to is removed";
        return;
    }
    switch (mode) {
    case pageWizard1::AddGateway:
        desc->id = m_nodes.takeId();
        addDev(desc);
        if (m_rows)
            m_rows->insertGatewayInDatabase(desc);
        break;
    // A hand-entered XEL opens its form in its own window with a fresh Device_ name; its row is
    // made only when the form is saved.
    case pageWizard1::AddXelEntered:
        desc->id = m_nodes.takeId();
        if (m_forms)
            m_forms->createXelForm(desc);
        if (auto *form = qobject_cast<XelForm *>(desc->form)) {
            form->setSnmpClient(m_snmpClient);
            form->setDeviceNameText(uniquePointName(QStringLiteral("Device_")));
            showOwnWindow(form);
        }
        m_pendingPlaces.insert(desc, m_addWizard->place);
        break;
    case pageWizard1::AddXelCopy: {
        GatewayDesc *source = m_addWizard->selectedNode;
        if (!source)
            break;
        desc->id = m_nodes.takeId();
        if (!desc->xelDesc)
            desc->xelDesc = new XelDesc;
        auto *form = new XelForm(desc);
        desc->form = form;
        if (m_settingDialog)
            form->applySettings(m_settingDialog);
        // The stored settings of the source are read into the new record before the form gets its
        // client and connections.
        if (m_rows)
            m_rows->readXELDatabase(desc, uint(source->id));
        form->setSnmpClient(m_snmpClient);
        if (m_forms)
            m_forms->connectDeviceForm(form);
        form->setDeviceNameText(uniquePointName(QStringLiteral("Device_")));
        showOwnWindow(form);
        m_pendingPlaces.insert(desc, m_addWizard->place);
        break;
    }
    // A connected XEL is placed at once, then its form shows the address, fetches the settings and
    // checks the address.
    case pageWizard1::AddXelConnect: {
        desc->id = m_nodes.takeId();
        if (m_forms)
            m_forms->createXelForm(desc);
        auto *form = qobject_cast<XelForm *>(desc->form);
        if (form)
            form->setSnmpClient(m_snmpClient);
        insertNodeItem(desc);
        // A refused placement stops here, with no list entry or database row.
        if (!desc->treeItem)
            break;
        showPlaced();
        m_nodes.nodes.append(desc);
        if (m_rows)
            m_rows->insertGatewayInDatabase(desc);
        if (form) {
            form->showIpAddress();
            form->downloadXelSettings();
            form->setBusy(true);
            form->checkAddress();
        }
        break;
    }
    default:
        break;
    }
    // Every mode that does not return early reaches the combo.
    if (DeviceTab *tab = deviceTab())
        tab->addDeviceToCombo(desc);
}

void TreeController::addDev(GatewayDesc *desc)
{
    if (!desc) {
        qCritical() << "addDev"
                    << ": desc = 0";
        return;
    }
    // Only gateway-like types come here; objects and XELs have their own paths.
    if (desc->type == GatewayDesc::Object || desc->type == GatewayDesc::Xel)
        return;
    if (m_forms)
        m_forms->createGatewayForm(desc);
    // The form is made before the row, so insertNodeItem can read its alarm word for the icon and
    // the counts.
    insertNodeItem(desc);
    if (!desc->treeItem)
        return;
    if (BaseDevice *form = desc->form) {
        form->descriptionWork(desc->descrpt);
        form->setOwnWindowPos(m_window ? m_window->pos() : QPoint());
        form->setSnmpClient(m_snmpClient);
        if (m_forms)
            m_forms->connectDeviceForm(form);
    }
    finishPlacing(desc);
}

void TreeController::addXelNode(GatewayDesc *desc)
{
    if (!desc)
        return;
    // An existing XEL form is reused and wired up; otherwise a new form is made, before the row as
    // in addDev.
    if (auto *form = qobject_cast<XelForm *>(desc->form)) {
        form->setOwnWindowPos(m_window ? m_window->pos() : QPoint());
        form->setSnmpClient(m_snmpClient);
        if (m_forms)
            m_forms->connectDeviceForm(form);
    } else {
        if (m_forms)
            m_forms->createXelForm(desc);
        if (desc->form)
            desc->form->setSnmpClient(m_snmpClient);
    }
    insertNodeItem(desc);
    if (!desc->treeItem)
        return;
    finishPlacing(desc);
}

// The row the next node is placed at: the place's own while its object is
// there. Once the object is removed, the selected row's place, when the
// operator agrees to it in a question that names both; else nothing.
bool TreeController::takePlace(const NodeChain::Place &place, bool askWhenRemoved)
{
    // A place {object O, after D} where D has moved out of O anchors at O, so the new device
    // becomes O's last child.
    if (GatewayDesc *anchor = NodeChain::placeAnchor(place); anchor && anchor->treeItem) {
        m_currentItem = anchor->treeItem;
        return true;
    }
    if (!place.objectRemoved)
        return m_currentItem != nullptr; // no place was taken: the selection, as ever
    if (!askWhenRemoved)
        return false;
    const NodeChain::Place here = NodeChain::placeFor(findNodeByItem(m_currentItem));
    GatewayDesc *anchor = NodeChain::placeAnchor(here);
    if (!anchor || !anchor->treeItem)
        return false;
    const QString text = QCoreApplication::translate("MainWindow",
        "The object \"%1\" that this device was to be added to has been removed. Add the device under \"%2\"?")
        .arg(place.removedName, nodePath(here.object));
    if (!askOkCancel(QCoreApplication::translate("MainWindow", "XEL Dozidez"), text,
                     QStringLiteral(":/resource/icons8-монитор_плюс-40.png"), Qt::PlainText))
        return false;
    // The question ran its own event loop: the row must still be there.
    if (!m_nodes.nodes.contains(anchor) || !anchor->treeItem)
        return false;
    m_currentItem = anchor->treeItem;
    return true;
}

void TreeController::slotSaveXEL(GatewayDesc *desc)
{
    if (!desc)
        return;
    // known separates a later save of a placed device from the first save of a wizard XEL, which
    // places it.
    const bool known = m_nodes.nodes.contains(desc);
    if (!known) {
        // A XEL-08 of the wizard goes where the wizard was opened; its form's
        // save is refused while no place is agreed (it can be saved again).
        if (m_pendingPlaces.contains(desc)) {
            const NodeChain::Place place = m_pendingPlaces.value(desc);
            if (!takePlace(place, true)) {
                qWarning() << "slotSaveXEL" << nodePath(desc) << ": not placed, its object was removed";
                return;
            }
            m_pendingPlaces.remove(desc);
        }
    }
    auto *form = qobject_cast<XelForm *>(desc->form);
    if (desc->xelDesc) {
        // A pending address is applied only when it differs from the current one. If another
        // record already uses it, the operator is asked first, and declining clears both the
        // pending and the current address.
        const QHostAddress pending = desc->xelDesc->newIpAddress;
        if (!pending.isNull() && pending != desc->ipaddr) {
            bool taken = false;
            for (const GatewayDesc *other : std::as_const(m_nodes.nodes))
                if (other != desc && other->ipaddr == pending)
                    taken = true;
            const bool apply = !taken || confirmBox(&questionOpen, ConfirmDuplicateIp);
            if (apply) {
                if (form)
                    form->writeNewIpAddress();
                desc->ipaddr = pending;
            } else {
                desc->xelDesc->newIpAddress = QHostAddress();
                desc->ipaddr = QHostAddress();
                if (form)
                    form->clearIpAddressEdit();
            }
        }
    }
    if (known) {
        if (m_rows)
            m_rows->updateDatabaseRename(desc);
    } else {
        // m_currentItem is what takePlace set for a pending XEL; otherwise it is the current
        // selection.
        insertNodeItem(desc);
        if (!desc->treeItem)
            return;
        showPlaced();
        m_nodes.nodes.append(desc);
        if (m_rows)
            m_rows->insertGatewayInDatabase(desc);
    }
    if (desc->treeItem)
        setTreeItemBpssState(desc);
    if (desc->form)
        desc->form->checkAddress();
    if (DeviceTab *tab = deviceTab())
        tab->renameDeviceInCombo(desc);
}

void TreeController::configureDevice()
{
    GatewayDesc *node = findNodeByItem(m_currentItem);
    if (!node)
        return;
    switch (node->type) {
    case GatewayDesc::Gateway:
    case GatewayDesc::Converter:
        delete m_deviceDialog;
        m_deviceDialog = new editGat(node, m_window);
        m_deviceDialog->setWindowFlags(m_deviceDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        m_deviceDialog->setWindowIcon(m_icons.editIcon);
        m_deviceDialog->setWindowTitle(QCoreApplication::translate("MainWindow", "Edit device"));
        connect(m_deviceDialog, &editGat::returnDev, this, &TreeController::editNode);
        m_deviceDialog->show();
        break;
    case GatewayDesc::Xel:
        // A XEL has no edit dialog; its form is opened instead.
        respItemClick(m_currentItem);
        break;
    case GatewayDesc::Object:
        delete m_nodeDialog;
        m_nodeDialog = new cl_addNode(node, nullptr);
        m_nodeDialog->setWindowFlags(m_nodeDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        m_nodeDialog->setWindowTitle(QCoreApplication::translate("MainWindow", "Edit objects"));
        m_nodeDialog->lineEdit->setFocus();
        connect(m_nodeDialog, &cl_addNode::returnValue, this, &TreeController::editNode);
        m_nodeDialog->show();
        break;
    default:
        break;
    }
}

void TreeController::editNode(GatewayDesc *desc)
{
    qDebug() << "editNode";
    // A record no longer in the list is ignored, so a dialog that returns after removal changes
    // nothing.
    if (!desc || !m_nodes.nodes.contains(desc))
        return;
    if (desc->treeItem)
        desc->treeItem->setText(0, desc->name);
    takeTitles(desc);
    if (desc->type != GatewayDesc::Object) {
        if (desc->treeItem)
            desc->treeItem->setToolTip(0, plainToolTip(desc->descrpt));
        if (desc->form) {
            desc->form->descriptionWork(desc->descrpt);
            desc->form->updateDevice(desc);
        }
        if (DeviceTab *tab = deviceTab())
            tab->renameDeviceInCombo(desc);
    }
    if (MTreeWidget *tree = objectTree())
        fitNameColumn(tree);
    if (m_rows)
        m_rows->updateDatabaseRename(desc);
}

void TreeController::respItemClick(QTreeWidgetItem *item)
{
    // While the window's button named MINMAX reads ">", devicePaneWanted is emitted before the
    // form is shown.
    if (auto *panel = m_window ? m_window->findChild<QAbstractButton *>(QStringLiteral("MINMAX")) : nullptr;
        panel && panel->text() == QLatin1String(">"))
        emit devicePaneWanted();
    GatewayDesc *node = findNodeByItem(item);
    if (!node || node->type == GatewayDesc::Object || !node->form)
        return;
    BaseDevice *form = node->form;
    DeviceTab *tab = deviceTab();
    // A form in its own window is raised, a form already in a tab is brought forward, and
    // otherwise the form is embedded as a new tab.
    if (form->ownWindow()) {
        form->showNormal();
        form->activateWindow();
    } else if (form->tabIndex() != -1) {
        // The stored index goes stale when a tab to its left is closed; the tab
        // itself is found from the form.
        if (tab && tab->indexOf(form) != -1)
            tab->setCurrentIndex(tab->indexOf(form));
    } else if (tab) {
        // On first showing, the form takes the record's data, becomes a plain widget and is added
        // as the current tab with its state icon.
        form->updateDevice(node);
        form->setWindowFlags(Qt::Widget);
        tab->addTab(form, node->name);
        form->setTabIndex(tab->count() - 1);
        tab->setCurrentIndex(form->tabIndex());
        form->setCurrentTab(0);
        tab->setTabStateIcon(node);
    }
}

void TreeController::sltMainOpenWEB()
{
    const GatewayDesc *node = findNodeByItem(m_currentItem);
    if (!node || node->type == GatewayDesc::Object)
        return;
    const QString address = node->ipaddr.isNull() ? QString() : node->ipaddr.toString();
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address));
}
