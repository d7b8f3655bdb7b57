#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTranslator>

#include "app/heaplimits.h"
#include "store/filelog.h"
#include "app/mainwindow.h"
#include "app/processexit.h"
#include "app/quitsignals.h"
#include "app/sessionbus.h"
#include "app/settingsstore.h"
#include "app/stationtranslations.h"
#include "forms/messageboxes.h"
#include "forms/wheelguard.h"

#include <csignal>

namespace {

// The window while the event loop may run; null before and after.
MainWindow *g_window = nullptr;

// exit() on the window thread while the window is there. The toolkit calls it
// from inside its event loop when the connection to the X display breaks (the
// display's end at a logout, a crash of the X server); no event loop can run
// after that. The station ends there as "Quit" does, without waiting in any
// event loop, while nothing of the program is gone yet: what it received and
// what the operator confirmed is written, the alarms' texts, calls and mails
// that did not go are named, and the process ends with 0.
int quitAtExit(void *window, int status)
{
    static_cast<MainWindow *>(window)->quitWithoutQuestion(
        QStringLiteral("the process is ending (exit(%1): the display went away)").arg(status),
        MainWindow::QuitWay::ProcessEnding);
    return 0;
}

// exit() on the window thread before the window is there: the toolkit's end
// when the display goes away while a box of the start shows (or the check of
// the whole database file). Nothing has been written yet: the start ends as
// the box's OK ends it, at once, while the start's own threads still work.
int endTheStart(void *, int status)
{
    qWarning().noquote() << "main"
                         << QStringLiteral("exit(%1) while the station starts (the display went away): the start ends")
                                .arg(status);
    return 1;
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
    QApplication app(argc, argv);
    // The wheel scrolls the forms; a value field takes it only with the focus.
    WheelGuard::install();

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

    // The toolkit has taken its own options out of the list by now.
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
        QMessageBox::critical(nullptr, QObject::tr("Systray"),
                              QObject::tr("I couldn't detect any system tray on this system."));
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
