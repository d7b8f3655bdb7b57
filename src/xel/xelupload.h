#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/xeldesc.h"

// The SETs that write a XEL-08's settings, built without sending anything, so
// that they can be checked as a whole first: a text longer than the device keeps,
// a text the device's character set (Windows-1251) cannot hold, or a serial-port
// setting outside its list refuses the whole upload before its first SET.
namespace XelUpload {

struct Set
{
    QString oid;       // dotted, from ".1.3"
    bool text = false; // OCTET STRING (else INTEGER)
    int value = 0;
    QByteArray bytes;  // Windows-1251
    QString field;     // what the problem report names
    int limit = 0;     // most bytes the device keeps (texts)
    bool operator==(const Set &o) const
    {
        return oid == o.oid && text == o.text && value == o.value && bytes == o.bytes;
    }
};
using List = QList<Set>;

// What the form holds when it uploads: its settings page and the node's record.
struct Values
{
    QString nodeName;
    XelDesc desc;
    int stubType[4] = {};
    bool sound[4] = {};
    int humLow = 0, humHigh = 0, tempLow = 0, tempHigh = 0;
    double voltLow = 0.0, voltHigh = 0.0;
    int ac220Conf[2] = {};
    bool ethernet = false, snmp = false, smtp = false, gprs = false, sms = false, telnet = false,
         dhcp = false;
    QString netMask, gateway, dns, login, password, login2, password2;
    int auxPowerMode = 0;
    int loopPowerOffTime = 2;
};

// The 76 SETs of a full upload, the apply command last.
List settings(const Values &v);
// The probe count, then name, high and low threshold of each probe.
List ctsSettings(const QList<CtsSensor> &probes);
// The device's new address (as typed) and the apply command.
List addressChange(const QString &typed);

// The setting a frame of a save over the TCP link writes, as the form names
// it: a SetParam frame's by its parameter (both bytes of a battery threshold
// name the threshold), the Commit the apply command; empty for any other frame.
QString linkFrameSetting(const QByteArray &frame);

// Problems that refuse the upload, one line per field; empty when it may go.
// Names fields only, never their values (passwords stay out of the log).
QStringList check(const List &sets, const XelDesc &desc);

} // namespace XelUpload
