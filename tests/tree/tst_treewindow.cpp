// The object tree in the main window: placement, alarm marks, state icons,
// lookups, removal and moves, compared as text with the icons of every column.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTreeWidgetItem>

#include "../app/modaldriver.h"
#include "app/mainwindow.h"
#include "gateway/gatewaytraps.h"

#include "core/gatewaydesc.h"
#include "history/devicetab.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "tree/mtreewidget.h"
#include "tree/treecontroller.h"
#include "tree/wizardpages.h"
#include "treetext.h"
#include "treewindow.h"
#include <QRadioButton>
#include "core/eventtable.h"
#include "core/xeldesc.h"
#include "programcatalog.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"
#include "xel/xellinkcontroller.h"

namespace {

// One step of a ModalDriver: remembers the box's title and text, then presses a button.
ModalDriver::Step answer(QMessageBox::StandardButton button, QString *title = nullptr, QString *text = nullptr)
{
    // Returns a lambda that copies the button and both pointers, so it can outlive the caller's
    // temporaries; each pointer is written only when it is non-null, and both are read before the
    // click because the click ends the box.
    return [=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        // Any modal widget that is not a message box is closed, so an unexpected dialog ends its
        // event loop instead of holding the test.
        if (!box) {
            widget->close();
            return;
        }
        if (title)
            *title = box->windowTitle();
        if (text)
            *text = box->text();
        // The click answers the box with the chosen standard button, which ends its exec and
        // returns control to the code under test.
        box->button(button)->click();
    };
}

using TreeText::words;

// Keeps the order of `nodes`, so comparing the result with a list also checks the registry's
// order, not just which names are left.
QStringList names(const QList<GatewayDesc *> &nodes)
{
    QStringList list;
    for (const GatewayDesc *node : nodes)
        list << node->name;
    return list;
}

} // namespace

