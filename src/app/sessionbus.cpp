/*
 * Tells from the environment whether a session bus already runs and, where none does, points
 * DBUS_SESSION_BUS_ADDRESS at an unreachable address. offered() counts that address as no bus, so
 * both agree after holdBackAutolaunch() ran.
 */
#include "app/sessionbus.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

namespace {

// A path that cannot exist: a connection to it fails at once.
const char kNoBus[] = "unix:path=/nonexistent/dozidez-no-session-bus";

bool userBusSocket()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st;
    return ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

namespace SessionBus {

bool offered()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address != kNoBus;
    return userBusSocket();
}

bool holdBackAutolaunch()
{
    // Any address already set is left alone, even one where nothing listens, so a second call
    // finds the address it set and returns false.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || userBusSocket())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(kNoBus));
    return true;
}

} // namespace SessionBus
