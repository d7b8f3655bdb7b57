// The main window's commands on the tree: adding objects and devices through
// the dialogs and the wizard, editing, the context menu and opening a form, with
// the database rows after each operation.
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>

#include "../app/modaldriver.h"
#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "gateway/gatewayform.h"
#include "history/devicetab.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "tree/mtreewidget.h"
#include "tree/wizardpages.h"
#include "treetext.h"
#include "treewindow.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xelnameprobe.h"

namespace {

// findChild searches every descendant of the wizard, not only its direct children, and returns
// null when no child has that object name; the callers in this file call setChecked on the result
// without a check, so each name they pass has to exist in the wizard.
QRadioButton *radio(QWidget *wizard, const char *name)
{
    return wizard->findChild<QRadioButton *>(QString::fromUtf8(name));
}

// Runs the add-device wizard of the window up to its final page.
pageWizard1 *openWizard(MainWindow *w, const char *kind, const char *method = nullptr)
{
    // addDevice creates the wizard that the tree controller then exposes through addWizard(); the
    // wizard is driven by calling next() directly, so no click or event processing is involved in
    // reaching the final page.
    w->addDevice();
    AddObjWizard *wizard = w->treeController()->addWizard();
    radio(wizard, kind)->setChecked(true);
    wizard->next();
    // In this file a method is passed only together with radioButton_2; a gateway ("radioButton")
    // takes a single next() before finalPage() is read.
    if (method) {
        radio(wizard, method)->setChecked(true);
        wizard->next();
    }
    return wizard->finalPage();
}

// A tree text without icons and alarm counts: where the nodes are.
QString places(const QString &text)
{
    // The pattern takes out every "!" followed by digits, so "G2:gw!1" becomes "G2:gw" once
    // withoutIcons has run; being static, it is compiled once for all calls.
    static const QRegularExpression counts(QStringLiteral("![0-9]+"));
    return withoutIcons(text).remove(counts);
}

} // namespace

