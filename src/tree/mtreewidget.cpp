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
    // With a layout pending the view only notes what is expanded meanwhile (an
    // alarm opens the branches above its device) and lays out every row once.
    if (m_held++ == 0)
        scheduleDelayedItemsLayout();
}

void MTreeWidget::releaseUpdates()
{
    if (m_held == 0 || --m_held > 0)
        return;
    if (m_changedWhileHeld) {
        m_changedWhileHeld = false;
        // The header took every change itself and fits its columns once, with
        // the pending layout; the rows are painted again together.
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
