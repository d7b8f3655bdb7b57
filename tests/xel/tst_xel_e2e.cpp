// The real station program on a private display with the accessibility bus: a
// XEL-08 added through the wizard's "Connect to configured device" choice, driven
// by the widgets' names, at 127.0.0.4 (the simulator on the station's fixed
// agent port) is placed, stored with the settings it reports, and polled; its loop
// alarm is stored as an event and the station's alarm sound plays (on a sound
// server with a null output). A device whose settings differ brings up the
// synchronisation dialog, and the tray's Quit still ends the station meanwhile.
#include <QIODevice>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "sqlshell.h"
#include "stationharness.h"
#include "core/eventcodes.h"
#include "xelsimulator.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.4");
const QString kMain = QStringLiteral("XEL Dozidez");
const QString kWizard = QStringLiteral("Add new device");

} // namespace

class TestXelE2E : public QObject
{
    Q_OBJECT
private slots:
    void addedThroughTheWizardPolledAndAlarmed();
    void nothingAddedWhereNoControllerAnswers();
    void trayQuitsWhileTheSyncDialogIsOpen();

private:
    // Whatever the cases need is installed and the fixed ports are free (else the
    // case is skipped).
    bool ready();
    // "Add Device"; the kind, the method, the address, "Finish".
    bool finishWizardAt(StationHarness &h, const QString &address);
    // The same at the simulator's address; then waits until the node is
    // stored. Returns the node's id.
    int addThroughTheWizard(StationHarness &h, const QString &db);
};

