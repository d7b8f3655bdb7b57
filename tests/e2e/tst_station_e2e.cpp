#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "core/eventcodes.h"
#include "mount.h"
#include "peerprocess.h"
#include "stationdatabase.h"
#include "stationharness.h"
#include "stationpeers.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Whether the picture holds a pixel close to `colour` inside `area`.
bool hasColour(const QImage &image, const QRect &area, QRgb colour)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 12 && qAbs(qGreen(p) - qGreen(colour)) < 12
                && qAbs(qBlue(p) - qBlue(colour)) < 12)
                return true;
        }
    return false;
}

// The rightmost pixel close to `colour` inside `area`, or a null point.
QPoint rightmostColour(const QImage &image, const QRect &area, QRgb colour)
{
    const QRect r = area.intersected(image.rect());
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 12 && qAbs(qGreen(p) - qGreen(colour)) < 12
                && qAbs(qBlue(p) - qBlue(colour)) < 12)
                return QPoint(x, y);
        }
    return QPoint();
}

// Answers the quit question (the one "XEL Dozidez" window that is not the main
// window) with OK and waits for the program to end; its exit code.
int answerQuit(StationHarness &h, const QString &mainWindow)
{
    for (int i = 0; i < 50; ++i) {
        const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 10000);
        for (const QString &w : windows)
            if (w != mainWindow && h.windowSize(w).width() < 800) {
                h.keyIn(w, QStringLiteral("Return"));
                int exitCode = -1;
                return h.waitForExit(15000, &exitCode) ? exitCode : -2;
            }
        QTest::qWait(200);
    }
    return -3;
}

// The bytes of `file`; none when it cannot be read.
QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a station database of 600 objects and 5,000 events in which one
// page of `name` (a table or an index) is overwritten: the one in the middle
// of those its root points to, or the root itself.
QByteArray damagedDatabase(const QString &name, bool root)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QList<NodeRow> nodes{rootObjectRow()};
    for (int id = 1; id < 600; ++id)
        nodes << NodeRow{id, QStringLiteral("Site %1").arg(id), 0, QString(), 0, QStringLiteral("the site's description"), 0, true};
    QList<EventRow> events;
    for (int i = 0; i < 5000; ++i)
        events << EventRow{i % 600, QStringLiteral("2024-05-01T12:00:00"), 6, i};
    if (!prepareStationDatabase(file, nodes, eventInsertStatements(events)))
        return QByteArray();
    const StoredPages pages = storedPages(file, name);
    if (pages.children.size() < 2
        || !overwritePage(file, root ? pages.root : pages.children.at(pages.children.size() / 2), pages.pageSize))
        return QByteArray();
    return fileBytes(file);
}

// A station database of a few nodes, as its bytes.
QByteArray goodDatabase()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QList<NodeRow> nodes{rootObjectRow()};
    for (int id = 1; id < 20; ++id)
        nodes << NodeRow{id, QStringLiteral("Site %1").arg(id), 0, QString(), 0, QString(), 0, true};
    if (!prepareStationDatabase(file, nodes))
        return QByteArray();
    return fileBytes(file);
}

// The write-ahead log that the sqlite3 shell leaves when it is killed hard
// after a few commits to a file of its own.
QByteArray logOfAnotherDatabase()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.db"));
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file});
    if (!shell.waitForStarted(10000))
        return QByteArray();
    shell.write("PRAGMA journal_mode=WAL;\nPRAGMA wal_autocheckpoint=0;\nCREATE TABLE notes(line TEXT);\n"
                "INSERT INTO notes VALUES('one');\nINSERT INTO notes VALUES('two');\n.print done\n");
    QByteArray output;
    for (int i = 0; i < 200 && !output.contains("done"); ++i) {
        shell.waitForReadyRead(100);
        output += shell.readAllStandardOutput();
    }
    shell.kill(); // by its PID: the log stays as it was written
    shell.waitForFinished(10000);
    return output.contains("done") ? fileBytes(file + QStringLiteral("-wal")) : QByteArray();
}

// A station database and the files its next run leaves when it is killed; in
// `copy`, the station's own copy made in the middle of that run.
StationFiles runLeftByAKill(QByteArray *copy = nullptr)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString copied = dir.filePath(QStringLiteral("database_01_02_24__0_00_00.db3"));
    QList<NodeRow> nodes{rootObjectRow()};
    for (int id = 1; id < 20; ++id)
        nodes << NodeRow{id, QStringLiteral("Site %1").arg(id), 0, QString(), 0, QString(), 0, true};
    StationFiles left;
    if (!prepareStationDatabase(file, nodes) || !killedRunFiles(file, 6, &left, copy ? copied : QString()))
        return StationFiles();
    if (copy)
        *copy = fileBytes(copied);
    return left;
}

// The station's own copy put back beside the log of the run it was made in.
StationFiles copyBesideTheRunAfterIt()
{
    QByteArray copy;
    StationFiles files = runLeftByAKill(&copy);
    files.file = copy;
    return files;
}

// One answer of the sqlite3 shell on `file`.
QString sqliteAnswer(const QString &file, const QString &sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file, sql});
    if (!shell.waitForFinished(20000)) {
        shell.kill();
        shell.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

void writeLanguage(StationHarness &h, int language)
{
    QSettings s(h.settingsFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("MainWindow/language"), language);
}

// The traps of the signal tests: cold starts from a gateway that
// nothing answers for (lost once, some seconds after the start).
const QString kGateway = QStringLiteral("127.0.0.2");
constexpr int kTraps = 5000;

NodeRow quietGateway()
{
    return NodeRow{1, QStringLiteral("east"), 1, kGateway};
}

// The database files of a folder (database.db3 and what lies beside it) with
// their bytes.
QMap<QString, QByteArray> databaseFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("database*")}, QDir::Files | QDir::Hidden))
        files.insert(name, fileBytes(QDir(folder).filePath(name)));
    return files;
}

// The station of the signal tests, its window up: started on a
// database `db` (in its working folder) of the root object and the quiet
// gateway, writing warnings and worse into its log files. Checks with QVERIFY:
// the caller goes on only while the test has not failed (CHECKED).
void startOnQuietGateway(StationHarness &h, const QString &db)
{
    QString error;
    QVERIFY2(prepareStationDatabase(db, {rootObjectRow(), quietGateway()}, {}, &error), qPrintable(error));
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-c")}));
    QCOMPARE(h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);
}

// The storm of traps sent while the database refuses to store them (a write
// lock, a full disk): the station keeps them and says so in its log.
void sendTrapsThatWait(StationHarness &h)
{
    QVERIFY(sendColdStarts(kTraps, kGateway));
    QVERIFY2(logSays(h, "cannot be stored", 30000), h.logText().constData());
}

// The storm sent while another program holds the database's write lock, which
// it frees once the station has said that the events wait.
void sendTrapsWhileLocked(StationHarness &h, const QString &db)
{
    WriteLock lock;
    QVERIFY(lock.take(db));
    sendTrapsThatWait(h);
}

// The cold starts stored in `db`; -1 when sqlite3 tells none.
int storedColdStarts(const QString &db)
{
    return sqliteNumber(db, QStringLiteral("SELECT count(*) FROM logdata WHERE type = %1").arg(EventCode::ColdStart));
}

} // namespace

