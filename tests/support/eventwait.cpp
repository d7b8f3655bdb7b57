#include "eventwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool EventWait::until(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    bool held = false;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || deadline.hasExpired() || QTest::currentTestFailed())
            loop.quit();
    });
    check.start();
    loop.exec();
    // What was deleted later meanwhile goes now, as after QTest::qWait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // (A condition with a state of its own is asked no more once it held.)
    return held || done();
}
