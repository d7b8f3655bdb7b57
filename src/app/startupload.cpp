// The start-up load: the node rows of the station database become the tree, its
// items and the device forms.
#include "app/startupload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QTreeWidgetItem>
#include <QtDebug>

#include "app/deviceforms.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "snmp/basedevice.h"
#include "history/storeboxes.h"
#include "store/storecontroller.h"
#include "store/storerows.h"
#include "tree/mtreewidget.h"
#include "tree/nodeboxes.h"
#include "tree/treecontroller.h"
#include "xel/xelform.h"

namespace {

GatewayDesc *nodeFromRow(const NodeRow &r)
{
    auto *desc = new GatewayDesc;
    desc->name = r.name;
    desc->type = quint8(r.type);
    // Only a complete dotted quad names a device; anything else read from the
    // file leaves the node without an address.
    if (!r.ipaddr.isEmpty())
        desc->ipaddr = parseDottedQuad(r.ipaddr);
    desc->id = r.id;
    desc->parentId = r.parent;
    desc->descrpt = r.descrpt;
    desc->macID = r.macID;
    desc->stopComm = r.stopComm;
    return desc;
}

QTreeWidgetItem *rootTreeItem(QTreeWidget *tree, const QString &name)
{
    auto *item = tree ? new QTreeWidgetItem(tree) : new QTreeWidgetItem;
    QFont font = item->font(0);
    font.setWeight(QFont::Bold);
    item->setFont(0, font);
    item->setText(0, name);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    return item;
}

} // namespace

StartupLoad::StartupLoad(StoreController &store, NodeRegistry &nodes, TreeController &tree, DeviceForms &forms)
    : m_store(store), m_nodes(nodes), m_tree(tree), m_forms(forms)
{
}

QString StartupLoad::databaseName()
{
    return QStringLiteral("database.db3");
}

QTreeWidgetItem *StartupLoad::makeRootItem(const QString &name)
{
    QTreeWidgetItem *item = rootTreeItem(m_tree.objectTree(), name);
    m_tree.setRootItem(item);
    m_tree.setCurrentItem(item);
    return item;
}

void StartupLoad::xelConfigLoad()
{
    StoreController &store = m_store;
    const EventStore::OpenStatus opened = store.openDatabase(QDir::current().filePath(databaseName()));

    if (opened != EventStore::Opened) {
        // A new file: the root object alone.
        auto *root = new GatewayDesc;
        root->name = QStringLiteral("Objects");
        QTreeWidgetItem *item = makeRootItem(root->name);
        root->type = GatewayDesc::Object;
        root->id = 0;
        m_nodes.nextId = 1;
        m_nodes.nodes.append(root);
        root->treeItem = item;
        store.insertGatewayInDatabase(root);
        return;
    }

    const SqlResult result = store.database().exec(StoreRows::selectNodes());
    if (!result.ok)
        StoreBoxes::fatalFailure("xelConfigLoad", QCoreApplication::translate("MainWindow", "Error work the database"),
                                 result.error);
    QList<NodeRow> rows;
    rows.reserve(result.rows.size());
    for (const QSqlRecord &record : result.rows)
        rows << StoreRows::nodeFromRecord(record);
    const PlacementPlan plan = StoreRows::planPlacement(rows);
    m_nodes.nextId = plan.nextId;
    if (!plan.hasRoot) {
        // No root row: the tree starts with a new root, stored in the file.
        qWarning() << "xelConfigLoad" << "no root row, a new root object is made";
        auto *root = new GatewayDesc;
        root->name = QStringLiteral("Objects");
        root->treeItem = makeRootItem(root->name);
        m_nodes.nodes.append(root);
        store.insertGatewayInDatabase(root);
        return;
    }

    GatewayDesc *root = nodeFromRow(plan.root);
    root->treeItem = makeRootItem(root->name);
    m_nodes.nodes.append(root);

    // A device without an address (none stored, or one that cannot be read) can
    // never answer: it counts as lost from the start instead of staying green.
    const auto countLost = [](GatewayDesc *desc) {
        BaseDevice *form = desc->form;
        for (uint i = 0; form && i <= form->lostThreshold() && !form->isConnectionLost(); ++i)
            form->setLostConnection(true);
    };
    // Placed nodes by id, and the device placed last below each node: a device is
    // placed after it (devices follow the objects), so no placement walks the
    // children or the node list again.
    QHash<int, GatewayDesc *> placedById;
    QHash<const GatewayDesc *, GatewayDesc *> lastDeviceBelow;
    placedById.insert(root->id, root);
    for (const NodeRow &row : plan.placed) {
        GatewayDesc *desc = nodeFromRow(row);
        if (desc->type != GatewayDesc::Object && !row.ipaddr.isEmpty() && desc->ipaddr.isNull())
            qWarning() << "xelConfigLoad" << "device" << row.id << desc->name << "has the stored address"
                       << row.ipaddr << "that cannot be read; it is treated as a device without an address";
        GatewayDesc *parent = placedById.value(row.parent);
        if (!parent || !parent->treeItem) { // cannot happen with the plan; kept safe
            delete desc;
            continue;
        }
        GatewayDesc *after = desc->type == GatewayDesc::Object ? nullptr : lastDeviceBelow.value(parent);
        m_tree.setCurrentItem(after && after->treeItem ? after->treeItem : parent->treeItem);
        switch (desc->type) {
        case GatewayDesc::Object:
            m_tree.addFuncNode(desc);
            m_nodes.nodes.append(desc);
            break;
        case GatewayDesc::Gateway:
        case GatewayDesc::Converter:
            m_tree.addDev(desc);
            if (desc->ipaddr.isNull())
                countLost(desc);
            m_tree.setTreeItemStopState(desc);
            break;
        case GatewayDesc::Xel:
            desc->xelDesc = new XelDesc;
            m_forms.createXelForm(desc);
            // One served over the link has the time its controller needs to call in.
            if (auto *xel = qobject_cast<XelForm *>(desc->form); xel && desc->ipaddr.isNull())
                xel->markLostWithoutAddress();
            else if (desc->ipaddr.isNull())
                countLost(desc);
            store.readXELDatabase(desc, uint(desc->id));
            m_tree.addXelNode(desc);
            m_tree.setTreeItemBpssState(desc);
            m_tree.setTreeItemStopState(desc);
            break;
        }
        if (desc->treeItem && desc->parent == parent) {
            placedById.insert(desc->id, desc);
            if (desc->type != GatewayDesc::Object)
                lastDeviceBelow.insert(parent, desc);
        }
    }
    for (const NodeRow &row : plan.unplaced)
        qWarning() << "xelConfigLoad" << "node" << row.id << "is not shown: its parent" << row.parent
                   << "is not in the tree";
}
