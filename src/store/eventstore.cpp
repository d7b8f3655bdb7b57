#include "store/eventstore.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <utility>

#include "fileguard/damagedfileswitch.h"
#include "fileguard/filehold.h"
#include "fileguard/fileview.h"
#include "fileguard/logbelonging.h"
#include "fileguard/storecheck.h"
#include "store/storeengine.h"
#include "fileguard/storeidentity.h"
#include "store/storerows.h"
#include "store/storeschema.h"

namespace {

QAtomicInt connectionSerial;

// Rows one chunk of the clean-up deletes before other work gets its turn.
constexpr int cleanupChunkRows = 4000;

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

int defaultRetryLimit = insertDatabaseThread::defaultRetryLimit;
int defaultResumeQuietMs = insertDatabaseThread::defaultResumeQuietMs;

// The store whose open waits for its checks now, and their thread (the
// thread that opens: stopChecksUnderWay is called there too).
EventStore *g_checkingStore = nullptr;
QThread *g_checkingThread = nullptr;

} // namespace

void EventStore::setDefaultRetryLimit(int events)
{
    defaultRetryLimit = events;
}

void EventStore::setResumeQuietMs(int ms)
{
    m_resumeQuietMs = ms;
    if (m_thread)
        m_thread->setResumeQuietMs(ms);
}

void EventStore::setDefaultResumeQuietMs(int ms)
{
    defaultResumeQuietMs = ms;
}

EventStore::EventStore(QObject *parent)
    : QObject(parent), m_retryLimit(defaultRetryLimit), m_resumeQuietMs(defaultResumeQuietMs)
{
    qRegisterMetaType<SqlStatement>();
}

EventStore::~EventStore()
{
    stop();
}

bool EventStore::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

