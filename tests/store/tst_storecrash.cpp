// Events survive a hard kill of the station: everything queued more than a
// second before the kill is in the file when it is opened again.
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
#include "store/fileview.h"
#include "storetestutil.h"

class TestStoreCrash : public QObject
{
    Q_OBJECT
private slots:
    void eventsSurviveSigkill();
    void aLogLeftByAKilledRunIsTruncatedAtStart();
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
    QTest::qWait(1500); // more than a second after those were queued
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

QTEST_GUILESS_MAIN(TestStoreCrash)
#include "tst_storecrash.moc"
