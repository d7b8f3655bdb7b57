/*
 * Checks the XEL link's frame codec: XelFrameReader turns received bytes into XelLinkFrame values
 * (identity, status or another command), while XelFrameWriter and XelLinkSettings build the
 * station's outgoing frames, and XelStatusFrame::encode writes a status frame back. Known byte
 * strings are decoded field by field, then compared after encoding. The reader is fed a sample
 * stream split at every size and at every point, through exact-size buffers, and must give the
 * same frames with no byte left pending or discarded. Short, unterminated and garbage-led input is
 * checked for what the reader holds, drops or skips.
 */
#include <QHash>
#include <QTest>

#include <vector>

#include "xel/xellinkframe.h"

// The link's frames: the status frame's fields, the station's frames byte for byte,
// and the reader on a byte stream cut anywhere.
class tst_XelLinkFrame : public QObject
{
    Q_OBJECT
private slots:
    void statusFields_data();
    void statusFields();
    void stationFrames_data();
    void stationFrames();
    void settingsFrames();
    void unreadValuesAreNotWritten_data();
    void unreadValuesAreNotWritten();
    void streamCutAnywhere();
    void incompleteFramesAreNeverDecoded();
    void unterminatedNameIsDropped();
    void garbageBeforeFrameIsSkipped();
    void nameDecodedAsOverSnmp();
};

// Turns a hex literal into raw bytes, so each frame in the tests reads byte for byte.
static QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// A status frame: loops 0x21 0x10 0x03 0x54, humidity limits 20/80, humidity 0xFF,
// temperature limits -5/40, temperature 0xF6, battery 10.5/14.2 V, 12.0 V, inputs
// 0x31 0x02, aux mode 1, off time 15.
static const char *StatusHex = "fe11" "21100354" "1450ff" "fb28f6" "6900" "8e00" "7800" "3102" "010f";

void tst_XelLinkFrame::statusFields_data()
{
    // Each row names a key of the table built in statusFields and the value the decoded frame must
    // hold there.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");
    // Loop byte 0x21 gives type 2 and state 1: the type comes from the high nibble and the state
    // from the low one, as 0x54 gives type 5, state 4 for loop 4.
    QTest::newRow("loop 1 type") << "t0" << 2;
    QTest::newRow("loop 1 state") << "s0" << 1;
    QTest::newRow("loop 4 type") << "t3" << 5;
    QTest::newRow("loop 4 state") << "s3" << 4;
    QTest::newRow("humidity inactive") << "hum" << 255;
    // 0xFB and 0xF6 are read as signed bytes, -5 and -10, while the humidity 0xFF stays 255,
    // unsigned.
    QTest::newRow("temperature low, signed") << "tlo" << -5;
    QTest::newRow("temperature -10") << "temp" << -10;
    // Voltages take two bytes, low byte first, in tenths of a volt: 69 00 is 105, that is 10.5 V.
    QTest::newRow("battery low tenths") << "vlo" << 105;
    QTest::newRow("battery 12.0 V") << "volt" << 120;
    // Input byte 0x31 gives 1, because only its low nibble is kept.
    QTest::newRow("input 1 state, high bits ignored") << "in0" << 1;
    QTest::newRow("input 2 state") << "in1" << 2;
    QTest::newRow("off time") << "off" << 15;
}

void tst_XelLinkFrame::statusFields()
{
    QFETCH(QString, field);
    QFETCH(int, expected);
    XelFrameReader reader;
    const QList<XelLinkFrame> frames = reader.feed(hex(StatusHex));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].kind, XelLinkFrame::Status);
    const XelStatusFrame &s = frames[0].status;
    const QHash<QString, int> values{
        {QStringLiteral("t0"), s.loopType[0]}, {QStringLiteral("s0"), s.loopState[0]},
        {QStringLiteral("t3"), s.loopType[3]}, {QStringLiteral("s3"), s.loopState[3]},
        {QStringLiteral("hum"), s.humidity},   {QStringLiteral("tlo"), s.tempLow},
        {QStringLiteral("temp"), s.temperature}, {QStringLiteral("vlo"), s.voltLow},
        {QStringLiteral("volt"), s.voltage},   {QStringLiteral("in0"), s.input220State[0]},
        {QStringLiteral("in1"), s.input220State[1]}, {QStringLiteral("off"), s.loopPowerOffTime}};
    // A field missing from the table yields INT_MIN, so a mistyped row name fails instead of
    // matching a zero value.
    QCOMPARE(values.value(field, INT_MIN), expected);
    // The encoder used by the peers gives the same bytes back, but for the
    // unused high bits of the input bytes.
    QByteArray again = s.encode();
    QByteArray original = hex(StatusHex);
    // Byte 18 is input 1's byte, 0x31; encode writes only its low nibble, so the expected bytes
    // are cut to 0x01 before comparing.
    original[18] = char(original[18] & 0x0f);
    QCOMPARE(again.toHex(), original.toHex());
}

