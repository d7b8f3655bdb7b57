// The store without a main window: a StoreController on a database file in a
// temporary folder, with a node list and the event table of its own.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QTest>
#include <QTime>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "../app/modaldriver.h"
#include "forms/settingdialog.h"
#include "stationdatabase.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "fileguard/damagedfileswitch.h"
#include "store/schedule.h"
#include "store/storecontroller.h"
#include "store/storerows.h"
#include "eventwait.h"
#include "storetestutil.h"
#include "writelock.h"

class TestStoreController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nodeRowsReachTheDatabase_data();
    void nodeRowsReachTheDatabase();
    void generalMessageIsShownAtOnceWithoutARow();
    void eventLineTextFillsThePlaceholders_data();
    void eventLineTextFillsThePlaceholders();
    void clearHistoryDeletesUpToTheCutoff_data();
    void clearHistoryDeletesUpToTheCutoff();
    void historyListsTheEventsOfKnownNodes();
    void scheduleRunsOnTheTick_data();
    void scheduleRunsOnTheTick();
    void damagedHistoryIsABoxAndNoLines();
    void damageFoundWhileRunningIsToldAsSuch();
    void damageFoundAfterTheStartIsToldAndRefused_data();
    void damageFoundAfterTheStartIsToldAndRefused();
    void damagedFileIsNotCopied_data();
    void damagedFileIsNotCopied();
    void damageAfterTheFirstCheckIsFoundWithinTenMinutes_data();
    void damageAfterTheFirstCheckIsFoundWithinTenMinutes();
    void damagedFileHalfPutAsideIsFinishedAtTheStart();
    void leftoverPartsGoAtTheStartAndBeforeACopy();
    void aBackupFolderThatIsGoneIsToldOnceARun();
    void aCopyUnderWayIsNotMade_data();
    void aCopyUnderWayIsNotMade();
    void dailyCopiesOnSeveralDaysOfOneRun();
    void theQuitBesideAnotherProgramsWriteLockWaitsOnce();
    void theRollingCheckTellsWhatItLeavesOutOnce();

private:
    // The text of the visible box that does not hold up the store, or empty.
    static QString storageBoxText();
    // Rows of `sql` read from the file after the store has stopped, columns joined
    // by "|", rows by ";".
    QString rowsOf(const QString &sql) const;
    QString file() const { return m_dir->filePath(QStringLiteral("database.db3")); }
    // A file of 20,000 events of node 5 ("Gate" below "Path"), the nodes in the
    // registry, and the pages of the events.
    void prepareEvents(StoredPages *pages);
    // Places a node in the registry; the registry owns none, the test does.
    GatewayDesc *node(int id, const QString &name, quint8 type, GatewayDesc *parent, const QString &address = QString());
    void postEvent(int id, const QString &date, int code, int channel = EventTable::NoChannel);

    QMap<int, QString> m_texts;
    QMap<int, int> m_levels;
    std::unique_ptr<QTemporaryDir> m_dir;
    NodeRegistry m_nodes;
    std::vector<std::unique_ptr<GatewayDesc>> m_owned;
    std::vector<std::unique_ptr<XelDesc>> m_xels;
    std::unique_ptr<StoreController> m_store;
};

namespace {

// The commits of the long transaction, counted from the store's own debug line.
int commitLines = 0;
QtMessageHandler earlierHandler = nullptr;

void countCommitLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("commitDatabase COMMIT"))
        ++commitLines;
    if (earlierHandler)
        earlierHandler(type, context, message);
}

// The boxes that do not hold up the store, in the order they showed.
class ShownBoxes : public QObject
{
public:
    ShownBoxes() { qApp->installEventFilter(this); }
    ~ShownBoxes() override { qApp->removeEventFilter(this); }
    QList<QMessageBox *> visible() const
    {
        QList<QMessageBox *> open;
        for (const QPointer<QMessageBox> &box : m_shown)
            if (box && box->isVisible())
                open << box;
        return open;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("storageBox"))
            if (auto *box = qobject_cast<QMessageBox *>(watched); box && !m_shown.contains(box))
                m_shown << box;
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QMessageBox>> m_shown;
};

} // namespace

void TestStoreController::initTestCase()
{
    EventTable::build(m_texts, m_levels);
}

void TestStoreController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, nullptr);
    QCOMPARE(m_store->logModel().maxRows(), LogListModel::LiveLogRows);
    // The texts of events need no file; every other test works on a new one.
    if (QByteArray(QTest::currentTestFunction()).startsWith("eventLineText"))
        return;
    // These lay out their own file first.
    if (QByteArray(QTest::currentTestFunction()).startsWith("damage"))
        return;
    QCOMPARE(m_store->openDatabase(file()), EventStore::Created);
    QVERIFY(m_store->writerThread());
}

void TestStoreController::cleanup()
{
    m_store.reset();
    // The boxes that do not hold up the store, left open by a test or shown by a
    // report of its database thread that came while the test ended; left open,
    // the next test would take one for its own.
    QCoreApplication::processEvents();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("storageBox"))
            top->close();
    QCoreApplication::processEvents();
    m_nodes.nodes.clear();
    m_owned.clear();
    m_xels.clear();
    m_dir.reset();
}

GatewayDesc *TestStoreController::node(int id, const QString &name, quint8 type, GatewayDesc *parent,
                                       const QString &address)
{
    auto desc = std::make_unique<GatewayDesc>();
    desc->id = id;
    desc->name = name;
    desc->type = type;
    desc->parent = parent;
    if (!address.isEmpty())
        desc->ipaddr = QHostAddress(address);
    m_nodes.nodes.append(desc.get());
    m_owned.push_back(std::move(desc));
    return m_owned.back().get();
}

void TestStoreController::postEvent(int id, const QString &date, int code, int channel)
{
    m_store->database().postEvents({EventRow{id, date, code, channel}});
}

QString TestStoreController::rowsOf(const QString &sql) const
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file());
        if (!db.open())
            return QStringLiteral("<cannot open>");
        QSqlQuery q(db);
        if (!q.exec(sql))
            return QStringLiteral("<query failed>");
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns << q.value(i).toString();
            rows << columns.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows.join(QLatin1Char(';'));
}

void TestStoreController::nodeRowsReachTheDatabase_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("nodes");  // initdata: id|name|type|parent|ipaddr
    QTest::addColumn<QString>("events"); // logdata: id|type

    QTest::newRow("insert") << "insert" << "0|Objects|0|0|;1|Site|0|0|;5|Gate|1|0|10.0.0.5"
                            << "1|6;5|6;5|7";
    QTest::newRow("rename, a quote and a placeholder in the name")
        << "rename" << "0|Objects|0|0|;1|Site|0|0|;5|Gate 'B' %1|1|0|10.0.0.6" << "1|6;5|6;5|7";
    QTest::newRow("move below the site") << "move" << "0|Objects|0|0|;1|Site|0|0|;5|Gate|1|1|10.0.0.5"
                                         << "1|6;5|6;5|7";
    QTest::newRow("remove takes the node's events only") << "remove" << "0|Objects|0|0|;1|Site|0|0|" << "1|6";
}

