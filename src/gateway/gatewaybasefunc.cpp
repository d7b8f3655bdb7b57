/*
 * Handles the gateway's SNMP traps and turns port state reports into failure and recovery events.
 * An enterprise-specific trap is decoded by GatewayTraps into a code, channel and text. A trap
 * that carries an E1 or D-channel edge goes through failureEdge, which keeps each port's failed
 * bit in e1FailMask or dChannelFailMask and reports only changes, emitting enableAlarm on a
 * failure and ntAlarm on a recovery. The polling and time-out hooks do nothing here.
 */
#include "gateway/gatewaybasefunc.h"

#include <QCoreApplication>
#include <QDebug>

#include "core/gatewaydesc.h"
#include "gateway/gatewaydecode.h"
#include "gateway/gatewayrequests.h"
#include "gateway/gatewaytraps.h"

GatewayBaseFunc::GatewayBaseFunc(GatewayDesc *node, QWidget *parent) : BaseDevice(node, parent) {}

GatewayBaseFunc::~GatewayBaseFunc() = default;

void GatewayBaseFunc::processSnmpTrap(TrapDesc trap)
{
    if (debugOn())
        qDebug() << "processSnmpTrap" << "Trap:" << trap.specificTrap;
    if (!desc || !desc->stopComm)
        return; // communication stopped by the operator
    // Generic trap 6 is SNMPv1's enterprise-specific trap; every other kind goes to BaseDevice.
    if (trap.genericTrap != 6) {
        BaseDevice::processSnmpTrap(trap);
        return;
    }
    const QString stamp = eventPrefix();
    const GatewayTraps::TrapEvent ev =
        GatewayTraps::decode(trap.specificTrap, trap.firstValue, trap.lastValue);
    event.code = ev.code;
    event.channel = ev.channel;
    event.text = stamp + ev.text;
    if (ev.edge == GatewayTraps::TrapEvent::NoEdge) {
        sendEventToMain();
        return;
    }
    // Marks the trap's own event as unsent: a port edge sends it first, so it comes before the
    // edge's event; with no edge it is sent just below.
    event.pending = true;
    const bool changed = ev.edge == GatewayTraps::TrapEvent::E1Port ? e1PortEvent(ev.port, ev.failed)
                                                                     : dChannelEvent(ev.port, ev.failed);
    if (!changed)
        sendEventToMain();
}

void GatewayBaseFunc::requestTimedOut() {}

void GatewayBaseFunc::startPolling() {}

bool GatewayBaseFunc::e1PortEvent(quint8 port, bool failed) { return failureEdge(false, port, failed); }

bool GatewayBaseFunc::dChannelEvent(quint8 port, bool failed) { return failureEdge(true, port, failed); }

bool GatewayBaseFunc::failureEdge(bool dChannel, quint8 port, bool failed)
{
    // applyEdge keeps the port's bit in the chosen mask along with alarmBits and notifyBits;
    // NoChange means the report repeats the known state and makes no event.
    const GatewayTraps::EdgeResult edge = GatewayTraps::applyEdge(
        dChannel ? &dChannelFailMask : &e1FailMask,
        dChannel ? GatewayTraps::DChannelAlarmBit : GatewayTraps::E1AlarmBit, port, failed, &alarmBits,
        &notifyBits);
    if (edge == GatewayTraps::NoChange)
        return false;
    if (event.pending) {
        sendEventToMain();
        event.pending = false;
    }
    const bool down = edge == GatewayTraps::FailureEdge;
    // The port fills %1 after translation in the QObject context, e.g. E1 port 3 going down gives
    // " - E1 Port 3 failed" after the event prefix.
    const char *text = dChannel ? (down ? " - Status of the D channel #%1 failed" : " - Status of the D channel #%1 restore")
                                : (down ? " - E1 Port %1 failed" : " - E1 Port %1 restored");
    event.text = eventPrefix() + QCoreApplication::translate("QObject", text).arg(port);
    event.channel = port;
    event.code = dChannel ? (down ? EventCode::DChannelFailed : EventCode::DChannelRestored)
                          : (down ? EventCode::E1PortFailed : EventCode::E1PortRestored);
    sendEventToMain();
    if (down)
        emit enableAlarm(desc);
    else
        emit ntAlarm(desc);
    return true;
}

QString GatewayBaseFunc::uptimeText(qint64 hundredths) { return GatewayDecode::uptimeText(hundredths); }

// Queues the batch GatewayRequests builds, one addRequest per identifier and code, in the batch's
// order.
void GatewayBaseFunc::requestTimeslotStates(int first)
{
    const QList<GatewayRequest> list = GatewayRequests::timeslotStates(first);
    for (const GatewayRequest &r : list)
        addRequest(r.oid, r.code);
}
