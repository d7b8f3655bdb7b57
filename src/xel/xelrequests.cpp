/*
 * Maps each request code to its object under the private arc and builds the request lists a form
 * queues. fixedOid resolves a code first by range (loops, settings, statistics), then from a table
 * of single objects; a code with no match gets a null oid. Every list builder goes through request
 * or oid, so each Request carries both the object read and the code its answer is dispatched by.
 * The CTS probe lists build their oids from the probe index, because those codes have no fixed
 * object.
 */
#include "xel/xelrequests.h"

namespace XelRequests {

namespace {

const char Arc[] = ".1.3.6.1.4.1.32473";

// The settings objects E.5.10.k.0 whose code is not 73 + k.
struct SettingsObject
{
    int k;
    Code code;
};
// Only k 14 to 19 and 27 to 31 break the code order; every other k follows NetMask + (k - 5).
const SettingsObject movedSettings[] = {
    {14, GprsServer}, {15, GprsPort},   {16, GprsMode},  {17, GprsApn},     {18, GprsUser},   {19, GprsPassword},
    {27, SmtpLogin},  {28, SmtpPassword}, {29, SmtpServer}, {30, SmtpPort}, {31, DeviceEmail}};

int settingsCode(int k)
{
    for (const SettingsObject &o : movedSettings)
        if (o.k == k)
            return o.code;
    // For example, k = 5 gives 78 (NetMask) and k = 20 gives 78 + 15 = 93 (Snmp).
    return NetMask + (k - 5); // E.5.10.5.0 is the net mask, the others follow in order
}

QString fixedOid(int code)
{
    const QString e = QLatin1String(Arc);
    // The loop tables are indexed from 0, so LoopName3 (48) reads .5.3.1.1.5.2.
    if (code >= LoopName1 && code <= LoopName4)
        return e + QStringLiteral(".5.3.1.1.5.%1").arg(code - LoopName1);
    if (code >= LoopType1 && code <= LoopType4)
        return e + QStringLiteral(".5.3.1.1.2.%1").arg(code - LoopType1);
    if (code >= LoopSound1 && code <= LoopSound4)
        return e + QStringLiteral(".5.3.1.1.4.%1").arg(code - LoopSound1);
    if (code >= LoopState1 && code <= LoopState4)
        return e + QStringLiteral(".5.3.1.1.3.%1").arg(code - LoopState1);
    // A settings code is found by trying every k from 5 to 54 through settingsCode. GprsMode (87)
    // matches only at k = 16, since the formula's k = 14 is taken by GprsServer.
    if (code >= NetMask && code <= Dhcp) {
        for (int k = 5; k <= 54; ++k)
            if (settingsCode(k) == code)
                return e + QStringLiteral(".5.10.%1.0").arg(k);
    }
    // Statistics objects are numbered from 1: StatFirst (128) reads .5.9.1.0 and StatLast (145)
    // reads .5.9.18.0.
    if (code >= StatFirst && code <= StatLast)
        return e + QStringLiteral(".5.9.%1.0").arg(code - StatFirst + 1);
    switch (code) {
    case Name: return e + QStringLiteral(".5.1.3.0");
    case ConfigHash: return e + QStringLiteral(".5.2.2.0");
    case Humidity: return e + QStringLiteral(".5.4.1.0");
    case Temperature: return e + QStringLiteral(".5.5.1.0");
    case Battery: return e + QStringLiteral(".5.6.1.0");
    case Input1State: return e + QStringLiteral(".5.7.1.1.3.0");
    case Input2State: return e + QStringLiteral(".5.7.1.1.3.1");
    case HumidityLow: return e + QStringLiteral(".5.4.2.0");
    case HumidityHigh: return e + QStringLiteral(".5.4.3.0");
    case TemperatureLow: return e + QStringLiteral(".5.5.2.0");
    case TemperatureHigh: return e + QStringLiteral(".5.5.3.0");
    case BatteryLow: return e + QStringLiteral(".5.6.2.0");
    case BatteryHigh: return e + QStringLiteral(".5.6.3.0");
    case Input1Mode: return e + QStringLiteral(".5.7.1.1.2.0");
    case Input2Mode: return e + QStringLiteral(".5.7.1.1.2.1");
    case Input1Name: return e + QStringLiteral(".5.7.1.1.4.0");
    case Input2Name: return e + QStringLiteral(".5.7.1.1.4.1");
    case Model: return e + QStringLiteral(".5.1.4.0");
    case FwVersion: return e + QStringLiteral(".5.1.1.0");
    case SerialNumber: return e + QStringLiteral(".5.10.2.0");
    case DeviceType: return e + QStringLiteral(".100.4.0");
    case AuxPowerMode: return e + QStringLiteral(".5.10.55.0");
    case LoopPowerOffTime: return e + QStringLiteral(".5.10.56.0");
    case CtsCount: return e + QStringLiteral(".5.5.4.0");
    case CtsPresent: return e + QStringLiteral(".5.2.4.0");
    case MeterPresent: return e + QStringLiteral(".5.2.5.0");
    case MeterState: return e + QStringLiteral(".5.11.1.0");
    case MeterNumber: return e + QStringLiteral(".5.11.2.0");
    case MeterTime: return e + QStringLiteral(".5.11.3.0");
    case MeterValues: return e + QStringLiteral(".5.11.4.0");
    case MeterCommand: return e + QStringLiteral(".5.11.8.0");
    // Code 146, the CTS probe codes 154 to 158 and any unknown code fall through to a null string.
    default: return QString();
    }
}

} // namespace

QString oid(const char *tail)
{
    return QLatin1String(Arc) + QLatin1String(tail);
}

QString oidOfCode(int code)
{
    return fixedOid(code);
}

Request request(int code)
{
    return Request{fixedOid(code), code};
}

List poll(const PollState &s)
{
    // Until the device type is confirmed, a poll asks for DeviceType and nothing else.
    if (!s.typeConfirmed)
        return {request(DeviceType)};
    List list{request(ConfigHash)};
    for (int code = LoopState1; code <= LoopState4; ++code)
        list << request(code);
    list << request(Humidity);
    // With kdtPresent set, Temperature is left out; the probe values are queued at the end
    // instead, when there are probes and no CTS poll is pending.
    if (!s.kdtPresent)
        list << request(Temperature);
    list << request(Battery) << request(Input1State) << request(Input2State);
    if (s.statisticsShown)
        list << statistics();
    if (s.meterShown)
        list << meterReads();
    if (!s.ctsPollPending && s.kdtPresent && s.probes > 0)
        list << ctsValues(s.probes);
    return list;
}

List startPolling()
{
    return List{request(FwVersion), request(SerialNumber)} + statistics() + meterPresence();
}

List statistics()
{
    List list;
    // Uptime and DeviceTime are skipped in the loop and appended afterwards, so all 18 reads are
    // queued with those two last.
    for (int code = StatFirst; code <= StatLast; ++code)
        if (code != Uptime && code != DeviceTime)
            list << request(code);
    list << request(Uptime) << request(DeviceTime);
    return list;
}

List meterPresence()
{
    return {request(MeterPresent)};
}

List meterReads()
{
    return {request(MeterState), request(MeterNumber), request(MeterTime), request(MeterValues)};
}

List powerSettings()
{
    return {request(AuxPowerMode), request(LoopPowerOffTime)};
}

List ctsSettings(int probes)
{
    List list;
    for (int i = 0; i < probes; ++i) {
        // Three reads per probe, with probes indexed from 0: for 2 probes, six requests ending at
        // .5.8.1.1.5.1.
        list << Request{oid(".5.8.1.1.3.") + QString::number(i), CtsLow}
             << Request{oid(".5.8.1.1.4.") + QString::number(i), CtsHigh}
             << Request{oid(".5.8.1.1.5.") + QString::number(i), CtsName};
    }
    return list;
}

List ctsValues(int probes)
{
    List list;
    for (int i = 0; i < probes; ++i)
        list << Request{oid(".5.8.1.1.2.") + QString::number(i), i == probes - 1 ? CtsLastValue : CtsValue};
    return list;
}

List download()
{
    List list{request(Name)};
    for (int code = LoopName1; code <= LoopName4; ++code)
        list << request(code);
    // LoopType1 to LoopSound4 spans codes 51 to 58, the types and the sound flags; the loop states
    // from 59 on are not part of the download.
    for (int code = LoopType1; code <= LoopSound4; ++code)
        list << request(code);
    for (int code = HumidityLow; code <= Dhcp; ++code)
        list << request(code);
    // Total: 1 name + 4 loop names + 8 types and sounds + 60 codes from 68 to 127 + 2 power
    // settings + CtsPresent + MeterPresent = 77 requests.
    list << powerSettings() << request(CtsPresent) << meterPresence();
    return list;
}

List modelCheck()
{
    return {request(Model)};
}

} // namespace XelRequests
