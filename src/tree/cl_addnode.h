#pragma once

#include <QDialog>

#include "ui_cl_addnode.h"

struct GatewayDesc;

// The object dialog: names a new object or renames an existing one.
class cl_addNode : public QDialog, public Ui::Dialog
{
    Q_OBJECT
public:
    cl_addNode(const QString &name, QWidget *parent = nullptr);
    cl_addNode(GatewayDesc *desc, QWidget *parent = nullptr);

    // The object being renamed, or the record this dialog created; null before.
    GatewayDesc *desc = nullptr;
    // Once OK or Cancel has handed the node back, the dialog is done: its
    // buttons, still reachable while it waits hidden for the next dialog, hand
    // nothing back again.
    bool hasReturned() const { return m_returned; }

signals:
    void returnValue(GatewayDesc *desc);

public slots:
    void doOk();
    void doCancel();

private:
    bool m_returned = false;
};
