#pragma once

#include <QDate>
#include <QString>
#include <QTimer>

// One report of the electricity meter behind a XEL-08: the report the operator
// chose (a reading at a day, or the energy used in a day, month, year or
// period), the command written to the device, and the re-reads of its answer
// until the meter's data, an error or the end of the wait. A report over a span
// takes two commands: the meter's counter at the span's end, then at its start;
// the energy is their difference.
class XelMeterRun
{
public:
    enum Energy { Active, Reactive };

    // What the run needs from its form.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Writes `command` to the meter's command object and queues a read of
        // its answer.
        virtual void sendMeterCommand(const QString &command) = 0;
        // Queues one more read of the command's answer, unless one waits in the
        // queue already (then nothing), and sends the next request.
        virtual void readMeterAnswer() = 0;
        virtual bool meterDeviceLost() const = 0;
        virtual void showMeterProgress(int polls) = 0;
        // The report's result fields: the status text (null: left as it is)...
        virtual void showMeterInfo(const QString &text) = 0;
        // ... the energy, or the energy the meter did not report (greyed)...
        virtual void showMeterEnergy(Energy energy, bool present, const QString &text) = 0;
        // ... and all three cleared as a report starts (the energies show that
        // none came yet).
        virtual void clearMeterReport() = 0;
    };

    explicit XelMeterRun(Host &host);
    XelMeterRun(const XelMeterRun &) = delete;
    XelMeterRun &operator=(const XelMeterRun &) = delete;

    // The operator's choice of report, in the order of the form's radio buttons:
    // one of the meter's own reports at the first day (XelMeter::Report, 0 .. 3),
    // or the energy used in that day, month or year, or in a period.
    enum Choice { DaySpanChoice = 4, MonthSpanChoice, YearSpanChoice, PeriodChoice };
    // The command in flight: the last or only one, or the end of a span.
    enum Span { NoSpan, DaySpan, MonthSpan, YearSpan, PeriodSpan };

    // The choice (Choice or XelMeter::Report) and its first and last day.
    int choice() const { return m_choice; }
    void setChoice(int choice) { m_choice = choice; }
    QDate firstDay() const { return m_firstDay; }
    void setFirstDay(const QDate &day) { m_firstDay = day; }
    QDate lastDay() const { return m_lastDay; }
    void setLastDay(const QDate &day) { m_lastDay = day; }

    // Starts the chosen report (`today` decides whether a span is still open:
    // one that is asks for the present reading).
    void request(const QDate &today);
    // The answer to the command (the meter command object's text).
    void answer(const QString &answer);

    // The run under way: the re-read timer, the re-reads so far, the span of the
    // command in flight (Span), its dates and the counter at the end.
    const QTimer *timer() const { return &m_timer; }
    int polls() const { return m_polls; }
    int reportKind() const { return m_kind; }
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    double total() const { return m_total; }
    // The re-read period (tests shorten it).
    void setPeriodMs(int ms) { m_periodMs = ms; }

private:
    void start(const QString &command);
    void end(const QString &text);
    void reread();

    Host &m_host;
    int m_choice = 2;
    QDate m_firstDay;
    QDate m_lastDay;
    QTimer m_timer;
    int m_periodMs = 500;
    int m_polls = 0;
    int m_kind = NoSpan;
    QDate m_from;
    QDate m_to;
    double m_total = 0;
};
