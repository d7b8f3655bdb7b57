#include "store/databasethread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <utility>

#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "fileguard/damagedfileswitch.h"
#include "store/storeengine.h"

namespace {

// How long a change may wait in the open transaction before it is committed.
constexpr int commitDelayMs = 200;
constexpr int commitLimitMs = 1000;

} // namespace

SqlResult execStatement(QSqlDatabase &db, const SqlStatement &statement)
{
    SqlResult result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (statement.values.isEmpty()) {
        ok = q.exec(statement.text);
    } else {
        ok = q.prepare(statement.text);
        if (ok) {
            for (const QVariant &v : statement.values)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok) {
        result.ok = false;
        result.error = q.lastError().text();
        result.damaged = StoreEngine::isDamage(q.lastError());
        return result;
    }
    if (q.isSelect()) {
        while (q.next())
            result.rows.append(q.record());
        // A row that cannot be read (a damaged page) ends the loop as the last
        // row would: the statement fails, and the rows read before it do not
        // count, so that no caller takes part of a table for all of it.
        if (q.lastError().isValid()) {
            result.ok = false;
            result.error = q.lastError().text();
            result.damaged = StoreEngine::isDamage(q.lastError());
            result.rows.clear();
            return result;
        }
    }
    result.rowsAffected = q.numRowsAffected();
    return result;
}

insertDatabaseThread::insertDatabaseThread(StatementQueue *queue, const QString &connectionName, BusyWait &busyWait)
    : m_queue(queue), m_connection(connectionName), m_busy(busyWait)
{
}

// Commits what was written and begins the next transaction. A failed commit
// keeps the events of the transaction for the next try; false then.
bool insertDatabaseThread::commitIfDirty(QSqlDatabase &db)
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    if (!db.isOpen())
        return true; // the file never opened: there is nothing to commit
    m_wal.watch(db);
    // Without a transaction (a job ended it) there is nothing to commit,
    // unless events were written: the engine then undid them.
    QSqlError failure;
    if ((StoreEngine::inTransaction(db) || !m_uncommitted.isEmpty())
        && !StoreEngine::commit(db, m_countCommits, &failure)) {
        const QString error = failure.text();
        const bool damaged = StoreEngine::isDamage(failure);
        if (!db.isOpen() || !m_uncommitted.isEmpty() || m_failing) {
            storingStopped(db, error, damaged);
            return false;
        }
    }
    m_uncommitted.clear();
    if (m_wal.afterCommit(db, m_uncommittedEvents))
        truncateWal(db);
    m_uncommittedEvents = 0;
    releasePageCacheIfLarge(db);
    beginTransaction(db, nullptr);
    return true;
}

// Begins the transaction that the next writes go into (StoreEngine::begin),
// so that each of them is committed, and counted, by a commit of this thread.
// A failure is told in the log file once, until one begins again: events are
// then not written (they wait in memory, see transactionOpen).
bool insertDatabaseThread::beginTransaction(QSqlDatabase &db, QString *error)
{
    QSqlError failure;
    if (StoreEngine::begin(db, &failure)) {
        if (m_beginFailed)
            qWarning() << "insertDatabaseThread" << "transactions begin again";
        m_beginFailed = false;
        return true;
    }
    if (error)
        *error = failure.text();
    if (!m_beginFailed)
        qWarning() << "insertDatabaseThread" << "no transaction can begin:" << failure.text();
    m_beginFailed = true;
    return false;
}

// Whether a transaction is open for the next writes, begun now if need be.
bool insertDatabaseThread::transactionOpen(QSqlDatabase &db, QString *error)
{
    return StoreEngine::inTransaction(db) || beginTransaction(db, error);
}

