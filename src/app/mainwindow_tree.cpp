// MainWindow: the object tree's slots, handed to the tree controller.
#include "app/mainwindow.h"


// ---- Slots

void MainWindow::addFuncSlotNode(GatewayDesc *desc)
{
    treeController->addFuncSlotNode(desc);
}

void MainWindow::addNode_menu()
{
    treeController->addNode_menu();
}

void MainWindow::addDevice()
{
    treeController->addDevice();
}

void MainWindow::addDevSlot(GatewayDesc *desc)
{
    treeController->addDev(desc);
}

void MainWindow::addObjectSlot(GatewayDesc *desc)
{
    treeController->addObjectSlot(desc);
}

void MainWindow::iconToTree(GatewayDesc *desc)
{
    treeController->iconToTree(desc);
}

void MainWindow::editNode(GatewayDesc *desc)
{
    treeController->editNode(desc);
}

void MainWindow::removeDevice()
{
    treeController->removeDevice();
}

void MainWindow::configureDevice()
{
    treeController->configureDevice();
}

void MainWindow::slotSaveXEL(GatewayDesc *desc)
{
    treeController->slotSaveXEL(desc);
}

void MainWindow::sltMainOpenWEB()
{
    treeController->sltMainOpenWEB();
}

void MainWindow::respConextMenuRequest(const QPoint &pos)
{
    treeController->respConextMenuRequest(pos);
}

void MainWindow::respItemClick(QTreeWidgetItem *item)
{
    treeController->respItemClick(item);
}
