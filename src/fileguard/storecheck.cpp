#include "fileguard/storecheck.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>
#include <QtDebug>

#include <functional>

#include <sqlite3.h>

#include "fileguard/checkpointgate.h"
#include "fileguard/checkprogress.h"
#include "fileguard/fileview.h"
#include "fileguard/pagewalk.h"
#include "store/storeengine.h"

namespace {

QAtomicInt checkSerial;

// The result of one check statement: its rows are one "ok", or findings of one
// or more lines each.
StoreCheck::Result resultOf(QSqlQuery &q, bool executed)
{
    StoreCheck::Result result;
    QStringList lines;
    while (executed && q.next())
        lines << q.value(0).toString().split(QLatin1Char('\n'));
    if (!executed || q.lastError().isValid()) {
        // So damaged that the check itself stops, or no check at all.
        result.outcome = StoreEngine::isDamage(q.lastError()) ? StoreCheck::Result::Damaged : StoreCheck::Result::NotChecked;
        result.findings = q.lastError().text();
        return result;
    }
    lines.removeIf([](const QString &line) {
        return line.trimmed().isEmpty() || line.startsWith(QLatin1String("*** in database"));
    });
    if (lines.isEmpty()) {
        result.findings = QStringLiteral("the check gave no answer");
    } else if (lines == QStringList{QStringLiteral("ok")}) {
        result.outcome = StoreCheck::Result::Sound;
    } else {
        result.outcome = StoreCheck::Result::Damaged;
        result.findings = lines.mid(0, 3).join(QLatin1Char('\n'));
    }
    return result;
}

// The check itself; `handle` is told the engine's handle once the connection
// is open, and null before it is closed.
// Told by the engine every so many steps of its program: the steps begin
// once the pages are checked (the check of the pages is one step); a stop
// asked for ends the check (SQLITE_INTERRUPT).
struct ProgressWatch
{
    CheckProgress *progress;
    const QAtomicInt *stop;
};

int onProgress(void *context)
{
    const auto *watch = static_cast<const ProgressWatch *>(context);
    if (watch->progress)
        watch->progress->secondPass();
    return watch->stop && watch->stop->loadRelaxed() ? 1 : 0;
}

StoreCheck::Result checkFile(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                             const QStringList &tables, const QAtomicInt *stop, CheckProgress *progress,
                             const std::function<void(sqlite3 *)> &handle)
{
    StoreCheck::Result result;
    QElapsedTimer clock;
    clock.start();
    const auto stopped = [stop] { return stop && stop->loadRelaxed(); };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(fileName);
        // A view's name is a URI; a file's own name is used as it is.
        db.setConnectOptions(FileView::connectOptions() + QStringLiteral(";QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            result.findings = db.lastError().text();
        } else {
            if (handle)
                handle(StoreEngine::handle(db));
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (tables.isEmpty()) {
                sqlite3 *engine = StoreEngine::handle(db);
                ProgressWatch watch{progress, stop};
                if (progress) {
                    qint64 pages = 0;
                    if (q.exec(QStringLiteral("PRAGMA page_count;")) && q.next())
                        pages = q.value(0).toLongLong();
                    q.finish();
                    progress->begin(pages);
                    progress->setEngine(engine);
                }
                if (engine && (progress || stop))
                    sqlite3_progress_handler(engine, 1000, onProgress, &watch);
                result = stopped() ? StoreCheck::Result{StoreCheck::Result::NotChecked, QStringLiteral("stopped")}
                                   : resultOf(q, q.exec(QStringLiteral("PRAGMA integrity_check;")));
                if (stopped() && result.outcome != StoreCheck::Result::Sound)
                    result = StoreCheck::Result{StoreCheck::Result::NotChecked, QStringLiteral("stopped")};
                q.finish();
                if (engine)
                    sqlite3_progress_handler(engine, 0, nullptr, nullptr);
                if (progress) {
                    progress->setEngine(nullptr);
                    progress->end();
                }
            } else {
                // The schema first: the other names are looked up in it.
                QStringList present;
                result.outcome = StoreCheck::Result::Sound;
                if (tables.contains(QLatin1String("sqlite_master")))
                    present << QStringLiteral("sqlite_master");
                if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';"))) {
                    while (q.next())
                        if (tables.contains(q.value(0).toString()))
                            present << q.value(0).toString();
                }
                if (q.lastError().isValid())
                    result = resultOf(q, false);
                q.finish();
                for (const QString &table : std::as_const(present)) {
                    if (result.outcome != StoreCheck::Result::Sound)
                        break;
                    if (stopped()) {
                        result = {StoreCheck::Result::NotChecked, QStringLiteral("stopped")};
                        break;
                    }
                    QString quoted = table;
                    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                    result = resultOf(q, q.exec(QStringLiteral("PRAGMA quick_check(\"%1\");").arg(quoted)));
                    q.finish();
                }
            }
            q.finish();
            if (handle)
                handle(nullptr);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    qDebug() << "StoreCheck" << (tables.isEmpty() ? "integrity_check" : "quick_check of the node tables") << "in"
             << clock.elapsed() << "ms:"
             << (result.outcome == StoreCheck::Result::Sound ? QStringLiteral("ok") : result.findings);
    return result;
}

} // namespace

QStringList StoreCheck::nodeTables()
{
    return {QStringLiteral("sqlite_master"), QStringLiteral("version"), QStringLiteral("initdata"),
            QStringLiteral("xeldata"), QStringLiteral("ctsdata")};
}

StoreCheck::Result StoreCheck::check(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                                     const QStringList &tables, const QAtomicInt *stop, CheckProgress *progress)
{
    return checkFile(fileName, connectionName, busyTimeoutMs, tables, stop, progress, {});
}

QString StoreCheck::nodeTablesDamage(const QString &fileName, const QString &connectionName, int busyTimeoutMs)
{
    const Result r = check(fileName, connectionName, busyTimeoutMs, nodeTables());
    return r.outcome == Result::Sound ? QString() : r.findings;
}

StoreCheck::StoreCheck(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<StoreCheck::Result>();
}

StoreCheck::~StoreCheck()
{
    stop();
}

void StoreCheck::setFile(const QString &fileName, int busyTimeoutMs)
{
    stop(); // the watch and the walk of another file, or of one put in its place, end
    m_fileName = fileName;
    m_busyTimeoutMs = busyTimeoutMs;
}

void StoreCheck::setGate(CheckpointGate *gate)
{
    if (m_gate != gate)
        stop();
    m_gate = gate;
}

void StoreCheck::setRoundSteps(int steps)
{
    QMutexLocker lock(&m_workLock);
    m_roundSteps = qMax(1, steps);
}

bool StoreCheck::isRunning() const
{
    return m_fullBusy.loadAcquire() != 0;
}

bool StoreCheck::stepping() const
{
    QMutexLocker lock(&m_workLock);
    return m_stepsWaiting > 0 || m_stepping;
}

// The thread, started at the first request; the watch of writes of others
// begins with it.
void StoreCheck::ensureThread()
{
    if (m_gate && !m_gate->watching() && !m_fileName.isEmpty()) {
        QString error;
        if (!m_gate->watch(m_fileName, &error))
            qWarning() << "StoreCheck" << "writes of other programs into" << m_fileName
                       << "are not watched:" << error << "(the rolling check still reads every page)";
    }
    if (m_thread)
        return;
    m_stop.reset();
    const QString file = m_fileName;
    const int busyTimeoutMs = m_busyTimeoutMs;
    const int generation = m_generation;
    m_thread = QThread::create([this, file, busyTimeoutMs, generation] { work(file, busyTimeoutMs, generation); });
    m_thread->setObjectName(QStringLiteral("StoreCheck")); // the thread's name in the system
    m_thread->start(QThread::LowestPriority);
}

bool StoreCheck::start()
{
    if (m_fileName.isEmpty() || !m_fullBusy.testAndSetAcquire(0, 1))
        return false;
    ensureThread();
    QMutexLocker lock(&m_workLock);
    m_fullAsked = true;
    m_work.wakeOne();
    return true;
}

void StoreCheck::step()
{
    if (m_fileName.isEmpty())
        return;
    ensureThread();
    QMutexLocker lock(&m_workLock);
    m_stepsWaiting = qMin(m_stepsWaiting + 1, MaxWaitingSteps);
    m_work.wakeOne();
}

void StoreCheck::tell(const Result &result, bool fullCheck, int generation)
{
    // Delivered on the owner's thread, and only while the object is there
    // (stop() waits for this thread before the object goes) and the thread
    // that found it was not stopped meanwhile.
    QMetaObject::invokeMethod(this, [this, result, fullCheck, generation] {
        if (m_stop.stopped() || generation != m_generation)
            return;
        if (fullCheck)
            m_fullBusy.storeRelease(0);
        emit finished(result);
    }, Qt::QueuedConnection);
}

void StoreCheck::tellWalk(bool steps, const QString &why, const QStringList &leftOut, int generation)
{
    QMetaObject::invokeMethod(this, [this, steps, why, leftOut, generation] {
        if (m_stop.stopped() || generation != m_generation)
            return;
        if (!steps && !m_walkStalled) {
            m_walkStalled = true;
            emit rollingCheckStalled(why);
        } else if (steps && m_walkStalled) {
            m_walkStalled = false;
            emit rollingCheckResumed();
        }
        if (steps && leftOut != m_leftOut) {
            m_leftOut = leftOut;
            emit rollingCheckLeavesOut(leftOut);
        }
    }, Qt::QueuedConnection);
}

StoreCheck::Result StoreCheck::fullCheck(const QString &fileName, int busyTimeoutMs, bool asked, bool othersWrote,
                                         int generation)
{
    // The writes of others seen so far are those this check reads.
    othersWrote = (m_gate && m_gate->takeWritesOfOthers()) || othersWrote;
    if (!asked)
        m_fullBusy.storeRelease(1);
    if (othersWrote)
        qWarning() << "StoreCheck" << fileName << "was changed by another program: the checkpoints wait for the full check";
    const QString connection = QStringLiteral("doz-check-%1").arg(checkSerial.fetchAndAddRelaxed(1));
    const Result result = checkFile(fileName, connection, busyTimeoutMs, {}, m_stop.flag(), nullptr, [this](sqlite3 *handle) {
        m_stop.setHandle(handle);
    });
    if (m_stop.stopped())
        return result;
    if (m_gate && result.outcome == Result::Sound && m_gate->held()) {
        m_gate->release();
        if (!m_gate->held())
            qWarning() << "StoreCheck" << fileName << "is sound: the checkpoints go on";
    }
    tell(result, true, generation);
    return result;
}

// The thread: the full checks asked for, the watch's steps, until stop().
void StoreCheck::work(const QString &fileName, int busyTimeoutMs, int generation)
{
    PageWalk walk(fileName, busyTimeoutMs);
    bool walking = false;   // from the end of the first full check on
    bool damaged = false;   // found by this thread: nothing more is looked at
    bool unsettled = false; // a write of another whose check could not be made
    int stepsToRetry = 0;
    QMutexLocker lock(&m_workLock);
    for (;;) {
        while (!m_stop.stopped() && !m_fullAsked && m_stepsWaiting == 0)
            m_work.wait(&m_workLock);
        if (m_stop.stopped())
            break;
        const bool asked = m_fullAsked;
        m_fullAsked = false;
        const bool stepping = !asked && m_stepsWaiting > 0;
        if (stepping) {
            --m_stepsWaiting;
            m_stepping = true;
        }
        walk.setRoundSteps(m_roundSteps);
        lock.unlock();

        const bool othersWrote = stepping && !damaged && m_gate && m_gate->takeWritesOfOthers();
        if (othersWrote || asked || (unsettled && stepping && --stepsToRetry <= 0)) {
            const Result result = fullCheck(fileName, busyTimeoutMs, asked, othersWrote, generation);
            if (m_stop.stopped()) {
                lock.relock();
                break;
            }
            // A check that could not be made settles nothing: the checkpoints
            // stay held, and it is made again a minute later.
            unsettled = m_gate && m_gate->held() && result.outcome == Result::NotChecked;
            if (unsettled)
                qWarning() << "StoreCheck" << "the checkpoints stay held; the full check is made again in"
                           << MaxWaitingSteps << "steps";
            stepsToRetry = MaxWaitingSteps;
            damaged = damaged || result.outcome == Result::Damaged;
            walking = !damaged;
            walk.restart();
            lock.relock();
            m_stepsWaiting = 0; // the full check read everything they would have
            m_stepping = false;
            continue;
        }
        if (stepping && walking) {
            const PageWalk::Step slice = walk.step();
            m_stop.setHandle(walk.handle()); // open from its first step on
            if (slice.outcome == PageWalk::Damaged) {
                if (m_gate)
                    m_gate->hold();
                damaged = true;
                walking = false;
                m_stop.setHandle(nullptr);
                walk.close();
                qDebug() << "StoreCheck" << "the rolling check met damage:" << slice.findings;
                tell(Result{Result::Damaged, slice.findings}, false, generation);
            } else if (slice.outcome == PageWalk::NotWalked && !m_stop.stopped()) {
                qDebug() << "StoreCheck" << "a step of the rolling check could not be made:" << slice.findings;
                tellWalk(false, slice.findings, QStringList(), generation); // told once (tellWalk)
            } else if (slice.outcome == PageWalk::Walked) {
                tellWalk(true, QString(), walk.leftOut(), generation);
            }
        }
        lock.relock();
        m_stepping = false;
    }
    m_stepping = false;
    lock.unlock();
    m_stop.setHandle(nullptr);
    walk.close();
}

void StoreCheck::stop()
{
    if (m_gate)
        m_gate->unwatch();
    if (!m_thread)
        return;
    m_stop.stop();
    {
        QMutexLocker lock(&m_workLock);
        m_work.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    ++m_generation;
    QMutexLocker lock(&m_workLock);
    m_fullAsked = false;
    m_stepsWaiting = 0;
    m_fullBusy.storeRelease(0);
}
