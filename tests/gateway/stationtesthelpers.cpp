#include "stationtesthelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "eventwait.h"
#include "peerprocess.h"

bool enterStationDir(const QTemporaryDir &dir, QString *oldCwd)
{
    if (!dir.isValid())
        return false;
    *oldCwd = QDir::currentPath();
    if (!QDir::setCurrent(dir.path()))
        return false;
    QFile::copy(QString::fromLocal8Bit(qgetenv("DOZ_SOURCE_DIR")) + QStringLiteral("/resources/sounds/alarm.wav"),
                dir.filePath(QStringLiteral("alarm.wav")));
    return true;
}

StationPorts freeStationPorts()
{
    StationPorts ports;
    ports.snmpRequest = PeerProcess::freeUdpPort();
    ports.snmpTrap = PeerProcess::freeUdpPort();
    ports.snmpAgent = PeerProcess::freeUdpPort();
    ports.xelLink = PeerProcess::freeTcpPort();
    return ports;
}

bool runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    return EventWait::until(done, timeoutMs);
}

void clickBoxButtonSoon(QObject *context, QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, context, [button] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible() && box->button(button)) {
                box->button(button)->click();
                return;
            }
        }
    });
}

QStringList storedEvents(const QString &databasePath)
{
    QStringList rows;
    const QString connection = QStringLiteral("stored-events");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT id, date, type, channel FROM logdata ORDER BY rowid"))) {
                while (q.next())
                    rows << QStringLiteral("%1 %2 %3 %4")
                                .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                     q.value(3).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

int storedEventCount(const QString &databasePath, int type)
{
    int count = 0;
    for (const QString &row : storedEvents(databasePath))
        count += row.section(QLatin1Char(' '), 2, 2).toInt() == type ? 1 : 0;
    return count;
}

int runWithPrivateSettings(QObject *test, int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    return QTest::qExec(test, argc, argv);
}
