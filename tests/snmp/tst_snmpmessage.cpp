/*
 * Checks the SNMP message code byte for byte: the GET and SET builders must produce fixed
 * encodings, and the response and version-1 trap parsers must decode captured hex fixtures and
 * return set error codes for damaged ones. Expected datagrams are either loaded with
 * loadHexFixture or assembled here from hex literals. The response() and trap() helpers rebuild a
 * valid envelope around one chosen faulty field. Each check is a QtTest data-driven pair, where
 * the _data slot adds rows and its partner fetches one row per run. The last test cuts fixtures at
 * every length to show that both parsers refuse any incomplete datagram.
 */
#include <QTest>
#include <QTextCodec>

#include <climits>

#include "snmp/snmpmessage.h"
#include "snmptestsupport.h"

using namespace SnmpMessage;

// The three requests the station builds, byte for byte, and the two walks over
// captured and damaged datagrams.
class tst_SnmpMessage : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs each slot that has a _data partner once for every row that partner adds, and it
    // calls the _data slot first.
    void getRequest_data();
    void getRequest();
    void matchesNetSnmpCaptures();
    void setInteger_data();
    void setInteger();
    void setString_data();
    void setString();
    void responses_data();
    void responses();
    void malformedResponses_data();
    void malformedResponses();
    void traps_data();
    void traps();
    void malformedTraps_data();
    void malformedTraps();
    void everyPrefixFails_data();
    void everyPrefixFails();
};

// The eleven bytes are this identifier's encoded form, written out in hex in getRequest_data, and
// they fix every length and offset in the GET and SET layouts below.
static const QString deviceType = QStringLiteral(".1.3.6.1.4.1.32473.100.4.0"); // 11 bytes

void tst_SnmpMessage::getRequest_data()
{
    QTest::addColumn<QByteArray>("community");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray oid = QByteArray::fromHex("2b0601040181fd59640400");
    // Each expected GET has an outer SEQUENCE, version INTEGER 1, the community OCTET STRING,
    // GetRequest 0xA0, a request id, zero error status and index, and one binding of the
    // identifier with a NULL. In every row the id has four content bytes, lowest byte first, so
    // 256 becomes 00 01 00 00 and 33023 (0x80FF) becomes FF 80 00 00.
    QTest::newRow("id 1") << QByteArray("public") << 1
                          << QByteArray::fromHex("302c02010104067075626c6963a01f020401000000020100020100"
                                                 "3011300f060b" + oid.toHex() + "0500");
    QTest::newRow("id 256 lowest byte first") << QByteArray("public") << 256
                          << QByteArray::fromHex("302c02010104067075626c6963a01f020400010000020100020100"
                                                 "3011300f060b" + oid.toHex() + "0500");
    QTest::newRow("id 33023") << QByteArray("public") << 33023
                          << QByteArray::fromHex("302c02010104067075626c6963a01f0204ff800000020100020100"
                                                 "3011300f060b" + oid.toHex() + "0500");
    QTest::newRow("id -1") << QByteArray("public") << -1
                          << QByteArray::fromHex("302c02010104067075626c6963a01f0204ffffffff020100020100"
                                                 "3011300f060b" + oid.toHex() + "0500");
    // A community of 150 bytes takes the outer length past 127: long form.
    const QByteArray longCommunity(150, 'c');
    // The community length 150 is 0x96, above 127, so it is written 81 96. The outer length is 3
    // (version) + 153 (community TLV) + 33 (PDU) = 189, written 81 BD.
    QTest::newRow("long community") << longCommunity << 1
                          << (QByteArray::fromHex("3081bd020101048196") + longCommunity
                              + QByteArray::fromHex("a01f020401000000020100020100"
                                                    "3011300f060b" + oid.toHex() + "0500"));
}

