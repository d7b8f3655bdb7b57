#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The optional hourly file log. It is off unless a switch is given on the command
// line: "-D"/"-d" debug, "-W"/"-w" warning, "-C"/"-c" critical, "-F"/"-f" fatal.
// Every message opens the file of its hour beside the executable, appends one
// line and closes it again.
namespace FileLog {

struct Switches
{
    bool debug = false;
    bool warning = false;
    bool critical = false;
    bool fatal = false;

    bool any() const { return debug || warning || critical || fatal; }
};

// Reads the switches from the argument list (the program name first, as
// QCoreApplication::arguments() gives it). Each argument is matched whole and
// case-sensitively; anything else is ignored.
Switches parseArguments(const QStringList &arguments);

// "<dir>/log" + "yyyyMMddhh" of the local time + ".txt".
QString fileName(const QString &directory, const QDateTime &localTime);

// One line of the file, "[dd.MM.yyyy hh:mm:ss.zzz] <Type> - <text>\n"; empty for
// a message type that is never written (info).
QString formatLine(QtMsgType type, const QDateTime &localTime, const QString &text);

// Whether a message of this type passes the switches.
bool passes(const Switches &switches, QtMsgType type);

// Sets the process-wide switches and the directory of the files and, when at
// least one switch is on, installs the handler. Returns whether it did. Without
// the debug switch debug messages are not written anywhere (stderr included).
bool install(const Switches &switches, const QString &directory);

// The handler itself (also callable directly, for example from tests).
void fileMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// The switches in force (all false until install()).
Switches current();

// Ends a process in which the station could not begin (the toolkit cannot
// reach the window system: no display): `message` goes to stderr, and into
// the log file when any switch is on, as a fatal line whichever switch it is
// (it is the run's only line); then the process ends with exit code 1 (no
// core file).
[[noreturn]] void endUnstarted(const QString &message);

// Ends the process after a fatal failure: `message` goes out as a fatal message
// through the handler in force (into the file with "-F"), without the toolkit's
// abort, and the process ends with exit code 1 (no core file). Nothing is
// destroyed on the way out, so threads still running cannot trip over it.
[[noreturn]] void endProcess(const QString &message);

} // namespace FileLog
