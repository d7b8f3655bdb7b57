#include "stationharness.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Every start-up wait: a display server or a bus may be slow on a loaded machine.
constexpr int kStartupMs = 30000;
// Each step of a display's start (the server answers, the window manager
// announces itself, the tray host takes the tray): on two cores that other
// work keeps busy a step took a few seconds at most, once its server was no
// other's; the bound is far above it. A display that did not come up is
// started anew, up to this many times in all.
constexpr int kDisplayStepMs = 90000;
constexpr int kDisplayAttempts = 3;

const char kA11yLauncher[] = "/usr/libexec/at-spi-bus-launcher";
const char kDebianPython[] = "/usr/bin/python3";

void pause(int ms)
{
    QThread::msleep(ms);
}

// Runs a short helper with the given environment on top of ours; its output
// (stdout and stderr merged) when it ends within `timeoutMs`.
QByteArray runHelper(const QString &program, const QStringList &args, const QStringList &env, int timeoutMs,
                     bool *ok)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setEnvironment(PeerProcess::environmentWith(env));
    p.start(program, args);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAll();
}

// The process id of a process that the accessibility bus activated itself,
// when it still runs that program.
bool runsProgram(qint64 pid, const QByteArray &name)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && name.startsWith(comm.readAll().trimmed());
}

} // namespace

StationHarness::StationHarness()
{
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program's sound never starts a sound server of its own: it reaches
    // only the one a test starts in the runtime folder.
    QDir(m_home.path()).mkpath(QStringLiteral(".config/pulse"));
    QFile client(m_home.filePath(QStringLiteral(".config/pulse/client.conf")));
    if (client.open(QIODevice::WriteOnly))
        client.write("autospawn = no\n");
}

StationHarness::~StationHarness()
{
    for (QProcess *station : {m_secondStation.get(), m_station.get()}) {
        if (!station || station->state() == QProcess::NotRunning)
            continue;
        const qint64 pid = station->processId();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        if (!station->waitForFinished(5000)) {
            station->kill();
            station->waitForFinished(5000);
        }
    }
    keepLogFiles();
    stopAccessibility();
    stopDisplay();
}

QString StationHarness::keptLogDir()
{
    return qEnvironmentVariable("DOZ_E2E_LOG_DIR");
}

void StationHarness::keepLogFiles() const
{
    const QString top = keptLogDir();
    if (top.isEmpty() || !m_station)
        return;
    // One folder for each test case: <test program>/<function>[__<data row>]/<n>,
    // n counting the harnesses of the case.
    QString caseName = QString::fromLatin1(QTest::currentTestFunction() ? QTest::currentTestFunction() : "none");
    if (QTest::currentDataTag())
        caseName += QStringLiteral("__") + QString::fromUtf8(QTest::currentDataTag());
    caseName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString caseDir = top + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1Char('/') + caseName;
    int n = 1;
    while (QDir(caseDir + QLatin1Char('/') + QString::number(n)).exists())
        ++n;
    const QString target = caseDir + QLatin1Char('/') + QString::number(n);
    if (!QDir().mkpath(target))
        return;
    for (const QString &f : logFiles())
        QFile::copy(f, target + QLatin1Char('/') + QFileInfo(f).fileName());
}

