// The nodes the XEL-08 link adds are bounded by what the tree holds, not by what
// one run has added: the station starts on a stored tree of nodes known only by
// their link (an identity, no address), new identities call in over loopback TCP,
// and the station is started again on the same store. At the bound a new
// identity is refused and the live log says so once, naming it and its address;
// a node removed frees its place. A flood of new identities from many addresses
// past the bound adds no more than the bound and says it once.
#include <QDir>
#include <QTest>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "stationdatabase.h"
#include "stationtesthelpers.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "history/loglistmodel.h"
#include "store/storecontroller.h"
#include "tree/treecontroller.h"
#include "xel/xelform.h"
#include "xel/xellinkcontroller.h"
#include "xellinkpeer.h"

namespace {

constexpr qint64 kStoredBase = 0x0000500000000000ll;
constexpr quint64 kNewBase = 0x0000600000000000ull;

// The root, `count` XEL-08 nodes known only by their link (ids 1..count, named
// "L1".., identities kStoredBase + id), and two that the bound does not count:
// one with an address and an identity (communication off: nothing is sent to
// it), one with neither.
QList<NodeRow> linkTree(int count)
{
    QList<NodeRow> rows{rootObjectRow()};
    for (int id = 1; id <= count; ++id)
        rows.append({id, QStringLiteral("L%1").arg(id), GatewayDesc::Xel, {}, 0, {}, kStoredBase + id, true});
    rows.append({1000, QStringLiteral("Addressed"), GatewayDesc::Xel, QStringLiteral("127.0.0.1"), 0, {},
                 kStoredBase + 1000, false});
    rows.append({1001, QStringLiteral("Blank"), GatewayDesc::Xel, {}, 0, {}, 0, true});
    return rows;
}

QStringList refusedLines(const LogListModel &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.index(row).data(LogListModel::TextRole).toString();
        if (text.contains(QLatin1String("XEL-08 link: new device with identity")))
            lines << text;
    }
    return lines;
}

// XEL-08 rows of the store known only by their link.
int storedLinkNodes(const QString &path)
{
    const QStringList rows = storedRows(path, QStringLiteral("SELECT count(*) FROM initdata WHERE type = 2 AND "
                                                            "macID != 0 AND ifnull(ipaddr, '') = ''"));
    return rows.size() == 1 ? rows[0].toInt() : -1;
}

} // namespace

class TestXelLinkBound : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boundHoldsAcrossRestarts();
    void floodFromManyAddressesPastTheBound();

private:
    QString dbPath() const { return m_dir->filePath(QStringLiteral("database.db3")); }
    void start();
    void stop();
    // A controller calling in from `from`; the peer stays until the case ends.
    XelLinkPeer *call(quint64 identity, const QString &from);
    // Calls in and waits until the call is settled: a node holds the link, or
    // the station has closed it.
    bool callSettled(quint64 identity, const QString &from, bool *linked);
    GatewayDesc *nodeOf(quint64 identity) const;
    XelLinkController *link() const { return m_window->xelLinkController(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    MainWindow *m_window = nullptr;
    StationPorts m_ports;
    std::vector<std::unique_ptr<XelLinkPeer>> m_peers;
};

void TestXelLinkBound::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(enterStationDir(*m_dir, &m_oldCwd));
}

