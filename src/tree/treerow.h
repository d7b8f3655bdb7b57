#pragma once

#include <QTreeWidgetItem>
#include <QVariant>

#include "forms/accessiblenames.h"

class QAccessibleInterface;

// A row of the object tree. It shows the node's name; a screen reader reads the
// name with the state the row's icon and colour show ("east, Connection lost",
// "Site 1, Alarm inside", a device whose alarm ended unconfirmed "east, Alarm
// ended, not confirmed"), or the name alone while all is in order. The words
// follow the name whoever renames the row, in the language in force when they
// are read; a change of state tells the screen reader the row's new name.
class TreeRow : public QTreeWidgetItem
{
public:
    TreeRow() = default;

    // Where the state is kept (as an int of AccessibleNames::DeviceState).
    static constexpr int StateRole = Qt::UserRole + 1;
    // Where the row keeps whether it is painted as an alarm not confirmed yet.
    static constexpr int UnconfirmedRole = Qt::UserRole + 2;
    // Keeps the state of `item`'s node: what its icon shows.
    static void setState(QTreeWidgetItem *item, AccessibleNames::DeviceState state);
    static AccessibleNames::DeviceState state(const QTreeWidgetItem *item);
    // Keeps whether `item` is painted as an alarm that is not confirmed yet.
    static void setUnconfirmed(QTreeWidgetItem *item, bool unconfirmed);
    // The state a screen reader reads with the name: the icon's, or, for a
    // row whose icon shows all in order while it is still painted as an
    // alarm, AlarmEnded.
    static AccessibleNames::DeviceState readState(const QTreeWidgetItem *item);

    // The cell a screen reader reads for the row of `item` (its name column),
    // the one a change of its name is told of; null where the row does not
    // show among the rows of its view (under a closed or hidden row).
    static QAccessibleInterface *readerCell(const QTreeWidgetItem *item);

    QVariant data(int column, int role) const override;

private:
    // Sets `role` of column 0 to `value`; where that changes what a screen
    // reader reads, tells it the row's new name.
    static void change(QTreeWidgetItem *item, int role, int value);
};
