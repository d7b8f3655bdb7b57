// Feeds arbitrary datagrams to the SNMPv1 trap walk.
#include <QByteArray>

#include <cstdlib>

#include "snmp/snmpmessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    TrapDesc trap;
    if (SnmpMessage::parseTrap(datagram, &trap) == SnmpMessage::Ok) {
        if (trap.oid.length() > SnmpOid::MaxLength || trap.valueCount < 0)
            std::abort();
        if (trap.valueCount == 0 && (trap.firstValue != -1 || trap.lastValue != -1))
            std::abort();
    }
    return 0;
}
