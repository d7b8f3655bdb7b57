#pragma once

#include <QtGlobal>

// The network ports the station claims. The program runs on the fixed defaults;
// tests hand in free ports so that they can run side by side.
struct StationPorts
{
    quint16 snmpRequest = 7754; // local UDP port of every request and its answer
    quint16 snmpTrap = 162;     // local UDP port of the device traps
    quint16 snmpAgent = 161;    // remote UDP port of the devices' agents
    quint16 xelLink = 7500;     // TCP port the XEL-08 devices connect to
};