// Between transactions every page in the cache is also in the file: beyond the
// bound they are given back, so that the cache does not keep every page it
// ever read (the pages of a growing file, up to pageCacheKiB).
void insertDatabaseThread::releasePageCacheIfLarge(QSqlDatabase &db)
{
    if (m_pageCacheKept <= 0)
        return;
    sqlite3 *handle = StoreEngine::handle(db);
    int used = 0;
    int highest = 0;
    if (handle && sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) == SQLITE_OK
        && used > m_pageCacheKept)
        sqlite3_db_release_memory(handle);
}

// The log is truncated after a commit (WalBudget), never into a damaged
// file. The checkpoint thread's own checkpoint ends first: it is short, and a
// truncation it made fail would leave the log to grow by another commit.
void insertDatabaseThread::truncateWal(QSqlDatabase &db)
{
    QMutexLocker checkpointing(m_checkpointLock);
    if (m_damaged || checkpointsStopped()) {
        // A damaged file is written no more, not even from the log; while
        // damage is only suspected, the log waits as for a reader: the commits
        // go on as usual.
        m_wal.setHeld(!m_damaged);
        return;
    }
    m_wal.truncate(db, m_busy);
}

// Storing stopped: the engine may have undone the whole transaction, so every
// event since the last good commit is kept again, ahead of those kept before.
// Beyond the bound the newest are dropped, event by event.
void insertDatabaseThread::storingStopped(QSqlDatabase &db, const QString &error, bool damaged)
{
    if (damaged) {
        noteDamage(error);
        stopCheckpoints();
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK;"));
    if (!damaged)
        truncateWal(db); // the log's room goes back to the disk
    beginTransaction(db, nullptr);
    EventBacklog kept;
    for (const SqlStatement &statement : std::as_const(m_uncommitted))
        kept.append(statement);
    kept.append(std::move(m_kept));
    m_kept = std::move(kept);
    QList<SqlStatement>().swap(m_uncommitted);
    m_uncommittedEvents = 0;
    if (m_kept.events() > m_retryLimit)
        m_dropped += m_kept.dropNewest(m_kept.events() - m_retryLimit);
    setKept(m_kept.events());
    // Storing had resumed: what was written back before is in the file like
    // any event stored before the refusal. The count told at the end is of
    // the events kept from this refusal on, those the operator saw waiting.
    if (!m_failing)
        m_recovered = 0;
    m_dirty = false;
    m_lastError = error;
    m_sinceRetry.start();
    if (damaged && !m_damaged) {
        m_damageFindings = error;
        if (replaceDamagedFile(db, error))
            return;
        tellStopped(withSwitchError(error), true);
    } else {
        tellStopped(error, damaged);
    }
    if (m_damaged)
        writeNoMore(db);
    tellLimitIfReached(error);
}

// A damaged file is written no more: a statement of a job that would change it
// fails as on a read-only file, and no checkpoint copies the log into it, not
// even the one the engine makes when the connection closes. The log keeps what
// was committed, beside the file.
void insertDatabaseThread::writeNoMore(QSqlDatabase &db)
{
    stopCheckpoints();
    if (m_writesNoMore || !db.isOpen())
        return;
    QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only=1;"));
    StoreEngine::setCheckpointOnClose(db, false);
    m_writesNoMore = true;
}

void insertDatabaseThread::fileFoundDamaged(const QString &findings, int generation)
{
    // No checkpoint copies the log into the file from now on, whenever the
    // thread takes the news; one in progress has ended when the lock is taken.
    // A switch changes the file under the same lock.
    QMutexLocker checkpointing(m_checkpointLock);
    if (generation != m_fileGeneration.loadRelaxed())
        return; // of a file put aside: the one in use is not known damaged
    m_checkpointsStopped.storeRelease(1);
    noteDamage(findings);
    QMutexLocker lock(&m_newsLock);
    if (m_damageNews.loadRelaxed())
        return; // the first news is told
    m_newsFindings = findings;
    m_newsGeneration = generation;
    m_damageNews.storeRelease(1);
}

// The text of storingFailed for a damaged file that no new file could replace.
QString insertDatabaseThread::withSwitchError(const QString &error) const
{
    if (m_switchError.isEmpty())
        return error;
    return error + QStringLiteral("\r\n") + tr("No new database file could be made beside it: %1").arg(m_switchError);
}

namespace {

// Whether two failures of a switch are the same one, tried again: the name a
// damaged file would take holds the second of the try.
bool sameSwitchFailure(const QString &a, const QString &b)
{
    static const QRegularExpression stamp(QStringLiteral("_damaged_\\d{8}_\\d{6}(_\\d+)?"));
    QString x = a;
    QString y = b;
    return x.replace(stamp, QString()) == y.replace(stamp, QString());
}

} // namespace

// What the station set on its connection (see EventStore::open), to be set
// again on a connection opened anew.
QStringList insertDatabaseThread::connectionSettings(QSqlDatabase &db)
{
    QStringList settings;
    for (const char *name : {"synchronous", "cache_size", "wal_autocheckpoint"}) {
        QSqlQuery q(db);
        if (db.isOpen() && q.exec(QStringLiteral("PRAGMA %1;").arg(QLatin1String(name))) && q.next())
            settings << QStringLiteral("PRAGMA %1=%2;").arg(QLatin1String(name)).arg(q.value(0).toLongLong());
    }
    return settings;
}

// Closes the connection for a reopening: what it has not committed is rolled
// back, and the log is not copied into the file as it closes. What the
// station set on it, for openAgain.
QStringList insertDatabaseThread::closeForReopen(QSqlDatabase &db)
{
    const QStringList settings = connectionSettings(db);
    m_prepared.clear();
    if (db.isOpen()) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK;"));
        StoreEngine::setCheckpointOnClose(db, false);
        db.close();
    }
    return settings;
}

