// The XEL-08 form's settings as a record (XelSettings): read from the settings
// page and put into it, in one place, each setting with what follows from it on
// the form whether the store's row or the device's answer brings it. While the
// page's widgets are not built a value is kept in the form's own record, which
// building the widgets moves into them.
#include "xel/xelform.h"

#include <array>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>

#include "core/xeldesc.h"
#include "xel/xelsettings.h"

namespace {

// Appends n to base only when n is nonzero: name("checkBox_snd", 2) gives "checkBox_snd2", while
// name("checkBox_snd") gives the base alone.
QString name(const char *base, int n = 0)
{
    return n ? QLatin1String(base) + QString::number(n) : QLatin1String(base);
}

// A null form yields nullptr instead of a search, so callers can test the result once.
template<typename W>
W *child(QObject *form, const QString &objectName)
{
    return form ? form->findChild<W *>(objectName) : nullptr;
}

// The settings' widgets and where the record keeps each one's value while the
// widgets are not built: a check box's, a combo or spin box's number, a double
// spin box's, a line edit's text.
struct Slot
{
    // The designer object name. Exactly one of the pointers below is set in each entry of slotsOf,
    // and which one is set decides how the value is read and written.
    const char *widget;
    bool *check = nullptr;
    int *number = nullptr;
    double *real = nullptr;
    QString *text = nullptr;
};

// The pointers aim into s, so the table is valid only while s lives. An entry's index is also its
// bit in m_settingsKept: 28 entries fit in the quint64 mask, and reordering them changes which bit
// a kept value uses. Each brace list fills the fields in declaration order, so {"comboBox_Tp1",
// nullptr, &s.loopType[0]} sets the number pointer.
std::array<Slot, 28> slotsOf(XelSettings &s)
{
    return {{{"checkBox_snd1", &s.loopSound[0]},
             {"checkBox_snd2", &s.loopSound[1]},
             {"checkBox_snd3", &s.loopSound[2]},
             {"checkBox_snd4", &s.loopSound[3]},
             {"comboBox_Tp1", nullptr, &s.loopType[0]},
             {"comboBox_Tp2", nullptr, &s.loopType[1]},
             {"comboBox_Tp3", nullptr, &s.loopType[2]},
             {"comboBox_Tp4", nullptr, &s.loopType[3]},
             {"spinBoxHumUpr", nullptr, &s.humidHigh},
             {"spinBoxHumLwr", nullptr, &s.humidLow},
             {"spinBoxTempUpr", nullptr, &s.tempHigh},
             {"spinBoxTempLwr", nullptr, &s.tempLow},
             {"doubleSpinBoxBtrUpr", nullptr, nullptr, &s.voltHigh},
             {"doubleSpinBoxBtrLwr", nullptr, nullptr, &s.voltLow},
             {"checkBoxSettingsProtocolsMonitorEthernet", &s.ethernet},
             {"checkBoxSettingsProtocolsSNMP", &s.snmp},
             {"checkBoxSettingsProtocolsSMTP", &s.smtp},
             {"checkBoxSettingsProtocolsMonitorGPRS", &s.gprs},
             {"checkBoxSettingsProtocolsSMS", &s.sms},
             {"checkBoxSettingsProtocolsTelnet", &s.telnet},
             {"checkBoxSettingsNetDHCP", &s.dhcp},
             {"lineEditSettingsNetMask", nullptr, nullptr, nullptr, &s.netMask},
             {"lineEditSettingsNetGatewayIP", nullptr, nullptr, nullptr, &s.gateway},
             {"lineEditSettingsNetDNS", nullptr, nullptr, nullptr, &s.dns},
             {"lineEditSettingsAuthenticationLogin", nullptr, nullptr, nullptr, &s.adminLogin},
             {"lineEditSettingsAuthenticationPassword", nullptr, nullptr, nullptr, &s.adminPass},
             {"lineEditSettingsAuthenticationLogin_2", nullptr, nullptr, nullptr, &s.userLogin},
             {"lineEditSettingsAuthenticationPassword_2", nullptr, nullptr, nullptr, &s.userPass}}};
}

int slotOf(const QString &widget)
{
    // Built once, from a throwaway record whose pointers are never used; only the widget names are
    // kept, in table order.
    static const QStringList names = [] {
        XelSettings s;
        QStringList n;
        for (const Slot &slot : slotsOf(s))
            n << QLatin1String(slot.widget);
        return n;
    }();
    // The slot's index, or -1 for a name outside the table, which callers then keep as a dynamic
    // property.
    return int(names.indexOf(widget));
}

QVariant slotValue(const Slot &slot)
{
    // Tested in the order check, number, real, and otherwise text, matching keepValue.
    if (slot.check)
        return *slot.check;
    if (slot.number)
        return *slot.number;
    if (slot.real)
        return *slot.real;
    return *slot.text;
}

// The protocol switches. Each box's "..." button follows it: the box's slot does
// that, or setCheck while the box is not built.
struct Protocol
{
    // DHCP is not in this list: putDhcp sets it, together with the read-only state of the address
    // fields.
    bool XelSettings::*field;
    const char *box;
};
const Protocol protocols[] = {{&XelSettings::ethernet, "checkBoxSettingsProtocolsMonitorEthernet"},
                              {&XelSettings::smtp, "checkBoxSettingsProtocolsSMTP"},
                              {&XelSettings::gprs, "checkBoxSettingsProtocolsMonitorGPRS"},
                              {&XelSettings::sms, "checkBoxSettingsProtocolsSMS"},
                              {&XelSettings::telnet, "checkBoxSettingsProtocolsTelnet"},
                              {&XelSettings::snmp, "checkBoxSettingsProtocolsSNMP"}};

struct Threshold
{
    // Pairs a setting with the alarm value it also feeds and the spin box that shows it;
    // putThreshold looks an entry up by this member pointer.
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
    // The battery limits, kept as doubles in both the settings and the alarms.
    double XelSettings::*field;
    double XelAlarms::*alarm;
    const char *spin;
};
const Volts volts[] = {{&XelSettings::voltHigh, &XelAlarms::voltHighVal, "doubleSpinBoxBtrUpr"},
                       {&XelSettings::voltLow, &XelAlarms::voltLowVal, "doubleSpinBoxBtrLwr"}};

struct NetLine
{
    // The line edits copied as plain text. The IP address edit is not here; only putDhcp touches
    // it, and only its read-only state.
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
    // Taken from the member, not the combo box: the combo shows only mode & 1, so mode 3 (a
    // missing input) could not be read back from it.
    s.ac220Conf[0] = m_ac220Conf[0];
    s.ac220Conf[1] = m_ac220Conf[1];
    for (const Threshold &t : thresholds)
        s.*t.field = spinValue(QLatin1String(t.spin));
    for (const Volts &v : volts)
        s.*v.field = doubleValue(QLatin1String(v.spin));
    for (const Protocol &p : protocols)
        s.*p.field = checkValue(QLatin1String(p.box));
    s.dhcp = checkValue(QStringLiteral("checkBoxSettingsNetDHCP"));
    for (const NetLine &l : netLines)
        s.*l.field = lineValue(QLatin1String(l.edit));
    return s;
}

// The settings the store read onto the page, each with what follows from it as
// when the device answers it (the put functions below); then the loops' bypass
// buttons, which show the node's protection switches.
void XelForm::setSettings(const XelSettings &s)
{
    // Each loop's sound box and type; putLoopType also updates m_stubType, which recordDiffersFrom
    // compares with status frames.
    for (int loop = 0; loop < 4; ++loop) {
        setCheck(name("checkBox_snd", loop + 1), s.loopSound[loop]);
        putLoopType(loop, s.loopType[loop]);
    }
    for (int input = 0; input < 2; ++input)
        putInputMode(input, s.ac220Conf[input]);
    for (const Threshold &t : thresholds)
        putThreshold(t.field, s.*t.field);
    for (const Volts &v : volts)
        putBatteryThreshold(v.field, s.*v.field);
    for (const Protocol &p : protocols)
        setCheck(QLatin1String(p.box), s.*p.field);
    putDhcp(s.dhcp);
    for (const NetLine &l : netLines)
        setLine(QLatin1String(l.edit), s.*l.field);
    // With no XEL descriptor the bypass buttons are left as they are.
    if (!m_xelDesc)
        return;
    const bool protect[4] = {m_xelDesc->enbl_protect_st1, m_xelDesc->enbl_protect_st2, m_xelDesc->enbl_protect_st3,
                             m_xelDesc->enbl_protect_st4};
    for (int n = 1; n <= 4; ++n) {
        const bool on = protect[n - 1];
        // A button that is not built is skipped. The blocker keeps setChecked from emitting
        // toggled to any connected handler. A checked button reads "OFF", an unchecked one "ON".
        if (auto *button = child<QAbstractButton>(this, name("toolButton_St", n))) {
            const QSignalBlocker block(button);
            button->setChecked(on);
            button->setText(on ? QCoreApplication::translate("XelForm", "OFF") : QCoreApplication::translate("XelForm", "ON"));
        }
    }
}

// ---- one setting and what follows from it

void XelForm::putLoopType(int loop, int type)
{
    m_stubType[loop] = type;
    setCombo(name("comboBox_Tp", loop + 1), type);
}

// Mode 3: the device lacks the input, and its fields are disabled.
void XelForm::putInputMode(int input, int mode)
{
    // The combo has two entries: mode 2 shows index 0, and modes 1 and 3 show index 1. The full
    // mode is kept in m_ac220Conf for settings().
    setCombo(QStringLiteral("comboBox220V%1Cnt").arg(input + 1), mode & 1);
    m_ac220Conf[input] = mode;
    if (mode == 3)
        disableMissingInput(input);
}

void XelForm::disableMissingInput(int input)
{
    // For input 0 this disables "lineEditNm220V1", "lineEdit220V1St" and "comboBox220V1Cnt".
    const QString n = QString::number(input + 1);
    for (const QString &w : {QStringLiteral("lineEditNm220V") + n, QStringLiteral("lineEdit220V%1St").arg(n),
                             QStringLiteral("comboBox220V%1Cnt").arg(n)})
        setFieldEnabled(w, false);
}

// The climate thresholds go to the alarms as well.
void XelForm::putThreshold(int XelSettings::*field, int value)
{
    // Matches on the member pointer; a field not in thresholds changes nothing. The spin box and
    // the alarm take the same value.
    for (const Threshold &t : thresholds)
        if (t.field == field) {
            setSpin(QLatin1String(t.spin), value);
            m_alarms.*t.alarm = value;
        }
}

void XelForm::putBatteryThreshold(double XelSettings::*field, double value)
{
    for (const Volts &v : volts)
        if (v.field == field) {
            m_alarms.*v.alarm = value;
            setDouble(QLatin1String(v.spin), value);
        }
}

// With DHCP the device takes its address from the network: the address fields
// are read-only.
void XelForm::putDhcp(bool on)
{
    setCheck(QStringLiteral("checkBoxSettingsNetDHCP"), on);
    for (const char *w : {"lineEditSettingsNetIP", "lineEditSettingsNetMask", "lineEditSettingsNetGatewayIP",
                          "lineEditSettingsNetDNS"})
        setFieldReadOnly(QLatin1String(w), on);
}

// ---- values kept while the widgets are not built

bool XelForm::putWidgetValue(QObject *w, const QVariant &v, bool textFromStart)
{
    // QAbstractButton covers both check boxes and tool buttons. QSpinBox and QDoubleSpinBox are
    // separate classes, so each cast matches only its own kind.
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setChecked(v.toBool());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setCurrentIndex(v.toInt());
    } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
        s->setValue(v.toInt());
    } else if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
        d->setValue(v.toDouble());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(v.toString());
        // A read-only edit cannot be scrolled by typing, so the cursor goes back to the start to
        // show the beginning of a long text.
        if (textFromStart && e->isReadOnly())
            e->setCursorPosition(0);
    } else {
        // Any other widget type is reported as not handled, so the caller can decide what to do
        // with the value.
        return false;
    }
    return true;
}

