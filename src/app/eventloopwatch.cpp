#include "app/eventloopwatch.h"

#include <QAbstractEventDispatcher>
#include <QThread>

EventLoopWatch::EventLoopWatch()
{
    // Each pass of a dispatcher's processEvents emits one of the two, directly
    // on its own thread: `awake` when it does not wait (and once it has
    // waited), `aboutToBlock` before it waits.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++m_turns; }, Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++m_turns; },
                Qt::DirectConnection);
    }
}
