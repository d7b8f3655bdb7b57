// The XEL-08 form's settings as a record (XelSettings): read from the settings
// page and put into it, in one place. While the page's widgets are not built a
// value is kept in the form's property of the widget's name, which building the
// widgets moves into the widget.
#include "xel/xelform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "xel/xeldesc.h"
#include "xel/xelsettings.h"

namespace {

QString name(const char *base, int n = 0)
{
    return n ? QLatin1String(base) + QString::number(n) : QLatin1String(base);
}

template<typename W>
W *child(QObject *form, const QString &objectName)
{
    return form ? form->findChild<W *>(objectName) : nullptr;
}

template<typename W, typename Write>
void writeValue(QObject *form, const QString &n, const QVariant &v, Write write)
{
    if (auto *w = child<W>(form, n))
        write(w, v);
    else if (form)
        form->setProperty(n.toLatin1().constData(), v);
}

void putCheck(QObject *form, const QString &n, bool on, const QString &follower = QString())
{
    writeValue<QAbstractButton>(form, n, on ? 1 : 0, [](QAbstractButton *w, const QVariant &v) { w->setChecked(v.toBool()); });
    if (!follower.isEmpty())
        if (auto *b = child<QWidget>(form, follower))
            b->setEnabled(on);
}

void putCombo(QObject *form, const QString &n, int index)
{
    writeValue<QComboBox>(form, n, index, [](QComboBox *w, const QVariant &v) { w->setCurrentIndex(v.toInt()); });
}

void putSpin(QObject *form, const QString &n, int value)
{
    writeValue<QSpinBox>(form, n, value, [](QSpinBox *w, const QVariant &v) { w->setValue(v.toInt()); });
}

void putDouble(QObject *form, const QString &n, double value)
{
    writeValue<QDoubleSpinBox>(form, n, value, [](QDoubleSpinBox *w, const QVariant &v) { w->setValue(v.toDouble()); });
}

void putLine(QObject *form, const QString &n, const QString &text)
{
    writeValue<QLineEdit>(form, n, text, [](QLineEdit *w, const QVariant &v) { w->setText(v.toString()); });
}

struct Protocol
{
    bool XelSettings::*field;
    const char *box;
    const char *button;
};
const Protocol protocols[] = {
    {&XelSettings::ethernet, "checkBoxSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsMonitorEthernet"},
    {&XelSettings::smtp, "checkBoxSettingsProtocolsSMTP", "toolButtonSettingsProtocolsSMTP"},
    {&XelSettings::gprs, "checkBoxSettingsProtocolsMonitorGPRS", "toolButtonSettingsProtocolsMonitorGPRS"},
    {&XelSettings::sms, "checkBoxSettingsProtocolsSMS", "toolButtonSettingsProtocolsSMS"},
    {&XelSettings::telnet, "checkBoxSettingsProtocolsTelnet", "toolButtonSettingsProtocolsTelnetCOM"}};

struct Threshold
{
    int XelSettings::*field;
    int XelAlarms::*alarm;
    const char *spin;
};
const Threshold thresholds[] = {{&XelSettings::humidHigh, &XelAlarms::humidHighVal, "spinBoxHumUpr"},
                                {&XelSettings::humidLow, &XelAlarms::humidLowVal, "spinBoxHumLwr"},
                                {&XelSettings::tempHigh, &XelAlarms::extHighValue, "spinBoxTempUpr"},
                                {&XelSettings::tempLow, &XelAlarms::extLowValue, "spinBoxTempLwr"}};

struct Volts
{
    double XelSettings::*field;
    double XelAlarms::*alarm;
    const char *spin;
};
const Volts volts[] = {{&XelSettings::voltHigh, &XelAlarms::voltHighVal, "doubleSpinBoxBtrUpr"},
                       {&XelSettings::voltLow, &XelAlarms::voltLowVal, "doubleSpinBoxBtrLwr"}};

struct NetLine
{
    QString XelSettings::*field;
    const char *edit;
};
const NetLine netLines[] = {{&XelSettings::netMask, "lineEditSettingsNetMask"},
                            {&XelSettings::gateway, "lineEditSettingsNetGatewayIP"},
                            {&XelSettings::dns, "lineEditSettingsNetDNS"},
                            {&XelSettings::adminLogin, "lineEditSettingsAuthenticationLogin"},
                            {&XelSettings::adminPass, "lineEditSettingsAuthenticationPassword"},
                            {&XelSettings::userLogin, "lineEditSettingsAuthenticationLogin_2"},
                            {&XelSettings::userPass, "lineEditSettingsAuthenticationPassword_2"}};

} // namespace