// Opens the connection again, closed before, with `settings`, and begins its
// transaction.
bool insertDatabaseThread::openAgain(QSqlDatabase &db, const QStringList &settings)
{
    if (!db.open())
        return false;
    useBusyWait(db);
    for (const QString &setting : settings)
        QSqlQuery(db).exec(setting);
    beginTransaction(db, nullptr);
    return true;
}

// A connection that cannot write the file (the engine opened it while the
// log's index was no file it could write, say) writes nothing more however
// the cause is mended: while events wait, it is opened anew before each try,
// so that they are stored once the cause has gone. Not where the file has
// moved from under it (another file has its name now): that file is the
// next start's to judge.
void insertDatabaseThread::reopenIfReadOnly(QSqlDatabase &db)
{
    int code = 0;
    QString refused;
    {
        // A look, not a try: another program's lock is no refusal, and is
        // not waited for here.
        const BusyWait::NoWait noWait(m_busy);
        refused = StoreEngine::writeRefused(db, &code);
    }
    if (refused.isEmpty() || code == SQLITE_READONLY_DBMOVED)
        return;
    const QStringList settings = closeForReopen(db);
    if (!openAgain(db, settings)) {
        qWarning() << "insertDatabaseThread" << "the connection that could not write does not open again:"
                   << db.lastError().text();
        return;
    }
    m_wal.newFile(); // its log hook goes on the new connection at the next commit
    const BusyWait::NoWait noWait(m_busy);
    if (StoreEngine::writeRefused(db).isEmpty())
        qWarning() << "insertDatabaseThread" << "the connection could not write (" << refused
                   << "): opened anew, it writes again";
}

