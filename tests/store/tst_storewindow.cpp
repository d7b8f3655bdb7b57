// The main window's store operations on a real file in a temporary working
// directory: the start-up load, the node and XEL-08 rows and the history list.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QTest>
#include <QTime>

#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidgetItem>

#include "app/mainwindow.h"
#include "forms/settingdialog.h"
#include "peerprocess.h"
#include "snmp/basedevice.h"
#include "stationdatabase.h"
#include "core/eventtable.h"
#include "store/eventstore.h"
#include "store/storerows.h"
#include "storetestutil.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "tree/mtreewidget.h"
#include "xel/xelform.h"

// Tests the main window against a real SQLite file that lives in a fresh temporary working
// directory for each test. A test either writes the file first with prepareStationDatabase and
// then builds the window, which loads it, or lets a new window create the file itself. Operations
// then go through the store controller's writer, and the checks read the file back with
// sqliteShell, mostly after stopDatabaseWriter. Every window is held in a Window pointer, whose
// deleter ends the forms of the registry's nodes before the window itself goes.
class TestStoreWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test: turns on the test mode of QStandardPaths, makes a new temporary
    // directory and makes it the working directory, so that each test starts without a database
    // file.
    void init();
    // Runs after each test: the old working directory is restored before the temporary one is
    // deleted, so the process is not left inside a removed directory.
    void cleanup();
    void newFileGetsTheRoot();
    void loadsTheStoredTree();
    void loadKeepsObjectsBeforeDevices();
    void xelRowWrittenAndReadBackGivesTheSameChecksum();
    void historyLinesFollowTheTextRules();
    // Qt Test calls this first and runs the test of the same name once per row added here.
    void storedAddressThatCannotBeReadCountsLost_data();
    void storedAddressThatCannotBeReadCountsLost();
    void removingANodeTakesItsRows();
    void backupKeepsThePreviousCopyWhenTheNewOneFails_data();
    void backupKeepsThePreviousCopyWhenTheNewOneFails();
    void describedCopyGoesToEveryFolder();

private:
    // The station leaves device forms to the end of the process; a test ends them
    // with its window, before the SNMP client they send through goes (a form's
    // queued type query would otherwise go out through a freed client later).
    struct WindowDeleter
    {
        // Deletes each registry node's form and sets its pointer to null before deleting the
        // window, so the window's own teardown never meets a form that is already gone.
        void operator()(MainWindow *w) const
        {
            // std::as_const keeps the range loop from detaching the registry's implicitly shared
            // list.
            for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes)) {
                if (node->form) {
                    node->form->cancelRequest();
                    delete node->form;
                    node->form = nullptr;
                }
            }
            delete w;
        }
    };
    using Window = std::unique_ptr<MainWindow, WindowDeleter>;
    Window makeWindow();
    // The database path in the temporary directory; the tests expect the window to open this same
    // file, since init made that directory the working one.
    QString file() const { return m_dir->filePath(QStringLiteral("database.db3")); }

    // Replaced in each init, which also removes the previous test's directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Working directory from before init, put back by cleanup.
    QString m_oldDir;
};

