/*
 * Runs the sqlite3 shell read-only in batch mode on a database file, and hands back its output as
 * rows, or only the first field of the first row.
 */
#include "sqlshell.h"

#include <QProcess>

QStringList sqlRows(const QString &databasePath, const QString &select)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-readonly"), QStringLiteral("-batch"), QStringLiteral("-separator"), QStringLiteral("|"),
                 databasePath, select});
    // A shell that has not finished within ten seconds is killed and briefly waited for, and the
    // result is empty.
    if (!shell.waitForFinished(10000)) {
        shell.kill();
        shell.waitForFinished(1000);
        return {};
    }
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return {};
    return QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString sqlValue(const QString &databasePath, const QString &select)
{
    const QStringList rows = sqlRows(databasePath, select);
    // section() keeps the text before the first '|', so a row "3|Depot" gives "3"; no rows gives a
    // null QString.
    return rows.isEmpty() ? QString() : rows.first().section(QLatin1Char('|'), 0, 0);
}
