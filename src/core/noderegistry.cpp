/*
 * Linear lookups over the registry's list; none of them changes the list or a node.
 */
#include "core/noderegistry.h"

#include "core/gatewaydesc.h"

GatewayDesc *NodeRegistry::findInList(const QList<GatewayDesc *> &list, int id)
{
    for (GatewayDesc *node : list)
        if (node->id == id)
            return node;
    return nullptr;
}

GatewayDesc *NodeRegistry::findByItem(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    // Scanned from the end, so the last-placed match wins.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it)
        if ((*it)->treeItem == item)
            return *it;
    return nullptr;
}

bool NodeRegistry::isAddressUsed(const GatewayDesc *node) const
{
    if (!node)
        return false;
    for (const GatewayDesc *other : nodes)
        if (other->ipaddr == node->ipaddr)
            return true;
    return false;
}
