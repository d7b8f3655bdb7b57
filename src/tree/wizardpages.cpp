/*
 * The first two pages of the add-device wizard write their choices through int pointers: the kind
 * of device, with page id 1 next for a XEL-08 and 2 otherwise, then the XEL-08 method and the add
 * mode. The last page reads its own deviceKind and xelMethod fields. It builds widgets for that
 * one mode in initializePage and deletes them all in cleanupPage, so going back and forth rebuilds
 * them. Its validatePage turns the entries into a GatewayDesc and emits returnDev. For a XEL-08 to
 * connect to, it first starts a name probe whose answer accepts the wizard again, which reruns
 * validatePage.
 */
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
#include <QWizard>

#include "forms/accessiblenames.h"
#include "forms/settingdialog.h"
#include "tree/addeditgat.h"
#include "core/gatewaydesc.h"
#include "forms/messageboxes.h"
#include "tree/nodeboxes.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "xel/xelnameprobe.h"

namespace {
// Items placed under a parent in the copy tree are selectable, draggable, drop targets and
// enabled, but not editable or checkable; top-level items keep the default flags.
const Qt::ItemFlags candidateFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                                     | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

// ---- pageWizard

pageWizard::pageWizard(QWidget *parent) : QWizardPage(parent) {}

void pageWizard::initializePage()
{
    // Reset on each visit, so nextId answers 0 until validatePage has chosen where to go.
    nextPage = 0;
}

bool pageWizard::validatePage()
{
    // XEL-08 is the kind when neither read button is checked or a button pointer is null.
    int kind = pageWizard1::XelKind;
    if (radioButton && radioButton->isChecked())
        kind = pageWizard1::GatewayKind;
    else if (radioButton_SFP && radioButton_SFP->isChecked())
        kind = pageWizard1::ConverterKind;
    if (deviceKind)
        *deviceKind = kind;
    // A XEL-08 goes on to page id 1, whose choice of method also sets the add mode; gateway and
    // converter skip it to id 2 and get their add mode here.
    if (kind == pageWizard1::XelKind) {
        nextPage = 1;
    } else {
        nextPage = 2;
        if (addMode)
            *addMode = pageWizard1::AddGateway;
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
    // Lets the add mode be computed by addition below: EnterParameters 0 gives AddXelEntered 2,
    // CopyDevice 1 gives 3, ConnectDevice 2 gives 4; reordering either enum stops the build
    // instead of giving a wrong mode.
    static_assert(pageWizard1::AddXelEntered + pageWizard1::CopyDevice == pageWizard1::AddXelCopy
                      && pageWizard1::AddXelEntered + pageWizard1::ConnectDevice == pageWizard1::AddXelConnect,
                  "the XEL-08 add modes follow the methods");
    int method = pageWizard1::ConnectDevice;
    if (radioButton_3 && radioButton_3->isChecked())
        method = pageWizard1::EnterParameters;
    else if (radioButton_4 && radioButton_4->isChecked())
        method = pageWizard1::CopyDevice;
    if (xelMethod)
        *xelMethod = method;
    if (addMode)
        *addMode = pageWizard1::AddXelEntered + method;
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
    // The page owns the candidate entries; cleanupPage empties the list, so none is deleted twice.
    qDeleteAll(candidates);
}

int pageWizard1::nextId() const
{
    // -1 makes this the last page, so the wizard offers Finish.
    return -1;
}

int pageWizard1::fontPointSize() const
{
    // The size chosen in the settings wins; without settings the page's own font size is used.
    if (context.settingDialog)
        return context.settingDialog->fontSize;
    return font().pointSize();
}

void pageWizard1::initializePage()
{
    // Gateway and converter both use the address editor, named with a free name of prefix Device_
    // (empty without the callback); xelMethod is not consulted for them.
    if (deviceKind == GatewayKind || deviceKind == ConverterKind) {
        const QString name = context.uniquePointName ? context.uniquePointName(QStringLiteral("Device_")) : QString();
        widget = new addEditGat(name, this);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setGeometry(14, 8, 457, 234);
        widget->show();
        return;
    }
    switch (xelMethod) {
    // This mode shows only a picture and a caption; validatePage then hands on a bare XEL-08
    // record.
    case EnterParameters: {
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
    case CopyDevice:
        treeWidget = new QTreeWidget(this);
        treeWidget->setGeometry(20, 20, 509, 363);
        treeWidget->setColumnCount(1);
        treeWidget->setHeaderLabels(QStringList{tr("Select device")});
        connect(treeWidget, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem *item, int) { clickTree(item); });
        // Filled after the tree exists, since the candidate items are created in it.
        fillCandidateTree();
        label_3 = new QLabel(this);
        label_3->setGeometry(20, 400, 509, 25);
        label_3->setFrameShape(QFrame::StyledPanel);
        label_3->setTextFormat(Qt::PlainText); // a name is shown as written
        label_3->show();
        break;
    case ConnectDevice: {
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
        // Read by its caption, as the gateway's address field is.
        lineEdit->setObjectName(QStringLiteral("lineEditAddress"));
        label_3->setBuddy(lineEdit);
        AccessibleNames::name(lineEdit, {label_3->text()});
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
    // Each widget is deleted and its pointer nulled, so validatePage and focusEntry see only what
    // the next initializePage creates; deleting a null pointer does nothing.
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
    delete probeLabel;
    probeLabel = nullptr;
    // The candidate items went with the tree above; only the entries remain to free.
    qDeleteAll(candidates);
    candidates.clear();
    // Back or Cancel while the controller is asked: the question is given up.
    if (m_probe)
        m_probe->stop();
    // Dropping the flag and telling the wizard enables Finish again for the next visit.
    if (m_probing) {
        m_probing = false;
        emit completeChanged();
    }
    // Forgetting the answer makes a return to this page ask the controller again.
    m_answeredAt = QHostAddress();
    m_answeredName.clear();
}

bool pageWizard1::isComplete() const
{
    // The wizard rereads this on completeChanged, so Finish stays disabled from startProbe until
    // an answer or a failure.
    return !m_probing && QWizardPage::isComplete();
}

void pageWizard1::startProbe(const QHostAddress &address)
{
    if (m_probing)
        return;
    if (!m_probe) {
        m_probe = new XelNameProbe(context.snmpClient, this);
        // Taken once the answer's delivery is over: the hand-over places the
        // node, whose form then sends requests of its own.
        connect(m_probe, &XelNameProbe::answered, this, &pageWizard1::probeAnswered, Qt::QueuedConnection);
        connect(m_probe, &XelNameProbe::noAnswer, this, &pageWizard1::probeFailed, Qt::QueuedConnection);
    }
    const SettingDialog *settings = context.settingDialog;
    // At least one attempt and one time unit even when the settings hold 0; without settings, 3
    // attempts and 3 units. For example, TimeOut 2 gives waitMs 2 × 1000 = 2000.
    const int attempts = settings ? qMax(1, settings->NumberOfRepetitions) : 3;
    const int waitMs = (settings ? qMax(1, settings->TimeOut) : 3) * answerUnitMs;
    // Made once and kept for later probes until cleanupPage deletes it.
    if (!probeLabel) {
        probeLabel = new QLabel(this);
        probeLabel->setObjectName(QStringLiteral("probeLabel"));
        probeLabel->setGeometry(46, 120, 477, 60);
        probeLabel->setWordWrap(true);
        probeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        probeLabel->setTextFormat(Qt::PlainText);
    }
    probeLabel->setText(tr("Waiting for the XEL-08 at %1 to answer...").arg(address.toString()));
    probeLabel->show();
    // The field and Finish are disabled before the request goes out and stay so until an answer, a
    // failure or cleanupPage.
    setProbing(true);
    m_probe->start(address, attempts, waitMs);
}

void pageWizard1::setProbing(bool on)
{
    m_probing = on;
    if (lineEdit)
        lineEdit->setEnabled(!on);
    if (!on && probeLabel)
        probeLabel->hide();
    emit completeChanged();
}

void pageWizard1::probeAnswered(const QString &name)
{
    // A queued signal arriving after cleanupPage gave the probe up is ignored.
    if (!m_probing || !m_probe)
        return; // given up meanwhile
    // Taken from the probe; the field was disabled meanwhile, so it still matches what
    // validatePage will parse.
    m_answeredAt = m_probe->address();
    m_answeredName = name;
    setProbing(false);
    // Finish once more: the page hands the record on now.
    if (QWizard *w = wizard())
        w->accept();
}

void pageWizard1::probeFailed()
{
    if (!m_probing || !m_probe)
        return;
    const QString address = m_probe->address().toString();
    setProbing(false);
    showInfoBox(tr("XEL Dozidez"),
                tr("No XEL-08 answered at %1, so nothing has been added. Check the address, or add the device "
                   "with its parameters set manually.")
                    .arg(address));
    focusEntry();
}

bool pageWizard1::validatePage()
{
    if (m_returned)
        return false;
    // Checked first, so no record is made for a place that has gone.
    if (place && place->objectRemoved) {
        showInfoBox(tr("XEL Dozidez"),
                    tr("The object \"%1\" was removed while this window was open, so the device cannot be "
                       "added there. Cancel and add the device again.")
                        .arg(place->removedName));
        return false;
    }
    GatewayDesc *record = nullptr;
    if (widget) {
        // A null record means the editor refused its entries; the page stays open.
        record = widget->validateDesc();
        if (!record)
            return false;
        if (context.nodes && context.nodes->isAddressUsed(record)) {
            showInfoBox(tr("XEL Dozidez"), QObject::tr("IP address already exists"));
            return false;
        }
        // One editor serves both kinds; the type comes from the first page's choice.
        record->type = deviceKind == ConverterKind ? GatewayDesc::Converter : GatewayDesc::Gateway;
        // The record leaves the editor now; the receiver of returnDev owns it.
        widget->desc = nullptr;
    } else if (deviceKind == XelKind) {
        QHostAddress address;
        if (xelMethod == ConnectDevice) {
            address = parseDottedQuad(lineEdit ? lineEdit->text() : QString());
            // A null result is refused as a bad address before any registry check or probe.
            if (address.isNull()) {
                showInfoBox(tr("XEL Dozidez"), QObject::tr("Bad IP address"));
                return false;
            }
            // A throwaway record carrying only the address lets the registry check it the same way
            // as a gateway's.
            GatewayDesc probe;
            probe.ipaddr = address;
            if (context.nodes && context.nodes->isAddressUsed(&probe)) {
                showInfoBox(tr("XEL Dozidez"), QObject::tr("IP address already exists"));
                return false;
            }
            // Nothing is added where no controller answers: the address is
            // asked first, and Finish goes on once the controller has told its name.
            if (m_answeredAt != address) {
                // Returning false keeps the page open; probeAnswered later accepts the wizard
                // again, or probeFailed reports and refocuses the field.
                startProbe(address);
                return false;
            }
        }
        // For the entering and copying methods the record has a null address and no name; addMode
        // tells the tree what to do with it.
        record = new GatewayDesc;
        record->type = GatewayDesc::Xel;
        record->xelDesc = new XelDesc;
        record->ipaddr = address;
        // Named as the controller calls itself; one that keeps no name is named
        // after its address, as one known by its link is after its identity.
        if (xelMethod == ConnectDevice)
            record->name = m_answeredName.trimmed().isEmpty() ? QStringLiteral("XEL-08 ") + address.toString()
                                                              : m_answeredName;
    } else {
        return false;
    }
    // The widgets go before the signal, and m_returned is set before it, so any Finish reached
    // during or after returnDev is refused.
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
        // An entry already placed as an ancestor of an earlier one is skipped.
        if (entry->item)
            continue;
        // A parentless node becomes a top-level item without icon or custom flags; with several,
        // root ends as the last one.
        if (!entry->node->parent) {
            entry->item = new QTreeWidgetItem(treeWidget);
            entry->item->setText(0, entry->node->name);
            root = entry->item;
            continue;
        }
        addAncestorItem(entry);
    }
    // Sorts every level alphabetically; sortObjectsFirst then only regroups, under root alone,
    // keeping that order within objects and within devices.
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
    // Builds the chain top-down. For entries listed as device D, object B, root A, D asks for B
    // and B asks for A. A becomes top-level, then B goes under it and D under B, and the loop
    // later skips A and B.
    addAncestorItem(parentEntry);
    // The parent could not be placed, so this entry stays without an item and does not show.
    if (!parentEntry->item)
        return;
    entry->item = new QTreeWidgetItem(parentEntry->item);
    entry->item->setText(0, node->name);
    entry->item->setIcon(0, node->type == GatewayDesc::Object ? folderIcon : deviceIcon);
    entry->item->setFlags(candidateFlags);
}

void pageWizard1::sortObjectsFirst(QTreeWidgetItem *item)
{
    // All children are detached and re-added in two groups, e.g. [Dev1, ObjA, Dev2, ObjB] becomes
    // [ObjA, ObjB, Dev1, Dev2]; an item without a candidate node counts as a device.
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
    // Only objects are recursed into and expanded, so every object's contents show at once.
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
    // Gateways and converters leave the earlier pick and path unchanged; only a XEL-08 or an
    // object changes them.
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
    // The label is cleared only when the copy tree exists, since in the other modes label_3 is a
    // caption.
    if (selectedNode && *selectedNode == node) {
        *selectedNode = nullptr;
        if (label_3 && treeWidget)
            label_3->clear();
    }
    // Goes backwards so removeAt does not shift entries still to visit; every entry for the node
    // goes, duplicates included.
    for (int i = candidates.size() - 1; i >= 0; --i) {
        CandidateItem *entry = candidates.at(i);
        if (entry->node != node)
            continue;
        if (QTreeWidgetItem *item = entry->item) {
            // Items below it go with it; their entries must not keep them.
            for (CandidateItem *other : std::as_const(candidates))
                if (other != entry && other->item && itemWithin(other->item, item))
                    other->item = nullptr;
            // Deleting an item deletes its children too; their entries were nulled above and stay
            // in the list without an item.
            delete item;
        }
        delete entry;
        candidates.removeAt(i);
    }
}
