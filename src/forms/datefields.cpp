#include "forms/datefields.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>
#include <QRegularExpression>

namespace DateFields {

QString dateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "yy" alone (not part of "yyyy") becomes "yyyy".
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

void localise(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    const QLocale locale;
    edit->setLocale(locale);
    const QDateTimeEdit::Sections sections = edit->displayedSections();
    const bool date = sections & QDateTimeEdit::DateSections_Mask;
    const bool time = sections & QDateTimeEdit::TimeSections_Mask;
    if (date)
        edit->setDisplayFormat(time ? dateFormat(locale) + QStringLiteral(" HH:mm:ss") : dateFormat(locale));
    if (edit->calendarPopup())
        localise(edit->calendarWidget());
}

void localise(QCalendarWidget *calendar)
{
    if (calendar)
        calendar->setLocale(QLocale());
}

} // namespace DateFields
