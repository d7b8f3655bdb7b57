#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include "xel/xellinkclashes.h"

class AcceptConfig;
class EventLog;
struct GatewayDesc;
class NodeRegistry;
class SettingDialog;
class SnmpClient;
class XelForm;
class XelLink;
class XelLinkServer;

// The XEL-08 TCP link of the station and the synchronisation dialogs of its
// XEL-08 nodes.
//
// The TCP server listens; XelLinkServer takes its connections, asks each who it
// is, closes those that do not say within its time limit or report the identity
// 0, and hands out the identified ones. Each identified link gets a stand-in node
// and form; the form's infoReady then brings it to newFormReceive, which gives
// the link to the stored node of that identity or stores a new node.
//
// Two devices with one identity take its link from each other; the live log
// tells of each such clash once (XelLinkClashes). The nodes the link adds are
// bounded: a new identity is refused while the tree holds nodeLimit() XEL-08
// nodes known only by their link, which the live log tells once each time the
// bound is reached.
//
// A node whose settings checksum differs from the station's copy asks through
// sltDNMatchXEL; one dialog is on screen at a time, the other nodes wait in turn.
class XelLinkController : public QObject
{
    Q_OBJECT

public:
    // `eventLog` takes the link's general messages.
    XelLinkController(NodeRegistry &nodes, SnmpClient &snmpClient, EventLog &eventLog, QObject *parent = nullptr);
    ~XelLinkController() override;

    // The parent of the first synchronisation dialog, and the window the later
    // ones are tied to; the stand-in forms open at its position.
    void setWindow(QWidget *window) { m_window = window; }
    void setSettings(SettingDialog *settings) { m_settings = settings; }

    // Listens on every local address (IPv4 alone where the host has no IPv6);
    // false with a diagnostic when the port cannot be bound.
    bool listen(quint16 port);
    QTcpServer &tcpServer() { return m_tcpServer; }
    // Serves the TCP server's connections.
    XelLinkServer *linkServer() const { return m_linkServer; }

    // The XEL-08 nodes known only by their link (an identity and no address) the
    // tree may hold for a new identity to become a node, and how many it holds:
    // the nodes the link added and that are still there, whichever run added
    // them. A node removed, or given an address, frees its place.
    int nodeLimit() const { return m_nodeLimit; }
    void setNodeLimit(int limit) { m_nodeLimit = limit; }
    int linkNodeCount() const;

    AcceptConfig *acceptConfigDialog() const { return m_acceptConfigDialog; }
    QList<GatewayDesc *> &acceptConfigQueue() { return m_acceptConfigQueue; }
    // Shows the synchronisation dialog of a XEL-08 node.
    void openAcceptConfig(GatewayDesc *desc, QWidget *parent);

public slots:
    void newConnection();
    void newFormReceive(XelForm *form);
    void sltDNMatchXEL(GatewayDesc *desc);
    void sltConfrmDlg();
    // A node is about to be freed: it leaves the queue, and its dialog closes.
    void forgetNode(GatewayDesc *desc);

signals:
    // A controller that calls in for the first time becomes a node, in this
    // order: its XEL-08 form is to be wired to the station (events, alarms,
    // saves); its row is to be placed in the tree under the root object,
    // selected and shown; it is in the node list and its rows are to be stored.
    void formJoined(XelForm *form);
    void nodeJoined(GatewayDesc *node);
    void nodeListed(GatewayDesc *node);

private:
    void receiveLink(XelLink *link);
    void noteClaim(const GatewayDesc *node, quint64 identity, const XelLink *held, const XelLink *claim);
    void noteRefused(quint64 identity, const XelLink *link);

    NodeRegistry &m_nodes;
    SnmpClient &m_snmpClient;
    EventLog &m_eventLog;
    QPointer<QWidget> m_window;
    SettingDialog *m_settings = nullptr;
    QTcpServer m_tcpServer;
    XelLinkServer *m_linkServer = nullptr;
    int m_nodeLimit = 256;
    bool m_limitNoted = false; // since the bound was last reached
    XelLinkClashes m_clashes;
    QElapsedTimer m_clock;
    QList<GatewayDesc *> m_acceptConfigQueue;
    AcceptConfig *m_acceptConfigDialog = nullptr;
};
