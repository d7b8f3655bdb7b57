#pragma once

#include <QDialog>

#include "ui_dialog_paramethernet.h"

struct GatewayDesc;
struct XelDesc;

// The monitor server a XEL-08 registers on over Ethernet: address and port.
// Works on the node's settings record in memory; Save writes, Cancel discards.
class Dialog_ParamEthernet : public QDialog, public Ui::Dialog_ParamEthernet
{
    Q_OBJECT
public:
    explicit Dialog_ParamEthernet(GatewayDesc *node, QWidget *parent = nullptr);
    ~Dialog_ParamEthernet() override;

private slots:
    void on_pushButtonEthernetSave_pressed();

private:
    XelDesc *record;
};
