// The object dialog, the device editor and edit dialog, and the add-device
// wizard on the offscreen platform: names, validations, texts and hand-over.
#include <QSignalSpy>
#include <QAccessible>
#include <QTest>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <memory>

#include "../app/modaldriver.h"
#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "tree/wizardpages.h"
#include "treewindow.h"
#include "core/xeldesc.h"

namespace {

// A ModalDriver step that notes an information box's title and text and closes it.
// Notes a box's title and text; with `read`, what a screen reader reads as
// its text (the box's accessible description).
ModalDriver::Step note(QString *title, QString *text, QString *read = nullptr)
{
    // The lambda captures the three pointers by value, so the strings they point to must outlive
    // the driver that runs this step.
    return [=](QWidget *widget) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            *title = box->windowTitle();
            *text = box->text();
            // The station's information box carries its text in a label of its own.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("infoText")))
                *text = label->text();
            // read is optional. When it is null, the accessible text is never queried.
            if (read) {
                // queryAccessibleInterface can return null, and the read text is then left null.
                QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(box);
                *read = spoken ? spoken->text(QAccessible::Description) : QString();
            }
            // Pressing Ok closes the modal box, so the call under test that opened it can return.
            box->button(QMessageBox::Ok)->click();
        } else {
            // Any other widget the driver hands over is simply closed.
            widget->close();
        }
    };
}

// Looks a radio button up by object name among all of the wizard's descendants.
QRadioButton *radio(QWidget *wizard, const char *name)
{
    return wizard->findChild<QRadioButton *>(QString::fromUtf8(name));
}

// Walks the wizard to its final page: kind 0 gateway, 1 SFP, 2 XEL-08; method
// 0 manual, 1 copy, 2 connect.
void walk(AddObjWizard &wizard, int kind, int method)
{
    const char *kinds[] = {"radioButton", "radioButton_SFP", "radioButton_2"};
    const char *methods[] = {"radioButton_3", "radioButton_4", "radioButton_5"};
    wizard.show();
    radio(&wizard, kinds[kind])->setChecked(true);
    // Only the XEL-08 kind passes through page 1, where the method is chosen. Other kinds go
    // straight to page 2, so method is ignored for them.
    wizard.next();
    if (kind == 2) {
        QCOMPARE(wizard.currentId(), 1);
        radio(&wizard, methods[method])->setChecked(true);
        wizard.next();
    }
    QCOMPARE(wizard.currentId(), 2);
}

} // namespace

