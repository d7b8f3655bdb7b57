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

// The request codes. A run of like objects (the four loops, the trap
// recipients, the SMS events) is named by its first code and, where a range is
// read as a whole, its last.
enum Code {
    Name = 45,
    LoopName1 = 46, // .. 49
    LoopName4 = 49,
    ConfigHash = 50,
    LoopType1 = 51, // .. 54
    LoopType4 = 54,
    LoopSound1 = 55, // .. 58
    LoopSound4 = 58,
    LoopState1 = 59, // .. 62
    LoopState4 = 62,
    Humidity = 63,
    Temperature = 64,
    Battery = 65,
    Input1State = 66,
    Input2State = 67,
    HumidityLow = 68,
    HumidityHigh = 69,
    TemperatureLow = 70,
    TemperatureHigh = 71,
    BatteryLow = 72,
    BatteryHigh = 73,
    Input1Mode = 74,
    Input2Mode = 75,
    Input1Name = 76,
    Input2Name = 77,
    // The settings objects E.5.10.k.0, k = 5 .. 54.
    NetMask = 78,
    NetGateway = 79,
    NetDns = 80,
    Login = 81,
    Password = 82,
    EthernetMonitor = 83,
    MonitorServer = 84,
    MonitorPort = 85,
    GprsMonitor = 86,
    GprsMode = 87,
    GprsApn = 88,
    GprsUser = 89,
    GprsPassword = 90,
    GprsServer = 91,
    GprsPort = 92,
    Snmp = 93,
    TrapRecipient1 = 94, // .. 97
    TrapRecipient4 = 97,
    Smtp = 98,
    SmtpDeviceName = 99,
    SmtpServer = 100,
    SmtpPort = 101,
    DeviceEmail = 102,
    SmtpLogin = 103,
    SmtpPassword = 104,
    NotifyEmail1 = 105,
    NotifyEmail2 = 106,
    Telnet = 107,
    SerialBaud = 108,
    SerialData = 109,
    SerialParity = 110,
    SerialStop = 111,
    SerialFlow = 112,
    Sms = 113,
    SmsNumber1 = 114,
    SmsNumber2 = 115,
    // Whether an event goes out as an SMS: loops 1 to 4, humidity, temperature,
    // battery, 220 V inputs 1 and 2.
    SmsEventFirst = 116,
    SmsEventLast = 124,
    Login2 = 125,
    Password2 = 126,
    Dhcp = 127,
    // The statistics objects E.5.9.k.0, k = 1 .. 18.
    StatFirst = 128,
    Uptime = 135,
    DeviceTime = 136,
    StatLast = 145,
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
    MeterCommand = 165,
    CodeEnd // one past the last code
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
