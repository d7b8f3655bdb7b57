#pragma once

#include <QString>

class DeviceForms;
class NodeRegistry;
class QTreeWidgetItem;
class StoreController;
class TreeController;

// The start-up load: opens the station database (its thread starts with it),
// builds the tree and the device forms from the node rows and begins the long
// transaction. A new file gets the root object alone.
class StartupLoad
{
public:
    // The tree places the nodes (its current row is where the next one goes, and
    // it receives the root's row); `forms` makes the XEL-08 forms.
    StartupLoad(StoreController &store, NodeRegistry &nodes, TreeController &tree, DeviceForms &forms);

    void xelConfigLoad();
    // The database file's name in the working folder ("database.db3").
    static QString databaseName();

private:
    // The root's row, the tree's root and current row.
    QTreeWidgetItem *makeRootItem(const QString &name);

    StoreController &m_store;
    NodeRegistry &m_nodes;
    TreeController &m_tree;
    DeviceForms &m_forms;
};
