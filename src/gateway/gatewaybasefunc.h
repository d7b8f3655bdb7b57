#pragma once

#include "snmp/basedevice.h"

// Between BaseDevice and the gateway window: the gateway's enterprise traps, the
// failed state of its 16 E1 ports and 16 D channels with their failure and
// recovery edges, and the up-time text.
class GatewayBaseFunc : public BaseDevice
{
    Q_OBJECT
public:
    GatewayBaseFunc(GatewayDesc *desc, QWidget *parent = nullptr);
    ~GatewayBaseFunc() override;

    void processSnmpTrap(TrapDesc trap) override;
    void requestTimedOut() override;
    void startPolling() override;

    // A state report of one port; true when it changed the port's state, in which
    // case the event went out and enableAlarm / ntAlarm was emitted.
    bool e1PortEvent(quint8 port, bool failed);
    bool dChannelEvent(quint8 port, bool failed);
    static QString uptimeText(qint64 hundredths);
    // Queues the 32 timeslot states from table index `first` on.
    void requestTimeslotStates(int first);

    quint16 e1FailMask = 0;
    quint16 dChannelFailMask = 0;

private:
    bool failureEdge(bool dChannel, quint8 port, bool failed);
};
