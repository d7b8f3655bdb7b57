#include "tree/wizardpages.h"

#include <QFont>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "forms/settingdialog.h"
#include "tree/addeditgat.h"
#include "core/gatewaydesc.h"
#include "forms/messageboxes.h"
#include "tree/nodeboxes.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"

namespace {
const Qt::ItemFlags candidateFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                                     | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

// ---- pageWizard

pageWizard::pageWizard(QWidget *parent) : QWizardPage(parent) {}

void pageWizard::initializePage()
{
    nextPage = 0;
}

bool pageWizard::validatePage()
{
    int kind = 2;
    if (radioButton && radioButton->isChecked())
        kind = 0;
    else if (radioButton_SFP && radioButton_SFP->isChecked())
        kind = 1;
    if (deviceKind)
        *deviceKind = kind;
    if (kind == 2) {
        nextPage = 1;
    } else {
        nextPage = 2;
        if (addMode)
            *addMode = 1;
    }
    return true;
}

int pageWizard::nextId() const
{
    return nextPage;
}

// ---- pageWizard01

pageWizard01::pageWizard01(QWidget *parent) : QWizardPage(parent) {}

bool pageWizard01::validatePage()
{
    int method = 2;
    if (radioButton_3 && radioButton_3->isChecked())
        method = 0;
    else if (radioButton_4 && radioButton_4->isChecked())
        method = 1;
    if (xelMethod)
        *xelMethod = method;
    if (addMode)
        *addMode = method + 2;
    return true;
}

// ---- pageWizard1

pageWizard1::pageWizard1(QWidget *parent)
    : QWizardPage(parent),
      folderIcon(QStringLiteral(":/resource/icons8-папка-40.png")),
      deviceIcon(QStringLiteral(":/resource/icons8-монитор_green-40.png"))
{
}

pageWizard1::~pageWizard1()
{
    qDeleteAll(candidates);
}

int pageWizard1::nextId() const
{
    return -1;
}

int pageWizard1::fontPointSize() const
{
    if (context.settingDialog)
        return context.settingDialog->fontSize;
    return font().pointSize();
}

void pageWizard1::initializePage()
{
    if (deviceKind == 0 || deviceKind == 1) {
        const QString name = context.uniquePointName ? context.uniquePointName(QStringLiteral("Device_")) : QString();
        widget = new addEditGat(name, this);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setGeometry(14, 8, 457, 234);
        widget->show();
        return;
    }
    switch (xelMethod) {
    case 0: {
        pictureLabel = new QLabel(this);
        pictureLabel->setGeometry(110, 60, 500, 250);
        pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pictureLabel->setPixmap(QPixmap(QStringLiteral(":/resource/form.png")));
        label_3 = new QLabel(this);
        label_3->setGeometry(110, 40, 481, 22);
        QFont bold = label_3->font();
        bold.setBold(true);
        bold.setPointSize(fontPointSize());
        label_3->setFont(bold);
        label_3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label_3->setText(tr("Enter the parameters into the following form:"));
        pictureLabel->show();
        label_3->show();
        break;
    }
    case 1:
        treeWidget = new QTreeWidget(this);
        treeWidget->setGeometry(20, 20, 509, 363);
        treeWidget->setColumnCount(1);
        treeWidget->setHeaderLabels(QStringList{tr("Select device")});
        connect(treeWidget, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem *item, int) { clickTree(item); });
        fillCandidateTree();
        label_3 = new QLabel(this);
        label_3->setGeometry(20, 400, 509, 25);
        label_3->setFrameShape(QFrame::StyledPanel);
        label_3->setTextFormat(Qt::PlainText); // a name is shown as written
        label_3->show();
        break;
    case 2: {
        groupBox_3 = new QLabel(this);
        groupBox_3->setGeometry(46, 40, 350, 20);
        QFont bold = groupBox_3->font();
        bold.setBold(true);
        groupBox_3->setFont(bold);
        groupBox_3->setText(tr("Connect to an existing device:"));
        lineEdit = new QLineEdit(this);
        lineEdit->setGeometry(220, 80, 303, 20);
        lineEdit->setFocusPolicy(Qt::StrongFocus);
        lineEdit->setValidator(newAddressValidator(lineEdit));
        label_3 = new QLabel(this);
        label_3->setGeometry(46, 80, 150, 20);
        label_3->setText(tr("IP address"));
        groupBox_3->show();
        lineEdit->show();
        label_3->show();
        lineEdit->setFocus();
        break;
    }
    default:
        break;
    }
}

void pageWizard1::focusEntry()
{
    if (lineEdit)
        lineEdit->setFocus();
}

void pageWizard1::cleanupPage()
{
    delete widget;
    widget = nullptr;
    delete treeWidget;
    treeWidget = nullptr;
    delete label_3;
    label_3 = nullptr;
    delete pictureLabel;
    pictureLabel = nullptr;
    delete groupBox_3;
    groupBox_3 = nullptr;
    delete lineEdit;
    lineEdit = nullptr;
    qDeleteAll(candidates);
    candidates.clear();
}