void tst_XelLinkFrame::stationFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    // Requests and commands with no argument are the start byte 0xFE and one command byte.
    QTest::newRow("GetInfo") << XelFrameWriter::getInfo() << hex("fe10");
    QTest::newRow("GetData") << XelFrameWriter::getData() << hex("fe11");
    QTest::newRow("Commit") << XelFrameWriter::commit() << hex("fe30");
    QTest::newRow("ResetStatistics") << XelFrameWriter::resetStatistics() << hex("fe31");
    QTest::newRow("DisconnectLoopPower") << XelFrameWriter::disconnectLoopPower() << hex("fe32");
    // Each setting by its name, and the number the device knows it by.
    const struct
    {
        const char *name;
        XelLinkParam parameter;
        const char *frame;
    } parameters[] = {{"loop 1 type", XelLinkParam::LoopType1, "fe201001"},
                      {"loop 2 type", XelLinkParam::LoopType2, "fe201101"},
                      {"loop 3 type", XelLinkParam::LoopType3, "fe201201"},
                      {"loop 4 type", XelLinkParam::LoopType4, "fe201301"},
                      {"humidity low", XelLinkParam::HumidityLow, "fe201501"},
                      {"humidity high", XelLinkParam::HumidityHigh, "fe201601"},
                      {"auxiliary output mode", XelLinkParam::AuxPowerMode, "fe201701"},
                      {"loops' power off time", XelLinkParam::LoopPowerOffTime, "fe201801"},
                      {"temperature low", XelLinkParam::TemperatureLow, "fe202001"},
                      {"temperature high", XelLinkParam::TemperatureHigh, "fe202101"},
                      {"battery low, low byte", XelLinkParam::BatteryLowLowByte, "fe203001"},
                      {"battery high, low byte", XelLinkParam::BatteryHighLowByte, "fe203101"},
                      {"battery low, high byte", XelLinkParam::BatteryLowHighByte, "fe203201"},
                      {"battery high, high byte", XelLinkParam::BatteryHighHighByte, "fe203301"},
                      {"220 V input 1 control", XelLinkParam::Input1Control, "fe204001"},
                      {"220 V input 2 control", XelLinkParam::Input2Control, "fe204101"}};
    // SetParam frames are FE 20, then the parameter number, then the value byte; each row sends 1,
    // so only the number differs.
    for (const auto &p : parameters)
        QTest::addRow("SetParam %s", p.name) << XelFrameWriter::setParam(p.parameter, 1) << hex(p.frame);
    QTest::newRow("SetParam off time 15") << XelFrameWriter::setParam(XelLinkParam::LoopPowerOffTime, 15)
                                          << hex("fe20180f");
    // The identity goes out as its six low bytes, low byte first (78 56 34 12 EF BE), then the
    // name's bytes and a 0 that ends the name; the two top bytes, zero here, have no place in the
    // frame.
    QTest::newRow("identity") << XelFrameWriter::identity(0x0000BEEF12345678ULL, "Site A")
                              << hex("fe10" "78563412" "efbe") + QByteArray("Site A") + hex("00");
}

