#include "store/eventstore.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <utility>

#include "fileguard/damagedfileswitch.h"
#include "fileguard/fileview.h"
#include "fileguard/otherprograms.h"
#include "fileguard/logbelonging.h"
#include "fileguard/storecheck.h"
#include "store/storeengine.h"
#include "fileguard/engineformat.h"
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

// ---- the start: the file judged while the station is alone with it ----------

namespace {

// The file a link names (the engine keeps the log beside it, not beside the
// link), or the name itself.
QString realName(const QString &name)
{
    const QFileInfo info(name);
    return info.isSymLink() ? info.canonicalFilePath() : name;
}

// How often the start looks whether another program still has the file open.
constexpr int AloneLookMs = 100;
// How often the checks are made again where another program came while they
// read the file (it waits for each such program to let go first).
constexpr int MostRounds = 100;

// The store whose start runs now, and the thread of its checks while they run
// (stopChecksUnderWay is called on the thread that starts).
EventStore *g_startingStore = nullptr;
QThread *g_checkingThread = nullptr;

} // namespace

// What the checks found, before anything is done about it: the folder is
// changed (a damaged file put aside, the marks of damage cleared, the file
// opened for writing) only once the verdict is known to have been read while
// no other program came and went.
struct EventStore::Verdict
{
    enum Kind {
        Usable,  // open it
        Refused, // `refusal` says why
        Damaged  // the last run found it damaged and so does the check: put it aside
    };
    Kind kind = Usable;
    bool fresh = false;      // a missing or empty file: a new database
    bool foundSound = false; // the last run found it damaged, the check did not: the marks go
    QString findings;        // Damaged: what the check found
    OpenResult refusal;

    void refuse(OpenStatus status, const QString &error, const QString &step, const QString &log = QString())
    {
        kind = Refused;
        refusal.status = status;
        refusal.error = error;
        refusal.step = step;
        refusal.log = log;
    }
};

EventStore::OpenResult EventStore::open(const QString &fileName)
{
    OpenResult result;
    if (m_thread)
        return result;
    startDatabaseThread(fileName);
    // Nothing is opened beside another engine's locks (see StoreEngine).
    if (!StoreEngine::oneEngineLibrary(&result.error)) {
        result.status = Unusable;
        return result;
    }
    const QString real = realName(fileName);
    g_startingStore = this;
    const auto started = qScopeGuard([] { g_startingStore = nullptr; });
    bool putAsideBefore = false;
    for (int round = 1;; ++round) {
        if (round > MostRounds) {
            result.status = OpenFailed;
            result.error = QCoreApplication::translate("EventStore", "other programs came to \"%1\" each time it "
                                                                     "was checked (%2 times)")
                               .arg(real)
                               .arg(MostRounds);
            result.step = QCoreApplication::translate("EventStore", "Nothing has been changed. Close the programs "
                                                                    "that use the database, then start the station "
                                                                    "again.");
            return result;
        }
        if (round > 1)
            QThread::msleep(AloneLookMs); // another program came: it has its moment
        if (!waitUntilAlone(real, &result))
            return result;
        // Whatever another program does from here to the moment the file is
        // held for writing voids what the checks found.
        OtherPrograms::Watch watch(real);
        if (!watch.watching() && round == 1)
            qWarning().noquote() << "openDataBase"
                                 << QStringLiteral("the system gives no watch of the folder of \"%1\" (%2): the "
                                                   "start compares the state of the file and the files beside it "
                                                   "before and after its checks instead")
                                        .arg(real, watch.error());
        const Verdict verdict = judgeAlone(fileName, real, putAsideBefore);
        if (othersCameMeanwhile(real, watch, round))
            continue;
        if (verdict.kind == Verdict::Refused)
            return verdict.refusal;
        if (verdict.kind == Verdict::Damaged) {
            if (!putAside(fileName, real, verdict.findings, &result))
                return result;
            putAsideBefore = true; // the new file in its place is checked next
            continue;
        }
        settleDamageMarks(fileName, verdict);
        if (openAlone(fileName, real, verdict.fresh, watch, round, &result) == Voided)
            continue;
        if (result.status == Opened || result.status == Created)
            startCheckpoints();
        return result;
    }
}