QString StationHarness::missingTools()
{
    QStringList missing;
    for (const char *tool : {"Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo"})
        if (PeerProcess::findProgram(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(QLatin1Char(' '));
}

QString StationHarness::missingAccessibilityTools()
{
    QStringList missing;
    for (const char *tool : {"dbus-daemon", "dbus-send"})
        if (PeerProcess::findProgram(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!QFile::exists(QString::fromLatin1(kA11yLauncher)))
        missing << QStringLiteral("at-spi-bus-launcher");
    bool ok = false;
    runHelper(QString::fromLatin1(kDebianPython), {QStringLiteral("-c"), QStringLiteral("import pyatspi")}, {},
              30000, &ok);
    if (!ok)
        missing << QStringLiteral("pyatspi");
    return missing.join(QLatin1Char(' '));
}

QStringList StationHarness::environment() const
{
    QStringList env{QStringLiteral("HOME=") + m_home.path(),
                    QStringLiteral("XDG_CONFIG_HOME=") + m_home.path() + QStringLiteral("/.config"),
                    QStringLiteral("XDG_RUNTIME_DIR=") + m_runtime.path(),
                    QStringLiteral("QT_QPA_PLATFORM=xcb"),
                    QStringLiteral("LANG=C.UTF-8")};
    if (!m_display.isEmpty())
        env << QStringLiteral("DISPLAY=") + m_display;
    if (m_sessionBusAddress.isEmpty()) {
        // No session bus: no keyring, accessibility bus or tray watcher is launched.
        env << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + m_runtime.path() + QStringLiteral("/no-bus")
            << QStringLiteral("NO_AT_BRIDGE=1");
    } else {
        // The private bus activates nothing (no keyring, no tray watcher): only
        // the accessibility bus started here is on it.
        env << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_sessionBusAddress
            << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")
            << QStringLiteral("GSETTINGS_BACKEND=memory");
    }
    return env;
}

bool StationHarness::startAccessibility()
{
    if (m_display.isEmpty() || !m_sessionBusAddress.isEmpty())
        return false;
    // A session bus of our own, with no service folders: nothing is started
    // on demand, and it goes with its PID.
    const QString socket = m_runtime.filePath(QStringLiteral("session-bus"));
    QFile config(m_runtime.filePath(QStringLiteral("session-bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
                 + socket.toUtf8()
                 + "</listen>\n  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n</busconfig>\n");
    config.close();
    if (!m_sessionBus.start(PeerProcess::findProgram(QStringLiteral("dbus-daemon")),
                            {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")}))
        return false;
    if (!m_sessionBus.waitForOutput("unix:path=", kStartupMs) || !m_sessionBus.waitForOutput("\n", kStartupMs))
        return false;
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("^(unix:path=\\S+)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(m_sessionBus.output()));
    if (!address.hasMatch())
        return false;
    m_sessionBusAddress = address.captured(1);
    const QStringList launcherEnv = environment();
    if (!m_a11yLauncher.start(QString::fromLatin1(kA11yLauncher), {QStringLiteral("--launch-immediately")},
                              launcherEnv))
        return false;
    // Ready once the accessibility bus has an address to hand out.
    QDeadlineTimer deadline(kStartupMs);
    while (!deadline.hasExpired() && m_a11yLauncher.isRunning()) {
        bool ok = false;
        const QByteArray reply = runHelper(
            PeerProcess::findProgram(QStringLiteral("dbus-send")),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
             QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")},
            launcherEnv, 10000, &ok);
        if (ok && reply.contains("unix:"))
            return true;
        pause(200);
    }
    return false;
}

void StationHarness::stopAccessibility()
{
    m_nameWatch.stop(3000);
    if (m_sessionBusAddress.isEmpty())
        return;
    // The registry daemon is started by the accessibility bus itself: note its
    // PID while that bus is up, so it can be ended by PID should it stay.
    qint64 registry = 0;
    bool ok = false;
    const QStringList env = environment();
    const QByteArray a11yAddress = runHelper(
        PeerProcess::findProgram(QStringLiteral("dbus-send")),
        {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=org.a11y.Bus"),
         QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")},
        env, 10000, &ok).trimmed();
    if (ok && a11yAddress.startsWith("unix:")) {
        const QByteArray reply = runHelper(
            PeerProcess::findProgram(QStringLiteral("dbus-send")),
            {QStringLiteral("--bus=") + QString::fromUtf8(a11yAddress), QStringLiteral("--print-reply=literal"),
             QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
             QStringLiteral("string:org.a11y.atspi.Registry")},
            env, 10000, &ok);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(QString::fromLatin1(reply));
        if (ok && m.hasMatch())
            registry = m.captured(1).toLongLong();
    }
    // The launcher ends its accessibility bus; the registry leaves when both
    // buses are gone.
    m_a11yLauncher.stop(5000);
    m_sessionBus.stop(5000);
    m_sessionBusAddress.clear();
    if (registry > 0) {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && runsProgram(registry, "at-spi2-registryd"))
            pause(100);
        if (runsProgram(registry, "at-spi2-registryd")) {
            ::kill(pid_t(registry), SIGTERM);
            pause(500);
            if (runsProgram(registry, "at-spi2-registryd"))
                ::kill(pid_t(registry), SIGKILL);
        }
    }
}

bool StationHarness::press(const QString &name, const QString &role, const QString &window, int timeoutMs,
                           QString *error)
{
    return runPress(name, role, window, timeoutMs, Press, error);
}

bool StationHarness::click(const QString &name, const QString &role, const QString &window, int timeoutMs,
                           QString *error)
{
    return runPress(name, role, window, timeoutMs, Click, error);
}

bool StationHarness::find(const QString &name, const QString &role, const QString &window, int timeoutMs,
                          QString *error)
{
    return runPress(name, role, window, timeoutMs, Find, error);
}

bool StationHarness::findDeviceRow(const QString &name, const QString &window, int timeoutMs, QString *error)
{
    return runPress(name, QStringLiteral("table cell"), window, timeoutMs, FindWithState, error);
}

bool StationHarness::clickDeviceRow(const QString &name, const QString &window, int timeoutMs, QString *error)
{
    return runPress(name, QStringLiteral("table cell"), window, timeoutMs, ClickWithState, error);
}

QStringList StationHarness::read(const QString &name, const QString &role, const QString &window, int timeoutMs,
                                 QString *error)
{
    QByteArray out;
    if (!runPress(name, role, window, timeoutMs, List, error, -1, &out))
        return {};
    // The script's lines only (the bus libraries may warn on the same channel).
    QStringList lines;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (line.count(QLatin1Char('\t')) == 2)
            lines << line;
    return lines;
}

QStringList StationHarness::readStray(const QString &name, const QString &role, const QString &window, int timeoutMs,
                                      QString *error)
{
    QByteArray out;
    if (!runPress(name, role, window, timeoutMs, ListStray, error, -1, &out))
        return {QStringLiteral("(not read)")};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (line.count(QLatin1Char('\t')) == 3)
            lines << line;
    return lines;
}

bool StationHarness::watchNames(int seconds, QString *error)
{
    if (!m_station || m_sessionBusAddress.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program on an accessibility bus");
        return false;
    }
    m_nameWatch.stop();
    const QStringList args{qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/tests/e2e/atspi_press.py"),
                           QString::number(m_station->processId()), QString(), QStringLiteral("--watch-names"),
                           QStringLiteral("--timeout"), QString::number(seconds)};
    if (!m_nameWatch.start(QString::fromLatin1(kDebianPython), args, environment())
        || !m_nameWatch.waitForOutput("listening\n", 30000)) {
        if (error)
            *error = QStringLiteral("the listener did not listen: ") + m_nameWatch.errorString()
                     + QString::fromUtf8(m_nameWatch.output());
        return false;
    }
    return true;
}

QStringList StationHarness::watchedNames() const
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(m_nameWatch.output()).split(QLatin1Char('\n')))
        if (line.count(QLatin1Char('\t')) == 1 || line.startsWith(QLatin1String("atspi_press:")))
            lines << line;
    return lines;
}

QStringList StationHarness::readLabelled(const QString &name, const QString &role, const QString &window,
                                         int timeoutMs, QString *error)
{
    QByteArray out;
    if (!runPress(name, role, window, timeoutMs, ListLabelled, error, -1, &out))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (line.count(QLatin1Char('\t')) == 3)
            lines << line;
    return lines;
}

bool StationHarness::clickUnnamed(const QString &role, int index, const QString &window, int timeoutMs,
                                  QString *error)
{
    return runPress(QString(), role, window, timeoutMs, Click, error, index);
}

void StationHarness::type(const QString &text)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool StationHarness::runPress(const QString &name, const QString &role, const QString &window, int timeoutMs,
                              PressKind kind, QString *error, int index, QByteArray *output)
{
    if (!m_station || m_sessionBusAddress.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program on an accessibility bus");
        return false;
    }
    QStringList args{qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/tests/e2e/atspi_press.py"),
                     QString::number(m_station->processId()), name, QStringLiteral("--timeout"),
                     QString::number(timeoutMs / 1000.0)};
    if (!role.isEmpty())
        args << QStringLiteral("--role") << role;
    if (!window.isEmpty())
        args << QStringLiteral("--window") << window;
    if (index >= 0)
        args << QStringLiteral("--index") << QString::number(index);
    if (kind == FindWithState || kind == ClickWithState)
        args << QStringLiteral("--with-state");
    if (kind == Click || kind == ClickWithState)
        args << QStringLiteral("--click");
    else if (kind == Find || kind == FindWithState)
        args << QStringLiteral("--find");
    else if (kind == List)
        args << QStringLiteral("--list");
    else if (kind == ListLabelled)
        args << QStringLiteral("--list") << QStringLiteral("--labels");
    else if (kind == ListStray)
        args << QStringLiteral("--stray");
    bool ok = false;
    // The script gives up by itself after `timeoutMs`; the margin covers its
    // start and the press, which returns at once even when a modal box opens.
    const QByteArray out = runHelper(QString::fromLatin1(kDebianPython), args, environment(), timeoutMs + 20000, &ok);
    if (!ok && error)
        *error = QString::fromUtf8(out).trimmed();
    if (output)
        *output = out;
    return ok;
}

// The display, its window manager and its tray host are the test's own
// set-up, not the program: one that does not come up is taken down by its
// processes' ids, what its server left in /tmp removed, and started again on
// another number, with a line that says which part failed and why.
bool StationHarness::startDisplay(bool withTray)
{
    QStringList reasons;
    for (int attempt = 1; attempt <= kDisplayAttempts; ++attempt) {
        QString failed;
        if (startDisplayOnce(withTray, &failed)) {
            m_displayError.clear();
            return true;
        }
        reasons << QStringLiteral("attempt %1: %2").arg(attempt).arg(failed);
        qWarning().noquote() << "StationHarness: the display did not come up:" << reasons.last();
        stopDisplay();
        m_display.clear();
    }
    m_displayError = QStringLiteral("the display did not come up in %1 attempts: ").arg(kDisplayAttempts)
        + reasons.join(QStringLiteral("; "));
    return false;
}

namespace {

// What a process that ended said, on one line, for a reason given.
QString lastWords(const PeerProcess &process)
{
    const QByteArray output = process.output().trimmed();
    return output.isEmpty() ? QStringLiteral("nothing")
                            : QString::fromLocal8Bit(output.right(600)).simplified();
}

// The inode of a file, 0 when it is not there.
quint64 inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

QString socketPath(int number)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
}

QString lockPath(int number)
{
    return QStringLiteral("/tmp/.X%1-lock").arg(number);
}

} // namespace

// The X server on a number of its own. Servers in other network namespaces do
// not see each other's sockets (the abstract one is per namespace) and, left
// to pick the lowest free number, take the same one: they share its socket in
// the file system, remove it for each other when they end, and then keep
// accepting connections that they never serve. The server takes a number with
// neither a socket nor a lock in /tmp, and its lock (made at once, or refused
// when another server took the number meanwhile) keeps the others off it.
// -noreset: a server whose last client leaves (a probe of the harness, before
// the window manager connects) would start anew, closing the connections
// being set up at that moment (the window manager's) and compiling its
// keymap once more each time.
bool StationHarness::startServer(QString *failed)
{
    if (m_nextDisplayNumber < 0)
        m_nextDisplayNumber = 200 + int(QCoreApplication::applicationPid() % 700);
    QStringList refused;
    for (int tries = 0; tries < 100; ++tries) {
        const int number = m_nextDisplayNumber++;
        if (m_nextDisplayNumber > 999)
            m_nextDisplayNumber = 200;
        if (QFile::exists(socketPath(number)) || QFile::exists(lockPath(number)))
            continue;
        if (!m_xvfb.start(PeerProcess::findProgram(QStringLiteral("Xvfb")),
                          {QStringLiteral(":%1").arg(number), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                           QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-fbdir"),
                           m_frameBuffer.path()})) {
            *failed = QStringLiteral("Xvfb does not start: ") + m_xvfb.errorString();
            return false;
        }
        m_display = QStringLiteral(":%1").arg(number);
        m_displayNumber = number;
        m_serverPid = m_xvfb.pid();
        m_socketInode = 0;
        // Ready once it answers a client; a server that ends has lost the
        // number to another one (its lock or its abstract socket): the next.
        QDeadlineTimer deadline(kDisplayStepMs);
        bool answers = false;
        while (!answers && m_xvfb.isRunning() && !deadline.hasExpired()) {
            if (QFile::exists(socketPath(number))) {
                bool ok = false;
                x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-len"), QStringLiteral("0"),
                                            QStringLiteral("WM_NAME")},
                  &ok);
                answers = ok && m_xvfb.isRunning();
            }
            if (!answers)
                pause(100);
        }
        if (answers) {
            m_socketInode = inodeOf(socketPath(number));
            return true;
        }
        if (m_xvfb.isRunning()) {
            *failed = QStringLiteral("Xvfb on %1 answered no client within %2 s (it said: %3)")
                          .arg(m_display)
                          .arg(kDisplayStepMs / 1000)
                          .arg(lastWords(m_xvfb));
            return false;
        }
        refused << QStringLiteral("%1 (%2)").arg(m_display, lastWords(m_xvfb));
        m_xvfb.stop(3000);
        releaseDisplayFiles();
        m_display.clear();
        if (refused.size() >= 5)
            break;
    }
    *failed = QStringLiteral("no display number was free for Xvfb: ") + refused.join(QStringLiteral(", "));
    return false;
}

void StationHarness::releaseDisplayFiles()
{
    if (m_displayNumber < 0)
        return;
    // Only what this display's server made: its lock names its process, its
    // socket is the file it made (another server may have put its own there).
    QFile lock(lockPath(m_displayNumber));
    if (m_serverPid > 0 && lock.open(QIODevice::ReadOnly)) {
        const qint64 holder = lock.readAll().trimmed().toLongLong();
        lock.close();
        if (holder == m_serverPid)
            QFile::remove(lock.fileName());
    }
    if (m_socketInode != 0 && inodeOf(socketPath(m_displayNumber)) == m_socketInode)
        QFile::remove(socketPath(m_displayNumber));
    m_displayNumber = -1;
    m_serverPid = 0;
    m_socketInode = 0;
}

bool StationHarness::startDisplayOnce(bool withTray, QString *failed)
{
    if (!startServer(failed))
        return false;
    if (!m_wm.start(PeerProcess::findProgram(QStringLiteral("openbox")), {}, environment())) {
        *failed = QStringLiteral("openbox does not start: ") + m_wm.errorString();
        return false;
    }
    // A window mapped while the window manager is still starting may stay
    // unmapped: wait until openbox announces itself on the root window.
    QDeadlineTimer deadline(kDisplayStepMs);
    QByteArray said;
    while (true) {
        said = x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (said.contains("window id"))
            break;
        if (!m_wm.isRunning()) {
            *failed = QStringLiteral("openbox on %1 ended before it announced itself (it said: %2)")
                          .arg(m_display, lastWords(m_wm));
            return false;
        }
        if (deadline.hasExpired()) {
            *failed = QStringLiteral("openbox on %1 did not announce itself within %2 s (the root window: %3; "
                                     "openbox said: %4)")
                          .arg(m_display)
                          .arg(kDisplayStepMs / 1000)
                          .arg(QString::fromLocal8Bit(said).simplified(), lastWords(m_wm));
            return false;
        }
        pause(100);
    }
    if (!withTray)
        return true;
    if (!m_tray.start(PeerProcess::findProgram(QStringLiteral("trayer")),
                      {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                       QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                       QStringLiteral("32"), QStringLiteral("--SetDockType"), QStringLiteral("true")},
                      environment())) {
        *failed = QStringLiteral("trayer does not start: ") + m_tray.errorString();
        return false;
    }
    // The program looks for the tray once, at start: wait until trayer owns
    // the tray's selection (its window comes a moment before it).
    const QString owned = qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/tests/e2e/trayowned.py");
    for (QDeadlineTimer trayDeadline(kDisplayStepMs);;) {
        bool ok = false;
        x(QStringLiteral("python3"), {owned}, &ok);
        if (ok)
            return true;
        if (!m_tray.isRunning()) {
            *failed = QStringLiteral("trayer on %1 ended before it took the tray (it said: %2)")
                          .arg(m_display, lastWords(m_tray));
            return false;
        }
        if (trayDeadline.hasExpired()) {
            *failed = QStringLiteral("trayer on %1 did not take the tray within %2 s (it said: %3)")
                          .arg(m_display)
                          .arg(kDisplayStepMs / 1000)
                          .arg(lastWords(m_tray));
            return false;
        }
        pause(100);
    }
}

bool StationHarness::startStation(const QStringList &args)
{
    const QString source = qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/dozidez");
    const QString target = m_bin.filePath(QStringLiteral("dozidez"));
    if (!QFile::exists(target) && !QFile::copy(source, target))
        return false;
    for (const char *sound : {"alarm.wav", "tel_out.wav"}) {
        const QString from = qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/resources/sounds/")
            + QString::fromLatin1(sound);
        QFile::copy(from, m_work.filePath(QString::fromLatin1(sound)));
    }
    // With DOZ_E2E_LOG_DIR set, every start writes its debug lines to the log
    // files, which the harness keeps there when it goes.
    QStringList allArgs = args;
    if (!keptLogDir().isEmpty() && !args.contains(QStringLiteral("-d")) && !args.contains(QStringLiteral("-D")))
        allArgs << QStringLiteral("-d");
    m_station = std::make_unique<QProcess>();
    return startProgram(*m_station, target, allArgs, environment(), m_work.path(), unsetForStation());
}

QStringList StationHarness::unsetForStation() const
{
    QStringList unset;
    if (m_noSessionBusAddress)
        unset << QStringLiteral("DBUS_SESSION_BUS_ADDRESS");
    if (m_display.isEmpty())
        unset << QStringLiteral("DISPLAY");
    return unset;
}

namespace {

// Every thread of process `pid` on the CPUs of `cpus` at nice value `niceness`.
bool placeThreads(qint64 pid, const cpu_set_t &cpus, int niceness)
{
    if (pid <= 0)
        return false;
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool all = !threads.isEmpty();
    for (const QString &thread : threads) {
        const pid_t id = pid_t(thread.toLongLong());
        all = ::sched_setaffinity(id, sizeof cpus, &cpus) == 0 && ::setpriority(PRIO_PROCESS, id_t(id), niceness) == 0
            && all;
    }
    return all;
}

} // namespace

bool StationHarness::pinStation(int cpu, int niceness)
{
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return placeThreads(stationPid(), one, niceness);
}

bool StationHarness::unpinStation()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && placeThreads(stationPid(), allowed, 0);
}

QList<qint64> StationHarness::sessionBusesStarted() const
{
    QList<qint64> found;
    const QByteArray home = "HOME=" + m_home.path().toUtf8();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !(runsProgram(pid, "dbus-daemon") || runsProgram(pid, "dbus-launch")))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(home))
            found << pid;
    }
    return found;
}

