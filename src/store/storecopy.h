#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "fileguard/enginestop.h"

class QThread;
class insertDatabaseThread;

// The copies of the station database in its backup folders, made beside the
// storing: on a thread ("StoreCopy") and a read-only connection of their own,
// whose one read transaction ("VACUUM INTO") takes a consistent state of the
// committed file while the database thread goes on committing events (the
// write-ahead log lets the writer go on beside a reader; the log cannot be
// truncated meanwhile and grows). The connection's page cache is bounded and
// it is closed after each copy.
//
// A copy is written under a name of its own beside its target,
// "<target>.part-XXXXXX", for the owner only, locked (flock) while it is
// written; it gets an identity of its own (StoreIdentity) and takes the
// target's name only once it is whole, never over an existing file, and only
// while the store still writes the file it was made of and knows no damage in
// it. A copy stopped (the quit, damage found meanwhile) or failed leaves
// nothing behind; one that a kill or a power cut ended leaves its part (and
// the part's "-journal"), which removeLeftovers() removes at the next start
// and before each order, unless a process still holds it: backup folders may
// be shared with stations of other folders.
class StoreCopy : public QObject
{
    Q_OBJECT
public:
    // One copy of an order.
    struct Copy
    {
        QString target;      // its name; an existing file is never replaced
        QString removeAfter; // a former copy, removed once this one is made (empty: none)
        QString textFrom;    // a description copied to `textTo` beside it, made or not (empty: none)
        QString textTo;
    };
    // The copies asked for at once, in order. `operation` names their failures
    // (failed()); every folder of `folders` is swept of leftovers first.
    struct Order
    {
        QString operation;
        QStringList folders;
        QList<Copy> copies;
    };

    // The most the copy's connection keeps in its page cache.
    static constexpr int cacheKiB = 2048;

    explicit StoreCopy(QObject *parent = nullptr);
    ~StoreCopy() override;

    // The station database that is copied, and the database thread that writes
    // it (null: no such thread): a copy is named only while the thread writes
    // the file it was made of and no damage is known or suspected in it. Set
    // before start().
    void setSource(const QString &fileName, const insertDatabaseThread *writer, int busyTimeoutMs);

    // Runs `order` on the copy thread, after the orders before it.
    void start(const Order &order);
    // Whether an order runs or waits.
    bool isRunning() const;
    // Ends the copy in progress (its part removed; the copies named before it
    // stay) and drops the orders that wait; returns once the thread has ended.
    // True when an order with copies was under way or waited (not a sweep alone).
    bool stop();

    // One copy of `source` into `target` on the calling thread (see above),
    // without a writer to ask. False with the reason in `error`; `damaged`
    // when the engine found the source damaged.
    static bool copy(const QString &source, const QString &target, int busyTimeoutMs, QString *error,
                     bool *damaged = nullptr);

    // Removes from `folder` the parts of copies that were never finished
    // ("database*.db3.part-*" and their "-journal") that no process holds;
    // the names removed.
    static QStringList removeLeftovers(const QString &folder);

signals:
    // A copy, a removal or a description that failed, named by the order's
    // operation; delivered on the owner's thread.
    void failed(const QString &operation, const QString &message);
    // The engine found the file of `generation` (the writer's file
    // generation) damaged while it copied it: no copy of it is named.
    void damageFound(const QString &findings, int generation);
    // The folder of a copy of the order of `operation` does not exist (or is
    // no folder): no copy, removal or description is made there, and the
    // folder is not made.
    void folderMissing(const QString &operation, const QString &folder);
    // An order is done (its copies made or failed, or it was stopped).
    void orderDone();

private:
    void launch(const Order &order);
    void orderEnded(quint64 serial);
    void work(const Order &order, int generation);
    // Whether a copy made now of the writer's file of `generation` may take
    // its name; false with the reason.
    bool mayName(int generation, QString *why) const;

    QString m_source;
    const insertDatabaseThread *m_writer = nullptr;
    int m_busyTimeoutMs = 5000;
    QThread *m_thread = nullptr;
    quint64 m_orderSerial = 0; // the order launched last
    bool m_runningCopies = false; // the order under way has copies, not only folders to sweep
    QList<Order> m_waiting;
    // Interrupts the copy in progress on stop().
    EngineStop m_stop;
};