void TestStoreController::nodeRowsReachTheDatabase()
{
    QFETCH(QString, operation);
    QFETCH(QString, nodes);
    QFETCH(QString, events);

    GatewayDesc *root = node(0, QStringLiteral("Objects"), GatewayDesc::Object, nullptr);
    GatewayDesc *site = node(1, QStringLiteral("Site"), GatewayDesc::Object, root);
    GatewayDesc *gate = node(5, QStringLiteral("Gate"), GatewayDesc::Gateway, root, QStringLiteral("10.0.0.5"));
    for (GatewayDesc *n : {root, site, gate})
        m_store->insertGatewayInDatabase(n);
    postEvent(1, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost);
    postEvent(5, QStringLiteral("2024-03-11T08:00:01"), EventCode::ConnectionLost);
    postEvent(5, QStringLiteral("2024-03-11T08:00:02"), EventCode::ConnectionRestored);

    if (operation == QLatin1String("rename")) {
        gate->name = QStringLiteral("Gate 'B' %1");
        gate->ipaddr = QHostAddress(QStringLiteral("10.0.0.6"));
        m_store->updateDatabaseRename(gate);
    } else if (operation == QLatin1String("move")) {
        gate->parent = site;
        m_store->updateDatabaseConfig(gate);
    } else if (operation == QLatin1String("remove")) {
        m_store->removeGatewayInDatabase(gate);
    }
    QVERIFY(m_store->stopDatabaseWriter());
    QVERIFY(!m_store->writerThread());

    QCOMPARE(rowsOf(QStringLiteral("SELECT id, name, type, parent, ipaddr FROM initdata ORDER BY id")), nodes);
    QCOMPARE(rowsOf(QStringLiteral("SELECT id, type FROM logdata ORDER BY number")), events);
}

void TestStoreController::generalMessageIsShownAtOnceWithoutARow()
{
    GatewayDesc *gate = node(5, QStringLiteral("Gate"), GatewayDesc::Gateway, nullptr);
    m_store->insertGatewayInDatabase(gate);

    // Inside a burst the events wait for its end; a general message does not.
    m_store->eventLog().beginBurst();
    auto *event = new LogEntry{QStringLiteral("<11.03.2024 08:00:00> "), QStringLiteral("Gate"),
                               m_store->eventLog().lineText(gate, EventCode::ConnectionLost, EventTable::NoChannel), 0};
    const EventRow row{5, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost, EventTable::NoChannel};
    m_store->eventLog().batch().add(event, &row);
    m_store->eventLog().general(QStringLiteral("Email sent!"));

    QCOMPARE(m_store->logModel().rowCount(), 1);
    const QModelIndex message = m_store->logModel().index(0);
    QCOMPARE(message.data(LogListModel::SourceRole).toString(), QStringLiteral("GENERAL MESSAGE - "));
    QCOMPARE(message.data(LogListModel::TextRole).toString(), QStringLiteral("Email sent!"));
    QCOMPARE(message.data(LogListModel::LevelRole).toInt(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^<\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d> $"))
                .match(message.data(LogListModel::TimeRole).toString())
                .hasMatch());

    m_store->eventLog().endBurst();
    QCOMPARE(m_store->logModel().rowCount(), 2);
    QCOMPARE(m_store->logModel().index(1).data(LogListModel::TextRole).toString(),
             QStringLiteral(" - Connection to device lost"));
    QVERIFY(m_store->stopDatabaseWriter());
    // The event has its row; the message has none.
    QCOMPARE(rowsOf(QStringLiteral("SELECT id, type FROM logdata")), QStringLiteral("5|6"));
}

void TestStoreController::eventLineTextFillsThePlaceholders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("text");

    const int xel = GatewayDesc::Xel;
    const int gateway = GatewayDesc::Gateway;
    const int none = EventTable::NoChannel;
    QTest::newRow("loop named by the node")
        << xel << int(EventCode::LoopState + 2) << 2 << " - Loop 3 (Hall) is went into alarm state";
    QTest::newRow("mains input named by the node")
        << xel << int(EventCode::Input220State + 1) << 1
        << " - Voltage present 220 V input #2 (Mains B) - Alarm state";
    QTest::newRow("input without a name called by its label")
        << xel << int(EventCode::Input220State) << 0
        << " - Voltage present 220 V input #1 (Input 220V #1) - Norm state";
    QTest::newRow("a name holding a placeholder stays as it is")
        << xel << int(EventCode::LoopState) << 3 << " - Loop 4 (Yard %2) is in an inactive state";
    QTest::newRow("loop without a name called by its label")
        << xel << int(EventCode::LoopState + 3) << 1 << " - Loop 2 (Loop #2) is in a state of fire alarm";
    QTest::newRow("probe the node does not have")
        << xel << int(EventCode::CtsAlarm) << 0 << " - CTS #0(delete) the temperature went beyond";
    QTest::newRow("XEL-08 loop trap without a channel is filled")
        << xel << int(EventCode::LoopTrap + 2) << none << " - Trap: Change of loop condition #65535: Alarm";
    QTest::newRow("the same code of a gateway stays unfilled")
        << gateway << int(EventCode::LoopTrap + 2) << none << " - Trap: Change of loop condition #%1: Alarm";
    QTest::newRow("gateway port") << gateway << int(EventCode::E1PortFailed) << 3 << " - E1 Port 3 failed";
    QTest::newRow("loop channel out of range") << xel << int(EventCode::LoopState + 2) << 4 << "";
    QTest::newRow("code not in the table") << xel << 500 << 1 << "";
}

void TestStoreController::eventLineTextFillsThePlaceholders()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(int, channel);
    QFETCH(QString, text);

    GatewayDesc *desc = node(7, QStringLiteral("Dev"), quint8(kind), nullptr);
    if (kind == GatewayDesc::Xel) {
        m_xels.push_back(std::make_unique<XelDesc>());
        XelDesc *x = m_xels.back().get();
        x->stubName1 = QStringLiteral("Door");
        x->stubName2 = QString(); // not read yet
        x->stubName3 = QStringLiteral("Hall");
        x->stubName4 = QStringLiteral("Yard %2");
        x->ac220aName = QString(); // not read yet
        x->ac220bName = QStringLiteral("Mains B");
        desc->xelDesc = x;
    }
    QCOMPARE(m_store->eventLog().lineText(desc, code, channel), text);
}

void TestStoreController::clearHistoryDeletesUpToTheCutoff_data()
{
    QTest::addColumn<bool>("operatorStatement");
    QTest::addColumn<QString>("cutoff");
    QTest::addColumn<QString>("left"); // the dates of the events kept

    const QString all = QStringLiteral("2024-03-11T08:00:00;2024-03-11T09:00:00;2024-03-12T10:00:00");
    QTest::newRow("before every event") << false << "2024-03-11T07:59:59" << all;
    QTest::newRow("the cut-off itself is deleted")
        << false << "2024-03-11T09:00:00" << "2024-03-12T10:00:00";
    QTest::newRow("past every event") << false << "2024-03-13T00:00:00" << "";
    QTest::newRow("the operator's statement") << true << "2024-03-11T08:00:00"
                                               << "2024-03-11T09:00:00;2024-03-12T10:00:00";
}

