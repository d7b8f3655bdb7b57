#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "tree/devicemarks.h"
#include "tree/nodechain.h"

class AddObjWizard;
class BaseDevice;
class DeviceFormMaker;
class DeviceTab;
class MTreeWidget;
class NodeRegistry;
class NodeRows;
class QAction;
class QMenu;
class QPoint;
class QTreeWidgetItem;
class QWidget;
class SettingDialog;
class SnmpClient;
class XelForm;
class cl_addNode;
class editGat;
struct CandidateItem;
struct GatewayDesc;
struct StationIcons;
struct WizardContext;

// The object tree at run time: the root and the selected row, placing, moving
// and removing nodes, the alarm marks of the objects above a device, the state
// icons and colours of the rows (the one owner of a row's look: DeviceMarks),
// the tree's dialogs (add/edit object, edit device, the add-device wizard) and
// its context menu.
class TreeController : public QObject, public DeviceMarks
{
    Q_OBJECT

public:
    // The tree's columns: the name, the bypass mark, then the condition marks.
    static constexpr int ColumnCount = 11;
    static constexpr int FirstMarkColumn = 2;

    // The tool bar's and the menu's actions the tree shows in its context menu
    // and enables; they belong to the window.
    struct Actions
    {
        QAction *addDevice = nullptr;
        QAction *addObject = nullptr;
        QAction *edit = nullptr;
        QAction *remove = nullptr;
        QAction *expandBranch = nullptr;
        QAction *web = nullptr;
        QAction *stopCommunicating = nullptr;
    };

    // `window` parents the dialogs and menus and places new device windows.
    TreeController(NodeRegistry &nodes, MTreeWidget *tree, const StationIcons &icons, SnmpClient *snmpClient,
        QWidget *window, QObject *parent = nullptr);
    ~TreeController() override;

    void setActions(const Actions &actions);
    void setSettingDialog(SettingDialog *dialog) { m_settingDialog = dialog; }
    // The database rows of the nodes (the store), the device forms' maker and
    // the device tabs; each may be none (not yet during the start-up, or in a
    // test): its part is then left out.
    void setNodeRows(NodeRows *rows) { m_rows = rows; }
    void setDeviceForms(DeviceFormMaker *forms) { m_forms = forms; }
    void setDeviceTab(DeviceTab *tab) { m_deviceTab = tab; }

    // Lookups and names.
    GatewayDesc *findNodeByItem(QTreeWidgetItem *item) const;
    void listWizardCandidates(QList<CandidateItem *> &list) const;
    QString devicePath(GatewayDesc *node) const;
    QString uniquePointName(const QString &prefix) const;
    bool isNameInTree(const QString &name) const;
    // The object tree widget ("treeWidget" of the designer form).
    MTreeWidget *objectTree() const;
    // What the add-device wizard looks up through the tree.
    WizardContext wizardContext() const;

    // Placing nodes in the tree, their alarm marks and state icons.
    void insertNodeItem(GatewayDesc *desc);
    // A device that called in: its row under the root object, made current and
    // shown, with "Edit" and "Delete" enabled.
    void placeUnderRoot(GatewayDesc *desc);
    void addFuncNode(GatewayDesc *desc);
    void alarmToParents(GatewayDesc *desc);
    void notAlarmToParents(GatewayDesc *desc);
    void addAlarmsToParents(GatewayDesc *desc, int count);
    void removeAlarmsFromParents(GatewayDesc *desc, int count);
    // Sets a device's count of raised conditions and moves its ancestors' counts
    // and marks by the same difference: an object's count stays the sum of the
    // counts of the devices below it.
    void setDeviceAlarmCount(GatewayDesc *desc, int count) override;
    void setTreeItemStopState(GatewayDesc *desc);
    void setTreeItemBpssState(GatewayDesc *desc);
    void iconToTree(GatewayDesc *desc) override;
    // The rest of a device's look (DeviceMarks).
    void clearConditionIcons(GatewayDesc *node) override;
    void setDeviceIcon(GatewayDesc *node, DeviceIcon icon) override;
    void paintRow(GatewayDesc *node, RowColour colour) override;
    bool holdView() override;
    void releaseView() override;
    bool setCurrentRow(GatewayDesc *node) override;
    void selectRow(GatewayDesc *node) override;
    GatewayDesc *takeViewRow() override;
    void deleteItem(GatewayDesc *desc);
    void removeNodeTree(GatewayDesc *desc);
    bool confirmMove(GatewayDesc *desc, GatewayDesc *target);
    bool moveNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    // Places a gateway or converter with a new form / a XEL-08 (start-up load, wizard).
    void addDev(GatewayDesc *desc);
    void addXelNode(GatewayDesc *desc);
    bool confirmRemoval(const QString &text);
    // Tells every holder of the node (open dialogs, the wizard, whoever listens
    // to nodeRemoving) that it is about to be freed.
    void forgetNode(GatewayDesc *desc);

