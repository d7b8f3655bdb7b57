/*
 * Gives each row an empty rectangle while the list is hidden.
 */
#include "history/loglistview.h"

#include <QModelIndex>

LogListView::LogListView(QWidget *parent) : QListView(parent) {}

QRect LogListView::visualRect(const QModelIndex &index) const
{
    return isVisible() ? QListView::visualRect(index) : QRect();
}
