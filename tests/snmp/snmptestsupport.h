#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "peerprocess.h"
#include "snmp/snmpresponder.h"

// A capture from tests/fixtures/snmp (one line of blank-separated hex bytes).
QByteArray loadHexFixture(const QString &name);

// The answer of an agent that holds no value for the identifier asked: the
// GetRequest as the station sent it, turned into a GetResponse (same id,
// community and binding, value NULL). Empty when `getRequest` is no GetRequest
// of the short form the station sends.
QByteArray answerWithoutValue(const QByteArray &getRequest);

// A net-snmp agent on 127.0.0.1 and a free port, with its own configuration:
//   .1.3.6.1.4.1.32473.2.1.0    INTEGER 42 (writable)
//   .1.3.6.1.4.1.32473.2.2.0    OCTET STRING "XEL-08 test" (writable)
//   .1.3.6.1.4.1.32473.2.3.0    Counter32 4294967295
//   .1.3.6.1.4.1.32473.2.4.0    INTEGER -10
//   .1.3.6.1.4.1.32473.100.4.0  INTEGER `deviceType` (the device-type object)
//   .1.3.6.1.4.1.32473.3.*      a pass script: .1.0 a 200-byte text, .2.0 TimeTicks
//                               4000000000, .3.0 Gauge32 4294967295, .4.0 the
//                               Windows-1251 bytes of "Датчик" (writable)
class SnmpAgent
{
public:
    bool start(int deviceType = 3, const QString &readCommunity = QStringLiteral("public"),
               const QString &writeCommunity = QStringLiteral("private"));
    quint16 port() const { return m_port; }
    PeerProcess &process() { return m_process; }
    QString errorString() const { return m_error; }
    static bool available();

private:
    QTemporaryDir m_dir;
    PeerProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

// An answer as it reached a responder.
struct Delivery
{
    enum Kind { Number, Unsigned, Text };
    Kind kind = Number;
    int reqId = 0;
    qint64 value = 0;
    QString text;
    int index = 0;
};

// Records every answer; optionally runs a hook inside the handler.
class RecordingResponder : public SnmpResponder
{
public:
    int processSnmpRequest(int reqId, int value, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    int processSnmpRequestUnsigned(int reqId, quint32 value, int index) override;
    void processSnmpSetAnswer(int reqId, int errorStatus) override { setAnswers.append({reqId, errorStatus}); }
    QHostAddress deviceAddress() const override { return address; }

    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    QList<Delivery> deliveries;
    QList<QPair<int, int>> setAnswers; // request id, error status
    int result = 0;
    std::function<void()> hook;
};