// The damaged file is put aside, with its log, and a new one takes its name
// (DamagedFileSwitch). The connection is closed without copying the log into
// the damaged file and opened again, with its settings, on the new one; the
// events kept meanwhile are written into it from the next turn on. False, with
// the file as it was (written no more), when no new file could be made.
bool insertDatabaseThread::replaceDamagedFile(QSqlDatabase &db, const QString &findings)
{
    m_sinceSwitch.start();
    const QString fileName = db.databaseName();
    if (fileName.isEmpty())
        return false;
    // The new file takes the journal of the damaged one, as its connection
    // tells it (reading the file itself would drop the connection's locks).
    QString journalMode;
    if (db.isOpen()) {
        QSqlQuery mode(db);
        if (mode.exec(QStringLiteral("PRAGMA journal_mode;")) && mode.next())
            journalMode = mode.value(0).toString();
    }
    DamagedFileSwitch change(fileName);
    if (!change.prepare(m_busyTimeoutMs, journalMode)) {
        if (!sameSwitchFailure(change.error(), m_switchError))
            qWarning() << "insertDatabaseThread" << "no new database file beside the damaged one:"
                       << change.error();
        m_switchError = change.error();
        m_switchLasting = change.lasting();
        return false;
    }
    const QStringList settings = closeForReopen(db);
    m_writesNoMore = false;
    if (!change.moveAside()) {
        if (!sameSwitchFailure(change.error(), m_switchError))
            qWarning() << "insertDatabaseThread" << "the damaged file was not put aside:" << change.error();
        m_switchError = change.error();
        if (change.damagedInPlace()) {
            change.discard();
            if (openAgain(db, settings))
                writeNoMore(db); // the damaged file again, kept from writing
        } else {
            // Half moved: the next start finishes the switch; until then
            // nothing opens either file.
            m_switchLasting = true;
        }
        return false;
    }
    if (!openAgain(db, settings)) {
        // The next start opens the new file; the events stay in memory.
        m_switchError = db.lastError().text();
        m_switchLasting = true;
        qWarning() << "insertDatabaseThread" << "the new database file does not open:" << m_switchError;
        return false;
    }
    m_wal.newFile(); // the log of the new file is measured from nothing
    m_damaged = false;
    m_switchError.clear();
    m_switchLasting = false;
    // The new file got an identity of its own with its tables, and nothing
    // else has it open: its commits are counted from the first on, whether
    // or not the damaged file's were (see StoreIdentity).
    m_countCommits = true;
    {
        QMutexLocker checkpointing(m_checkpointLock);
        m_fileGeneration.fetchAndAddOrdered(1);
        QMutexLocker news(&m_newsLock);
        m_damageNews.storeRelaxed(0);
        m_checkpointsStopped.storeRelease(0);
    }
    const qint64 kept = m_kept.events();
    if (kept > 0 || m_failing) {
        m_failing = true;
        m_writingBack = true; // at once, part by part
    }
    qWarning() << "insertDatabaseThread" << "the damaged file is kept as" << change.damagedFile() << ";" << kept
               << "kept events go into a new" << fileName;
    emit databaseReplaced(change.damagedFile(), findings, int(kept));
    return true;
}

// When a truncation that a reader kept from emptying the log is tried again,
// since no commit (nor the write-back of kept events) comes to try it: the
// milliseconds to that, or -1. Not while the checkpoints are held: the try
// would find them held again at once.
int insertDatabaseThread::walRetryIn() const
{
    return m_dirty || m_failing || m_damaged || checkpointsStopped() ? -1 : m_wal.msToRetry(m_retryIntervalMs);
}

// Whether a switch that failed is to be tried again now.
bool insertDatabaseThread::switchDue() const
{
    return m_damaged && !m_switchLasting && m_sinceSwitch.isValid() && m_sinceSwitch.elapsed() >= m_retryIntervalMs;
}

// Damage found in the file in use: before anything else is done about it
// (before the switch to a new file begins, whatever thread found it), the
// mark that says so is on the disk, so that a start after a kill or a power
// cut checks the file whole before it writes into it (DamagedFileSwitch). A
// second finder waits until the first has left it.
void insertDatabaseThread::noteDamage(const QString &findings)
{
    QMutexLocker noting(&m_noteLock);
    const int generation = m_fileGeneration.loadAcquire();
    if (m_notedGeneration == generation || m_fileName.isEmpty())
        return;
    m_notedGeneration = generation;
    QString error;
    if (!DamagedFileSwitch::noteDamage(m_fileName, findings, &error))
        qCritical() << "insertDatabaseThread" << "a start after a kill could take the damaged file as sound:" << error;
}

