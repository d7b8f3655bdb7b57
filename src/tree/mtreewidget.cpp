#include "tree/mtreewidget.h"

MTreeWidget::MTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

void MTreeWidget::setMainWindow(MainWindow *window)
{
    m_mainWindow = window;
}
