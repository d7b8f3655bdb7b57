#include <QApplication>
#include <QDebug>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTranslator>

#include "app/heaplimits.h"
#include "store/filelog.h"
#include "app/mainwindow.h"
#include "app/quitsignals.h"
#include "app/sessionbus.h"
#include "app/settingsstore.h"
#include "app/stationtranslations.h"
#include "forms/messageboxes.h"
#include "forms/wheelguard.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// The window while the event loop may run; null before and after.
MainWindow *g_window = nullptr;

// The toolkit ends the process with exit(1) when the connection to the X
// display breaks (the display's end at a logout, a crash of the X server):
// no event loop returns and no destructor runs. What the station received
// and what the operator confirmed is written here before the process goes,
// without waiting in any event loop, and it ends with 0 as a quit does.
void endWithTheProcess()
{
    MainWindow *window = g_window;
    g_window = nullptr;
    if (!window || (window->quitting() && !window->quitWaiting()) || QThread::currentThread() != qApp->thread())
        return;
    window->quitWithoutQuestion(QStringLiteral("the process is ending (the display went away)"),
                                MainWindow::QuitWay::ProcessEnding);
    std::fflush(nullptr);
    std::_Exit(0);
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
    const auto quitOnSignal = [&window](int number) {
        window.quitWithoutQuestion(QStringLiteral("signal %1 (%2)").arg(number).arg(QString::fromLatin1(
            number == SIGTERM ? "SIGTERM" : number == SIGHUP ? "SIGHUP" : number == SIGINT ? "SIGINT" : "?")));
    };
    QObject::connect(&quitSignals, &QuitSignals::received, &window, quitOnSignal);
    // A signal that came while the window was being built.
    if (quitSignals.first() != 0) {
        quitOnSignal(quitSignals.first());
        return 0;
    }
    g_window = &window;
    std::atexit(endWithTheProcess);
    window.show();
    const int code = app.exec();
    g_window = nullptr;
    return code;
}
