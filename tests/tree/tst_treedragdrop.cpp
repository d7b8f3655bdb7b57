// Drag and drop on the object tree through real drag sessions: a private Xvfb
// gives the test a display with a working drag manager (the offscreen platform
// ends every drag at once), the test starts a drag with the mouse, drops on a
// target while the drag runs and answers the move question.
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QAbstractButton>
#include <QDrag>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>

#include <memory>

#include "../app/modaldriver.h"
#include "../support/peerprocess.h"
#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "treewindow.h"

namespace {

const char childMarker[] = "DOZ_TREE_DND_CHILD";

} // namespace

class TestTreeDragDrop : public QObject
{
    Q_OBJECT

    // Presses on `dragged` and moves the mouse until the view starts its drag;
    // while the drag runs, the drag enters the viewport, moves to `dropPos` and,
    // when the view accepts that position, drops there. Returns whether a drag
    // ran; `dropSent` tells whether the view let the drop happen.
    bool dragAndDrop(MTreeWidget *tree, QTreeWidgetItem *dragged, QPoint dropPos, bool *dropSent)
    {
        QWidget *viewport = tree->viewport();
        const QRect rect = tree->visualItemRect(dragged);
        const QPoint start(rect.left() + 12, rect.center().y());
        if (tree->itemAt(start) != dragged)
            return false;
        bool dragging = false;
        bool inMove = false;
        int ticks = 0;
        *dropSent = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (++ticks > 400) { // 8 s: give up and end the drag
                poll.stop();
                QDrag::cancel();
                return;
            }
            // A tick inside a mouse move can only come from the drag's own loop.
            if (!inMove || dragging)
                return;
            poll.stop();
            dragging = true;
            std::unique_ptr<QMimeData> mime(tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
            QDragEnterEvent enter(dropPos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(dropPos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            if (enter.isAccepted() && move.isAccepted()) {
                *dropSent = true;
                QDropEvent drop(QPointF(dropPos), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &drop);
            } else {
                QDragLeaveEvent leave;
                QApplication::sendEvent(viewport, &leave);
            }
            QDrag::cancel();
        });
        poll.start();
        auto send = [viewport](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        if (tree->currentItem() != dragged)
            return false;
        for (int step = 1; step <= 4 && !dragging; ++step) {
            inMove = true;
            send(QEvent::MouseMove, start + QPoint(0, step * 12), Qt::LeftButton);
            inMove = false;
        }
        send(QEvent::MouseButtonRelease, start + QPoint(0, 48), Qt::NoButton);
        poll.stop();
        return dragging;
    }

private slots:
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }

    void drop_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("expected");
        const int ok = QMessageBox::Ok;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("device to an object, OK")
            << "[R[A[D:gw!1] B]]" << "D" << "B" << ok << "[R[A B!1=folderAlarm[D:gw!1=lost]]]";
        QTest::newRow("object with its devices, OK")
            << "[R[A[C[D:gw]] B[E:gw]]]" << "C" << "B" << ok << "[R[A B[C[D:gw] E:gw]]]";
        QTest::newRow("device, Cancel")
            << "[R[A[D:gw] B]]" << "D" << "B" << cancel << "[R[A[D:gw] B]]";
        QTest::newRow("onto a device: no question")
            << "[R[A[D:gw E:gw]]]" << "D" << "E" << 0 << "[R[A[D:gw E:gw]]]";
        QTest::newRow("below the last item: no question")
            << "[R[A[D:gw]]]" << "D" << "" << 0 << "[R[A[D:gw]]]";
        QTest::newRow("into its own subtree: refused while dragging")
            << "[R[A[C[E]]]]" << "A" << "E" << -1 << "[R[A[C[E]]]]";
    }
    void drop()
    {
        QFETCH(QString, tree);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(int, button);
        QFETCH(QString, expected);
        TreeWindow t;
        // A running expand animation keeps the view from taking presses.
        t.tree()->setAnimated(false);
        t.build(tree);
        MainWindow *w = t.w();
        for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes))
            if (node->parent)
                w->storeController()->insertGatewayInDatabase(node);
        w->resize(900, 700);
        w->show();
        t.tree()->setAnimated(false);
        t.tree()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(300); // lets an animation begun before end
        const QPoint dropPos = target.isEmpty()
            ? QPoint(10, t.tree()->viewport()->height() - 4)
            : t.tree()->visualItemRect(t.item(target)).center();
        QString title;
        QString text;
        QList<ModalDriver::Step> steps;
        if (button > 0)
            steps << [&](QWidget *widget) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                title = box->windowTitle();
                text = box->text();
                box->button(QMessageBox::StandardButton(button))->click();
            };
        ModalDriver driver(steps, button > 0 ? 5000 : 300);
        bool dropSent = false;
        QVERIFY(dragAndDrop(t.tree(), t.item(dragged), dropPos, &dropSent));
        QCOMPARE(dropSent, button >= 0);
        QCOMPARE(driver.done(), steps.size());
        if (button > 0) {
            QCOMPARE(title, QStringLiteral("Move the device"));
            QVERIFY(text.contains(QStringLiteral("<b>%1</b>").arg(target)));
        }
        QCOMPARE(t.items(), expected);
        QCOMPARE(t.storedRows(), t.expectedRows());
    }

    // A drop that does not come from the tree's own drag changes nothing.
    void dropFromElsewhere()
    {
        TreeWindow t;
        t.build(QStringLiteral("[R[A[D:gw] B]]"));
        t.w()->show();
        t.tree()->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(t.w()));
        t.tree()->setCurrentItem(t.item(QStringLiteral("D")));
        ModalDriver driver({[](QWidget *widget) { widget->close(); }}, 300);
        QMimeData mime;
        QDropEvent drop(QPointF(t.tree()->visualItemRect(t.item(QStringLiteral("B"))).center()), Qt::MoveAction,
                        &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t.tree()->viewport(), &drop);
        QCOMPARE(driver.done(), 0);
        QCOMPARE(t.items(), QStringLiteral("[R[A[D:gw] B]]"));
    }
};

// Without a display of its own the test starts a private Xvfb and runs itself
// again on it; the server is ended by its PID afterwards.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty(childMarker)) {
        QCoreApplication app(argc, argv);
        const QString xvfb = PeerProcess::findProgram(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            qWarning("SKIP: Xvfb is not installed; drag and drop needs a display");
            return 0;
        }
        PeerProcess server;
        int display = 0;
        for (int attempt = 0; attempt < 20 && !display; ++attempt) {
            const int candidate = 100 + int((QCoreApplication::applicationPid() + attempt * 7) % 800);
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(candidate))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(candidate)))
                continue;
            if (!server.start(xvfb, {QStringLiteral(":%1").arg(candidate), QStringLiteral("-screen"),
                                     QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")}))
                continue;
            for (int wait = 0; wait < 100; ++wait) { // up to 10 s for the socket
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(candidate))) {
                    display = candidate;
                    break;
                }
                if (!server.isRunning())
                    break;
                QThread::msleep(100);
            }
            if (!display)
                server.stop();
        }
        if (!display) {
            qWarning("no Xvfb display could be started");
            return 1;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromUtf8(childMarker), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
        const bool finished = child.waitForFinished(240000);
        if (!finished)
            child.kill();
        server.stop();
        return finished && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    QApplication app(argc, argv);
    TestTreeDragDrop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_treedragdrop.moc"
