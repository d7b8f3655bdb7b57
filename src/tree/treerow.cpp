#include "tree/treerow.h"

void TreeRow::setState(QTreeWidgetItem *item, AccessibleNames::DeviceState state)
{
    if (item && TreeRow::state(item) != state)
        item->setData(0, StateRole, int(state));
}

AccessibleNames::DeviceState TreeRow::state(const QTreeWidgetItem *item)
{
    return item ? AccessibleNames::DeviceState(item->QTreeWidgetItem::data(0, StateRole).toInt())
                : AccessibleNames::DeviceState::Normal;
}

QVariant TreeRow::data(int column, int role) const
{
    if (column == 0 && role == Qt::AccessibleTextRole) {
        const AccessibleNames::DeviceState said = state(this);
        if (said != AccessibleNames::DeviceState::Normal)
            return AccessibleNames::withState(text(0), said);
    }
    return QTreeWidgetItem::data(column, role);
}
