#include "xel/xelrequests.h"

namespace XelRequests {

namespace {

const char Arc[] = ".1.3.6.1.4.1.32473";

// Codes of the settings objects E.5.10.k.0 that are not 73 + k.
int settingsCode(int k)
{
    switch (k) {
    case 14: return 91;
    case 15: return 92;
    case 16: return 87;
    case 17: return 88;
    case 18: return 89;
    case 19: return 90;
    case 27: return 103;
    case 28: return 104;
    case 29: return 100;
    case 30: return 101;
    case 31: return 102;
    default: return 73 + k;
    }
}

QString fixedOid(int code)
{
    const QString e = QLatin1String(Arc);
    if (code >= 46 && code <= 49)
        return e + QStringLiteral(".5.3.1.1.5.%1").arg(code - 46);
    if (code >= 51 && code <= 54)
        return e + QStringLiteral(".5.3.1.1.2.%1").arg(code - 51);
    if (code >= 55 && code <= 58)
        return e + QStringLiteral(".5.3.1.1.4.%1").arg(code - 55);
    if (code >= LoopState1 && code <= LoopState1 + 3)
        return e + QStringLiteral(".5.3.1.1.3.%1").arg(code - LoopState1);
    if (code >= 78 && code <= 127) {
        for (int k = 5; k <= 54; ++k)
            if (settingsCode(k) == code)
                return e + QStringLiteral(".5.10.%1.0").arg(k);
    }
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
    case 68: return e + QStringLiteral(".5.4.2.0");
    case 69: return e + QStringLiteral(".5.4.3.0");
    case 70: return e + QStringLiteral(".5.5.2.0");
    case 71: return e + QStringLiteral(".5.5.3.0");
    case 72: return e + QStringLiteral(".5.6.2.0");
    case 73: return e + QStringLiteral(".5.6.3.0");
    case 74: return e + QStringLiteral(".5.7.1.1.2.0");
    case 75: return e + QStringLiteral(".5.7.1.1.2.1");
    case 76: return e + QStringLiteral(".5.7.1.1.4.0");
    case 77: return e + QStringLiteral(".5.7.1.1.4.1");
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
    if (!s.typeConfirmed)
        return {request(DeviceType)};
    List list{request(ConfigHash)};
    for (int code = LoopState1; code <= LoopState1 + 3; ++code)
        list << request(code);
    list << request(Humidity);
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
    for (int k = 1; k <= 18; ++k)
        if (k != 8 && k != 9)
            list << request(StatFirst - 1 + k);
    list << request(StatFirst + 7) << request(DeviceTime); // uptime and clock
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
    for (int code = 46; code <= 49; ++code)
        list << request(code);
    for (int code = 51; code <= 58; ++code)
        list << request(code);
    for (int code = 68; code <= 127; ++code)
        list << request(code);
    list << powerSettings() << request(CtsPresent) << meterPresence();
    return list;
}

List modelCheck()
{
    return {request(Model)};
}

} // namespace XelRequests
