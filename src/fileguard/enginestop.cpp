/*
 * Interrupts the engine connection's running statement once a stop is asked.
 */
#include "fileguard/enginestop.h"

#include <QMutexLocker>

#include <sqlite3.h>

void EngineStop::stop()
{
    QMutexLocker lock(&m_lock);
    m_stop.storeRelaxed(1);
    if (m_handle)
        sqlite3_interrupt(m_handle);
}

void EngineStop::setHandle(sqlite3 *handle)
{
    QMutexLocker lock(&m_lock);
    m_handle = handle;
    // Shares stop()'s lock, so a stop that races the handle's change still interrupts it.
    if (handle && stopped())
        sqlite3_interrupt(handle);
}