void TestStoreWindow::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    m_oldDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void TestStoreWindow::cleanup()
{
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

// Each window gets new ports from PeerProcess for its SNMP request, trap and agent sockets and its
// XEL link, and has no parent widget, so the Window deleter alone ends it.
TestStoreWindow::Window TestStoreWindow::makeWindow()
{
    StationPorts ports;
    ports.snmpRequest = PeerProcess::freeUdpPort();
    ports.snmpTrap = PeerProcess::freeUdpPort();
    ports.snmpAgent = PeerProcess::freeUdpPort();
    ports.xelLink = PeerProcess::freeTcpPort();
    return Window(new MainWindow(nullptr, ports));
}

// A set of xeldata column values: text with an apostrophe, Cyrillic letters and a literal %1,
// whole numbers and a double. loadsTheStoredTree stores it, reads it back and also hashes it to
// get the checksum it expects.
static XelRow sampleRow()
{
    XelRow row;
    row.set(QStringLiteral("stubName1"), QString::fromUtf8("Двері 'Б'"));
    row.set(QStringLiteral("stubName2"), QStringLiteral("Loop %1"));
    row.set(QStringLiteral("stubSO2"), 1);
    row.set(QStringLiteral("ac220bName"), QStringLiteral("Mains B"));
    row.set(QStringLiteral("voltHighVal"), 12.5);
    row.set(QStringLiteral("snmp_traps1"), QStringLiteral("192.168.1.10"));
    row.set(QStringLiteral("smtpPort"), 465);
    row.set(QStringLiteral("enbl_protect_st3"), 1);
    // With tKdtNumber at 2, loadsTheStoredTree expects only the first two of its three stored
    // probes on the form.
    row.set(QStringLiteral("kdt"), 1);
    row.set(QStringLiteral("tKdtNumber"), 2);
    return row;
}

// With no file in the directory, the window creates one holding only the root node, id 0 named
// Objects, and the next id to hand out is 1.
void TestStoreWindow::newFileGetsTheRoot()
{
    {
        auto w = makeWindow();
        QCOMPARE(w->nodeRegistry().nodes.size(), 1);
        QCOMPARE(w->nodeRegistry().nodes.first()->name, QStringLiteral("Objects"));
        QCOMPARE(w->nodeRegistry().nextId, 1);
        QVERIFY(w->treeController()->rootItem());
        QCOMPARE(w->treeController()->rootItem()->text(0), QStringLiteral("Objects"));
        QVERIFY(w->treeController()->rootItem()->font(0).bold());
        QCOMPARE(w->treeController()->rootItem()->flags(), Qt::ItemFlags(0x2d));
        // The window goes at the end of the block, so the file is read only after the writer has
        // stopped and the window is gone.
        w->storeController()->stopDatabaseWriter();
    }
    // The root row is stored with id 0 and parent 0.
    QCOMPARE(sqliteShell(file(), QStringLiteral("SELECT id, name, parent FROM initdata;")), QStringLiteral("0|Objects|0"));
    // The new file may be read and written by its owner only.
    QCOMPARE(unixMode(file()), 0600);
}

// The rows cover a child stored before its parent (9 under 20), a root with a Cyrillic name, an
// XEL device with a MAC, an orphan whose parent 99 doesn't exist, a cycle (40 and 41 each naming
// the other as parent), an unknown kind 5 and a child below it.
void TestStoreWindow::loadsTheStoredTree()
{
    {
        // A child read before its parent, an orphan, a cycle, an unknown kind with a child.
        const QList<NodeRow> rows{{9, QStringLiteral("Gate %1"), 1, QStringLiteral("10.0.0.9"), 20, {}, 0, false},
                                  {0, QString::fromUtf8("Станція"), 0, {}, 0, {}, 0, true},
                                  {20, QStringLiteral("O'Site"), 0, {}, 0, {}, 0, true},
                                  {12, QStringLiteral("Xel"), 2, QString(), 0, {}, 0x0a0b0c0d0e0fLL, true},
                                  {30, QStringLiteral("orphan"), 1, {}, 99, {}, 0, true},
                                  {40, QStringLiteral("c1"), 0, {}, 41, {}, 0, true},
                                  {41, QStringLiteral("c2"), 0, {}, 40, {}, 0, true},
                                  {50, QStringLiteral("odd"), 5, {}, 0, {}, 0, true},
                                  {57, QStringLiteral("below odd"), 1, {}, 50, {}, 0, true}};
        // Three probes are stored for device 12, but the row's tKdtNumber is 2, so the third,
        // "beyond the count", must not reach the form or the checksum.
        const QList<SqlStatement> xel{StoreRows::insertXel(12, sampleRow()),
                                      StoreRows::insertProbe(12, ProbeRow{QStringLiteral("KDT_1"), -10, 40}),
                                      StoreRows::insertProbe(12, ProbeRow{QStringLiteral("KDT_2"), 0, 30}),
                                      StoreRows::insertProbe(12, ProbeRow{QStringLiteral("beyond the count"), 0, 30})};
        QString error;
        QVERIFY2(prepareStationDatabase(file(), rows, xel, &error), qPrintable(error));
    }
    auto w = makeWindow();
    QStringList placed;
    for (const GatewayDesc *n : w->nodeRegistry().nodes)
        placed << QString::number(n->id);
    // Only 0, 12, 20 and 9 are placed; the orphan, the cycle, the unknown kind and its child are
    // left out. In the list each node comes after its parent, although row 9 was stored before row
    // 20.
    QCOMPARE(placed, (QStringList{QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("20"), QStringLiteral("9")}));
    // The highest id among the rows is 57, on the unplaced row below odd, so nextId is 57 + 1 = 58
    // and that id is never handed out again.
    QCOMPARE(w->nodeRegistry().nextId, 58); // above every row read, placed or not
    QCOMPARE(w->treeController()->rootItem()->text(0), QString::fromUtf8("Станція"));
    GatewayDesc *gate = w->nodeRegistry().findById(9);
    QVERIFY(gate && gate->treeItem);
    QCOMPARE(gate->name, QStringLiteral("Gate %1"));
    // The link to its parent is made by id, even though the parent's row comes later in the stored
    // order.
    QCOMPARE(gate->parent, w->nodeRegistry().findById(20));
    QCOMPARE(gate->stopComm, false);
    QCOMPARE(gate->ipaddr.toString(), QStringLiteral("10.0.0.9"));

    GatewayDesc *xel = w->nodeRegistry().findById(12);
    QVERIFY(xel && xel->xelDesc);
    QCOMPARE(xel->macID, 0x0a0b0c0d0e0fLL);
    QCOMPARE(xel->xelDesc->stubName1, QString::fromUtf8("Двері 'Б'"));
    QCOMPARE(xel->xelDesc->ac220bName, QStringLiteral("Mains B"));
    QCOMPARE(xel->xelDesc->smtpPort, quint16(465));
    QCOMPARE(xel->xelDesc->snmp_traps1, QStringLiteral("192.168.1.10"));
    QVERIFY(xel->xelDesc->enbl_protect_st3);
    QCOMPARE(xel->xelDesc->bypassMask, quint8(0x04));
    auto *form = qobject_cast<XelForm *>(xel->form);
    QVERIFY(form);
    QVERIFY(form->kdtPresent());
    QCOMPARE(form->ctsSensors().size(), 2);
    QCOMPARE(form->ctsSensors().at(1)->name, QStringLiteral("KDT_2"));
    QCOMPARE(form->ctsSensors().at(0)->lowThreshold, -10);
    // The expected checksum is computed apart from the window, from the node name and sampleRow
    // plus only the two probes kept, so a third probe in the hash would make the comparison fail.
    const quint32 expected = ConfigHash::withProbes(ConfigHash::ofRow(QStringLiteral("Xel"), sampleRow()),
                                                    {{QStringLiteral("KDT_1"), -10, 40}, {QStringLiteral("KDT_2"), 0, 30}});
    QCOMPARE(xel->xelDesc->configHash, expected);
    w->storeController()->stopDatabaseWriter();
}

// Below one object the loaded tree lists its objects first, then its devices in
// the order they were stored, in the tree view and in the node chain alike.
void TestStoreWindow::loadKeepsObjectsBeforeDevices()
{
    {
        // Under the root, devices d5, d6 and d8 and objects o7 and o9 are mixed in id order; under
        // o9 the device d10 comes before the object o11.
        const QList<NodeRow> rows{rootObjectRow(),
                                  {5, QStringLiteral("d5"), 1, QStringLiteral("127.0.0.5"), 0, {}, 0, true},
                                  {6, QStringLiteral("d6"), 3, QStringLiteral("127.0.0.6"), 0, {}, 0, true},
                                  {7, QStringLiteral("o7"), 0, {}, 0, {}, 0, true},
                                  {8, QStringLiteral("d8"), 1, QStringLiteral("127.0.0.8"), 0, {}, 0, true},
                                  {9, QStringLiteral("o9"), 0, {}, 0, {}, 0, true},
                                  {10, QStringLiteral("d10"), 1, QStringLiteral("127.0.0.10"), 9, {}, 0, true},
                                  {11, QStringLiteral("o11"), 0, {}, 9, {}, 0, true},
                                  {12, QStringLiteral("d12"), 1, QStringLiteral("127.0.0.12"), 9, {}, 0, true}};
        QString error;
        QVERIFY2(prepareStationDatabase(file(), rows, {}, &error), qPrintable(error));
    }
    auto w = makeWindow();
    // Reads the names of the tree widget's children in display order.
    const auto itemNames = [](QTreeWidgetItem *item) {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    };
    // Walks the node chain through firstChild and nextSibling, which is kept apart from the tree
    // widget; both orders have to agree.
    const auto chainNames = [](const GatewayDesc *node) {
        QStringList names;
        for (const GatewayDesc *c = node->firstChild; c; c = c->nextSibling)
            names << c->name;
        return names;
    };
    // Objects o7 and o9 move ahead of the devices, and the devices d5, d6 and d8 keep their stored
    // order; likewise o11 goes before d10 and d12 below o9.
    const QStringList top = {QStringLiteral("o7"), QStringLiteral("o9"), QStringLiteral("d5"), QStringLiteral("d6"),
                             QStringLiteral("d8")};
    QCOMPARE(itemNames(w->treeController()->rootItem()), top);
    QCOMPARE(chainNames(w->nodeRegistry().findById(0)), top);
    const QStringList inner = {QStringLiteral("o11"), QStringLiteral("d10"), QStringLiteral("d12")};
    QCOMPARE(itemNames(w->nodeRegistry().findById(9)->treeItem), inner);
    QCOMPARE(chainNames(w->nodeRegistry().findById(9)), inner);
    w->storeController()->stopDatabaseWriter();
}

// A node built in code is written with insertGatewayInDatabase, which sets a non-zero checksum; a
// second node read from the same id with readXELDatabase must get the same checksum and field
// values back.
void TestStoreWindow::xelRowWrittenAndReadBackGivesTheSameChecksum()
{
    auto w = makeWindow();
    auto *node = new GatewayDesc;
    node->name = QStringLiteral("New 'X' %2");
    node->type = GatewayDesc::Xel;
    // takeId gives an id that the root does not use.
    node->id = w->nodeRegistry().takeId();
    node->parent = w->nodeRegistry().nodes.first();
    node->xelDesc = new XelDesc;
    node->xelDesc->stubName4 = QStringLiteral("fourth");
    node->xelDesc->smtpPass = QStringLiteral("pa'ss");
    node->xelDesc->flUseSNMP = true;
    node->xelDesc->telNumSMS1 = QByteArrayLiteral("+380001112233");
    node->xelDesc->nrBaud = 7;
    w->deviceForms()->createXelForm(node);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    // One probe on a present probe table, so the insert writes probe data together with the
    // xeldata row.
    form->ctsTable().setPresent(true);
    form->ctsTable().setProbes(1, {CtsSensor{QStringLiteral("KDT_1"), 0, -15, 55, 0, false}});
    w->storeController()->insertGatewayInDatabase(node);
    const quint32 written = node->xelDesc->configHash;
    QVERIFY(written != 0);

    // A second node read from the stored row comes out with the writer's checksum.
    auto *copy = new GatewayDesc;
    copy->name = node->name;
    copy->type = GatewayDesc::Xel;
    copy->id = node->id;
    copy->xelDesc = new XelDesc;
    // The copy gets its own form before the read, just as the original had one before the insert.
    w->deviceForms()->createXelForm(copy);
    w->storeController()->readXELDatabase(copy, uint(node->id));
    QCOMPARE(copy->xelDesc->configHash, written);
    QCOMPARE(copy->xelDesc->stubName4, QStringLiteral("fourth"));
    QCOMPARE(copy->xelDesc->smtpPass, QStringLiteral("pa'ss"));
    QCOMPARE(copy->xelDesc->telNumSMS1, QByteArrayLiteral("+380001112233"));
    QCOMPARE(copy->xelDesc->nrBaud, quint8(7));

    // An update without probes leaves kdt and tKdtNumber at 0.
    form->ctsTable().setPresent(false);
    node->name = QStringLiteral("Renamed");
    // The rename writes the row again from the node and its form, now with no probe table present.
    w->storeController()->updateDatabaseRename(node);
    w->storeController()->stopDatabaseWriter();
    QCOMPARE(sqliteShell(file(), QStringLiteral("SELECT name FROM initdata WHERE id = %1;").arg(node->id)),
             QStringLiteral("Renamed"));
    QCOMPARE(sqliteShell(file(), QStringLiteral("SELECT kdt, tKdtNumber, flUseSNMP FROM xeldata WHERE id = %1;").arg(node->id)),
             QStringLiteral("0|0|0")); // the update takes the SNMP flag from the form's check box
    // The copy is owned by no one else, so the test frees its form, its XelDesc and then the node.
    delete copy->form;
    delete copy->xelDesc;
    delete copy;
}

// Each row gives the stored address text and the address expected on the node, where an empty one
// means the text could not be read. Only the plain dotted quad is accepted; an octet above 255, a
// host name, the two-part shorthand and trailing characters are all refused.
void TestStoreWindow::storedAddressThatCannotBeReadCountsLost_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("address");
    QTest::newRow("dotted quad") << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("octet out of range") << "999.1.1.1" << "";
    QTest::newRow("not an address") << "gate-one" << "";
    QTest::newRow("shorthand") << "10.1" << "";
    QTest::newRow("trailing text") << "10.0.0.1x" << "";
}

