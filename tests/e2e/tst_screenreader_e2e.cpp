// What a screen reader reads of the real program over the accessibility bus,
// in English, Ukrainian and Russian, with one gateway at 127.0.0.2 served by the
// simulator on the station's fixed agent port, which lacks the state of its LAN 1
// (noSuchObject) and keeps its hardware address empty: that gateway's "LAN 1:"
// and "S/N:" read "- " and its header's tool buttons what they do, the
// settings dialog's polling intervals each by its row, the notification
// dialog's boxes by their event row and channel, each row of the live
// log and of the history list reads
// as the line it shows, the history's event filter as what it shows ("All"),
// each combo box with the caption it is labelled by (the history's filters, a
// new XEL-08's loop types, 220 V controls and auxiliary output), no item of a
// closed list as showing, the gateway's row in the tree and its tab with an
// alarm that has ended unconfirmed as such, and the add-device wizard's
// information box by its title and its text.
#include <QTest>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "core/eventtable.h"
#include "gatewaysimulator.h"
#include "stationdatabase.h"
#include "stationharness.h"
#include "stationlanguage.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.2");
const QString kMain = QStringLiteral("XEL Dozidez");

// An entry of StationHarness::read for a widget of `role` named `name`.
QString entry(const QString &role, const QString &name, const QString &description = QString())
{
    return role + QLatin1Char('\t') + name + QLatin1Char('\t') + description;
}

// A button's or a tab's name as a screen reader reads it: its text without
// the shortcut's mark.
QString named(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text).remove(QLatin1Char('&'));
}

// The first caption of an entry of StationHarness::readLabelled.
QString captionOf(const QString &line)
{
    return line.section(QLatin1Char('\t'), 3).section(QStringLiteral(" | "), 0, 0);
}

// The entries of `lines` of `role`.
QStringList ofRole(const QStringList &lines, const QString &role)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(role + QLatin1Char('\t')))
            found << line;
    return found;
}

// Reads the widget named `name` again and again (the program fills it in the
// meantime) until `done` holds for what it reads, for up to `timeoutMs`; what
// it read last.
QStringList readUntil(StationHarness &h, const QString &name, const QString &role,
                      const std::function<bool(const QStringList &)> &done, int timeoutMs)
{
    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < 100; ++attempt) {
        lines = h.read(name, role, QString(), 15000);
        if (done(lines) || clock.elapsed() > timeoutMs)
            break;
        QTest::qWait(500);
    }
    return lines;
}

} // namespace

