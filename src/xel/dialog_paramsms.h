#pragma once

#include <QDialog>

#include "ui_dialog_paramsms.h"

struct XelDesc;

// The XEL-08's own SMS service: two numbers and the nine kinds of event.
class Dialog_ParamSMS : public QDialog, public Ui::Dialog_ParamSMS
{
    Q_OBJECT
public:
    explicit Dialog_ParamSMS(XelDesc *record, QWidget *parent = nullptr);
    ~Dialog_ParamSMS() override;

private slots:
    void on_pushButtonSMSSave_pressed();

private:
    XelDesc *record;
};
