#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// The rolling check of the station database: a walk through every b-tree of
// the file (each table and each index, the schema's own included), its
// entries in key order, a slice at each step, on a read-only connection of
// its own. Every page of a tree that holds the slice's entries is read from
// the file (or from the write-ahead log, where that holds a newer copy) and
// checked by the engine as it is read: its kind, its cells and their sizes
// ("PRAGMA cell_size_check"), the pages it points to. The inner pages on the
// way from the root to the slice are read at every slice of the tree. A step
// reads the pages left of the round (of the file as it grows) divided by the
// steps left of it, so that every page of every tree is read once in each
// round of setRoundSteps() steps. Each slice is one statement, one short read
// transaction: the write-ahead log is never held for long.
//
// Not read: the free pages (damage there harms nothing until a write takes
// the page, and the engine then finds it), the overflow pages of rows too
// large for one page (the station's rows fit their pages). Not found: a page
// that is well formed in the wrong place, or whose rows are wrong but fit (a
// lost or misdirected write), which only the full check finds ("PRAGMA
// integrity_check", every index compared with its table).
//
// The walk starts each round afresh from the schema. Not thread-safe: one
// thread steps it; handle() may be interrupted from another.
class PageWalk
{
public:
    enum Outcome {
        Walked,   // the slices of the step read sound pages
        Damaged,  // the engine found the file damaged: `findings` says where
        NotWalked // the step could not be made (the file went away, a lock, a stop)
    };
    struct Step
    {
        Outcome outcome = NotWalked;
        QString findings;
        bool busy = false; // NotWalked: another connection held a lock for longer than the busy time-out
    };

    // The fewest pages a step reads (a small file is walked in a few steps).
    static constexpr int MinPagesPerStep = 16;

    PageWalk(const QString &fileName, int busyTimeoutMs);
    ~PageWalk();
    PageWalk(const PageWalk &) = delete;
    PageWalk &operator=(const PageWalk &) = delete;

    // The steps a round takes (at least 1).
    void setRoundSteps(int steps);
    // The next step begins a new round.
    void restart();
    // One step; the connection is opened at the first.
    Step step();
    // The engine's handle of the open connection, or null.
    sqlite3 *handle() const { return m_db; }
    // Closes the connection (the next step opens it again).
    void close();

    // The trees that the round under way (or the last one) leaves out, each
    // with the engine's reason: one whose statement the engine cannot make
    // (an index on a collation or function that this connection lacks).
    QStringList leftOut() const { return m_leftOut; }

private:
    struct Tree
    {
        QString name;
        QString table;
        bool index = false;
        bool whole = false;   // read in one statement (a tree the walk cannot slice)
        int keys = 0;         // columns of a slice's key, the rowid included
        QByteArray first;     // the first slice
        QByteArray next;      // the slices after a key
        double entriesPerPage = 20;
    };
    bool open(Step *failure);
    bool beginRound(Step *failure);
    bool pace(Step *failure);
    void addTree(const QString &name, const QString &table, bool index);
    // One slice of `tree` of `entries` entries; false with the outcome in
    // `failure`. `done` once the tree's end was reached.
    bool slice(Tree &tree, int entries, bool *done, Step *failure);
    Step failed(int code, const Tree *tree) const;
    void clearKey();

    QString m_fileName;
    int m_busyTimeoutMs;
    sqlite3 *m_db = nullptr;
    int m_roundSteps = 480;
    std::vector<Tree> m_trees; // of the round in progress; empty: a new round at the next step
    size_t m_at = 0;           // the tree walked now
    std::vector<sqlite3_value *> m_key; // where the next slice of that tree begins; empty: at its start
    qint64 m_pagesPerStep = MinPagesPerStep; // of the step under way
    qint64 m_filePages = 0;  // the file's pages at the last step
    int m_roundStep = 0;     // the steps of the round so far
    qint64 m_roundRead = 0;  // the pages they read
    int m_rounds = 0;
    qint64 m_pagesRead = 0;  // by the steps so far, from the file or the log
    QStringList m_leftOut;
};
