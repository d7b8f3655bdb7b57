// The engine's checks of the station database: the node tables before the
// tree is loaded, the whole file in the background.
#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTime>

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "stationdatabase.h"
#include "core/eventcodes.h"
#include "store/eventstore.h"
#include "store/storecheck.h"
#include "store/storerows.h"
#include "storetestutil.h"

namespace {

// The station database of the damage tests (see sharedDamageFixture); each
// test damages a copy.
QString fixture()
{
    return sharedDamageFixture();
}

StoreCheck::Result::Outcome fullCheck(const QString &file, QString *findings)
{
    const StoreCheck::Result r = StoreCheck::check(file, QStringLiteral("tst-check"), 1000);
    *findings = r.findings;
    return r.outcome;
}

} // namespace

class TestStoreCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checksFindTheDamage_data();
    void checksFindTheDamage();
    void aCheckThatCannotBeMadeIsNoDamage_data();
    void aCheckThatCannotBeMadeIsNoDamage();
    void aWriterInProgressDoesNotStopTheCheck();
    void theBackgroundCheckTellsItsResult();
    void aStoppedCheckTellsNothing();

private:
    // A copy of the fixture in `dir`.
    QString copy(const QTemporaryDir &dir) const
    {
        const QString file = dir.filePath(QStringLiteral("database.db3"));
        return QFile::copy(fixture(), file) ? file : QString();
    }
};

void TestStoreCheck::initTestCase()
{
    QVERIFY(!fixture().isEmpty());
}

void TestStoreCheck::checksFindTheDamage_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("name");   // the table or index damaged
    QTest::addColumn<bool>("pagesSound"); // "PRAGMA quick_check" of the whole file finds nothing
    QTest::addColumn<bool>("nodeTables"); // the node tables' check finds it
    QTest::addColumn<QString>("found");   // in what the full check found

    QTest::newRow("a sound file") << int(NoDamage) << QString() << true << false << QString();
    // A misdirected write: each page well formed, in the other's place. Only
    // the index compared with its table shows it.
    QTest::newRow("two leaves of the date index swapped")
        << int(SwappedLeaves) << QStringLiteral("logdata_date") << true << false
        << QStringLiteral("missing from index logdata_date");
    QTest::newRow("two leaves of the device index swapped")
        << int(SwappedLeaves) << QStringLiteral("logdata_id_date") << true << false
        << QStringLiteral("missing from index logdata_id_date");
    QTest::newRow("a page of events") << int(OverwrittenLeaf) << QStringLiteral("logdata") << false << false << QString();
    QTest::newRow("the inner page of the events") << int(OverwrittenInner) << QStringLiteral("logdata") << false << false
                                                  << QString();
    QTest::newRow("the inner page of an index") << int(OverwrittenInner) << QStringLiteral("logdata_date") << false
                                                << false << QString();
    QTest::newRow("a page of node rows") << int(OverwrittenLeaf) << QStringLiteral("initdata") << false << true << QString();
    QTest::newRow("the inner page of the node rows") << int(OverwrittenInner) << QStringLiteral("initdata") << false
                                                     << true << QString();
    QTest::newRow("a page of XEL-08 settings") << int(OverwrittenLeaf) << QStringLiteral("xeldata") << false << true
                                               << QString();
    QTest::newRow("every page but the first") << int(EveryPageButTheFirst) << QStringLiteral("logdata") << false
                                              << true << QString();
}

// The node tables are checked page by page before the tree is loaded; the
// whole file, indexes against their tables, finds the rest, the leaves that
// changed places included.
void TestStoreCheck::checksFindTheDamage()
{
    QFETCH(int, how);
    QFETCH(QString, name);
    QFETCH(bool, pagesSound);
    QFETCH(bool, nodeTables);
    QFETCH(QString, found);
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    QVERIFY(damagePages(file, PageDamage(how), name));

    const QString quick = sqliteShell(file, QStringLiteral("PRAGMA quick_check;"));
    QCOMPARE(quick == QLatin1String("ok"), pagesSound);
    const QString atStart = StoreCheck::nodeTablesDamage(file, QStringLiteral("tst-nodes"), 1000);
    QVERIFY2(atStart.isEmpty() != nodeTables, qPrintable(atStart));
    QString findings;
    const StoreCheck::Result::Outcome outcome = fullCheck(file, &findings);
    QCOMPARE(outcome, how == NoDamage ? StoreCheck::Result::Sound : StoreCheck::Result::Damaged);
    QVERIFY2(findings.contains(found), qPrintable(findings));
    QVERIFY(findings.count(QLatin1Char('\n')) <= 2); // the first few lines only
}