bool StationHarness::startSecondStation(const QStringList &args, bool ownNetwork, const QString &workDir)
{
    const QString target = m_bin.filePath(QStringLiteral("dozidez"));
    if (!m_station || !QFile::exists(target))
        return false;
    const QString folder = workDir.isEmpty() ? m_work.path() : workDir;
    m_secondStation = std::make_unique<QProcess>();
    if (!ownNetwork)
        return startProgram(*m_secondStation, target, args, environment(), folder, unsetForStation());
    // unshare and the shell hand their process over to the program (exec): the
    // process id stays the program's. The display is reached through its socket
    // in the file system.
    const QStringList wrapped = QStringList{QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("ip link set lo up && exec \"$@\""), QStringLiteral("sh"), target}
        + args;
    return startProgram(*m_secondStation, QStringLiteral("unshare"), wrapped, environment(), folder,
                        unsetForStation());
}

bool StationHarness::signalSecondStation(int signalNumber)
{
    const qint64 pid = m_secondStation ? m_secondStation->processId() : 0;
    return pid > 0 && ::kill(pid_t(pid), signalNumber) == 0;
}

bool StationHarness::ownNetworkAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("ip link set lo up")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

bool StationHarness::startProgram(QProcess &process, const QString &program, const QStringList &args,
                                  const QStringList &environment, const QString &workDir, const QStringList &unset)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workDir);
    QStringList env = PeerProcess::environmentWith(environment);
    for (const QString &name : unset)
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&name](const QString &v) { return v.startsWith(name + QLatin1Char('=')); }),
                  env.end());
    process.setEnvironment(env);
    process.start(program, args);
    return process.waitForStarted(10000);
}