void tst_SnmpMessage::getRequest()
{
    QFETCH(QByteArray, community);
    QFETCH(int, id);
    QFETCH(QByteArray, expected);
    const QByteArray message = buildGetRequest(community, id, SnmpOid(deviceType));
    QCOMPARE(message.toHex(' '), expected.toHex(' '));
    // The offsets below hold only for the six-byte community, because a long community shifts
    // every later byte.
    if (community.size() == 6) {
        // The layout's fixed offsets for an 11-byte identifier.
        QCOMPARE(message.size(), 46);
        // Offset 1 is the outer length, 44, which is the 46 bytes minus the tag and length byte.
        QCOMPARE(quint8(message.at(1)), quint8(44));
        // Offset 14 is the PDU length 31: tag at 0, length at 1, version at 2 to 4, community at 5
        // to 12, and the PDU tag at 13.
        QCOMPARE(quint8(message.at(14)), quint8(31));
        // Offset 28 is the list length 17, after the id (15 to 20), error status (21 to 23), error
        // index (24 to 26) and the list tag at 27.
        QCOMPARE(quint8(message.at(28)), quint8(17));
        // Offset 30 is the binding length 15: a 13-byte identifier TLV plus the 2-byte NULL.
        QCOMPARE(quint8(message.at(30)), quint8(15));
    }
}

// net-snmp's own GET and SET for the same objects are byte-identical to ours once
// their request id is read as our four-byte image.
void tst_SnmpMessage::matchesNetSnmpCaptures()
{
    const QByteArray get = loadHexFixture(QStringLiteral("get-v2c-request.hex"));
    const QByteArray set = loadHexFixture(QStringLiteral("set-v2c-request.hex"));
    QVERIFY(!get.isEmpty() && !set.isEmpty());
    // Reads content bytes 17 to 20 of a "public" GET as a little-endian number. Passing that value
    // back in makes the builder write those bytes in the captured order.
    auto imageId = [](const QByteArray &m) {
        return int(quint8(m.at(17)) | quint32(quint8(m.at(18))) << 8 | quint32(quint8(m.at(19))) << 16
                   | quint32(quint8(m.at(20))) << 24);
    };
    QCOMPARE(buildGetRequest("public", imageId(get), SnmpOid(QStringLiteral(".1.3.6.1.4.1.32473.2.2.0"))).toHex(' '),
             get.toHex(' '));
    // The SET uses "private", one byte longer than "public", so its id content sits one byte
    // later, at 18 to 21.
    const int setId = int(quint8(set.at(18)) | quint32(quint8(set.at(19))) << 8
                          | quint32(quint8(set.at(20))) << 16 | quint32(quint8(set.at(21))) << 24);
    QCOMPARE(buildSetInt("private", setId, SnmpOid(QStringLiteral(".1.3.6.1.4.1.32473.2.1.0")), 42).toHex(' '),
             set.toHex(' '));
}

void tst_SnmpMessage::setInteger_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("valueTlv");
    // The rows pin down minimal two's-complement INTEGERs. A 00 is prefixed when a positive
    // value's first byte has its top bit set (128 gives 00 80, 32768 gives 00 80 00), and a
    // negative keeps a leading FF only when needed (-129 gives FF 7F, while -128 fits as 80).
    QTest::newRow("0") << 0 << QByteArray::fromHex("020100");
    QTest::newRow("127") << 127 << QByteArray::fromHex("02017f");
    QTest::newRow("128") << 128 << QByteArray::fromHex("02020080");
    QTest::newRow("200") << 200 << QByteArray::fromHex("020200c8");
    QTest::newRow("32767") << 32767 << QByteArray::fromHex("02027fff");
    QTest::newRow("32768") << 32768 << QByteArray::fromHex("0203008000");
    QTest::newRow("65535") << 65535 << QByteArray::fromHex("020300ffff");
    QTest::newRow("8388608") << 8388608 << QByteArray::fromHex("020400800000");
    QTest::newRow("INT_MAX") << INT_MAX << QByteArray::fromHex("02047fffffff");
    QTest::newRow("-1") << -1 << QByteArray::fromHex("0201ff");
    QTest::newRow("-10") << -10 << QByteArray::fromHex("0201f6");
    QTest::newRow("-128") << -128 << QByteArray::fromHex("020180");
    QTest::newRow("-129") << -129 << QByteArray::fromHex("0202ff7f");
    QTest::newRow("-200") << -200 << QByteArray::fromHex("0202ff38");
    QTest::newRow("-32769") << -32769 << QByteArray::fromHex("0203ff7fff");
    QTest::newRow("INT_MIN") << INT_MIN << QByteArray::fromHex("020480000000");
}

