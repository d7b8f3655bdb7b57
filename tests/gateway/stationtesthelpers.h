#pragma once

#include <functional>

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "app/stationports.h"

class BaseDevice;
struct GatewayDesc;
class MainWindow;
class QObject;
class QTemporaryDir;

// Helpers of the tests that run the main window (or the real program) against
// the event database.

// Makes `dir` the working directory, with the alarm sound in it where the
// program looks for it; `oldCwd` gets the directory to go back to. False when
// `dir` is not usable.
bool enterStationDir(const QTemporaryDir &dir, QString *oldCwd);
// Free loopback ports for every listener of the station.
StationPorts freeStationPorts();

// Clicks `button` in the first visible message box once control is back in the
// event loop (the alarm questions open without a nested loop).
void clickBoxButtonSoon(QObject *context, QMessageBox::StandardButton button);

// The rows of `select` on the database file, each its fields joined by blanks;
// empty when the file cannot be read. Opened read-only.
QStringList storedRows(const QString &databasePath, const QString &select);
// The "logdata" rows of the database file, oldest first, each as
// "id date type channel"; empty when the file cannot be read. Opened read-only.
QStringList storedEvents(const QString &databasePath);
// How many of them carry event type `type`.
int storedEventCount(const QString &databasePath, int type);

// Runs the event loop, as the program does, until `done` holds (looked at every
// few milliseconds) or `timeoutMs` has passed; true when it held. QTRY_* and
// QTest::qWait sleep up to 10 ms between passes of the event loop, and a form's
// chain sends its next request from the pass that delivers the answer: there a
// sweep of a device's tables goes at one request a pass (a minute for the
// gateway's), where the program's own loop goes as fast as the device answers.
bool runEventsUntil(const std::function<bool()> &done, int timeoutMs);

// Where a form's request chain stands, for the message of a failed wait on its
// connection: the request out (its wait running or not), the requests queued,
// the unanswered ones counted, and the client's count of answers and of answers
// it dropped. A form with nothing out
// and nothing queued asks its device nothing, and so never loses it.
QByteArray chainState(const BaseDevice *form);

// A gateway node named `name` under the window's root object, with its form;
// without an address its form sends nothing.
GatewayDesc *addStationGateway(MainWindow *window, const QString &name);

// The device's connection is lost as its polls see it: as many missed answers
// as its threshold, one after another.
void loseConnection(BaseDevice *form);

// Ends a main window and its device forms, which have no parent: the forms go
// first, as a removed node's do.
void deleteStation(MainWindow *window);

// Runs `test` with a QApplication whose settings live in a temporary directory.
int runWithPrivateSettings(QObject *test, int argc, char **argv);
