/*
 * Provides the editor for a gateway's name, IP address and description. It fills its fields from
 * an existing GatewayDesc or from a suggested name. validateDesc writes the fields back, creating
 * the record only after every check passes.
 */
#include "tree/addeditgat.h"

#include <QHostAddress>
#include <QRegularExpressionValidator>

#include "core/gatewaydesc.h"
#include "forms/accessiblenames.h"
#include "forms/messageboxes.h"
#include "tree/nodeboxes.h"

addEditGat::addEditGat(GatewayDesc *node, QWidget *parent) : QWidget(parent), desc(node)
{
    build();
    if (desc) {
        lineEditName->setText(desc->name);
        // A null address is shown as an empty field rather than as its text form.
        lineEditIpAddr->setText(desc->ipaddr.isNull() ? QString() : desc->ipaddr.toString());
        lineEditDescrpt->setText(desc->descrpt);
    }
}

addEditGat::addEditGat(const QString &name, QWidget *parent) : QWidget(parent)
{
    build();
    if (!name.isNull())
        lineEditName->setText(name);
}

void addEditGat::build()
{
    setupUi(this);
    AccessibleNames::nameGridFields(gridLayout); // each field by the caption of its row
    lineEditIpAddr->setValidator(newAddressValidator(this));
}

GatewayDesc *addEditGat::validateDesc()
{
    // The address is checked before the name, so when both are wrong only the address message
    // appears.
    const QHostAddress address = parseDottedQuad(lineEditIpAddr->text());
    if (address.isNull()) {
        showInfoBox(tr("XEL Dozidez"), tr("Enter the correct IP address"));
        return nullptr;
    }
    if (lineEditName->text().isEmpty()) {
        showInfoBox(tr("XEL Dozidez"), tr("The field can not be empty!"));
        return nullptr;
    }
    // The record is created only after both checks pass, so a refusal neither allocates a record
    // nor changes an existing one.
    if (!desc)
        desc = new GatewayDesc;
    desc->ipaddr = address;
    desc->name = lineEditName->text();
    desc->descrpt = lineEditDescrpt->text();
    return desc;
}