void tst_SnmpMessage::setInteger()
{
    QFETCH(int, value);
    QFETCH(QByteArray, valueTlv);
    const SnmpOid oid(deviceType);
    const QByteArray message = buildSetInt("private", 7, oid, value);
    // The SetRequest PDU (0xA3) holds 12 bytes of id, status and index, 2 of list header, 2 of
    // binding header and 13 of identifier TLV, so its length is 29 plus the value TLV. The list is
    // 15 plus it and the binding 13 plus it. For value 0 (a 3-byte TLV) the PDU length is 32, and
    // id 7 appears as 07 00 00 00.
    const QByteArray head = QByteArray::fromHex("020101040770726976617465") // version, community
        + QByteArray::fromHex("a3") + char(29 + valueTlv.size())
        + QByteArray::fromHex("020407000000020100020100")
        + QByteArray::fromHex("30") + char(15 + valueTlv.size())
        + QByteArray::fromHex("30") + char(13 + valueTlv.size())
        + QByteArray::fromHex("060b") + oid.toByteArray() + valueTlv;
    // The outer length fits one byte, since the largest head here is 12 + 2 + 29 + 6 = 49.
    QCOMPARE(message.toHex(' '), (QByteArray::fromHex("30") + char(head.size()) + head).toHex(' '));
}

void tst_SnmpMessage::setString_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("lengthBytes"); // of the outer SEQUENCE
    QTest::addColumn<QByteArray>("valueHeader");
    // In short form the outer length for an n-byte value is 45 + n: 12 for version and "private",
    // 2 for the PDU header, 12 for id, status and index, 2 list, 2 binding, 13 identifier and 2
    // value header. So 82 bytes gives 127 and 83 tips it into long form, 81 80.
    QTest::newRow("3 bytes") << 3 << QByteArray::fromHex("30") << QByteArray::fromHex("0403");
    QTest::newRow("empty") << 0 << QByteArray::fromHex("2d") << QByteArray::fromHex("0400");
    QTest::newRow("82 bytes: outer 127") << 82 << QByteArray::fromHex("7f") << QByteArray::fromHex("0452");
    QTest::newRow("83 bytes: outer 128") << 83 << QByteArray::fromHex("8180") << QByteArray::fromHex("0453");
    // Once the value passes 127, every enclosing header grows. For 200 bytes the value header
    // takes 3 bytes, the binding is 216, the list 219, the PDU 234, and the outer length is 12 + 3
    // + 234 = 249 = 0xF9. For 1000 bytes the four-byte headers give 1053 = 0x41D.
    QTest::newRow("200 bytes") << 200 << QByteArray::fromHex("81f9") << QByteArray::fromHex("0481c8");
    QTest::newRow("1000 bytes") << 1000 << QByteArray::fromHex("82041d") << QByteArray::fromHex("048203e8");
}

void tst_SnmpMessage::setString()
{
    QFETCH(int, size);
    QFETCH(QByteArray, lengthBytes);
    QFETCH(QByteArray, valueHeader);
    // Each byte has its top bit set, so the endsWith check shows the value is copied unchanged.
    const QByteArray value(size, '\xC4');
    const QByteArray message = buildSetString("private", 1, SnmpOid(deviceType), value);
    QVERIFY(message.startsWith(QByteArray("\x30", 1) + lengthBytes));
    QVERIFY(message.endsWith(valueHeader + value));
    // The outer length covers exactly the rest of the message.
    int outer = quint8(lengthBytes.at(0));
    // In long form the test reads every byte after the first big-endian, because each row gives
    // exactly the count of bytes the first byte names. For example, 82 04 1D gives 0x041D = 1053.
    if (outer & 0x80) {
        outer = 0;
        for (int i = 1; i < lengthBytes.size(); ++i)
            outer = (outer << 8) | quint8(lengthBytes.at(i));
    }
    QCOMPARE(outer, int(message.size() - 1 - lengthBytes.size()));
    // A value as long as MaxMessageSize cannot fit with its headers, so the builder must return an
    // empty array.
    QVERIFY(buildSetString("private", 1, SnmpOid(deviceType), QByteArray(MaxMessageSize, 'x')).isEmpty());
}

