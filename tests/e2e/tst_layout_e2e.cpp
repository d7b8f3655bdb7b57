// Screens of the real program for a reviewer: a XEL-08 and a gateway window
// docked as tabs of the main window, at the window's first size and maximised
// on a 1920 x 1080 screen, in English, Ukrainian and Russian. The pictures go to
// screens/ in the build folder; the test checks that each was taken (the
// layout itself is checked by tst_textsfit) and, where the accessibility bus
// is installed, that a screen reader reads the XEL-08 window's thresholds and
// readings by their rows, its header's tool buttons by what they do, its
// services' "..." buttons by their rows and the dialogs they open, and the
// main window's side button by what it does.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <algorithm>

#include "app/stationtranslations.h"
#include "stationharness.h"

namespace {

// Adds a XEL-08 and a gateway under the root object of a database the station
// has made; the gateway, last in the tree, is selected at start.
bool addDevices(const QString &file)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2elayout"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("INSERT INTO initdata(name, type, ipaddr, parent, descrpt, macID, stopComm) "
                                       "VALUES('XEL_1', 2, '127.0.0.9', 0, '', 0, 1)"))
                 && q.exec(QStringLiteral("INSERT INTO initdata(name, type, ipaddr, parent, descrpt, macID, stopComm) "
                                          "VALUES('Gateway_1', 1, '127.0.0.10', 0, '', 0, 1)"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2elayout"));
    return ok;
}

} // namespace

class tst_LayoutE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString missing = StationHarness::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
        if (!StationHarness::stationPortsBindable())
            QSKIP("the station's fixed ports (UDP 162 and 7754, TCP 7500) are not free here");
        m_screens = QDir(qEnvironmentVariable("DOZ_BINARY_DIR")).filePath(QStringLiteral("screens"));
        QVERIFY(QDir().mkpath(m_screens));
    }

    void dockedTabsInEachLanguage()
    {
        StationHarness h;
        h.setScreenSize(QSize(1920, 1080));
        QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
        const bool reader = StationHarness::missingAccessibilityTools().isEmpty();
        if (reader)
            QVERIFY(h.startAccessibility());
        // A first start makes the database; the devices go in while it is closed.
        QVERIFY(h.startStation());
        QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
        QCOMPARE(windows.size(), 1);
        QVERIFY(h.quitFromTray(windows.first()));
        QVERIFY(addDevices(h.workDir() + QStringLiteral("/database.db3")));

        const char *languages[] = {"en", "uk", "ru"};
        for (int language = 0; language < 3; ++language) {
            // The XEL-08 answers nothing: a long answer time keeps it from
            // counting as lost (its page in front) while it is looked at.
            QVERIFY(h.writeSettings(QByteArray("[MainWindow]\nlanguage=") + QByteArray::number(language)
                                    + "\nTimeOut=10\nNumberOfRepetitions=10\n"));

            QVERIFY(h.startStation());
            windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
            QCOMPARE(windows.size(), 1);
            const QString main = windows.first();
            QTest::qWait(1000);
            // The tree has the focus and its last device is selected: Enter
            // opens the gateway, Up and Enter the XEL-08, whose page shows.
            h.keyIn(main, QStringLiteral("Return"));
            QTest::qWait(800);
            h.keyIn(main, QStringLiteral("Up"));
            h.keyIn(main, QStringLiteral("Return"));
            QTest::qWait(1500);
            const QString first = QStringLiteral("%1/%2_first_size.png").arg(m_screens, QLatin1String(languages[language]));
            QVERIFY(h.screenshot().save(first));
            if (reader)
                readXelWindow(h, language);

            h.x(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), main, QStringLiteral("100%"), QStringLiteral("100%")});
            h.x(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), main, QStringLiteral("0"), QStringLiteral("0")});
            // The window manager takes its time on a busy machine.
            QTRY_VERIFY_WITH_TIMEOUT(h.windowSize(main).width() > 1800, 20000);
            QTest::qWait(500);
            const QString maximised = QStringLiteral("%1/%2_maximised.png").arg(m_screens, QLatin1String(languages[language]));
            QVERIFY(h.screenshot().save(maximised));
            h.keyIn(main, QStringLiteral("Down"));
            h.keyIn(main, QStringLiteral("Return"));
            QTest::qWait(1500);
            QVERIFY(h.screenshot().save(
                QStringLiteral("%1/%2_maximised_gateway.png").arg(m_screens, QLatin1String(languages[language]))));
            // Back to the first size, as the operator left it, before the quit.
            h.x(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), main, QStringLiteral("1300"), QStringLiteral("710")});
            QTest::qWait(500);
            QVERIFY(h.quitFromTray(main));
        }
    }