void TestStoreCheck::aCheckThatCannotBeMadeIsNoDamage_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("the file went away") << true << false;
    QTest::newRow("stopped before it began") << false << true;
}

// Only the engine's word that the file is damaged counts as damage: a check
// that could not be made says why, and changes nothing.
void TestStoreCheck::aCheckThatCannotBeMadeIsNoDamage()
{
    QFETCH(bool, removed);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    if (removed)
        QVERIFY(QFile::remove(file));
    QAtomicInt stop(stopped ? 1 : 0);
    const StoreCheck::Result r = StoreCheck::check(file, QStringLiteral("tst-check"), 1000, {}, &stop);
    QCOMPARE(r.outcome, StoreCheck::Result::NotChecked);
    QVERIFY(!r.findings.isEmpty());
    QCOMPARE(QFile::exists(file), !removed);
    if (removed) // at the start, a check that cannot be made refuses the file
        QVERIFY(!StoreCheck::nodeTablesDamage(file, QStringLiteral("tst-nodes"), 1000).isEmpty());
}

// The station writes on while the check reads: a transaction in progress on
// the store's connection neither stops the check nor is seen by it.
void TestStoreCheck::aWriterInProgressDoesNotStopTheCheck()
{
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    bool written = true;
    StoreCheck::Result::Outcome outcome = StoreCheck::Result::NotChecked;
    QString findings;
    store.run([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        for (int i = 0; written && i < 500; ++i)
            written = q.exec(QStringLiteral("INSERT INTO logdata(id, date, type, channel) "
                                            "VALUES(1, '2024-03-11T00:00:00', 6, %1);").arg(i));
        outcome = fullCheck(file, &findings); // before the thread commits them
    });
    QVERIFY(written);
    QCOMPARE(outcome, StoreCheck::Result::Sound);
    store.stop();
}

void TestStoreCheck::theBackgroundCheckTellsItsResult()
{
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    QVERIFY(damagePages(file, SwappedLeaves, QStringLiteral("logdata_date")));
    StoreCheck check;
    QVERIFY(!check.start()); // no file yet
    check.setFile(file, 1000);
    QSignalSpy finished(&check, &StoreCheck::finished);
    QVERIFY(check.start());
    QVERIFY(!check.start() || finished.count() == 0); // one at a time
    QTRY_COMPARE(finished.count(), 1);
    const auto r = finished.first().first().value<StoreCheck::Result>();
    QCOMPARE(r.outcome, StoreCheck::Result::Damaged);
    QVERIFY2(r.findings.contains(QStringLiteral("missing from index logdata_date")), qPrintable(r.findings));
    // Again, on the file put right.
    QFile::remove(file);
    QVERIFY(QFile::copy(fixture(), file));
    QTRY_VERIFY(!check.isRunning()); // its thread ends just after it told
    QVERIFY(check.start());
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.last().first().value<StoreCheck::Result>().outcome, StoreCheck::Result::Sound);
}

// A check stopped (the station quits) tells nothing, whether it was under way
// or had just ended.
void TestStoreCheck::aStoppedCheckTellsNothing()
{
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    StoreCheck check;
    check.setFile(file, 1000);
    QSignalSpy finished(&check, &StoreCheck::finished);
    for (int round = 0; round < 3; ++round) {
        QVERIFY(check.start());
        QThread::msleep(round * 20);
        check.stop();
        QVERIFY(!check.isRunning());
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
    }
}

QTEST_GUILESS_MAIN(TestStoreCheck)
#include "tst_storecheck.moc"
