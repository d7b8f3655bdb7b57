// Events survive a hard kill of the station: everything queued more than a
// second before the kill is in the file when it is opened again, also while
// a copy is made.
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>

#include "peerprocess.h"
#include "store/eventstore.h"
#include "fileguard/fileview.h"
#include "store/storecopy.h"
#include "storetestutil.h"

class TestStoreCrash : public QObject
{
    Q_OBJECT
private slots:
    void eventsSurviveSigkill();
    void aLogLeftByAKilledRunIsTruncatedAtStart();
    void aCopyHoldsNoCommitBack();
};

static int lastQueued(const QByteArray &output)
{
    static const QRegularExpression line(QStringLiteral("queued (\\d+)"));
    int n = 0;
    for (auto it = line.globalMatch(QString::fromLatin1(output)); it.hasNext();)
        n = it.next().captured(1).toInt();
    return n;
}

// The events committed into `file` and its log so far, read through a view of
// both (the writer goes on meanwhile); -1 when they cannot be read.
static int committedEvents(const QString &file)
{
    const FileView view(file, true);
    int events = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("committed-events"));
        db.setDatabaseName(view.uri());
        db.setConnectOptions(FileView::connectOptions());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && q.next())
                events = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("committed-events"));
    return events;
}

void TestStoreCrash::eventsSurviveSigkill()
{
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    QVERIFY(QFileInfo::exists(writer));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    PeerProcess child;
    QVERIFY2(child.start(writer, {file}), qPrintable(child.errorString()));
    QVERIFY(child.waitForOutput("queued 2000", 20000));
    const int queuedBefore = lastQueued(child.output());
    // Committed by the writer's own schedule (it asks for no commit): killed
    // once they are in the file or its log, however late a busy machine lets
    // that come.
    for (int i = 0; i < 600 && committedEvents(file) < queuedBefore; ++i)
        QTest::qWait(50);
    QVERIFY2(committedEvents(file) >= queuedBefore,
             qPrintable(QStringLiteral("%1 committed, %2 queued").arg(committedEvents(file)).arg(queuedBefore)));
    QVERIFY(::kill(pid_t(child.pid()), SIGKILL) == 0);
    for (int i = 0; i < 100 && child.isRunning(); ++i)
        QTest::qWait(50);
    QVERIFY(!child.isRunning());

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const SqlResult r = store.exec(SqlStatement{QStringLiteral("SELECT count(*), min(channel) FROM logdata"), {}});
    QVERIFY(r.ok);
    QVERIFY2(r.rows.first().value(0).toInt() >= queuedBefore,
             qPrintable(QStringLiteral("%1 stored, %2 queued").arg(r.rows.first().value(0).toInt()).arg(queuedBefore)));
    QCOMPARE(r.rows.first().value(1).toInt(), 0);
    store.stop();
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// A run killed while it wrote leaves its write-ahead log, up to the limit; the
// next start truncates it at once, so that the log it then writes begins from
// nothing and stays within the limit.
void TestStoreCrash::aLogLeftByAKilledRunIsTruncatedAtStart()
{
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    QVERIFY(QFileInfo::exists(writer));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString wal = file + QStringLiteral("-wal");
    PeerProcess child;
    QVERIFY2(child.start(writer, {file}), qPrintable(child.errorString()));
    QVERIFY(child.waitForOutput("queued 1000", 20000));
    for (int i = 0; i < 400 && committedEvents(file) < 1000; ++i)
        QTest::qWait(50);
    QVERIFY(committedEvents(file) >= 1000);
    QVERIFY(::kill(pid_t(child.pid()), SIGKILL) == 0);
    for (int i = 0; i < 100 && child.isRunning(); ++i)
        QTest::qWait(50);
    QVERIFY(!child.isRunning());
    QVERIFY2(QFileInfo(wal).size() > 0, qPrintable(QString::number(QFileInfo(wal).size())));

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    QVERIFY(store.exec(SqlStatement{QStringLiteral("SELECT 1"), {}}).ok);
    QCOMPARE(QFileInfo(wal).size(), qint64(0));
    const SqlResult r = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata"), {}});
    QVERIFY(r.ok && r.rows.first().value(0).toInt() >= 1000);
    store.stop();
}

// The commits a child reported ("committed N copy S"): the last N, and how
// many came while the copy's part was there (S 1) and once it had its name (S 2).
struct Reported
{
    int last = 0;
    int whileCopying = 0;
    int afterTheCopy = 0;
};

static Reported reportedCommits(const QByteArray &output)
{
    static const QRegularExpression line(QStringLiteral("committed (\\d+) copy (\\d)"));
    Reported r;
    for (auto it = line.globalMatch(QString::fromLatin1(output)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r.last = m.captured(1).toInt();
        r.whileCopying += m.captured(2) == QLatin1String("1");
        r.afterTheCopy += m.captured(2) == QLatin1String("2");
    }
    return r;
}

// A copy is made on its own connection beside the storing: the commits go on
// while it is made (counted, not timed), and a kill in the middle of it loses
// none of them. The part of the copy it leaves is removed by the next sweep
// of the folder, unless a live process holds it (a copy of another station
// under way in a shared folder).
void TestStoreCrash::aCopyHoldsNoCommitBack()
{
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    QVERIFY(QFileInfo::exists(writer));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString folder = dir.filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    constexpr int history = 500000; // a copy of it takes far longer than a few commits
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        QVERIFY(fillEvents(store, history));
        store.stop();
    }
    const QString copy = folder + QStringLiteral("/database_copy.db3");
    PeerProcess child;
    QVERIFY2(child.start(writer, {file, QStringLiteral("--copy-beside"), copy}), qPrintable(child.errorString()));
    QVERIFY(child.waitForOutput("copying", 20000));
    // It kills itself after its fifth commit while the copy's part is there;
    // one that the copy held back never gets there.
    for (int i = 0; i < 600 && child.isRunning() && reportedCommits(child.output()).afterTheCopy == 0; ++i)
        QTest::qWait(50);
    if (child.isRunning())
        QVERIFY(::kill(pid_t(child.pid()), SIGKILL) == 0);
    for (int i = 0; i < 100 && child.isRunning(); ++i)
        QTest::qWait(50);
    QVERIFY(!child.isRunning());
    const Reported seen = reportedCommits(child.output());
    QVERIFY2(seen.whileCopying >= 5 && seen.afterTheCopy == 0,
             qPrintable(QStringLiteral("%1 commits while the copy was made, %2 after it")
                            .arg(seen.whileCopying).arg(seen.afterTheCopy)));
    QVERIFY(!QFileInfo::exists(copy));
    QStringList left = QDir(folder).entryList(QDir::Files);
    QVERIFY2(left.size() >= 1 && left.first().startsWith(QStringLiteral("database_copy.db3.part-")),
             qPrintable(left.join(QLatin1Char(' '))));

    // Every commit reported before the kill is in the file.
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Opened);
        const SqlResult r = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata"), {}});
        QVERIFY(r.ok);
        QVERIFY2(r.rows.first().value(0).toInt() >= history + seen.last,
                 qPrintable(QStringLiteral("%1 stored, %2 committed").arg(r.rows.first().value(0).toInt())
                                .arg(history + seen.last)));
        store.stop();
    }

    // The sweep: the part the kill left, with its journal, goes; a part that a
    // live process holds stays until it is let go.
    const QString held = folder + QStringLiteral("/database_12_03_24__9_00_00.db3.part-Ab12Cd");
    PeerProcess holder;
    QVERIFY2(holder.start(writer, {QStringLiteral("--hold"), held}), qPrintable(holder.errorString()));
    QVERIFY(holder.waitForOutput("holding", 20000));
    QFile journalOfHeld(held + QStringLiteral("-journal"));
    QVERIFY(journalOfHeld.open(QIODevice::WriteOnly));
    journalOfHeld.close();
    QStringList removed = StoreCopy::removeLeftovers(folder);
    for (QString &name : removed)
        name = QFileInfo(name).fileName();
    removed.sort();
    QCOMPARE(removed, left);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{QFileInfo(held).fileName(), QFileInfo(held).fileName() + QStringLiteral("-journal")}));
    holder.stop();
    QCOMPARE(StoreCopy::removeLeftovers(folder).size(), 2);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestStoreCrash)
#include "tst_storecrash.moc"
