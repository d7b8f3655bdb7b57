#pragma once

#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "peerprocess.h"

// Runs a helper that checks with QVERIFY (or QCOMPARE) and ends the calling
// test function where the helper failed.
#define CHECKED(call)                                                                                                  \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// Runs the real station program on a private X display for end-to-end tests:
// Xvfb on a free display, openbox and (optionally) trayer as the tray host, a
// temporary HOME, working directory and XDG_RUNTIME_DIR, and a copy of the
// program in its own folder (its hourly log files land beside it). No session
// bus is offered unless a test asks for the accessibility bus, and that private
// bus activates no services, so nothing is launched behind the test's back.
// Every process is ended by its PID when the harness goes.
class StationHarness
{
public:
    StationHarness();
    ~StationHarness();
    StationHarness(const StationHarness &) = delete;
    StationHarness &operator=(const StationHarness &) = delete;

    // Whether Xvfb, openbox, trayer, xdotool and xprop are installed.
    static QString missingTools();
    // Whether the station's fixed ports can be bound here (as root, with no
    // other station running): UDP `port` on `address`, TCP `port` on any address.
    static bool udpBindable(quint16 port, const QHostAddress &address = QHostAddress(QHostAddress::Any));
    static bool tcpBindable(quint16 port);
    // All three of the station's fixed ports: UDP 162 and 7754, TCP 7500.
    static bool stationPortsBindable();
    // Whether the accessibility bus and its Python client are installed
    // (dbus-daemon, dbus-send, at-spi-bus-launcher, Debian's python3 with
    // pyatspi).
    static QString missingAccessibilityTools();

    // Starts the display and the window manager, and the tray host when asked;
    // returns only once the window manager has announced itself and the tray
    // host owns the tray. The display has a number that no other X server on
    // the machine uses, in any network namespace (a station in another one
    // reaches it through its socket in the file system: startSecondStation
    // with ownNetwork), and never resets. A display that does not come up is
    // taken down and started again, clean, on another number; false when it
    // never came up, with the reason in displayError().
    bool startDisplay(bool withTray);
    // Why the last startDisplay failed, each attempt's reason; empty after one that worked.
    QString displayError() const { return m_displayError; }
    // The screen startDisplay makes (1600 x 1000 unless set before it).
    void setScreenSize(const QSize &size) { m_screenSize = size; }
    // After startDisplay and before startStation: a private session bus with
    // the accessibility bus launcher in it, so that the program publishes its
    // widgets and press() can reach them. Returns once the bus is there.
    bool startAccessibility();
    // Presses the showing widget of the program whose accessible name is
    // exactly `name` (a tool bar or push button, a page tab, a menu item), of
    // the role `role` ("push button", "page tab", ...) and in the top-level
    // window titled `window` when these are given. Waits up to `timeoutMs` for
    // the widget to show. A press that opens a modal box does not block. On
    // failure `error` says why.
    bool press(const QString &name, const QString &role = QString(), const QString &window = QString(),
               int timeoutMs = 15000, QString *error = nullptr);
    // As press(), but clicks the middle of the widget where it shows: the
    // mouse's way, beside the accessible action (which only toggles a
    // checkable button, clicking nothing).
    bool click(const QString &name, const QString &role = QString(), const QString &window = QString(),
               int timeoutMs = 15000, QString *error = nullptr);
    // Whether such a widget shows (a tree row by its text, a label), within
    // `timeoutMs`; nothing is pressed.
    bool find(const QString &name, const QString &role = QString(), const QString &window = QString(),
              int timeoutMs = 15000, QString *error = nullptr);
    // As find() and click(), for a device's row in the object tree, which a
    // screen reader reads with the device's state after its name ("east,
    // Connection lost"): the row of `name` in whatever state.
    bool findDeviceRow(const QString &name, const QString &window = QString(), int timeoutMs = 15000,
                       QString *error = nullptr);
    bool clickDeviceRow(const QString &name, const QString &window = QString(), int timeoutMs = 15000,
                        QString *error = nullptr);
    // What a screen reader finds in such a widget, touching nothing: the widget
    // and every showing widget inside it, in reading order, one entry each,
    // its role, name and description joined by tabs ("label\tLAN 1:\t").
    // Empty when it does not show within `timeoutMs` (`error` says why).
    QStringList read(const QString &name, const QString &role = QString(), const QString &window = QString(),
                     int timeoutMs = 15000, QString *error = nullptr);
    // As read(), the widgets inside such a widget (the hidden ones walked too)
    // that say they show while the widget that holds them does not: the
    // items of a closed list, say; each entry with a fourth part, the roles of
    // the widgets that hold it, the nearest first, joined by " / ". Empty when
    // there are none.
    QStringList readStray(const QString &name, const QString &role = QString(), const QString &window = QString(),
                          int timeoutMs = 15000, QString *error = nullptr);
    // Listens on the accessibility bus, for up to `seconds`, for the changes
    // of names the program tells a screen reader (its "accessible-name"
    // events); true once it listens. watchedNames(): those told since, each
    // "role\tnew name" ("page tab\teast, Alarm").
    bool watchNames(int seconds, QString *error = nullptr);
    QStringList watchedNames() const;
    // As read(), each entry with a fourth part: the captions it is labelled by
    // (the labels a screen reader reads with it, the first first), joined by " | ".
    QStringList readLabelled(const QString &name, const QString &role = QString(), const QString &window = QString(),
                             int timeoutMs = 15000, QString *error = nullptr);