void EventStore::startDatabaseThread(const QString &fileName)
{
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
}

// While another program has the file or its log's index open, nothing of
// either is read or written: the start waits, telling who holds it
// (waitingForOthers, every tenth of a second), until that program has let go.
// False, with the result, when the wait is stopped.
bool EventStore::waitUntilAlone(const QString &real, OpenResult *result)
{
    OtherPrograms::Holder told;
    QElapsedTimer waited;
    for (;;) {
        const OtherPrograms::Holder holder = OtherPrograms::holderAtStart(real);
        if (!holder.found) {
            if (told.found)
                qWarning().noquote() << "openDataBase" << told.describe() << "has closed" << real << "after"
                                     << waited.elapsed() / 1000 << "s: the start goes on";
            return true;
        }
        if (m_startCheck.stopped()) {
            result->status = WaitStopped;
            result->error = QCoreApplication::translate("EventStore", "the start was ended while it waited for %1 "
                                                                      "to close \"%2\"")
                                .arg(holder.describe(), real);
            return false;
        }
        if (!(holder == told)) {
            qWarning().noquote() << "openDataBase" << QStringLiteral("another program has \"%1\" open: %2; the station "
                                                                     "reads nothing of the file and waits until it "
                                                                     "has closed it")
                                                          .arg(real, holder.describe());
            if (!told.found)
                waited.start();
            told = holder;
        }
        emit waitingForOthers(holder.describe());
        QThread::msleep(AloneLookMs);
    }
}

// Whether another program opened the file, or changed it or its companions,
// since the watch began: what was read meanwhile may mix two states, and is
// not taken. The one place every verdict of the checks is asked at.
bool EventStore::othersCameMeanwhile(const QString &real, OtherPrograms::Watch &watch, int round, bool engineOwn)
{
    QStringList changed = watch.changes(engineOwn);
    const OtherPrograms::Holder holder = OtherPrograms::holderAtStart(real);
    if (holder.found)
        changed << QStringLiteral("%1 has it open").arg(holder.describe());
    if (changed.isEmpty())
        return false;
    qWarning().noquote() << "openDataBase"
                         << QStringLiteral("another program came to \"%1\" while the start checked it (%2): what the "
                                           "checks found is not taken; they are made again (round %3)")
                                .arg(real, changed.join(QStringLiteral(", ")))
                                .arg(round + 1);
    return true;
}

// The checks of the file before it is opened, on the calling thread and the
// start's check thread: the file itself, the room on its disk, its log and
// its tables. Reads only.
EventStore::Verdict EventStore::judgeAlone(const QString &name, const QString &real, bool putAsideBefore)
{
    Verdict verdict;
    const auto refuse = [&verdict](OpenStatus status, const QString &error, const QString &step) {
        verdict.refuse(status, error, step);
        return verdict;
    };
    // A file the station cannot use is found before anything in it is changed.
    if (const StoreSchema::Problem problem = StoreSchema::fileProblem(name); problem.found())
        return refuse(Unusable, problem.why, problem.step);
    // So is a disk without room for the log's index and the first commits:
    // the engine would make them beside the file and then refuse it.
    if (const QString full = StoreSchema::noRoom(name); !full.isEmpty())
        return refuse(DiskFull, diskFull(name, full), QString());
    const QFileInfo info(name);
    verdict.fresh = !info.exists() || info.size() == 0;
    checkOnItsOwnThread(name, real, putAsideBefore, &verdict);
    // A check that could not make its view of the file (a copy of its log)
    // on a disk without room for it: said so.
    if (verdict.kind == Verdict::Refused && verdict.refusal.status == OpenFailed) {
        const qint64 log = QFileInfo(EngineFormat::logName(real)).size();
        if (const QString full = StoreSchema::noRoom(name, log + StoreSchema::roomToOpen); !full.isEmpty())
            return refuse(DiskFull, diskFull(name, full) + QStringLiteral(" (%1)").arg(verdict.refusal.error),
                          QString());
    }
    return verdict;
}

