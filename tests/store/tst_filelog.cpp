/*
 * Checks the file logger: how program arguments become per-level switches, how the log file name
 * is built from the hour, how one message becomes a timestamped line, and that the installed
 * handler writes only the levels switched on. Two tests start this same executable again with
 * environment variables set. In that case main reads the variables before running any test,
 * installs the logger, and then either dies through qFatal or returns so that a static destructor
 * logs after main. The parent process then reads every log*.txt in a temporary directory to see
 * what reached the disk.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "store/filelog.h"

// Each _data slot supplies the rows for the slot of the same name that follows it, and QTest runs
// that slot once per row.
class tst_FileLog : public QObject
{
    Q_OBJECT
private slots:
    void switches_data();
    void switches();
    void fileNameByHour_data();
    void fileNameByHour();
    void lineFormat_data();
    void lineFormat();
    void handlerWritesOnlySwitchedTypes();
    void fatalLineIsOnDiskWhenTheProcessEnds_data();
    void fatalLineIsOnDiskWhenTheProcessEnds();
    void aLineAfterMainIsWritten();
};

void tst_FileLog::switches_data()
{
    // Columns are the arguments after the program name and the four levels expected to be on; the
    // rows show that a switch matches in either case, that a repeated switch is harmless, and that
    // -dd, -debug, /d, d, -x and " -d" switch nothing on.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<bool>("fatal");
    QTest::newRow("none") << QStringList() << false << false << false << false;
    QTest::newRow("-d") << QStringList{QStringLiteral("-d")} << true << false << false << false;
    QTest::newRow("-D") << QStringList{QStringLiteral("-D")} << true << false << false << false;
    QTest::newRow("all upper") << QStringList{QStringLiteral("-D"), QStringLiteral("-W"), QStringLiteral("-C"),
                                              QStringLiteral("-F")}
                               << true << true << true << true;
    QTest::newRow("all lower, twice") << QStringList{QStringLiteral("-w"), QStringLiteral("-c"), QStringLiteral("-f"),
                                                     QStringLiteral("-w")}
                                      << false << true << true << true;
    QTest::newRow("near misses") << QStringList{QStringLiteral("-dd"), QStringLiteral("-debug"), QStringLiteral("/d"),
                                                QStringLiteral("d"), QStringLiteral("-x"), QStringLiteral(" -d")}
                                 << false << false << false << false;
}

void tst_FileLog::switches()
{
    QFETCH(QStringList, args);
    QFETCH(bool, debug);
    QFETCH(bool, warning);
    QFETCH(bool, critical);
    QFETCH(bool, fatal);
    // The program name comes first and is never a switch, even when it looks like one.
    const FileLog::Switches s = FileLog::parseArguments(QStringList{QStringLiteral("-d")} + args);
    QCOMPARE(s.debug, debug);
    QCOMPARE(s.warning, warning);
    QCOMPARE(s.critical, critical);
    QCOMPARE(s.fatal, fatal);
    // any() must be true exactly when at least one level is on, so the row with no arguments
    // expects false.
    QCOMPARE(s.any(), debug || warning || critical || fatal);
}

void tst_FileLog::fileNameByHour_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("name");
    // Minutes, seconds and milliseconds stay out of the name, so 09:41:07.123 and 09:59:59.999
    // share a file and 10:00 starts the next one; the name is the directory, a slash, "log", the
    // year, month, day and two-digit hour, then ".txt".
    QTest::newRow("morning") << QDateTime(QDate(2024, 3, 15), QTime(9, 41, 7, 123))
                             << QStringLiteral("/opt/st/log2024031509.txt");
    QTest::newRow("same hour") << QDateTime(QDate(2024, 3, 15), QTime(9, 59, 59, 999))
                               << QStringLiteral("/opt/st/log2024031509.txt");
    QTest::newRow("next hour") << QDateTime(QDate(2024, 3, 15), QTime(10, 0)) << QStringLiteral("/opt/st/log2024031510.txt");
    QTest::newRow("late") << QDateTime(QDate(2023, 12, 31), QTime(23, 0)) << QStringLiteral("/opt/st/log2023123123.txt");
}

void tst_FileLog::fileNameByHour()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, name);
    // The directory is given with no trailing slash, yet the expected name has exactly one slash
    // before "log".
    QCOMPARE(FileLog::fileName(QStringLiteral("/opt/st"), time), name);
}

void tst_FileLog::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");
    // The stamp is day.month.year and the time with milliseconds, in square brackets; a line is
    // the stamp, the level word, " - ", the message and a single LF.
    const QString t = QStringLiteral("[15.03.2024 09:41:07.123]");
    QTest::newRow("debug") << int(QtDebugMsg) << t + QStringLiteral(" Debug - text \u0416\n");
    QTest::newRow("warning") << int(QtWarningMsg) << t + QStringLiteral(" Warning - text \u0416\n");
    QTest::newRow("critical") << int(QtCriticalMsg) << t + QStringLiteral(" Critical - text \u0416\n");
    QTest::newRow("fatal") << int(QtFatalMsg) << t + QStringLiteral(" Fatal - text \u0416\n");
    // An info message yields an empty string, and the handler test likewise expects no qInfo line
    // in the file.
    QTest::newRow("info writes nothing") << int(QtInfoMsg) << QString();
}

void tst_FileLog::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QString, line);
    const QDateTime time(QDate(2024, 3, 15), QTime(9, 41, 7, 123));
    QCOMPARE(FileLog::formatLine(QtMsgType(type), time, QStringLiteral("text \u0416")), line);
}

void tst_FileLog::handlerWritesOnlySwitchedTypes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileLog::Switches s;
    s.debug = true;
    // With only debug switched on, the qWarning, qCritical and qInfo calls below must leave no
    // line in any file.
    QVERIFY(FileLog::install(s, dir.path()));
    qDebug("first %s", "line");
    qWarning("not written");
    qCritical("not written either");
    qInfo("info is never written");
    qDebug() << QStringLiteral("\u041b\u0456\u043d\u0456\u044f"); // Cyrillic goes out as UTF-8
    // Qt's default handler is restored before the files are read, and install is then called with
    // empty switches and no directory.
    qInstallMessageHandler(nullptr);
    FileLog::install(FileLog::Switches(), QString());

    // The two lines may straddle an hour: read every file the handler made.
    QByteArray all;
    // The default sort is by name, which here is also by hour, so joining the files keeps the
    // lines in order.
    const QStringList files = QDir(dir.path()).entryList(QStringList{QStringLiteral("log*.txt")}, QDir::Files);
    // There is one file, or two if the clock crossed an hour between the two debug messages.
    QVERIFY(!files.isEmpty() && files.size() <= 2);
    for (const QString &f : files) {
        // The ten digits are year, month, day and hour.
        QVERIFY(QRegularExpression(QStringLiteral("^log\\d{10}\\.txt$")).match(f).hasMatch());
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    const QList<QByteArray> lines = all.split('\n');
    QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last LF
    const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] Debug - "));
    QVERIFY(stamp.match(QString::fromUtf8(lines.at(0))).hasMatch());
    QVERIFY(lines.at(0).endsWith(" Debug - first line"));
    // qDebug() with operator<< puts quotes around a QString, so the expected UTF-8 bytes sit
    // between double quotes.
    QVERIFY(lines.at(1).endsWith(" Debug - \"\xd0\x9b\xd1\x96\xd0\xbd\xd1\x96\xd1\x8f\""));
    // Lines must end in a bare LF, never CR LF.
    QVERIFY(!all.contains('\r'));
    QVERIFY(lines.at(2).isEmpty());
}

void tst_FileLog::fatalLineIsOnDiskWhenTheProcessEnds_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<bool>("written");
    // The child splits the switches on spaces; the fatal line must appear when -F or -f is among
    // them and must be absent with -d alone.
    QTest::newRow("-F") << QStringLiteral("-F") << true;
    QTest::newRow("-f -d") << QStringLiteral("-f -d") << true;
    QTest::newRow("-d only") << QStringLiteral("-d") << false;
}

void tst_FileLog::fatalLineIsOnDiskWhenTheProcessEnds()
{
    QFETCH(QString, switches);
    QFETCH(bool, written);
    // This test program, started again, installs the handler and dies of a fatal message.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's main sees this variable and takes the fatal path instead of running the test
    // slots.
    env.insert(QStringLiteral("DOZ_FILELOG_FATAL_DIR"), dir.path());
    env.insert(QStringLiteral("DOZ_FILELOG_FATAL_SWITCHES"), switches);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(20000));
    // qFatal aborts, so either a crash exit or a nonzero exit code is accepted.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QByteArray all;
    for (const QString &f : QDir(dir.path()).entryList(QStringList{QStringLiteral("log*.txt")}, QDir::Files)) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    // The whole line including its LF must be present, so it was flushed to disk before the
    // process ended.
    QCOMPARE(all.contains("] Fatal - the end of the world\n"), written);
}

void tst_FileLog::aLineAfterMainIsWritten()
{
    // This test program, started again, installs the handler and returns from
    // main; a message comes while its statics are destroyed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DOZ_FILELOG_LATE_DIR"), dir.path());
    // Freed memory reads as garbage, not as what it held.
    env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(20000));
    // A normal exit with code 0 shows that logging from a destructor after main did not crash the
    // child.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QByteArray all;
    for (const QString &f : QDir(dir.path()).entryList(QStringList{QStringLiteral("log*.txt")}, QDir::Files)) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    // If the check fails, the file contents are printed as the failure message.
    QVERIFY2(all.contains("] Warning - a line after main\n"), all.constData());
}

namespace {

// Built before the other statics of the program, so destroyed after them.
struct LateLine
{
    // This is set only on the child's late path, so a normal test run writes nothing at exit.
    bool armed = false;
    ~LateLine()
    {
        if (armed)
            FileLog::fileMessageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("a line after main"));
    }
};
// GCC reserves priorities below 101, so 101 constructs this object before the other prioritised
// statics and destroys it after them.
LateLine g_lateLine __attribute__((init_priority(101)));

} // namespace

int main(int argc, char *argv[])
{
    // The child variables are checked before QCoreApplication exists, so a child never runs the
    // test slots.
    const QByteArray lateDir = qgetenv("DOZ_FILELOG_LATE_DIR");
    if (!lateDir.isEmpty()) {
        // A program name goes first, as in real argv, so "-w" is read as a switch and turns
        // warnings on.
        FileLog::install(FileLog::parseArguments({QStringLiteral("program"), QStringLiteral("-w")}),
                         QString::fromLocal8Bit(lateDir));
        g_lateLine.armed = true;
        // Returning lets the statics be destroyed, with g_lateLine last, and its destructor then
        // writes through the handler installed here.
        return 0;
    }
    const QByteArray fatalDir = qgetenv("DOZ_FILELOG_FATAL_DIR");
    if (!fatalDir.isEmpty()) {
        QStringList args{QStringLiteral("program")};
        // A value such as "-f -d" splits into two separate arguments.
        args += QString::fromLocal8Bit(qgetenv("DOZ_FILELOG_FATAL_SWITCHES")).split(QLatin1Char(' '));
        FileLog::install(FileLog::parseArguments(args), QString::fromLocal8Bit(fatalDir));
        // qFatal does not return; its message goes to the installed handler, and then the process
        // aborts.
        qFatal("the end of the world");
    }
    QCoreApplication app(argc, argv);
    tst_FileLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filelog.moc"
