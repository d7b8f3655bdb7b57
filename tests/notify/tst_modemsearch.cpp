// The serial port enumerator (order, ids, the modem-interface rule, records from
// a sysfs tree) and the modem search over a scripted three-port modem on socat
// pseudo-terminals.
#undef QT_NO_CAST_FROM_ASCII // the tables below are written with plain literals
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTest>
#include <QTimer>

#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "notify/modemsearch.h"
#include "notify/qextserialenumerator.h"
#include "notify/serialports.h"
#include "scriptedmodem.h"

#include <atomic>
#include <memory>

namespace {

// Builds a port record from its name, hardware id and container id, then lets parseIds fill the
// numeric vendor and product ids from the hardware id; the ids test shows that hardwareId itself
// comes back unchanged.
QextPortInfo port(const QString &name, const QString &hardwareId = QString(), const QString &container = QString())
{
    QextPortInfo p;
    p.portName = name;
    p.hardwareId = hardwareId;
    p.containerId = container;
    QextSerialEnumerator::parseIds(p);
    return p;
}

// Keeps the list's order, so a comparison of the result checks the sequence as well as the
// members.
QStringList names(const QList<QextPortInfo> &list)
{
    QStringList out;
    for (const QextPortInfo &p : list)
        out.append(p.portName);
    return out;
}

// Matches the opener signature ModemSearch takes, a port name and a parent for the device, and
// opens every port at 9600 baud.
QIODevice *open9600(const QString &name, QObject *parent)
{
    return openSerialPort(name, 9600, parent);
}

// The three ports of a scripted modem as the enumerator lists them.
QList<QextPortInfo> portsOf(const ScriptedModem &modem)
{
    // The three hardware ids differ only in MI_00, MI_01 and MI_02 and share one container, so the
    // vendor 0x12D1 rule (voice 01, status 02, modem the lowest other) pairs them as one modem
    // with its AT port on MI_00.
    const QString hw = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
    const QString container = QStringLiteral("/sys/devices/usb1/1-4");
    return {port(modem.stationPort(ScriptedModem::At), hw.arg("00"), container),
            port(modem.stationPort(ScriptedModem::Audio), hw.arg("01"), container),
            port(modem.stationPort(ScriptedModem::Status), hw.arg("02"), container)};
}

// Gives an empty reply for each of the three commands the probe sends, so the probe gets no answer
// and has to wait.
void silence(ScriptedModem &modem)
{
    for (const QByteArray &command : {QByteArray("ATE0"), QByteArray("AT+CNUM"), QByteArray("ATI")})
        modem.overrideReply(command, QByteArray());
}

// The port can be opened again: whoever held it closed it and removed its lock.
bool openableAgain(const QString &name)
{
    // The device, if one opens, is a child of owner and is deleted with it on return, so the check
    // itself does not keep the port.
    QObject owner;
    return openSerialPort(name, 9600, &owner) != nullptr;
}

// A lock file of the port left on disk (the serial port's, named after its path).
bool lockFileLeft(const QString &port)
{
    // A port "/dev/pts/3" gives the name "LCK.._dev_pts_3".
    const QString name = QStringLiteral("LCK..") + QString(port).replace(QLatin1Char('/'), QLatin1Char('_'));
    // The port counts as locked if the file exists in any one of these directories.
    for (const char *dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/run/lock"}) {
        if (QFile::exists(QString::fromLatin1(dir) + QLatin1Char('/') + name))
            return true;
    }
    return false;
}

// The station quitting in the middle of a search (run as a child process):
// the search starts on a silent modem's AT port, and the application ends as
// soon as the port is open, the search and the application torn down as the
// station's main() does.
int quitMidSearch(int argc, char **argv, const QString &atPort)
{
    // The child needs an event loop for the search but no windows, so a QCoreApplication is
    // enough.
    QCoreApplication app(argc, argv);
    // Both ports share the container "c", so they pair into one modem; the status port's path does
    // not exist and never opens.
    QextPortInfo at = port(atPort, QStringLiteral("USB\\VID_12D1&PID_1001&MI_00"), QStringLiteral("c"));
    QextPortInfo status = port(QStringLiteral("/nonexistent/status"), QStringLiteral("USB\\VID_12D1&PID_1001&MI_02"),
                               QStringLiteral("c"));
    // The opener reports on stdout only when the port really opened, flushes at once because the
    // process is about to end, and posts quit to the application's event loop, so the program ends
    // right after the port is open, with the search still waiting for replies.
    ModemSearch search([&app](const QString &name, QObject *parent) {
        QIODevice *device = openSerialPort(name, 9600, parent);
        if (device)
            fputs("port open\n", stdout);
        fflush(stdout);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        return device;
    });
    // The saved IMEI is empty, so no modem is matched for preselection.
    search.start({at}, {at, status}, QString());
    // If the queued quit never arrives, the child exits with code 3 after ten seconds; the parent
    // test expects 0.
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    // The search, declared after app, is destroyed first when this returns, the same teardown
    // order the comment above describes.
    return app.exec();
}

} // namespace

