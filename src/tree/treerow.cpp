#include "tree/treerow.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTreeWidget>

namespace {

// The rows `item` takes in its view with what is expanded below it: none when
// it is hidden.
int shownRows(const QTreeWidgetItem *item)
{
    if (item->isHidden())
        return 0;
    int rows = 1;
    if (item->isExpanded())
        for (int i = 0; i < item->childCount(); ++i)
            rows += shownRows(item->child(i));
    return rows;
}

// The row of `item` among the rows its view lays out (the rows a screen reader
// walks, from the first top-level row down through every expanded one); -1
// when it lies under a collapsed or hidden row, or is hidden itself.
int visualRow(const QTreeWidgetItem *item)
{
    const QTreeWidget *tree = item->treeWidget();
    if (!tree)
        return -1;
    int row = 0;
    for (const QTreeWidgetItem *it = item; it; it = it->parent()) {
        if (it->isHidden())
            return -1;
        const QTreeWidgetItem *parent = it->parent();
        if (parent && !parent->isExpanded())
            return -1;
        auto *mine = const_cast<QTreeWidgetItem *>(it); // the toolkit asks for a mutable item, and reads it only
        const int index = parent ? parent->indexOfChild(mine) : tree->indexOfTopLevelItem(mine);
        if (index < 0)
            return -1;
        for (int i = 0; i < index; ++i)
            row += shownRows(parent ? parent->child(i) : tree->topLevelItem(i));
        if (parent)
            ++row; // the parent's own row
    }
    return row;
}

// Tells a screen reader that the name of `item`'s row has changed, where the
// row is one it can reach.
void announceName(const QTreeWidgetItem *item)
{
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface *cell = TreeRow::readerCell(item)) {
        QAccessibleEvent event(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

QAccessibleInterface *TreeRow::readerCell(const QTreeWidgetItem *item)
{
    const int row = item ? visualRow(item) : -1;
    QAccessibleInterface *view = row >= 0 ? QAccessible::queryAccessibleInterface(item->treeWidget()) : nullptr;
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    return table && row < table->rowCount() ? table->cellAt(row, 0) : nullptr;
}

void TreeRow::change(QTreeWidgetItem *item, int role, int value)
{
    if (!item || item->QTreeWidgetItem::data(0, role).toInt() == value)
        return;
    const AccessibleNames::DeviceState before = readState(item);
    item->setData(0, role, value);
    if (readState(item) != before)
        announceName(item);
}

void TreeRow::setState(QTreeWidgetItem *item, AccessibleNames::DeviceState state)
{
    change(item, StateRole, int(state));
}

AccessibleNames::DeviceState TreeRow::state(const QTreeWidgetItem *item)
{
    return item ? AccessibleNames::DeviceState(item->QTreeWidgetItem::data(0, StateRole).toInt())
                : AccessibleNames::DeviceState::Normal;
}

void TreeRow::setUnconfirmed(QTreeWidgetItem *item, bool unconfirmed)
{
    change(item, UnconfirmedRole, int(unconfirmed));
}

AccessibleNames::DeviceState TreeRow::readState(const QTreeWidgetItem *item)
{
    const AccessibleNames::DeviceState shown = state(item);
    if (shown == AccessibleNames::DeviceState::Normal && item
        && item->QTreeWidgetItem::data(0, UnconfirmedRole).toBool())
        return AccessibleNames::DeviceState::AlarmEnded;
    return shown;
}

QVariant TreeRow::data(int column, int role) const
{
    if (column == 0 && role == Qt::AccessibleTextRole) {
        const AccessibleNames::DeviceState said = readState(this);
        if (said != AccessibleNames::DeviceState::Normal)
            return AccessibleNames::withState(text(0), said);
    }
    return QTreeWidgetItem::data(column, role);
}