void tst_XelLinkFrame::stationFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void tst_XelLinkFrame::settingsFrames()
{
    XelLinkSettings s;
    s.loopType[0] = 1; s.loopType[1] = 2; s.loopType[2] = 0; s.loopType[3] = 5;
    s.humidLow = 20; s.humidHigh = 80; s.tempLow = -5; s.tempHigh = 40;
    s.voltLow = 11.6; s.voltHigh = 14.25; // 116 and 143 tenths (halves away from zero)
    // The control combo boxes' index, 0 "OFF" or 1 "ON", never the mode 0..3.
    s.ac220Control[0] = 1;
    s.ac220Control[1] = 0;
    s.auxPowerMode = 1; s.loopPowerOffTime = 15;
    QByteArray all;
    const QList<QByteArray> frames = s.frames();
    // The 17 frames are sixteen SetParam frames plus the commit FE 30, which comes last. The order
    // is the device's, not the fields': battery low's low byte (30) and its high byte (32) come
    // before battery high (31, 33), and the inputs come before the aux mode and the off time.
    QCOMPARE(frames.size(), 17);
    for (const QByteArray &f : frames)
        all += f;
    // Worked values: tempLow -5 goes out as FB, voltLow 116 tenths as 74 00 and voltHigh 143 as 8F
    // 00, while the control indexes 1 and 0 go out as 01 and 00.
    QCOMPARE(all.toHex(' '),
             hex("fe201001 fe201102 fe201200 fe201305"
                 "fe201514 fe201650 fe2020fb fe202128"
                 "fe203074 fe203200 fe20318f fe203300"
                 "fe204001 fe204100 fe201701 fe20180f fe30").toHex(' '));
    QCOMPARE(voltsToTenths(11.5), 115);
    QCOMPARE(voltsToTenths(0.0), 0);
    // -0.25 V is -2.5 tenths, rounded away from zero to -3, just as 14.25 V became 143.
    QCOMPARE(voltsToTenths(-0.25), -3);
}

void tst_XelLinkFrame::unreadValuesAreNotWritten_data()
{
    QTest::addColumn<bool>("statusKnown");
    QTest::addColumn<bool>("ac220Known");
    QTest::addColumn<QByteArray>("expected");
    // With no status frame read, only the inputs' control frames and the commit go out, and the
    // input set to mode 3 is written as 01, ON.
    QTest::newRow("no status frame yet, modes read")
        << false << true << hex("fe204001 fe204101 fe30");
    // With the status values known but the inputs' modes not, the two input frames are left out,
    // values never set go out as 0, and the unset off time goes out as 2.
    QTest::newRow("status frame read, modes never read")
        << true << false
        << hex("fe201001 fe201100 fe201200 fe201300 fe201500 fe201600 fe202000 fe202100"
               "fe203000 fe203200 fe203100 fe203300 fe201700 fe201802 fe30");
    // When nothing was read, no frames go out at all, not even the commit.
    QTest::newRow("nothing read") << false << false << QByteArray();
}

void tst_XelLinkFrame::unreadValuesAreNotWritten()
{
    QFETCH(bool, statusKnown);
    QFETCH(bool, ac220Known);
    QFETCH(QByteArray, expected);
    XelLinkSettings s;
    s.loopType[0] = 1;
    s.ac220Control[0] = 1;
    s.ac220Control[1] = 3; // a not fitted input's mode: its combo box shows "ON"
    s.statusValuesKnown = statusKnown;
    s.ac220Known = ac220Known;
    QByteArray all;
    for (const QByteArray &f : s.frames())
        all += f;
    QCOMPARE(all.toHex(' '), expected.toHex(' '));
}

// A stream of every frame kind; it must give the same frames however it is cut.
static QByteArray sampleStream()
{
    // FE 99 is a two-byte command the reader passes on as another frame, not as garbage. The last
    // identity has an empty name, so it carries only its 0 terminator.
    return XelFrameWriter::identity(42, "XEL one") + hex(StatusHex) + hex("fe99")
           + hex(StatusHex) + XelFrameWriter::identity(7, "");
}

static QString describe(const QList<XelLinkFrame> &frames)
{
    QStringList out;
    for (const XelLinkFrame &f : frames) {
        if (f.kind == XelLinkFrame::Identity)
            out << QStringLiteral("id(%1,%2)").arg(f.identity).arg(f.name);
        else if (f.kind == XelLinkFrame::Status)
            out << QStringLiteral("status(%1)").arg(f.status.voltage);
        else
            out << QStringLiteral("other(%1)").arg(f.command, 0, 16);
    }
    return out.join(QLatin1Char(' '));
}