class TestModemSearch : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and drops the port list a test installed with setSource, so
    // one test's fake ports never reach the next.
    void cleanup() { QextSerialEnumerator::setSource(nullptr); }
    void order_data();
    void order();
    void ids_data();
    void ids();
    void modemRule_data();
    void modemRule();
    void sysfsRecord();
    void valueAfterKey();
    void probesAPtyModem_data();
    void probesAPtyModem();
    void atMostTenModemsAndClosedPorts();
    void portsPairedByWholeContainerId();
    void portsOpenedOffTheWindowThread();
    void endsMidSearch_data();
    void endsMidSearch();
    void quittingMidSearch();
};

// COMn names sort by their number among themselves; every other name sorts as a plain string
// around them. Lower-case "com5" is not taken as a COM name, and a COM name whose suffix is not a
// number counts as number 0.
void TestModemSearch::order_data()
{
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("by number") << QStringList{"COM10", "COM2", "COM1"} << QStringList{"COM1", "COM2", "COM10"};
    QTest::newRow("COM names between") << QStringList{"LPT1", "com5", "COM5", "BT1", ""}
                                       << QStringList{"", "BT1", "COM5", "LPT1", "com5"};
    QTest::newRow("COMX counts as 0") << QStringList{"COM1", "COMX"} << QStringList{"COMX", "COM1"};
    QTest::newRow("device paths") << QStringList{"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyUSB0"}
                                  << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
}

void TestModemSearch::order()
{
    QFETCH(QStringList, in);
    QList<QextPortInfo> list;
    for (const QString &n : std::as_const(in))
        list.append(port(n));
    // The list is captured by value, so the source stays valid after this function returns, until
    // cleanup() clears it.
    QextSerialEnumerator::setSource([list] { return list; });
    QTEST(names(QextSerialEnumerator::listSerialPorts()), "out");
}

// Each id is read on its own: in "not hexadecimal" the vendor part gives 0 while the product still
// reads as 1. Lower-case "vid_" and "pid_" parse like upper case.
void TestModemSearch::ids_data()
{
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::newRow("lower case") << "usb\\vid_19d2&pid_0117&mi_01" << 0x19D2 << 0x0117;
    QTest::newRow("ours") << "USB\\VID_12D1&PID_1001&MI_02" << 0x12D1 << 0x1001;
    QTest::newRow("no vendor part") << "ACPI\\PNP0501" << 0 << 0;
    QTest::newRow("not hexadecimal") << "USB\\VID_XYZ&PID_0001" << 0 << 1;
}

void TestModemSearch::ids()
{
    QFETCH(QString, hardwareId);
    const QextPortInfo p = port(QStringLiteral("x"), hardwareId);
    QTEST(p.vendorId, "vendor");
    QTEST(p.productId, "product");
    QCOMPARE(p.hardwareId, hardwareId); // kept as it was
}

