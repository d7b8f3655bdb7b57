/*
 * Reads and writes the frames of the XEL-08 TCP link. XelFrameReader::feed appends bytes to a
 * buffer kept across calls, cuts status, identity and other frames from it, and keeps an
 * incomplete tail for the next call. Every byte it skips or drops is counted in m_discarded.
 * XelStatusFrame decodes and encodes the fixed-size status frame, XelFrameWriter builds the
 * station's frames, and XelLinkSettings::frames turns settings into SetParam frames ending in
 * Commit. Multi-byte values are little-endian throughout.
 */
#include "xel/xellinkframe.h"

#include <cmath>
#include <cstring>

#include "xel/devicetext.h"

namespace {

constexpr char FrameStart = char(XelLinkFrameStart);
constexpr int IdentityHeader = 8; // FE 10, 4 + 2 bytes of identity

// Each byte passes through quint8 first, so a byte above 0x7f does not sign-extend: 34 12 gives
// 0x1234, and FF FF gives -1.
qint16 le16(const char *p)
{
    return qint16(quint16(quint8(p[0])) | quint16(quint8(p[1])) << 8);
}

quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
           | quint32(quint8(p[3])) << 24;
}

// The cast through quint16 keeps a negative value's two's-complement bytes: -1 is written as FF
// FF.
void putLe16(char *p, qint16 v)
{
    p[0] = char(quint16(v) & 0xff);
    p[1] = char(quint16(v) >> 8);
}

QByteArray twoBytes(XelLinkCommand command)
{
    QByteArray frame(2, FrameStart);
    frame[1] = char(command);
    return frame;
}

} // namespace

XelStatusFrame XelStatusFrame::decode(const char *frame)
{
    XelStatusFrame s;
    // The caller must supply at least Size bytes. Each loop byte holds the type in its high nibble
    // and the state in its low one: 0x23 gives type 2, state 3.
    for (int i = 0; i < 4; ++i) {
        const quint8 b = quint8(frame[2 + i]);
        s.loopType[i] = b >> 4;
        s.loopState[i] = b & 0x0f;
    }
    s.humidLow = qint8(frame[6]);
    s.humidHigh = qint8(frame[7]);
    s.humidity = quint8(frame[8]);
    s.tempLow = qint8(frame[9]);
    s.tempHigh = qint8(frame[10]);
    s.temperature = qint8(frame[11]);
    s.voltLow = le16(frame + 12);
    s.voltHigh = le16(frame + 14);
    s.voltage = le16(frame + 16);
    s.input220State[0] = quint8(frame[18]) & 0x0f;
    s.input220State[1] = quint8(frame[19]) & 0x0f;
    s.auxPowerMode = qint8(frame[20]);
    s.loopPowerOffTime = qint8(frame[21]);
    return s;
}

QByteArray XelStatusFrame::encode() const
{
    QByteArray f(Size, '\0');
    char *p = f.data();
    p[0] = FrameStart;
    p[1] = char(XelLinkCommand::GetData);
    for (int i = 0; i < 4; ++i)
        p[2 + i] = char((loopType[i] & 0x0f) << 4 | (loopState[i] & 0x0f));
    p[6] = char(humidLow);
    p[7] = char(humidHigh);
    p[8] = char(humidity);
    p[9] = char(tempLow);
    p[10] = char(tempHigh);
    p[11] = char(temperature);
    putLe16(p + 12, voltLow);
    putLe16(p + 14, voltHigh);
    putLe16(p + 16, voltage);
    p[18] = char(input220State[0] & 0x0f);
    p[19] = char(input220State[1] & 0x0f);
    p[20] = char(auxPowerMode);
    p[21] = char(loopPowerOffTime);
    return f;
}

QList<XelLinkFrame> XelFrameReader::feed(const QByteArray &bytes)
{
    QList<XelLinkFrame> out;
    feed(bytes.constData(), int(bytes.size()), out);
    return out;
}