XelSettings XelForm::settings() const
{
    XelSettings s;
    for (int n = 1; n <= 4; ++n) {
        s.loopSound[n - 1] = checkValue(name("checkBox_snd", n));
        s.loopType[n - 1] = comboValue(name("comboBox_Tp", n));
    }
    s.ac220Conf[0] = m_ac220Conf[0];
    s.ac220Conf[1] = m_ac220Conf[1];
    for (const Threshold &t : thresholds)
        s.*t.field = spinValue(QLatin1String(t.spin));
    for (const Volts &v : volts)
        s.*v.field = doubleValue(QLatin1String(v.spin));
    for (const Protocol &p : protocols)
        s.*p.field = checkValue(QLatin1String(p.box));
    s.snmp = checkValue(QStringLiteral("checkBoxSettingsProtocolsSNMP"));
    s.dhcp = checkValue(QStringLiteral("checkBoxSettingsNetDHCP"));
    for (const NetLine &l : netLines)
        s.*l.field = lineValue(QLatin1String(l.edit));
    return s;
}

// The settings the store read: into the page (or the properties that stand for
// it), the loops' types and the thresholds into the alarms too. An input of mode
// 3 (the device lacks it) has its fields disabled; with DHCP the address fields
// are read-only; the bypass buttons show the record's protection switches.
void XelForm::setSettings(const XelSettings &s)
{
    QObject *f = this;
    for (int n = 1; n <= 4; ++n) {
        putCheck(f, name("checkBox_snd", n), s.loopSound[n - 1]);
        m_stubType[n - 1] = s.loopType[n - 1];
        putCombo(f, name("comboBox_Tp", n), s.loopType[n - 1]);
    }
    const char *acWidgets[2][3] = {{"comboBox220V1Cnt", "lineEditNm220V1", "lineEdit220V1St"},
                                   {"comboBox220V2Cnt", "lineEditNm220V2", "lineEdit220V2St"}};
    for (int i = 0; i < 2; ++i) {
        const int conf = s.ac220Conf[i];
        m_ac220Conf[i] = conf;
        putCombo(f, QLatin1String(acWidgets[i][0]), conf & 1);
        if (conf == 3)
            for (const char *w : acWidgets[i])
                if (auto *widget = child<QWidget>(f, QLatin1String(w)))
                    widget->setEnabled(false);
    }
    for (const Threshold &t : thresholds) {
        putSpin(f, QLatin1String(t.spin), s.*t.field);
        m_alarms.*t.alarm = s.*t.field;
    }
    for (const Volts &v : volts) {
        putDouble(f, QLatin1String(v.spin), s.*v.field);
        m_alarms.*v.alarm = s.*v.field;
    }
    for (const Protocol &p : protocols)
        putCheck(f, QLatin1String(p.box), s.*p.field, QLatin1String(p.button));
    putCheck(f, QStringLiteral("checkBoxSettingsProtocolsSNMP"), s.snmp, QStringLiteral("toolButtonSettingsProtocolsSNMP"));
    putCheck(f, QStringLiteral("checkBoxSettingsNetDHCP"), s.dhcp);
    for (const char *w : {"lineEditSettingsNetIP", "lineEditSettingsNetMask", "lineEditSettingsNetGatewayIP",
                          "lineEditSettingsNetDNS"})
        if (auto *edit = child<QLineEdit>(f, QLatin1String(w)))
            edit->setReadOnly(s.dhcp);
    for (const NetLine &l : netLines)
        putLine(f, QLatin1String(l.edit), s.*l.field);
    if (!m_xelDesc)
        return;
    const bool protect[4] = {m_xelDesc->enbl_protect_st1, m_xelDesc->enbl_protect_st2, m_xelDesc->enbl_protect_st3,
                             m_xelDesc->enbl_protect_st4};
    for (int n = 1; n <= 4; ++n) {
        const bool on = protect[n - 1];
        if (auto *button = child<QAbstractButton>(f, name("toolButton_St", n))) {
            const QSignalBlocker block(button);
            button->setChecked(on);
            button->setText(on ? QCoreApplication::translate("XelForm", "OFF") : QCoreApplication::translate("XelForm", "ON"));
        }
    }
}
