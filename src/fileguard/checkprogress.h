#pragma once

#include <QAtomicInt>
#include <QtGlobal>

#include <atomic>

#include "fileguard/enginestop.h"

// How far a check of the whole database file has come, told from the thread
// that checks to the one that shows it, and the request to stop it.
//
// The engine's full check ("PRAGMA integrity_check") goes over the file
// twice: first every page once, each tree from its root down; then every row
// of every table, in the table's order, looked up in each of its indexes. The
// table leaves (the pages that hold the rows) are read once in each pass: in
// the second the table is walked leaf by leaf, and the lookups read only the
// pages of the indexes, however often they read them again. So the pages read
// against the file's page count tell how far the first pass is, and the table
// leaves read in the second against those read in the first how far the
// second is. The first pass takes the smaller part of the time (the lookups
// of the second read the indexes' pages again and again): a quarter of the
// percent is its share. The pages are counted as a view reads them from the
// file (FileView); pages whose newest copy the write-ahead log holds are read
// from the log and count in neither pass.
struct sqlite3;

class CheckProgress
{
public:
    // Why the start checks the whole file.
    enum Reason {
        NothingProvesTheLog, // nothing proves that the log beside it is its own
        FoundDamagedBefore   // the last run found the file damaged and was ended before it put it aside
    };

    void setReason(Reason reason) { m_reason.store(reason, std::memory_order_relaxed); }
    Reason reason() const { return Reason(m_reason.load(std::memory_order_relaxed)); }

    // A check of a file of `pages` pages begins (the counts start again).
    void begin(qint64 pages);
    // A page read from the file; `tableLeaf`: one that holds rows of a table.
    void pageRead(bool tableLeaf);
    // The engine has gone on past the check of the pages (its first pass).
    void secondPass();
    void end();

    // 0 to 100; 100 once the check has ended.
    int percent() const;
    bool running() const { return m_running.load(std::memory_order_acquire); }
    // The checks begun so far.
    int checksBegun() const { return m_begun.load(std::memory_order_acquire); }

    // The counts of the check in progress or of the last one (the first pass's
    // pages, and the table leaves of each pass).
    qint64 pagesRead() const { return m_pagesRead.load(std::memory_order_relaxed); }
    qint64 leavesRead(int pass) const
    {
        return (pass == 1 ? m_leavesFirst : m_leavesSecond).load(std::memory_order_relaxed);
    }

    // Asks the check in progress (and any begun later) to stop: the engine
    // is interrupted where it is, also in the middle of its check of the pages.
    void stop() { m_stop.stop(); }
    // The engine's connection that checks, while it does (null: none).
    void setEngine(sqlite3 *engine) { m_stop.setHandle(engine); }
    bool stopped() const { return m_stop.stopped(); }
    // The flag the engine's checks look at (StoreCheck::check's `stop`).
    const QAtomicInt *stopFlag() const { return m_stop.flag(); }

    // The share of the first pass in the percent shown.
    static constexpr int FirstPassPercent = 25;

private:
    std::atomic<int> m_reason{NothingProvesTheLog};
    std::atomic<qint64> m_pages{0};
    std::atomic<qint64> m_pagesRead{0};
    std::atomic<qint64> m_leavesFirst{0};
    std::atomic<qint64> m_leavesSecond{0};
    std::atomic<bool> m_second{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_begun{0};
    EngineStop m_stop;
};
