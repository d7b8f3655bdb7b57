#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTranslator>

#include "app/heaplimits.h"
#include "store/filelog.h"
#include "app/mainwindow.h"
#include "app/processexit.h"
#include "app/quitsignals.h"
#include "app/sessionbus.h"
#include "app/settingsstore.h"
#include "app/startrefusal.h"
#include "app/stationexit.h"
#include "app/stationtranslations.h"
#include "forms/messageboxes.h"
#include "forms/closedlists.h"
#include "forms/wheelguard.h"

#include <csignal>

namespace {

// The window while the event loop may run; null before and after.
MainWindow *g_window = nullptr;

// exit() on the window thread while the window is there. The toolkit calls it
// from inside its event loop when the connection to the X display breaks (the
// display's end at a logout, a crash of the X server); no event loop can run
// after that. The station then ends there as "Quit" does, without waiting in
// any event loop, while nothing of the program is gone yet, and the process
// ends with 0. Any other exit() keeps its code (StationExit).
int quitAtExit(void *window, int status)
{
    return StationExit::atExit(*static_cast<MainWindow *>(window), status, StationExit::displayLost());
}

// exit() on the window thread before the window is there: the toolkit's end
// when the display goes away while a box of the start shows (or a check of
// the database file runs). Nothing has been written yet: the start ends as
// the box's OK ends it, at once.
int endTheStart(void *, int status)
{
    return StationExit::atExitWhileStarting(status, StationExit::displayLost());
}

// The message handler while the toolkit starts; the one it stands in front of.
QtMessageHandler g_handlerBefore = nullptr;

// The toolkit ends the process (a fatal message, then an abort) when it cannot
// start its window system: no display, or one that cannot be reached. The
// station says so in one line and ends with 1.
void whileTheToolkitStarts(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_handlerBefore(type, context, text);
        return;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString where = display.isEmpty()
        ? QStringLiteral("DISPLAY is not set")
        : QStringLiteral("the X display \"%1\" (DISPLAY) cannot be reached").arg(display);
    FileLog::endUnstarted(QStringLiteral("main the station cannot start: %1; it needs a desktop session with a "
                                         "system tray (the window system: %2)")
                              .arg(where, text.section(QLatin1Char('\n'), 0, 0).section(QLatin1String(". "), 0, 0).trimmed()));
}

// The folder of the program's file (the log files' folder) before the
// application object can tell it.
QString programFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

} // namespace

int main(int argc, char *argv[])
{
    // Without TZ the C library reads the zone file again (a stat at least) for
    // every local time the station makes, several per event; naming the system's
    // zone file keeps it read once.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    HeapLimits::apply();
    // Without a session bus the first use of one (the tray, accessibility)
    // would start a bus that outlives the station: none is started.
    const bool noSessionBus = SessionBus::holdBackAutolaunch();
    // The log switches count from here: a start that finds no display says
    // so in the log file too.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    FileLog::install(FileLog::parseArguments(arguments), programFolder());
    g_handlerBefore = qInstallMessageHandler(whileTheToolkitStarts);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_handlerBefore);
    // The wheel scrolls the forms; a value field takes it only with the focus.
    WheelGuard::install();
    // A combo box's closed list is told to a screen reader as not showing.
    ClosedLists::install();

    // SIGTERM (a logout, a shutdown), SIGHUP and SIGINT end the station as
    // "Quit" does, without its question, once the window is there. Before it,
    // a box of the start (a refusal, a port in use) waits for nobody: it is
    // answered as its OK would be, and the start ends as that box ends it (a
    // start that meets no box ends once the window is built).
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, qApp, [](int number) {
        if (g_window)
            return;
        qWarning() << "main" << "signal" << number << "while the station starts: its boxes are answered with OK";
        answerBoxesWithOk();
    });

    // The toolkit has taken its own options out of the list by now: the
    // switches as they stand after them.
    FileLog::install(FileLog::parseArguments(QCoreApplication::arguments()),
                     QCoreApplication::applicationDirPath());
    if (noSessionBus)
        qDebug() << "main" << "no session bus in this session; none is started";
    ProcessExit::arm(endTheStart, nullptr);
    if (!ProcessExit::intercepts())
        qCritical() << "main" << "exit() of the libraries is not the station's: the loss of the display would end it"
                    << "without its quit";

    qDebug() << "main" << "XEL Dozidez starting in" << QDir::currentPath();

    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    settings.beginGroup(QStringLiteral("MainWindow"));
    const int language = settings.value(QStringLiteral("language"), 0).toInt();
    settings.endGroup();

    QTranslator qtTranslator;
    QTranslator appTranslator;
    StationTranslations::install(language, qtTranslator, appTranslator);

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        StartRefusal::noSystemTray();
        return 1;
    }

    qDebug() << "main" << "language" << language;

    QFont font = QApplication::font();
    font.setPointSize(10);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow window;
    stopAnsweringBoxes();
    ProcessExit::arm(quitAtExit, &window);
    const auto quitOnSignal = [&window](int number) {
        window.quitWithoutQuestion(QStringLiteral("signal %1 (%2)").arg(number).arg(QString::fromLatin1(
            number == SIGTERM ? "SIGTERM" : number == SIGHUP ? "SIGHUP" : number == SIGINT ? "SIGINT" : "?")));
    };
    QObject::connect(&quitSignals, &QuitSignals::received, &window, quitOnSignal);
    // A signal that came while the window was being built.
    if (quitSignals.first() != 0) {
        quitOnSignal(quitSignals.first());
        ProcessExit::disarm();
        return 0;
    }
    g_window = &window;
    window.show();
    const int code = app.exec();
    g_window = nullptr;
    ProcessExit::disarm();
    return code;
}
