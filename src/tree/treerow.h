#pragma once

#include <QTreeWidgetItem>
#include <QVariant>

#include "forms/accessiblenames.h"

// A row of the object tree. It shows the node's name; a screen reader reads the
// name with the state the row's icon shows ("east, Connection lost", "Site 1,
// Alarm inside"), or the name alone while all is in order. The words follow the
// name whoever renames the row, in the language in force when they are read.
class TreeRow : public QTreeWidgetItem
{
public:
    TreeRow() = default;

    // Where the state is kept (as an int of AccessibleNames::DeviceState).
    static constexpr int StateRole = Qt::UserRole + 1;
    // Keeps the state of `item`'s node: what its icon shows.
    static void setState(QTreeWidgetItem *item, AccessibleNames::DeviceState state);
    static AccessibleNames::DeviceState state(const QTreeWidgetItem *item);

    QVariant data(int column, int role) const override;
};
