/*
 * Moves a XEL-08 settings row between the store and a gateway node in both directions, using
 * name-keyed tables that pair each row column with a XelDesc member or a form widget. Each form
 * value is read from and written to the widget with its object name, falling back to a dynamic
 * property of that name on the form, so a form without the widget still keeps and returns the
 * value. rowFromNode gathers the row and rowToNode spreads it back and also updates the dependent
 * widget states. The probe functions copy CTS sensor records between the form and ProbeRow lists.
 */
#include "store/xelrowbinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "xel/devicetext.h"
#include "xel/xelform.h"

namespace {

// With n zero the base alone is returned; otherwise the number is appended, e.g. ("stubName", 3)
// gives "stubName3".
QString name(const char *base, int n = 0)
{
    return n ? QLatin1String(base) + QString::number(n) : QLatin1String(base);
}

template<typename W>
W *child(QObject *form, const QString &objectName)
{
    return form ? form->findChild<W *>(objectName) : nullptr;
}

// A widget's value by its object name, or the value kept in the form's property
// of that name while the form has no such widget.
template<typename W, typename Read>
QVariant readValue(QObject *form, const QString &n, Read read)
{
    // The widget's value takes precedence; the property is consulted only when no widget of that
    // type carries the name, and a null form gives an invalid QVariant, which reads as 0 or empty.
    if (auto *w = child<W>(form, n))
        return read(w);
    return form ? form->property(n.toLatin1().constData()) : QVariant();
}

template<typename W, typename Write>
void writeValue(QObject *form, const QString &n, const QVariant &v, Write write)
{
    // Mirrors readValue: without a widget the value goes into the property that readValue falls
    // back to, so a write followed by a read returns the same value.
    if (auto *w = child<W>(form, n))
        write(w, v);
    else if (form)
        form->setProperty(n.toLatin1().constData(), v);
}

int checkValue(QObject *form, const QString &n)
{
    // Any nonzero stored value is folded to 1, so the row only ever holds 0 or 1 for a check box.
    return readValue<QAbstractButton>(form, n, [](QAbstractButton *w) { return QVariant(w->isChecked()); }).toInt() ? 1 : 0;
}

int comboValue(QObject *form, const QString &n)
{
    return readValue<QComboBox>(form, n, [](QComboBox *w) { return QVariant(w->currentIndex()); }).toInt();
}

int spinValue(QObject *form, const QString &n)
{
    return readValue<QSpinBox>(form, n, [](QSpinBox *w) { return QVariant(w->value()); }).toInt();
}

double doubleValue(QObject *form, const QString &n)
{
    return readValue<QDoubleSpinBox>(form, n, [](QDoubleSpinBox *w) { return QVariant(w->value()); }).toDouble();
}

QString lineValue(QObject *form, const QString &n)
{
    return readValue<QLineEdit>(form, n, [](QLineEdit *w) { return QVariant(w->text()); }).toString();
}

qint64 memberValue(QObject *form, const QString &n)
{
    // Reads only the property, never a widget; 0 when there is no form or no such property.
    return form ? form->property(n.toLatin1().constData()).toLongLong() : 0;
}

void keep(QObject *form, const QString &n, const QVariant &v)
{
    if (form)
        form->setProperty(n.toLatin1().constData(), v);
}

void setCheck(QObject *form, const QString &n, bool on, const QString &follower = QString())
{
    writeValue<QAbstractButton>(form, n, on ? 1 : 0, [](QAbstractButton *w, const QVariant &v) { w->setChecked(v.toBool()); });
    // The follower widget, typically a settings button, is enabled only while the box is on.
    if (!follower.isEmpty())
        if (auto *b = child<QWidget>(form, follower))
            b->setEnabled(on);
}

void setCombo(QObject *form, const QString &n, int index)
{
    writeValue<QComboBox>(form, n, index, [](QComboBox *w, const QVariant &v) { w->setCurrentIndex(v.toInt()); });
}

void setSpin(QObject *form, const QString &n, int value)
{
    writeValue<QSpinBox>(form, n, value, [](QSpinBox *w, const QVariant &v) { w->setValue(v.toInt()); });
}

void setDouble(QObject *form, const QString &n, double value)
{
    writeValue<QDoubleSpinBox>(form, n, value, [](QDoubleSpinBox *w, const QVariant &v) { w->setValue(v.toDouble()); });
}

void setLine(QObject *form, const QString &n, const QString &text)
{
    writeValue<QLineEdit>(form, n, text, [](QLineEdit *w, const QVariant &v) { w->setText(v.toString()); });
}

QString bytesText(const QByteArray &bytes)
{
    // The device field may be NUL-padded; the text ends at the first NUL, e.g. "123\0\0" becomes
    // "123", and the whole array is used when there is none.
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

QString *stubName(XelDesc *x, int n)
{
    // n must lie in 1..4; it picks the matching member by index n-1.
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

struct Protocol
{
    const char *column;
    const char *box;
    const char *button;
};
const Protocol protocols[] = {
    {"flUseMonitor", "checkBoxSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsMonitorEthernet"},
    {"flUseSMTP", "checkBoxSettingsProtocolsSMTP", "toolButtonSettingsProtocolsSMTP"},
    {"flUseGPRS", "checkBoxSettingsProtocolsMonitorGPRS", "toolButtonSettingsProtocolsMonitorGPRS"},
    {"flUseSMS", "checkBoxSettingsProtocolsSMS", "toolButtonSettingsProtocolsSMS"},
    {"flNet2RS", "checkBoxSettingsProtocolsTelnet", "toolButtonSettingsProtocolsTelnetCOM"}};

const char *const thresholdSpins[][2] = {{"humidHighVal", "spinBoxHumUpr"},
                                         {"humidLowVal", "spinBoxHumLwr"},
                                         {"extHighValue", "spinBoxTempUpr"},
                                         {"extLowValue", "spinBoxTempLwr"}};
const char *const voltSpins[][2] = {{"voltHighVal", "doubleSpinBoxBtrUpr"}, {"voltLowVal", "doubleSpinBoxBtrLwr"}};
const char *const netLines[][2] = {{"dev_mask", "lineEditSettingsNetMask"},
                                   {"dev_gateway", "lineEditSettingsNetGatewayIP"},
                                   {"dev_dns", "lineEditSettingsNetDNS"},
                                   {"adminLogin", "lineEditSettingsAuthenticationLogin"},
                                   {"adminPass", "lineEditSettingsAuthenticationPassword"},
                                   {"userLogin", "lineEditSettingsAuthenticationLogin_2"},
                                   {"userPass", "lineEditSettingsAuthenticationPassword_2"}};

} // namespace

namespace XelRowBinding {

// A null desc or XelDesc gives an empty row. The form may be absent or not a XelForm: widget reads
// then fall back to properties on f, and the kdt columns become 0.
XelRow rowFromNode(GatewayDesc *desc, bool insert)
{
    XelRow row;
    if (!desc || !desc->xelDesc)
        return row;
    XelDesc *x = desc->xelDesc;
    auto *form = qobject_cast<XelForm *>(desc->form);
    QObject *f = desc->form;
    // Each of the four stubs contributes its name from the XelDesc and its send flag and type from
    // the form.
    for (int n = 1; n <= 4; ++n) {
        row.set(name("stubName", n), *stubName(x, n));
        row.set(name("stubSO", n), checkValue(f, name("checkBox_snd", n)));
        row.set(name("stubType", n), comboValue(f, name("comboBox_Tp", n)));
    }
    for (const TextField &t : descTexts)
        row.set(QLatin1String(t.column), x->*t.field);
    // The AC configurations exist only as form properties, not as widgets, so memberValue reads
    // them directly.
    row.set(QStringLiteral("ac220aConf"), memberValue(f, QStringLiteral("ac220aConf")));
    row.set(QStringLiteral("ac220bConf"), memberValue(f, QStringLiteral("ac220bConf")));
    for (const auto &s : thresholdSpins)
        row.set(QLatin1String(s[0]), spinValue(f, QLatin1String(s[1])));
    for (const auto &s : voltSpins)
        row.set(QLatin1String(s[0]), doubleValue(f, QLatin1String(s[1])));
    for (const Protocol &p : protocols)
        row.set(QLatin1String(p.column), checkValue(f, QLatin1String(p.box)));
    row.set(QStringLiteral("monitorPort"), x->monitorPort);
    // On insert the flag comes from the XelDesc, on update from the form's check box, so an edit
    // not yet written back to the XelDesc is still stored.
    row.set(QStringLiteral("flUseSNMP"), insert ? (x->flUseSNMP ? 1 : 0)
                                                : checkValue(f, QStringLiteral("checkBoxSettingsProtocolsSNMP")));
    row.set(QStringLiteral("smtpPort"), x->smtpPort);
    row.set(QStringLiteral("flModeGPRS"), x->flModeGPRS ? 1 : 0);
    row.set(QStringLiteral("gprsPort"), x->gprsPort);
    // The phone numbers are stored as text up to the first NUL.
    row.set(QStringLiteral("telNumSMS1"), bytesText(x->telNumSMS1));
    row.set(QStringLiteral("telNumSMS2"), bytesText(x->telNumSMS2));
    for (const SmsFlag &s : smsFlags)
        row.set(QLatin1String(s.column), x->*s.field ? 1 : 0);
    for (const ByteField &b : serialFields)
        row.set(QLatin1String(b.column), x->*b.field);
    row.set(QStringLiteral("dev_dhcp"), checkValue(f, QStringLiteral("checkBoxSettingsNetDHCP")));
    for (const auto &l : netLines)
        row.set(QLatin1String(l[0]), lineValue(f, QLatin1String(l[1])));
    for (int n = 1; n <= 4; ++n)
        row.set(name("enbl_protect_st", n), *protectFlag(x, n) ? 1 : 0);
    row.set(QStringLiteral("kdt"), form && form->kdtPresent() ? 1 : 0);
    // The probe count is the number of sensor records the form currently holds.
    row.set(QStringLiteral("tKdtNumber"), form ? int(form->ctsSensors().size()) : 0);
    return row;
}

// Does nothing without a desc or XelDesc; widget updates fall back to form properties when widgets
// are missing, and the XelForm-only steps are skipped when the form is not one.
void rowToNode(GatewayDesc *desc, const XelRow &row)
{
    if (!desc || !desc->xelDesc)
        return;
    XelDesc *x = desc->xelDesc;
    auto *form = qobject_cast<XelForm *>(desc->form);
    QObject *f = desc->form;
    const auto num = [&row](const char *c) { return row.value(QLatin1String(c)).toLongLong(); };
    for (int n = 1; n <= 4; ++n) {
        *stubName(x, n) = row.value(name("stubName", n)).toString();
        // Only a stored value of exactly 1 turns the send box on.
        setCheck(f, name("checkBox_snd", n), row.value(name("stubSO", n)).toLongLong() == 1);
        const int type = row.value(name("stubType", n)).toInt();
        // The form's loop index is zero-based, hence n - 1; the type is also kept as a property
        // and shown in the combo box.
        if (form)
            form->setLoopType(n - 1, type);
        keep(f, name("stubType", n), type);
        setCombo(f, name("comboBox_Tp", n), type);
    }
    for (const TextField &t : descTexts)
        x->*t.field = row.value(QLatin1String(t.column)).toString();
    const char *acWidgets[2][3] = {{"comboBox220V1Cnt", "lineEditNm220V1", "lineEdit220V1St"},
                                   {"comboBox220V2Cnt", "lineEditNm220V2", "lineEdit220V2St"}};
    for (int i = 0; i < 2; ++i) {
        // The configuration selects combo index conf & 1, e.g. 2 gives index 0 and 3 gives index
        // 1; only conf 3 disables the combo and both line edits, and no value here enables them
        // again.
        const int conf = int(num(i == 0 ? "ac220aConf" : "ac220bConf"));
        keep(f, QLatin1String(i == 0 ? "ac220aConf" : "ac220bConf"), conf);
        setCombo(f, QLatin1String(acWidgets[i][0]), conf & 1);
        if (conf == 3)
            for (const char *w : acWidgets[i])
                if (auto *widget = child<QWidget>(f, QLatin1String(w)))
                    widget->setEnabled(false);
    }
    for (const auto &s : thresholdSpins) {
        // The spin box (or its fallback property) and a property named after the column both
        // receive the value.
        setSpin(f, QLatin1String(s[1]), int(num(s[0])));
        keep(f, QLatin1String(s[0]), int(num(s[0])));
    }
    for (const auto &s : voltSpins) {
        const double v = row.value(QLatin1String(s[0])).toDouble();
        setDouble(f, QLatin1String(s[1]), v);
        keep(f, QLatin1String(s[0]), v);
    }
    // Each protocol box is set from its column, and its settings button is enabled only while the
    // box is on.
    for (const Protocol &p : protocols)
        setCheck(f, QLatin1String(p.box), num(p.column) != 0, QLatin1String(p.button));
    setCheck(f, QStringLiteral("checkBoxSettingsProtocolsSNMP"), num("flUseSNMP") != 0,
             QStringLiteral("toolButtonSettingsProtocolsSNMP"));
    // Ports are truncated to 16 bits, e.g. 70000 becomes 4464.
    x->monitorPort = quint16(num("monitorPort"));
    x->smtpPort = quint16(num("smtpPort"));
    x->gprsPort = quint16(num("gprsPort"));
    x->flModeGPRS = num("flModeGPRS") != 0;
    x->telNumSMS1 = DeviceText::toDevice(row.value(QStringLiteral("telNumSMS1")).toString());
    x->telNumSMS2 = DeviceText::toDevice(row.value(QStringLiteral("telNumSMS2")).toString());
    for (const SmsFlag &s : smsFlags)
        x->*s.field = num(s.column) != 0;
    // Serial settings are truncated to 8 bits.
    for (const ByteField &b : serialFields)
        x->*b.field = quint8(num(b.column));
    const bool dhcp = num("dev_dhcp") != 0;
    setCheck(f, QStringLiteral("checkBoxSettingsNetDHCP"), dhcp);
    // With DHCP on, the four network address fields become read-only; the IP field's text itself
    // is not set from the row here.
    for (const char *w : {"lineEditSettingsNetIP", "lineEditSettingsNetMask", "lineEditSettingsNetGatewayIP",
                          "lineEditSettingsNetDNS"})
        if (auto *edit = child<QLineEdit>(f, QLatin1String(w)))
            edit->setReadOnly(dhcp);
    for (const auto &l : netLines)
        setLine(f, QLatin1String(l[1]), row.value(QLatin1String(l[0])).toString());
    // Only the low four bits survive; the loop then sets or clears bit n-1 from each protect flag,
    // e.g. stubs 1 and 3 on give 0b0101.
    x->bypassMask &= 0x0f;
    for (int n = 1; n <= 4; ++n) {
        const bool on = num(QStringLiteral("enbl_protect_st%1").arg(n).toLatin1().constData()) != 0;
        *protectFlag(x, n) = on;
        if (on)
            x->bypassMask |= quint8(1u << (n - 1));
        else
            x->bypassMask &= quint8(~(1u << (n - 1)));
        if (auto *button = child<QAbstractButton>(f, name("toolButton_St", n))) {
            // Signals are blocked so that updating the button does not trigger its toggle handlers
            // during loading.
            const QSignalBlocker block(button);
            button->setChecked(on);
            // The label reads OFF while protection is on and ON while it is off.
            button->setText(on ? QCoreApplication::translate("XelForm", "OFF") : QCoreApplication::translate("XelForm", "ON"));
        }
    }
}

QList<ProbeRow> probesOfForm(GatewayDesc *desc)
{
    QList<ProbeRow> list;
    // An empty list comes back when there is no XelForm; null sensor entries are skipped.
    if (auto *form = desc ? qobject_cast<XelForm *>(desc->form) : nullptr)
        for (const CtsSensor *s : std::as_const(form->ctsSensors()))
            if (s)
                list << ProbeRow{s->name, s->lowThreshold, s->highThreshold};
    return list;
}

void setKdtPresent(GatewayDesc *desc, bool present)
{
    auto *form = desc ? qobject_cast<XelForm *>(desc->form) : nullptr;
    if (form)
        form->setKDTPresent(present);
}

void probesToForm(GatewayDesc *desc, int count, const QList<ProbeRow> &rows)
{
    auto *form = desc ? qobject_cast<XelForm *>(desc->form) : nullptr;
    // A count of zero or less leaves the form, its table and its records untouched.
    if (!form || count <= 0)
        return;
    // Records are reused only when their number equals count; otherwise every existing record is
    // deleted and new ones are created.
    const bool replace = count != form->ctsSensors().size();
    form->setProperty("ctsCount", count);
    auto *table = form->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // The table is always resized to count, even when fewer rows are supplied.
    if (table)
        table->setRowCount(count);
    if (replace) {
        qDeleteAll(form->ctsSensors());
        form->ctsSensors().clear();
    }
    // At most min(rows.size(), count) records are filled; when replacing with fewer rows than
    // count, the form ends up holding rows.size() records.
    for (int i = 0; i < rows.size() && i < count; ++i) {
        CtsSensor *record = replace ? new CtsSensor : form->ctsSensors().at(i);
        if (replace)
            form->ctsSensors().append(record);
        record->name = rows.at(i).name;
        record->lowThreshold = rows.at(i).lowThreshold;
        record->highThreshold = rows.at(i).highThreshold;
        // Only new records get a table row created; reused records are updated in place and their
        // existing table rows remain as they are.
        if (replace)
            form->createCTSRow(record, i);
    }
}

} // namespace XelRowBinding