EventStore::OpenResult EventStore::open(const QString &fileName)
{
    OpenResult result;
    if (m_thread)
        return result;
    m_fileName = fileName;
    m_connection = QStringLiteral("doz-store-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
    m_busyWait.setTimeoutMs(m_busyTimeoutMs);
    m_busyWait.setStopAsked(false);
    m_thread = new insertDatabaseThread(&m_queue, m_connection, m_busyWait);
    m_thread->setRetryLimit(m_retryLimit);
    m_thread->setRetryIntervalMs(m_retryIntervalMs);
    m_thread->setResumeQuietMs(m_resumeQuietMs);
    m_thread->setWalLimitBytes(m_walLimit);
    m_thread->setBusyTimeoutMs(m_busyTimeoutMs);
    m_thread->setPageCacheKeptBytes(qint64(m_pageCacheKeptKiB) * 1024);
    m_thread->setCheckpointLock(&m_checkpointing);
    m_thread->setFileName(fileName);
    connect(m_thread, &insertDatabaseThread::storingFailed, this, &EventStore::storingFailed);
    connect(m_thread, &insertDatabaseThread::storingResumed, this, &EventStore::storingResumed);
    connect(m_thread, &insertDatabaseThread::storingLimitReached, this, &EventStore::storingLimitReached);
    connect(m_thread, &insertDatabaseThread::databaseReplaced, this, &EventStore::databaseReplaced);
    m_thread->start(QThread::LowPriority);

    // Nothing is opened beside another engine's locks (see StoreEngine).
    if (!StoreEngine::oneEngineLibrary(&result.error)) {
        result.status = Unusable;
        return result;
    }
    // A file the station cannot use is found before anything in it is changed.
    const QString problem = StoreSchema::fileProblem(fileName);
    if (!problem.isEmpty()) {
        result.status = Unusable;
        result.error = problem;
        return result;
    }
    // So is a disk without room for the log's index and the first commits:
    // the engine would make them beside the file and then refuse it.
    if (const QString full = StoreSchema::noRoom(fileName); !full.isEmpty()) {
        result.status = DiskFull;
        result.error = diskFull(fileName, full);
        return result;
    }
    // A missing or empty file is a new database. A missing one is made for the
    // owner only before the engine opens it (the journal files take the same
    // permissions); the mode of a file found here is never changed.
    const QFileInfo info(fileName);
    const bool fresh = !info.exists() || info.size() == 0;
    // Until the file, its log and its index are known usable, the engine reads
    // them only read-only, through views of its own (see checkBeforeOpen):
    // whatever the file is refused for, the folder is left as it was.
    if (!checkOnItsOwnThread(fileName, fresh, &result)) {
        // A check that could not make its view of the file (a copy of its
        // log) on a disk without room for it: said so.
        const QString real = QFileInfo(fileName).isSymLink() ? QFileInfo(fileName).canonicalFilePath() : fileName;
        const qint64 log = QFileInfo(StoreIdentity::logName(real)).size();
        if (result.status == OpenFailed) {
            if (const QString full = StoreSchema::noRoom(fileName, log + StoreSchema::roomToOpen); !full.isEmpty()) {
                result.error = diskFull(fileName, full) + QStringLiteral(" (%1)").arg(result.error);
                result.status = DiskFull;
            }
        }
        return result;
    }
    const bool madeHere = !info.exists();
    if (madeHere) {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
            result.status = OpenFailed;
            result.error = f.errorString();
            return result;
        }
        f.close();
    }

    const QString connection = m_connection;
    const int busyTimeoutMs = m_busyTimeoutMs;
    insertDatabaseThread *thread = m_thread;
    run([&](QSqlDatabase &) {
        // The log and its index as they lie before the engine opens the file:
        // a refusal removes only what this open made.
        const QString real = QFileInfo(fileName).isSymLink() ? QFileInfo(fileName).canonicalFilePath() : fileName;
        const bool hadLog = QFileInfo::exists(StoreIdentity::logName(real));
        const bool hadIndex = QFileInfo::exists(StoreIdentity::sharedMemoryName(real));
        bool otherVersion = false;
        bool alone = false;
        const QString checkConnection = connection + QStringLiteral("-open");
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkConnection);
            check.setDatabaseName(fileName);
            if (openForCheck(check, fresh, busyTimeoutMs, &alone, &result))
                prepareFile(check, fresh, &otherVersion, &result);
            if (result.status == Opened || result.status == Created) {
                // The log found beside the file is known to be its own: the
                // file gets a new identity, so that the log of this run fits
                // no copy made before it, and the run counts its commits. A
                // new file got its identity with its tables. Held by another
                // program meanwhile, the file keeps the identity it has and
                // the run counts nothing (see StoreIdentity); a file of
                // another version is used as it is.
                bool counted = result.status == Created;
                if (result.status == Opened && !otherVersion) {
                    QString identityError;
                    counted = alone && StoreIdentity::giveIdentity(check, &identityError);
                    if (!counted && alone && !StoreSchema::noRoom(fileName).isEmpty()) {
                        // The disk ran full since the start looked: no event could be stored.
                        result.status = DiskFull;
                        result.error = identityError;
                    } else if (!counted) {
                        qWarning() << "openDataBase" << "the file keeps the identity it has, and this run counts no "
                                                        "commits:"
                                   << (alone ? identityError : QStringLiteral("another program has it open"));
                    }
                }
                thread->setCountCommits(counted);
            }
            check.close(); // never copies the log into the file (see openForCheck)
        }
        QSqlDatabase::removeDatabase(checkConnection);
        if (result.status != Opened && result.status != Created) {
            // A refusal on a disk that ran full says so.
            if (const QString full = StoreSchema::noRoom(fileName); !full.isEmpty()) {
                result.error = diskFull(fileName, full) + (result.error.isEmpty() || result.status == DiskFull
                                                                ? QString()
                                                                : QStringLiteral(" (%1)").arg(result.error));
                result.status = DiskFull;
            }
            // Held alone, nobody else can have opened a log or an index that
            // this open made meanwhile: they go, and the folder is as it was.
            const QString log = StoreIdentity::logName(real);
            if (alone && !hadLog && QFileInfo::exists(log) && StoreIdentity::readLog(log).commits == 0)
                QFile::remove(log);
            if (alone && !hadIndex)
                QFile::remove(StoreIdentity::sharedMemoryName(real));
            // So does the empty file made for a new database on a full disk.
            if (alone && madeHere && result.status == DiskFull && QFileInfo(real).size() == 0)
                QFile::remove(real);
            return;
        }

        // The station's own connection, on the file known usable: closing it
        // as the file's last connection copies the log into the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setHostName(QStringLiteral("NameDataBase"));
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            result.status = OpenFailed;
            result.error = db.lastError().text();
            return;
        }
        thread->useBusyWait(db);
        // A file of another version is used as it is.
        if (!otherVersion)
            StoreSchema::applyConnectionPragmas(db, nullptr);
        // The checkpoints (the only writes that wait for the disk) run on a
        // connection of their own, so that commits never wait for them.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0;"));
        // A second of events under full load fits the page cache: its pages are
        // not spilled into the log before the commit and read back from there.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-%1;").arg(pageCacheKiB));
        QSqlError begun;
        if (!StoreEngine::begin(db, &begun)) {
            result.beginError = begun.text();
            // The disk ran full since the file was checked: the index this
            // connection made could not grow. What it made goes, unless
            // another program opened the file meanwhile.
            if (const QString full = StoreSchema::noRoom(fileName); !full.isEmpty()) {
                db.close();
                if (!LogBelonging::heldOpenByOthers(real)) {
                    const QString log = StoreIdentity::logName(real);
                    if (!hadIndex)
                        QFile::remove(StoreIdentity::sharedMemoryName(real));
                    if (!hadLog && QFileInfo::exists(log) && StoreIdentity::readLog(log).commits == 0)
                        QFile::remove(log);
                }
                result.status = DiskFull;
                result.error = diskFull(fileName, full) + QStringLiteral(" (%1)").arg(begun.text());
                result.beginError.clear();
            }
        }
    });
    if (result.status == Opened || result.status == Created)
        startCheckpoints();
    return result;
}