// The file is damaged: no checkpoint starts from now on (each looks at the
// flag while it holds the checkpoint lock), and one in progress has ended when
// this returns.
void insertDatabaseThread::stopCheckpoints()
{
    m_checkpointsStopped.storeRelease(1);
    QMutexLocker checkpointing(m_checkpointLock);
}

// Damage found elsewhere: the events since the last commit are undone and
// kept, as when an insert meets the damage.
void insertDatabaseThread::takeDamageNews(QSqlDatabase &db)
{
    if (!m_damageNews.loadAcquire())
        return;
    QString findings;
    int generation = 0;
    {
        QMutexLocker lock(&m_newsLock);
        findings = m_newsFindings;
        generation = m_newsGeneration;
        m_damageNews.storeRelaxed(0);
    }
    if (generation != m_fileGeneration.loadRelaxed() || m_damaged || !db.isOpen())
        return;
    storingStopped(db, findings, true);
}

// Storing stopped: told once an incident, and once more when it turns out that
// the file is damaged, which takes no events again by itself.
void insertDatabaseThread::tellStopped(const QString &error, bool damaged)
{
    const bool newlyDamaged = damaged && !m_damaged;
    m_damaged = m_damaged || damaged;
    // Storing failed before and was told; not when the events wait to be
    // written into the file that replaced a damaged one.
    if (m_failing && m_incident && !newlyDamaged)
        return;
    m_failing = true;
    // A failure soon after storing resumed belongs to the incident already told.
    if (m_incident && !newlyDamaged)
        qWarning() << "insertDatabaseThread" << "storing stopped again," << m_kept.events() << "events kept:" << error;
    else
        emit storingFailed(error, int(m_kept.events()), m_damaged);
    m_incident = true;
}

void insertDatabaseThread::tellLimitIfReached(const QString &error)
{
    if (m_limitReported || (m_kept.events() < m_retryLimit && m_dropped == 0))
        return;
    m_limitReported = true;
    emit storingLimitReached(error, int(m_kept.events()), m_damaged);
}

// Keeps an event insert while storing fails, up to the bound, event by event:
// of a statement of several rows that does not fit, the oldest rows take the
// room left and the others are dropped.
void insertDatabaseThread::keep(const SqlStatement &statement, const QString &error)
{
    m_dropped += m_kept.append(statement, qMax<qint64>(0, m_retryLimit - m_kept.events()));
    setKept(m_kept.events());
    tellLimitIfReached(error);
}

void insertDatabaseThread::setKept(qint64 events)
{
    m_keptShown.storeRelaxed(events);
}

// The incident ends, and is told as ended once, when storing has worked for
// the quiet time since it last resumed.
void insertDatabaseThread::endIncidentIfQuiet()
{
    if (!m_incident || m_failing || m_sinceRecovery.elapsed() < m_resumeQuietMs.loadRelaxed())
        return;
    const int written = int(m_recovered);
    const int dropped = int(m_dropped);
    m_incident = false;
    m_recovered = 0;
    m_dropped = 0;
    m_limitReported = false;
    emit storingResumed(written, dropped);
}

