// The node chain without any widget: placement of new nodes, unlinking, the
// alarm-count walks, default names and node paths, on trees written as text.
#include <QHash>
#include <QSet>
#include <QTest>

#include "core/gatewaydesc.h"
#include "tree/nodechain.h"
#include "treetext.h"

using TreeText::words;

// Each test builds its tree from text through TreeText and keeps every node it allocates in
// m_nodes, so tests never free nodes themselves and a test may leave a tree half-linked.
class TestNodeChain : public QObject
{
    Q_OBJECT

private:
    // Every node a test allocates, whether parsed from text or made by hand. cleanup deletes them
    // all after each test function, so nothing here is deleted twice.
    QList<GatewayDesc *> m_nodes;

    // Parses the text into m_nodes and stops the whole run with qFatal on malformed text, because
    // every caller dereferences the returned root at once.
    GatewayDesc *build(const QString &text)
    {
        GatewayDesc *root = TreeText::parse(text, &m_nodes);
        if (!root)
            qFatal("bad fixture");
        return root;
    }
    // Looks a node up by name among m_nodes. Every fixture in this file gives each node a distinct
    // name, so the lookup is unambiguous.
    GatewayDesc *node(const QString &name) { return TreeText::find(m_nodes, name); }

private slots:
    // Qt Test calls this after every test function and after each data row. A QVERIFY that fails
    // and returns early still gets its nodes freed here.
    void cleanup()
    {
        for (GatewayDesc *n : std::as_const(m_nodes))
            delete n;
        m_nodes.clear();
    }

    void fixtureRoundTrip()
    {
        // Mixes nested objects, three device kinds and an alarm count, written with the !n suffix.
        const QString text = QStringLiteral("[Objects[A[B D1:gw!2] C[X:xel S:sfp]]]");
        // chain writes the tree back as text. Equality shows parse and chain are inverse on this
        // text, which every expected string below relies on.
        QCOMPARE(TreeText::chain(build(text)), text);
        // A separate list collects whatever the unterminated text allocates before parse gives up.
        // qDeleteAll frees it here.
        QList<GatewayDesc *> scratch;
        QVERIFY(!TreeText::parse(QStringLiteral("[Objects[A"), &scratch));
        qDeleteAll(scratch);
    }

