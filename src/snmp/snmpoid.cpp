#include "snmp/snmpoid.h"

SnmpOid::SnmpOid(const QString &) {}
