#pragma once

#include <functional>

class QTreeWidget;
class NodeRegistry;
class QTreeWidgetItem;
class StoreController;
struct GatewayDesc;

// The start-up load: opens the station database (its thread starts with it),
// builds the tree and the device forms from the node rows and begins the long
// transaction. A new file gets the root object alone.
class StartupLoad
{
public:
    // The tree's and the device forms' part of placing a node.
    struct Hooks
    {
        std::function<void(GatewayDesc *)> addFuncNode;  // an object below currentItem
        std::function<void(GatewayDesc *)> addDev;       // a gateway or converter with its form
        std::function<void(GatewayDesc *)> createXelForm;
        std::function<void(GatewayDesc *)> addXelNode;
        std::function<void(GatewayDesc *)> setTreeItemStopState;
        std::function<void(GatewayDesc *)> setTreeItemBpssState;
    };

    // `currentItem` is where the next node is placed; `rootItem` receives the root's row.
    StartupLoad(StoreController &store, NodeRegistry &nodes, QTreeWidget *tree, QTreeWidgetItem *&currentItem,
                QTreeWidgetItem *&rootItem, Hooks hooks);

    void xelConfigLoad();

private:
    StoreController &m_store;
    NodeRegistry &m_nodes;
    QTreeWidget *m_tree;
    QTreeWidgetItem *&m_currentItem;
    QTreeWidgetItem *&m_rootItem;
    Hooks m_hooks;
};