// One-row event inserts queued one after the other are written as inserts of
// several rows: the same rows in the same order, with the engine's work per
// statement done once for each group. They are kept one by one as they came.
int insertDatabaseThread::insertEvents(QSqlDatabase &db, const QList<DbTask> &tasks)
{
    static const QString oneRow = eventRowsInsertText(1);
    const auto isOneRow = [](const DbTask &task) {
        return task.kind == DbTask::Statement && task.statement.values.size() == 4
               && (task.statement.text.constData() == oneRow.constData() || task.statement.text == oneRow);
    };
    int rows = 0;
    while (rows < 32 && rows < tasks.size() && isOneRow(tasks.at(rows)))
        ++rows;
    const int shape = rows >= 32 ? 32 : rows >= 8 ? 8 : 1;
    if (shape == 1) {
        insertEvent(db, tasks.constFirst().statement);
        return 1;
    }
    if (m_failing) {
        for (int i = 0; i < shape; ++i)
            keep(tasks.at(i).statement, m_lastError);
        return shape;
    }
    QString error;
    bool ok = false;
    bool damaged = false;
    const BusyWait::EventWrites events(m_busy);
    if (db.isOpen() && transactionOpen(db, &error)) {
        sqlite3_stmt *q = m_prepared.get(db, eventRowsInsertText(shape), &error);
        ok = q && m_prepared.execRows(q, tasks.constData(), shape, &error);
        damaged = !ok && StoreEngine::isDamage(m_prepared.failure());
    }
    for (int i = 0; i < shape; ++i)
        m_uncommitted.append(tasks.at(i).statement);
    m_uncommittedEvents += shape;
    if (!ok) {
        if (error.isEmpty())
            error = db.lastError().text();
        storingStopped(db, error, damaged);
    }
    return shape;
}

void insertDatabaseThread::insertEvent(QSqlDatabase &db, const SqlStatement &statement)
{
    if (m_failing) {
        keep(statement, m_lastError);
        return;
    }
    QString error;
    bool damaged = false;
    const BusyWait::EventWrites events(m_busy);
    if (db.isOpen() && transactionOpen(db, &error)) {
        sqlite3_stmt *q = m_prepared.get(db, statement.text, &error);
        if (q && m_prepared.exec(q, statement, &error)) {
            m_uncommitted.append(statement);
            m_uncommittedEvents += EventBacklog::eventsIn(statement);
            return;
        }
        damaged = StoreEngine::isDamage(m_prepared.failure());
    }
    if (error.isEmpty())
        error = db.lastError().text();
    m_uncommitted.append(statement);
    storingStopped(db, error, damaged);
}

// Writes one part of the kept events into the open transaction: packed rows
// as inserts of several rows (the shapes of a burst), a statement as it came.
bool insertDatabaseThread::writeKept(QSqlDatabase &db, const EventBacklog::Part &part, QString *error)
{
    if (part.rows == 0) {
        sqlite3_stmt *insert = m_prepared.get(db, part.statement.text, error);
        return insert && m_prepared.exec(insert, part.statement, error);
    }
    EventBacklog::Reader rows(part);
    for (int left = part.rows; left > 0;) {
        const int shape = left >= 32 ? 32 : left >= 8 ? 8 : 1;
        sqlite3_stmt *insert = m_prepared.get(db, eventRowsInsertText(shape), error);
        if (!insert || !m_prepared.execKept(insert, rows, shape, error))
            return false;
        left -= shape;
    }
    return true;
}

