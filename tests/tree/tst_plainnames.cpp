// Names and descriptions are the operator's text: every box, label and tool tip
// that shows them shows them as written, never as markup (no bold, no image
// loaded from disk).
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTreeWidgetItem>

#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "forms/messageboxes.h"
#include "gateway/gatewayform.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/mtreewidget.h"
#include "tree/wizardpages.h"
#include "treewindow.h"
#include "core/xeldesc.h"

namespace {

// The name carries a bold tag and an image tag with a file path. If any box or label treats it as
// rich text, the tags are consumed, and the contains and endsWith checks below fail.
const QString kName = QStringLiteral("<b>X</b><img src=\"/tmp/doz-no-such-image.png\">");

// The text a label shows, as the reader sees it.
QString shownText(const QLabel *label)
{
    // Follows QLabel's own rule: the text is rich when the format is RichText, or when it is
    // AutoText and Qt::mightBeRichText flags the text. Under AutoText, kName counts as rich.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    // Rendering through QTextDocument gives the text a reader would see. Any markup that was
    // interpreted disappears, so it no longer equals the name as written.
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

QString shownToolTip(const QString &tip)
{
    // Tool tips have no format setting, so a tip is rich exactly when mightBeRichText says so.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

// Answers the next question box with `button` and keeps what its text showed.
class BoxReader : public QObject
{
public:
    explicit BoxReader(QMessageBox::StandardButton button)
    {
        // Polls every 5 ms on a timer. A timer set going before the box opens also fires inside
        // the box's own modal event loop, so it can read the box and close it while the code that
        // opened it is still waiting.
        connect(&m_timer, &QTimer::timeout, this, [this, button] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                // Skips other top-level widgets, hidden boxes and boxes without the wanted button,
                // so an unrelated window is left alone.
                if (!box || !box->isVisible() || !box->button(button))
                    continue;
                // If the box's main label is not found, shown stays empty, but the box is still
                // answered.
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                    shown = shownText(label);
                // The timer stops before the click, so a box opened in reaction to the click is
                // not answered by this reader.
                m_timer.stop();
                box->button(button)->click();
                return;
            }
        });
        m_timer.start(5);
    }
    // Empty until a box has been read. The test waits on it with QTRY_VERIFY when the box may open
    // late.
    QString shown;

private:
    // The timer is a member, so leaving the reader's scope also ends the polling.
    QTimer m_timer;
};

} // namespace

