// MainWindow: the object tree's slots, placement, alarm marks, removal and moves.
#include "app/mainwindow.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QTextDocument>
#include <QSet>
#include <QTreeWidgetItem>
#include <QUrl>

#include "forms/messageboxes.h"
#include "forms/settingdialog.h"
#include "snmp/basedevice.h"
#include "store/devicetab.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "tree/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "tree/nodechain.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

namespace {

// Selectable, drag-enabled, drop-enabled and enabled (0x2d); never editable.
const Qt::ItemFlags nodeItemFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                                    | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
const QColor stoppedRowColor(0xDF, 0xDF, 0xDF);
// Highest column index that row painting and condition marks touch: painting covers columns 0 to
// 10, and the marks use 2 to 10.
const int lastColumn = 10;

int alarmWordOf(const GatewayDesc *node)
{
    // Zero when the node or its form is missing, so a device without a form counts as having no
    // raised condition.
    return node && node->form ? node->form->alarmFlags() : 0;
}

// A new child item of `parentItem` right after `previousItem` (first when null).
QTreeWidgetItem *newItemAfter(QTreeWidgetItem *parentItem, QTreeWidgetItem *previousItem)
{
    auto *item = new QTreeWidgetItem;
    // parentItem must not be null. Example: previous at child index 2 gives index 3, directly
    // after it; with no previous the item goes to the front.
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

// ---- Lookups and names

GatewayDesc *MainWindow::findNodeById(int id) const { return nodeRegistry.findById(id); }

GatewayDesc *MainWindow::findNodeInList(const QList<GatewayDesc *> &list, int id)
{
    return NodeRegistry::findInList(list, id);
}

GatewayDesc *MainWindow::findNodeByItem(QTreeWidgetItem *item) const { return nodeRegistry.findByItem(item); }

bool MainWindow::isAddressUsed(const GatewayDesc *node) const { return nodeRegistry.isAddressUsed(node); }

void MainWindow::listWizardCandidates(QList<CandidateItem *> &list) const
{
    // Only objects and XEL-08 records are offered. Each candidate is allocated here and appended
    // to the caller's list, which then holds it.
    for (GatewayDesc *node : nodeList)
        if (node->type == GatewayDesc::Object || node->type == GatewayDesc::Xel)
            list.append(new CandidateItem{nullptr, node});
}

QString MainWindow::devicePath(GatewayDesc *node) const
{
    const QString path = nodePath(node);
    // Besides returning the path, this stores it as the form's title, so asking a question with
    // the path also refreshes that title.
    if (node && node->form)
        node->form->titleName = path;
    return path;
}

// A tool tip reads text that looks like markup as markup; an operator's text in
// it is shown as written.
static QString plainToolTip(const QString &text)
{
    // Only text that Qt would take for rich text is converted, into escaped plain text with normal
    // wrapping; any other text passes through untouched.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

static void collectNames(QTreeWidgetItem *item, QSet<QString> &names)
{
    // Depth first, the item's own text included, so names at every level count.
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

QString MainWindow::uniquePointName(const QString &prefix) const
{
    // The names are gathered afresh from every column-0 text on each call, so object names and
    // device names both count against the new name.
    return NodeChain::uniqueName(prefix, namesInTree(objectTree()));
}

bool MainWindow::isNameInTree(const QString &name) const
{
    return namesInTree(objectTree()).contains(name);
}

MTreeWidget *MainWindow::objectTree() const
{
    // Looked up by object name on each call; null when no such child exists, and callers check for
    // that.
    return findChild<MTreeWidget *>(QStringLiteral("treeWidget"));
}

// ---- Placing nodes

void MainWindow::insertNodeItem(GatewayDesc *desc)
{
    // A null record is only logged and ignored.
    if (!desc) {
        qDebug() << "insertNodeItem" << ": desc = 0";
        return;
    }
    GatewayDesc *previous = nullptr;
    // devicePlace turns the current item's node into the parent to insert under and the sibling to
    // insert after. The record is linked into the chain and its item placed at the same position,
    // so the chain and the tree keep one order.
    GatewayDesc *parent = NodeChain::devicePlace(findNodeByItem(currentItem), &previous);
    // Without a placed parent nothing is linked, so the record stays outside both the chain and
    // the tree.
    if (!parent || !parent->treeItem) {
        qCritical() << "insertNodeItem" << ": no selected node";
        return;
    }
    NodeChain::linkAfter(desc, parent, previous);
    QTreeWidgetItem *item = newItemAfter(parent->treeItem, previous ? previous->treeItem : nullptr);
    desc->treeItem = item;
    if (!desc->name.isEmpty())
        item->setText(0, desc->name);

    // The ancestors carry exactly the device's own count, so that taking it off
    // again (removal, move) and the later ends of its alarms leave them right. A
    // device that arrives in alarm without a counted alarm counts as one.
    const int word = alarmWordOf(desc);
    // Example: a form reports word 0x20 while alarmCount is 0; the count becomes 1, and each
    // ancestor's count rises by 1.
    if (word != 0 && desc->alarmCount <= 0)
        desc->alarmCount = 1;
    if (desc->alarmCount > 0) {
        const auto marks = NodeChain::addAlarmsUp(parent, desc->alarmCount);
        for (const NodeChain::Mark &mark : marks) {
            // The walk stops at the first ancestor without an item, or at the root row, so the
            // root never shows the alarm icon. The ancestors it passes are expanded so the alarmed
            // device is visible.
            if (!mark.node->treeItem || mark.node->treeItem == rootItem)
                break;
            mark.node->treeItem->setIcon(0, objectAlarmIcon);
            mark.node->treeItem->setExpanded(true);
        }
    }
    // LostBit wins over every other raised bit for the row icon; any other non-zero word shows the
    // alarm icon.
    if (word & BaseDevice::LostBit)
        item->setIcon(0, deviceLostIcon);
    else if (word != 0)
        item->setIcon(0, deviceAlarmIcon);
    else
        item->setIcon(0, deviceNormalIcon);
    item->setToolTip(0, plainToolTip(desc->descrpt));
    // currentItem now points at the new row, which later placing and commands start from.
    currentItem = item;
    qDebug() << "insertNodeItem" << nodePath(desc);
}

void MainWindow::addFuncNode(GatewayDesc *desc)
{
    if (!desc) {
        qCritical() << "addFuncNode" << ": desc = 0";
        return;
    }
    // The record is filed as an object whatever type it arrived with.
    desc->type = GatewayDesc::Object;
    GatewayDesc *previous = nullptr;
    // objectPlace chooses the parent and preceding sibling for an object, just as devicePlace does
    // for a device, and the item is placed to match the chain.
    GatewayDesc *parent = NodeChain::objectPlace(findNodeByItem(currentItem), &previous);
    if (!parent || !parent->treeItem) {
        qCritical() << "addFuncNode" << ": no selected node";
        return;
    }
    NodeChain::linkAfter(desc, parent, previous);
    QTreeWidgetItem *item = newItemAfter(parent->treeItem, previous ? previous->treeItem : nullptr);
    item->setText(0, desc->name);
    item->setIcon(0, objectIcon);
    currentItem = item;
    // The new row also becomes the view's current item, and column 0 is refitted to the new name.
    if (MTreeWidget *tree = objectTree()) {
        tree->setCurrentItem(item);
        fitNameColumn(tree);
    }
    // Edit and delete are enabled because the current row is now a removable object.
    if (editAction)
        editAction->setEnabled(true);
    if (deleteAction)
        deleteAction->setEnabled(true);
    desc->treeItem = item;
    qDebug() << "addFuncNode" << nodePath(desc);
}

// ---- Alarm marks

// Draws what a walk left on the ancestors; the root is never touched.
static void drawMarks(MainWindow *w, const QList<NodeChain::Mark> &marks, bool expand)
{
    // Any mark icon other than Alarm or Normal leaves the item's icon as it is. The walk stops at
    // the root row or at a node with no item.
    for (const NodeChain::Mark &mark : marks) {
        QTreeWidgetItem *item = mark.node->treeItem;
        if (!item || item == w->rootItem)
            break;
        if (mark.icon == NodeChain::FolderIcon::Alarm)
            item->setIcon(0, w->objectAlarmIcon);
        else if (mark.icon == NodeChain::FolderIcon::Normal)
            item->setIcon(0, w->objectIcon);
        if (expand)
            item->setExpanded(true);
    }
}

void MainWindow::alarmToParents(GatewayDesc *desc)
{
    // alarmToParents and notAlarmToParents expand the marked ancestors. The count-based add and
    // remove below leave expansion alone.
    drawMarks(this, NodeChain::alarmUp(desc), true);
}

void MainWindow::notAlarmToParents(GatewayDesc *desc)
{
    drawMarks(this, NodeChain::notAlarmUp(desc), true);
}

void MainWindow::addAlarmsToParents(GatewayDesc *desc, int count)
{
    drawMarks(this, NodeChain::addAlarmsUp(desc, count), false);
}

void MainWindow::removeAlarmsFromParents(GatewayDesc *desc, int count)
{
    drawMarks(this, NodeChain::removeAlarmsUp(desc, count), false);
}

void MainWindow::setDeviceAlarmCount(GatewayDesc *desc, int count)
{
    // An object holds only the sums of its devices, so setting its count directly is refused.
    if (!desc || desc->type == GatewayDesc::Object)
        return;
    // A negative count is clamped to 0.
    count = qMax(count, 0);
    // Only the difference moves the ancestors. Example: going from 2 to 5 adds 3 from the parent
    // up, and going from 5 to 0 removes 5; an unchanged count touches nothing.
    const int change = count - desc->alarmCount;
    desc->alarmCount = count;
    if (change > 0)
        drawMarks(this, NodeChain::addAlarmsUp(desc->parent, change), true);
    else if (change < 0)
        drawMarks(this, NodeChain::removeAlarmsUp(desc->parent, -change), true);
}

// ---- State icons

void MainWindow::setTreeItemStopState(GatewayDesc *desc)
{
    // Nothing is painted for a node without a row or whose stopComm is already set.
    if (!desc || !desc->treeItem || desc->stopComm)
        return;
    desc->treeItem->setIcon(0, deviceStoppedIcon);
    // All eleven columns, 0 through 10, get the grey background so the whole row reads as stopped.
    for (int column = 0; column <= lastColumn; ++column)
        desc->treeItem->setBackground(column, QBrush(stoppedRowColor));
}

void MainWindow::setTreeItemBpssState(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem) {
        qCritical() << "setTreeItemBpssState" << ": QTreeWidgetItem = 0";
        return;
    }
    // Column 1 shows the bypass icon only for an XEL-08 record whose bypassMask is non-zero.
    // Otherwise the icon is cleared, so a call after any change brings the column up to date.
    if (desc->xelDesc && desc->xelDesc->bypassMask != 0) {
        desc->treeItem->setIcon(1, bypassIcon);
        desc->treeItem->setToolTip(1, tr("ON-full control, OFF-only monitoring"));
    } else {
        desc->treeItem->setIcon(1, QIcon());
    }
}

void MainWindow::iconToTree(GatewayDesc *desc)
{
    if (!desc || !desc->treeItem)
        return;
    QTreeWidgetItem *item = desc->treeItem;
    // Columns 2 to 10 are wiped first so marks from an earlier word never linger. Marks are then
    // packed from column 2 without gaps.
    for (int column = 2; column <= lastColumn; ++column)
        item->setIcon(column, QIcon());
    const auto *xel = qobject_cast<const XelForm *>(desc->form);
    // Only XEL-08 forms carry condition marks; any other row ends with empty mark columns.
    if (!xel)
        return;
    const int word = xel->alarmFlags();
    int column = 2;
    // Bit 0x10 gates the loop marks. Each of the four loops set in loopAlarmBits takes one column,
    // iconed by that loop's stubType 1 to 4. Any other stubType still takes its column and leaves
    // it empty. Example: loops 0 and 2 alarmed and 0x40 set: loops in columns 2 and 3, temperature
    // in 4.
    if (word & 0x10) {
        for (int loop = 0; loop < 4; ++loop) {
            if (!(xel->loopAlarmBits() & (1 << loop)))
                continue;
            switch (xel->stubType[loop]) {
            case 1:
                item->setIcon(column, securityLoopIcon);
                item->setToolTip(column, tr("Security"));
                break;
            case 2:
                item->setIcon(column, fireLoopIcon);
                item->setToolTip(column, tr("Firefighter"));
                break;
            case 3:
                item->setIcon(column, floodLoopIcon);
                item->setToolTip(column, tr("Flooding"));
                break;
            case 4:
                item->setIcon(column, customLoopIcon);
                item->setToolTip(column, tr("Custom"));
                break;
            default:
                break;
            }
            ++column;
        }
    }
    // At most 4 loop columns plus 5 condition columns fit exactly in columns 2 to 10. QT_TR_NOOP
    // only marks the tips; tr translates them when they are set. The two power inputs share one
    // icon and differ by tip.
    const struct {
        int bit;
        const QIcon *icon;
        const char *tip;
    } conditions[] = {
        {0x20, &humidityIcon, QT_TR_NOOP("Humidity")},
        {0x40, &temperatureIcon, QT_TR_NOOP("Temperature")},
        {0x80, &batteryIcon, QT_TR_NOOP("Battery")},
        {0x100, &powerInputIcon, QT_TR_NOOP("Input 220_1")},
        {0x200, &powerInputIcon, QT_TR_NOOP("Input 220_2")},
    };
    for (const auto &condition : conditions) {
        if (!(word & condition.bit))
            continue;
        item->setIcon(column, *condition.icon);
        item->setToolTip(column, tr(condition.tip));
        ++column;
    }
}

// ---- Removal

void MainWindow::forgetNode(GatewayDesc *desc)
{
    if (!desc)
        return;
    // An open dialog, or the wizard, still holding this record is removed or told, so it cannot
    // hand back the record once it is freed. nodeRemoving lets other holders drop their
    // references.
    if (nodeDialog && nodeDialog->desc == desc) {
        delete nodeDialog;
        nodeDialog = nullptr;
    }
    if (deviceDialog && deviceDialog->widget && deviceDialog->widget->desc == desc) {
        delete deviceDialog;
        deviceDialog = nullptr;
    }
    if (addWizard)
        addWizard->forgetNode(desc);
    emit nodeRemoving(desc);
}

// Closes a device's form: its outstanding request is dropped, its tab or window goes.
static void dropForm(GatewayDesc *desc)
{
    if (!desc->form)
        return;
    // The outstanding request is cancelled before the form is deleted. desc->form is then nulled
    // so later checks see no form.
    desc->form->cancelRequest();
    delete desc->form;
    desc->form = nullptr;
}

static void freeRecord(GatewayDesc *desc)
{
    // The XEL-08 part is freed with the record; desc must not be used after this.
    delete desc->xelDesc;
    delete desc;
}

void MainWindow::deleteItem(GatewayDesc *desc)
{
    if (!desc)
        return;
    // An object takes its whole subtree with it. The object's ancestors are still put right,
    // because removeNodeTree takes each descendant device's count off that device's own parents. A
    // device just takes its own count off its ancestors.
    if (desc->type == GatewayDesc::Object) {
        removeNodeTree(desc->firstChild);
        desc->firstChild = nullptr;
    } else if (desc->alarmCount > 0) {
        removeAlarmsFromParents(desc->parent, desc->alarmCount);
    }
    QTreeWidgetItem *item = desc->treeItem;
    // When the row has a parent item, that item becomes current, so the next command acts on the
    // enclosing object.
    if (item && item->parent())
        currentItem = item->parent();
    // The record leaves the chain but is not freed here; the caller frees it.
    NodeChain::unlink(desc);
    if (item) {
        qDebug() << "delete item" << item->text(0);
        if (MTreeWidget *tree = objectTree())
            tree->removeItemWidget(item, 0);
        // Deleting the item also deletes any child items still under it.
        delete item;
    }
    desc->treeItem = nullptr;
}

void MainWindow::removeNodeTree(GatewayDesc *desc)
{
    // All later siblings go too: everything below each of them first, then the
    // siblings themselves from the last to the first.
    const QList<GatewayDesc *> chain = [desc] {
        QList<GatewayDesc *> list;
        for (GatewayDesc *node = desc; node; node = node->nextSibling)
            list.append(node);
        return list;
    }();
    // This runs depth first, so the descendants of every sibling go before any sibling itself.
    for (GatewayDesc *node : chain) {
        removeNodeTree(node->firstChild);
        node->firstChild = nullptr;
    }
    MTreeWidget *tree = objectTree();
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        GatewayDesc *node = *it;
        QTreeWidgetItem *item = node->treeItem; // read before the record goes
        nodeList.removeAll(node);
        // A device gives up its alarm count, its dialogs, its form and its combo entry; an object
        // only needs its dialogs forgotten.
        if (node->type != GatewayDesc::Object) {
            if (node->alarmCount > 0)
                removeAlarmsFromParents(node->parent, node->alarmCount);
            forgetNode(node);
            dropForm(node);
            if (deviceTab)
                deviceTab->removeDeviceFromCombo(node);
        } else {
            forgetNode(node);
        }
        // The database row goes while the record still exists, then the record is freed, and only
        // then its item, through the pointer saved above.
        removeGatewayInDatabase(node);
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
static bool askOkCancel(const QString &title, const QString &text, const QString &iconPath,
                        Qt::TextFormat format)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setTextFormat(format);
    box.setWindowIcon(QIcon(iconPath));
    box.setWindowFlags((box.windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    box.setDefaultButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setFocus();
    // Only an explicit OK returns true.
    return box.exec() == QMessageBox::Ok;
}

bool MainWindow::confirmRemoval(const QString &text)
{
    return askOkCancel(tr("XEL Dozidez"), text, QStringLiteral(":/resource/icons8-удалить-свойство-40.png"),
                       Qt::PlainText);
}

void MainWindow::removeDevice()
{
    GatewayDesc *node = findNodeByItem(currentItem);
    // The root row, or any node without a parent, is never removed.
    if (!node || node->treeItem == rootItem || !node->parent)
        return;
    const bool isObject = node->type == GatewayDesc::Object;
    const QString text = isObject
        ? tr("Delete this object and all associated devices: %1?").arg(nodePath(node))
        : tr("Delete the device and all related data in the database %1?").arg(devicePath(node));
    if (!confirmRemoval(text))
        return;
    // The question ran its own event loop: act only on a node that is still there.
    if (!nodeList.contains(node))
        return;
    // deleteItem removes the row, plus an object's whole subtree. The record's own dialogs, form
    // and combo entry go next, then it leaves nodeList.
    deleteItem(node);
    forgetNode(node);
    if (!isObject) {
        dropForm(node);
        if (deviceTab)
            deviceTab->removeDeviceFromCombo(node);
    }
    nodeList.removeAll(node);
    MTreeWidget *tree = objectTree();
    if (tree) {
        fitNameColumn(tree);
        // currentItem was moved to the removed row's parent by deleteItem, so the view's selection
        // follows it.
        tree->setCurrentItem(currentItem);
    }
    updateRemoveAction();
    // The database row is removed before freeRecord because removeGatewayInDatabase still receives
    // the record.
    removeGatewayInDatabase(node);
    freeRecord(node);
}

// ---- Moving by drag and drop

bool MainWindow::confirmMove(GatewayDesc *desc, GatewayDesc *target)
{
    const QString text = desc->type == GatewayDesc::Object
        ? tr("Move object <b>%1</b><br> to object <b>%2</b>?")
        : tr("Move device <b>%1</b><br> to object <b>%2</b>?");
    return askOkCancel(tr("Move the device"),
                       text.arg(nodePath(desc).toHtmlEscaped(), nodePath(target).toHtmlEscaped()),
                       QStringLiteral(":/resource/select_all_32_32.png"), Qt::RichText);
}

bool MainWindow::moveNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    GatewayDesc *dest = findNodeByItem(target);
    // Only an object can receive a dropped node. A false result leaves the tree exactly as it was.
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
    if (!nodeList.contains(node) || !nodeList.contains(dest) || NodeChain::isWithin(dest, node))
        return false;

    if (node->type != GatewayDesc::Object) {
        // deleteItem takes the device's count off the old ancestors and
        // insertNodeItem puts the same count on the new ones.
        deleteItem(node);
        // insertNodeItem places relative to the current item, so the target becomes current first.
        currentItem = dest->treeItem;
        insertNodeItem(node);
    } else {
        // An object keeps its record, its children chain and its child items. It is unlinked, its
        // count leaves the old ancestors, its item is replaced by a new one under the target, and
        // the old item's children move onto the new one.
        GatewayDesc *oldParent = node->parent;
        NodeChain::unlink(node);
        removeAlarmsFromParents(oldParent, node->alarmCount);
        QTreeWidgetItem *oldItem = node->treeItem;
        // takeChildren detaches the child items before the old item is deleted, so the subtree's
        // rows survive the deletion.
        const QList<QTreeWidgetItem *> kids = oldItem->takeChildren();
        delete oldItem;
        node->treeItem = nullptr;
        currentItem = dest->treeItem;
        addFuncNode(node);
        node->treeItem->addChildren(kids);
        // The new item starts with the plain object icon, so a positive count restores the alarm
        // icon.
        if (node->alarmCount > 0)
            node->treeItem->setIcon(0, objectAlarmIcon);
        // The same count now goes onto the target and every ancestor above it.
        addAlarmsToParents(dest, node->alarmCount);
    }
    // The move is stored, and true tells the caller the drop went through.
    updateDatabaseConfig(node);
    return true;
}

// ---- Commands

void MainWindow::respConextMenuRequest(const QPoint &pos)
{
    MTreeWidget *tree = objectTree();
    if (!tree)
        return;
    QTreeWidgetItem *item = tree->itemAt(pos);
    currentItem = item;
    // The previous menu is deleted and a new one is built for each request.
    delete treeContextMenu;
    treeContextMenu = new QMenu(this);
    // Actions that were never created are skipped.
    auto add = [this](QAction *action) {
        if (action)
            treeContextMenu->addAction(action);
    };
    QAction *stopAction = findChild<QAction *>(QStringLiteral("actionstop_communicating"));
    // A click on empty space makes the root current and offers only the two add commands, with
    // delete disabled.
    if (!item) {
        if (deleteAction)
            deleteAction->setEnabled(false);
        currentItem = rootItem;
        tree->setCurrentItem(rootItem);
        add(addObjectAction);
        add(addDeviceAction);
    } else if (item == rootItem) {
        if (deleteAction)
            deleteAction->setEnabled(false);
        add(expandBranchAction);
        treeContextMenu->addSeparator();
        add(addObjectAction);
        add(addDeviceAction);
        add(editAction);
    } else {
        if (deleteAction)
            deleteAction->setEnabled(true);
        const GatewayDesc *node = findNodeByItem(item);
        // Objects get expand, add, edit and delete. Every other row gets the device menu, with
        // stop communicating and the web page.
        if (node && node->type == GatewayDesc::Object) {
            add(expandBranchAction);
            treeContextMenu->addSeparator();
            add(addObjectAction);
            add(addDeviceAction);
            add(editAction);
            add(deleteAction);
        } else {
            add(addObjectAction);
            add(addDeviceAction);
            add(stopAction);
            add(editAction);
            add(deleteAction);
            add(webAction);
        }
    }
    // exec blocks at the cursor until the menu closes.
    treeContextMenu->exec(QCursor::pos());
}

static void dressDialog(QWidget *dialog, const SettingDialog *settings)
{
    // The font size is applied only when settings exist; the help button is always removed.
    if (settings) {
        QFont font = dialog->font();
        font.setPointSize(settings->fontSize);
        dialog->setFont(font);
    }
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void MainWindow::addNode_menu()
{
    // Any earlier name dialog is deleted first, so at most one is open.
    delete nodeDialog;
    nodeDialog = new cl_addNode(uniquePointName(QStringLiteral("Point_")), this);
    dressDialog(nodeDialog, settingDialog);
    nodeDialog->setWindowTitle(tr("Add objects"));
    nodeDialog->lineEdit->setFocus();
    // Both OK and Cancel end in addFuncSlotNode.
    connect(nodeDialog, &cl_addNode::returnValue, this, &MainWindow::addFuncSlotNode);
    nodeDialog->show();
}

void MainWindow::addFuncSlotNode(GatewayDesc *desc)
{
    // Cancel on a new-object dialog hands back null, which stops here.
    if (!desc || !currentItem)
        return;
    // The object is placed first, then numbered, listed and stored.
    addFuncNode(desc);
    desc->id = nodeIdCounter++;
    nodeList.append(desc);
    insertGatewayInDatabase(desc);
}

void MainWindow::addDevice()
{
    // Any earlier wizard is deleted first, so at most one is open.
    delete addWizard;
    addWizard = new AddObjWizard(this);
    dressDialog(addWizard, settingDialog);
    addWizard->setMainWindow(this);
    addWizard->connectMainWindow();
    addWizard->show();
}

// The finishing steps shared by every device placed with its form.
static void showPlaced(MainWindow *w)
{
    if (MTreeWidget *tree = w->objectTree()) {
        tree->setCurrentItem(w->currentItem);
        fitNameColumn(tree);
    }
    if (w->editAction)
        w->editAction->setEnabled(true);
    if (w->deleteAction)
        w->deleteAction->setEnabled(true);
}

// The end of placing a device that polls: shown, reachable, listed.
static void finishPlacing(MainWindow *w, GatewayDesc *desc)
{
    showPlaced(w);
    // The address check starts before the record joins nodeList.
    if (desc->form)
        desc->form->checkAddress();
    w->nodeList.append(desc);
}

static void showOwnWindow(BaseDevice *form)
{
    // A top-level window instead of a tab. ownWindow makes respItemClick raise this window rather
    // than add a tab.
    form->setWindowFlags(Qt::Window);
    form->ownWindow = true;
    form->showNormal();
}

void MainWindow::addObjectSlot(GatewayDesc *desc)
{
    qDebug() << Q_FUNC_INFO << "addObjectSlot";
    if (!desc) {
        qCritical() << "addObjectSlot" << ": desc = 0";
        return;
    }
    if (!addWizard) {
        qCritical() << "addObjectSlot" << ": addObjectForm = 0";
        return;
    }
    if (!currentItem) {
        qCritical() << "addObjectSlot" << ": mnItem = 0";
        return;
    }
    // Mode 1 places a gateway or converter at once. Mode 2 only builds an XEL-08 form in its own
    // window. Mode 3 builds one that reads the chosen node's stored settings. Mode 4 places, lists
    // and stores an XEL-08 at once and downloads its settings. Modes 2 and 3 leave placing to
    // slotSaveXEL, which places a record not yet in nodeList.
    switch (addWizard->addMode) {
    case 1:
        desc->id = nodeIdCounter++;
        addDev(desc);
        insertGatewayInDatabase(desc);
        break;
    case 2:
        desc->id = nodeIdCounter++;
        deviceForms->createXelForm(desc);
        if (auto *form = qobject_cast<XelForm *>(desc->form)) {
            form->setSnmpClient(&snmpClient);
            form->setDeviceNameText(uniquePointName(QStringLiteral("Device_")));
            showOwnWindow(form);
        }
        break;
    case 3: {
        GatewayDesc *source = addWizard->selectedNode;
        // Without a chosen source node nothing is numbered or built.
        if (!source)
            break;
        desc->id = nodeIdCounter++;
        if (!desc->xelDesc)
            desc->xelDesc = new XelDesc;
        auto *form = new XelForm(desc);
        desc->form = form;
        if (settingDialog)
            form->applySettings(settingDialog);
        // The source node's id selects which stored XEL-08 settings the new form reads.
        readXELDatabase(desc, uint(source->id));
        form->setSnmpClient(&snmpClient);
        deviceForms->connectDeviceForm(form);
        form->setDeviceNameText(uniquePointName(QStringLiteral("Device_")));
        showOwnWindow(form);
        break;
    }
    case 4: {
        desc->id = nodeIdCounter++;
        deviceForms->createXelForm(desc);
        auto *form = qobject_cast<XelForm *>(desc->form);
        if (form)
            form->setSnmpClient(&snmpClient);
        insertNodeItem(desc);
        showPlaced(this);
        nodeList.append(desc);
        insertGatewayInDatabase(desc);
        if (form) {
            form->showIpAddress();
            form->downloadXelSettings();
            form->busy = true;
            form->checkAddress();
        }
        break;
    }
    default:
        break;
    }
    // The combo gets the record in every mode.
    if (deviceTab)
        deviceTab->addDeviceToCombo(desc);
}

void MainWindow::addDevSlot(GatewayDesc *desc)
{
    addDev(desc);
}

void MainWindow::addDev(GatewayDesc *desc)
{
    if (!desc) {
        qCritical() << "addDev" << ": desc = 0";
        return;
    }
    // Objects and XEL-08 records are ignored here.
    if (desc->type == GatewayDesc::Object || desc->type == GatewayDesc::Xel)
        return;
    // createGatewayForm leaves the form unwired; connectDeviceForm wires it once the row exists
    // and the form is set up.
    deviceForms->createGatewayForm(desc);
    insertNodeItem(desc);
    if (BaseDevice *form = desc->form) {
        form->descriptionWork(desc->descrpt);
        form->ownWindowPos = pos();
        form->setSnmpClient(&snmpClient);
        deviceForms->connectDeviceForm(form);
    }
    finishPlacing(this, desc);
}

void MainWindow::addXelNode(GatewayDesc *desc)
{
    if (!desc)
        return;
    // A form that already exists, such as one the wizard built, is wired here; otherwise
    // createXelForm builds one that comes wired.
    if (auto *form = qobject_cast<XelForm *>(desc->form)) {
        form->ownWindowPos = pos();
        form->setSnmpClient(&snmpClient);
        deviceForms->connectDeviceForm(form);
    } else {
        deviceForms->createXelForm(desc);
        if (desc->form)
            desc->form->setSnmpClient(&snmpClient);
    }
    insertNodeItem(desc);
    finishPlacing(this, desc);
}

void MainWindow::slotSaveXEL(GatewayDesc *desc)
{
    if (!desc)
        return;
    // A record already in nodeList is only renamed in the database; a new one is placed, listed
    // and stored.
    const bool known = nodeList.contains(desc);
    auto *form = qobject_cast<XelForm *>(desc->form);
    if (desc->xelDesc) {
        const QHostAddress pending = desc->xelDesc->newIpAddress;
        // A pending address that differs from the current one is checked against every other
        // record. Only a clash asks the operator.
        if (!pending.isNull() && pending != desc->ipaddr) {
            bool taken = false;
            for (const GatewayDesc *other : std::as_const(nodeList))
                if (other != desc && other->ipaddr == pending)
                    taken = true;
            // With no clash the new address is written without asking. A refused duplicate clears
            // the pending address, the current address and the edit field.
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
        updateDatabaseRename(desc);
    } else {
        insertNodeItem(desc);
        showPlaced(this);
        nodeList.append(desc);
        insertGatewayInDatabase(desc);
    }
    // The bypass column is refreshed after every save.
    if (desc->treeItem)
        setTreeItemBpssState(desc);
    if (desc->form)
        desc->form->checkAddress();
    if (deviceTab)
        deviceTab->renameDeviceInCombo(desc);
}

void MainWindow::configureDevice()
{
    GatewayDesc *node = findNodeByItem(currentItem);
    if (!node)
        return;
    // Gateways and converters open the edit dialog, an XEL-08 opens its form as a click would, and
    // objects get the name dialog.
    switch (node->type) {
    case GatewayDesc::Gateway:
    case GatewayDesc::Converter:
        // One device dialog at a time; an earlier one is deleted.
        delete deviceDialog;
        deviceDialog = new editGat(node, this);
        deviceDialog->setWindowFlags(deviceDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        deviceDialog->setWindowIcon(editIcon);
        deviceDialog->setWindowTitle(tr("Edit device"));
        // Both edit dialogs hand their record to editNode.
        connect(deviceDialog, &editGat::returnDev, this, &MainWindow::editNode);
        deviceDialog->show();
        break;
    case GatewayDesc::Xel:
        respItemClick(currentItem);
        break;
    case GatewayDesc::Object:
        delete nodeDialog;
        nodeDialog = new cl_addNode(node, nullptr);
        nodeDialog->setWindowFlags(nodeDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        nodeDialog->setWindowTitle(tr("Edit objects"));
        nodeDialog->lineEdit->setFocus();
        connect(nodeDialog, &cl_addNode::returnValue, this, &MainWindow::editNode);
        nodeDialog->show();
        break;
    default:
        break;
    }
}

void MainWindow::editNode(GatewayDesc *desc)
{
    qDebug() << "editNode";
    // A record that has left nodeList while the dialog was open is ignored.
    if (!desc || !nodeList.contains(desc))
        return;
    if (desc->treeItem)
        desc->treeItem->setText(0, desc->name);
    // Devices also refresh their tip, their form and their combo entry; the database rename
    // happens for every kind.
    if (desc->type != GatewayDesc::Object) {
        if (desc->treeItem)
            desc->treeItem->setToolTip(0, plainToolTip(desc->descrpt));
        if (desc->form) {
            desc->form->descriptionWork(desc->descrpt);
            desc->form->updateDevice(desc);
        }
        if (deviceTab)
            deviceTab->renameDeviceInCombo(desc);
    }
    if (MTreeWidget *tree = objectTree())
        fitNameColumn(tree);
    updateDatabaseRename(desc);
}

void MainWindow::respItemClick(QTreeWidgetItem *item)
{
    // The MINMAX slot is called first when that button reads ">".
    if (auto *panel = findChild<QAbstractButton *>(QStringLiteral("MINMAX"));
        panel && panel->text() == QLatin1String(">"))
        SlotMINMAX();
    GatewayDesc *node = findNodeByItem(item);
    // Only devices that have a form respond to a click.
    if (!node || node->type == GatewayDesc::Object || !node->form)
        return;
    BaseDevice *form = node->form;
    // A form in its own window is raised, a form in a tab is brought to front, and otherwise the
    // form is opened as a new tab.
    if (form->ownWindow) {
        form->showNormal();
        form->activateWindow();
    } else if (form->tabIndex != -1) {
        // The stored index goes stale when a tab to its left is closed; the tab
        // itself is found from the form.
        if (deviceTab && deviceTab->indexOf(form) != -1)
            deviceTab->setCurrentIndex(deviceTab->indexOf(form));
    } else if (deviceTab) {
        // On first opening the form is refreshed, turned into a plain widget, appended as the last
        // tab and given that tab's index.
        form->updateDevice(node);
        form->setWindowFlags(Qt::Widget);
        deviceTab->addTab(form, node->name);
        form->tabIndex = deviceTab->count() - 1;
        deviceTab->setCurrentIndex(form->tabIndex);
        form->setCurrentTab(0);
        deviceTab->setTabStateIcon(node);
    }
}

void MainWindow::sltMainOpenWEB()
{
    const GatewayDesc *node = findNodeByItem(currentItem);
    if (!node || node->type == GatewayDesc::Object)
        return;
    // The device's address follows the http scheme; a record with no address gives just the
    // scheme.
    const QString address = node->ipaddr.isNull() ? QString() : node->ipaddr.toString();
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address));
}
