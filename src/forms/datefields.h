#pragma once

#include <QString>

class QCalendarWidget;
class QDateTimeEdit;
class QLocale;

// Dates the operator reads and types, in the station's language: the default
// locale (set at start with the translators) gives the names of months and
// weekdays and the order of day, month and year. What is stored or sent keeps
// its fixed formats; only what is shown follows the language.
namespace DateFields {

// The short date of `locale`, its year always in four digits (a two-digit year
// typed into a date field would be read in another century).
QString dateFormat(const QLocale &locale);

// Gives `edit` (a date, a date and time, or a time field) and its calendar
// pop-up the default locale and shows its date as dateFormat, followed by the
// time as "HH:mm:ss" where it shows a time; a time field keeps the locale's
// own time format. The field is kept wide enough for the widest text it can
// show (fitWidth), also after a change of its font, style or locale.
void localise(QDateTimeEdit *edit);

// The width `edit` needs to show the widest text of its format whole in its
// font (every month and weekday name, every digit at its widest), with the
// field's frame and buttons as its style draws them.
int widestTextWidth(const QDateTimeEdit *edit);

// Makes `edit` at least widestTextWidth wide; a larger least width it was
// designed with stays.
void fitWidth(QDateTimeEdit *edit);

// Gives `calendar` the default locale (its month names and weekday headings).
void localise(QCalendarWidget *calendar);

} // namespace DateFields
