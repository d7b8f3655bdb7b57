// Feeds arbitrary datagrams to the GetResponse walk.
#include <QByteArray>

#include <cstdlib>

#include "snmp/snmpmessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A private copy, so that a read past the end hits the sanitizer's red zone.
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    SnmpMessage::Response response;
    if (SnmpMessage::parseResponse(datagram, &response) == SnmpMessage::Ok) {
        if (response.oid.length() < 1 || response.oid.length() > SnmpOid::MaxLength)
            std::abort();
        if (response.text.size() > datagram.size())
            std::abort();
        if (response.pduOffset < 0 || response.valueTagOffset >= datagram.size()
            || response.pduOffset > response.valueTagOffset)
            std::abort();
    }
    return 0;
}
