#pragma once

#include <QElapsedTimer>
#include <QObject>

class QTimer;

// Datagrams dropped for one reason, told once per storm with their count: the
// counts that come while the storm lasts are added up and told (`stormEnded`)
// once none has come for the quiet interval, or, while the storm goes on, as
// soon as one comes after the longest interval since the storm began (that one
// then begins the next storm). So every drop is told, in one line per storm.
class DropTally : public QObject
{
    Q_OBJECT
public:
    explicit DropTally(QObject *parent = nullptr);

    void setIntervals(int quietMs, int longestMs);
    // `count` more dropped.
    void add(quint64 count);
    // The storm's count now, when it has one.
    void flush();
    // Dropped in the open storm, not told yet.
    quint64 untold() const { return m_count; }

signals:
    void stormEnded(quint64 count);

private:
    QTimer *m_quiet = nullptr;
    QElapsedTimer m_began;
    int m_quietMs = 5000;
    int m_longestMs = 60000;
    quint64 m_count = 0;
};
