#pragma once

#include <QDialog>

struct GatewayDesc;
class addEditGat;
namespace Ui {
class editGat;
}

// The device edit dialog: the device editor with OK and Cancel.
class editGat : public QDialog
{
    Q_OBJECT
public:
    editGat(GatewayDesc *desc, QWidget *parent = nullptr);
    ~editGat() override;

    Ui::editGat *ui = nullptr;
    addEditGat *widget = nullptr;
    // Once OK has handed the device back, the dialog is done (see cl_addNode).
    bool hasReturned() const { return m_returned; }

signals:
    void returnDev(GatewayDesc *desc);

public slots:
    void doOkk();

private:
    bool m_returned = false;
};
