// The station database at start against the files an operator or a crash
// leaves in its folder: the write-ahead log of a killed run, a copy put back
// over the file, the log of another database, a file another program holds.
// A file the station refuses is left byte for byte as it was, with its log and
// the log's index; a log that is the file's own is taken with every row
// committed into it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>

#include "peerprocess.h"
#include "stationdatabase.h"
#include "core/eventcodes.h"
#include "store/eventstore.h"
#include "store/storeidentity.h"
#include "store/storerows.h"
#include "storetestutil.h"

namespace {

const QStringList folderFiles{QStringLiteral("database.db3"), QStringLiteral("database.db3-wal"),
                              QStringLiteral("database.db3-shm")};

// Every file of the folder (hidden ones too) with a digest of its bytes.
QMap<QString, QByteArray> folderState(const QString &dir)
{
    QMap<QString, QByteArray> state;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(QDir(dir).filePath(name));
        state.insert(name, f.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                               : QByteArray("<folder>"));
    }
    return state;
}

// A station database of `nodes` nodes with a description each (the node rows
// span several pages) and `events` events.
bool makeStation(const QString &file, int nodes, int events)
{
    QList<NodeRow> rows{rootObjectRow()};
    for (int id = 1; id < nodes; ++id)
        rows << NodeRow{id, QStringLiteral("Site %1").arg(id), 0, QString(), (id - 1) / 10,
                        QStringLiteral("the description of site %1, long enough to fill pages").arg(id), 0, true};
    QList<EventRow> eventRows;
    for (int i = 0; i < events; ++i)
        eventRows << EventRow{i % nodes, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, i};
    QString error;
    const bool made = prepareStationDatabase(file, rows, eventInsertStatements(eventRows), &error);
    if (!made)
        qWarning() << error;
    return made;
}

// Runs `sql` on a connection of its own that reads `file` with its log through
// a private view: what the engine would find, without touching the folder.
QString readThroughLog(const QString &file, const QString &sql, bool withLog = true)
{
    const StoreIdentity::FileView view(file, withLog);
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-through-log"));
        db.setDatabaseName(view.path());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read-through-log"));
    return value;
}

// The station's writer, killed hard once its log holds committed events: the
// file keeps its log and the log's index as a crash leaves them.
bool killedRun(const QString &file, bool existing)
{
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    PeerProcess child;
    QStringList args{file};
    if (existing)
        args << QStringLiteral("--existing");
    if (!child.start(writer, args) || !child.waitForOutput("queued 500", 20000))
        return false;
    const QString log = StoreIdentity::logName(file);
    // Several commits of events are in the log.
    for (int i = 0; i < 400 && StoreIdentity::readLog(log).commits < 3; ++i)
        QTest::qWait(50);
    if (StoreIdentity::readLog(log).commits < 3 || ::kill(pid_t(child.pid()), SIGKILL) != 0)
        return false;
    for (int i = 0; i < 100 && child.isRunning(); ++i)
        QTest::qWait(50);
    return !child.isRunning() && QFileInfo::exists(log) && QFileInfo::exists(StoreIdentity::sharedMemoryName(file));
}

// The sqlite3 shell on `file`, given `script` (which ends by printing
// "done"); false when it does not get there.
bool startShell(QProcess &shell, const QString &file, const QByteArray &script)
{
    shell.start(QStringLiteral("sqlite3"), {file});
    if (!shell.waitForStarted(10000))
        return false;
    shell.write(script + "\n.print done\n");
    QByteArray output;
    for (int i = 0; i < 200 && !output.contains("done"); ++i) {
        shell.waitForReadyRead(100);
        output += shell.readAllStandardOutput();
    }
    return output.contains("done");
}

// Kills the shell hard (SIGKILL to its PID): its log stays as it wrote it.
void killShell(QProcess &shell)
{
    shell.kill();
    shell.waitForFinished(10000);
}

bool replaceFile(const QString &file, const QString &with)
{
    return QFile::remove(file) && QFile::copy(with, file);
}

} // namespace

class TestStoreOpen : public QObject
{
    Q_OBJECT
private slots:
    void refusalsLeaveTheFolderAsItWas_data();
    void refusalsLeaveTheFolderAsItWas();
    void theFilesOwnLogIsTaken_data();
    void theFilesOwnLogIsTaken();
    void aFileWithoutIdentityIsGivenOne();
    void anotherProgramHasTheFileOpen_data();
    void anotherProgramHasTheFileOpen();
};

enum Refusal {
    DamagedBesideItsLog,
    OlderCopyBesideKilledRun,
    CopyBesideNewDatabasesLog,
    LogOfAnotherProgramsFile,
    LogBesideAnEmptyFile,
    LockedByAnotherProgram,
    WriteVersion3,
    UpgradeRefusedBesideALog,
    UpgradeRefusedWithoutALog,
    OlderFileUpgradeRefused
};

