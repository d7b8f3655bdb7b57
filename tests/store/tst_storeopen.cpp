// The station database at start against the files an operator, a crash or a
// power cut leaves in its folder: the write-ahead log of a killed run, a copy
// put back over the file (the station's own, one of a file that another
// program changed, one of an older station's file), the log of another
// database, a checkpoint cut short, a file another program holds, a file whose
// mode lets nobody write it. A file the station refuses is left byte for byte
// as it was, with its log and the log's index; a log that continues the file
// is taken with every row committed into it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>

#include "peerprocess.h"
#include "stationdatabase.h"
#include "core/eventcodes.h"
#include "fileguard/checkprogress.h"
#include "store/eventstore.h"
#include "fileguard/fileview.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"
#include "store/storerows.h"
#include "storestarts.h"
#include "storetestutil.h"
#include "folderstate.h"

namespace {

const QStringList folderFiles{QStringLiteral("database.db3"), QStringLiteral("database.db3-wal"),
                              QStringLiteral("database.db3-shm")};

// The size in pages that a database file's header gives.
quint32 headerPages(const QByteArray &file)
{
    quint32 pages = 0;
    for (int i = 28; i < 32 && i < file.size(); ++i)
        pages = (pages << 8) | quint8(file.at(i));
    return pages;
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
    void aPairThatHoldsTogetherIsTaken_data();
    void aPairThatHoldsTogetherIsTaken();
    void theStationsCopyIsADatabaseOfItsOwn();
    void aCheckOfTheWholeFileIsTold_data();
    void aCheckOfTheWholeFileIsTold();
};

enum Refusal {
    DamagedBesideItsLog,
    OlderCopyBesideKilledRun,
    CopyBesideNewDatabasesLog,
    LogOfAnotherProgramsFile,
    LogBesideAnEmptyFile,
    WriteVersion3,
    UpgradeRefusedBesideALog,
    UpgradeRefusedWithoutALog,
    OlderFileUpgradeRefused,
    StationsCopyBesideTheRunAfterIt,
    CopyOfAChangedFile,
    CopyWithoutIdentity,
    CutShortWithoutALog,
    CutShortBeyondItsLog,
    ModeReadOnly,
    ModeNone,
    IndexIsAFolder,
    IndexIsALink,
    LogIsAFolder,
    IndexReadOnly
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
    QTest::newRow("write version 3") << int(WriteVersion3) << int(EventStore::Unusable)
                                     << QStringLiteral("write version 3");
    // A table holds the name of an index the upgrade makes: the upgrade fails.
    QTest::newRow("an upgrade refused, beside a killed program's log of two commits")
        << int(UpgradeRefusedBesideALog) << int(EventStore::UpgradeFailed) << QStringLiteral("logdata_date");
    QTest::newRow("an upgrade refused, no log beside the file")
        << int(UpgradeRefusedWithoutALog) << int(EventStore::UpgradeFailed) << QStringLiteral("logdata_date");
    QTest::newRow("an older station's file whose upgrade is refused")
        << int(OlderFileUpgradeRefused) << int(EventStore::UpgradeFailed) << QStringLiteral("logdata_date");
    // Copies put back beside a log that fits their identity and count but not
    // their pages: the log would be written into them.
    QTest::newRow("the station's own copy beside the log of the run after it")
        << int(StationsCopyBesideTheRunAfterIt) << int(EventStore::ForeignLog) << QStringLiteral("another database");
    QTest::newRow("a copy of a file that another program changed, beside the next run's log")
        << int(CopyOfAChangedFile) << int(EventStore::ForeignLog) << QStringLiteral("another database");
    QTest::newRow("a copy of an older station's file beside the log of another state")
        << int(CopyWithoutIdentity) << int(EventStore::ForeignLog) << QStringLiteral("damaged once the log is read");
    QTest::newRow("cut short in a checkpoint, without its log")
        << int(CutShortWithoutALog) << int(EventStore::Unusable) << QStringLiteral("is cut short");
    QTest::newRow("cut short in a checkpoint, lacking a page that its log lacks too")
        << int(CutShortBeyondItsLog) << int(EventStore::Unusable) << QStringLiteral("is cut short");
    // As root too: the mode says what may be written.
    QTest::newRow("a file of mode 0444") << int(ModeReadOnly) << int(EventStore::Unusable)
                                         << QStringLiteral("cannot be written");
    QTest::newRow("a file of mode 000") << int(ModeNone) << int(EventStore::Unusable)
                                        << QStringLiteral("cannot be written");
    // A log or an index the engine could open only for reading: it would
    // start and store nothing.
    QTest::newRow("the log's index a folder") << int(IndexIsAFolder) << int(EventStore::Unusable)
                                               << QStringLiteral("database.db3-shm\" is not a file");
    QTest::newRow("the log's index a link") << int(IndexIsALink) << int(EventStore::Unusable)
                                             << QStringLiteral("database.db3-shm\" is a link");
    QTest::newRow("the log a folder") << int(LogIsAFolder) << int(EventStore::Unusable)
                                      << QStringLiteral("database.db3-wal\" is not a file");
    QTest::newRow("the log's index of mode 0444") << int(IndexReadOnly) << int(EventStore::Unusable)
                                                  << QStringLiteral("database.db3-shm\" cannot be written");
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
        QVERIFY(QFile::copy(EngineFormat::logName(foreign), EngineFormat::logName(file)));
        QVERIFY(QFile::copy(EngineFormat::sharedMemoryName(foreign), EngineFormat::sharedMemoryName(file)));
        break;
    }
    case LogBesideAnEmptyFile: {
        QVERIFY(killedRun(file, false));
        QFile f(file);
        QVERIFY(f.resize(0));
        break;
    }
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
        QVERIFY(!QFile::exists(EngineFormat::logName(file)));
        if (refusal == UpgradeRefusedBesideALog) {
            QVERIFY(startShell(holder, file,
                               "PRAGMA wal_autocheckpoint=0;\nINSERT INTO logdata(id, date, type, channel) "
                               "VALUES (1, '2024-01-03T00:00:00', 1, 7);\nINSERT INTO logdata(id, date, type, channel) "
                               "VALUES (1, '2024-01-03T00:00:01', 1, 8);"));
            killShell(holder);
            QCOMPARE(EngineFormat::readLog(EngineFormat::logName(file)).commits, 2);
            QVERIFY(QFile::exists(EngineFormat::sharedMemoryName(file)));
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
    case StationsCopyBesideTheRunAfterIt: {
        // The copy has the file's count and, without an identity of its own,
        // its identity; its pages lie otherwise (it is written table by table).
        QVERIFY(makeStation(file, 400, 2000));
        const QString copy = other.filePath(QStringLiteral("database_01_02_24__0_00_00.db3"));
        StationFiles left;
        QVERIFY(killedRunFiles(file, 6, &left, copy));
        left.file = readStationFiles(copy).file;
        QVERIFY(writeStationFiles(file, left));
        QVERIFY(readThroughLog(file, QStringLiteral("PRAGMA integrity_check;")) != QStringLiteral("ok"));
        break;
    }
    case CopyOfAChangedFile: {
        // The sqlite3 shell deletes every second event: the count stays.
        QVERIFY(makeStation(file, 400, 2000));
        const StationFiles copy = readStationFiles(file);
        QVERIFY(sqliteScript(file, QStringLiteral("DELETE FROM logdata WHERE number % 2 = 0;")));
        QCOMPARE(EngineFormat::fileHeader(file).commits, EngineFormat::headerOf(copy.file).commits);
        StationFiles left;
        QVERIFY(killedRunFiles(file, 4, &left));
        left.file = copy.file;
        QVERIFY(writeStationFiles(file, left));
        QVERIFY(readThroughLog(file, QStringLiteral("PRAGMA integrity_check;")) != QStringLiteral("ok"));
        break;
    }
    case CopyWithoutIdentity: {
        QVERIFY(makeStation(file, 400, 2000));
        QVERIFY(sqliteScript(file, QStringLiteral("PRAGMA application_id=0;PRAGMA user_version=0;")));
        const StationFiles copy = readStationFiles(file);
        QVERIFY(sqliteScript(file, QStringLiteral("DELETE FROM logdata WHERE number % 2 = 0;")));
        // An older station's run, which marks nothing, killed with its log.
        QVERIFY(startShell(holder, file,
                           "PRAGMA wal_autocheckpoint=0;\nWITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < 500) INSERT INTO logdata(id, date, type, channel) SELECT i % 40, "
                           "'2024-01-03T00:00:00', 1, i FROM n;"));
        killShell(holder);
        StationFiles left = readStationFiles(file);
        QVERIFY(EngineFormat::readLog(EngineFormat::logName(file)).commits > 0);
        left.file = copy.file;
        QVERIFY(writeStationFiles(file, left));
        QVERIFY(readThroughLog(file, QStringLiteral("PRAGMA integrity_check;")) != QStringLiteral("ok"));
        break;
    }
    case CutShortWithoutALog:
    case CutShortBeyondItsLog: {
        QVERIFY(makeStation(file, 400, 200));
        StationFiles left;
        QVERIFY(killedRunFiles(file, 6, &left));
        QVERIFY(cutCheckpointAfterPage1(&left));
        if (refusal == CutShortWithoutALog) {
            left.log.clear();
            left.index.clear();
        }
        QVERIFY(writeStationFiles(file, left));
        if (refusal == CutShortBeyondItsLog) {
            // The file's last page that the log does not hold goes too.
            const EngineFormat::Log log = EngineFormat::readLog(EngineFormat::logName(file));
            QFile f(file);
            quint32 pages = quint32(f.size() / log.pageSize);
            while (pages > 1 && log.framePages.contains(pages))
                --pages;
            QVERIFY(pages > 1 && f.resize(qint64(pages - 1) * log.pageSize));
            QVERIFY(!log.holdsPagesBeyond(pages - 1));
        }
        break;
    }
    case IndexIsAFolder:
    case IndexIsALink:
    case LogIsAFolder:
    case IndexReadOnly: {
        QVERIFY(makeStation(file, 400, 200));
        const QString index = EngineFormat::sharedMemoryName(file);
        if (refusal == IndexIsAFolder)
            QVERIFY(QDir().mkdir(index));
        else if (refusal == LogIsAFolder)
            QVERIFY(QDir().mkdir(EngineFormat::logName(file)));
        else if (refusal == IndexIsALink)
            QVERIFY(QFile::link(other.filePath(QStringLiteral("elsewhere-shm")), index));
        else {
            QFile f(index);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(QFile::setPermissions(index, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        break;
    }
    case ModeReadOnly:
    case ModeNone:
        QVERIFY(makeStation(file, 400, 200));
        QVERIFY(QFile::setPermissions(file, refusal == ModeReadOnly ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                                                   : QFileDevice::Permissions()));
        QCOMPARE(unixMode(file), refusal == ModeReadOnly ? 0444 : 0);
        break;
    }
    const QMap<QString, QByteArray> before = folderState(dir.path());
    const int mode = unixMode(file);

    EventStore store;
    store.setBusyTimeoutMs(200);
    const EventStore::OpenResult r = store.open(file);
    store.stop();
    QCOMPARE(int(r.status), status);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    // What the operator does about it: the box of a status that does not say
    // it itself names the step.
    if (status != EventStore::ForeignLog && status != EventStore::DiskFull)
        QVERIFY2(r.step.contains(QLatin1String("start the station again")), qPrintable(r.step));
    if (status == EventStore::ForeignLog)
        QCOMPARE(r.log, EngineFormat::logName(file));
    QCOMPARE(folderState(dir.path()), before);
    QCOMPARE(unixMode(file), mode);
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
        QFile log(EngineFormat::logName(file));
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
    QVERIFY(EngineFormat::readLog(EngineFormat::logName(file)).commits > 0);

    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const SqlResult rows = store.exec(SqlStatement{QStringLiteral("SELECT count(*) FROM logdata WHERE date = '2024-01-03T00:00:00';"), {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toInt(), 1);
    // Given in the file itself: no log of the station lies beside a file without it.
    const EngineFormat::Header given = EngineFormat::fileHeader(file);
    QVERIFY(given.identity != 0);
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-04T00:00:00"), EventCode::ConnectionLost, 8));
    QVERIFY(store.commit());
    store.post(eventInsertStatement(1, QStringLiteral("2024-01-04T00:00:01"), EventCode::ConnectionLost, 9));
    QVERIFY(store.commit());
    QVERIFY(store.finish());
    const EngineFormat::Header after = EngineFormat::fileHeader(file);
    QCOMPARE(after.identity, given.identity);
    QVERIFY2(after.commits >= given.commits + 2, qPrintable(QStringLiteral("%1 commits").arg(after.commits)));
}

void TestStoreOpen::aPairThatHoldsTogetherIsTaken_data()
{
    QTest::addColumn<bool>("cut");     // a checkpoint cut short right after it wrote page 1
    QTest::addColumn<bool>("partial"); // and in the middle of the next page, which the file lacked
    QTest::newRow("a checkpoint cut short after page 1") << true << false;
    QTest::newRow("a checkpoint cut short in a page the file lacked") << true << true;
}

// A file and the log that continues it, as a killed run and a power cut in
// the middle of a checkpoint leave them: taken with every committed event,
// also when the file lacks pages that its header counts (the log holds them).
void TestStoreOpen::aPairThatHoldsTogetherIsTaken()
{
    QFETCH(bool, cut);
    QFETCH(bool, partial);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 400, 200));
    StationFiles left;
    QVERIFY(killedRunFiles(file, 6, &left));
    if (cut) {
        QVERIFY(cutCheckpointAfterPage1(&left));
        QVERIFY(qint64(headerPages(left.file)) * EngineFormat::headerOf(left.file).pageSize > left.file.size());
    }
    if (partial) // the first 512 bytes of it, written as the power went
        left.file += QByteArray(512, '\x11');
    QVERIFY(writeStationFiles(file, left));
    const QString count = QStringLiteral("SELECT count(*) FROM logdata;");
    const int committed = readThroughLog(file, count).toInt();
    QCOMPARE(committed, 200 + 6 * 200);

    EventStore store;
    const EventStore::OpenResult r = store.open(file);
    QVERIFY2(r.status == EventStore::Opened, qPrintable(r.error));
    const SqlResult rows = store.exec(SqlStatement{count, {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toInt(), committed);
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    QCOMPARE(sqliteShell(file, count).toInt(), committed);
}

// The station's copy has an identity of its own: no log of the file it was
// made from fits it. Put back alone, it is a station database like any
// other: taken, and so is the log of a run on it that was killed.
void TestStoreOpen::theStationsCopyIsADatabaseOfItsOwn()
{
    QTemporaryDir dir;
    QTemporaryDir other;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString copy = other.filePath(QStringLiteral("database_01_02_24__0_00_00.db3"));
    QVERIFY(makeStation(file, 40, 200));
    StationFiles left;
    QVERIFY(killedRunFiles(file, 4, &left, copy));
    const EngineFormat::Header live = EngineFormat::headerOf(left.file);
    const EngineFormat::Header copied = EngineFormat::fileHeader(copy);
    QVERIFY(copied.identity != 0);
    QVERIFY(copied.identity != live.identity);
    QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(sqliteShell(copy, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    const QString count = QStringLiteral("SELECT count(*) FROM logdata;");
    QCOMPARE(sqliteShell(copy, count).toInt(), 200 + 2 * 200);

    QVERIFY(replaceFile(file, copy));
    QVERIFY(QFile::remove(EngineFormat::logName(file)) || !QFile::exists(EngineFormat::logName(file)));
    QVERIFY(QFile::remove(EngineFormat::sharedMemoryName(file)) || !QFile::exists(EngineFormat::sharedMemoryName(file)));
    StationFiles again;
    QVERIFY(killedRunFiles(file, 2, &again));
    QVERIFY(writeStationFiles(file, again));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Opened);
    const SqlResult rows = store.exec(SqlStatement{count, {}});
    QVERIFY(rows.ok);
    QCOMPARE(rows.rows.first().value(0).toInt(), 200 + 4 * 200);
    QVERIFY(store.finish());
    QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

void TestStoreOpen::aCheckOfTheWholeFileIsTold_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("fromTheWait"); // stopped where the open is not returned to
    QTest::addColumn<int>("events");
    QTest::newRow("a log that nothing proves") << false << false << 2000;
    QTest::newRow("a check that is stopped") << true << false << 2000;
    // The start ends inside the wait (the display's loss): the checks are
    // stopped and have ended, their views gone, before the open returns. A
    // file whose check outlasts a few turns of the wait.
    QTest::newRow("stopped from inside the wait") << true << true << 1000000;
}

// Where nothing proves the log beside the file (another program's commits
// into a file without the station's marks, that program killed), the start
// checks the whole file and tells how far it is, and why. A check that is
// stopped ends the open with the folder as it was, and with no view of the
// file left in it.
void TestStoreOpen::aCheckOfTheWholeFileIsTold()
{
    QFETCH(bool, stopped);
    QFETCH(bool, fromTheWait);
    QFETCH(int, events);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(makeStation(file, 400, 2000));
    if (events > 2000) {
        // Many more, written by the engine's own shell at once: a few seconds
        // on an idle core, many more on a loaded one.
        const QString insert =
            QStringLiteral("INSERT INTO logdata(id, date, type, channel) WITH RECURSIVE n(x) AS "
                           "(SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) SELECT x % 400, "
                           "strftime('%Y-%m-%dT%H:%M:%S', 1704067200 + x * 4, 'unixepoch'), 6, x FROM n;")
                .arg(events - 2001);
        QCOMPARE(sqliteShell(file, insert, 120000), QString());
        QCOMPARE(sqliteShell(file, QStringLiteral("SELECT count(*) FROM logdata;")), QString::number(events));
    }
    QVERIFY(unprovenLog(file, 1, 2));
    const QMap<QString, QByteArray> before = folderState(dir.path());

    EventStore store;
    QSignalSpy told(&store, &EventStore::checkingWholeFile);
    QCOMPARE(EventStore::stopChecksUnderWay(0), EventStore::ChecksStop::NoneRan);
    EventStore::ChecksStop stoppedInTheWait = EventStore::ChecksStop::NoneRan;
    QMap<QString, QByteArray> inTheWait;
    if (fromTheWait) {
        const auto endTheStart = [&] {
            if (stoppedInTheWait != EventStore::ChecksStop::NoneRan)
                return;
            stoppedInTheWait = EventStore::stopChecksUnderWay(30000);
            inTheWait = folderState(dir.path());
        };
        connect(&store, &EventStore::checkingWholeFile, this, endTheStart);
        connect(&store, &EventStore::waitingForChecks, this, endTheStart);
    } else if (stopped) {
        store.stopStartCheck();
    }
    const EventStore::OpenResult r = store.open(file);
    if (fromTheWait) {
        QCOMPARE(stoppedInTheWait, EventStore::ChecksStop::Ended);
        QCOMPARE(inTheWait, before);
    }
    QCOMPARE(EventStore::stopChecksUnderWay(0), EventStore::ChecksStop::NoneRan);
    QVERIFY(!told.isEmpty());
    for (const QList<QVariant> &progress : std::as_const(told)) {
        QVERIFY(progress.at(0).toInt() >= 0 && progress.at(0).toInt() <= 100);
        QCOMPARE(progress.at(1).value<CheckProgress::Reason>(), CheckProgress::NothingProvesTheLog);
    }
    if (stopped) {
        store.stop();
        QCOMPARE(r.status, EventStore::CheckStopped);
        QCOMPARE(folderState(dir.path()), before);
        return;
    }
    QVERIFY2(r.status == EventStore::Opened, qPrintable(r.error));
    QCOMPARE(told.last().at(0).toInt(), 100);
    QVERIFY(store.finish());
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".doz-check-*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestStoreOpen)
#include "tst_storeopen.moc"