// The checks that read the file through views, on a thread of their own, so
// that the calling thread can show how far a long one has come
// (checkingWholeFile) and stop it.
void EventStore::checkOnItsOwnThread(const QString &name, const QString &real, bool putAsideBefore, Verdict *verdict)
{
    QThread *checking = QThread::create([&] { checkBeforeOpen(name, real, putAsideBefore, verdict); });
    checking->setObjectName(QStringLiteral("StoreOpenCheck"));
    checking->start();
    g_checkingThread = checking;
    while (!checking->wait(QDeadlineTimer(100))) {
        if (m_startCheck.running())
            emit checkingWholeFile(m_startCheck.percent(), m_startCheck.reason());
        else
            emit waitingForChecks();
    }
    g_checkingThread = nullptr;
    delete checking;
    // The end of the checks (100), also of one that began and ended between
    // two looks.
    if (m_startCheck.checksBegun() > 0)
        emit checkingWholeFile(m_startCheck.percent(), m_startCheck.reason());
    if (verdict->kind == Verdict::Refused && m_startCheck.stopped()) {
        verdict->refusal.status = CheckStopped;
        verdict->refusal.error
            = QCoreApplication::translate("EventStore", "the check of \"%1\" was stopped").arg(name);
    }
}

EventStore::ChecksStop EventStore::stopChecksUnderWay(int waitMs)
{
    if (!g_startingStore)
        return ChecksStop::NoneRan;
    g_startingStore->stopStartCheck();
    if (!g_checkingThread)
        return ChecksStop::Ended; // waiting for another program: nothing runs
    return g_checkingThread->wait(QDeadlineTimer(waitMs)) ? ChecksStop::Ended : ChecksStop::StillRunning;
}

// The checks of an existing file, or of the log beside a new one, before the
// engine opens it for writing: whether the last run found it damaged, whose
// log lies beside it (LogBelonging), and whether the tables the start reads
// hold together once the log is read. Each reads the file and the log through
// a view of its own, read only, and leaves both, and the log's index, as they
// were. `putAsideBefore`: the file is the new one that took the place of a
// damaged file just now.
void EventStore::checkBeforeOpen(const QString &name, const QString &real, bool putAsideBefore, Verdict *verdict)
{
    const auto damaged = [&](const QString &findings) {
        verdict->refuse(Unusable, QCoreApplication::translate("EventStore", "\"%1\" is damaged: %2").arg(real, findings),
               QCoreApplication::translate("EventStore", "Put a copy of the database in its place (the station's "
                                                         "copies lie in the folders listed under \"Back up to:\" in "
                                                         "its settings), or move \"%1\" out of the folder for repair, "
                                                         "so that the station makes a new one; then start the station "
                                                         "again.")
                   .arg(real));
    };
    const bool foundDamaged = !verdict->fresh && !putAsideBefore && damageFoundBefore(name, real);
    if (foundDamaged)
        m_startCheck.setReason(CheckProgress::FoundDamagedBefore);
    const LogBelonging::Judgement log
        = LogBelonging::judge(real, m_connection + QStringLiteral("-log"), m_busyTimeoutMs, &m_startCheck);
    switch (log.verdict) {
    case LogBelonging::Judgement::NotTheFiles:
        verdict->refuse(ForeignLog,
               QCoreApplication::translate("EventStore", "\"%1\" does not belong to \"%2\": %3")
                   .arg(EngineFormat::logName(real), real, log.why),
               QString(), EngineFormat::logName(real));
        return;
    case LogBelonging::Judgement::FileDamaged:
        if (foundDamaged) {
            verdict->kind = Verdict::Damaged;
            verdict->findings = log.why;
        } else {
            damaged(log.why);
        }
        return;
    case LogBelonging::Judgement::NotChecked:
        verdict->refuse(OpenFailed, log.why, notCheckedStep());
        return;
    case LogBelonging::Judgement::Checked: // the whole file, through the log
        verdict->foundSound = foundDamaged;
        return;
    case LogBelonging::Judgement::NoLog:
    case LogBelonging::Judgement::Proven:
        break;
    }
    if (foundDamaged) {
        const FileView whole(real, true, &m_startCheck);
        const StoreCheck::Result checked = whole.uri().isEmpty()
            ? StoreCheck::Result{StoreCheck::Result::NotChecked, whole.error()}
            : StoreCheck::check(whole.uri(), m_connection + QStringLiteral("-damaged"), m_busyTimeoutMs, {},
                                m_startCheck.stopFlag(), &m_startCheck);
        switch (checked.outcome) {
        case StoreCheck::Result::Damaged:
            verdict->kind = Verdict::Damaged;
            verdict->findings = checked.findings;
            return;
        case StoreCheck::Result::NotChecked:
            verdict->refuse(OpenFailed, checked.findings, notCheckedStep());
            return;
        case StoreCheck::Result::Sound:
            verdict->foundSound = true;
            return; // checked whole: the node tables too
        }
    }
    if (verdict->fresh)
        return;
    // Damaged node tables (a page overwritten, inner pages that no longer fit
    // together) would give some of the tree and lose the rest unseen: they
    // are found here, before anything in the file is changed. The rest of the
    // file, whose check takes time that grows with the history, is checked in
    // the background once the station runs.
    const FileView view(real, true);
    if (view.uri().isEmpty()) {
        verdict->refuse(OpenFailed, view.error(), notCheckedStep());
        return;
    }
    const QString damage = StoreCheck::nodeTablesDamage(view.uri(), m_connection + QStringLiteral("-check"), m_busyTimeoutMs);
    if (!damage.isEmpty())
        damaged(damage);
}