void tst_SnmpMessage::responses_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // Each row names a captured GetResponse and the request id, value kind, value and r.index it
    // must yield, with index zero in every row. The first row's id is written as unsigned hex and
    // then cast, so it compares as a negative int.
    QTest::newRow("text") << "get-v2c-response.hex" << int(0x81cd9526u) << int(Response::Text) << qint64(0)
                          << "XEL-08 test" << 0;
    QTest::newRow("answer to a SET") << "set-v2c-response.hex" << int(0x6c8a554au) << int(Response::Number)
                                     << qint64(42) << QString() << 0;
    // The row's name has this fixture's id in 3 bytes, not the builder's four, so the parser must
    // still recover 256 from it.
    QTest::newRow("negative, id 256 echoed in 3 bytes")
        << "get-v2c-response-negative.hex" << 256 << int(Response::Number) << qint64(-10) << QString() << 0;
    // Unsigned kinds are compared through qint64, so values above INT_MAX such as 4294967295 keep
    // their size.
    QTest::newRow("Counter32 max, id 33023 echoed as 80 00 00")
        << "get-v2c-response-counter32.hex" << 33023 << int(Response::Unsigned) << qint64(4294967295LL)
        << QString() << 0;
    QTest::newRow("Gauge32") << "get-v2c-response-gauge32.hex" << 7 << int(Response::Unsigned)
                             << qint64(3000000000LL) << QString() << 0;
    QTest::newRow("TimeTicks") << "get-v2c-response-timeticks.hex" << 9 << int(Response::Unsigned)
                               << qint64(4000000000LL) << QString() << 0;
    QTest::newRow("200-byte text") << "get-v2c-response-long-string.hex" << 8 << int(Response::Text)
                                   << qint64(0) << QString(200, QLatin1Char('L')) << 0;
    QTest::newRow("Windows-1251 text") << "get-v2c-response-cp1251.hex" << 10 << int(Response::Text)
                                       << qint64(0) << QString::fromUtf8("Датчик") << 0;
    QTest::newRow("noSuchObject") << "get-v2c-response-nosuchobject.hex" << 11 << int(Response::NoValue)
                                  << qint64(0) << QString() << 0;
}

void tst_SnmpMessage::responses()
{
    QFETCH(QString, fixture);
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QFETCH(int, index);
    const QByteArray datagram = loadHexFixture(fixture);
    QVERIFY(!datagram.isEmpty());
    Response r;
    // parseResponse returns an int code with Ok on success, and r is inspected only after that.
    QCOMPARE(parseResponse(datagram, &r), int(Ok));
    QCOMPARE(r.requestId, id);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.index, index);
    // Only the member that matches the reported kind is compared.
    if (kind == Response::Number)
        QCOMPARE(qint64(r.number), number);
    if (kind == Response::Unsigned)
        QCOMPARE(qint64(r.unsignedNumber), number);
    if (kind == Response::Text) {
        // r.text is turned back into raw bytes with toLatin1 and decoded as Windows-1251, so this
        // matches only if each received byte became one Latin-1 character.
        if (fixture.contains(QLatin1String("1251")))
            QCOMPARE(QTextCodec::codecForName("Windows-1251")->toUnicode(r.text.toLatin1()), text);
        else
            QCOMPARE(r.text, text);
    }
    // The dump of an unexpected answer starts at the PDU, after the community.
    QVERIFY(r.pduOffset >= r.communityOffset + r.communityLength);
    // 0xA2 is the GetResponse tag, and valueTagOffset must point at the very byte reported as
    // valueTag.
    QCOMPARE(quint8(datagram.at(r.pduOffset)), quint8(0xA2));
    QCOMPARE(quint8(datagram.at(r.valueTagOffset)), r.valueTag);
}

// A GetResponse for .1.3.6.1.4.1.32473.2.<arc> with the given id field, status
// and value TLV.
static QByteArray response(const QByteArray &idField, const QByteArray &valueTlv,
                           const QByteArray &oidBytes = QByteArray::fromHex("2b0601040181fd590201"),
                           quint8 status = 0)
{
    // Writes the short form for contents under 128 bytes and otherwise always the two-byte long
    // form 82 hi lo, which covers up to 65535 content bytes.
    auto tlv = [](quint8 tag, const QByteArray &c) {
        QByteArray out(1, char(tag));
        if (c.size() < 128)
            out += char(c.size());
        else
            out += QByteArray::fromHex("82") + char(c.size() >> 8) + char(c.size() & 0xff);
        return out + c;
    };
    const QByteArray binding = tlv(0x30, tlv(0x06, oidBytes) + valueTlv);
    // The id field is passed whole, tag and length included, so rows can break either one. Error
    // index is fixed at zero and error status comes from status.
    const QByteArray pdu = idField + QByteArray::fromHex("0201") + char(status) + QByteArray::fromHex("020100")
        + tlv(0x30, binding);
    // Version 1 and community "public" wrap the GetResponse PDU, tag 0xA2.
    return tlv(0x30, QByteArray::fromHex("020101") + tlv(0x04, "public") + tlv(0xA2, pdu));
}

