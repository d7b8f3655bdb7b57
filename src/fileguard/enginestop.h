#pragma once

#include <QAtomicInt>
#include <QMutex>

struct sqlite3;

// A stop asked of work on the engine from another thread: stop() raises the
// flag, which the work reads between its statements, and interrupts the
// statement under way on the connection the work uses (setHandle()); a
// connection given after the stop is interrupted at once.
class EngineStop
{
public:
    EngineStop() = default;
    EngineStop(const EngineStop &) = delete;
    EngineStop &operator=(const EngineStop &) = delete;

    void stop();
    // Before new work: the flag down again.
    void reset() { m_stop.storeRelaxed(0); }
    bool stopped() const { return m_stop.loadRelaxed() != 0; }
    const QAtomicInt *flag() const { return &m_stop; }
    // The connection the work uses from now on; null: none.
    void setHandle(sqlite3 *handle);

private:
    QAtomicInt m_stop;
    QMutex m_lock;
    sqlite3 *m_handle = nullptr;
};
