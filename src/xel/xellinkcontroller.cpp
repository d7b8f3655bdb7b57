// XelLinkController: XEL-08 controllers that call in over the TCP link, and the
// synchronisation dialog and its queue.
#include "xel/xellinkcontroller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>
#include <QWindow>

#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "forms/settingdialog.h"
#include "snmp/snmpclient.h"
#include "store/eventlog.h"
#include "xel/acceptconfig.h"
#include "xel/xelform.h"
#include "xel/xellink.h"
#include "xel/xellinkserver.h"
#include "xel/xeltraps.h"

namespace {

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

XelLinkController::XelLinkController(NodeRegistry &nodes, SnmpClient &snmpClient, EventLog &eventLog,
                                     QObject *parent)
    : QObject(parent), m_nodes(nodes), m_snmpClient(snmpClient), m_eventLog(eventLog)
{
    m_linkServer = new XelLinkServer(this);
    connect(m_linkServer, &XelLinkServer::linkIdentified, this, [this](XelLink *link) { receiveLink(link); });
    m_linkServer->watch(&m_tcpServer);
    connect(&m_tcpServer, &QTcpServer::newConnection, this, &XelLinkController::newConnection);
}

XelLinkController::~XelLinkController()
{
    // A synchronisation dialog after the first one has no parent.
    if (m_acceptConfigDialog && !m_acceptConfigDialog->parent())
        m_acceptConfigDialog->deleteLater();
    m_acceptConfigDialog = nullptr;
}

bool XelLinkController::listen(quint16 port)
{
    // Many devices call in together after a restart of the station.
    m_tcpServer.setListenBacklogSize(1024);
    // Every local address, IPv6 as well; IPv4 alone where the host has no IPv6.
    if (m_tcpServer.listen(QHostAddress::Any, port) || m_tcpServer.listen(QHostAddress::AnyIPv4, port))
        return true;
    qWarning() << "MainWindow" << "cannot listen on TCP port" << port << "for XEL-08 devices:"
               << m_tcpServer.errorString();
    return false;
}

// The stand-in node and form of a link that has just told its identity. The
// node is in no list, no tree and no database until newFormReceive stores it.
void XelLinkController::receiveLink(XelLink *link)
{
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Xel;
    node->name.clear();
    node->id = m_nodes.takeId();
    node->stopComm = true;
    node->xelDesc = new XelDesc;
    auto *form = new XelForm(node);
    node->form = form;
    form->applySettings(m_settings);
    form->setSnmpClient(&m_snmpClient);
    form->ownWindowPos = m_window ? m_window->pos() : QPoint();
    connect(form, &XelForm::infoReady, this, &XelLinkController::newFormReceive);
    form->attachTcpLink(link);
}

void XelLinkController::newConnection()
{
    m_linkServer->acceptPending(&m_tcpServer);
}

void XelLinkController::newFormReceive(XelForm *form)
{
    if (!form || !form->desc)
        return;
    disconnect(form, &XelForm::infoReady, this, &XelLinkController::newFormReceive);
    GatewayDesc *node = form->desc;
    const qint64 identity = node->macID;

    // Only a XEL-08 node with its form can take a link: the identity 0 of the
    // nodes that have none (the objects among them) is never a match.
    GatewayDesc *found = nullptr;
    if (identity != 0) {
        for (GatewayDesc *d : std::as_const(m_nodes.nodes)) {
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
        if (XelLink *held = owner->tcpLink())
            noteClaim(found, quint64(identity), held, form->tcpLink());
        owner->attachTcpLink(form->takeTcpLink());
        owner->hideStatSettingsTabs();
        discardStandIn(form);
        return;
    }

    // Every identity that calls in is a node of its own: a bound on the nodes the
    // link has added keeps a peer that makes up identities from filling the tree
    // and the database, however often the station restarts.
    if (linkNodeCount() >= m_nodeLimit) {
        noteRefused(quint64(identity), form->tcpLink());
        if (XelLink *link = form->takeTcpLink())
            link->close();
        discardStandIn(form);
        return;
    }
    m_limitNoted = false;
    qDebug() << "Create new XEL" << XelTraps::escapeControls(node->name);
    {
        const XelLink *link = form->tcpLink();
        qWarning().noquote() << "newFormReceive" << "new XEL-08 node" << XelTraps::escapeControls(node->name)
                             << "identity" << QString::number(identity) << "from"
                             << (link ? link->peerText() : QString());
    }
    emit formJoined(form);
    form->pollInterval = m_settings->flagInterval ? m_settings->commonInterval : m_settings->xelInterval;
    emit nodeJoined(node);
    m_nodes.nodes.append(node);
    emit nodeListed(node);
    form->hideStatSettingsTabs();
    form->showIpAddress();
    form->downloadXelSettings();
    // The download waits for an address; until the node has one, its link's
    // poll must not wait for the download.
    if (node->ipaddr.isNull())
        form->setBusy(false);
    form->checkAddress();
}

int XelLinkController::linkNodeCount() const
{
    int n = 0;
    for (const GatewayDesc *d : std::as_const(m_nodes.nodes))
        n += d->type == GatewayDesc::Xel && d->macID != 0 && d->ipaddr.isNull() ? 1 : 0;
    return n;
}

// A claim of an identity whose node holds a link: the newer connection takes it.
// Two devices with one identity keep doing that; the live log tells it once a clash.
void XelLinkController::noteClaim(const GatewayDesc *node, quint64 identity, const XelLink *held, const XelLink *claim)
{
    const QString claimPeer = claim ? claim->peerText() : QString();
    qWarning().noquote() << "newFormReceive" << "identity" << QString::number(identity) << "of node"
                         << XelTraps::escapeControls(node->name) << "linked from" << held->peerText()
                         << "is claimed from" << claimPeer << "under the name"
                         << XelTraps::escapeControls(claim ? claim->name() : QString()) << "; the node keeps its name";
    if (!m_clock.isValid())
        m_clock.start();
    if (!m_clashes.claim(identity, held->peerAddress(), claim ? claim->peerAddress() : QString(), m_clock.elapsed()))
        return;
    m_eventLog.general(QCoreApplication::translate("MainWindow",
                                                   "XEL-08 link: identity %1 of %2 is claimed from %3 while linked "
                                                   "from %4; two devices may report the same identity, and each new "
                                                   "connection takes the link")
                           .arg(QString::number(identity), XelTraps::escapeControls(nodePath(node)), claimPeer,
                                held->peerText()));
}

// A new identity at the bound: the live log tells the first one refused since the
// bound was reached, the debug log each one.
void XelLinkController::noteRefused(quint64 identity, const XelLink *link)
{
    const QString peer = link ? link->peerText() : QString();
    qDebug() << "newFormReceive" << "new identity" << identity << "from" << peer << "refused";
    if (m_limitNoted)
        return;
    m_limitNoted = true;
    qWarning().noquote() << "newFormReceive" << "new identity" << QString::number(identity) << "from" << peer
                         << "refused:" << QString::number(m_nodeLimit)
                         << "XEL-08 nodes known only by their link are stored; further new identities are refused"
                         << "until one of them is removed or given an address";
    m_eventLog.general(QCoreApplication::translate("MainWindow",
                                                   "XEL-08 link: new device with identity %1 from %2 refused: %3 "
                                                   "devices added by the link are stored, the most allowed; further "
                                                   "new devices are refused until one of them is removed or given an "
                                                   "address")
                           .arg(QString::number(identity), peer, QString::number(m_nodeLimit)));
}

// One dialog at a time; nodes that report a mismatch meanwhile wait in turn.
void XelLinkController::sltDNMatchXEL(GatewayDesc *desc)
{
    if (!desc) {
        qDebug() << "sltDNMatchXEL" << ": desc = 0";
        return;
    }
    // A node already waiting or on screen is not asked about twice.
    if (m_acceptConfigQueue.contains(desc) || (m_acceptConfigDialog && m_acceptConfigDialog->node() == desc))
        return;
    if (m_acceptConfigDialog) {
        m_acceptConfigQueue.append(desc);
        return;
    }
    if (!m_acceptConfigQueue.isEmpty()) {
        m_acceptConfigQueue.append(desc);
        desc = m_acceptConfigQueue.takeFirst();
    }
    openAcceptConfig(desc, m_window);
    // A node whose form is gone does not hold up the ones behind it.
    while (!m_acceptConfigDialog && !m_acceptConfigQueue.isEmpty())
        openAcceptConfig(m_acceptConfigQueue.takeFirst(), m_window);
}

void XelLinkController::sltConfrmDlg()
{
    if (!m_acceptConfigDialog)
        return;
    AcceptConfig *done = m_acceptConfigDialog;
    m_acceptConfigDialog = nullptr;
    done->close();
    // Freed once the button's or key's handling that led here has returned.
    done->deleteLater();
    while (!m_acceptConfigDialog && !m_acceptConfigQueue.isEmpty())
        openAcceptConfig(m_acceptConfigQueue.takeFirst(), nullptr);
}

void XelLinkController::forgetNode(GatewayDesc *desc)
{
    if (!desc)
        return;
    m_acceptConfigQueue.removeAll(desc);
    // A node removed while its dialog is shown takes the dialog with it.
    if (m_acceptConfigDialog && m_acceptConfigDialog->node() == desc)
        m_acceptConfigDialog->close();
}

void XelLinkController::openAcceptConfig(GatewayDesc *desc, QWidget *parent)
{
    auto *form = qobject_cast<XelForm *>(desc->form);
    if (!form || !m_nodes.nodes.contains(desc))
        return;
    form->setWindowTitle(nodePath(desc));
    auto *dialog = new AcceptConfig(form, parent);
    m_acceptConfigDialog = dialog;
    connect(dialog, &AcceptConfig::signConfrmDlg, this, &XelLinkController::sltConfrmDlg);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Modal to the main window only: the tray icon and its menu stay usable, so
    // that the station can be quit while the question waits. A dialog without a
    // parent widget is tied to the main window as its transient parent.
    dialog->setWindowModality(Qt::WindowModal);
    if (!parent) {
        dialog->winId();
        if (QWindow *own = m_window ? m_window->windowHandle() : nullptr; own && dialog->windowHandle())
            dialog->windowHandle()->setTransientParent(own);
    }
    dialog->show();
}