void XelFrameReader::feed(const char *data, int size, QList<XelLinkFrame> &out)
{
    out.clear();
    if (size > 0)
        m_buffer.append(data, size);

    const char *buf = m_buffer.constData();
    const int end = int(m_buffer.size());
    int pos = 0;
    while (pos < end) {
        if (buf[pos] != FrameStart) {
            // Not the start of a frame: skip up to the next 0xFE.
            const void *next = std::memchr(buf + pos, FrameStart, size_t(end - pos));
            // With no later 0xFE, the whole rest is skipped. For AA BB CC FE, m_discarded grows by
            // 3 and pos stops at the FE.
            const int to = next ? int(static_cast<const char *>(next) - buf) : end;
            m_discarded += to - pos;
            pos = to;
            continue;
        }
        if (end - pos < 2)
            break; // the command byte is still to come
        const quint8 command = quint8(buf[pos + 1]);
        if (command == quint8(XelLinkCommand::GetData)) {
            if (end - pos < XelStatusFrame::Size)
                break;
            XelLinkFrame f;
            f.kind = XelLinkFrame::Status;
            f.command = command;
            f.status = XelStatusFrame::decode(buf + pos);
            out.append(f);
            pos += XelStatusFrame::Size;
        } else if (command == quint8(XelLinkCommand::GetInfo)) {
            // avail counts the bytes after the 8-byte header; at least one is needed, the 0 that
            // ends even an empty name.
            const int avail = end - pos - IdentityHeader;
            if (avail <= 0)
                break;
            // The 0 is looked for only within MaxNameBytes + 1 bytes, the longest name plus its
            // terminator.
            const int scan = qMin(avail, MaxNameBytes + 1);
            const void *zero = std::memchr(buf + pos + IdentityHeader, 0, size_t(scan));
            if (!zero) {
                // Only the two start bytes are skipped, so an 0xFE further inside can still begin
                // the next frame.
                if (avail > MaxNameBytes) {
                    // No terminating 0 where a name could end: not an identity frame.
                    m_discarded += 2;
                    pos += 2;
                    continue;
                }
                break; // the rest of the name is still to come
            }
            const int nameLen = int(static_cast<const char *>(zero) - (buf + pos + IdentityHeader));
            XelLinkFrame f;
            f.kind = XelLinkFrame::Identity;
            f.command = command;
            // The identity is 48 bits: four bytes at offset 2 form the low part and two at offset
            // 6 sit above them. The quint16 cast stops le16's sign from filling the upper bits.
            f.identity = quint64(le32(buf + pos + 2)) | quint64(quint16(le16(buf + pos + 6))) << 32;
            // Decoded as the device's SNMP texts are, so that a name reads, hashes
            // and uploads the same whichever way it arrived.
            f.name = DeviceText::fromDevice(buf + pos + IdentityHeader, nameLen);
            out.append(f);
            // Header, name and terminator are consumed: with the name AB, that is 8 + 2 + 1 = 11
            // bytes.
            pos += IdentityHeader + nameLen + 1;
        } else {
            // A frame the station does not know: it answers, and carries nothing.
            XelLinkFrame f;
            f.kind = XelLinkFrame::Other;
            f.command = command;
            out.append(f);
            pos += 2;
        }
    }
    if (pos > 0)
        m_buffer.remove(0, pos);
    // What remains after parsing is one incomplete frame. Beyond MaxBuffered it is all counted as
    // discarded and cleared, which bounds memory when a frame is never completed.
    if (m_buffer.size() > MaxBuffered) {
        m_discarded += m_buffer.size();
        m_buffer.clear();
    }
}

// Returns the count of dropped bytes, which are also counted as discarded.
int XelFrameReader::dropPartial()
{
    const int n = int(m_buffer.size());
    m_discarded += n;
    m_buffer.clear();
    return n;
}

