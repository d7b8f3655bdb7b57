#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "peerprocess.h"

// Simulated gateways for tests and benchmarks: one snmpd answering on one or more
// loopback addresses with the gateway's objects (device type, E1 and D-channel
// states, temperatures, calls, media cores). Values live in `override -rw` lines,
// so a test changes them with SET; traps come from snmptrap with a chosen source
// address. The process is ended by its PID.
class GatewaySimulator
{
public:
    // Starts snmpd on udp:<address>:<port> for every address; `workDir` holds its
    // configuration and state. Device type 2 is a gateway, 4 a converter.
    bool start(const QStringList &addresses, quint16 port, const QString &workDir, int deviceType = 2);
    void stop();
    void pause() { m_snmpd.pause(); }   // the devices stop answering
    void resume() { m_snmpd.resume(); }
    qint64 pid() const { return m_snmpd.pid(); }
    QString errorString() const { return m_error; }

    // Serves `oid` with a value of net-snmp's `type` ("timeticks", "counter",
    // "uinteger" for Gauge32, ...) in place of the simulator's own, from the
    // next start on.
    void serve(const QString &oid, const QString &type, const QString &value);
    // Answers `oid` with noSuchObject (left out of the agent's view), as a
    // device that lacks the object does, from the next start on.
    void withhold(const QString &oid);
    // Changes one INTEGER value through SET to `address`.
    bool setInteger(const QString &address, const QString &oid, int value);
    // Sends an SNMPv1 trap from `source` to 127.0.0.1:`trapPort` with INTEGER
    // bindings `values` (under the gateway's arc).
    static bool sendTrap(const QString &source, quint16 trapPort, int genericTrap, int specificTrap,
                         const QList<int> &values = {});

private:
    struct Served
    {
        QString oid, type, value;
    };
    QList<Served> m_served;
    QStringList m_withheld;
    PeerProcess m_snmpd;
    quint16 m_port = 0;
    QString m_error;
};