// A device whose stored address cannot be read is a device without an address:
// it cannot be polled, so it counts as lost (with a warning) instead of staying
// green for good.
void TestStoreWindow::storedAddressThatCannotBeReadCountsLost()
{
    // The same text is stored for a gateway, id 5 kind 1, and a second device, id 6 kind 3.
    QFETCH(QString, stored);
    QFETCH(QString, address);
    {
        // Communication off, so that nothing is sent to a readable address.
        const QList<NodeRow> rows{rootObjectRow(), {5, QStringLiteral("gw"), 1, stored, 0, {}, 0, false},
                                  {6, QStringLiteral("sfp"), 3, stored, 0, {}, 0, false}};
        QString error;
        QVERIFY2(prepareStationDatabase(file(), rows, {}, &error), qPrintable(error));
    }
    // One warning is expected per device, two in all, matched by the words "cannot be read"; Qt
    // Test fails the test if an expected warning never comes.
    if (address.isEmpty()) {
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
    }
    auto w = makeWindow();
    for (int id : {5, 6}) {
        GatewayDesc *node = w->nodeRegistry().findById(id);
        QVERIFY(node && node->form);
        // A null address counts as the empty string, so a refused text compares equal to "".
        QCOMPARE(node->ipaddr.isNull() ? QString() : node->ipaddr.toString(), address);
        QCOMPARE(node->form->isConnectionLost(), address.isEmpty());
        QCOMPARE(node->form->deviceLost(), address.isEmpty()); // what the watchdog counts
        // A lost device carries exactly one alarm; a device with a readable address carries none.
        QCOMPARE(node->alarmCount, address.isEmpty() ? 1 : 0);
    }
    w->storeController()->stopDatabaseWriter();
}

