/*
 * Edits the four SNMP trap addresses of a XEL-08 record; the four line edits and the four record
 * fields are paired by position.
 */
#include "xel/dialog_paramsnmp.h"

#include <QRegularExpressionValidator>

#include "core/xeldesc.h"
#include "forms/accessiblenames.h"
#include "tree/nodeboxes.h"

Dialog_ParamSNMP::Dialog_ParamSNMP(XelDesc *record, QWidget *parent)
    : QDialog(parent)
    , record(record)
{
    setupUi(this);
    AccessibleNames::nameGridFields(gridLayout); // each field by the caption of its row
    // One address validator shared by all four fields, owned by the dialog.
    auto *validator = newAddressValidator(this);
    const QList<QLineEdit *> edits = {lineEditParamSNMP_IP1, lineEditParamSNMP_IP2,
                                      lineEditParamSNMP_IP3, lineEditParamSNMP_IP4};
    const QString *fields[] = {&record->snmp_traps1, &record->snmp_traps2, &record->snmp_traps3,
                               &record->snmp_traps4};
    for (int n = 0; n < 4; ++n) {
        edits[n]->setValidator(validator);
        // Whitespace is trimmed both when shown and when saved, so a stored value padded with
        // spaces comes back without them after Save.
        edits[n]->setText(fields[n]->trimmed());
    }
}

Dialog_ParamSNMP::~Dialog_ParamSNMP() = default;

void Dialog_ParamSNMP::on_pushButtonParamSNMPSave_pressed()
{
    record->snmp_traps1 = lineEditParamSNMP_IP1->text().trimmed();
    record->snmp_traps2 = lineEditParamSNMP_IP2->text().trimmed();
    record->snmp_traps3 = lineEditParamSNMP_IP3->text().trimmed();
    record->snmp_traps4 = lineEditParamSNMP_IP4->text().trimmed();
    close();
}
