// XelLinkController without a main window: the link listens on a free port and
// XEL-08 peers call in over loopback TCP; what it asks of the window's other parts
// is recorded from its signals. A known identity takes its stored node, a new one
// becomes a node up to the bound on the nodes known only by their link, and the
// synchronisation dialogs come one at a time in the order the nodes asked.
#include <QHash>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "forms/settingdialog.h"
#include "snmp/snmpclient.h"
#include "store/eventlog.h"
#include "history/loglistmodel.h"
#include "xel/acceptconfig.h"
#include "xel/xelform.h"
#include "xel/xellink.h"
#include "xel/xellinkcontroller.h"
#include "xellinkpeer.h"

namespace {

constexpr quint64 kKnownId = 0x00000000A1B2ull;

// The nodes a case made, freed after the controller and the forms' deferred
// deletions. Each lies in the object "Station" below the root (neither listed):
// its path is "Station\<name>".
struct Nodes {
    NodeRegistry registry;
    std::vector<GatewayDesc *> owned;
    GatewayDesc root;
    GatewayDesc station;

    Nodes()
    {
        root.name = QStringLiteral("Objects");
        station.name = QStringLiteral("Station");
        station.parent = &root;
    }

    GatewayDesc *add(const QString &name, quint64 identity, bool withForm)
    {
        auto *node = new GatewayDesc;
        node->type = GatewayDesc::Xel;
        node->parent = &station;
        node->name = name;
        node->macID = qint64(identity);
        node->id = registry.takeId();
        node->xelDesc = new XelDesc;
        if (withForm)
            node->form = new XelForm(node);
        registry.nodes.append(node);
        owned.push_back(node);
        return node;
    }
    ~Nodes()
    {
        for (GatewayDesc *node : owned) {
            delete node->form;
            delete node->xelDesc;
            delete node;
        }
    }
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestXelLinkController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void callersTakeOrMakeNodes_data();
    void callersTakeOrMakeNodes();
    void mismatchesAskOneAtATime_data();
    void mismatchesAskOneAtATime();

private:
    SnmpClient m_snmp;
    std::unique_ptr<SettingDialog> m_settings;
    // The event log the link's general messages go to.
    QMap<int, QString> m_texts;
    QMap<int, int> m_levels;
    LogListModel m_log;
    EventLog m_eventLog{&m_log, nullptr, m_texts, m_levels};
};

void TestXelLinkController::initTestCase()
{
    m_settings = std::make_unique<SettingDialog>();
}

// Peers call in one after another, each with an identity of its own.
//   known     the registry holds a XEL-08 node for kKnownId, known only by its
//             link (with or without its form)
//   others    the registry holds two XEL-08 nodes that are not known by their
//             link alone: one with an address and an identity, one with neither
//   limit     the nodes known only by their link the registry may hold for a new
//             identity to become a node
//   callers   identities in the order they call
//   told      what the window's parts were told, in order ("listed": the node was
//             in the registry when it was stored)
//   linked    the callers whose connection stays open
//   refused   the new identity the live log names as refused (0: no message)
void TestXelLinkController::callersTakeOrMakeNodes_data()
{
    QTest::addColumn<int>("known"); // 0 none, 1 with form, 2 without form
    QTest::addColumn<bool>("others");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<quint64>>("callers");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QList<quint64>>("linked");
    QTest::addColumn<quint64>("refused");

    const QStringList made71{QStringLiteral("connect N71"), QStringLiteral("place N71"),
                             QStringLiteral("store N71 listed")};
    QTest::newRow("new identity below the bound becomes a node")
        << 0 << false << 256 << QList<quint64>{0x71} << made71 << QList<quint64>{0x71} << quint64(0);
    QTest::newRow("known identity takes its node, even at the bound")
        << 1 << false << 0 << QList<quint64>{kKnownId} << QStringList() << QList<quint64>{kKnownId} << quint64(0);
    QTest::newRow("known identity without a form is closed")
        << 2 << false << 256 << QList<quint64>{kKnownId} << QStringList() << QList<quint64>() << quint64(0);
    QTest::newRow("new identities at the bound are refused, noted once")
        << 0 << false << 0 << QList<quint64>{0x71, 0x72} << QStringList() << QList<quint64>() << quint64(0x71);
    QTest::newRow("the bound counts the link's nodes in the registry, stored before as well")
        << 1 << false << 2 << QList<quint64>{0x71, kKnownId, 0x72, 0x73} << made71 << QList<quint64>{0x71, kKnownId}
        << quint64(0x72);
    QTest::newRow("a stored node known only by its link takes a place")
        << 2 << false << 1 << QList<quint64>{0x71} << QStringList() << QList<quint64>() << quint64(0x71);
    QTest::newRow("nodes with an address or without an identity take no place")
        << 0 << true << 1 << QList<quint64>{0x71, 0x72} << made71 << QList<quint64>{0x71} << quint64(0x72);
}

void TestXelLinkController::callersTakeOrMakeNodes()
{
    QFETCH(int, known);
    QFETCH(bool, others);
    QFETCH(int, limit);
    QFETCH(QList<quint64>, callers);
    QFETCH(QStringList, told);
    QFETCH(QList<quint64>, linked);
    QFETCH(quint64, refused);

    Nodes nodes;
    GatewayDesc *root = nodes.add(QStringLiteral("Root"), 0, false);
    root->type = GatewayDesc::Object;
    GatewayDesc *stored = known ? nodes.add(QStringLiteral("Stored"), kKnownId, known == 1) : nullptr;
    if (others) {
        nodes.add(QStringLiteral("Addressed"), 0x99, false)->ipaddr = QHostAddress(QStringLiteral("192.0.2.9"));
        nodes.add(QStringLiteral("Blank"), 0, false);
    }
    auto *storedForm = stored ? qobject_cast<XelForm *>(stored->form) : nullptr;

    auto link = std::make_unique<XelLinkController>(nodes.registry, m_snmp, m_eventLog);
    link->setSettings(m_settings.get());
    link->setNodeLimit(limit);
    QStringList calls;
    QList<GatewayDesc *> made;
    m_log.slotClrHist();
    connect(link.get(), &XelLinkController::formJoined, this,
            [&](XelForm *form) { calls << QStringLiteral("connect ") + form->desc()->name; });
    connect(link.get(), &XelLinkController::nodeJoined, this, [&](GatewayDesc *node) {
        calls << QStringLiteral("place ") + node->name;
        made << node;
    });
    connect(link.get(), &XelLinkController::nodeListed, this, [&](GatewayDesc *node) {
        calls << QStringLiteral("store ") + node->name
                + (nodes.registry.nodes.contains(node) ? QStringLiteral(" listed") : QString());
    });
    QVERIFY(link->listen(0));
    const quint16 port = link->tcpServer().serverPort();

    std::vector<std::unique_ptr<XelLinkPeer>> peers;
    for (quint64 identity : callers) {
        peers.push_back(std::make_unique<XelLinkPeer>(identity, QByteArray("N") + QByteArray::number(identity, 16)));
        XelLinkPeer *peer = peers.back().get();
        peer->setStatus(XelLinkPeer::quietStatus());
        peer->connectTo(port);
        QVERIFY(peer->waitConnected());
        // Each call settles before the next: its connection ends, its node is
        // placed or the stored node takes its link.
        QTRY_VERIFY_WITH_TIMEOUT(!peer->isConnected()
                                     || std::any_of(made.cbegin(), made.cend(),
                                                    [identity](GatewayDesc *d) { return quint64(d->macID) == identity; })
                                     || (identity == kKnownId && storedForm && storedForm->tcpLink()),
                                 5000);
    }
    // Refused stand-ins go once control is back in the event loop.
    flushDeletes();

    QCOMPARE(calls, told);
    QStringList generalMessages;
    for (int row = 0; row < m_log.rowCount(); ++row)
        generalMessages << m_log.index(row).data(LogListModel::TextRole).toString();
    QList<quint64> open;
    for (std::size_t i = 0; i < peers.size(); ++i)
        if (peers[i]->isConnected())
            open << callers.at(int(i));
    QCOMPARE(open, linked);
    QCOMPARE(generalMessages.size(), refused ? 1 : 0);
    if (refused) {
        const QString line = generalMessages.constFirst();
        QVERIFY2(line.startsWith(QStringLiteral("XEL-08 link: new device with identity %1 from 127.0.0.1:").arg(refused))
                     && line.contains(QStringLiteral(" refused: %1 devices added by the link are stored").arg(limit)),
                 qPrintable(line));
    }
    QCOMPARE(link->linkNodeCount(), (known ? 1 : 0) + int(made.size()));
    // A new node is listed with the identity and name its device told, in a form
    // of its own that keeps the link; a known one keeps its node and name.
    for (GatewayDesc *node : std::as_const(made)) {
        QVERIFY(nodes.registry.nodes.contains(node));
        auto *form = qobject_cast<XelForm *>(node->form);
        QVERIFY(form && form->tcpLink());
        nodes.owned.push_back(node);
    }
    QCOMPARE(nodes.registry.nodes.size(), qsizetype(1 + (stored ? 1 : 0) + (others ? 2 : 0) + made.size()));
    if (stored)
        QCOMPARE(stored->name, QStringLiteral("Stored"));
    if (storedForm)
        QCOMPARE(bool(storedForm->tcpLink()), linked.contains(kKnownId));

    peers.clear();
    link.reset();
    flushDeletes();
}

// Operations on the controller, in order:
//   mX  node X reports a mismatch       c   the dialog on screen is answered
//   fX  node X is about to be removed   gX  node X loses its form
void TestXelLinkController::mismatchesAskOneAtATime_data()
{
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("shown"); // the node whose dialog is on screen
    QTest::addColumn<QString>("waiting");

    QTest::newRow("one dialog, the others wait once each") << "mA mB mA mC mB" << "A" << "B C";
    QTest::newRow("an answer opens the next") << "mA mB mC c" << "B" << "C";
    QTest::newRow("the last answer leaves none") << "mA mB c c" << "" << "";
    QTest::newRow("a removed waiting node is not asked") << "mA mB mC fB c" << "C" << "";
    QTest::newRow("a removed node takes its dialog, the next opens") << "mA mB mC fA" << "B" << "C";
    QTest::newRow("a node without its form is passed over") << "mA mB mC gB c" << "C" << "";
    QTest::newRow("a node without its form is never shown") << "gA mA mB" << "B" << "";
}

void TestXelLinkController::mismatchesAskOneAtATime()
{
    QFETCH(QString, ops);
    QFETCH(QString, shown);
    QFETCH(QString, waiting);

    Nodes nodes;
    QHash<QString, GatewayDesc *> byName;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        byName.insert(name, nodes.add(name, 0x10 + name.at(0).unicode(), true));

    auto link = std::make_unique<XelLinkController>(nodes.registry, m_snmp, m_eventLog);
    link->setSettings(m_settings.get());

    for (const QString &op : ops.split(QLatin1Char(' '))) {
        GatewayDesc *node = op.size() > 1 ? byName.value(op.mid(1)) : nullptr;
        switch (op.at(0).toLatin1()) {
        case 'm':
            link->sltDNMatchXEL(node);
            break;
        case 'c':
            QVERIFY(link->acceptConfigDialog());
            link->acceptConfigDialog()->reject();
            break;
        case 'f':
            link->forgetNode(node);
            break;
        case 'g':
            delete node->form;
            node->form = nullptr;
            break;
        }
        flushDeletes();
    }

    AcceptConfig *dialog = link->acceptConfigDialog();
    QCOMPARE(dialog ? dialog->node()->name : QString(), shown);
    if (dialog) {
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->xelForm()->windowTitle(), QStringLiteral("Station\\") + shown);
    }
    QStringList queue;
    for (GatewayDesc *node : std::as_const(link->acceptConfigQueue()))
        queue << node->name;
    QCOMPARE(queue.join(QLatin1Char(' ')), waiting);

    link.reset();
    flushDeletes();
}

QTEST_MAIN(TestXelLinkController)
#include "tst_xellinkcontroller.moc"
