/*
 * Decides what a library's exit() on the window thread becomes. displayLost() asks the libxcb the
 * process already holds whether the toolkit's X connection is broken, and both atExit functions
 * take that answer. With the display still there they only log and return the status unchanged.
 * With it lost, atExit runs the window's quit without questions and returns 0, and
 * atExitWhileStarting stops the database checks and returns 1.
 */
#include "app/stationexit.h"

#include <QDebug>
#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

#include "app/eventloopwatch.h"
#include "app/mainwindow.h"
#include "forms/messageboxes.h"
#include "store/eventstore.h"

namespace StationExit {

namespace {

// How long the start's end waits for the checks it stopped.
constexpr int ChecksEndMs = 2000;

} // namespace

bool displayLost()
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The X library the toolkit's window system plugin loaded; the station
    // does not link it itself.
    void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    using HasError = int (*)(xcb_connection_t *);
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    // A missing symbol also counts as a connection that still works.
    const bool lost = hasError && hasError(connection) != 0;
    dlclose(library);
    return lost;
#else
    return false;
#endif
}

int atExit(MainWindow &window, int status, bool displayLost)
{
    if (!displayLost) {
        qCritical().noquote() << "main"
                              << QStringLiteral("exit(%1) on the window thread, the display still there: the process "
                                                "ends with %1, without the station's quit")
                                     .arg(status);
        return status;
    }
    // Made before the quit, so turns() counts only the loop turns taken during it; the count is
    // only logged, and the result stays 0.
    EventLoopWatch watch;
    window.quitWithoutQuestion(QStringLiteral("the process is ending (exit(%1): the display went away)").arg(status),
                               MainWindow::QuitWay::ProcessEnding);
    if (watch.turns() > 0)
        qCritical() << "main" << "an event loop ran" << watch.turns()
                    << "turns in the quit at the display's loss, where none may run";
    return 0;
}

int atExitWhileStarting(int status, bool displayLost)
{
    if (!displayLost) {
        qCritical().noquote() << "main"
                              << QStringLiteral("exit(%1) while the station starts, the display still there: the start "
                                                "ends with %1")
                                     .arg(status);
        return status;
    }
    const QString why = startEnding();
    QString line = QStringLiteral("exit(%1) while the station starts (the display went away)").arg(status);
    // With no reason set, the line leaves out the part about the box.
    if (!why.isEmpty())
        line += QStringLiteral(" at the box that says: ") + why;
    qWarning().noquote() << "main" << line + QStringLiteral("; the start ends");
    // Waits at most ChecksEndMs (2000 ms); each outcome only adds a log line, and the return value
    // stays 1.
    switch (EventStore::stopChecksUnderWay(ChecksEndMs)) {
    case EventStore::ChecksStop::NoneRan:
        break;
    case EventStore::ChecksStop::Ended:
        qWarning() << "main" << "the checks of the database file under way were stopped; the folder is as it was";
        break;
    case EventStore::ChecksStop::StillRunning:
        qWarning() << "main" << "the checks of the database file under way were stopped and have not ended yet;"
                   << "the next start removes their views";
        break;
    }
    return 1;
}

} // namespace StationExit
