// The alarm marks of objects under random sequences of what happens to devices:
// conditions raised and ended, alarms confirmed, communication stopped and
// restored, nodes moved and removed. After every step an object's count is the
// sum of the raised conditions of the devices below it, so it is marked exactly
// while one of them is in alarm.
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidgetItem>

#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "forms/messageboxes.h"
#include "gateway/gatewaytraps.h"
#include "tree/mtreewidget.h"
#include "tree/nodechain.h"
#include "treewindow.h"

namespace {

// Conditions of a device: 0 the connection lost, 1 to 4 an E1 port failed, 5 and
// 6 a D channel failed; several conditions may share one alarm bit.
constexpr int kConditions = 7;
// Condition 0 maps to LostBit, 1 to 4 to E1AlarmBit and 5 and 6 to DChannelAlarmBit, so ending
// condition 2 while 3 is raised keeps E1AlarmBit set.
int bitOf(int condition)
{
    return condition == 0 ? BaseDevice::LostBit
        : condition <= 4  ? GatewayTraps::E1AlarmBit
                          : GatewayTraps::DChannelAlarmBit;
}

// Clicks OK in every question box that shows, modal or not, while it lives.
class BoxAnswerer : public QObject
{
public:
    // Every 2 ms the timer scans the top-level widgets and clicks OK in any visible message box,
    // so a question opened by a step does not block the test; it fires only while an event loop
    // runs, as in the QTRY waits or a box's own loop.
    BoxAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible() && box->button(QMessageBox::Ok))
                    box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(2);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestAlarmMarks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<GatewayDesc *>("GatewayDesc*"); }
    void randomSequencesHoldTheInvariant_data();
    void randomSequencesHoldTheInvariant();
    void restoringCommunicationKeepsMarksWhilePortIsDown();

private:
    void checkInvariant(const TreeWindow &t, const QHash<GatewayDesc *, QSet<int>> &raised, const QString &step);
};

// Checks each device's count against its raised set, then each object below the root against the
// sum of the devices beneath it, and its icon against whether that sum is above 0.
void TestAlarmMarks::checkInvariant(const TreeWindow &t, const QHash<GatewayDesc *, QSet<int>> &raised,
                                    const QString &step)
{
    MainWindow *w = t.w();
    QHash<const GatewayDesc *, int> sums;
    for (const GatewayDesc *node : std::as_const(w->nodeRegistry().nodes)) {
        if (node->type == GatewayDesc::Object)
            continue;
        // The const_cast only fits the hash's key type; a device never raised reads as an empty
        // set, so 0.
        const int conditions = int(raised.value(const_cast<GatewayDesc *>(node)).size());
        QVERIFY2(node->alarmCount == conditions,
                 qPrintable(step + QStringLiteral(": device %1 counts %2 of %3 raised conditions")
                                       .arg(node->name).arg(node->alarmCount).arg(conditions)));
        // Ancestors up to, not including, the root: G1 with conditions {0, 3} adds 2 to B and 2 to
        // A, nothing to R.
        for (const GatewayDesc *up = node->parent; up && up->parent; up = up->parent)
            sums[up] += node->alarmCount;
    }
    for (const GatewayDesc *node : std::as_const(w->nodeRegistry().nodes)) {
        // The root has no parent, so it is skipped here as it was in the sums.
        if (node->type != GatewayDesc::Object || !node->parent)
            continue;
        const int expected = sums.value(node);
        QVERIFY2(node->alarmCount == expected,
                 qPrintable(step + QStringLiteral(": object %1 counts %2, its devices %3\n%4")
                                       .arg(node->name).arg(node->alarmCount).arg(expected).arg(t.items())));
        const QIcon &mark = expected > 0 ? w->icons().objectAlarmIcon : w->icons().objectIcon;
        QVERIFY2(node->treeItem->icon(0).cacheKey() == mark.cacheKey(),
                 qPrintable(step + QStringLiteral(": object %1 wrongly marked\n%2").arg(node->name, t.items())));
    }
}