void tst_SnmpMessage::malformedResponses_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("code");
    const QByteArray good = loadHexFixture(QStringLiteral("get-v2c-response.hex"));
    // Copies the fixture and overwrites one byte, so each row breaks one field. The offsets follow
    // the "public" layout: outer tag 0, version tag 2, community tag 5, PDU tag 13, list tag 27,
    // binding tag 29 and identifier tag 31.
    auto patched = [&](int at, quint8 byte) { QByteArray d = good; d[at] = char(byte); return d; };
    // The bare codes 1 to 6 are the returns for successive tag checks of the walk, and an empty
    // datagram fails at the first.
    QTest::newRow("empty") << QByteArray() << 1;
    QTest::newRow("not a SEQUENCE") << patched(0, 0x31) << 1;
    QTest::newRow("version not INTEGER") << patched(2, 0x04) << 2;
    QTest::newRow("community not OCTET STRING") << patched(5, 0x02) << int(BadHeader);
    QTest::newRow("GetRequest, not GetResponse") << patched(13, 0xA0) << 3;
    QTest::newRow("list not SEQUENCE") << patched(27, 0x31) << 4;
    QTest::newRow("binding not SEQUENCE") << patched(29, 0x31) << 5;
    QTest::newRow("identifier tag") << patched(31, 0x05) << 6;
    // A length of 127 claims more bytes than the fixture holds.
    QTest::newRow("outer length past the end") << patched(1, 0x7f) << int(Truncated);
    QTest::newRow("inner length past its field") << patched(45, 0x40) << int(Truncated);
    // 0x80 with no length bytes after it is BER's indefinite form, which is refused as a bad
    // length rather than as truncation.
    QTest::newRow("indefinite length") << patched(1, 0x80) << int(BadLength);
    // Five length bytes are refused by their form alone.
    QTest::newRow("five length bytes") << (QByteArray::fromHex("3085") + QByteArray(8, '\0')) << int(BadLength);
    // Four bytes of FF are read as a length and then fail as Truncated, because 0xFFFFFFFF exceeds
    // the bytes present.
    QTest::newRow("huge long-form length") << QByteArray::fromHex("3084ffffffff020101") << int(Truncated);
    // Low five bits all set mark a BER high tag number, which is refused.
    QTest::newRow("high tag number") << patched(44, 0x1F) << int(UnknownTag);
    QTest::newRow("request id of 5 bytes")
        << response(QByteArray::fromHex("02050100000000"), QByteArray::fromHex("020101")) << int(BadRequestId);
    QTest::newRow("request id of 0 bytes") << response(QByteArray::fromHex("0200"), QByteArray::fromHex("020101"))
                                           << int(BadRequestId);
    QTest::newRow("request id not INTEGER")
        << response(QByteArray::fromHex("040401000000"), QByteArray::fromHex("020101")) << int(BadRequestId);
    // 53 identifier bytes is one more than the limit that malformedTraps_data names as 52.
    QTest::newRow("identifier of 53 bytes")
        << response(QByteArray::fromHex("020401000000"), QByteArray::fromHex("020101"), QByteArray(53, '\x01'))
        << int(OidTooLong);
    QTest::newRow("empty identifier")
        << response(QByteArray::fromHex("020401000000"), QByteArray::fromHex("020101"), QByteArray())
        << int(BadOid);
    // The last byte, 0x81, has its high bit set, so another byte of the arc should follow and the
    // identifier ends inside it.
    QTest::newRow("identifier ends inside an arc")
        << response(QByteArray::fromHex("020401000000"), QByteArray::fromHex("020101"),
                    QByteArray::fromHex("2b0681")) << int(BadOid);
    QTest::newRow("INTEGER of 0 bytes") << response(QByteArray::fromHex("020401000000"), QByteArray::fromHex("0200"))
                                        << int(BadInteger);
    // Five content bytes exceed 32 bits, and the next row shows the same limit holds for the
    // Counter32 tag 0x41.
    QTest::newRow("INTEGER beyond 32 bits")
        << response(QByteArray::fromHex("020401000000"), QByteArray::fromHex("02050100000000")) << int(BadInteger);
    QTest::newRow("Counter32 beyond 32 bits")
        << response(QByteArray::fromHex("020401000000"), QByteArray::fromHex("41050100000000")) << int(BadInteger);
    // The binding holds only the identifier, so reading the value runs off its end.
    QTest::newRow("no value") << response(QByteArray::fromHex("020401000000"), QByteArray()) << int(Truncated);
}

