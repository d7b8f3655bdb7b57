#pragma once

#include <QTreeWidget>

class MainWindow;

// The main window's object tree; moves nodes by drag and drop.
class MTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit MTreeWidget(QWidget *parent = nullptr);

    void setMainWindow(MainWindow *window);

private:
    MainWindow *m_mainWindow = nullptr;
};
