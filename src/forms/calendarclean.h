#pragma once

#include <QDateTime>
#include <QDialog>

namespace Ui {
class CalendarClean;
}

// The date dialog of the history clean-up: the events up to the chosen date and
// time are deleted. `dateTime` holds the choice of the last OK (null before).
class CalendarClean : public QDialog
{
    Q_OBJECT
public:
    explicit CalendarClean(QWidget *parent = nullptr);
    ~CalendarClean() override;

    QDateTime dateTime;

private slots:
    void on_buttonBox_accepted();

private:
    Ui::CalendarClean *ui = nullptr;
};
