#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The electricity meter behind a XEL-08: its readings, report commands and results.
namespace XelMeter {

struct Pair
{
    bool present = false;
    double value = 0; // scaled to the field's unit
};

// The eight readings of the present-values answer (energy P, energy Q, power P,
// power Q, voltage, current, frequency, power factor), scaled.
QList<Pair> readings(const QString &answer);
// One number as the station reads the meter's answers: 0x, 0b or 0 select base
// 16, 2 or 8; anything not a number reads as 0.
int readInt(const QString &token);
// A value in the meter fields' form: six significant digits, dot separator.
QString number(double value);
// The longest values the meter fields can show, in their form: the readings'
// counts at the ends of their range (and of wide digits) in each scale, and
// the energy of a span, the difference of two counters: a sign, six digits
// and an exponent ("-2.14748e+07").
QStringList longestNumbers();

// The status of a report command's answer.
enum Status {
    Waiting = 0,      // not ready yet: asked again
    Data = 1,         // the counters follow
    NoData = 2,
    NotSupported = 3,
    MeterSilent = 4,  // the meter did not answer the controller
    Failed = 5
};

struct Result
{
    QDate date;
    int status = 0;
    int pPresent = 0;
    int pCounter = 0; // Wh
    int qPresent = 0;
    int qCounter = 0; // varh
};
Result result(const QString &answer);

// The meter's reports: its counter now, or at the end of the day, month or year
// of the date given.
enum Report { PresentReading = 0, DayReport = 1, MonthReport = 2, YearReport = 3 };

// The report command: "<short date> <kind> 0 0".
QString command(const QDate &date, int kind);

// The text a final status shows; null for status 1 (data) and for an unfinished
// status 0; `ends` tells whether the run ends.
QString statusText(int status, int pollCount, bool *ends);
// Every text a final status shows, in the language installed now.
QStringList statusTexts();

} // namespace XelMeter
