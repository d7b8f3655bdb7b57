#pragma once

// The station's database files as the starts of the tests find them: a
// station's file, a killed run's log beside it, another program (the sqlite3
// shell) on the file, a copy put back while that program had it open.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtDebug>

#include <csignal>
#include <sys/types.h>

#include "core/eventcodes.h"
#include "fileguard/engineformat.h"
#include "peerprocess.h"
#include "stationdatabase.h"
#include "store/storerows.h"
#include "storetestutil.h"

// A station database of `nodes` nodes with a description each (the node rows
// span several pages) and `events` events.
inline bool makeStation(const QString &file, int nodes, int events)
{
    QList<NodeRow> rows{rootObjectRow()};
    for (int id = 1; id < nodes; ++id)
        rows << NodeRow{id, QStringLiteral("Site %1").arg(id), 0, QString(), (id - 1) / 10,
                        QStringLiteral("the description of site %1, long enough to fill pages").arg(id), 0, true};
    QList<EventRow> eventRows;
    for (int i = 0; i < events; ++i)
        eventRows << EventRow{i % nodes, QStringLiteral("2024-01-01T00:00:00"), EventCode::ConnectionLost, i};
    QString error;
    const bool made = prepareStationDatabase(file, rows, eventInsertStatements(eventRows), &error);
    if (!made)
        qWarning() << error;
    return made;
}

// The station's writer, killed hard once its log holds committed events: the
// file keeps its log and the log's index as a crash leaves them.
inline bool killedRun(const QString &file, bool existing)
{
    const QString writer = qEnvironmentVariable("DOZ_CRASH_WRITER");
    PeerProcess child;
    QStringList args{file};
    if (existing)
        args << QStringLiteral("--existing");
    if (!child.start(writer, args) || !child.waitForOutput("queued 500", 20000))
        return false;
    const QString log = EngineFormat::logName(file);
    // Several commits of events are in the log.
    for (int i = 0; i < 400 && EngineFormat::readLog(log).commits < 3; ++i)
        QTest::qWait(50);
    if (EngineFormat::readLog(log).commits < 3 || ::kill(pid_t(child.pid()), SIGKILL) != 0)
        return false;
    for (int i = 0; i < 100 && child.isRunning(); ++i)
        QTest::qWait(50);
    return !child.isRunning() && QFileInfo::exists(log) && QFileInfo::exists(EngineFormat::sharedMemoryName(file));
}

// The sqlite3 shell on `file`, given `script` (which ends by printing
// "done"); false when it does not get there.
inline bool startShell(QProcess &shell, const QString &file, const QByteArray &script)
{
    shell.start(QStringLiteral("sqlite3"), {file});
    if (!shell.waitForStarted(10000))
        return false;
    shell.write(script + "\n.print done\n");
    QByteArray output;
    for (int i = 0; i < 200 && !output.contains("done"); ++i) {
        shell.waitForReadyRead(100);
        output += shell.readAllStandardOutput();
    }
    return output.contains("done");
}

// Kills the shell hard (SIGKILL to its PID): its log stays as it wrote it.
inline void killShell(QProcess &shell)
{
    shell.kill();
    shell.waitForFinished(10000);
}

// `count` events of another program's, numbered from `first` on.
inline QByteArray eventsOfAnotherProgram(int first, int count)
{
    return "WITH RECURSIVE n(i) AS (SELECT " + QByteArray::number(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < "
        + QByteArray::number(first + count - 1)
        + ") INSERT INTO logdata(id, date, type, channel) SELECT i % 40, '2024-02-01T00:00:00', 6, i FROM n;";
}

// A copy put back over the file while another program has the file open, as
// an operator leaves it: the file (no log beside it) is copied; a writer of
// another program commits twice, copies the first commit into the file (a
// reader of another program, `reader`, keeps the second out) and is killed;
// the copy is written back over the file, in place, beside the log and the
// log's index, which `reader` keeps. Read with every frame of the log, as an
// index built anew reads it, the copy holds together: false where it does
// not, or where a step failed.
inline bool putBackWhileOpen(const QString &file, QProcess &reader)
{
    const QByteArray copy = readStationFiles(file).file;
    QProcess writer;
    const auto endWriter = qScopeGuard([&writer] { killShell(writer); });
    if (!startShell(writer, file, "PRAGMA wal_autocheckpoint=0;\n" + eventsOfAnotherProgram(1, 2000)))
        return false;
    reader.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file});
    if (!reader.waitForStarted(10000) || shellAnswer(reader, "BEGIN;\nSELECT count(*) FROM logdata;").toInt() == 0)
        return false;
    // "busy|frames of the log|frames copied into the file"
    const QList<QByteArray> checkpoint
        = shellAnswer(writer, eventsOfAnotherProgram(2001, 2000) + "\nPRAGMA wal_checkpoint(PASSIVE);").split('|');
    if (checkpoint.size() != 3 || checkpoint.at(2).toInt() <= 0 || checkpoint.at(2).toInt() >= checkpoint.at(1).toInt()) {
        qWarning() << "the checkpoint gave" << checkpoint;
        return false;
    }
    if (!shellAnswer(reader, "COMMIT;").isEmpty())
        return false;
    killShell(writer);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(copy) != copy.size())
        return false;
    f.close();
    return readThroughLog(file, QStringLiteral("PRAGMA integrity_check;")) == QStringLiteral("ok");
}

// A log that nothing proves beside `file`: the station's marks cleared from
// the file, then `commits` commits of another program's events (numbered from
// `first` on) left in the log by that program, killed before it checkpointed.
inline bool unprovenLog(const QString &file, int first, int commits)
{
    if (!sqliteScript(file, QStringLiteral("PRAGMA application_id=0;PRAGMA user_version=0;")))
        return false;
    QByteArray script = "PRAGMA wal_autocheckpoint=0;";
    for (int i = 0; i < commits; ++i)
        script += '\n' + eventsOfAnotherProgram(first + i * 50, 50);
    QProcess writer;
    const auto endWriter = qScopeGuard([&writer] { killShell(writer); });
    if (!startShell(writer, file, script))
        return false;
    killShell(writer);
    return EngineFormat::readLog(EngineFormat::logName(file)).commits == commits;
}
