// Helper of the crash tests: opens the database given as argument (a new one,
// or with "--existing" the one that is there), queues events and reports how
// many it has queued; the test kills it hard.
// With "--switch N" it puts the database aside as damaged (DamagedFileSwitch)
// and kills itself hard in the middle: after the new file is made (N = -1),
// after the mark (0) or after the first N renames.
// With "--damaged COPY" it opens the database that is there, commits events
// into it, finds it damaged, and once a new file has taken its place makes
// the station's copy COPY and commits events into the new file, reporting
// each commit ("committed N"), until the test kills it hard.
// With "--view STEP" it makes a view of the database that is there, with a
// copy of its log, reads through it and kills itself hard: once the view is
// made ("made"), with a connection in a read transaction on it ("open"), or in
// the middle of the check of the whole file through it ("checking").
// With "--copy-beside COPY" it opens the database that is there, begins the
// station's copy COPY on the copy thread and commits events meanwhile,
// reporting each commit and the copy's state then ("committed N copy S": 0
// not begun, 1 its part there, 2 named), and kills itself hard after the
// fifth commit made while the part was there.
// With "--copy-in-place-of COPY OLD" it opens the database that is there and
// makes the station's copy COPY on the copy thread, OLD (a former copy)
// removed once COPY is made; "copied" once the order has ended (a test
// watches the system calls it makes).
// With "--hold FILE" (FILE in place of the database) it opens FILE, locks it
// as a copy under way does and reports "holding" until the test ends it.
// With "--meet-damage HOW" it opens the database that is there (whose events'
// pages the test damaged) and writes events, which meet the damage: with HOW
// "kill-at-switch" it kills itself hard as the switch to a new file opens its
// first connection (its check of the damaged file); with "read-only" it
// reports "opened", waits until the test has made the folder read-only,
// meets the damage there and reports "kept" once the events wait in memory
// (no new file can be made), until the test kills it hard.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/eventcodes.h"
#include "fileguard/checkprogress.h"
#include "fileguard/damagedfileswitch.h"
#include "store/eventstore.h"
#include "fileguard/fileview.h"
#include "store/storeengine.h"
#include "store/storecopy.h"
#include "store/storerows.h"

static int viewAndDie(const QString &file, const QByteArray &step)
{
    CheckProgress progress;
    const FileView view(file, true, &progress);
    if (view.uri().isEmpty())
        return 4;
    if (step == "made")
        std::raise(SIGKILL);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("view"));
    db.setDatabaseName(view.uri());
    db.setConnectOptions(FileView::connectOptions());
    if (!db.open())
        return 5;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT channel FROM logdata;")) || !q.next())
        return 6;
    if (step == "open")
        std::raise(SIGKILL); // the read transaction open
    q.finish();
    if (step == "checking") {
        sqlite3_progress_handler(
            StoreEngine::handle(db), 1000,
            [](void *) -> int {
                std::raise(SIGKILL);
                return 1;
            },
            nullptr);
        q.exec(QStringLiteral("PRAGMA integrity_check;"));
    }
    return 7;
}

static int switchAndDie(const QString &file, int steps)
{
    DamagedFileSwitch change(file);
    if (!change.prepare(5000)) {
        std::fprintf(stderr, "%s\n", qPrintable(change.error()));
        return 4;
    }
    if (steps >= 0 && !change.begin())
        return 5;
    for (int i = 0; i < steps && i < change.stepCount(); ++i)
        if (!change.step(i))
            return 6;
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 7;
}

static void postEvents(EventStore &store, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        store.post(eventInsertStatement(1, QStringLiteral("2024-01-02T00:00:00"), EventCode::ConnectionLost, i));
}

// The database file that --meet-damage opened: a connection opened on
// anything else from now on is the switch's first.
static QByteArray storeFile;

static int killAtTheNextConnection(sqlite3 *db, const char **, const struct sqlite3_api_routines *)
{
    const char *name = sqlite3_db_filename(db, "main");
    if (!name || storeFile != QFileInfo(QString::fromLocal8Bit(name)).absoluteFilePath().toLocal8Bit()) {
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    return SQLITE_OK;
}

static int meetDamage(const QString &file, const QByteArray &how)
{
    EventStore store;
    // No checkpoint connection opens while the test runs.
    store.setCheckpointIntervalMs(3600 * 1000);
    store.setRetryIntervalMs(100);
    if (store.open(file).status != EventStore::Opened)
        return 3;
    bool kept = false;
    QObject::connect(&store, &EventStore::storingFailed, &store, [&kept](const QString &error, int, bool damaged) {
        if (!damaged)
            return;
        std::printf("kept: %s\n", qPrintable(error));
        std::fflush(stdout);
        kept = true;
    });
    if (how == "kill-at-switch") {
        storeFile = QFileInfo(file).absoluteFilePath().toLocal8Bit();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(killAtTheNextConnection));
    } else {
        std::printf("opened\n");
        std::fflush(stdout);
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        QElapsedTimer waited;
        waited.start();
        while (::access(folder.constData(), W_OK) == 0 && waited.elapsed() < 30000)
            QThread::msleep(10);
        if (::access(folder.constData(), W_OK) == 0)
            return 13;
    }
    postEvents(store, 0, 100);
    store.commit();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < (kept ? 120000 : 30000)) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return kept ? 0 : 9;
}

