/*
 * Checks that SnmpOid turns dotted text into BER object-identifier content bytes, refuses what it
 * cannot encode, and reads received bytes back. Each encodes row is compared byte for byte and by
 * length; each refuses row must log a critical message and leave an invalid, empty identifier.
 */
#include <QRegularExpression>
#include <QTest>

#include "snmp/snmpoid.h"

// Encoding of dotted identifiers into BER content bytes.
class tst_SnmpOid : public QObject
{
    Q_OBJECT
private slots:
    void encodes_data();
    void encodes();
    void refuses_data();
    void refuses();
    void receivedBytes();
};

void tst_SnmpOid::encodes_data()
{
    QTest::addColumn<QString>("dotted");
    QTest::addColumn<QByteArray>("bytes");
    // The leading .1.3 folds into one byte, 40 × 1 + 3 = 43 = 0x2B, as BER combines the first two
    // arcs.
    QTest::newRow("root .1.3") << ".1.3" << QByteArray::fromHex("2b");
    QTest::newRow("sysUpTime") << ".1.3.6.1.2.1.1.3.0" << QByteArray::fromHex("2b06010201010300");
    QTest::newRow("device type") << ".1.3.6.1.4.1.32473.100.4.0"
                                 << QByteArray::fromHex("2b06010401 81fd59 640400");
    QTest::newRow("ifAdminStatus.1") << ".1.3.6.1.2.1.2.2.1.7.1" << QByteArray::fromHex("2b060102010202010701");
    QTest::newRow("arc 127") << ".1.3.127" << QByteArray::fromHex("2b7f");
    // Arcs above 127 split into base-128 groups with the high bit set on all but the last group:
    // 128 = 1·128 + 0 gives 81 00.
    QTest::newRow("arc 128") << ".1.3.128" << QByteArray::fromHex("2b8100");
    QTest::newRow("arc 157") << ".1.3.157" << QByteArray::fromHex("2b811d");
    QTest::newRow("arc 16383") << ".1.3.16383" << QByteArray::fromHex("2bff7f");
    QTest::newRow("arc 16384") << ".1.3.16384" << QByteArray::fromHex("2b818000");
    QTest::newRow("arc 2097151") << ".1.3.2097151" << QByteArray::fromHex("2bffff7f");
    QTest::newRow("arc 2097152") << ".1.3.2097152" << QByteArray::fromHex("2b81808000");
    // 0xFFFFFFFF needs five 7-bit groups, the first carrying the top four bits: 8F FF FF FF 7F.
    QTest::newRow("arc 4294967295") << ".1.3.4294967295" << QByteArray::fromHex("2b8fffffff7f");
    // A field that is no number becomes arc 0 instead of making the identifier invalid.
    QTest::newRow("not a number counts 0") << ".1.3.6.x.2" << QByteArray::fromHex("2b060002");
    QTest::newRow("no .1.3 prefix: arcs alone") << "1.3.6" << QByteArray::fromHex("010306");
    // Only the exact .1.3 prefix folds; the empty field before a leading dot is its own arc, so
    // .1.30.5 gives 0, 1, 30, 5.
    QTest::newRow(".1.30 is not .1.3") << ".1.30.5" << QByteArray::fromHex("00011e05");
    // 52 bytes exactly: 0x2B and 51 one-byte arcs.
    QString full = QStringLiteral(".1.3");
    for (int i = 0; i < 51; ++i)
        full += QStringLiteral(".5");
    // This row is the largest accepted; one more arc gives the 53-byte row that refuses_data
    // rejects.
    QTest::newRow("52 bytes") << full << (QByteArray::fromHex("2b") + QByteArray(51, '\x05'));
}

void tst_SnmpOid::encodes()
{
    QFETCH(QString, dotted);
    QFETCH(QByteArray, bytes);
    const SnmpOid oid(dotted);
    QVERIFY(oid.isValid());
    QCOMPARE(oid.toByteArray().toHex(' '), bytes.toHex(' '));
    QCOMPARE(oid.length(), int(bytes.size()));
}

void tst_SnmpOid::refuses_data()
{
    QTest::addColumn<QString>("dotted");
    QString tooLong = QStringLiteral(".1.3");
    for (int i = 0; i < 52; ++i)
        tooLong += QStringLiteral(".5");
    QTest::newRow("53 bytes") << tooLong;
    QString manyWide = QStringLiteral(".1.3");
    for (int i = 0; i < 11; ++i)
        manyWide += QStringLiteral(".4294967295"); // 5 bytes each: 1 + 55
    QTest::newRow("wide arcs past 52") << manyWide;
    QTest::newRow("negative arc") << ".1.3.6.-1";
    QTest::newRow("arc above 32 bits") << ".1.3.4294967296";
}

void tst_SnmpOid::refuses()
{
    QFETCH(QString, dotted);
    // Every refused row must log this critical message; ignoreMessage expects it and keeps it out
    // of the output.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("identifier cannot be encoded")));
    const SnmpOid oid(dotted);
    QVERIFY(!oid.isValid());
    QCOMPARE(oid.length(), 0);
}

void tst_SnmpOid::receivedBytes()
{
    SnmpOid oid;
    QVERIFY(oid.setBytes("\x2b\x06\x01", 3));
    QCOMPARE(oid, SnmpOid(QStringLiteral(".1.3.6.1")));
    QCOMPARE(oid.toDotted(), QStringLiteral(".1.3.6.1"));
    // 53 bytes exceed the 52-byte bound, so setBytes fails and empties an identifier that held
    // bytes before.
    QVERIFY(!oid.setBytes(QByteArray(53, '\x01').constData(), 53));
    QCOMPARE(oid.length(), 0);
}

QTEST_GUILESS_MAIN(tst_SnmpOid)
#include "tst_snmpoid.moc"
