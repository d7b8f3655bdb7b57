#include "store/filelog.h"

#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

namespace FileLog {

namespace {
// Set once by install() before the handler is put in place; read-only afterwards.
// Both outlive every static object: a message can come while the program's
// statics are destroyed after main, and the handler must still find its folder.
Switches g_switches;
QString *g_directory = nullptr;
} // namespace

Switches parseArguments(const QStringList &arguments)
{
    Switches s;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("-D") || arg == QLatin1String("-d"))
            s.debug = true;
        else if (arg == QLatin1String("-C") || arg == QLatin1String("-c"))
            s.critical = true;
        else if (arg == QLatin1String("-W") || arg == QLatin1String("-w"))
            s.warning = true;
        else if (arg == QLatin1String("-F") || arg == QLatin1String("-f"))
            s.fatal = true;
    }
    return s;
}

QString fileName(const QString &directory, const QDateTime &localTime)
{
    return directory + QLatin1String("/log") + localTime.toString(QStringLiteral("yyyyMMddhh"))
        + QLatin1String(".txt");
}

QString formatLine(QtMsgType type, const QDateTime &localTime, const QString &text)
{
    const char *format = nullptr;
    switch (type) {
    case QtDebugMsg:
        format = "%1 Debug - %2\n";
        break;
    case QtWarningMsg:
        format = "%1 Warning - %2\n";
        break;
    case QtCriticalMsg:
        format = "%1 Critical - %2\n";
        break;
    case QtFatalMsg:
        format = "%1 Fatal - %2\n";
        break;
    default:
        return QString();
    }
    const QString stamp = QLatin1Char('[') + localTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"))
        + QLatin1Char(']');
    return QString::fromLatin1(format).arg(stamp, text);
}

bool passes(const Switches &s, QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return s.debug;
    case QtWarningMsg:
        return s.warning;
    case QtCriticalMsg:
        return s.critical;
    case QtFatalMsg:
        return s.fatal;
    default:
        return false; // info and anything unknown are never written
    }
}

bool install(const Switches &switches, const QString &directory)
{
    g_switches = switches;
    // Never freed (see above); a later install (tests) takes the same one.
    if (g_directory)
        *g_directory = directory;
    else
        g_directory = new QString(directory);
    // Debug lines (one or more per event) go nowhere, not even to stderr, unless
    // the operator asked for them; QT_LOGGING_RULES still overrides this.
    QLoggingCategory::setFilterRules(switches.debug ? QString() : QStringLiteral("default.debug=false"));
    if (!switches.any())
        return false;
    qInstallMessageHandler(fileMessageHandler);
    return true;
}

Switches current()
{
    return g_switches;
}

namespace {

void appendLine(QtMsgType type, const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    QFile file(fileName(g_directory ? *g_directory : QString(), now));
    // Opened without text mode: the lines end with LF on every platform here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream << formatLine(type, QDateTime::currentDateTime(), text);
    stream.flush();
    file.flush();
    file.close();
}

} // namespace

void fileMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (!passes(g_switches, type))
        return;
    appendLine(type, text);
    // For a fatal message the toolkit ends the process once the handler returns.
}

void endUnstarted(const QString &message)
{
    std::fputs(qUtf8Printable(message), stderr);
    std::fputc('\n', stderr);
    if (g_switches.any())
        appendLine(QtFatalMsg, message);
    std::fflush(nullptr);
    std::_Exit(1);
}

void endProcess(const QString &message)
{
    // The handler in force, read without changing it for longer than the two calls.
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);
    if (handler) {
        handler(QtFatalMsg, QMessageLogContext(), message);
    } else {
        std::fputs(qUtf8Printable(message), stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace FileLog
