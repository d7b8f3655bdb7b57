// The XEL-08 configuration checksum: published vectors and the input forms.
#include <QTest>

#include "store/storerows.h"

// Pins ConfigHash values: each single input kind against fixed results, and a whole row against
// the same inputs added by hand.
class TestConfigHash : public QObject
{
    Q_OBJECT
private slots:
    void singleInputs_data();
    void singleInputs();
    void rowOrderAndProbes();
};

void TestConfigHash::singleInputs_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<quint32>("expected");

    // Hash state after one input c is fed to the seed, h ^= (h << 5) + (h >> 2) + c; the address,
    // tenths and number rows expect this step with the value each form reduces to.
    const auto after = [](quint32 c) {
        quint32 h = ConfigHash::seed;
        h ^= (h << 5) + (h >> 2) + c;
        return h;
    };
    // Empty text and empty bytes, the last row, expect the same value.
    QTest::newRow("empty name") << "text" << QVariant(QString()) << quint32(0xAEF5002E);
    QTest::newRow("abc") << "text" << QVariant(QStringLiteral("abc")) << quint32(0x1A9B17A1);
    QTest::newRow("Cyrillic A is signed") << "text" << QVariant(QString(QChar(0x0410))) << quint32(0xAEF500EE);
    // The four octets pack big-endian into one number: 192, 168, 1, 10 give 0xC0A8010A.
    QTest::newRow("address") << "address" << QVariant(QStringLiteral("192.168.1.10")) << after(0xC0A8010A);
    QTest::newRow("empty address") << "address" << QVariant(QString()) << after(0);
    // An empty, three-part or IPv6 address all reduce to 0.
    QTest::newRow("malformed address") << "address" << QVariant(QStringLiteral("192.168.1")) << after(0);
    QTest::newRow("IPv6 is no address") << "address" << QVariant(QStringLiteral("::1")) << after(0);
    QTest::newRow("tenths 12.4") << "tenths" << QVariant(12.4) << after(124);
    // Tenths are the value times ten, rounded: 12.25 gives 122.5, which rounds to 123.
    QTest::newRow("tenths 12.25 rounds up") << "tenths" << QVariant(12.25) << after(123);
    QTest::newRow("tenths 11.5") << "tenths" << QVariant(11.5) << after(115);
    // A negative number enters as its 32-bit two's complement, -15 as 0xFFFFFFF1.
    QTest::newRow("negative number") << "number" << QVariant(-15) << after(quint32(-15));
    QTest::newRow("empty bytes") << "bytes" << QVariant(QByteArray()) << quint32(0xAEF5002E);
}

void TestConfigHash::singleInputs()
{
    QFETCH(QString, form);
    QFETCH(QVariant, input);
    QFETCH(quint32, expected);
    ConfigHash h;
    // Any form other than text, address, tenths or bytes, here number, goes to addNumber as a
    // 64-bit integer.
    if (form == QLatin1String("text"))
        h.addText(input.toString());
    else if (form == QLatin1String("address"))
        h.addAddress(input.toString());
    else if (form == QLatin1String("tenths"))
        h.addTenths(input.toDouble());
    else if (form == QLatin1String("bytes"))
        h.addBytes(input.toByteArray());
    else
        h.addNumber(input.toLongLong());
    QCOMPARE(h.value(), expected);
}

void TestConfigHash::rowOrderAndProbes()
{
    // The row's inputs follow the node name in table order; the protection flags
    // and kdt are no inputs, and the probes come only through withProbes.
    XelRow row;
    // Only five fields are set; every other field must still add its empty text, zero or empty
    // address in table order, which the manual sequence spells out.
    row.set(QStringLiteral("stubName1"), QStringLiteral("L1"));
    row.set(QStringLiteral("stubSO1"), 2);
    row.set(QStringLiteral("voltHighVal"), 12.25);
    row.set(QStringLiteral("snmp_traps2"), QStringLiteral("10.0.0.1"));
    row.set(QStringLiteral("telNumSMS1"), QStringLiteral("+380"));

    ConfigHash manual;
    manual.addText(QStringLiteral("Node"));
    manual.addText(QStringLiteral("L1"));
    manual.addNumber(2);
    manual.addNumber(0);
    // Stubs 2 to 4 each add an empty name and two zeros.
    for (int loop = 2; loop <= 4; ++loop) {
        manual.addText(QString());
        manual.addNumber(0);
        manual.addNumber(0);
    }
    manual.addText(QString()); manual.addNumber(0); manual.addText(QString()); manual.addNumber(0); // 220 V
    for (int i = 0; i < 4; ++i) manual.addNumber(0);                                             // humidity, temperature
    manual.addTenths(12.25); manual.addTenths(0);                                                // battery
    manual.addNumber(0); manual.addText(QString()); manual.addNumber(0);                          // monitor
    // The address set as snmp_traps2 lands in the second address slot.
    manual.addNumber(0); manual.addAddress(QString()); manual.addAddress(QStringLiteral("10.0.0.1"));
    manual.addAddress(QString()); manual.addAddress(QString());                                  // SNMP
    manual.addNumber(0); manual.addText(QString()); manual.addText(QString()); manual.addNumber(0);
    for (int i = 0; i < 5; ++i) manual.addText(QString());                                       // SMTP
    manual.addNumber(0); manual.addNumber(0);
    for (int i = 0; i < 4; ++i) manual.addText(QString());
    manual.addNumber(0);                                                                          // GPRS
    manual.addNumber(0); manual.addText(QStringLiteral("+380")); manual.addText(QString());        // SMS
    for (int i = 0; i < 9; ++i) manual.addNumber(0);
    for (int i = 0; i < 6; ++i) manual.addNumber(0);                                             // serial port
    manual.addNumber(0); manual.addAddress(QString()); manual.addAddress(QString()); manual.addAddress(QString());
    for (int i = 0; i < 4; ++i) manual.addText(QString());                                       // logins
    const quint32 base = ConfigHash::ofRow(QStringLiteral("Node"), row);
    QCOMPARE(base, manual.value());

    // A copy changed only in fields that are no inputs must hash the same as base.
    XelRow bypassed = row;
    bypassed.set(QStringLiteral("enbl_protect_st2"), 1);
    bypassed.set(QStringLiteral("kdt"), 1);
    QCOMPARE(ConfigHash::ofRow(QStringLiteral("Node"), bypassed), base);

    // ConfigHash(base) continues from an existing value, so the probes extend the row hash instead
    // of starting over.
    ConfigHash probes(base);
    // The first number matches the probe count, 1 here and 0 for the empty list below; a default
    // ProbeRow then adds empty text, -15 and 55.
    probes.addNumber(1);
    probes.addText(QString());
    probes.addNumber(-15);
    probes.addNumber(55);
    QCOMPARE(ConfigHash::withProbes(base, {ProbeRow{}}), probes.value());
    ConfigHash none(base);
    none.addNumber(0);
    QCOMPARE(ConfigHash::withProbes(base, {}), none.value());
}

QTEST_GUILESS_MAIN(TestConfigHash)
#include "tst_confighash.moc"
