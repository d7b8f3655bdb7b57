#pragma once

#include <QList>
#include <QString>

// The XEL-08's SNMP objects and the request lists a XEL-08 form queues. Every
// object lies under the controller's private arc; each read is tagged with the
// request code by which its answer is dispatched.
namespace XelRequests {

struct Request
{
    QString oid; // dotted, starting with ".1.3"
    int code = 0;
    bool operator==(const Request &o) const { return oid == o.oid && code == o.code; }
};
using List = QList<Request>;

enum Code {
    Name = 45,
    ConfigHash = 50,
    LoopState1 = 59,
    Humidity = 63,
    Temperature = 64,
    Battery = 65,
    Input1State = 66,
    Input2State = 67,
    StatFirst = 128,
    StatLast = 145,
    DeviceTime = 136,
    Model = 147,
    FwVersion = 148,
    SerialNumber = 149,
    DeviceType = 150,
    AuxPowerMode = 151,
    LoopPowerOffTime = 152,
    CtsCount = 153,
    CtsValue = 154,
    CtsLastValue = 155,
    CtsLow = 156,
    CtsHigh = 157,
    CtsName = 158,
    CtsPresent = 159,
    MeterPresent = 160,
    MeterState = 161,
    MeterNumber = 162,
    MeterTime = 163,
    MeterValues = 164,
    MeterCommand = 165
};

// ".1.3.6.1.4.1.32473" followed by `tail` (".5.2.2.0").
QString oid(const char *tail);
// The object read under `code`; empty for a code without a fixed object (146, the
// CTS probe codes 154 to 158, unknown codes).
QString oidOfCode(int code);
Request request(int code);

// What the one-second poll queues once it is due, in order.
struct PollState
{
    bool typeConfirmed = false;
    bool kdtPresent = false;
    int probes = 0;
    bool statisticsShown = false;
    bool meterShown = false;
    bool ctsPollPending = false;
};
List poll(const PollState &state);

List startPolling();     // 148, 149, the statistics, the meter presence
List statistics();       // the 18 statistics reads, device uptime and clock last
List meterPresence();    // 160
List meterReads();       // 161 .. 164
List powerSettings();    // 151, 152
List ctsSettings(int probes); // 156, 157, 158 per probe
List ctsValues(int probes);   // 154 .. 154, 155 for the last probe
List download();         // the full settings read: 77 requests
List modelCheck();       // 147

} // namespace XelRequests
