// The real program and a XEL-08 that calls in on TCP port 7500: the controller
// becomes a node of the tree (found by its name over the accessibility bus) and a
// stored row; after a quit and a new start the same identity takes that node
// again instead of making a second one, and the node, whose controller calls in
// soon after the start, never counts as lost. A settings save whose link drops
// in the middle is told in the log file and in a box, and nothing of it is sent
// again when the controller calls back.
#include <QRegularExpression>
#include <QTest>

#include "sqlshell.h"
#include "stationharness.h"
#include "core/eventcodes.h"
#include "xel/devicetext.h"
#include "xellinkpeer.h"

namespace {

constexpr quint64 kIdentity = 0x00004E5A17C0FFEEull;
constexpr quint64 kCutIdentity = 0x00004E5A17C0CA7Eull;
const QString kMain = QStringLiteral("XEL Dozidez");

} // namespace

class tst_XelLinkE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString missing = (StationHarness::missingTools() + QLatin1Char(' ')
                                 + StationHarness::missingAccessibilityTools()).trimmed();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
        if (PeerProcess::findProgram(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        if (!StationHarness::stationPortsBindable())
            QSKIP("the station's fixed ports (UDP 162 and 7754, TCP 7500) are not free here");
    }

    void controllerIsPlacedStoredAndFoundAgain()
    {
        StationHarness h;
        QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
        QVERIFY(h.startAccessibility());
        QVERIFY(h.startStation({QStringLiteral("-D")}));
        QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
        QCOMPARE(windows.size(), 1);
        const QString db = h.workDir() + QStringLiteral("/database.db3");

        // The controller keeps its name in Windows-1251.
        const QString name = QStringLiteral("Склад-7");
        QString error;
        int nodeId = 0;
        {
            XelLinkPeer peer(kIdentity, DeviceText::toDevice(name));
            peer.connectTo(7500);
            QVERIFY(peer.waitConnected());
            QTRY_VERIFY_WITH_TIMEOUT(h.logText().contains("Create new XEL"), 15000);
            QVERIFY2(h.findDeviceRow(name, QStringLiteral("XEL Dozidez"), 20000, &error), qPrintable(error));
            const QString select = QStringLiteral("SELECT id, name, type, ifnull(ipaddr, '') FROM initdata WHERE macID = %1")
                                       .arg(kIdentity);
            QTRY_COMPARE_WITH_TIMEOUT(sqlRows(db, select).size(), 1, 10000);
            const QStringList row = sqlRows(db, select).first().split(QLatin1Char('|'));
            QCOMPARE(row.mid(1), (QStringList{name, QStringLiteral("2"), QString()}));
            nodeId = row.first().toInt();
            QVERIFY(nodeId > 0);
            // The link is polled.
            QTRY_VERIFY_WITH_TIMEOUT(peer.statusAnswers() >= 2, 10000);
            QVERIFY(h.quitFromTray(windows.first()));
        }

        // A new start: the node is there before its controller calls; when it
        // calls, it takes that node.
        const int logBefore = int(h.logText().size());
        QVERIFY(h.startStation({QStringLiteral("-D")}));
        windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
        QCOMPARE(windows.size(), 1);
        QVERIFY2(h.findDeviceRow(name, QStringLiteral("XEL Dozidez"), 20000, &error), qPrintable(error));
        XelLinkPeer peer(kIdentity, DeviceText::toDevice(name));
        peer.connectTo(7500);
        QVERIFY(peer.waitConnected());
        QTRY_VERIFY_WITH_TIMEOUT(h.logText().mid(logBefore).contains("find exist XEL"), 15000);
        QVERIFY(!h.logText().mid(logBefore).contains("Create new XEL"));
        QTRY_VERIFY_WITH_TIMEOUT(peer.statusAnswers() >= 2, 10000);
        QCOMPARE(sqlRows(db, QStringLiteral("SELECT id FROM initdata WHERE type = 2")),
                 QStringList{QString::number(nodeId)});
        QVERIFY(h.quitFromTray(windows.first()));
        // The node waited for its controller, which called in: it never counted as
        // lost, so there is neither a lost nor a restored event.
        QCOMPARE(sqlRows(db,
                     QStringLiteral("SELECT type FROM logdata WHERE id = %1 AND type IN (%2, %3)")
                         .arg(nodeId)
                         .arg(EventCode::ConnectionLost)
                         .arg(EventCode::ConnectionRestored)),
            QStringList());
    }

    void saveCutShortIsTold()
    {
        StationHarness h;
        QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
        QVERIFY(h.startAccessibility());
        // Warnings reach the log file too.
        QVERIFY(h.startStation({QStringLiteral("-D"), QStringLiteral("-W")}));
        const QStringList windows = h.waitForWindows(kMain, 20000);
        QCOMPARE(windows.size(), 1);

        const QString name = QStringLiteral("Склад-9");
        XelLinkPeer peer(kCutIdentity, DeviceText::toDevice(name));
        peer.setStatus(XelLinkPeer::quietStatus());
        peer.connectTo(7500);
        QVERIFY(peer.waitConnected());
        QTRY_VERIFY_WITH_TIMEOUT(h.logText().contains("Create new XEL"), 15000);
        // Its page (its row chosen, Enter), once its first status has come.
        QString error;
        QVERIFY2(h.clickDeviceRow(name, kMain, 20000, &error), qPrintable(error));
        h.keyIn(windows.first(), QStringLiteral("Return"));
        QVERIFY2(h.find(QStringLiteral("Save"), QStringLiteral("push button"), kMain, 20000, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(peer.statusAnswers() >= 2, 10000);

        // The controller drops its link after 5 of the save's SetParam frames.
        peer.setCloseAfterSetParams(5);
        QVERIFY2(h.press(QStringLiteral("Save"), QStringLiteral("push button"), kMain, 15000, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(!peer.isConnected(), 10000);
        QStringList read = peer.frames().filter(QRegularExpression(QStringLiteral("^fe(20|30)")));
        QCOMPARE(read.size(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(h.logText().contains("settings save over the link cut short"), 10000);
        const QByteArray log = h.logText();
        const QByteArray told = log.mid(log.indexOf("settings save over the link cut short"));
        QVERIFY2(log.contains("Warning - XelForm " + name.toUtf8()) && told.contains("sent, not confirmed: Loop #1: Type;")
                     && told.left(told.indexOf('\n')).contains("the command to apply the settings"),
                 log.constData());

        // The box over the window says it, with the settings.
        const QStringList box = h.read(kMain, QStringLiteral("alert"), QString(), 15000, &error);
        const QString boxText = box.join(QLatin1Char('\n'));
        QVERIFY2(boxText.contains(name + QStringLiteral(": the settings save over the link was cut short"))
                     && boxText.contains(QLatin1String("Sent, but not confirmed by the device:"))
                     && boxText.contains(QLatin1String("Humidity, %: Lower threshold")),
                 qPrintable(boxText + error));

        // It calls back: polled again, and the save is not sent again.
        peer.clearFrames();
        const int answers = peer.statusAnswers();
        peer.connectTo(7500);
        QVERIFY(peer.waitConnected());
        QTRY_VERIFY_WITH_TIMEOUT(peer.statusAnswers() >= answers + 3, 15000);
        read = peer.frames().filter(QRegularExpression(QStringLiteral("^fe(20|30)")));
        QVERIFY2(read.isEmpty(), qPrintable(read.join(QLatin1Char(' '))));
        QVERIFY(h.quitFromTray(windows.first()));
    }
};

QTEST_GUILESS_MAIN(tst_XelLinkE2E)
#include "tst_xellink_e2e.moc"