void TestStoreOpen::refusalsLeaveTheFolderAsItWas_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("damaged beside its own log") << int(DamagedBesideItsLog) << int(EventStore::Unusable)
                                                << QStringLiteral("is damaged");
    QTest::newRow("an older copy beside a killed run's log")
        << int(OlderCopyBesideKilledRun) << int(EventStore::ForeignLog) << QStringLiteral("another state of this database");
    QTest::newRow("a copy beside the log of a new database's killed run")
        << int(CopyBesideNewDatabasesLog) << int(EventStore::ForeignLog) << QStringLiteral("another database");
    QTest::newRow("the log of another program's file")
        << int(LogOfAnotherProgramsFile) << int(EventStore::ForeignLog) << QStringLiteral("another database");
    QTest::newRow("a killed run's log beside an emptied file")
        << int(LogBesideAnEmptyFile) << int(EventStore::ForeignLog) << QStringLiteral("beside an empty file");
    QTest::newRow("locked by another program") << int(LockedByAnotherProgram) << int(EventStore::Unusable)
                                               << QStringLiteral("locked by another program");
    QTest::newRow("write version 3") << int(WriteVersion3) << int(EventStore::Unusable)
                                     << QStringLiteral("write version 3");
    // A table holds the name of an index the upgrade makes: the upgrade fails.
    QTest::newRow("an upgrade refused, beside a killed program's log of two commits")
        << int(UpgradeRefusedBesideALog) << int(EventStore::UpgradeFailed) << QStringLiteral("logdata_date");
    QTest::newRow("an upgrade refused, no log beside the file")
        << int(UpgradeRefusedWithoutALog) << int(EventStore::UpgradeFailed) << QStringLiteral("logdata_date");
    QTest::newRow("an older station's file whose upgrade is refused")
        << int(OlderFileUpgradeRefused) << int(EventStore::UpgradeFailed) << QStringLiteral("logdata_date");
}

