/*
 * Drives one meter report run for a form: request picks the report and date from the chosen span,
 * start sends the command through the host and re-reads on a timer every m_periodMs, and answer
 * takes the result of each re-read. A span takes two commands: the first fetches the counter at
 * the span's end, stores it in m_total and switches m_kind to NoSpan; the second, at m_from, then
 * shows m_total minus that counter. m_polls counts the re-reads of the current command and decides
 * when waiting gives up.
 */
#include "xel/xelmeterrun.h"

#include <QCoreApplication>

#include "xel/xelmeter.h"

XelMeterRun::XelMeterRun(Host &host) : m_host(host)
{
    m_firstDay = m_lastDay = QDate::currentDate();
    // The timer is the context, so the lambda is disconnected along with it.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { reread(); });
}

void XelMeterRun::request(const QDate &today)
{
    m_to = m_firstDay;
    m_total = 0.0;
    QString command;
    const int r = m_choice;
    // Below the span choices the choice number itself is the report kind.
    if (r < DaySpanChoice) {
        m_kind = NoSpan;
        command = XelMeter::command(m_to, r);
    } else {
        // A span still open today ends at the present reading.
        m_from = m_firstDay;
        if (r == DaySpanChoice) {
            m_kind = DaySpan;
            if (m_firstDay == today) {
                command = XelMeter::command(m_to, XelMeter::PresentReading);
            } else {
                // E.g. a first day of 3 May that is not today asks for the day report of 4 May;
                // the second command then asks for 3 May.
                m_to = m_firstDay.addDays(1);
                command = XelMeter::command(m_to, XelMeter::DayReport);
            }
        } else if (r == MonthSpanChoice) {
            m_kind = MonthSpan;
            if (m_firstDay.year() == today.year() && m_firstDay.month() == today.month()) {
                command = XelMeter::command(m_to, XelMeter::PresentReading);
            } else {
                m_to = m_firstDay.addMonths(1);
                command = XelMeter::command(m_to, XelMeter::MonthReport);
            }
        } else if (r == YearSpanChoice) {
            m_kind = YearSpan;
            if (m_firstDay.year() == today.year()) {
                command = XelMeter::command(m_to, XelMeter::PresentReading);
            } else {
                m_to = m_firstDay.addYears(1);
                command = XelMeter::command(m_to, XelMeter::YearReport);
            }
        } else {
            m_to = m_lastDay;
            m_from = m_firstDay;
            m_kind = PeriodSpan;
            // A period touching today at either end ends at the present reading.
            if (m_firstDay == today || m_lastDay == today) {
                command = XelMeter::command(m_to, XelMeter::PresentReading);
            } else {
                m_to = m_lastDay.addDays(1);
                command = XelMeter::command(m_to, XelMeter::DayReport);
            }
        }
    }
    m_host.clearMeterReport();
    start(command);
}

void XelMeterRun::start(const QString &command)
{
    m_host.sendMeterCommand(command);
    // Reset for each command, so the second command of a span gets its own wait.
    m_polls = 0;
    m_host.showMeterProgress(0);
    m_timer.start(m_periodMs);
}

void XelMeterRun::end(const QString &text)
{
    m_timer.stop();
    m_host.showMeterProgress(0);
    if (!text.isNull())
        m_host.showMeterInfo(text);
}

void XelMeterRun::reread()
{
    ++m_polls;
    m_host.showMeterProgress(m_polls);
    // One re-read waits in the queue at a time, and a lost device ends the run:
    // a silent controller does not pile reads up.
    if (m_host.meterDeviceLost()) {
        end(QCoreApplication::translate("XelForm", "No answer XEL "));
        return;
    }
    m_host.readMeterAnswer();
}

void XelMeterRun::answer(const QString &answer)
{
    const XelMeter::Result r = XelMeter::result(answer);
    if (!r.statusValid) {
        // No status at all: no report can follow from it.
        end(XelMeter::badValue());
        return;
    }
    bool ends = false;
    const QString text = XelMeter::statusText(r.status, m_polls, &ends);
    // A waiting status leaves the timer running until statusText says the run ends.
    if (r.status != XelMeter::Data) {
        if (ends)
            end(text);
        return;
    }
    // The timer stops here before a span's second command restarts it.
    end(QString());
    if (r.pPresent != 0 && !r.pValid) {
        // A counter that came malformed gives no energy, nor a span's start.
        m_host.showMeterEnergy(Active, true, XelMeter::badValue());
    } else if (r.pPresent != 0) {
        double energy = 0.001 * r.pCounter;
        if (m_kind == NoSpan) {
            // Only the second command of a span has a stored end counter; e.g. 1500 stored and
            // 1200000 Wh now shows 300.
            if (m_total != 0.0)
                energy = m_total - energy;
            m_host.showMeterEnergy(Active, true, XelMeter::number(energy));
        } else if (r.date == m_to) {
            m_total = energy;
            // The counter at the span's start, by the report of its length (a
            // period counts in days).
            const int k = m_kind == PeriodSpan ? int(XelMeter::DayReport) : m_kind;
            m_kind = NoSpan;
            start(XelMeter::command(m_from, k));
        }
    } else {
        m_host.showMeterEnergy(Active, false, QString());
    }
    if (r.qPresent != 0)
        m_host.showMeterEnergy(Reactive, true, r.qValid ? XelMeter::number(0.001 * r.qCounter) : XelMeter::badValue());
    else
        m_host.showMeterEnergy(Reactive, false, QString());
}