// The refusal of a disk without room for the open, with the system's reason.
QString EventStore::diskFull(const QString &fileName, const QString &reason)
{
    return QCoreApplication::translate("EventStore", "the disk that holds \"%1\" is full: %2").arg(fileName, reason);
}

// Opens the file for its check, its upgrade or its tables, on a connection
// that closes without copying the log into the file. Held alone (exclusive
// locking), the engine keeps the log's index in its own memory: the index
// beside the file is neither rebuilt nor changed, and nothing else reads or
// writes the file meanwhile. While another program has the file open, it is
// opened shared, as that program does; one that holds it in a write
// transaction would refuse every event: found here, before anything in it is
// changed. False with the refusal in `result`.
bool EventStore::openForCheck(QSqlDatabase &db, bool fresh, int busyTimeoutMs, bool *alone, OpenResult *result)
{
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (db.open()) {
        StoreEngine::setCheckpointOnClose(db, false);
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE;"));
        q.finish();
        if (q.exec(QStringLiteral("BEGIN EXCLUSIVE;"))) {
            q.exec(QStringLiteral("ROLLBACK;")); // the lock stays until the connection closes
            q.exec(QStringLiteral("PRAGMA busy_timeout=%1;").arg(busyTimeoutMs));
            *alone = true;
            return true;
        }
        q.finish();
        db.close();
    }
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        result->status = OpenFailed;
        result->error = db.lastError().text();
        return false;
    }
    StoreEngine::setCheckpointOnClose(db, false);
    if (fresh)
        return true;
    QSqlQuery probe(db);
    const bool taken = probe.exec(QStringLiteral("BEGIN IMMEDIATE;"));
    const QString code = probe.lastError().nativeErrorCode();
    // SQLITE_BUSY or SQLITE_LOCKED; other errors are the schema check's.
    if (!taken && (code == QLatin1String("5") || code == QLatin1String("6"))) {
        result->status = Unusable;
        result->error = QCoreApplication::translate("EventStore", "\"%1\" is locked by another program: %2")
                            .arg(db.databaseName(), probe.lastError().text());
        return false;
    }
    probe.exec(QStringLiteral("ROLLBACK;"));
    return true;
}