// One event reads the same in the live log, in the history list and in the
// exported file: the three take their text from one place.
void TestStoreWindow::historyLinesFollowTheTextRules()
{
    // An XEL node with id 3 is built by hand with one named loop, a 220 V input name holding a
    // literal %1, and one probe named Hall. It is appended to the registry, so the Window deleter
    // also ends its form.
    auto w = makeWindow();
    auto *node = new GatewayDesc;
    node->name = QStringLiteral("Xel");
    node->type = GatewayDesc::Xel;
    node->id = 3;
    node->parent = w->nodeRegistry().nodes.first();
    node->xelDesc = new XelDesc;
    node->xelDesc->stubName2 = QStringLiteral("Back door");
    node->xelDesc->ac220bName = QStringLiteral("Mains %1"); // input 1 has no name yet
    w->deviceForms()->createXelForm(node);
    qobject_cast<XelForm *>(node->form)->ctsTable().setProbes(1, {CtsSensor{QStringLiteral("Hall"), 0, -15, 55, 0, false}});
    w->nodeRegistry().nodes.append(node);

    // Each entry gives an event code, its channel, the text every view must show, and the level to
    // expect.
    struct E { int code; int channel; const char *text; int level; };
    using namespace EventCode;
    // Channels count loops and inputs from 0 while the texts count from 1: LoopBypassOn on channel
    // 1 reads as Loop 2 and uses stubName2. An unnamed loop or input gets a generic name, the %1
    // in a name is shown as it is, and a code or channel with no text still gives a row with empty
    // text.
    const E events[] = {
        {LoopBypassOn, 1, " - Loop 2 (Back door) bypass mode enabled", 1},
        {LoopBypassOff, 7, "", 1}, // no such loop
        {LoopState + 2, 5, "", 0}, // no such loop
        {LoopState, 1, " - Loop 2 (Back door) is in an inactive state", 2},
        {LoopState + 2, 0, " - Loop 1 (Loop #1) is went into alarm state", 0}, // no name
        {LoopTrap + 2, 3, " - Trap: Change of loop condition #4: Alarm", 1},
        {Input220State, 0, " - Voltage present 220 V input #1 (Input 220V #1) - Norm state", 2}, // no name
        {Input220State + 1, 1, " - Voltage present 220 V input #2 (Mains %1) - Alarm state", 0},
        {Input220State + 2, 2, "", 2}, // no such input
        {Input220Trap + 2, 1, " - Trap: Changing the status of the sensor 220V input #2: Off", 1},
        {CtsInactive, 0, " - CTS #1(Hall) inactive ", 1},
        {CtsAlarm, 3, " - CTS #3(delete) the temperature went beyond", 0}, // probe deleted since
        {CtsThresholdTrap, 0, " - Trap: CTS #1(Hall) crossing the temperature threshold", 1},
        {E1PortFailed, 2, " - E1 Port 2 failed", 0},
        {ConnectionLost, EventTable::NoChannel, " - Connection to device lost", 0},
        {E1PortFailed, EventTable::NoChannel, " - E1 Port %1 failed", 0},
        {ColdStart, EventTable::NoChannel, " - Trap: coldStart ", 1}, {Count, 1, "", 0}, // outside the table
    };
    const int liveBefore = w->storeController()->logModel().rowCount();
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 0));
    // Each event is set as the form's current event, all at one fixed time, and handed to the
    // window as an XEL event.
    for (const E &e : events) {
        node->form->currentEvent().time = when;
        node->form->currentEvent().code = e.code;
        node->form->currentEvent().channel = e.channel;
        w->xelEvent(node);
    }
    w->alarmCentre()->closeEventPass(); // the turn's events go on together
    // A row for node 77, which is not in the registry, goes straight onto the writer queue; the
    // history must list exactly one row per event above, so this row is not among them.
    w->storeController()->database().queue().put(
        eventInsertStatement(77, QStringLiteral("2024-03-05T10:00:00"), EventCode::ConnectionLost,
            EventTable::NoChannel)); // no such node
    w->histRequest(HistoryQuery::build(QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                       QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), 1, {}, 3, false));
    const int count = int(std::size(events));
    // The live log grows by one row per event, including those with empty text.
    QCOMPARE(w->storeController()->logModel().rowCount(), liveBefore + count);
    QCOMPARE(w->storeController()->historyModel().rowCount(), count);

    const QString exported = m_dir->filePath(QStringLiteral("History.txt"));
    QVERIFY(w->exportHistory(exported));
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splitting on newlines gives one more piece than there are events; the first count pieces are
    // the event lines in order.
    QCOMPARE(lines.size(), count + 1);

    for (int i = 0; i < count; ++i) {
        const QString expected = QString::fromUtf8(events[i].text);
        const QModelIndex live = w->storeController()->logModel().index(liveBefore + i);
        const QModelIndex history = w->storeController()->historyModel().index(i);
        QCOMPARE(live.data(LogListModel::TextRole).toString(), expected);
        QCOMPARE(history.data(LogListModel::TextRole).toString(), expected);
        QCOMPARE(history.data(LogListModel::LevelRole).toInt(), events[i].level);
        QCOMPARE(live.data(LogListModel::LevelRole).toInt(), events[i].level);
        // History times come as <dd.MM.yyyy hh:mm:ss> followed by a space.
        QCOMPARE(history.data(LogListModel::TimeRole).toString(), QStringLiteral("<05.03.2024 10:00:00> "));
        QCOMPARE(history.data(LogListModel::SourceRole).toString(), w->treeController()->devicePath(node));
        // An exported line is the time, a tab, the device path, a tab, and then the same text
        // shown in the live log.
        QCOMPARE(lines.at(i), QStringLiteral("<05.03.2024 10:00:00> \t") + w->treeController()->devicePath(node) + QLatin1Char('\t')
                                  + expected);
    }
    // The file is queried below only after the writer stops. Keeping the loop rows with channel <=
    // 3 leaves out the loop 5 row and gives 0, 3 and 1, the channels the events carried; for the
    // inputs channel <= 1 leaves out the channel 2 row and gives 0, 1 and 1.
    w->storeController()->stopDatabaseWriter();
    // The rows keep the loop's index as its channel, as files written before
    // hold it: only the text numbers the loops from 1.
    QCOMPARE(sqliteShell(m_dir->filePath(QStringLiteral("database.db3")),
                         QStringLiteral("SELECT group_concat(channel) FROM (SELECT channel FROM logdata "
                                                "WHERE id = 3 AND type IN (%1, %2, %3) AND channel <= 3 ORDER BY type);")
                                     .arg(LoopState + 2)
                                     .arg(LoopTrap + 2)
                                     .arg(LoopBypassOn)),
             QStringLiteral("0,3,1"));
    // So do an input's rows: its index, 0 or 1.
    QCOMPARE(sqliteShell(m_dir->filePath(QStringLiteral("database.db3")),
                         QStringLiteral("SELECT group_concat(channel) FROM (SELECT channel FROM logdata "
                                        "WHERE id = 3 AND type IN (%1, %2, %3) AND channel <= 1 ORDER BY type);")
                             .arg(Input220State)
                             .arg(Input220State + 1)
                             .arg(Input220Trap + 2)),
             QStringLiteral("0,1,1"));
}

