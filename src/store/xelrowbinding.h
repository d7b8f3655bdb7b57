#pragma once

#include <QList>

#include "store/storerows.h"

struct GatewayDesc;

// Moves a XEL-08's settings row between the database and its node: the texts and
// numbers of the node's XelDesc, and the settings of its XelForm as a record
// (XelSettings), its CTS probes through the form's probe table. The store's one
// way to a XEL-08 form.
namespace XelRowBinding {

// The row the writers store; `insert` takes the SNMP flag from the XelDesc, an
// update from the form's check box.
XelRow rowFromNode(GatewayDesc *desc, bool insert);
// Puts the stored settings (all but kdt and the probes) into the XelDesc and form.
void rowToNode(GatewayDesc *desc, const XelRow &row);

QList<ProbeRow> probesOfForm(const GatewayDesc *desc);
// Probe rows read for a device with `count` probes (Part of the settings read):
// reuses the form's records when their number equals `count`, else replaces them.
void probesToForm(GatewayDesc *desc, int count, const QList<ProbeRow> &rows);
void setKdtPresent(GatewayDesc *desc, bool present);
// Before the store reads a row: the form's address field shown from the node.
void showAddress(GatewayDesc *desc);
// After it: the form takes the node's record.
void takeNode(GatewayDesc *desc);

} // namespace XelRowBinding
