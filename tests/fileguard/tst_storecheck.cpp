// The engine's checks of the station database: the node tables before the
// tree is loaded, the whole file in the background.
#include <QAtomicInt>
#include <QDate>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTime>

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include "peerprocess.h"
#include "stationdatabase.h"
#include "core/eventcodes.h"
#include "fileguard/checkpointgate.h"
#include "store/eventstore.h"
#include "fileguard/storecheck.h"
#include "store/storerows.h"
#include "stationlines.h"
#include "storetestutil.h"

namespace {

// The station database of the damage tests (see sharedDamageFixture); each
// test damages a copy.
QString fixture()
{
    return sharedDamageFixture();
}

// Steps of `check`, each once the one before has ended, until it told
// `told` results or `steps` steps were made; the steps made.
int stepUntil(StoreCheck &check, const QSignalSpy &finished, int told, int steps,
              const std::function<void()> &eachStep = {})
{
    int made = 0;
    while (made < steps && finished.count() < told) {
        if (eachStep)
            eachStep();
        check.step();
        ++made;
        QElapsedTimer waited;
        waited.start();
        while (check.stepping() && waited.elapsed() < 60000)
            QThread::msleep(1);
        QCoreApplication::processEvents(); // its result, if it told one
    }
    return made;
}

// One event of node 1 at the store, the `n`-th of the test.
void postEvent(EventStore &store, int n)
{
    store.postEvents({EventRow{1, QDateTime(QDate(2024, 3, 12), QTime(0, 0)).addSecs(n).toString(Qt::ISODate),
                               EventCode::ConnectionLost, n}});
}

// `check` watches `file` of `store` in rounds of `roundSteps` steps; its
// first full check has found the file sound.
void firstCheck(StoreCheck &check, EventStore &store, const QString &file, int roundSteps, const QSignalSpy &finished)
{
    check.setFile(file, 1000);
    check.setGate(&store.checkpointGate());
    check.setRoundSteps(roundSteps);
    QVERIFY(check.start());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(finished.first().first().value<StoreCheck::Result>().outcome, StoreCheck::Result::Sound);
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
    void theGateTellsWritesOfOthers();
    void damageUnderTheRunningStoreIsFound_data();
    void damageUnderTheRunningStoreIsFound();
    void writesThatLeaveTheFileSoundAreNoDamage_data();
    void writesThatLeaveTheFileSoundAreNoDamage();
    void aWriteOfAnotherThatCannotBeCheckedKeepsTheCheckpointsHeld();
    void theRollingCheckTellsWhatItCannotDoOnce();
    void theChecksWriteTheLinesBenchmarksRead();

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

// The lock around the station's checkpoints tells a change of the file made
// outside it, by anyone, and holds the checkpoints from then until the full
// check found the file sound; what changes it inside is the station's own.
void TestStoreCheck::theGateTellsWritesOfOthers()
{
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    const auto write = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.seek(4096 * 3) && f.write(QByteArray(16, '\0')) == 16;
    };
    CheckpointGate gate;
    QVERIFY(write()); // before the watch
    QVERIFY(gate.watch(file));
    QVERIFY(gate.watching());
    {
        QMutexLocker own(&gate);
        QVERIFY(write());
        QVERIFY(!gate.held());
    }
    QCOMPARE(gate.ownWrites(), qint64(1));
    QVERIFY(!gate.takeWritesOfOthers());

    QVERIFY(write()); // another's
    {
        QMutexLocker checkpoint(&gate);
        QVERIFY(gate.held()); // before the checkpoint that took the lock looks
    }
    QCOMPARE(gate.ownWrites(), qint64(1));
    QVERIFY(gate.takeWritesOfOthers());
    QVERIFY(!gate.takeWritesOfOthers()); // told once
    QVERIFY(gate.held());
    QVERIFY(write()); // another's again, during the full check
    gate.release();
    QVERIFY(gate.held()); // that one is checked first
    QVERIFY(gate.takeWritesOfOthers());
    gate.release();
    QVERIFY(!gate.held());

    // Held without a write (damage met elsewhere) and released by the check.
    gate.hold();
    QVERIFY(gate.held());
    QVERIFY(!gate.takeWritesOfOthers());
    gate.release();
    QVERIFY(!gate.held());

    gate.unwatch();
    QVERIFY(write());
    QVERIFY(!gate.takeWritesOfOthers());
    QVERIFY(!gate.held());
}

void TestStoreCheck::damageUnderTheRunningStoreIsFound_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("name"); // the table or index damaged
    QTest::addColumn<bool>("mapped");  // written so that the file system tells no write
    QTest::addColumn<QString>("found"); // in what is told
    const struct
    {
        const char *row;
        PageDamage how;
        const char *name;
    } damages[] = {{"the inner page of the events", OverwrittenInner, "logdata"},
                   {"the inner page of the date index", OverwrittenInner, "logdata_date"},
                   {"the inner page of the device index", OverwrittenInner, "logdata_id_date"},
                   {"a leaf of the date index", OverwrittenLeaf, "logdata_date"},
                   {"a page of XEL-08 settings", OverwrittenLeaf, "xeldata"},
                   {"every page but the first", EveryPageButTheFirst, "logdata"}};
    for (const auto &d : damages) {
        QTest::addRow("%s, written", d.row) << int(d.how) << QString::fromLatin1(d.name) << false << QString();
        QTest::addRow("%s, through a mapping", d.row)
            << int(d.how) << QString::fromLatin1(d.name) << true
            << (d.how == EveryPageButTheFirst ? QString() : QStringLiteral("\"%1\"").arg(QLatin1String(d.name)));
    }
}

