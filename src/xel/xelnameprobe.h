#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "snmp/snmpoid.h"
#include "snmp/snmpresponder.h"

class SnmpClient;

// Asks the XEL-08 at an address for its name, before the station adds it: the
// add-device wizard places a controller it is to connect to only once the
// controller has answered, under the name it reports. One GetRequest of the
// name object is out at a time; each waits `waitMs`, and after `attempts` of
// them without an answer no controller is there. The first answer decides.
class XelNameProbe : public QObject, public SnmpResponder
{
    Q_OBJECT
public:
    explicit XelNameProbe(SnmpClient *client, QObject *parent = nullptr);
    ~XelNameProbe() override;

    // Starts asking (a probe under way is given up first).
    void start(const QHostAddress &address, int attempts, int waitMs);
    // Gives the probe up: nothing is signalled for it any more.
    void stop();
    bool isRunning() const { return m_requestId != 0; }
    // The request whose answer is awaited (0 when none is).
    int requestId() const { return m_requestId; }
    QHostAddress address() const { return m_address; }

    int processSnmpRequest(int reqId, int value, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    QHostAddress deviceAddress() const override { return m_address; }

signals:
    // The controller reported its name (empty when it keeps none).
    void answered(const QString &name);
    // Nothing answered, or what answered keeps no XEL-08 name: no controller is
    // there to connect to.
    void noAnswer();

private:
    void send();
    void waitOver();
    // Ends the probe; true when it was the answer of the request out.
    bool finish(int reqId);

    QPointer<SnmpClient> m_client;
    QHostAddress m_address;
    SnmpOid m_oid;
    QTimer m_wait;
    int m_requestId = 0;
    int m_attemptsLeft = 0;
};
