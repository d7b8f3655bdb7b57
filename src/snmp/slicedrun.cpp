#include "snmp/slicedrun.h"

#include <QElapsedTimer>

SlicedRun::SlicedRun(std::function<bool()> step, QObject *parent) : QObject(parent), m_step(std::move(step)) {}

void SlicedRun::start()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &SlicedRun::run, Qt::QueuedConnection);
}

void SlicedRun::run()
{
    m_queued = false;
    QElapsedTimer slice;
    slice.start();
    // The clock is read every eight steps: a step costs microseconds at least.
    for (int n = 1;; ++n) {
        if (!m_step())
            return;
        if ((n & 7) == 0 && slice.elapsed() >= m_sliceMs)
            break;
    }
    start();
}
