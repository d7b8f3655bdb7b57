#include "fileguard/logbelonging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "fileguard/checkprogress.h"
#include "fileguard/fileview.h"
#include "fileguard/storecheck.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"

namespace LogBelonging {

namespace {

Judgement judgement(Judgement::Verdict verdict, const QString &why = QString())
{
    Judgement j;
    j.verdict = verdict;
    j.why = why;
    return j;
}

// What a read-only look at a database finds of the station's: its tables and
// whether the root object's row is there.
struct StoredContent
{
    QStringList tables;
    bool root = false;
};

StoredContent storedContent(const QString &fileName, const QString &connectionName)
{
    StoredContent content;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(fileName);
        db.setConnectOptions(FileView::connectOptions());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';")))
                while (q.next())
                    content.tables << q.value(0).toString();
            q.finish();
            content.root = content.tables.contains(QStringLiteral("initdata"))
                && q.exec(QStringLiteral("SELECT 1 FROM initdata WHERE id = 0;")) && q.next();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return content;
}

// Whether the marks prove that the log continues the file (see the header);
// the refusal they give in `refusal`.
bool provenByMarks(const EngineFormat::Header &file, const EngineFormat::Log &log, QString *refusal)
{
    for (const EngineFormat::Header &page : log.firstPages) {
        if (page.identity != file.identity) {
            *refusal = QCoreApplication::translate("LogBelonging",
                "the write-ahead log was written on another database, or on another state of this "
                "database (its identity %1, the file's %2)")
                           .arg(page.identity)
                           .arg(file.identity);
            return false;
        }
    }
    if (file.identity == 0 || log.firstPages.isEmpty())
        return false; // neither marked by a station that counts its commits
    // Modulo 2^32: the count wraps around.
    const quint32 base = log.firstPages.constFirst().commits - 1;
    const quint32 span = log.firstPages.constLast().commits - base;
    if (quint32(file.commits - base) > span) {
        *refusal = QCoreApplication::translate("LogBelonging",
            "the write-ahead log is of another state of this database (its commits %1 to %2, the "
            "file's %3): a copy was put back over it")
                       .arg(log.firstPages.constFirst().commits)
                       .arg(log.firstPages.constLast().commits)
                       .arg(file.commits);
        return false;
    }
    // Commits that did not raise the count (a run that did not count, another
    // program) leave page 1 with the file's own count, or no page 1 at all.
    bool counted = false;
    for (const EngineFormat::Header &page : log.firstPages)
        counted = counted || page.commits != file.commits;
    if (!counted)
        return false;
    // A file at one of the log's commits got its header from that commit,
    // when a checkpoint copied the log into it up to there.
    if (file.commits == base)
        return true;
    for (const EngineFormat::Header &page : log.firstPages)
        if (page.commits == file.commits && page.bytes == file.bytes)
            return true;
    return false;
}

} // namespace

Judgement judge(const QString &fileName, const QString &connectionName, int busyTimeoutMs, CheckProgress *progress)
{
    const QFileInfo info(fileName);
    const EngineFormat::Header file = EngineFormat::fileHeader(fileName);
    const EngineFormat::Log log = EngineFormat::readLog(EngineFormat::logName(fileName));
    if (!log.error.isEmpty())
        return judgement(Judgement::NotTheFiles,
            QCoreApplication::translate("LogBelonging", "its write-ahead log cannot be read: %1")
                .arg(log.error));
    if (log.commits == 0)
        return judgement(Judgement::NoLog);
    if (!info.exists() || info.size() == 0)
        return judgement(Judgement::NotTheFiles,
            QCoreApplication::translate(
                "LogBelonging", "a write-ahead log of %1 commits lies beside an empty file")
                .arg(log.commits));
    if (!file.valid)
        return judgement(Judgement::NoLog); // no database: refused for that
    if (log.pageSize != file.pageSize)
        return judgement(Judgement::NotTheFiles,
            QCoreApplication::translate(
                "LogBelonging", "the write-ahead log is of pages of %1 bytes, the file of %2")
                .arg(log.pageSize)
                .arg(file.pageSize));
    QString refusal;
    if (provenByMarks(file, log, &refusal))
        return judgement(Judgement::Proven);
    if (!refusal.isEmpty())
        return judgement(Judgement::NotTheFiles, refusal);

    // Nothing proves it: the file and the log are read together, each through
    // a view of its own.
    const FileView withLog(fileName, true, progress);
    const FileView alone(fileName, false, progress);
    if (withLog.uri().isEmpty() || alone.uri().isEmpty())
        return judgement(Judgement::NotChecked, withLog.uri().isEmpty() ? withLog.error() : alone.error());
    const StoredContent before = storedContent(alone.uri(), connectionName + QStringLiteral("-alone"));
    const StoredContent after = storedContent(withLog.uri(), connectionName + QStringLiteral("-log"));
    QStringList gone;
    for (const QString &table : before.tables)
        if (!after.tables.contains(table))
            gone << table;
    if (!gone.isEmpty())
        return judgement(Judgement::NotTheFiles,
            QCoreApplication::translate("LogBelonging", "the file's tables %1 are gone once the log is read")
                .arg(gone.join(QStringLiteral(", "))));
    if (before.root && !after.root)
        return judgement(Judgement::NotTheFiles,
            QCoreApplication::translate(
                "LogBelonging", "the file's root object is gone once the log is read"));
    const QAtomicInt *stop = progress ? progress->stopFlag() : nullptr;
    const StoreCheck::Result whole = StoreCheck::check(
        withLog.uri(), connectionName + QStringLiteral("-check"), busyTimeoutMs, {}, stop, progress);
    if (whole.outcome == StoreCheck::Result::Sound)
        return judgement(Judgement::Checked);
    if (whole.outcome == StoreCheck::Result::NotChecked)
        return judgement(Judgement::NotChecked, whole.findings);
    // Damaged with the log, sound without it: the log is not the file's.
    const StoreCheck::Result without
        = StoreCheck::check(alone.uri(), connectionName + QStringLiteral("-check"), busyTimeoutMs, {}, stop, progress);
    if (progress && progress->stopped())
        return judgement(Judgement::NotChecked, without.findings);
    if (without.outcome == StoreCheck::Result::Sound)
        return judgement(Judgement::NotTheFiles,
            QCoreApplication::translate(
                "LogBelonging", "the file is damaged once the log is read, and sound without it: %1")
                .arg(whole.findings));
    return judgement(Judgement::FileDamaged, whole.findings);
}

} // namespace LogBelonging
