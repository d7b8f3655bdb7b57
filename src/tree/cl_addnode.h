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

signals:
    void returnValue(GatewayDesc *desc);

public slots:
    void doOk();
    void doCancel();
};
