#pragma once

#include <QWizard>

struct GatewayDesc;
class MainWindow;
class pageWizard1;
namespace Ui {
class AddObjWizard;
}

// The add-device wizard: kind, XEL-08 entry method, and a final page that hands
// one new device record to the main window's addObjectSlot.
class AddObjWizard : public QWizard
{
    Q_OBJECT
public:
    explicit AddObjWizard(QWidget *parent = nullptr);
    ~AddObjWizard() override;

    void setMainWindow(MainWindow *window);
    void connectMainWindow();
    // The node is about to be freed: the wizard forgets every reference to it.
    void forgetNode(GatewayDesc *node);
    pageWizard1 *finalPage() const;

    int addMode = 0;
    GatewayDesc *selectedNode = nullptr;
    Ui::AddObjWizard *ui = nullptr;

private:
    MainWindow *m_mainWindow = nullptr;
};