class tst_ScreenReaderE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString missing = (StationHarness::missingTools() + QLatin1Char(' ')
                                 + StationHarness::missingAccessibilityTools()).trimmed();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
        if (PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty())
            QSKIP("snmpd is not installed");
        if (!StationHarness::stationPortsBindable() || !StationHarness::udpBindable(161, QHostAddress(kDevice)))
            QSKIP("the station's fixed ports (162, 7754, 7500, 127.0.0.2:161) are not free here");
    }

    void readAsShownInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Ukrainian") << 1;
        QTest::newRow("Russian") << 2;
    }

    void readAsShownInEachLanguage()
    {
        QFETCH(int, language);
        // The names the program shows in its language, as this test looks them up.
        const StationLanguage station(language);

        QTemporaryDir simDir;
        GatewaySimulator sim;
        sim.withhold(QStringLiteral(".1.3.6.1.2.1.2.2.1.7.5"));
        sim.serve(QStringLiteral(".1.3.6.1.2.1.2.2.1.6.5"), QStringLiteral("octet_str"), QStringLiteral("\"\""));
        QVERIFY2(sim.start({kDevice}, 161, simDir.path()), qPrintable(sim.errorString()));

        StationHarness h;
        QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
        QVERIFY(h.startAccessibility());
        QString error;
        QVERIFY2(prepareStationDatabase(h.workDir() + QStringLiteral("/database.db3"),
                                        {rootObjectRow(), NodeRow{1, QStringLiteral("east"), 1, kDevice}}, {}, &error),
                 qPrintable(error));
        QVERIFY(h.writeSettings(QByteArray("[MainWindow]\nlanguage=") + QByteArray::number(language) + '\n'));
        QVERIFY(h.startStation());
        const QStringList windows = h.waitForWindows(kMain, 20000);
        QCOMPARE(windows.size(), 1);

        // The gateway's page (its row chosen, Enter): its fields once it answered
        // (LAN 0 is up).
        QVERIFY2(h.clickDeviceRow(QStringLiteral("east"), kMain, 20000, &error),
                 qPrintable(error));
        h.keyIn(windows.first(), QStringLiteral("Return"));
        const QString up = QCoreApplication::translate("gatewayForm", "Up");
        const QString lan0 = entry(QStringLiteral("label"), QStringLiteral("LAN 0:"));
        const QStringList ethernet = readUntil(
            h, QStringLiteral("Ethernet"), QString(),
            [&](const QStringList &lines) {
                const QStringList labels = ofRole(lines, QStringLiteral("label"));
                return labels.indexOf(lan0) >= 0 && labels.value(labels.indexOf(lan0) + 1) != entry(QStringLiteral("label"), QStringLiteral("- "));
            },
            30000);
        const QStringList expected{lan0, entry(QStringLiteral("label"), up),
                                   entry(QStringLiteral("label"), QStringLiteral("LAN 1:")),
                                   entry(QStringLiteral("label"), QStringLiteral("- "))};
        QVERIFY2(ofRole(ethernet, QStringLiteral("label")) == expected,
                 qPrintable(QStringLiteral("read:\n") + ethernet.join(QLatin1Char('\n'))));
        const QStringList page = ofRole(h.read(kMain, QString(), QString(), 15000, &error), QStringLiteral("label"));
        const qsizetype serial = page.indexOf(entry(QStringLiteral("label"), QStringLiteral("S/N:")));
        QVERIFY2(serial >= 0, qPrintable(page.join(QLatin1Char('\n'))));
        QCOMPARE(page.value(serial + 1), entry(QStringLiteral("label"), QStringLiteral("- ")));
        // The page's header tool buttons by what they do, not by their "...".
        const QStringList buttons = ofRole(h.read(kMain, QString(), QString(), 15000, &error), QStringLiteral("push button"));
        const auto hasEntry = [](const QStringList &lines, const QString &role, const QString &name) {
            return !lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(role + QLatin1Char('\t') + name)
                                                    + QStringLiteral("\t"))).isEmpty();
        };
        for (const char *tip : {"Confirm all notification events", "WEB interface"})
            QVERIFY2(hasEntry(buttons, QStringLiteral("push button"), QCoreApplication::translate("gatewayForm", tip)),
                     qPrintable(buttons.join(QLatin1Char('\n'))));
        QVERIFY(!hasEntry(buttons, QStringLiteral("push button"), QStringLiteral("...")));

        // The settings dialog: each polling interval by its row, not all six by
        // the title of their group.
        QVERIFY2(h.press(named("MainWindow", "Settings"), QStringLiteral("push button"), kMain, 15000, &error),
                 qPrintable(error));
        const QString settingsTitle = QCoreApplication::translate("SettingDialog", "Settings");
        const QStringList dialog = h.read(settingsTitle, QStringLiteral("dialog"), QString(), 15000, &error);
        QVERIFY2(!dialog.isEmpty(), qPrintable(error));
        const QStringList spins = ofRole(dialog, QStringLiteral("spin button"));
        const QString polling = QCoreApplication::translate("SettingDialog", "Polling interval") + QStringLiteral(", ");
        const QStringList intervals{
            polling + QCoreApplication::translate("SettingDialog", "  For all types of devices").trimmed(),
            polling + QCoreApplication::translate("SettingDialog", "Digital VoIP Gateway"),
            polling + QCoreApplication::translate("SettingDialog", "SFP VoIP Converter"),
            polling + QStringLiteral("XEL-08"),
            polling + QCoreApplication::translate("SettingDialog", "Number of repetitions"),
            polling + QCoreApplication::translate("SettingDialog", "Time-out")};
        for (const QString &interval : intervals)
            QVERIFY2(hasEntry(spins, QStringLiteral("spin button"), interval),
                     qPrintable(interval + QStringLiteral(" not in:\n") + dialog.join(QLatin1Char('\n'))));
        QVERIFY(!hasEntry(spins, QStringLiteral("spin button"), polling.chopped(2)));
        // The items of its combo boxes' closed lists (the language, the icon
        // size, on the page on show and on the others) are not said to show.
        const QStringList stray = h.readStray(settingsTitle, QStringLiteral("dialog"), QString(), 15000, &error);
        QVERIFY2(!stray.contains(QStringLiteral("(not read)")), qPrintable(error));
        QVERIFY2(stray.filter(QStringLiteral("combo box")).isEmpty(), qPrintable(stray.join(QLatin1Char('\n'))));
        const QStringList settingsWindows = h.waitForWindows(settingsTitle, 10000);
        QCOMPARE(settingsWindows.size(), 1);
        h.keyIn(settingsWindows.first(), QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(h.waitForWindows(settingsTitle, 0).isEmpty(), 10000);

        // The notification dialog: each event row's boxes by the kind of
        // device, the event group and the channel, not as nothing.
        QVERIFY2(h.press(named("MainWindow", "Notification"), QStringLiteral("push button"), kMain, 15000, &error),
                 qPrintable(error));
        const QString notifyTitle = QCoreApplication::translate("Notification", "Alarm Notification");
        const QStringList notify = h.read(notifyTitle, QStringLiteral("dialog"), QString(), 15000, &error);
        QVERIFY2(!notify.isEmpty(), qPrintable(error));
        const QString xel = QStringLiteral("XEL-08, ");
        const auto row = [](const char *group, const char *channel) {
            return QCoreApplication::translate("Notification", group) + QStringLiteral(", ")
                   + QCoreApplication::translate("Notification", channel);
        };
        for (const QString &box : {xel + row("Loop #1", "Email"), xel + row("Input 220V #2", "SMS"),
                                   xel + row("Connection lost", "Email"), xel + row("CTS", "SMS")})
            QVERIFY2(hasEntry(notify, QStringLiteral("check box"), box),
                     qPrintable(box + QStringLiteral(" not in:\n") + notify.join(QLatin1Char('\n'))));
        QVERIFY(!hasEntry(notify, QStringLiteral("check box"), QString()));
        const QStringList notifyWindows = h.waitForWindows(notifyTitle, 10000);
        QCOMPARE(notifyWindows.size(), 1);
        h.keyIn(notifyWindows.first(), QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(h.waitForWindows(notifyTitle, 0).isEmpty(), 10000);

        // A trap from the gateway: a row of the live log, read as it shows.
        QVERIFY(GatewaySimulator::sendTrap(kDevice, 162, 0, 0));
        QVERIFY2(h.press(named("devTab", "Log"), QStringLiteral("page tab"), kMain, 15000, &error), qPrintable(error));
        const QRegularExpression line(
            QStringLiteral("^list item\t<\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d> east - Trap: coldStart \t$"));
        const auto hasLine = [&line](const QStringList &lines) { return !lines.filter(line).isEmpty(); };
        QStringList read = readUntil(h, kMain, QString(), hasLine, 20000);
        QVERIFY2(hasLine(read), qPrintable(ofRole(read, QStringLiteral("list item")).join(QLatin1Char('\n'))));
        QVERIFY(!read.contains(entry(QStringLiteral("list item"), QString())));

        // The history of today: the stored trap is a row read as it shows; the
        // event filter reads "All", as it shows, not its first item.
        QVERIFY2(h.press(named("devTab", "History"), QStringLiteral("page tab"), kMain, 15000, &error),
                 qPrintable(error));
        const QString find = named("devTab", "Find");
        read = readUntil(
            h, kMain, QString(),
            [&](const QStringList &lines) {
                if (hasLine(lines))
                    return true;
                h.press(find, QStringLiteral("push button"), kMain, 15000); // stored within a second or two
                return false;
            },
            20000);
        QVERIFY2(hasLine(read), qPrintable(ofRole(read, QStringLiteral("list item")).join(QLatin1Char('\n'))));
        QVERIFY(!read.contains(entry(QStringLiteral("list item"), QString())));
        const QStringList boxes = ofRole(read, QStringLiteral("combo box"));
        QVERIFY2(boxes.count(entry(QStringLiteral("combo box"), QStringLiteral("All"))) == 2
                     && !boxes.contains(entry(QStringLiteral("combo box"), QStringLiteral("E1"))),
                 qPrintable(boxes.join(QLatin1Char('\n'))));
        // Each with its caption, not only the "All" both show.
        const QStringList filters = ofRole(h.readLabelled(kMain, QString(), QString(), 15000, &error),
                                           QStringLiteral("combo box"));
        QStringList captions;
        for (const QString &filter : filters)
            captions << captionOf(filter);
        QVERIFY2(captions.contains(QCoreApplication::translate("devTab", "Device:"))
                     && captions.contains(QCoreApplication::translate("devTab", "Event:")),
                 qPrintable(filters.join(QLatin1Char('\n'))));

        // An alarm of the gateway (E1 stream 1 down), ended at its next answer
        // (the stream is up) and not confirmed: its row in the tree and its
        // tab read so, until it is confirmed from its window's header.
        QVERIFY2(h.watchNames(120, &error), qPrintable(error));
        QVERIFY(GatewaySimulator::sendTrap(kDevice, 162, 6, 5, {1, 11}));
        const QString ended = QStringLiteral("east, ")
                              + QCoreApplication::translate("AccessibleNames", "Alarm ended, not confirmed");
        // The lines of the row and of the tab that read `name`.
        const auto namedLines = [](const QStringList &lines, const QString &name) {
            return lines.filter(QRegularExpression(QLatin1Char('\t') + QRegularExpression::escape(name) + QLatin1Char('\t'))).size();
        };
        QVERIFY2(h.find(ended, QStringLiteral("page tab"), kMain, 60000, &error), qPrintable(error)); // its next answer
        read = readUntil(h, kMain, QString(), [&](const QStringList &lines) { return namedLines(lines, ended) == 2; },
                         15000);
        QVERIFY2(namedLines(read, ended) == 2, qPrintable(read.join(QLatin1Char('\n'))));
        // Each was told to the screen reader as a change of its name.
        const auto toldRow = [&h, &ended] {
            const QStringList told = h.watchedNames();
            return told.contains(QStringLiteral("page tab\t") + ended)
                   && told.filter(QRegularExpression(QStringLiteral("^(?!page tab\t).*\t") + QRegularExpression::escape(ended)
                                                     + QLatin1Char('$')))
                          .size()
                          >= 1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(toldRow(), qPrintable(h.watchedNames().join(QLatin1Char('\n'))), 15000);
        QVERIFY2(h.press(ended, QStringLiteral("page tab"), kMain, 15000, &error), qPrintable(error)); // its page
        QVERIFY2(h.press(QCoreApplication::translate("gatewayForm", "Confirm all notification events"),
                         QStringLiteral("push button"), kMain, 15000, &error),
                 qPrintable(error));
        // The row and the tab by the name alone (the page's header names it too).
        const auto plain = [&](const QStringList &lines) {
            return namedLines(lines, ended) == 0
                   && lines.filter(QRegularExpression(QStringLiteral("^page tab\teast\t"))).size() == 1
                   && lines.filter(QRegularExpression(QStringLiteral("^(table cell|tree item)\teast\t"))).size() == 1;
        };
        read = readUntil(h, kMain, QString(), plain, 15000);
        QVERIFY2(plain(read), qPrintable(read.filter(QStringLiteral("east")).join(QLatin1Char('\n'))));

        // The wizard at the gateway's address: its box reads its title and its text.
        QVERIFY2(h.press(named("MainWindow", "Add Device"), QStringLiteral("push button"), kMain, 20000, &error),
                 qPrintable(error));
        const QString next = named("QWizard", "&Next >");
        const QString radio = QStringLiteral("radio button");
        const QString button = QStringLiteral("push button");
        const QList<QPair<QString, QString>> steps{{QStringLiteral("XEL-08"), radio}, {next, button},
                                                   {named("AddObjWizard", "Connect to configured device"), radio},
                                                   {next, button}};
        for (const auto &step : steps)
            QVERIFY2(h.press(step.first, step.second, QString(), 15000, &error), qPrintable(error));
        const QString finish = named("QWizard", "&Finish");
        QVERIFY2(h.find(finish, QStringLiteral("push button"), QString(), 15000, &error), qPrintable(error));
        const QStringList wizard = h.waitForWindows(QCoreApplication::translate("AddObjWizard", "Add new device"), 15000);
        QCOMPARE(wizard.size(), 1);
        h.x(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), wizard.first()});
        h.type(kDevice);
        QVERIFY2(h.click(finish, QStringLiteral("push button"), QString(), 15000, &error), qPrintable(error));
        const QString title = QCoreApplication::translate("pageWizard1", "XEL Dozidez");
        const QStringList box = h.read(title, QStringLiteral("alert"), QString(), 15000, &error);
        QVERIFY2(!box.isEmpty(), qPrintable(error));
        QCOMPARE(box.first(),
                 entry(QStringLiteral("alert"), title, QCoreApplication::translate("QObject", "IP address already exists")));
        h.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!h.find(title, QStringLiteral("alert"), QString(), 1000), 10000);
        h.x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(h.waitForWindows(QCoreApplication::translate("AddObjWizard", "Add new device"), 0).isEmpty(),
                                 10000);

        // A XEL-08 whose parameters are set by hand: its window's combo boxes,
        // each read with its loop or input and column, or its caption.
        QVERIFY2(h.press(named("MainWindow", "Add Device"), QStringLiteral("push button"), kMain, 20000, &error),
                 qPrintable(error));
        const QList<QPair<QString, QString>> manual{{QStringLiteral("XEL-08"), radio}, {next, button},
                                                    {named("AddObjWizard", "Set parameters manually"), radio},
                                                    {next, button}, {finish, button}};
        for (const auto &step : manual)
            QVERIFY2(h.press(step.first, step.second, QString(), 15000, &error), qPrintable(error));
        const QString xelTitle = QCoreApplication::translate("XelForm", "Fill in the device settings");
        QCOMPARE(h.waitForWindows(xelTitle, 15000).size(), 1);
        const QStringList xelBoxes = ofRole(h.readLabelled(xelTitle, QString(), QString(), 15000, &error),
                                            QStringLiteral("combo box"));
        QStringList xelRead;
        for (const QString &box : xelBoxes)
            xelRead << box.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('/') + captionOf(box);
        const QString type = QCoreApplication::translate("XelForm", "Type:").chopped(1);
        const QString control = QCoreApplication::translate("XelForm", "Control:").chopped(1);
        const QString inactive = QCoreApplication::translate("XelForm", "Inactive");
        const QString off = QCoreApplication::translate("XelForm", "OFF");
        const QStringList expectedBoxes{
            inactive + QLatin1Char('/') + EventTable::loopLabel(0) + QStringLiteral(", ") + type,
            inactive + QLatin1Char('/') + EventTable::loopLabel(1) + QStringLiteral(", ") + type,
            inactive + QLatin1Char('/') + EventTable::loopLabel(2) + QStringLiteral(", ") + type,
            inactive + QLatin1Char('/') + EventTable::loopLabel(3) + QStringLiteral(", ") + type,
            QCoreApplication::translate("XelForm", "Sound alarm") + QLatin1Char('/')
                + QCoreApplication::translate("XelForm", "Auxiliary power output operating mode"),
            off + QLatin1Char('/') + EventTable::inputLabel(0) + QStringLiteral(", ") + control,
            off + QLatin1Char('/') + EventTable::inputLabel(1) + QStringLiteral(", ") + control};
        QVERIFY2(xelRead == expectedBoxes, qPrintable(xelBoxes.join(QLatin1Char('\n'))));
        QVERIFY(h.quitFromTray(windows.first()));
        sim.stop();
    }
};

QTEST_GUILESS_MAIN(tst_ScreenReaderE2E)
#include "tst_screenreader_e2e.moc"
