/*
 * Default implementations of SnmpResponder's optional entry points, each passing its answer on to
 * processSnmpRequest or ignoring it.
 */
#include "snmp/snmpresponder.h"

#include <limits>

SnmpResponder::~SnmpResponder() = default;

int SnmpResponder::processSnmpRequestUnsigned(int reqId, quint32 value, int index)
{
    // A value above the cap is clipped, e.g. 3000000000 becomes 2147483647, instead of wrapping to
    // a negative int.
    constexpr quint32 cap = quint32(std::numeric_limits<int>::max());
    return processSnmpRequest(reqId, int(value > cap ? cap : value), index);
}

int SnmpResponder::processSnmpNoValue(int reqId, int index)
{
    return processSnmpRequest(reqId, -1, index);
}

void SnmpResponder::processSnmpSetAnswer(int, int) {}
