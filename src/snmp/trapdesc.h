#pragma once

#include <QHostAddress>
#include <QMetaType>

#include "snmp/snmpoid.h"

// One received SNMPv1 trap, passed by value.
struct TrapDesc
{
    QHostAddress source;   // where the datagram came from
    SnmpOid oid;           // OID of the trap's last variable binding; length 0 without one
    int specificTrap = 0;
    int genericTrap = 0;
    int firstValue = 0;    // first INTEGER value among the bindings
    int lastValue = 0;     // last INTEGER value among the bindings
};
Q_DECLARE_METATYPE(TrapDesc)