QVariant XelForm::keptValue(const QString &name) const
{
    // Names outside the slot table are read back from the form's dynamic properties, where
    // keepValue put them.
    const int at = slotOf(name);
    if (at < 0)
        return property(name.toLatin1().constData());
    // A slot that was never kept gives an invalid QVariant rather than the record's default.
    if (!(m_settingsKept & (quint64(1) << at)))
        return QVariant();
    // slotsOf needs a mutable record to take pointers into; the cast is used only for reading
    // here.
    return slotValue(slotsOf(const_cast<XelSettings &>(m_settings))[size_t(at)]);
}

void XelForm::keepValue(const QString &name, const QVariant &value)
{
    const int at = slotOf(name);
    if (at < 0) {
        setProperty(name.toLatin1().constData(), value);
        return;
    }
    // The value is converted to the slot's kind: a combo index given as text goes through toInt.
    const Slot slot = slotsOf(m_settings)[size_t(at)];
    if (slot.check)
        *slot.check = value.toBool();
    else if (slot.number)
        *slot.number = value.toInt();
    else if (slot.real)
        *slot.real = value.toDouble();
    else
        *slot.text = value.toString();
    // For example, "comboBox_Tp2" is entry 5, so keeping it sets bit 5 (m_settingsKept |= 32).
    m_settingsKept |= quint64(1) << at;
}

// Returns the kept slot values in table order, ready for putWidgetValue once the widgets exist,
// then clears the mask and resets the record so nothing is applied twice. Values kept as dynamic
// properties are not returned and stay on the form.
QList<QPair<QString, QVariant>> XelForm::takeKeptSettings()
{
    QList<QPair<QString, QVariant>> kept;
    const auto all = slotsOf(m_settings);
    for (size_t at = 0; at < all.size(); ++at)
        if (m_settingsKept & (quint64(1) << at))
            kept << qMakePair(QString::fromLatin1(all[at].widget), slotValue(all[at]));
    m_settingsKept = 0;
    m_settings = XelSettings();
    return kept;
}
