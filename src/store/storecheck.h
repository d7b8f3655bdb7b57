#pragma once

#include <QAtomicInt>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;
struct sqlite3;

// The check of the station database by the engine, on a read-only connection
// of its own, which is closed afterwards: the store's connection keeps none of
// the pages it read, and pages changed on the disk under the running station
// are read from the disk.
//
// Two depths. The tables the start-up load reads (the node rows, the XEL-08
// settings and probes, the version and the schema) are small: they are checked
// page by page before the tree is loaded. The whole file, every index compared
// with its table ("PRAGMA integrity_check"), takes time that grows with the
// history: it runs in a thread of its own while the station works, and tells
// its result by `finished`. Only an index compared with its table finds two
// well-formed index pages that changed places (a lost or misdirected write),
// which the check of the pages alone takes for sound. It reads in one read
// transaction, so the write-ahead log cannot be truncated until it ends;
// checking table by table would not shorten that much, since the events with
// their indexes take nearly all of its time (bench_store_history).
class StoreCheck : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        enum Outcome {
            Sound,      // the engine found nothing wrong
            Damaged,    // the engine found the file damaged: `findings` says where
            NotChecked  // the check could not be made (the file went away, it was stopped)
        };
        Outcome outcome = NotChecked;
        QString findings; // the first few lines of what was found, or why no check was made
    };

    // The tables the start-up load reads.
    static QStringList nodeTables();

    // The check on the calling thread: the pages of `tables` that the file
    // holds (those it lacks are skipped), or the whole file when `tables` is
    // empty. A `stop` set meanwhile ends it as NotChecked.
    static Result check(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                        const QStringList &tables = {}, const QAtomicInt *stop = nullptr);

    // What the check of the node tables found wrong, or empty. A check that
    // cannot be made counts as damage here: the file is not used.
    static QString nodeTablesDamage(const QString &fileName, const QString &connectionName, int busyTimeoutMs);

    explicit StoreCheck(QObject *parent = nullptr);
    ~StoreCheck() override;

    // The file of the checks that start() makes.
    void setFile(const QString &fileName, int busyTimeoutMs);
    QString fileName() const { return m_fileName; }

    // Starts the check of the whole file in its thread. False (and nothing
    // starts) while one runs: its result answers this call too. False without
    // a file.
    bool start();
    bool isRunning() const;
    // Ends a check in progress (its result is not told) and waits for its thread.
    void stop();

signals:
    // The end of a check that start() began, on the thread that owns the object.
    void finished(const StoreCheck::Result &result);

private:
    void runCheck(const QString &fileName, int busyTimeoutMs, const QString &connectionName);

    QString m_fileName;
    int m_busyTimeoutMs = 5000;
    QThread *m_thread = nullptr;
    QAtomicInt m_stop;
    // The engine's handle of the check in progress, for stop() to interrupt it.
    QMutex m_handleLock;
    sqlite3 *m_handle = nullptr;
};

Q_DECLARE_METATYPE(StoreCheck::Result)