// A gateway held on the stack is inserted with id 4, and then one event for it and one for the
// root, id 0, are queued. After the removal, the gateway's initdata row and its event are gone,
// and only the root's event is left.
void TestStoreWindow::removingANodeTakesItsRows()
{
    auto w = makeWindow();
    GatewayDesc gw;
    gw.name = QStringLiteral("gw");
    gw.type = GatewayDesc::Gateway;
    gw.id = 4;
    w->storeController()->insertGatewayInDatabase(&gw);
    w->storeController()->database().queue().put(eventInsertStatement(
        4, QStringLiteral("2024-03-05T10:00:00"), EventCode::ConnectionLost, EventTable::NoChannel));
    w->storeController()->database().queue().put(eventInsertStatement(
        0, QStringLiteral("2024-03-05T10:00:00"), EventCode::ConnectionLost, EventTable::NoChannel));
    // Queued after the two event inserts, so the removal also sees the row for id 4 that was
    // written just before it.
    w->storeController()->removeGatewayInDatabase(&gw);
    w->storeController()->stopDatabaseWriter();
    QCOMPARE(sqliteShell(file(), QStringLiteral("SELECT count(*) FROM initdata WHERE id = 4;")), QStringLiteral("0"));
    QCOMPARE(sqliteShell(file(), QStringLiteral("SELECT group_concat(id) FROM logdata;")), QStringLiteral("0"));
}