void TestStoreController::clearHistoryDeletesUpToTheCutoff()
{
    QFETCH(bool, operatorStatement);
    QFETCH(QString, cutoff);
    QFETCH(QString, left);

    postEvent(5, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost);
    postEvent(5, QStringLiteral("2024-03-11T09:00:00"), EventCode::ConnectionRestored);
    postEvent(6, QStringLiteral("2024-03-12T10:00:00"), EventCode::ConnectionLost);
    const QDateTime time = QDateTime::fromString(cutoff, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (operatorStatement)
        m_store->clearHistory(QStringLiteral("DELETE FROM logdata where date <= '%1'").arg(cutoff));
    else
        m_store->clearHistoryBefore(time);
    QVERIFY(m_store->stopDatabaseWriter());
    QCOMPARE(rowsOf(QStringLiteral("SELECT date FROM logdata ORDER BY number")), left);
    QCOMPARE(m_store->logModel().rowCount(), 0); // no failure reported
}

void TestStoreController::historyListsTheEventsOfKnownNodes()
{
    // The gateway's path is "Path\Gate": an object below the root.
    GatewayDesc *root = node(0, QStringLiteral("Objects"), GatewayDesc::Object, nullptr);
    GatewayDesc *path = node(1, QStringLiteral("Path"), GatewayDesc::Object, root);
    GatewayDesc *gate = node(5, QStringLiteral("Gate"), GatewayDesc::Gateway, path);
    m_store->insertGatewayInDatabase(gate);
    postEvent(5, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost);
    postEvent(77, QStringLiteral("2024-03-11T08:30:00"), EventCode::ConnectionLost); // no such node
    postEvent(5, QStringLiteral("2024-03-11T09:15:07"), EventCode::E1PortRestored, 2);

    m_store->histRequest({QStringLiteral("SELECT id, date, type, channel FROM logdata ORDER BY number"), {}});

    const LogListModel &history = m_store->historyModel();
    QCOMPARE(history.rowCount(), 2);
    const QModelIndex first = history.index(0);
    const QModelIndex second = history.index(1);
    QCOMPARE(first.data(LogListModel::TimeRole).toString(), QStringLiteral("<11.03.2024 08:00:00> "));
    QCOMPARE(first.data(LogListModel::SourceRole).toString(), QStringLiteral("Path\\Gate"));
    QCOMPARE(first.data(LogListModel::TextRole).toString(), QStringLiteral(" - Connection to device lost"));
    QCOMPARE(first.data(LogListModel::LevelRole).toInt(), 0);
    QCOMPARE(second.data(LogListModel::TimeRole).toString(), QStringLiteral("<11.03.2024 09:15:07> "));
    QCOMPARE(second.data(LogListModel::TextRole).toString(), QStringLiteral(" - E1 Port 2 restored"));
    QCOMPARE(second.data(LogListModel::LevelRole).toInt(), 2);
    QCOMPARE(m_store->logModel().rowCount(), 0); // the history list is not the live log
}

void TestStoreController::scheduleRunsOnTheTick_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<bool>("makeClean");
    QTest::addColumn<QString>("left"); // the dates of the events kept

    const QString both = QStringLiteral("2024-03-01T08:00:00;2024-03-10T08:00:00");
    QTest::newRow("clean-up on") << true << true << "2024-03-10T08:00:00";
    QTest::newRow("clean-up off") << true << false << both;
    QTest::newRow("no settings") << false << false << both;
}

void TestStoreController::scheduleRunsOnTheTick()
{
    QFETCH(bool, withSettings);
    QFETCH(bool, makeClean);
    QFETCH(QString, left);

    SettingDialog settings;
    settings.makeClean = makeClean;
    settings.modeClean = 0; // keeps one week
    settings.makeCopy = false;
    m_store.reset();
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, withSettings ? &settings : nullptr);
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    postEvent(5, QStringLiteral("2024-03-01T08:00:00"), 6);
    postEvent(5, QStringLiteral("2024-03-10T08:00:00"), 6);

    const QDateTime start(QDate(2024, 3, 11), QTime(23, 59, 50));
    m_store->startSchedule(start, QDateTime());
    QCOMPARE(m_store->lastBackupTime(), start.addDays(-1)); // no copy yet: taken as a day ago
    QCOMPARE(m_store->cleanCountdown(), 10);
    QCOMPARE(m_store->commitCountdown(), StoreController::CommitPeriod);
    const int backupCountdown = m_store->backupCountdown();

    commitLines = 0;
    earlierHandler = qInstallMessageHandler(countCommitLines);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(earlierHandler); });
    for (int second = 1; second <= StoreController::CommitPeriod; ++second) {
        m_store->tick(start.addSecs(second));
        if (second == 9)
            QCOMPARE(m_store->cleanCountdown(), 1);
        if (second == 10) // midnight: the clean-up, and the next one a day later
            QCOMPARE(m_store->cleanCountdown(), 86400);
        if (second == StoreController::CommitPeriod - 1)
            QCOMPARE(commitLines, 0);
    }
    QCOMPARE(commitLines, 1);
    QCOMPARE(m_store->commitCountdown(), StoreController::CommitPeriod);
    QCOMPARE(m_store->backupCountdown(), backupCountdown); // copies off: their countdown stands still
    QCOMPARE(m_store->cleanCountdown(), 86400 - StoreController::CommitPeriod + 10);

    QVERIFY(m_store->stopDatabaseWriter());
    QCOMPARE(rowsOf(QStringLiteral("SELECT date FROM logdata ORDER BY number")), left);
    m_store.reset(); // before the settings it reads
}

void TestStoreController::prepareEvents(StoredPages *pages)
{
    GatewayDesc *root = node(0, QStringLiteral("Objects"), GatewayDesc::Object, nullptr);
    GatewayDesc *path = node(1, QStringLiteral("Path"), GatewayDesc::Object, root);
    node(5, QStringLiteral("Gate"), GatewayDesc::Gateway, path);
    QList<EventRow> events;
    for (int i = 0; i < 20000; ++i)
        events << EventRow{5, QDateTime(QDate(2024, 3, 11), QTime(0, 0)).addSecs(i).toString(Qt::ISODate),
                           EventCode::ConnectionLost, EventTable::NoChannel};
    QString error;
    QVERIFY2(prepareStationDatabase(file(),
                                    {rootObjectRow(), NodeRow{1, QStringLiteral("Path"), 0, {}, 0, {}, 0, true},
                                     NodeRow{5, QStringLiteral("Gate"), 1, {}, 1, {}, 0, true}},
                                    eventInsertStatements(events), &error),
             qPrintable(error));
    *pages = storedPages(file(), QStringLiteral("logdata"));
    QVERIFY(pages->children.size() >= 3);
}