// Writes the kept events again, oldest first, one transaction of a bounded
// size at each call, truncating the write-ahead log after it, so that a disk
// with little room again still takes them. Between two parts the thread takes
// what was queued meanwhile: new events are kept behind the older ones, within
// the bound, instead of waiting in the queue beyond it for as long as the
// whole backlog takes. True once everything kept is written: the store is
// back to normal. What is written stays written when a later part fails.
// Whatever jobs wrote meanwhile is committed first.
bool insertDatabaseThread::retryKept(QSqlDatabase &db)
{
    constexpr qint64 partEvents = 5000;
    m_sinceRetry.start();
    const BusyWait::EventWrites events(m_busy);
    QSqlQuery q(db);
    QString error;
    if (!StoreEngine::commit(db, m_countCommits))
        q.exec(QStringLiteral("ROLLBACK;"));
    if (!m_kept.isEmpty()) {
        reopenIfReadOnly(db);
        QSqlError begun;
        bool ok = StoreEngine::begin(db, &begun);
        bool damaged = false;
        if (!ok) {
            error = begun.text();
            damaged = StoreEngine::isDamage(begun);
        }
        qint64 events = 0;
        size_t parts = 0;
        for (auto it = m_kept.parts().cbegin(); ok && it != m_kept.parts().cend() && events < partEvents; ++it, ++parts) {
            ok = writeKept(db, *it, &error);
            damaged = !ok && StoreEngine::isDamage(m_prepared.failure());
            events += it->events();
        }
        QSqlError failure;
        if (ok && !StoreEngine::commit(db, m_countCommits, &failure)) {
            ok = false;
            error = failure.text();
            damaged = StoreEngine::isDamage(failure);
        }
        if (!ok) {
            if (damaged) {
                noteDamage(error);
                stopCheckpoints();
            }
            q.exec(QStringLiteral("ROLLBACK;"));
            if (!damaged)
                truncateWal(db);
            beginTransaction(db, nullptr);
            m_lastError = error;
            m_writingBack = false;
            if (damaged && !m_damaged) {
                m_damageFindings = error;
                if (replaceDamagedFile(db, error))
                    return false; // the rest goes into the new file
                tellStopped(withSwitchError(error), true);
                writeNoMore(db);
            } else {
                tellStopped(error, false); // told once: storing failed before, or since a switch
            }
            return false;
        }
        m_kept.removeFirst(parts);
        setKept(m_kept.events());
        m_recovered += events;
        truncateWal(db);
        // The pages the part brought into the cache are in the file now: the
        // write-back of a large backlog leaves no more of them than a commit.
        releasePageCacheIfLarge(db);
        if (!m_kept.isEmpty()) {
            m_writingBack = true; // the next part at the next turn of the loop
            beginTransaction(db, nullptr);
            return false;
        }
    }
    m_writingBack = false;
    setKept(0);
    releaseBacklog();
    m_failing = false;
    m_dirty = false;
    beginTransaction(db, nullptr);
    m_sinceRecovery.start();
    if (m_resumeQuietMs.loadRelaxed() > 0)
        qWarning() << "insertDatabaseThread" << "storing resumed," << m_recovered << "kept events written";
    endIncidentIfQuiet();
    return true;
}

