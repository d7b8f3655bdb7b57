/*
 * Checks that XelUpload turns a filled Values record into an ordered list of OID-keyed SETs, and
 * that check() refuses a built list with an over-long, unstorable or out-of-range field before
 * anything is sent. It also checks that the probe and address helpers build their own short lists.
 * Each test renders SETs through show() and compares the short strings. sample() supplies the
 * input that fullUpload and refusedBeforeSending start from.
 */
#include <QTest>

#include "xel/xelupload.h"

// The SETs of a XEL-08 upload, built and checked before anything is sent.
class tst_XelUpload : public QObject
{
    Q_OBJECT
private slots:
    void fullUpload();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void ctsAndAddress();
};

// show() drops this prefix's length from the front of each OID, so the expected strings below hold
// only the part after it.
static const QString E = QStringLiteral(".1.3.6.1.4.1.32473");

static QString show(const XelUpload::Set &s)
{
    // Text goes as the hex of its stored bytes in quotes and numbers as decimal, so the name "A"
    // shows as "41".
    return s.oid.mid(E.size()) + QLatin1Char('=')
           + (s.text ? QLatin1Char('"') + QString::fromLatin1(s.bytes.toHex()) + QLatin1Char('"')
                     : QString::number(s.value));
}

static XelUpload::Values sample()
{
    XelUpload::Values v;
    v.nodeName = QString::fromUtf8("Склад"); // d1 ea eb e0 e4 in Windows-1251
    v.stubType[0] = 1;
    v.stubType[3] = 5;
    v.sound[1] = true;
    v.humLow = 20;
    v.humHigh = 80;
    v.tempLow = -5;
    v.tempHigh = 40;
    // The SETs carry tenths of a volt: 14.25 is expected as 143 and 11.5 as 115.
    v.voltLow = 11.5;
    v.voltHigh = 14.25;
    v.ac220Conf[1] = 3;
    v.desc.stubName1 = QStringLiteral("A");
    v.desc.smtpPass = QStringLiteral("pw");
    // The explicit length of 6 keeps the zero byte and the "99" after it, so the test can see the
    // upload stop at that byte.
    v.desc.telNumSMS1 = QByteArray("+38\0" "99", 6);
    v.desc.UseAC1SMS = true;
    v.desc.nrBaud = 5;
    v.loopPowerOffTime = 15;
    return v;
}

void tst_XelUpload::fullUpload()
{
    const XelUpload::List l = XelUpload::settings(sample());
    // For this sample the list holds 76 SETs, 32 of them text, so adding or dropping a field
    // breaks both counts.
    QCOMPARE(l.size(), 76);
    int texts = 0;
    for (const auto &s : l)
        texts += s.text;
    QCOMPARE(texts, 32);
    QStringList shown;
    for (const auto &s : l)
        shown << show(s);
    // The order the device expects, spot-checked at its turns.
    QCOMPARE(shown.mid(0, 6), (QStringList{QStringLiteral(".5.3.1.1.2.0=1"), QStringLiteral(".5.3.1.1.2.1=0"),
                                           QStringLiteral(".5.3.1.1.2.2=0"), QStringLiteral(".5.3.1.1.2.3=5"),
                                           QStringLiteral(".5.10.1.0=\"d1eaebe0e4\""),
                                           QStringLiteral(".5.3.1.1.5.0=\"41\"")}));
    // Each threshold pair goes upper limit first, then lower, and only the second sound flag is
    // set.
    QCOMPARE(shown.mid(11, 12),
             (QStringList{QStringLiteral(".5.3.1.1.4.0=0"), QStringLiteral(".5.3.1.1.4.1=1"),
                          QStringLiteral(".5.3.1.1.4.2=0"), QStringLiteral(".5.3.1.1.4.3=0"),
                          QStringLiteral(".5.4.3.0=80"), QStringLiteral(".5.4.2.0=20"),
                          QStringLiteral(".5.5.3.0=40"), QStringLiteral(".5.5.2.0=-5"),
                          QStringLiteral(".5.6.3.0=143"), QStringLiteral(".5.6.2.0=115"),
                          QStringLiteral(".5.7.1.1.2.0=0"), QStringLiteral(".5.7.1.1.2.1=3")}));
    QCOMPARE(shown[37], QStringLiteral(".5.10.28.0=\"7077\""));
    QCOMPARE(shown[48], QStringLiteral(".5.10.41.0=\"2b3338\"")); // up to the zero byte
    QCOMPARE(shown[58], QStringLiteral(".5.10.51.0=1"));
    QCOMPARE(shown[60], QStringLiteral(".5.10.35.0=5"));
    QCOMPARE(shown[74], QStringLiteral(".5.10.56.0=15"));
    QCOMPARE(shown.last(), QStringLiteral(".5.2.1.0=1"));
    // The list built from the sample passes the check with no problems.
    QVERIFY(XelUpload::check(l, sample().desc).isEmpty());
    // An empty text goes as an empty string.
    QCOMPARE(shown[7], QStringLiteral(".5.3.1.1.5.2=\"\""));
}