// Checks an existing file and brings it to version 2, or gives a new one its
// tables; the status in `result`. Every change of the check is made in one
// transaction that a failure undoes, and the journal is switched to the log
// only once the file is known usable: a refused file is left as it was.
void EventStore::prepareFile(QSqlDatabase &db, bool fresh, bool *otherVersion, OpenResult *result)
{
    QString error;
    if (fresh) {
        if (!StoreIdentity::giveIdentity(db, &error) || !StoreSchema::applyPragmas(db, &error)) {
            result->status = CreateFailed;
            result->error = error;
            return;
        }
        result->status = StoreSchema::createNew(db, &error) ? Created : CreateFailed;
        result->error = error;
        return;
    }
    const StoreSchema::StoredVersion stored = StoreSchema::readVersion(db);
    if (!stored.readable) {
        result->status = VersionFailed;
        result->error = stored.error;
        return;
    }
    // A file of another version is used as it is: no journal switch, no index.
    *otherVersion = stored.hasRow && stored.version != 1 && stored.version != StoreSchema::currentVersion;
    if (*otherVersion) {
        result->status = Opened;
        return;
    }
    switch (StoreSchema::checkAndUpgrade(db, &error)) {
    case StoreSchema::CheckOk: result->status = Opened; break;
    case StoreSchema::CheckVersionFailed: result->status = VersionFailed; break;
    case StoreSchema::CheckUpgradeFailed: result->status = UpgradeFailed; break;
    }
    if (result->status == Opened && !StoreSchema::applyPragmas(db, &error))
        result->status = VersionFailed;
    result->error = error;
}

// The checks before the open, on a thread of their own, so that the calling
// thread can show how far a long one has come (checkingWholeFile) and stop it.
bool EventStore::checkOnItsOwnThread(const QString &fileName, bool fresh, OpenResult *result)
{
    bool usable = false;
    QThread *checking = QThread::create([&] { usable = checkBeforeOpen(fileName, fresh, result); });
    checking->setObjectName(QStringLiteral("StoreOpenCheck"));
    checking->start();
    g_checkingStore = this;
    g_checkingThread = checking;
    while (!checking->wait(QDeadlineTimer(100))) {
        if (m_startCheck.running())
            emit checkingWholeFile(m_startCheck.percent(), m_startCheck.reason());
        else
            emit waitingForChecks();
    }
    g_checkingStore = nullptr;
    g_checkingThread = nullptr;
    delete checking;
    // The end of the checks (100), also of one that began and ended between
    // two looks.
    if (m_startCheck.checksBegun() > 0)
        emit checkingWholeFile(m_startCheck.percent(), m_startCheck.reason());
    if (!usable && m_startCheck.stopped()) {
        result->status = CheckStopped;
        result->error = QCoreApplication::translate("EventStore", "the check of \"%1\" was stopped").arg(fileName);
    }
    return usable;
}

EventStore::ChecksStop EventStore::stopChecksUnderWay(int waitMs)
{
    if (!g_checkingStore || !g_checkingThread)
        return ChecksStop::NoneRan;
    g_checkingStore->stopStartCheck();
    return g_checkingThread->wait(QDeadlineTimer(waitMs)) ? ChecksStop::Ended : ChecksStop::StillRunning;
}

