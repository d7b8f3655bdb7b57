/*
 * A name dialog that starts either from a proposed name or from an existing record. OK writes the
 * entered text into that record, creating one when none was given, and hands it on through
 * returnValue. Cancel hands back the record unchanged, which is null for a new one. m_returned
 * lets either button hand back at most once.
 */
#include "tree/cl_addnode.h"

#include "core/gatewaydesc.h"
#include "forms/accessiblenames.h"
#include "forms/messageboxes.h"
#include "tree/nodeboxes.h"

cl_addNode::cl_addNode(const QString &name, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    AccessibleNames::name(lineEdit, {label->text()});
    if (!name.isNull())
        lineEdit->setText(name);
}

cl_addNode::cl_addNode(GatewayDesc *node, QWidget *parent) : QDialog(parent), desc(node)
{
    setupUi(this);
    AccessibleNames::name(lineEdit, {label->text()});
    if (desc)
        lineEdit->setText(desc->name);
}

void cl_addNode::doOk()
{
    if (m_returned)
        return;
    const QString text = lineEdit->text();
    if (text.isEmpty()) {
        showInfoBox(tr("XEL Dozidez"), tr("The field can not be empty!"));
        return;
    }
    // A dialog opened with a name only creates its record here, so Cancel on such a dialog emits
    // null.
    if (!desc)
        desc = new GatewayDesc;
    desc->name = text;
    m_returned = true;
    emit returnValue(desc);
    close();
}

void cl_addNode::doCancel()
{
    if (m_returned)
        return;
    m_returned = true;
    emit returnValue(desc);
    close();
}
