// The copies of the station database in the backup folders, made on their own
// thread and connection beside the storing: in order, never over a file, only
// of a file without known damage, nothing left of a copy that was not made,
// and the leftovers of a killed copy swept unless a process holds them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "store/eventstore.h"
#include "store/storecopy.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"
#include "store/storerows.h"
#include "eventwait.h"
#include "stationlines.h"
#include "storetestutil.h"

namespace {

void touch(const QString &file)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestStoreCopy : public QObject
{
    Q_OBJECT
private slots:
    void ordersMakeTheirCopiesInTurn();
    void aFolderThatIsGoneIsToldAsSuch();
    void everyOrderEndsOnOneCore();
    void theNewNameIsOnTheDiskBeforeTheOlderCopyGoes();
    void aDamagedFileIsNotCopied();
    void noCopyIsNamedOnceTheFileIsFoundDamaged();
    void stopEndsTheCopyAndLeavesNothing();
    void leftoversAreSweptUnlessHeld_data();
    void leftoversAreSweptUnlessHeld();
};

// Each copy of an order in its folder, named after the order's time, the
// former one removed once the new one is made, the description beside it; an
// order asked while one runs follows it. A copy whose name is taken fails, is
// told, and leaves the former copy there.
void TestStoreCopy::ordersMakeTheirCopiesInTurn()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(fillEvents(store, 20000));
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    touch(a + QStringLiteral("/former.db3"));
    touch(b + QStringLiteral("/former.db3"));
    touch(b + QStringLiteral("/taken.db3"));
    touch(a + QStringLiteral("/text.txt"));

    const QRegularExpression copyLine = stationLine(QStringLiteral("copy_made"));
    QVERIFY2(copyLine.isValid(), "tests/support/stationlines.txt names no such line");
    const MessageCapture said;
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    QSignalSpy failed(&copier, &StoreCopy::failed);
    QSignalSpy done(&copier, &StoreCopy::orderDone);
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {a, b},
                                  {StoreCopy::Copy{a + QStringLiteral("/first.db3"), a + QStringLiteral("/former.db3"), {}, {}},
                                   StoreCopy::Copy{b + QStringLiteral("/taken.db3"), b + QStringLiteral("/former.db3"),
                                                   a + QStringLiteral("/text.txt"), b + QStringLiteral("/text.txt")}}});
    copier.start(StoreCopy::Order{QStringLiteral("sltDesrDatabase"), {b},
                                  {StoreCopy::Copy{b + QStringLiteral("/second.db3"), {}, {}, {}}}});
    QVERIFY(copier.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 30000);
    QVERIFY(!copier.isRunning());

    QCOMPARE(filesIn(a), (QStringList{QStringLiteral("first.db3"), QStringLiteral("text.txt")}));
    QCOMPARE(filesIn(b), (QStringList{QStringLiteral("former.db3"), QStringLiteral("second.db3"),
                                      QStringLiteral("taken.db3"), QStringLiteral("text.txt")}));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("backupDatabase"));
    QVERIFY2(failed.first().at(1).toString().startsWith(QStringLiteral("unable to copy file \"%1/taken.db3\" (").arg(b)),
             qPrintable(failed.first().at(1).toString()));
    for (const QString &copy : {a + QStringLiteral("/first.db3"), b + QStringLiteral("/second.db3")}) {
        QCOMPARE(sqliteShell(copy, QStringLiteral("SELECT count(*) FROM logdata;")), QStringLiteral("20000"));
        QCOMPARE(unixMode(copy), 0600);
    }
    QVERIFY(EngineFormat::fileHeader(a + QStringLiteral("/first.db3")).identity
            != EngineFormat::fileHeader(b + QStringLiteral("/second.db3")).identity);
    // The line of each copy made, as the benchmarks read it (stationlines.txt).
    const QList<QRegularExpressionMatch> made = said.matches(copyLine);
    QCOMPARE(made.size(), 2);
    QCOMPARE(made.at(0).captured(QStringLiteral("bytes")).toLongLong(), QFileInfo(a + QStringLiteral("/first.db3")).size());
    QCOMPARE(made.at(1).captured(QStringLiteral("bytes")).toLongLong(), QFileInfo(b + QStringLiteral("/second.db3")).size());
    for (const QRegularExpressionMatch &m : made) {
        bool number = false;
        QVERIFY(m.captured(QStringLiteral("ms")).toInt(&number) >= 0 && number);
    }
    store.stop();
}

