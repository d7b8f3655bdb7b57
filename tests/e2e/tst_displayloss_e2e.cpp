// The X display goes away under the running station: its X server is ended by
// its PID (an orderly end, or killed as in a crash) while the station's quit
// has work to do: alarm texts waiting on the modem, a call playing with texts
// behind it, events waiting behind another program's write lock, traps
// flowing in, a storm of numbered traps that a station short of CPU does not
// keep up with. Each time the station ends as on SIGTERM (the storm is also
// ended by SIGTERM itself): exit code 0, no hang, no crash, what waits
// stored, every text and call that did not go named in the log file, every
// trap not stored told, a call it made hung up, the settings written; and a
// new station starts on the same folder. Each state is run several times:
// the ends it guards against came in some runs only.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSettings>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>

#include "core/eventcodes.h"
#include "gatewaysimulator.h"
#include "scriptedmodem.h"
#include "stationdatabase.h"
#include "stationharness.h"
#include "stationpeers.h"
#include "stationlines.h"

namespace {

// The gateways of the notification states; the first is the one of the
// trap states. Nothing answers for them.
const QStringList kAddresses{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4"),
                             QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6"), QStringLiteral("127.0.0.7")};
constexpr int kLockedTraps = 5000;
// Traps a second while they flow, and a storm of them; each bounded at a
// minute of them.
constexpr int kTrapRate = 1000;
constexpr int kStormRate = 10000;

QString gatewayName(int i)
{
    return QStringLiteral("gw%1").arg(i + 1);
}

int storedEvents(const QString &db, int type)
{
    return sqliteNumber(db, QStringLiteral("SELECT count(*) FROM logdata WHERE type = %1").arg(type));
}

// The traps the log tells as not stored: those the system dropped and those
// left in the trap socket after the quit's last read (the reader's lines).
quint64 toldNotStored(const QByteArray &log)
{
    // The lines the benchmarks read too.
    static const QRegularExpression dropped = stationLine(QStringLiteral("traps_dropped"));
    static const QRegularExpression unread = stationLine(QStringLiteral("traps_unread"));
    quint64 sum = 0;
    for (const QByteArray &line : log.split('\n'))
        for (const QRegularExpression *told : {&dropped, &unread}) {
            const QRegularExpressionMatch m = told->match(QString::fromUtf8(line));
            if (m.hasMatch())
                sum += m.captured(QStringLiteral("traps")).toULongLong();
        }
    return sum;
}

// The datagrams the system dropped at the trap socket (UDP port 162) of
// process `pid`, as its network's table counts them.
quint64 trapSocketDrops(qint64 pid)
{
    quint64 drops = 0;
    for (const char *table : {"udp", "udp6"}) {
        QFile f(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QString::fromLatin1(table)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "sl local_address rem_address st ... drops": the port after the
        // local address's colon, in hex; the count last.
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 12 && fields.at(1).endsWith(":00A2"))
                drops += fields.last().toULongLong();
        }
    }
    return drops;
}

// Threads that keep CPU `cpu` busy until they go (at most three minutes).
class CpuHog
{
public:
    CpuHog(int cpu, int threads)
    {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this, cpu] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                ::sched_setaffinity(0, sizeof one, &one);
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
                volatile quint64 spin = 0;
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end)
                    for (int i = 0; i < 100000; ++i)
                        spin = spin + 1;
            });
    }
    ~CpuHog()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The last CPU this test may run on.
int lastAllowedCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    for (int cpu = CPU_SETSIZE - 1; cpu > 0; --cpu)
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    return 0;
}

} // namespace

class tst_DisplayLossE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theStationEndsAsOnSigterm_data();
    void theStationEndsAsOnSigterm();

private:
    // The station on the six gateways with the modem connected as the operator
    // does it (Notification, Modems, Connect); phone 1 gets the E1 group's
    // texts, and calls with `calls`.
    void startWithModem(StationHarness &h, ScriptedModem &modem, QTemporaryDir &ports, const QString &db, bool calls);
    // E1 port 1 of gateway i fails (its trap).
    void failE1(int i);
};

