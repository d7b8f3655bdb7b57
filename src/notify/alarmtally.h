#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// The alarms that went without a text (or a call) for one reason, told in the
// live log without flooding it. The first alarm of a storm is named at once:
// `add` returns true and the caller writes its line. The others are counted and
// told in one line (`stormEnded`) once no further one has come for the quiet
// interval, or, while the storm goes on, as soon as one comes after the
// longest interval since the storm began (that one then begins the next storm).
// So every alarm is accounted for: by its own line or in a count.
class AlarmTally : public QObject
{
    Q_OBJECT
public:
    // The others named in a storm's line, beside their count.
    static constexpr int ShownNames = 5;

    explicit AlarmTally(QObject *parent = nullptr);

    void setIntervals(int quietMs, int longestMs);
    // One more alarm without its text; true when it begins a storm.
    bool add(const QString &alarm);
    // The storm's line now, when it has others to tell.
    void flush();
    // The others of the open storm, not told yet.
    int untold() const { return m_more; }

    // The names and the count as they go into a line: "A, B, C" or
    // "A, B, C, D, E, ..." when more came than were kept.
    static QString namesText(int more, const QStringList &names);

signals:
    // The storm is over: `more` alarms after the first, the first
    // ShownNames of them in `names`.
    void stormEnded(int more, const QStringList &names);

private:
    QTimer *m_quiet = nullptr;
    QElapsedTimer m_began;
    int m_quietMs = 5000;
    int m_longestMs = 60000;
    bool m_open = false;
    int m_more = 0;
    QStringList m_names;
};