// The checks of an existing file, or of the log beside a new one, made before
// the engine opens it for writing: whose log lies beside it (LogBelonging),
// and whether the tables the start reads hold together once the log is read.
// Each reads the file and the log through a view of its own, read only, and
// leaves both, and the log's index, as they were; all under one hold of the
// file (FileHold), so that what they read is one state of the pair, whatever
// another program that has the file open does meanwhile. False with the
// refusal in `result`. `putAsideBefore`: the file is the new one that took
// the place of a damaged file just now.
bool EventStore::checkBeforeOpen(const QString &name, bool fresh, OpenResult *result, bool putAsideBefore)
{
    // The engine keeps the log beside the file a link names, not beside the link.
    const QString fileName = QFileInfo(name).isSymLink() ? QFileInfo(name).canonicalFilePath() : name;
    // The last run found the file damaged and was ended before it put it
    // aside: the mark of the damage is there (beside the file or in the
    // settings store), or the new file of a switch without the switch's mark.
    // Nothing is written into the file before it is checked whole.
    const QString fresher = DamagedFileSwitch::freshName(name);
    QString noted;
    const bool marked = !putAsideBefore && DamagedFileSwitch::damageNoted(name, &noted);
    if (fresh && marked) {
        // The damaged file is gone: the file of this name is a new one.
        DamagedFileSwitch::clearDamageNote(name);
    }
    const bool foundDamaged = !fresh && !putAsideBefore
        && (marked || (QFileInfo::exists(fresher) && !QFileInfo::exists(DamagedFileSwitch::markName(name))));
    if (foundDamaged) {
        if (marked)
            qWarning() << "openDataBase" << "the last run found" << fileName << "damaged (" << noted
                       << "); it is checked whole before anything is written into it";
        else
            qWarning() << "openDataBase" << fresher << "lies beside" << fileName
                       << "without the mark of a switch: the last run found the file damaged; it is checked whole";
        m_startCheck.setReason(CheckProgress::FoundDamagedBefore);
    }
    // Found sound after all: the marks of the damage and the new file go.
    const auto foundSound = [&name] {
        DamagedFileSwitch(name).discard();
        DamagedFileSwitch::clearDamageNote(name);
    };
    // Another program has the file open, and the station cannot take it as
    // that program reads it: nothing is changed, its log is left.
    const auto heldByOthers = [&](const QString &why) {
        result->status = HeldByOthers;
        result->log = StoreIdentity::logName(fileName);
        result->error = QCoreApplication::translate("EventStore", "\"%1\" is open in another program: %2").arg(fileName, why);
        return false;
    };
    FileHold hold(fileName, m_busyTimeoutMs);
    const LogBelonging::Judgement log
        = LogBelonging::judge(fileName, m_connection + QStringLiteral("-log"), m_busyTimeoutMs, &m_startCheck, &hold);
    switch (log.verdict) {
    case LogBelonging::Judgement::HeldByOthers:
        return heldByOthers(log.why);
    case LogBelonging::Judgement::NotTheFiles:
        result->status = ForeignLog;
        result->log = StoreIdentity::logName(fileName);
        result->error = QCoreApplication::translate("EventStore", "\"%1\" does not belong to \"%2\": %3")
                            .arg(result->log, fileName, log.why);
        return false;
    case LogBelonging::Judgement::FileDamaged:
        if (foundDamaged)
            return putAside(name, log.why, result);
        result->status = Unusable;
        result->error = QCoreApplication::translate("EventStore", "\"%1\" is damaged: %2").arg(fileName, log.why);
        return false;
    case LogBelonging::Judgement::NotChecked:
        result->status = OpenFailed;
        result->error = log.why;
        return false;
    case LogBelonging::Judgement::Checked: // the whole file, through the log
        if (foundDamaged)
            foundSound();
        return true;
    case LogBelonging::Judgement::NoLog:
    case LogBelonging::Judgement::Proven:
        break;
    }
    if (foundDamaged) {
        const FileView whole(fileName, true, &m_startCheck);
        const StoreCheck::Result checked = whole.uri().isEmpty()
            ? StoreCheck::Result{StoreCheck::Result::NotChecked, whole.error()}
            : StoreCheck::check(whole.uri(), m_connection + QStringLiteral("-damaged"), m_busyTimeoutMs, {},
                                m_startCheck.stopFlag(), &m_startCheck);
        switch (checked.outcome) {
        case StoreCheck::Result::Damaged:
            return putAside(name, checked.findings, result);
        case StoreCheck::Result::NotChecked:
            result->status = OpenFailed;
            result->error = checked.findings;
            return false;
        case StoreCheck::Result::Sound:
            qWarning() << "openDataBase" << fileName << "is sound: the marks of the damage found before go";
            foundSound();
            return true; // checked whole: the node tables too
        }
    }
    if (fresh)
        return true;
    // Damaged node tables (a page overwritten, inner pages that no longer fit
    // together) would give some of the tree and lose the rest unseen: they
    // are found here, before anything in the file is changed. The rest of the
    // file, whose check takes time that grows with the history, is checked in
    // the background once the station runs.
    const FileView view(fileName, true);
    if (view.uri().isEmpty()) {
        result->status = OpenFailed;
        result->error = view.error();
        return false;
    }
    const QString damage = StoreCheck::nodeTablesDamage(view.uri(), m_connection + QStringLiteral("-check"), m_busyTimeoutMs);
    if (damage.isEmpty())
        return true;
    if (!hold.keptStill()) {
        // Read while a program that opened the file meanwhile could write
        // into it: no state that existed is known damaged.
        return heldByOthers(QCoreApplication::translate("EventStore", "it was opened while it was checked"));
    }
    result->status = Unusable;
    result->error = QCoreApplication::translate("EventStore", "\"%1\" is damaged: %2").arg(fileName, damage);
    return false;
}