// In the first row the ports are listed u0, u1, u3, u2: once voice 00 and status 01 are taken, u2
// is picked as the lowest interface number left, not the first listed. Ports without a hardware id
// never form a modem.
void TestModemSearch::modemRule_data()
{
    QTest::addColumn<QList<QextPortInfo>>("ports");
    QTest::addColumn<QStringList>("modems");
    const QString zte = QStringLiteral("USB\\VID_19D2&PID_0117&MI_%1");
    const QString other = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
    QTest::newRow("vendor 0x19D2: voice 00, status 01, modem the lowest other")
        << QList<QextPortInfo>{port("u0", zte.arg("00"), "A"), port("u1", zte.arg("01"), "A"),
                               port("u3", zte.arg("03"), "A"), port("u2", zte.arg("02"), "A")}
        << QStringList{"u2"};
    QTest::newRow("other vendors: voice 01, status 02")
        << QList<QextPortInfo>{port("v0", other.arg("00"), "B"), port("v1", other.arg("01"), "B"),
                               port("v2", other.arg("02"), "B")}
        << QStringList{"v0"};
    QTest::newRow("no status port, no modem")
        << QList<QextPortInfo>{port("w0", other.arg("00"), "C"), port("w1", other.arg("01"), "C")} << QStringList{};
    QTest::newRow("plain serial ports") << QList<QextPortInfo>{port("/dev/ttyS0"), port("/dev/ttyS1")}
                                        << QStringList{};
}

void TestModemSearch::modemRule()
{
    QFETCH(QList<QextPortInfo>, ports);
    QTEST(names(QextSerialEnumerator::modemInterfaces(ports)), "modems");
}

// Builds a small sysfs tree in a temporary directory: a USB device 1-1 with its vendor, product,
// name and device number files, an interface 1-1:1.2 holding ttyUSB2, and a
// class/tty/ttyUSB2/device link into that interface.
void TestModemSearch::sysfsRecord()
{
    QTemporaryDir sys;
    const QString usb = sys.filePath(QStringLiteral("devices/pci0/usb1/1-1"));
    const QString iface = usb + QStringLiteral("/1-1:1.2");
    QVERIFY(QDir().mkpath(iface + QStringLiteral("/ttyUSB2")));
    QVERIFY(QDir().mkpath(sys.filePath(QStringLiteral("class/tty/ttyUSB2"))));
    auto put = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        // Each value is written with a trailing newline, as sysfs attribute files have it, so the
        // checks below also show that fromSysfs drops it.
        return f.open(QIODevice::WriteOnly) && f.write(text + '\n') > 0;
    };
    QVERIFY(put(usb + QStringLiteral("/idVendor"), "19d2"));
    QVERIFY(put(usb + QStringLiteral("/idProduct"), "0117"));
    QVERIFY(put(usb + QStringLiteral("/product"), "ZTE Modem"));
    QVERIFY(put(usb + QStringLiteral("/devnum"), "5"));
    QVERIFY(put(iface + QStringLiteral("/bInterfaceNumber"), "02"));
    QVERIFY(put(iface + QStringLiteral("/bInterfaceClass"), "ff"));
    // QFile::link takes the target first and the link's name second.
    QVERIFY(QFile::link(iface + QStringLiteral("/ttyUSB2"), sys.filePath(QStringLiteral("class/tty/ttyUSB2/device"))));

    // The first argument is the sysfs root, so the record is read from the temporary tree and not
    // from the machine's real one.
    const QextPortInfo p = QextSerialEnumerator::fromSysfs(sys.path(), QStringLiteral("ttyUSB2"),
                                                           QStringLiteral("/dev/ttyUSB2"));
    QCOMPARE(p.portName, QStringLiteral("/dev/ttyUSB2"));
    // The hex ids come back upper-cased ("19d2" becomes VID_19D2) and bInterfaceNumber "02"
    // becomes MI_02.
    QCOMPARE(p.hardwareId, QStringLiteral("USB\\VID_19D2&PID_0117&MI_02"));
    // The container is the USB device's directory, compared in canonical form so the check holds
    // when the temporary directory is reached through a symlink.
    QCOMPARE(p.containerId, QFileInfo(usb).canonicalFilePath());
    QCOMPARE(p.vendorId, 0x19D2);
    QCOMPARE(p.productId, 0x0117);
    // The friendly name is the USB product name followed by the tty name in parentheses.
    QCOMPARE(p.friendlyName, QStringLiteral("ZTE Modem (ttyUSB2)"));
    QCOMPARE(p.busAddress, QStringLiteral("5"));
    // A tty that is not on USB keeps only its names.
    const QextPortInfo plain = QextSerialEnumerator::fromSysfs(sys.path(), QStringLiteral("ttyS0"),
                                                               QStringLiteral("/dev/ttyS0"));
    // ttyS0 has no class/tty entry in the tree, so no USB device is found for it.
    QVERIFY(plain.hardwareId.isEmpty());
    QVERIFY(plain.containerId.isEmpty());
}