bool StationHarness::waitForExit(int timeoutMs, int *exitCode)
{
    return waitForEnd(m_station.get(), timeoutMs, exitCode);
}

bool StationHarness::waitForSecondExit(int timeoutMs, int *exitCode)
{
    return waitForEnd(m_secondStation.get(), timeoutMs, exitCode);
}

bool StationHarness::waitForEnd(QProcess *process, int timeoutMs, int *exitCode)
{
    if (!process)
        return false;
    // A program that has ended already (seen by an earlier poll) has its code.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(timeoutMs))
        return false;
    if (exitCode)
        *exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return true;
}

bool StationHarness::stationRunning() const
{
    return m_station && m_station->state() == QProcess::Running;
}

qint64 StationHarness::stationPid() const
{
    return m_station ? m_station->processId() : 0;
}

bool StationHarness::signalStation(int signalNumber)
{
    const qint64 pid = stationPid();
    return pid > 0 && ::kill(pid_t(pid), signalNumber) == 0;
}

void StationHarness::stopDisplay()
{
    m_tray.stop(3000);
    m_wm.stop(3000);
    m_xvfb.stop(3000);
    releaseDisplayFiles();
}

bool StationHarness::killDisplayServer(int signalNumber)
{
    const qint64 pid = m_xvfb.pid();
    if (pid <= 0 || ::kill(pid_t(pid), signalNumber) != 0)
        return false;
    const bool ended = m_xvfb.waitForEnd(10000);
    stopDisplay();
    return ended;
}