// The file found damaged at the start: put aside as a switch of the last run
// would have put it, and the new file checked and opened in its place.
bool EventStore::putAside(const QString &name, const QString &findings, OpenResult *result)
{
    const QString fileName = QFileInfo(name).isSymLink() ? QFileInfo(name).canonicalFilePath() : name;
    DamagedFileSwitch change(name);
    if (!change.prepare(m_busyTimeoutMs) || !change.moveAside()) {
        result->status = Unusable;
        result->error = QCoreApplication::translate("EventStore", "\"%1\" is damaged: %2").arg(fileName, findings)
            + QStringLiteral("\n")
            + QCoreApplication::translate("EventStore", "It cannot be put aside: %1").arg(change.error());
        return false;
    }
    result->told = QCoreApplication::translate("EventStore",
        "The last run found \"%1\" damaged and was ended before it put it aside: it is kept for repair "
        "as \"%2\" in the same folder, and \"%1\" is a new file with the tree and the XEL-08 settings. "
        "The check found: %3")
                       .arg(name, QFileInfo(change.damagedFile()).fileName(), findings);
    qWarning() << "openDataBase" << result->told;
    return checkBeforeOpen(name, false, result, true);
}

void EventStore::startCheckpoints()
{
    m_stopCheckpoints.storeRelaxed(0);
    const QString name = m_connection + QStringLiteral("-checkpoint");
    const QString file = m_fileName;
    const insertDatabaseThread *writer = m_thread; // outlives this thread (stop())
    const int intervalMs = m_checkpointIntervalMs;
    m_checkpointer = QThread::create([this, name, file, writer, intervalMs] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            // Its connection is never the one that copies the log into the
            // file as it closes (a damaged file, or one put aside, gets
            // nothing): it closes before the store's connection.
            const auto close = [&db] {
                StoreEngine::setCheckpointOnClose(db, false);
                db.close();
            };
            int generation = -1; // the file it has open
            const int step = qBound(1, intervalMs, 100);
            while (!m_stopCheckpoints.loadRelaxed()) {
                for (int slept = 0; slept < intervalMs && !m_stopCheckpoints.loadRelaxed(); slept += step)
                    QThread::msleep(step);
                QMutexLocker checkpointing(&m_checkpointing);
                // Never into a damaged file: the flag is set at once when the
                // damage is known, and waits for this lock. A new file that
                // took the database's name is opened anew.
                if (writer->checkpointsStopped()) {
                    close();
                    continue;
                }
                if (generation != writer->fileGeneration() || !db.isOpen()) {
                    close();
                    if (!db.open())
                        continue;
                    generation = writer->fileGeneration();
                }
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE);"));
                q.finish();
            }
            close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    m_checkpointer->start(QThread::LowPriority);
}

