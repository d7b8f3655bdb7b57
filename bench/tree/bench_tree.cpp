// Building and showing the object tree, and moving a large object.
// Prints milliseconds per round (median and worst) for:
//   build  - placing N objects with M devices each through addFuncNode and
//            insertNodeItem, showing the tree (root open) and letting it paint;
//   expand - opening every object and painting all rows;
//   move   - moveNode of an object holding 100 devices into another object,
//            without the operator's question (timed separately: "question").
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>

#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "tree/mtreewidget.h"

#include <QTcpServer>
#include <QUdpSocket>

namespace {

// The system picks a free port when asked to bind port 0 on loopback, and the function reads that
// port back. The socket or server is destroyed on return, which releases the port so the station
// can bind it afterwards.
quint16 freePort(bool udp)
{
    // Let the system pick: bind port 0 and read it back.
    if (udp) {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        return socket.localPort();
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Collects one time in milliseconds per round. text() sorts a copy and takes index size/2 as the
// median, so with 7 rounds that is the 4th smallest. The worst time is the last element after
// sorting. At least one value must have been added before text() is called.
struct Stats
{
    QList<double> ms;
    void add(double value) { ms << value; }
    QString text() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("median %1 ms, worst %2 ms over %3 rounds")
            .arg(sorted.at(sorted.size() / 2), 0, 'f', 2)
            .arg(sorted.last(), 0, 'f', 2)
            .arg(sorted.size());
    }
};

// Presses OK on the move question as soon as it is shown.
void answerOkSoon()
{
    // The timer lives on the heap with a zero interval, so it fires on every pass of whatever
    // event loop runs next, including the loop of a modal dialog. Once it sees a modal QMessageBox
    // it clicks OK, then stops and deletes itself. If no box appears, it keeps running and answers
    // the next one that does.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Ok)->click();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Deletes the tree's items and every registered GatewayDesc. It then builds a fresh root named
// "Objects", makes it both the root and the current item, and restarts ids at 1. This way every
// round starts from the same empty tree.
void resetTree(MainWindow &w, MTreeWidget *tree)
{
    tree->clear();
    qDeleteAll(w.nodeRegistry().nodes);
    w.nodeRegistry().nodes.clear();
    auto *root = new GatewayDesc;
    root->name = QStringLiteral("Objects");
    root->treeItem = new QTreeWidgetItem(tree);
    root->treeItem->setText(0, root->name);
    w.treeController()->setRootItem(root->treeItem);
    w.treeController()->setCurrentItem(root->treeItem);
    w.nodeRegistry().nodes.append(root);
    w.nodeRegistry().nextId = 1;
}

// addFuncNode takes no parent argument, so the parent is given by making `under` the current item
// just before the call.
GatewayDesc *addObject(MainWindow &w, QTreeWidgetItem *under, const QString &name)
{
    auto *node = new GatewayDesc;
    node->name = name;
    node->id = w.nodeRegistry().takeId();
    w.treeController()->setCurrentItem(under);
    w.treeController()->addFuncNode(node);
    w.nodeRegistry().nodes.append(node);
    return node;
}

// Builds a device in the same way as addObject: it marks the node as a Gateway, selects `under` as
// the current item, and inserts it with insertNodeItem.
void addDevice(MainWindow &w, QTreeWidgetItem *under, const QString &name)
{
    auto *node = new GatewayDesc;
    node->name = name;
    node->type = GatewayDesc::Gateway;
    node->id = w.nodeRegistry().takeId();
    w.treeController()->setCurrentItem(under);
    w.treeController()->insertNodeItem(node);
    w.nodeRegistry().nodes.append(node);
}

} // namespace

// The optional arguments are objects, devices per object and rounds, with defaults 200, 10 and 7.
// An argument that is not a number reads as 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int objects = args.size() > 1 ? args.at(1).toInt() : 200;
    const int perObject = args.size() > 2 ? args.at(2).toInt() : 10;
    const int rounds = args.size() > 3 ? args.at(3).toInt() : 7;

    // Test mode and a temporary current directory keep any files the window writes away from the
    // user's own. The station is given free ports for its SNMP and XEL sockets.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    StationPorts ports;
    ports.snmpRequest = freePort(true);
    ports.snmpTrap = freePort(true);
    ports.snmpAgent = freePort(true);
    ports.xelLink = freePort(false);
    {
        // The window sits in its own scope, so it is destroyed before the old current directory is
        // restored.
        MainWindow w(nullptr, ports);
        MTreeWidget *tree = w.treeController()->objectTree();
        w.show();
        QCoreApplication::processEvents();

        Stats build;
        Stats expand;
        Stats move;
        Stats question;
        for (int round = 0; round < rounds; ++round) {
            // The tree is hidden while it is filled, so the inserts are not painted one by one.
            // The build time still includes showing the tree, opening the root and painting it.
            resetTree(w, tree);
            tree->hide();
            QElapsedTimer clock;
            clock.start();
            for (int o = 0; o < objects; ++o) {
                GatewayDesc *object = addObject(w, w.treeController()->rootItem(), QStringLiteral("Site_%1").arg(o));
                for (int d = 0; d < perObject; ++d)
                    addDevice(w, object->treeItem, QStringLiteral("Dev_%1_%2").arg(o).arg(d));
            }
            tree->show();
            w.treeController()->rootItem()->setExpanded(true);
            tree->repaint();
            QCoreApplication::processEvents();
            build.add(clock.nsecsElapsed() / 1e6);
            clock.restart();
            tree->expandAll();
            tree->repaint();
            QCoreApplication::processEvents();
            expand.add(clock.nsecsElapsed() / 1e6);

            // An object with 100 devices, moved into the last site.
            GatewayDesc *big = addObject(w, w.treeController()->rootItem(), QStringLiteral("Big"));
            for (int d = 0; d < 100; ++d)
                addDevice(w, big->treeItem, QStringLiteral("BigDev_%1").arg(d));
            GatewayDesc *target = w.treeController()->findNodeByItem(w.treeController()->rootItem()->child(objects - 1));

            clock.restart();
            answerOkSoon();
            w.treeController()->confirmMove(big, target);
            question.add(clock.nsecsElapsed() / 1e6);

            // moveNode's time includes answering the question, so this round's question time is
            // subtracted. The result is clamped at zero because the two questions do not take
            // exactly the same time.
            clock.restart();
            answerOkSoon();
            const bool moved = w.treeController()->moveNode(big->treeItem, target->treeItem);
            const double total = clock.nsecsElapsed() / 1e6;
            if (!moved) {
                std::fprintf(stderr, "move failed\n");
                return 1;
            }
            move.add(std::max(0.0, total - question.ms.last()));
        }
        std::printf("tree of %d devices in %d objects\n", objects * perObject, objects);
        std::printf("build and show: %s\n", qPrintable(build.text()));
        std::printf("expanding every object and showing all rows: %s\n", qPrintable(expand.text()));
        std::printf("move of an object with 100 devices (without the question): %s\n", qPrintable(move.text()));
        std::printf("the question alone (answered at once): %s\n", qPrintable(question.text()));
    }
    QDir::setCurrent(oldDir);
    return 0;
}
