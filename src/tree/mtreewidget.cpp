#include "tree/mtreewidget.h"

#include "tree/treeitemdelegate.h"

#include <QDebug>
#include <QDropEvent>

MTreeWidget::MTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setItemDelegate(new TreeItemDelegate(this));
}

void MTreeWidget::setDropHandler(DropHandler handler)
{
    m_dropHandler = std::move(handler);
}

void MTreeWidget::holdUpdates()
{
    ++m_held;
}

void MTreeWidget::expandRow(QTreeWidgetItem *item)
{
    if (!item || item->isExpanded())
        return;
    // With a layout pending the view only notes what is expanded meanwhile (an
    // alarm opens the branches above its device) and lays out every row once.
    // A hold in which nothing opens (acknowledgements, a stopped device, alarms
    // under open branches) keeps the layout it has: laying out every row of a
    // large tree again would cost as much as the rest of the batch.
    if (m_held > 0 && !m_layoutPending) {
        m_layoutPending = true;
        scheduleDelayedItemsLayout();
    }
    item->setExpanded(true);
}

void MTreeWidget::releaseUpdates()
{
    if (m_held == 0 || --m_held > 0)
        return;
    m_layoutPending = false;
    if (m_changedWhileHeld) {
        m_changedWhileHeld = false;
        // The header took every change itself and fits its columns once; the
        // rows are painted again together (and laid out again first when a row
        // was opened meanwhile).
        viewport()->update();
    }
}

void MTreeWidget::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (m_held > 0) {
        m_changedWhileHeld = true;
        return;
    }
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
}

void MTreeWidget::dropEvent(QDropEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        event->setDropAction(Qt::IgnoreAction);
        return;
    }
    if (event->source() != this)
        return;
    QTreeWidgetItem *dragged = currentItem();
    qDebug() << "drag  item" << (dragged ? dragged->text(0) : QString());
    QTreeWidgetItem *target = itemFromIndex(index);
    if (m_dropHandler && dragged)
        m_dropHandler(dragged, target);
    event->setDropAction(Qt::IgnoreAction);
}
