// MainWindow: XEL-08 controllers that call in over the TCP link.
//
// The window's TCP server listens; XelLinkServer takes its connections, asks each
// who it is, closes those that do not say within its time limit or report the
// identity 0, and hands out the identified ones. Each identified link gets a
// stand-in node and form; the form's infoReady then brings it to newFormReceive,
// which gives the link to the stored node of that identity or stores a new node.
#include "app/mainwindow.h"

#include <QDebug>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "forms/settingdialog.h"
#include "tree/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xellink.h"
#include "xel/xellinkserver.h"
#include "xel/xeltraps.h"

namespace {

// The stand-in node and form of a link that has just told its identity. The
// node is in no list, no tree and no database until newFormReceive stores it.
void receiveLink(MainWindow *w, XelLink *link)
{
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Xel;
    node->name.clear();
    node->id = w->nodeIdCounter++;
    node->stopComm = true;
    node->xelDesc = new XelDesc;
    auto *form = new XelForm(node);
    node->form = form;
    form->applySettings(w->settingDialog);
    form->setSnmpClient(&w->snmpClient);
    form->ownWindowPos = w->pos();
    QObject::connect(form, &XelForm::infoReady, w, &MainWindow::newFormReceive);
    form->attachTcpLink(link);
}

// Frees a stand-in once its form is gone; the form goes when control is back in
// the event loop (it is still handling the link's frame).
void discardStandIn(XelForm *form)
{
    GatewayDesc *node = form->desc;
    form->cancelRequest();
    QObject::connect(form, &QObject::destroyed, form, [node] {
        if (node) {
            delete node->xelDesc;
            delete node;
        }
    });
    form->deleteLater();
}

} // namespace

void MainWindow::newConnection()
{
    if (!xelLinkServer) {
        xelLinkServer = new XelLinkServer(this);
        connect(xelLinkServer, &XelLinkServer::linkIdentified, this,
                [this](XelLink *link) { receiveLink(this, link); });
    }
    xelLinkServer->acceptPending(&tcpServer);
}

void MainWindow::newFormReceive(XelForm *form)
{
    if (!form || !form->desc)
        return;
    disconnect(form, &XelForm::infoReady, this, &MainWindow::newFormReceive);
    GatewayDesc *node = form->desc;
    const qint64 identity = node->macID;

    // Only a XEL-08 node with its form can take a link: the identity 0 of the
    // nodes that have none (the objects among them) is never a match.
    GatewayDesc *found = nullptr;
    if (identity != 0) {
        for (GatewayDesc *d : std::as_const(nodeList)) {
            if (d != node && d->type == GatewayDesc::Xel && d->macID == identity) {
                found = d;
                break;
            }
        }
    }
    if (identity == 0 || (found && !qobject_cast<XelForm *>(found->form))) {
        qWarning() << "newFormReceive" << "identity" << identity << "has no XEL-08 form to take its link;"
                   << "connection closed";
        if (XelLink *link = form->takeTcpLink())
            link->close();
        discardStandIn(form);
        return;
    }

    if (found) {
        qDebug() << "find exist XEL" << XelTraps::escapeControls(found->name);
        auto *owner = qobject_cast<XelForm *>(found->form);
        if (XelLink *held = owner->tcpLink()) {
            const XelLink *claim = form->tcpLink();
            qWarning().noquote() << "newFormReceive" << "identity" << QString::number(identity) << "of node"
                                 << XelTraps::escapeControls(found->name) << "linked from" << held->peerText()
                                 << "is claimed from" << (claim ? claim->peerText() : QString()) << "under the name"
                                 << XelTraps::escapeControls(node->name) << "; the node keeps its name";
        }
        owner->attachTcpLink(form->takeTcpLink());
        owner->hideStatSettingsTabs();
        discardStandIn(form);
        return;
    }

    // Every identity that calls in is a node of its own: a bound on them keeps a
    // peer that makes up identities from filling the tree and the database.
    if (xelLinkNodesMade >= xelLinkNodeLimit) {
        if (!xelLinkLimitNoted) {
            xelLinkLimitNoted = true;
            const XelLink *link = form->tcpLink();
            qWarning().noquote() << "newFormReceive" << xelLinkNodeLimit
                                 << "new XEL-08 nodes made by the link in this run; further new identities are refused,"
                                 << "the first from" << (link ? link->peerText() : QString());
            storeController->addGeneralMessage(tr("XEL-08 link: %1 new devices stored since the start; further new devices are refused")
                                  .arg(xelLinkNodeLimit));
        }
        if (XelLink *link = form->takeTcpLink())
            link->close();
        discardStandIn(form);
        return;
    }
    ++xelLinkNodesMade;
    qDebug() << "Create new XEL" << XelTraps::escapeControls(node->name);
    {
        const XelLink *link = form->tcpLink();
        qWarning().noquote() << "newFormReceive" << "new XEL-08 node" << XelTraps::escapeControls(node->name)
                             << "identity" << QString::number(identity) << "from"
                             << (link ? link->peerText() : QString());
    }
    connectXelForm(form);
    form->pollInterval = settingDialog->flagInterval ? settingDialog->commonInterval : settingDialog->xelInterval;
    treeController->currentItem = treeController->rootItem;
    treeController->insertNodeItem(node);
    if (MTreeWidget *tree = treeController->objectTree()) {
        tree->setCurrentItem(treeController->currentItem);
        tree->scrollToItem(treeController->currentItem); // a device that calls in is shown, its branch opened
        if (tree->header()->sectionResizeMode(0) != QHeaderView::ResizeToContents)
            tree->resizeColumnToContents(0);
    }
    if (editAction)
        editAction->setEnabled(true);
    if (deleteAction)
        deleteAction->setEnabled(true);
    nodeList.append(node);
    storeController->insertGatewayInDatabase(node);
    form->hideStatSettingsTabs();
    form->showIpAddress();
    form->downloadXelSettings();
    // The download waits for an address; until the node has one, its link's
    // poll must not wait for the download.
    if (node->ipaddr.isNull())
        form->busy = false;
    form->checkAddress();
}
