// The real station program on a private display: a XEL-08 added through the
// wizard's "Connect to configured device" choice at 127.0.0.4 (the simulator on
// the station's fixed agent port) is placed, stored and polled; its loop alarm is
// stored as an event and raises the station's alarm.
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "stationharness.h"
#include "stationtesthelpers.h"
#include "xelsimulator.h"

namespace {

const QString kDevice = QStringLiteral("127.0.0.4");

bool bindable(const QHostAddress &address, quint16 port)
{
    QUdpSocket s;
    return s.bind(address, port);
}

// "id:name:type:address" of every stored node.
QStringList storedNodes(const QString &path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("xel-e2e"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT id, name, type, ipaddr FROM initdata ORDER BY id"), db);
            while (q.next())
                rows << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                          q.value(2).toString(), q.value(3).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("xel-e2e"));
    return rows;
}

} // namespace

class TestXelE2E : public QObject
{
    Q_OBJECT
private slots:
    void addedThroughTheWizardAndPolled();
};

void TestXelE2E::addedThroughTheWizardAndPolled()
{
    const QString missing = StationHarness::missingTools();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
    if (!bindable(QHostAddress::Any, 162) || !bindable(QHostAddress::Any, 7754)
        || !bindable(QHostAddress(kDevice), 161))
        QSKIP("the station's fixed ports (162, 7754, 127.0.0.4:161) are not free here");

    QTemporaryDir simDir;
    XelSimulator sim;
    // Without the checksum object, so that no settings question stops the poll.
    QVERIFY2(sim.start({kDevice}, 161, simDir.path(), false), qPrintable(sim.errorString()));
    StationHarness h;
    QVERIFY(h.startDisplay(true));
    QVERIFY(h.startStation({QStringLiteral("-D")}));
    const QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
    QCOMPARE(windows.size(), 1);
    const QString main = windows.first();

    // Ctrl+D: the wizard. The kind page: XEL-08 (the third choice); the method
    // page: "Connect to configured device" (the third); the address; Finish.
    h.keyIn(main, QStringLiteral("ctrl+d"));
    const QStringList wizard = h.waitForWindows(QStringLiteral("Add new device"), 10000);
    QCOMPARE(wizard.size(), 1);
    const auto clickAt = [&](int x, int y) {
        h.x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), wizard.first(),
                                        QString::number(x), QString::number(y), QStringLiteral("click"),
                                        QStringLiteral("1")});
        QTest::qWait(300);
    };
    // The first choice has the focus and is selected; the arrows move the choice.
    h.keyIn(wizard.first(), QStringLiteral("Down"));
    h.keyIn(wizard.first(), QStringLiteral("Down"));
    h.keyIn(wizard.first(), QStringLiteral("alt+n"));
    QTest::qWait(500);
    h.keyIn(wizard.first(), QStringLiteral("alt+n"));
    QTest::qWait(500);
    // The address field of the last page has the focus.
    h.x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), kDevice});
    clickAt(432, 379);
    QTest::qWait(1000);

    const QString db = h.workDir() + QStringLiteral("/database.db3");
    // Placed and stored as a XEL-08 at its address; the download renames it.
    QTRY_VERIFY_WITH_TIMEOUT(storedNodes(db).join(QLatin1Char(' ')).contains(QStringLiteral(":2:") + kDevice), 20000);
    const QString node = storedNodes(db).last();
    const int id = node.section(QLatin1Char(':'), 0, 0).toInt();
    QVERIFY(id > 0);

    // Polled: loop 2 into alarm is stored with its channel, and raises the alarm.
    QTest::qWait(3000);
    QVERIFY(sim.setInteger(QStringLiteral(".5.3.1.1.3.1"), 2));
    QTRY_VERIFY_WITH_TIMEOUT(storedEvents(db).join(QLatin1Char('|')).contains(QStringLiteral(" 44 1")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(h.logText().contains("enableAlarm"), 10000);
    QVERIFY(h.stationRunning());
}

QTEST_GUILESS_MAIN(TestXelE2E)
#include "tst_xel_e2e.moc"
