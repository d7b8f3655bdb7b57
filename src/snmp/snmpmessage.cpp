#include "snmp/snmpmessage.h"

#include <cstring>

// Tag checks of the GetResponse walk:
//   1 not a SEQUENCE, 2 version not an INTEGER, 3 PDU not a GetResponse (A2),
//   4 binding list not a SEQUENCE, 5 no first binding or not a SEQUENCE,
//   6 binding's identifier not an OBJECT IDENTIFIER.
// Tag checks of the trap walk:
//   1 not a SEQUENCE, 2 version not an INTEGER, 3 PDU not a Trap-PDU (A4),
//   4 agent-addr not an IpAddress (40), 5 generic-trap not an INTEGER,
//   6 specific-trap not an INTEGER, 7 time-stamp not TimeTicks (43),
//   8 binding list not a SEQUENCE, 9 a binding not a SEQUENCE,
//   10 a binding's identifier not an OBJECT IDENTIFIER.

namespace SnmpMessage {
namespace {

enum Tag : quint8 {
    TagInteger = 0x02,
    TagOctetString = 0x04,
    TagNull = 0x05,
    TagOid = 0x06,
    TagSequence = 0x30,
    TagIpAddress = 0x40,
    TagCounter32 = 0x41,
    TagGauge32 = 0x42,
    TagTimeTicks = 0x43,
    TagGetRequest = 0xA0,
    TagGetResponse = 0xA2,
    TagSetRequest = 0xA3,
    TagTrapV1 = 0xA4
};

struct Tlv
{
    quint8 tag = 0;
    int start = 0;   // offset of the tag
    int content = 0; // offset of the first content byte
    int length = 0;
    int end() const { return content + length; }
};

// Walks the TLVs between two offsets of a datagram; never reads outside them.
class Reader
{
public:
    Reader(const QByteArray &data, int begin, int end)
        : m_data(reinterpret_cast<const quint8 *>(data.constData())), m_pos(begin), m_end(end)
    {
    }
    Reader(const QByteArray &data, const Tlv &inside) : Reader(data, inside.content, inside.end()) {}

    bool atEnd() const { return m_pos >= m_end; }

    int next(Tlv *tlv)
    {
        if (m_pos >= m_end)
            return Truncated;
        const quint8 tag = m_data[m_pos];
        if ((tag & 0x1F) == 0x1F)
            return UnknownTag;
        int p = m_pos + 1;
        if (p >= m_end)
            return Truncated;
        const quint8 first = m_data[p++];
        qint64 length = first;
        if (first & 0x80) {
            const int count = first & 0x7F;
            if (count == 0 || count > 4)
                return BadLength;
            if (count > m_end - p)
                return Truncated;
            length = 0;
            for (int i = 0; i < count; ++i)
                length = (length << 8) | m_data[p++];
        }
        if (length > qint64(m_end - p))
            return Truncated;
        tlv->tag = tag;
        tlv->start = m_pos;
        tlv->content = p;
        tlv->length = int(length);
        m_pos = p + int(length);
        return Ok;
    }

