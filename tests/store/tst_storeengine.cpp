// What the store asks of the engine beneath the SQL module: every commit of
// the store's connection raises the file's count of commits, and the engine
// of the SQL module is the one the station calls itself.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <dlfcn.h>

#include <sqlite3.h>

#include "core/eventcodes.h"
#include "store/eventstore.h"
#include "store/storeengine.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"
#include "store/storerows.h"

namespace {

// Refuses "BEGIN" while the flag is set; everything else is allowed.
int refuseBegin(void *flag, int action, const char *what, const char *, const char *, const char *)
{
    const bool refusing = static_cast<QAtomicInt *>(flag)->loadRelaxed() != 0;
    return refusing && action == SQLITE_TRANSACTION && what && std::strcmp(what, "BEGIN") == 0 ? SQLITE_DENY
                                                                                                : SQLITE_OK;
}

// The commits of the file's write-ahead log that did not raise the file's
// count of commits, or that raised it by more than one; empty when every one
// of them raised it by one. A counted commit writes page 1 with the next
// count; one that did not count writes no page 1, or one with the count of
// the commit before it.
QString uncountedCommits(const QString &file)
{
    const EngineFormat::Header header = EngineFormat::fileHeader(file);
    const EngineFormat::Log log = EngineFormat::readLog(EngineFormat::logName(file));
    if (!header.valid || log.commits == 0)
        return QStringLiteral("no log to read");
    QList<quint32> counts;
    for (const EngineFormat::Header &page : log.firstPages)
        if (counts.isEmpty() || counts.constLast() != page.commits)
            counts << page.commits;
    if (counts.isEmpty())
        return QStringLiteral("no commit of %1 raised the count").arg(log.commits);
    QStringList wrong;
    if (counts.first() != header.commits + 1)
        wrong << QStringLiteral("the first commit's count %1 after the file's %2").arg(counts.first()).arg(header.commits);
    if (counts.size() != log.commits)
        wrong << QStringLiteral("%1 commits raised the count, of %2").arg(counts.size()).arg(log.commits);
    for (int i = 1; i < counts.size(); ++i)
        if (counts.at(i) != counts.at(i - 1) + 1)
            wrong << QStringLiteral("from %1 to %2").arg(counts.at(i - 1)).arg(counts.at(i));
    return wrong.join(QStringLiteral("; "));
}

void postEvents(EventStore &store, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        store.post(eventInsertStatement(1, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, i));
}

int storedEvents(EventStore &store)
{
    const SqlResult r = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata"), {}});
    return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toInt() : -1;
}

} // namespace

class TestStoreEngine : public QObject
{
    Q_OBJECT
private slots:
    void everyCommitRaisesTheCount_data();
    void everyCommitRaisesTheCount();
    void beginTellsWhetherATransactionIsOpen();
    void anotherEngineInTheProcessIsRefused();
};

void TestStoreEngine::everyCommitRaisesTheCount_data()
{
    QTest::addColumn<bool>("refuseBegin"); // for a while no transaction can begin
    QTest::newRow("a new file, its events, node rows and a clean-up") << false;
    QTest::newRow("no transaction can begin for a while") << true;
}

