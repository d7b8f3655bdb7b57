#pragma once

#include <QByteArray>
#include <QString>

#include "snmp/snmpoid.h"
#include "snmp/trapdesc.h"

// The SNMP messages the station builds and the two it reads, without an SNMP
// library. Requests are version 2c with one variable binding; the request id goes
// out as a four-byte INTEGER holding the id's bytes lowest first (the devices echo
// it, and the answer is matched by restoring the same four-byte image). Received
// datagrams are read with a bounds-checked BER reader: a field that runs past its
// enclosing one, a length form that does not fit, or an unknown tag fails the walk.
namespace SnmpMessage {

// Largest datagram the station builds or accepts (largest UDP payload over IPv4).
constexpr int MaxMessageSize = 65507;

// Walk results. 1 to 10 are the tag checks of the two walks (see snmpmessage.cpp);
// the others are structural faults.
enum ParseCode {
    Ok = 0,
    Truncated = 20,        // a field runs past the datagram or its enclosing field
    BadLength = 21,        // indefinite, over-long or oversized length form
    BadRequestId = 22,     // request id not an INTEGER of 1 to 4 bytes
    OidTooLong = 23,       // identifier of more than 52 bytes
    BadOid = 24,           // empty identifier or one ending inside a sub-identifier
    BadInteger = 25,       // INTEGER of 0 bytes or beyond 32 bits
    BadHeader = 26,        // community not an OCTET STRING, or a bad version or error field
    UnknownTag = 27        // a tag in the multi-byte (high tag number) form
};

// Builders. `community` goes in as given; the result is empty when the message
// would exceed MaxMessageSize.
// `idOffset`, when given, receives where the id's four-byte image lies, so that
// the message can be sent again under another id (putRequestId).
QByteArray buildGetRequest(const QByteArray &community, int requestId, const SnmpOid &oid,
                           int *idOffset = nullptr);
// Writes the four-byte image of `requestId` at `at` (an idOffset of a built message).
void putRequestId(char *at, int requestId);
QByteArray buildSetInt(const QByteArray &community, int requestId, const SnmpOid &oid, int value);
QByteArray buildSetString(const QByteArray &community, int requestId, const SnmpOid &oid,
                          const QByteArray &value);

// Minimal two's-complement content bytes of a 32-bit INTEGER.
QByteArray encodeInteger(qint32 value);

struct Response
{
    enum Kind { Number, Unsigned, Text, NoValue };
    int requestId = 0;
    int errorStatus = 0;
    int index = 0;          // the identifier's last sub-identifier
    SnmpOid oid;
    Kind kind = NoValue;
    quint8 valueTag = 0;
    qint32 number = 0;      // INTEGER
    quint32 unsignedNumber = 0; // Counter32, Gauge32, TimeTicks
    QString text;           // OCTET STRING, one character per byte
    int communityOffset = 0; // where the community's content begins in the datagram
    int communityLength = 0;
    int pduOffset = 0;      // offset of the PDU tag
    int valueTagOffset = 0; // offset of the value's tag
};

// The name of an answer's error status as the protocol names it ("noError",
// "tooBig", ..., "notWritable", "inconsistentName"); "error <n>" for a status
// outside the protocol's list.
QString errorStatusName(int status);

// Reads a GetResponse; Ok or the failing code.
int parseResponse(const QByteArray &datagram, Response *out);
// Reads an SNMPv1 Trap-PDU into `out` (its source is left alone); Ok or the failing
// code.
int parseTrap(const QByteArray &datagram, TrapDesc *out);

} // namespace SnmpMessage