    // The commands of the tree (the window's slots of the same names).
    void addFuncSlotNode(GatewayDesc *desc);
    void addNode_menu();
    void addDevice();
    void addObjectSlot(GatewayDesc *desc);
    void editNode(GatewayDesc *desc);
    void removeDevice();
    void configureDevice();
    void slotSaveXEL(GatewayDesc *desc);
    void sltMainOpenWEB();
    void respConextMenuRequest(const QPoint &pos);
    void respItemClick(QTreeWidgetItem *item);

    // The root row and the row commands act on; other parts set them while they
    // build or select rows.
    QTreeWidgetItem *currentItem() const { return m_currentItem; }
    void setCurrentItem(QTreeWidgetItem *item) { m_currentItem = item; }
    QTreeWidgetItem *rootItem() const { return m_rootItem; }
    void setRootItem(QTreeWidgetItem *item) { m_rootItem = item; }
    // The open dialogs, the wizard and the context menu (null when none is open).
    cl_addNode *nodeDialog() const { return m_nodeDialog; }
    editGat *deviceDialog() const { return m_deviceDialog; }
    AddObjWizard *addWizard() const { return m_addWizard; }
    void setAddWizard(AddObjWizard *wizard) { m_addWizard = wizard; }
    QMenu *treeContextMenu() const { return m_treeContextMenu; }

signals:
    // A node is about to be freed: whoever keeps its pointer drops it now.
    void nodeRemoving(GatewayDesc *desc);
    // A device row was chosen while the device pane is folded away (the
    // "MINMAX" button): the window shows the pane.
    void devicePaneWanted();

private:
    // Makes the row of `place` (or, once its object is gone, of the selection,
    // after the operator agreed) the place of the next node; false when nothing
    // may be placed.
    bool takePlace(const NodeChain::Place &place, bool askWhenRemoved);
    void drawMarks(const QList<NodeChain::Mark> &marks, bool expand);
    void showPlaced();
    void finishPlacing(GatewayDesc *desc);
    // The forms of the node and of every device below it take their path as
    // their title (placed, moved or renamed).
    void takeTitles(GatewayDesc *node);
    void updateRemoveAction();
    DeviceTab *deviceTab() const;

    NodeRegistry &m_nodes;
    QPointer<MTreeWidget> m_tree;
    const StationIcons &m_icons;
    SnmpClient *m_snmpClient = nullptr;
    QWidget *m_window = nullptr;
    NodeRows *m_rows = nullptr;
    DeviceFormMaker *m_forms = nullptr;
    DeviceTab *m_deviceTab = nullptr;
    QTreeWidgetItem *m_currentItem = nullptr;
    QTreeWidgetItem *m_rootItem = nullptr;
    cl_addNode *m_nodeDialog = nullptr;
    editGat *m_deviceDialog = nullptr;
    AddObjWizard *m_addWizard = nullptr;
    QMenu *m_treeContextMenu = nullptr;
    Actions m_actions;
    SettingDialog *m_settingDialog = nullptr;
    // Where the object of the open "Add objects" dialog goes (taken when it opens).
    NodeChain::Place m_objectPlace;
    // XEL-08s of the wizard's manual and copy choices, placed when their form is
    // first saved, and where they go.
    QHash<GatewayDesc *, NodeChain::Place> m_pendingPlaces;
};
