#pragma once

// The XEL-08 window's designer record, for code that reaches its widgets.
#include "ui_xelform.h"

#include <QToolButton>

// The buttons whose slots match no signal by name (the confirm mark and the four
// bypass buttons), connected to the form that carries the designer record.
template <class Form>
void connectFormButtons(Ui::XelForm *ui, Form *form)
{
    QObject::connect(ui->toolButton_confirm, &QToolButton::clicked, form, &Form::on_acknowledge_clicked);
    QObject::connect(ui->toolButton_St1, &QToolButton::clicked, form, &Form::on_toolButton_St1);
    QObject::connect(ui->toolButton_St2, &QToolButton::clicked, form, &Form::on_toolButton_St2);
    QObject::connect(ui->toolButton_St3, &QToolButton::clicked, form, &Form::on_toolButton_St3);
    QObject::connect(ui->toolButton_St4, &QToolButton::clicked, form, &Form::on_toolButton_St4);
}
