/*
 * Edits the GPRS part of a XEL-08 record: the constructor loads each field from the record, and
 * Save copies every field back before closing, so closing another way leaves the record untouched.
 */
#include "xel/dialog_paramgprs.h"

#include "core/xeldesc.h"
#include "forms/accessiblenames.h"
#include "xel/xelparamvalidators.h"

Dialog_ParamGPRS::Dialog_ParamGPRS(XelDesc *record, QWidget *parent)
    : QDialog(parent)
    , record(record)
{
    setupUi(this);
    AccessibleNames::nameGridFields(gridLayout); // each field by the caption of its row
    AccessibleNames::name(checkBoxParamSettingsGPRSLevelMeasure, {labelParamGPRSMode->text()});
    lineEditParamGPRSPort->setValidator(new PortValidator(this));
    // flModeGPRS is shown as a checkbox, so it is read and written as a plain bool.
    checkBoxParamSettingsGPRSLevelMeasure->setChecked(record->flModeGPRS);
    lineEditParamSettingsGPRSAccessPoint->setText(record->gprsAPN);
    lineEditParamSettingsGPRSUserName->setText(record->gprsUser);
    lineEditParamSettingsGPRSUserPassword->setText(record->gprsPass);
    lineEditParamGPRSAddress->setText(record->gprsServ);
    lineEditParamGPRSPort->setText(QString::number(record->gprsPort));
}

Dialog_ParamGPRS::~Dialog_ParamGPRS() = default;

void Dialog_ParamGPRS::on_pushButtonParamGPRSSave_pressed()
{
    record->flModeGPRS = checkBoxParamSettingsGPRSLevelMeasure->isChecked();
    record->gprsAPN = lineEditParamSettingsGPRSAccessPoint->text();
    record->gprsUser = lineEditParamSettingsGPRSUserName->text();
    record->gprsPass = lineEditParamSettingsGPRSUserPassword->text();
    record->gprsServ = lineEditParamGPRSAddress->text();
    // The port goes through portFromText rather than a plain toInt, the same conversion the other
    // parameter dialogs use for their ports.
    record->gprsPort = XelParam::portFromText(lineEditParamGPRSPort->text());
    close();
}