class TestPlainNames : public QObject
{
    Q_OBJECT
private slots:
    // Registration lets QSignalSpy keep returnDev's GatewayDesc* argument, and lets
    // value<GatewayDesc *>() read it back.
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }

    void boxesShowNamesAsWritten()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw] B]]"));
        MainWindow *w = t.w();
        GatewayDesc *g = t.node(QStringLiteral("G"));
        GatewayDesc *b = t.node(QStringLiteral("B"));
        g->name = kName;
        // B also gets markup, so the move question has to show both names as written while keeping
        // its own formatting.
        b->name = QStringLiteral("<i>B</i>");

        { // stopping communication
            BoxReader reader(QMessageBox::Cancel);
            w->treeController()->objectTree()->setCurrentItem(g->treeItem);
            w->sltStopCommun();
            // Spins the event loop until the reader has seen and answered a box, or QTRY's timeout
            // ends.
            QTRY_VERIFY(!reader.shown.isEmpty());
            QTRY_VERIFY(!questionOpen);
            QVERIFY2(reader.shown.contains(kName), qPrintable(reader.shown));
        }
        { // moving a device (the box's own markup stays)
            BoxReader reader(QMessageBox::Cancel);
            // With the question cancelled, moveNode is expected to refuse the move.
            QVERIFY(!w->treeController()->moveNode(g->treeItem, b->treeItem));
            QVERIFY2(reader.shown.contains(kName) && reader.shown.contains(QStringLiteral("<i>B</i>")),
                     qPrintable(reader.shown));
            // The shown text is the rendered text. A literal "<br>" in it would mean the box's own
            // markup was escaped along with the names.
            QVERIFY2(!reader.shown.contains(QStringLiteral("<br>")), qPrintable(reader.shown));
        }
        { // removing it
            BoxReader reader(QMessageBox::Cancel);
            w->treeController()->setCurrentItem(g->treeItem);
            w->removeDevice();
            QVERIFY2(reader.shown.contains(kName), qPrintable(reader.shown));
            // Cancelling leaves G in the registry.
            QVERIFY(w->nodeRegistry().nodes.contains(g));
        }
    }

    // The object a new device was to go under is removed while the wizard is
    // open: the wizard's refusal and the question of a XEL-08 form saved later
    // name it as written.
    void removedPlaceNamedAsWritten()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw] C]]"));
        MainWindow *w = t.w();
        GatewayDesc *a = t.node(QStringLiteral("A"));
        t.node(QStringLiteral("C"))->name = QStringLiteral("<i>C</i>");
        a->name = kName;
        // Opens the add wizard on the current item, ticks the kind's radio button by its object
        // name, moves to the next page, and ticks a method button the same way when one is given.
        const auto open = [w](const char *kind, const char *method) {
            w->addDevice();
            AddObjWizard *wizard = w->treeController()->addWizard();
            wizard->findChild<QRadioButton *>(QString::fromLatin1(kind))->setChecked(true);
            wizard->next();
            if (method) {
                wizard->findChild<QRadioButton *>(QString::fromLatin1(method))->setChecked(true);
                wizard->next();
            }
            return wizard;
        };
        w->treeController()->setCurrentItem(a->treeItem);
        QPointer<AddObjWizard> gatewayWizard = open("radioButton", nullptr);
        gatewayWizard->finalPage()->widget->lineEditIpAddr->setText(QStringLiteral("127.0.0.35"));
        // Detaching the first wizard lets a second one open while the first stays up. It is
        // attached again before A is removed.
        w->treeController()->setAddWizard(nullptr); // kept apart from the next wizard
        w->treeController()->setCurrentItem(a->treeItem);
        AddObjWizard *manual = open("radioButton_2", "radioButton_3");
        // Accepting the manual wizard is expected to emit returnDev once, with a record not yet
        // placed. That record is kept as pending for the later save.
        QSignalSpy handed(manual->finalPage(), &pageWizard1::returnDev);
        manual->accept();
        QCOMPARE(handed.count(), 1);
        auto *pending = handed.at(0).at(0).value<GatewayDesc *>();
        w->treeController()->setAddWizard(gatewayWizard);
        {
            // Ok confirms the removal, so A leaves the registry although a wizard still aims under
            // it.
            BoxReader reader(QMessageBox::Ok);
            w->treeController()->setCurrentItem(a->treeItem);
            w->removeDevice();
        }
        QVERIFY(!w->nodeRegistry().nodes.contains(a));

        QString shown;
        // This poll reads the label named infoText rather than the main label, then clicks Ok.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                if (auto *label = box->findChild<QLabel *>(QStringLiteral("infoText")))
                    shown = shownText(label);
                box->button(QMessageBox::Ok)->click();
                poll.stop();
            }
        });
        poll.start(5);
        gatewayWizard->accept();
        // The removed object's name must appear inside quotes, exactly as written.
        QVERIFY2(shown.contains(QStringLiteral("\"") + kName + QStringLiteral("\"")), qPrintable(shown));

        BoxReader reader(QMessageBox::Cancel);
        w->treeController()->setCurrentItem(t.node(QStringLiteral("<i>C</i>"))->treeItem);
        // The question is cancelled, so pending is expected to get no tree item.
        w->slotSaveXEL(pending);
        QVERIFY2(reader.shown.contains(kName) && reader.shown.contains(QStringLiteral("\"<i>C</i>\"")),
                 qPrintable(reader.shown));
        QVERIFY(!pending->treeItem);
        // QPointer is null if the wizard was already deleted, and deleting null does nothing.
        delete gatewayWizard;
    }

    void labelsAndToolTipsShowNamesAsWritten()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[G:gw X:xel]]]"));
        MainWindow *w = t.w();
        GatewayDesc *g = t.node(QStringLiteral("G"));
        g->name = kName;
        g->descrpt = kName;
        w->editNode(g);

        // The tree's tool tip of the description.
        QCOMPARE(shownToolTip(g->treeItem->toolTip(0)), kName);

        // The gateway window's title and description.
        gatewayForm form(g);
        // Checked with endsWith because each label may put its own text before the name.
        form.updateDevice(g);
        form.descriptionWork(kName);
        form.show();
        for (const char *name : {"label", "label_Descrpt"}) {
            auto *label = form.findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            QVERIFY2(shownText(label).endsWith(kName), qPrintable(shownText(label)));
        }

        // The wizard's label of the chosen XEL-08.
        GatewayDesc *x = t.node(QStringLiteral("X"));
        x->name = kName;
        pageWizard1 page;
        page.context = w->treeController()->wizardContext();
        page.deviceKind = 2;
        page.xelMethod = 1;
        // Fills candidates from the controller's wizard context. The loop then looks for X's row
        // among them.
        page.initializePage();
        QTreeWidgetItem *item = nullptr;
        for (CandidateItem *c : std::as_const(page.candidates))
            if (c->node == x)
                item = c->item;
        QVERIFY(item && page.label_3);
        // The label must be plain text, not only render as plain text, so the format is checked
        // directly.
        QCOMPARE(page.label_3->textFormat(), Qt::PlainText);
        page.clickTree(item);
        QVERIFY2(shownText(page.label_3).endsWith(kName), qPrintable(shownText(page.label_3)));
        // Without its label a click still chooses the device.
        GatewayDesc *chosen = nullptr;
        // clickTree writes the chosen node through this pointer.
        page.selectedNode = &chosen;
        // With the label deleted and its pointer nulled, a click must still choose the device
        // without touching the label.
        delete page.label_3;
        page.label_3 = nullptr;
        page.clickTree(item);
        QCOMPARE(chosen, x);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and topLevelWidgets() need.
QTEST_MAIN(TestPlainNames)
#include "tst_plainnames.moc"
