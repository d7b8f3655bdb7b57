// The connection watchdog re-creates the SNMP sockets after three all-lost
// checks. A port that cannot be bound again ends the station as at start: the
// box, the events queued so far stored, exit code 1. The station runs in a child
// process (this program with --child), since it ends.
#include <QDateTime>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <cstdio>

#include "app/mainwindow.h"
#include "snmp/basedevice.h"
#include "stationports_test.h"
#include "stationtesthelpers.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"

namespace {

// The child: a station on free ports with one device that is lost; the port
// named by `held` ("request" or "trap") is taken by another socket before the
// watchdog's third check, so that re-creating the sockets fails on it.
int runChild(int argc, char **argv, const QString &held)
{
    QApplication app(argc, argv);
    const StationPorts ports = freePorts();
    MainWindow w(nullptr, ports);
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Gateway;
    node->name = QStringLiteral("silent");
    node->parent = w.nodeRegistry().nodes.first();
    node->id = w.nodeRegistry().takeId();
    w.treeController()->addDev(node);
    node->form->setDeviceLost(true);
    node->form->currentEvent().time = QDateTime::currentDateTime();
    node->form->currentEvent().code = EventCode::ConnectionLost;
    node->form->currentEvent().channel = EventTable::NoChannel;
    w.xelEvent(node); // queued for the database thread, stored before the end

    // The client remembers the ports it was last asked for: point one of them at
    // a port that another socket holds.
    QUdpSocket holder;
    if (!holder.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 3;
    const bool request = held == QLatin1String("request");
    const SnmpClient::BindResult first = request ? w.snmpClient().bindSockets(holder.localPort(), ports.snmpTrap)
                                                 : w.snmpClient().bindSockets(ports.snmpRequest, holder.localPort());
    if (first == SnmpClient::Bound)
        return 4;

    // The box is answered as an operator would; its text goes to stdout.
    QTimer boxWatch;
    QObject::connect(&boxWatch, &QTimer::timeout, &boxWatch, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                std::printf("box: %s|%s\n", qPrintable(box->windowTitle()),
                            qPrintable(box->text().replace(QLatin1Char('\n'), QLatin1Char(' '))));
                std::fflush(stdout);
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    boxWatch.start(20);
    for (int check = 1; check <= 3; ++check) {
        int flags = 1;
        w.alarmCentre()->checkConnections(&flags);
        std::printf("check %d streak %d\n", check, w.alarmCentre()->lostStreak());
        std::fflush(stdout);
    }
    return 0; // not reached when the watchdog ends the station
}

} // namespace

class TestWatchdogRebind : public QObject
{
    Q_OBJECT
private slots:
    void portTakenEndsStation_data();
    void portTakenEndsStation();
};

void TestWatchdogRebind::portTakenEndsStation_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("box");
    QTest::newRow("request port") << QStringLiteral("request")
                                  << QStringLiteral("box: XEL Dozidez|Can't use port 7754!\r Maybe the application "
                                                    "is already running.");
    QTest::newRow("trap port") << QStringLiteral("trap") << QStringLiteral("box: |Can't use port 162");
}

void TestWatchdogRebind::portTakenEndsStation()
{
    QFETCH(QString, held);
    QFETCH(QString, box);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    child.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), held});
    QVERIFY(child.waitForStarted(10000));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        QFAIL("the station did not end");
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    // Two checks count, the third re-creates the sockets and ends the station
    // after the box.
    QVERIFY2(out.contains(QStringLiteral("check 1 streak 1\ncheck 2 streak 2\n")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("check 3")), qPrintable(out));
    QVERIFY2(out.contains(box + QLatin1Char('\n')), qPrintable(out));
    // The event queued before is in the database.
    QCOMPARE(storedEventCount(dir.filePath(QStringLiteral("database.db3")), EventCode::ConnectionLost), 1);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLatin1(argv[2]));
    QCoreApplication app(argc, argv);
    TestWatchdogRebind test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_watchdogrebind.moc"
