// The main window's commands on the tree: adding objects and devices through
// the dialogs and the wizard, editing, the context menu and opening a form, with
// the database rows after each operation.
#include <QtTest>

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>

#include "../app/modaldriver.h"
#include "app/mainwindow.h"
#include "store/devicetab.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "tree/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "tree/wizardpages.h"
#include "treetext.h"
#include "treewindow.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

namespace {

QRadioButton *radio(QWidget *wizard, const char *name)
{
    return wizard->findChild<QRadioButton *>(QString::fromUtf8(name));
}

// Runs the add-device wizard of the window up to its final page.
pageWizard1 *openWizard(MainWindow *w, const char *kind, const char *method = nullptr)
{
    w->addDevice();
    AddObjWizard *wizard = w->treeController->addWizard;
    radio(wizard, kind)->setChecked(true);
    wizard->next();
    if (method) {
        radio(wizard, method)->setChecked(true);
        wizard->next();
    }
    return wizard->finalPage();
}

} // namespace

class TestNodeOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }

    void addObject()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[Point_1 D:gw] Point_2]]"));
        MainWindow *w = t.w();
        for (GatewayDesc *node : std::as_const(w->nodeRegistry.nodes))
            if (node->parent)
                w->storeController->insertGatewayInDatabase(node);
        const int counter = w->nodeRegistry.nextId;

        // Cancel: nothing placed, no id used.
        t.select(QStringLiteral("D"));
        w->addNode_menu();
        QVERIFY(w->treeController->nodeDialog);
        QCOMPARE(w->treeController->nodeDialog->windowTitle(), QStringLiteral("Add objects"));
        QCOMPARE(w->treeController->nodeDialog->lineEdit->text(), QStringLiteral("Point_3"));
        w->treeController->nodeDialog->doCancel();
        QCOMPARE(w->nodeRegistry.nextId, counter);
        QCOMPARE(t.items(), QStringLiteral("[R[A[Point_1 D:gw] Point_2]]"));

        // OK with a device selected: under its parent, after the objects.
        t.select(QStringLiteral("D"));
        w->addNode_menu();
        w->treeController->nodeDialog->lineEdit->setText(QStringLiteral("It's new"));
        w->treeController->nodeDialog->doOk();
        QCOMPARE(t.items(), QStringLiteral("[R[A[Point_1 It's new D:gw] Point_2]]"));
        QCOMPARE(t.node(QStringLiteral("It's new"))->id, counter);
        QCOMPARE(w->nodeRegistry.nextId, counter + 1);
        QCOMPARE(t.storedRows(), t.expectedRows());
    }

    void addGatewayThroughWizard()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[D1:gw D2:gw]]]"));
        MainWindow *w = t.w();
        const int counter = w->nodeRegistry.nextId;
        t.select(QStringLiteral("D1"));
        pageWizard1 *page = openWizard(w, "radioButton");
        QCOMPARE(page->widget->lineEditName->text(), QStringLiteral("Device_1"));
        page->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.31"));
        page->widget->lineEditDescrpt->setText(QStringLiteral("rack 2"));
        w->treeController->addWizard->accept();
        QCOMPARE(t.items(), QStringLiteral("[R[A[D1:gw Device_1:gw D2:gw]]]"));
        GatewayDesc *added = t.node(QStringLiteral("Device_1"));
        QCOMPARE(added->id, counter);
        QCOMPARE(w->nodeRegistry.nextId, counter + 1);
        QCOMPARE(added->treeItem->toolTip(0), QStringLiteral("rack 2"));
        QCOMPARE(w->nodeRegistry.nodes.last(), added);
        QVERIFY(added->form);
        QCOMPARE(added->form->desc, added);
        QCOMPARE(w->treeController->currentItem, added->treeItem);
        QVERIFY(t.storedRows().contains(QStringLiteral("%1:Device_1@%2").arg(counter).arg(t.node(QStringLiteral("A"))->id)));
    }

    void addXelByAddress()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        pageWizard1 *page = openWizard(w, "radioButton_2", "radioButton_5");
        page->lineEdit->setText(QStringLiteral("127.0.0.40"));
        w->treeController->addWizard->accept();
        QCOMPARE(w->nodeRegistry.nodes.size(), 3);
        GatewayDesc *added = w->nodeRegistry.nodes.last();
        QCOMPARE(added->type, quint8(GatewayDesc::Xel));
        QCOMPARE(added->parent, t.node(QStringLiteral("A")));
        QCOMPARE(added->ipaddr, QHostAddress(QStringLiteral("127.0.0.40")));
        if (auto *form = qobject_cast<XelForm *>(added->form)) {
            QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), QStringLiteral("127.0.0.40"));
            QVERIFY(form->busy);
        }
        QVERIFY(t.storedRows().contains(QStringLiteral("%1:@%2").arg(added->id).arg(t.node(QStringLiteral("A"))->id)));
    }

    void addXelManuallyThenSave()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A B]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        openWizard(w, "radioButton_2", "radioButton_3");
        const int listed = w->nodeRegistry.nodes.size();
        QSignalSpy wizardSpy(w->treeController->addWizard->finalPage(), &pageWizard1::returnDev);
        w->treeController->addWizard->accept();
        QCOMPARE(wizardSpy.count(), 1);
        auto *record = wizardSpy.at(0).at(0).value<GatewayDesc *>();
        // Not in the tree until its form is saved.
        QCOMPARE(w->nodeRegistry.nodes.size(), listed);
        QVERIFY(!record->treeItem);
        QVERIFY(record->form);
        auto *form = qobject_cast<XelForm *>(record->form);
        QCOMPARE(form->deviceNameText(), QStringLiteral("Device_1"));
        record->name = QStringLiteral("Xnew");
        t.select(QStringLiteral("B"));
        w->slotSaveXEL(record);
        QCOMPARE(t.items(), QStringLiteral("[R[A B[Xnew:xel]]]"));
        QCOMPARE(w->nodeRegistry.nodes.size(), listed + 1);
        QCOMPARE(w->nodeRegistry.nodes.last(), record);
    }

    void copyWithoutPickAddsNothing()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel]]]"));
        MainWindow *w = t.w();
        const int counter = w->nodeRegistry.nextId;
        openWizard(w, "radioButton_2", "radioButton_4");
        w->treeController->addWizard->accept();
        QCOMPARE(w->nodeRegistry.nextId, counter);
        QCOMPARE(t.items(), QStringLiteral("[R[A[X:xel]]]"));
    }

    void saveXelWithTakenAddress_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK keeps the address") << true;
        QTest::newRow("Cancel leaves the node without address") << false;
    }
    void saveXelWithTakenAddress()
    {
        QFETCH(bool, ok);
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw X:xel]]]"));
        MainWindow *w = t.w();
        const QHostAddress taken(QStringLiteral("127.0.0.50"));
        t.node(QStringLiteral("G"))->ipaddr = taken;
        GatewayDesc *x = t.node(QStringLiteral("X"));
        w->storeController->insertGatewayInDatabase(x);
        auto *form = qobject_cast<XelForm *>(x->form);
        form->setLine(QStringLiteral("lineEditSettingsNetIP"), taken.toString());
        x->xelDesc->newIpAddress = taken;
        QString text;
        ModalDriver driver({[&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            text = box->text();
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        }});
        w->slotSaveXEL(x);
        QVERIFY(driver.finished());
        QCOMPARE(text, QStringLiteral("A device with such an IP address already exists, continue?"));
        QCOMPARE(x->ipaddr, ok ? taken : QHostAddress());
        QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), ok ? taken.toString() : QString());
        QCOMPARE(w->nodeRegistry.nodes.count(x), 1);
    }

    void editing()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw]]]"));
        MainWindow *w = t.w();
        for (GatewayDesc *node : std::as_const(w->nodeRegistry.nodes))
            if (node->parent)
                w->storeController->insertGatewayInDatabase(node);

        t.select(QStringLiteral("G"));
        w->configureDevice();
        QCOMPARE(w->treeController->deviceDialog->windowTitle(), QStringLiteral("Edit device"));
        w->treeController->deviceDialog->widget->lineEditName->setText(QStringLiteral("Gate'1"));
        w->treeController->deviceDialog->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.60"));
        w->treeController->deviceDialog->widget->lineEditDescrpt->setText(QStringLiteral("near the door"));
        w->treeController->deviceDialog->doOkk();
        GatewayDesc *g = t.node(QStringLiteral("Gate'1"));
        QVERIFY(g);
        QCOMPARE(g->treeItem->toolTip(0), QStringLiteral("near the door"));
        QCOMPARE(static_cast<TestDevice *>(g->form)->description, QStringLiteral("near the door"));

        t.select(QStringLiteral("A"));
        w->configureDevice();
        QCOMPARE(w->treeController->nodeDialog->windowTitle(), QStringLiteral("Edit objects"));
        QCOMPARE(w->treeController->nodeDialog->lineEdit->text(), QStringLiteral("A"));
        w->treeController->nodeDialog->lineEdit->setText(QStringLiteral("Site A"));
        w->treeController->nodeDialog->doOk();
        QCOMPARE(t.items(), QStringLiteral("[R[Site A[Gate'1:gw]]]"));
        QCOMPARE(t.storedRows(), t.expectedRows());
        QCOMPARE(w->treeController->devicePath(g), QStringLiteral("Site A\\Gate'1"));
    }

    void contextMenu_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("deleteEnabled");
        const auto l = TreeText::words;
        QTest::newRow("empty area") << "" << l({"addObject", "addDevice"}) << false;
        QTest::newRow("the root") << "R" << l({"expand", "-", "addObject", "addDevice", "edit"}) << false;
        QTest::newRow("an object")
            << "A" << l({"expand", "-", "addObject", "addDevice", "edit", "delete"}) << true;
        QTest::newRow("a device")
            << "G" << l({"addObject", "addDevice", "stop", "edit", "delete", "web"}) << true;
    }
    void contextMenu()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, entries);
        QFETCH(bool, deleteEnabled);
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw]]]"));
        MainWindow *w = t.w();
        w->show();
        t.tree()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QMap<QAction *, QString> known{{w->addObjectAction, QStringLiteral("addObject")},
                                       {w->addDeviceAction, QStringLiteral("addDevice")},
                                       {w->editAction, QStringLiteral("edit")},
                                       {w->deleteAction, QStringLiteral("delete")},
                                       {w->expandBranchAction, QStringLiteral("expand")},
                                       {w->webAction, QStringLiteral("web")}};
        if (auto *stop = w->findChild<QAction *>(QStringLiteral("actionstop_communicating")))
            known.insert(stop, QStringLiteral("stop"));
        if (known.contains(nullptr))
            QSKIP("the main window has not built its actions");
        const QPoint pos = clicked.isEmpty()
            ? QPoint(5, t.tree()->viewport()->height() - 5)
            : t.tree()->visualItemRect(t.item(clicked)).center();
        QStringList shown;
        QTimer poll;
        int tries = 0;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    shown << (action->isSeparator() ? QStringLiteral("-") : known.value(action, action->text()));
                menu->close();
                poll.stop();
            } else if (++tries > 300) {
                poll.stop();
            }
        });
        poll.start(10);
        w->respConextMenuRequest(pos);
        QCOMPARE(shown, entries);
        QCOMPARE(w->deleteAction->isEnabled(), deleteEnabled);
        QCOMPARE(w->treeController->currentItem, clicked.isEmpty() ? w->treeController->rootItem : t.item(clicked));
    }

    void openingAForm()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw]]]"));
        MainWindow *w = t.w();
        if (!w->deviceTab)
            QSKIP("no tab area");
        GatewayDesc *g = t.node(QStringLiteral("G"));
        const int tabs = w->deviceTab->count();
        w->respItemClick(g->treeItem);
        QCOMPARE(w->deviceTab->count(), tabs + 1);
        QCOMPARE(g->form->tabIndex, tabs);
        QCOMPARE(w->deviceTab->currentIndex(), tabs);
        w->deviceTab->setCurrentIndex(0);
        w->respItemClick(g->treeItem);
        QCOMPARE(w->deviceTab->count(), tabs + 1);
        QCOMPARE(w->deviceTab->currentIndex(), tabs);
        w->respItemClick(t.item(QStringLiteral("A"))); // an object opens nothing
        QCOMPARE(w->deviceTab->count(), tabs + 1);
    }

    // A tab closed to the left of a device's tab moves it; a double-click or Enter
    // on the device still shows its own tab.
    void openTabFoundAfterATabToItsLeftCloses_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }

    void openTabFoundAfterATabToItsLeftCloses()
    {
        QFETCH(bool, byEnter);
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw H:gw K:gw]]]"));
        MainWindow *w = t.w();
        if (!w->deviceTab)
            QSKIP("no tab area");
        GatewayDesc *g = t.node(QStringLiteral("G"));
        GatewayDesc *h = t.node(QStringLiteral("H"));
        GatewayDesc *k = t.node(QStringLiteral("K"));
        w->respItemClick(g->treeItem);
        w->respItemClick(h->treeItem);
        w->respItemClick(k->treeItem);
        emit w->deviceTab->tabCloseRequested(w->deviceTab->indexOf(g->form));
        QCOMPARE(w->deviceTab->indexOf(g->form), -1);
        for (GatewayDesc *node : {h, k, h}) {
            w->deviceTab->setCurrentIndex(0);
            if (byEnter) {
                w->treeController->objectTree()->setCurrentItem(node->treeItem);
                QTest::keyClick(w, Qt::Key_Return);
            } else {
                w->respItemClick(node->treeItem);
            }
            QCOMPARE(w->deviceTab->currentWidget(), static_cast<QWidget *>(node->form));
        }
    }
};

QTEST_MAIN(TestNodeOperations)
#include "tst_nodeoperations.moc"