void TestModemSearch::valueAfterKey()
{
    // The IMEI value has spaces on both sides, so this also checks that the value is trimmed.
    const QString reply = QStringLiteral("\r\nManufacturer: ACME\r\nModel: M1\r\nIMEI:  3500 \r\nOK\r\n");
    QCOMPARE(ModemSearch::valueAfterKey(reply, QStringLiteral("Manufacturer:")), QStringLiteral("ACME"));
    QCOMPARE(ModemSearch::valueAfterKey(reply, QStringLiteral("IMEI:")), QStringLiteral("3500"));
    // A key missing from the reply gives a null QString.
    QCOMPARE(ModemSearch::valueAfterKey(reply, QStringLiteral("Serial:")), QString());
    // Only the second field is taken and its quotes are kept; an empty number, or a reply listing
    // two numbers, gives an empty result.
    QCOMPARE(ModemSearch::ownNumberFrom(QStringLiteral("+CNUM: \"\",\"+100\",145")), QStringLiteral("\"+100\""));
    QCOMPARE(ModemSearch::ownNumberFrom(QStringLiteral("+CNUM: \"\",\"\",145")), QString());
    QCOMPARE(ModemSearch::ownNumberFrom(QStringLiteral("+CNUM: \"\",\"+1\",145,\"\",\"+2\",145")), QString());
}

void TestModemSearch::probesAPtyModem_data()
{
    QTest::addColumn<int>("splitSize");
    QTest::addColumn<bool>("leftInTextEntry"); // the station stopped between "AT+CMGS" and the text
    QTest::addColumn<int>("missedEsc");        // ESC bytes the modem misses (busy with itself)
    // A split size of 0 sends each reply whole; 4 sends it in 4-byte pieces.
    QTest::newRow("whole replies") << 0 << false << 0;
    QTest::newRow("replies in 4-byte pieces") << 4 << false << 0;
    QTest::newRow("modem left in its text entry") << 0 << true << 0;
    // "ATE0" becomes text and times out; the ESC after that time-out ends the entry.
    QTest::newRow("text entry, first ESC missed") << 0 << true << 1;
}