void tst_XelLinkFrame::streamCutAnywhere()
{
    const QByteArray stream = sampleStream();
    const QString expected = QStringLiteral("id(42,XEL one) status(120) other(99) status(120) id(7,)");
    // In pieces of every size: several frames in one read, one frame over many.
    for (int piece = 1; piece <= stream.size(); ++piece) {
        XelFrameReader reader;
        QList<XelLinkFrame> all;
        for (int at = 0; at < stream.size(); at += piece) {
            // An exact-size heap copy, so a read past what was received is caught
            // by the address sanitizer.
            const QByteArray part = stream.mid(at, piece);
            std::vector<char> exact(part.begin(), part.end());
            QList<XelLinkFrame> out;
            // This overload appends the frames it decodes to out instead of returning them.
            reader.feed(exact.data(), int(exact.size()), out);
            all += out;
        }
        QCOMPARE(describe(all), expected);
        // After a whole stream, nothing is held for a later read and no byte was skipped.
        QCOMPARE(reader.pendingBytes(), 0);
        QCOMPARE(reader.discardedBytes(), 0);
    }
    // Cut once at every place.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        XelFrameReader reader;
        QList<XelLinkFrame> all = reader.feed(stream.left(cut));
        all += reader.feed(stream.mid(cut));
        QCOMPARE(describe(all), expected);
    }
}

void tst_XelLinkFrame::incompleteFramesAreNeverDecoded()
{
    const QByteArray status = hex(StatusHex);
    // Every prefix of the 22-byte status frame, from 1 to 21 bytes, is fed alone.
    for (int len = 1; len < status.size(); ++len) {
        XelFrameReader reader;
        std::vector<char> exact(status.begin(), status.begin() + len);
        QList<XelLinkFrame> out;
        reader.feed(exact.data(), len, out);
        QVERIFY2(out.isEmpty(), qPrintable(QString::number(len)));
        // The reader keeps all len bytes waiting, and dropPartial returns how many it threw away,
        // the same len.
        QCOMPARE(reader.pendingBytes(), len);
        // A frame that stayed short is dropped; the next frame is read whole.
        QCOMPARE(reader.dropPartial(), len);
        QCOMPARE(describe(reader.feed(status)), QStringLiteral("status(120)"));
    }
    const QByteArray identity = XelFrameWriter::identity(5, "name");
    for (int len = 1; len < identity.size(); ++len) {
        XelFrameReader reader;
        // Any prefix that stops before the name's 0 decodes nothing.
        QVERIFY(reader.feed(identity.left(len)).isEmpty());
    }
}

void tst_XelLinkFrame::unterminatedNameIsDropped()
{
    XelFrameReader reader;
    // The start byte, command 10 and six identity bytes come first, then a name exactly
    // MaxNameBytes long with no 0.
    QByteArray junk = hex("fe10" "01000000" "0000") + QByteArray(XelFrameReader::MaxNameBytes, 'x');
    QVERIFY(reader.feed(junk).isEmpty()); // the name might still end
    QVERIFY(reader.pendingBytes() > 0);
    // One byte more and no 0 in sight: no identity frame; the frames after it count.
    const QList<XelLinkFrame> out = reader.feed(QByteArray("y") + hex(StatusHex));
    QCOMPARE(describe(out), QStringLiteral("status(120)"));
    QCOMPARE(reader.pendingBytes(), 0);
}

void tst_XelLinkFrame::garbageBeforeFrameIsSkipped()
{
    XelFrameReader reader;
    const QList<XelLinkFrame> out = reader.feed(hex("0001027f") + hex(StatusHex) + hex("aa"));
    QCOMPARE(describe(out), QStringLiteral("status(120)"));
    // Five bytes are skipped: the four before the frame and the trailing AA, which is not held as
    // pending.
    QCOMPARE(reader.discardedBytes(), 5);
    QCOMPARE(reader.pendingBytes(), 0);
}

void tst_XelLinkFrame::nameDecodedAsOverSnmp()
{
    // "Склад 2" in Windows-1251, the character set of the device's SNMP texts.
    const QByteArray name = QByteArray::fromHex("d1eaebe0e42032");
    XelFrameReader reader;
    const QList<XelLinkFrame> out = reader.feed(XelFrameWriter::identity(9, name));
    QCOMPARE(out.size(), 1);
    // The name bytes are converted from that character set to Unicode, not taken as UTF-8.
    QCOMPARE(out[0].name, QString::fromUtf8("Склад 2"));
}

QTEST_GUILESS_MAIN(tst_XelLinkFrame)
#include "tst_xellinkframe.moc"