void tst_SnmpMessage::malformedResponses()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, code);
    Response r;
    QCOMPARE(parseResponse(datagram, &r), code);
}

void tst_SnmpMessage::traps_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("generic");
    QTest::addColumn<int>("specific");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("oid");
    const QString e = QStringLiteral(".1.3.6.1.4.1.32473");
    // first, last and count are the expected firstValue, lastValue and valueCount. Rows without
    // bindings expect -1, -1, 0 and an empty identifier.
    QTest::newRow("enterprise 6/5, INTEGER 7") << loadHexFixture(QStringLiteral("trap-v1.hex")) << 6 << 5 << 7 << 7
                                               << 1 << e + QStringLiteral(".1.2");
    QTest::newRow("coldStart, no bindings") << loadHexFixture(QStringLiteral("trap-v1-coldstart.hex")) << 0 << 0
                                            << -1 << -1 << 0 << QString();
    QTest::newRow("warmStart, no bindings") << loadHexFixture(QStringLiteral("trap-v1-nobindings.hex")) << 1 << 0
                                            << -1 << -1 << 0 << QString();
    QTest::newRow("specific 200, -10 degrees")
        << loadHexFixture(QStringLiteral("trap-v1-specific200-negative.hex")) << 6 << 200 << -10 << -10 << 1
        << e + QStringLiteral(".1.6.1.0");
    QTest::newRow("mixed bindings, last is a Counter32")
        << loadHexFixture(QStringLiteral("trap-v1-mixed.hex")) << 6 << 3 << 5 << 7 << 2
        << e + QStringLiteral(".1.2.4");
    QTest::newRow("234 bytes, long-form lengths")
        << loadHexFixture(QStringLiteral("trap-v1-long.hex")) << 6 << 1 << 300 << 300 << 1
        << e + QStringLiteral(".1.2.2");
    // The one binding of trap-v1 with 02 01 FF in place of 02 01 07: a reported -1.
    QByteArray minusOne = loadHexFixture(QStringLiteral("trap-v1.hex"));
    // Offset 60 is the INTEGER content byte of the single binding. Since -1 also appears in the
    // rows without bindings, only valueCount 1 tells this row apart.
    minusOne[60] = char(0xFF);
    QTest::newRow("INTEGER -1 is a value") << minusOne << 6 << 5 << -1 << -1 << 1 << e + QStringLiteral(".1.2");
}

void tst_SnmpMessage::traps()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, generic);
    QFETCH(int, specific);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, count);
    QFETCH(QString, oid);
    QVERIFY(!datagram.isEmpty());
    TrapDesc trap;
    QCOMPARE(parseTrap(datagram, &trap), int(Ok));
    QCOMPARE(trap.genericTrap, generic);
    QCOMPARE(trap.specificTrap, specific);
    QCOMPARE(trap.firstValue, first);
    QCOMPARE(trap.lastValue, last);
    QCOMPARE(trap.valueCount, count);
    QCOMPARE(trap.oid.toDotted(), oid);
    // An empty expected identifier must go with a zero-length oid, not just an empty dotted
    // string.
    QCOMPARE(trap.oid.length() == 0, oid.isEmpty());
}

