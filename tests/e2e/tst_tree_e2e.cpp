// The object tree of the real program: an object and a gateway added through
// the tool bar's shortcuts survive a quit and a new start, in their places.
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "stationharness.h"

namespace {

// The node paths the program placed, in order, from its debug log.
QStringList placedPaths(const QByteArray &log)
{
    QStringList paths;
    const QRegularExpression line(QStringLiteral("(?:insertNodeItem|addFuncNode) \"([^\"]*)\""));
    auto it = line.globalMatch(QString::fromUtf8(log));
    while (it.hasNext())
        paths << it.next().captured(1).replace(QStringLiteral("\\\\"), QStringLiteral("\\")); // qDebug doubles backslashes
    return paths;
}

QString storedRows(const QString &file)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2erows"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT id, name, type, ipaddr, parent FROM initdata ORDER BY id"), db);
            while (q.next())
                rows << QStringLiteral("%1:%2:%3:%4@%5")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toString())
                            .arg(q.value(2).toInt())
                            .arg(q.value(3).toString())
                            .arg(q.value(4).toInt());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2erows"));
    return rows.join(QLatin1Char(' '));
}

} // namespace

class tst_TreeE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString missing = StationHarness::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("missing tools: ") + missing));
        if (!StationHarness::udpBindable(162))
            QSKIP("UDP port 162 cannot be bound here (needs root or a free port)");
    }

    void treeSurvivesRestart()
    {
        StationHarness h;
        QVERIFY2(h.startDisplay(true), qPrintable(h.displayError()));
        QVERIFY(h.startStation({QStringLiteral("-D")}));
        QStringList windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
        QCOMPARE(windows.size(), 1);
        const QString main = windows.first();

        // Ctrl+O: the object dialog with the first free name; Return takes it.
        h.keyIn(main, QStringLiteral("ctrl+o"));
        const QStringList objectDialog = h.waitForWindows(QStringLiteral("Add objects"), 10000);
        QCOMPARE(objectDialog.size(), 1);
        h.keyIn(objectDialog.first(), QStringLiteral("Return"));
        for (QDeadlineTimer deadline(20000);
             !deadline.hasExpired() && !h.waitForWindows(QStringLiteral("Add objects"), 0).isEmpty();)
            QTest::qWait(200);

        // Ctrl+D: the wizard; a gateway with the first free name at an address.
        h.keyIn(main, QStringLiteral("ctrl+d"));
        const QStringList wizard = h.waitForWindows(QStringLiteral("Add new device"), 10000);
        QCOMPARE(wizard.size(), 1);
        h.keyIn(wizard.first(), QStringLiteral("alt+n"));
        QTest::qWait(500);
        // The final page's fields and buttons sit at fixed places in the 571 x 401
        // wizard: the address field, then Finish (which has no shortcut).
        const auto clickAt = [&](int x, int y) {
            h.x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), wizard.first(),
                                            QString::number(x), QString::number(y), QStringLiteral("click"),
                                            QStringLiteral("1")});
        };
        clickAt(330, 134);
        h.x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                        QStringLiteral("127.0.0.9")});
        clickAt(432, 379);

        // Stored once the wizard ends: read until the device row is there.
        const QString expected = QStringLiteral("0:Objects:0:@0 1:Point_1:0:@0 2:Device_1:1:127.0.0.9@1");
        QString rows;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(200)) {
            rows = storedRows(h.workDir() + QStringLiteral("/database.db3"));
            if (rows == expected)
                break;
        }
        QCOMPARE(rows, expected);
        QVERIFY(h.quitFromTray(main));
        QCOMPARE(placedPaths(h.logText()),
                 (QStringList{QStringLiteral("Point_1"), QStringLiteral("Point_1\\Device_1")}));

        // The second start places the same nodes under the same parents.
        const int before = placedPaths(h.logText()).size();
        QVERIFY(h.startStation({QStringLiteral("-D")}));
        windows = h.waitForWindows(QStringLiteral("XEL Dozidez"), 20000);
        QCOMPARE(windows.size(), 1);
        QStringList placed;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && placed.size() < 2; QTest::qWait(200))
            placed = placedPaths(h.logText()).mid(before);
        QCOMPARE(placed, (QStringList{QStringLiteral("Point_1"), QStringLiteral("Point_1\\Device_1")}));
        QVERIFY(h.quitFromTray(windows.first()));
        QCOMPARE(storedRows(h.workDir() + QStringLiteral("/database.db3")), rows);
    }
};

QTEST_GUILESS_MAIN(tst_TreeE2E)
#include "tst_tree_e2e.moc"
