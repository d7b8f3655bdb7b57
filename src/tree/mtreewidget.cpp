#include "tree/mtreewidget.h"

#include <QDebug>
#include <QDropEvent>

#include "app/mainwindow.h"

MTreeWidget::MTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

void MTreeWidget::setMainWindow(MainWindow *window)
{
    m_mainWindow = window;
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
    if (m_mainWindow && dragged)
        m_mainWindow->moveNode(dragged, target);
    event->setDropAction(Qt::IgnoreAction);
}
