#pragma once

#include "app/stationports.h"
#include "peerprocess.h"

// Free local ports for a station under test. The trap port is never the
// request port: two look-ups in a row may find the same free port.
inline StationPorts freePorts()
{
    StationPorts p;
    p.snmpRequest = PeerProcess::freeUdpPort();
    int tries = 0;
    do
        p.snmpTrap = PeerProcess::freeUdpPort();
    while (p.snmpTrap == p.snmpRequest && ++tries < 100);
    p.snmpAgent = PeerProcess::freeUdpPort();
    p.xelLink = PeerProcess::freeTcpPort();
    return p;
}