// Pages overwritten under a running store after its first full check and a
// round of the rolling check while events came: a write through the file
// system is seen at the next step and holds the checkpoints at once, and the
// full check that follows tells the damage; damage the file system does not
// tell is met by the rolling check within one round of steps, which holds the
// checkpoints too. (A page of which the write-ahead log holds a copy is read
// from there, and the next checkpoint writes that copy over the damage: the
// events that come go to the edge of each tree, whose pages the store writes
// anew from its cache. The pages damaged here stay as the damage left them.)
void TestStoreCheck::damageUnderTheRunningStoreIsFound()
{
    QFETCH(int, how);
    QFETCH(QString, name);
    QFETCH(bool, mapped);
    QFETCH(QString, found);
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    // No checkpoint of the station's runs while the test writes: the write
    // is the test's alone (see theGateTellsWritesOfOthers). The log is put
    // into the file at each commit, so that the pages the events changed are
    // read from the file again, not from the log. A truncation that a step's
    // read kept from running is not tried again on its own a second later
    // (it could fall on the test's write, which would count as the station's).
    store.setCheckpointIntervalMs(3600 * 1000);
    store.setWalLimitBytes(8 * 1024);
    store.setRetryIntervalMs(3600 * 1000);
    QCOMPARE(store.open(file).status, EventStore::Opened);
    StoreCheck check;
    constexpr int roundSteps = 10;
    QSignalSpy finished(&check, &StoreCheck::finished);
    firstCheck(check, store, file, roundSteps, finished);
    if (QTest::currentTestFailed())
        return;
    int events = 0;
    const auto eventsCome = [&] {
        for (int i = 0; i < 20; ++i)
            postEvent(store, events++);
    };
    // A round and more of sound steps: nothing told.
    QCOMPARE(stepUntil(check, finished, 2, roundSteps + 2, eventsCome), roundSteps + 2);
    // The events are committed (the first commit put the log into the file),
    // and the store is idle: the write below is the test's alone.
    store.run([](QSqlDatabase &) {});
    store.run([](QSqlDatabase &) {});

    // The write is made on the store's thread, as a job of its own: no commit
    // or truncation of the station's can overlap it (a write made during one
    // of the station's own checkpoints is taken for the station's).
    bool written = false;
    store.run([&](QSqlDatabase &) { written = damagePages(file, PageDamage(how), name, mapped); });
    QVERIFY(written);
    const int steps = stepUntil(check, finished, 2, roundSteps + 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
    const auto told = finished.last().first().value<StoreCheck::Result>();
    QCOMPARE(told.outcome, StoreCheck::Result::Damaged);
    QVERIFY2(told.findings.contains(found), qPrintable(told.findings));
    if (!mapped)
        QCOMPARE(steps, 1); // the first step saw the write
    QVERIFY(store.checkpointGate().held());
    QVERIFY(store.thread()->checkpointsStopped());
    // Nothing more is looked at.
    QCOMPARE(stepUntil(check, finished, 3, 3), 3);
    QCOMPARE(finished.count(), 2);
    check.stop();
    store.stop();
}

void TestStoreCheck::writesThatLeaveTheFileSoundAreNoDamage_data()
{
    QTest::addColumn<bool>("byAnother"); // another program checkpoints, else the station
    QTest::addColumn<bool>("staying");   // it has the file open through the engine while it does
    QTest::newRow("the station's own checkpoints and clean-up") << false << false;
    QTest::newRow("another program's checkpoint, the program gone at once") << true << false;
    QTest::newRow("checkpoints of another program that has the file open") << true << true;
}

// The station's checkpoints (every few milliseconds here, and truncations at
// the commits), its clean-up that frees pages in the middle of the walk and
// new events at every step never count as writes of others, nor as damage,
// over rounds of the rolling check. Nor do the checkpoints of another program
// that has the file open as it makes them (a report, a shell that writes):
// they copy its own commits into the file, and the checks leave them be. A
// checkpoint whose program has gone by the time the change is seen is a
// write of another: the checkpoints wait for the full check, which finds the
// file sound, and then go on.
void TestStoreCheck::writesThatLeaveTheFileSoundAreNoDamage()
{
    QFETCH(bool, byAnother);
    QFETCH(bool, staying);
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    store.setCheckpointIntervalMs(byAnother ? 3600 * 1000 : 5);
    if (!byAnother) // the log is truncated at nearly every commit
        store.setWalLimitBytes(64 * 1024);
    QCOMPARE(store.open(file).status, EventStore::Opened);
    StoreCheck check;
    constexpr int roundSteps = 6;
    QSignalSpy finished(&check, &StoreCheck::finished);
    firstCheck(check, store, file, roundSteps, finished);
    if (QTest::currentTestFailed())
        return;
    int events = 0;
    int step = 0;
    const auto eventsCome = [&] {
        for (int i = 0; i < 200; ++i)
            postEvent(store, events++);
        if (++step == roundSteps) // the oldest half of the events goes
            store.deleteEventsBefore(QDateTime(QDate(2024, 3, 10), QTime(12, 0)), QStringLiteral("clean-up failed"));
    };
    if (staying) {
        QProcess other;
        const auto endOther = qScopeGuard([&other] {
            other.kill(); // by its PID
            other.waitForFinished(10000);
        });
        other.start(QStringLiteral("sqlite3"), {file});
        QVERIFY(other.waitForStarted(10000));
        QCOMPARE(stepUntil(check, finished, 2, 2, eventsCome), 2);
        // Its commits and checkpoints between the steps of rounds of the
        // rolling check: none starts a full check, none holds the checkpoints.
        int copied = 0;
        for (int round = 0; round < 2 * roundSteps; ++round) {
            const QList<QByteArray> answer = shellAnswer(other, "INSERT INTO logdata(id, date, type, channel) VALUES "
                                                                "(1, '2024-03-11T00:00:00', 6, " + QByteArray::number(round)
                                                                    + ");\nPRAGMA wal_checkpoint(PASSIVE);")
                                                     .split('|');
            QCOMPARE(answer.size(), 3);
            copied += answer.at(2).toInt();
            QCOMPARE(stepUntil(check, finished, 2, 1, eventsCome), 1);
            QVERIFY(!store.checkpointGate().held());
        }
        QVERIFY(copied > 0);
        QVERIFY(store.checkpointGate().othersCheckpoints() > 0);
        QCOMPARE(finished.count(), 1);
        other.write(".quit\n");
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(20000));
    } else if (byAnother) {
        QCOMPARE(stepUntil(check, finished, 2, 2, eventsCome), 2);
        store.run([](QSqlDatabase &) {}); // committed: the log holds frames
        store.run([](QSqlDatabase &) {});
        const QString answer = sqliteShell(file, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE);"));
        QVERIFY2(answer.startsWith(QLatin1String("0|")) && !answer.endsWith(QLatin1String("|0")), qPrintable(answer));
        QCOMPARE(stepUntil(check, finished, 2, 1, eventsCome), 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
        QCOMPARE(finished.last().first().value<StoreCheck::Result>().outcome, StoreCheck::Result::Sound);
        QVERIFY(!store.checkpointGate().held());
    }
    const int told = int(finished.count());
    QCOMPARE(stepUntil(check, finished, told + 1, 4 * roundSteps, eventsCome), 4 * roundSteps);
    store.run([](QSqlDatabase &) {});
    QCOMPARE(finished.count(), told);
    QVERIFY(!store.checkpointGate().held());
    QVERIFY(!store.thread()->checkpointsStopped());
    if (!byAnother)
        QVERIFY(store.checkpointGate().ownWrites() > 0);
    check.stop();
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// Another program wrote into the file, and the full check cannot be made (the
// file is not where it was): the checkpoints stay held, and the check is made
// again a minute of steps later; once it finds the file sound, they go on.
void TestStoreCheck::aWriteOfAnotherThatCannotBeCheckedKeepsTheCheckpointsHeld()
{
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    EventStore store;
    store.setCheckpointIntervalMs(3600 * 1000);
    QCOMPARE(store.open(file).status, EventStore::Opened);
    StoreCheck check;
    QSignalSpy finished(&check, &StoreCheck::finished);
    firstCheck(check, store, file, 4, finished);
    if (QTest::currentTestFailed())
        return;
    {
        // The same bytes written again: a write of another that changes nothing.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray header = f.read(100);
        QVERIFY(f.seek(0) && f.write(header) == 100);
    }
    const QString away = file + QStringLiteral(".away");
    QVERIFY(QFile::rename(file, away));
    QCOMPARE(stepUntil(check, finished, 2, 1), 1);
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.last().first().value<StoreCheck::Result>().outcome, StoreCheck::Result::NotChecked);
    QVERIFY(store.checkpointGate().held());
    QVERIFY(store.thread()->checkpointsStopped());
    QVERIFY(QFile::rename(away, file));
    QCOMPARE(stepUntil(check, finished, 3, StoreCheck::MaxWaitingSteps - 2), StoreCheck::MaxWaitingSteps - 2);
    QVERIFY(store.checkpointGate().held()); // not tried again yet
    QCOMPARE(stepUntil(check, finished, 3, 3), 2);
    QTRY_COMPARE(finished.count(), 3);
    QCOMPARE(finished.last().first().value<StoreCheck::Result>().outcome, StoreCheck::Result::Sound);
    QVERIFY(!store.checkpointGate().held());
    QVERIFY(!store.thread()->checkpointsStopped());
}

// The rolling check tells once that it cannot make its steps (the file is
// not there), and once that it makes them again; once that its rounds leave
// a tree out (an index in an order it does not know), and once that they
// read every tree again. Its steps in between tell nothing.
void TestStoreCheck::theRollingCheckTellsWhatItCannotDoOnce()
{
    QTemporaryDir dir;
    const QString prepared = dir.filePath(QStringLiteral("prepared.db3"));
    QVERIFY(QFile::copy(fixture(), prepared));
    QVERIFY(withOtherOrder(prepared, "CREATE INDEX logdata_other ON logdata(date COLLATE other_order);"));
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    StoreCheck check;
    QSignalSpy finished(&check, &StoreCheck::finished);
    QSignalSpy stalled(&check, &StoreCheck::rollingCheckStalled);
    QSignalSpy resumed(&check, &StoreCheck::rollingCheckResumed);
    QSignalSpy leavesOut(&check, &StoreCheck::rollingCheckLeavesOut);
    check.setFile(file, 100);
    check.setRoundSteps(2);
    QVERIFY(check.start());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(finished.first().first().value<StoreCheck::Result>().outcome, StoreCheck::Result::NotChecked);

    const auto steps = [&check](int count) {
        for (int i = 0; i < count; ++i) {
            check.step();
            QElapsedTimer waited;
            waited.start();
            while (check.stepping() && waited.elapsed() < 60000)
                QThread::msleep(1);
        }
        QCoreApplication::processEvents(); // what the steps told
    };
    steps(5);
    QCOMPARE(stalled.count(), 1);
    QVERIFY2(stalled.first().first().toString().contains(QLatin1String("unable to open")),
             qPrintable(stalled.first().first().toString()));
    QCOMPARE(resumed.count(), 0);

    QVERIFY(QFile::rename(prepared, file));
    steps(5);
    QCOMPARE(stalled.count(), 1);
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(leavesOut.count(), 1);
    const QStringList left = leavesOut.first().first().toStringList();
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QStringLiteral("index \"logdata_other\": "))
                 && left.first().contains(QLatin1String("other_order")),
             qPrintable(left.first()));

    QVERIFY(withOtherOrder(file, "DROP INDEX logdata_other;"));
    steps(5);
    QCOMPARE(leavesOut.count(), 2);
    QCOMPARE(leavesOut.last().first().toStringList(), QStringList());
    QCOMPARE(stalled.count(), 1);
    QCOMPARE(resumed.count(), 1);
    QCOMPARE(finished.count(), 1); // nothing damaged
    check.stop();
}

