#pragma once

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <sched.h>
#include <sys/stat.h>

#include <cstring>

#include <sqlite3.h>

#include "core/eventcodes.h"
#include "stationdatabase.h"
#include "store/eventstore.h"
#include "fileguard/fileview.h"
#include "store/storeengine.h"
#include "store/storerows.h"

// Runs one statement through the sqlite3 shell on `file` and returns its output
// (rows separated by new lines, columns by "|"), or "<timeout>" where it has
// not ended within `timeoutMs`.
inline QString sqliteShell(const QString &file, const QString &sql, int timeoutMs = 20000)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return QStringLiteral("<timeout>");
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs `sql` on a connection of its own that reads `file` with its log through
// a private view: what the engine would find, without touching the folder.
inline QString readThroughLog(const QString &file, const QString &sql, bool withLog = true)
{
    const FileView view(file, withLog);
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-through-log"));
        db.setDatabaseName(view.uri());
        db.setConnectOptions(FileView::connectOptions());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read-through-log"));
    return value;
}

// Makes a database file by hand through the shell (older layouts, odd rows).
inline bool sqliteScript(const QString &file, const QString &script)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(20000) && p.exitCode() == 0 && p.readAllStandardError().isEmpty();
}

// The file's permission bits as the system keeps them (0600 = owner only).
inline int unixMode(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The shape of a station database made for tests that damage copies of it:
// the root and `nodes - 1` objects below it, each with a description, of
// which `xels` from `firstXel` on are XEL-08s with a settings row each, and
// `events` events spread over the nodes, `stepSeconds` apart from `first`.
struct DamageFixture
{
    int nodes = 0;
    int firstXel = 0;
    int xels = 0;
    int events = 0;
    QDateTime first;
    int stepSeconds = 60;
};

// Makes `file` (no file yet) in `shape` with the station's schema, its rows
// bound as the station binds them: every table and index spans pages of its
// own. False, with a warning that says why, when it could not be made.
inline bool makeDamageFixture(const QString &file, const DamageFixture &shape)
{
    const auto isXel = [&shape](int id) { return id >= shape.firstXel && id < shape.firstXel + shape.xels; };
    QList<NodeRow> nodes{rootObjectRow()};
    for (int id = 1; id < shape.nodes; ++id)
        nodes << NodeRow{id, QStringLiteral("Site %1").arg(id), isXel(id) ? 2 : 0, QString(), (id - 1) / 10,
                         QStringLiteral("a description of site %1").arg(id), 0, true};
    QList<EventRow> events;
    for (int i = 0; i < shape.events; ++i)
        events << EventRow{i % shape.nodes, shape.first.addSecs(qint64(i) * shape.stepSeconds).toString(Qt::ISODate),
                           EventCode::ConnectionLost, i};
    QList<SqlStatement> more = eventInsertStatements(events);
    for (int id = shape.firstXel; id < shape.firstXel + shape.xels; ++id) {
        XelRow row;
        row.set(QStringLiteral("stubName1"), QStringLiteral("Front door of site %1").arg(id));
        row.set(QStringLiteral("smtpHost"), QStringLiteral("mail.example.test"));
        more << StoreRows::insertXel(id, row);
    }
    QString error;
    if (!prepareStationDatabase(file, nodes, more, &error)) {
        qWarning() << "makeDamageFixture" << error;
        return false;
    }
    return true;
}

// 600 nodes, 20,000 events of one day four seconds apart and 100 XEL-08
// settings rows (nodes 500 to 599), made once in a test process; empty when it
// could not be made. Tests damage copies of it.
inline QString sharedDamageFixture()
{
    static QTemporaryDir dir;
    static QString made;
    if (made.isEmpty()
        && makeDamageFixture(dir.filePath(QStringLiteral("fixture.db3")),
                             DamageFixture{600, 500, 100, 20000, QDateTime(QDate(2024, 3, 10), QTime(0, 0)), 4}))
        made = dir.filePath(QStringLiteral("fixture.db3"));
    return made;
}

// How a test damages the pages of a table or an index of a database file, as
// a failing disk or a stray write would.
enum PageDamage {
    NoDamage,
    SwappedLeaves,        // two leaves in the middle, each well formed, in the other's place (a misdirected write)
    OverwrittenInner,     // the root, an inner page
    OverwrittenLeaf,      // a page the root points to, in the middle
    EveryPageButTheFirst  // of the whole file
};

// Damages `file` (also one that a store has open) as `damage` says, in the
// table or index `name`, whose tree must have the pages it names; false when
// it could not. `mapped`: overwritten through a mapping of the file, which
// the file system does not tell as a write (see overwritePage).
inline bool damagePages(const QString &file, PageDamage damage, const QString &name, bool mapped = false)
{
    switch (damage) {
    case NoDamage:
        return true;
    case SwappedLeaves: {
        const StoredPages leaves = leafPages(file, name);
        const int middle = int(leaves.children.size() / 2);
        return leaves.children.size() >= 3
               && swapPages(file, leaves.children.at(middle - 1), leaves.children.at(middle), leaves.pageSize);
    }
    case OverwrittenInner:
    case OverwrittenLeaf: {
        const StoredPages pages = storedPages(file, name);
        return pages.children.size() >= 2
               && overwritePage(file, damage == OverwrittenInner ? pages.root : pages.children.at(pages.children.size() / 2),
                                pages.pageSize, '\x5a', mapped);
    }
    case EveryPageButTheFirst: {
        const StoredPages pages = storedPages(file, name);
        const qint64 count = QFileInfo(file).size() / qMax(1, pages.pageSize);
        for (int page = 2; page <= count; ++page)
            if (!overwritePage(file, page, pages.pageSize, '\x5a', mapped))
                return false;
        return count > 2;
    }
    }
    return false;
}

// The bytes in the page cache of the store's connection between transactions
// (a job runs once what was written before it is committed), as the engine
// counts them; -1 when it cannot tell.
inline int pageCacheBytes(EventStore &store)
{
    int used = -1;
    store.run([&](QSqlDatabase &db) {
        if (sqlite3 *handle = StoreEngine::handle(db)) {
            int highest = 0;
            sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        }
    });
    return used;
}

// Adds `events` events of nodes 1 to 50, a second apart, in one statement of
// the store's own transaction, and commits them: a history of some size, fast.
inline bool fillEvents(EventStore &store, int events)
{
    bool filled = false;
    store.run([&filled, events](QSqlDatabase &db) {
        QSqlQuery q(db);
        filled = q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
            "INSERT INTO logdata(id, date, type, channel) SELECT 1 + i % 50, "
            "strftime('%Y-%m-%dT%H:%M:%S', 1700000000 + i, 'unixepoch'), 6 + i % 2, i FROM n;").arg(events));
    });
    return filled && store.commit();
}

// An order of texts that only the program that made an index knows: this
// station's connections lack it.
inline int otherOrder(void *, int a, const void *x, int b, const void *y)
{
    const int common = std::memcmp(x, y, size_t(qMin(a, b)));
    return common != 0 ? -common : b - a;
}

// Runs `sql` on `file` on a connection that knows the other order.
inline bool withOtherOrder(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                    && sqlite3_create_collation(db, "other_order", SQLITE_UTF8, nullptr, &otherOrder) == SQLITE_OK
                    && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The calling thread, and the threads it starts from now on, on the one core
// it runs on (a small site PC), until the object goes.
class OneCore
{
public:
    OneCore()
    {
        m_pinned = ::sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(qMax(0, ::sched_getcpu()), &one);
        m_pinned = m_pinned && ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCore()
    {
        if (m_pinned)
            ::sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};
