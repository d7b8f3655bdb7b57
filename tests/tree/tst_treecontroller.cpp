// The tree controller on a bare tree widget, without a main window: alarm counts
// and marks of the objects above a device, the stop and bypass state of a row,
// and removal from the registry and the tree.
#include <functional>
#include <memory>

#include <QAccessible>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "forms/stationicons.h"
#include "programcatalog.h"
#include "tree/mtreewidget.h"
#include "tree/noderows.h"
#include "tree/treecontroller.h"
#include "tree/treerow.h"
#include "treetext.h"
#include "core/xeldesc.h"

namespace {

QIcon colourIcon(int n)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor::fromHsv((n * 37) % 360, 200, 120 + n));
    return QIcon(pixmap);
}

// What a screen reader reads of each row on show, in their order: the name
// column's cells, as the tree publishes them.
QString readRows(QTreeWidget *tree)
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(tree);
    QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
    if (!table)
        return QStringLiteral("(not published)");
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        if (QAccessibleInterface *cell = table->cellAt(row, 0))
            rows << cell->text(QAccessible::Name);
    return rows.join(QStringLiteral(" | "));
}

// A tree of records placed through the controller, as the start-up load places them.
class Fixture
{
public:
    explicit Fixture(const QString &text)
    {
        QIcon *all[] = {&icons.objectIcon, &icons.objectAlarmIcon, &icons.deviceNormalIcon,
            &icons.deviceAlarmIcon, &icons.deviceLostIcon, &icons.deviceStoppedIcon, &icons.bypassIcon};
        int n = 1;
        for (QIcon *icon : all)
            *icon = colourIcon(n++);
        tree.setColumnCount(11);
        controller = std::make_unique<TreeController>(registry, &tree, icons, nullptr, nullptr);
        controller->setNodeRows(&storeRows);

        QList<GatewayDesc *> records;
        GatewayDesc *root = TreeText::parse(text, &records);
        if (!root)
            qFatal("bad tree text");
        for (GatewayDesc *record : std::as_const(records)) {
            record->nextSibling = nullptr;
            record->firstChild = nullptr;
        }
        root->treeItem = new QTreeWidgetItem(&tree);
        root->treeItem->setText(0, root->name);
        root->id = registry.takeId();
        controller->setRootItem(root->treeItem);
        registry.nodes.append(root);
        for (GatewayDesc *record : std::as_const(records)) {
            if (record == root)
                continue;
            GatewayDesc *parent = record->parent;
            record->parent = nullptr;
            record->alarmCount = 0;
            record->id = registry.takeId();
            controller->setCurrentItem(parent->treeItem);
            if (record->type == GatewayDesc::Object) {
                controller->addFuncNode(record);
            } else {
                if (record->type == GatewayDesc::Xel)
                    record->xelDesc = new XelDesc;
                controller->insertNodeItem(record);
            }
            registry.nodes.append(record);
        }
        controller->setCurrentItem(root->treeItem);
    }
    ~Fixture()
    {
        controller.reset();
        for (GatewayDesc *node : std::as_const(registry.nodes)) {
            delete node->xelDesc;
            delete node;
        }
    }

    GatewayDesc *node(const QString &name) const { return TreeText::find(registry.nodes, name); }

    // The rows in pre-order: "name:count", an object's mark after it ('+' alarm
    // folder, '-' plain folder, '?' anything else).
    QString rows() const
    {
        QStringList out;
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
            const GatewayDesc *desc = registry.findByItem(item);
            QString row = item->text(0) + QLatin1Char(':') + QString::number(desc ? desc->alarmCount : -1);
            if (desc && desc->type == GatewayDesc::Object && item != controller->rootItem()) {
                const qint64 key = item->icon(0).cacheKey();
                row += key == icons.objectAlarmIcon.cacheKey() ? QLatin1Char('+')
                    : key == icons.objectIcon.cacheKey()       ? QLatin1Char('-')
                                                               : QLatin1Char('?');
            }
            out << row;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            walk(tree.topLevelItem(i));
        return out.join(QLatin1Char(' '));
    }

    StationIcons icons;
    MTreeWidget tree;
    NodeRegistry registry;
    QStringList removedRows;
    // The store's part: the names whose rows were removed.
    struct Rows : NodeRows
    {
        explicit Rows(QStringList &removed) : removed(removed) {}
        void insertGatewayInDatabase(GatewayDesc *) override {}
        void updateDatabaseRename(GatewayDesc *) override {}
        void updateDatabaseConfig(GatewayDesc *) override {}
        void removeGatewayInDatabase(GatewayDesc *desc) override { removed << desc->name; }
        void readXELDatabase(GatewayDesc *, uint) override {}
        QStringList &removed;
    } storeRows{removedRows};
    std::unique_ptr<TreeController> controller;
};