// Each file the station refuses at start is left as it was, byte for byte, and
// so are its log and the log's index; no file is added to the folder or taken
// from it. A log that is not the file's is named, to be moved away.
void TestStoreOpen::refusalsLeaveTheFolderAsItWas()
{
    QFETCH(int, refusal);
    QFETCH(int, status);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QProcess holder;
    const auto endHolder = qScopeGuard([&holder] { killShell(holder); });
    switch (Refusal(refusal)) {
    case DamagedBesideItsLog: {
        QVERIFY(makeStation(file, 400, 200));
        const StoredPages nodes = storedPages(file, QStringLiteral("initdata"));
        QVERIFY(nodes.children.size() >= 2);
        QVERIFY(killedRun(file, true));
        // A page of node rows, which the run never wrote, so it is not in the log.
        QVERIFY(overwritePage(file, nodes.children.at(nodes.children.size() / 2), nodes.pageSize));
        break;
    }
    case OlderCopyBesideKilledRun: {
        QVERIFY(makeStation(file, 400, 200));
        const QString copy = other.filePath(QStringLiteral("database20240101.db3"));
        QVERIFY(QFile::copy(file, copy));
        {
            EventStore store; // a later run, ended as usual: the file moves on from the copy
            QCOMPARE(store.open(file).status, EventStore::Opened);
            store.post(eventInsertStatement(1, QStringLiteral("2024-01-02T00:00:00"), EventCode::ConnectionLost, 0));
            QVERIFY(store.finish());
        }
        QVERIFY(killedRun(file, true));
        QVERIFY(replaceFile(file, copy));
        break;
    }
    case CopyBesideNewDatabasesLog: {
        const QString copy = other.filePath(QStringLiteral("database20240101.db3"));
        QVERIFY(makeStation(copy, 400, 200));
        QVERIFY(killedRun(file, false));
        QVERIFY(replaceFile(file, copy));
        break;
    }
    case LogOfAnotherProgramsFile: {
        QVERIFY(makeStation(file, 400, 200));
        const QString foreign = other.filePath(QStringLiteral("report.db"));
        QVERIFY(startShell(holder, foreign,
                           "PRAGMA journal_mode=WAL;\nPRAGMA wal_autocheckpoint=0;\nCREATE TABLE report(line TEXT);\n"
                           "INSERT INTO report VALUES('a line of the report');"));
        killShell(holder);
        QVERIFY(QFile::copy(StoreIdentity::logName(foreign), StoreIdentity::logName(file)));
        QVERIFY(QFile::copy(StoreIdentity::sharedMemoryName(foreign), StoreIdentity::sharedMemoryName(file)));
        break;
    }
    case LogBesideAnEmptyFile: {
        QVERIFY(killedRun(file, false));
        QFile f(file);
        QVERIFY(f.resize(0));
        break;
    }
    case LockedByAnotherProgram:
        QVERIFY(makeStation(file, 400, 200));
        QVERIFY(startShell(holder, file, "BEGIN IMMEDIATE;\nINSERT INTO logdata(id, type) VALUES (1, 1);"));
        break;
    case WriteVersion3: {
        QVERIFY(makeStation(file, 400, 200));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(18) && f.write("\x03", 1) == 1);
        break;
    }
    case UpgradeRefusedBesideALog:
    case UpgradeRefusedWithoutALog:
        QVERIFY(makeStation(file, 400, 200));
        QVERIFY(sqliteScript(file, QStringLiteral("DROP INDEX logdata_date;CREATE TABLE logdata_date(line TEXT);")));
        QVERIFY(!QFile::exists(StoreIdentity::logName(file)));
        if (refusal == UpgradeRefusedBesideALog) {
            QVERIFY(startShell(holder, file,
                               "PRAGMA wal_autocheckpoint=0;\nINSERT INTO logdata(id, date, type, channel) "
                               "VALUES (1, '2024-01-03T00:00:00', 1, 7);\nINSERT INTO logdata(id, date, type, channel) "
                               "VALUES (1, '2024-01-03T00:00:01', 1, 8);"));
            killShell(holder);
            QCOMPARE(StoreIdentity::readLog(StoreIdentity::logName(file)).commits, 2);
            QVERIFY(QFile::exists(StoreIdentity::sharedMemoryName(file)));
        }
        break;
    case OlderFileUpgradeRefused:
        // No version row: every table of version 2 is added, in a journal of its own.
        QVERIFY(sqliteScript(file, QStringLiteral(
            "CREATE TABLE initdata(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, type INTEGER, ipaddr TEXT, "
            "parent INTEGER, descrpt TEXT);INSERT INTO initdata VALUES(0,'Objects',0,'',0,'');"
            "CREATE TABLE logdata(number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,date DATETIME,type INTEGER,"
            "channel INTEGER);INSERT INTO logdata(id, date, type, channel) VALUES(0,'2020-01-01T00:00:00',1,0);"
            "CREATE TABLE logdata_date(line TEXT);")));
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
        break;
    }
    const QMap<QString, QByteArray> before = folderState(dir.path());

    EventStore store;
    store.setBusyTimeoutMs(200);
    const EventStore::OpenResult r = store.open(file);
    store.stop();
    QCOMPARE(int(r.status), status);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    if (status == EventStore::ForeignLog)
        QCOMPARE(r.log, StoreIdentity::logName(file));
    QCOMPARE(folderState(dir.path()), before);
}

void TestStoreOpen::theFilesOwnLogIsTaken_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("withoutIdentity");
    QTest::addColumn<int>("commits"); // the file's count of commits before the run; -1: as made
    QTest::addColumn<bool>("torn");   // the log's last frame half written, as a power cut leaves it
    QTest::newRow("a new database") << false << false << -1 << false;
    QTest::newRow("a database of many rows") << true << false << -1 << false;
    QTest::newRow("an older station's file, given its identity by the killed run") << true << true << -1 << false;
    QTest::newRow("the count of commits wraps around in the log") << true << false << -2 << false;
    QTest::newRow("the log's last frame torn") << true << false << -1 << true;
}

// A run killed hard leaves its log: the next start takes it, with every row
// committed into it, and the file is sound.
void TestStoreOpen::theFilesOwnLogIsTaken()
{
    QFETCH(bool, existing);
    QFETCH(bool, withoutIdentity);
    QFETCH(int, commits);
    QFETCH(bool, torn);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    if (existing)
        QVERIFY(makeStation(file, 400, 200));
    if (commits != -1)
        QVERIFY(sqliteScript(file, QStringLiteral("PRAGMA user_version=%1;").arg(commits)));
    if (withoutIdentity) {
        QVERIFY(sqliteScript(file, QStringLiteral("PRAGMA application_id=0;PRAGMA user_version=0;")));
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA application_id;")), QStringLiteral("0"));
    }
    QVERIFY(killedRun(file, existing));
    if (torn) {
        QFile log(StoreIdentity::logName(file));
        QVERIFY(log.resize(log.size() - 1000));
    }
    const QString count = QStringLiteral("SELECT count(*) FROM logdata;");
    const int committed = readThroughLog(file, count).toInt();
    QVERIFY2(committed > readThroughLog(file, count, false).toInt(),
             qPrintable(QStringLiteral("%1 rows with the log").arg(committed)));

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const SqlResult r = store.exec(SqlStatement{count, {}});
    QVERIFY(r.ok);
    QCOMPARE(r.rows.first().value(0).toInt(), committed);
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QVERIFY(sqliteShell(file, QStringLiteral("PRAGMA application_id;")) != QStringLiteral("0"));
}