// The station program itself, on a private display with a tray host.
class tst_StationE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startsAndQuitsFromTheTray();
    void toolBarQuitEndsTheStation();
    void trayQuitWithADialogOpen();
    void aBusyStationQuitsFromTheTray();
    void unusableDatabaseEndsTheStart_data();
    void unusableDatabaseEndsTheStart();
    void damagedHistoryIsToldOnceRunning();
    void aFullDiskEndsTheStartAndSaysSo_data();
    void aFullDiskEndsTheStartAndSaysSo();
    void aCheckpointCutShortIsTaken();
    void refusesToStartWithoutTray_data();
    void refusesToStartWithoutTray();
    void takenSnmpPortStopsTheStart_data();
    void takenSnmpPortStopsTheStart();
    void secondCopyShowsItsBoxInFront();
    void aSecondStationOnTheFolderIsRefused();
    void aStationOnALinkToAnotherStationsFileIsRefused();
    void aCheckOfTheWholeFileShowsItsBox();
    void aStartWaitsWhileAnotherProgramHasTheFileOpen_data();
    void aStartWaitsWhileAnotherProgramHasTheFileOpen();
    void aSignalAtAStartBoxEndsTheStart_data();
    void aSignalAtAStartBoxEndsTheStart();
    void logSwitches_data();
    void logSwitches();
    void withoutSessionBusNoneIsStarted();
    void aSignalStoresWhatWaitsAndEnds_data();
    void aSignalStoresWhatWaitsAndEnds();
    void aSignalOnAFullDiskTellsWhatIsLost();
    void aSignalWhileTheQuitQuestionIsOpen();
    void confirmedSettingsOutliveAKill();
};

void tst_StationE2E::initTestCase()
{
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    QVERIFY(QFile::exists(qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/dozidez")));
    // The station binds its fixed ports; they must be free and 162 bindable.
    if (!StationHarness::udpBindable(162))
        QSKIP("UDP port 162 cannot be bound here (needs root or a free port)");
    QUdpSocket request;
    QVERIFY2(request.bind(QHostAddress::Any, 7754), "UDP port 7754 is in use");
}

void tst_StationE2E::startsAndQuitsFromTheTray()
{
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation());
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    const QSize size = h.windowSize(windows.first());
    QVERIFY2(size.width() >= 1300 && size.height() >= 710, qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    QVERIFY(h.x(QStringLiteral("xprop"), {QStringLiteral("-id"), windows.first(), QStringLiteral("_NET_WM_ICON")})
                .contains("_NET_WM_ICON(CARDINAL)"));
    QVERIFY(!h.trayIconWindow(10000).isEmpty());

    // The tool bar lies below the title bar: its quit door (red arrow) and the
    // green confirm mark are on the screen.
    const QString geometry = QString::fromLatin1(h.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), windows.first()}));
    const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(geometry);
    QVERIFY(at.hasMatch());
    const QRect toolBar(at.captured(1).toInt(), at.captured(2).toInt(), size.width(), 60);
    // A busy station paints its window some time after it maps it.
    bool red = false;
    bool green = false;
    for (QDeadlineTimer deadline(20000); !(red && green) && !deadline.hasExpired(); QTest::qWait(200)) {
        const QImage screen = h.screenshot();
        red = hasColour(screen, toolBar, qRgb(214, 48, 49));
        green = hasColour(screen, toolBar, qRgb(46, 160, 67));
    }
    QVERIFY(red);
    QVERIFY(green);

    // The tray menu's last entry, "&Quit", hides the window and asks first.
    QVERIFY(h.chooseQuitFromTray());
    const QStringList boxes = h.waitForWindows(QStringLiteral("XEL Dozidez"), 10000);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first() != windows.first()); // the main window is hidden, the question shows
    QVERIFY(h.windowSize(boxes.first()).width() < 800);
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    int exitCode = -1;
    QVERIFY(h.waitForExit(15000, &exitCode));
    QCOMPARE(exitCode, 0);
    QVERIFY(QFile::exists(h.workDir() + QStringLiteral("/database.db3")));

    // The first start's defaults are in the store, and no secret is.
    QFile raw(h.settingsFile());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    QVERIFY(!content.contains("smtp_password"));
    QVERIFY(!content.contains("public") && !content.contains("private"));
    QSettings s(h.settingsFile(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("MainWindow/treeIconSize")).toInt(), 4);
    QCOMPARE(s.value(QStringLiteral("MainWindow/fontSize")).toInt(), 10);
    QCOMPARE(s.value(QStringLiteral("MainWindow/storeWeek")).toInt(), 127);
    QCOMPARE(s.value(QStringLiteral("MainWindow/NumberOfRepetitions")).toInt(), 3);
    QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/enbl_email")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/kdt_not")).toInt(), 0);
    QCOMPARE(s.beginReadArray(QStringLiteral("path_database")), 1);
    s.setArrayIndex(0);
    QCOMPARE(s.value(QStringLiteral("path_dir")).toString(), QDir::toNativeSeparators(h.workDir()));
    s.endArray();
}

// The tool bar's "Quit" answered with OK ends the process every time, and the
// ports are free for the next start.
void tst_StationE2E::toolBarQuitEndsTheStation()
{
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    for (int round = 0; round < 5; ++round) {
        QVERIFY(h.startStation());
        const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
        QCOMPARE(windows.size(), 1);
        const QString geometry = QString::fromLatin1(
            h.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), windows.first()}));
        const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(geometry);
        QVERIFY(at.hasMatch());
        const QSize size = h.windowSize(windows.first());
        // "Quit" is the tool bar's last button, its door the rightmost red there
        // once the window is painted.
        QPoint door;
        for (QDeadlineTimer deadline(20000); door.isNull() && !deadline.hasExpired(); QTest::qWait(200))
            door = rightmostColour(h.screenshot(),
                                   QRect(at.captured(1).toInt(), at.captured(2).toInt(), size.width(), 60),
                                   qRgb(214, 48, 49));
        QVERIFY(!door.isNull());
        h.x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(door.x()),
                                        QString::number(door.y()), QStringLiteral("click"), QStringLiteral("1")});
        QCOMPARE(answerQuit(h, windows.first()), 0);
        QUdpSocket request;
        QVERIFY2(request.bind(QHostAddress::Any, 7754), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// The tray's "&Quit" ends the station while a dialog of its own is open.
void tst_StationE2E::trayQuitWithADialogOpen()
{
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation());
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    h.keyIn(windows.first(), QStringLiteral("ctrl+o"));
    QCOMPARE(h.waitForWindows(QStringLiteral("Add objects"), 10000).size(), 1);
    QVERIFY(h.chooseQuitFromTray());
    QCOMPARE(answerQuit(h, windows.first()), 0);
}

// The operator works in another program and opens the station's tray menu
// while the station is busy (here: stopped for two seconds): the menu shows
// late, and Quit is chosen in it, not in the program in front.
void tst_StationE2E::aBusyStationQuitsFromTheTray()
{
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation());
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    PeerProcess other;
    QVERIFY(other.start(PeerProcess::findProgram(QStringLiteral("xmessage")), {QStringLiteral("Another program")},
                        {QStringLiteral("DISPLAY=") + h.display()}));
    const QString front = QString::fromLatin1(
        h.x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("Xmessage")})
            .split('\n')
            .first()
            .trimmed());
    QVERIFY(!front.isEmpty());
    h.x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), front});
    const pid_t pid = pid_t(h.stationPid());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ::kill(pid, SIGCONT);
    });
    const bool chosen = h.chooseQuitFromTray();
    resume.join();
    QVERIFY(chosen);
    QCOMPARE(answerQuit(h, windows.first()), 0);
    QVERIFY(other.isRunning());
}

void tst_StationE2E::unusableDatabaseEndsTheStart_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a folder named database.db3
    QTest::addColumn<QByteArray>("log");     // database.db3-wal beside it, when not empty
    QTest::addColumn<QByteArray>("told");    // in the log file (the box's text, a critical line)
    QTest::newRow("a folder") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("a text file") << QByteArray("these are not the events you are looking for\n").repeated(100)
                                 << QByteArray() << QByteArray();
    QByteArray cut = QByteArray("SQLite format 3", 16) + QByteArray(84, '\0');
    cut[16] = 0x10; // pages of 4096 bytes
    cut[31] = 9;    // nine pages, of which one is there
    QTest::newRow("cut short") << cut + QByteArray(4096 - 100, '\0') << QByteArray() << QByteArray();
    // Damaged inside the node rows: the tree would lose the nodes on the page.
    QTest::newRow("a damaged page of node rows") << damagedDatabase(QStringLiteral("initdata"), false) << QByteArray()
                                                 << QByteArray("is damaged");
    // A good file with the log of another database beside it: the box names the log.
    QTest::newRow("the write-ahead log of another database") << goodDatabase() << logOfAnotherDatabase()
                                                              << QByteArray("database.db3-wal\\\" beside the database does not belong to it");
    // The station's own copy put back beside the log of the run after it: the
    // log fits the copy's count, not its pages.
    const StationFiles copy = copyBesideTheRunAfterIt();
    QTest::newRow("the station's copy beside the log of the run after it")
        << copy.file << copy.log << QByteArray("database.db3-wal\\\" beside the database does not belong to it");
}

