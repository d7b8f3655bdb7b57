#include "store/xelrowbinding.h"

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "xel/devicetext.h"
#include "xel/xelform.h"
#include "xel/xelsettings.h"

namespace {

QString name(const char *base, int n = 0)
{
    return n ? QLatin1String(base) + QString::number(n) : QLatin1String(base);
}

QString bytesText(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

QString *stubName(XelDesc *x, int n)
{
    QString *names[] = {&x->stubName1, &x->stubName2, &x->stubName3, &x->stubName4};
    return names[n - 1];
}

bool *protectFlag(XelDesc *x, int n)
{
    bool *flags[] = {&x->enbl_protect_st1, &x->enbl_protect_st2, &x->enbl_protect_st3, &x->enbl_protect_st4};
    return flags[n - 1];
}

struct SmsFlag
{
    const char *column;
    bool XelDesc::*field;
};
const SmsFlag smsFlags[] = {{"UseS0SMS", &XelDesc::UseS0SMS}, {"UseS1SMS", &XelDesc::UseS1SMS},
                            {"UseS2SMS", &XelDesc::UseS2SMS}, {"UseS3SMS", &XelDesc::UseS3SMS},
                            {"UseHSMS", &XelDesc::UseHSMS},   {"UseTSMS", &XelDesc::UseTSMS},
                            {"UseBSMS", &XelDesc::UseBSMS},   {"UseAC0SMS", &XelDesc::UseAC0SMS},
                            {"UseAC1SMS", &XelDesc::UseAC1SMS}};

struct TextField
{
    const char *column;
    QString XelDesc::*field;
};
const TextField descTexts[] = {{"monitorServer", &XelDesc::monitorServer}, {"snmp_traps1", &XelDesc::snmp_traps1},
                               {"snmp_traps2", &XelDesc::snmp_traps2},     {"snmp_traps3", &XelDesc::snmp_traps3},
                               {"snmp_traps4", &XelDesc::snmp_traps4},     {"smtpHost", &XelDesc::smtpHost},
                               {"smtpServ", &XelDesc::smtpServ},           {"devEmail", &XelDesc::devEmail},
                               {"smtpLogin", &XelDesc::smtpLogin},         {"smtpPass", &XelDesc::smtpPass},
                               {"smtpEmail0", &XelDesc::smtpEmail0},       {"smtpEmail1", &XelDesc::smtpEmail1},
                               {"gprsAPN", &XelDesc::gprsAPN},             {"gprsUser", &XelDesc::gprsUser},
                               {"gprsPass", &XelDesc::gprsPass},           {"gprsServ", &XelDesc::gprsServ},
                               {"ac220aName", &XelDesc::ac220aName},       {"ac220bName", &XelDesc::ac220bName}};

struct ByteField
{
    const char *column;
    quint8 XelDesc::*field;
};
const ByteField serialFields[] = {{"nrBaud", &XelDesc::nrBaud},     {"nrData", &XelDesc::nrData},
                                  {"nrParity", &XelDesc::nrParity}, {"nrStop", &XelDesc::nrStop},
                                  {"nrFlow", &XelDesc::nrFlow}};

// The columns of the form's settings (XelSettings).
template <typename T>
struct SettingColumn
{
    const char *column;
    T XelSettings::*field;
};
const SettingColumn<bool> protocols[] = {{"flUseMonitor", &XelSettings::ethernet},
                                         {"flUseSMTP", &XelSettings::smtp},
                                         {"flUseGPRS", &XelSettings::gprs},
                                         {"flUseSMS", &XelSettings::sms},
                                         {"flNet2RS", &XelSettings::telnet}};
const SettingColumn<int> thresholds[] = {{"humidHighVal", &XelSettings::humidHigh},
                                         {"humidLowVal", &XelSettings::humidLow},
                                         {"extHighValue", &XelSettings::tempHigh},
                                         {"extLowValue", &XelSettings::tempLow}};
const SettingColumn<double> volts[] = {{"voltHighVal", &XelSettings::voltHigh}, {"voltLowVal", &XelSettings::voltLow}};
const SettingColumn<QString> netLines[] = {{"dev_mask", &XelSettings::netMask},
                                           {"dev_gateway", &XelSettings::gateway},
                                           {"dev_dns", &XelSettings::dns},
                                           {"adminLogin", &XelSettings::adminLogin},
                                           {"adminPass", &XelSettings::adminPass},
                                           {"userLogin", &XelSettings::userLogin},
                                           {"userPass", &XelSettings::userPass}};

XelForm *formOf(const GatewayDesc *desc)
{
    return desc ? qobject_cast<XelForm *>(desc->form) : nullptr;
}

} // namespace

namespace XelRowBinding {

XelRow rowFromNode(GatewayDesc *desc, bool insert)
{
    XelRow row;
    if (!desc || !desc->xelDesc)
        return row;
    XelDesc *x = desc->xelDesc;
    const XelForm *form = formOf(desc);
    const XelSettings s = form ? form->settings() : XelSettings();
    for (int n = 1; n <= 4; ++n) {
        row.set(name("stubName", n), *stubName(x, n));
        row.set(name("stubSO", n), s.loopSound[n - 1] ? 1 : 0);
        row.set(name("stubType", n), s.loopType[n - 1]);
    }
    for (const TextField &t : descTexts)
        row.set(QLatin1String(t.column), x->*t.field);
    row.set(QStringLiteral("ac220aConf"), qint64(s.ac220Conf[0]));
    row.set(QStringLiteral("ac220bConf"), qint64(s.ac220Conf[1]));
    for (const auto &t : thresholds)
        row.set(QLatin1String(t.column), s.*t.field);
    for (const auto &v : volts)
        row.set(QLatin1String(v.column), s.*v.field);
    for (const auto &p : protocols)
        row.set(QLatin1String(p.column), s.*p.field ? 1 : 0);
    row.set(QStringLiteral("monitorPort"), x->monitorPort);
    row.set(QStringLiteral("flUseSNMP"), insert ? (x->flUseSNMP ? 1 : 0) : (s.snmp ? 1 : 0));
    row.set(QStringLiteral("smtpPort"), x->smtpPort);
    row.set(QStringLiteral("flModeGPRS"), x->flModeGPRS ? 1 : 0);
    row.set(QStringLiteral("gprsPort"), x->gprsPort);
    row.set(QStringLiteral("telNumSMS1"), bytesText(x->telNumSMS1));
    row.set(QStringLiteral("telNumSMS2"), bytesText(x->telNumSMS2));
    for (const SmsFlag &f : smsFlags)
        row.set(QLatin1String(f.column), x->*f.field ? 1 : 0);
    for (const ByteField &b : serialFields)
        row.set(QLatin1String(b.column), x->*b.field);
    row.set(QStringLiteral("dev_dhcp"), s.dhcp ? 1 : 0);
    for (const auto &l : netLines)
        row.set(QLatin1String(l.column), s.*l.field);
    for (int n = 1; n <= 4; ++n)
        row.set(name("enbl_protect_st", n), *protectFlag(x, n) ? 1 : 0);
    row.set(QStringLiteral("kdt"), form && form->ctsTable().present() ? 1 : 0);
    row.set(QStringLiteral("tKdtNumber"), form ? int(form->ctsTable().probes().size()) : 0);
    return row;
}

void rowToNode(GatewayDesc *desc, const XelRow &row)
{
    if (!desc || !desc->xelDesc)
        return;
    XelDesc *x = desc->xelDesc;
    const auto num = [&row](const char *c) { return row.value(QLatin1String(c)).toLongLong(); };
    XelSettings s;
    for (int n = 1; n <= 4; ++n) {
        *stubName(x, n) = row.value(name("stubName", n)).toString();
        s.loopSound[n - 1] = row.value(name("stubSO", n)).toLongLong() == 1;
        s.loopType[n - 1] = row.value(name("stubType", n)).toInt();
    }
    for (const TextField &t : descTexts)
        x->*t.field = row.value(QLatin1String(t.column)).toString();
    s.ac220Conf[0] = int(num("ac220aConf"));
    s.ac220Conf[1] = int(num("ac220bConf"));
    for (const auto &t : thresholds)
        s.*t.field = int(num(t.column));
    for (const auto &v : volts)
        s.*v.field = row.value(QLatin1String(v.column)).toDouble();
    for (const auto &p : protocols)
        s.*p.field = num(p.column) != 0;
    s.snmp = num("flUseSNMP") != 0;
    x->monitorPort = quint16(num("monitorPort"));
    x->smtpPort = quint16(num("smtpPort"));
    x->gprsPort = quint16(num("gprsPort"));
    x->flModeGPRS = num("flModeGPRS") != 0;
    x->telNumSMS1 = DeviceText::toDevice(row.value(QStringLiteral("telNumSMS1")).toString());
    x->telNumSMS2 = DeviceText::toDevice(row.value(QStringLiteral("telNumSMS2")).toString());
    for (const SmsFlag &f : smsFlags)
        x->*f.field = num(f.column) != 0;
    for (const ByteField &b : serialFields)
        x->*b.field = quint8(num(b.column));
    s.dhcp = num("dev_dhcp") != 0;
    for (const auto &l : netLines)
        s.*l.field = row.value(QLatin1String(l.column)).toString();
    x->bypassMask &= 0x0f;
    for (int n = 1; n <= 4; ++n) {
        const bool on = num(QStringLiteral("enbl_protect_st%1").arg(n).toLatin1().constData()) != 0;
        *protectFlag(x, n) = on;
        if (on)
            x->bypassMask |= quint8(1u << (n - 1));
        else
            x->bypassMask &= quint8(~(1u << (n - 1)));
    }
    if (XelForm *form = formOf(desc))
        form->setSettings(s);
}

QList<ProbeRow> probesOfForm(const GatewayDesc *desc)
{
    QList<ProbeRow> list;
    if (const XelForm *form = formOf(desc))
        for (const CtsSensor *s : form->ctsTable().probes())
            if (s)
                list << ProbeRow{s->name, s->lowThreshold, s->highThreshold};
    return list;
}

void setKdtPresent(GatewayDesc *desc, bool present)
{
    if (XelForm *form = formOf(desc))
        form->setKDTPresent(present);
}

void showAddress(GatewayDesc *desc)
{
    if (XelForm *form = formOf(desc))
        form->showIpAddress();
}

void takeNode(GatewayDesc *desc)
{
    if (XelForm *form = formOf(desc))
        form->setNodeDesc(desc);
}

void probesToForm(GatewayDesc *desc, int count, const QList<ProbeRow> &rows)
{
    XelForm *form = formOf(desc);
    if (!form)
        return;
    QList<CtsSensor> probes;
    for (const ProbeRow &r : rows) {
        CtsSensor p;
        p.name = r.name;
        p.lowThreshold = r.lowThreshold;
        p.highThreshold = r.highThreshold;
        probes << p;
    }
    form->ctsTable().setProbes(count, probes);
}

} // namespace XelRowBinding
