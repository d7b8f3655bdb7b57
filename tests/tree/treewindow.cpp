/*
 * Builds a test main window and drives its tree through the window's own operations. The
 * constructor moves into a temporary directory with test-mode standard paths, gives the window
 * free ports, creates an object tree if the window has none and replaces every icon with a
 * distinct coloured square. build() parses tree text and hands each record to the tree controller;
 * items(), chain(), storedRows() and expectedRows() write the items, the record chain, the
 * committed rows and the registry's records back as text. The destructor deletes the forms before
 * the window and restores the working directory.
 */
#include "treewindow.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidgetItem>

#include "../support/peerprocess.h"
#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "history/devicetab.h"
#include "tree/mtreewidget.h"
#include "treetext.h"
#include "core/xeldesc.h"
#include "tree/wizardpages.h"
#include "xel/xelform.h"
#include "xel/xelnameprobe.h"

namespace {

// Hue steps by 23 degrees and value by one for each n, so the 15 icons differ: n=1 gives hue 23
// and value 101, n=15 gives hue 345 and value 115.
QIcon colourIcon(int n)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor::fromHsv((n * 23) % 360, 200, 100 + n));
    return QIcon(pixmap);
}

} // namespace

TreeWindow::TreeWindow() : m_oldDir(QDir::currentPath())
{
    // Test mode redirects standard locations to test ones; the working directory becomes the
    // temporary one, so files opened by a relative path land there.
    QStandardPaths::setTestModeEnabled(true);
    QDir::setCurrent(m_dir.path());
    StationPorts ports;
    ports.snmpRequest = PeerProcess::freeUdpPort();
    ports.snmpTrap = PeerProcess::freeUdpPort();
    ports.snmpAgent = PeerProcess::freeUdpPort();
    ports.xelLink = PeerProcess::freeTcpPort();
    m_window = std::make_unique<MainWindow>(nullptr, ports);
    MainWindow *mw = m_window.get();
    // The created tree routes drops to moveNode, so a drag takes the same path as the tests'
    // moves.
    if (!mw->treeController()->objectTree()) {
        auto *tree = new MTreeWidget(mw);
        tree->setObjectName(QStringLiteral("treeWidget"));
        tree->setColumnCount(11);
        tree->setDropHandler([mw](QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
            return mw->treeController()->moveNode(dragged, target);
        });
    }
    // Icons that tell apart, whatever the resources hold.
    const struct {
        QIcon *icon;
        const char *name;
    } icons[] = {
        {&mw->icons().objectIcon, "folder"},       {&mw->icons().objectAlarmIcon, "folderAlarm"},
        {&mw->icons().deviceNormalIcon, "device"}, {&mw->icons().deviceAlarmIcon, "alarm"},
        {&mw->icons().deviceLostIcon, "lost"},     {&mw->icons().deviceStoppedIcon, "stopped"},
        {&mw->icons().bypassIcon, "bypass"},       {&mw->icons().securityLoopIcon, "security"},
        {&mw->icons().fireLoopIcon, "fire"},       {&mw->icons().floodLoopIcon, "flood"},
        {&mw->icons().customLoopIcon, "custom"},   {&mw->icons().humidityIcon, "humidity"},
        {&mw->icons().temperatureIcon, "temperature"}, {&mw->icons().batteryIcon, "battery"},
        {&mw->icons().powerInputIcon, "power"},
    };
    int n = 1;
    for (const auto &entry : icons) {
        *entry.icon = colourIcon(n++);
        // The cache key identifies each icon, so iconName() can name it later from the icon an
        // item shows.
        m_iconNames.insert(entry.icon->cacheKey(), QString::fromUtf8(entry.name));
    }
}

TreeWindow::~TreeWindow()
{
    // The station leaves forms to the end of the process; a test ends them with
    // the window, before the SNMP client they poll through goes.
    for (GatewayDesc *node : std::as_const(m_window->nodeRegistry().nodes)) {
        // The request is cancelled before the form is deleted, and the pointer is cleared so the
        // record holds no dangling form while the window is torn down.
        if (node->form) {
            node->form->cancelRequest();
            delete node->form;
            node->form = nullptr;
        }
    }
    m_window.reset();
    QDir::setCurrent(m_oldDir);
}

MTreeWidget *TreeWindow::tree() const
{
    return m_window->treeController()->objectTree();
}

void TreeWindow::build(const QString &text)
{
    MainWindow *mw = m_window.get();
    QList<GatewayDesc *> records;
    GatewayDesc *root = TreeText::parse(text, &records);
    if (!root)
        qFatal("bad tree text");
    tree()->clear();
    mw->nodeRegistry().nodes.clear();

    auto *rootItem = new QTreeWidgetItem(tree());
    QFont bold = rootItem->font(0);
    bold.setWeight(QFont::Bold);
    rootItem->setFont(0, bold);
    rootItem->setText(0, root->name);
    root->treeItem = rootItem;
    root->id = 0;
    mw->treeController()->setRootItem(rootItem);
    mw->treeController()->setCurrentItem(rootItem);
    mw->nodeRegistry().nodes.append(root);

    // Place every record below the root in pre-order through the window, after
    // taking it out of the chain the parser built.
    int id = 1;
    for (GatewayDesc *record : std::as_const(records)) {
        // All links are cleared first, so the controller's insertions start from empty links
        // rather than the parser's chain.
        record->nextSibling = nullptr;
        record->firstChild = nullptr;
    }
    // Records come in pre-order, so each parent was handed to the controller before its children.
    // Ids follow that order: for "[R[A[B] C]]" A gets 1, B 2 and C 3.
    for (GatewayDesc *record : std::as_const(records)) {
        if (record == root)
            continue;
        GatewayDesc *parent = record->parent;
        record->parent = nullptr;
        record->id = id++;
        // The current item tells the controller where to insert; the parent is read from the
        // parser's chain and then cleared on the record.
        mw->treeController()->setCurrentItem(parent->treeItem);
        if (record->type == GatewayDesc::Object) {
            // An object's count is what the devices below it bring.
            record->alarmCount = 0;
            mw->treeController()->addFuncNode(record);
        } else {
            if (record->type == GatewayDesc::Xel) {
                record->xelDesc = new XelDesc;
                record->form = new XelForm(record);
            } else {
                record->form = new TestDevice(record);
            }
            // A device written with a count is in alarm (connection lost).
            if (record->alarmCount > 0)
                record->form->setAlarmFlags(BaseDevice::LostBit);
            mw->treeController()->insertNodeItem(record);
            if (mw->deviceTab())
                mw->deviceTab()->addDeviceToCombo(record);
        }
        mw->nodeRegistry().nodes.append(record);
    }
    // The next id continues after the last one handed out, 4 in the example above.
    mw->nodeRegistry().nextId = id;
    // The root is left current, so a test's next operation acts on the root unless it selects a
    // node.
    mw->treeController()->setCurrentItem(rootItem);
}