// Each test builds a fresh TreeWindow from bracket text and compares `items()` with text of the
// same form. As the rows show, brackets hold children, `:gw` marks a device kind, `!n` an alarm
// count and `=icon` or `{column:icon}` the icons.
class TestTreeWindow : public QObject
{
    Q_OBJECT

private slots:
    // Registers the pointer type so that QSignalSpy, as used on `nodeRemoving`, can record signal
    // arguments of this type.
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }

    // Placement rules shown by the rows: a device goes right after a selected device or last under
    // a selected object. An object goes after the last object child and before the first device,
    // and with a device selected it goes into that device's parent.
    void placement_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("device after the selected device")
            << "[R[A[D1:gw D2:gw]]]" << "D1" << "gw" << "[R[A[D1:gw N:gw D2:gw]]]";
        QTest::newRow("device last under the selected object")
            << "[R[A[B D1:gw]]]" << "A" << "sfp" << "[R[A[B D1:gw N:sfp]]]";
        QTest::newRow("object before the devices")
            << "[R[A[B C D1:gw]]]" << "A" << "object" << "[R[A[B C N D1:gw]]]";
        QTest::newRow("object with a device selected")
            << "[R[A[D1:gw]]]" << "D1" << "object" << "[R[A[N D1:gw]]]";
        QTest::newRow("object into an empty object")
            << "[R[A]]" << "A" << "object" << "[R[A[N]]]";
        // A already counts one alarm from D1; N arrives quiet, so A keeps `!1` and only N is
        // added.
        QTest::newRow("device joins an alarmed object")
            << "[R[A[D1:gw!1]]]" << "A" << "gw" << "[R[A!1=folderAlarm[D1:gw!1=lost N:gw]]]";
    }
    // Objects are added through addFuncNode, which also makes the new item current in the view;
    // devices need a form and go through insertNodeItem.
    void placement()
    {
        QFETCH(QString, tree);
        QFETCH(QString, selected);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TreeWindow t;
        t.build(tree);
        t.select(selected);
        // The node enters the registry only after it is placed, so placement runs with it still
        // unregistered.
        auto *added = new GatewayDesc;
        added->name = QStringLiteral("N");
        added->descrpt = QStringLiteral("new one");
        if (kind == QLatin1String("object")) {
            t.w()->treeController()->addFuncNode(added);
            QCOMPARE(t.tree()->currentItem(), added->treeItem);
        } else {
            // Any kind other than "gw" (here "sfp") is inserted as a Converter.
            added->type = quint8(kind == QLatin1String("gw") ? GatewayDesc::Gateway : GatewayDesc::Converter);
            added->form = new TestDevice(added);
            t.w()->treeController()->insertNodeItem(added);
            // The device's description becomes the tooltip of its name column.
            QCOMPARE(added->treeItem->toolTip(0), QStringLiteral("new one"));
        }
        t.w()->nodeRegistry().nodes.append(added);
        QCOMPARE(t.w()->treeController()->currentItem(), added->treeItem);
        // Objects and devices must come out with the same item flags.
        QCOMPARE(added->treeItem->flags(), Qt::ItemFlags(0x2d));
        QCOMPARE(t.items(), expected);
        // `chain()` must give the same tree as `items()` once the icons are taken out, so both
        // views of the tree agree.
        QCOMPARE(t.chain(), withoutIcons(expected));
    }

    // Null or unplaced nodes are refused: each call that is expected to log must log a critical
    // message matching its pattern, and the tree text stays as built.
    void nullNodesAreRefused()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("addFuncNode.*desc = 0")));
        t.w()->treeController()->addFuncNode(nullptr);
        t.w()->treeController()->insertNodeItem(nullptr);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("setTreeItemBpssState")));
        // A stack GatewayDesc that was never put into the tree.
        GatewayDesc loose;
        t.w()->treeController()->setTreeItemBpssState(&loose);
        QCOMPARE(t.items(), QStringLiteral("[R[A]]"));
    }

    // Trace: alarmToParents(B) sets B and A to 1; the root R never gets a count or icon.
    // alarmToParents(A) makes A 2, notAlarmToParents(B) brings B to 0 and A to 1. After two more
    // ends at A, count and icon stay at zero, but the branch still opens.
    void alarmMarks()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[B[D:gw] E:gw]]]"));
        MainWindow *w = t.w();
        w->treeController()->alarmToParents(t.node(QStringLiteral("B")));
        QCOMPARE(t.items(), QStringLiteral("[R[A!1=folderAlarm[B!1=folderAlarm[D:gw] E:gw]]]"));
        QVERIFY(t.item(QStringLiteral("A"))->isExpanded());
        QVERIFY(t.item(QStringLiteral("B"))->isExpanded());
        w->treeController()->alarmToParents(t.node(QStringLiteral("A")));
        w->treeController()->notAlarmToParents(t.node(QStringLiteral("B")));
        QCOMPARE(t.items(), QStringLiteral("[R[A!1=folderAlarm[B[D:gw] E:gw]]]"));
        w->treeController()->notAlarmToParents(t.node(QStringLiteral("A")));
        t.item(QStringLiteral("A"))->setExpanded(false);
        // An end at count 0 leaves count and icon alone but still opens the branch.
        w->treeController()->notAlarmToParents(t.node(QStringLiteral("A")));
        QCOMPARE(t.items(), QStringLiteral("[R[A[B[D:gw] E:gw]]]"));
        QVERIFY(t.item(QStringLiteral("A"))->isExpanded());
        // Counts can move by more than one: +3 then -2 leaves B and A at 1 each.
        w->treeController()->addAlarmsToParents(t.node(QStringLiteral("B")), 3);
        w->treeController()->removeAlarmsFromParents(t.node(QStringLiteral("B")), 2);
        QCOMPARE(t.items(), QStringLiteral("[R[A!1=folderAlarm[B!1=folderAlarm[D:gw] E:gw]]]"));
        QVERIFY(t.w()->treeController()->rootItem()->icon(0).isNull());
    }

    // A device inserted while already in alarm raises its object by exactly one. LostBit shows the
    // `lost` icon, any other alarm bit shows `alarm`, and a zero word shows nothing.
    void deviceArrivingInAlarm_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lost") << int(BaseDevice::LostBit) << "[R[A!1=folderAlarm[N:gw!1=lost]]]";
        QTest::newRow("other alarm") << GatewayTraps::E1AlarmBit << "[R[A!1=folderAlarm[N:gw!1=alarm]]]";
        QTest::newRow("quiet") << 0 << "[R[A[N:gw]]]";
    }
    void deviceArrivingInAlarm()
    {
        QFETCH(int, word);
        QFETCH(QString, expected);
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        t.select(QStringLiteral("A"));
        auto *added = new GatewayDesc;
        added->name = QStringLiteral("N");
        added->type = GatewayDesc::Gateway;
        added->form = new TestDevice(added);
        added->form->setAlarmFlags(word);
        t.w()->treeController()->insertNodeItem(added);
        t.w()->nodeRegistry().nodes.append(added);
        QCOMPARE(t.items(), expected);
        // The end of that alarm takes exactly what the arrival brought.
        if (word) {
            // Clears the device's own state first, so the single end at A must bring it from 1
            // back to 0.
            added->form->setAlarmFlags(0);
            added->alarmCount = 0;
            t.w()->treeController()->notAlarmToParents(t.node(QStringLiteral("A")));
            QCOMPARE(t.node(QStringLiteral("A"))->alarmCount, 0);
        }
    }

    // Marks are packed from column 2 onward: in row one, loops 1 and 3 (mask 0x5) take columns 2
    // and 3 with their kinds, and humidity follows in column 4. A loop whose kind is 0 still takes
    // its column but leaves it empty. Loop bits without LoopBit show no loop marks.
    void sensorIcons_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("loops");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("loops 1 and 3 with humidity")
            << (XelAlarms::LoopBit | XelAlarms::HumidityBit) << 0x5 << QList<int>{1, 0, 3, 0}
            << "{2:security,3:flood,4:humidity}";
        QTest::newRow("a loop without kind leaves its column empty")
            << (XelAlarms::LoopBit | XelAlarms::TemperatureBit) << 0x3 << QList<int>{0, 2, 0, 0}
            << "{3:fire,4:temperature}";
        QTest::newRow("loop bits without the loop alarm bit")
            << int(XelAlarms::BatteryBit) << 0xf << QList<int>{1, 2, 3, 4} << "{2:battery}";
        // Four loops, humidity, temperature, battery and both inputs give nine marks, exactly
        // filling columns 2 to 10.
        QTest::newRow("everything fills columns 2 to 10")
            << (XelAlarms::LoopBit | XelAlarms::HumidityBit | XelAlarms::TemperatureBit
                   | XelAlarms::BatteryBit | XelAlarms::Input1Bit | XelAlarms::Input2Bit)
            << 0xf << QList<int>{1, 2, 3, 4}
            << "{2:security,3:fire,4:flood,5:custom,6:humidity,7:temperature,8:battery,9:power,10:power}";
        QTest::newRow("nothing in alarm") << 0 << 0xf << QList<int>{1, 2, 3, 4} << "";
    }
    void sensorIcons()
    {
        QFETCH(int, word);
        QFETCH(int, loops);
        QFETCH(QList<int>, kinds);
        QFETCH(QString, expected);
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel]]]"));
        GatewayDesc *x = t.node(QStringLiteral("X"));
        auto *form = qobject_cast<XelForm *>(x->form);
        QVERIFY(form);
        // Icons of an earlier state go first.
        x->treeItem->setIcon(9, t.w()->icons().batteryIcon);
        form->setAlarmFlags(word);
        form->alarms().loopAlarmBits = quint8(loops);
        for (int i = 0; i < 4; ++i)
            form->setLoopType(i, kinds.at(i));
        t.w()->iconToTree(x);
        QCOMPARE(t.items(), QStringLiteral("[R[A[X:xel%1]]]").arg(expected));
        // Only row one checks tooltips: column 2 carries the loop kind and column 4 the humidity
        // sensor.
        if (loops == 0x5 && (word & XelAlarms::HumidityBit)) {
            QCOMPARE(x->treeItem->toolTip(2), QStringLiteral("Security"));
            QCOMPARE(x->treeItem->toolTip(4), QStringLiteral("Humidity"));
        }
    }

    // Each alarm mark is read by what it marks, in the station's language: a
    // loop by its label and kind, an input by its label, a sensor by its name;
    // a column whose mark went reads nothing.
    void marksReadByWhatTheyMark_data()
    {
        // An empty language runs with the untranslated English texts.
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        QTest::newRow("Ukrainian") << QStringLiteral("uk");
        QTest::newRow("Russian") << QStringLiteral("ru");
    }
    void marksReadByWhatTheyMark()
    {
        QFETCH(QString, language);
        const ProgramCatalog catalog(language);
        // Guards against a catalog that did not load, which would quietly run the translated rows
        // in English.
        QVERIFY(catalog.loaded(language));
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel]]]"));
        GatewayDesc *x = t.node(QStringLiteral("X"));
        auto *form = qobject_cast<XelForm *>(x->form);
        QVERIFY(form);
        form->setAlarmFlags(XelAlarms::LoopBit | XelAlarms::HumidityBit | XelAlarms::TemperatureBit
                            | XelAlarms::BatteryBit | XelAlarms::Input1Bit | XelAlarms::Input2Bit);
        form->alarms().loopAlarmBits = 0xf;
        // Gives loops 0 to 3 the kinds 1 to 4, which read as Security, Firefighter, Flooding and
        // Custom.
        for (int i = 0; i < 4; ++i)
            form->setLoopType(i, i + 1);
        t.w()->iconToTree(x);
        const auto main = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
        // A loop mark reads as its loop label, a comma, a space and the translated kind.
        const auto loop = [&main](int i, const char *kind) { return EventTable::loopLabel(i) + QStringLiteral(", ") + main(kind); };
        const QStringList expected{loop(0, "Security"), loop(1, "Firefighter"), loop(2, "Flooding"), loop(3, "Custom"),
                                   main("Humidity"), main("Temperature"), main("Battery"),
                                   EventTable::inputLabel(0), EventTable::inputLabel(1)};
        // Reads the accessible text of the nine mark columns, 2 to 10, in order.
        const auto names = [x] {
            QStringList read;
            for (int column = 2; column <= 10; ++column)
                read << x->treeItem->data(column, Qt::AccessibleTextRole).toString();
            return read;
        };
        QCOMPARE(names(), expected);
        // In a translated run, the second input must not fall back to its English text.
        if (!language.isEmpty())
            QVERIFY(names().at(8) != QStringLiteral("Input 220V #2"));
        // The battery alone now: its mark moves to the first column, the others
        // read nothing.
        form->setAlarmFlags(XelAlarms::BatteryBit);
        t.w()->iconToTree(x);
        // With the battery alone, its mark packs into column 2 and the other eight columns read
        // empty, not their old names.
        QCOMPARE(names(), (QStringList{main("Battery"), {}, {}, {}, {}, {}, {}, {}, {}}));
        // Clearing the condition icons also clears every accessible text.
        t.w()->treeController()->clearConditionIcons(x);
        QCOMPARE(names(), QStringList(9, QString()));
    }

    // A gateway gets no sensor marks even with every sensor bit set, and the humidity icon placed
    // in column 5 beforehand is removed.
    void gatewayShowsNoSensorIcons()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[G:gw]]"));
        GatewayDesc *g = t.node(QStringLiteral("G"));
        g->form->setAlarmFlags(GatewayTraps::E1AlarmBit | XelAlarms::LoopBit | XelAlarms::HumidityBit
            | XelAlarms::TemperatureBit | XelAlarms::BatteryBit | XelAlarms::Input1Bit | XelAlarms::Input2Bit);
        g->treeItem->setIcon(5, t.w()->icons().humidityIcon);
        t.w()->iconToTree(g);
        QCOMPARE(t.items(), QStringLiteral("[R[G:gw]]"));
    }

    // With stopComm as built, setTreeItemStopState changes nothing. Once stopComm is false, the
    // row gets `stopped` and every column from 0 to 10 gets the same grey background.
    void stopAndBypass()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw X:xel]]]"));
        GatewayDesc *g = t.node(QStringLiteral("G"));
        GatewayDesc *x = t.node(QStringLiteral("X"));
        t.w()->treeController()->setTreeItemStopState(g); // communication on: nothing changes
        QCOMPARE(t.items(), QStringLiteral("[R[A[G:gw X:xel]]]"));
        g->stopComm = false;
        t.w()->treeController()->setTreeItemStopState(g);
        for (int column = 0; column <= 10; ++column)
            QCOMPARE(g->treeItem->background(column).color(), QColor(0xDF, 0xDF, 0xDF));
        // A non-zero bypass mask puts the `bypass` icon and its tooltip in column 1; a zero mask
        // takes it away and leaves the stopped mark alone.
        x->xelDesc->bypassMask = 0x4;
        t.w()->treeController()->setTreeItemBpssState(x);
        QCOMPARE(t.items(), QStringLiteral("[R[A[G:gw=stopped X:xel{1:bypass}]]]"));
        QCOMPARE(x->treeItem->toolTip(1), QStringLiteral("ON-full control, OFF-only monitoring"));
        x->xelDesc->bypassMask = 0;
        t.w()->treeController()->setTreeItemBpssState(x);
        QCOMPARE(t.items(), QStringLiteral("[R[A[G:gw=stopped X:xel]]]"));
    }

    // The root has id 0, and unknown ids or a null item give null. isAddressUsed matches the
    // probe's address against the placed nodes.
    void lookups()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel G:gw] B[Y:xel] S:sfp]]"));
        MainWindow *w = t.w();
        QCOMPARE(w->nodeRegistry().findById(0)->name, QStringLiteral("R"));
        QVERIFY(!w->nodeRegistry().findById(999));
        QCOMPARE(w->treeController()->findNodeByItem(t.item(QStringLiteral("G"))), t.node(QStringLiteral("G")));
        QVERIFY(!w->treeController()->findNodeByItem(nullptr));
        t.node(QStringLiteral("G"))->ipaddr = QHostAddress(QStringLiteral("127.0.0.5"));
        GatewayDesc probe;
        probe.ipaddr = QHostAddress(QStringLiteral("127.0.0.5"));
        QVERIFY(w->nodeRegistry().isAddressUsed(&probe));
        probe.ipaddr = QHostAddress(QStringLiteral("127.0.0.6"));
        QVERIFY(!w->nodeRegistry().isAddressUsed(&probe));
        QList<CandidateItem *> candidates;
        // Candidates come in tree order and hold only objects and xel devices: G (gw) and S (sfp)
        // are left out. Each has a null item, and the caller deletes them.
        w->treeController()->listWizardCandidates(candidates);
        QStringList listed;
        for (CandidateItem *c : std::as_const(candidates)) {
            QVERIFY(!c->item);
            listed << c->node->name;
        }
        qDeleteAll(candidates);
        QCOMPARE(listed, (QStringList{QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("X"),
                                      QStringLiteral("B"), QStringLiteral("Y")}));
        // The path leaves out the root, and a device's form title equals that path.
        QCOMPARE(w->treeController()->devicePath(t.node(QStringLiteral("Y"))), QStringLiteral("B\\Y"));
        QCOMPARE(t.node(QStringLiteral("Y"))->form->titleName(), QStringLiteral("B\\Y"));
    }

    // A device form's title is its path from the moment it is placed, and
    // follows a rename or a move of an object above it, in the title bar and
    // the header of a window open at the time too; computing a path (the log,
    // the alarm texts) leaves the title alone.
    void titlesFollowTheTree()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[B[G:gw X:xel]] C]]"));
        MainWindow *w = t.w();
        TreeController *tree = w->treeController();
        GatewayDesc *g = t.node(QStringLiteral("G"));
        GatewayDesc *x = t.node(QStringLiteral("X"));
        QCOMPARE(g->form->titleName(), QStringLiteral("A\\B\\G"));
        QCOMPARE(x->form->titleName(), QStringLiteral("A\\B\\X"));
        // Both open in windows of their own.
        for (GatewayDesc *device : {g, x}) {
            // Distinct addresses, since a window title is the path, " : " and the address.
            device->ipaddr = QHostAddress(QStringLiteral("127.0.0.%1").arg(device == g ? 5 : 6));
            device->form->setOwnWindow(true);
            device->form->toggleOwnWindow(w);
        }
        auto *xel = static_cast<XelForm *>(x->form);
        QVERIFY(xel->ui());
        const auto shown = [g, x, xel](const QString &gPath, const QString &xPath) {
            return g->form->windowTitle() == gPath + QStringLiteral(" : 127.0.0.5")
                   && x->form->windowTitle() == xPath + QStringLiteral(" : 127.0.0.6")
                   && xel->ui()->labelName->text() == xPath;
        };
        QVERIFY(shown(QStringLiteral("A\\B\\G"), QStringLiteral("A\\B\\X")));
        // Hides both windows even when a check returns early.
        const auto closeWindows = qScopeGuard([g, x] {
            for (GatewayDesc *device : {g, x})
                device->form->hide();
        });

        // Overwrites the title to show that devicePath and nodePath compute the path without
        // writing it back.
        g->form->setTitleName(QStringLiteral("unchanged"));
        QCOMPARE(tree->devicePath(g), QStringLiteral("A\\B\\G"));
        QCOMPARE(nodePath(g), QStringLiteral("A\\B\\G"));
        QCOMPARE(g->form->titleName(), QStringLiteral("unchanged"));

        GatewayDesc *a = t.node(QStringLiteral("A"));
        a->name = QStringLiteral("A2");
        // editNode after a rename of A rewrites the titles of every device below A, including the
        // open windows and the xel header.
        tree->editNode(a);
        QCOMPARE(g->form->titleName(), QStringLiteral("A2\\B\\G"));
        QCOMPARE(x->form->titleName(), QStringLiteral("A2\\B\\X"));
        QVERIFY(shown(QStringLiteral("A2\\B\\G"), QStringLiteral("A2\\B\\X")));

        // moveNode asks a question; the driver answers it with Ok, and the titles then follow the
        // new parent C.
        ModalDriver driver({answer(QMessageBox::Ok)});
        QVERIFY(tree->moveNode(t.item(QStringLiteral("B")), t.item(QStringLiteral("C"))));
        QCOMPARE(driver.done(), 1);
        QCOMPARE(g->form->titleName(), QStringLiteral("C\\B\\G"));
        QCOMPARE(x->form->titleName(), QStringLiteral("C\\B\\X"));
        QVERIFY(shown(QStringLiteral("C\\B\\G"), QStringLiteral("C\\B\\X")));

        g->name = QStringLiteral("G2");
        tree->editNode(g);
        QCOMPARE(g->form->titleName(), QStringLiteral("C\\B\\G2"));
    }

    // uniquePointName gives the lowest free number after the prefix. Point_1, 2, 3 and 5 are
    // taken, Point_3 though it is a device, while lowercase point_4 does not count, so the answer
    // is Point_4.
    void defaultNames()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[Point_1 Point_2[Point_3:gw] point_4 Point_5]]"));
        QCOMPARE(t.w()->treeController()->uniquePointName(QStringLiteral("Point_")), QStringLiteral("Point_4"));
        QVERIFY(t.w()->treeController()->isNameInTree(QStringLiteral("R")));
        QVERIFY(!t.w()->treeController()->isNameInTree(QStringLiteral("Point_4")));
        QString hundred = QStringLiteral("[R[");
        for (int n = 1; n <= 100; ++n)
            hundred += QStringLiteral("Point_%1 ").arg(n);
        t.build(hundred + QStringLiteral("]]"));
        // With Point_1 to Point_100 all taken, the result is a null string.
        QVERIFY(t.w()->treeController()->uniquePointName(QStringLiteral("Point_")).isNull());
        QCOMPARE(t.w()->treeController()->uniquePointName(QStringLiteral("Device_")), QStringLiteral("Device_1"));
    }

    // Row one traced: before removal B holds 2 and A holds 3, 2 from D and 1 from E. Removing D
    // takes 2 from each, leaving A at 1 and B with no mark. Row two: K held 2, from X and Z, and
    // loses both with A.
    void removal_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("device with two alarms")
            << "[R[A[B[D:gw!2] E:gw!1]]]" << "D" << true
            << "Delete the device and all related data in the database A\\B\\D?"
            << "[R[A!1=folderAlarm[B E:gw!1=lost]]]" << words({"R", "A", "B", "E"});
        QTest::newRow("object with three levels below it")
            << "[R[K[A[B[C[X:xel!1] Y:gw] Z:sfp!1] W:gw] L:gw]]" << "A" << true
            << "Delete this object and all associated devices: K\\A?"
            << "[R[K[W:gw] L:gw]]" << words({"R", "K", "W", "L"});
        QTest::newRow("cancel keeps everything")
            << "[R[A[D:gw]]]" << "D" << false
            << "Delete the device and all related data in the database A\\D?"
            << "[R[A[D:gw]]]" << words({"R", "A", "D"});
    }
    // Forms are tracked with QPointer, so deleted ones read as null: exactly the forms of the
    // remaining devices must survive.
    void removal()
    {
        QFETCH(QString, tree);
        QFETCH(QString, selected);
        QFETCH(bool, ok);
        QFETCH(QString, question);
        QFETCH(QString, expected);
        QFETCH(QStringList, left);
        TreeWindow t;
        t.build(tree);
        QList<QPointer<BaseDevice>> forms;
        for (GatewayDesc *node : std::as_const(t.w()->nodeRegistry().nodes))
            if (node->form)
                forms << QPointer<BaseDevice>(node->form);
        // One `nodeRemoving` signal is expected for each node taken out of the registry.
        QSignalSpy removing(t.w(), &MainWindow::nodeRemoving);
        const int nodesBefore = t.w()->nodeRegistry().nodes.size();
        auto *deviceList = t.w()->deviceTab() ? t.w()->deviceTab()->findChild<QComboBox *>(QStringLiteral("comboBox_dev")) : nullptr;
        const int listedBefore = deviceList ? deviceList->count() : 0;
        t.select(selected);
        QString title;
        QString text;
        ModalDriver driver({answer(ok ? QMessageBox::Ok : QMessageBox::Cancel, &title, &text)});
        t.w()->removeDevice();
        QVERIFY(driver.finished());
        QCOMPARE(title, QStringLiteral("XEL Dozidez"));
        QCOMPARE(text, question);
        QCOMPARE(t.items(), expected);
        QCOMPARE(t.chain(), withoutIcons(expected));
        QCOMPARE(names(t.w()->nodeRegistry().nodes), left);
        int alive = 0;
        for (const auto &form : std::as_const(forms))
            alive += form ? 1 : 0;
        int devicesLeft = 0;
        for (const GatewayDesc *node : std::as_const(t.w()->nodeRegistry().nodes))
            devicesLeft += node->type != GatewayDesc::Object ? 1 : 0;
        QCOMPARE(alive, devicesLeft);
        if (deviceList) // the tab area's device list loses every removed device
            QCOMPARE(listedBefore - deviceList->count(), forms.size() - devicesLeft);
        QCOMPARE(removing.count(), nodesBefore - t.w()->nodeRegistry().nodes.size());
        // After a removal, the controller's current item must match the view's.
        if (ok)
            QCOMPARE(t.w()->treeController()->currentItem(), t.tree()->currentItem());
    }

    // With the root selected, removeDevice shows no box within 300 ms and changes nothing.
    void rootIsNeverRemoved()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        t.select(QStringLiteral("R"));
        ModalDriver driver({answer(QMessageBox::Ok)}, 300);
        t.w()->removeDevice();
        QCOMPARE(driver.done(), 0);
        QCOMPARE(t.items(), QStringLiteral("[R[A]]"));
    }

    // An answer of 0 means no question may appear. Row one: D carries both alarms, so A drops from
    // 2 to 0 and B gains 2. Moving to the root adds no count there. Cancel, a device target, the
    // object's own subtree and the root itself all return false.
    void move_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("answerButton");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("expected");
        const int ok = QMessageBox::Ok;
        const int cancel = QMessageBox::Cancel;
        const int none = 0;
        QTest::newRow("device with two alarms carries both")
            << "[R[A[D:gw!2 E:gw] B[F:gw]]]" << "D" << "B" << ok << true
            << "Move device <b>A\\D</b><br> to object <b>B</b>?"
            << "[R[A[E:gw] B!2=folderAlarm[F:gw D:gw!2=lost]]]";
        QTest::newRow("object with an alarmed device below")
            << "[R[A[C[D:gw!1]] B[X:gw]]]" << "C" << "B" << ok << true
            << "Move object <b>A\\C</b><br> to object <b>B</b>?"
            << "[R[A B!1=folderAlarm[C!1=folderAlarm[D:gw!1=lost] X:gw]]]";
        QTest::newRow("only object child into an empty object")
            << "[R[A[C] B]]" << "C" << "B" << ok << true
            << "Move object <b>A\\C</b><br> to object <b>B</b>?" << "[R[A B[C]]]";
        QTest::newRow("device to the root")
            << "[R[A[D:gw]]]" << "D" << "R" << ok << true
            << "Move device <b>A\\D</b><br> to object <b>R</b>?" << "[R[A D:gw]]";
        QTest::newRow("cancel")
            << "[R[A[D:gw!1] B]]" << "D" << "B" << cancel << false
            << "Move device <b>A\\D</b><br> to object <b>B</b>?" << "[R[A!1=folderAlarm[D:gw!1=lost] B]]";
        QTest::newRow("onto a device: no question")
            << "[R[A[D:gw E:gw]]]" << "D" << "E" << none << false << "" << "[R[A[D:gw E:gw]]]";
        QTest::newRow("into its own subtree: no question")
            << "[R[A[C[E]]]]" << "A" << "E" << none << false << "" << "[R[A[C[E]]]]";
        QTest::newRow("the root: no question")
            << "[R[A]]" << "R" << "A" << none << false << "" << "[R[A]]";
    }
    // moveNode returns whether the move happened; a moved object becomes the view's current item.
    void move()
    {
        QFETCH(QString, tree);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(int, answerButton);
        QFETCH(bool, moved);
        QFETCH(QString, question);
        QFETCH(QString, expected);
        TreeWindow t;
        t.build(tree);
        QString title;
        QString text;
        QList<ModalDriver::Step> steps;
        if (answerButton)
            steps << answer(QMessageBox::StandardButton(answerButton), &title, &text);
        ModalDriver driver(steps);
        QCOMPARE(t.w()->treeController()->moveNode(t.item(dragged), t.item(target)), moved);
        QCOMPARE(driver.done(), steps.size());
        if (answerButton) {
            QCOMPARE(title, QStringLiteral("Move the device"));
            QCOMPARE(text, question);
        }
        QCOMPARE(t.items(), expected);
        QCOMPARE(t.chain(), withoutIcons(expected));
        if (moved && t.node(dragged)->type == GatewayDesc::Object)
            QCOMPARE(t.tree()->currentItem(), t.item(dragged));
    }

    // After a move, each end of an alarm the device raised before the move
    // lowers its new ancestors by one, down to nothing.
    void alarmsEndAfterMove()
    {
        // After the move, D's parent is C, so each end lowers C and B by one. After two ends
        // neither is marked, while D keeps its `lost` icon with no count.
        TreeWindow t;
        t.build(QStringLiteral("[R[A[K[D:gw!2]] B[C]]]"));
        ModalDriver driver({answer(QMessageBox::Ok)});
        QVERIFY(t.w()->treeController()->moveNode(t.item(QStringLiteral("D")), t.item(QStringLiteral("C"))));
        QCOMPARE(t.items(), QStringLiteral("[R[A[K] B!2=folderAlarm[C!2=folderAlarm[D:gw!2=lost]]]]"));
        GatewayDesc *d = t.node(QStringLiteral("D"));
        for (int end = 0; end < 2; ++end) {
            --d->alarmCount;
            t.w()->treeController()->notAlarmToParents(d->parent);
        }
        QCOMPARE(t.items(), QStringLiteral("[R[A[K] B[C[D:gw=lost]]]]"));
    }

    // When the last condition of a device with several raised alarms ends, its
    // objects lose every one of them, not just one, and their marks go.
    void lastConditionEndClearsObjects()
    {
        // Clearing D's flags and calling notAlarm removes both of D's alarms from K and A at once,
        // while B keeps the one it counts from E.
        TreeWindow t;
        t.build(QStringLiteral("[R[A[K[D:gw!2]] B[E:gw!1]]]"));
        GatewayDesc *d = t.node(QStringLiteral("D"));
        QVERIFY(d->form);
        d->form->setAlarmFlags(0);
        t.w()->notAlarm(d);
        QCOMPARE(t.node(QStringLiteral("A"))->alarmCount, 0);
        QCOMPARE(t.node(QStringLiteral("K"))->alarmCount, 0);
        QCOMPARE(t.node(QStringLiteral("B"))->alarmCount, 1);
        QCOMPARE(t.items(), QStringLiteral("[R[A[K[D:gw]] B!1=folderAlarm[E:gw!1=lost]]]"));
    }

    // Dialogs, the wizard and the synchronisation queue let go of a removed node.
    void removedNodesAreForgotten()
    {
        // Opens a rename dialog for object B and an edit dialog for gateway G, queues Y and X, and
        // selects X in the wizard. QPointer shows each dialog's deletion.
        TreeWindow t;
        t.build(QStringLiteral("[R[A[B[X:xel] G:gw] C[Y:xel]]]"));
        MainWindow *w = t.w();

        t.select(QStringLiteral("B"));
        w->configureDevice();
        QPointer<cl_addNode> renameDialog = w->treeController()->nodeDialog();
        QVERIFY(renameDialog);
        QCOMPARE(renameDialog->desc, t.node(QStringLiteral("B")));

        t.select(QStringLiteral("G"));
        w->configureDevice();
        QPointer<editGat> editDialog = w->treeController()->deviceDialog();
        QVERIFY(editDialog);

        // The queue holds Y before X; after the removal only Y may remain.
        w->xelLinkController()->acceptConfigQueue() << t.node(QStringLiteral("Y")) << t.node(QStringLiteral("X"));

        w->addDevice();
        QPointer<AddObjWizard> wizard = w->treeController()->addWizard();
        // Radio choices that lead the wizard to its final page with the object tree.
        wizard->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->setChecked(true);
        wizard->next();
        wizard->findChild<QRadioButton *>(QStringLiteral("radioButton_4"))->setChecked(true);
        wizard->next();
        pageWizard1 *page = wizard->finalPage();
        QVERIFY(page->treeWidget);
        const QList<QTreeWidgetItem *> xItems =
            page->treeWidget->findItems(QStringLiteral("X"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(xItems.size(), 1);
        // Clicking X sets the wizard's node and shows X's path in the label.
        page->clickTree(xItems.first());
        QCOMPARE(wizard->selectedNode, t.node(QStringLiteral("X")));
        QCOMPARE(page->label_3->text(), QStringLiteral("A\\B\\X"));

        // Removing A takes B, X and G with it.
        t.select(QStringLiteral("A"));
        ModalDriver driver({answer(QMessageBox::Ok)});
        w->removeDevice();
        QVERIFY(driver.finished());
        // Both dialogs are deleted and the controller no longer returns them.
        QVERIFY(!renameDialog);
        QVERIFY(!w->treeController()->nodeDialog());
        QVERIFY(!editDialog);
        QVERIFY(!w->treeController()->deviceDialog());
        QCOMPARE(names(w->xelLinkController()->acceptConfigQueue()), QStringList{QStringLiteral("Y")});
        // The wizard itself survives, but its selection and path label are cleared and its tree
        // loses the removed nodes. The names are sorted because only which items are left is
        // checked.
        QVERIFY(wizard);
        QVERIFY(!wizard->selectedNode);
        QVERIFY(page->label_3->text().isEmpty());
        QStringList shown;
        for (QTreeWidgetItemIterator it(page->treeWidget); *it; ++it)
            shown << (*it)->text(0);
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("Y")}));
        // Clicks and Finish on what is left still work.
        page->clickTree(page->treeWidget->findItems(QStringLiteral("Y"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QCOMPARE(wizard->selectedNode, t.node(QStringLiteral("Y")));
        QCOMPARE(t.items(), QStringLiteral("[R[C[Y:xel]]]"));
    }
};

// QTEST_MAIN supplies main, creating the application and running the private slots in order of
// declaration.
QTEST_MAIN(TestTreeWindow)
#include "tst_treewindow.moc"
