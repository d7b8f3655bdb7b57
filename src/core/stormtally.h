#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Something that comes in storms (traps the system dropped, alarms left without
// a text or a call), told in the live log without flooding it. What comes
// while a storm lasts is added up and told in one line (`stormEnded`) once
// nothing more has come for the quiet interval, or, while the storm goes on,
// as soon as more comes after the longest interval since the storm began (that
// then begins the next storm). So everything is told: in a storm's line, or,
// for a tally whose first is the caller's, the one that begins a storm by the
// caller's own line.
class StormTally : public QObject
{
    Q_OBJECT
public:
    enum First {
        FirstCounted,     // the storm's line tells all of it (a count of drops)
        FirstToldByCaller // what begins a storm (`add` returns true) is the caller's
                          // to tell at once (an alarm named in a line of its own)
    };
    // The names a storm's line keeps, beside its count.
    static constexpr int ShownNames = 5;

    explicit StormTally(First first, QObject *parent = nullptr);

    void setIntervals(int quietMs, int longestMs);
    // `count` more (nothing when 0), `name` (when given) among the first
    // ShownNames of the storm's line. True when it begins a storm.
    bool add(quint64 count, const QString &name = QString());
    // The storm's line now, when it has something to tell; the next `add`
    // begins a new storm.
    void flush();
    // Added in the open storm, not told yet.
    quint64 untold() const { return m_count; }

signals:
    // The storm is over: `count` added (the caller's first not among them),
    // the first ShownNames of their names in `names`.
    void stormEnded(quint64 count, const QStringList &names);

private:
    QTimer *m_quiet = nullptr;
    QElapsedTimer m_began;
    First m_first;
    int m_quietMs = 5000;
    int m_longestMs = 60000;
    bool m_open = false;
    quint64 m_count = 0;
    QStringList m_names;
};
