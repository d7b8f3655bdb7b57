/*
 * A dialog that picks a moment: OK combines the calendar's date and the time field into dateTime,
 * and Cancel leaves dateTime unchanged.
 */
#include "app/calendarclean.h"

#include "ui_calendarclean.h"

CalendarClean::CalendarClean(QWidget *parent) : QDialog(parent), ui(new Ui::CalendarClean)
{
    ui->setupUi(this);
}

CalendarClean::~CalendarClean()
{
    delete ui;
}

void CalendarClean::on_buttonBox_accepted()
{
    dateTime = QDateTime(ui->calendarWidget->selectedDate(), ui->timeEdit->time());
}
