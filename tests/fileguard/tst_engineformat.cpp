// What the station reads of the engine's files by hand (EngineFormat) against
// the engine installed: the version the formats were read from, and the file
// header and the write-ahead log as the engine itself reports them.
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include "fileguard/engineformat.h"

namespace {

// Runs `script` through the sqlite3 shell on `file`; its output, trimmed.
QString shell(const QString &file, const QByteArray &script)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file});
    if (!p.waitForStarted(10000))
        return QStringLiteral("<no shell>");
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("<timeout>");
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestEngineFormat : public QObject
{
    Q_OBJECT
private slots:
    void theInstalledEngineIsTheOneTheFormatsWereReadFrom();
    void theHandReadingAgreesWithTheEngine_data();
    void theHandReadingAgreesWithTheEngine();
};

// Another engine may lay out its files otherwise: the formats are read again
// from it (engineformat.h) before the station trusts them.
void TestEngineFormat::theInstalledEngineIsTheOneTheFormatsWereReadFrom()
{
    const QString installed = QString::fromLatin1(sqlite3_libversion());
    QVERIFY2(installed == QLatin1String(EngineFormat::readFrom),
             qPrintable(QStringLiteral("the engine installed is %1, the formats were read from %2: read them again "
                                       "from this engine, then change EngineFormat::readFrom")
                            .arg(installed, QLatin1String(EngineFormat::readFrom))));
}

void TestEngineFormat::theHandReadingAgreesWithTheEngine_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("commits");
    QTest::newRow("pages of 4096 bytes, three commits in the log") << 4096 << 3;
    QTest::newRow("pages of 65536 bytes, one commit") << 65536 << 1;
    QTest::newRow("pages of 512 bytes, twenty commits") << 512 << 20;
}

// A file and its log made by the engine, with the marks the station uses
// (the application id, the user version): the header read by hand says what
// the engine says of the file, and the log read by hand holds the commits the
// engine wrote into it, page 1 of the last with the marks of the last commit.
void TestEngineFormat::theHandReadingAgreesWithTheEngine()
{
    QFETCH(int, pageSize);
    QFETCH(int, commits);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("database.db3"));
    QCOMPARE(shell(file, "PRAGMA page_size=" + QByteArray::number(pageSize)
                             + ";\nPRAGMA journal_mode=WAL;\nCREATE TABLE t(x);\nPRAGMA application_id=123456789;\n"
                               "PRAGMA user_version=7;\n"),
             QStringLiteral("wal"));
    const EngineFormat::Header header = EngineFormat::fileHeader(file);
    QVERIFY(header.valid);
    QCOMPARE(header.pageSize, pageSize);
    QCOMPARE(header.identity, quint32(123456789));
    QCOMPARE(header.commits, quint32(7));
    QCOMPARE(header.writeVersion, 2); // the log's way
    QCOMPARE(header.readVersion, 2);
    QVERIFY(header.pagesValid);
    QCOMPARE(qint64(header.pages) * pageSize, QFileInfo(file).size());

    // Commits left in the log by a program killed before any checkpoint.
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {file});
    QVERIFY(writer.waitForStarted(10000));
    QByteArray script = "PRAGMA wal_autocheckpoint=0;\n";
    for (int i = 0; i < commits; ++i)
        script += "INSERT INTO t VALUES(randomblob(" + QByteArray::number(pageSize) + "));\nPRAGMA user_version="
                  + QByteArray::number(100 + i) + ";\n";
    writer.write(script + ".print written\n");
    QByteArray out;
    for (int i = 0; i < 200 && !out.contains("written"); ++i) {
        writer.waitForReadyRead(100);
        out += writer.readAllStandardOutput();
    }
    QVERIFY(out.contains("written"));
    writer.kill(); // by its PID: the log stays as it wrote it
    QVERIFY(writer.waitForFinished(10000));

    const EngineFormat::Log log = EngineFormat::readLog(EngineFormat::logName(file));
    QVERIFY(log.present);
    QCOMPARE(log.pageSize, pageSize);
    QCOMPARE(log.commits, 2 * commits);
    QVERIFY(!log.firstPages.isEmpty());
    QCOMPARE(log.firstPages.constLast().commits, quint32(100 + commits - 1));
    QCOMPARE(log.firstPages.constLast().identity, quint32(123456789));
    // The size after the last commit, as the engine reads the pair.
    QCOMPARE(QString::number(log.pages), shell(file, "PRAGMA page_count;"));
}

QTEST_GUILESS_MAIN(TestEngineFormat)
#include "tst_engineformat.moc"