void TestAlarmMarks::randomSequencesHoldTheInvariant_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make each row repeat the same sequence of steps, so a failure names a sequence
    // that can be run again.
    for (quint32 seed : {1u, 7u, 42u, 2024u, 65537u, 99991u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestAlarmMarks::randomSequencesHoldTheInvariant()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TreeWindow t;
    t.build(QStringLiteral("[R[A[B[G1:gw G2:gw] C[G3:gw] G4:gw] D[E[G5:gw G6:gw]] G7:gw]]"));
    MainWindow *w = t.w();
    BoxAnswerer answerer;
    // The test's own record of each device's raised conditions, the model the window's counts are
    // checked against.
    QHash<GatewayDesc *, QSet<int>> raised;

    auto devices = [w] {
        QList<GatewayDesc *> list;
        for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes))
            if (node->type != GatewayDesc::Object)
                list << node;
        return list;
    };
    auto objects = [w] {
        QList<GatewayDesc *> list;
        for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes))
            if (node->type == GatewayDesc::Object)
                list << node;
        return list;
    };
    auto pick = [&random](const QList<GatewayDesc *> &list) -> GatewayDesc * {
        return list.isEmpty() ? nullptr : list.at(int(random.bounded(quint32(list.size()))));
    };
    // The alarm word becomes the OR of the bits of the raised conditions, as a device form would
    // report them.
    auto applyBits = [&raised](GatewayDesc *node) {
        int bits = 0;
        for (int c : raised.value(node))
            bits |= bitOf(c);
        node->form->setAlarmFlags(bits);
    };

    const int steps = 160;
    // A step whose preconditions fail is skipped by continue without a check, so fewer than 160
    // steps may be checked.
    for (int i = 0; i < steps; ++i) {
        const QList<GatewayDesc *> all = devices();
        // Single removals stop at three devices, but removing a whole object can take every device
        // left at once.
        if (all.isEmpty())
            break;
        GatewayDesc *device = pick(all);
        QString step;
        switch (random.bounded(8u)) {
        case 0:
        case 1: { // a condition begins (a stopped device is neither polled nor heard)
            // stopComm is true while the device communicates (case 5 stops it when true), so a
            // stopped device gets no new conditions.
            if (!device->stopComm)
                continue;
            const int c = int(random.bounded(quint32(kConditions)));
            // A condition already raised is not raised twice; the model counts each condition
            // once.
            if (raised[device].contains(c))
                continue;
            raised[device].insert(c);
            applyBits(device);
            w->playAlarm(device);
            step = QStringLiteral("raise %1 on %2").arg(c).arg(device->name);
            break;
        }
        case 2:
        case 3: { // a condition ends
            if (!device->stopComm || raised.value(device).isEmpty())
                continue;
            // A random raised condition ends; its bit stays set if another raised condition shares
            // it, as with conditions 1 to 4.
            const QList<int> on = raised.value(device).values();
            const int c = on.at(int(random.bounded(quint32(on.size()))));
            raised[device].remove(c);
            applyBits(device);
            w->notAlarm(device);
            step = QStringLiteral("end %1 on %2").arg(c).arg(device->name);
            break;
        }
        // Confirming changes no condition, so every count is expected to stay as it was.
        case 4: // the operator confirms the device's alarm
            w->stopAlarm(device);
            step = QStringLiteral("confirm %1").arg(device->name);
            break;
        case 5: { // the operator stops or restores communication
            const bool stopping = device->stopComm;
            w->treeController()->objectTree()->setCurrentItem(device->treeItem);
            // The slot is given no node, so the device is made the current item just before it.
            w->sltStopCommun();
            QTRY_VERIFY_WITH_TIMEOUT(device->stopComm != stopping, 5000);
            // Waiting for questionOpen to clear keeps the next step from starting while a question
            // box is up.
            QTRY_VERIFY_WITH_TIMEOUT(!questionOpen, 5000);
            step = QStringLiteral("%1 %2").arg(stopping ? QStringLiteral("stop") : QStringLiteral("restore"),
                                                device->name);
            break;
        }
        case 6: { // a device or an object moves into another object
            // Candidates are every device and every object but the root; the target may be any
            // object, the root included.
            QList<GatewayDesc *> movable = all;
            for (GatewayDesc *o : objects())
                if (o->parent)
                    movable << o;
            GatewayDesc *node = pick(movable);
            GatewayDesc *target = pick(objects());
            // Skipped when the target is already the parent or lies within the node, since an
            // object cannot move into its own subtree.
            if (!node || !target || target == node->parent || NodeChain::isWithin(target, node))
                continue;
            QVERIFY(w->treeController()->moveNode(node->treeItem, target->treeItem));
            step = QStringLiteral("move %1 to %2").arg(node->name, target->name);
            break;
        }
        case 7: { // a device, now and then a whole object, is removed
            // One time in four a non-root object is removed instead of the device, together with
            // everything below it.
            if (all.size() <= 3)
                continue;
            GatewayDesc *node = device;
            if (random.bounded(4u) == 0) {
                GatewayDesc *object = pick(objects());
                if (object && object->parent)
                    node = object;
            }
            // Collected before removal, while the links still tell what lies below the node.
            QList<GatewayDesc *> going;
            for (GatewayDesc *d : all)
                if (d == node || NodeChain::isWithin(d, node))
                    going << d;
            step = QStringLiteral("remove %1").arg(node->name);
            w->treeController()->setCurrentItem(node->treeItem);
            w->removeDevice();
            QVERIFY2(!w->nodeRegistry().nodes.contains(node), qPrintable(step));
            // Their conditions leave the model with them, so the invariant sums only devices still
            // present.
            for (GatewayDesc *d : going)
                raised.remove(d);
            break;
        }
        }
        checkInvariant(t, raised, QStringLiteral("step %1, %2").arg(i).arg(step));
        // A failed QVERIFY2 returns only from checkInvariant, so the failure is checked here to
        // end the sequence.
        if (QTest::currentTestFailed())
            return;
    }
}