// A page of events is overwritten while the station runs: the history query
// that meets it shows the box of a failed query with the engine's words, and
// the list holds no line, not the lines read before the damaged page.
void TestStoreController::damagedHistoryIsABoxAndNoLines()
{
    StoredPages pages;
    prepareEvents(&pages);
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    // The first minute: lines in the list (from pages before the damaged one).
    m_store->histRequest(HistoryQuery::build(QDateTime(QDate(2024, 3, 11), QTime(0, 0)),
                                             QDateTime(QDate(2024, 3, 11), QTime(0, 0, 59)), HistoryQuery::AllKind, {}, 0, true));
    QCOMPARE(m_store->historyModel().rowCount(), 60);
    const SqlStatement query = HistoryQuery::build(QDateTime(QDate(2024, 3, 11), QTime(0, 0)),
                                                   QDateTime(QDate(2024, 3, 12), QTime(0, 0)), HistoryQuery::AllKind, {}, 0, true);

    QVERIFY(overwritePage(file(), pages.children.at(pages.children.size() / 2), pages.pageSize));
    QString shown;
    ModalDriver driver({[&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(QMessageBox::Ok)->click();
    }});
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^histRequest \"Error select from the database")));
    m_store->histRequest(query);
    QVERIFY(driver.finished());
    QVERIFY2(shown.startsWith(QStringLiteral("Error|Error select from the database\r\n")) && shown.contains(QStringLiteral("malformed")),
             qPrintable(shown));
    QCOMPARE(m_store->historyModel().rowCount(), 0);
}

// The events' inner page is overwritten while the station runs: the first
// event insert meets it. The file is put aside and a new one takes the
// events: the operator is told both names, in a box and the live log.
void TestStoreController::damageFoundWhileRunningIsToldAsSuch()
{
    StoredPages pages;
    prepareEvents(&pages);
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    QVERIFY(overwritePage(file(), pages.root, pages.pageSize));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^insertDatabaseThread.*damaged")));
    postEvent(5, QStringLiteral("2024-03-12T08:00:00"), EventCode::ConnectionLost);
    QMessageBox *box = nullptr;
    const auto findBox = [&box] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("storageBox") && top->isVisible())
                box = qobject_cast<QMessageBox *>(top);
        return box != nullptr;
    };
    QTRY_VERIFY(findBox());
    const QString text = box->text();
    box->close();
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("database_damaged_*.db3")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(text.startsWith(QStringLiteral("The database file \"%1\" is damaged. It is kept for repair, unchanged, as \"%2\" "
                                            "in the same folder (with its write-ahead log), and a new \"%1\" with the tree "
                                            "and the XEL-08 settings takes the events from now on. The 1 events kept in "
                                            "memory since the damage was found are written into it.")
                                 .arg(file(), aside.first()))
                 && text.contains(QStringLiteral("malformed")),
             qPrintable(text));
    QCOMPARE(m_store->logModel().rowCount(), 1);
    QCOMPARE(m_store->logModel().index(0).data(LogListModel::TextRole).toString(), text);
    QVERIFY(!m_store->fileDamaged());
    QVERIFY(m_store->stopDatabaseWriter());
    QCOMPARE(rowsOf(QStringLiteral("SELECT id, date FROM logdata")), QStringLiteral("5|2024-03-12T08:00:00"));
    QCOMPARE(rowsOf(QStringLiteral("SELECT id, name FROM initdata ORDER BY id")), QStringLiteral("0|Objects;1|Path;5|Gate"));
}

QString TestStoreController::storageBoxText()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("storageBox") && top->isVisible())
            if (auto *box = qobject_cast<QMessageBox *>(top))
                return box->text();
    return QString();
}

namespace {

// Answers the next modal box with OK and keeps its title and text.
ModalDriver::Step answerBox(QString *shown)
{
    return [shown](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        *shown = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(QMessageBox::Ok)->click();
    };
}

} // namespace

void TestStoreController::damageFoundAfterTheStartIsToldAndRefused_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("name"); // the table or index damaged
    QTest::addColumn<bool>("beforeTheStart");
    QTest::addColumn<QString>("found"); // in the box
    QTest::addColumn<bool>("putAside"); // the tree holds together: a new file is made
    // A lost write: two well-formed leaves of the date index in each other's
    // place. The history through it lists other events than those asked for,
    // and a clean-up through it deletes others.
    QTest::newRow("two leaves of the date index swapped") << int(SwappedLeaves) << QStringLiteral("logdata_date") << true
                                                          << QStringLiteral("missing from index logdata_date") << true;
    QTest::newRow("the inner page of the events, during the run") << int(OverwrittenInner) << QStringLiteral("logdata")
                                                                  << false << QString() << true;
    QTest::newRow("the inner page of the date index, during the run")
        << int(OverwrittenInner) << QStringLiteral("logdata_date") << false << QString() << true;
    QTest::newRow("every page but the first, during the run") << int(EveryPageButTheFirst) << QStringLiteral("logdata")
                                                              << false << QString() << false;
}

