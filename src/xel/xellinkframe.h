#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The frames of the XEL-08's own TCP link. Every frame begins with 0xFE and a
// command byte; frames carry neither a length nor a checksum, and numbers are
// little-endian.
constexpr quint8 XelLinkFrameStart = 0xFE;

enum class XelLinkCommand : quint8 {
    GetInfo = 0x10,             // station: identity request; device: identity frame
    GetData = 0x11,             // station: status request; device: status frame
    SetParam = 0x20,            // FE 20 pp vv
    Commit = 0x30,
    ResetStatistics = 0x31,
    DisconnectLoopPower = 0x32,
};

// The settings a SetParam frame writes (FE 20 pp vv), by their parameter
// number pp.
enum class XelLinkParam : quint8 {
    LoopType1 = 0x10, // the type of each loop, 1 to 4
    LoopType2 = 0x11,
    LoopType3 = 0x12,
    LoopType4 = 0x13,
    HumidityLow = 0x15,  // thresholds, %
    HumidityHigh = 0x16,
    AuxPowerMode = 0x17,     // the auxiliary power output's mode
    LoopPowerOffTime = 0x18, // how long the loops' power is cut, seconds
    TemperatureLow = 0x20,   // thresholds, degrees
    TemperatureHigh = 0x21,
    BatteryLowLowByte = 0x30, // the battery's thresholds in tenths of a volt, a byte each
    BatteryHighLowByte = 0x31,
    BatteryLowHighByte = 0x32,
    BatteryHighHighByte = 0x33,
    Input1Control = 0x40, // the control of each 220 V input, 1 and 2
    Input2Control = 0x41,
};

// The 22-byte status frame, decoded.
struct XelStatusFrame
{
    static constexpr int Size = 22;
    quint8 loopType[4] = {};   // high four bits of bytes 2..5
    quint8 loopState[4] = {};  // low four bits of bytes 2..5
    qint8 humidLow = 0;
    qint8 humidHigh = 0;
    quint8 humidity = 0;       // 255: sensor inactive
    qint8 tempLow = 0;
    qint8 tempHigh = 0;
    qint8 temperature = 0;
    qint16 voltLow = 0;        // tenths of a volt
    qint16 voltHigh = 0;
    qint16 voltage = 0;
    quint8 input220State[2] = {}; // low four bits of bytes 18, 19
    qint8 auxPowerMode = 0;
    qint8 loopPowerOffTime = 0;

    static XelStatusFrame decode(const char *frame); // exactly Size bytes
    QByteArray encode() const;                        // for peers and tests
};

// One frame taken from the byte stream.
struct XelLinkFrame
{
    enum Kind { Identity, Status, Other };
    Kind kind = Other;
    quint8 command = 0;
    quint64 identity = 0;     // 48 bits: low 32 + high 16 << 32
    QString name;             // Windows-1251, like the SNMP texts; up to the terminating 0
    XelStatusFrame status;

    // The name of a node known by its link: the one its identity frame carries,
    // or, where that one is empty or blank, "XEL-08" and the identity in decimal
    // (as the logs show it), so that no tree row, log line or alarm text goes
    // without a name.
    static QString nodeName(quint64 identity, const QString &reported);
};

// Splits the link's byte stream into frames. Bytes may arrive a few at a time or
// several frames at once; a frame is only decoded once all of its bytes have been
// received. Bytes before a 0xFE are skipped. An identity frame whose name has no
// terminating 0 within MaxNameBytes is dropped, as is a frame left incomplete when
// the owner calls dropPartial().
class XelFrameReader
{
public:
    static constexpr int MaxNameBytes = 255;
    static constexpr int MaxBuffered = 4096;

    // Appends received bytes and returns the frames now complete, in order.
    QList<XelLinkFrame> feed(const QByteArray &bytes);
    // Same, into `out` (cleared first); avoids a list per read on busy links.
    void feed(const char *data, int size, QList<XelLinkFrame> &out);

    // Bytes held back as the start of an incomplete frame.
    int pendingBytes() const { return int(m_buffer.size()); }
    // Forgets an incomplete frame (a frame that stayed short); returns its size.
    int dropPartial();
    // Bytes skipped or dropped so far because they made no frame.
    qint64 discardedBytes() const { return m_discarded; }

private:
    QByteArray m_buffer;
    qint64 m_discarded = 0;
};

// The station's frames.
namespace XelFrameWriter {
QByteArray getInfo();
QByteArray getData();
QByteArray setParam(XelLinkParam parameter, quint8 value);
QByteArray setParam(quint8 parameter, quint8 value); // any number, as a peer may send
QByteArray commit();
QByteArray resetStatistics();
QByteArray disconnectLoopPower();
QByteArray identity(quint64 identity, const QByteArray &name); // a device's, for peers
}

// The settings a station writes over the link, as the form holds them.
struct XelLinkSettings
{
    int loopType[4] = {};
    int humidLow = 0;
    int humidHigh = 0;
    int tempLow = 0;
    int tempHigh = 0;
    double voltLow = 0.0;  // volts
    double voltHigh = 0.0;
    int ac220Control[2] = {}; // the control combo boxes' index: 0 "OFF", 1 "ON"
    int auxPowerMode = 0;
    int loopPowerOffTime = 2;
    // Only values the station has read from the device go back to it: a node
    // that has not yet sent a status frame (or whose inputs' control modes were
    // never read) would otherwise have the station's zeros written over them.
    bool statusValuesKnown = true; // loop types, thresholds, output mode, off time
    bool ac220Known = true;        // the 220 V inputs' control modes

    // The SetParam frames in the order the device expects them, each 4 bytes,
    // followed by Commit: sixteen when every value is known, none (and no
    // Commit) when none is.
    QList<QByteArray> frames() const;
};

// Volts to tenths of a volt, halves away from zero.
int voltsToTenths(double volts);
