// Views of the station database for the checks: they read the file with a
// copy of its write-ahead log and change nothing, no second name of the file
// exists while they do, and what a kill leaves of one can never write into the
// file, whatever a program does with it; the station removes such leftovers.
// The check of the whole file through a view tells how far it is.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "peerprocess.h"
#include "stationdatabase.h"
#include "fileguard/checkprogress.h"
#include "fileguard/fileview.h"
#include "fileguard/storecheck.h"
#include "storetestutil.h"

namespace {

// The events of the fixture's file, and those its log adds.
constexpr int FileEvents = 2000;
constexpr int LogCommits = 6;
constexpr int EventsPerCommit = 200;

// A station database and the log of a run on it that was killed (file, log,
// index), made once.
const StationFiles &fixture()
{
    static StationFiles made;
    static QTemporaryDir dir;
    if (!made.file.isEmpty())
        return made;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QList<NodeRow> nodes{rootObjectRow()};
    for (int id = 1; id < 40; ++id)
        nodes << NodeRow{id, QStringLiteral("Site %1").arg(id), 0, QString(), 0, QString(), 0, true};
    QList<EventRow> events;
    for (int i = 0; i < FileEvents; ++i)
        events << EventRow{i % 40, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, i};
    StationFiles left;
    if (prepareStationDatabase(file, nodes, eventInsertStatements(events))
        && killedRunFiles(file, LogCommits, &left, QString(), EventsPerCommit))
        made = left;
    return made;
}

// How many names the file has in the file system.
int linkCount(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_nlink) : -1;
}

QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".doz-check-*")},
                               QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The count of events read by a connection of its own through `uri`; -1 when
// it cannot be read. `whileOpen` runs while the connection is in its read
// transaction.
int eventsThrough(const QString &uri, const QString &options, const std::function<void()> &whileOpen = {})
{
    int events = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("through"));
        db.setDatabaseName(uri);
        db.setConnectOptions(options);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM logdata;")) && q.next()) {
                events = q.value(0).toInt();
                if (whileOpen)
                    whileOpen();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("through"));
    return events;
}

enum FileKind { KilledRun, OldJournal, HeldByAnother };

} // namespace

class TestFileView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aKillLeavesNothingThatWritesTheFile_data();
    void aKillLeavesNothingThatWritesTheFile();
    void aViewReadsTheFileAndChangesNothing_data();
    void aViewReadsTheFileAndChangesNothing();
    void onlyAViewsNameOpensTheFile();
    void leftoversAreRemoved_data();
    void leftoversAreRemoved();
    void theCheckOfTheWholeFileIsToldPassByPass_data();
    void theCheckOfTheWholeFileIsToldPassByPass();
    void aStopEndsTheCheck();
};

void TestFileView::initTestCase()
{
    QVERIFY(!fixture().log.isEmpty());
}

void TestFileView::aKillLeavesNothingThatWritesTheFile_data()
{
    QTest::addColumn<QString>("step"); // see store_crash_writer
    QTest::newRow("the view made") << QStringLiteral("made");
    QTest::newRow("a connection in a read transaction on it") << QStringLiteral("open");
    QTest::newRow("in the middle of the check of the whole file") << QStringLiteral("checking");
}

// A run killed at any step of a view leaves a folder that holds no name of
// the file: a program that opens what is there for writing, and has the log
// found there checkpointed, changes nothing of the file, its log or its index.
// The next start removes the folder.
void TestFileView::aKillLeavesNothingThatWritesTheFile()
{
    QFETCH(QString, step);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(writeStationFiles(file, fixture()));
    QProcess child;
    child.start(qEnvironmentVariable("DOZ_CRASH_WRITER"), {file, QStringLiteral("--view"), step});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(linkCount(file), 1);
    const QStringList left = leftovers(dir.path());
    QCOMPARE(left.size(), 1);
    const QString leftover = QDir(dir.filePath(left.first())).filePath(QStringLiteral("database.db3"));
    // What the issue saw: the leftover opened and its log checkpointed.
    sqliteShell(leftover, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    sqliteShell(leftover, QStringLiteral("CREATE TABLE written(line TEXT); INSERT INTO written VALUES('x');"));
    const StationFiles after = readStationFiles(file);
    QVERIFY(after.file == fixture().file);
    QVERIFY(after.log == fixture().log);
    QVERIFY(after.index == fixture().index);

    QStringList failed;
    QCOMPARE(FileView::removeLeftovers(dir.path(), &failed), 1);
    QCOMPARE(failed, QStringList());
    QCOMPARE(leftovers(dir.path()), QStringList());
    const StationFiles removed = readStationFiles(file);
    QVERIFY(removed.file == fixture().file);
    QVERIFY(removed.log == fixture().log);
}

void TestFileView::aViewReadsTheFileAndChangesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<int>("events");
    const int withTheLog = FileEvents + LogCommits * EventsPerCommit;
    QTest::newRow("a killed run's file, with its log") << int(KilledRun) << true << withTheLog;
    QTest::newRow("a killed run's file, without its log") << int(KilledRun) << false << FileEvents;
    QTest::newRow("a file in the old journal's way") << int(OldJournal) << true << withTheLog;
    QTest::newRow("a file another program holds open, with its log") << int(HeldByAnother) << true << withTheLog;
}