// Whether the last run found the file damaged and was ended before it put it
// aside: the mark of the damage is there (beside the file or in the settings
// store), or the new file of a switch without the switch's mark. Nothing is
// written into the file before it is checked whole.
bool EventStore::damageFoundBefore(const QString &name, const QString &real)
{
    QString noted;
    if (DamagedFileSwitch::damageNoted(name, &noted)) {
        qWarning() << "openDataBase" << "the last run found" << real << "damaged (" << noted
                   << "); it is checked whole before anything is written into it";
        return true;
    }
    const QString fresher = DamagedFileSwitch::freshName(name);
    if (QFileInfo::exists(fresher) && !QFileInfo::exists(DamagedFileSwitch::markName(name))) {
        qWarning() << "openDataBase" << fresher << "lies beside" << real
                   << "without the mark of a switch: the last run found the file damaged; it is checked whole";
        return true;
    }
    return false;
}

// What a refusal of a check that could not be made asks of the operator.
QString EventStore::notCheckedStep()
{
    return QCoreApplication::translate("EventStore", "Nothing has been changed. Mend what the reason names (room on "
                                                     "the disk, the rights to the folder), then start the station "
                                                     "again.");
}

// The marks of damage a verdict settles, once it is known to be taken: a
// file found sound loses them, a new file has nothing to do with them.
void EventStore::settleDamageMarks(const QString &name, const Verdict &verdict)
{
    if (verdict.foundSound) {
        qWarning() << "openDataBase" << name << "is sound: the marks of the damage found before go";
        DamagedFileSwitch(name).discard();
        DamagedFileSwitch::clearDamageNote(name);
    } else if (verdict.fresh && DamagedFileSwitch::damageNoted(name)) {
        // The damaged file is gone: the file of this name is a new one.
        DamagedFileSwitch::clearDamageNote(name);
    }
}

