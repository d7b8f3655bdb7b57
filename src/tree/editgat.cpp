/*
 * Wraps the device editor in a dialog. OK asks the editor for a validated record, emits it once
 * through returnDev, and closes the dialog whether or not validation returned one.
 */
#include "tree/editgat.h"

#include "tree/addeditgat.h"
#include "ui_editgat.h"

editGat::editGat(GatewayDesc *desc, QWidget *parent) : QDialog(parent), ui(new Ui::editGat)
{
    ui->setupUi(this);
    widget = new addEditGat(desc, this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(10, 10, 457, 176);
}

editGat::~editGat()
{
    delete ui;
}

void editGat::doOkk()
{
    if (m_returned)
        return;
    if (GatewayDesc *record = widget->validateDesc()) {
        m_returned = true;
        emit returnDev(record);
    }
    close();
}