// Read through a view, the file gives its rows as the engine reads it with the
// log, or without; meanwhile the file has no second name, and the file, its
// log and the log's index stay byte for byte as they were. The view's folder
// goes with it.
void TestFileView::aViewReadsTheFileAndChangesNothing()
{
    QFETCH(int, kind);
    QFETCH(bool, withLog);
    QFETCH(int, events);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(writeStationFiles(file, fixture()));
    if (kind == OldJournal) {
        // The log taken in by a program that ends its use of it.
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA journal_mode=DELETE;")), QStringLiteral("delete"));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    }
    QProcess holder;
    const auto endHolder = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished(10000);
    });
    if (kind == HeldByAnother) {
        holder.start(QStringLiteral("sqlite3"), {file});
        QVERIFY(holder.waitForStarted(10000));
        holder.write("SELECT 'rows ' || count(*) FROM logdata;\n");
        const QByteArray said = readOutputUntil(holder, "\n");
        QCOMPARE(said.trimmed(), QByteArray("rows ") + QByteArray::number(FileEvents + LogCommits * EventsPerCommit));
    }
    const StationFiles before = readStationFiles(file);
    int names = 0;
    {
        const FileView view(file, withLog);
        QVERIFY2(!view.uri().isEmpty(), qPrintable(view.error()));
        QCOMPARE(eventsThrough(view.uri(), FileView::connectOptions(), [&] { names = linkCount(file); }), events);
        QCOMPARE(leftovers(dir.path()).size(), 1);
    }
    QCOMPARE(names, 1);
    QCOMPARE(leftovers(dir.path()), QStringList());
    const StationFiles after = readStationFiles(file);
    QVERIFY(after.file == before.file);
    QVERIFY(after.log == before.log);
    QVERIFY(after.index == before.index);
}

// The views' file system opens a view's name only, and only while the view
// is there: no other name opens a file through it.
void TestFileView::onlyAViewsNameOpensTheFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(writeStationFiles(file, fixture()));
    QString uri;
    {
        const FileView view(file, true);
        uri = view.uri();
        QVERIFY(uri.contains(QLatin1String("vfs=")));
        QVERIFY(eventsThrough(uri, FileView::connectOptions()) > 0);
        const QString direct = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + uri.mid(uri.indexOf(u'?'));
        QCOMPARE(eventsThrough(direct, FileView::connectOptions()), -1);
    }
    QCOMPARE(eventsThrough(uri, FileView::connectOptions()), -1);
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestFileView::leftoversAreRemoved_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a view of this version") << QStringLiteral("view") << true;
    QTest::newRow("a view of an older version (a second name of the file)") << QStringLiteral("old view") << true;
    QTest::newRow("an empty folder") << QStringLiteral("empty") << true;
    QTest::newRow("a link of that name to a folder") << QStringLiteral("link") << false;
    QTest::newRow("a folder that holds a folder") << QStringLiteral("nested") << false;
    QTest::newRow("a file of that name") << QStringLiteral("file") << false;
}

