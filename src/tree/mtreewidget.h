#pragma once

#include <QTreeWidget>

class MainWindow;

// The main window's object tree; moves nodes by drag and drop. The view never
// moves items by itself: a drop is handed to the main window's moveNode.
class MTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit MTreeWidget(QWidget *parent = nullptr);

    void setMainWindow(MainWindow *window);
    MainWindow *mainWindow() const { return m_mainWindow; }

protected:
    void dropEvent(QDropEvent *event) override;

private:
    MainWindow *m_mainWindow = nullptr;
};
