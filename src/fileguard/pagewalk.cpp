#include "fileguard/pagewalk.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtDebug>

#include <algorithm>

#include <sqlite3.h>

#include "store/storeengine.h"

namespace {

QByteArray quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + q.toUtf8() + '"';
}

// A statement that finalizes itself.
class Statement
{
public:
    Statement(sqlite3 *db, const QByteArray &sql) { m_code = sqlite3_prepare_v2(db, sql.constData(), -1, &m_s, nullptr); }
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_s; }
    int prepared() const { return m_code; }

private:
    sqlite3_stmt *m_s = nullptr;
    int m_code = SQLITE_OK;
};

QString text(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)));
}

// Whether the engine walks the slices of `sql` from a key, in key order,
// without sorting: "SEARCH" through the tree, nothing else.
bool seeksInOrder(sqlite3 *db, const QByteArray &sql, bool index)
{
    Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
    if (plan.prepared() != SQLITE_OK)
        return false;
    int searches = 0;
    bool other = false;
    while (sqlite3_step(plan.get()) == SQLITE_ROW) {
        const QString detail = text(plan.get(), 3);
        if (detail.startsWith(QLatin1String("SEARCH "))
            && detail.contains(index ? QLatin1String(" INDEX ") : QLatin1String(" INTEGER PRIMARY KEY ")))
            ++searches;
        else
            other = true;
    }
    return searches == 1 && !other;
}

} // namespace

PageWalk::PageWalk(const QString &fileName, int busyTimeoutMs) : m_fileName(fileName), m_busyTimeoutMs(busyTimeoutMs)
{
}

PageWalk::~PageWalk()
{
    close();
}

void PageWalk::setRoundSteps(int steps)
{
    m_roundSteps = std::max(1, steps);
}

void PageWalk::restart()
{
    m_trees.clear();
    m_at = 0;
    clearKey();
}

void PageWalk::clearKey()
{
    for (sqlite3_value *v : m_key)
        sqlite3_value_free(v);
    m_key.clear();
}