    // Reads the next TLV and checks its tag; `wrongTag` is returned on a mismatch.
    int expect(quint8 tag, int wrongTag, Tlv *tlv)
    {
        const int rc = next(tlv);
        if (rc != Ok)
            return rc;
        return tlv->tag == tag ? int(Ok) : wrongTag;
    }

private:
    const quint8 *m_data;
    int m_pos;
    int m_end;
};

const quint8 *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

// A signed INTEGER of up to 32 bits; longer encodings only when they hold a
// 32-bit value (redundant sign bytes).
int readInt32(const QByteArray &data, const Tlv &tlv, qint32 *out)
{
    if (tlv.length < 1 || tlv.length > 8)
        return BadInteger;
    const quint8 *b = bytesOf(data) + tlv.content;
    quint64 bits = (b[0] & 0x80) ? ~quint64(0) : 0;
    for (int i = 0; i < tlv.length; ++i)
        bits = (bits << 8) | b[i];
    const qint64 value = qint64(bits);
    if (value < qint64(INT32_MIN) || value > qint64(INT32_MAX))
        return BadInteger;
    *out = qint32(value);
    return Ok;
}

// Counter32, Gauge32, TimeTicks. Agents that send a full four bytes without the
// leading 00 byte are read the same as those that add it.
int readUnsigned32(const QByteArray &data, const Tlv &tlv, quint32 *out)
{
    if (tlv.length < 1 || tlv.length > 5)
        return BadInteger;
    const quint8 *b = bytesOf(data) + tlv.content;
    if (tlv.length == 5 && b[0] != 0)
        return BadInteger;
    quint32 value = 0;
    for (int i = 0; i < tlv.length; ++i)
        value = (value << 8) | b[i];
    *out = value;
    return Ok;
}

// An identifier of 1 to 52 bytes that does not end inside a sub-identifier.
int readOid(const QByteArray &data, const Tlv &tlv, SnmpOid *out)
{
    if (tlv.length > SnmpOid::MaxLength)
        return OidTooLong;
    if (tlv.length == 0 || (bytesOf(data)[tlv.end() - 1] & 0x80))
        return BadOid;
    out->setBytes(data.constData() + tlv.content, tlv.length);
    return Ok;
}

// The value of the identifier's last sub-identifier (wrapping above 32 bits).
int lastArc(const SnmpOid &oid)
{
    const int n = oid.length();
    if (n == 0)
        return 0;
    const unsigned char *b = oid.data();
    int start = n - 1;
    while (start > 0 && (b[start - 1] & 0x80))
        --start;
    quint32 value = 0;
    for (int i = start; i < n; ++i)
        value = (value << 7) | (b[i] & 0x7F);
    return int(value);
}

int lengthSize(int length)
{
    return length < 0x80 ? 1 : length <= 0xFF ? 2 : length <= 0xFFFF ? 3 : 4;
}

int tlvSize(int contentLength)
{
    return 1 + lengthSize(contentLength) + contentLength;
}

// Writes a tag and a definite length (short form below 128, else long form).
char *putHeader(char *p, quint8 tag, int length)
{
    *p++ = char(tag);
    switch (lengthSize(length)) {
    case 1:
        *p++ = char(length);
        break;
    case 2:
        *p++ = char(0x81);
        *p++ = char(length);
        break;
    case 3:
        *p++ = char(0x82);
        *p++ = char(length >> 8);
        *p++ = char(length & 0xFF);
        break;
    default:
        *p++ = char(0x83);
        *p++ = char(length >> 16);
        *p++ = char((length >> 8) & 0xFF);
        *p++ = char(length & 0xFF);
        break;
    }
    return p;
}

char *putBytes(char *p, const char *bytes, int length)
{
    if (length > 0)
        std::memcpy(p, bytes, size_t(length));
    return p + length;
}

// One request: version 2c, the community, the PDU with the id's four-byte image,
// error-status and error-index 0 and one binding of `oid` and the value (its tag
// and content). Lengths are worked out first, so the message is written once.
QByteArray buildRequest(quint8 pduTag, const QByteArray &community, int requestId, const SnmpOid &oid,
                        quint8 valueTag, const char *value, int valueLength, int *idOffset = nullptr)
{
    const qint64 valueSize = 1 + lengthSize(valueLength) + qint64(valueLength);
    const qint64 bindingContent = tlvSize(oid.length()) + valueSize;
    if (bindingContent > MaxMessageSize)
        return QByteArray();
    const int binding = tlvSize(int(bindingContent));
    const int list = tlvSize(binding);
    const int pduContent = 6 + 3 + 3 + list;
    const int messageContent = 3 + tlvSize(int(community.size())) + tlvSize(pduContent);
    const int total = tlvSize(messageContent);
    if (total > MaxMessageSize)
        return QByteArray();

    QByteArray message(total, Qt::Uninitialized);
    char *p = message.data();
    p = putHeader(p, TagSequence, messageContent);
    p = putBytes(p, "\x02\x01\x01", 3); // version 2c
    p = putHeader(p, TagOctetString, int(community.size()));
    p = putBytes(p, community.constData(), int(community.size()));
    p = putHeader(p, pduTag, pduContent);
    if (idOffset)
        *idOffset = int(p - message.constData()) + 2;
    *p++ = char(TagInteger);
    *p++ = 4;
    putRequestId(p, requestId);
    p += 4;
    p = putBytes(p, "\x02\x01\x00\x02\x01\x00", 6); // error-status, error-index
    p = putHeader(p, TagSequence, binding);
    p = putHeader(p, TagSequence, int(bindingContent));
    p = putHeader(p, TagOid, oid.length());
    p = putBytes(p, reinterpret_cast<const char *>(oid.data()), oid.length());
    p = putHeader(p, valueTag, valueLength);
    p = putBytes(p, value, valueLength);
    Q_ASSERT(p == message.constData() + total);
    return message;
}

} // namespace

QByteArray encodeInteger(qint32 value)
{
    QByteArray out;
    int count = 4;
    // Drop leading bytes that only repeat the sign of the next one.
    while (count > 1) {
        const quint8 top = quint8(quint32(value) >> (8 * (count - 1)));
        const quint8 nextTopBit = quint8(quint32(value) >> (8 * (count - 2) + 7)) & 1;
        if ((top == 0x00 && nextTopBit == 0) || (top == 0xFF && nextTopBit == 1))
            --count;
        else
            break;
    }
    for (int i = count - 1; i >= 0; --i)
        out.append(char(quint8(quint32(value) >> (8 * i))));
    return out;
}

QByteArray buildGetRequest(const QByteArray &community, int requestId, const SnmpOid &oid, int *idOffset)
{
    return buildRequest(TagGetRequest, community, requestId, oid, TagNull, nullptr, 0, idOffset);
}

void putRequestId(char *at, int requestId)
{
    const quint32 id = quint32(requestId);
    at[0] = char(id & 0xFF);
    at[1] = char((id >> 8) & 0xFF);
    at[2] = char((id >> 16) & 0xFF);
    at[3] = char(id >> 24);
}

QByteArray buildSetInt(const QByteArray &community, int requestId, const SnmpOid &oid, int value)
{
    const QByteArray content = encodeInteger(value);
    return buildRequest(TagSetRequest, community, requestId, oid, TagInteger, content.constData(),
                        int(content.size()));
}

QByteArray buildSetString(const QByteArray &community, int requestId, const SnmpOid &oid,
                          const QByteArray &value)
{
    if (value.size() > MaxMessageSize)
        return QByteArray();
    return buildRequest(TagSetRequest, community, requestId, oid, TagOctetString, value.constData(),
                        int(value.size()));
}

namespace {

// The frame both received messages share: SEQUENCE (code 1), version INTEGER
// (code 2), community OCTET STRING, then the PDU with the given tag (code 3).
int openMessage(const QByteArray &datagram, quint8 pduTag, Tlv *community, Tlv *pdu)
{
    if (datagram.isEmpty() || bytesOf(datagram)[0] != TagSequence)
        return 1;
    if (datagram.size() > MaxMessageSize)
        return BadLength;
    Tlv message, version;
    Reader top(datagram, 0, int(datagram.size()));
    if (int rc = top.expect(TagSequence, 1, &message))
        return rc;
    Reader body(datagram, message);
    if (int rc = body.expect(TagInteger, 2, &version))
        return rc;
    if (int rc = body.expect(TagOctetString, BadHeader, community))
        return rc;
    return body.expect(pduTag, 3, pdu);
}

} // namespace

int parseResponse(const QByteArray &datagram, Response *out)
{
    Tlv community, field, pdu;
    if (int rc = openMessage(datagram, TagGetResponse, &community, &pdu))
        return rc;
    out->communityOffset = community.content;
    out->communityLength = community.length;
    out->pduOffset = pdu.start;

    Reader inPdu(datagram, pdu);
    if (int rc = inPdu.next(&field))
        return rc;
    if (field.tag != TagInteger || field.length < 1 || field.length > 4)
        return BadRequestId;
    // Put the echoed bytes back into the four-byte image the request carried; a
    // device that shortened the integer dropped leading 00 or FF bytes.
    {
        const quint8 *b = bytesOf(datagram) + field.content;
        quint8 image[4] = {0, 0, 0, 0};
        const int m = field.length;
        if (m != 4 && (b[0] & 0x80))
            for (int i = 0; i < 4 - m; ++i)
                image[i] = 0xFF;
        for (int i = 0; i < m; ++i)
            image[4 - m + i] = b[i];
        const quint32 id = quint32(image[0]) | (quint32(image[1]) << 8) | (quint32(image[2]) << 16)
            | (quint32(image[3]) << 24);
        out->requestId = int(id);
    }
    qint32 status = 0;
    if (int rc = inPdu.expect(TagInteger, BadHeader, &field))
        return rc;
    if (readInt32(datagram, field, &status) != Ok)
        return BadHeader;
    out->errorStatus = status;
    if (int rc = inPdu.expect(TagInteger, BadHeader, &field))
        return rc;

    Tlv list, binding, oidField, value;
    if (int rc = inPdu.expect(TagSequence, 4, &list))
        return rc;
    Reader inList(datagram, list);
    if (inList.atEnd())
        return 5;
    if (int rc = inList.expect(TagSequence, 5, &binding))
        return rc;
    Reader inBinding(datagram, binding);
    if (int rc = inBinding.expect(TagOid, 6, &oidField))
        return rc;
    if (int rc = readOid(datagram, oidField, &out->oid))
        return rc;
    out->index = lastArc(out->oid);
    if (int rc = inBinding.next(&value))
        return rc;
    out->valueTag = value.tag;
    out->valueTagOffset = value.start;
    switch (value.tag) {
    case TagInteger:
        if (int rc = readInt32(datagram, value, &out->number))
            return rc;
        out->kind = Response::Number;
        break;
    case TagCounter32:
    case TagGauge32:
    case TagTimeTicks:
        if (int rc = readUnsigned32(datagram, value, &out->unsignedNumber))
            return rc;
        out->kind = Response::Unsigned;
        break;
    case TagOctetString:
        out->text = QString::fromLatin1(datagram.constData() + value.content, value.length);
        out->kind = Response::Text;
        break;
    default:
        out->kind = Response::NoValue;
        break;
    }
    return Ok;
}

QString errorStatusName(int status)
{
    static const char *const names[] = {"noError",      "tooBig",
                                        "noSuchName",   "badValue",
                                        "readOnly",     "genErr",
                                        "noAccess",     "wrongType",
                                        "wrongLength",  "wrongEncoding",
                                        "wrongValue",   "noCreation",
                                        "inconsistentValue", "resourceUnavailable",
                                        "commitFailed", "undoFailed",
                                        "authorizationError", "notWritable",
                                        "inconsistentName"};
    if (status >= 0 && status < int(sizeof(names) / sizeof(names[0])))
        return QLatin1String(names[status]);
    return QStringLiteral("error %1").arg(status);
}

int parseTrap(const QByteArray &datagram, TrapDesc *out)
{
    Tlv field, pdu;
    if (int rc = openMessage(datagram, TagTrapV1, &field, &pdu))
        return rc;

    Reader inPdu(datagram, pdu);
    if (int rc = inPdu.next(&field)) // enterprise; not kept
        return rc;
    if (int rc = inPdu.expect(TagIpAddress, 4, &field)) // agent-addr; the sender counts
        return rc;
    qint32 generic = 0, specific = 0;
    if (int rc = inPdu.expect(TagInteger, 5, &field))
        return rc;
    if (int rc = readInt32(datagram, field, &generic))
        return rc;
    if (int rc = inPdu.expect(TagInteger, 6, &field))
        return rc;
    if (int rc = readInt32(datagram, field, &specific))
        return rc;
    if (int rc = inPdu.expect(TagTimeTicks, 7, &field))
        return rc;
    Tlv list;
    if (int rc = inPdu.expect(TagSequence, 8, &list))
        return rc;

    TrapDesc result;
    result.source = out->source;
    result.genericTrap = generic;
    result.specificTrap = specific;
    Reader inList(datagram, list);
    while (!inList.atEnd()) {
        Tlv binding, oidField, value;
        if (int rc = inList.expect(TagSequence, 9, &binding))
            return rc;
        Reader inBinding(datagram, binding);
        if (int rc = inBinding.expect(TagOid, 10, &oidField))
            return rc;
        if (int rc = readOid(datagram, oidField, &result.oid))
            return rc;
        if (int rc = inBinding.next(&value))
            return rc;
        if (value.tag == TagInteger) {
            qint32 number = 0;
            if (int rc = readInt32(datagram, value, &number))
                return rc;
            if (result.valueCount == 0)
                result.firstValue = number;
            result.lastValue = number;
            ++result.valueCount;
        }
    }
    *out = result;
    return Ok;
}

} // namespace SnmpMessage