// Only the station's own: folders of views, with the files in them; never
// through a link, never a folder in one, nothing else in the folder.
void TestFileView::leftoversAreRemoved()
{
    QFETCH(QString, left);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(writeStationFiles(file, fixture()));
    const QString folder = dir.filePath(QStringLiteral(".doz-check-aB3dE9"));
    QFile target(elsewhere.filePath(QStringLiteral("kept.txt")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("kept");
    target.close();
    if (left == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else if (left == QLatin1String("file")) {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkdir(folder));
        if (left == QLatin1String("view")) {
            QFile placeholder(QDir(folder).filePath(QStringLiteral("database.db3")));
            QVERIFY(placeholder.open(QIODevice::WriteOnly));
            placeholder.close();
            QVERIFY(QFile::copy(file + QStringLiteral("-wal"), QDir(folder).filePath(QStringLiteral("database.db3-wal"))));
        } else if (left == QLatin1String("old view")) {
            QVERIFY(::link(QFile::encodeName(file).constData(),
                           QFile::encodeName(QDir(folder).filePath(QStringLiteral("database.db3"))).constData())
                    == 0);
            QVERIFY(QFile::copy(file + QStringLiteral("-wal"), QDir(folder).filePath(QStringLiteral("database.db3-wal"))));
            QCOMPARE(linkCount(file), 2);
        } else if (left == QLatin1String("nested")) {
            QVERIFY(QDir(folder).mkdir(QStringLiteral("inner")));
        }
    }
    QStringList failed;
    QCOMPARE(FileView::removeLeftovers(dir.path(), &failed), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(folder) || QFileInfo(folder).isSymLink(), !removed);
    QCOMPARE(failed.isEmpty(), left != QLatin1String("nested"));
    QCOMPARE(linkCount(file), 1);
    QVERIFY(readStationFiles(file).file == fixture().file);
    QVERIFY(readStationFiles(file).log == fixture().log);
    QVERIFY(target.exists());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("database.db3"),
                                                                   QStringLiteral("database.db3-shm"),
                                                                   QStringLiteral("database.db3-wal")}));
}

void TestFileView::theCheckOfTheWholeFileIsToldPassByPass_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("a file the check's page cache holds") << 1;
    QTest::newRow("a file ten times that size") << 100;
}

// The engine reads every table leaf once in each of its two passes, which is
// what the percent of the check is made of: the first pass reads the file's
// pages, the second its table leaves once more (from the file where its page
// cache does not hold them all: a small file's second pass reads nothing and
// shows the first pass's share until the end); the check ends at 100.
void TestFileView::theCheckOfTheWholeFileIsToldPassByPass()
{
    QFETCH(int, scale);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(writeStationFiles(file, fixture()));
    if (scale > 1) {
        QList<EventRow> more;
        for (int i = 0; i < FileEvents * (scale - 1); ++i)
            more << EventRow{i % 40, QStringLiteral("2024-01-02T00:00:00"), EventCode::ConnectionLost, i};
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Opened);
        store.postEvents(more);
        QVERIFY(store.finish());
    }
    const qint64 pages = QFileInfo(file).size() / 4096;
    CheckProgress progress;
    QCOMPARE(progress.percent(), 0);
    {
        const FileView view(file, false, &progress);
        const StoreCheck::Result r
            = StoreCheck::check(view.uri(), QStringLiteral("pass-by-pass"), 5000, {}, nullptr, &progress);
        QCOMPARE(r.outcome, StoreCheck::Result::Sound);
    }
    QVERIFY(!progress.running());
    QCOMPARE(progress.checksBegun(), 1);
    QCOMPARE(progress.percent(), 100);
    // Page 1 and the schema are read more than once, and the second pass is
    // seen some steps of the engine after it began.
    QVERIFY2(progress.pagesRead() > pages * 9 / 10 && progress.pagesRead() <= pages + pages / 50 + 20,
             qPrintable(QStringLiteral("%1 of %2 pages").arg(progress.pagesRead()).arg(pages)));
    const qint64 first = progress.leavesRead(1);
    const qint64 second = progress.leavesRead(2);
    QVERIFY(first > 0);
    // The default page cache holds 2000 KiB.
    if (pages * 4 < 2000)
        QCOMPARE(second, 0);
    else
        QVERIFY2(qAbs(first - second) <= first / 50,
                 qPrintable(QStringLiteral("%1 leaves in the first pass, %2 in the second").arg(first).arg(second)));
}

// The percent on its own: the first pass up to its share, the second on from
// there, never 100 before the end; a stop asked for ends the check of the
// whole file as not made.
void TestFileView::aStopEndsTheCheck()
{
    CheckProgress counted;
    counted.begin(200);
    for (int i = 0; i < 100; ++i)
        counted.pageRead(i % 4 == 0);
    QCOMPARE(counted.percent(), CheckProgress::FirstPassPercent / 2);
    counted.secondPass();
    QCOMPARE(counted.percent(), CheckProgress::FirstPassPercent);
    for (int i = 0; i < 200; ++i)
        counted.pageRead(true);
    QCOMPARE(counted.percent(), 99);
    counted.end();
    QCOMPARE(counted.percent(), 100);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(writeStationFiles(file, fixture()));
    CheckProgress progress;
    progress.stop();
    const FileView view(file, true, &progress);
    const StoreCheck::Result r
        = StoreCheck::check(view.uri(), QStringLiteral("stopped"), 5000, {}, progress.stopFlag(), &progress);
    QCOMPARE(r.outcome, StoreCheck::Result::NotChecked);
}

QTEST_GUILESS_MAIN(TestFileView)
#include "tst_fileview.moc"