bool TestXelE2E::ready()
{
    QStringList missing{StationHarness::missingTools(), StationHarness::missingAccessibilityTools()};
    for (const char *tool : {"snmpd", "sqlite3", "pulseaudio", "pactl"})
        if (PeerProcess::findProgram(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    missing.removeAll(QString());
    if (!missing.isEmpty()) {
        QTest::qSkip(qPrintable(QStringLiteral("missing tools: ") + missing.join(QLatin1Char(' '))), __FILE__, __LINE__);
        return false;
    }
    if (!StationHarness::udpBindable(162) || !StationHarness::udpBindable(7754)
        || !StationHarness::udpBindable(161, QHostAddress(kDevice))) {
        QTest::qSkip("the station's fixed ports (162, 7754, 127.0.0.4:161) are not free here", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool TestXelE2E::finishWizardAt(StationHarness &h, const QString &address)
{
    // A press acts a moment after it returns: each page is waited for before it is used.
    QString error;
    if (!h.press(QStringLiteral("Add Device"), QStringLiteral("push button"), kMain, 20000, &error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    const QStringList wizard = h.waitForWindows(kWizard, 15000);
    if (wizard.size() != 1) {
        QTest::qFail("no wizard window", __FILE__, __LINE__);
        return false;
    }
    const auto press = [&](const char *name, const char *role) {
        return h.press(QString::fromUtf8(name), QString::fromLatin1(role), kWizard, 15000, &error);
    };
    if (!press("XEL-08", "radio button") || !press("Next >", "push button")
        || !press("Connect to configured device", "radio button") || !press("Next >", "push button")
        || !h.find(QStringLiteral("Finish"), QStringLiteral("push button"), kWizard, 15000, &error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    // The operator types the address at once: the field has the focus. The keys
    // and the click on "Finish" take the same road, so they arrive in order.
    h.x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), wizard.first()});
    h.x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), address});
    if (!h.click(QStringLiteral("Finish"), QStringLiteral("push button"), kWizard, 15000, &error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    return true;
}

int TestXelE2E::addThroughTheWizard(StationHarness &h, const QString &db)
{
    if (!finishWizardAt(h, kDevice))
        return 0;
    // Once the controller has answered, placed and stored as a XEL-08 at its
    // address, below the root.
    const QString nodeQuery =
        QStringLiteral("SELECT id FROM initdata WHERE type=2 AND ipaddr='%1' AND parent=0").arg(kDevice);
    const bool placed = QTest::qWaitFor([&] { return !sqlValue(db, nodeQuery).isEmpty(); }, 20000);
    if (!placed) {
        QTest::qFail(qPrintable(QStringLiteral("not stored; the station's log ends: ")
                                + QString::fromUtf8(h.logText().right(4000))),
                     __FILE__, __LINE__);
        return 0;
    }
    return sqlValue(db, nodeQuery).toInt();
}

void TestXelE2E::addedThroughTheWizardPolledAndAlarmed()
{
    if (!ready())
        return;

    QTemporaryDir simDir;
    XelSimulator sim;
    // Without the checksum object: the settings question is not this case's.
    QVERIFY2(sim.start({kDevice}, 161, simDir.path(), false), qPrintable(sim.errorString()));
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    // A sound server with a null output in the program's runtime folder: the
    // alarm's sound shows there as a playing stream.
    const QStringList soundEnv{QStringLiteral("XDG_RUNTIME_DIR=") + h.runtimeDir(),
                               QStringLiteral("HOME=") + h.homeDir(), QStringLiteral("DISPLAY="),
                               QStringLiteral("DBUS_SESSION_BUS_ADDRESS=disabled:")};
    PeerProcess sound;
    QVERIFY(sound.start(PeerProcess::findProgram(QStringLiteral("pulseaudio")),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                         QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1")},
                        soundEnv));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(h.runtimeDir() + QStringLiteral("/pulse/native")); }, 10000));
    // The streams playing on it.
    const auto playing = [&] {
        QProcess pactl;
        pactl.setEnvironment(PeerProcess::environmentWith(soundEnv));
        pactl.start(PeerProcess::findProgram(QStringLiteral("pactl")),
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
            return -1;
        return int(pactl.readAllStandardOutput().count('\n'));
    };
    QCOMPARE(playing(), 0);
    QVERIFY(h.startStation({QStringLiteral("-D")}));
    QCOMPARE(h.waitForWindows(kMain, 20000).size(), 1);
    const QString db = h.workDir() + QStringLiteral("/database.db3");

    const int id = addThroughTheWizard(h, db);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(id > 0);
    QCOMPARE(sqlValue(db, QStringLiteral("SELECT count(*) FROM xeldata WHERE id=%1").arg(id)), QStringLiteral("1"));
    // The download stores what the device reports, and the tree shows its name.
    QTRY_COMPARE_WITH_TIMEOUT(sqlValue(db, QStringLiteral("SELECT name FROM initdata WHERE id=%1").arg(id)),
                              QStringLiteral("Склад"), 30000);
    QString error;
    QVERIFY2(h.findDeviceRow(QStringLiteral("Склад"), kMain, 15000, &error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(sqlValue(db, QStringLiteral("SELECT stubName2 FROM xeldata WHERE id=%1").arg(id)),
                              QStringLiteral("Шлейф 2"), 30000);

    // Polled: loop 2 into alarm is stored with its channel and sounds the alarm.
    QTest::qWait(2000);
    QCOMPARE(playing(), 0);
    QVERIFY(sim.setInteger(QStringLiteral(".5.3.1.1.3.1"), 2));
    const QString alarmQuery
        = QStringLiteral("SELECT count(*) FROM logdata WHERE id=%1 AND type=%2 AND channel=1")
              .arg(id)
              .arg(EventCode::LoopState + 2);
    QTRY_COMPARE_WITH_TIMEOUT(sqlValue(db, alarmQuery), QStringLiteral("1"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(playing() > 0, 10000);
    QVERIFY(h.stationRunning());
}

// Finish at an address where no controller answers: the operator is told, and
// nothing is stored; the wizard stays for another address.
void TestXelE2E::nothingAddedWhereNoControllerAnswers()
{
    if (!ready())
        return;
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    // The answer time as short as the settings allow: one second, asked once.
    const QString config = h.homeDir() + QStringLiteral("/.config/Orvantis");
    QVERIFY(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/rirozaravo.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[MainWindow]\nTimeOut=1\nNumberOfRepetitions=1\n");
    settings.close();
    QVERIFY(h.startStation({QStringLiteral("-D")}));
    QCOMPARE(h.waitForWindows(kMain, 20000).size(), 1);
    const QString db = h.workDir() + QStringLiteral("/database.db3");

    const QString nowhere = QStringLiteral("127.0.0.5");
    QVERIFY(finishWizardAt(h, nowhere));
    QString error;
    const QString told = QStringLiteral("No XEL-08 answered at %1, so nothing has been added. Check the address, "
                                        "or add the device with its parameters set manually.")
                             .arg(nowhere);
    QVERIFY2(h.find(told, QStringLiteral("label"), QString(), 20000, &error), qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("OK"), QStringLiteral("push button"), QString(), 15000, &error),
             qPrintable(error));
    // The wizard waits on its last page; the store has no device.
    QVERIFY2(h.find(QStringLiteral("Finish"), QStringLiteral("push button"), kWizard, 15000, &error),
             qPrintable(error));
    QCOMPARE(sqlValue(db, QStringLiteral("SELECT count(*) FROM initdata WHERE type=2")), QStringLiteral("0"));
    QVERIFY(h.stationRunning());
}

// The device reports a checksum of its own: the synchronisation dialog opens
// over the main window, and the tray's menu still quits the station.
void TestXelE2E::trayQuitsWhileTheSyncDialogIsOpen()
{
    if (!ready())
        return;
    QTemporaryDir simDir;
    XelSimulator sim;
    QVERIFY2(sim.start({kDevice}, 161, simDir.path(), true), qPrintable(sim.errorString()));
    // A checksum of its own that its settings do not give: it differs from the
    // station's once the wizard has taken them.
    QVERIFY(sim.setInteger(QStringLiteral(".5.2.2.0"), 1));
    StationHarness h;
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    QVERIFY(h.startStation({QStringLiteral("-D")}));
    const QStringList main = h.waitForWindows(kMain, 20000);
    QCOMPARE(main.size(), 1);
    const int id = addThroughTheWizard(h, h.workDir() + QStringLiteral("/database.db3"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(id > 0);
    QCOMPARE(h.waitForWindows(QStringLiteral("Synchronization"), 60000).size(), 1);
    QVERIFY2(h.quitFromTray(main.first()), h.logText().right(4000).constData());
    QVERIFY(!h.stationRunning());
}

QTEST_GUILESS_MAIN(TestXelE2E)
#include "tst_xel_e2e.moc"
