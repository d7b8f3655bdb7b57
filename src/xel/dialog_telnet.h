#pragma once

#include <QDialog>

#include "ui_dialog_telnet.h"

struct XelDesc;

// The line settings of the XEL-08's serial port, kept as list indexes. A
// setting stored out of its list shows no choice and is kept as stored unless
// a choice is made.
class Dialog_Telnet : public QDialog, public Ui::Dialog_Telnet
{
    Q_OBJECT
public:
    explicit Dialog_Telnet(XelDesc *record, QWidget *parent = nullptr);
    ~Dialog_Telnet() override;

private slots:
    void on_pushButtonTelnetSave_pressed();

private:
    XelDesc *record;
};