private:
    // The XEL-08 window in front, as a screen reader reads it in `language`.
    static void readXelWindow(StationHarness &h, int language)
    {
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        const auto removeTranslators = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&program);
            QCoreApplication::removeTranslator(&toolkit);
        });
        const auto tr = [](const char *text) { return QCoreApplication::translate("XelForm", text); };
        QString error;
        QStringList read;
        const auto reads = [&read](const QString &role, const QString &name) {
            const QString start = role + QLatin1Char('\t') + name + QLatin1Char('\t');
            for (const QString &line : read)
                if (line.startsWith(start))
                    return true;
            return false;
        };
        const QString comma = QStringLiteral(", ");
        const QString lower = tr("Lower \nthreshold:").simplified().chopped(1);
        const QString current = tr("Current \nvalue:").simplified().chopped(1);
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("spin button"), tr("Temperature, °C") + comma + lower},
            {QStringLiteral("spin button"), tr("Battery voltage, V") + comma + tr("Upper \nthreshold:").simplified().chopped(1)},
            {QStringLiteral("text"), tr("Humidity, %") + comma + current},
            {QStringLiteral("push button"), tr("Take control")},
            {QStringLiteral("push button"), tr("Device Web interface")},
            {QStringLiteral("push button"), QCoreApplication::translate("MainWindow", "Hide the tab area")}};
        // The keys that open the page may still wait in a busy station's queue:
        // read until the page shows.
        const auto allRead = [&] {
            return std::all_of(expected.cbegin(), expected.cend(), [&](const auto &e) { return reads(e.first, e.second); });
        };
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QTest::qWait(300)) {
            read = h.read(QStringLiteral("XEL Dozidez"), QString(), QString(), 15000, &error);
            if (allRead())
                break;
        }
        QVERIFY2(!read.isEmpty(), qPrintable(error));
        for (const auto &e : expected)
            QVERIFY2(reads(e.first, e.second),
                     qPrintable(e.first + QLatin1Char(' ') + e.second + QStringLiteral(" not in:\n") + read.join(QLatin1Char('\n'))));

        // The settings page: each service's "..." button by its row and the
        // dialog it opens; none is read as "...". Then back to the monitoring page.
        QVERIFY2(h.press(tr("Settings"), QStringLiteral("page tab"), QStringLiteral("XEL Dozidez"), 15000, &error),
                 qPrintable(error));
        const QStringList settings = h.read(QStringLiteral("XEL Dozidez"), QString(), QString(), 15000, &error);
        QVERIFY2(!settings.isEmpty(), qPrintable(error));
        const auto service = [&settings](const QString &row, const char *context, const char *dialog) {
            const QString start = QStringLiteral("push button\t") + row + QStringLiteral(", ")
                                  + QCoreApplication::translate(context, dialog).trimmed() + QLatin1Char('\t');
            for (const QString &line : settings)
                if (line.startsWith(start))
                    return true;
            return false;
        };
        const struct
        {
            const char *row;
            const char *context;
            const char *dialog;
        } services[] = {
            {"Registration on the Dozidez server using Ethernet", "Dialog_ParamEthernet", "Ethernet Dozidez server setting"},
            {"Registration on the Dozidez server using GPRS communication", "Dialog_ParamGPRS", "GPRS Dozidez server parametr"},
            {"Support for SNMP queries and issuing traps", "Dialog_ParamSNMP", "Addresses of recipients of SNMP Trap messages "},
            {"Support for SMTP (email notification) using Ethernet", "Dialog_ParamSMTP", "Email notification options"},
            {"Support for Telnet data translation - RS232", "Dialog_Telnet", "Serial port setup"},
            {"Support SMS notifications", "Dialog_ParamSMS", "SMS message settings"}};
        for (const auto &s : services)
            QVERIFY2(service(tr(s.row), s.context, s.dialog),
                     qPrintable(tr(s.row) + QStringLiteral(" not in:\n") + settings.join(QLatin1Char('\n'))));
        QVERIFY2(settings.filter(QRegularExpression(QStringLiteral("^push button\t\\.\\.\\.\t"))).isEmpty(),
                 qPrintable(settings.join(QLatin1Char('\n'))));
        QVERIFY2(h.press(tr("Monitoring"), QStringLiteral("page tab"), QStringLiteral("XEL Dozidez"), 15000, &error),
                 qPrintable(error));
    }

    QString m_screens;
};

QTEST_GUILESS_MAIN(tst_LayoutE2E)
#include "tst_layout_e2e.moc"