// trap-v1.hex with its binding list replaced by `bindings`.
static QByteArray trap(const QByteArray &bindings)
{
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    // In trap-v1.hex, bytes 2 to 12 hold version and "public", 13 is the Trap-PDU tag, 15 to 41
    // hold the enterprise, agent address, generic, specific and time-stamp fields, and the binding
    // list starts at 42. Each length is written as one byte, so bindings, PDU and body must stay
    // under 128 bytes.
    const QByteArray pdu = good.mid(15, 27) + QByteArray::fromHex("30") + char(bindings.size()) + bindings;
    const QByteArray body = good.mid(2, 11) + QByteArray::fromHex("a4") + char(pdu.size()) + pdu;
    return QByteArray::fromHex("30") + char(body.size()) + body;
}

void tst_SnmpMessage::malformedTraps_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("code");
    const QByteArray good = loadHexFixture(QStringLiteral("trap-v1.hex"));
    auto patched = [&](int at, quint8 byte) { QByteArray d = good; d[at] = char(byte); return d; };
    // Codes 1 to 10 follow the order of the trap walk, from the outer tag to the binding's
    // identifier tag.
    QTest::newRow("not a SEQUENCE") << patched(0, 0x31) << 1;
    QTest::newRow("version not INTEGER") << patched(2, 0x04) << 2;
    // 0xA7 is the SNMPv2-Trap PDU tag, which a version-1 trap walk refuses.
    QTest::newRow("v2 trap, not Trap-PDU") << patched(13, 0xA7) << 3;
    QTest::newRow("agent-addr tag") << patched(25, 0x41) << 4;
    QTest::newRow("generic-trap tag") << patched(31, 0x04) << 5;
    QTest::newRow("specific-trap tag") << patched(34, 0x04) << 6;
    QTest::newRow("time-stamp tag") << patched(37, 0x42) << 7;
    QTest::newRow("list tag") << patched(42, 0x31) << 8;
    QTest::newRow("binding tag") << patched(44, 0x31) << 9;
    QTest::newRow("binding identifier tag") << patched(46, 0x05) << 10;
    // The binding length is 58: a 2-byte identifier header, 53 identifier bytes and a 3-byte
    // INTEGER.
    QTest::newRow("identifier longer than 52")
        << trap(QByteArray::fromHex("30") + char(55 + 3) + QByteArray::fromHex("0635") + QByteArray(53, '\x01')
                + QByteArray::fromHex("020107"))
        << int(OidTooLong);
    // A binding length of 32 reaches beyond the end of the list.
    QTest::newRow("binding length past the list") << patched(45, 0x20) << int(Truncated);
    QTest::newRow("INTEGER of 0 bytes")
        << trap(QByteArray::fromHex("300e060a2b0601040181fd5901020200")) << int(BadInteger);
    // good.mid(44) is the fixture's own binding list content, so rebuilding it must parse. This
    // shows the other trap() rows fail only for their change.
    QTest::newRow("the builder itself is sound") << trap(good.mid(44)) << int(Ok);
}

void tst_SnmpMessage::malformedTraps()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, code);
    TrapDesc trap;
    QCOMPARE(parseTrap(datagram, &trap), code);
}

void tst_SnmpMessage::everyPrefixFails_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("response") << "get-v2c-response.hex";
    QTest::newRow("long response") << "get-v2c-response-long-string.hex";
    QTest::newRow("trap") << "trap-v1-mixed.hex";
    QTest::newRow("long trap") << "trap-v1-long.hex";
}

// A datagram cut anywhere is refused by both walks (and, under the sanitizers,
// never read past its end).
void tst_SnmpMessage::everyPrefixFails()
{
    QFETCH(QString, fixture);
    const QByteArray whole = loadHexFixture(fixture);
    QVERIFY(!whole.isEmpty());
    // n stops one short of the full size, so every cut leaves at least one byte out. Each prefix
    // goes to both parsers, so a response prefix must also fail as a trap and a trap prefix as a
    // response.
    for (int n = 0; n < whole.size(); ++n) {
        // Copy so that the prefix has no bytes behind it in memory.
        const QByteArray cut(whole.constData(), n);
        Response r;
        TrapDesc t;
        // The message carries the prefix length, so a failure names where the cut was.
        QVERIFY2(parseResponse(cut, &r) != Ok, qPrintable(QString::number(n)));
        QVERIFY2(parseTrap(cut, &t) != Ok, qPrintable(QString::number(n)));
    }
}

// Builds main with a QCoreApplication and runs every private slot. The moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_SnmpMessage)
#include "tst_snmpmessage.moc"
