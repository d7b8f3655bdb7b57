#pragma once

#include <QWidget>

#include "ui_addeditgat.h"

struct GatewayDesc;

// The device editor: name, address and description of a gateway or converter.
// Embedded in the wizard's final page and in the device edit dialog.
class addEditGat : public QWidget, public Ui::addEditGat
{
    Q_OBJECT
public:
    addEditGat(GatewayDesc *desc, QWidget *parent = nullptr);
    addEditGat(const QString &name, QWidget *parent = nullptr);

    // Checks the entries and writes them into the record (created when there is
    // none); null after a refusal, which leaves the record untouched.
    GatewayDesc *validateDesc();

    GatewayDesc *desc = nullptr;

private:
    void build();
};