    // Copies the program and starts it in the working directory.
    bool startStation(const QStringList &args = QStringList());
    // Instead of startDisplay: the X display the program is told to use (a
    // name where nothing runs), or none at all (empty: DISPLAY unset).
    void setStationDisplay(const QString &name) { m_display = name; }
    // Every thread of the running program on CPU `cpu` alone, at nice value
    // `niceness` (those it makes later too); false when it is not running or
    // a thread cannot be moved.
    bool pinStation(int cpu, int niceness = 0);
    // Undoes pinStation: every thread of the running program on all the CPUs
    // the test may use, at nice value 0; false when it is not running or a
    // thread cannot be moved.
    bool unpinStation();
    // Before startStation: the program gets no DBUS_SESSION_BUS_ADDRESS at all
    // (and no bus socket in its runtime folder), as on a desktop without a
    // session bus; the display's own helpers keep theirs.
    void setNoSessionBusAddress(bool on) { m_noSessionBusAddress = on; }
    // Session bus processes (dbus-launch, dbus-daemon) whose environment holds
    // the harness's HOME: started for the program, since nothing else here
    // runs with that HOME but the display's helpers, which are given a bus
    // address. Their PIDs.
    QList<qint64> sessionBusesStarted() const;
    // Waits for the program to end; false on time-out.
    bool waitForExit(int timeoutMs, int *exitCode);
    bool stationRunning() const;
    // The program's process id (0 when it was not started); sends it a signal.
    qint64 stationPid() const;
    bool signalStation(int signalNumber);
    // Ends the X server (by its PID), as the end of a session or its crash does.
    void stopDisplay();
    // Sends the X server `signalNumber` by its PID (SIGTERM: an orderly end,
    // SIGKILL: a crash) and waits for it to end, before anything else of the
    // display; then ends the window manager and the tray host. False when no
    // server ran or it did not end.
    bool killDisplayServer(int signalNumber);
    // A second copy of the program beside the first, on the same display and
    // in the same folders, as an operator who starts the station twice; its
    // windows and its end, as for the first. With `ownNetwork` it runs in a
    // network namespace of its own (its ports free, as on another network).
    // With `workDir` it works in that folder instead of the first one's.
    bool startSecondStation(const QStringList &args = QStringList(), bool ownNetwork = false,
                            const QString &workDir = QString());
    bool signalSecondStation(int signalNumber);
    // Whether a program can be started in a network namespace of its own here.
    static bool ownNetworkAvailable();
    QStringList waitForSecondWindows(const QString &name, int timeoutMs);
    bool waitForSecondExit(int timeoutMs, int *exitCode);
    QByteArray stationOutput();
    QByteArray secondStationOutput();

