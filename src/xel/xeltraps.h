#pragma once

#include <QString>
#include <QStringList>

#include "core/eventtable.h"
#include "snmp/trapdesc.h"

// The XEL-08's enterprise-specific traps: one event per trap, and the display the
// trap's value then goes to, exactly as a poll answer with that value would.
namespace XelTraps {

enum Display { NoDisplay, Humidity, Temperature, Battery, Input, Loop, Cts };

// The specific trap numbers of the enterprise-specific traps (generic trap 6).
enum Kind {
    HumidityThresholdKind = 1,
    TemperatureThresholdKind = 2,
    BatteryThresholdKind = 3,
    InputKind = 4,        // a 220 V input changed: its index, its state
    LoopKind = 5,         // a loop changed: its index, its condition
    CtsThresholdKind = 6, // a probe crossed a threshold: its index, its reading
    ProgramExitKind = 8
};

struct Decoded
{
    bool standard = false; // not enterprise-specific: the base handler takes it
    int code = EventCode::UnknownTrap;
    int channel = EventTable::NoChannel;
    QString text;          // without the date and time prefix
    Display display = NoDisplay;
    int index = 0;         // loop, input or probe index for the display
    int value = 0;         // the trap's last INTEGER value
    bool malformed = false; // a known kind whose values lie outside its tables
    bool valueMissing = false; // a known kind without the value it reports: no display
};

struct Names
{
    QStringList loops;  // stubName1 .. stubName4
    QStringList inputs; // ac220aName, ac220bName
    QStringList probes; // the CTS probes' names, in table order
};

Decoded decode(const TrapDesc &trap, const Names &names);

// A device text made safe for one log line: control characters escaped.
QString escapeControls(const QString &text);

} // namespace XelTraps