bool pageWizard1::validatePage()
{
    if (m_returned)
        return false;
    if (place && place->objectRemoved) {
        showInfoBox(tr("XEL Dozidez"),
                    tr("The object \"%1\" was removed while this window was open, so the device cannot be "
                       "added there. Cancel and add the device again.")
                        .arg(place->removedName));
        return false;
    }
    GatewayDesc *record = nullptr;
    if (widget) {
        record = widget->validateDesc();
        if (!record)
            return false;
        if (context.nodes && context.nodes->isAddressUsed(record)) {
            showInfoBox(tr("XEL Dozidez"), QObject::tr("IP address already exists"));
            return false;
        }
        record->type = deviceKind == 1 ? GatewayDesc::Converter : GatewayDesc::Gateway;
        // The record leaves the editor now; the receiver of returnDev owns it.
        widget->desc = nullptr;
    } else if (deviceKind == 2) {
        QHostAddress address;
        if (xelMethod == 2) {
            address = parseDottedQuad(lineEdit ? lineEdit->text() : QString());
            if (address.isNull()) {
                showInfoBox(tr("XEL Dozidez"), QObject::tr("Bad IP address"));
                return false;
            }
            GatewayDesc probe;
            probe.ipaddr = address;
            if (context.nodes && context.nodes->isAddressUsed(&probe)) {
                showInfoBox(tr("XEL Dozidez"), QObject::tr("IP address already exists"));
                return false;
            }
        }
        record = new GatewayDesc;
        record->type = GatewayDesc::Xel;
        record->xelDesc = new XelDesc;
        record->ipaddr = address;
    } else {
        return false;
    }
    cleanupPage();
    m_returned = true;
    emit returnDev(record);
    return true;
}

void pageWizard1::fillCandidateTree()
{
    if (!context.listCandidates)
        return;
    context.listCandidates(candidates);
    QTreeWidgetItem *root = nullptr;
    for (CandidateItem *entry : std::as_const(candidates)) {
        if (entry->item)
            continue;
        if (!entry->node->parent) {
            entry->item = new QTreeWidgetItem(treeWidget);
            entry->item->setText(0, entry->node->name);
            root = entry->item;
            continue;
        }
        addAncestorItem(entry);
    }
    treeWidget->sortItems(0, Qt::AscendingOrder);
    if (root) {
        sortObjectsFirst(root);
        root->setExpanded(true);
    }
    treeWidget->show();
}

CandidateItem *pageWizard1::candidateOf(const GatewayDesc *node) const
{
    for (CandidateItem *entry : candidates)
        if (entry->node == node)
            return entry;
    return nullptr;
}

// Creates the entry's item under its parent's item, the missing ancestors first.
void pageWizard1::addAncestorItem(CandidateItem *entry)
{
    if (entry->item)
        return;
    const GatewayDesc *node = entry->node;
    if (!node->parent) {
        entry->item = new QTreeWidgetItem(treeWidget);
        entry->item->setText(0, node->name);
        return;
    }
    CandidateItem *parentEntry = candidateOf(node->parent);
    if (!parentEntry)
        return; // a parent outside the candidates is not an object of the tree
    addAncestorItem(parentEntry);
    if (!parentEntry->item)
        return;
    entry->item = new QTreeWidgetItem(parentEntry->item);
    entry->item->setText(0, node->name);
    entry->item->setIcon(0, node->type == GatewayDesc::Object ? folderIcon : deviceIcon);
    entry->item->setFlags(candidateFlags);
}

void pageWizard1::sortObjectsFirst(QTreeWidgetItem *item)
{
    const QList<QTreeWidgetItem *> kids = item->takeChildren();
    QList<QTreeWidgetItem *> objects;
    QList<QTreeWidgetItem *> devices;
    for (QTreeWidgetItem *kid : kids) {
        const GatewayDesc *node = nodeOfItem(kid);
        if (node && node->type == GatewayDesc::Object)
            objects.append(kid);
        else
            devices.append(kid);
    }
    item->addChildren(objects + devices);
    for (QTreeWidgetItem *kid : std::as_const(objects)) {
        sortObjectsFirst(kid);
        kid->setExpanded(true);
    }
}

GatewayDesc *pageWizard1::nodeOfItem(QTreeWidgetItem *item) const
{
    for (CandidateItem *entry : candidates)
        if (entry->item == item)
            return entry->node;
    return nullptr;
}

void pageWizard1::clickTree(QTreeWidgetItem *p_item)
{
    GatewayDesc *node = nodeOfItem(p_item);
    if (!node)
        return;
    if (node->type == GatewayDesc::Xel) {
        if (label_3)
            label_3->setText(nodePath(node));
        if (selectedNode)
            *selectedNode = node;
    } else if (node->type == GatewayDesc::Object) {
        if (label_3)
            label_3->clear();
        if (selectedNode)
            *selectedNode = nullptr;
    }
}

static bool itemWithin(QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    for (QTreeWidgetItem *up = item; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

void pageWizard1::dropNode(GatewayDesc *node)
{
    if (selectedNode && *selectedNode == node) {
        *selectedNode = nullptr;
        if (label_3 && treeWidget)
            label_3->clear();
    }
    for (int i = candidates.size() - 1; i >= 0; --i) {
        CandidateItem *entry = candidates.at(i);
        if (entry->node != node)
            continue;
        if (QTreeWidgetItem *item = entry->item) {
            // Items below it go with it; their entries must not keep them.
            for (CandidateItem *other : std::as_const(candidates))
                if (other != entry && other->item && itemWithin(other->item, item))
                    other->item = nullptr;
            delete item;
        }
        delete entry;
        candidates.removeAt(i);
    }
}
