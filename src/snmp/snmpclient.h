#pragma once

#include <QObject>

#include "snmp/trapdesc.h"

// SNMP v2c GET and SET requests from one local UDP port, SNMPv1 traps on another.
class SnmpClient : public QObject
{
    Q_OBJECT
public:
    explicit SnmpClient(QObject *parent = nullptr);
    ~SnmpClient() override;

signals:
    void trap(TrapDesc desc);
};