SqlResult EventStore::exec(const SqlStatement &statement)
{
    SqlResult result;
    insertDatabaseThread *writer = m_thread;
    run([&](QSqlDatabase &db) {
        result = execStatement(db, statement);
        result.generation = writer ? writer->fileGeneration() : 0;
        // A query that meets damage (a page overwritten under the station)
        // tells the thread as an insert that meets it would.
        if (result.damaged && writer)
            writer->fileFoundDamaged(result.error, result.generation);
    });
    return result;
}

void EventStore::fileDamaged(const QString &findings, int generation)
{
    if (!m_thread || m_thread->isFinished())
        return;
    m_thread->fileFoundDamaged(findings, generation);
    runLater([](QSqlDatabase &) {}); // wakes the thread
}

void EventStore::run(const std::function<void(QSqlDatabase &)> &job)
{
    if (!m_thread || m_thread->isFinished() || QThread::currentThread() == m_thread) {
        if (m_thread && QThread::currentThread() == m_thread) {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            job(db);
        }
        return;
    }
    QSemaphore done;
    DbTask task;
    task.kind = DbTask::Job;
    task.job = [&](QSqlDatabase &db) {
        job(db);
        done.release();
    };
    m_queue.putTask(std::move(task));
    done.acquire();
}

void EventStore::runLater(std::function<void(QSqlDatabase &)> job)
{
    if (!m_thread || m_thread->isFinished())
        return;
    DbTask task;
    task.kind = DbTask::Job;
    task.job = std::move(job);
    m_queue.putTask(std::move(task));
}

void EventStore::deleteEventsBefore(const QDateTime &cutoff, const QString &failureMessage)
{
    deleteChunkLater(StoreMaintenance::cleanupChunk(cutoff, cleanupChunkRows), failureMessage);
}

void EventStore::deleteChunkLater(const SqlStatement &chunk, const QString &failureMessage)
{
    runLater([this, chunk, failureMessage](QSqlDatabase &db) {
        const SqlResult r = execStatement(db, chunk);
        if (r.damaged && m_thread)
            m_thread->fileFoundDamaged(r.error, m_thread->fileGeneration());
        if (!r.ok)
            emit failed(QStringLiteral("clearHistory"), failureMessage + QStringLiteral("\r\n") + r.error);
        else if (r.rowsAffected >= cleanupChunkRows)
            deleteChunkLater(chunk, failureMessage); // the rest after whatever was queued meanwhile
    });
}

bool EventStore::commit(QString *error)
{
    bool ok = false;
    run([&](QSqlDatabase &db) {
        QSqlError failure;
        if (!StoreEngine::commit(db, m_thread->countsCommits(), &failure)) {
            if (error)
                *error = failure.text();
            return;
        }
        QSqlError begun;
        ok = StoreEngine::begin(db, &begun);
        if (!ok && error)
            *error = begun.text();
    });
    return ok;
}

bool EventStore::finish(QString *error)
{
    stop();
    if (!m_finalOk && error)
        *error = m_finalError;
    return m_finalOk;
}

void EventStore::stop()
{
    if (m_checkpointer) {
        m_stopCheckpoints.storeRelaxed(1);
        m_checkpointer->wait();
        delete m_checkpointer;
        m_checkpointer = nullptr;
    }
    if (!m_thread)
        return;
    if (m_thread->isRunning()) {
        // The events that wait for another program's lock now are tried
        // once more at the end: they stop waiting (see BusyWait).
        m_busyWait.setStopAsked(true);
        DbTask task;
        task.kind = DbTask::Stop;
        const QString connection = m_connection;
        task.job = [connection](QSqlDatabase &db) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
        };
        m_queue.putTask(std::move(task));
        m_thread->wait();
        m_finalOk = m_thread->finalCommitOk();
        m_finalError = m_thread->finalCommitError();
    }
    delete m_thread;
    m_thread = nullptr;
}