// A file of an older station has no identity: it is taken as it is, its own
// log included (written by a writer that marks nothing), and given one, in
// the file itself; each commit of the station then counts in it.
void TestStoreOpen::aFileWithoutIdentityIsGivenOne()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 40, 20));
    QVERIFY(sqliteScript(file, QStringLiteral("PRAGMA application_id=0;PRAGMA user_version=0;")));
    QProcess older;
    QVERIFY(startShell(older, file,
                       "PRAGMA wal_autocheckpoint=0;\nINSERT INTO logdata(id, date, type, channel) "
                       "VALUES (1, '2024-01-03T00:00:00', 1, 7);"));
    killShell(older);
    QVERIFY(StoreIdentity::readLog(StoreIdentity::logName(file)).commits > 0);

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const SqlResult rows = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata WHERE date = '2024-01-03T00:00:00';"), {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toInt(), 1);
    // Given in the file itself: no log of the station lies beside a file without it.
    const StoreIdentity::Header given = StoreIdentity::fileHeader(file);
    QVERIFY(given.identity != 0);
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-04T00:00:00"), EventCode::ConnectionLost, 8));
    QVERIFY(store.commit());
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-04T00:00:01"), EventCode::ConnectionLost, 9));
    QVERIFY(store.commit());
    QVERIFY(store.finish());
    const StoreIdentity::Header after = StoreIdentity::fileHeader(file);
    QCOMPARE(after.identity, given.identity);
    QVERIFY2(after.commits >= given.commits + 2, qPrintable(QStringLiteral("%1 commits").arg(after.commits)));
}

void TestStoreOpen::anotherProgramHasTheFileOpen_data()
{
    QTest::addColumn<bool>("upgradeRefused");
    QTest::addColumn<bool>("older"); // of version 1: the start upgrades it
    QTest::newRow("a sound file") << false << false;
    QTest::newRow("an older file, upgraded") << false << true;
    QTest::newRow("a file whose upgrade is refused") << true << false;
}

// Another program (a report) has the file open and has read it, so the
// station cannot hold it alone while it checks it: a sound file is taken and
// the other program reads the station's events; a refused one is left as it
// was, with its log (the log's index is the other program's, in use).
void TestStoreOpen::anotherProgramHasTheFileOpen()
{
    QFETCH(bool, upgradeRefused);
    QFETCH(bool, older);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 40, 20));
    if (older)
        QVERIFY(sqliteScript(file, QStringLiteral("UPDATE version SET version = 1;PRAGMA application_id=0;PRAGMA user_version=0;")));
    if (upgradeRefused)
        QVERIFY(sqliteScript(file, QStringLiteral("DROP INDEX logdata_date;CREATE TABLE logdata_date(line TEXT);")));
    QProcess report;
    const auto endReport = qScopeGuard([&report] { killShell(report); });
    QVERIFY(startShell(report, file, "SELECT count(*) FROM initdata;"));
    QVERIFY(QFile::exists(StoreIdentity::sharedMemoryName(file)));
    QMap<QString, QByteArray> before = folderState(dir.path());
    before.remove(QStringLiteral("database.db3-shm"));

    EventStore store;
    store.setBusyTimeoutMs(200);
    const EventStore::OpenResult r = store.open(file);
    if (upgradeRefused) {
        store.stop();
        QCOMPARE(r.status, EventStore::UpgradeFailed);
        QMap<QString, QByteArray> after = folderState(dir.path());
        after.remove(QStringLiteral("database.db3-shm"));
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(r.status, EventStore::Opened);
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-03T00:00:00"), EventCode::ConnectionLost, 77));
    QVERIFY(store.commit());
    report.write("SELECT 'seen ' || count(*) FROM logdata WHERE channel = 77;\n.print done2\n");
    QByteArray output;
    for (int i = 0; i < 200 && !output.contains("done2"); ++i) {
        report.waitForReadyRead(100);
        output += report.readAllStandardOutput();
    }
    QVERIFY2(output.contains("seen 1"), output.constData());
    QVERIFY(store.finish());
    report.write(".quit\n");
    report.closeWriteChannel();
    QVERIFY(report.waitForFinished(10000));
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT version FROM version;")), QStringLiteral("2"));
    QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata WHERE channel = 77;")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestStoreOpen)
#include "tst_storeopen.moc"