void TestModemSearch::probesAPtyModem()
{
    QFETCH(int, splitSize);
    QFETCH(bool, leftInTextEntry);
    QFETCH(int, missedEsc);
    ScriptedModem modem;
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    // Opens the AT port directly and starts a text message with AT+CMGS, so the modem waits for
    // text when the search begins. clear() runs after that, and the commands() check below sees
    // only the search's commands.
    if (leftInTextEntry) {
        QObject owner;
        QIODevice *at = open9600(modem.stationPort(ScriptedModem::At), &owner);
        QVERIFY(at);
        at->write("AT+CMGS=\"1\"\r");
        QTRY_VERIFY_WITH_TIMEOUT(modem.inTextEntry(), 5000);
        at->close();
        modem.clear();
        modem.missEscapes(missedEsc);
    }
    modem.splitReplies(splitSize, 5);
    const QString hw = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
    const QString container = QStringLiteral("/sys/devices/usb1/1-4");
    const QList<QextPortInfo> ports{port(modem.stationPort(ScriptedModem::At), hw.arg("00"), container),
                                    port(modem.stationPort(ScriptedModem::Audio), hw.arg("01"), container),
                                    port(modem.stationPort(ScriptedModem::Status), hw.arg("02"), container)};
    // Both listModemPorts and listSerialPorts read from this source, so the search sees only the
    // scripted modem's three ports.
    QextSerialEnumerator::setSource([ports] { return ports; });

    ModemSearch search(&open9600);
    QSignalSpy finished(&search, &ModemSearch::finished);
    // The saved IMEI equals the scripted modem's IMEI, which is why preselectedRow() is 0 below.
    search.start(QextSerialEnumerator::listModemPorts(), QextSerialEnumerator::listSerialPorts(),
                 QStringLiteral("350000000000001"));
    // The search runs asynchronously: start() returns before any reply arrives, and the result is
    // known only once finished is emitted.
    QVERIFY(search.isRunning()); // start() returned before any reply
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(search.modemCount(), 1);
    const QList<ModemInfo> rows = search.rows();
    QCOMPARE(rows.size(), 1);
    const ModemInfo &m = rows.first();
    QCOMPARE(m.atPortName, modem.stationPort(ScriptedModem::At));
    QCOMPARE(m.audioPortName, modem.stationPort(ScriptedModem::Audio));
    QCOMPARE(m.pcuiPortName, modem.stationPort(ScriptedModem::Status));
    // The title is the Manufacturer and Model values joined by a space; when nothing answers, both
    // are empty and the title is " ", as the next tests expect.
    QCOMPARE(m.title, QStringLiteral("ACME M1"));
    QCOMPARE(m.imei, QStringLiteral("350000000000001"));
    // The own number keeps the quotes ownNumberFrom leaves on it.
    QCOMPARE(m.ownNumber, QStringLiteral("\"+10005550100\""));
    QCOMPARE(search.preselectedRow(), 0);
    // A missed ESC costs the echo setting only: "ATE0" went into the text.
    QCOMPARE(modem.commands(), missedEsc ? (QList<QByteArray>{"AT+CNUM", "ATI"})
                                         : (QList<QByteArray>{"ATE0", "AT+CNUM", "ATI"}));
    // ESC before the first command; a text entry left open sent nothing.
    QVERIFY(modem.received(ScriptedModem::At).startsWith('\x1B'));
    // The search's escape closed the text entry the modem was left in, and no message was
    // delivered.
    QVERIFY(!modem.inTextEntry());
    QVERIFY(modem.delivered().isEmpty());
}