// Each dialog is driven directly through its slots or buttons. Modal message boxes are answered by
// ModalDriver steps, and hand-over is watched with QSignalSpy.
class TestNodeDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Registering the pointer type lets QSignalSpy store the signal argument, so value<GatewayDesc
    // *>() can read it back.
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }

    void objectDialog()
    {
        // Built with a proposed name, which is adding mode. The name is placed in the field.
        cl_addNode dialog(QStringLiteral("Point_3"));
        QCOMPARE(dialog.objectName(), QStringLiteral("Dialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Object"));
        QCOMPARE(dialog.label->text(), QStringLiteral("<html><head/><body><p>Object name</p></body></html>"));
        QCOMPARE(dialog.lineEdit->text(), QStringLiteral("Point_3"));
        QSignalSpy returned(&dialog, &cl_addNode::returnValue);
        dialog.show();

        // An empty name is refused and the dialog stays open.
        dialog.lineEdit->clear();
        QString title;
        QString text;
        {
            // The driver must exist before doOk, because doOk blocks in the box until a step
            // answers it. The scope ends the driver before the checks.
            ModalDriver driver({note(&title, &text)});
            dialog.doOk();
            QVERIFY(driver.finished());
        }
        QCOMPARE(title, QStringLiteral("XEL Dozidez"));
        QCOMPARE(text, QStringLiteral("The field can not be empty!"));
        QCOMPARE(returned.count(), 0);
        QVERIFY(dialog.isVisible());

        // Blanks are a name.
        dialog.lineEdit->setText(QStringLiteral("  "));
        dialog.doOk();
        QCOMPARE(returned.count(), 1);
        // A new record the dialog hands over. The test deletes it at 518.
        auto *record = returned.at(0).at(0).value<GatewayDesc *>();
        QVERIFY(record);
        QCOMPARE(record->name, QStringLiteral("  "));
        // A new object gets type Object, stopComm set and no address.
        QCOMPARE(record->type, quint8(GatewayDesc::Object));
        QVERIFY(record->stopComm);
        QVERIFY(record->ipaddr.isNull());
        QVERIFY(!dialog.isVisible());
        delete record;
    }

    void objectDialogCancel()
    {
        // Adding: Cancel hands over nothing, also after a refused OK.
        cl_addNode adding{QString()};
        QVERIFY(adding.lineEdit->text().isEmpty());
        QSignalSpy added(&adding, &cl_addNode::returnValue);
        QString title;
        QString text;
        {
            ModalDriver driver({note(&title, &text)});
            // An empty name is refused with a box, which the driver answers. Nothing is handed
            // over yet.
            adding.doOk();
        }
        adding.doCancel();
        QCOMPARE(added.count(), 1);
        // Cancel in adding mode hands over null, exactly once.
        QVERIFY(!added.at(0).at(0).value<GatewayDesc *>());

        // Renaming: Cancel hands back the untouched node; OK renames it in place.
        GatewayDesc node;
        node.name = QStringLiteral("Site");
        // Built from an existing node, which is renaming mode. The field starts with the node's
        // name.
        cl_addNode renaming(&node);
        QCOMPARE(renaming.lineEdit->text(), QStringLiteral("Site"));
        QSignalSpy renamed(&renaming, &cl_addNode::returnValue);
        renaming.lineEdit->setText(QStringLiteral("Other"));
        renaming.doCancel();
        // Cancel hands back the same node. The edited field text is not written into it.
        QCOMPARE(renamed.at(0).at(0).value<GatewayDesc *>(), &node);
        QCOMPARE(node.name, QStringLiteral("Site"));
        // A second dialog is needed because the first has already handed its node back, and
        // dialogsHandBackOnce shows it never does so twice.
        cl_addNode renamingAgain(&node);
        QSignalSpy renamedAgain(&renamingAgain, &cl_addNode::returnValue);
        renamingAgain.lineEdit->setText(QStringLiteral("Other"));
        renamingAgain.doOk();
        QCOMPARE(renamedAgain.at(0).at(0).value<GatewayDesc *>(), &node);
        QCOMPARE(node.name, QStringLiteral("Other"));
    }

    // A node dialog closes on OK or Cancel but stays in memory until the next one
    // of its kind opens, and its buttons can still be pressed (a screen reader,
    // test automation). Once it has handed its node back it never does again.
    void dialogsHandBackOnce_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("presses");
        // Turns a list of literals into a QStringList for the presses column.
        const auto l = [](std::initializer_list<const char *> list) {
            QStringList out;
            for (const char *word : list)
                out << QString::fromUtf8(word);
            return out;
        };
        QTest::newRow("adding: OK, then Cancel and OK") << "add" << l({"ok", "cancel", "ok"});
        QTest::newRow("adding: Cancel, then OK") << "add" << l({"cancel", "ok"});
        QTest::newRow("renaming: OK, then Cancel") << "rename" << l({"ok", "cancel"});
        QTest::newRow("renaming: Cancel, then OK") << "rename" << l({"cancel", "ok"});
        QTest::newRow("device: OK, then OK") << "device" << l({"ok", "ok"});
    }
    void dialogsHandBackOnce()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, presses);
        GatewayDesc node;
        node.name = QStringLiteral("Site");
        // The address is valid, so OK in editGat passes validation without a box.
        node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));
        std::unique_ptr<QDialog> window;
        // Declared after window, so the spy is destroyed before the dialog it watches.
        std::unique_ptr<QSignalSpy> handed;
        if (dialog == QLatin1String("add")) {
            auto *adding = new cl_addNode(QStringLiteral("Point_1"));
            handed = std::make_unique<QSignalSpy>(adding, &cl_addNode::returnValue);
            window.reset(adding);
        } else if (dialog == QLatin1String("rename")) {
            auto *renaming = new cl_addNode(&node);
            handed = std::make_unique<QSignalSpy>(renaming, &cl_addNode::returnValue);
            window.reset(renaming);
        } else {
            auto *editing = new editGat(&node);
            handed = std::make_unique<QSignalSpy>(editing, &editGat::returnDev);
            window.reset(editing);
        }
        // The dialog's own button box is found by type, so presses take the same path as a user or
        // an automation tool.
        auto *buttons = window->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        window->show();
        for (const QString &press : std::as_const(presses)) {
            const auto which = press == QLatin1String("ok") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
            buttons->button(which)->click();
            // Every press leaves the dialog hidden, the repeated ones included.
            QVERIFY(!window->isVisible());
        }
        QCOMPARE(handed->count(), 1);
        auto *record = handed->at(0).at(0).value<GatewayDesc *>();
        if (dialog == QLatin1String("add")) {
            // Adding hands over a new record only when OK came first. Deleting a null record does
            // nothing.
            QCOMPARE(bool(record), presses.first() == QLatin1String("ok"));
            delete record;
        } else {
            // Renaming and editing hand back the caller's own node.
            QCOMPARE(record, &node);
        }
    }

    // The field drops any key that would make the text invalid, and typing goes on. For "300", the
    // third 0 would exceed 255 and is dropped, leaving 30. For "1.2.3.4.5", the fourth dot is
    // dropped, so 4 and 5 both land in the last octet.
    void addressField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a full address") << "127.0.0.1" << "127.0.0.1";
        QTest::newRow("an octet above 255 stops") << "300" << "30";
        QTest::newRow("letters do not get in") << "1a2.3" << "12.3";
        QTest::newRow("stops after the third dot") << "10.1.2." << "10.1.2.";
        QTest::newRow("no fifth octet") << "1.2.3.4.5" << "1.2.3.45";
    }
    void addressField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Built from a proposed name, which is adding mode.
        addEditGat editor(QStringLiteral("Device_1"));
        QCOMPARE(editor.objectName(), QStringLiteral("addEditGat"));
        editor.show();
        QTest::keyClicks(editor.lineEditIpAddr, typed);
        QCOMPARE(editor.lineEditIpAddr->text(), shown);
    }

    // An empty message means the input is accepted. Otherwise message is the box text. The address
    // is checked before the name, so with both empty only the address message appears.
    void validateDesc_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("good, empty description") << "127.0.0.9" << "Gate" << "";
        // The field accepts this while typing, but validateDesc refuses it: a full four-part
        // address is required.
        QTest::newRow("stops after the third dot") << "10.1.2." << "Gate" << "Enter the correct IP address";
        QTest::newRow("shorthand is not a dotted quad") << "127.1" << "Gate" << "Enter the correct IP address";
        QTest::newRow("empty address and empty name: only the address")
            << "" << "" << "Enter the correct IP address";
        QTest::newRow("empty name") << "127.0.0.9" << "" << "The field can not be empty!";
    }
    void validateDesc()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(QString, message);
        GatewayDesc node;
        node.name = QStringLiteral("Old");
        node.descrpt = QStringLiteral("old text");
        // Built from a node, which is editing mode. The fields start from the node's values.
        addEditGat editor(&node);
        QVERIFY(editor.lineEditIpAddr->text().isEmpty()); // a node without address
        QCOMPARE(editor.lineEditDescrpt->text(), QStringLiteral("old text"));
        editor.lineEditIpAddr->setText(address);
        editor.lineEditName->setText(name);
        editor.lineEditDescrpt->clear();
        QString title;
        QString text;
        // The driver gets a step only when a box is expected.
        ModalDriver driver(message.isEmpty() ? QList<ModalDriver::Step>{} : QList<ModalDriver::Step>{note(&title, &text)});
        // On success, returns the node with the fields written into it. On refusal, returns null
        // and, as the else branch shows, leaves name and description as they were.
        GatewayDesc *result = editor.validateDesc();
        if (message.isEmpty()) {
            QCOMPARE(result, &node);
            QCOMPARE(node.ipaddr, QHostAddress(address));
            QCOMPARE(node.name, name);
            // A cleared description is stored as an empty string.
            QVERIFY(node.descrpt.isEmpty());
        } else {
            QVERIFY(driver.finished());
            QVERIFY(!result);
            QCOMPARE(text, message);
            QCOMPARE(title, QStringLiteral("XEL Dozidez"));
            QCOMPARE(node.name, QStringLiteral("Old"));
            QCOMPARE(node.descrpt, QStringLiteral("old text"));
        }
    }

    void editDialog()
    {
        GatewayDesc node;
        node.name = QStringLiteral("Gate");
        node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));
        editGat dialog(&node);
        QCOMPARE(dialog.objectName(), QStringLiteral("editGat"));
        // These checks pin the dialog's size and the embedded form's geometry.
        QCOMPARE(dialog.size(), QSize(482, 234));
        QCOMPARE(dialog.widget->objectName(), QStringLiteral("widget"));
        QCOMPARE(dialog.widget->geometry(), QRect(10, 10, 457, 176));
        // The embedded addEditGat form, named widget, starts with the node's address.
        QCOMPARE(dialog.widget->lineEditIpAddr->text(), QStringLiteral("127.0.0.2"));
        QSignalSpy returned(&dialog, &editGat::returnDev);

        // A bad address: the box, then the dialog closes, nothing handed back.
        dialog.show();
        dialog.widget->lineEditIpAddr->setText(QStringLiteral("127.0"));
        QString title;
        QString text;
        {
            ModalDriver driver({note(&title, &text)});
            dialog.doOkk();
        }
        QCOMPARE(text, QStringLiteral("Enter the correct IP address"));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(returned.count(), 0);
        // A refused address writes nothing into the node.
        QCOMPARE(node.ipaddr, QHostAddress(QStringLiteral("127.0.0.2")));

        // The same dialog is shown again, and the spy keeps counting across both attempts.
        dialog.show();
        dialog.widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.3"));
        dialog.widget->lineEditName->setText(QStringLiteral("Gate 2"));
        dialog.doOkk();
        QCOMPARE(returned.count(), 1);
        QCOMPARE(returned.at(0).at(0).value<GatewayDesc *>(), &node);
        QCOMPARE(node.name, QStringLiteral("Gate 2"));
    }

    // mode is the wizard's addMode after walking: 1 for gateway and SFP, 2 to 4 for XEL-08 manual,
    // copy and connect. shownWidget names the one final-page widget that should exist in that
    // mode.
    void wizardModes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("recordType");
        QTest::addColumn<QString>("shownWidget");
        QTest::newRow("gateway") << 0 << 0 << 1 << int(GatewayDesc::Gateway) << "widget";
        QTest::newRow("SFP converter") << 1 << 0 << 1 << int(GatewayDesc::Converter) << "widget";
        QTest::newRow("XEL-08 manual") << 2 << 0 << 2 << int(GatewayDesc::Xel) << "picture";
        QTest::newRow("XEL-08 copy") << 2 << 1 << 3 << int(GatewayDesc::Xel) << "tree";
        QTest::newRow("XEL-08 connect") << 2 << 2 << 4 << int(GatewayDesc::Xel) << "address";
    }
    void wizardModes()
    {
        QFETCH(int, kind);
        QFETCH(int, method);
        QFETCH(int, mode);
        QFETCH(int, recordType);
        QFETCH(QString, shownWidget);
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel] Device_1:gw]]"));
        AddObjWizard wizard;
        QCOMPARE(wizard.objectName(), QStringLiteral("AddObjWizard"));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Add new device"));
        wizard.setContext(t.w()->treeController()->wizardContext());
        pageWizard1 *page = wizard.finalPage();
        QSignalSpy returned(page, &pageWizard1::returnDev);
        walk(wizard, kind, method);
        QCOMPARE(wizard.addMode, mode);
        // Exactly one of the four page widgets exists for each mode.
        QCOMPARE(bool(page->widget), shownWidget == QLatin1String("widget"));
        QCOMPARE(bool(page->pictureLabel), shownWidget == QLatin1String("picture"));
        QCOMPARE(bool(page->treeWidget), shownWidget == QLatin1String("tree"));
        QCOMPARE(bool(page->lineEdit), shownWidget == QLatin1String("address"));
        if (page->widget) {
            QCOMPARE(page->widget->lineEditName->text(), QStringLiteral("Device_2"));
            page->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.20"));
        }
        if (page->lineEdit)
            page->lineEdit->setText(QStringLiteral("127.0.0.21"));
        if (page->pictureLabel)
            QCOMPARE(page->label_3->text(), QStringLiteral("Enter the parameters into the following form:"));
        // accept goes straight to the hand-over, without the Finish button.
        wizard.accept();
        // A controller to connect to is asked for its name first.
        if (mode == 4)
            QVERIFY(answerWizardQuestion(page, QStringLiteral("Gate")));
        QCOMPARE(returned.count(), 1);
        auto *record = returned.at(0).at(0).value<GatewayDesc *>();
        QCOMPARE(int(record->type), recordType);
        // After hand-over the page has dropped every widget of its mode.
        QVERIFY(!page->widget && !page->treeWidget && !page->lineEdit && !page->pictureLabel && !page->label_3);
        if (recordType == GatewayDesc::Xel) {
            // A XEL-08 record carries its own xelDesc, which the test frees before the record.
            QVERIFY(record->xelDesc);
            // Named in its form later, or as the controller answered.
            QCOMPARE(record->name, mode == 4 ? QStringLiteral("Gate") : QString());
            // Only connect mode sets an address.
            QCOMPARE(record->ipaddr.isNull(), mode != 4);
            delete record->xelDesc;
        } else {
            QCOMPARE(record->name, QStringLiteral("Device_2"));
            QCOMPARE(record->ipaddr, QHostAddress(QStringLiteral("127.0.0.20")));
        }
        QVERIFY(!wizard.isVisible());
        delete record;
    }

    // Finish hides the wizard, which waits in memory for the next one; pressed
    // again it hands nothing over (a XEL-08 record would be made anew each time).
    void wizardHandsOverOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("method");
        QTest::newRow("gateway") << 0 << 0;
        QTest::newRow("XEL-08 manual") << 2 << 0;
        QTest::newRow("XEL-08 connect") << 2 << 2;
    }
    void wizardHandsOverOnce()
    {
        QFETCH(int, kind);
        QFETCH(int, method);
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        AddObjWizard wizard;
        wizard.setContext(t.w()->treeController()->wizardContext());
        pageWizard1 *page = wizard.finalPage();
        QSignalSpy returned(page, &pageWizard1::returnDev);
        walk(wizard, kind, method);
        if (page->widget)
            page->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.22"));
        if (page->lineEdit)
            page->lineEdit->setText(QStringLiteral("127.0.0.23"));
        // Clicked through the Finish button, as an operator would.
        wizard.button(QWizard::FinishButton)->click();
        if (page->lineEdit)
            QVERIFY(answerWizardQuestion(page, QStringLiteral("Gate")));
        QCOMPARE(returned.count(), 1);
        QVERIFY(!wizard.isVisible());
        // No box either: nothing is checked again (a box would be closed, and counted).
        const ModalDriver::Step close = [](QWidget *box) { box->close(); };
        // One close step per extra press. done() at 815 counts the steps used, so 0 proves no box
        // appeared.
        ModalDriver driver({close, close, close}, 300);
        for (int i = 0; i < 3; ++i)
            wizard.button(QWizard::FinishButton)->click();
        QCOMPARE(driver.done(), 0);
        QCOMPARE(returned.count(), 1);
        auto *record = returned.at(0).at(0).value<GatewayDesc *>();
        // Gateway records have no xelDesc, and deleting null does nothing.
        delete record->xelDesc;
        delete record;
    }

    // The gateway form reports a cut address as "Enter the correct IP address", while the connect
    // page says "Bad IP address". The in-use check compares against G's address, set at 841.
    void wizardRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("gateway, address in use") << 0 << "127.0.0.7" << "IP address already exists";
        QTest::newRow("gateway, bad address") << 0 << "127.0" << "Enter the correct IP address";
        QTest::newRow("connect, address in use") << 2 << "127.0.0.7" << "IP address already exists";
        QTest::newRow("connect, empty address") << 2 << "" << "Bad IP address";
        QTest::newRow("connect, cut address") << 2 << "127.0.0." << "Bad IP address";
        QTest::newRow("connect, shorthand address") << 2 << "127.7" << "Bad IP address";
    }
    void wizardRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, address);
        QFETCH(QString, message);
        TreeWindow t;
        t.build(QStringLiteral("[R[G:gw]]"));
        t.node(QStringLiteral("G"))->ipaddr = QHostAddress(QStringLiteral("127.0.0.7"));
        AddObjWizard wizard;
        wizard.setContext(t.w()->treeController()->wizardContext());
        pageWizard1 *page = wizard.finalPage();
        QSignalSpy returned(page, &pageWizard1::returnDev);
        // Method 2 (connect) is passed for both kinds. walk ignores it for the gateway kind.
        walk(wizard, kind, 2);
        // The gateway form holds its address in the embedded form. The connect page has a field of
        // its own.
        QLineEdit *field = kind == 0 ? page->widget->lineEditIpAddr : page->lineEdit;
        field->setText(address);
        QString title;
        QString text;
        QString read;
        ModalDriver driver({note(&title, &text, &read)});
        wizard.accept();
        QVERIFY(driver.finished());
        QCOMPARE(title, QStringLiteral("XEL Dozidez"));
        QCOMPARE(text, message);
        QCOMPARE(read, message); // what a screen reader reads of the box
        QCOMPARE(returned.count(), 0);
        // A refusal keeps the wizard open on its final page.
        QCOMPARE(wizard.currentId(), 2);
        QVERIFY(wizard.isVisible());
        // The registry still holds only R and G, so nothing was added.
        QCOMPARE(t.w()->nodeRegistry().nodes.size(), 2);
    }

    // The operator reaches the connect page and types the address at once: the
    // keys go to the address field, not to the Finish button, also after going
    // back and forth.
    void wizardAddressTypedOnArrival()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A]]"));
        AddObjWizard wizard;
        wizard.setContext(t.w()->treeController()->wizardContext());
        pageWizard1 *page = wizard.finalPage();
        QSignalSpy returned(page, &pageWizard1::returnDev);
        walk(wizard, 2, 2);
        // The wizard must be the active window, or focusWidget at 884 says nothing about where
        // typed keys go.
        wizard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        for (int visit = 0; visit < 2; ++visit) {
            if (visit) {
                // Going back and forward again rebuilds the connect page, so focus is checked
                // again on the new field.
                wizard.back();
                wizard.next();
            }
            QVERIFY(page->lineEdit);
            QCOMPARE(QApplication::focusWidget(), page->lineEdit);
        }
        // Keys go to whatever has focus, so the address only arrives if focus really sits in the
        // field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("127.0.0.12"));
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        QVERIFY(answerWizardQuestion(page, QStringLiteral("Gate")));
        QCOMPARE(returned.count(), 1);
        auto *record = returned.at(0).at(0).value<GatewayDesc *>();
        QCOMPARE(record->ipaddr, QHostAddress(QStringLiteral("127.0.0.12")));
        delete record;
    }

    void wizardBackAndCancel()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[X:xel]]]"));
        AddObjWizard wizard;
        wizard.setContext(t.w()->treeController()->wizardContext());
        pageWizard1 *page = wizard.finalPage();
        QSignalSpy returned(page, &pageWizard1::returnDev);
        walk(wizard, 2, 0);
        QVERIFY(page->pictureLabel);
        // Going back drops the manual-mode picture and its caption.
        wizard.back();
        QVERIFY(!page->pictureLabel && !page->label_3);
        radio(&wizard, "radioButton_5")->setChecked(true);
        wizard.next();
        QVERIFY(page->lineEdit);
        QVERIFY(!page->pictureLabel);
        // Only two labels remain, so nothing from manual mode is left behind.
        QCOMPARE(page->findChildren<QLabel *>().size(), 2); // the heading and the address caption
        wizard.reject();
        QCOMPARE(returned.count(), 0);
        // Reject also drops the connect field, and nothing is handed over.
        QVERIFY(!page->lineEdit);
    }

    void candidateTree()
    {
        TreeWindow t;
        // Mixes gateways, XEL-08 devices, empty and nested objects, in an order that is not
        // alphabetical.
        t.build(QStringLiteral("[R[Zed[Y2:xel Y1:xel] Alpha[Sub[S1:xel] Q:xel G:gw] W:xel Beta G2:gw]]"));
        AddObjWizard wizard;
        wizard.setContext(t.w()->treeController()->wizardContext());
        pageWizard1 *page = wizard.finalPage();
        walk(wizard, 2, 1);
        QTreeWidget *tree = page->treeWidget;
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Select device"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        // Writes an item as its text. "+" or "-" marks an expanded or collapsed item with
        // children, followed by its children in brackets.
        std::function<QString(QTreeWidgetItem *)> write = [&](QTreeWidgetItem *item) {
            QString out = item->text(0);
            if (item->childCount()) {
                out += item->isExpanded() ? QStringLiteral("+[") : QStringLiteral("-[");
                for (int i = 0; i < item->childCount(); ++i)
                    out += (i ? QStringLiteral(" ") : QString()) + write(item->child(i));
                out += QLatin1Char(']');
            }
            return out;
        };
        // Gateways G and G2 are left out. Objects come first, sorted by name, then XEL-08 devices
        // sorted by name. Every item with children is expanded, and the empty object Beta stays.
        QCOMPARE(write(tree->topLevelItem(0)),
                 QStringLiteral("R+[Alpha+[Sub+[S1] Q] Beta Zed+[Y1 Y2] W]"));

        // A click on a XEL-08 picks it and shows its path; on an object it drops the pick.
        QTreeWidgetItem *s1 = tree->findItems(QStringLiteral("S1"), Qt::MatchExactly | Qt::MatchRecursive).first();
        // Picking a XEL-08 shows its path without the root and stores the node as the wizard's
        // selection.
        page->clickTree(s1);
        QCOMPARE(page->label_3->text(), QStringLiteral("Alpha\\Sub\\S1"));
        QCOMPARE(wizard.selectedNode, t.node(QStringLiteral("S1")));
        // Clicking an object clears both the shown path and the selection.
        page->clickTree(tree->findItems(QStringLiteral("Beta"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QVERIFY(page->label_3->text().isEmpty());
        QVERIFY(!wizard.selectedNode);

        // Finish without a pick still hands over a record.
        QSignalSpy returned(page, &pageWizard1::returnDev);
        // A record is handed over even with no pick.
        wizard.accept();
        QCOMPARE(returned.count(), 1);
        auto *record = returned.at(0).at(0).value<GatewayDesc *>();
        delete record->xelDesc;
        delete record;
    }
};

// Creates the QApplication that the widgets under test need.
QTEST_MAIN(TestNodeDialogs)
#include "tst_nodedialogs.moc"