// The start loads the tree without reading the history; the full check at the
// first tick finds the damage, wherever it is, also pages overwritten under
// the running store. The file is put aside and a new one, with the tree,
// serves the events, the history and the clean-up. Where the tree itself is
// damaged no new file can be made: the events are kept in memory only, and
// the history, its export and the clean-up refuse the file with a box that
// says why.
void TestStoreController::damageFoundAfterTheStartIsToldAndRefused()
{
    QFETCH(int, damage);
    QFETCH(QString, name);
    QFETCH(bool, beforeTheStart);
    QFETCH(QString, found);
    QFETCH(bool, putAside);
    StoredPages pages;
    prepareEvents(&pages);
    if (beforeTheStart)
        QVERIFY(damagePages(file(), PageDamage(damage), name));
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    postEvent(5, QStringLiteral("2024-03-12T08:00:00"), EventCode::ConnectionLost);
    m_store->commitDatabase();
    if (!beforeTheStart)
        QVERIFY(damagePages(file(), PageDamage(damage), name));
    QCOMPARE(m_store->logModel().rowCount(), 0);

    const QDateTime start(QDate(2024, 3, 12), QTime(9, 0));
    m_store->startSchedule(start, QDateTime());
    for (int second = 1; second < StoreController::FirstCheckDelay; ++second)
        m_store->tick(start.addSecs(second));
    QVERIFY(!m_store->check().isRunning());
    m_store->tick(start.addSecs(StoreController::FirstCheckDelay));
    QTRY_VERIFY_WITH_TIMEOUT(!storageBoxText().isEmpty(), 30000);
    const QString told = storageBoxText();
    QVERIFY2(told.contains(found), qPrintable(told));
    QCOMPARE(m_store->logModel().rowCount(), 1);
    QCOMPARE(m_store->logModel().index(0).data(LogListModel::TextRole).toString(), told);
    const SqlStatement day = HistoryQuery::build(QDateTime(QDate(2024, 3, 12), QTime(0, 0)),
                                                 QDateTime(QDate(2024, 3, 13), QTime(0, 0)), HistoryQuery::AllKind, {}, 0, true);
    if (putAside) {
        const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("database_damaged_*.db3")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(told.startsWith(QStringLiteral("The database file \"%1\" is damaged. It is kept for repair, unchanged, "
                                                "as \"%2\" in the same folder").arg(file(), aside.first())),
                 qPrintable(told));
        QVERIFY(!m_store->fileDamaged());
        // The new file serves the history and the clean-up: its events only.
        postEvent(5, QStringLiteral("2024-03-12T09:00:02"), EventCode::ConnectionRestored);
        m_store->histRequest(day);
        QCOMPARE(m_store->historyModel().rowCount(), 1);
        m_store->clearHistory(QStringLiteral("DELETE FROM logdata where date <= '2024-03-12T00:00:00' "));
        QVERIFY(m_store->stopDatabaseWriter());
        QCOMPARE(rowsOf(QStringLiteral("SELECT date FROM logdata")), QStringLiteral("2024-03-12T09:00:02"));
        QCOMPARE(rowsOf(QStringLiteral("SELECT id, name FROM initdata ORDER BY id")), QStringLiteral("0|Objects;1|Path;5|Gate"));
        QCOMPARE(m_store->logModel().rowCount(), 1);
        return;
    }
    QVERIFY2(told.startsWith(QStringLiteral("The database file is damaged and takes no more events. They are kept in memory only, "
                                            "up to 1000000, and are lost when the station ends.\r\n")),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("\r\nNo new database file could be made beside it: the tables of the tree and the "
                                          "XEL-08 settings cannot be taken from it: ")),
             qPrintable(told));
    QVERIFY(m_store->fileDamaged());
    postEvent(5, QStringLiteral("2024-03-12T09:00:02"), EventCode::ConnectionRestored);
    QTRY_COMPARE(m_store->database().keptEvents(), qint64(1));

    QString shown;
    {
        ModalDriver driver({answerBox(&shown)});
        m_store->histRequest(day);
        QVERIFY(driver.finished());
    }
    QVERIFY2(shown.startsWith(QStringLiteral("Error|The database file is damaged: the history cannot be read from it.\r\n")),
             qPrintable(shown));
    QCOMPARE(m_store->historyModel().rowCount(), 0);
    {
        ModalDriver driver({answerBox(&shown)});
        QVERIFY(m_store->refusedAsDamaged(StoreController::ExportRefused));
        QVERIFY(driver.finished());
    }
    QVERIFY2(shown.startsWith(QStringLiteral("Error|The database file is damaged: the history cannot be exported.\r\n")),
             qPrintable(shown));
    {
        ModalDriver driver({answerBox(&shown)});
        m_store->clearHistory(QStringLiteral("DELETE FROM logdata where date <= '2024-03-12T00:00:00' "));
        QVERIFY(driver.finished());
    }
    QVERIFY2(shown.startsWith(QStringLiteral("Error|The database file is damaged: no events are deleted from it.\r\n")),
             qPrintable(shown));
    // The midnight clean-up: a line in the live log.
    m_store->clearHistoryBefore(QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
    QCOMPARE(m_store->logModel().rowCount(), 2);
    QVERIFY(m_store->logModel().index(1).data(LogListModel::TextRole).toString().startsWith(
        QStringLiteral("The database file is damaged: no events are deleted from it.\r\n")));
    QVERIFY(!m_store->stopDatabaseWriter());
}

void TestStoreController::damagedFileIsNotCopied_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("described"); // the operator's copy, with its description
    QTest::newRow("a sound file, the schedule's copy") << false << false;
    QTest::newRow("a sound file, the operator's copy") << false << true;
    QTest::newRow("two index leaves swapped, the schedule's copy") << true << false;
    QTest::newRow("two index leaves swapped, the operator's copy") << true << true;
}

// A copy waits for the full check: a damaged file is not copied (the copies
// made before stay, the last of them not removed), which the live log says.
void TestStoreController::damagedFileIsNotCopied()
{
    QFETCH(bool, damaged);
    QFETCH(bool, described);
    StoredPages pages;
    prepareEvents(&pages);
    if (damaged)
        QVERIFY(damagePages(file(), SwappedLeaves, QStringLiteral("logdata_date")));
    const QString folder = m_dir->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    SettingDialog settings;
    settings.addBackupDir(folder);
    settings.removeCopy = true;
    m_store.reset();
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, &settings);
    const auto release = qScopeGuard([this] { m_store.reset(); }); // before the settings it reads
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    const QDateTime previous = QDateTime::currentDateTime().addDays(-1);
    m_store->setLastBackupTime(previous);
    QFile old(StoreMaintenance::backupFileName(folder, previous));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();

    ShownBoxes shown;
    if (described)
        m_store->backupWithDescription(QStringLiteral("before the move"));
    else
        m_store->backupDatabase();
    QVERIFY(m_store->copiesWaiting());
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->copiesWaiting(), 30000);
    m_store->database().run([](QSqlDatabase &) {}); // the copies are done after this

    QStringList made = QDir(folder).entryList(QDir::Files);
    made.removeAll(QFileInfo(old).fileName());
    QCOMPARE(QFile::exists(old.fileName()), damaged || described);
    if (damaged) {
        QCOMPARE(made, QStringList());
        QCOMPARE(m_store->lastBackupTime(), previous);
        // The damage (told by the database thread) and the copy not made.
        QTRY_COMPARE(m_store->logModel().rowCount(), 2);
        QStringList lines;
        for (int row = 0; row < 2; ++row)
            lines << m_store->logModel().index(row).data(LogListModel::TextRole).toString();
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral(
                                  "^The database file is damaged: no copy of it is made; the copies made before are kept\\.\r\n"
                                  "row \\d+ missing from index logdata_date"))).size(),
                 1);
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^The database file \".*\" is damaged\\. It is kept for repair"))).size(), 1);
        if (described) {
            // The operator's copy refused and the file put aside, both in a box
            // a moment apart: the later one stands lower and to the right, the
            // earlier one's title and first line in view above it.
            QTRY_COMPARE(shown.visible().size(), 2);
            const QRect first = shown.visible().at(0)->frameGeometry();
            const QRect second = shown.visible().at(1)->frameGeometry();
            const int strip = qMax(shown.visible().at(0)->geometry().top() - first.top(),
                                   shown.visible().at(0)->style()->pixelMetric(QStyle::PM_TitleBarHeight))
                              + shown.visible().at(0)->fontMetrics().height();
            QVERIFY2(!second.intersects(QRect(first.topLeft(), QSize(first.width(), strip))),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                    .arg(second.x()).arg(second.y()).arg(second.width()).arg(second.height())
                                    .arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height())));
            QVERIFY(second.left() > first.left());
        }
    } else {
        QCOMPARE(made.size(), described ? 2 : 1);
        QCOMPARE(m_store->lastBackupTime() > previous, !described);
        QCOMPARE(m_store->logModel().rowCount(), 0);
    }
}