// The file found damaged at the start: put aside as a switch of the last run
// would have put it; the new file in its place is checked and opened next.
bool EventStore::putAside(const QString &name, const QString &real, const QString &findings, OpenResult *result)
{
    DamagedFileSwitch change(name);
    if (!change.prepare(m_busyTimeoutMs) || !change.moveAside()) {
        result->status = Unusable;
        result->error = QCoreApplication::translate("EventStore", "\"%1\" is damaged: %2").arg(real, findings)
            + QStringLiteral("\n")
            + QCoreApplication::translate("EventStore", "It cannot be put aside: %1").arg(change.error());
        result->step = QCoreApplication::translate("EventStore", "Move \"%1\" out of the folder for repair, so that "
                                                                 "the station makes a new one, or put a copy of the "
                                                                 "database in its place; then start the station "
                                                                 "again.")
                           .arg(real);
        return false;
    }
    result->told = QCoreApplication::translate("EventStore",
        "The last run found \"%1\" damaged and was ended before it put it aside: it is kept for repair "
        "as \"%2\" in the same folder, and \"%1\" is a new file with the tree and the XEL-08 settings. "
        "The check found: %3")
                       .arg(name, QFileInfo(change.damagedFile()).fileName(), findings);
    qWarning() << "openDataBase" << result->told;
    return true;
}

// The file known usable, held alone: checked, brought to version 2 (or given
// its tables), given its identity, and opened for the events, on the database
// thread. Voided where another program came between the checks and the hold:
// nothing of the file was changed then, and the start checks again.
EventStore::Opening EventStore::openAlone(const QString &fileName, const QString &real, bool fresh,
                                          OtherPrograms::Watch &watch, int round, OpenResult *result)
{
    const Companions before = companionsOf(real);
    // A missing file is made for the owner only before the engine opens it
    // (the journal files take the same permissions); the mode of a file found
    // here is never changed.
    const bool madeHere = !QFileInfo::exists(fileName);
    if (madeHere) {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
            result->status = OpenFailed;
            result->error = f.errorString();
            result->step = notCheckedStep();
            return Done;
        }
        f.close();
        watch.forget(); // the station's own
    }
    Opening opening = Done;
    run([&](QSqlDatabase &) {
        const QString connection = m_connection + QStringLiteral("-open");
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            check.setDatabaseName(fileName);
            switch (holdAlone(check, fresh, result)) {
            case Hold::Taken:
                // Nobody else reads or writes the file now: whatever came
                // between the checks and this hold voids them.
                if (othersCameMeanwhile(real, watch, round, true))
                    opening = Voided;
                else
                    prepareAlone(check, fresh, result);
                break;
            case Hold::OthersThere:
                qWarning().noquote() << "openDataBase"
                                     << QStringLiteral("another program opened \"%1\" as the start was to hold it: "
                                                       "the start waits again")
                                            .arg(real);
                opening = Voided;
                break;
            case Hold::Failed:
                break;
            }
            check.close(); // never copies the log into the file (see holdAlone)
        }
        QSqlDatabase::removeDatabase(connection);
        if (opening == Done && (result->status == Opened || result->status == Created))
            openForEvents(fileName, real, result);
    });
    if (opening == Voided)
        return Voided; // what this open made is the next round's (an empty file, an empty log)
    if (result->status != Opened && result->status != Created)
        refusedOpenMadeNothing(real, before, madeHere, result);
    return Done;
}

// What lies beside the file before the engine opens it: a refusal removes
// only what this open made.
EventStore::Companions EventStore::companionsOf(const QString &real)
{
    return Companions{QFileInfo::exists(EngineFormat::logName(real)),
                      QFileInfo::exists(EngineFormat::sharedMemoryName(real))};
}