const char kTree[] = "[R[A[B[D1:gw D2:gw] D3:xel] C[D4:sfp]]]";

} // namespace

class TestTreeController : public QObject
{
    Q_OBJECT

private slots:
    // Each step sets one node's count ("D1=2"); the ancestors' counts stay the sum
    // of the devices below them, their marks follow; the root has neither count nor mark.
    void alarmCounts_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one device") << "D1=2"
                                    << "R:0 A:2+ B:2+ D1:2 D2:0 D3:0 C:0- D4:0";
        QTest::newRow("three devices, two branches") << "D1=2 D2=1 D4=1"
                                                     << "R:0 A:3+ B:3+ D1:2 D2:1 D3:0 C:1+ D4:1";
        QTest::newRow("lowered, still raised") << "D1=3 D1=1"
                                               << "R:0 A:1+ B:1+ D1:1 D2:0 D3:0 C:0- D4:0";
        QTest::newRow("one branch clears, its parent stays") << "D1=2 D3=1 D1=0"
                                                             << "R:0 A:1+ B:0- D1:0 D2:0 D3:1 C:0- D4:0";
        QTest::newRow("below zero is zero") << "D4=2 D4=-5"
                                            << "R:0 A:0- B:0- D1:0 D2:0 D3:0 C:0- D4:0";
        QTest::newRow("same count again") << "D2=1 D2=1"
                                          << "R:0 A:1+ B:1+ D1:0 D2:1 D3:0 C:0- D4:0";
        QTest::newRow("an object has no count of its own") << "A=4 D3=1"
                                                           << "R:0 A:1+ B:0- D1:0 D2:0 D3:1 C:0- D4:0";
    }
    void alarmCounts()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        Fixture f(QString::fromLatin1(kTree));
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const QStringList parts = step.split(QLatin1Char('='));
            f.controller->setDeviceAlarmCount(f.node(parts.at(0)), parts.at(1).toInt());
        }
        QCOMPARE(f.rows(), expected);
        QVERIFY(f.controller->rootItem()->icon(0).isNull());
        // A raised object is opened down to the device.
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            const GatewayDesc *object = f.node(name);
            if (object->alarmCount > 0)
                QVERIFY2(object->treeItem->isExpanded(), qPrintable(name));
        }
    }

    void stateIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("bypassMask");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("bypassShown");
        QTest::newRow("gateway polled") << "D1" << false << 0 << true << false;
        QTest::newRow("gateway already stopped") << "D1" << true << 0 << false << false;
        QTest::newRow("XEL-08 bypassed") << "D3" << false << 0x4 << true << true;
        QTest::newRow("XEL-08 not bypassed") << "D3" << true << 0 << false << false;
    }
    void stateIcons()
    {
        QFETCH(QString, name);
        QFETCH(bool, stopped);
        QFETCH(int, bypassMask);
        QFETCH(bool, grey);
        QFETCH(bool, bypassShown);
        Fixture f(QString::fromLatin1(kTree));
        GatewayDesc *device = f.node(name);
        QTreeWidgetItem *item = device->treeItem;
        const qint64 before = item->icon(0).cacheKey();
        QCOMPARE(before, f.icons.deviceNormalIcon.cacheKey());
        item->setIcon(1, f.icons.bypassIcon); // a mark left from before
        device->stopComm = stopped;
        if (device->xelDesc)
            device->xelDesc->bypassMask = bypassMask;

        f.controller->setTreeItemStopState(device);
        QCOMPARE(item->icon(0).cacheKey(), grey ? f.icons.deviceStoppedIcon.cacheKey() : before);
        for (int column = 0; column <= 10; ++column)
            QCOMPARE(item->background(column).color() == QColor(0xDF, 0xDF, 0xDF), grey);

        f.controller->setTreeItemBpssState(device);
        QCOMPARE(item->icon(1).isNull(), !bypassShown);
        if (bypassShown) {
            QCOMPARE(item->icon(1).cacheKey(), f.icons.bypassIcon.cacheKey());
            QCOMPARE(item->toolTip(1), QStringLiteral("ON-full control, OFF-only monitoring"));
        }
    }

    // A device's row is read with the state its icon shows, an object's with the
    // alarm below it, in each language; the rows show the names alone, and a row
    // renamed meanwhile (a XEL-08 that reports a new name) is read by its new name.
    void statesReadWithTheName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("ended");
        QTest::newRow("English") << "" << "Alarm" << "Connection lost" << "Communication stopped" << "Alarm inside"
                                 << "Alarm ended, not confirmed";
        QTest::newRow("Ukrainian") << "uk" << QString::fromUtf8("Тривога") << QString::fromUtf8("Зв'язок втрачено")
                                   << QString::fromUtf8("Зв'язок зупинено") << QString::fromUtf8("Тривога всередині")
                                   << QString::fromUtf8("Тривога скінчилася, не підтверджена");
        QTest::newRow("Russian") << "ru" << QString::fromUtf8("Тревога") << QString::fromUtf8("Связь потеряна")
                                 << QString::fromUtf8("Связь остановлена") << QString::fromUtf8("Тревога внутри")
                                 << QString::fromUtf8("Тревога закончилась, не подтверждена");
    }
    void statesReadWithTheName()
    {
        QFETCH(QString, language);
        QFETCH(QString, alarm);
        QFETCH(QString, lost);
        QFETCH(QString, stopped);
        QFETCH(QString, inside);
        const ProgramCatalog catalog(language);
        QVERIFY(catalog.loaded(language));
        Fixture f(QString::fromLatin1(kTree));
        f.tree.resize(400, 300);
        f.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
        f.tree.expandAll();
        QCOMPARE(readRows(&f.tree), QStringLiteral("R | A | B | D1 | D2 | D3 | C | D4"));
        const auto said = [](const char *name, const QString &state) {
            return QString::fromLatin1(name) + QStringLiteral(", ") + state;
        };

        // D1 lost, D3 in alarm, D4 stopped: the objects above D1 and D3 marked.
        f.controller->setDeviceIcon(f.node(QStringLiteral("D1")), DeviceMarks::LostIcon);
        f.controller->setDeviceAlarmCount(f.node(QStringLiteral("D1")), 1);
        f.controller->setDeviceIcon(f.node(QStringLiteral("D3")), DeviceMarks::AlarmIcon);
        f.controller->setDeviceAlarmCount(f.node(QStringLiteral("D3")), 2);
        f.node(QStringLiteral("D4"))->stopComm = false;
        f.controller->setTreeItemStopState(f.node(QStringLiteral("D4")));
        QCOMPARE(readRows(&f.tree), QStringList({QStringLiteral("R"), said("A", inside), said("B", inside),
                                                 said("D1", lost), QStringLiteral("D2"), said("D3", alarm),
                                                 QStringLiteral("C"), said("D4", stopped)})
                                        .join(QStringLiteral(" | ")));
        for (const char *name : {"A", "B", "D1", "D3", "D4"})
            QCOMPARE(f.node(QString::fromLatin1(name))->treeItem->text(0), QString::fromLatin1(name));

        // Renamed while lost; then D1's connection back and B's alarm gone with it.
        f.node(QStringLiteral("D1"))->treeItem->setText(0, QStringLiteral("East"));
        QCOMPARE(readRows(&f.tree).section(QStringLiteral(" | "), 3, 3), QStringLiteral("East, ") + lost);
        f.controller->setDeviceIcon(f.node(QStringLiteral("D1")), DeviceMarks::NormalIcon);
        f.controller->setDeviceAlarmCount(f.node(QStringLiteral("D1")), 0);
        QCOMPARE(readRows(&f.tree), QStringList({QStringLiteral("R"), said("A", inside), QStringLiteral("B"),
                                                 QStringLiteral("East"), QStringLiteral("D2"), said("D3", alarm),
                                                 QStringLiteral("C"), said("D4", stopped)})
                                        .join(QStringLiteral(" | ")));
        // D3's alarm ends: only the stopped device is read with a state.
        f.controller->setDeviceAlarmCount(f.node(QStringLiteral("D3")), 0);
        f.controller->setDeviceIcon(f.node(QStringLiteral("D3")), DeviceMarks::NormalIcon);
        QCOMPARE(readRows(&f.tree), QStringLiteral("R | A | B | East | D2 | D3 | C | ") + said("D4", stopped));
    }

    // A device whose alarm has ended but is not confirmed (its icon back in
    // order, its row still yellow) is read with that state until the alarm is
    // confirmed, in each language, through a loss and its end as through an
    // alarm; the cell a change of a row's name is told of is the one a screen
    // reader reads for that row, also below rows closed and opened meanwhile,
    // and none for a row under a closed one.
    void endedAlarmReadUntilConfirmed_data() { statesReadWithTheName_data(); }
    void endedAlarmReadUntilConfirmed()
    {
        QFETCH(QString, language);
        QFETCH(QString, alarm);
        QFETCH(QString, lost);
        QFETCH(QString, ended);
        const ProgramCatalog catalog(language);
        QVERIFY(catalog.loaded(language));
        Fixture f(QString::fromLatin1(kTree));
        f.tree.resize(400, 300);
        f.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
        f.tree.expandAll();
        GatewayDesc *d1 = f.node(QStringLiteral("D1"));
        GatewayDesc *d3 = f.node(QStringLiteral("D3"));
        GatewayDesc *d4 = f.node(QStringLiteral("D4"));
        const auto row = [&f](int index) { return readRows(&f.tree).section(QStringLiteral(" | "), index, index); };
        const auto told = [](const GatewayDesc *node) {
            QAccessibleInterface *cell = TreeRow::readerCell(node->treeItem);
            return cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)");
        };

        // D3: raised, ended, confirmed.
        f.controller->setDeviceIcon(d3, DeviceMarks::AlarmIcon);
        f.controller->paintRow(d3, DeviceMarks::AlarmRow);
        QCOMPARE(row(5), QStringLiteral("D3, ") + alarm);
        f.controller->setDeviceIcon(d3, DeviceMarks::NormalIcon);
        QCOMPARE(row(5), QStringLiteral("D3, ") + ended);
        QCOMPARE(told(d3), QStringLiteral("D3, ") + ended);
        f.controller->paintRow(d3, DeviceMarks::PlainRow);
        QCOMPARE(row(5), QStringLiteral("D3"));

        // D4 lost, its connection back, confirmed, with B's row closed above it
        // (its two devices no longer among the rows) and A's row closed and
        // opened again meanwhile.
        f.node(QStringLiteral("B"))->treeItem->setExpanded(false);
        f.node(QStringLiteral("A"))->treeItem->setExpanded(false);
        f.node(QStringLiteral("A"))->treeItem->setExpanded(true);
        QCOMPARE(readRows(&f.tree), QStringLiteral("R | A | B | D3 | C | D4"));
        f.controller->setDeviceIcon(d4, DeviceMarks::LostIcon);
        f.controller->paintRow(d4, DeviceMarks::AlarmRow);
        QCOMPARE(row(5), QStringLiteral("D4, ") + lost);
        QCOMPARE(told(d4), QStringLiteral("D4, ") + lost);
        f.controller->setDeviceIcon(d4, DeviceMarks::NormalIcon);
        QCOMPARE(row(5), QStringLiteral("D4, ") + ended);
        QCOMPARE(told(d4), QStringLiteral("D4, ") + ended);
        f.controller->paintRow(d4, DeviceMarks::PlainRow);
        QCOMPARE(row(5), QStringLiteral("D4"));

        // D1 below the closed row: no cell meanwhile, read so once it shows.
        f.controller->setDeviceIcon(d1, DeviceMarks::AlarmIcon);
        f.controller->paintRow(d1, DeviceMarks::AlarmRow);
        f.controller->setDeviceIcon(d1, DeviceMarks::NormalIcon);
        QCOMPARE(told(d1), QStringLiteral("(none)"));
        f.node(QStringLiteral("B"))->treeItem->setExpanded(true);
        QCOMPARE(row(3), QStringLiteral("D1, ") + ended);
        QCOMPARE(told(d1), QStringLiteral("D1, ") + ended);
        // Every row's cell is its own, the root's too.
        const QStringList names{QStringLiteral("R"),  QStringLiteral("A"),  QStringLiteral("B"), QStringLiteral("D1"),
                                QStringLiteral("D2"), QStringLiteral("D3"), QStringLiteral("C"), QStringLiteral("D4")};
        const QStringList rows = readRows(&f.tree).split(QStringLiteral(" | "));
        QCOMPARE(rows.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(told(f.node(names.at(i))), rows.at(i));
    }

    // Alarms raised inside a held batch (an outage's turn) over a large site:
    // the objects above a raised device are opened and, once the batch is
    // released, the view shows their devices under them; objects whose devices
    // stay quiet keep their state. Then a batch that opens nothing (the same
    // devices acknowledged and lowered) leaves every row where it was.
    void marksInHeldBatch_data()
    {
        QTest::addColumn<int>("objects");
        QTest::newRow("20 objects") << 20;
        QTest::newRow("500 objects") << 500;
    }
    void marksInHeldBatch()
    {
        QFETCH(int, objects);
        QString text = QStringLiteral("[R[");
        for (int o = 0; o < objects; ++o) {
            text += QStringLiteral("O%1[").arg(o);
            for (int d = 0; d < 10; ++d)
                text += QStringLiteral("D%1x%2:gw ").arg(o).arg(d);
            text += QStringLiteral("] ");
        }
        text += QStringLiteral("]]");
        Fixture f(text);
        f.tree.resize(400, 300);
        f.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
        f.controller->rootItem()->setExpanded(true);
        QList<bool> openBefore;
        for (int o = 0; o < objects; ++o)
            openBefore << f.node(QStringLiteral("O%1").arg(o))->treeItem->isExpanded();

        auto raised = [](int o) { return o % 3 == 1; };
        f.tree.holdUpdates();
        for (int o = 0; o < objects; ++o) {
            if (raised(o))
                f.controller->setDeviceAlarmCount(f.node(QStringLiteral("D%1x%2").arg(o).arg(o % 10)), 1);
        }
        f.tree.releaseUpdates();
        QVERIFY(!f.tree.updatesHeld());
        auto check = [&](const char *when) {
            for (int o = 0; o < objects; ++o) {
                QTreeWidgetItem *object = f.node(QStringLiteral("O%1").arg(o))->treeItem;
                const bool open = raised(o) || openBefore.at(o);
                QVERIFY2(object->isExpanded() == open, when);
                QTreeWidgetItem *first = f.node(QStringLiteral("D%1x0").arg(o))->treeItem;
                QTreeWidgetItem *next = o + 1 < objects ? f.node(QStringLiteral("O%1").arg(o + 1))->treeItem : nullptr;
                QCOMPARE(f.tree.itemBelow(object), open ? first : next);
            }
        };
        check("after the batch that opened");
        QTreeWidgetItem *last = f.node(QStringLiteral("D%1x9").arg(objects - 1))->treeItem;
        f.tree.scrollToItem(last);
        QVERIFY(f.tree.visualItemRect(last).isValid());

        f.tree.holdUpdates();
        for (int o = 0; o < objects; ++o) {
            if (raised(o))
                f.controller->setDeviceAlarmCount(f.node(QStringLiteral("D%1x%2").arg(o).arg(o % 10)), 0);
        }
        f.tree.releaseUpdates();
        check("after the batch that opened nothing");
        QVERIFY(f.tree.visualItemRect(last).isValid());
        QCOMPARE(f.node(QStringLiteral("O1"))->treeItem->icon(0).cacheKey(), f.icons.objectIcon.cacheKey());
    }

    // A node goes with everything below it and with its later siblings; each is
    // announced before it is freed, its row and its database row go, and the
    // objects above lose the counts it carried.
    void removal_data()
    {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last device of an object") << "D4"
                                                  << "D4"
                                                  << "D4"
                                                  << "R:0 A:0- B:0- D1:0 D2:0 D3:0 C:0-";
        QTest::newRow("object with its device") << "D4"
                                                << "C"
                                                << "D4 C"
                                                << "R:0 A:0- B:0- D1:0 D2:0 D3:0";
        QTest::newRow("device and its later sibling") << "D1"
                                                      << "D1"
                                                      << "D2 D1"
                                                      << "R:0 A:0- B:0- D3:0 C:0- D4:0";
        QTest::newRow("object, its devices and its later sibling") << "D2"
                                                                   << "B"
                                                                   << "D2 D1 D3 B"
                                                                   << "R:0 A:0- C:0- D4:0";
    }
    void removal()
    {
        QFETCH(QString, raised);
        QFETCH(QString, removed);
        QFETCH(QString, gone);
        QFETCH(QString, expected);
        Fixture f(QString::fromLatin1(kTree));
        f.controller->setDeviceAlarmCount(f.node(raised), 1);
        const int nodesBefore = f.registry.nodes.size();
        QStringList announced;
        QObject::connect(
            f.controller.get(), &TreeController::nodeRemoving, f.controller.get(), [&](GatewayDesc *desc) {
                // Still whole when announced: listed and shown.
                QVERIFY(desc->treeItem);
                announced << desc->name;
            });

        f.controller->removeNodeTree(f.node(removed));

        const QStringList goneNames = gone.split(QLatin1Char(' '));
        QCOMPARE(announced, goneNames);
        QCOMPARE(f.removedRows, goneNames);
        QCOMPARE(f.registry.nodes.size(), nodesBefore - goneNames.size());
        for (const QString &name : goneNames)
            QVERIFY2(!f.node(name), qPrintable(name));
        QCOMPARE(f.rows(), expected);
    }
};

QTEST_MAIN(TestTreeController)
#include "tst_treecontroller.moc"