// A copy into a folder that is gone is not tried: the folder is told as gone
// (not as a copy that failed) and is not made, and the order's other copies
// are made.
void TestStoreCopy::aFolderThatIsGoneIsToldAsSuch()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(fillEvents(store, 100));
    const QString there = dir.filePath(QStringLiteral("there"));
    QVERIFY(QDir().mkpath(there));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    touch(notAFolder);
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    QSignalSpy failed(&copier, &StoreCopy::failed);
    QSignalSpy missing(&copier, &StoreCopy::folderMissing);
    QSignalSpy done(&copier, &StoreCopy::orderDone);
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {gone, there, notAFolder},
                                  {StoreCopy::Copy{gone + QStringLiteral("/copy.db3"), gone + QStringLiteral("/old.db3"),
                                                   {}, {}},
                                   StoreCopy::Copy{there + QStringLiteral("/copy.db3"), {}, {}, {}},
                                   StoreCopy::Copy{notAFolder + QStringLiteral("/copy.db3"), {}, {}, {}}}});
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(missing.size(), 2);
    QCOMPARE(missing.at(0), (QVariantList{QStringLiteral("backupDatabase"), gone}));
    QCOMPARE(missing.at(1), (QVariantList{QStringLiteral("backupDatabase"), notAFolder}));
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(filesIn(there), QStringList{QStringLiteral("copy.db3")});
    store.stop();
}

// On one core the owner takes the news of an order's end while the copy
// thread has not finished returning: the order still ends, and the next one
// runs. Sweeps alone (the start's, a folder to sweep before each copy) and
// copies, one after the other and queued behind one another.
void TestStoreCopy::everyOrderEndsOnOneCore()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(fillEvents(store, 100));
    const QString folder = dir.filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const OneCore oneCore;
    QVERIFY(oneCore.pinned());
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    QSignalSpy failed(&copier, &StoreCopy::failed);
    QSignalSpy done(&copier, &StoreCopy::orderDone);
    const auto copyOrder = [&folder](int n) {
        return StoreCopy::Order{QStringLiteral("backupDatabase"), {folder},
                                {StoreCopy::Copy{folder + QStringLiteral("/copy%1.db3").arg(n), {}, {}, {}}}};
    };
    // The owner waits in an event loop, as the station's does: the copy
    // thread's news wakes it at once.
    const auto waitForEnds = [&done](int count) {
        return EventWait::until([&done, count] { return done.size() >= count; }, 30000) && done.size() == count;
    };
    int ended = 0;
    for (int n = 0; n < 20; ++n) {
        copier.start(n % 2 ? copyOrder(n) : StoreCopy::Order{QStringLiteral("backupDatabase"), {folder}, {}});
        ++ended;
        QVERIFY2(waitForEnds(ended), qPrintable(QStringLiteral("order %1 never ended").arg(n)));
        QVERIFY(!copier.isRunning());
    }
    for (int n = 20; n < 24; ++n)
        copier.start(copyOrder(n));
    ended += 4;
    QVERIFY2(waitForEnds(ended), qPrintable(QStringLiteral("%1 of 4 orders queued together ended").arg(done.size() - 20)));
    QVERIFY(!copier.isRunning());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(filesIn(folder).size(), 14);
    store.stop();
}

