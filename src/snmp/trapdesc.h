#pragma once

#include <QHostAddress>
#include <QMetaType>

#include "snmp/snmpoid.h"

// One received SNMPv1 trap, passed by value.
struct TrapDesc
{
    QHostAddress source;   // where the datagram came from (IPv4 when it was v4-mapped)
    SnmpOid oid;           // OID of the trap's last variable binding; length 0 without one
    int specificTrap = 0;  // the specific-trap INTEGER
    int genericTrap = 0;   // the generic-trap INTEGER (0 coldStart, 1 warmStart, ... 6)
    int firstValue = -1;   // first INTEGER value among the bindings, signed; -1 without one
    int lastValue = -1;    // last INTEGER value among the bindings, signed; -1 without one
    int valueCount = 0;    // number of INTEGER bindings (tells a reported -1 from none)
};
Q_DECLARE_METATYPE(TrapDesc)