void TestStoreController::damageAfterTheFirstCheckIsFoundWithinTenMinutes_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("name"); // the table or index damaged
    QTest::addColumn<bool>("mapped");  // written so that the file system tells no write
    QTest::newRow("the station's own writes only") << int(NoDamage) << QString() << false;
    QTest::newRow("the inner page of the events, written") << int(OverwrittenInner) << QStringLiteral("logdata") << false;
    QTest::newRow("the inner page of the events, through a mapping") << int(OverwrittenInner) << QStringLiteral("logdata")
                                                                     << true;
    QTest::newRow("the inner page of the date index, through a mapping")
        << int(OverwrittenInner) << QStringLiteral("logdata_date") << true;
    QTest::newRow("the inner page of the device index, written")
        << int(OverwrittenInner) << QStringLiteral("logdata_id_date") << false;
    QTest::newRow("every page but the first, through a mapping") << int(EveryPageButTheFirst) << QStringLiteral("logdata")
                                                                 << true;
}

// Pages overwritten under the running station after its first full check are
// told within ten minutes of the schedule's ticks (the next full check comes
// an hour after the first), with the box and the live-log line of damage; the
// station's own writes meanwhile are never taken for damage.
void TestStoreController::damageAfterTheFirstCheckIsFoundWithinTenMinutes()
{
    QFETCH(int, damage);
    QFETCH(QString, name);
    QFETCH(bool, mapped);
    StoredPages pages;
    prepareEvents(&pages);
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    const QDateTime start(QDate(2024, 3, 12), QTime(9, 0));
    m_store->startSchedule(start, QDateTime());
    int second = 0;
    for (; second < StoreController::FirstCheckDelay; ++second)
        m_store->tick(start.addSecs(second + 1));
    QVERIFY(m_store->check().isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->check().isRunning(), 30000);
    QVERIFY(!m_store->fileDamaged());

    QVERIFY(damagePages(file(), PageDamage(damage), name, mapped));
    if (damage != NoDamage)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^insertDatabaseThread.*damaged")));
    for (; second < StoreController::FirstCheckDelay + 600; ++second) {
        if (damage == NoDamage) // events and checkpoints go on
            postEvent(5, start.addSecs(second).toString(Qt::ISODate), EventCode::ConnectionRestored);
        m_store->tick(start.addSecs(second + 1));
    }
    if (damage == NoDamage) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->check().stepping(), 60000);
        QCoreApplication::processEvents();
        QVERIFY(!m_store->fileDamaged());
        QCOMPARE(storageBoxText(), QString());
        QCOMPARE(m_store->logModel().rowCount(), 0);
        QVERIFY(m_store->stopDatabaseWriter());
        QCOMPARE(rowsOf(QStringLiteral("SELECT count(*) FROM logdata")), QString::number(20000 + 600));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!storageBoxText().isEmpty(), 60000);
    const QString told = storageBoxText();
    if (damage == EveryPageButTheFirst) { // the tree too: no new file can be made
        QVERIFY2(told.startsWith(QStringLiteral("The database file is damaged and takes no more events.")),
                 qPrintable(told));
        QVERIFY(m_store->fileDamaged());
        QVERIFY(m_store->writerThread()->checkpointsStopped());
        return;
    }
    QVERIFY2(told.startsWith(QStringLiteral("The database file \"%1\" is damaged. It is kept for repair").arg(file())),
             qPrintable(told));
    QVERIFY(!m_store->fileDamaged());
    // The new file is checked and walked in its turn: what was seen of the
    // damaged one holds none of its checkpoints, and its events are stored.
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->check().isRunning(), 30000);
    QVERIFY(!m_store->writerThread()->checkpointsStopped());
    for (int i = 0; i < 3; ++i, ++second) {
        postEvent(5, start.addSecs(second).toString(Qt::ISODate), EventCode::ConnectionRestored);
        m_store->tick(start.addSecs(second + 1));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->check().stepping(), 30000);
    QCoreApplication::processEvents();
    QVERIFY(!m_store->fileDamaged());
    QVERIFY(!m_store->writerThread()->checkpointsStopped());
    QVERIFY(m_store->stopDatabaseWriter());
    QCOMPARE(rowsOf(QStringLiteral("SELECT count(*) FROM logdata")), QStringLiteral("3"));
}

// A kill left a damaged file half put aside (the file moved, its new file not
// yet in place): the station's start finishes the switch before it opens the
// database, says so in the live log, and opens the new file with the tree.
void TestStoreController::damagedFileHalfPutAsideIsFinishedAtTheStart()
{
    StoredPages pages;
    prepareEvents(&pages);
    QFile original(file());
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    {
        DamagedFileSwitch change(file());
        QVERIFY2(change.prepare(1000), qPrintable(change.error()));
        QVERIFY(change.begin());
        QVERIFY(change.step(0)); // the file moved; killed here
    }
    QVERIFY(!QFileInfo::exists(file()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^openDataBase \"The switch to a new database file")));
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("database_damaged_*.db3")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(m_store->logModel().rowCount(), 1);
    const QString line = m_store->logModel().index(0).data(LogListModel::TextRole).toString();
    QVERIFY2(line.startsWith(QStringLiteral("The switch to a new database file that the last run began is finished: "))
                 && line.contains(aside.first()),
             qPrintable(line));
    QVERIFY(m_store->stopDatabaseWriter());
    QCOMPARE(rowsOf(QStringLiteral("SELECT id, name FROM initdata ORDER BY id")), QStringLiteral("0|Objects;1|Path;5|Gate"));
    QCOMPARE(rowsOf(QStringLiteral("SELECT count(*) FROM logdata")), QStringLiteral("0"));
    QFile moved(m_dir->filePath(aside.first()));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QVERIFY(moved.readAll() == before);
}

// The parts of copies that a kill left in a backup folder go at the start and
// before the next copy; one that another process still writes stays.
void TestStoreController::leftoverPartsGoAtTheStartAndBeforeACopy()
{
    const QString folder = m_dir->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const auto leave = [&folder](const QString &name) {
        QFile part(folder + QLatin1Char('/') + name);
        return part.open(QIODevice::WriteOnly) && part.write("half a copy") > 0;
    };
    QVERIFY(leave(QStringLiteral("database_11_03_24__9_00_00.db3.part-Ab12Cd")));
    QVERIFY(leave(QStringLiteral("database_11_03_24__9_00_00.db3.part-Ab12Cd-journal")));
    const QString held = folder + QStringLiteral("/database_11_03_24__9_30_00.db3.part-Ef34Gh");
    QVERIFY(leave(QFileInfo(held).fileName()));
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
    const auto release = qScopeGuard([fd] { ::close(fd); });

    SettingDialog settings;
    settings.addBackupDir(folder);
    m_store.reset();
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, &settings);
    const auto stop = qScopeGuard([this] { m_store.reset(); }); // before the settings it reads
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StoreCopy the part of a copy that was never "
                                                                         "finished is removed: .*part-Ab12Cd\"$")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StoreCopy the part of a copy that was never "
                                                                         "finished is removed: .*part-Ab12Cd-journal\"$")));
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    QTRY_VERIFY(!m_store->copiesWaiting());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(held).fileName()});

    QVERIFY(leave(QStringLiteral("database_11_03_24__10_00_00.db3.part-Ij56Kl")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StoreCopy the part of a copy that was never "
                                                                         "finished is removed: .*part-Ij56Kl\"$")));
    m_store->backupDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->copiesWaiting(), 30000);
    const QStringList left = QDir(folder).entryList(QDir::Files);
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(QFileInfo(held).fileName()));
    QVERIFY(left.contains(QFileInfo(StoreMaintenance::backupFileName(folder, m_store->lastBackupTime())).fileName()));
    QCOMPARE(m_store->logModel().rowCount(), 0);
}

