#pragma once

#include <QDialog>

#include "ui_dialog_paramsnmp.h"

struct XelDesc;

// The four addresses a XEL-08 sends its traps to.
class Dialog_ParamSNMP : public QDialog, public Ui::Dialog_ParamSNMP
{
    Q_OBJECT
public:
    explicit Dialog_ParamSNMP(XelDesc *record, QWidget *parent = nullptr);
    ~Dialog_ParamSNMP() override;

private slots:
    void on_pushButtonParamSNMPSave_pressed();

private:
    XelDesc *record;
};
