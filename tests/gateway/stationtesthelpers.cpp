/*
 * Helpers shared by the station tests. They set up a working directory and free ports, run the
 * event loop until a condition holds, and click message boxes from a queued call. They also read
 * rows back from the SQLite event database, add and tear down gateway nodes, and run a test under
 * a throw-away settings directory. chainState turns a form's request state into one line for
 * failure messages.
 */
#include "stationtesthelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/mainwindow.h"
#include "eventwait.h"
#include "peerprocess.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "snmp/basedevice.h"
#include "snmp/snmpclient.h"
#include "tree/treecontroller.h"

// The old directory is recorded only after `dir` proves valid. If the change of directory then
// fails, false is returned with `oldCwd` already set.
bool enterStationDir(const QTemporaryDir &dir, QString *oldCwd)
{
    if (!dir.isValid())
        return false;
    *oldCwd = QDir::currentPath();
    if (!QDir::setCurrent(dir.path()))
        return false;
    // The result of the copy is ignored, so a missing sound file does not fail the setup.
    // QFile::copy does not overwrite an existing file.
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

QByteArray chainState(const BaseDevice *form)
{
    if (!form)
        return QByteArrayLiteral("no form");
    const QTimer *wait = form->requestTimer();
    // Gives e.g. "request 5 (code 3) pending, 2 queued, answer timer 1200 ms left, 0 unanswered,
    // lost no".
    QString text = QStringLiteral("request %1 (code %2)%3, %4 queued, answer timer %5, %6 unanswered, lost %7")
                       .arg(form->requestId())
                       .arg(form->requestCode())
                       .arg(form->requestPending() ? QStringLiteral(" pending") : QString())
                       .arg(form->requestQueue().size())
                       .arg(wait->isActive() ? QStringLiteral("%1 ms left").arg(wait->remainingTime())
                                             : QStringLiteral("stopped"))
                       .arg(form->lostCount())
                       .arg(form->deviceLost() ? QStringLiteral("yes") : QStringLiteral("no"));
    // The client part is added only when the form has a client.
    if (const SnmpClient *client = form->snmpClient()) {
        const SnmpClient::Counters c = client->counters();
        text += QStringLiteral("; client: %1 pending, %2 answers, %3 dropped")
                    .arg(client->pendingCount())
                    .arg(c.answers)
                    .arg(c.unexpectedAnswers);
    }
    return text.toUtf8();
}

bool runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    return EventWait::until(done, timeoutMs);
}

void clickBoxButtonSoon(QObject *context, QMessageBox::StandardButton button)
{
    // With a zero delay the lambda runs once the event loop takes over again. It is dropped if
    // `context` is destroyed first.
    QTimer::singleShot(0, context, [button] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Clicks only the first visible box offering the button. If there is none, nothing is
            // clicked and nothing retries.
            if (box && box->isVisible() && box->button(button)) {
                box->button(button)->click();
                return;
            }
        }
    });
}

// The database handle lives in the inner block so it is gone before removeDatabase. Qt warns when
// a connection is removed while a handle still uses it.
QStringList storedRows(const QString &databasePath, const QString &select)
{
    QStringList rows;
    const QString connection = QStringLiteral("stored-rows");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(select)) {
                // Column count taken from the result, so any select works; values become strings
                // via QVariant.
                const int columns = q.record().count();
                while (q.next()) {
                    QStringList fields;
                    for (int i = 0; i < columns; ++i)
                        fields << q.value(i).toString();
                    rows << fields.join(QLatin1Char(' '));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

QStringList storedEvents(const QString &databasePath)
{
    return storedRows(databasePath, QStringLiteral("SELECT id, date, type, channel FROM logdata ORDER BY rowid"));
}

int storedEventCount(const QString &databasePath, int type)
{
    int count = 0;
    // Field 2 of a row is its third blank-separated word, the type in "id date type channel".
    for (const QString &row : storedEvents(databasePath))
        count += row.section(QLatin1Char(' '), 2, 2).toInt() == type ? 1 : 0;
    return count;
}

GatewayDesc *addStationGateway(MainWindow *window, const QString &name)
{
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Gateway;
    node->name = name;
    // Requires the registry to hold at least one node; the first is taken as the root object.
    node->parent = window->nodeRegistry().nodes.first();
    node->id = window->nodeRegistry().takeId();
    window->treeController()->addDev(node);
    return node;
}

void loseConnection(BaseDevice *form)
{
    // Each call counts as one missed answer; lostThreshold() calls in a row reach the lost state.
    for (uint i = 0; i < form->lostThreshold(); ++i)
        form->setLostConnection(true);
}

void deleteStation(MainWindow *window)
{
    if (!window)
        return;
    // Outstanding requests are cancelled and each form is deleted and cleared before the window
    // goes.
    for (GatewayDesc *node : std::as_const(window->nodeRegistry().nodes)) {
        if (node->form) {
            node->form->cancelRequest();
            delete node->form;
            node->form = nullptr;
        }
    }
    delete window;
}

int runWithPrivateSettings(QObject *test, int argc, char **argv)
{
    // Declared before the application, so the directory outlives it. XDG_CONFIG_HOME is set before
    // QApplication exists so that settings resolve into it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    return QTest::qExec(test, argc, argv);
}
