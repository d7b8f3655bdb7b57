// The watch the start keeps on the database's folder while it checks the
// file: every change of the file and the files beside it is told, through the
// system's watch and, where the system gives none, through the files' state.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

#include "fileguard/engineformat.h"
#include "fileguard/otherprograms.h"

// Each data row is run as a new setup: a fresh folder, files and watch, one change, then two reads
// of what the watch tells.
class TestOtherPrograms : public QObject
{
    Q_OBJECT

private slots:
    void theWatchTellsEveryChange_data();
    void theWatchTellsEveryChange();
};

namespace {

// One change made to the database's folder after the watch begins; Nothing is the row in which the
// watch must tell nothing.
enum Change { Nothing, FileWritten, LogMade, JournalWritten, IndexRemoved, RenamedOver, ModeChanged, OwnFileBeside,
              FolderRenamed };

// True only when the file opens and every byte is written. The default mode truncates; Append adds
// to the end. An empty array writes 0 of 0 bytes and still counts, so it creates an empty file.
bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

// The file's status-change time in nanoseconds, or -1 when stat fails; for example, 2 s and 5 ns
// give 2000000005.
qint64 changedNs(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Waits until the system's clock for the files' times has moved on from the
// time `path` was last changed: what changes from here on is dated later.
bool clockMovedOn(const QString &path, const QString &probe)
{
    // The probe is rewritten on each try so that its change time is the current one. Up to 5000
    // tries, 500 µs apart, give about 2.5 s of sleep before giving up.
    const qint64 setUp = changedNs(path);
    for (int i = 0; i < 5000; ++i) {
        if (!writeFile(probe, QByteArray::number(i)))
            return false;
        if (changedNs(probe) > setUp)
            return true;
        QThread::usleep(500);
    }
    return false;
}

} // namespace

// Twelve rows for each of the two ways, 24 in all.
void TestOtherPrograms::theWatchTellsEveryChange_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("engineOwn"); // the station's own engine took the file meanwhile
    QTest::addColumn<QString>("told");   // empty: nothing
    const struct
    {
        const char *name;
        Change change;
        bool engineOwn;
        const char *told;
    } rows[] = {
        {"nothing", Nothing, false, ""},
        {"the file written", FileWritten, false, "\"database.db3\" written"},
        {"the file written, the station's engine there too", FileWritten, true, "\"database.db3\" written"},
        {"a log made", LogMade, false, "\"database.db3-wal\" made"},
        {"a log made by the station's engine", LogMade, true, ""},
        {"the journal written", JournalWritten, false, "\"database.db3-journal\" written"},
        {"the journal written by the station's engine", JournalWritten, true, ""},
        {"the index removed", IndexRemoved, false, "\"database.db3-shm\" removed"},
        {"another file renamed over it", RenamedOver, false, "\"database.db3\" renamed"},
        {"its mode changed", ModeChanged, false, "\"database.db3\" changed its mode or owner"},
        {"a file of another name beside it", OwnFileBeside, false, ""},
        {"the folder renamed", FolderRenamed, false, "the folder was removed or renamed"},
    };
    for (const OtherPrograms::Watch::Way way : {OtherPrograms::Watch::BySystem, OtherPrograms::Watch::ByState}) {
        for (const auto &row : rows)
            QTest::addRow("%s, %s", way == OtherPrograms::Watch::BySystem ? "the system's watch" : "the files' state",
                          row.name)
                << int(way) << int(row.change) << row.engineOwn << QString::fromUtf8(row.told);
    }
}

void TestOtherPrograms::theWatchTellsEveryChange()
{
    QFETCH(int, way);
    QFETCH(int, change);
    QFETCH(bool, engineOwn);
    QFETCH(QString, told);
    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("station"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("database.db3"));
    // The file, its index and its journal exist before the watch, but the log does not, so LogMade
    // creates it.
    QVERIFY(writeFile(file, QByteArray(4096, 'f')));
    QVERIFY(writeFile(EngineFormat::sharedMemoryName(file), QByteArray(32768, 'i')));
    QVERIFY(writeFile(EngineFormat::journalName(file), QByteArray(512, 'j')));
    // Without this wait, a change made within the same clock tick could carry the setup's time and
    // be missed when the files' state is compared.
    QVERIFY(clockMovedOn(file, top.filePath(QStringLiteral("probe"))));

    OtherPrograms::Watch watch(file, OtherPrograms::Watch::Way(way));
    // Only the system's way reports that it is watching; the files' state way reports false.
    QCOMPARE(watch.watching(), way == OtherPrograms::Watch::BySystem);
    switch (Change(change)) {
    case Nothing:
        break;
    case FileWritten:
        // The file grows from 4096 to 8192 bytes.
        QVERIFY(writeFile(file, QByteArray(4096, 'g'), QIODevice::Append));
        break;
    case LogMade:
        QVERIFY(writeFile(EngineFormat::logName(file), QByteArray()));
        break;
    case JournalWritten:
        QVERIFY(writeFile(EngineFormat::journalName(file), QByteArray(512, 'k'), QIODevice::Append));
        break;
    case IndexRemoved:
        QVERIFY(QFile::remove(EngineFormat::sharedMemoryName(file)));
        break;
    case RenamedOver: {
        const QString other = QDir(folder).filePath(QStringLiteral("copy.db3"));
        QVERIFY(writeFile(other, QByteArray(4096, 'f')));
        // rename(2) puts another file under the same name, so the name now refers to another file;
        // this is expected to be told as "renamed", not "written".
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
        break;
    }
    case ModeChanged:
        // Leaves the owner only the right to read, which changes the file's mode.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        break;
    case OwnFileBeside:
        // A name that only begins like the database's; the watch must ignore it.
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("database.db3.report")), QByteArray(100, 'r')));
        break;
    case FolderRenamed:
        QVERIFY(QDir().rename(folder, top.filePath(QStringLiteral("moved"))));
        break;
    }
    // With engineOwn, a log made or a journal written is the engine's and nothing is told, but a
    // write to the file itself is still told.
    const QStringList seen = watch.changes(engineOwn);
    // An expected line only has to be among what was seen; other lines may appear with it.
    if (told.isEmpty())
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QStringLiteral("; "))));
    else
        QVERIFY2(seen.contains(told), qPrintable(seen.join(QStringLiteral("; "))));
    // What was seen is taken as seen: nothing new, nothing told.
    watch.forget();
    QVERIFY2(watch.changes(engineOwn).isEmpty(), qPrintable(watch.changes(engineOwn).join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestOtherPrograms)
#include "tst_otherprograms.moc"