// A backup folder that is gone (a disk not mounted, a share away) is not made
// again and gets no copy; the copy there is told as the folder's absence: a
// critical line (the log file's) and a live-log line at every copy, and one
// box of information for each folder in a run, however many copies find it
// gone. The folders that are there get their copies, and the operator's
// description goes beside the first of them.
void TestStoreController::aBackupFolderThatIsGoneIsToldOnceARun()
{
    const QString copies = m_dir->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(copies));
    const QString gone = m_dir->filePath(QStringLiteral("unmounted/backup"));
    const QString alsoGone = m_dir->filePath(QStringLiteral("share"));
    SettingDialog settings;
    for (const QString &folder : {gone, copies, alsoGone})
        settings.addBackupDir(folder);
    m_store.reset();
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, &settings);
    const auto release = qScopeGuard([this] { m_store.reset(); }); // before the settings it reads
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    QTRY_VERIFY(!m_store->copiesWaiting()); // the start's sweep

    const auto told = [](const QString &folder) {
        return QStringLiteral("The backup folder \"%1\" does not exist: no copy of the database is made in it. The "
                              "folders are listed under \"Back up to:\" in the settings (page \"Database\").")
            .arg(QDir::toNativeSeparators(folder));
    };
    ShownBoxes shown;
    const QDateTime first = QDateTime::currentDateTime().addSecs(-3600); // the described copy's name is now's
    const int orders = 3;
    for (int order = 0; order < orders; ++order) {
        for (const QString &folder : {gone, alsoGone})
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("%1 \"%2\"")
                                                               .arg(order == 1 ? QStringLiteral("sltDesrDatabase")
                                                                               : QStringLiteral("backupDatabase"),
                                                                    told(folder))));
        if (order == 1)
            m_store->backupWithDescription(QStringLiteral("before the move"));
        else
            m_store->backupDatabase(first.addSecs(order * 10));
        QVERIFY(m_store->copiesWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->copiesWaiting(), 30000); // the order made
        m_store->database().run([](QSqlDatabase &) {});
        QCoreApplication::processEvents(); // the copy thread's news
    }
    QVERIFY(!QFileInfo::exists(gone) && !QFileInfo::exists(alsoGone) && !QFileInfo::exists(QFileInfo(gone).path()));
    const QStringList made = QDir(copies).entryList(QDir::Files);
    QCOMPARE(made.filter(QRegularExpression(QStringLiteral("^database_.*\\.db3$"))).size(), orders);
    QCOMPARE(made.filter(QRegularExpression(QStringLiteral("^database_descr_.*\\.txt$"))).size(), 1);

    QStringList lines;
    for (int row = 0; row < m_store->logModel().rowCount(); ++row)
        lines << m_store->logModel().index(row).data(LogListModel::TextRole).toString();
    QCOMPARE(lines.count(told(gone)), orders);
    QCOMPARE(lines.count(told(alsoGone)), orders);
    QCOMPARE(lines.size(), 2 * orders); // nothing else: no copy failed as such

    QTRY_COMPARE(shown.visible().size(), 2);
    QStringList boxes;
    for (QMessageBox *box : shown.visible()) {
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->windowTitle(), QStringLiteral("Database copy"));
        boxes << box->text();
    }
    boxes.sort();
    QStringList expected{told(gone), told(alsoGone)};
    expected.sort();
    QCOMPARE(boxes, expected);
}

void TestStoreController::aCopyUnderWayIsNotMade_data()
{
    QTest::addColumn<bool>("quit"); // else the file is found damaged and put aside
    QTest::newRow("the quit") << true;
    QTest::newRow("the file put aside") << false;
}

// A copy under way when the station quits, or when its file is found damaged
// and put aside, is not made: nothing of it is left in the folder, and the
// log file (the live log for the damage) says so. The store's events are all
// in the file.
void TestStoreController::aCopyUnderWayIsNotMade()
{
    QFETCH(bool, quit);
    const QString folder = m_dir->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    SettingDialog settings;
    settings.addBackupDir(folder);
    m_store.reset();
    QFile::remove(file());
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, &settings);
    const auto stop = qScopeGuard([this] { m_store.reset(); }); // before the settings it reads
    QCOMPARE(m_store->openDatabase(file()), EventStore::Created);
    QVERIFY(fillEvents(m_store->database(), 500000)); // its copy takes far longer than the steps below
    m_store->backupDatabase();
    for (int i = 0; i < 60000 && QDir(folder).isEmpty(); ++i)
        QTest::qWait(1);
    QVERIFY(!QDir(folder).isEmpty());
    QVERIFY(m_store->copiesWaiting());
    postEvent(5, QStringLiteral("2024-03-12T09:00:00"), EventCode::ConnectionLost);
    if (quit) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StoreCopy the copy .* was stopped before it was whole$")));
        QTest::ignoreMessage(QtWarningMsg, "backupDatabase a copy under way at the quit is not made");
        QVERIFY(m_store->stopDatabaseWriter());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QCOMPARE(rowsOf(QStringLiteral("SELECT count(*) FROM logdata")), QStringLiteral("500001"));
        return;
    }
    m_store->database().fileDamaged(QStringLiteral("found by the test"), m_store->database().fileGeneration());
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->copiesWaiting(), 30000);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!storageBoxText().isEmpty(), 30000);
    QStringList lines;
    for (int row = 0; row < m_store->logModel().rowCount(); ++row)
        lines << m_store->logModel().index(row).data(LogListModel::TextRole).toString();
    const QStringList notMade = lines.filter(QRegularExpression(QStringLiteral(
        "^(The database file is damaged: no copy of it is made; the copies made before are kept\\.\r\nfound by the test"
        "|unable to copy file .*the database file was found damaged)")));
    QVERIFY2(notMade.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
}