// The lines of the checks that the benchmarks read (stationlines.txt), with
// their figures: the full check's time; each round of the rolling check, its
// number, the file's pages, its steps and the pages read.
void TestStoreCheck::theChecksWriteTheLinesBenchmarksRead()
{
    QTemporaryDir dir;
    const QString file = copy(dir);
    QVERIFY(!file.isEmpty());
    const QRegularExpression fullLine = stationLine(QStringLiteral("full_check"));
    const QRegularExpression roundLine = stationLine(QStringLiteral("rolling_round"));
    QVERIFY2(fullLine.isValid() && roundLine.isValid(), "tests/support/stationlines.txt names no such line");
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const qint64 pages = QFileInfo(file).size() / 4096;
    const MessageCapture said;
    StoreCheck check;
    QSignalSpy finished(&check, &StoreCheck::finished);
    firstCheck(check, store, file, 4, finished);
    const QList<QRegularExpressionMatch> full = said.matches(fullLine);
    QCOMPARE(full.size(), 1);
    bool number = false;
    QVERIFY(full.first().captured(QStringLiteral("ms")).toInt(&number) >= 0 && number);
    for (int i = 0; i < 20 && said.matches(roundLine).size() < 2; ++i)
        stepUntil(check, finished, 2, 1);
    const QList<QRegularExpressionMatch> rounds = said.matches(roundLine);
    QCOMPARE(rounds.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rounds.at(i).captured(QStringLiteral("round")).toInt(), i + 1);
        QVERIFY2(qAbs(rounds.at(i).captured(QStringLiteral("pages")).toLongLong() - pages) <= 2,
                 qPrintable(rounds.at(i).captured(0)));
        QVERIFY(rounds.at(i).captured(QStringLiteral("steps")).toInt() >= 4);
    }
    // Read in all, up to the round's end.
    QVERIFY(rounds.at(0).captured(QStringLiteral("read")).toLongLong() >= pages - 2);
    QVERIFY(rounds.at(1).captured(QStringLiteral("read")).toLongLong()
            > rounds.at(0).captured(QStringLiteral("read")).toLongLong());
    check.stop();
    store.stop();
}

QTEST_GUILESS_MAIN(TestStoreCheck)
#include "tst_storecheck.moc"
