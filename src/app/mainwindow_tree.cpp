// MainWindow: the object tree's slots, handed to the tree controller.
#include "app/mainwindow.h"


// ---- Slots

void MainWindow::addFuncSlotNode(GatewayDesc *desc)
{
    // Each slot in this file passes its argument to the tree controller unchanged and returns
    // nothing, so any check on a null desc, item or selection is the controller's.
    m_treeController->addFuncSlotNode(desc);
}

void MainWindow::addNode_menu()
{
    m_treeController->addNode_menu();
}

void MainWindow::addDevice()
{
    m_treeController->addDevice();
}

void MainWindow::addDevSlot(GatewayDesc *desc)
{
    // The names differ here: this slot calls the controller's addDev, not a method named
    // addDevSlot.
    m_treeController->addDev(desc);
}

void MainWindow::addObjectSlot(GatewayDesc *desc)
{
    m_treeController->addObjectSlot(desc);
}

void MainWindow::iconToTree(GatewayDesc *desc)
{
    m_treeController->iconToTree(desc);
}

void MainWindow::editNode(GatewayDesc *desc)
{
    m_treeController->editNode(desc);
}

void MainWindow::removeDevice()
{
    m_treeController->removeDevice();
}

void MainWindow::configureDevice()
{
    m_treeController->configureDevice();
}

void MainWindow::slotSaveXEL(GatewayDesc *desc)
{
    m_treeController->slotSaveXEL(desc);
}

// Takes no argument, so the controller has to work out on its own which node is meant.
void MainWindow::sltMainOpenWEB()
{
    m_treeController->sltMainOpenWEB();
}

void MainWindow::respConextMenuRequest(const QPoint &pos)
{
    m_treeController->respConextMenuRequest(pos);
}

void MainWindow::respItemClick(QTreeWidgetItem *item)
{
    // The clicked item goes on as it came, whether or not it is null.
    m_treeController->respItemClick(item);
}
