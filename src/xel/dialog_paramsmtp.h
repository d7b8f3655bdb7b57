#pragma once

#include <QDialog>

#include "ui_dialog_paramsmtp.h"

#include <QRegularExpression>

struct XelDesc;

// The XEL-08's own e-mail service. Save refuses a malformed address with a
// message and writes nothing; the password is masked.
class Dialog_ParamSMTP : public QDialog, public Ui::Dialog_ParamSMTP
{
    Q_OBJECT
public:
    explicit Dialog_ParamSMTP(XelDesc *record, QWidget *parent = nullptr);
    ~Dialog_ParamSMTP() override;

private slots:
    void on_pushButtonParamSMTPSave_pressed();

private:
    XelDesc *record;
    QRegularExpression emailPattern;
};