// A station that runs for days on one core makes the schedule's copy every
// day, the one before removed, and the operator's described copy asked a few
// seconds after one of them: each is made, once the one before has ended,
// however the copy thread and the window thread are scheduled. The clock is
// the schedule's: the days are jumped over, not waited for.
void TestStoreController::dailyCopiesOnSeveralDaysOfOneRun()
{
    const QString folder = m_dir->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    SettingDialog settings;
    settings.addBackupDir(folder);
    settings.makeCopy = true;
    settings.modeCopy = Schedule::Everyday;
    settings.timeMakeCopy = QTime(2, 0);
    settings.removeCopy = true;
    settings.makeClean = false;
    m_store.reset();
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, &settings);
    const auto stop = qScopeGuard([this] { m_store.reset(); }); // before the settings it reads
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    const OneCore oneCore;
    QVERIFY(oneCore.pinned());

    const QDate first(2024, 3, 11);
    QDateTime now(first, QTime(1, 59, 55));
    m_store->startSchedule(now, QDateTime(first.addDays(-1), QTime(2, 0)));
    QCOMPARE(m_store->backupCountdown(), 5);
    // Second by second; a long span is jumped over but for its last seconds,
    // its countdowns moved with the clock.
    const auto tickTo = [&](const QDateTime &to) {
        const int skipped = int(qMax<qint64>(0, now.secsTo(to) - 3));
        if (skipped > 0) {
            m_store->setBackupCountdown(qMax(1, m_store->backupCountdown() - skipped));
            m_store->setCleanCountdown(qMax(1, m_store->cleanCountdown() - skipped));
            m_store->setCommitCountdown(qMax(1, m_store->commitCountdown() - skipped));
            now = now.addSecs(skipped);
        }
        while (now < to) {
            now = now.addSecs(1);
            m_store->tick(now);
        }
    };
    const auto copiesEnded = [this] {
        return EventWait::until([this] { return !m_store->copiesWaiting(); }, 30000);
    };
    QString described;
    for (int day = 0; day < 7; ++day) {
        const QDateTime due(first.addDays(day), QTime(2, 0));
        postEvent(5, due.addSecs(-10).toString(Qt::ISODate), EventCode::ConnectionLost);
        tickTo(due);
        QVERIFY2(copiesEnded(), qPrintable(QStringLiteral("the copy of day %1 never ended").arg(day)));
        QCOMPARE(m_store->lastBackupTime(), due);
        const QString copy = StoreMaintenance::backupFileName(folder, due);
        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        QCOMPARE(sqliteShell(copy, QStringLiteral("SELECT count(*) FROM logdata;")), QString::number(day + 1));
        if (day > 0) // the one before went with it
            QVERIFY(!QFileInfo::exists(StoreMaintenance::backupFileName(folder, due.addDays(-1))));
        if (day == 0) {
            tickTo(due.addSecs(3));
            m_store->backupWithDescription(QStringLiteral("after the first copy"));
            QVERIFY2(copiesEnded(), "the described copy never ended");
            const QStringList texts = QDir(folder).entryList({QStringLiteral("database_descr*.txt")}, QDir::Files);
            QCOMPARE(texts.size(), 1);
            described = QDir(folder).filePath(QString(texts.first()).replace(QLatin1String("_descr"), QString())
                                                  .replace(QLatin1String(".txt"), QLatin1String(".db3")));
        }
        QVERIFY2(QFileInfo::exists(described), qPrintable(described));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3); // the day's copy, the described one and its text
    }
    QCOMPARE(m_store->logModel().rowCount(), 0); // nothing failed
    // Nothing is under way at the quit, and none is said to be.
    QVERIFY(m_store->stopDatabaseWriter());
}

// The station quits while another program holds the write lock and its
// events are refused: the quit's steps (the copies and the checks stopped,
// the events of the quit queued, the last try, the final commit, the close)
// run out one wait for the lock between them, that of the last try; every
// event is counted as not stored.
void TestStoreController::theQuitBesideAnotherProgramsWriteLockWaitsOnce()
{
    m_store.reset();
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, nullptr);
    m_store->database().setBusyTimeoutMs(2000);
    m_store->database().setRetryIntervalMs(20);
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    const QDateTime start(QDate(2024, 3, 12), QTime(9, 0));
    m_store->startSchedule(start, QDateTime());
    for (int second = 1; second <= StoreController::FirstCheckDelay; ++second)
        m_store->tick(start.addSecs(second)); // the checks' thread runs
    WriteLock holder;
    QVERIFY(holder.take(file()));
    for (int i = 0; i < 20; ++i)
        postEvent(5, QStringLiteral("2024-03-12T09:00:10"), EventCode::ConnectionLost);
    QTRY_COMPARE_WITH_TIMEOUT(m_store->database().keptEvents(), qint64(20), 30000);
    const BusyWait &busy = m_store->database().busyWait();
    const qint64 refused = busy.waits();
    QTRY_VERIFY_WITH_TIMEOUT(busy.waits() > refused, 30000); // a retry waits
    const qint64 ranOut = busy.runOut();
    for (int i = 0; i < 5; ++i) // the events of the quit
        postEvent(5, QStringLiteral("2024-03-12T09:00:11"), EventCode::ConnectionLost);
    QString error;
    QVERIFY(!m_store->stopDatabaseWriter(&error));
    QVERIFY2(error.startsWith(QStringLiteral("25 events could not be stored\r\n")), qPrintable(error));
    QCOMPARE(busy.runOut() - ranOut, qint64(1));
    holder.release();
    QCOMPARE(rowsOf(QStringLiteral("SELECT count(*) FROM logdata")), QStringLiteral("0"));
}

// What the rolling check leaves out (an index in an order that this station
// lacks) is told once in the live log and the log file, with the engine's
// reason, however many rounds pass; and once when it reads every tree again.
void TestStoreController::theRollingCheckTellsWhatItLeavesOutOnce()
{
    m_store.reset(); // the file of init() gives way to one of its own
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file() + suffix);
    m_store = std::make_unique<StoreController>(m_nodes, m_texts, m_levels, nullptr);
    StoredPages pages;
    prepareEvents(&pages);
    QVERIFY(withOtherOrder(file(), "CREATE INDEX logdata_other ON logdata(date COLLATE other_order);"));
    QCOMPARE(m_store->openDatabase(file()), EventStore::Opened);
    const QDateTime start(QDate(2024, 3, 12), QTime(9, 0));
    m_store->startSchedule(start, QDateTime());
    int second = 0;
    const auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i, ++second) {
            m_store->tick(start.addSecs(second + 1));
            QElapsedTimer waited;
            waited.start();
            while ((m_store->check().stepping() || m_store->check().isRunning()) && waited.elapsed() < 60000)
                QTest::qWait(1);
        }
        QCoreApplication::processEvents();
    };
    const auto lines = [this](const QString &beginning) {
        QStringList found;
        for (int row = 0; row < m_store->logModel().rowCount(); ++row) {
            const QString line = m_store->logModel().index(row).data(LogListModel::TextRole).toString();
            if (line.startsWith(beginning))
                found << line;
        }
        return found;
    };
    const QString leavesOut = QStringLiteral("The rolling check of the database file leaves out: ");
    const QString everyTree = QStringLiteral("The rolling check of the database file reads every table and index again.");
    ticks(StoreController::FirstCheckDelay + 200); // rounds of the small file
    QCOMPARE(lines(leavesOut),
             QStringList{leavesOut + QStringLiteral("index \"logdata_other\": no such collation sequence: other_order")});
    QCOMPARE(lines(everyTree), QStringList());
    QVERIFY(withOtherOrder(file(), "DROP INDEX logdata_other;"));
    ticks(200);
    QCOMPARE(lines(leavesOut).size(), 1);
    QCOMPARE(lines(everyTree), QStringList{everyTree});
    QCOMPARE(lines(QStringLiteral("The rolling check of the database file cannot")), QStringList());
    QVERIFY(m_store->stopDatabaseWriter());
}

QTEST_MAIN(TestStoreController)
#include "tst_storecontroller.moc"
