#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <sys/stat.h>

// Runs one statement through the sqlite3 shell on `file` and returns its output
// (rows separated by new lines, columns by "|").
inline QString sqliteShell(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        return QStringLiteral("<timeout>");
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Makes a database file by hand through the shell (older layouts, odd rows).
inline bool sqliteScript(const QString &file, const QString &script)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(20000) && p.exitCode() == 0 && p.readAllStandardError().isEmpty();
}

// The file's permission bits as the system keeps them (0600 = owner only).
inline int unixMode(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}