// Twelve containers dev00 to dev11, three ports each, named after files in an empty temporary
// directory, so no port opens and nothing answers.
void TestModemSearch::atMostTenModemsAndClosedPorts()
{
    QTemporaryDir dir;
    QList<QextPortInfo> ports;
    for (int i = 0; i < 12; ++i) {
        // For i = 7 the container is "dev07".
        const QString c = QStringLiteral("dev%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString hw = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
        for (int k = 0; k < 3; ++k)
            ports.append(port(dir.filePath(QStringLiteral("%1-%2").arg(c).arg(k)), hw.arg(k, 2, 10, QLatin1Char('0')), c));
    }
    QextSerialEnumerator::setSource([ports] { return ports; });
    QStringList released;
    ModemSearch search(&open9600);
    // The release callback records each port handed to it and reports success.
    search.setRelease([&](const QString &name) {
        released.append(name);
        return true;
    });
    QSignalSpy finished(&search, &ModemSearch::finished);
    search.start(QextSerialEnumerator::listModemPorts(), QextSerialEnumerator::listSerialPorts(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // Twelve modems are listed but only ten are kept.
    QCOMPARE(search.modemCount(), 10);
    QCOMPARE(search.rows().size(), 10);
    QCOMPARE(search.rows().first().title, QStringLiteral(" ")); // nothing answered
    QCOMPARE(released.size(), 10); // each AT port that did not open was asked back once
    // No IMEI saved: of the modems that reported none, the last one.
    QCOMPARE(search.preselectedRow(), 9);
}

// The 1-10 ports get the stem "a.", which sorts before the 1-1 ports' "z."; every row below must
// hold ports of its own stem only.
void TestModemSearch::portsPairedByWholeContainerId()
{
    // USB ports 1-1 and 1-10: the one id begins with the other. The ports of
    // 1-10 are listed first, so a loose match hands 1-1's ports to it.
    QTemporaryDir dir;
    auto stemOf = [](const QString &container) {
        return container.endsWith(QLatin1String("1-10")) ? QStringLiteral("a.") : QStringLiteral("z.");
    };
    const QString hw = QStringLiteral("USB\\VID_12D1&PID_1001&MI_%1");
    QList<QextPortInfo> ports;
    for (const QString &c : {QStringLiteral("/sys/devices/usb1/1-1"), QStringLiteral("/sys/devices/usb1/1-10")}) {
        for (int k = 0; k < 3; ++k) {
            const QString name = dir.filePath(stemOf(c) + QString::number(k));
            ports.append(port(name, hw.arg(k, 2, 10, QLatin1Char('0')), c));
        }
    }
    QextSerialEnumerator::setSource([ports] { return ports; });
    ModemSearch search(&open9600);
    QSignalSpy finished(&search, &ModemSearch::finished);
    search.start(QextSerialEnumerator::listModemPorts(), QextSerialEnumerator::listSerialPorts(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    const QList<ModemInfo> rows = search.rows();
    QCOMPARE(rows.size(), 2);
    for (const ModemInfo &m : rows) {
        const QString stem = stemOf(m.containerId);
        QCOMPARE(QFileInfo(m.atPortName).fileName(), stem + QLatin1Char('0'));
        QCOMPARE(QFileInfo(m.audioPortName).fileName(), stem + QLatin1Char('1'));
        QCOMPARE(QFileInfo(m.pcuiPortName).fileName(), stem + QLatin1Char('2'));
    }
}

void TestModemSearch::portsOpenedOffTheWindowThread()
{
    // Opening a port writes its lock file to disk and sets the terminal up:
    // the window's thread never does it, nor reads or closes a probed port.
    ScriptedModem modem;
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    const QList<QextPortInfo> ports = portsOf(modem);
    QThread *const window = QThread::currentThread();
    QList<QThread *> openedOn;
    QList<QThread *> parentsOn;
    // Atomic because it is written on the thread that closes the port and read here on the test
    // thread.
    std::atomic<QThread *> closedOn{nullptr};
    // The opener records the thread it runs on and the thread of the parent it is given, then
    // hooks aboutToClose with the device as context to record the thread that closes it.
    ModemSearch search([&](const QString &name, QObject *parent) {
        openedOn.append(QThread::currentThread());
        parentsOn.append(parent->thread());
        QIODevice *device = open9600(name, parent);
        if (device) {
            QObject::connect(device, &QIODevice::aboutToClose, device,
                             [&closedOn] { closedOn = QThread::currentThread(); });
        }
        return device;
    });
    QSignalSpy finished(&search, &ModemSearch::finished);
    search.start(QextSerialEnumerator::modemInterfaces(ports), ports, QString());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(search.rows().value(0).imei, QStringLiteral("350000000000001"));
    // One modem, so exactly one open, and that open happens away from the test's own thread.
    QCOMPARE(openedOn.size(), 1);
    QVERIFY(openedOn.first() != window);
    // The device's parent lives on the thread that opened it.
    QCOMPARE(parentsOn.first(), openedOn.first());
    // Closing the port may happen after finished, so the check waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(closedOn.load() != nullptr, 5000);
    QCOMPARE(closedOn.load(), openedOn.first());
    QVERIFY(openableAgain(modem.stationPort(ScriptedModem::At)));
}

void TestModemSearch::endsMidSearch_data()
{
    QTest::addColumn<bool>("pulledOut");
    QTest::newRow("the search deleted (the dialog closed)") << false;
    QTest::newRow("the modem pulled out") << true;
}

void TestModemSearch::endsMidSearch()
{
    // A silent modem: the probe waits for its replies when the dialog goes
    // away or the modem is pulled out.
    QFETCH(bool, pulledOut);
    ScriptedModem modem;
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    // With every reply empty, the probe only waits; waiting until "ATE0" has arrived makes sure
    // the probe is under way before the search is ended.
    silence(modem);
    const QList<QextPortInfo> ports = portsOf(modem);
    auto search = std::make_unique<ModemSearch>(&open9600);
    QSignalSpy finished(search.get(), &ModemSearch::finished);
    search->start(QextSerialEnumerator::modemInterfaces(ports), ports, QString());
    QTRY_VERIFY_WITH_TIMEOUT(modem.received(ScriptedModem::At).contains("ATE0"), 5000);
    if (pulledOut) {
        // Hanging up the AT side stands for pulling the modem out.
        modem.hangUp(ScriptedModem::At);
        // The probe runs out of time-outs and the modem shows without a name.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(search->rows().size(), 1);
        QCOMPARE(search->rows().first().title, QStringLiteral(" "));
        QVERIFY(search->rows().first().imei.isEmpty());
        return;
    }
    // Deletes the search while its probe still waits for replies.
    search.reset();
    // Closed on its own thread: the port is free again, its lock gone.
    const QString at = modem.stationPort(ScriptedModem::At);
    QTRY_VERIFY_WITH_TIMEOUT(openableAgain(at), 5000);
    // A search deleted mid-probe never emits finished.
    QCOMPARE(finished.size(), 0);
}

void TestModemSearch::quittingMidSearch()
{
    // The whole program ends while the serial port thread holds a port: it
    // ends cleanly (no thread destroyed while it runs) and closes the port.
    ScriptedModem modem;
    QVERIFY2(modem.start(), qPrintable(modem.error()));
    silence(modem);
    const QString at = modem.stationPort(ScriptedModem::At);
    // Runs this same test binary again with --quit-mid-search, which main() sends to
    // quitMidSearch().
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-mid-search"), at});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Exit code 3 would mean the child's ten-second guard ended it, not the queued quit.
    QVERIFY2(child.exitCode() == 0, errors.constData());
    // Qt warns on stderr, with a message starting "QThread", when a thread object is destroyed
    // while its thread still runs.
    QVERIFY2(!errors.contains("QThread"), errors.constData());
    // The child prints "port open" once, only after the port opened.
    QCOMPARE(child.readAllStandardOutput(), QByteArray("port open\n"));
    QVERIFY(!lockFileLeft(at)); // closed before the end, not merely left to a dead process
    QVERIFY(openableAgain(at));
}

int main(int argc, char **argv)
{
    // Checked before any application object exists, so the child runs only quitMidSearch() with
    // its own QCoreApplication and never the tests.
    if (argc == 3 && qstrcmp(argv[1], "--quit-mid-search") == 0)
        return quitMidSearch(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    TestModemSearch test;
    // Sets the source path that QFINDTESTDATA uses, then runs every private slot of the test
    // object in order.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_modemsearch.moc"
