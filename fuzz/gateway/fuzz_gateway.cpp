// Feeds arbitrary datagrams to what a gateway makes of them: a GetResponse's
// value through the answer decoding of every request code, and a trap through
// the trap decoding and the E1 / D-channel failure edges.
#include <QByteArray>
#include <QString>

#include <cstdlib>

#include "gateway/gatewaydecode.h"
#include "gateway/gatewayrequests.h"
#include "gateway/gatewaytraps.h"
#include "snmp/snmpmessage.h"

namespace {

void answer(const SnmpMessage::Response &r)
{
    using namespace GatewayDecode;
    const int value = r.kind == SnmpMessage::Response::Number ? r.number
        : r.kind == SnmpMessage::Response::Unsigned           ? int(qMin<quint32>(r.unsignedNumber, 2147483647u))
                                                               : -1;
    QString unit = QStringLiteral("KByte");
    for (int code = 0; code <= GatewayRequests::DeviceType; ++code) {
        const LabelUpdate u = labelAnswer(code, value, &unit);
        if (u.action != LabelUpdate::None && !u.label)
            std::abort();
    }
    quint32 color = 0;
    e1StateColor(value, &color);
    timeslotColor(value, &color);
    dChannelColor(value, &color);
    sipChannelColor(value, &color);
    if (uptimeText(value).isEmpty())
        std::abort();
    if (r.kind == SnmpMessage::Response::Text && macText(r.text).isEmpty())
        std::abort();
}

void trap(const TrapDesc &t)
{
    using namespace GatewayTraps;
    const TrapEvent ev = decode(t.specificTrap, t.firstValue, t.lastValue);
    if (ev.text.isEmpty())
        std::abort();
    if (ev.edge == TrapEvent::NoEdge)
        return;
    quint16 mask = quint16(t.genericTrap);
    int alarm = 0, notify = 0;
    const int bit = ev.edge == TrapEvent::E1Port ? E1AlarmBit : DChannelAlarmBit;
    const EdgeResult edge = applyEdge(&mask, bit, ev.port, ev.failed, &alarm, &notify);
    if (ev.port > 15 && edge != NoChange)
        std::abort();
    if (edge == FailureEdge && !(alarm & bit))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    SnmpMessage::Response r;
    if (SnmpMessage::parseResponse(datagram, &r) == SnmpMessage::Ok)
        answer(r);
    TrapDesc t;
    if (SnmpMessage::parseTrap(datagram, &t) == SnmpMessage::Ok)
        trap(t);
    return 0;
}
