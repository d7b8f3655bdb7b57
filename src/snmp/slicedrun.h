#pragma once

#include <QObject>

#include <functional>

// Work of one moment that may be large (a tick over every gateway of the tree,
// the answer waits of thousands of devices running out together), handed out a
// slice at a time: a run calls `step` until it says nothing is left or the
// slice's time is up, then lets the event loop turn (the window's own events
// come first) before it goes on. One run waits at a time.
class SlicedRun : public QObject
{
public:
    // `step` does one piece of the work and says whether more is left.
    SlicedRun(std::function<bool()> step, QObject *parent = nullptr);

    // Queues a run unless one is queued already.
    void start();
    // Runs a slice now (the rest goes on as a queued run).
    void run();
    void setSliceMs(int ms) { m_sliceMs = ms; }

    // Longest stretch of work before the event loop turns.
    static constexpr int DefaultSliceMs = 8;

private:
    std::function<bool()> m_step;
    int m_sliceMs = DefaultSliceMs;
    bool m_queued = false;
};
