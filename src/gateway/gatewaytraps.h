#pragma once

#include <QString>
#include <QtGlobal>

#include "core/eventtable.h"

// The gateway's enterprise traps and its E1 / D-channel failure edges, window-less.
namespace GatewayTraps {

constexpr int NoChannel = EventTable::NoChannel;
constexpr int E1AlarmBit = 0x2;
constexpr int DChannelAlarmBit = 0x8;

// The gateway's enterprise-specific trap numbers.
enum SpecificTrap {
    ProgramExit = 1,
    MediaProcessorStatus = 4,
    E1Status = 5,
    DChannelStatus = 6,
    FreeMemoryLow = 7,
    TemperatureCrossed = 9,
    E1LoadExceeded = 11,
    SipLoadExceeded = 12,
};

struct TrapEvent
{
    enum Edge { NoEdge, E1Port, DChannel };
    int code = EventCode::UnknownTrap;
    int channel = NoChannel;
    QString text;        // the wording after the event stamp
    Edge edge = NoEdge;  // which failure edge the trap reports, if any
    quint8 port = 0;     // F - 1, modulo 256
    bool failed = false;
};

// Reads one enterprise-specific trap (generic trap 6) by its specific-trap number
// and its first (F) and last (L) INTEGER values.
TrapEvent decode(int specificTrap, int firstValue, int lastValue);

enum EdgeResult { NoChange, FailureEdge, RecoveryEdge };

// One state report of port `port` (0 to 15) into `mask`. A change of state sets or
// clears the port's bit, sets `alarmBit` in both alarm words on a failure and
// clears it from the active word once no port of the mask is failed any more.
EdgeResult applyEdge(quint16 *mask, int alarmBit, quint8 port, bool failed, int *alarmFlags, int *notifyFlags);

} // namespace GatewayTraps