void tst_DisplayLossE2E::initTestCase()
{
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    QVERIFY(QFile::exists(qEnvironmentVariable("DOZ_BINARY_DIR") + QStringLiteral("/dozidez")));
    if (!StationHarness::stationPortsBindable())
        QSKIP("the station's fixed ports (UDP 162 and 7754, TCP 7500) are not free here");
    // Memory the C library is given back is filled with a pattern, and what it
    // hands out with another: a use of an object after its end (a static
    // object the process's end destroyed) reads the pattern every time, not
    // what happened to be left there. The station and its peers inherit it.
    qputenv("MALLOC_PERTURB_", "165");
}

void tst_DisplayLossE2E::theStationEndsAsOnSigterm_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("displayEnd"); // the signal that ends the X server; 0: SIGTERM to the station instead
    const struct
    {
        const char *state;
        const char *words;
        int runs;
    } states[] = {{"texts", "six alarm texts wait on the modem", 5},
                  {"call", "a call plays, five texts wait behind it", 2},
                  {"lock", "5,000 events wait behind another program's write lock, freed at the end", 3},
                  {"held", "5,000 events wait behind another program's write lock, held", 3},
                  {"traps", "traps flow in at 1,000 a second", 6},
                  {"storm", "numbered traps flow in at 10,000 a second to a station short of CPU", 2}};
    for (const auto &s : states)
        for (int run = 1; run <= s.runs; ++run) {
            const int signalNumber = run % 2 ? SIGKILL : SIGTERM;
            QTest::addRow("%s, X server %s, run %d", s.words, signalNumber == SIGKILL ? "killed" : "ended", run)
                << QString::fromLatin1(s.state) << signalNumber;
        }
    // The same storm ended by SIGTERM, the display left: the quit reads the
    // trap socket in the same way.
    QTest::addRow("%s, SIGTERM to the station", states[5].words) << QString::fromLatin1(states[5].state) << 0;
}

