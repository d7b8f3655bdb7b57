// Feeds arbitrary datagrams to the answer walk and then to the XEL-08's answer
// decoding, routed by request code as the form routes them: the statistics
// texts, the meter's readings and results, device texts, and the numbers that
// go to the loops, inputs, sensors and CTS probes. The code is the one whose
// object the answer names; an answer naming no known object takes its request
// id as the code, so every route is reached.
#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdlib>

#include "snmp/snmpmessage.h"
#include "snmp/snmpoid.h"
#include "xel/devicetext.h"
#include "xel/xelmeter.h"
#include "xel/xelrequests.h"
#include "xel/xelstattext.h"
#include "xel/xeltraps.h"
#include "xelalarmbench.h"

namespace {

QHash<QByteArray, int> codesByObject()
{
    QHash<QByteArray, int> codes;
    XelRequests::PollState all;
    all.typeConfirmed = true;
    all.kdtPresent = true;
    all.probes = 4;
    all.statisticsShown = true;
    all.meterShown = true;
    const QList<XelRequests::List> lists{XelRequests::download(), XelRequests::poll(all),
                                         XelRequests::startPolling(), XelRequests::statistics(),
                                         XelRequests::meterReads(), XelRequests::ctsSettings(4),
                                         XelRequests::ctsValues(4), XelRequests::modelCheck()};
    for (const XelRequests::List &list : lists)
        for (const XelRequests::Request &r : list)
            codes.insert(SnmpOid(r.oid).toByteArray(), r.code);
    return codes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QHash<QByteArray, int> codes = codesByObject();
    static const QStringList templates = XelStatText::translatedTemplates();
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    SnmpMessage::Response r;
    if (SnmpMessage::parseResponse(datagram, &r) != SnmpMessage::Ok)
        return 0;
    const int code = codes.value(r.oid.toByteArray(), r.requestId & 0xff);
    const int i = r.index;

    if (r.kind == SnmpMessage::Response::Text) {
        const QString s = DeviceText::fromDevice(r.text.toLatin1());
        if (s.size() > r.text.size())
            std::abort();
        if (code >= XelRequests::StatFirst && code <= XelRequests::StatLast && code != XelRequests::DeviceTime) {
            const QString shown = XelStatText::format(templates, s);
            if (shown.size() > XelStatText::MaxShown)
                std::abort();
        } else if (code == XelRequests::MeterValues) {
            const QList<XelMeter::Pair> pairs = XelMeter::readings(s);
            for (const XelMeter::Pair &p : pairs)
                if (p.present)
                    XelMeter::number(p.value);
        } else if (code == XelRequests::MeterCommand) {
            const XelMeter::Result result = XelMeter::result(s);
            bool ends = false;
            XelMeter::statusText(result.status, 3, &ends);
        } else {
            XelTraps::escapeControls(s);
        }
        return 0;
    }

    int v = r.kind == SnmpMessage::Response::Number ? r.number : -1;
    if (r.kind == SnmpMessage::Response::Unsigned)
        v = int(qMin<quint32>(r.unsignedNumber, 2147483647u));
    const bool noValue = r.kind == SnmpMessage::Response::NoValue;
    XelAlarmBench b(0x4);
    XelAlarms &alarms = b.alarms;
    XelAlarms::Display &display = b.display;
    switch (code) {
    case 59: case 60: case 61: case 62: alarms.loop(code - 59, unsigned(v), &display); break;
    case XelRequests::Humidity: alarms.humidity(v, &display); break;
    case XelRequests::Temperature: alarms.temperature(v, &display); break;
    case XelRequests::Battery:
        if (v <= 2200)
            alarms.battery(v, &display);
        break;
    case XelRequests::Input1State:
    case XelRequests::Input2State: alarms.input(code - 66, v, &display); break;
    case XelRequests::CtsValue:
    case XelRequests::CtsLastValue:
        // A probe without a value has no reading, never a reading of -1.
        alarms.cts(b.probeList, noValue ? XelAlarms::CtsNoReading : v, i, &display);
        if (noValue && i >= 0 && i < 4 && b.probes[i].state != 3)
            std::abort();
        break;
    default: break;
    }
    if (alarms.loopAlarmBits & 0xf0)
        std::abort();
    return 0;
}
