#pragma once

#include <QTreeWidget>

#include <functional>

// The main window's object tree; moves nodes by drag and drop. The view never
// moves items by itself: a drop is handed to the drop handler (the tree
// controller's moveNode), which answers whether the node moved.
class MTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit MTreeWidget(QWidget *parent = nullptr);

    using DropHandler = std::function<bool(QTreeWidgetItem *dragged, QTreeWidgetItem *target)>;
    void setDropHandler(DropHandler handler);

    // While held, changes of the items' data (icons, colours) are kept in the
    // items but the view does not react to each one: a column that sizes itself
    // to its contents would measure every row again for every changed icon. The
    // release repaints once and lets the header fit its columns once. Holds nest.
    void holdUpdates();
    void releaseUpdates();
    bool updatesHeld() const { return m_held > 0; }
    // Opens a row; while held, the first row opened lays the tree out again once,
    // at the release.
    void expandRow(QTreeWidgetItem *item);

protected:
    void dropEvent(QDropEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    DropHandler m_dropHandler;
    int m_held = 0;
    bool m_changedWhileHeld = false;
    bool m_layoutPending = false;
};
