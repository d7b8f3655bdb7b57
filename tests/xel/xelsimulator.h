#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "peerprocess.h"

// Simulated XEL-08 controllers for tests and benchmarks: one snmpd answering on
// one or more loopback addresses, its objects served by a pass_persist script
// (xelagent.py) with texts in Windows-1251. A test changes values with SET and
// sends the controller's traps with snmptrap. Every address serves the same
// values. The configuration checksum follows the settings held, as the station
// computes it, until a test sets it (a controller that differs on purpose).
// The process is ended by its PID.
class XelSimulator
{
public:
    // Without `checksumObject` the controllers lack the configuration checksum.
    bool start(const QStringList &addresses, quint16 port, const QString &workDir, bool checksumObject = true);
    void stop();
    void pause() { m_snmpd.pause(); }
    void resume() { m_snmpd.resume(); }
    qint64 pid() const { return m_snmpd.pid(); }
    QString errorString() const { return m_error; }

    // `tail` is below the controller's arc: ".5.3.1.1.3.1".
    bool setInteger(const QString &tail, int value);
    bool setText(const QString &tail, const QString &text); // sent as Windows-1251
    // Several objects in one SET (one run of snmpset), in the order given.
    struct Value
    {
        QString tail;
        QString type; // snmpset's: "i", "u" or "x"
        QString value;
    };
    static Value integer(const QString &tail, int value);
    static Value text(const QString &tail, const QString &text);
    // A Gauge32: the object answers with that type from then on.
    static Value gauge(const QString &tail, quint32 value);
    bool set(const QList<Value> &values);
    // Takes an object away (answered without a value from then on); an empty
    // tail brings every such object back.
    bool forget(const QString &tail);
    // Writes of these objects are refused from now on (answered notWritable,
    // the value kept); {"*"} refuses every write, {} none.
    bool refuseWrites(const QStringList &tails);
    // The configuration checksum follows the settings again after a SET of it
    // held a value of the test's.
    bool checksumFollowsSettings();
    // The SETs the agent took, one line each ("<oid> <type> <value>").
    QStringList setsReceived() const;

    // An SNMPv1 trap of the controller's arc from `source` to 127.0.0.1:`trapPort`.
    static bool sendTrap(const QString &source, quint16 trapPort, int genericTrap, int specificTrap,
                         const QList<int> &values = {});

private:
    PeerProcess m_snmpd;
    quint16 m_port = 0;
    QString m_address;
    QString m_setLog;
    QString m_error;
};
