#pragma once

#include <QList>

class GatewayDesc;
class QTreeWidgetItem;

// Every node of the station (objects, gateways, converters, XEL-08), in the order
// they were placed, and the ids handed to new nodes. It owns no node: the tree
// frees them. Window-less, so the lookups are tested on their own.
class NodeRegistry
{
public:
    QList<GatewayDesc *> nodes;
    int nextId = 1; // the id of the next node placed

    int takeId() { return nextId++; }

    GatewayDesc *findById(int id) const { return findInList(nodes, id); }
    static GatewayDesc *findInList(const QList<GatewayDesc *> &list, int id);
    // The node shown by a tree row; newest first, as placing a device asks for
    // the one placed just before it.
    GatewayDesc *findByItem(const QTreeWidgetItem *item) const;
    // True when another node already has the node's address.
    bool isAddressUsed(const GatewayDesc *node) const;
};