// A database.db3 the station cannot use: its boxes, then exit code 1 (not an
// abort), and the file or folder exactly as it was.
void tst_StationE2E::unusableDatabaseEndsTheStart()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, told);
    QVERIFY(!content.isNull() || QByteArray(QTest::currentDataTag()) == "a folder");
    QVERIFY(!log.isNull() || !QByteArray(QTest::currentDataTag()).contains("log"));
    StationHarness h;
    const QString file = h.workDir() + QStringLiteral("/database.db3");
    if (content.isEmpty()) {
        QVERIFY(QDir().mkdir(file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    if (!log.isEmpty()) {
        QFile f(file + QStringLiteral("-wal"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(log);
    }
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-f"), QStringLiteral("-c")}));
    int boxes = 0;
    for (int i = 0; i < 3 && h.stationRunning(); ++i) {
        const QStringList shown = h.waitForWindows(QStringLiteral("Error"), i == 0 ? 20000 : 3000);
        if (shown.isEmpty())
            break;
        ++boxes;
        h.keyIn(shown.first(), QStringLiteral("Return"));
        QTest::qWait(500);
    }
    QVERIFY(boxes >= 1);
    int exitCode = -1;
    QVERIFY(h.waitForExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    QVERIFY(h.waitForWindows(QStringLiteral("XEL Dozidez"), 0).isEmpty());
    // The fatal line is in the log file, written before the end.
    QVERIFY2(h.logText().contains("] Fatal - "), h.logText().constData());
    QVERIFY2(h.logText().contains(told), h.logText().constData());
    if (content.isEmpty()) {
        QVERIFY(QFileInfo(file).isDir());
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
    QStringList files;
    if (!content.isEmpty())
        files << QStringLiteral("database.db3");
    if (!log.isEmpty()) {
        files << QStringLiteral("database.db3-wal");
        QFile f(file + QStringLiteral("-wal"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), log);
    }
    QCOMPARE(QDir(h.workDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("database")), files);
}

// The inner page of the events damaged: the start loads the tree without
// reading the history, the window and monitoring come, and the check of the
// whole file that follows finds the damage: the file is put aside as it stood
// then (the start's new identity in its header, nothing else changed), a new
// one takes its place, and a box and the log name both. The station goes on
// and quits as usual, leaving both files.
void tst_StationE2E::damagedHistoryIsToldOnceRunning()
{
    const QByteArray content = damagedDatabase(QStringLiteral("logdata"), true);
    QVERIFY(!content.isEmpty());
    StationHarness h;
    QFile f(h.workDir() + QStringLiteral("/database.db3"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), qint64(content.size()));
    f.close();
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-f"), QStringLiteral("-c")}));
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    const QStringList boxes = h.waitForWindows(QStringLiteral("Error"), 30000);
    QCOMPARE(boxes.size(), 1);
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    QVERIFY2(h.logText().contains("is damaged. It is kept for repair, unchanged, as")
                 && h.logText().contains("database_damaged_"),
             h.logText().constData());
    QVERIFY(h.stationRunning());
    QVERIFY(h.chooseQuitFromTray());
    QCOMPARE(answerQuit(h, windows.first()), 0);
    const QStringList aside = QDir(h.workDir()).entryList({QStringLiteral("database_damaged_*.db3")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile moved(h.workDir() + QLatin1Char('/') + aside.first());
    QVERIFY(moved.open(QIODevice::ReadOnly));
    const QString difference = differenceBeyondStartMarks(moved.readAll(), content);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_StationE2E::aFullDiskEndsTheStartAndSaysSo_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("told"); // in the box, and so in the log file
    QTest::newRow("en") << 0 << QStringLiteral("The disk that holds the database is full");
    QTest::newRow("uk") << 1 << QString::fromUtf8("Диск, на якому лежить база даних, заповнено");
    QTest::newRow("ru") << 2 << QString::fromUtf8("Диск, на котором находится база данных, заполнен");
}

// The station starts on a full disk: its box says so in the station's
// language, the start ends with 1, and the folder holds exactly what it held
// (no write-ahead log, no index beside the file).
void tst_StationE2E::aFullDiskEndsTheStartAndSaysSo()
{
    QFETCH(int, language);
    QFETCH(QString, told);
    const QByteArray content = goodDatabase();
    QVERIFY(!content.isEmpty());
    StationHarness h;
    Mount fs;
    if (!fs.tmpfs(h.workDir(), QStringLiteral("2m")))
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    QFile f(h.workDir() + QStringLiteral("/database.db3"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), qint64(content.size()));
    f.close();
    QVERIFY(fillFileSystem(h.workDir() + QStringLiteral("/filler")));
    const QStringList before = QDir(h.workDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    writeLanguage(h, language);
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-f"), QStringLiteral("-c")}));
    const QStringList boxes = h.waitForWindows(language == 0 ? QStringLiteral("Error")
                                                             : QString::fromUtf8(language == 1 ? "Помилка" : "Ошибка"),
                                               20000);
    QCOMPARE(boxes.size(), 1);
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    int exitCode = -1;
    QVERIFY(h.waitForExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    const QString log = QString::fromUtf8(h.logText());
    QVERIFY2(log.contains(told) && !log.contains(QStringLiteral("disk I/O error")), qPrintable(log));
    QCOMPARE(QDir(h.workDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QFile kept(h.workDir() + QStringLiteral("/database.db3"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == content);
    kept.close(); // an open file would keep the mount busy
    QVERIFY(fs.unmount());
}

// A power cut in the middle of a checkpoint leaves a file whose header counts
// pages that it lacks, beside the whole log that holds them: the station
// starts with every committed event, and after its quit the file is whole.
void tst_StationE2E::aCheckpointCutShortIsTaken()
{
    StationFiles left = runLeftByAKill();
    QVERIFY(!left.log.isEmpty());
    QVERIFY(cutCheckpointAfterPage1(&left));
    StationHarness h;
    const QString file = h.workDir() + QStringLiteral("/database.db3");
    QVERIFY(writeStationFiles(file, left));
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation());
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    QVERIFY(h.chooseQuitFromTray());
    QCOMPARE(answerQuit(h, windows.first()), 0);
    QVERIFY2(!h.logText().contains("cut short"), h.logText().constData());
    QCOMPARE(sqliteAnswer(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    // The killed run's six commits of 200 events each.
    QCOMPARE(sqliteAnswer(file, QStringLiteral("SELECT count(*) FROM logdata WHERE date LIKE '2024-02-01%';")).toInt(),
             6 * 200);
}

void tst_StationE2E::refusesToStartWithoutTray_data()
{
    QTest::addColumn<QString>("display"); // "tray host": a display without one; else the station's DISPLAY
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << QStringLiteral("tray host") << 0 << QStringLiteral("Systray");
    QTest::newRow("Ukrainian") << QStringLiteral("tray host") << 1
                               << QStringLiteral("\u0421\u0438\u0441\u0442\u0435\u043c\u043d\u0438\u0439 "
                                                 "\u043b\u043e\u0442\u043e\u043a");
    QTest::newRow("language 3 is English") << QStringLiteral("tray host") << 3 << QStringLiteral("Systray");
    // No display at all, or one where nothing runs: no box can show; one line
    // says why, on stderr and in the log file.
    QTest::newRow("DISPLAY unset") << QString() << 0 << QString();
    QTest::newRow("DISPLAY where nothing runs") << QStringLiteral(":%1") << 0 << QString();
}

// Without a tray the station shows its box and ends with 1 once it is
// answered, the reason in the log; without a display it ends with 1 at once.
void tst_StationE2E::refusesToStartWithoutTray()
{
    QFETCH(QString, display);
    QFETCH(int, language);
    QFETCH(QString, title);
    StationHarness h;
    writeLanguage(h, language);
    int exitCode = -1;
    if (display != QLatin1String("tray host")) {
        if (display.contains(QLatin1String("%1"))) {
            // A display number whose socket is not there.
            int number = 400;
            while (number < 500 && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                ++number;
            display = display.arg(number);
        }
        h.setStationDisplay(display);
        QVERIFY(h.startStation({QStringLiteral("-w")}));
        QVERIFY2(h.waitForExit(15000, &exitCode), "the station waits without a display");
        const QByteArray output = h.stationOutput();
        QVERIFY2(exitCode == 1, qPrintable(QStringLiteral("exit code %1 (-1: a crash)\n").arg(exitCode)
                                           + QString::fromLocal8Bit(output)));
        const QByteArray line = display.isEmpty()
            ? QByteArray("main the station cannot start: DISPLAY is not set")
            : "main the station cannot start: the X display \"" + display.toLatin1() + "\" (DISPLAY) cannot be reached";
        QVERIFY2(output.contains(line), output.constData());
        QVERIFY2(h.logText().contains("Fatal - " + line), h.logText().constData());
        QVERIFY(!QFile::exists(h.workDir() + QStringLiteral("/database.db3")));
        return;
    }
    QVERIFY2(h.startDisplay(false), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-c")}));
    const QStringList boxes = h.waitForWindows(title, 30000);
    QVERIFY2(boxes.size() == 1,
             (h.x(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
              + "\nrunning: " + QByteArray::number(h.stationRunning()) + "\n" + h.stationOutput())
                 .constData());
    QVERIFY(h.waitForWindows(QStringLiteral("XEL Dozidez"), 0, 1).isEmpty());
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    QVERIFY(h.waitForExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    QVERIFY2(h.logText().contains("Critical - main no system tray: the station does not start without one"),
             h.logText().constData());
}

void tst_StationE2E::takenSnmpPortStopsTheStart_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("title");
    QTest::newRow("7754: already running") << 7754 << QStringLiteral("XEL Dozidez");
    // An empty title: the toolkit names the window after the program then.
    QTest::newRow("162") << 162 << QStringLiteral("dozidez");
}

void tst_StationE2E::takenSnmpPortStopsTheStart()
{
    QFETCH(int, port);
    QFETCH(QString, title);
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::Any, quint16(port)));
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation());
    const QStringList boxes = h.waitForWindows(title, 20000);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(h.windowSize(boxes.first()).width() < 800); // the box, not the main window
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    int exitCode = -1;
    QVERIFY(h.waitForExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    QVERIFY(!QFile::exists(h.settingsFile()));
    QVERIFY(!QFile::exists(h.workDir() + QStringLiteral("/database.db3")));
}

void tst_StationE2E::secondCopyShowsItsBoxInFront()
{
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation());
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    const QString mainWindow = windows.first();
    // The operator works in the running station, then starts the program again.
    h.keyIn(mainWindow, QStringLiteral("shift"));
    QVERIFY(h.startSecondStation());
    // ... and goes on working in it while the second copy starts.
    QStringList boxes;
    for (int i = 0; i < 100 && boxes.isEmpty(); ++i) {
        h.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
        boxes = h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 0);
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY(h.windowSize(boxes.first()).width() < 800);

    // The box is in front with the focus: what the operator types goes to it.
    QString active;
    for (int i = 0; i < 25 && active != boxes.first(); ++i) {
        QTest::qWait(200);
        bool ok = false;
        const QByteArray id = h.x(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &ok).trimmed();
        if (ok)
            active = QString::number(id.toULongLong());
    }
    QCOMPARE(active, QString::number(boxes.first().toULongLong()));
    QCOMPARE(QString::fromUtf8(h.x(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), active}).trimmed()),
             QStringLiteral("XEL Dozidez"));
    // It lies above the running station's window.
    const QByteArray stacking =
        h.x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}).trimmed() + ',';
    const auto stackIndex = [&stacking](const QString &id) {
        return stacking.indexOf(" 0x" + QByteArray::number(id.toULongLong(), 16) + ',');
    };
    QVERIFY2(stackIndex(mainWindow) >= 0 && stackIndex(boxes.first()) > stackIndex(mainWindow), stacking.constData());
    // Return, typed without choosing a window, closes the box.
    h.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});

    int exitCode = -1;
    QVERIFY(h.waitForSecondExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    // The first copy runs on undisturbed and quits as always.
    QVERIFY(h.stationRunning());
    QVERIFY(h.quitFromTray(mainWindow));
}

// A second station started on the folder of a running one from another
// network (its ports free there) is refused with a box that names the folder,
// before it touches anything in it; exit code 1. Started beside it on the same
// network it still meets the port box first. Once the first is killed, the
// folder is free at once.
void tst_StationE2E::aSecondStationOnTheFolderIsRefused()
{
    if (!StationHarness::ownNetworkAvailable())
        QSKIP("no network namespace can be made here (needs the privilege)");
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-f")}));
    QCOMPARE(h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);
    QTest::qWait(1000);

    // The same network: the request port is taken.
    QVERIFY(h.startSecondStation({QStringLiteral("-f")}));
    QStringList boxes = h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(boxes.size(), 1);
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    int exitCode = -1;
    QVERIFY(h.waitForSecondExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    QVERIFY2(h.logText().contains("SNMP ports 7754 162 cannot be bound"), h.logText().constData());
    QVERIFY(!h.logText().contains("is in use by another station"));

    // Another network: the folder is taken. The first station's checkpoints
    // change its files when they will, so it is held still (a stopped process
    // keeps its locks and ports) while the second start is judged by what it
    // leaves.
    QVERIFY(h.signalStation(SIGSTOP));
    auto letGo = qScopeGuard([&h] { h.signalStation(SIGCONT); });
    const QMap<QString, QByteArray> before = databaseFiles(h.workDir());
    QVERIFY(before.contains(QStringLiteral("database.db3")));
    QVERIFY(h.startSecondStation({QStringLiteral("-f")}, true));
    boxes = h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 20000);
    QVERIFY2(boxes.size() == 1, h.secondStationOutput().constData());
    QVERIFY(h.windowSize(boxes.first()).width() < 800); // the box, not a main window
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    QVERIFY(h.waitForSecondExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    const QByteArray told = "MainWindow the working folder " + QFile::encodeName(h.workDir()) + " is in use by another station";
    QVERIFY2(h.logText().contains(told), h.logText().constData());
    QCOMPARE(databaseFiles(h.workDir()), before);
    // SIGTERM at that box ends the start as its OK does.
    QVERIFY(h.startSecondStation(QStringList(), true));
    QCOMPARE(h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);
    QVERIFY(h.signalSecondStation(SIGTERM));
    QVERIFY(h.waitForSecondExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    QCOMPARE(databaseFiles(h.workDir()), before);
    letGo.dismiss();
    QVERIFY(h.signalStation(SIGCONT));
    QVERIFY(h.stationRunning());

    // The first one killed: the system lets go of the folder with it.
    QVERIFY(h.signalStation(SIGKILL));
    QVERIFY(h.waitForExit(15000, &exitCode));
    QVERIFY(h.startSecondStation(QStringList(), true));
    const QStringList windows = h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 20000);
    QVERIFY2(windows.size() == 1, h.secondStationOutput().constData());
    QVERIFY(h.windowSize(windows.first()).width() >= 800);
    QVERIFY(h.signalSecondStation(SIGTERM));
    QVERIFY(h.waitForSecondExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
}

// Two folders, the database of one a link to the other's file: a station
// started on the link while another works in the file's folder is refused
// with the folder box naming that folder, before it touches anything; the
// other runs on. Alone, a station works on a link as on a file.
void tst_StationE2E::aStationOnALinkToAnotherStationsFileIsRefused()
{
    if (!StationHarness::ownNetworkAvailable())
        QSKIP("no network namespace can be made here (needs the privilege)");
    StationHarness h;
    QTemporaryDir linked;
    const QString file = h.workDir() + QStringLiteral("/database.db3");
    QVERIFY(QFile::link(file, linked.filePath(QStringLiteral("database.db3"))));
    CHECKED(startOnQuietGateway(h, file));

    // Held still while the second start is judged (its checkpoints).
    QVERIFY(h.signalStation(SIGSTOP));
    auto letGo = qScopeGuard([&h] { h.signalStation(SIGCONT); });
    const QMap<QString, QByteArray> before = databaseFiles(h.workDir());
    QVERIFY(h.startSecondStation({QStringLiteral("-w"), QStringLiteral("-f")}, true, linked.path()));
    QStringList boxes = h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 20000);
    QVERIFY2(boxes.size() == 1, h.secondStationOutput().constData());
    QVERIFY(h.windowSize(boxes.first()).width() < 800); // the box, not a main window
    h.keyIn(boxes.first(), QStringLiteral("Return"));
    int exitCode = -1;
    QVERIFY(h.waitForSecondExit(15000, &exitCode));
    QCOMPARE(exitCode, 1);
    const QByteArray told = "MainWindow the folder " + QFile::encodeName(QDir(h.workDir()).canonicalPath())
                            + " of the database file is in use by another station";
    QVERIFY2(h.logText().contains(told), h.logText().constData());
    QCOMPARE(databaseFiles(h.workDir()), before);
    QCOMPARE(QDir(linked.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("database.db3")});
    letGo.dismiss();
    QVERIFY(h.signalStation(SIGCONT));
    QVERIFY(h.stationRunning());

    // The first one gone, the station on the link runs, on the file itself.
    QVERIFY(h.signalStation(SIGTERM));
    QVERIFY(h.waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
    QVERIFY(h.startSecondStation(QStringList(), true, linked.path()));
    const QStringList windows = h.waitForSecondWindows(QStringLiteral("XEL Dozidez"), 20000);
    QVERIFY2(windows.size() == 1, h.secondStationOutput().constData());
    QVERIFY(h.windowSize(windows.first()).width() >= 800);
    QVERIFY(h.signalSecondStation(SIGTERM));
    QVERIFY(h.waitForSecondExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
    QVERIFY(QFileInfo(linked.filePath(QStringLiteral("database.db3"))).isSymLink());
    QVERIFY(!QFileInfo::exists(linked.filePath(QStringLiteral("database.db3-wal"))));
}

// Where nothing proves the log beside the file (another program wrote it and
// was killed), the start checks the whole file before the window: a box titled "XEL
// Dozidez" says so, why and how far the check is (where the station showed
// nothing before). A signal at that box ends the start as at the other boxes
// of the start, the files as they were and no view left; let be, the check
// ends and the window comes.
void tst_StationE2E::aCheckOfTheWholeFileShowsItsBox()
{
    const QString missing = StationHarness::missingAccessibilityTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    StationHarness h;
    const QString file = h.workDir() + QStringLiteral("/database.db3");
    QString error;
    QVERIFY2(prepareStationDatabase(file, {rootObjectRow(), quietGateway()}, {}, &error), qPrintable(error));
    // A million events of 600 devices: the check takes seconds.
    QProcess filler;
    filler.start(QStringLiteral("sqlite3"),
                 {file, QStringLiteral("INSERT INTO logdata(id, date, type, channel) WITH RECURSIVE n(x) AS "
                                       "(SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 999999) SELECT x % 600, "
                                       "strftime('%Y-%m-%dT%H:%M:%S', 1704067200 + x * 4, 'unixepoch'), 6, x FROM n;")});
    QVERIFY(filler.waitForFinished(300000));
    QCOMPARE(filler.exitCode(), 0);
    // Another program writes and is killed: its log proves nothing.
    const auto anotherProgramWritesAndIsKilled = [&file](const QByteArray &date, int channel) {
        QProcess writer;
        writer.start(QStringLiteral("sqlite3"), {file});
        if (!writer.waitForStarted(10000))
            return false;
        writer.write("PRAGMA wal_autocheckpoint=0;\nINSERT INTO logdata(id, date, type, channel) VALUES(1, '" + date
                     + "', 6, " + QByteArray::number(channel) + ");\n.print held\n");
        const bool wrote = readOutputUntil(writer, "held").contains("held");
        writer.kill(); // by its PID: its log stays as it wrote it
        writer.waitForFinished(10000);
        return wrote;
    };
    QVERIFY(anotherProgramWritesAndIsKilled("2024-06-01T00:00:00", 7));
    const QString title = QStringLiteral("XEL Dozidez");
    // The files as they stand, the log's index too: the checks read the log
    // through a view of their own.
    const auto databaseFilesNow = [&h] { return databaseFiles(h.workDir()); };
    // The station's window once it shows (the box of the check is narrower).
    const auto waitForTheWindow = [&h, &title] {
        QStringList windows;
        for (QDeadlineTimer deadline(60000); windows.isEmpty() && !deadline.hasExpired();) {
            for (const QString &w : h.waitForWindows(title, 5000))
                if (h.windowSize(w).width() >= 800)
                    windows << w;
            if (windows.isEmpty())
                QTest::qWait(200);
        }
        return windows;
    };
    QMap<QString, QByteArray> before = databaseFilesNow();
    QVERIFY(before.contains(QStringLiteral("database.db3-wal")));

    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-f")}));
    QStringList box = h.read(title, QStringLiteral("dialog"), QString(), 30000, &error);
    QVERIFY2(!box.isEmpty(), qPrintable(error));
    const QString read = box.join(QLatin1Char('\n'));
    QVERIFY2(read.contains(QLatin1String("XEL Dozidez is checking its database file before it starts."))
                 && read.contains(QLatin1String("Nothing proves that the write-ahead log beside the file belongs")),
             qPrintable(read));
    QVERIFY2(read.contains(QLatin1String("progress bar")), qPrintable(read));
    QVERIFY(h.signalStation(SIGTERM));
    int exitCode = -1;
    QVERIFY2(h.waitForExit(15000, &exitCode), "the box held the station up");
    QVERIFY2(exitCode == 1, h.logText().constData());
    QVERIFY2(h.logText().contains("while the station starts")
                 && h.logText().contains("the start was ended while the database file was checked"),
             h.logText().constData());
    QCOMPARE(databaseFilesNow(), before);
    QCOMPARE(QDir(h.workDir()).entryList({QStringLiteral(".doz-check-*")}, QDir::Dirs | QDir::Hidden), QStringList());

    // Let be: the box while the check runs, then the window.
    QVERIFY(h.startStation({QStringLiteral("-w")}));
    box = h.read(title, QStringLiteral("dialog"), QString(), 30000, &error);
    QVERIFY2(!box.isEmpty(), qPrintable(error));
    QCOMPARE(waitForTheWindow().size(), 1);
    QVERIFY2(h.logText().contains("the whole file is checked before the window"), h.logText().constData());
    QVERIFY(h.signalStation(SIGTERM));
    QVERIFY(h.waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);

    // The display's loss at the box ends the start as the signal does, while
    // the check still reads the file. The other program writes again: the
    // quit above left no log to check.
    QVERIFY(anotherProgramWritesAndIsKilled("2024-06-02T00:00:00", 8));
    const QByteArray checking("the whole file is checked before the window");
    const int checks = h.logText().count(checking);
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-f")}));
    QVERIFY2(QTest::qWaitFor([&h, &checking, checks] { return h.logText().count(checking) > checks; }, 30000),
             h.logText().constData());
    before = databaseFilesNow();
    QVERIFY(h.killDisplayServer(SIGKILL));
    QVERIFY2(h.waitForExit(15000, &exitCode), "the station outlived its display");
    QVERIFY2(exitCode == 1, qPrintable(QStringLiteral("exit code %1\n").arg(exitCode) + QString::fromLocal8Bit(h.logText())));
    QVERIFY2(h.logText().contains("while the station starts (the display went away)"), h.logText().constData());
    // The check was stopped at once, and its view went with it.
    QVERIFY2(h.logText().contains("the checks of the database file under way were stopped; the folder is as it was"),
             h.logText().constData());
    QCOMPARE(databaseFilesNow(), before);
    QCOMPARE(QDir(h.workDir()).entryList({QStringLiteral(".doz-check-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    // The next start, on a display again, goes through the check to the window.
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-w")}));
    // The box of the check first (as wide as its text), then the window.
    QCOMPARE(waitForTheWindow().size(), 1);
    QCOMPARE(QDir(h.workDir()).entryList({QStringLiteral(".doz-check-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    QVERIFY(h.signalStation(SIGTERM));
    QVERIFY(h.waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
}

void tst_StationE2E::aStartWaitsWhileAnotherProgramHasTheFileOpen_data()
{
    QTest::addColumn<QString>("end"); // how the wait ends
    QTest::newRow("Quit pressed at the box") << QStringLiteral("quit");
    QTest::newRow("SIGTERM at the box") << QStringLiteral("signal");
    QTest::newRow("the display lost at the box") << QStringLiteral("display");
    QTest::newRow("the other program lets go") << QStringLiteral("let go");
}

// A copy put back while a report had the file open, beside the log and the
// index that report keeps: while it has the file open the start reads and
// writes nothing of the pair, and its box names the report. Quit there, a
// signal or the display's loss ends the start with the folder byte for byte
// as it was; once the report has let go, the station starts by itself and
// takes the copy with every commit of the log.
void tst_StationE2E::aStartWaitsWhileAnotherProgramHasTheFileOpen()
{
    QFETCH(QString, end);
    StationHarness h;
    const QString file = h.workDir() + QStringLiteral("/database.db3");
    QString error;
    QVERIFY2(prepareStationDatabase(file, {rootObjectRow(), quietGateway()}, {}, &error), qPrintable(error));
    const auto events = [](int first, int count) {
        return "INSERT INTO logdata(id, date, type, channel) WITH RECURSIVE n(x) AS (SELECT " + QByteArray::number(first)
            + " UNION ALL SELECT x + 1 FROM n WHERE x < " + QByteArray::number(first + count - 1)
            + ") SELECT 1, strftime('%Y-%m-%dT%H:%M:%S', 1704067200 + x, 'unixepoch'), 6, x FROM n;";
    };
    QProcess filler;
    filler.start(QStringLiteral("sqlite3"), {file, QString::fromLatin1(events(0, 20000))});
    QVERIFY(filler.waitForFinished(60000));
    QCOMPARE(filler.exitCode(), 0);
    const QByteArray copy = fileBytes(file);
    QProcess writer;
    QProcess report;
    const auto endPeers = qScopeGuard([&writer, &report] {
        for (QProcess *peer : {&writer, &report}) {
            peer->kill(); // by its PID
            peer->waitForFinished(10000);
        }
    });
    writer.start(QStringLiteral("sqlite3"), {file});
    QVERIFY(writer.waitForStarted(10000));
    QCOMPARE(shellAnswer(writer, "PRAGMA wal_autocheckpoint=0;\n" + events(20000, 2000)), QByteArray("0"));
    report.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file});
    QVERIFY(report.waitForStarted(10000));
    QCOMPARE(shellAnswer(report, "BEGIN;\nSELECT count(*) FROM logdata;"), QByteArray("22000"));
    const QList<QByteArray> checkpoint = shellAnswer(writer, events(22000, 2000) + "\nPRAGMA wal_checkpoint(PASSIVE);").split('|');
    QCOMPARE(checkpoint.size(), 3);
    QVERIFY(checkpoint.at(2).toInt() > 0 && checkpoint.at(2).toInt() < checkpoint.at(1).toInt());
    QCOMPARE(shellAnswer(report, "COMMIT;"), QByteArray());
    writer.kill();
    QVERIFY(writer.waitForFinished(10000));
    QFile putBack(file);
    QVERIFY(putBack.open(QIODevice::WriteOnly)); // in place, as cp writes it
    QCOMPARE(putBack.write(copy), qint64(copy.size()));
    putBack.close();
    const QMap<QString, QByteArray> before = databaseFiles(h.workDir());
    QCOMPARE(before.keys(), QStringList({QStringLiteral("database.db3"), QStringLiteral("database.db3-shm"),
                                         QStringLiteral("database.db3-wal")}));

    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    if (end == QLatin1String("quit"))
        QVERIFY(h.startAccessibility());
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-f")}));
    // The box, before any main window: it names the report by its name and
    // process, and the log file says the start waits.
    const QByteArray named = "sqlite3 (process " + QByteArray::number(report.processId()) + ")";
    QDeadlineTimer told(60000);
    while (!h.logText().contains(named) && !told.hasExpired())
        QThread::msleep(100);
    QVERIFY2(h.logText().contains(named) && h.logText().contains("waits until it has closed it"), h.logText().constData());
    const QStringList box = h.waitForWindows(QStringLiteral("XEL Dozidez"), 30000);
    QCOMPARE(box.size(), 1);
    QVERIFY2(h.windowSize(box.first()).width() < 800, "the main window showed while the start waited");
    QCOMPARE(databaseFiles(h.workDir()), before);
    int exitCode = -1;
    if (end != QLatin1String("let go")) {
        if (end == QLatin1String("quit")) {
            QVERIFY2(h.press(QStringLiteral("Quit"), QStringLiteral("push button"), QStringLiteral("XEL Dozidez"), 30000,
                             &error),
                     qPrintable(error));
        } else if (end == QLatin1String("signal")) {
            QVERIFY(h.signalStation(SIGTERM));
        } else {
            QVERIFY(h.killDisplayServer(SIGKILL));
        }
        QVERIFY(h.waitForExit(30000, &exitCode));
        QCOMPARE(exitCode, 1);
        if (end == QLatin1String("display"))
            QVERIFY2(h.logText().contains("while the station starts (the display went away)"), h.logText().constData());
        else
            QVERIFY2(h.logText().contains("the start was ended while it waited"), h.logText().constData());
        QCOMPARE(databaseFiles(h.workDir()), before);
        return;
    }
    // The report lets go: the station starts by itself, and the copy is
    // taken with every commit of the log.
    report.write(".quit\n");
    report.closeWriteChannel();
    QVERIFY(report.waitForFinished(10000));
    QStringList windows;
    for (QDeadlineTimer deadline(90000); windows.isEmpty() && !deadline.hasExpired();) {
        for (const QString &w : h.waitForWindows(QStringLiteral("XEL Dozidez"), 5000))
            if (h.windowSize(w).width() >= 800)
                windows << w;
    }
    QCOMPARE(windows.size(), 1);
    QVERIFY(h.signalStation(SIGTERM));
    QVERIFY(h.waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {file, QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM logdata;")});
    QVERIFY(count.waitForFinished(30000));
    QCOMPARE(count.readAllStandardOutput().trimmed(), QByteArray("ok\n24000"));
}

void tst_StationE2E::aSignalAtAStartBoxEndsTheStart_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("why"); // what the log says of the box's cause
    const QByteArray port("MainWindow SNMP ports 7754 162 cannot be bound");
    const QByteArray textFile("Error open the database");
    const QByteArray folder("is in use by another station");
    const QByteArray tray("main no system tray: the station does not start without one");
    QTest::newRow("SIGTERM at the port box") << QStringLiteral("port") << int(SIGTERM) << QStringLiteral("XEL Dozidez")
                                             << port;
    QTest::newRow("SIGHUP at an unusable database") << QStringLiteral("text file") << int(SIGHUP) << QStringLiteral("Error")
                                                    << textFile;
    QTest::newRow("SIGINT at the log of another database") << QStringLiteral("foreign log") << int(SIGINT)
                                                           << QStringLiteral("Error") << QByteArray("openDataBase");
    QTest::newRow("SIGTERM at the missing tray") << QStringLiteral("no tray") << int(SIGTERM) << QStringLiteral("Systray")
                                                 << tray;
    QTest::newRow("SIGTERM at the folder in use") << QStringLiteral("folder") << int(SIGTERM)
                                                  << QStringLiteral("XEL Dozidez") << folder;
    // 0: the X server is killed under the box.
    QTest::newRow("the display lost at the port box") << QStringLiteral("port") << 0 << QStringLiteral("XEL Dozidez")
                                                      << port;
    QTest::newRow("the display lost at an unusable database") << QStringLiteral("text file") << 0
                                                               << QStringLiteral("Error") << textFile;
    QTest::newRow("the display lost at the missing tray") << QStringLiteral("no tray") << 0 << QStringLiteral("Systray")
                                                          << tray;
    QTest::newRow("the display lost at the folder in use") << QStringLiteral("folder") << 0
                                                           << QStringLiteral("XEL Dozidez") << folder;
}

// SIGTERM, SIGHUP or SIGINT while a box of the start is shown end the station
// at once, as the box's OK does (exit code 1), the database files as they were;
// so does the display's loss. Either way the log says why the start ended.
void tst_StationE2E::aSignalAtAStartBoxEndsTheStart()
{
    QFETCH(QString, cause);
    QFETCH(int, signalNumber);
    QFETCH(QString, title);
    QFETCH(QByteArray, why);
    StationHarness h;
    QUdpSocket holder;
    if (cause == QLatin1String("port"))
        QVERIFY(holder.bind(QHostAddress::Any, 7754));
    // Another station's hold of the working folder (an flock on the folder).
    int folderHold = -1;
    const auto releaseFolder = qScopeGuard([&folderHold] {
        if (folderHold >= 0)
            ::close(folderHold);
    });
    if (cause == QLatin1String("folder")) {
        folderHold = ::open(QFile::encodeName(h.workDir()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folderHold >= 0);
        QCOMPARE(::flock(folderHold, LOCK_EX | LOCK_NB), 0);
    }
    const QString file = h.workDir() + QStringLiteral("/database.db3");
    if (cause == QLatin1String("text file")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("these are not the events you are looking for\n").repeated(100));
    } else if (cause == QLatin1String("foreign log")) {
        const QByteArray log = logOfAnotherDatabase();
        QVERIFY(!log.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(goodDatabase());
        QFile l(file + QStringLiteral("-wal"));
        QVERIFY(l.open(QIODevice::WriteOnly));
        l.write(log);
    }
    const QMap<QString, QByteArray> before = databaseFiles(h.workDir());
    QVERIFY2(h.startDisplay(cause != QLatin1String("no tray")), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-c"), QStringLiteral("-f")}));
    const QStringList boxes = h.waitForWindows(title, 30000);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(h.windowSize(boxes.first()).width() < 800);
    if (signalNumber != 0)
        QVERIFY(h.signalStation(signalNumber));
    else
        QVERIFY(h.killDisplayServer(SIGKILL));
    int exitCode = -1;
    QVERIFY2(h.waitForExit(15000, &exitCode), "the box held the station up");
    QVERIFY2(exitCode == 1, qPrintable(QStringLiteral("exit code %1\n").arg(exitCode) + QString::fromLocal8Bit(h.logText())));
    const QByteArray log = h.logText();
    QVERIFY2(log.contains("while the station starts"), log.constData());
    QVERIFY2(log.contains(why), log.constData());
    if (signalNumber == 0) {
        // The line of the display's loss says what the box said.
        QByteArray lost;
        for (const QByteArray &line : log.split('\n'))
            if (line.contains("while the station starts (the display went away)"))
                lost += line;
        QVERIFY2(lost.contains("at the box that says: ") && lost.contains(why), log.constData());
    }
    QCOMPARE(databaseFiles(h.workDir()), before);
    if (cause == QLatin1String("port") || cause == QLatin1String("folder"))
        QVERIFY(!QFile::exists(h.settingsFile()));
}

void tst_StationE2E::logSwitches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("debugLines");
    QTest::addColumn<bool>("warningLines");
    QTest::newRow("none") << QStringList() << false << false;
    QTest::newRow("-d") << QStringList{QStringLiteral("-d")} << true << false;
    QTest::newRow("-w") << QStringList{QStringLiteral("-w")} << false << true;
    QTest::newRow("-D -W") << QStringList{QStringLiteral("-D"), QStringLiteral("-W")} << true << true;
    QTest::newRow("-debug is no switch") << QStringList{QStringLiteral("-debug")} << false << false;
}

void tst_StationE2E::logSwitches()
{
    QFETCH(QStringList, args);
    QFETCH(bool, debugLines);
    QFETCH(bool, warningLines);
    if (!StationHarness::keptLogDir().isEmpty())
        QSKIP("DOZ_E2E_LOG_DIR turns the debug log on for every start");
    // The XEL-08 port is taken: the station says so in a warning and runs on.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::AnyIPv4, 7500));
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation(args));
    QCOMPARE(h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);
    QVERIFY(h.stationRunning());
    const QByteArray log = h.logText();
    QCOMPARE(!h.logFiles().isEmpty(), debugLines || warningLines);
    for (const QString &f : h.logFiles())
        QVERIFY2(QRegularExpression(QStringLiteral("/log\\d{10}\\.txt$")).match(f).hasMatch(), qPrintable(f));
    QCOMPARE(log.contains("] Debug - main XEL Dozidez starting"), debugLines);
    QCOMPARE(log.contains(" Warning - "), warningLines);
    if (warningLines)
        QVERIFY(log.contains("] Warning - MainWindow cannot listen on TCP port 7500"));
    for (const QByteArray &line : log.split('\n'))
        if (!line.isEmpty())
            QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "
                                                       "(Debug|Warning|Critical|Fatal) - "))
                         .match(QString::fromUtf8(line))
                         .hasMatch(),
                     line.constData());
}

// A desktop without a session bus (no address, no bus socket): the station runs
// without a keyring and starts no bus of its own, which would stay behind after
// the quit (the toolkit's tray and accessibility would otherwise autolaunch one
// through the display). Its log says once where the secrets are kept.
void tst_StationE2E::withoutSessionBusNoneIsStarted()
{
    if (PeerProcess::findProgram(QStringLiteral("dbus-launch")).isEmpty())
        QSKIP("dbus-launch is not installed: nothing could be autolaunched");
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    h.setNoSessionBusAddress(true);
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-d")}));
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    QVERIFY(!h.trayIconWindow(10000).isEmpty());
    QList<qint64> buses = h.sessionBusesStarted();
    const QString autolaunchFiles = h.homeDir() + QStringLiteral("/.dbus/session-bus");
    const auto endBuses = qScopeGuard([&h] {
        for (qint64 pid : h.sessionBusesStarted())
            ::kill(pid_t(pid), SIGTERM);
    });
    QVERIFY2(buses.isEmpty(), "a session bus was started while the station ran");
    QVERIFY(QDir(autolaunchFiles).isEmpty());
    QVERIFY(h.logText().contains("main no session bus in this session; none is started"));

    QVERIFY(h.quitFromTray(windows.first()));
    QVERIFY2(h.sessionBusesStarted().isEmpty(), "a session bus stays after the quit");
    QVERIFY(QDir(autolaunchFiles).isEmpty());

    // One line says where the secrets go, and it is the settings file.
    QList<QByteArray> secretLines;
    for (const QByteArray &line : h.logText().split('\n'))
        if (line.contains("keyring") || line.contains("passwords"))
            secretLines << line;
    QCOMPARE(secretLines.size(), 1);
    QVERIFY2(secretLines.first().contains("kept in the settings file") && secretLines.first().contains("(no session bus)"),
             secretLines.first().constData());
    QVERIFY(!h.logText().contains("memory"));
}

void tst_StationE2E::aSignalStoresWhatWaitsAndEnds_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Another program holds the database's write lock while the traps come: the
// events wait in the station. The lock is freed and the signal (a logout, a
// shutdown) follows at once, then once more: every trap is stored, and the
// station ends with 0, as its "Quit" does.
void tst_StationE2E::aSignalStoresWhatWaitsAndEnds()
{
    QFETCH(int, signalNumber);
    StationHarness h;
    const QString db = h.workDir() + QStringLiteral("/database.db3");
    CHECKED(startOnQuietGateway(h, db));
    CHECKED(sendTrapsWhileLocked(h, db));
    QVERIFY(h.signalStation(signalNumber));
    QVERIFY(h.signalStation(signalNumber));
    int exitCode = -1;
    QVERIFY(h.waitForExit(60000, &exitCode));
    QCOMPARE(storedColdStarts(db), kTraps);
    QCOMPARE(exitCode, 0);
    QVERIFY2(h.logText().contains("the station ends as Quit does"), h.logText().constData());
    QVERIFY(!h.logText().contains("could not be stored"));
}

// The disk is full when the signal comes: the station still ends with 0, and
// its log says how many events it could not store; those are exactly the ones
// missing from the file. Needs the right to mount (root).
void tst_StationE2E::aSignalOnAFullDiskTellsWhatIsLost()
{
    StationHarness h;
    Mount fs;
    if (!fs.tmpfs(h.workDir(), QStringLiteral("2m")))
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const QString db = h.workDir() + QStringLiteral("/database.db3");
    CHECKED(startOnQuietGateway(h, db));
    const QString filler = h.workDir() + QStringLiteral("/filler");
    QVERIFY(fillFileSystem(filler));
    CHECKED(sendTrapsThatWait(h));
    QVERIFY(h.signalStation(SIGTERM));
    int exitCode = -1;
    QVERIFY(h.waitForExit(60000, &exitCode));
    QCOMPARE(exitCode, 0);
    const QRegularExpressionMatch lost =
        QRegularExpression(QStringLiteral("Critical - full_quit .*?(\\d+) events could not be stored"))
            .match(QString::fromUtf8(h.logText()));
    QVERIFY2(lost.hasMatch(), h.logText().constData());
    QVERIFY(QFile::remove(filler));
    const int stored = storedColdStarts(db);
    QVERIFY(stored >= 0);
    // The traps missing from the file, and the gateway's "connection lost"
    // when it came while the disk was full.
    const int missing = kTraps - stored;
    QVERIFY(missing > 0);
    const int told = lost.captured(1).toInt();
    QVERIFY2(told == missing || told == missing + 1, qPrintable(QStringLiteral("%1 told, %2 missing").arg(told).arg(missing)));
    QVERIFY(fs.unmount());
}

// The operator chose "Quit" and the question is open when the logout's signal
// comes: the station ends at once, with 0, without waiting for the answer.
void tst_StationE2E::aSignalWhileTheQuitQuestionIsOpen()
{
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-w")}));
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    QVERIFY(h.chooseQuitFromTray());
    const QStringList boxes = h.waitForWindows(QStringLiteral("XEL Dozidez"), 10000);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first() != windows.first());
    QVERIFY(h.signalStation(SIGTERM));
    int exitCode = -1;
    QVERIFY(h.waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
    QVERIFY2(h.logText().contains("signal 15 (SIGTERM); the station ends as Quit does"), h.logText().constData());
    QVERIFY(QFile::exists(h.settingsFile()));
}

// What the operator confirms in the dialogs (the settings' OK, the
// notification dialog's Save and its Connect) is in the settings file at once:
// a kill right after it loses none of it, and the next start has it.
void tst_StationE2E::confirmedSettingsOutliveAKill()
{
    const QString missing = StationHarness::missingAccessibilityTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    QVERIFY(h.startStation());
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    QString error;
    const QString main = QStringLiteral("XEL Dozidez");
    const QString settings = QStringLiteral("Settings");
    const QString notification = QStringLiteral("Alarm Notification");

    // The settings dialog: a box on its "Database" page, then OK.
    QVERIFY2(h.press(settings, QStringLiteral("push button"), main, 20000, &error), qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("Database"), QStringLiteral("page tab"), settings, 15000, &error), qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("Automatically delete the previous copy"), QStringLiteral("check box"), settings,
                     15000, &error),
             qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("OK"), QStringLiteral("push button"), settings, 15000, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(h.waitForWindows(settings, 0).isEmpty(), 10000);

    // The notification dialog: e-mail on, the account typed (each field by
    // the name a screen reader reads for it: its row), the mail box of the
    // first event group, Save.
    QVERIFY2(h.press(QStringLiteral("Notification"), QStringLiteral("push button"), main, 20000, &error),
             qPrintable(error));
    QCOMPARE(h.waitForWindows(notification, 15000).size(), 1);
    QVERIFY2(h.press(QStringLiteral("Send Email"), QStringLiteral("check box"), notification, 15000, &error),
             qPrintable(error));
    const QList<QPair<QString, QString>> account{
        {QStringLiteral("SMTP-server"), QStringLiteral("mail.example.test")},
        {QStringLiteral("Server port"), QStringLiteral("465")},
        {QStringLiteral("Username"), QStringLiteral("station@example.test")},
        {QStringLiteral("Recipient"), QStringLiteral("operator@example.test")}};
    for (const auto &field : account) {
        QVERIFY2(h.click(field.first, QStringLiteral("text"), notification, 15000, &error), qPrintable(error));
        h.type(field.second);
    }
    QVERIFY2(h.click(QStringLiteral("XEL-08, Loop #1, Email"), QStringLiteral("check box"), notification, 15000, &error),
             qPrintable(error));
    QVERIFY2(h.click(QStringLiteral("Password"), QStringLiteral("password text"), notification, 15000, &error),
             qPrintable(error));
    h.type(QStringLiteral("typed-pw"));
    QVERIFY2(h.press(QStringLiteral("Save"), QStringLiteral("push button"), notification, 15000, &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(h.waitForWindows(notification, 0).isEmpty(), 10000);

    // Once more, another server, and "Connect" on the "Modems" page (no modem
    // is there: the settings are stored all the same).
    QVERIFY2(h.press(QStringLiteral("Notification"), QStringLiteral("push button"), main, 20000, &error),
             qPrintable(error));
    QCOMPARE(h.waitForWindows(notification, 15000).size(), 1);
    QVERIFY2(h.click(QStringLiteral("SMTP-server"), QStringLiteral("text"), notification, 15000, &error),
             qPrintable(error));
    h.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    h.type(QStringLiteral("relay.example.test"));
    QVERIFY2(h.press(QStringLiteral("Modems"), QStringLiteral("page tab"), notification, 15000, &error),
             qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("Connect"), QStringLiteral("check box"), notification, 15000, &error),
             qPrintable(error));

    const auto storedAsConfirmed = [&h] {
        QSettings s(h.settingsFile(), QSettings::IniFormat);
        return s.value(QStringLiteral("MainWindow/removeCopy")).toBool()
            && s.value(QStringLiteral("MainWindow/ModemWork/enbl_email")).toBool()
            && s.value(QStringLiteral("MainWindow/ModemWork/smtp_recipient")).toString() == QLatin1String("operator@example.test")
            && s.value(QStringLiteral("MainWindow/ModemWork/stub1_not")).toInt() == 4
            && s.value(QStringLiteral("MainWindow/ModemWork/smtp_server")).toString() == QLatin1String("relay.example.test")
            && s.value(QStringLiteral("MainWindow/ModemWork/smtp_password")).toString() == QLatin1String("typed-pw");
    };
    QTRY_VERIFY_WITH_TIMEOUT(storedAsConfirmed(), 10000);
    // No keyring runs here: the password is in the file, for its owner only.
    QCOMPARE(QFile::permissions(h.settingsFile())
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // Killed: nothing runs at the end. The next start reads it all (its quit
    // writes what it holds).
    QVERIFY(h.signalStation(SIGKILL));
    int exitCode = 0;
    QVERIFY(h.waitForExit(15000, &exitCode));
    QVERIFY(storedAsConfirmed());
    QVERIFY(h.startStation());
    const QStringList again = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(again.size(), 1);
    QVERIFY(h.quitFromTray(again.first()));
    QVERIFY(storedAsConfirmed());
}

QTEST_GUILESS_MAIN(tst_StationE2E)
#include "tst_station_e2e.moc"