// The backlog is written: its buffers go back to the allocator, and what the
// allocator then holds free back to the system.
void insertDatabaseThread::releaseBacklog()
{
    m_kept.clear();
    QList<SqlStatement>().swap(m_uncommitted);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// How long the thread may wait for tasks when it has none: until the open
// transaction is due to be committed, kept events to be written again, a
// switch to a new file to be tried again, an incident to be told as ended,
// or a truncation of the log to be tried again (-1: no bound).
int insertDatabaseThread::msToWait(const QElapsedTimer &sinceChange) const
{
    int wait = -1;
    const auto bound = [&wait](int ms) { wait = wait < 0 ? ms : qMin(wait, ms); };
    if (m_dirty) {
        const int waited = int(sinceChange.elapsed());
        bound(waited >= commitLimitMs ? 0 : qMax(0, commitDelayMs - waited));
    }
    if (m_failing && !m_damaged) {
        bound(m_writingBack ? 0 : qMax(0, m_retryIntervalMs - int(m_sinceRetry.elapsed())));
    } else if (m_damaged) {
        // The switch to a new file is tried again, unless it cannot be made
        // from this file at all.
        if (!m_switchLasting)
            bound(qMax(0, m_retryIntervalMs - int(m_sinceSwitch.elapsed())));
    } else if (m_incident) {
        bound(qMax(0, m_resumeQuietMs.loadRelaxed() - int(m_sinceRecovery.elapsed())));
    }
    if (const int heldIn = walRetryIn(); heldIn >= 0)
        bound(heldIn);
    return wait;
}

// What falls due while no task comes (`got`: tasks came after all).
void insertDatabaseThread::idleTurn(QSqlDatabase &db, bool got, const QElapsedTimer &sinceChange)
{
    if (!got)
        m_idleTurns.fetchAndAddRelaxed(1);
    if (m_damageNews.loadRelaxed() && !m_damaged)
        takeDamageNews(db); // before anything more is committed
    if (m_dirty && (!got || sinceChange.elapsed() >= commitLimitMs))
        commitIfDirty(db);
    if (walRetryIn() == 0) {
        // No commit came since a reader kept the log from being truncated
        // (the full check, a copy, another program): the truncation does not
        // wait for the next event.
        m_dirty = true;
        commitIfDirty(db);
    }
    if (switchDue())
        replaceDamagedFile(db, m_damageFindings);
    // Once the stop is asked, the end's own try is the next one.
    if (m_failing && !m_damaged && !m_busy.stopAsked()
        && (m_writingBack || m_sinceRetry.elapsed() >= m_retryIntervalMs))
        retryKept(db);
    endIncidentIfQuiet();
}

// The end of the thread: one more try for a new file in place of a damaged
// one and for what is kept (never into a damaged file), the final commit, and
// the stop's own job (it closes the connection).
void insertDatabaseThread::finish(QSqlDatabase &db, const DbTask &stop)
{
    // The one try of the end waits for the locks of others as long as any.
    m_busy.setStopAsked(false);
    if (m_damageNews.loadAcquire() && !m_damaged && db.isOpen())
        takeDamageNews(db); // nothing more goes into a damaged file, not even now
    if (m_damaged && !m_switchLasting)
        replaceDamagedFile(db, m_damageFindings);
    if (m_failing && !m_damaged && db.isOpen())
        while (!retryKept(db) && m_writingBack) {
        }
    if (db.isOpen()) { // a file that never opened has nothing to commit
        QSqlError failure;
        m_finalOk = StoreEngine::commit(db, m_countCommits, &failure) || (m_uncommitted.isEmpty() && !m_dirty);
        if (!m_finalOk)
            m_finalError = failure.text();
    }
    if (m_failing && m_kept.events() + m_dropped > 0) { // else nothing was lost
        m_finalOk = false;
        m_finalError = tr("%1 events could not be stored").arg(m_kept.events() + m_dropped) + QStringLiteral("\r\n")
                       + m_lastError;
    }
    m_prepared.clear();
    m_dirty = false;
    if (checkpointsStopped()) // the close copies nothing into a damaged file
        StoreEngine::setCheckpointOnClose(db, false);
    if (stop.job)
        stop.job(db);
}

void insertDatabaseThread::run()
{
    QElapsedTimer sinceChange;
    QList<DbTask> batch; // taken from the queue in one go, executed in order
    QSqlDatabase db;
    const auto connection = [this, &db] { // the store's, once it is there
        if (!db.isValid())
            db = QSqlDatabase::database(m_connection, false);
    };
    for (;;) {
        if (m_damageNews.loadRelaxed() && !m_damaged) {
            connection();
            takeDamageNews(db);
        }
        if (batch.isEmpty()) {
            const bool got = m_queue->takeAll(&batch, msToWait(sinceChange));
            connection();
            idleTurn(db, got, sinceChange);
            if (!got)
                continue;
        } else if (m_dirty && sinceChange.elapsed() >= commitLimitMs) {
            commitIfDirty(db); // a queue that never runs empty still commits every second
        }
        connection();
        if (batch.constFirst().kind == DbTask::Statement) {
            if (!m_dirty)
                sinceChange.start();
            m_dirty = true;
            batch.remove(0, insertEvents(db, batch));
            if (m_wal.wouldPassLimit(m_uncommittedEvents))
                commitIfDirty(db); // before its commit would carry the log past its limit
            continue;
        }
        const DbTask task = batch.takeFirst();
        if (task.kind == DbTask::Stop) {
            finish(db, task);
            return;
        }
        // A job's writes never share a transaction with events: a failure of
        // one must not undo the other.
        if (!m_uncommitted.isEmpty())
            commitIfDirty(db);
        if (db.isOpen())
            transactionOpen(db, nullptr); // its writes are committed, counted, with the next commit
        if (task.job)
            task.job(db);
        connection();
        if (!m_dirty)
            sinceChange.start();
        m_dirty = true;
        commitIfDirty(db);
    }
}
