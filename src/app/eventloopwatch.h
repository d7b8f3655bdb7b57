#pragma once

#include <QObject>

// Counts the turns that event loops take on the thread that made it, while it
// lives: every processEvents, of a loop or called alone, wakes the thread's
// event dispatcher or lets it wait. For work that must enter no event loop
// (the quit at the process's end, from where the toolkit cannot be returned
// to).
class EventLoopWatch : public QObject
{
    Q_OBJECT
public:
    EventLoopWatch();

    // The turns counted so far (0: no event loop ran).
    int turns() const { return m_turns; }

private:
    int m_turns = 0;
};