// A copy that replaces the one before it: the new name is written to the
// disk (its folder synced) after it is given and before the older copy is
// removed, so that a power cut between the two leaves one of them. Seen in
// the system calls of a station process that makes the copy.
void TestStoreCopy::theNewNameIsOnTheDiskBeforeTheOlderCopyGoes()
{
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    QVERIFY2(!writer.isEmpty(), "DOZ_CRASH_WRITER is not set");
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace is not installed (scripts/packages.txt)");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    {
        EventStore store;
        QCOMPARE(store.open(file).status, EventStore::Created);
        QVERIFY(fillEvents(store, 1000));
        store.stop();
    }
    const QString folder = QFileInfo(dir.filePath(QStringLiteral("copies"))).absoluteFilePath();
    QVERIFY(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/database_10_03_24__2_00_00.db3");
    const QString copy = folder + QStringLiteral("/database_11_03_24__2_00_00.db3");
    QVERIFY(QFile::copy(file, old));
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcess p;
    // The leak check of a sanitizer build cannot work under a tracer: off for
    // the traced child alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(strace, {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                     QStringLiteral("trace=link,linkat,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync"),
                     writer, file, QStringLiteral("--copy-in-place-of"), copy, old});
    const auto end = qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    });
    QVERIFY2(p.waitForFinished(120000), "the copy did not end");
    QVERIFY2(p.exitCode() == 0 && p.readAllStandardOutput().contains("copied"),
             qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    QFile traced(trace);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromLocal8Bit(traced.readAll()).split(QLatin1Char('\n'));
    // The call that names the copy, the sync of its folder, the removal of the older one.
    const auto first = [&calls](const QRegularExpression &call, int from) {
        for (int i = from; i < calls.size(); ++i)
            if (call.match(calls.at(i)).hasMatch())
                return i;
        return -1;
    };
    const QString q = QRegularExpression::escape(QStringLiteral("\"%1\"").arg(copy));
    const int named = first(QRegularExpression(QStringLiteral("(link|rename)\\w*\\(.*, %1.*\\) = 0$").arg(q)), 0);
    const int removed = first(QRegularExpression(QStringLiteral("unlink\\w*\\(.*%1.*\\) = 0$")
                                                     .arg(QRegularExpression::escape(QStringLiteral("\"%1\"").arg(old)))), 0);
    QVERIFY2(named >= 0 && removed > named, qPrintable(calls.join(QLatin1Char('\n'))));
    const int synced = first(QRegularExpression(QStringLiteral("f(data)?sync\\(\\d+<%1>\\) = 0$")
                                                    .arg(QRegularExpression::escape(folder))), named);
    QVERIFY2(synced > named && synced < removed, qPrintable(calls.mid(named, removed - named + 1).join(QLatin1Char('\n'))));
}

// The engine finds a table damaged as it copies it: no copy of it is named,
// in this folder or the next, damageFound tells the store, and nothing of the
// copy is left.
void TestStoreCopy::aDamagedFileIsNotCopied()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QVERIFY(!sharedDamageFixture().isEmpty());
    QVERIFY(QFile::copy(sharedDamageFixture(), file));
    QVERIFY(damagePages(file, OverwrittenLeaf, QStringLiteral("logdata")));
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));

    QString error;
    bool damaged = false;
    QVERIFY(!StoreCopy::copy(file, a + QStringLiteral("/alone.db3"), 5000, &error, &damaged));
    QVERIFY2(damaged, qPrintable(error));

    StoreCopy copier;
    copier.setSource(file, nullptr, 5000);
    QSignalSpy found(&copier, &StoreCopy::damageFound);
    QSignalSpy failed(&copier, &StoreCopy::failed);
    QSignalSpy done(&copier, &StoreCopy::orderDone);
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {a, b},
                                  {StoreCopy::Copy{a + QStringLiteral("/copy.db3"), {}, {}, {}},
                                   StoreCopy::Copy{b + QStringLiteral("/copy.db3"), {}, {}, {}}}});
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().at(0).toString().contains(QLatin1String("malformed")),
             qPrintable(found.first().at(0).toString()));
    QCOMPARE(failed.size(), 1); // the first folder's; the second is not tried
    QCOMPARE(filesIn(a), QStringList());
    QCOMPARE(filesIn(b), QStringList());
}

