/*
 * Edits the monitor server address and port of a node's XEL-08 record: the fields are filled from
 * the record on construction, and Save copies them back and closes.
 */
#include "xel/dialog_paramethernet.h"

#include <QRegularExpressionValidator>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/accessiblenames.h"
#include "tree/nodeboxes.h"
#include "xel/xelparamvalidators.h"

Dialog_ParamEthernet::Dialog_ParamEthernet(GatewayDesc *node, QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    AccessibleNames::nameGridFields(gridLayout); // each field by the caption of its row
    // Save writes into this record directly, so the node and its xelDesc must be non-null and
    // still live when Save is pressed.
    record = node->xelDesc;
    lineEditSettingsRegMonEthServerIP->setValidator(newAddressValidator(this));
    lineEditSettingsRegMonEthServerPort->setValidator(new PortValidator(lineEditSettingsRegMonEthServerPort));
    lineEditSettingsRegMonEthServerIP->setText(record->monitorServer);
    lineEditSettingsRegMonEthServerPort->setText(QString::number(record->monitorPort));
}

Dialog_ParamEthernet::~Dialog_ParamEthernet() = default;

void Dialog_ParamEthernet::on_pushButtonEthernetSave_pressed()
{
    record->monitorPort = XelParam::portFromText(lineEditSettingsRegMonEthServerPort->text());
    record->monitorServer = lineEditSettingsRegMonEthServerIP->text();
    close();
}