    // Visible top-level windows of the program whose name is exactly `name`
    // (UTF-8 names included), polled up to `timeoutMs`.
    QStringList waitForWindows(const QString &name, int timeoutMs, int atLeast = 1);
    QString windowName(const QString &id);
    QSize windowSize(const QString &id);
    // The tray icon of the program embedded in the tray host, or empty.
    QString trayIconWindow(int timeoutMs);
    // The program's visible windows that the window manager leaves alone (the
    // tray icon, a menu that shows).
    QStringList popupWindows();

    // The screen as it is now (Xvfb keeps its frame buffer in a file).
    QImage screenshot() const;
    // Clicks the tray icon with mouse button `button` (1 left, 3 right).
    bool clickTrayIcon(int button, int timeoutMs);
    // Opens the tray menu and chooses its last entry, "&Quit": the question
    // whether to quit shows next. False when the tray icon cannot be clicked
    // or its menu does not show.
    bool chooseQuitFromTray();
    // Quits from the tray: answers the question (every window of the program's
    // title but `mainWindow`) and waits for the end; true when the program
    // ended with 0.
    bool quitFromTray(const QString &mainWindow);
    // Clicks the `index`-th (from 0) showing widget of the role `role` without
    // a name in the window titled `window` (the fields of a form whose labels
    // name no buddy), as click() does; false when it is not there.
    bool clickUnnamed(const QString &role, int index, const QString &window, int timeoutMs = 15000,
                      QString *error = nullptr);
    // Types `text` into the widget that has the focus, key by key.
    void type(const QString &text);

    // Runs an X tool (xdotool, xprop, xwininfo) on the display; its output.
    QByteArray x(const QString &tool, const QStringList &args, bool *ok = nullptr);
    // Presses keys in the window that has the focus, after activating `id`.
    void keyIn(const QString &id, const QString &keys);

    QString display() const { return m_display; }
    QString homeDir() const { return m_home.path(); }
    QString workDir() const { return m_work.path(); }
    QString binDir() const { return m_bin.path(); }
    // The program's XDG_RUNTIME_DIR: a sound server started with it is the program's.
    QString runtimeDir() const { return m_runtime.path(); }
    QString settingsFile() const;
    // Before startStation: the settings file holds `text` (INI lines) and nothing else.
    bool writeSettings(const QByteArray &text) const;
    QStringList logFiles() const;
    QByteArray logText() const;
    // DOZ_E2E_LOG_DIR: when set, every station started writes its debug lines
    // (-d is added) and the harness copies its log files there when it goes.
    static QString keptLogDir();

private:
    QStringList environment() const;
    void keepLogFiles() const;
    void stopAccessibility();
    enum PressKind { Press, Click, Find, List, ListLabelled, ListStray, FindWithState, ClickWithState };
    static bool startProgram(QProcess &process, const QString &program, const QStringList &args,
                             const QStringList &environment, const QString &workDir,
                             const QStringList &unset = QStringList());
    QStringList unsetForStation() const;
    QStringList windowsOf(const QProcess *process, const QString &name, int timeoutMs, int atLeast);
    static bool waitForEnd(QProcess *process, int timeoutMs, int *exitCode);
    bool runPress(const QString &name, const QString &role, const QString &window, int timeoutMs, PressKind kind,
                  QString *error, int index = -1, QByteArray *output = nullptr);

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QTemporaryDir m_bin;
    QTemporaryDir m_runtime;
    QTemporaryDir m_frameBuffer;
    QString m_display;
    PeerProcess m_xvfb;
    QSize m_screenSize{1600, 1000};
    PeerProcess m_wm;
    bool startDisplayOnce(bool withTray, QString *failed);
    bool startServer(QString *failed);
    void releaseDisplayFiles();
    PeerProcess m_tray;
    PeerProcess m_sessionBus;
    PeerProcess m_a11yLauncher;
    PeerProcess m_nameWatch;
    QString m_sessionBusAddress;
    std::unique_ptr<QProcess> m_station;
    std::unique_ptr<QProcess> m_secondStation;
    bool m_noSessionBusAddress = false;
    // The display's number and what its X server leaves in /tmp, which the
    // harness removes once that server has ended (a killed server leaves them).
    int m_displayNumber = -1;
    int m_nextDisplayNumber = -1;
    qint64 m_serverPid = 0;
    quint64 m_socketInode = 0;
    QString m_displayError;
};