// Damage found by the store (a write, the full check) while a copy is made:
// the copy does not take its name, and says why.
void TestStoreCopy::noCopyIsNamedOnceTheFileIsFoundDamaged()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(fillEvents(store, 20000));
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    QSignalSpy failed(&copier, &StoreCopy::failed);
    QSignalSpy done(&copier, &StoreCopy::orderDone);
    // Told, as the check tells it (the thread takes the news at its next turn).
    store.thread()->fileFoundDamaged(QStringLiteral("found by the test"), store.fileGeneration());
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {},
                                  {StoreCopy::Copy{dir.filePath(QStringLiteral("copy.db3")), {}, {}, {}}}});
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("copy.db3"))));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("copy.db3*")}, QDir::Files), QStringList());
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().at(1).toString().contains(QLatin1String("found damaged")),
             qPrintable(failed.first().at(1).toString()));
    store.stop();
}

// A copy stopped (the quit, damage found meanwhile) leaves neither its part
// nor its journal, nor the copy; the orders that waited are dropped.
void TestStoreCopy::stopEndsTheCopyAndLeavesNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    const QString folder = dir.filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    EventStore store;
    QCOMPARE(store.open(file).status, EventStore::Created);
    QVERIFY(fillEvents(store, 500000)); // a copy of it takes far longer than the steps below
    StoreCopy copier;
    copier.setSource(file, store.thread(), 5000);
    QSignalSpy failed(&copier, &StoreCopy::failed);
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {folder},
                                  {StoreCopy::Copy{folder + QStringLiteral("/copy.db3"), {}, {}, {}}}});
    copier.start(StoreCopy::Order{QStringLiteral("backupDatabase"), {folder},
                                  {StoreCopy::Copy{folder + QStringLiteral("/later.db3"), {}, {}, {}}}});
    // Stopped once its part is there.
    for (int i = 0; i < 20000 && filesIn(folder).isEmpty(); ++i)
        QThread::usleep(500);
    QVERIFY(!filesIn(folder).isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StoreCopy the copy .* was stopped before it was whole$")));
    QVERIFY(copier.stop());
    QVERIFY(!copier.isRunning());
    QCOMPARE(filesIn(folder), QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 0);
    QVERIFY(!copier.stop());
    store.stop();
}

void TestStoreCopy::leftoversAreSweptUnlessHeld_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held");    // a live process writes it
    QTest::addColumn<bool>("removed");
    QTest::newRow("a scheduled copy's part") << QStringLiteral("database_05_03_21__9_07_05.db3.part-Ab12Cd") << false << true;
    QTest::newRow("its journal, the part gone") << QStringLiteral("database_05_03_21__9_07_05.db3.part-Xy34Zw-journal")
                                                << false << true;
    QTest::newRow("a part held") << QStringLiteral("database_05_03_21__9_07_06.db3.part-Ab12Cd") << true << false;
    QTest::newRow("a copy") << QStringLiteral("database_05_03_21__9_07_05.db3") << false << false;
    QTest::newRow("a description") << QStringLiteral("database_descr_05_03_21__9_07_05.txt") << false << false;
    QTest::newRow("another program's part") << QStringLiteral("notes.db3.part-Ab12Cd") << false << false;
    QTest::newRow("the log of a copy") << QStringLiteral("database_05_03_21__9_07_05.db3-wal") << false << false;
}

// The sweep of a backup folder removes the parts (and journals) of copies
// that were never finished and that no process holds; nothing else, and
// never through a link.
void TestStoreCopy::leftoversAreSweptUnlessHeld()
{
    QFETCH(QString, name);
    QFETCH(bool, held);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString folder = dir.filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    const QString file = folder + QLatin1Char('/') + name;
    touch(file);
    // A link named as a part, to a file elsewhere: neither goes.
    touch(elsewhere + QStringLiteral("/target"));
    QVERIFY(QFile::link(elsewhere + QStringLiteral("/target"),
                        folder + QStringLiteral("/database_05_03_21__9_07_07.db3.part-Link01")));
    int fd = -1;
    if (held) { // the lock of another open of the file, as another process holds it
        fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
    }
    const QStringList gone = StoreCopy::removeLeftovers(folder);
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(gone, removed ? QStringList{file} : QStringList());
    QCOMPARE(QFileInfo::exists(file), !removed);
    QVERIFY(QFileInfo(folder + QStringLiteral("/database_05_03_21__9_07_07.db3.part-Link01")).isSymLink());
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/target")));
}

QTEST_GUILESS_MAIN(TestStoreCopy)
#include "tst_storecopy.moc"
