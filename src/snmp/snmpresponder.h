#pragma once

#include <QHostAddress>
#include <QString>

// The side of a device form that SnmpClient talks to: where its requests go and
// the entry points its answers arrive at. BaseDevice implements it; the core
// needs no widgets for it.
class SnmpResponder
{
public:
    virtual ~SnmpResponder();

    // A number (INTEGER) or no value (-1: an exception such as noSuchObject, or a
    // type without a number). A result of 1 marks the answer as unexpected.
    virtual int processSnmpRequest(int reqId, int value, int index) = 0;
    // An OCTET STRING, one character per byte (Latin-1; toLatin1() gives the bytes).
    virtual void processSnmpRequestString(int reqId, const QString &value, int index) = 0;
    // A Counter32, Gauge32 or TimeTicks value, unsigned 32-bit. The default hands it
    // to processSnmpRequest, capped at 2147483647 so that it never reads as -1 or as
    // a negative number; forms that need the full range override this.
    virtual int processSnmpRequestUnsigned(int reqId, quint32 value, int index);
    // An answer without a value (noSuchObject, noSuchInstance, endOfMibView or a
    // type the station does not read). The default hands -1 to processSnmpRequest;
    // forms that must tell it from an INTEGER -1 override this.
    virtual int processSnmpNoValue(int reqId, int index);
    // The answer to a SET sent with its answer awaited: 0 when the device took
    // the value, else the SNMP error status (notWritable, wrongValue, ...). The
    // default does nothing.
    virtual void processSnmpSetAnswer(int reqId, int errorStatus);

    // The destination of the device's requests; null when it has none.
    virtual QHostAddress deviceAddress() const = 0;
    // The device is marked lost (only used for a diagnostic).
    virtual bool deviceLost() const { return false; }
};