// The one clean-up of a refused open, once its connections are closed: a
// refusal on a disk that ran full says so, and what this open made beside
// the file goes (a log without a commit, the log's index, the empty file made
// for a new database), unless another program has the file open by now.
void EventStore::refusedOpenMadeNothing(const QString &real, const Companions &before, bool madeHere,
                                        OpenResult *result)
{
    if (const QString full = StoreSchema::noRoom(real); !full.isEmpty() && result->status != DiskFull) {
        result->error = diskFull(real, full) + (result->error.isEmpty() ? QString()
                                                                        : QStringLiteral(" (%1)").arg(result->error));
        result->status = DiskFull;
        result->step.clear();
    }
    if (OtherPrograms::holderAtStart(real).found)
        return;
    const QString log = EngineFormat::logName(real);
    if (!before.log && QFileInfo::exists(log) && EngineFormat::readLog(log).commits == 0)
        QFile::remove(log);
    if (!before.index)
        QFile::remove(EngineFormat::sharedMemoryName(real));
    if (madeHere && result->status == DiskFull && QFileInfo(real).size() == 0)
        QFile::remove(real);
}

// The refusal of a disk without room for the open, with the system's reason.
QString EventStore::diskFull(const QString &fileName, const QString &reason)
{
    return QCoreApplication::translate("EventStore", "the disk that holds \"%1\" is full: %2").arg(fileName, reason);
}

// Opens the file for its check, its upgrade or its tables, held alone: in the
// engine's exclusive locking, on a connection that closes without copying the
// log into the file. The engine then keeps the log's index in its own
// memory: the index beside the file is neither rebuilt nor changed, and
// nothing else reads or writes the file until the connection closes.
// OthersThere where another program holds the file (it opened it since the
// checks); Failed with the refusal in `result`.
EventStore::Hold EventStore::holdAlone(QSqlDatabase &db, bool fresh, OpenResult *result)
{
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        result->status = OpenFailed;
        result->error = db.lastError().text();
        result->step = notCheckedStep();
        return Hold::Failed;
    }
    StoreEngine::setCheckpointOnClose(db, false);
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE;"));
    q.finish();
    if (q.exec(QStringLiteral("BEGIN EXCLUSIVE;"))) {
        q.exec(QStringLiteral("ROLLBACK;")); // the lock stays until the connection closes
        q.exec(QStringLiteral("PRAGMA busy_timeout=%1;").arg(m_busyTimeoutMs));
        return Hold::Taken;
    }
    // SQLITE_BUSY or SQLITE_LOCKED: another program; other errors are the
    // schema check's to tell (a file that is no database, a damaged one).
    const QString code = q.lastError().nativeErrorCode();
    if (!fresh && (code == QLatin1String("5") || code == QLatin1String("6")))
        return Hold::OthersThere;
    return Hold::Taken;
}

// Checks an existing file and brings it to version 2, or gives a new one its
// tables, on the connection that holds it alone; the status in `result`.
// The log found beside the file is known to be its own: the file gets a new
// identity, so that the log of this run fits no copy made before it, and the
// run counts its commits. A file of another version is used as it is.
void EventStore::prepareAlone(QSqlDatabase &check, bool fresh, OpenResult *result)
{
    bool otherVersion = false;
    prepareFile(check, fresh, &otherVersion, result);
    m_otherVersion = otherVersion;
    if (result->status == Created) {
        m_thread->setCountCommits(true); // a new file got its identity with its tables
        return;
    }
    if (result->status != Opened)
        return;
    QString identityError;
    const bool counted = !otherVersion && StoreIdentity::giveIdentity(check, &identityError);
    if (!counted && !otherVersion) {
        if (const QString full = StoreSchema::noRoom(m_fileName); !full.isEmpty()) {
            // The disk ran full since the start looked: no event could be stored.
            result->status = DiskFull;
            result->error = diskFull(m_fileName, full) + QStringLiteral(" (%1)").arg(identityError);
            return;
        }
        qWarning() << "openDataBase" << "the file keeps the identity it has, and this run counts no commits:"
                   << identityError;
    }
    m_thread->setCountCommits(counted);
}