// Each test builds its own TreeWindow with a fresh tree, so no node, id or stored row carries over
// from one test to the next.
class TestNodeOperations : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy needs the argument type of pageWizard1::returnDev registered to record it, and
    // the later value<GatewayDesc *>() calls read the node back out of the spy's QVariant.
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }

    void addObject()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[Point_1 D:gw] Point_2]]"));
        MainWindow *w = t.w();
        // Every node with a parent is stored first, so the rows compared with expectedRows() at
        // the end already hold the starting tree; the root, having no parent, is left out.
        for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes))
            if (node->parent)
                w->storeController()->insertGatewayInDatabase(node);
        // The id counter is kept to show that an id is taken only when a node is really placed:
        // Cancel must leave it unchanged, OK must raise it by exactly one.
        const int counter = w->nodeRegistry().nextId;

        // Cancel: nothing placed, no id used.
        t.select(QStringLiteral("D"));
        w->addNode_menu();
        QVERIFY(w->treeController()->nodeDialog());
        QCOMPARE(w->treeController()->nodeDialog()->windowTitle(), QStringLiteral("Add objects"));
        // With Point_1 and Point_2 already in the tree the suggested name is Point_3; in
        // closedDialogPressedAgain, with no Point_ node present, the suggestion is Point_1.
        QCOMPARE(w->treeController()->nodeDialog()->lineEdit->text(), QStringLiteral("Point_3"));
        w->treeController()->nodeDialog()->doCancel();
        QCOMPARE(w->nodeRegistry().nextId, counter);
        QCOMPARE(t.items(), QStringLiteral("[R[A[Point_1 D:gw] Point_2]]"));

        // OK with a device selected: under its parent, after the objects.
        t.select(QStringLiteral("D"));
        w->addNode_menu();
        // The apostrophe has to come through unchanged into the tree text and into the stored
        // rows, which are compared with the expected rows below.
        w->treeController()->nodeDialog()->lineEdit->setText(QStringLiteral("It's new"));
        w->treeController()->nodeDialog()->doOk();
        // With D selected the new object goes under D's parent A, and among A's children objects
        // come before devices, so it lands after Point_1 and ahead of D.
        QCOMPARE(t.items(), QStringLiteral("[R[A[Point_1 It's new D:gw] Point_2]]"));
        QCOMPARE(t.node(QStringLiteral("It's new"))->id, counter);
        QCOMPARE(w->nodeRegistry().nextId, counter + 1);
        QCOMPARE(t.storedRows(), t.expectedRows());
    }

    void addGatewayThroughWizard()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[D1:gw D2:gw]]]"));
        MainWindow *w = t.w();
        const int counter = w->nodeRegistry().nextId;
        t.select(QStringLiteral("D1"));
        // "radioButton" is the gateway kind; the final page suggests Device_1 as the name because
        // no Device_ node exists yet.
        pageWizard1 *page = openWizard(w, "radioButton");
        QCOMPARE(page->widget->lineEditName->text(), QStringLiteral("Device_1"));
        page->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.31"));
        page->widget->lineEditDescrpt->setText(QStringLiteral("rack 2"));
        w->treeController()->addWizard()->accept();
        // With the device D1 selected, the new gateway is inserted right after D1 rather than at
        // the end of A, so it sits between D1 and D2.
        QCOMPARE(t.items(), QStringLiteral("[R[A[D1:gw Device_1:gw D2:gw]]]"));
        GatewayDesc *added = t.node(QStringLiteral("Device_1"));
        QCOMPARE(added->id, counter);
        QCOMPARE(w->nodeRegistry().nextId, counter + 1);
        // The description typed on the wizard page becomes the tooltip of the new tree item.
        QCOMPARE(added->treeItem->toolTip(0), QStringLiteral("rack 2"));
        // The new node is appended at the end of the registry's node list.
        QCOMPARE(w->nodeRegistry().nodes.last(), added);
        // The node gets a form right away, and that form points back to the same node through
        // desc().
        QVERIFY(added->form);
        QCOMPARE(added->form->desc(), added);
        QCOMPARE(w->treeController()->currentItem(), added->treeItem);
        // Stored rows read "id:name@parentId"; for example, with counter 7 and A's id 2 the row
        // looked for is "7:Device_1@2".
        QVERIFY(t.storedRows().contains(QStringLiteral("%1:Device_1@%2").arg(counter).arg(t.node(QStringLiteral("A"))->id)));
    }

    void addXelByAddress()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        // radioButton_2 chooses the XEL-08 kind and radioButton_5 the method that asks a
        // controller at an address for its name.
        pageWizard1 *page = openWizard(w, "radioButton_2", "radioButton_5");
        page->lineEdit->setText(QStringLiteral("127.0.0.40"));
        QSignalSpy handed(page, &pageWizard1::returnDev);
        AddObjWizard *wizard = w->treeController()->addWizard();
        // Finish does not add the device here; it starts asking the controller and leaves the
        // wizard open until an answer comes.
        wizard->accept();
        // Nothing is added before the controller has answered; the address
        // and Finish wait meanwhile.
        QVERIFY(page->probing());
        QCOMPARE(handed.count(), 0);
        // The registry still holds only R and A: nothing is registered while the question is open.
        QCOMPARE(w->nodeRegistry().nodes.size(), 2);
        QVERIFY(!page->lineEdit->isEnabled());
        QVERIFY(!wizard->button(QWizard::FinishButton)->isEnabled());
        QVERIFY(page->probeLabel && page->probeLabel->isVisible());
        QCOMPARE(page->probeLabel->text(), QStringLiteral("Waiting for the XEL-08 at 127.0.0.40 to answer..."));
        // The second accept() must not start another question; this is shown by handed.count()
        // being exactly 1 after the single answer below.
        wizard->accept(); // a second Finish meanwhile asks nothing more
        // answerWizardQuestion answers the open question with the name "Gate", and its result has
        // to be true for the test to go on.
        QVERIFY(answerWizardQuestion(page, QStringLiteral("Gate")));
        QCOMPARE(handed.count(), 1);
        // Once the answer has been taken, the wizard is closed and the node is registered as a
        // third entry.
        QVERIFY(!wizard->isVisible());
        QCOMPARE(w->nodeRegistry().nodes.size(), 3);
        GatewayDesc *added = w->nodeRegistry().nodes.last();
        QCOMPARE(added->name, QStringLiteral("Gate"));
        QCOMPARE(added->treeItem->text(0), QStringLiteral("Gate"));
        QCOMPARE(added->type, quint8(GatewayDesc::Xel));
        QCOMPARE(added->parent, t.node(QStringLiteral("A")));
        QCOMPARE(added->ipaddr, QHostAddress(QStringLiteral("127.0.0.40")));
        // The form's fields are checked only when the created form really is an XelForm: its
        // network address field holds the typed address, and the form reports busy right after it
        // is created.
        if (auto *form = qobject_cast<XelForm *>(added->form)) {
            QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), QStringLiteral("127.0.0.40"));
            QVERIFY(form->busy());
        }
        // The stored row uses the new node's id and A's id, in the same "id:name@parentId" form as
        // above.
        QVERIFY(t.storedRows().contains(QStringLiteral("%1:Gate@%2").arg(added->id).arg(t.node(QStringLiteral("A"))->id)));
    }

    // Where no XEL-08 answers, Finish says so and nothing is added: no node, no
    // row, no id taken; the page stays for another address. A controller that
    // answers without a name is named after its address.
    void addXelByAddressNeedsAnAnswer_data()
    {
        // "number" stands for a reply holding an integer, "none" for a reply without a value,
        // "silent" for no reply at all; any other text is given as the controller's name.
        QTest::addColumn<QString>("answer"); // "silent", "number", "none" or the name
        // An empty or blank name given by the controller produces the name "XEL-08 " followed by
        // the address, as the last two rows expect.
        QTest::addColumn<QString>("name");   // empty: nothing added
        QTest::newRow("nothing answers") << "silent" << "";
        QTest::newRow("answered with a number: no XEL-08") << "number" << "";
        QTest::newRow("answered without a value: no XEL-08") << "none" << "";
        QTest::newRow("a controller without a name") << "" << "XEL-08 127.0.0.43";
        QTest::newRow("a controller named with blanks") << "  " << "XEL-08 127.0.0.43";
    }
    void addXelByAddressNeedsAnAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, name);
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        const QString before = t.items();
        const QString rowsBefore = t.storedRows();
        const int counter = w->nodeRegistry().nextId;
        pageWizard1 *page = openWizard(w, "radioButton_2", "radioButton_5");
        // A small answerUnitMs lets the probing of the silent row end within the 10-second QTRY
        // waits below.
        page->answerUnitMs = 10; // the settings' answer time, in hundredths
        page->lineEdit->setText(QStringLiteral("127.0.0.43"));
        QSignalSpy handed(page, &pageWizard1::returnDev);
        AddObjWizard *wizard = w->treeController()->addWizard();
        QString told;
        {
            // A box is expected only for the rows where nothing is added: the step reads its
            // infoText label and clicks Ok. For the other rows the step list is empty, and the
            // block ends the driver before the checks run.
            ModalDriver driver(name.isEmpty() ? QList<ModalDriver::Step>{[&told](QWidget *box) {
                                   auto *label = box->findChild<QLabel *>(QStringLiteral("infoText"));
                                   told = label ? label->text() : QString();
                                   qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                               }}
                                              : QList<ModalDriver::Step>{});
            wizard->accept();
            QVERIFY(page->probing());
            // The probe is created as a child of the page, so findChild finds it once Finish has
            // started the question.
            auto *probe = page->findChild<XelNameProbe *>();
            QVERIFY(probe);
            // Both the numeric reply and the reply without a value use the probe's current
            // requestId, so they count as answers to the question that was asked rather than as
            // stray replies.
            if (answer == QLatin1String("number"))
                probe->processSnmpRequest(probe->requestId(), 5, 0);
            else if (answer == QLatin1String("none"))
                probe->processSnmpNoValue(probe->requestId(), 0);
            else if (answer != QLatin1String("silent"))
                QVERIFY(answerWizardQuestion(page, answer));
            // The silent row has no reply to deliver, so this waits for the probing to end on its
            // own; the other failure rows end it through their reply.
            QTRY_VERIFY_WITH_TIMEOUT(!page->probing(), 10000);
            // For the failure rows the message box must also have been shown and clicked before
            // the driver is left.
            if (name.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), 10000);
        }
        // A controller that answered adds its node under A, and the rest of the test is only for
        // the failure rows.
        if (!name.isEmpty()) {
            QCOMPARE(handed.count(), 1);
            GatewayDesc *added = w->nodeRegistry().nodes.last();
            QCOMPARE(added->name, name);
            QVERIFY(t.storedRows().contains(QStringLiteral("%1:%2@%3").arg(added->id).arg(name).arg(t.node(QStringLiteral("A"))->id)));
            return;
        }
        QCOMPARE(told, QStringLiteral("No XEL-08 answered at 127.0.0.43, so nothing has been added. Check the "
                                      "address, or add the device with its parameters set manually."));
        QCOMPARE(handed.count(), 0);
        QCOMPARE(t.items(), before);
        QCOMPARE(t.storedRows(), rowsBefore);
        // A refused Finish takes no id: the counter is the same as before the wizard was opened.
        QCOMPARE(w->nodeRegistry().nextId, counter);
        QVERIFY(wizard->isVisible());
        // The wizard stays open on the page with id 2, the final page openWizard reached, with the
        // address field and Finish usable again and the waiting label hidden.
        QCOMPARE(wizard->currentId(), 2);
        QVERIFY(page->lineEdit->isEnabled());
        QVERIFY(wizard->button(QWizard::FinishButton)->isEnabled());
        QVERIFY(!page->probeLabel->isVisible());

        // A second try that is answered adds the device.
        wizard->accept();
        QVERIFY(answerWizardQuestion(page, QStringLiteral("Gate")));
        QCOMPARE(handed.count(), 1);
        QCOMPARE(t.node(QStringLiteral("Gate"))->parent, t.node(QStringLiteral("A")));
    }

    // Cancel, or Back, while the controller is asked: the question is given up,
    // and an answer that comes later adds nothing.
    void leavingTheWizardGivesTheQuestionUp_data()
    {
        // true leaves the wizard with reject(), false with back().
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("Back") << false;
    }
    void leavingTheWizardGivesTheQuestionUp()
    {
        QFETCH(bool, cancel);
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        const QString before = t.items();
        pageWizard1 *page = openWizard(w, "radioButton_2", "radioButton_5");
        page->lineEdit->setText(QStringLiteral("127.0.0.44"));
        QSignalSpy handed(page, &pageWizard1::returnDev);
        AddObjWizard *wizard = w->treeController()->addWizard();
        wizard->accept();
        auto *probe = page->findChild<XelNameProbe *>();
        QVERIFY(probe && probe->isRunning());
        // The request id is taken while the probe still runs, so that a late reply can be
        // delivered for it after the probe has been given up.
        const int asked = probe->requestId();
        if (cancel)
            wizard->reject();
        else
            wizard->back();
        QVERIFY(!probe->isRunning());
        QVERIFY(!page->probing());
        // Leaving the wizard also removes the request from the SNMP client's pending list, not
        // only from the probe.
        QVERIFY(!w->snmpClient().isPending(asked));
        // The late answer is delivered by hand with the old request id, as if the controller had
        // answered after all.
        probe->processSnmpRequestString(asked, QStringLiteral("Late"), 0);
        // The short wait lets any handling queued by that answer run before the checks that
        // nothing was handed over and that the tree is unchanged.
        QTest::qWait(50);
        QCOMPARE(handed.count(), 0);
        QCOMPARE(t.items(), before);
    }

    void addXelManuallyThenSave()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A B]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        // radioButton_3 is the method where the XEL-08's parameters are set by hand; the new node
        // is handed over by returnDev before it goes into the tree.
        openWizard(w, "radioButton_2", "radioButton_3");
        // The registry size is taken before Finish, to show that the handed-over node is not
        // registered until its form is saved.
        const int listed = w->nodeRegistry().nodes.size();
        QSignalSpy wizardSpy(w->treeController()->addWizard()->finalPage(), &pageWizard1::returnDev);
        w->treeController()->addWizard()->accept();
        QCOMPARE(wizardSpy.count(), 1);
        auto *record = wizardSpy.at(0).at(0).value<GatewayDesc *>();
        // Not in the tree until its form is saved.
        QCOMPARE(w->nodeRegistry().nodes.size(), listed);
        // The node has a form but no tree item until slotSaveXEL runs.
        QVERIFY(!record->treeItem);
        QVERIFY(record->form);
        auto *form = qobject_cast<XelForm *>(record->form);
        QCOMPARE(form->deviceNameText(), QStringLiteral("Device_1"));
        // The name set here, not the Device_1 suggested by the form, is the one that shows in the
        // tree after the save.
        record->name = QStringLiteral("Xnew");
        // Placed where the wizard was opened, whatever row is selected when the
        // form is saved.
        t.select(QStringLiteral("B"));
        w->slotSaveXEL(record);
        QCOMPARE(t.items(), QStringLiteral("[R[A[Xnew:xel] B]]"));
        QCOMPARE(w->nodeRegistry().nodes.size(), listed + 1);
        QCOMPARE(w->nodeRegistry().nodes.last(), record);
    }

    // The add-device wizard and the "Add objects" dialog stay open beside the
    // window while alarms come in, and an alarm selects its device's row. The new
    // node goes where the operator was when the window opened.
    void placedWhereTheWindowOpened_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        // With an object selected, a new gateway goes to the end of that object's children, after
        // G1 and G3.
        QTest::newRow("gateway, an object selected")
            << "gateway" << "A" << "[R[A[G1:gw G3:gw N:gw] B[G2:gw]]]";
        // With a device selected, the new gateway goes right after that device, here between G1
        // and G3.
        QTest::newRow("gateway, a device selected") << "gateway" << "G1" << "[R[A[G1:gw N:gw G3:gw] B[G2:gw]]]";
        QTest::newRow("XEL-08 by address") << "connect" << "A" << "[R[A[G1:gw G3:gw N:xel] B[G2:gw]]]";
        QTest::newRow("XEL-08 set by hand, placed at its save")
            << "manual" << "G1" << "[R[A[G1:gw N:xel G3:gw] B[G2:gw]]]";
        // The copy source X sits under B, but the copy goes under A, where the wizard was opened,
        // not next to its source.
        QTest::newRow("XEL-08 copied, placed at its save") << "copy" << "A" << "[R[A[G1:gw G3:gw N:xel] B[G2:gw X:xel]]]";
        // A new object goes before all devices of its parent, so with G3 selected N comes first
        // under A.
        QTest::newRow("object") << "object" << "G3" << "[R[A[N G1:gw G3:gw] B[G2:gw]]]";
    }
    void placedWhereTheWindowOpened()
    {
        QFETCH(QString, what);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        TreeWindow t;
        const bool copy = what == QLatin1String("copy");
        // Only the copy row needs an XEL-08 to copy from; it is put under B so that the source's
        // place and the place where the wizard was opened differ.
        t.build(copy ? QStringLiteral("[R[A[G1:gw G3:gw] B[G2:gw X:xel]]]") : QStringLiteral("[R[A[G1:gw G3:gw] B[G2:gw]]]"));
        MainWindow *w = t.w();
        t.select(selected);
        pageWizard1 *page = nullptr;
        if (what == QLatin1String("object")) {
            w->addNode_menu();
            w->treeController()->nodeDialog()->lineEdit->setText(QStringLiteral("N"));
        } else if (what == QLatin1String("gateway")) {
            page = openWizard(w, "radioButton");
            page->widget->lineEditName->setText(QStringLiteral("N"));
            page->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.32"));
        } else if (what == QLatin1String("connect")) {
            page = openWizard(w, "radioButton_2", "radioButton_5");
            page->lineEdit->setText(QStringLiteral("127.0.0.41"));
            // The controller is asked before anything is placed.
            w->treeController()->addWizard()->accept();
        } else {
            // radioButton_4 copies an existing XEL-08 and radioButton_3 sets one by hand; for the
            // copy, X is picked by clicking its row in the page's own tree.
            page = openWizard(w, "radioButton_2", copy ? "radioButton_4" : "radioButton_3");
            if (copy)
                page->clickTree(page->treeWidget->findItems(QStringLiteral("X"), Qt::MatchExactly | Qt::MatchRecursive).first());
        }

        // An alarm of a device in the other site selects its row.
        GatewayDesc *g2 = t.node(QStringLiteral("G2"));
        // After the lost-bit flag and playAlarm, the processed events move the selection to G2 in
        // the other site, so the placement checked below cannot come from the current selection.
        g2->form->setAlarmFlags(BaseDevice::LostBit);
        w->playAlarm(g2);
        QCoreApplication::processEvents();
        QCOMPARE(w->treeController()->currentItem(), g2->treeItem);

        GatewayDesc *added = nullptr;
        // With no wizard page the "Add objects" dialog is open, and OK on it places N.
        if (!page) {
            w->treeController()->nodeDialog()->doOk();
            added = t.node(QStringLiteral("N"));
        } else {
            QSignalSpy handed(page, &pageWizard1::returnDev);
            if (what == QLatin1String("connect"))
                QVERIFY(answerWizardQuestion(page, QStringLiteral("N")));
            else
                w->treeController()->addWizard()->accept();
            QCOMPARE(handed.count(), 1);
            added = handed.at(0).at(0).value<GatewayDesc *>();
            // Rows where the node is set by hand or copied hand over a node without a tree item; a
            // second alarm moves the selection away again before the form's save places it.
            if (what == QLatin1String("manual") || copy) {
                QVERIFY(!added->treeItem);
                // Another alarm, then the form is saved.
                w->playAlarm(g2);
                QCoreApplication::processEvents();
                QCOMPARE(w->treeController()->currentItem(), g2->treeItem);
                added->name = QStringLiteral("N");
                w->slotSaveXEL(added);
            }
        }
        QVERIFY(added);
        // places() strips icons and alarm counts; both the item text and the chain text have to
        // show the node in the expected place.
        QCOMPARE(places(t.items()), expected);
        QCOMPARE(places(t.chain()), expected);
        // The node is registered exactly once, whichever way it was added.
        QCOMPARE(w->nodeRegistry().nodes.count(added), 1);
        // After it is placed, the new node becomes the current item, even though the alarm had
        // moved the selection to G2.
        QCOMPARE(w->treeController()->currentItem(), added->treeItem);
    }

    // The object the new node was to go under is removed while the window is
    // open (with it, or with an object above it). The wizard refuses Finish with
    // a box and stays open; the "Add objects" dialog closes; a removed device the
    // place followed leaves its object's end.
    void placeRemovedWhileOpen_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("expected"); // empty: nothing added
        // Rows with an empty expected text are those where nothing may be added; the others give
        // the tree after the add.
        QTest::newRow("gateway, its object removed") << "gateway" << "A" << "A" << "";
        // P is A's parent, so removing P takes A with it.
        QTest::newRow("gateway, the object above removed") << "gateway" << "A" << "P" << "";
        // The removed G1 was where the gateway was to follow; without it, the gateway goes to the
        // end of A, after G3.
        QTest::newRow("gateway, the selected device removed")
            << "gateway" << "G1" << "G1" << "[R[P[A[G3:gw N:gw]] B[G2:gw]]]";
        QTest::newRow("XEL-08 by address, its object removed") << "connect" << "G3" << "A" << "";
        QTest::newRow("object, its object removed") << "object" << "A" << "A" << "";
        // The selected device G1 is removed, and the new object still goes first under A.
        QTest::newRow("object, a device of it removed") << "object" << "G1" << "G1" << "[R[P[A[N G3:gw]] B[G2:gw]]]";
    }
    void placeRemovedWhileOpen()
    {
        QFETCH(QString, what);
        QFETCH(QString, selected);
        QFETCH(QString, removed);
        QFETCH(QString, expected);
        TreeWindow t;
        t.build(QStringLiteral("[R[P[A[G1:gw G3:gw]] B[G2:gw]]]"));
        MainWindow *w = t.w();
        t.select(selected);
        pageWizard1 *page = nullptr;
        if (what == QLatin1String("object")) {
            w->addNode_menu();
            w->treeController()->nodeDialog()->lineEdit->setText(QStringLiteral("N"));
        } else if (what == QLatin1String("gateway")) {
            page = openWizard(w, "radioButton");
            page->widget->lineEditName->setText(QStringLiteral("N"));
            page->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.33"));
        } else {
            page = openWizard(w, "radioButton_2", "radioButton_5");
            page->lineEdit->setText(QStringLiteral("127.0.0.42"));
        }
        // QPointer becomes null when the object it tracks is deleted, which is how the test sees
        // below that the dialog was destroyed.
        QPointer<AddObjWizard> wizard = w->treeController()->addWizard();
        QPointer<cl_addNode> dialog = w->treeController()->nodeDialog();

        // removeDevice acts on the selected row; the driver confirms its question box with Ok.
        t.select(removed);
        {
            ModalDriver driver({[](QWidget *box) {
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            }});
            w->removeDevice();
            QVERIFY(driver.finished());
        }
        QVERIFY(!t.node(removed));
        // An alarm elsewhere selects its row meanwhile.
        GatewayDesc *g2 = t.node(QStringLiteral("G2"));
        g2->form->setAlarmFlags(BaseDevice::LostBit);
        w->playAlarm(g2);
        QCoreApplication::processEvents();
        // The tree, registry size and id counter are taken after the removal and the alarm, so the
        // checks below compare only what the add did.
        const QString before = t.items();
        const int listed = w->nodeRegistry().nodes.size();
        const int counter = w->nodeRegistry().nextId;

        if (!page) {
            if (expected.isEmpty()) {
                // When its object was removed, the "Add objects" dialog is deleted, and the
                // controller no longer hands it out.
                QVERIFY(!dialog);
                QVERIFY(!w->treeController()->nodeDialog());
            } else {
                w->treeController()->nodeDialog()->doOk();
            }
        } else {
            QSignalSpy handed(page, &pageWizard1::returnDev);
            QString text;
            // A box is expected only when Finish must be refused; its infoText is read and the box
            // closed with Ok.
            ModalDriver driver(expected.isEmpty() ? QList<ModalDriver::Step>{[&text](QWidget *box) {
                                   auto *label = box->findChild<QLabel *>(QStringLiteral("infoText"));
                                   text = label ? label->text() : QString();
                                   qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                               }}
                                                  : QList<ModalDriver::Step>{});
            wizard->accept();
            if (expected.isEmpty()) {
                QVERIFY(driver.finished());
                // When P was removed, the message names A, the object the device was to go under,
                // rather than the removed object above it.
                const QString name = removed == QLatin1String("P") ? QStringLiteral("A") : removed;
                QCOMPARE(text, QStringLiteral("The object \"%1\" was removed while this window was open, so the "
                                              "device cannot be added there. Cancel and add the device again.")
                                   .arg(name));
                QCOMPARE(handed.count(), 0);
                QVERIFY(wizard->isVisible());
                // The refused wizard stays on its final page, id 2, so the operator can cancel
                // from there.
                QCOMPARE(wizard->currentId(), 2);
            } else {
                QCOMPARE(handed.count(), 1);
            }
        }
        // A refused add leaves the tree, the registry size and the id counter as they were after
        // the removal.
        if (expected.isEmpty()) {
            QCOMPARE(t.items(), before);
            QCOMPARE(w->nodeRegistry().nodes.size(), listed);
            QCOMPARE(w->nodeRegistry().nextId, counter);
        } else {
            QCOMPARE(places(t.items()), expected);
            QCOMPARE(places(t.chain()), expected);
        }
    }

    // A XEL-08 set by hand waits for its form's save; its object is removed
    // meanwhile. The save asks whether it goes under the selected row, naming
    // both; Cancel leaves it out (a later save asks again), OK places it there.
    void pendingXelObjectRemoved()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G1:gw] B[G2:gw]]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        // The XEL-08 set by hand is handed over with A as its place and waits for its form's save.
        openWizard(w, "radioButton_2", "radioButton_3");
        QSignalSpy handed(w->treeController()->addWizard()->finalPage(), &pageWizard1::returnDev);
        w->treeController()->addWizard()->accept();
        auto *record = handed.at(0).at(0).value<GatewayDesc *>();
        record->name = QStringLiteral("N");
        // A is selected again so that removeDevice removes A, the object the pending node was to
        // go under.
        t.select(QStringLiteral("A"));
        {
            ModalDriver driver({[](QWidget *box) {
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            }});
            w->removeDevice();
        }
        const int listed = w->nodeRegistry().nodes.size();
        // With G2 selected, the question names B, the object that holds the selected device.
        t.select(QStringLiteral("G2"));
        QStringList asked;
        // The save is run twice, first answered Cancel and then Ok; each save must show the
        // question once.
        for (const auto answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
            ModalDriver driver({[&asked, answer](QWidget *box) {
                auto *question = qobject_cast<QMessageBox *>(box);
                asked << question->text();
                question->button(answer)->click();
            }});
            w->slotSaveXEL(record);
            QVERIFY(driver.finished());
            if (answer == QMessageBox::Cancel) {
                QVERIFY(!record->treeItem);
                QCOMPARE(w->nodeRegistry().nodes.size(), listed);
            }
        }
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first(), QStringLiteral("The object \"A\" that this device was to be added to has been removed. "
                                               "Add the device under \"B\"?"));
        // After Ok the node is appended under B, after G2.
        QCOMPARE(places(t.items()), QStringLiteral("[R[B[G2:gw N:xel]]]"));
        QCOMPARE(w->nodeRegistry().nodes.count(record), 1);
        // Saved again: known now, stored again, asked nothing.
        ModalDriver none({[](QWidget *box) { box->close(); }}, 300);
        w->slotSaveXEL(record);
        QCOMPARE(none.done(), 0);
    }

    // "Add objects" closes on OK but stays in memory; pressed later (a screen
    // reader reaches it), its buttons hand nothing back. A node handed over twice
    // all the same is placed once: the tree keeps no circle and every path ends.
    void closedDialogPressedAgain()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw]]]"));
        MainWindow *w = t.w();
        t.select(QStringLiteral("A"));
        w->addNode_menu();
        cl_addNode *dialog = w->treeController()->nodeDialog();
        // The dialog is shown so that its buttons react to clicks; OK places Point_1 and closes
        // the dialog, but the pointer held here stays valid.
        dialog->show();
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        GatewayDesc *added = t.node(QStringLiteral("Point_1"));
        QVERIFY(added);
        const QString tree = t.items();
        const int listed = w->nodeRegistry().nodes.size();
        const int counter = w->nodeRegistry().nextId;
        // Clicking Cancel and then OK on the closed dialog must change nothing, as the checks
        // below show.
        dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();

        // Handed over directly, twice over: an object that is placed is refused,
        // and so is a device the wizard handed over already.
        w->addFuncSlotNode(added);
        w->addFuncSlotNode(t.node(QStringLiteral("G")));
        QCOMPARE(t.items(), tree);
        // The chain text has to match the tree text without icons, so no node was linked in a
        // second time or made part of a loop.
        QCOMPARE(t.chain(), withoutIcons(tree));
        QCOMPARE(w->nodeRegistry().nodes.size(), listed);
        QCOMPARE(w->nodeRegistry().nextId, counter);
        // The path is built from the names below the root: Point_1 under A gives "A\Point_1",
        // without R.
        QCOMPARE(nodePath(added), QStringLiteral("A\\Point_1"));

        openWizard(w, "radioButton_2", "radioButton_3");
        QSignalSpy handed(w->treeController()->addWizard()->finalPage(), &pageWizard1::returnDev);
        w->treeController()->addWizard()->accept();
        auto *record = handed.at(0).at(0).value<GatewayDesc *>();
        BaseDevice *form = record->form;
        const int afterWizard = w->nodeRegistry().nextId;
        // A node the wizard has already handed over is refused when handed over again: it keeps
        // the same form, and no id is taken.
        w->addObjectSlot(record);
        QCOMPARE(record->form, form);
        QCOMPARE(w->nodeRegistry().nextId, afterWizard);
        // A placed device handed to addObjectSlot again changes neither the tree nor the registry.
        w->addObjectSlot(t.node(QStringLiteral("G")));
        QCOMPARE(t.items(), tree);
        QCOMPARE(w->nodeRegistry().nodes.size(), listed);
    }

    void copyWithoutPickAddsNothing()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel]]]"));
        MainWindow *w = t.w();
        const int counter = w->nodeRegistry().nextId;
        // With radioButton_4 (copy) and no XEL-08 picked in the page's tree, Finish takes no id
        // and adds nothing.
        openWizard(w, "radioButton_2", "radioButton_4");
        w->treeController()->addWizard()->accept();
        QCOMPARE(w->nodeRegistry().nextId, counter);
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
        // G already has the address that X's form and newIpAddress now ask for, so saving X finds
        // the address taken.
        t.node(QStringLiteral("G"))->ipaddr = taken;
        GatewayDesc *x = t.node(QStringLiteral("X"));
        // X is stored before the save, as for a device that already exists.
        w->storeController()->insertGatewayInDatabase(x);
        auto *form = qobject_cast<XelForm *>(x->form);
        form->setLine(QStringLiteral("lineEditSettingsNetIP"), taken.toString());
        x->xelDesc->newIpAddress = taken;
        QString text;
        // The driver records the box's text and answers Ok or Cancel according to the data row.
        ModalDriver driver({[&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            text = box->text();
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        }});
        w->slotSaveXEL(x);
        QVERIFY(driver.finished());
        QCOMPARE(text, QStringLiteral("A device with such an IP address already exists, continue?"));
        // Cancel clears both the node's address and the form's address field; Ok keeps the taken
        // address in both.
        QCOMPARE(x->ipaddr, ok ? taken : QHostAddress());
        QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), ok ? taken.toString() : QString());
        // Whatever the answer, the save leaves X registered exactly once.
        QCOMPARE(w->nodeRegistry().nodes.count(x), 1);
    }

    void editing()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw]]]"));
        MainWindow *w = t.w();
        // All nodes except the root are stored first, so the rows after the renames can be
        // compared with the expected rows.
        for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes))
            if (node->parent)
                w->storeController()->insertGatewayInDatabase(node);

        t.select(QStringLiteral("G"));
        // configureDevice opens a dialog that depends on the selected row: the device dialog,
        // titled "Edit device", for a device, and the node dialog, titled "Edit objects", for an
        // object.
        w->configureDevice();
        QCOMPARE(w->treeController()->deviceDialog()->windowTitle(), QStringLiteral("Edit device"));
        w->treeController()->deviceDialog()->widget->lineEditName->setText(QStringLiteral("Gate'1"));
        w->treeController()->deviceDialog()->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.60"));
        w->treeController()->deviceDialog()->widget->lineEditDescrpt->setText(QStringLiteral("near the door"));
        w->treeController()->deviceDialog()->doOkk();
        GatewayDesc *g = t.node(QStringLiteral("Gate'1"));
        QVERIFY(g);
        QCOMPARE(g->treeItem->toolTip(0), QStringLiteral("near the door"));
        // The gateway's form in this tree is the test's TestDevice, and the edited description
        // reaches both the tooltip and the form.
        QCOMPARE(static_cast<TestDevice *>(g->form)->description, QStringLiteral("near the door"));

        t.select(QStringLiteral("A"));
        w->configureDevice();
        QCOMPARE(w->treeController()->nodeDialog()->windowTitle(), QStringLiteral("Edit objects"));
        QCOMPARE(w->treeController()->nodeDialog()->lineEdit->text(), QStringLiteral("A"));
        w->treeController()->nodeDialog()->lineEdit->setText(QStringLiteral("Site A"));
        w->treeController()->nodeDialog()->doOk();
        QCOMPARE(t.items(), QStringLiteral("[R[Site A[Gate'1:gw]]]"));
        QCOMPARE(t.storedRows(), t.expectedRows());
        // The device path is made of the new names under the root, joined with a backslash and
        // without R.
        QCOMPARE(w->treeController()->devicePath(g), QStringLiteral("Site A\\Gate'1"));
    }

    void contextMenu_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("deleteEnabled");
        // Entries are written with the same keys the known map in contextMenu uses, with "-"
        // standing for a separator.
        const auto l = TreeText::words;
        QTest::newRow("empty area") << "" << l({"addObject", "addDevice"}) << false;
        // The root has no delete entry and an object has one; a device has stop and web entries
        // but no expand.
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
        // Expanding the whole tree makes every row visible, so visualItemRect gives a real
        // position for G as well.
        t.tree()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Known actions are shown by their key; any other action in the menu is shown by its text,
        // so an unexpected entry makes the comparison fail by name.
        QMap<QAction *, QString> known{{w->addObjectAction(), QStringLiteral("addObject")},
                                       {w->addDeviceAction(), QStringLiteral("addDevice")},
                                       {w->editAction(), QStringLiteral("edit")},
                                       {w->deleteAction(), QStringLiteral("delete")},
                                       {w->expandBranchAction(), QStringLiteral("expand")},
                                       {w->webAction(), QStringLiteral("web")}};
        if (auto *stop = w->findChild<QAction *>(QStringLiteral("actionstop_communicating")))
            known.insert(stop, QStringLiteral("stop"));
        // If any action getter returned null, the map holds a null key and the test is skipped.
        if (known.contains(nullptr))
            QSKIP("the main window has not built its actions");
        // For the empty area the click goes 5 pixels in from the bottom-left corner of the
        // viewport, a spot meant to hold no row.
        const QPoint pos = clicked.isEmpty()
            ? QPoint(5, t.tree()->viewport()->height() - 5)
            : t.tree()->visualItemRect(t.item(clicked)).center();
        QStringList shown;
        // The timer checks every 10 ms for the open popup, records its entries and closes it;
        // after 300 tries, about 3 seconds, it stops without having seen a menu.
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
        // The comparison right after this call depends on the timer having read the menu while
        // this call ran, so the call returns only once the menu has been closed.
        w->respConextMenuRequest(pos);
        QCOMPARE(shown, entries);
        QCOMPARE(w->deleteAction()->isEnabled(), deleteEnabled);
        // The click also sets the current item: the clicked row, or the root item for the empty
        // area.
        QCOMPARE(w->treeController()->currentItem(), clicked.isEmpty() ? w->treeController()->rootItem() : t.item(clicked));
    }

    void openingAForm()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw]]]"));
        MainWindow *w = t.w();
        if (!w->deviceTab())
            QSKIP("no tab area");
        GatewayDesc *g = t.node(QStringLiteral("G"));
        // The tab count is taken first, so the device's new tab is expected at index tabs, the
        // first index after the existing ones.
        const int tabs = w->deviceTab()->count();
        w->respItemClick(g->treeItem);
        QCOMPARE(w->deviceTab()->count(), tabs + 1);
        QCOMPARE(g->form->tabIndex(), tabs);
        QCOMPARE(w->deviceTab()->currentIndex(), tabs);
        // After another tab is made current, a second click on G must not open a second tab; it
        // brings G's existing tab to the front.
        w->deviceTab()->setCurrentIndex(0);
        w->respItemClick(g->treeItem);
        QCOMPARE(w->deviceTab()->count(), tabs + 1);
        QCOMPARE(w->deviceTab()->currentIndex(), tabs);
        // Clicking an object opens no tab.
        w->respItemClick(t.item(QStringLiteral("A"))); // an object opens nothing
        QCOMPARE(w->deviceTab()->count(), tabs + 1);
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
        if (!w->deviceTab())
            QSKIP("no tab area");
        GatewayDesc *g = t.node(QStringLiteral("G"));
        GatewayDesc *h = t.node(QStringLiteral("H"));
        GatewayDesc *k = t.node(QStringLiteral("K"));
        // The three tabs open in order G, H, K; closing G moves H and K one index to the left.
        w->respItemClick(g->treeItem);
        w->respItemClick(h->treeItem);
        w->respItemClick(k->treeItem);
        // Emitting tabCloseRequested with G's index acts as if its close button had been clicked.
        emit w->deviceTab()->tabCloseRequested(w->deviceTab()->indexOf(g->form));
        QCOMPARE(w->deviceTab()->indexOf(g->form), -1);
        // H, K and then H again, each time after tab 0 has been made current; the right tab must
        // be found at its new index, one lower than before G was closed.
        for (GatewayDesc *node : {h, k, h}) {
            w->deviceTab()->setCurrentIndex(0);
            if (byEnter) {
                w->treeController()->objectTree()->setCurrentItem(node->treeItem);
                // Return on the window acts on the tree's current item, as the double-click does
                // in the other row.
                QTest::keyClick(w, Qt::Key_Return);
            } else {
                w->respItemClick(node->treeItem);
            }
            QCOMPARE(w->deviceTab()->currentWidget(), static_cast<QWidget *>(node->form));
        }
    }

    // A device opened on a window of its own from its tab's menu comes up on
    // the screen; closed, it leaves neither window nor tab, and a double-click
    // or Enter on the device shows it as a tab again, from where it opens on a
    // window of its own once more.
    void aClosedDeviceWindowOpensAgain_data()
    {
        QTest::addColumn<bool>("xel");
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("gateway, double-click") << false << false;
        QTest::newRow("gateway, Enter") << false << true;
        QTest::newRow("XEL-08, double-click") << true << false;
    }

    void aClosedDeviceWindowOpensAgain()
    {
        QFETCH(bool, xel);
        QFETCH(bool, byEnter);
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw X:xel]]]"));
        MainWindow *w = t.w();
        DeviceTab *tabs = w->deviceTab();
        if (!tabs)
            QSKIP("no tab area");
        GatewayDesc *node = t.node(xel ? QStringLiteral("X") : QStringLiteral("G"));
        // The gateway gets a real gatewayForm, whose tab has the menu; the old form is deleted
        // first.
        if (!xel) { // a gateway's own form, with its menu on its tab
            delete node->form;
            node->form = new gatewayForm(node);
        }
        BaseDevice *form = node->form;
        // The window is put at the top-left of the screen's available area before it is shown.
        const QRect available = w->screen()->availableGeometry();
        w->move(available.topLeft());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const auto open = [&] {
            if (byEnter) {
                w->treeController()->objectTree()->setCurrentItem(node->treeItem);
                QTest::keyClick(w, Qt::Key_Return);
            } else {
                w->respItemClick(node->treeItem);
            }
        };
        // The second round checks that a device window closed in the first round opens again from
        // a tab.
        for (int round = 0; round < 2; ++round) {
            open();
            QCOMPARE(tabs->currentWidget(), static_cast<QWidget *>(form));
            QVERIFY(form->isVisible() && !form->isWindow());
            // Setting the menu's tab index and form kind, as the tab's menu would before its
            // action runs, makes createForm act on this form.
            tabs->menuTabIndex = tabs->indexOf(form);
            tabs->menuFormKind = int(form->kind());
            tabs->createForm();
            // The form now has a window of its own and no longer has a tab.
            QVERIFY(form->ownWindow());
            QVERIFY(form->isVisible() && form->isWindow());
            QCOMPARE(tabs->indexOf(form), -1);
            // Wholly on the screen; across a width or height the form's least
            // size exceeds, from the screen's left or top edge.
            const QRect frame = form->frameGeometry();
            // The smallest frame is the larger of the minimum size hint and the minimum size, plus
            // the frame's border; for example, 600x400 with a border of 2 by 30 gives 602x430.
            const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize()) + (frame.size() - form->size());
            const QString placed = QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                       .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                       .arg(available.width()).arg(available.height());
            // When that smallest width fits on the screen, the frame must lie wholly inside
            // horizontally; otherwise its left edge must sit at the screen's left edge. The same
            // rule applies to height and the top edge.
            if (least.width() <= available.width())
                QVERIFY2(frame.left() >= available.left() && frame.right() <= available.right(), qPrintable(placed));
            else
                QVERIFY2(frame.left() == available.left(), qPrintable(placed));
            if (least.height() <= available.height())
                QVERIFY2(frame.top() >= available.top() && frame.bottom() <= available.bottom(), qPrintable(placed));
            else
                QVERIFY2(frame.top() == available.top(), qPrintable(placed));
            // Closing the form hides it and ends its own window without putting it back as a tab,
            // so the next round opens it again.
            form->close();
            QVERIFY(!form->isVisible());
            QVERIFY(!form->ownWindow());
            QCOMPARE(tabs->indexOf(form), -1);
        }
    }
};

QTEST_MAIN(TestNodeOperations)
#include "tst_nodeoperations.moc"