void TestXelLinkBound::cleanup()
{
    stop();
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

void TestXelLinkBound::start()
{
    m_ports = freeStationPorts();
    m_window = new MainWindow(nullptr, m_ports);
}

void TestXelLinkBound::stop()
{
    m_peers.clear();
    deleteStation(m_window);
    m_window = nullptr;
}

XelLinkPeer *TestXelLinkBound::call(quint64 identity, const QString &from)
{
    m_peers.push_back(std::make_unique<XelLinkPeer>(identity, QByteArray("New")));
    XelLinkPeer *p = m_peers.back().get();
    p->setStatus(XelLinkPeer::quietStatus());
    p->connectTo(m_ports.xelLink, QHostAddress(from));
    return p;
}

bool TestXelLinkBound::callSettled(quint64 identity, const QString &from, bool *linked)
{
    XelLinkPeer *p = call(identity, from);
    if (!p->waitConnected())
        return false;
    const auto holds = [this, identity, p] {
        GatewayDesc *node = nodeOf(identity);
        auto *form = node ? qobject_cast<XelForm *>(node->form) : nullptr;
        return form && form->tcpLink() && p->statusAnswers() >= 1;
    };
    const bool settled = runEventsUntil([&] { return holds() || (p->count("fe10") >= 1 && !p->isConnected()); },
                                        10000);
    *linked = holds();
    return settled;
}

GatewayDesc *TestXelLinkBound::nodeOf(quint64 identity) const
{
    for (GatewayDesc *d : std::as_const(m_window->nodeRegistry().nodes))
        if (d->type == GatewayDesc::Xel && quint64(d->macID) == identity)
            return d;
    return nullptr;
}

// 255 nodes known only by their link are stored: the link adds the 256th and
// refuses the 257th, saying so once however many new identities call. After a
// restart on the same store the bound is still reached; said once again, for the
// new run. A node removed frees its place for the next new identity, and the
// bound reached again is said again.
void TestXelLinkBound::boundHoldsAcrossRestarts()
{
    QString error;
    QVERIFY2(prepareStationDatabase(dbPath(), linkTree(255), {}, &error), qPrintable(error));
    bool linked = false;

    start();
    QCOMPARE(link()->nodeLimit(), 256);
    QCOMPARE(link()->linkNodeCount(), 255);
    QVERIFY(callSettled(kNewBase + 1, QStringLiteral("127.0.0.11"), &linked));
    QVERIFY(linked);
    QCOMPARE(link()->linkNodeCount(), 256);
    QVERIFY(refusedLines(m_window->storeController()->logModel()).isEmpty());

    const int nodes = int(m_window->nodeRegistry().nodes.size());
    QVERIFY(callSettled(kNewBase + 2, QStringLiteral("127.0.0.12"), &linked));
    QVERIFY(!linked);
    QVERIFY(callSettled(kNewBase + 3, QStringLiteral("127.0.0.13"), &linked));
    QVERIFY(!linked);
    QVERIFY(callSettled(kNewBase + 2, QStringLiteral("127.0.0.12"), &linked));
    QVERIFY(!linked);
    QCOMPARE(m_window->nodeRegistry().nodes.size(), nodes);
    QStringList lines = refusedLines(m_window->storeController()->logModel());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("identity %1 from 127.0.0.12:").arg(kNewBase + 2)), qPrintable(lines[0]));
    // A stored identity still takes its node at the bound.
    QVERIFY(callSettled(quint64(kStoredBase + 1), QStringLiteral("127.0.0.14"), &linked));
    QVERIFY(linked);
    QTRY_COMPARE_WITH_TIMEOUT(storedLinkNodes(dbPath()), 256, 10000);
    stop();

    // Started again on the same store: the 256 are there, the bound is reached.
    start();
    QCOMPARE(link()->linkNodeCount(), 256);
    QVERIFY(callSettled(kNewBase + 2, QStringLiteral("127.0.0.12"), &linked));
    QVERIFY(!linked);
    QVERIFY(callSettled(kNewBase + 3, QStringLiteral("127.0.0.13"), &linked));
    QVERIFY(!linked);
    lines = refusedLines(m_window->storeController()->logModel());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("identity %1 from 127.0.0.12:").arg(kNewBase + 2)), qPrintable(lines[0]));

    // The operator removes the node the link added in the first run.
    GatewayDesc *added = nodeOf(kNewBase + 1);
    QVERIFY(added);
    m_window->treeController()->setCurrentItem(added->treeItem);
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->removeDevice();
    QVERIFY(!nodeOf(kNewBase + 1));
    QCOMPARE(link()->linkNodeCount(), 255);
    QVERIFY(callSettled(kNewBase + 3, QStringLiteral("127.0.0.13"), &linked));
    QVERIFY(linked);
    QVERIFY(callSettled(kNewBase + 4, QStringLiteral("127.0.0.15"), &linked));
    QVERIFY(!linked);
    lines = refusedLines(m_window->storeController()->logModel());
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains(QStringLiteral("identity %1 from 127.0.0.15:").arg(kNewBase + 4)), qPrintable(lines[1]));
    QTRY_COMPARE_WITH_TIMEOUT(storedLinkNodes(dbPath()), 256, 10000);
}

// Forty new identities from eight addresses call at once, and call again a
// second after they are closed, with 250 nodes of the link stored: six become
// nodes, the others are closed at every call, and the live log says it once.
void TestXelLinkBound::floodFromManyAddressesPastTheBound()
{
    const QString tool = qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/tests/xel/xellinkload");
    if (!QFile::exists(tool))
        QSKIP("xellinkload is not built");
    QString error;
    QVERIFY2(prepareStationDatabase(dbPath(), linkTree(250), {}, &error), qPrintable(error));
    start();
    constexpr int kCount = 40;
    QProcess load;
    load.start(tool, {QStringLiteral("--port"), QString::number(m_ports.xelLink), QStringLiteral("--count"),
                      QString::number(kCount), QStringLiteral("--seconds"), QStringLiteral("3"),
                      QStringLiteral("--first-identity"), QString::number(kNewBase + 100), QStringLiteral("--sources"),
                      QStringLiteral("8"), QStringLiteral("--source-net"), QStringLiteral("127.0.3"),
                      QStringLiteral("--stagger"), QStringLiteral("0"), QStringLiteral("--redial"),
                      QStringLiteral("1"), QStringLiteral("--quiet")});
    QVERIFY(load.waitForStarted(5000));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(load.state() == QProcess::NotRunning, 60000);
    QCOMPARE(load.exitCode(), 0);
    const QJsonObject out = QJsonDocument::fromJson(load.readAllStandardOutput()).object();
    QCOMPARE(out.value(QStringLiteral("connected")).toInt(), kCount);
    QCOMPARE(link()->linkNodeCount(), 256);
    QTRY_COMPARE_WITH_TIMEOUT(storedLinkNodes(dbPath()), 256, 10000);
    const QStringList lines = refusedLines(m_window->storeController()->logModel());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QLatin1String(" from 127.0.3.")), qPrintable(lines[0]));
}

int main(int argc, char **argv)
{
    TestXelLinkBound test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_xellinkbound.moc"