// The failure is told in the live log in the operator's language, although the
// copies are made, and the text composed, on the database thread.
void TestStoreWindow::backupKeepsThePreviousCopyWhenTheNewOneFails_data()
{
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<QString>("told");
    QTest::newRow("English") << QString() << QStringLiteral("unable to copy file \"%1\" (");
    QTest::newRow("Ukrainian") << QStringLiteral(":/resource/qrvSentravox_uk.qm")
                               << QString::fromUtf8("не вдалося скопіювати файл \"%1\" (");
    QTest::newRow("Russian") << QStringLiteral(":/resource/qrvSentravox_ru.qm")
                             << QString::fromUtf8("не удалось скопировать файл \"%1\" (");
}

// Two backup folders are set up, both holding a copy from a day ago, and old copies are to be
// removed. The new copy succeeds in a but fails in b, so a loses its old copy, b keeps its own,
// and one failure line is logged.
void TestStoreWindow::backupKeepsThePreviousCopyWhenTheNewOneFails()
{
    QFETCH(QString, catalog);
    QFETCH(QString, told);
    QTranslator translator;
    if (!catalog.isEmpty()) {
        QVERIFY(translator.load(catalog));
        QCoreApplication::installTranslator(&translator);
    }
    // Removes the translator on every way out of the test, a failed check included, so later rows
    // and tests run without it.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    auto w = makeWindow();
    QDir base(m_dir->path());
    QVERIFY(base.mkpath(QStringLiteral("a")) && base.mkpath(QStringLiteral("b")));
    const QString a = base.filePath(QStringLiteral("a")), b = base.filePath(QStringLiteral("b"));
    w->settingDialog()->addBackupDir(a);
    w->settingDialog()->addBackupDir(b);
    w->settingDialog()->removeCopy = true;
    // A last backup a day back makes both the old file names and the automatic backup's earlier
    // time known to the test.
    w->storeController()->setLastBackupTime(QDateTime::currentDateTime().addDays(-1));
    const QDateTime soon = QDateTime::currentDateTime();
    for (const QString &folder : {a, b}) {
        QFile old(StoreMaintenance::backupFileName(folder, w->storeController()->lastBackupTime()));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous copy");
    }
    // Folder b already holds files under the names the new copy will take, so
    // the copy there fails (a copy never overwrites).
    for (int s = 0; s < 5; ++s) {
        QFile taken(StoreMaintenance::backupFileName(b, soon.addSecs(s)));
        QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    const int logLines = w->storeController()->logModel().rowCount();
    const QDateTime previous = w->storeController()->lastBackupTime();
    w->storeController()->backupDatabase();
    // QTRY_VERIFY runs the event loop and checks again until no copy is waiting or its timeout
    // runs out.
    QTRY_VERIFY(!w->storeController()->copiesWaiting()); // made once the file was found sound
    w->storeController()->database().run([](QSqlDatabase &) {}); // the copies are done after this
    // Lets the window handle what the database thread posted back, such as the new backup time and
    // the log line, before the checks.
    QCoreApplication::processEvents();
    QVERIFY(w->storeController()->lastBackupTime() > previous);
    const QString newCopy = StoreMaintenance::backupFileName(a, w->storeController()->lastBackupTime());
    QCOMPARE(sqliteShell(newCopy, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QCOMPARE(sqliteShell(newCopy, QStringLiteral("SELECT name FROM initdata;")), QStringLiteral("Objects"));
    QCOMPARE(unixMode(newCopy), 0600);
    // In a the previous copy was removed once the new one existed; in b it stays, because b got no
    // new copy.
    QVERIFY(!QFile::exists(StoreMaintenance::backupFileName(a, previous)));
    QVERIFY(QFile::exists(StoreMaintenance::backupFileName(b, previous)));
    QCOMPARE(w->storeController()->logModel().rowCount(), logLines + 1);
    const QString line = w->storeController()->logModel().index(logLines).data(LogListModel::TextRole).toString();
    // The failure line names the file in b under the new backup time, in the language of the
    // installed catalog.
    QVERIFY2(line.contains(told.arg(StoreMaintenance::backupFileName(b, w->storeController()->lastBackupTime()))),
             qPrintable(line));
    w->storeController()->stopDatabaseWriter();
}

// A copy made with a description lands in each of three backup folders, each with one database
// copy and one description file that share the same time part in their names.
void TestStoreWindow::describedCopyGoesToEveryFolder()
{
    auto w = makeWindow();
    QDir base(m_dir->path());
    QStringList folders;
    for (const char *name : {"one", "two", "three"}) {
        QVERIFY(base.mkpath(QLatin1String(name)));
        folders << base.filePath(QLatin1String(name));
        w->settingDialog()->addBackupDir(folders.last());
    }
    const QDateTime before = w->storeController()->lastBackupTime();
    // The description mixes a bare \n, a \r\n and Cyrillic text.
    w->sltDesrDatabase(QString::fromUtf8("Before the upgrade\nпісля ремонту\r\nthird line"));
    QTRY_VERIFY(!w->storeController()->copiesWaiting()); // made once the file was found sound
    w->storeController()->database().run([](QSqlDatabase &) {});
    // The described copy leaves the automatic backup time as it was.
    QCOMPARE(w->storeController()->lastBackupTime(), before); // a described copy is not the automatic one
    for (const QString &folder : std::as_const(folders)) {
        const QStringList copies = QDir(folder).entryList({QStringLiteral("database_*.db3")}, QDir::Files);
        const QStringList texts = QDir(folder).entryList({QStringLiteral("database_descr_*.txt")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(texts.size(), 1);
        // Cutting "database" and ".db3" from database_X.db3 leaves _X, and cutting
        // "database_descr" and ".txt" from database_descr_X.txt also leaves _X, so the two names
        // must carry the same stamp.
        QCOMPARE(copies.first().mid(8, copies.first().size() - 12), texts.first().mid(14, texts.first().size() - 18));
        QCOMPARE(sqliteShell(QDir(folder).filePath(copies.first()), QStringLiteral("PRAGMA integrity_check;")),
                 QStringLiteral("ok"));
        QFile text(QDir(folder).filePath(texts.first()));
        QVERIFY(text.open(QIODevice::ReadOnly));
        // Lines end with CR LF, also where the text had one already.
        QCOMPARE(text.readAll(), QString::fromUtf8("Before the upgrade\r\nпісля ремонту\r\nthird line").toUtf8());
    }
    w->storeController()->stopDatabaseWriter();
}

// QTEST_MAIN builds the application object and runs each private slot with init before it and
// cleanup after it.
QTEST_MAIN(TestStoreWindow)
#include "tst_storewindow.moc"
