/*
 * Runs the engine's check of a database file on a read-only connection of its own: the whole-file
 * integrity_check, or quick_check of chosen tables. The rows the engine answers are turned into a
 * Result. check() runs on the calling thread; start() runs the whole-file check in a low-priority
 * thread and delivers the Result by a queued finished signal. The worker hands the open handle to
 * a callback under m_handleLock, so that stop() can interrupt the statement in progress.
 */
#include "store/storecheck.h"

#include <QElapsedTimer>
#include <QFileInfo>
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

#include "store/storeengine.h"

namespace {

// Numbers the connections of background checks, so each start() opens its own name: doz-check-0,
// doz-check-1 and so on.
QAtomicInt checkSerial;

// The result of one check statement: its rows are one "ok", or findings of one
// or more lines each.
StoreCheck::Result resultOf(QSqlQuery &q, bool executed)
{
    StoreCheck::Result result;
    QStringList lines;
    // One row may hold several findings in one text; splitting on newlines makes them separate
    // lines.
    while (executed && q.next())
        lines << q.value(0).toString().split(QLatin1Char('\n'));
    // A statement that could not run, or stopped partway, is judged by its error: Damaged when the
    // engine calls it damage, NotChecked otherwise, with the error text as findings.
    if (!executed || q.lastError().isValid()) {
        // So damaged that the check itself stops, or no check at all.
        result.outcome = StoreEngine::isDamage(q.lastError()) ? StoreCheck::Result::Damaged : StoreCheck::Result::NotChecked;
        result.findings = q.lastError().text();
        return result;
    }
    // Blank lines and lines beginning "*** in database" are not findings and are dropped before
    // the answer is judged.
    lines.removeIf([](const QString &line) {
        return line.trimmed().isEmpty() || line.startsWith(QLatin1String("*** in database"));
    });
    // Nothing left keeps the default NotChecked; exactly one "ok" is Sound; anything else is
    // Damaged, keeping at most three lines, so five findings give three.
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
StoreCheck::Result checkFile(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                             const QStringList &tables, const QAtomicInt *stop,
                             const std::function<void(sqlite3 *)> &handle)
{
    StoreCheck::Result result;
    QElapsedTimer clock;
    clock.start();
    const auto stopped = [stop] { return stop && stop->loadRelaxed(); };
    {
        // The scope ends db and q before removeDatabase, which needs no object of the connection
        // still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            result.findings = db.lastError().text();
        } else {
            // Given only after a successful open and taken back as null before close, so an
            // interrupt never reaches a closed connection.
            if (handle)
                handle(StoreEngine::handle(db));
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (tables.isEmpty()) {
                result = stopped() ? StoreCheck::Result{StoreCheck::Result::NotChecked, QStringLiteral("stopped")}
                                   : resultOf(q, q.exec(QStringLiteral("PRAGMA integrity_check;")));
            } else {
                // The schema first: the other names are looked up in it.
                QStringList present;
                // Sound to start with, so the loop runs; the first table found not Sound ends it.
                result.outcome = StoreCheck::Result::Sound;
                // The schema table is not listed among the tables in sqlite_master, so it is added
                // by hand when asked for.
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
                    // Double quotes in a name are doubled for the quoted identifier: a"b becomes
                    // "a""b".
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
    qDebug() << "StoreCheck" << (tables.isEmpty() ? "integrity_check" : "quick_check of the node tables") << "of"
             << QFileInfo(fileName).size() << "bytes in" << clock.elapsed() << "ms:"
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
                                     const QStringList &tables, const QAtomicInt *stop)
{
    return checkFile(fileName, connectionName, busyTimeoutMs, tables, stop, {});
}

QString StoreCheck::nodeTablesDamage(const QString &fileName, const QString &connectionName, int busyTimeoutMs)
{
    const Result r = check(fileName, connectionName, busyTimeoutMs, nodeTables());
    // A NotChecked result counts as damage here too, with its findings.
    return r.outcome == Result::Sound ? QString() : r.findings;
}

StoreCheck::StoreCheck(QObject *parent) : QObject(parent)
{
    // Registered so that Result can be carried by the queued delivery of finished.
    qRegisterMetaType<StoreCheck::Result>();
}

StoreCheck::~StoreCheck()
{
    stop();
}

void StoreCheck::setFile(const QString &fileName, int busyTimeoutMs)
{
    m_fileName = fileName;
    m_busyTimeoutMs = busyTimeoutMs;
}

bool StoreCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool StoreCheck::start()
{
    if (m_fileName.isEmpty() || isRunning())
        return false;
    // A thread that has ended is joined and deleted before a new one is made.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_stop.storeRelaxed(0);
    // Copied for the thread, so a setFile during the check does not change the running one.
    const QString file = m_fileName;
    const int busyTimeoutMs = m_busyTimeoutMs;
    const QString connection = QStringLiteral("doz-check-%1").arg(checkSerial.fetchAndAddRelaxed(1));
    m_thread = QThread::create([this, file, busyTimeoutMs, connection] { runCheck(file, busyTimeoutMs, connection); });
    m_thread->start(QThread::LowestPriority);
    return true;
}

void StoreCheck::runCheck(const QString &fileName, int busyTimeoutMs, const QString &connectionName)
{
    const Result result = checkFile(fileName, connectionName, busyTimeoutMs, {}, &m_stop, [this](sqlite3 *handle) {
        QMutexLocker lock(&m_handleLock);
        m_handle = handle;
        // Under the lock stop() holds: either stop() sees the handle and interrupts it, or this
        // sees the flag and interrupts at once.
        if (handle && m_stop.loadRelaxed())
            sqlite3_interrupt(handle);
    });
    if (m_stop.loadRelaxed())
        return;
    // Delivered on the owner's thread, and only while the object is there:
    // stop() waits for this thread before the object goes.
    QMetaObject::invokeMethod(this, [this, result] {
        // Checked again on the owner's thread, since stop() may come after the call was queued.
        if (!m_stop.loadRelaxed())
            emit finished(result);
    }, Qt::QueuedConnection);
}

void StoreCheck::stop()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_handleLock);
        m_stop.storeRelaxed(1);
        if (m_handle)
            sqlite3_interrupt(m_handle);
    }
    // Once the wait returns, the thread no longer touches this object.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
