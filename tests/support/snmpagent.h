#pragma once

#include <QString>
#include <QStringList>

class PeerProcess;

// What the device simulators share: net-snmp's tools run without MIBs, and one
// snmpd started on loopback addresses from a configuration the simulator writes.
namespace SnmpAgent {

// Runs snmpset, snmptrap, ... to the end (10 s at most); true when it exits 0.
// With `warn`, a failure logs the tool's error output.
bool runTool(const QString &tool, const QStringList &args, bool warn = false);

// Writes `conf` as <workDir>/snmpd.conf and starts `snmpd` in the foreground on
// udp:<address>:<port> for every address, its persistent files under
// <workDir>/persist. True once it has started; else `error` says why and
// nothing is left running.
bool start(PeerProcess &snmpd, const QString &program, const QString &conf, const QStringList &addresses,
           quint16 port, const QString &workDir, QString *error);

} // namespace SnmpAgent
