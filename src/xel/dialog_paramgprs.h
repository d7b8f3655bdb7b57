#pragma once

#include <QDialog>

#include "ui_dialog_paramgprs.h"

struct XelDesc;

// The monitor server a XEL-08 registers on over GPRS, with its GPRS account.
// The password is masked.
class Dialog_ParamGPRS : public QDialog, public Ui::Dialog_ParamGPRS
{
    Q_OBJECT
public:
    explicit Dialog_ParamGPRS(XelDesc *record, QWidget *parent = nullptr);
    ~Dialog_ParamGPRS() override;

private slots:
    void on_pushButtonParamGPRSSave_pressed();

private:
    XelDesc *record;
};