namespace XelFrameWriter {

QByteArray getInfo() { return twoBytes(XelLinkCommand::GetInfo); }
QByteArray getData() { return twoBytes(XelLinkCommand::GetData); }
QByteArray commit() { return twoBytes(XelLinkCommand::Commit); }
QByteArray resetStatistics() { return twoBytes(XelLinkCommand::ResetStatistics); }
QByteArray disconnectLoopPower() { return twoBytes(XelLinkCommand::DisconnectLoopPower); }

QByteArray setParam(quint8 parameter, quint8 value)
{
    QByteArray f = twoBytes(XelLinkCommand::SetParam);
    f.append(char(parameter));
    f.append(char(value));
    return f;
}

QByteArray setParam(XelLinkParam parameter, quint8 value)
{
    return setParam(quint8(parameter), value);
}

// This is the reverse of the reader's identity frame: six little-endian identity bytes, the name,
// then a 0. A 0 inside name would end the name there for the reader.
QByteArray identity(quint64 id, const QByteArray &name)
{
    QByteArray f = twoBytes(XelLinkCommand::GetInfo);
    for (int i = 0; i < 6; ++i)
        f.append(char((id >> (8 * i)) & 0xff));
    f.append(name);
    f.append('\0');
    return f;
}

} // namespace XelFrameWriter

int voltsToTenths(double volts)
{
    // 11.25 V becomes 112.5 tenths, which rounds to 113.
    return int(std::round(volts * 10.0)); // std::round: halves away from zero
}

QList<QByteArray> XelLinkSettings::frames() const
{
    using XelFrameWriter::setParam;
    // Each battery threshold is sent as two bytes, low byte first: 30.0 V is 300 = 0x012C, sent as
    // 0x2C and then 0x01.
    const int low = voltsToTenths(voltLow);
    const int high = voltsToTenths(voltHigh);
    QList<QByteArray> f;
    // Twelve status frames, two for the 220 V inputs and two more status frames make at most 16
    // SetParam frames, plus Commit.
    f.reserve(17);
    if (statusValuesKnown) {
        const XelLinkParam loops[4] = {XelLinkParam::LoopType1, XelLinkParam::LoopType2, XelLinkParam::LoopType3,
                                       XelLinkParam::LoopType4};
        for (int i = 0; i < 4; ++i)
            f << setParam(loops[i], quint8(loopType[i]));
        f << setParam(XelLinkParam::HumidityLow, quint8(humidLow))
          << setParam(XelLinkParam::HumidityHigh, quint8(humidHigh))
          << setParam(XelLinkParam::TemperatureLow, quint8(tempLow))
          << setParam(XelLinkParam::TemperatureHigh, quint8(tempHigh))
          << setParam(XelLinkParam::BatteryLowLowByte, quint8(low & 0xff))
          << setParam(XelLinkParam::BatteryLowHighByte, quint8((low >> 8) & 0xff))
          << setParam(XelLinkParam::BatteryHighLowByte, quint8(high & 0xff))
          << setParam(XelLinkParam::BatteryHighHighByte, quint8((high >> 8) & 0xff));
    }
    if (ac220Known)
        f << setParam(XelLinkParam::Input1Control, quint8(ac220Control[0] & 1))
          << setParam(XelLinkParam::Input2Control, quint8(ac220Control[1] & 1));
    if (statusValuesKnown)
        f << setParam(XelLinkParam::AuxPowerMode, quint8(auxPowerMode))
          << setParam(XelLinkParam::LoopPowerOffTime, quint8(loopPowerOffTime));
    // Commit follows only when at least one SetParam was added; with nothing known the list stays
    // empty.
    if (!f.isEmpty())
        f << XelFrameWriter::commit();
    return f;
}

QString XelLinkFrame::nodeName(quint64 identity, const QString &reported)
{
    // A name made only of whitespace counts as none: identity 42 with the name "  " gives "XEL-08
    // 42". A name that is kept is returned untrimmed.
    if (!reported.trimmed().isEmpty())
        return reported;
    return QStringLiteral("XEL-08 ") + QString::number(identity);
}