QByteArray StationHarness::stationOutput()
{
    return m_station ? m_station->readAll() : QByteArray();
}

QByteArray StationHarness::secondStationOutput()
{
    return m_secondStation ? m_secondStation->readAll() : QByteArray();
}

QByteArray StationHarness::x(const QString &tool, const QStringList &args, bool *ok)
{
    QProcess p;
    p.setEnvironment(PeerProcess::environmentWith({QStringLiteral("DISPLAY=") + m_display}));
    p.start(PeerProcess::findProgram(tool), args);
    const bool finished = p.waitForFinished(10000);
    if (!finished)
        p.kill();
    p.waitForFinished(1000);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

QString StationHarness::windowName(const QString &id)
{
    const QByteArray out = x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
    const int first = out.indexOf('"');
    const int last = out.lastIndexOf('"');
    if (first < 0 || last <= first)
        return QString();
    return QString::fromUtf8(out.mid(first + 1, last - first - 1));
}

QSize StationHarness::windowSize(const QString &id)
{
    const QString info = QString::fromLatin1(x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    const QRegularExpressionMatch w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    const QRegularExpressionMatch h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    if (!w.hasMatch() || !h.hasMatch())
        return QSize();
    return QSize(w.captured(1).toInt(), h.captured(1).toInt());
}

QStringList StationHarness::waitForWindows(const QString &name, int timeoutMs, int atLeast)
{
    return windowsOf(m_station.get(), name, timeoutMs, atLeast);
}

QStringList StationHarness::waitForSecondWindows(const QString &name, int timeoutMs)
{
    return windowsOf(m_secondStation.get(), name, timeoutMs, 1);
}

QStringList StationHarness::windowsOf(const QProcess *process, const QString &name, int timeoutMs, int atLeast)
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList found;
    while (true) {
        found.clear();
        if (process) {
            const QByteArray ids = x(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                      QString::number(process->processId()), QStringLiteral("--name"),
                                      QStringLiteral(".")});
            // The search may list windows of another program too: each window's
            // own process is checked.
            const QByteArray pid = QByteArray::number(process->processId());
            for (const QByteArray &id : ids.split('\n'))
                if (!id.trimmed().isEmpty() && windowName(QString::fromLatin1(id.trimmed())) == name
                    && x(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), QString::fromLatin1(id.trimmed())})
                               .trimmed()
                           == pid)
                    found << QString::fromLatin1(id.trimmed());
        }
        if (found.size() >= atLeast || deadline.hasExpired())
            return found;
        pause(200);
    }
}

