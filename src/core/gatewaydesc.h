#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QString>

class BaseDevice;
class QTreeWidgetItem;
struct XelDesc;

// One node of the object tree: an object (site, folder) or a device.
struct GatewayDesc
{
    enum Kind : quint8 { Object = 0, Gateway = 1, Xel = 2, Converter = 3 };

    qint64 macID = 0;
    QString name = QStringLiteral("");
    quint8 type = Object;
    QTreeWidgetItem *treeItem = nullptr;
    int id = 0;
    GatewayDesc *parent = nullptr;
    int parentId = 0;
    GatewayDesc *nextSibling = nullptr;
    GatewayDesc *firstChild = nullptr;
    QHostAddress ipaddr;
    BaseDevice *form = nullptr;
    bool stopComm = true;
    bool alarmOn = false;
    int alarmCount = 0;
    QString descrpt;
    XelDesc *xelDesc = nullptr;
};
Q_DECLARE_METATYPE(GatewayDesc *)

// One entry of the add-device wizard's candidate list.
struct CandidateItem
{
    QTreeWidgetItem *item = nullptr;
    GatewayDesc *node = nullptr;
};

// The node path: the names of the ancestors below the root and the node's own
// name, joined by backslashes.
QString nodePath(const GatewayDesc *node);

// How many nodes the walk from `node` up through its parents meets: the node and
// all its ancestors. Should the parents ever run in a circle, each node of it
// counts once, so that a walk bounded by this number always ends.
int upwardLength(const GatewayDesc *node);
