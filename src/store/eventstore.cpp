#include "store/eventstore.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include "store/storerows.h"
#include "store/storeschema.h"

namespace {

QAtomicInt connectionSerial;

// How long a change may wait in the open transaction before it is committed.
constexpr int commitDelayMs = 200;
constexpr int commitLimitMs = 1000;
// Rows one chunk of the clean-up deletes before other work gets its turn.
constexpr int cleanupChunkRows = 4000;

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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
        return result;
    }
    if (q.isSelect())
        while (q.next())
            result.rows.append(q.record());
    result.rowsAffected = q.numRowsAffected();
    return result;
}

insertDatabaseThread::insertDatabaseThread(StatementQueue *queue, const QString &connectionName)
    : m_queue(queue), m_connection(connectionName)
{
}

void insertDatabaseThread::commitIfDirty(QSqlDatabase &db)
{
    if (!m_dirty)
        return;
    m_dirty = false;
    if (!db.isValid())
        db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.exec(QStringLiteral("COMMIT;")); // fails harmlessly when a job left no transaction open
    q.exec(QStringLiteral("BEGIN;"));
}

void insertDatabaseThread::run()
{
    // The prepared event insert is kept: it is the statement run most often.
    QSqlQuery *insert = nullptr;
    QString insertText;
    QElapsedTimer sinceChange;
    QList<DbTask> batch; // taken from the queue in one go, executed in order
    QSqlDatabase db;
    for (;;) {
        if (batch.isEmpty()) {
            if (m_dirty) {
                const int waited = int(sinceChange.elapsed());
                const int left = waited >= commitLimitMs ? 0 : qMax(0, commitDelayMs - waited);
                const bool got = m_queue->takeAll(&batch, left);
                if (!got || waited >= commitLimitMs)
                    commitIfDirty(db);
                if (!got)
                    continue;
            } else {
                m_queue->takeAll(&batch, -1);
            }
        } else if (m_dirty && sinceChange.elapsed() >= commitLimitMs) {
            commitIfDirty(db); // a queue that never runs empty still commits every second
        }
        DbTask task = batch.takeFirst();
        if (!db.isValid())
            db = QSqlDatabase::database(m_connection, false);
        if (task.kind == DbTask::Stop) {
            delete insert;
            insert = nullptr;
            QSqlQuery(db).exec(QStringLiteral("COMMIT;"));
            m_dirty = false;
            if (task.job)
                task.job(db);
            return;
        }
        if (!m_dirty)
            sinceChange.start();
        m_dirty = true;
        if (task.kind == DbTask::Job) {
            if (task.job)
                task.job(db);
            continue;
        }
        if (!db.isOpen()) {
            if (m_fatal)
                m_fatal(QStringLiteral("run"), tr("Error insert to the database") + QStringLiteral("\r\n"));
            continue;
        }
        if (!insert || insertText != task.statement.text) {
            delete insert;
            insert = new QSqlQuery(db);
            insertText = task.statement.text;
            if (!insert->prepare(insertText)) {
                const QString error = insert->lastError().text();
                delete insert;
                insert = nullptr;
                if (m_fatal)
                    m_fatal(QStringLiteral("run"), tr("Error insert to the database") + QStringLiteral("\r\n") + error);
                continue;
            }
        }
        for (int i = 0; i < task.statement.values.size(); ++i)
            insert->bindValue(i, task.statement.values.at(i));
        if (!insert->exec()) {
            const QString error = insert->lastError().text();
            if (m_fatal)
                m_fatal(QStringLiteral("run"), tr("Error insert to the database") + QStringLiteral("\r\n") + error);
        }
    }
}

EventStore::EventStore(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<SqlStatement>();
    m_fatal = [](const QString &operation, const QString &message) {
        qFatal("%s %s", qPrintable(operation), qPrintable(message));
    };
}

EventStore::~EventStore()
{
    stop();
}

bool EventStore::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void EventStore::setFatalHandler(insertDatabaseThread::FatalHandler handler)
{
    m_fatal = std::move(handler);
    if (m_thread)
        m_thread->setFatalHandler(m_fatal);
}

EventStore::OpenResult EventStore::open(const QString &fileName)
{
    OpenResult result;
    if (m_thread)
        return result;
    m_fileName = fileName;
    m_connection = QStringLiteral("doz-store-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
    m_thread = new insertDatabaseThread(&m_queue, m_connection);
    m_thread->setFatalHandler(m_fatal);
    m_thread->start(QThread::LowPriority);

    // A missing or empty file is a new database. It is made for the owner only
    // before the engine opens it; the journal files take the same permissions.
    const QFileInfo info(fileName);
    const bool fresh = !info.exists() || info.size() == 0;
    if (fresh) {
        QFile f(fileName);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
    }
    QFile::setPermissions(fileName, ownerOnly);

    const QString connection = m_connection;
    run([&](QSqlDatabase &) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setHostName(QStringLiteral("NameDataBase"));
        db.setDatabaseName(fileName);
        if (!db.open()) {
            result.status = OpenFailed;
            result.error = db.lastError().text();
            return;
        }
        QString error;
        if (!StoreSchema::applyPragmas(db, &error)) {
            result.status = fresh ? CreateFailed : VersionFailed;
            result.error = error;
            return;
        }
        if (fresh) {
            result.status = StoreSchema::createNew(db, &error) ? Created : CreateFailed;
        } else {
            switch (StoreSchema::checkAndUpgrade(db, &error)) {
            case StoreSchema::CheckOk: result.status = Opened; break;
            case StoreSchema::CheckVersionFailed: result.status = VersionFailed; break;
            case StoreSchema::CheckUpgradeFailed: result.status = UpgradeFailed; break;
            }
        }
        result.error = error;
        // The checkpoints (the only writes that wait for the disk) run on a
        // connection of their own, so that commits never wait for them.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0;"));
        QSqlQuery(db).exec(QStringLiteral("BEGIN;"));
    });
    if (result.status == Opened || result.status == Created)
        startCheckpoints();
    return result;
}

void EventStore::startCheckpoints()
{
    m_stopCheckpoints.storeRelaxed(0);
    const QString name = m_connection + QStringLiteral("-checkpoint");
    const QString file = m_fileName;
    m_checkpointer = QThread::create([this, name, file] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                while (!m_stopCheckpoints.loadRelaxed()) {
                    for (int i = 0; i < 10 && !m_stopCheckpoints.loadRelaxed(); ++i)
                        QThread::msleep(100);
                    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE);"));
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    m_checkpointer->start(QThread::LowPriority);
}

SqlResult EventStore::exec(const SqlStatement &statement)
{
    SqlResult result;
    run([&](QSqlDatabase &db) { result = execStatement(db, statement); });
    return result;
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
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("COMMIT;"))) {
            if (error)
                *error = q.lastError().text();
            return;
        }
        ok = q.exec(QStringLiteral("BEGIN;"));
        if (!ok && error)
            *error = q.lastError().text();
    });
    return ok;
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
    }
    delete m_thread;
    m_thread = nullptr;
}