GatewayDesc *TreeWindow::node(const QString &name) const
{
    return TreeText::find(m_window->nodeRegistry().nodes, name);
}

QTreeWidgetItem *TreeWindow::item(const QString &name) const
{
    GatewayDesc *found = node(name);
    return found ? found->treeItem : nullptr;
}

void TreeWindow::select(const QString &name)
{
    m_window->treeController()->setCurrentItem(item(name));
}

QString TreeWindow::iconName(const QIcon &icon) const
{
    // An item without an icon reads "none", and an icon the constructor did not set up reads
    // "unknown".
    if (icon.isNull())
        return QStringLiteral("none");
    return m_iconNames.value(icon.cacheKey(), QStringLiteral("unknown"));
}

void TreeWindow::writeItem(QTreeWidgetItem *item, QString &out) const
{
    const GatewayDesc *desc = m_window->treeController()->findNodeByItem(item);
    // An item with no record is written "?name" and its children are left out.
    if (!desc) {
        out += QStringLiteral("?") + item->text(0);
        return;
    }
    out += item->text(0) + TreeText::kindSuffix(desc->type);
    if (desc->alarmCount > 0)
        out += QLatin1Char('!') + QString::number(desc->alarmCount);
    const bool isRoot = item == m_window->treeController()->rootItem();
    // Column 0's icon is written after '=' only when it differs from the usual one for its place,
    // e.g. "=folderAlarm" for an object in alarm; other columns are written as {column:icon,...}
    // whenever they hold an icon.
    const QString usual = isRoot ? QStringLiteral("none")
        : desc->type == GatewayDesc::Object ? QStringLiteral("folder") : QStringLiteral("device");
    const QString first = iconName(item->icon(0));
    if (first != usual)
        out += QLatin1Char('=') + first;
    QStringList others;
    for (int column = 1; column < item->columnCount(); ++column)
        if (!item->icon(column).isNull())
            others << QStringLiteral("%1:%2").arg(column).arg(iconName(item->icon(column)));
    if (!others.isEmpty())
        out += QLatin1Char('{') + others.join(QLatin1Char(',')) + QLatin1Char('}');
    if (item->childCount() > 0) {
        out += QLatin1Char('[');
        for (int i = 0; i < item->childCount(); ++i) {
            if (i)
                out += QLatin1Char(' ');
            writeItem(item->child(i), out);
        }
        out += QLatin1Char(']');
    }
}

QString TreeWindow::items() const
{
    QString out = QStringLiteral("[");
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        writeItem(tree()->topLevelItem(i), out);
    }
    return out + QLatin1Char(']');
}

QString TreeWindow::chain() const
{
    const GatewayDesc *root = m_window->nodeRegistry().findById(0);
    return TreeText::chain(root);
}

QString TreeWindow::storedRows() const
{
    // Commits first, so rows still in the window's open transaction are seen by the second
    // connection.
    m_window->storeController()->commitDatabase();
    QStringList rows;
    // A connection name unique to this object; the QSqlDatabase handle lives in the inner block,
    // so it is gone before removeDatabase() is called.
    const QString connection = QStringLiteral("treerows%1").arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT id, name, parent FROM initdata WHERE id > 0 ORDER BY id"), db);
            while (q.next())
                rows << QStringLiteral("%1:%2@%3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt());
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows.join(QLatin1Char(' '));
}

QString TreeWindow::expectedRows() const
{
    QMap<int, QString> rows;
    // Only records with a parent, which leaves out the root; the map orders them by id, matching
    // the ORDER BY of storedRows().
    for (const GatewayDesc *node : std::as_const(m_window->nodeRegistry().nodes))
        if (node->parent)
            rows.insert(node->id, QStringLiteral("%1:%2@%3").arg(node->id).arg(node->name).arg(node->parent->id));
    return QStringList(rows.values()).join(QLatin1Char(' '));
}

QString withoutIcons(const QString &text)
{
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("=[A-Za-z]+")));
    out.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
    return out;
}

bool answerWizardQuestion(pageWizard1 *page, const QString &name)
{
    auto *probe = page ? page->findChild<XelNameProbe *>() : nullptr;
    // False when the page has no probe or the probe is not asking.
    if (!probe || !probe->isRunning())
        return false;
    // The name is handed to the probe under its own request id; the page then has up to five
    // seconds to stop probing.
    probe->processSnmpRequestString(probe->requestId(), name, 0);
    return QTest::qWaitFor([page] { return !page->probing(); }, 5000);
}