// Checks an existing file and brings it to version 2, or gives a new one its
// tables; the status in `result`. Every change of the check is made in one
// transaction that a failure undoes, and the journal is switched to the log
// only once the file is known usable: a refused file is left as it was.
void EventStore::prepareFile(QSqlDatabase &db, bool fresh, bool *otherVersion, OpenResult *result)
{
    QString error;
    const auto failed = [&](OpenStatus status) {
        result->status = status;
        result->error = error;
        result->step = fresh ? notCheckedStep() : unusableFileStep(db.databaseName());
    };
    if (fresh) {
        if (!StoreIdentity::giveIdentity(db, &error) || !StoreSchema::applyPragmas(db, &error)
            || !StoreSchema::createNew(db, &error)) {
            failed(CreateFailed);
            return;
        }
        result->status = Created;
        return;
    }
    const StoreSchema::StoredVersion stored = StoreSchema::readVersion(db);
    if (!stored.readable) {
        error = stored.error;
        failed(VersionFailed);
        return;
    }
    // A file of another version is used as it is: no journal switch, no index.
    *otherVersion = stored.hasRow && stored.version != 1 && stored.version != StoreSchema::currentVersion;
    if (*otherVersion) {
        result->status = Opened;
        return;
    }
    switch (StoreSchema::checkAndUpgrade(db, &error)) {
    case StoreSchema::CheckOk:
        if (!StoreSchema::applyPragmas(db, &error)) {
            failed(VersionFailed);
            return;
        }
        result->status = Opened;
        return;
    case StoreSchema::CheckVersionFailed:
        failed(VersionFailed);
        return;
    case StoreSchema::CheckUpgradeFailed:
        failed(UpgradeFailed);
        return;
    }
}

// What a file the engine refuses to check, upgrade or give its tables to
// asks of the operator.
QString EventStore::unusableFileStep(const QString &fileName)
{
    return QCoreApplication::translate("EventStore", "Nothing has been changed. Put a copy of the database in its "
                                                     "place (the station's copies lie in the folders listed under "
                                                     "\"Back up to:\" in its settings), or move \"%1\" out of the "
                                                     "folder so that the station makes a new one; then start the "
                                                     "station again.")
        .arg(fileName);
}

// The station's own connection, on the file known usable: closing it as the
// file's last connection copies the log into the file. It must be able to
// write: a log or an index that the engine can open only for reading (a
// folder in its place, a mode that lets nobody write it) is refused here.
void EventStore::openForEvents(const QString &fileName, const QString &real, OpenResult *result)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setHostName(QStringLiteral("NameDataBase"));
    db.setDatabaseName(fileName);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!db.open()) {
        result->status = OpenFailed;
        result->error = db.lastError().text();
        result->step = notCheckedStep();
        return;
    }
    m_thread->useBusyWait(db);
    // A file of another version is used as it is.
    if (!m_otherVersion)
        StoreSchema::applyConnectionPragmas(db, nullptr);
    if (const QString readOnly = StoreEngine::writeRefused(db); !readOnly.isEmpty()) {
        db.close();
        result->status = Unusable;
        result->error = QCoreApplication::translate("EventStore", "the engine can open \"%1\" only for reading: %2")
                            .arg(real, readOnly);
        result->step = QCoreApplication::translate("EventStore", "Let the user who runs the station read and write "
                                                                 "\"%1\" and the files beside it (\"%2\", \"%3\"): "
                                                                 "move away whatever of them is no plain file; then "
                                                                 "start the station again.")
                           .arg(real, EngineFormat::logName(real), EngineFormat::sharedMemoryName(real));
        return;
    }
    // The checkpoints (the only writes that wait for the disk) run on a
    // connection of their own, so that commits never wait for them.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0;"));
    // A second of events under full load fits the page cache: its pages are
    // not spilled into the log before the commit and read back from there.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-%1;").arg(pageCacheKiB));
    QSqlError begun;
    if (StoreEngine::begin(db, &begun))
        return;
    result->beginError = begun.text();
    // The disk ran full since the file was checked: the index this
    // connection made could not grow. What it made goes with the refusal.
    if (const QString full = StoreSchema::noRoom(fileName); !full.isEmpty()) {
        db.close();
        result->status = DiskFull;
        result->error = diskFull(fileName, full) + QStringLiteral(" (%1)").arg(begun.text());
        result->beginError.clear();
    }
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
