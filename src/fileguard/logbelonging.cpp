#include "fileguard/logbelonging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>

#include "fileguard/checkprogress.h"
#include "fileguard/filehold.h"
#include "fileguard/fileview.h"
#include "fileguard/storecheck.h"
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
bool provenByMarks(const StoreIdentity::Header &file, const StoreIdentity::Log &log, QString *refusal)
{
    for (const StoreIdentity::Header &page : log.firstPages) {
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
    for (const StoreIdentity::Header &page : log.firstPages)
        counted = counted || page.commits != file.commits;
    if (!counted)
        return false;
    // A file at one of the log's commits got its header from that commit,
    // when a checkpoint copied the log into it up to there.
    if (file.commits == base)
        return true;
    for (const StoreIdentity::Header &page : log.firstPages)
        if (page.commits == file.commits && page.bytes == file.bytes)
            return true;
    return false;
}

// How often the pair is judged again where a program opened the file while it
// was judged (there was no index to hold).
constexpr int MostJudgements = 3;

// What the file lacks of what another program's index of the log counts as
// copied into it: every page whose newest copy among the frames the index
// counts lies among those it counts as copied must be in the file as that
// frame holds it; the engine reads those pages from the file. Empty when the
// file holds them all, and when the engine builds the index anew (nobody
// keeps it, or it does not hold together): the engine then reads every frame.
QString lackedOfTheIndex(const QString &fileName, const FileHold::Index &index)
{
    if (!index.kept || !index.readable || index.frames == 0)
        return QString();
    const QString logName = StoreIdentity::logName(fileName);
    const StoreIdentity::CountedFrames frames
        = StoreIdentity::countedFrames(logName, index.frames, index.salts, index.checksum);
    if (!frames.held)
        return QCoreApplication::translate("LogBelonging",
            "the index of the write-ahead log that another program keeps counts %1 frames of a log that "
            "is not the one beside the file")
            .arg(index.frames);
    if (frames.pageSize != index.pageSize)
        return QCoreApplication::translate("LogBelonging", "the index of the write-ahead log that another program "
                                                           "keeps is of pages of %1 bytes, the log of %2")
            .arg(index.pageSize)
            .arg(frames.pageSize);
    QList<quint32> copied;
    for (auto it = frames.newest.constBegin(); it != frames.newest.constEnd(); ++it)
        if (it.value() <= index.copied && it.key() <= index.pages)
            copied << it.key();
    std::sort(copied.begin(), copied.end());
    QFile file(fileName);
    QFile log(logName);
    if (!file.open(QIODevice::ReadOnly) || !log.open(QIODevice::ReadOnly))
        return file.isOpen() ? log.errorString() : file.errorString();
    const int size = frames.pageSize;
    for (const quint32 page : std::as_const(copied)) {
        const bool same = file.seek(qint64(page - 1) * size)
            && log.seek(StoreIdentity::frameDataOffset(frames.newest.value(page), size))
            && file.read(size) == log.read(size);
        if (!same)
            return QCoreApplication::translate("LogBelonging",
                "another program keeps the index of the write-ahead log, which takes page %1 as copied into the "
                "file from the log, and the file does not hold it as the log does (a file put in place while "
                "that program had it open)")
                .arg(page);
    }
    return QString();
}

// The judgement on the pair as the hold keeps it.
Judgement judgeHeld(const QString &fileName, const QString &connectionName, int busyTimeoutMs, CheckProgress *progress,
                    const FileHold::Index &index)
{
    // Where another program keeps the index, the engine takes what it counts
    // as copied from the file: the file must hold it, or the pair is not the
    // one the rule below judges.
    const QString lacked = lackedOfTheIndex(fileName, index);
    if (!lacked.isEmpty())
        return judgement(Judgement::HeldByOthers, lacked);

    // The file's header is read first: a commit of another program made
    // meanwhile can then only add to the log what follows it.
    const QFileInfo info(fileName);
    const StoreIdentity::Header file = StoreIdentity::fileHeader(fileName);
    const StoreIdentity::Log log = StoreIdentity::readLog(StoreIdentity::logName(fileName));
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
    // Why it is checked whole: another program that holds the file open, or
    // the reason the caller gave (none: nothing proves the log).
    if (progress && heldOpenByOthers(fileName))
        progress->setReason(CheckProgress::HeldOpenByOthers);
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

} // namespace

Judgement judge(const QString &fileName, const QString &connectionName, int busyTimeoutMs, CheckProgress *progress,
                FileHold *hold)
{
    std::unique_ptr<FileHold> own;
    if (!hold) {
        own = std::make_unique<FileHold>(fileName, busyTimeoutMs);
        hold = own.get();
    }
    for (int judged = 1;; ++judged) {
        if (!hold->isHeld())
            return judgement(hold->busy() ? Judgement::HeldByOthers : Judgement::NotChecked, hold->error());
        Judgement j = judgeHeld(fileName, connectionName, busyTimeoutMs, progress, hold->index());
        if (!hold->keptStill() && !(progress && progress->stopped())) {
            // A program opened the file meanwhile: what was read may mix two
            // states. Judged again, under a hold of the index it made.
            if (judged < MostJudgements) {
                hold->retake();
                continue;
            }
            j = judgement(Judgement::HeldByOthers,
                          QCoreApplication::translate("LogBelonging",
                                                      "another program opened the file each time it was checked (%1 times)")
                              .arg(judged));
        }
        // A log that another program uses is not to be moved away.
        if (j.verdict == Judgement::NotTheFiles && (hold->index().kept || heldOpenByOthers(fileName)))
            j.verdict = Judgement::HeldByOthers;
        return j;
    }
}

bool heldOpenByOthers(const QString &fileName)
{
    return FileHold::lockedBy(fileName, FileHold::OtherProcesses);
}

} // namespace LogBelonging