QString StationHarness::trayIconWindow(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString tree = QString::fromUtf8(x(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        // The icon window is embedded under trayer, named after the program.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"dozidez\": \\(\"dozidez\" \"dozidez\"\\)\\s+(\\d+)x(\\d+)\\+\\d+\\+\\d+\\s+\\+(\\d+)\\+(\\d+)"))
                .match(tree);
        if (m.hasMatch() && m.captured(2).toInt() < 64)
            return m.captured(1);
        pause(200);
    }
    return QString();
}

void StationHarness::keyIn(const QString &id, const QString &keys)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

QString StationHarness::settingsFile() const
{
    return m_home.path() + QStringLiteral("/.config/Orvantis/rirozaravo.conf");
}

bool StationHarness::writeSettings(const QByteArray &text) const
{
    QFile settings(settingsFile());
    if (!QDir().mkpath(QFileInfo(settings).absolutePath()) || !settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return settings.write(text) == text.size() && settings.flush();
}

QStringList StationHarness::logFiles() const
{
    QStringList files;
    const QDir dir(m_bin.path());
    for (const QString &f : dir.entryList({QStringLiteral("log*.txt")}, QDir::Files, QDir::Name))
        files << dir.filePath(f);
    return files;
}

QByteArray StationHarness::logText() const
{
    QByteArray all;
    for (const QString &f : logFiles()) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

QImage StationHarness::screenshot() const
{
    // The frame buffer file is an XWD dump: a header of big-endian 32-bit fields,
    // the window name, the colour map, then the pixels.
    QFile file(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0")));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray data = file.readAll();
    if (data.size() < 100)
        return QImage();
    const auto field = [&data](int index) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + index * 4;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    };
    const quint32 headerSize = field(0);
    const int width = int(field(4));
    const int height = int(field(5));
    const bool lsbFirst = field(7) == 0;
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 colours = field(19);
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || width <= 0 || height <= 0 || offset + qint64(bytesPerLine) * height > data.size())
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const uchar *>(data.constData() + offset + qint64(bytesPerLine) * y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int xx = 0; xx < width; ++xx) {
            const uchar *px = line + xx * 4;
            out[xx] = lsbFirst ? qRgb(px[2], px[1], px[0]) : qRgb(px[1], px[2], px[3]);
        }
    }
    return image;
}

bool StationHarness::udpBindable(quint16 port, const QHostAddress &address)
{
    QUdpSocket s;
    return s.bind(address, port);
}

bool StationHarness::tcpBindable(quint16 port)
{
    QTcpServer s;
    return s.listen(QHostAddress::Any, port);
}

bool StationHarness::stationPortsBindable()
{
    return udpBindable(162) && udpBindable(7754) && tcpBindable(7500);
}

QStringList StationHarness::popupWindows()
{
    QStringList found;
    if (!m_station)
        return found;
    const QByteArray ids = x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--pid"),
                                                         QString::number(m_station->processId())});
    for (const QByteArray &id : ids.split('\n')) {
        const QString window = QString::fromLatin1(id.trimmed());
        if (!window.isEmpty()
            && x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains("Override Redirect State: yes"))
            found << window;
    }
    return found;
}

