#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The electricity meter behind a XEL-08: its readings, report commands and results.
namespace XelMeter {

struct Pair
{
    bool present = false;
    bool valid = false; // the value came whole (present pairs only)
    double value = 0;   // scaled to the field's unit
};

// The eight readings of the present-values answer (energy P, energy Q, power P,
// power Q, voltage, current, frequency, power factor), scaled. A pair whose
// flag or value is missing or no number ("12x45", "abc") is present and not
// valid: the meter sent no reading the station may show.
QList<Pair> readings(const QString &answer);
// One number as the station reads the meter's answers: 0x, 0b or 0 select base
// 16, 2 or 8. False, and `value` 0, for a token that is missing or not a whole
// number ("12x45", "abc", "").
bool readInt(const QString &token, int *value);
// A value in the meter fields' form: six significant digits, the decimal sign
// of the station's language.
QString number(double value);
// What a meter field shows until a value came, and for a value that came
// malformed.
QString noValue();
QString badValue();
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

// A report's answer; a counter whose flag or value is missing or no number is
// present and not valid, and so is a status that is none.
struct Result
{
    QDate date;
    int status = 0;
    bool statusValid = false;
    int pPresent = 0;
    int pCounter = 0; // Wh
    bool pValid = false;
    int qPresent = 0;
    int qCounter = 0; // varh
    bool qValid = false;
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
// Every text a final status shows, in the language installed now, and the
// text of an answer that is no status.
QStringList statusTexts();

} // namespace XelMeter