    // The rows give the placement rules. A device goes right after the selected device, or last in
    // the selected object. An object goes after the last object child and before the first device.
    // With a device selected, an object goes into that device's parent.
    void placement_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("device after the selected device, not at the end")
            << "[R[A[D1:gw D2:gw]]]" << "D1" << "gw" << "[R[A[D1:gw N:gw D2:gw]]]";
        QTest::newRow("device as last child of the selected object")
            << "[R[A[B D1:gw]]]" << "A" << "xel" << "[R[A[B D1:gw N:xel]]]";
        QTest::newRow("device into an empty object")
            << "[R[A]]" << "A" << "sfp" << "[R[A[N:sfp]]]";
        QTest::newRow("object before a first device child")
            << "[R[A[D1:gw]]]" << "A" << "object" << "[R[A[N D1:gw]]]";
        QTest::newRow("object third after two objects, before the device")
            << "[R[A[B C D1:gw]]]" << "A" << "object" << "[R[A[B C N D1:gw]]]";
        QTest::newRow("object with a device selected goes to its parent")
            << "[R[A[B D1:gw D2:gw]]]" << "D2" << "object" << "[R[A[B N D1:gw D2:gw]]]";
        QTest::newRow("object into an empty object is its only child")
            << "[R[A]]" << "A" << "object" << "[R[A[N]]]";
        QTest::newRow("object under the root")
            << "[R[A D:gw]]" << "R" << "object" << "[R[A N D:gw]]";
    }
    void placement()
    {
        QFETCH(QString, tree);
        QFETCH(QString, selected);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        GatewayDesc *root = build(tree);
        // N is the new node in every row. Its kind word picks the object branch at 83 or the
        // device branch.
        auto *added = new GatewayDesc;
        added->name = QStringLiteral("N");
        added->type = quint8(TreeText::kindOf(kind));
        added->parent = root; // set by its creator, as some do: it hangs in no chain yet
        m_nodes.append(added);
        // Out-parameter for the sibling to link after. The rows show that null means first child,
        // e.g. "object into an empty object" and "object before a first device child".
        GatewayDesc *previous = nullptr;
        GatewayDesc *parent = added->type == GatewayDesc::Object
            ? NodeChain::objectPlace(node(selected), &previous)
            : NodeChain::devicePlace(node(selected), &previous);
        QVERIFY(parent);
        NodeChain::linkAfter(added, parent, previous);
        QCOMPARE(TreeText::chain(root), expected);
        QCOMPARE(added->parent, parent);
    }

    void placementWithoutSelection()
    {
        GatewayDesc *previous = reinterpret_cast<GatewayDesc *>(1);
        QVERIFY(!NodeChain::devicePlace(nullptr, &previous));
        QVERIFY(!previous);
        QVERIFY(!NodeChain::objectPlace(nullptr, &previous));
    }

    // The rows cover each position in a sibling chain, a parent left empty, and an object taken
    // out together with its subtree.
    void unlink_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first child") << "[R[A[B C D:gw]]]" << "B" << "[R[A[C D:gw]]]";
        QTest::newRow("middle child") << "[R[A[B C D:gw]]]" << "C" << "[R[A[B D:gw]]]";
        QTest::newRow("last child") << "[R[A[B C D:gw]]]" << "D" << "[R[A[B C]]]";
        // An object left without children is written without brackets, so the emptied A reads like
        // any leaf.
        QTest::newRow("only child leaves the parent empty") << "[R[A[B[C]]]]" << "B" << "[R[A]]";
        QTest::newRow("object with its subtree") << "[R[A[B[X:gw]] C]]" << "A" << "[R[C]]";
    }
    void unlink()
    {
        QFETCH(QString, tree);
        QFETCH(QString, removed);
        QFETCH(QString, expected);
        GatewayDesc *root = build(tree);
        GatewayDesc *gone = node(removed);
        // The descendants are collected before unlinking, so the loop at 123 can prove the subtree
        // still hangs under the removed node.
        const auto below = NodeChain::descendants(gone);
        NodeChain::unlink(gone);
        QCOMPARE(TreeText::chain(root), expected);
        // Both links are cleared, so the removed node hangs nowhere and can be linked again, as
        // placeAfterAMovedDevice does.
        QVERIFY(!gone->parent);
        QVERIFY(!gone->nextSibling);
        for (GatewayDesc *n : below)
            QVERIFY(NodeChain::isWithin(n, gone));
    }

    // Each row runs its ops in order. expected is the tree after all of them, and lastMarks holds
    // the marks of the last op only: start node first, then its ancestors up to but not including
    // R. Icon "-" means the walk left that folder's icon alone. For "remove more than the count",
    // A!2 B!1 minus 3 clamps B at 0 (normal) and A at 0 (normal).
    void alarmWalks_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("lastMarks");
        QTest::newRow("raise two levels, root untouched")
            << "[R[A[B[D:gw]]]]" << words({"alarm B"}) << "[R[A!1[B!1[D:gw]]]]" << "B:alarm A:alarm";
        QTest::newRow("end at count 1 gives the folder back")
            << "[R[A!1[B!1]]]" << words({"notalarm B"}) << "[R[A[B]]]" << "B:normal A:normal";
        QTest::newRow("end above 1 lowers, icon unchanged")
            << "[R[A!3]]" << words({"notalarm A"}) << "[R[A!2]]" << "A:-";
        QTest::newRow("end at count 0 stays 0, icon unchanged")
            << "[R[A[D:gw]]]" << words({"notalarm A"}) << "[R[A[D:gw]]]" << "A:-";
        QTest::newRow("raise twice, end twice")
            << "[R[A[B]]]" << words({"alarm B", "alarm B", "notalarm B", "notalarm B"})
            << "[R[A[B]]]" << "B:normal A:normal";
        QTest::newRow("add a count")
            << "[R[A[B]]]" << words({"add B 2"}) << "[R[A!2[B!2]]]" << "B:alarm A:alarm";
        QTest::newRow("add nothing to nothing")
            << "[R[A]]" << words({"add A 0"}) << "[R[A]]" << "A:-";
        QTest::newRow("remove part of a count")
            << "[R[A!3[B!2]]]" << words({"remove B 1"}) << "[R[A!2[B!1]]]" << "B:- A:-";
        QTest::newRow("remove more than the count stops at 0")
            << "[R[A!2[B!1]]]" << words({"remove B 3"}) << "[R[A[B]]]" << "B:normal A:normal";
        // add B 2 and remove B 2 leave A and B at 0. C then reaches 2, and two ends take it 2 to 1
        // (no icon change) and then 1 to 0, so only the last mark, C:normal, is left.
        QTest::newRow("moved count: old ancestors lose what new ones gain")
            << "[R[A[B] C]]" << words({"add B 2", "remove B 2", "add C 2", "notalarm C", "notalarm C"})
            << "[R[A[B] C]]" << "C:normal";
    }
    void alarmWalks()
    {
        QFETCH(QString, tree);
        QFETCH(QStringList, ops);
        QFETCH(QString, expected);
        QFETCH(QString, lastMarks);
        GatewayDesc *root = build(tree);
        // Overwritten by each op, so only the last op's marks reach the comparison at 185.
        QList<NodeChain::Mark> marks;
        for (const QString &op : ops) {
            const QStringList words = op.split(QLatin1Char(' '));
            GatewayDesc *start = node(words.at(1));
            // alarm and notalarm carry no number, so their count stays 0 and is ignored.
            const int count = words.size() > 2 ? words.at(2).toInt() : 0;
            // The final else takes "remove" and any other first word.
            if (words.at(0) == QLatin1String("alarm"))
                marks = NodeChain::alarmUp(start);
            else if (words.at(0) == QLatin1String("notalarm"))
                marks = NodeChain::notAlarmUp(start);
            else if (words.at(0) == QLatin1String("add"))
                marks = NodeChain::addAlarmsUp(start, count);
            else
                marks = NodeChain::removeAlarmsUp(start, count);
        }
        QCOMPARE(TreeText::chain(root), expected);
        QStringList written;
        for (const NodeChain::Mark &mark : std::as_const(marks)) {
            // Any FolderIcon other than Alarm or Normal prints "-", meaning the walk did not
            // change that icon.
            const char *icon = mark.icon == NodeChain::FolderIcon::Alarm    ? "alarm"
                               : mark.icon == NodeChain::FolderIcon::Normal ? "normal"
                                                                            : "-";
            written << mark.node->name + QLatin1Char(':') + QLatin1String(icon);
        }
        QCOMPARE(written.join(QLatin1Char(' ')), lastMarks);
        // None of the walks ever counts on the root, whatever the ops.
        QCOMPARE(root->alarmCount, 0);
    }

    // The rows show what uniqueName returns: the prefix plus the smallest free number from 1 to
    // 100, matched exactly and case-sensitively against the taken names. It returns a null QString
    // once all hundred are taken, and names above 100 change nothing. Example: Point_1, 2, 3 and 5
    // taken gives Point_4.
    void uniqueName_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first gap") << words({"Point_1", "Point_2", "Point_3", "Point_5"}) << "Point_"
                                   << "Point_4";
        QTest::newRow("case matters") << words({"point_1"}) << "Point_" << "Point_1";
        QTest::newRow("other prefix") << words({"Point_1", "Device_1"}) << "Device_" << "Device_2";
        // upTo99 ends up as Point_1 to Point_99, and upTo100 adds Point_100.
        QStringList upTo99;
        QStringList upTo100;
        for (int n = 1; n <= 100; ++n) {
            if (n < 100)
                upTo99 << QStringLiteral("Point_%1").arg(n);
            upTo100 << QStringLiteral("Point_%1").arg(n);
        }
        QTest::newRow("last of the hundred") << upTo99 << "Point_" << "Point_100";
        QTest::newRow("all hundred taken") << upTo100 << "Point_" << QString();
        // Appending to upTo100 here changes the list in place, but row 206 has already streamed
        // its own copy, so that row still holds exactly a hundred names.
        QTest::newRow("101 does not count") << (upTo100 << QStringLiteral("Point_101")) << "Point_" << QString();
    }
    void uniqueName()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        const QString name = NodeChain::uniqueName(prefix, QSet<QString>(taken.begin(), taken.end()));
        QCOMPARE(name, expected);
        // QCOMPARE treats a null and an empty QString as equal, so nullness is compared on its own
        // to require a null result for a full range.
        QCOMPARE(name.isNull(), expected.isNull());
    }

    // Names are joined by backslashes and the root's name is left out, unless the node is the root
    // itself: "[R[A[B[D:gw]]]]" gives A\B\D for D.
    void path_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two objects deep") << "[R[A[B[D:gw]]]]" << "D" << "A\\B\\D";
        QTest::newRow("under the root") << "[R[A D:gw]]" << "D" << "D";
        QTest::newRow("the root") << "[R[A]]" << "R" << "R";
    }
    void path()
    {
        QFETCH(QString, tree);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        build(tree);
        QCOMPARE(nodePath(node(name)), expected);
    }

    // A node is never linked under itself or below itself, nor after itself, and a
    // node that hangs somewhere already is not linked a second time: each refusal
    // leaves the chain as it was. The object moved in the cycle cases is taken out
    // first, as a move does, and keeps its own subtree.
    void linkRefusesCycles_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("takenOut");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("after");
        // whole is the untouched fixture. withoutA is that fixture once A is unlinked, which is
        // what the cycle rows expect after their refusal.
        const QString whole = QStringLiteral("[R[A[B[C] D:gw] E]]");
        const QString withoutA = QStringLiteral("[R[E]]");
        // takenOut unlinks A first, so the refusal can only come from the cycle and not from A
        // already hanging somewhere.
        QTest::newRow("under itself") << "A" << true << "A" << "" << withoutA;
        QTest::newRow("under its own child") << "A" << true << "B" << "" << withoutA;
        QTest::newRow("two levels below itself") << "A" << true << "C" << "" << withoutA;
        // D still hangs under A, so linking it under E is refused.
        QTest::newRow("linked once more, elsewhere") << "D" << false << "E" << "" << whole;
        QTest::newRow("once more, after itself") << "D" << false << "A" << "D" << whole;
        QTest::newRow("a new node after itself") << "N" << false << "A" << "N" << whole;
        // D is a child of A, not of E, so it cannot serve as the previous sibling under E.
        QTest::newRow("after a child of another parent") << "N" << false << "E" << "D" << whole;
    }
    void linkRefusesCycles()
    {
        QFETCH(QString, node);
        QFETCH(bool, takenOut);
        QFETCH(QString, parent);
        QFETCH(QString, previous);
        QFETCH(QString, after);
        // Every row starts from the same fresh tree as whole.
        GatewayDesc *root = build(QStringLiteral("[R[A[B[C] D:gw] E]]"));
        auto *fresh = new GatewayDesc;
        fresh->name = QStringLiteral("N");
        m_nodes.append(fresh);
        // this-> is needed because the fetched QString named node hides the member function.
        GatewayDesc *linked = this->node(node);
        if (takenOut)
            NodeChain::unlink(linked);
        // An empty previous column stands for a null previous sibling.
        QVERIFY(!NodeChain::linkAfter(linked, this->node(parent), previous.isEmpty() ? nullptr : this->node(previous)));
        QCOMPARE(TreeText::chain(root), after);
        // The fresh node N stays unlinked in every row, including the rows where it is the node
        // offered.
        QVERIFY(!fresh->parent && !fresh->nextSibling);
        QCOMPARE(TreeText::chain(this->node(QStringLiteral("A"))), QStringLiteral("[A[B[C] D:gw]]"));
        // An unlinked A is a root of its own, so C's path leaves A out and reads B\C.
        QCOMPARE(nodePath(this->node(QStringLiteral("C"))), takenOut ? QStringLiteral("B\\C") : QStringLiteral("A\\B\\C"));
    }

    // Parents that run in a circle (a record mended by hand, a fault elsewhere):
    // the path and the walks up visit each node once and end.
    void walksUpEndOnACircle_data()
    {
        QTest::addColumn<QString>("circle"); // node names, each the parent of the one before; the last's parent is the first named twice
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("path");
        QTest::newRow("its own parent") << "A A" << 1 << "A";
        QTest::newRow("two parents of each other") << "A B A" << 2 << "B\\A";
        QTest::newRow("a circle above a plain chain") << "D C B A B" << 4 << "A\\B\\C\\D";
    }
    void walksUpEndOnACircle()
    {
        QFETCH(QString, circle);
        QFETCH(int, length);
        QFETCH(QString, path);
        QHash<QString, GatewayDesc *> byName;
        const QStringList names = circle.split(QLatin1Char(' '));
        // A repeated name is skipped, so its later mention in the loop at 305 points back to the
        // existing node and closes the circle.
        for (const QString &name : names) {
            if (byName.contains(name))
                continue;
            auto *n = new GatewayDesc;
            n->name = name;
            m_nodes.append(n);
            byName.insert(name, n);
        }
        // Each named node gets the next name's node as its parent. For "A A", A becomes its own
        // parent.
        for (int i = 0; i + 1 < names.size(); ++i)
            byName.value(names.at(i))->parent = byName.value(names.at(i + 1));
        GatewayDesc *start = byName.value(names.first());
        // Counts the distinct nodes met going up: for "D C B A B", the nodes are D, C, B and A, so
        // 4.
        QCOMPARE(upwardLength(start), length);
        // With no parentless node to leave out, the path names every node of the walk once,
        // topmost first.
        QCOMPARE(nodePath(start), path);
        QVERIFY(NodeChain::isWithin(start, byName.value(names.last())));
        QVERIFY(!NodeChain::isWithin(start, nullptr));
        // With no root to stop before, each node met on the way up gets exactly one mark.
        QCOMPARE(NodeChain::alarmUp(start).size(), length);
        // The first link can no longer be made to close a second circle.
        QVERIFY(!NodeChain::linkAfter(byName.value(names.last()), start, nullptr));
    }

    // A thousand levels, with and without a circle at the top: every name once.
    void deepChain()
    {
        // Node i gets node i-1 as parent, so node 0 is the root and the last node made, 999, is
        // the bottom.
        GatewayDesc *up = nullptr;
        for (int i = 0; i < 1000; ++i) {
            auto *n = new GatewayDesc;
            n->name = QString::number(i);
            n->parent = up;
            m_nodes.append(n);
            up = n;
        }
        GatewayDesc *bottom = up;
        const QString path = nodePath(bottom);
        QCOMPARE(upwardLength(bottom), 1000);
        // The path names 1 to 999, since root 0 is left out. That is 999 names and so 998
        // separators.
        QCOMPARE(path.count(QLatin1Char('\\')), 998); // the top one has no parent: a root
        m_nodes.first()->parent = m_nodes.at(500);       // the top now hangs below the middle
        // Going up from 999 now passes 500 down to 0 and then meets 500 again, so the walk still
        // stops after 1000 distinct nodes.
        QCOMPARE(upwardLength(bottom), 1000);
        // With no root any more, all 1000 names appear, so there are 999 separators.
        QCOMPARE(nodePath(bottom).count(QLatin1Char('\\')), 999);
        QCOMPARE(NodeChain::alarmUp(bottom).size(), 1000);
    }

    // The place of a new device, kept while a window asks the rest: removals move
    // it to its object's end, or mark it removed with the object's name.
    void placeFollowsRemovals_data()
    {
        // The node selected when the place is made. An empty name means nothing is selected, and
        // placeFor gets null.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("anchor"); // empty: none
        QTest::addColumn<QString>("removedName");
        const auto l = TreeText::words;
        QTest::newRow("an object, nothing removed") << "A" << l({}) << "A" << "";
        QTest::newRow("a device, nothing removed") << "D1" << l({}) << "D1" << "";
        // Removing nodes other than the followed device, here D2 and B, leaves the place on D1.
        QTest::newRow("a device, another one removed") << "D1" << l({"D2", "B"}) << "D1" << "";
        QTest::newRow("the device removed: the end of its object") << "D1" << l({"D1"}) << "A" << "";
        QTest::newRow("the object removed") << "A" << l({"A"}) << "" << "A";
        // Once D1 is gone the place falls back to A. Removing A then clears the anchor and records
        // A's name.
        QTest::newRow("the device's object removed with it") << "D1" << l({"D1", "A"}) << "" << "A";
        QTest::newRow("nothing selected") << "" << l({}) << "" << "";
    }
    void placeFollowsRemovals()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, removed);
        QFETCH(QString, anchor);
        QFETCH(QString, removedName);
        build(QStringLiteral("[R[A[B D1:gw D2:gw] C]]"));
        NodeChain::Place place = NodeChain::placeFor(selected.isEmpty() ? nullptr : node(selected));
        // Removals are reported to the place one at a time, in the listed order.
        for (const QString &name : removed)
            NodeChain::forgetInPlace(place, node(name));
        GatewayDesc *expected = anchor.isEmpty() ? nullptr : node(anchor);
        // The anchor is where a new device would go: the selected device, the selected object, or
        // null once the object is gone.
        QCOMPARE(NodeChain::placeAnchor(place), expected);
        QCOMPARE(place.objectRemoved, !removedName.isEmpty());
        QCOMPARE(place.removedName, removedName);
    }

    // A device the place follows that moved to another object: the end of the
    // place's own object, not the device's new one.
    void placeAfterAMovedDevice()
    {
        build(QStringLiteral("[R[A[D1:gw] C]]"));
        const NodeChain::Place place = NodeChain::placeFor(node(QStringLiteral("D1")));
        // The device is moved the way a move does it: first unlinked, then linked under C.
        // linkAfter returns true on success.
        NodeChain::unlink(node(QStringLiteral("D1")));
        QVERIFY(NodeChain::linkAfter(node(QStringLiteral("D1")), node(QStringLiteral("C")), nullptr));
        // The anchor is A, the object D1 was in when the place was made, not C where D1 now hangs.
        QCOMPARE(NodeChain::placeAnchor(place), node(QStringLiteral("A")));
    }

    void pathFollowsRename()
    {
        build(QStringLiteral("[R[A[B[D:gw]]]]"));
        node(QStringLiteral("B"))->name = QStringLiteral("B2");
        // The path shows the rename with no further call, so it is built from the current names.
        QCOMPARE(nodePath(node(QStringLiteral("D"))), QStringLiteral("A\\B2\\D"));
        // A stack node with no parent: like a root, its path is its own name.
        GatewayDesc loose;
        loose.name = QStringLiteral("Loose");
        QCOMPARE(nodePath(&loose), QStringLiteral("Loose"));
        // A null node gives an empty path.
        QCOMPARE(nodePath(nullptr), QString());
    }
};

// No QApplication is created, since these tests touch no widget.
QTEST_APPLESS_MAIN(TestNodeChain)
#include "tst_nodechain.moc"