bool StationHarness::chooseQuitFromTray()
{
    const QString icon = trayIconWindow(10000);
    if (icon.isEmpty())
        return false;
    const QStringList before = popupWindows();
    // The menu is a window of its own that the window manager does not
    // manage, and takes the keys only once it shows: a busy station shows it
    // late. A click that the tray host took for itself (while it places the
    // icon) is clicked again.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        bool ok = false;
        x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("8"),
                                      QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("3")},
          &ok);
        if (!ok)
            return false;
        for (QDeadlineTimer deadline(15000); !shown && !deadline.hasExpired();) {
            const QStringList now = popupWindows();
            shown = std::any_of(now.cbegin(), now.cend(),
                                [&](const QString &w) { return !before.contains(w) && w != icon; });
            if (!shown)
                pause(100);
        }
    }
    if (!shown)
        return false;
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    return true;
}

bool StationHarness::quitFromTray(const QString &mainWindow)
{
    if (!chooseQuitFromTray())
        return false;
    const QStringList boxes = waitForWindows(QStringLiteral("XEL Dozidez"), 10000);
    for (const QString &box : boxes)
        if (box != mainWindow)
            keyIn(box, QStringLiteral("Return"));
    int exitCode = -1;
    return waitForExit(15000, &exitCode) && exitCode == 0;
}

bool StationHarness::clickTrayIcon(int button, int timeoutMs)
{
    const QString id = trayIconWindow(timeoutMs);
    if (id.isEmpty())
        return false;
    bool ok = false;
    x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("8"),
                                  QStringLiteral("8"), QStringLiteral("click"), QString::number(button)},
      &ok);
    return ok;
}
