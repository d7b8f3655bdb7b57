#pragma once

#include <QList>
#include <QString>

// One GetRequest that a gateway form queues: the dotted object identifier and the
// request code that selects what the answer updates.
struct GatewayRequest
{
    QString oid;
    int code = 0;
    bool operator==(const GatewayRequest &o) const { return code == o.code && oid == o.oid; }
};

// The gateway's polling plan: request codes, object identifiers and the batches
// of each inner page. Nothing here sends; the form queues what these return.
namespace GatewayRequests {

enum Code {
    Timeslot = 0,
    SipChannel = 1,
    MediaCore0Probe = 2,
    MediaCore1Probe = 3,
    E1StateFirst = 4,
    E1StateLast = 19,
    DChannel = 20,
    TempCore0 = 21,
    TempCore1 = 22,
    TempAir = 23,
    TempCpu = 24,
    MemoryUnits = 25,
    MemoryTotal = 26,
    MemoryUsed = 27,
    SdTotal = 28,
    SdUsed = 29,
    Lan0 = 31,
    Lan1 = 32,
    CallsSuccess = 33,
    CallsNormal = 34,
    CallsFail = 35,
    MediaCore0State = 41,
    MediaCore1State = 42,
    MacAddress = 43,
    UpTime = 146,
    DeviceType = 150
};

constexpr int StreamCount = 16;
constexpr int TimeslotsPerStream = 32;
constexpr int DspCores = 12;
constexpr int ChannelsPerCore = 39;
constexpr int TimeslotCount = StreamCount * TimeslotsPerStream;   // 512
constexpr int SipChannelCount = DspCores * ChannelsPerCore;       // 468

GatewayRequest deviceType();
GatewayRequest e1State(int stream);             // code 4 + stream, index stream + 1
GatewayRequest macAddress(bool converter);      // code 43
GatewayRequest lan0State(bool converter);       // code 31
GatewayRequest sipProbe(int core);              // code 2 (index 1) or 3 (index 235)

QList<GatewayRequest> e1States(bool converter);
QList<GatewayRequest> dChannelStates(bool converter, const bool streamPresent[StreamCount]);
QList<GatewayRequest> deviceParameters(bool converter);
QList<GatewayRequest> tdmStates(bool converter, const bool streamPresent[StreamCount]);
QList<GatewayRequest> timeslotStates(int first);
QList<GatewayRequest> sipStates(bool converter, const bool mediaCorePresent[2]);
QList<GatewayRequest> sipChannelRun(int first);

} // namespace GatewayRequests
