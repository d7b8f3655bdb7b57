#include "forms/calendarclean.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QLocale>
#include <QStyle>

#include "forms/accessiblenames.h"
#include "forms/datefields.h"
#include "ui_calendarclean.h"

CalendarClean::CalendarClean(QWidget *parent) : QDialog(parent), ui(new Ui::CalendarClean)
{
    ui->setupUi(this);
    // The calendar lives in a fixed frame inside a bold group. Its own texts are
    // drawn in the normal weight and the week numbers are left out, so seven
    // columns share the width; where the short weekday names are still wider
    // than a column (they come from the locale) the single-letter names are
    // shown, so that no heading is cut to "...".
    QCalendarWidget *calendar = ui->calendarWidget;
    DateFields::localise(calendar);
    DateFields::localise(ui->timeEdit);
    // The time shares its group with the calendar: it is read as the time of
    // that date, not by the group's title alone.
    AccessibleNames::name(ui->timeEdit, {ui->groupBox->title(), tr("Time")});
    QFont font = calendar->font();
    font.setBold(false);
    calendar->setFont(font);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QFontMetrics metrics(font);
    const int margin = 2 * (calendar->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1)
                       + 2 * calendar->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int column = (calendar->width() - margin) / 7 - margin;
    int widest = 0;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        widest = qMax(widest, metrics.horizontalAdvance(calendar->locale().dayName(day, QLocale::ShortFormat)));
    if (widest > column)
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
}

CalendarClean::~CalendarClean()
{
    delete ui;
}

void CalendarClean::on_buttonBox_accepted()
{
    dateTime = QDateTime(ui->calendarWidget->selectedDate(), ui->timeEdit->time());
}