// The case that was found: communication stopped and restored while an E1 port
// stays down leaves the device in alarm and the objects above it marked.
void TestAlarmMarks::restoringCommunicationKeepsMarksWhilePortIsDown()
{
    TreeWindow t;
    t.build(QStringLiteral("[R[A[B[G:gw]]]]"));
    MainWindow *w = t.w();
    BoxAnswerer answerer;
    GatewayDesc *g = t.node(QStringLiteral("G"));
    // The E1 port fails, then the connection is lost on top: two conditions, so A and B are
    // expected to count 2 even after communication is stopped and restored.
    g->form->setAlarmFlags(GatewayTraps::E1AlarmBit);
    w->playAlarm(g);
    g->form->setAlarmFlags(GatewayTraps::E1AlarmBit | BaseDevice::LostBit);
    w->playAlarm(g);
    w->treeController()->objectTree()->setCurrentItem(g->treeItem);
    // Stopping is waited for; restoring is checked at once.
    w->sltStopCommun();
    QTRY_VERIFY_WITH_TIMEOUT(!g->stopComm, 5000);
    w->sltStopCommun();
    QVERIFY(g->stopComm);
    QCOMPARE(t.node(QStringLiteral("A"))->alarmCount, 2);
    QCOMPARE(t.node(QStringLiteral("B"))->alarmCount, 2);
    // The connection comes back; the port is still down.
    g->form->setAlarmFlags(GatewayTraps::E1AlarmBit);
    // notAlarm with the E1 bit still set takes away only the lost condition: the counts drop from
    // 2 to 1 and the marks stay.
    w->notAlarm(g);
    QCOMPARE(g->alarmCount, 1);
    QCOMPARE(t.node(QStringLiteral("A"))->alarmCount, 1);
    QCOMPARE(t.items(), QStringLiteral("[R[A!1=folderAlarm[B!1=folderAlarm[G:gw!1=alarm]]]]"));
    // With the word cleared the last condition ends, and the tree is back to its usual icons and
    // no counts.
    g->form->setAlarmFlags(0);
    w->notAlarm(g);
    QCOMPARE(t.items(), QStringLiteral("[R[A[B[G:gw]]]]"));
}

QTEST_MAIN(TestAlarmMarks)
#include "tst_alarmmarks.moc"