static int writeAfterTheSwitch(const QString &file, const QString &copy)
{
    EventStore store;
    // The logs keep every commit: no checkpoint copies them into their files.
    store.setCheckpointIntervalMs(3600 * 1000);
    if (store.open(file).status != EventStore::Opened)
        return 3;
    postEvents(store, 0, 100);
    if (!store.commit())
        return 8;
    const int damaged = store.fileGeneration();
    store.fileDamaged(QStringLiteral("found by the test"), damaged);
    QElapsedTimer waited;
    waited.start();
    while (store.fileGeneration() == damaged && waited.elapsed() < 30000)
        QThread::msleep(10);
    if (store.fileGeneration() == damaged)
        return 9;
    if (!StoreCopy::copy(file, copy, 5000, nullptr))
        return 10;
    for (int batch = 1; batch < 100000; ++batch) {
        postEvents(store, batch * 100, 100);
        if (!store.commit())
            return 11;
        std::printf("committed %d\n", batch * 100);
        std::fflush(stdout);
        QThread::msleep(20);
    }
    return 0;
}

static int writeBesideACopy(const QString &file, const QString &copy)
{
    EventStore store;
    if (store.open(file).status != EventStore::Opened)
        return 3;
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {}, {StoreCopy::Copy{copy, {}, {}, {}}}});
    std::printf("copying\n");
    std::fflush(stdout);
    const QDir folder = QFileInfo(copy).dir();
    int whileCopying = 0;
    for (int batch = 1; batch < 1000000; ++batch) {
        postEvents(store, batch * 100, 100);
        if (!store.commit())
            return 11;
        const int state = QFileInfo::exists(copy) ? 2
                          : folder.entryList({QFileInfo(copy).fileName() + QStringLiteral(".part-*")}, QDir::Files).isEmpty()
                              ? 0
                              : 1;
        std::printf("committed %d copy %d\n", batch * 100, state);
        std::fflush(stdout);
        if (state == 1 && ++whileCopying == 5)
            std::raise(SIGKILL); // in the middle of the copy
    }
    return 0;
}

static int copyInPlaceOf(const QString &file, const QString &copy, const QString &old)
{
    EventStore store;
    if (store.open(file).status != EventStore::Opened)
        return 3;
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    QEventLoop loop;
    QObject::connect(&copier, &StoreCopy::failed, &loop, [](const QString &, const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QObject::connect(&copier, &StoreCopy::orderDone, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {QFileInfo(copy).path()},
                                  {StoreCopy::Copy{copy, old, {}, {}}}});
    loop.exec();
    if (copier.isRunning() || !QFileInfo::exists(copy) || QFileInfo::exists(old))
        return 13;
    std::printf("copied\n");
    std::fflush(stdout);
    return 0;
}

static int hold(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 12;
    std::printf("holding\n");
    std::fflush(stdout);
    for (int second = 0; second < 600; ++second)
        QThread::sleep(1);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (argc > 3 && qstrcmp(argv[2], "--switch") == 0)
        return switchAndDie(QString::fromLocal8Bit(argv[1]), QByteArray(argv[3]).toInt());
    if (argc > 3 && qstrcmp(argv[2], "--view") == 0)
        return viewAndDie(QString::fromLocal8Bit(argv[1]), QByteArray(argv[3]));
    if (argc > 3 && qstrcmp(argv[2], "--damaged") == 0)
        return writeAfterTheSwitch(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]));
    if (argc > 3 && qstrcmp(argv[2], "--copy-beside") == 0)
        return writeBesideACopy(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]));
    if (argc > 3 && qstrcmp(argv[2], "--meet-damage") == 0)
        return meetDamage(QString::fromLocal8Bit(argv[1]), QByteArray(argv[3]));
    if (argc > 4 && qstrcmp(argv[2], "--copy-in-place-of") == 0)
        return copyInPlaceOf(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]));
    if (argc > 2 && qstrcmp(argv[1], "--hold") == 0)
        return hold(QString::fromLocal8Bit(argv[2]));
    const bool existing = argc > 2 && qstrcmp(argv[2], "--existing") == 0;
    EventStore store;
    if (store.open(QString::fromLocal8Bit(argv[1])).status != (existing ? EventStore::Opened : EventStore::Created))
        return 3;
    for (int batch = 0; batch < 100000; ++batch) {
        for (int i = 0; i < 100; ++i)
            store.post(eventInsertStatement(
                1, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, batch * 100 + i));
        std::printf("queued %d\n", (batch + 1) * 100);
        std::fflush(stdout);
        QThread::msleep(20);
    }
    return 0;
}