// From the new file's tables on, every commit of the store's connection in
// its write-ahead log raises the file's count by one: a kill at any moment
// leaves a log that its marks prove (no full check at the next start). While
// no transaction can begin, no event is written outside one: they wait in
// memory, as on a full disk, and are written, counted, once one can.
void TestStoreEngine::everyCommitRaisesTheCount()
{
    QFETCH(bool, refuseBegin);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    store.setWalLimitBytes(0);                  // the log is never truncated
    store.setCheckpointIntervalMs(3600 * 1000); // nor copied into the file
    store.setRetryIntervalMs(50);
    store.setResumeQuietMs(0);
    QCOMPARE(store.open(file).status, EventStore::Created);
    QSignalSpy failed(&store, &EventStore::storingFailed);
    QSignalSpy resumed(&store, &EventStore::storingResumed);
    postEvents(store, 0, 100);
    QVERIFY(store.commit());
    QVERIFY(store.exec(StoreRows::insertNode(NodeRow{1, QStringLiteral("n"), 1, {}, 0, {}, 0, true})).ok);

    QAtomicInt refusing;
    if (refuseBegin) {
        store.run([&refusing](QSqlDatabase &db) {
            sqlite3_set_authorizer(StoreEngine::handle(db), &::refuseBegin, &refusing);
            refusing.storeRelaxed(1);
            // The open transaction ends (it holds nothing): no other can begin.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK;"));
        });
        postEvents(store, 100, 300);
        QTRY_COMPARE(store.keptEvents(), qint64(300));
        // The failure is told from the database thread through the event loop.
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(storedEvents(store), 100);
        refusing.storeRelaxed(0);
        QTRY_COMPARE(store.keptEvents(), qint64(0));
        QTRY_COMPARE(resumed.size(), 1);
        QCOMPARE(resumed.first().at(0).toInt(), 300);
    } else {
        postEvents(store, 100, 300);
    }
    store.deleteEventsBefore(QDateTime(QDate(2023, 12, 31), QTime(0, 0)), QStringLiteral("clean-up"));
    QVERIFY(store.commit());
    QCOMPARE(storedEvents(store), 400);
    QCOMPARE(uncountedCommits(file), QString());
    QCOMPARE(failed.size(), refuseBegin ? 1 : 0);
    store.stop();
}

void TestStoreEngine::beginTellsWhetherATransactionIsOpen()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("begin-test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.filePath(QStringLiteral("plain.db3")));
        QVERIFY(db.open());
        QVERIFY(!StoreEngine::inTransaction(db));
        QVERIFY(StoreEngine::begin(db));
        QVERIFY(StoreEngine::inTransaction(db));
        QVERIFY(StoreEngine::begin(db)); // one is open already
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t(a);")));
        QVERIFY(StoreEngine::commit(db, true));
        QVERIFY(!StoreEngine::inTransaction(db));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version;")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        // A transaction that only read leaves the count.
        QVERIFY(StoreEngine::begin(db));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t;")) && q.next());
        q.finish();
        QVERIFY(StoreEngine::commit(db, true));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version;")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        QAtomicInt refusing(1);
        sqlite3_set_authorizer(StoreEngine::handle(db), &::refuseBegin, &refusing);
        QSqlError error;
        QVERIFY(!StoreEngine::begin(db, &error));
        QVERIFY2(error.text().contains(QLatin1String("not authorized")), qPrintable(error.text()));
        QVERIFY(!StoreEngine::inTransaction(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A second copy of the engine in the process (here one loaded by hand, as a
// plugin that brings its own would) keeps its own locks: the station refuses
// to open its database beside it, says why, and leaves the folder as it was.
void TestStoreEngine::anotherEngineInTheProcessIsRefused()
{
    QString why;
    QVERIFY2(StoreEngine::oneEngineLibrary(&why), qPrintable(why));

    Dl_info ours{};
    QVERIFY(dladdr(reinterpret_cast<void *>(&sqlite3_open_v2), &ours) != 0 && ours.dli_fname);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("libengine-copy.so"));
    QVERIFY(QFile::copy(QString::fromLocal8Bit(ours.dli_fname), copy));
    void *other = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(other, dlerror());
    QVERIFY(!StoreEngine::oneEngineLibrary(&why));
    QVERIFY2(why.contains(copy), qPrintable(why));

    const QString file = dir.filePath(QStringLiteral("database.db3"));
    {
        EventStore store;
        const EventStore::OpenResult opened = store.open(file);
        QCOMPARE(opened.status, EventStore::Unusable);
        QVERIFY2(opened.error.startsWith(QStringLiteral("The database engine beneath the SQL module is not the "
                                                        "station's own: ")),
                 qPrintable(opened.error));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("libengine-copy.so")});
    QCOMPARE(dlclose(other), 0);
    QVERIFY2(StoreEngine::oneEngineLibrary(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestStoreEngine)
#include "tst_storeengine.moc"