void PageWalk::close()
{
    restart();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

PageWalk::Step PageWalk::failed(int code, const Tree *tree) const
{
    Step step;
    QString what = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (tree)
        what = QStringLiteral("%1 \"%2\": %3").arg(tree->index ? QStringLiteral("index") : QStringLiteral("table"),
                                                   tree->name, what);
    step.outcome = StoreEngine::isDamage(code) ? Damaged : NotWalked;
    step.findings = what;
    step.busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    return step;
}

bool PageWalk::open(Step *failure)
{
    if (m_db)
        return true;
    const int code = sqlite3_open_v2(QFile::encodeName(m_fileName).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    if (code != SQLITE_OK) {
        *failure = failed(code, nullptr);
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    // Every page read is checked cell by cell as well as by its header.
    sqlite3_exec(m_db, "PRAGMA cell_size_check=ON;", nullptr, nullptr, nullptr);
    return true;
}

void PageWalk::addTree(const QString &name, const QString &table, bool index)
{
    Tree tree;
    tree.name = name;
    tree.table = table;
    tree.index = index;
    QByteArray columns;
    if (index) {
        // The index's own columns, in its order; the rowid ends every key.
        Statement info(m_db, "PRAGMA index_xinfo(" + quoted(name) + ");");
        while (info.prepared() == SQLITE_OK && sqlite3_step(info.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(info.get(), 5) == 0) // not a key column
                continue;
            if (sqlite3_column_int(info.get(), 1) < 0 || sqlite3_column_int(info.get(), 3) != 0) {
                columns.clear(); // an expression or a descending column: not sliced
                tree.whole = true;
                break;
            }
            columns += quoted(text(info.get(), 2)) + ", ";
            ++tree.keys;
        }
    }
    columns += "rowid";
    ++tree.keys;
    const QByteArray from = "FROM " + quoted(table) + (index ? " INDEXED BY " + quoted(name) : QByteArray(" NOT INDEXED"));
    QByteArray marks;
    for (int i = 1; i <= tree.keys; ++i)
        marks += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
    const QByteArray order = " ORDER BY " + columns + " LIMIT 1 OFFSET ?" + QByteArray::number(tree.keys + 1) + ';';
    tree.first = "SELECT " + columns + ' ' + from + order;
    tree.next = "SELECT " + columns + ' ' + from + " WHERE (" + columns + ") > (" + marks + ')' + order;
    if (tree.keys == 1) // a table: its rowid alone
        tree.next = "SELECT rowid " + from + " WHERE rowid > ?1" + order;
    if (tree.whole || !seeksInOrder(m_db, tree.next, index)) {
        // A tree the walk cannot slice (a table without rowid, an index on an
        // expression, another order) is read in one statement.
        tree.whole = true;
        tree.first = "SELECT count(*) " + from + ';';
        Statement whole(m_db, tree.first);
        if (whole.prepared() != SQLITE_OK) {
            m_leftOut << QStringLiteral("%1 \"%2\": %3")
                             .arg(index ? QStringLiteral("index") : QStringLiteral("table"), name,
                                  QString::fromUtf8(sqlite3_errmsg(m_db)));
            return;
        }
    }
    m_trees.push_back(tree);
}

// The trees of the file, read from its schema; the pace of the round from
// the file's pages then.
bool PageWalk::beginRound(Step *failure)
{
    restart();
    struct Named
    {
        QString name, table;
        bool index;
    };
    std::vector<Named> named{{QStringLiteral("sqlite_master"), QStringLiteral("sqlite_master"), false}};
    {
        Statement schema(m_db, "SELECT type, name, tbl_name FROM sqlite_master "
                               "WHERE type IN ('table', 'index') AND rootpage > 0 ORDER BY rootpage;");
        int code = schema.prepared();
        if (code == SQLITE_OK)
            while ((code = sqlite3_step(schema.get())) == SQLITE_ROW)
                named.push_back({text(schema.get(), 1), text(schema.get(), 2), text(schema.get(), 0) == QLatin1String("index")});
        if (code != SQLITE_DONE) {
            *failure = failed(code, nullptr);
            failure->findings = QStringLiteral("table \"sqlite_master\": ") + failure->findings;
            return false;
        }
    }
    m_roundStep = 0;
    m_roundRead = 0;
    m_leftOut.clear();
    for (const Named &n : named)
        addTree(n.name, n.table, n.index);
    return true;
}

// The pages this step reads: what is left of the round's pages (the file
// grows meanwhile) shared among the steps left of it, and four times the
// usual share once the round is late.
bool PageWalk::pace(Step *failure)
{
    Statement count(m_db, "PRAGMA page_count;");
    const int code = count.prepared() == SQLITE_OK ? sqlite3_step(count.get()) : count.prepared();
    if (code != SQLITE_ROW) {
        *failure = failed(code, nullptr);
        return false;
    }
    m_filePages = sqlite3_column_int64(count.get(), 0);
    const qint64 share = (m_filePages + m_roundSteps - 1) / m_roundSteps;
    const qint64 stepsLeft = m_roundSteps - m_roundStep;
    m_pagesPerStep = stepsLeft > 0 ? std::max(share, (m_filePages - m_roundRead + stepsLeft - 1) / stepsLeft) : 4 * share;
    m_pagesPerStep = std::max<qint64>(MinPagesPerStep, m_pagesPerStep);
    ++m_roundStep;
    return true;
}

bool PageWalk::slice(Tree &tree, int entries, bool *done, Step *failure)
{
    Statement s(m_db, m_key.empty() ? tree.first : tree.next);
    int code = s.prepared();
    if (code == SQLITE_OK && !tree.whole) {
        for (size_t i = 0; i < m_key.size(); ++i)
            sqlite3_bind_value(s.get(), int(i) + 1, m_key.at(i));
        sqlite3_bind_int(s.get(), tree.keys + 1, entries - 1);
    }
    if (code == SQLITE_OK)
        code = sqlite3_step(s.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        *failure = failed(code, &tree);
        return false;
    }
    *done = tree.whole || code == SQLITE_DONE;
    clearKey();
    if (*done)
        return true;
    const int columns = sqlite3_column_count(s.get());
    for (int i = 0; i < columns; ++i) {
        // A key without a value cannot be compared: the rest of the tree is
        // read in one statement (the station's keys always have one).
        if (sqlite3_column_type(s.get(), i) == SQLITE_NULL) {
            clearKey();
            tree.whole = true;
            tree.first = "SELECT count(*) FROM " + quoted(tree.table)
                         + (tree.index ? " INDEXED BY " + quoted(tree.name) : QByteArray(" NOT INDEXED")) + ';';
            return true;
        }
        m_key.push_back(sqlite3_value_dup(sqlite3_column_value(s.get(), i)));
    }
    return true;
}

PageWalk::Step PageWalk::step()
{
    Step result;
    if (!open(&result))
        return result;
    // Pages kept from the last step would not show a change made under the
    // station since: every page is read again.
    sqlite3_db_release_memory(m_db);
    int misses = 0, highest = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
    if ((m_trees.empty() && !beginRound(&result)) || !pace(&result))
        return result;
    qint64 read = 0;
    while (read < m_pagesPerStep && m_at < m_trees.size()) {
        Tree &tree = m_trees[m_at];
        const int entries = int(std::clamp<double>((m_pagesPerStep - read) * tree.entriesPerPage, 16, 1 << 20));
        bool done = false;
        const bool ok = slice(tree, entries, &done, &result);
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1);
        read += misses;
        m_roundRead += misses;
        m_pagesRead += misses;
        if (!ok) {
            if (result.outcome == NotWalked && !result.busy)
                restart(); // the schema changed, or the file went: a new round
            return result;
        }
        if (done) {
            ++m_at;
            clearKey();
        } else {
            tree.entriesPerPage = std::max(1.0, double(entries) / std::max(1, misses));
        }
    }
    if (m_at >= m_trees.size()) {
        ++m_rounds;
        qDebug() << "PageWalk" << "round" << m_rounds << "of" << m_filePages << "pages ended in" << m_roundStep
                 << "steps;" << m_pagesRead << "pages read in all";
        restart();
    }
    result.outcome = Walked;
    return result;
}
