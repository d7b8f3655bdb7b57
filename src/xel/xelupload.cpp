#include "xel/xelupload.h"

#include <QCoreApplication>

#include "xel/devicetext.h"
#include "xel/xellinkframe.h"

namespace XelUpload {

namespace {

const QString E = QStringLiteral(".1.3.6.1.4.1.32473");

// The device keeps at most this many bytes of a text in the objects under
// E.5.10 and E.5.9.9.0; a table row's text at most 79.
constexpr int ObjectText = 81;
constexpr int RowText = 79;

Set integer(const char *tail, int value, const char *field)
{
    Set s;
    s.oid = E + QLatin1String(tail);
    s.value = value;
    s.field = QLatin1String(field);
    return s;
}

Set text(const QString &oid, const QString &value, const QString &field, int limit)
{
    Set s;
    s.oid = oid;
    s.text = true;
    s.bytes = DeviceText::toDevice(value);
    s.field = field;
    s.limit = limit;
    // A character outside the device's character set is a problem too.
    if (!DeviceText::canEncode(value))
        s.limit = -1;
    return s;
}

Set text(const char *tail, const QString &value, const char *field, int limit)
{
    // The field names a problem to the operator.
    return text(E + QLatin1String(tail), value, QCoreApplication::translate("XelUpload", field), limit);
}

} // namespace

List settings(const Values &v)
{
    const XelDesc &d = v.desc;
    List l;
    l.reserve(76);
    for (int i = 0; i < 4; ++i)
        l << integer(QByteArray(".5.3.1.1.2." + QByteArray::number(i)).constData(), v.stubType[i], "loop type");
    l << text(".5.10.1.0", v.nodeName, QT_TRANSLATE_NOOP("XelUpload", "device name"), 32);
    const QString *stubs[] = {&d.stubName1, &d.stubName2, &d.stubName3, &d.stubName4};
    for (int i = 0; i < 4; ++i)
        l << text(E + QStringLiteral(".5.3.1.1.5.%1").arg(i), *stubs[i],
                  QCoreApplication::translate("XelUpload", "loop %1 name").arg(i + 1), 32);
    l << text(".5.7.1.1.4.0", d.ac220aName, QT_TRANSLATE_NOOP("XelUpload", "220 V input 1 name"), 32)
      << text(".5.7.1.1.4.1", d.ac220bName, QT_TRANSLATE_NOOP("XelUpload", "220 V input 2 name"), 32);
    for (int i = 0; i < 4; ++i)
        l << integer(QByteArray(".5.3.1.1.4." + QByteArray::number(i)).constData(), v.sound[i] ? 1 : 0,
                     "loop sound");
    l << integer(".5.4.3.0", v.humHigh, "humidity high") << integer(".5.4.2.0", v.humLow, "humidity low")
      << integer(".5.5.3.0", v.tempHigh, "temperature high") << integer(".5.5.2.0", v.tempLow, "temperature low")
      << integer(".5.6.3.0", voltsToTenths(v.voltHigh), "battery high")
      << integer(".5.6.2.0", voltsToTenths(v.voltLow), "battery low")
      << integer(".5.7.1.1.2.0", v.ac220Conf[0], "220 V input 1 mode")
      << integer(".5.7.1.1.2.1", v.ac220Conf[1], "220 V input 2 mode")
      << integer(".5.10.10.0", v.ethernet, "Ethernet monitor")
      << text(".5.10.11.0", d.monitorServer, QT_TRANSLATE_NOOP("XelUpload", "monitor server"), ObjectText)
      << integer(".5.10.12.0", d.monitorPort, "monitor port")
      << integer(".5.10.20.0", v.snmp, "SNMP");
    const QString *traps[] = {&d.snmp_traps1, &d.snmp_traps2, &d.snmp_traps3, &d.snmp_traps4};
    for (int i = 0; i < 4; ++i)
        l << text(E + QStringLiteral(".5.10.%1.0").arg(21 + i), *traps[i],
                  QCoreApplication::translate("XelUpload", "trap recipient %1").arg(i + 1), ObjectText);
    l << integer(".5.10.25.0", v.smtp, "SMTP")
      << text(".5.10.26.0", d.smtpHost, QT_TRANSLATE_NOOP("XelUpload", "SMTP device name"), 32)
      << text(".5.10.29.0", d.smtpServ, QT_TRANSLATE_NOOP("XelUpload", "SMTP server"), ObjectText)
      << integer(".5.10.30.0", d.smtpPort, "SMTP port")
      << text(".5.10.31.0", d.devEmail, QT_TRANSLATE_NOOP("XelUpload", "device e-mail"), 32)
      << text(".5.10.27.0", d.smtpLogin, QT_TRANSLATE_NOOP("XelUpload", "SMTP login"), 32)
      << text(".5.10.28.0", d.smtpPass, QT_TRANSLATE_NOOP("XelUpload", "SMTP password"), 16)
      << text(".5.10.32.0", d.smtpEmail0, QT_TRANSLATE_NOOP("XelUpload", "notification e-mail 1"), 32)
      << text(".5.10.33.0", d.smtpEmail1, QT_TRANSLATE_NOOP("XelUpload", "notification e-mail 2"), 32)
      << integer(".5.10.13.0", v.gprs, "GPRS monitor")
      << integer(".5.10.16.0", d.flModeGPRS, "GPRS level mode")
      << text(".5.10.17.0", d.gprsAPN, QT_TRANSLATE_NOOP("XelUpload", "GPRS APN"), 32)
      << text(".5.10.18.0", d.gprsUser, QT_TRANSLATE_NOOP("XelUpload", "GPRS user"), 16)
      << text(".5.10.19.0", d.gprsPass, QT_TRANSLATE_NOOP("XelUpload", "GPRS password"), 16)
      << text(".5.10.14.0", d.gprsServ, QT_TRANSLATE_NOOP("XelUpload", "GPRS server"), 32)
      << integer(".5.10.15.0", d.gprsPort, "GPRS port")
      << integer(".5.10.40.0", v.sms, "SMS");
    const auto number = [](const QByteArray &n) {
        const int zero = int(n.indexOf('\0'));
        return QString::fromLatin1(zero < 0 ? n : n.left(zero));
    };
    l << text(".5.10.41.0", number(d.telNumSMS1), QT_TRANSLATE_NOOP("XelUpload", "SMS number 1"), 13)
      << text(".5.10.42.0", number(d.telNumSMS2), QT_TRANSLATE_NOOP("XelUpload", "SMS number 2"), 13);
    const bool flags[] = {d.UseS0SMS, d.UseS1SMS, d.UseS2SMS, d.UseS3SMS, d.UseHSMS,
                          d.UseTSMS,  d.UseBSMS,  d.UseAC0SMS, d.UseAC1SMS};
    for (int i = 0; i < 9; ++i)
        l << integer(QByteArray(".5.10." + QByteArray::number(43 + i) + ".0").constData(), flags[i], "SMS event");
    l << integer(".5.10.34.0", v.telnet, "Telnet")
      << integer(".5.10.35.0", d.nrBaud, "serial baud rate")
      << integer(".5.10.36.0", d.nrData, "serial data bits")
      << integer(".5.10.37.0", d.nrParity, "serial parity")
      << integer(".5.10.38.0", d.nrStop, "serial stop bits")
      << integer(".5.10.39.0", d.nrFlow, "serial flow control")
      << integer(".5.10.54.0", v.dhcp, "DHCP")
      << text(".5.10.5.0", v.netMask, QT_TRANSLATE_NOOP("XelUpload", "network mask"), ObjectText)
      << text(".5.10.6.0", v.gateway, QT_TRANSLATE_NOOP("XelUpload", "gateway"), ObjectText)
      << text(".5.10.7.0", v.dns, QT_TRANSLATE_NOOP("XelUpload", "DNS server"), ObjectText)
      << text(".5.10.8.0", v.login, QT_TRANSLATE_NOOP("XelUpload", "login"), ObjectText)
      << text(".5.10.9.0", v.password, QT_TRANSLATE_NOOP("XelUpload", "password"), ObjectText)
      << text(".5.10.52.0", v.login2, QT_TRANSLATE_NOOP("XelUpload", "second login"), ObjectText)
      << text(".5.10.53.0", v.password2, QT_TRANSLATE_NOOP("XelUpload", "second password"), ObjectText)
      << integer(".5.10.55.0", v.auxPowerMode, "auxiliary power mode")
      << integer(".5.10.56.0", v.loopPowerOffTime, "loop power off time")
      << integer(".5.2.1.0", 1, "apply");
    return l;
}

List ctsSettings(const QList<CtsSensor> &probes)
{
    List l;
    l << integer(".5.5.4.0", int(probes.size()), "probe count");
    for (int i = 0; i < probes.size(); ++i) {
        l << text(E + QStringLiteral(".5.8.1.1.5.%1").arg(i), probes[i].name,
                  QCoreApplication::translate("XelUpload", "probe %1 name").arg(i + 1), RowText);
        Set high = integer(".5.8.1.1.4.", probes[i].highThreshold, "probe high");
        high.oid += QString::number(i);
        Set low = integer(".5.8.1.1.3.", probes[i].lowThreshold, "probe low");
        low.oid += QString::number(i);
        l << high << low;
    }
    return l;
}

List addressChange(const QString &typed)
{
    return List{text(".5.10.4.0", typed, QT_TRANSLATE_NOOP("XelUpload", "device address"), ObjectText),
                integer(".5.2.1.0", 1, "apply")};
}

QStringList check(const List &sets, const XelDesc &desc)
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
    const struct {
        int value, top;
        const char *field;
    } serial[] = {{desc.nrBaud, 5, QT_TRANSLATE_NOOP("XelUpload", "serial baud rate")}, {desc.nrData, 1, QT_TRANSLATE_NOOP("XelUpload", "serial data bits")},
                  {desc.nrParity, 2, QT_TRANSLATE_NOOP("XelUpload", "serial parity")},  {desc.nrStop, 2, QT_TRANSLATE_NOOP("XelUpload", "serial stop bits")},
                  {desc.nrFlow, 2, QT_TRANSLATE_NOOP("XelUpload", "serial flow control")}};
    for (const auto &r : serial) {
        if (r.value > r.top)
            problems << QCoreApplication::translate("XelUpload", "%1: stored index %2 is not a choice")
                            .arg(QCoreApplication::translate("XelUpload", r.field))
                            .arg(r.value);
    }
    return problems;
}

} // namespace XelUpload
