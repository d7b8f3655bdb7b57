/*
 * Builds the lists of SNMP SETs that write the device's settings, its probe table and its new
 * address, and checks such a list before anything is sent. Every Set comes from integer() or
 * text(), which put E in front of an object tail; text() encodes the value through DeviceText and
 * records its byte limit, or -1 when a character cannot be encoded. Each Set also carries a field
 * name made of translated captions of the form and its dialogs, so check() reports problems the
 * way the operator sees them. linkFrameSetting() names the same settings for frames of the TCP
 * link.
 */
#include "xel/xelupload.h"

#include <QCoreApplication>

#include "core/eventtable.h"
#include "xel/devicetext.h"
#include "xel/xellinkframe.h"

namespace XelUpload {

namespace {

// Every Set's oid is this prefix plus a tail such as ".5.10.1.0"; check() compares whole oids
// built the same way.
const QString E = QStringLiteral(".1.3.6.1.4.1.32473");

// The device keeps at most this many bytes of a text in the objects under
// E.5.10 and E.5.9.9.0; a table row's text at most 79.
constexpr int ObjectText = 81;
// RowText is used only for the probe table rows in ctsSettings; ObjectText covers the single
// objects.
constexpr int RowText = 79;

// A caption of the form or of a parameter dialog as it shows it, in the
// station's language, without its closing colon: the settings are named in
// reports as the operator finds them on the screen.
QString caption(const char *context, const char *text)
{
    // simplified() folds the line break of a two-line caption, so "Upper \nthreshold:" becomes
    // "Upper threshold:" before the loop below trims it to "Upper threshold".
    QString c = QCoreApplication::translate(context, text).simplified();
    // Strips a whole run of trailing colons and spaces, so "Name:" gives "Name" and "Disconnect
    // power supply of loops [2..15] seconds " loses its final space.
    while (c.endsWith(QLatin1Char(':')) || c.endsWith(QLatin1Char(' ')))
        c.chop(1);
    return c;
}

QString form(const char *text)
{
    // Captions of the settings page itself are translated in the "XelForm" context.
    return caption("XelForm", text);
}

// A field within the group, the loop, the input or the dialog that holds it.
QString within(const QString &group, const QString &field)
{
    // Nested calls build paths: smsEvent gives "SMS message settings: Events for messaging: <loop
    // label>".
    return group + QStringLiteral(": ") + field;
}

QString ethernetDialog(const char *text)
{
    return within(caption("Dialog_ParamEthernet", "Ethernet Dozidez server setting"),
                  caption("Dialog_ParamEthernet", text));
}

QString smtpDialog(const char *text)
{
    return within(caption("Dialog_ParamSMTP", "Email notification options"), caption("Dialog_ParamSMTP", text));
}

QString gprsDialog(const char *text)
{
    return within(caption("Dialog_ParamGPRS", "GPRS Dozidez server parametr"), caption("Dialog_ParamGPRS", text));
}

QString smsDialog(const QString &field)
{
    return within(caption("Dialog_ParamSMS", "SMS message settings"), field);
}

QString smsEvent(const QString &field)
{
    return smsDialog(within(caption("Dialog_ParamSMS", "Events for messaging"), field));
}

QString serialDialog(const char *text)
{
    return within(caption("Dialog_Telnet", "Serial port setup"), caption("Dialog_Telnet", text));
}

QString network(const char *text)
{
    return within(form("Network"), form(text));
}

QString authentication(const char *text)
{
    return within(form("Authentication"), form(text));
}

QString threshold(const char *sensor, bool upper)
{
    return within(form(sensor), upper ? form("Upper \nthreshold:") : form("Lower \nthreshold:"));
}

// An INTEGER Set; check() looks at it only when its oid is one of the serial-port settings.
Set integer(const QString &tail, int value, const QString &field)
{
    Set s;
    s.oid = E + tail;
    s.value = value;
    s.field = field;
    return s;
}

// limit is the number of encoded bytes the device keeps; -1 marks a value with a character
// DeviceText cannot encode, which check() reports instead of its length.
Set text(const QString &tail, const QString &value, const QString &field, int limit)
{
    Set s;
    s.oid = E + tail;
    s.text = true;
    s.bytes = DeviceText::toDevice(value);
    s.field = field;
    s.limit = limit;
    // A character outside the device's character set is a problem too.
    if (!DeviceText::canEncode(value))
        s.limit = -1;
    return s;
}

QString tail(const char *format, int n)
{
    // tail(".5.10.%1.0", 21 + i) gives ".5.10.21.0" for i = 0 up to ".5.10.24.0" for i = 3; the
    // formats are ASCII literals, hence fromLatin1.
    return QString::fromLatin1(format).arg(n);
}

QString applyName()
{
    return QCoreApplication::translate("XelUpload", "the command to apply the settings");
}

// A probe as the form's alarm texts name it.
QString probeName(int index, const QString &name)
{
    // Index 0 and name "A" give "CTS #1(A)"; trimmed() drops the space the translated pattern
    // starts with.
    return QCoreApplication::translate("XelForm", " CTS #%1(%2)").arg(QString::number(index + 1), name).trimmed();
}

} // namespace

List settings(const Values &v)
{
    const XelDesc &d = v.desc;
    List l;
    // 76 is the exact number of Sets appended below: 4 loop types, the name, 4 loop names, 2 input
    // names, 4 sound flags, 6 thresholds, 2 input controls, then the Ethernet, SNMP, mail, GPRS,
    // SMS, serial, network and login groups, two power settings and the apply command.
    l.reserve(76);
    for (int i = 0; i < 4; ++i)
        l << integer(tail(".5.3.1.1.2.%1", i), v.stubType[i], within(EventTable::loopLabel(i), form("Type:")));
    l << text(QStringLiteral(".5.10.1.0"), v.nodeName, form("Device name:"), 32);
    // Arrays of pointers let one loop walk the record's separately named fields.
    const QString *stubs[] = {&d.stubName1, &d.stubName2, &d.stubName3, &d.stubName4};
    for (int i = 0; i < 4; ++i)
        l << text(tail(".5.3.1.1.5.%1", i), *stubs[i], within(EventTable::loopLabel(i), form("Name:")), 32);
    const QString *inputs[] = {&d.ac220aName, &d.ac220bName};
    for (int j = 0; j < 2; ++j)
        l << text(tail(".5.7.1.1.4.%1", j), *inputs[j], within(EventTable::inputLabel(j), form("Name:")), 32);
    for (int i = 0; i < 4; ++i)
        l << integer(tail(".5.3.1.1.4.%1", i), v.sound[i] ? 1 : 0, within(EventTable::loopLabel(i), form("Sound:")));
    l << integer(QStringLiteral(".5.4.3.0"), v.humHigh, threshold("Humidity, %", true))
      << integer(QStringLiteral(".5.4.2.0"), v.humLow, threshold("Humidity, %", false))
      << integer(QStringLiteral(".5.5.3.0"), v.tempHigh, threshold("Temperature, °C", true))
      << integer(QStringLiteral(".5.5.2.0"), v.tempLow, threshold("Temperature, °C", false))
      << integer(QStringLiteral(".5.6.3.0"), voltsToTenths(v.voltHigh), threshold("Battery voltage, V", true))
      << integer(QStringLiteral(".5.6.2.0"), voltsToTenths(v.voltLow), threshold("Battery voltage, V", false));
    for (int j = 0; j < 2; ++j)
        l << integer(tail(".5.7.1.1.2.%1", j), v.ac220Conf[j], within(EventTable::inputLabel(j), form("Control:")));
    // Each feature switch is a bool written as an INTEGER, followed by the settings of its dialog.
    l << integer(QStringLiteral(".5.10.10.0"), v.ethernet, form("Registration on the Dozidez server using Ethernet"))
      << text(QStringLiteral(".5.10.11.0"), d.monitorServer, ethernetDialog("Server address:"), ObjectText)
      << integer(QStringLiteral(".5.10.12.0"), d.monitorPort, ethernetDialog("Server port:"))
      << integer(QStringLiteral(".5.10.20.0"), v.snmp, form("Support for SNMP queries and issuing traps"));
    const QString *traps[] = {&d.snmp_traps1, &d.snmp_traps2, &d.snmp_traps3, &d.snmp_traps4};
    static const char *const trapLabels[] = {QT_TRANSLATE_NOOP("Dialog_ParamSNMP", "IP address #1:"),
                                             QT_TRANSLATE_NOOP("Dialog_ParamSNMP", "IP address #2:"),
                                             QT_TRANSLATE_NOOP("Dialog_ParamSNMP", "IP address #3:"),
                                             QT_TRANSLATE_NOOP("Dialog_ParamSNMP", "IP address #4:")};
    for (int i = 0; i < 4; ++i)
        l << text(tail(".5.10.%1.0", 21 + i), *traps[i],
                  within(caption("Dialog_ParamSNMP", "Addresses of recipients of SNMP Trap messages "),
                         caption("Dialog_ParamSNMP", trapLabels[i])),
                  ObjectText);
    l << integer(QStringLiteral(".5.10.25.0"), v.smtp, form("Support for SMTP (email notification) using Ethernet"))
      << text(QStringLiteral(".5.10.26.0"), d.smtpHost, smtpDialog("Device name:"), 32)
      << text(QStringLiteral(".5.10.29.0"), d.smtpServ, smtpDialog("SMTP server address:"), ObjectText)
      << integer(QStringLiteral(".5.10.30.0"), d.smtpPort, smtpDialog("SMTP server port:"))
      << text(QStringLiteral(".5.10.31.0"), d.devEmail, smtpDialog("Email address of the device:"), 32)
      << text(QStringLiteral(".5.10.27.0"), d.smtpLogin, smtpDialog("Login:"), 32)
      << text(QStringLiteral(".5.10.28.0"), d.smtpPass, smtpDialog("Password:"), 16)
      << text(QStringLiteral(".5.10.32.0"), d.smtpEmail0, smtpDialog("Email for notifications #1:"), 32)
      << text(QStringLiteral(".5.10.33.0"), d.smtpEmail1, smtpDialog("Email for notifications #2:"), 32)
      << integer(QStringLiteral(".5.10.13.0"), v.gprs, form("Registration on the Dozidez server using GPRS communication"))
      << integer(QStringLiteral(".5.10.16.0"), d.flModeGPRS, gprsDialog("Signal level measurement mode:"))
      << text(QStringLiteral(".5.10.17.0"), d.gprsAPN, gprsDialog("APN (GPRS):"), 32)
      << text(QStringLiteral(".5.10.18.0"), d.gprsUser, gprsDialog("User name (GPRS):"), 16)
      << text(QStringLiteral(".5.10.19.0"), d.gprsPass, gprsDialog("Password (GPRS):"), 16)
      << text(QStringLiteral(".5.10.14.0"), d.gprsServ, gprsDialog("Dozidez server address:"), 32)
      << integer(QStringLiteral(".5.10.15.0"), d.gprsPort, gprsDialog("Dozidez server port:"))
      << integer(QStringLiteral(".5.10.40.0"), v.sms, form("Support SMS notifications"));
    // A phone number is a byte array that may carry a terminating zero: everything from the first
    // NUL on is dropped, so "123\0\0" sends "123"; without a NUL the whole array is taken.
    const auto number = [](const QByteArray &n) {
        const int zero = int(n.indexOf('\0'));
        return QString::fromLatin1(zero < 0 ? n : n.left(zero));
    };
    l << text(QStringLiteral(".5.10.41.0"), number(d.telNumSMS1),
              smsDialog(caption("Dialog_ParamSMS", "Phone number 1")), 13)
      << text(QStringLiteral(".5.10.42.0"), number(d.telNumSMS2),
              smsDialog(caption("Dialog_ParamSMS", "Phone number 2")), 13);
    // flags and events are read in step, 9 entries each: flag i goes to ".5.10.(43 + i).0" under
    // the caption events[i], so loop 0 lands on ".5.10.43.0" and the second input on ".5.10.51.0".
    const bool flags[] = {d.UseS0SMS, d.UseS1SMS, d.UseS2SMS, d.UseS3SMS, d.UseHSMS,
                          d.UseTSMS,  d.UseBSMS,  d.UseAC0SMS, d.UseAC1SMS};
    const QString events[] = {EventTable::loopLabel(0),
                              EventTable::loopLabel(1),
                              EventTable::loopLabel(2),
                              EventTable::loopLabel(3),
                              caption("Dialog_ParamSMS", "Humidity sensor"),
                              caption("Dialog_ParamSMS", "External temperature sensor"),
                              caption("Dialog_ParamSMS", "Battery voltage"),
                              EventTable::inputLabel(0),
                              EventTable::inputLabel(1)};
    // Each bool flag converts to the INTEGER 0 or 1.
    for (int i = 0; i < 9; ++i)
        l << integer(tail(".5.10.%1.0", 43 + i), flags[i], smsEvent(events[i]));
    l << integer(QStringLiteral(".5.10.34.0"), v.telnet, form("Support for Telnet data translation - RS232"))
      << integer(QStringLiteral(".5.10.35.0"), d.nrBaud, serialDialog("Baud rate:"))
      << integer(QStringLiteral(".5.10.36.0"), d.nrData, serialDialog("Data:"))
      << integer(QStringLiteral(".5.10.37.0"), d.nrParity, serialDialog("Parity:"))
      << integer(QStringLiteral(".5.10.38.0"), d.nrStop, serialDialog("Stop:"))
      << integer(QStringLiteral(".5.10.39.0"), d.nrFlow, serialDialog("Flow control:"))
      << integer(QStringLiteral(".5.10.54.0"), v.dhcp, network("DHCP"))
      << text(QStringLiteral(".5.10.5.0"), v.netMask, network("Network mask:"), ObjectText)
      << text(QStringLiteral(".5.10.6.0"), v.gateway, network("Default gateway address:"), ObjectText)
      << text(QStringLiteral(".5.10.7.0"), v.dns, network("DNS server address:"), ObjectText)
      << text(QStringLiteral(".5.10.8.0"), v.login, authentication("Admin login:"), ObjectText)
      << text(QStringLiteral(".5.10.9.0"), v.password, authentication("Admin password:"), ObjectText)
      << text(QStringLiteral(".5.10.52.0"), v.login2, authentication("User  login:"), ObjectText)
      << text(QStringLiteral(".5.10.53.0"), v.password2, authentication("User password:"), ObjectText)
      << integer(QStringLiteral(".5.10.55.0"), v.auxPowerMode, form("Auxiliary power output operating mode"))
      << integer(QStringLiteral(".5.10.56.0"), v.loopPowerOffTime,
                 form("Disconnect power supply of loops [2..15] seconds "))
      << integer(QStringLiteral(".5.2.1.0"), 1, applyName());
    return l;
}

// Gives 1 + 3n Sets, so two probes give 7; rows are indexed from 0 while the captions number
// probes from 1.
List ctsSettings(const QList<CtsSensor> &probes)
{
    List l;
    const QString sensors = form("Temperature sensors");
    l << integer(QStringLiteral(".5.5.4.0"), int(probes.size()), within(sensors, form("Sensors number ")));
    for (int i = 0; i < probes.size(); ++i) {
        const QString probe = within(sensors, probeName(i, probes[i].name));
        l << text(tail(".5.8.1.1.5.%1", i), probes[i].name, within(probe, form("Name")), RowText)
          << integer(tail(".5.8.1.1.4.%1", i), probes[i].highThreshold, within(probe, form("Upper threshold,°С")))
          << integer(tail(".5.8.1.1.3.%1", i), probes[i].lowThreshold, within(probe, form("Lower threshold,°С")));
    }
    return l;
}

List addressChange(const QString &typed)
{
    // The address text goes first, then the same apply command that ends settings().
    return List{text(QStringLiteral(".5.10.4.0"), typed, network("IP address:"), ObjectText),
                integer(QStringLiteral(".5.2.1.0"), 1, applyName())};
}

QString linkFrameSetting(const QByteArray &frame)
{
    // A frame begins with the start byte and a command byte; anything shorter than 2 bytes or with
    // another first byte names nothing.
    if (frame.size() < 2 || quint8(frame[0]) != XelLinkFrameStart)
        return QString();
    const auto command = XelLinkCommand(quint8(frame[1]));
    if (command == XelLinkCommand::Commit)
        return applyName();
    // A SetParam frame needs its parameter byte at [2] and at least one byte after it; shorter
    // ones name nothing.
    if (command != XelLinkCommand::SetParam || frame.size() < 4)
        return QString();
    const quint8 parameter = quint8(frame[2]);
    switch (XelLinkParam(parameter)) {
    case XelLinkParam::LoopType1: case XelLinkParam::LoopType2:
    case XelLinkParam::LoopType3: case XelLinkParam::LoopType4:
        // The loop's index is the parameter's distance from LoopType1, so LoopType1 names loop 0's
        // label.
        return within(EventTable::loopLabel(parameter - quint8(XelLinkParam::LoopType1)), form("Type:"));
    case XelLinkParam::HumidityLow: return threshold("Humidity, %", false);
    case XelLinkParam::HumidityHigh: return threshold("Humidity, %", true);
    case XelLinkParam::TemperatureLow: return threshold("Temperature, °C", false);
    case XelLinkParam::TemperatureHigh: return threshold("Temperature, °C", true);
    case XelLinkParam::BatteryLowLowByte: case XelLinkParam::BatteryLowHighByte:
        return threshold("Battery voltage, V", false);
    case XelLinkParam::BatteryHighLowByte: case XelLinkParam::BatteryHighHighByte:
        return threshold("Battery voltage, V", true);
    case XelLinkParam::Input1Control: case XelLinkParam::Input2Control:
        // Same offset scheme as the loops: Input1Control names input 0.
        return within(EventTable::inputLabel(parameter - quint8(XelLinkParam::Input1Control)), form("Control:"));
    case XelLinkParam::AuxPowerMode: return form("Auxiliary power output operating mode");
    case XelLinkParam::LoopPowerOffTime: return form("Disconnect power supply of loops [2..15] seconds ");
    }
    // A parameter outside the listed cases leaves the switch and gets the empty result.
    return QString(); // a number the station does not send
}

// Collects every problem rather than stopping at the first. A text Set whose limit is -1 is
// reported only as an encoding problem; otherwise a password of 20 bytes under a limit of 16 gives
// "<field>: 20 bytes, the device keeps 16".
QStringList check(const List &sets, const XelDesc &)
{
    QStringList problems;
    for (const Set &s : sets) {
        if (!s.text)
            continue;
        if (s.limit < 0)
            problems << QCoreApplication::translate("XelUpload", "%1: a character the device cannot store").arg(s.field);
        else if (s.bytes.size() > s.limit)
            problems << QCoreApplication::translate("XelUpload", "%1: %2 bytes, the device keeps %3")
                            .arg(s.field)
                            .arg(s.bytes.size())
                            .arg(s.limit);
    }
    // The serial port's settings are indexes into the lists of their dialog.
    const struct {
        const char *tail;
        int top;
    } serial[] = {{".5.10.35.0", 5}, {".5.10.36.0", 1}, {".5.10.37.0", 2}, {".5.10.38.0", 2}, {".5.10.39.0", 2}};
    for (const auto &r : serial) {
        for (const Set &s : sets) {
            // Matches on the whole oid, so every INTEGER Set in the list with that object is
            // checked, wherever it sits.
            if (s.text || s.oid != E + QLatin1String(r.tail) || s.value <= r.top)
                continue;
            problems << QCoreApplication::translate("XelUpload", "%1: stored index %2 is not a choice")
                            .arg(s.field)
                            .arg(s.value);
        }
    }
    return problems;
}

} // namespace XelUpload
