// MainWindow: the object tree's slots and lookups.
#include "app/mainwindow.h"
#include "tree/gatewaydesc.h"

GatewayDesc *MainWindow::findNodeById(int id) const { return findNodeInList(nodeList, id); }
GatewayDesc *MainWindow::findNodeInList(const QList<GatewayDesc *> &list, int id)
{
    for (GatewayDesc *node : list)
        if (node->id == id)
            return node;
    return nullptr;
}
GatewayDesc *MainWindow::findNodeByItem(QTreeWidgetItem *item) const
{
    for (GatewayDesc *node : nodeList)
        if (node->treeItem == item)
            return node;
    return nullptr;
}
bool MainWindow::isAddressUsed(const GatewayDesc *) const { return false; }
void MainWindow::listWizardCandidates(QList<CandidateItem *> &) const {}
QString MainWindow::devicePath(GatewayDesc *node) const { return nodePath(node); }
QString MainWindow::uniquePointName(const QString &) const { return QString(); }
bool MainWindow::isNameInTree(const QString &) const { return false; }

void MainWindow::addFuncSlotNode(GatewayDesc *) {}
void MainWindow::addNode_menu() {}
void MainWindow::addDevice() {}
void MainWindow::addDevSlot(GatewayDesc *) {}
void MainWindow::addObjectSlot(GatewayDesc *) {}
void MainWindow::iconToTree(GatewayDesc *) {}
void MainWindow::editNode(GatewayDesc *) {}
void MainWindow::removeDevice() {}
void MainWindow::configureDevice() {}
void MainWindow::slotSaveXEL(GatewayDesc *) {}
void MainWindow::sltMainOpenWEB() {}
void MainWindow::respConextMenuRequest(const QPoint &) {}
void MainWindow::respItemClick(QTreeWidgetItem *) {}

void MainWindow::insertNodeItem(GatewayDesc *) {}
void MainWindow::addFuncNode(GatewayDesc *) {}
void MainWindow::alarmToParents(GatewayDesc *) {}
void MainWindow::notAlarmToParents(GatewayDesc *) {}
void MainWindow::addAlarmsToParents(GatewayDesc *, int) {}
void MainWindow::removeAlarmsFromParents(GatewayDesc *, int) {}
void MainWindow::setTreeItemStopState(GatewayDesc *) {}
void MainWindow::setTreeItemBpssState(GatewayDesc *) {}
void MainWindow::deleteItem(GatewayDesc *) {}
void MainWindow::removeNodeTree(GatewayDesc *) {}
bool MainWindow::confirmMove(GatewayDesc *, GatewayDesc *) { return false; }
bool MainWindow::moveNode(QTreeWidgetItem *, QTreeWidgetItem *) { return false; }