void tst_DisplayLossE2E::startWithModem(StationHarness &h, ScriptedModem &modem, QTemporaryDir &ports,
                                        const QString &db, bool calls)
{
    const QString missing = StationHarness::missingAccessibilityTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    QFile list(ports.filePath(QStringLiteral("ports.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(modem.portList("usb-1-4"));
    list.close();
    qputenv("DOZ_PORT_LIST", list.fileName().toLocal8Bit());

    QList<NodeRow> nodes{rootObjectRow()};
    for (int i = 0; i < kAddresses.size(); ++i)
        nodes << NodeRow{i + 1, gatewayName(i), 1, kAddresses.at(i)};
    QString error;
    QVERIFY2(prepareStationDatabase(db, nodes, {}, &error), qPrintable(error));
    {
        QSettings s(h.settingsFile(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("MainWindow/ModemWork"));
        s.setValue(QStringLiteral("IMEI"), QStringLiteral("350000000000001"));
        s.setValue(QStringLiteral("phone_1"), QStringLiteral("+1001"));
        s.setValue(QStringLiteral("tp_phone_not1"), calls ? 3 : 1);
        s.setValue(QStringLiteral("e1_port_not"), 1);
        s.endGroup();
    }
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startAccessibility());
    QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-c")}));
    QCOMPARE(h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);
    const QString title = QStringLiteral("Alarm Notification");
    QVERIFY2(h.press(QStringLiteral("Notification"), QStringLiteral("push button"), QStringLiteral("XEL Dozidez"),
                     20000, &error),
             qPrintable(error));
    const QStringList dialog = h.waitForWindows(title, 15000);
    QCOMPARE(dialog.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands(), (QList<QByteArray>{"ATE0", "AT+CNUM", "ATI"}), 10000);
    QVERIFY2(h.press(QStringLiteral("Modems"), QStringLiteral("page tab"), title, 15000, &error), qPrintable(error));
    QVERIFY2(h.press(QStringLiteral("Connect"), QStringLiteral("check box"), title, 15000, &error),
             qPrintable(error));
    h.keyIn(dialog.first(), QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(modem.commands().count("ATE0"), 2, 10000);
    modem.clear();
}

void tst_DisplayLossE2E::failE1(int i)
{
    QVERIFY(GatewaySimulator::sendTrap(kAddresses.at(i), 162, 6, 5, {1, 11}));
}

void tst_DisplayLossE2E::theStationEndsAsOnSigterm()
{
    QFETCH(QString, state);
    QFETCH(int, displayEnd);
    StationHarness h;
    const QString db = h.workDir() + QStringLiteral("/database.db3");
    ScriptedModem modem;
    QTemporaryDir ports;
    WriteLock lock;
    TrapFlow flow;
    std::unique_ptr<CpuHog> hog;
    quint64 sentBeforeTheEnd = 0;

    if (state == QLatin1String("texts") || state == QLatin1String("call")) {
        const bool call = state == QLatin1String("call");
        if (call) {
            // A message of half a minute: it plays through the test.
            QFile voice(h.workDir() + QStringLiteral("/tel_out.wav"));
            QVERIFY(voice.open(QIODevice::WriteOnly));
            voice.write(QByteArray(320 * 1500, 'v'));
        }
        CHECKED(startWithModem(h, modem, ports, db, call));
        if (call) {
            // The first alarm's text goes, its call is answered and plays.
            CHECKED(failE1(0));
            QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("AT^DDSETEX=2"), 20000);
        } else {
            // The modem takes the first text and does not answer: the others wait.
            modem.overrideReply("ALARM", QByteArray());
            CHECKED(failE1(0));
            QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("ALARM gw1:  E1 FAILED;\x1A"), 20000);
        }
        for (int i = 1; i < kAddresses.size(); ++i)
            CHECKED(failE1(i));
        // Stored, so alarmed: the texts and calls of all six are queued.
        QTRY_COMPARE_WITH_TIMEOUT(storedEvents(db, EventCode::E1PortFailed), int(kAddresses.size()), 20000);
    } else {
        QString error;
        QVERIFY2(prepareStationDatabase(db, {rootObjectRow(), NodeRow{1, gatewayName(0), 1, kAddresses.first()}}, {},
                                        &error),
                 qPrintable(error));
        QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
        QVERIFY(h.startStation({QStringLiteral("-w"), QStringLiteral("-c")}));
        QCOMPARE(h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000).size(), 1);
        if (state == QLatin1String("lock") || state == QLatin1String("held")) {
            // The events wait in the station; the lock is freed just before
            // the end, or held through it.
            QVERIFY(lock.take(db));
            QVERIFY(sendColdStarts(kLockedTraps, kAddresses.first()));
            QVERIFY2(logSays(h, "cannot be stored", 30000), h.logText().constData());
            if (state == QLatin1String("lock"))
                lock.release();
        } else if (state == QLatin1String("traps")) {
            QVERIFY(flow.start(kAddresses.first(), kTrapRate, 60 * kTrapRate));
            QTRY_VERIFY_WITH_TIMEOUT(storedEvents(db, EventCode::ColdStart) >= kTrapRate, 30000);
            sentBeforeTheEnd = flow.sent();
        } else {
            // Every thread of the station on one CPU at the lowest priority,
            // which a busy thread of the test shares: its quit begins short
            // of CPU, while the storm goes on. The system drops traps however
            // fast the machine is: the station is held still while the storm
            // fills its trap socket, until the socket counts datagrams dropped.
            const int cpu = lastAllowedCpu();
            QVERIFY(h.pinStation(cpu, 19));
            hog = std::make_unique<CpuHog>(cpu, 1);
            QVERIFY(flow.start(kAddresses.first(), kStormRate, 180 * kStormRate, true));
            const quint64 droppedBefore = trapSocketDrops(h.stationPid());
            QVERIFY(h.signalStation(SIGSTOP));
            auto letGo = qScopeGuard([&h] { h.signalStation(SIGCONT); });
            // 10,000 traps a second fill the 8 MB buffer in a few seconds.
            QDeadlineTimer full(90000);
            while (trapSocketDrops(h.stationPid()) <= droppedBefore && !full.hasExpired() && !flow.failed())
                QThread::msleep(50);
            QVERIFY2(trapSocketDrops(h.stationPid()) > droppedBefore,
                     qPrintable(QStringLiteral("the trap socket dropped nothing in 90 s of the storm (%1 traps sent, "
                                               "the send failed: %2)")
                                    .arg(flow.sent())
                                    .arg(flow.failed())));
            letGo.dismiss();
            h.signalStation(SIGCONT);
            QVERIFY2(logSays(h, "traps dropped", 90000), h.logText().right(3000).constData());
        }
    }

    // The display goes (or the signal comes); the station ends by itself, at once.
    if (displayEnd != 0)
        QVERIFY(h.killDisplayServer(displayEnd));
    else
        QVERIFY(h.signalStation(SIGTERM));
    if (hog) {
        // The quit's first seconds short of CPU, then the rest of it with the
        // CPUs and the priority of the test (a station that reads the storm
        // at a trickle would take minutes).
        QTest::qWait(3000);
        hog.reset();
        h.unpinStation();
    }
    // As long as a quit that stores what it read takes on a busy machine.
    int exitCode = -1;
    const bool ended = h.waitForExit(120000, &exitCode);
    const quint64 sent = flow.stop();
    hog.reset();
    lock.release();
    const QByteArray output = h.stationOutput();
    const QByteArray log = h.logText();
    QVERIFY2(ended, qPrintable(QStringLiteral("the station did not end within 120 s after the display went away "
                                              "(or its SIGTERM)\n")
                               + QString::fromUtf8(log.right(3000))));
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1 (-1: a crash)\n").arg(exitCode)
                                       + QString::fromUtf8(output.right(2000))));
    for (const char *fault : {"invalid QRegularExpression", "corrupted", "free():", "malloc():", "double free", "syntax error"}) {
        QVERIFY2(!output.contains(fault), output.right(3000).constData());
        QVERIFY2(!log.contains(fault), log.right(3000).constData());
    }
    QVERIFY2(displayEnd != 0 ? log.contains("the display went away); the station ends as Quit does")
                             : stationLine(QStringLiteral("quit_begun")).match(QString::fromUtf8(log)).hasMatch(),
             log.right(3000).constData());
    // The quit wrote the settings (the test wrote none of the frame's).
    QVERIFY(QSettings(h.settingsFile(), QSettings::IniFormat).contains(QStringLiteral("MainWindow/TimeOut")));

    if (state == QLatin1String("texts")) {
        // The text under way is named (no reply, or the quit), and every one
        // that waited is named by the quit.
        QVERIFY2(log.contains("SMS for gw1 to phone 1 not sent"), log.right(3000).constData());
        for (int i = 1; i < kAddresses.size(); ++i) {
            const QByteArray line = "SMS for " + gatewayName(i).toLatin1() + " to phone 1 not sent: the station quits";
            QVERIFY2(log.count(line) == 1, qPrintable(QString::fromLatin1(line) + QStringLiteral(" | ")
                                                      + QString::fromUtf8(log.right(3000))));
        }
    } else if (state == QLatin1String("call")) {
        // The station hangs its call up; the texts and calls behind it are named.
        QTRY_VERIFY_WITH_TIMEOUT(modem.commands().contains("AT+CHUP"), 5000);
        QVERIFY2(log.contains("Voice call to phone 1 for gw1 hung up: the station quits"), log.right(3000).constData());
        QByteArray notMade;
        for (const QByteArray &line : log.split('\n'))
            if (line.contains("Voice call to phone 1 for") && line.contains("not made: the station quits"))
                notMade += line;
        for (int i = 1; i < kAddresses.size(); ++i) {
            const QByteArray line = "SMS for " + gatewayName(i).toLatin1() + " to phone 1 not sent: the station quits";
            QVERIFY2(log.count(line) == 1, qPrintable(QString::fromLatin1(line) + QStringLiteral(" | ")
                                                      + QString::fromUtf8(log.right(3000))));
            QVERIFY2(notMade.contains(gatewayName(i).toLatin1()), notMade.constData());
        }
    } else if (state == QLatin1String("lock")) {
        // Every event that waited is stored, as on SIGTERM.
        QCOMPARE(storedEvents(db, EventCode::ColdStart), kLockedTraps);
        QVERIFY2(!log.contains("could not be stored"), log.right(3000).constData());
    } else if (state == QLatin1String("held")) {
        // Tried once more, as on SIGTERM, and told: the log names as lost
        // exactly the events missing from the file (the gateway's "connection
        // lost" among them when it came behind the lock).
        const int stored = storedEvents(db, EventCode::ColdStart);
        QVERIFY(stored >= 0);
        const QRegularExpressionMatch lost =
            stationLine(QStringLiteral("events_not_stored")).match(QString::fromUtf8(log));
        QVERIFY2(lost.hasMatch(), log.right(3000).constData());
        const int told = lost.captured(QStringLiteral("events")).toInt();
        const int missing = kLockedTraps - stored;
        QVERIFY2(missing > 0 && (told == missing || told == missing + 1),
                 qPrintable(QStringLiteral("%1 told, %2 missing | ").arg(told).arg(missing)
                            + QString::fromUtf8(log.right(3000))));
    } else if (state == QLatin1String("traps")) {
        // Every trap that reached the station before its display went is
        // stored, but those the system dropped (told in the log); none is
        // made up.
        QVERIFY(!flow.failed());
        const quint64 dropped = toldNotStored(log);
        const int stored = storedEvents(db, EventCode::ColdStart);
        QVERIFY2(stored >= 0 && quint64(stored) + dropped >= sentBeforeTheEnd && quint64(stored) <= sent,
                 qPrintable(QStringLiteral("%1 stored, %2 dropped, %3 sent before the end, %4 in all")
                                .arg(stored)
                                .arg(dropped)
                                .arg(sentBeforeTheEnd)
                                .arg(sent)));
        QVERIFY2(!log.contains("could not be stored"), log.right(3000).constData());
    } else {
        // The numbers up to the highest stored that are missing from the
        // file are told as dropped or not stored, all of them; nothing is
        // told that was not sent, and none is stored twice.
        QVERIFY(!flow.failed());
        const QString ofTheStorm = QStringLiteral(" FROM logdata WHERE type = %1").arg(EventCode::E1LoadTrap);
        const int stored = sqliteNumber(db, QStringLiteral("SELECT count(*)") + ofTheStorm);
        const int highest = sqliteNumber(db, QStringLiteral("SELECT max(channel)") + ofTheStorm);
        QCOMPARE(sqliteNumber(db, QStringLiteral("SELECT count(DISTINCT channel)") + ofTheStorm), stored);
        QVERIFY(stored > 0 && highest >= stored);
        const quint64 told = toldNotStored(log);
        const quint64 missing = quint64(highest - stored);
        qInfo("%d stored up to %d, %llu told not stored, %llu sent", stored, highest, told, sent);
        QVERIFY2(missing <= told && quint64(stored) + told <= sent,
                 qPrintable(QStringLiteral("%1 stored up to %2: %3 missing, %4 told not stored, %5 sent")
                                .arg(stored)
                                .arg(highest)
                                .arg(missing)
                                .arg(told)
                                .arg(sent)));
        QVERIFY2(!log.contains("could not be stored"), log.right(3000).constData());
    }

    // The folder, the ports and the database are free: a new station starts
    // on them (and quits).
    QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
    QVERIFY(h.startStation({QStringLiteral("-w")}));
    const QStringList again = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QVERIFY2(again.size() == 1, (h.stationOutput().right(3000) + "\n--- log ---\n" + h.logText().right(3000)).constData());
    QVERIFY(h.signalStation(SIGTERM));
    QVERIFY(h.waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
}

QTEST_GUILESS_MAIN(tst_DisplayLossE2E)
#include "tst_displayloss_e2e.moc"