void tst_XelUpload::refusedBeforeSending_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("problem");
    QTest::newRow("device name of 33 letters") << 0 << QStringLiteral("Device name: 33 bytes, the device keeps 32");
    // Each Cyrillic letter is one byte in the device's character set, so 32 of them meet the
    // 32-byte limit.
    QTest::newRow("Cyrillic name of 32 letters fits") << 1 << QString();
    QTest::newRow("password of 17") << 2 << QStringLiteral("Email notification options: Password: 17 bytes, the device keeps 16");
    QTest::newRow("text outside the character set") << 3 << QStringLiteral("Loop #2: Name: a character the device cannot store");
    QTest::newRow("mask of 82") << 4 << QStringLiteral("Network: Network mask: 82 bytes, the device keeps 81");
    QTest::newRow("serial baud stored as 6") << 5 << QStringLiteral("Serial port setup: Baud rate: stored index 6 is not a choice");
    QTest::newRow("serial parity stored as 255") << 6 << QStringLiteral("Serial port setup: Parity: stored index 255 is not a choice");
}

void tst_XelUpload::refusedBeforeSending()
{
    QFETCH(int, what);
    QFETCH(QString, problem);
    XelUpload::Values v = sample();
    switch (what) {
    case 0: v.nodeName = QString(33, QLatin1Char('n')); break;
    case 1: v.nodeName = QString(32, QChar(0x0416)); break;
    // Seventeen ASCII characters, one over the 16-byte limit; the last check looks for this text
    // in the report.
    case 2: v.desc.smtpPass = QStringLiteral("secret-secret-sec"); break;
    // This character has no byte in the device's character set.
    case 3: v.desc.stubName2 = QString::fromUtf8("中"); break;
    case 4: v.netMask = QString(82, QLatin1Char('9')); break;
    case 5: v.desc.nrBaud = 6; break;
    case 6: v.desc.nrParity = 255; break;
    }
    // The list is built first and then checked against the same desc, so stored indexes such as
    // nrBaud are judged as they are.
    const QStringList problems = XelUpload::check(XelUpload::settings(v), v.desc);
    // An empty expected problem means the check must report nothing.
    QCOMPARE(problems, problem.isEmpty() ? QStringList() : QStringList{problem});
    // The report names the field and never carries its text.
    QVERIFY(!problems.join(QLatin1Char(' ')).contains(QLatin1String("secret")));
}

void tst_XelUpload::ctsAndAddress()
{
    QList<CtsSensor> probes(3);
    for (int i = 0; i < 3; ++i) {
        probes[i].name = QStringLiteral("KDT_%1").arg(i + 1);
        probes[i].highThreshold = 50 + i;
        probes[i].lowThreshold = -10 - i;
    }
    QStringList shown;
    for (const auto &s : XelUpload::ctsSettings(probes))
        shown << show(s);
    // One count SET plus name, upper and lower for each of the three probes gives 1 + 3 × 3 = 10.
    QCOMPARE(shown.size(), 10);
    QCOMPARE(shown.mid(0, 4), (QStringList{QStringLiteral(".5.5.4.0=3"), QStringLiteral(".5.8.1.1.5.0=\"4b44545f31\""),
                                           QStringLiteral(".5.8.1.1.4.0=50"), QStringLiteral(".5.8.1.1.3.0=-10")}));
    // The third probe's lower threshold is -10 - 2 = -12.
    QCOMPARE(shown.last(), QStringLiteral(".5.8.1.1.3.2=-12"));
    shown.clear();
    for (const auto &s : XelUpload::addressChange(QStringLiteral("10.0.0.7")))
        shown << show(s);
    // An address change sends the new address as text, then the same closing SET that ends the
    // full upload.
    QCOMPARE(shown, (QStringList{QStringLiteral(".5.10.4.0=\"31302e302e302e37\""), QStringLiteral(".5.2.1.0=1")}));
}

QTEST_GUILESS_MAIN(tst_XelUpload)
#include "tst_xelupload.moc"
