/*
 * Runs the window of one XEL-08 node on top of BaseDevice: its widgets are built only on first
 * show or by ensureWidgets. Until then, field texts, colours and enabled or locked states are kept
 * in m_fields, indexed by numbers that fieldId hands out, and settings values are kept apart;
 * buildWidgets moves both into the widgets. A poll timer drives pollTick, which queues XelRequests
 * lists and sends them. Answers come back through processSnmpRequest, processSnmpRequestUnsigned,
 * processSnmpNoValue and processSnmpRequestString, which accept them with beginXelAnswer and
 * dispatch by request code through static handler tables. Readings go through m_alarms, whose
 * Display sets the fields and whose Steps runSteps turns into events; m_config, m_cts and m_meter
 * handle configuration, probes and meter.
 */
#include "xel/xelform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidgetItem>

#include "gateway/colortable.h"
#include "forms/accessiblenames.h"
#include "forms/messageboxes.h"
#include "forms/datefields.h"
#include "forms/labelelision.h"
#include "forms/settingdialog.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "tree/nodeboxes.h"
#include "xel/xelform_ui.h"
#include "xel/devicetext.h"
#include "core/xeldesc.h"
#include "xel/xelpalette.h"
#include "xel/xelsettingspage.h"
#include "xel/xelsettings.h"
#include "xel/xelmeter.h"
#include "xel/xelstattext.h"
#include "xel/xeltraps.h"

namespace {

// Translated in the shared "QObject" context; the constructor uses it for the bypass buttons' "ON"
// before any widget exists.
QString generalTr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Shows `text` in a field. A read-only value shows from its start: a text
// longer than the field loses its end, never its beginning ("not connected"
// must not read "connected").
void setFieldText(QLineEdit *edit, const QString &text)
{
    // The value it shows already (a storm of one kind of trap) is not set again:
    // each setting costs a layout and two text events on the accessibility bus.
    if (edit->text() != text)
        edit->setText(text);
    if (edit->isReadOnly())
        edit->setCursorPosition(0);
}

// A field made read-only shows its value from the start, as setFieldText does.
void setEditReadOnly(QLineEdit *edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    if (readOnly)
        edit->setCursorPosition(0);
}

// A line edit at least as wide as it must be to show each of `texts` whole at
// its font (its frame and margins as its own size hint counts them).
void fitLineEdit(QLineEdit *edit, const QStringList &texts)
{
    // A null edit, from a findChild that found nothing, is skipped, so a missing field does not
    // stop the fitting.
    if (!edit)
        return;
    const QFontMetrics fm = edit->fontMetrics();
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, fm.horizontalAdvance(text));
    // The size hint is taken as 17 'x' glyphs plus frame and margins, so this difference is the
    // frame and margins alone. For example, a hint of 150 with 'x' 7 wide gives 31; the widest
    // text at 100 then asks for 133.
    const int chrome = edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    // Two pixels for the text cursor and a glyph's overhang.
    const int width = widest + chrome + 2;
    // The least width is always set; the greatest is only ever raised, never narrowed.
    edit->setMinimumWidth(width);
    // A field the designer kept narrow grows as far as its longest text needs.
    if (edit->maximumWidth() < width)
        edit->setMaximumWidth(width);
}

// Every field name the forms use gets a small number at its first use; the forms
// keep their fields' states in lists indexed by it (window thread only).
struct FieldNames
{
    // ids maps a name to its number and names maps the number back; they always hold the same
    // entries.
    QHash<QString, int> ids;
    QStringList names;
};

FieldNames &fieldNames()
{
    // One table for the whole program, so every XelForm gives a name the same number, and numbers
    // never change once given.
    static FieldNames names;
    return names;
}

// The first name asked for gets 0, the next new one 1, and so on; asking again returns the number
// already given.
int fieldId(const QString &name)
{
    FieldNames &n = fieldNames();
    const auto it = n.ids.constFind(name);
    if (it != n.ids.constEnd())
        return it.value();
    const int id = int(n.names.size());
    n.names.append(name);
    n.ids.insert(name, id);
    return id;
}

// -1 for a name no form has used.
int knownFieldId(const QString &name)
{
    // Unlike fieldId this never registers the name, so const lookups do not grow the table.
    return fieldNames().ids.value(name, -1);
}

const QString &fieldName(int id)
{
    // id must come from fieldId; at() is not checked.
    return fieldNames().names.at(id);
}

// Indexed by loop 0 .. 3 and by input 0 .. 1, as setLoopState and setInput220State use them.
const char *const loopFields[4] = {"lineEditSt1", "lineEditSt2", "lineEditSt3", "lineEditSt4"};
const char *const inputFields[2] = {"lineEdit220V1St", "lineEdit220V2St"};

// Statistics fields by request code 128 .. 145 (136, the clock, shown as received).
const char *const statFields[18] = {
    "lineEditStatusMonEther", "lineEdit_statusMonGPRS", "lineEdit_statusSNMP", "lineEdit_statusSMTP",
    "lineEdit_statusSPI",     "lineEdit_statusPowerMain", "lineEdit_statusPowerAcc", "lineEdit_uptime",
    "lineEdit_systemTimeXEL", "lineEditStatStub1",       "lineEditStatStub2",       "lineEditStatStub3",
    "lineEditStatStub4",      "lineEditStatHumid",       "lineEditStatTemp",        "lineEditStatBatt",
    "lineEdit_StatAC220_1",   "lineEdit_StatAC220_2"};

// Each service: its check box, its "..." button, and the dialog that button
// opens (the context and the title the dialog gives itself).
const char *const protocolBoxes[][4] = {
    {"checkBoxSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsMonitorEthernet", "Dialog_ParamEthernet",
     QT_TRANSLATE_NOOP("Dialog_ParamEthernet", "Ethernet Dozidez server setting")},
    {"checkBoxSettingsProtocolsSNMP", "toolButtonSettingsProtocolsSNMP", "Dialog_ParamSNMP",
     QT_TRANSLATE_NOOP("Dialog_ParamSNMP", "Addresses of recipients of SNMP Trap messages ")},
    {"checkBoxSettingsProtocolsSMTP", "toolButtonSettingsProtocolsSMTP", "Dialog_ParamSMTP",
     QT_TRANSLATE_NOOP("Dialog_ParamSMTP", "Email notification options")},
    {"checkBoxSettingsProtocolsMonitorGPRS", "toolButtonSettingsProtocolsMonitorGPRS", "Dialog_ParamGPRS",
     QT_TRANSLATE_NOOP("Dialog_ParamGPRS", "GPRS Dozidez server parametr")},
    {"checkBoxSettingsProtocolsTelnet", "toolButtonSettingsProtocolsTelnetCOM", "Dialog_Telnet",
     QT_TRANSLATE_NOOP("Dialog_Telnet", "Serial port setup")},
    {"checkBoxSettingsProtocolsSMS", "toolButtonSettingsProtocolsSMS", "Dialog_ParamSMS",
     QT_TRANSLATE_NOOP("Dialog_ParamSMS", "SMS message settings")}};

// The meter readings' fields and labels, in the answer's order.
const char *const meterFields[8][2] = {
    {"lineEdit_EnergyP", "label_8"}, {"lineEdit__EnergyQ", "label_28"}, {"lineEdit_PowerP", "label_17"},
    {"lineEdit_PowerQ", "label_27"}, {"lineEdit_Voltage", "label_9"},   {"lineEdit_Current", "label_10"},
    {"lineEdit_Frequency", "label_11"}, {"lineEdit_PowerFactor", "label_29"}};

// The fields resetIndicators sets to "--" on white when the connection is lost.
const char *const resetFields[] = {
    "lineEditSt1", "lineEditSt2", "lineEditSt3", "lineEditSt4", "lineEditTempCrr", "lineEditHumCrr",
    "lineEditBtrCrr", "lineEdit220V1St", "lineEdit220V2St", "lineEdit_uptime", "lineEdit_systemTimeXEL",
    "lineEdit_TimePC", "lineEditStatStub1", "lineEditStatStub2", "lineEditStatStub3", "lineEditStatStub4",
    "lineEditStatusMonEther", "lineEdit_statusMonGPRS", "lineEdit_statusSNMP", "lineEditStatHumid",
    "lineEditStatTemp", "lineEditStatBatt", "lineEdit_statusPowerMain", "lineEdit_statusPowerAcc",
    "lineEdit_StatAC220_1", "lineEdit_StatAC220_2", "lineEdit_statusSMTP", "lineEdit_statusSPI"};

// Any other page, the lost-connection page among them, gets the last icon.
const char *pageIcon(int page)
{
    switch (page) {
    case XelForm::MonitoringPage: return ":/resource/ico-monitoring.png";
    case XelForm::StatisticsPage: return ":/resource/ico-statistic.png";
    case XelForm::SettingsPage: return ":/resource/ico-setup.png";
    case XelForm::CtsPage: return ":/resource/ico-kdt.png";
    case XelForm::MeterPage: return ":/resource/icons8-electricity-meter-40.png";
    default: return ":/resource/icons8-monitor_red_x-40.png";
    }
}

// A page's tab icon, read once for all XEL-08 windows: QIcon reads and decodes
// its file when made, which a window's first show would otherwise pay per page.
QIcon pageTabIcon(int page)
{
    // The cache is shared by every form, and the connection is made only while it is still empty,
    // on the first call that has an application.
    static QHash<int, QIcon> icons;
    if (icons.isEmpty() && qApp) // pixmaps go before the application does
        QObject::connect(qApp, &QObject::destroyed, [] { icons.clear(); });
    auto it = icons.find(page);
    if (it == icons.end())
        it = icons.insert(page, QIcon(QLatin1String(pageIcon(page))));
    return it.value();
}

// The lost-connection page gets an empty title; addPageTab names its tab for accessibility
// instead.
QString pageTitle(int page)
{
    switch (page) {
    case XelForm::MonitoringPage: return XelForm::tr("Monitoring");
    case XelForm::StatisticsPage: return XelForm::tr("Statistics");
    case XelForm::SettingsPage: return XelForm::tr("Settings");
    case XelForm::CtsPage: return XelForm::tr("CTS");
    case XelForm::MeterPage: return XelForm::tr("Electricity meter");
    default: return QString();
    }
}

// Answers that go into the node's record only (no widget shows them): a text,
// a port, a choice of 0 .. Last (another value is dropped).
template <QString XelDesc::*Field>
void recordText(XelForm &form, int, const QString &text, int)
{
    // A form without a record drops the answer.
    if (XelDesc *record = form.record())
        record->*Field = text;
}

// The value is cut to 16 bits: 70000 is stored as 4464.
template <quint16 XelDesc::*Field>
void recordPort(XelForm &form, int, int value, int)
{
    if (XelDesc *record = form.record())
        record->*Field = quint16(value);
}

template <quint8 XelDesc::*Field, int Last>
void recordChoice(XelForm &form, int, int value, int)
{
    // Values outside 0 .. Last are dropped: with Last 5, an answer of 6 leaves the record's choice
    // as it was.
    XelDesc *record = form.record();
    if (record && value >= 0 && value <= Last)
        record->*Field = quint8(value);
}

// The codes first .. last of an answer table go to `handle`.
template <typename Table, typename Handle>
void setAnswerRange(Table &t, int first, int last, Handle handle)
{
    // Both ends are included; every code must be below the table's size, as the caller's table
    // does not check.
    for (int code = first; code <= last; ++code)
        t[size_t(code)] = handle;
}

// Every value field read by its row as the form shows it, not by the title of
// the group it stands in: a loop's and an input's fields by the loop or input
// and the column, the thresholds and readings by their row and column, the
// meter's readings by the phase and the quantity; the header's tool buttons
// by what they do, the services' "..." buttons by their row and dialog.
void nameFields(Ui::XelForm *ui, const QWidget *form)
{
    using AccessibleNames::name;
    // Four parallel arrays indexed by loop; each control is named by its loop's label and its
    // column's header label.
    QLineEdit *loopNames[4] = {ui->lineEditNm1, ui->lineEditNm2, ui->lineEditNm3, ui->lineEditNm4};
    QLineEdit *loopStates[4] = {ui->lineEditSt1, ui->lineEditSt2, ui->lineEditSt3, ui->lineEditSt4};
    QToolButton *inService[4] = {ui->toolButton_St1, ui->toolButton_St2, ui->toolButton_St3, ui->toolButton_St4};
    QComboBox *loopTypes[4] = {ui->comboBox_Tp1, ui->comboBox_Tp2, ui->comboBox_Tp3, ui->comboBox_Tp4};
    QCheckBox *sounds[4] = {ui->checkBox_snd1, ui->checkBox_snd2, ui->checkBox_snd3, ui->checkBox_snd4};
    for (int i = 0; i < 4; ++i) {
        const QString loop = EventTable::loopLabel(i);
        name(loopNames[i], {loop, ui->label_2->text()});
        name(loopStates[i], {loop, ui->label_3->text()});
        name(inService[i], {loop, inService[i]->toolTip()});
        name(loopTypes[i], {loop, ui->label_4->text()});
        name(sounds[i], {loop, ui->label_5->text()});
    }
    QLineEdit *inputNames[2] = {ui->lineEditNm220V1, ui->lineEditNm220V2};
    QLineEdit *inputStates[2] = {ui->lineEdit220V1St, ui->lineEdit220V2St};
    QComboBox *inputControls[2] = {ui->comboBox220V1Cnt, ui->comboBox220V2Cnt};
    for (int j = 0; j < 2; ++j) {
        const QString input = EventTable::inputLabel(j);
        name(inputNames[j], {input, ui->label_24->text()});
        name(inputStates[j], {input, ui->label_25->text()});
        name(inputControls[j], {input, ui->label_26->text()});
    }
    // Single controls are named by the label that stands beside them.
    name(ui->spinBoxTim, {ui->label_7->text()});
    name(ui->spinBoxKDT, {ui->label_6Sens->text()});
    name(ui->label_Description, {ui->label_32->text()});
    name(ui->checkBoxSettingsNetDHCP, {ui->groupBox_SettingsNet->title(), ui->labelSettingsNetDHCP->text()});
    name(ui->lineEdit_uptime, {ui->labelTimeWork->text()});
    name(ui->lineEdit_systemTimeXEL, {ui->labelTimeXEL->text()});
    name(ui->lineEdit_TimePC, {ui->labelTimePC->text()});
    name(ui->lineEdit_statusPowerMain, {ui->groupBox_Power->title(), ui->labelPower->text()});
    name(ui->lineEdit_statusPowerAcc, {ui->groupBox_Power->title(), ui->labelAkkum->text()});
    // The grids' fields are named by their layout's own rows and columns, two of them with their
    // group's title in front.
    AccessibleNames::nameGridFields(ui->gridLayout_7);
    AccessibleNames::nameGridFields(ui->gridLayout_23, ui->groupBox_7->title());
    AccessibleNames::nameGridFields(ui->gridLayout_10, ui->groupBox_11->title());
    for (QGridLayout *grid : {ui->gridLayout_20, ui->gridLayout_4, ui->gridLayout_11, ui->gridLayout_12,
                              ui->gridLayout_14, ui->gridLayout_9, ui->gridLayout_21, ui->gridLayout_22})
        AccessibleNames::nameGridFields(grid);
    AccessibleNames::nameByToolTip(ui->toolButton_confirm);
    AccessibleNames::nameByToolTip(ui->toolButton_openWeb);
    // A service's "..." button by its row and the dialog it opens, as the
    // dialog titles itself.
    for (const auto &p : protocolBoxes) {
        // The buttons are found by object name; a row whose check box or button is missing is left
        // unnamed.
        const auto *service = form->findChild<QCheckBox *>(QLatin1String(p[0]));
        auto *button = form->findChild<QToolButton *>(QLatin1String(p[1]));
        if (service && button)
            name(button, {service->text(), QCoreApplication::translate(p[2], p[3])});
    }
}

} // namespace

// ---- construction --------------------------------------------------------------

XelForm::XelForm(GatewayDesc *node, QWidget *parent) : BaseDevice(node, parent)
{
    setObjectName(QStringLiteral("XelForm"));
    // A null node leaves m_xelDesc null, and most methods below check it before touching the
    // record.
    m_xelDesc = node ? node->xelDesc : nullptr;
    m_statTexts = XelStatText::translatedTemplates();
    // Interval and countdown of 1: the first tick counts down to 0 and polls at once.
    setPollInterval(1);
    setPollCountdown(1);
    // m_alarms gets the base device's alarm and notify words and the record's bypass mask; without
    // a record it has no mask.
    m_alarms.alarmFlags = alarmWord();
    m_alarms.notifyFlags = notifyWord();
    m_alarms.bypassMask = m_xelDesc ? &m_xelDesc->bypassMask : nullptr;
    // Each service's "..." button stays disabled until its check box is on; setCheck and the
    // toggled handlers enable it.
    for (const auto &p : protocolBoxes)
        setFieldEnabled(QLatin1String(p[1]), false);
    // The bypass buttons start disabled with "ON" on them; kept in m_fields until the widgets
    // exist, they are enabled when a loop type other than 0 is chosen.
    for (int n = 1; n <= 4; ++n) {
        const QString button = QStringLiteral("toolButton_St%1").arg(n);
        setFieldEnabled(button, false);
        showField(button, generalTr(QT_TRANSLATE_NOOP("QObject", "ON")));
    }
    // The pages shown at first. CTS, meter and lost-connection pages are added only when the
    // device or the connection calls for them.
    m_pages = {MonitoringPage, StatisticsPage, SettingsPage};
    if (node)
        setProperty("lineEditSettingsObjectName", node->name);
    // The form's own timer, told apart from the base device's timers in timerEvent.
    m_pollTimerId = startTimer(m_pollTickMs);
}

XelForm::~XelForm()
{
    // A save still under way has nobody left to tell.
    m_linkSession.forgetSave();
    m_linkSession.drop(true);
    delete m_ui;
}

void XelForm::setVisible(bool visible)
{
    // Widgets are built before the base shows the form, so its first show already has its pages.
    if (visible && !m_ui)
        buildWidgets();
    BaseDevice::setVisible(visible);
}

void XelForm::ensureWidgets()
{
    if (!m_ui)
        buildWidgets();
}

QWidget *XelForm::pageWidget(int page) const
{
    // Before the widgets are built no page has a widget.
    if (!m_ui)
        return nullptr;
    switch (page) {
    case MonitoringPage: return m_ui->tab;
    case StatisticsPage: return m_ui->tab_2;
    case SettingsPage: return m_ui->Tab2;
    case CtsPage: return m_ui->tab_3;
    case MeterPage: return m_ui->tab_EM;
    default: return m_ui->tab_lost_conn;
    }
}

void XelForm::buildWidgets()
{
    // Callers check m_ui first, so this runs once per form.
    m_ui = new Ui::XelForm;
    // The designer form sets the form's own title: a form first shown as a
    // window of its own keeps the path and address it was titled with.
    const QString title = windowTitle();
    m_ui->setupUi(this);
    if (!title.isEmpty())
        setWindowTitle(title);
    connectFormButtons(m_ui, this);
    // The designer's least size is below what the pages need: the layouts'
    // own minimum decides, docked in the main window's scroll area or alone.
    setMinimumSize(0, 0);
    XelSettingsPageFit::install(m_ui);
    // Plain text, so a node path is never read as markup.
    m_ui->labelName->setTextFormat(Qt::PlainText);
    LabelElision::install(m_ui->labelName); // a long path never widens the form
    // The loops and the inputs by the one label the logs, the alarm texts and
    // the dialogs give them.
    QLabel *loopLabels[4] = {m_ui->labelStatStub1, m_ui->labelStatStub2, m_ui->labelStatStub3, m_ui->labelStatStub4};
    for (int i = 0; i < 4; ++i)
        loopLabels[i]->setText(EventTable::loopLabel(i));
    m_ui->labelStat220_1->setText(EventTable::inputLabel(0) + QLatin1Char(':'));
    m_ui->labelStat220_2->setText(EventTable::inputLabel(1) + QLatin1Char(':'));
    nameFields(m_ui, this);
    // One validator shared by the four address fields.
    m_addressValidator = newAddressValidator(this);
    for (QLineEdit *e : {m_ui->lineEditSettingsNetIP, m_ui->lineEditSettingsNetMask, m_ui->lineEditSettingsNetGatewayIP,
                         m_ui->lineEditSettingsNetDNS})
        e->setValidator(m_addressValidator);

    {
        // Signals are blocked while the designer's tabs are removed and m_pages' tabs are added in
        // order. The current tab is m_current's, or the first when m_current is no longer among
        // the pages.
        const QSignalBlocker block(m_ui->tabWidget);
        while (m_ui->tabWidget->count() > 0)
            m_ui->tabWidget->removeTab(0);
        for (int p : std::as_const(m_pages))
            addPageTab(p);
        m_ui->tabWidget->setCurrentIndex(qMax(0, m_pages.indexOf(m_current)));
    }

    QComboBox *types[4] = {m_ui->comboBox_Tp1, m_ui->comboBox_Tp2, m_ui->comboBox_Tp3, m_ui->comboBox_Tp4};
    // Parallel to types, so each loop's combo box drives its own bypass button.
    void (XelForm::*typeSlots[4])(int) = {&XelForm::SLOTcomboBox_Tp1, &XelForm::SLOTcomboBox_Tp2,
                                          &XelForm::SLOTcomboBox_Tp3, &XelForm::SLOTcomboBox_Tp4};
    for (int i = 0; i < 4; ++i)
        connect(types[i], &QComboBox::currentIndexChanged, this, typeSlots[i]);
    connect(m_ui->ButtonDisPower, &QPushButton::clicked, this, &XelForm::ButtonDisPowerClicked);
    connect(m_ui->doubleSpinBoxBtrUpr, &QDoubleSpinBox::valueChanged, this, &XelForm::doubleSpinBoxBtrUprChanged);
    connect(m_ui->pushButton, &QPushButton::clicked, this, &XelForm::emRequest);
    for (QRadioButton *r : {m_ui->radioButton_1, m_ui->radioButton_2, m_ui->radioButton_3, m_ui->radioButton_4,
                            m_ui->radioButton_5, m_ui->radioButton_6, m_ui->radioButton_7, m_ui->radioButton_8})
        connect(r, &QRadioButton::clicked, this, &XelForm::setDate);
    connect(m_ui->dateEdit, &QDateEdit::dateChanged, this, &XelForm::onDateChanged);
    connect(m_ui->dateEdit_2, &QDateEdit::dateChanged, this, &XelForm::onDateChanged_2);
    connect(m_ui->pushButton_Reboot, &QPushButton::clicked, this, &XelForm::SLOTpushButton_Reboot);

    // Values kept while there were no widgets move into them: the settings'
    // record, then the other values kept in properties of the widgets' names.
    for (const auto &kept : takeKeptSettings())
        putWidgetValue(findChild<QObject *>(kept.first), kept.second, true);
    const QList<QByteArray> names = dynamicPropertyNames();
    for (const QByteArray &n : names)
        if (putWidgetValue(findChild<QObject *>(QString::fromLatin1(n)), property(n.constData()), true))
            setProperty(n.constData(), QVariant());
    // Called by hand: a restored index equal to the designer's default emits no change, yet the
    // bypass buttons must follow it.
    for (int i = 0; i < 4; ++i)
        (this->*typeSlots[i])(types[i]->currentIndex());
    // Every field state recorded without widgets is replayed in id order.
    for (int id = 0; id < m_fields.size(); ++id)
        if (m_fields.at(id).used)
            applyField(fieldName(id), m_fields.at(id));

    {
        // Blocked so that setting the meter's dates does not run onDateChanged's clamping against
        // half-set values.
        const QSignalBlocker b1(m_ui->dateEdit);
        const QSignalBlocker b2(m_ui->dateEdit_2);
        // The meter's dates in the station's language.
        DateFields::localise(m_ui->dateEdit);
        DateFields::localise(m_ui->dateEdit_2);
        m_ui->dateEdit->setDate(m_meter.firstDay());
        m_ui->dateEdit_2->setDate(m_meter.lastDay());
    }
    QRadioButton *radios[8] = {m_ui->radioButton_1, m_ui->radioButton_2, m_ui->radioButton_3, m_ui->radioButton_4,
                               m_ui->radioButton_5, m_ui->radioButton_6, m_ui->radioButton_7, m_ui->radioButton_8};
    // The stored choice, clamped to 0 .. PeriodChoice, picks the radio button; setDate then reads
    // it back and shows or hides the end date.
    radios[qBound(0, m_meter.choice(), int(XelMeterRun::PeriodChoice))]->setChecked(true);
    setDate();

    // The log and the probe table get their views, and with them the lines and readings kept so
    // far.
    m_log.setView(m_ui->textEdit);
    m_cts.setView(m_ui->tableWidget);
    // The label shows the title name, or the node's name while no title is set.
    m_ui->labelName->setText(titleName().isEmpty() && desc() ? desc()->name : titleName());
    if (desc()) {
        m_ui->label_Description->setText(desc()->descrpt);
        m_ui->label_Description->setPlaceholderText(desc()->descrpt);
    }
    m_ui->label_Description->setStyleSheet(QStringLiteral("QLineEdit {background-color: cyan;}"));
    // Font size and icon size come from properties applySettings stored; 0 or an invalid size
    // leaves the designer's.
    const int fontSize = property("xelFontSize").toInt();
    if (fontSize > 0) {
        QFont f = font();
        f.setPointSize(fontSize);
        setFont(f);
        QFont tf = m_ui->tableWidget->font();
        tf.setPointSize(fontSize);
        for (QWidget *w : {static_cast<QWidget *>(m_ui->tableWidget), static_cast<QWidget *>(m_ui->lineEditSettingsSerialNumber),
                           static_cast<QWidget *>(m_ui->lineEditSettingsFwVersion)})
            w->setFont(tf);
    }
    const QSize icon = property("xelIconSize").toSize();
    if (icon.isValid()) {
        m_ui->toolButton_confirm->setIconSize(icon);
        m_ui->toolButton_openWeb->setIconSize(icon);
    }
    fitValueFields();
    // The log view keeps its designed height; the pages take what is left.
    m_ui->splitter->setSizes({QWIDGETSIZE_MAX, m_ui->textEdit->minimumHeight()});
    // Last, so the record's values override whatever the kept values and properties put in.
    recordToWidgets();
}

// The time, the short date in the station's locale in parentheses, and a trailing space; pollTick
// shows it every tick.
QString XelForm::computerTimeText(const QDateTime &time)
{
    return time.time().toString() + QStringLiteral(" (") + QLocale().toString(time.date(), QLocale::ShortFormat)
           + QStringLiteral(") ");
}

void XelForm::fitValueFields()
{
    if (!m_ui)
        return;
    // The statistics objects' answers: any template, with six-digit counts.
    const QStringList stats = XelStatText::samples(m_statTexts, QStringLiteral("123456"));
    for (int i = 0; i < int(std::size(statFields)); ++i)
        if (XelRequests::StatFirst + i != XelRequests::DeviceTime)
            fitLineEdit(findChild<QLineEdit *>(QLatin1String(statFields[i])), stats);
    // The computer's clock at its widest (two-digit day and month).
    fitLineEdit(m_ui->lineEdit_TimePC, {computerTimeText(QDateTime(QDate(2099, 12, 28), QTime(23, 59, 59)))});
    const QStringList loops = XelAlarms::loopStateTexts();
    for (const char *name : loopFields)
        fitLineEdit(findChild<QLineEdit *>(QLatin1String(name)), loops);
    const QStringList inputs = XelAlarms::inputStateTexts();
    for (const char *name : inputFields)
        fitLineEdit(findChild<QLineEdit *>(QLatin1String(name)), inputs);
    fitLineEdit(m_ui->lineEditHumCrr, XelAlarms::humidityTexts());
    fitLineEdit(m_ui->lineEditTempCrr, XelAlarms::temperatureTexts());
    fitLineEdit(m_ui->lineEditBtrCrr, XelAlarms::batteryTexts());
    // The device's name as long as the field takes it, in wide letters.
    QStringList names;
    // For each wide letter, a name of maxLength copies of it: a field of 32 characters is fitted
    // to 32 of the widest letter.
    for (const QChar wide : {u'W', u'M', u'@', u'\u0416', u'\u0428', u'\u0429', u'\u042E'}) // Ж Ш Щ Ю
        names << QString(m_ui->lineEditSettingsObjectName->maxLength(), wide);
    fitLineEdit(m_ui->lineEditSettingsObjectName, names);
    // The electricity meter: its readings and a report's energies at their
    // longest, its number as the longest 32-bit one, its clock with seconds,
    // every status a report ends with.
    const QStringList meterNumbers = XelMeter::longestNumbers();
    for (const auto &field : meterFields)
        fitLineEdit(findChild<QLineEdit *>(QLatin1String(field[0])), meterNumbers);
    fitLineEdit(m_ui->history_EnergyP, meterNumbers);
    fitLineEdit(m_ui->history_EnergyQ, meterNumbers);
    // The largest unsigned 32-bit number and the most negative signed one, the longest texts
    // showMeterNumber can show.
    fitLineEdit(m_ui->lineEdit_Number, {QStringLiteral("4294967295"), QStringLiteral("-2147483648")});
    fitLineEdit(m_ui->lineEdit_DateTime, {QStringLiteral("28.12.2099 23:59:59")});
    fitLineEdit(m_ui->history_info, XelMeter::statusTexts());

    // The Statistics page's captions of one width, so its fields line up
    // from group to group.
    const QList<QLabel *> captions = m_ui->scrollContents_tab_2->findChildren<QLabel *>();
    // Every label on the Statistics page gets the widest label's hint as its least width.
    int widest = 0;
    for (QLabel *caption : captions)
        widest = qMax(widest, caption->sizeHint().width());
    for (QLabel *caption : captions)
        caption->setMinimumWidth(widest);
}

// ---- field states ----------------------------------------------------------------

void XelForm::applyField(const QString &name, const Field &f)
{
    // Replays one Field; -1 members and a null text mean "not set". Read-only comes first so
    // setFieldText resets the cursor; a palette set without text writes an empty text.
    if (!m_ui)
        return;
    QWidget *w = findChild<QWidget *>(name);
    if (!w)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (f.readOnly >= 0)
            setEditReadOnly(e, f.readOnly != 0);
        if (f.palette >= 0 || !f.text.isNull())
            setFieldText(e, f.text);
        if (f.palette >= 0)
            e->setPalette(XelPalette::of(f.palette));
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (!f.text.isNull())
            b->setText(f.text);
    }
    // A lock disables the widget even when the enabled state was never set.
    if (f.enabled >= 0 || f.locked)
        w->setEnabled(f.enabled != 0 && !f.locked);
    if (f.locked)
        lockToolTip(w, f.lockTip);
}

// A locked control shows why on its tooltip; its own tooltip comes back with it.
void XelForm::lockToolTip(QWidget *w, const QString &tip)
{
    // The widget's own tooltip is saved only once, so a second lock does not save the first lock's
    // tip over it.
    static const char own[] = "xelOwnToolTip";
    // A null tip means unlocked: the saved tooltip comes back and the property is cleared.
    if (!tip.isNull()) {
        if (!w->property(own).isValid())
            w->setProperty(own, w->toolTip());
        w->setToolTip(tip);
    } else if (w->property(own).isValid()) {
        w->setToolTip(w->property(own).toString());
        w->setProperty(own, QVariant());
    }
}

void XelForm::setFieldLocked(const QString &name, bool locked, const QString &tip)
{
    // The lock tip is kept only while locked; an unchanged lock and tip returns early.
    Field &f = fieldAt(fieldId(name));
    const QString lockTip = locked ? tip : QString();
    if (f.locked == locked && f.lockTip == lockTip)
        return;
    f.locked = locked;
    f.lockTip = lockTip;
    if (!m_ui)
        return;
    if (QWidget *w = findChild<QWidget *>(name)) {
        w->setEnabled(f.enabled != 0 && !locked);
        lockToolTip(w, lockTip);
    }
}

XelForm::Field &XelForm::fieldAt(int id)
{
    // Growing adds default Fields; only those reached through here are marked used, and only used
    // ones are replayed by buildWidgets.
    if (m_fields.size() <= id)
        m_fields.resize(id + 1);
    Field &f = m_fields[id];
    f.used = true;
    return f;
}

const XelForm::Field *XelForm::findField(int id) const
{
    // Out-of-range and unused ids give null, -1 from knownFieldId among them.
    return id >= 0 && id < m_fields.size() && m_fields.at(id).used ? &m_fields.at(id) : nullptr;
}

void XelForm::showField(int id, const QString &text, int palette)
{
    Field &f = fieldAt(id);
    f.text = text;
    // A negative palette leaves the stored one; the text always replaces it.
    if (palette >= 0)
        f.palette = palette;
    if (m_ui) {
        const QString &name = fieldName(id);
        // Other widgets get a one-off Field with only text and palette, so the stored enabled and
        // lock states are not reapplied with every text.
        Field once;
        once.text = text;
        once.palette = palette;
        if (auto *e = findChild<QLineEdit *>(name)) {
            setFieldText(e, text);
            if (palette >= 0)
                e->setPalette(XelPalette::of(palette));
        } else {
            applyField(name, once);
        }
    }
}

void XelForm::showField(const QString &name, const QString &text, int palette)
{
    showField(fieldId(name), text, palette);
}

void XelForm::setFieldEnabled(int id, bool enabled)
{
    Field &f = fieldAt(id);
    f.enabled = enabled ? 1 : 0;
    // The widget stays disabled while the field is locked, whatever enabled says.
    if (m_ui)
        if (QWidget *w = findChild<QWidget *>(fieldName(id)))
            w->setEnabled(enabled && !f.locked);
}

void XelForm::setFieldEnabled(const QString &name, bool enabled)
{
    setFieldEnabled(fieldId(name), enabled);
}

void XelForm::setFieldReadOnly(const QString &name, bool readOnly)
{
    fieldAt(fieldId(name)).readOnly = readOnly ? 1 : 0;
    if (m_ui)
        if (auto *e = findChild<QLineEdit *>(name))
            setEditReadOnly(e, readOnly);
}

QString XelForm::fieldText(const QString &name) const
{
    // The widget's own text first, so text the operator typed is seen; without widgets the stored
    // text, or a null string for an unknown name.
    if (m_ui) {
        if (auto *e = findChild<QLineEdit *>(name))
            return e->text();
        if (auto *b = findChild<QAbstractButton *>(name))
            return b->text();
    }
    const Field *f = findField(knownFieldId(name));
    return f ? f->text : QString();
}

bool XelForm::fieldEnabled(const QString &name) const
{
    if (m_ui)
        if (QWidget *w = findChild<QWidget *>(name))
            return w->isEnabled();
    const Field *f = findField(knownFieldId(name));
    // A name no form ever set counts as enabled.
    return f ? f->enabled != 0 && !f->locked : true;
}

// Settings values: the widget when there is one, else the value kept for it.
bool XelForm::checkValue(const QString &name) const
{
    if (m_ui)
        if (auto *b = findChild<QAbstractButton *>(name))
            return b->isChecked();
    return keptValue(name).toBool();
}

void XelForm::setCheck(const QString &name, bool on)
{
    // With widgets the check box changes and its own toggled handlers follow. Without them, what
    // those handlers do is done here: the service's "..." button enabled and, for SNMP, the
    // record's flUseSNMP.
    if (m_ui)
        if (auto *b = findChild<QAbstractButton *>(name)) {
            b->setChecked(on);
            return;
        }
    keepValue(name, on);
    for (const auto &p : protocolBoxes)
        if (name == QLatin1String(p[0]))
            setFieldEnabled(QLatin1String(p[1]), on);
    if (name == QLatin1String("checkBoxSettingsProtocolsSNMP") && m_xelDesc)
        m_xelDesc->flUseSNMP = on;
}

int XelForm::comboValue(const QString &name) const
{
    if (m_ui)
        if (auto *c = findChild<QComboBox *>(name))
            return c->currentIndex();
    return keptValue(name).toInt();
}

void XelForm::setCombo(const QString &name, int index)
{
    if (m_ui)
        if (auto *c = findChild<QComboBox *>(name)) {
            c->setCurrentIndex(index);
            return;
        }
    keepValue(name, index);
    // Without widgets a loop type also sets its bypass button: "comboBox_Tp3" ends in 3 and
    // enables "toolButton_St3" when the index is not 0.
    if (name.startsWith(QLatin1String("comboBox_Tp")))
        setFieldEnabled(QStringLiteral("toolButton_St") + name.right(1), index != 0);
}

int XelForm::spinValue(const QString &name) const
{
    if (m_ui)
        if (auto *s = findChild<QSpinBox *>(name))
            return s->value();
    return keptValue(name).toInt();
}

void XelForm::setSpin(const QString &name, int value)
{
    if (m_ui)
        if (auto *s = findChild<QSpinBox *>(name)) {
            s->setValue(value);
            return;
        }
    keepValue(name, value);
}

double XelForm::doubleValue(const QString &name) const
{
    if (m_ui)
        if (auto *s = findChild<QDoubleSpinBox *>(name))
            return s->value();
    return keptValue(name).toDouble();
}

void XelForm::setDouble(const QString &name, double value)
{
    if (m_ui)
        if (auto *s = findChild<QDoubleSpinBox *>(name)) {
            s->setValue(value);
            return;
        }
    // Kept rounded to one decimal: 12.34 is kept as 12.3.
    keepValue(name, qRound(value * 10) / 10.0);
}

QString XelForm::lineValue(const QString &name) const
{
    if (m_ui)
        if (auto *e = findChild<QLineEdit *>(name))
            return e->text();
    return keptValue(name).toString();
}

void XelForm::setLine(const QString &name, const QString &text)
{
    if (m_ui)
        if (auto *e = findChild<QLineEdit *>(name)) {
            setFieldText(e, text);
            return;
        }
    keepValue(name, text);
}

// ---- pages -------------------------------------------------------------------------

int XelForm::currentPage() const
{
    // Maps the current tab's widget back to its page, or -1 when it matches none.
    if (m_ui) {
        QWidget *w = m_ui->tabWidget->currentWidget();
        for (int p = MonitoringPage; p <= LostPage; ++p)
            if (pageWidget(p) == w)
                return p;
        return -1;
    }
    // Without widgets, m_current counts only while it is still among the pages.
    return m_pages.contains(m_current) ? m_current : -1;
}

void XelForm::addPage(int page)
{
    // A page already shown is not added twice; new tabs go to the end, in the order the pages were
    // added.
    if (m_pages.contains(page))
        return;
    m_pages.append(page);
    if (m_ui)
        addPageTab(page);
}

void XelForm::addPageTab(int page)
{
    m_ui->tabWidget->addTab(pageWidget(page), pageTabIcon(page), pageTitle(page));
    // The lost connection's tab shows its icon only: read by what its page says.
    if (page == LostPage)
        AccessibleNames::nameTab(m_ui->tabWidget, m_ui->tab_lost_conn, m_ui->label_33->text());
}

void XelForm::removePage(int page)
{
    if (!m_pages.contains(page))
        return;
    m_pages.removeAll(page);
    if (m_ui) {
        const int i = m_ui->tabWidget->indexOf(pageWidget(page));
        if (i >= 0)
            m_ui->tabWidget->removeTab(i);
    } else if (m_current == page) {
        // Without widgets the current page falls back to the first page left, or Monitoring when
        // none is; with widgets the tab widget picks.
        m_current = m_pages.value(0, MonitoringPage);
    }
}

void XelForm::setCurrentPage(int page)
{
    if (!m_pages.contains(page))
        return;
    if (m_ui) {
        // With widgets the tab widget makes the change; without them tabSelected is called here
        // with the page's index.
        m_ui->tabWidget->setCurrentWidget(pageWidget(page));
    } else if (m_current != page) {
        m_current = page;
        tabSelected(m_pages.indexOf(page));
    }
}

void XelForm::setCurrentTab(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_pages.size())
        return;
    setCurrentPage(m_pages.at(index));
}

int XelForm::currentTab()
{
    if (m_ui)
        return m_ui->tabWidget->currentIndex();
    return m_pages.indexOf(m_current);
}

void XelForm::hideStatSettingsTabs()
{
    removePage(StatisticsPage);
    removePage(SettingsPage);
}

void XelForm::showStatSettingsTabs()
{
    addPage(StatisticsPage);
    addPage(SettingsPage);
}

BaseDevice::Kind XelForm::kind() const
{
    return Kind::Xel;
}

void XelForm::shownInTab()
{
    // A lost connection shows only the lost-connection page; nothing is requested then.
    if (isConnectionLost()) {
        showLostConnectionTab();
        return;
    }
    markShownTab();
    enableTempWidgets();
    requestPowerSettings();
    recordToWidgets();
    // Asks for the node to be read again and drops unsaved edits; recordToWidgets runs again
    // inside it.
    sltCancelData();
    scrollLogToEnd();
}

void XelForm::showLostConnectionTab()
{
    // m_lostPageHidden true means the page is not shown; it is set false here so the page is added
    // once until it is acknowledged.
    if (!m_lostPageHidden)
        return;
    m_lostPageHidden = false;
    addPage(LostPage);
    setCurrentPage(LostPage);
}

void XelForm::sltAcknowlageLostConnXEL()
{
    m_lostPageHidden = true;
    removePage(LostPage);
}

int XelForm::markShownTab()
{
    // Marks Statistics or Meter as shown so the poll includes their requests; it returns the tab
    // index.
    const int page = currentPage();
    if (page == StatisticsPage)
        m_statisticsShown = true;
    else if (page == MeterPage)
        m_meterShown = true;
    return currentTab();
}

void XelForm::scrollLogToEnd()
{
    if (!m_ui)
        return;
    // Moves the cursor to the end so the newest log line is in view.
    QTextCursor c = m_ui->textEdit->textCursor();
    c.movePosition(QTextCursor::End);
    m_ui->textEdit->setTextCursor(c);
}

void XelForm::tabSelected(int index)
{
    // Both flags are cleared first; only the page now selected sets its own flag again below.
    m_statisticsShown = false;
    m_meterShown = false;
    // With widgets m_current follows the tab widget, so it survives a rebuild of the widgets.
    if (m_ui)
        m_current = currentPage();
    // While the connection is lost and the page is not acknowledged, any other tab is turned back
    // to the lost-connection page.
    if (isConnectionLost() && !m_lostPageHidden && currentPage() != LostPage)
        setCurrentPage(LostPage);
    // Nothing is requested until the device's type is confirmed.
    if (!typeConfirmed())
        return;
    qDebug() << metaObject()->className() << "tabSelected";
    // index is the page's position in m_pages; an out-of-range index gives -1 and requests
    // nothing.
    switch (m_pages.value(index, -1)) {
    case MonitoringPage:
        recordToWidgets();
        enableTempWidgets();
        requestPowerSettings();
        break;
    case StatisticsPage:
        requestStatistics();
        m_statisticsShown = true;
        break;
    case MeterPage:
        m_meterShown = true;
        requestMeterState();
        requestMeterNumber();
        requestMeterTime();
        requestMeterValues();
        break;
    default:
        break;
    }
    sendNextRequest();
}

void XelForm::switchTransmit()
{
    // The Statistics and Meter requests stop until their tab is shown again.
    m_statisticsShown = false;
    m_meterShown = false;
}

void XelForm::closeEvent(QCloseEvent *event)
{
    // The record goes back into the widgets before the window's position is stored and it stops
    // being a window of its own.
    recordToWidgets();
    setOwnWindowPos(pos());
    setOwnWindow(false);
    BaseDevice::closeEvent(event);
}

void XelForm::resetIndicators()
{
    // Each indicator shows "--" on white; each probe gets "no reading" through processingCTS, so
    // its alarm state follows too.
    for (const char *name : resetFields)
        showField(QLatin1String(name), QStringLiteral("--"), XelAlarms::WhitePalette);
    if (m_cts.present())
        for (int i = 0; i < m_cts.probes().size(); ++i)
            processingCTS(XelAlarms::CtsNoReading, i);
}

// ---- node and settings ------------------------------------------------------------

void XelForm::descriptionWork(const QString &)
{
    qDebug() << "descriptionWork";
}

void XelForm::updateDevice(GatewayDesc *node)
{
    if (!node)
        return;
    // The title takes the node's path; the name field its name.
    setTitleName(nodePath(node));
    showTitle();
    setDeviceNameText(node->name);
}

void XelForm::showTitle()
{
    if (m_ui)
        m_ui->labelName->setText(titleName());
    BaseDevice::showTitle();
}

void XelForm::setNodeDesc(GatewayDesc *node)
{
    if (!node)
        return;
    // Also shows the node's name and description and takes its loop and input names.
    setDesc(node);
    if (m_ui) {
        m_ui->labelName->setText(node->name);
        m_ui->label_Description->setText(node->descrpt);
        m_ui->label_Description->setPlaceholderText(node->descrpt);
        m_ui->label_Description->setStyleSheet(QStringLiteral("QLineEdit {background-color: cyan;}"));
    }
    setDeviceNameText(node->name);
    takeNames();
}

// Empty names leave the fields as they are.
void XelForm::takeNames()
{
    if (!m_xelDesc)
        return;
    // Parallel arrays: names[i] goes into fields[i].
    const QString names[6] = {m_xelDesc->stubName1, m_xelDesc->stubName2, m_xelDesc->stubName3,
                              m_xelDesc->stubName4, m_xelDesc->ac220aName, m_xelDesc->ac220bName};
    const char *fields[6] = {"lineEditNm1", "lineEditNm2", "lineEditNm3", "lineEditNm4", "lineEditNm220V1",
                             "lineEditNm220V2"};
    for (int i = 0; i < 6; ++i)
        if (!names[i].isEmpty())
            setLine(QLatin1String(fields[i]), names[i]);
}

void XelForm::setDeviceNameText(const QString &name)
{
    setLine(QStringLiteral("lineEditSettingsObjectName"), name);
}

QString XelForm::deviceNameText() const
{
    return lineValue(QStringLiteral("lineEditSettingsObjectName"));
}

void XelForm::showIpAddress()
{
    // A node without an address shows an empty field.
    setLine(QStringLiteral("lineEditSettingsNetIP"),
            desc() && !desc()->ipaddr.isNull() ? desc()->ipaddr.toString() : QString());
}

void XelForm::clearIpAddressEdit()
{
    // The field is emptied and focused so the operator can type a new address.
    setLine(QStringLiteral("lineEditSettingsNetIP"), QString());
    if (m_ui)
        m_ui->lineEditSettingsNetIP->setFocus();
}

void XelForm::storeIpAddressEdit()
{
    if (!m_xelDesc || !desc())
        return;
    // A complete dotted quad only, as the tree takes it: "127.1" or an IPv6
    // address would name another device.
    const QHostAddress address = parseDottedQuad(lineValue(QStringLiteral("lineEditSettingsNetIP")).trimmed());
    if (address.isNull())
        return;
    // The same address as the node's notes nothing; a different one is kept for the next save.
    if (address != desc()->ipaddr)
        m_xelDesc->newIpAddress = address;
}

void XelForm::applySettings(SettingDialog *settings)
{
    if (!settings)
        return;
    // Kept as properties so a form without widgets applies them in buildWidgets.
    setProperty("xelFontSize", settings->fontSize);
    QSize side;
    // iconSizeFor false leaves side invalid, and the icons keep their size.
    if (ColorTable::iconSizeFor(settings->treeIconSize, &side))
        setProperty("xelIconSize", side);
    if (m_ui) {
        QFont f = font();
        f.setPointSize(settings->fontSize);
        setFont(f);
        QFont tf = m_ui->tableWidget->font();
        tf.setPointSize(settings->fontSize);
        m_ui->tableWidget->setFont(tf);
        m_ui->lineEditSettingsSerialNumber->setFont(tf);
        m_ui->lineEditSettingsFwVersion->setFont(tf);
        fitValueFields();
        if (side.isValid()) {
            m_ui->toolButton_confirm->setIconSize(side);
            m_ui->toolButton_openWeb->setIconSize(side);
        }
    }
    // The common interval when the settings use one for all devices, else the XEL-08's own.
    setPollInterval(settings->flagInterval ? settings->commonInterval : settings->xelInterval);
    // At least 1, even when the settings hold 0.
    setLostThreshold(uint(qMax(1, settings->NumberOfRepetitions)));
    setAnswerTimeout(settings->TimeOut);
}

void XelForm::widgetsToRecord()
{
    if (desc()) {
        // The node's name comes from the name field, and its tree item shows it at once.
        desc()->name = deviceNameText();
        updateDevice(desc());
        if (desc()->treeItem)
            desc()->treeItem->setText(0, desc()->name);
    }
    if (m_xelDesc) {
        m_xelDesc->stubName1 = lineValue(QStringLiteral("lineEditNm1"));
        m_xelDesc->stubName2 = lineValue(QStringLiteral("lineEditNm2"));
        m_xelDesc->stubName3 = lineValue(QStringLiteral("lineEditNm3"));
        m_xelDesc->stubName4 = lineValue(QStringLiteral("lineEditNm4"));
        m_xelDesc->ac220aName = lineValue(QStringLiteral("lineEditNm220V1"));
        m_xelDesc->ac220bName = lineValue(QStringLiteral("lineEditNm220V2"));
    }
    // Loop types are read from the combo boxes or the values kept for them.
    for (int n = 1; n <= 4; ++n)
        m_stubType[n - 1] = comboValue(QStringLiteral("comboBox_Tp%1").arg(n));
    for (int j = 0; j < 2; ++j) {
        // An input whose configuration is 3 is not read back from its combo box;
        // disableMissingInput handles it instead.
        if (m_ac220Conf[j] == 3)
            disableMissingInput(j);
        else
            m_ac220Conf[j] = comboValue(QStringLiteral("comboBox220V%1Cnt").arg(j + 1));
    }
    m_alarms.extLowValue = spinValue(QStringLiteral("spinBoxTempLwr"));
    m_alarms.extHighValue = spinValue(QStringLiteral("spinBoxTempUpr"));
    m_alarms.humidLowVal = spinValue(QStringLiteral("spinBoxHumLwr"));
    m_alarms.humidHighVal = spinValue(QStringLiteral("spinBoxHumUpr"));
    m_alarms.voltLowVal = doubleValue(QStringLiteral("doubleSpinBoxBtrLwr"));
    // The high battery threshold stays above the low one: low 12.0 and high 11.5 make high 12.2.
    if (m_alarms.voltLowVal >= doubleValue(QStringLiteral("doubleSpinBoxBtrUpr")))
        setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), m_alarms.voltLowVal + 0.2);
    m_alarms.voltHighVal = doubleValue(QStringLiteral("doubleSpinBoxBtrUpr"));
    m_auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
    m_loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
}

void XelForm::recordToWidgets()
{
    if (m_xelDesc) {
        setLine(QStringLiteral("lineEditNm1"), m_xelDesc->stubName1);
        setLine(QStringLiteral("lineEditNm2"), m_xelDesc->stubName2);
        setLine(QStringLiteral("lineEditNm3"), m_xelDesc->stubName3);
        setLine(QStringLiteral("lineEditNm4"), m_xelDesc->stubName4);
        setLine(QStringLiteral("lineEditNm220V1"), m_xelDesc->ac220aName);
        setLine(QStringLiteral("lineEditNm220V2"), m_xelDesc->ac220bName);
    }
    for (int loop = 0; loop < 4; ++loop)
        putLoopType(loop, m_stubType[loop]);
    // Only bit 0 is shown: a configuration of 3 shows 1, and 2 shows 0.
    setCombo(QStringLiteral("comboBox220V1Cnt"), m_ac220Conf[0] & 1);
    setCombo(QStringLiteral("comboBox220V2Cnt"), m_ac220Conf[1] & 1);
    setSpin(QStringLiteral("spinBoxTempLwr"), m_alarms.extLowValue);
    setSpin(QStringLiteral("spinBoxTempUpr"), m_alarms.extHighValue);
    setSpin(QStringLiteral("spinBoxHumLwr"), m_alarms.humidLowVal);
    setSpin(QStringLiteral("spinBoxHumUpr"), m_alarms.humidHighVal);
    setDouble(QStringLiteral("doubleSpinBoxBtrLwr"), m_alarms.voltLowVal);
    // The same rule as widgetsToRecord, applied to the stored value before it is shown.
    if (m_alarms.voltHighVal < m_alarms.voltLowVal + 0.2)
        m_alarms.voltHighVal = m_alarms.voltLowVal + 0.2;
    setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), m_alarms.voltHighVal);
    if (m_cts.present()) {
        const QList<CtsSensor *> &probes = m_cts.probes();
        // The probe count and each row's reading, name and thresholds come from the probe records.
        setSpin(QStringLiteral("spinBoxKDT"), probes.size());
        for (int i = 0; i < probes.size(); ++i) {
            m_cts.showValue(probes.at(i), i);
            m_cts.updateRow(probes.at(i), i);
        }
    }
    // Negative modes show 0 and modes above 1 show 1; the raw mode itself stays stored.
    setCombo(QStringLiteral("comboBoxSelect"), m_auxPowerMode <= 1 ? qMax(0, m_auxPowerMode) : 1);
    setSpin(QStringLiteral("spinBoxTim"), m_loopPowerOffTime);
}

void XelForm::sltCancelData()
{
    // The placeholder holds the node's stored description, so an edited description is dropped.
    if (m_ui)
        m_ui->label_Description->setText(m_ui->label_Description->placeholderText());
    emit sgnReReadXelForm(desc());
    recordToWidgets();
    m_edited = false;
}

bool XelForm::confirmClose()
{
    // Only an edited form asks; declining keeps the form open and returns false.
    if (m_edited && !confirmBox(&questionOpen, ConfirmDiscard))
        return false;
    recordToWidgets();
    m_edited = false;
    return true;
}

void XelForm::enableTempWidgets()
{
    // With CTS probes present the built-in temperature widgets are disabled.
    for (const char *w : {"label_22", "spinBoxTempLwr", "lineEditTempCrr", "spinBoxTempUpr"})
        setFieldEnabled(QLatin1String(w), !m_cts.present());
}

void XelForm::sltChangeSetting()
{
    m_edited = true;
}

void XelForm::sltChngCheckBox_snd()
{
    // A sound check box change saves the node at once.
    emit signSaveXEL(desc());
}

void XelForm::on_checkBoxSettingsProtocolsMonitorEthernet_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsMonitorEthernet"), on);
}

void XelForm::on_checkBoxSettingsProtocolsSNMP_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsSNMP"), on);
    // SNMP's check box also sets flUseSNMP, as setCheck does without widgets.
    if (m_xelDesc)
        m_xelDesc->flUseSNMP = on;
}

void XelForm::on_checkBoxSettingsProtocolsSMTP_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsSMTP"), on);
}

void XelForm::on_checkBoxSettingsProtocolsMonitorGPRS_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsMonitorGPRS"), on);
}

void XelForm::on_checkBoxSettingsProtocolsTelnet_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsTelnetCOM"), on);
}

void XelForm::on_checkBoxSettingsProtocolsSMS_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsSMS"), on);
}

// ---- loops: bypass and type -----------------------------------------------------------

void XelForm::setBypass(int loop, bool on)
{
    if (!m_xelDesc)
        return;
    // loop must be 0 .. 3; the on_toolButton_St handlers pass exactly these.
    bool *flags[4] = {&m_xelDesc->enbl_protect_st1, &m_xelDesc->enbl_protect_st2, &m_xelDesc->enbl_protect_st3,
                      &m_xelDesc->enbl_protect_st4};
    *flags[loop] = on;
    // Loop 2 gives bit 0x04. A bypassed loop's button reads "OFF", and the node is saved after
    // every change.
    const quint8 bit = quint8(1u << loop);
    const QString button = QStringLiteral("toolButton_St%1").arg(loop + 1);
    if (on) {
        showField(button, tr("OFF"));
        m_xelDesc->bypassMask |= bit;
    } else {
        showField(button, tr("ON"));
        m_xelDesc->bypassMask &= quint8(~bit);
    }
    emit signSaveXEL(desc());
}

void XelForm::on_toolButton_St1(bool on) { setBypass(0, on); }
void XelForm::on_toolButton_St2(bool on) { setBypass(1, on); }
void XelForm::on_toolButton_St3(bool on) { setBypass(2, on); }
void XelForm::on_toolButton_St4(bool on) { setBypass(3, on); }
// A loop type of 0 disables its bypass button.
void XelForm::SLOTcomboBox_Tp1(int index) { setFieldEnabled(QStringLiteral("toolButton_St1"), index != 0); }
void XelForm::SLOTcomboBox_Tp2(int index) { setFieldEnabled(QStringLiteral("toolButton_St2"), index != 0); }
void XelForm::SLOTcomboBox_Tp3(int index) { setFieldEnabled(QStringLiteral("toolButton_St3"), index != 0); }
void XelForm::SLOTcomboBox_Tp4(int index) { setFieldEnabled(QStringLiteral("toolButton_St4"), index != 0); }

void XelForm::doubleSpinBoxBtrUprChanged(double value)
{
    // The high threshold is pushed above the low one: low 12.0 and a high of 11.9 become 12.2.
    // Setting it calls this again, and then low is below.
    const double low = doubleValue(QStringLiteral("doubleSpinBoxBtrLwr"));
    if (low >= value)
        setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), low + 0.2);
}

// ---- events and displays -----------------------------------------------------------

void XelForm::showEventText()
{
    // Control characters are escaped before the event text reaches the log view.
    const QString text = XelTraps::escapeControls(currentEvent().text);
    m_log.append(text);
}

void XelForm::logEvent(const QString &text)
{
    // The form's prefix goes in front of the text.
    currentEvent().text = eventPrefix() + text;
    showEventText();
}

void XelForm::runSteps(const XelAlarms::Steps &steps)
{
    // Steps run in the order given: Send passes a pending event to the main window, LogOnly writes
    // only this form's log, Raise and End emit the alarm signals.
    for (const XelAlarms::Step &s : steps) {
        switch (s.kind) {
        case XelAlarms::Step::Send:
            currentEvent().pending = true;
            currentEvent().code = s.code;
            currentEvent().channel = s.channel;
            currentEvent().text = eventPrefix() + s.text;
            sendEventToMain();
            break;
        case XelAlarms::Step::LogOnly:
            currentEvent().code = s.code;
            currentEvent().channel = s.channel;
            currentEvent().text = eventPrefix() + s.text;
            showEventText();
            break;
        case XelAlarms::Step::Raise:
            qDebug() << "enableAlarm" << (desc() ? XelTraps::escapeControls(desc()->name) : QString());
            emit enableAlarm(desc());
            break;
        case XelAlarms::Step::End:
            emit ntAlarm(desc());
            break;
        }
    }
}

void XelForm::applyDisplay(int field, const XelAlarms::Display &d)
{
    showField(field, d.text, d.palette);
}

void XelForm::setLoopState(int loop, unsigned state)
{
    if (loop < 0 || loop > 3)
        return;
    // Loop names are refreshed from the record first, so the alarm texts use the current names.
    if (m_xelDesc) {
        m_alarms.loopNames[0] = m_xelDesc->stubName1;
        m_alarms.loopNames[1] = m_xelDesc->stubName2;
        m_alarms.loopNames[2] = m_xelDesc->stubName3;
        m_alarms.loopNames[3] = m_xelDesc->stubName4;
    }
    XelAlarms::Display d;
    const XelAlarms::Steps steps = m_alarms.loop(loop, state, &d);
    runSteps(steps);
    // Computed on the first call; fieldId numbers never change, so they stay right for every form.
    static const int ids[4] = {fieldId(QLatin1String(loopFields[0])), fieldId(QLatin1String(loopFields[1])),
                               fieldId(QLatin1String(loopFields[2])), fieldId(QLatin1String(loopFields[3]))};
    applyDisplay(ids[loop], d);
}

void XelForm::setInput220State(int input, int state)
{
    if (input < 0 || input > 1)
        return;
    if (m_xelDesc) {
        m_alarms.inputNames[0] = m_xelDesc->ac220aName;
        m_alarms.inputNames[1] = m_xelDesc->ac220bName;
    }
    XelAlarms::Display d;
    const XelAlarms::Steps steps = m_alarms.input(input, state, &d);
    runSteps(steps);
    static const int ids[2] = {fieldId(QLatin1String(inputFields[0])), fieldId(QLatin1String(inputFields[1]))};
    applyDisplay(ids[input], d);
}

void XelForm::setHumidity(int percent)
{
    XelAlarms::Display d;
    const XelAlarms::Steps steps = m_alarms.humidity(percent, &d);
    static const int ids[4] = {fieldId(QStringLiteral("label_21")), fieldId(QStringLiteral("spinBoxHumLwr")),
                               fieldId(QStringLiteral("lineEditHumCrr")), fieldId(QStringLiteral("spinBoxHumUpr"))};
    // All four humidity widgets are enabled or disabled together, as the alarm's display says.
    for (int id : ids)
        setFieldEnabled(id, d.enabled);
    // The text goes in before the steps run; applyDisplay then sets text and palette together.
    showField(ids[2], d.text);
    runSteps(steps);
    applyDisplay(ids[2], d);
}

void XelForm::setTemperature(int degrees)
{
    XelAlarms::Display d;
    const XelAlarms::Steps steps = m_alarms.temperature(degrees, &d);
    // Same order as setHumidity, for the four temperature widgets.
    static const int ids[4] = {fieldId(QStringLiteral("label_22")), fieldId(QStringLiteral("spinBoxTempLwr")),
                               fieldId(QStringLiteral("lineEditTempCrr")), fieldId(QStringLiteral("spinBoxTempUpr"))};
    for (int id : ids)
        setFieldEnabled(id, d.enabled);
    showField(ids[2], d.text);
    runSteps(steps);
    applyDisplay(ids[2], d);
}

void XelForm::setBatteryVoltage(int tenths)
{
    XelAlarms::Display d;
    const XelAlarms::Steps steps = m_alarms.battery(tenths, &d);
    // The battery has one field; its threshold widgets are not switched here.
    static const int id = fieldId(QStringLiteral("lineEditBtrCrr"));
    showField(id, d.text);
    runSteps(steps);
    applyDisplay(id, d);
}

void XelForm::sensorNotAnswering(int code)
{
    static const char *const names[] = {QT_TR_NOOP("Humidity"), QT_TR_NOOP("Temperature"),
                                        QT_TR_NOOP("Battery voltage")};
    // Codes Humidity, Humidity+1 and Humidity+2 map to names 0, 1 and 2; any other code is
    // ignored.
    const int sensor = code - XelRequests::Humidity;
    if (sensor < 0 || sensor > 2)
        return;
    // One bit per sensor in m_silentSensors: the silence is logged once and not again until
    // sensorAnswered clears the bit.
    if (!(m_silentSensors & (1u << sensor))) {
        m_silentSensors |= quint8(1u << sensor);
        logEvent(tr(" - %1: the controller did not answer %2, no reading")
                     .arg(tr(names[sensor]), XelRequests::oidOfCode(code)));
    }
    if (code == XelRequests::Humidity) {
        setHumidity(XelAlarms::HumidityNoReading);
    } else if (code == XelRequests::Temperature) {
        setTemperature(XelAlarms::TemperatureNoReading);
    } else {
        // The battery's "no reading" display goes straight to the field; no alarm steps are run
        // for it.
        static const int id = fieldId(QStringLiteral("lineEditBtrCrr"));
        applyDisplay(id, XelAlarms::batteryNoReading());
    }
}

void XelForm::sensorAnswered(int code)
{
    // Clears the sensor's bit so its next silence is logged again.
    m_silentSensors &= quint8(~(1u << (code - XelRequests::Humidity)));
}

// ---- CTS probes ---------------------------------------------------------------------

void XelForm::setKDTPresent(bool present)
{
    // The CTS page comes and goes with the probe adapter.
    m_cts.setPresent(present);
    if (present)
        addPage(CtsPage);
    else
        removePage(CtsPage);
}

void XelForm::on_spinBoxKDT_valueChanged(int n)
{
    m_cts.spinChanged(n);
}

void XelForm::ctsCountEdited()
{
    m_edited = true;
}

void XelForm::processingCTS(int value, int index)
{
    // Out-of-range indexes, for example from a trap, are dropped here, which also keeps
    // showReading's unchecked lookup in range.
    if (index < 0 || index >= m_cts.probes().size())
        return;
    XelAlarms::Display d;
    const XelAlarms::Steps steps = m_alarms.cts(m_cts.probes(), value, index, &d);
    m_cts.showReading(index, d);
    runSteps(steps);
}

QString XelForm::getCTSstrNotif() const
{
    qDebug() << "getCTSstrNotif" << "out: " << XelTraps::escapeControls(m_alarms.ctsNotifyText);
    return m_alarms.ctsNotifyText;
}

// ---- traps --------------------------------------------------------------------------

void XelForm::processSnmpTrap(TrapDesc trap)
{
    // Traps are taken only for a node whose stopComm is set.
    if (!desc() || !desc()->stopComm)
        return;
    XelTraps::Names names;
    if (m_xelDesc) {
        names.loops = {m_xelDesc->stubName1, m_xelDesc->stubName2, m_xelDesc->stubName3, m_xelDesc->stubName4};
        names.inputs = {m_xelDesc->ac220aName, m_xelDesc->ac220bName};
    }
    // A null record gives an empty name, so names keep the probes' indexes.
    for (const CtsSensor *p : std::as_const(m_cts.probes()))
        names.probes << (p ? p->name : QString());
    const XelTraps::Decoded d = XelTraps::decode(trap, names);
    // Traps the base device knows are handled there.
    if (d.standard) {
        BaseDevice::processSnmpTrap(trap);
        return;
    }
    if (d.malformed)
        qWarning() << "processSnmpTrap" << desc()->name << "trap" << trap.specificTrap << "with values"
                   << trap.firstValue << trap.lastValue << "(" << trap.valueCount
                   << ") outside its tables: taken as unknown";
    else if (d.valueMissing)
        qWarning() << "processSnmpTrap" << XelTraps::escapeControls(desc()->name) << "trap" << trap.specificTrap
                   << "without the value it reports (" << trap.valueCount << "values ): event" << d.code
                   << ", the display waits for the next poll";
    // Even a malformed trap or one without its value gives an event; only the display waits.
    currentEvent().pending = true;
    currentEvent().code = d.code;
    currentEvent().channel = d.channel;
    currentEvent().text = eventPrefix() + d.text;
    sendEventToMain();
    // The decoded value goes through the same display and alarm path as a polled answer.
    switch (d.display) {
    case XelTraps::Humidity: setHumidity(d.value); break;
    case XelTraps::Temperature: setTemperature(d.value); break;
    case XelTraps::Battery: setBatteryVoltage(d.value); break;
    case XelTraps::Input: setInput220State(d.index, d.value); break;
    case XelTraps::Loop: setLoopState(d.index, unsigned(d.value)); break;
    case XelTraps::Cts: processingCTS(d.value, d.index); break;
    default: break;
    }
}

// ---- polling -------------------------------------------------------------------------

void XelForm::queue(const XelRequests::List &list)
{
    // Requests are appended in list order.
    for (const XelRequests::Request &r : list)
        addRequest(r.oid, r.code);
}

void XelForm::requestStatistics() { queue(XelRequests::statistics()); }
void XelForm::requestPowerSettings() { queue(XelRequests::powerSettings()); }
// CTS settings requests are made for the probes the table has now.
void XelForm::requestCtsSettings() { queue(XelRequests::ctsSettings(m_cts.probes().size())); }
void XelForm::requestMeterState() { queue({XelRequests::request(XelRequests::MeterState)}); }
void XelForm::requestMeterNumber() { queue({XelRequests::request(XelRequests::MeterNumber)}); }
void XelForm::requestMeterTime() { queue({XelRequests::request(XelRequests::MeterTime)}); }
void XelForm::requestMeterValues() { queue({XelRequests::request(XelRequests::MeterValues)}); }

void XelForm::startPolling()
{
    queue(XelRequests::startPolling());
}

void XelForm::restoreConnection()
{
    // The type check starts over: the type is asked unless a type read is already due, the lost
    // page is acknowledged, and the record goes back into the widgets.
    resetTypeCheck();
    if (!typeReadDue())
        queue({XelRequests::request(XelRequests::DeviceType)});
    sltAcknowlageLostConnXEL();
    recordToWidgets();
}

// Any answer shows where the device is: one after an address change ends the wait
// for the device at its new address.
bool XelForm::beginXelAnswer(int reqId)
{
    // The model asked at a save's new address: only a known model there is this
    // node's device (the session then counts it as found).
    if (!beginAnswer(reqId, !m_config.asksAtNewAddress(requestCode())))
        return false;
    // Ends the session's wait for the device at its new address.
    m_config.deviceAnswered();
    return true;
}

void XelForm::showLostConnection()
{
    // The session is told first so it can log a lost device after an address change; then the link
    // goes, the Statistics and Settings pages come back, indicators reset, and the lost page
    // shows.
    m_config.deviceLost();
    m_linkSession.drop(true);
    showStatSettingsTabs();
    resetIndicators();
    showLostConnectionTab();
}

void XelForm::requestTimedOut()
{
    if (m_linkSession.socket()) {
        // On the TCP link the time-out is the status frame's, not a read's.
        recordToWidgets();
    } else if (m_config.timedOut(requestCode())) {
        return;
    }
    // A model check still on its way holds the poll: its answer or its own
    // time-out ends the save (a read queued before it may go unanswered).
    if (!m_config.modelCheckQueued())
        m_busy = false;
    // A lost probe reading does not stop the probes' poll for good.
    if (requestCode() == XelRequests::CtsValue || requestCode() == XelRequests::CtsLastValue)
        m_cts.setPollPending(false);
}

void XelForm::timerEvent(QTimerEvent *event)
{
    // Ticks of any other timer go to the base device.
    if (event->timerId() == m_pollTimerId)
        pollTick();
    else
        BaseDevice::timerEvent(event);
}

void XelForm::setPollTickMs(int ms)
{
    // Zero, negative and unchanged values leave the timer alone.
    if (ms <= 0 || ms == m_pollTickMs)
        return;
    m_pollTickMs = ms;
    // m_pollTimerId 0 means no timer is running.
    if (m_pollTimerId)
        killTimer(m_pollTimerId);
    m_pollTimerId = startTimer(m_pollTickMs);
}

void XelForm::pollTick()
{
    // Every tick shows the computer's clock and counts down; a poll is made only when the
    // countdown reaches 0, so an interval of 5 polls on every fifth tick.
    const QDateTime now = QDateTime::currentDateTime();
    showField(QStringLiteral("lineEdit_TimePC"), computerTimeText(now));
    setPollCountdown(pollCountdown() - 1);
    if (pollCountdown() > 0) {
        sendNextRequest();
        return;
    }
    // The countdown restarts before any check, so a skipped poll waits a full interval.
    setPollCountdown(pollInterval());
    if (!desc() || !desc()->stopComm)
        return;
    // An answer still awaited, or a busy form, gets no new poll; queued requests still go out.
    if (requestPending() || m_busy) {
        sendNextRequest();
        return;
    }
    // Over the TCP link the session polls, not SNMP.
    if (m_linkSession.socket()) {
        m_linkSession.poll();
        sendNextRequest();
        return;
    }
    if (!snmpClient()) {
        sendNextRequest();
        return;
    }
    // The queue never grows without bound: while the last poll (or type read) is
    // still waiting to be sent, a due poll adds nothing; a slow or silent device
    // so keeps at most one poll queued.
    if (isQueued(typeConfirmed() ? XelRequests::ConfigHash : XelRequests::DeviceType)) {
        sendNextRequest();
        return;
    }
    // What the poll asks depends on the type check, probes, the probe round under way and which of
    // Statistics and Meter are shown.
    XelRequests::PollState s;
    s.typeConfirmed = typeConfirmed();
    s.kdtPresent = m_cts.present();
    s.probes = m_cts.probes().size();
    s.statisticsShown = m_statisticsShown;
    s.meterShown = m_meterShown;
    s.ctsPollPending = m_cts.pollPending();
    queue(XelRequests::poll(s));
    sendNextRequest();
}

// ---- answers --------------------------------------------------------------------------

int XelForm::processSnmpRequest(int reqId, int v, int i)
{
    // An answer not matching the request in flight is dropped.
    if (!beginXelAnswer(reqId))
        return 0;
    answerAction(v, i);
    finishAnswer();
    return 0;
}

void XelForm::answerAction(int v, int i)
{
    if (!desc() || !desc()->stopComm)
        return;
    const int code = requestCode();
    // Codes outside the tables are ignored, as are codes with no handler.
    if (code < 0 || code >= XelRequests::CodeEnd)
        return;
    if (const IntAnswer handle = intAnswers()[size_t(code)])
        handle(*this, code, v, i);
}

// The integer answers' handlers by request code, made once, page by page. A
// handler gets the request code (a run of like objects shares one), the value
// and the probe index.
const XelForm::IntAnswers &XelForm::intAnswers()
{
    // Built once for the program on first use; the groups fill it in this order, so a code set by
    // two groups keeps the later one.
    static const IntAnswers table = [] {
        IntAnswers t{};
        monitoringAnswers(t);
        settingsAnswers(t);
        probeAnswers(t);
        meterAnswers(t);
        return t;
    }();
    return table;
}

// The device's identity and checksum; loops, climate, battery, 220 V inputs.
void XelForm::monitoringAnswers(IntAnswers &t)
{
    const auto range = [&t](int first, int last, IntAnswer handle) { setAnswerRange(t, first, last, handle); };
    // The base device checks the type; a type it did not expect, on a device it does not support,
    // asks the Name, whose text handler then clears the mismatch and starts polling.
    t[XelRequests::DeviceType] = [](XelForm &f, int, int v, int i) {
        const int unexpected = f.BaseDevice::processSnmpRequest(f.requestId(), v, i);
        if (unexpected && f.typeNotSupported())
            f.queue({XelRequests::request(XelRequests::Name)});
    };
    // Every number is a checksum, 0xFFFFFFFF (-1) too; a device without the
    // object answers without a value (processSnmpNoValue).
    t[XelRequests::Name] = t[XelRequests::ConfigHash]
        = [](XelForm &f, int, int v, int) { f.m_config.deviceChecksum(quint32(v)); };

    // ---- loops, climate, battery, 220 V inputs
    range(XelRequests::LoopType1, XelRequests::LoopType4, [](XelForm &f, int code, int v, int) {
        // The code's offset from the first code gives the loop 0 .. 3; the codes of a run must be
        // consecutive.
        f.putLoopType(code - XelRequests::LoopType1, v);
    });
    range(XelRequests::LoopSound1, XelRequests::LoopSound4, [](XelForm &f, int code, int v, int) {
        f.setCheck(QStringLiteral("checkBox_snd%1").arg(code - XelRequests::LoopSound1 + 1), v != 0);
    });
    range(XelRequests::LoopState1, XelRequests::LoopState4, [](XelForm &f, int code, int v, int) {
        f.setLoopState(code - XelRequests::LoopState1, unsigned(v));
    });
    t[XelRequests::Humidity] = [](XelForm &f, int code, int v, int) {
        f.sensorAnswered(code);
        f.setHumidity(v);
    };
    t[XelRequests::Temperature] = [](XelForm &f, int code, int v, int) {
        f.sensorAnswered(code);
        f.setTemperature(v);
    };
    t[XelRequests::Battery] = [](XelForm &f, int code, int v, int) {
        f.sensorAnswered(code);
        // Readings up to 2200 tenths are shown; anything above disables the four battery widgets
        // instead.
        if (v <= 2200) {
            f.setBatteryVoltage(v);
        } else {
            for (const char *w : {"label_23", "doubleSpinBoxBtrLwr", "lineEditBtrCrr", "doubleSpinBoxBtrUpr"})
                f.setFieldEnabled(QLatin1String(w), false);
        }
    };
    range(XelRequests::Input1State, XelRequests::Input2State, [](XelForm &f, int code, int v, int) {
        f.setInput220State(code - XelRequests::Input1State, v);
    });
    t[XelRequests::HumidityLow] = [](XelForm &f, int, int v, int) { f.putThreshold(&XelSettings::humidLow, v); };
    t[XelRequests::HumidityHigh] = [](XelForm &f, int, int v, int) { f.putThreshold(&XelSettings::humidHigh, v); };
    t[XelRequests::TemperatureLow] = [](XelForm &f, int, int v, int) { f.putThreshold(&XelSettings::tempLow, v); };
    t[XelRequests::TemperatureHigh] = [](XelForm &f, int, int v, int) { f.putThreshold(&XelSettings::tempHigh, v); };
    // The battery thresholds come in tenths of a volt.
    t[XelRequests::BatteryLow] = [](XelForm &f, int, int v, int) {
        // 115 tenths is stored as 11.5 V.
        f.putBatteryThreshold(&XelSettings::voltLow, v / 10.0);
    };
    t[XelRequests::BatteryHigh] = [](XelForm &f, int, int v, int) {
        f.putBatteryThreshold(&XelSettings::voltHigh, v / 10.0);
    };
    range(XelRequests::Input1Mode, XelRequests::Input2Mode, [](XelForm &f, int code, int v, int) {
        // Modes other than 0 .. 3 are dropped.
        if (v >= 0 && v <= 3)
            f.putInputMode(code - XelRequests::Input1Mode, v);
    });
}

// The settings page: protocols, ports, serial line, SMS events, DHCP.
void XelForm::settingsAnswers(IntAnswers &t)
{
    const auto range = [&t](int first, int last, IntAnswer handle) { setAnswerRange(t, first, last, handle); };
    t[XelRequests::EthernetMonitor] = [](XelForm &f, int, int v, int) {
        f.setCheck(QStringLiteral("checkBoxSettingsProtocolsMonitorEthernet"), v != 0);
    };
    t[XelRequests::GprsMonitor] = [](XelForm &f, int, int v, int) {
        f.setCheck(QStringLiteral("checkBoxSettingsProtocolsMonitorGPRS"), v != 0);
    };
    t[XelRequests::Snmp] = [](XelForm &f, int, int v, int) {
        f.setCheck(QStringLiteral("checkBoxSettingsProtocolsSNMP"), v != 0);
    };
    t[XelRequests::Smtp] = [](XelForm &f, int, int v, int) {
        f.setCheck(QStringLiteral("checkBoxSettingsProtocolsSMTP"), v != 0);
    };
    t[XelRequests::Telnet] = [](XelForm &f, int, int v, int) {
        f.setCheck(QStringLiteral("checkBoxSettingsProtocolsTelnet"), v != 0);
    };
    t[XelRequests::Sms] = [](XelForm &f, int, int v, int) {
        f.setCheck(QStringLiteral("checkBoxSettingsProtocolsSMS"), v != 0);
    };
    // Ports go into the record only; recordPort cuts them to 16 bits.
    t[XelRequests::MonitorPort] = &recordPort<&XelDesc::monitorPort>;
    t[XelRequests::GprsPort] = &recordPort<&XelDesc::gprsPort>;
    t[XelRequests::SmtpPort] = &recordPort<&XelDesc::smtpPort>;
    t[XelRequests::GprsMode] = [](XelForm &f, int, int v, int) {
        if (f.m_xelDesc)
            f.m_xelDesc->flModeGPRS = v != 0;
    };
    // Each serial choice has its own highest index; answers above it are dropped.
    t[XelRequests::SerialBaud] = &recordChoice<&XelDesc::nrBaud, 5>;
    t[XelRequests::SerialData] = &recordChoice<&XelDesc::nrData, 1>;
    t[XelRequests::SerialParity] = &recordChoice<&XelDesc::nrParity, 2>;
    t[XelRequests::SerialStop] = &recordChoice<&XelDesc::nrStop, 2>;
    t[XelRequests::SerialFlow] = &recordChoice<&XelDesc::nrFlow, 2>;
    range(XelRequests::SmsEventFirst, XelRequests::SmsEventLast, [](XelForm &f, int code, int v, int) {
        if (!f.m_xelDesc)
            return;
        // Nine flags indexed by the code's offset from SmsEventFirst, in the order the codes run.
        bool XelDesc::*flags[9] = {&XelDesc::UseS0SMS, &XelDesc::UseS1SMS, &XelDesc::UseS2SMS,
                                   &XelDesc::UseS3SMS, &XelDesc::UseHSMS,  &XelDesc::UseTSMS,
                                   &XelDesc::UseBSMS,  &XelDesc::UseAC0SMS, &XelDesc::UseAC1SMS};
        f.m_xelDesc->*flags[code - XelRequests::SmsEventFirst] = v != 0;
    });
    t[XelRequests::Dhcp] = [](XelForm &f, int, int v, int) { f.putDhcp(v != 0); };
    // Modes 0 and 1 show as they are; 2 and above show 1 and lock the combo box, and negative
    // modes show 0. The raw mode is kept so recordToWidgets shows the same.
    t[XelRequests::AuxPowerMode] = [](XelForm &f, int, int v, int) {
        f.setCombo(QStringLiteral("comboBoxSelect"), v <= 1 ? qMax(0, v) : 1);
        if (v >= 2)
            f.setFieldEnabled(QStringLiteral("comboBoxSelect"), false);
        f.m_auxPowerMode = v;
    };
    t[XelRequests::LoopPowerOffTime] = [](XelForm &f, int, int v, int) {
        f.setSpin(QStringLiteral("spinBoxTim"), v);
        f.m_loopPowerOffTime = v;
    };
    // A model answered as a number is no known model.
    t[XelRequests::Model] = [](XelForm &f, int, int, int) { f.m_config.modelAnswered(QString()); };
}

// The CTS probes.
void XelForm::probeAnswers(IntAnswers &t)
{
    t[XelRequests::CtsCount] = [](XelForm &f, int, int v, int) {
        // A device without the count object answers -1: no probes.
        const int count = qBound(0, v, 255);
        // Rows change only when the count differs from the last count or from the records the
        // table has.
        if (count != f.m_cts.count() || count != f.m_cts.probes().size()) {
            f.m_cts.setCount(count);
            f.m_cts.setRowCount(count);
        }
        // The probes' settings are asked for even with no probes; the list is then sized 0.
        f.requestCtsSettings();
        // Without probes no probe name ends the download: it ends here.
        if (f.m_cts.probes().isEmpty() && f.m_config.downloading()) {
            f.widgetsToRecord();
            f.m_config.finishDownload();
        }
    };
    t[XelRequests::CtsValue] = [](XelForm &f, int, int v, int i) {
        // A value sets the probe round as under way and the last value ends it; pollTick passes
        // this on to the poll.
        f.m_cts.setPollPending(true);
        f.processingCTS(v, i);
    };
    t[XelRequests::CtsLastValue] = [](XelForm &f, int, int v, int i) {
        f.m_cts.setPollPending(false);
        f.processingCTS(v, i);
    };
    t[XelRequests::CtsLow] = [](XelForm &f, int, int v, int i) {
        // Thresholds of probes outside the table are dropped.
        if (i >= 0 && i < f.m_cts.probes().size())
            f.m_cts.probes().at(i)->lowThreshold = v;
    };
    t[XelRequests::CtsHigh] = [](XelForm &f, int, int v, int i) {
        if (i >= 0 && i < f.m_cts.probes().size())
            f.m_cts.probes().at(i)->highThreshold = v;
    };
    t[XelRequests::CtsPresent] = [](XelForm &f, int, int v, int) {
        // 1 means the adapter is there and its count is asked next; any other value hides the page
        // and ends the download here.
        if (v == 1) {
            if (!f.m_cts.present())
                f.setKDTPresent(true);
            f.queue({XelRequests::request(XelRequests::CtsCount)});
        } else {
            if (f.m_cts.present())
                f.setKDTPresent(false);
            f.widgetsToRecord();
            f.m_config.finishDownload();
        }
    };
}

// The electricity meter.
void XelForm::meterAnswers(IntAnswers &t)
{
    // Only 1 shows the meter; other answers never remove the page once added.
    t[XelRequests::MeterPresent] = [](XelForm &f, int, int v, int) {
        if (v != 1)
            return;
        if (!f.m_meterPresent) {
            f.m_meterPresent = true;
            f.addPage(MeterPage);
        }
        f.requestMeterState();
    };
    t[XelRequests::MeterState] = [](XelForm &f, int, int v, int) {
        // tab_EM is the meter page's widget, enabled only while the meter reports state 1.
        f.setFieldEnabled(QStringLiteral("tab_EM"), v == 1);
    };
    t[XelRequests::MeterNumber] = [](XelForm &f, int, int v, int) { f.showMeterNumber(v); };
}

int XelForm::processSnmpRequestUnsigned(int reqId, quint32 value, int index)
{
    // Only these three codes are read as unsigned here; others go to the base device.
    const int code = requestCode();
    if (code != XelRequests::Name && code != XelRequests::ConfigHash && code != XelRequests::MeterNumber)
        return BaseDevice::processSnmpRequestUnsigned(reqId, value, index);
    if (!beginXelAnswer(reqId))
        return 0;
    if (desc() && desc()->stopComm) {
        // The qint64 parameter keeps numbers above 2147483647 positive: 4294967295 shows as it is.
        if (code == XelRequests::MeterNumber)
            showMeterNumber(value);
        else
            m_config.deviceChecksum(value);
    }
    finishAnswer();
    return 0;
}

int XelForm::processSnmpNoValue(int reqId, int index)
{
    // A setting the device does not have fails the download (a missing probe
    // count is taken as no probes).
    if (m_config.downloading() && XelConfigSession::isDownloadCode(requestCode())
        && requestCode() != XelRequests::CtsCount) {
        if (!beginXelAnswer(reqId))
            return 0;
        // The session is told which setting the device lacks.
        if (desc() && desc()->stopComm)
            m_config.downloadFailed(requestCode());
        finishAnswer();
        return 0;
    }
    // A probe whose value object is gone has no reading; -1 would be a reading
    // of -1 degrees.
    if (requestCode() == XelRequests::CtsValue || requestCode() == XelRequests::CtsLastValue)
        return processSnmpRequest(reqId, XelAlarms::CtsNoReading, index);
    // Nor has a humidity, temperature or battery sensor whose object is gone
    // (-1 would be -1 %, -1 degrees, -0.1 V).
    if (requestCode() == XelRequests::Humidity || requestCode() == XelRequests::Temperature
        || requestCode() == XelRequests::Battery) {
        if (!beginXelAnswer(reqId))
            return 0;
        if (desc() && desc()->stopComm)
            sensorNotAnswering(requestCode());
        finishAnswer();
        return 0;
    }
    // Any other code gets -1 as its value.
    if (requestCode() != XelRequests::Name && requestCode() != XelRequests::ConfigHash)
        return processSnmpRequest(reqId, -1, index);
    // A controller without the checksum object: nothing to compare, and no
    // device-type alarm that the next type check would end again.
    if (!beginXelAnswer(reqId))
        return 0;
    // Noted even while stopComm is off, so the device is not asked again for a checksum it lacks.
    m_config.noChecksum();
    finishAnswer();
    return 0;
}

void XelForm::processSnmpRequestString(int reqId, const QString &raw, int i)
{
    // The raw text is taken as Latin-1 bytes and decoded by DeviceText.
    const QString s = DeviceText::fromDevice(raw.toLatin1());
    if (!beginXelAnswer(reqId)) {
        qDebug() << "processSnmpRequestString" << "request does not much respond req_id = " << reqId;
        return;
    }
    answerTextAction(s, i);
    finishAnswer();
}

void XelForm::answerTextAction(const QString &s, int i)
{
    if (!desc() || !desc()->stopComm)
        return;
    const int code = requestCode();
    if (code < 0 || code >= XelRequests::CodeEnd)
        return;
    // A code with no text handler is ignored.
    if (const TextAnswer handle = textAnswers()[size_t(code)])
        handle(*this, code, s, i);
}

// The text answers' handlers by request code, made once, page by page.
const XelForm::TextAnswers &XelForm::textAnswers()
{
    // Built once, in this order, as intAnswers is.
    static const TextAnswers table = [] {
        TextAnswers t{};
        monitoringTexts(t);
        settingsTexts(t);
        statisticsTexts(t);
        probeTexts(t);
        meterTexts(t);
        return t;
    }();
    return table;
}

// The device's name; the loops' and 220 V inputs' names.
void XelForm::monitoringTexts(TextAnswers &t)
{
    const auto range = [&t](int first, int last, TextAnswer handle) { setAnswerRange(t, first, last, handle); };
    t[XelRequests::Name] = [](XelForm &f, int, const QString &s, int) {
        // A Name answered by a device whose type was not supported clears the mismatch and starts
        // polling.
        if (f.typeNotSupported()) {
            f.setTypeNotSupported(false);
            f.setTypeMismatch(0);
            f.startPolling();
        }
        // A device that reports no name leaves the node's own: a node never
        // goes without a name in the tree, its tab, the logs and the alarm texts.
        if (f.desc() && !s.trimmed().isEmpty())
            f.renameNode(s);
    };
    range(XelRequests::LoopName1, XelRequests::LoopName4, [](XelForm &f, int code, const QString &s, int) {
        // The code's offset gives the loop 0 .. 3; the record and the field both take the name.
        const int loop = code - XelRequests::LoopName1;
        if (f.m_xelDesc) {
            QString *names[4] = {&f.m_xelDesc->stubName1, &f.m_xelDesc->stubName2, &f.m_xelDesc->stubName3,
                                 &f.m_xelDesc->stubName4};
            *names[loop] = s;
        }
        f.setLine(QStringLiteral("lineEditNm%1").arg(loop + 1), s);
    });
    range(XelRequests::Input1Name, XelRequests::Input2Name, [](XelForm &f, int code, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditNm220V%1").arg(code - XelRequests::Input1Name + 1), s);
        // The record and the field both take the input's name.
        if (f.m_xelDesc)
            (code == XelRequests::Input1Name ? f.m_xelDesc->ac220aName : f.m_xelDesc->ac220bName) = s;
    });
}

// The settings page's texts, and those the station keeps in the node's record
// only.
void XelForm::settingsTexts(TextAnswers &t)
{
    const auto range = [&t](int first, int last, TextAnswer handle) { setAnswerRange(t, first, last, handle); };
    t[XelRequests::NetMask] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsNetMask"), s);
    };
    t[XelRequests::NetGateway] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsNetGatewayIP"), s);
    };
    t[XelRequests::NetDns] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsNetDNS"), s);
    };
    t[XelRequests::Login] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsAuthenticationLogin"), s);
    };
    t[XelRequests::Password] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsAuthenticationPassword"), s);
    };
    t[XelRequests::Login2] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsAuthenticationLogin_2"), s);
    };
    t[XelRequests::Password2] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsAuthenticationPassword_2"), s);
    };
    t[XelRequests::FwVersion] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsFwVersion"), s);
    };
    t[XelRequests::SerialNumber] = [](XelForm &f, int, const QString &s, int) {
        f.setLine(QStringLiteral("lineEditSettingsSerialNumber"), s);
    };

    // ---- texts the station keeps in the node's record only
    t[XelRequests::MonitorServer] = &recordText<&XelDesc::monitorServer>;
    t[XelRequests::GprsApn] = &recordText<&XelDesc::gprsAPN>;
    t[XelRequests::GprsUser] = &recordText<&XelDesc::gprsUser>;
    t[XelRequests::GprsPassword] = &recordText<&XelDesc::gprsPass>;
    t[XelRequests::GprsServer] = &recordText<&XelDesc::gprsServ>;
    range(XelRequests::TrapRecipient1, XelRequests::TrapRecipient4, [](XelForm &f, int code, const QString &s, int) {
        if (!f.m_xelDesc)
            return;
        QString *recipients[4] = {&f.m_xelDesc->snmp_traps1, &f.m_xelDesc->snmp_traps2, &f.m_xelDesc->snmp_traps3,
                                  &f.m_xelDesc->snmp_traps4};
        *recipients[code - XelRequests::TrapRecipient1] = s.trimmed();
    });
    t[XelRequests::SmtpDeviceName] = &recordText<&XelDesc::smtpHost>;
    t[XelRequests::SmtpServer] = &recordText<&XelDesc::smtpServ>;
    t[XelRequests::DeviceEmail] = &recordText<&XelDesc::devEmail>;
    t[XelRequests::SmtpLogin] = &recordText<&XelDesc::smtpLogin>;
    t[XelRequests::SmtpPassword] = &recordText<&XelDesc::smtpPass>;
    t[XelRequests::NotifyEmail1] = &recordText<&XelDesc::smtpEmail0>;
    t[XelRequests::NotifyEmail2] = &recordText<&XelDesc::smtpEmail1>;
    t[XelRequests::SmsNumber1] = [](XelForm &f, int, const QString &s, int) {
        // SMS numbers are stored as Latin-1 bytes.
        if (f.m_xelDesc)
            f.m_xelDesc->telNumSMS1 = s.toLatin1();
    };
    t[XelRequests::SmsNumber2] = [](XelForm &f, int, const QString &s, int) {
        if (f.m_xelDesc)
            f.m_xelDesc->telNumSMS2 = s.toLatin1();
    };
}

// Statistics (the device's clock among them), the model check.
void XelForm::statisticsTexts(TextAnswers &t)
{
    const auto range = [&t](int first, int last, TextAnswer handle) { setAnswerRange(t, first, last, handle); };
    range(XelRequests::StatFirst, XelRequests::StatLast, [](XelForm &f, int code, const QString &s, int) {
        // A null text from the template leaves the field as it was.
        const QString text = formatStatText(f.m_statTexts, s);
        if (!text.isNull())
            f.showField(QLatin1String(statFields[code - XelRequests::StatFirst]), text);
    });
    t[XelRequests::DeviceTime] = [](XelForm &f, int, const QString &s, int) {
        f.showField(QStringLiteral("lineEdit_systemTimeXEL"), s);
    };
    // A Model answered as text goes to the session's model check.
    t[XelRequests::Model] = [](XelForm &f, int, const QString &s, int) { f.m_config.modelAnswered(s); };
}

// A CTS probe's name.
void XelForm::probeTexts(TextAnswers &t)
{
    t[XelRequests::CtsName] = [](XelForm &f, int, const QString &s, int i) {
        // A name for a probe outside the table is dropped.
        if (i < 0 || i >= f.m_cts.probes().size())
            return;
        f.m_cts.probes().at(i)->name = s;
        f.m_cts.updateRow(f.m_cts.probes().at(i), i);
        // The last probe's name tells the session that the download is whole.
        if (i == f.m_cts.probes().size() - 1)
            f.m_config.finishDownload();
    };
}

// The electricity meter.
void XelForm::meterTexts(TextAnswers &t)
{
    t[XelRequests::MeterTime] = [](XelForm &f, int, const QString &s, int) {
        f.showField(QStringLiteral("lineEdit_DateTime"), s);
    };
    t[XelRequests::MeterValues] = [](XelForm &f, int, const QString &s, int) { f.meterReadings(s); };
    t[XelRequests::MeterCommand] = [](XelForm &f, int, const QString &s, int) { f.m_meter.answer(s); };
}

QString XelForm::formatStatText(const QStringList &templates, const QString &answer)
{
    return XelStatText::format(templates, answer);
}

// ---- electricity meter ---------------------------------------------------------------------

void XelForm::meterReadings(const QString &answer)
{
    // Up to eight readings: each field and its label are enabled when the reading is present, and
    // an invalid value shows badValue.
    const QList<XelMeter::Pair> pairs = XelMeter::readings(answer);
    for (int k = 0; k < 8 && k < pairs.size(); ++k) {
        setFieldEnabled(QLatin1String(meterFields[k][0]), pairs.at(k).present);
        setFieldEnabled(QLatin1String(meterFields[k][1]), pairs.at(k).present);
        if (pairs.at(k).present)
            showField(QLatin1String(meterFields[k][0]),
                      pairs.at(k).valid ? XelMeter::number(pairs.at(k).value) : XelMeter::badValue());
    }
}

void XelForm::showMeterNumber(qint64 number)
{
    // 0 is no number: the field keeps the last one.
    if (number != 0)
        showField(QStringLiteral("lineEdit_Number"), QString::number(number));
}

void XelForm::emRequest()
{
    // With widgets the dates come from the date fields; the request is made as of today.
    if (m_ui) {
        m_meter.setFirstDay(m_ui->dateEdit->date());
        m_meter.setLastDay(m_ui->dateEdit_2->date());
    }
    m_meter.request(QDate::currentDate());
    sendNextRequest();
}

void XelForm::sendMeterCommand(const QString &command)
{
    // The SET goes first, then a read of the same object is queued for its answer.
    snmpSetString(XelRequests::oidOfCode(XelRequests::MeterCommand), command);
    queue({XelRequests::request(XelRequests::MeterCommand)});
}

void XelForm::readMeterAnswer()
{
    // A read already queued is not queued again.
    if (isQueued(XelRequests::MeterCommand))
        return;
    queue({XelRequests::request(XelRequests::MeterCommand)});
    sendNextRequest();
}

bool XelForm::meterDeviceLost() const
{
    return isConnectionLost();
}

void XelForm::showMeterProgress(int polls)
{
    // The progress is clamped to the bar's maximum.
    if (m_ui)
        m_ui->progressBar->setValue(qMin(polls, m_ui->progressBar->maximum()));
}

void XelForm::showMeterInfo(const QString &text)
{
    showField(QStringLiteral("history_info"), text);
}

void XelForm::showMeterEnergy(XelMeterRun::Energy energy, bool present, const QString &text)
{
    // Active energy goes to history_EnergyP, the other to history_EnergyQ; a missing energy keeps
    // its last text and is disabled with its label.
    const QString field = energy == XelMeterRun::Active ? QStringLiteral("history_EnergyP")
                                                        : QStringLiteral("history_EnergyQ");
    if (present)
        showField(field, text);
    setFieldEnabled(field, present);
    setFieldEnabled(energy == XelMeterRun::Active ? QStringLiteral("label_14") : QStringLiteral("label_30"), present);
}

void XelForm::clearMeterReport()
{
    // The report's status is emptied and both energies show the "no value" text.
    showField(QStringLiteral("history_info"), QString());
    showField(QStringLiteral("history_EnergyP"), XelMeter::noValue());
    showField(QStringLiteral("history_EnergyQ"), XelMeter::noValue());
}

void XelForm::setDate()
{
    if (m_ui) {
        QRadioButton *radios[8] = {m_ui->radioButton_1, m_ui->radioButton_2, m_ui->radioButton_3, m_ui->radioButton_4,
                                   m_ui->radioButton_5, m_ui->radioButton_6, m_ui->radioButton_7, m_ui->radioButton_8};
        // Each checked radio button sets the choice, so the last one checked wins.
        for (int k = 0; k < 8; ++k)
            if (radios[k]->isChecked())
                m_meter.setChoice(k);
        // The end date and its labels are shown only for a period.
        const bool period = m_meter.choice() == XelMeterRun::PeriodChoice;
        m_ui->dateEdit_2->setVisible(period);
        m_ui->label_16->setVisible(period);
        m_ui->label_31->setVisible(period);
    }
}

void XelForm::onDateChanged(const QDate &d)
{
    const QDate today = QDate::currentDate();
    // The end is read before the new start is stored, so both are compared as they were.
    const QDate end = m_ui ? m_ui->dateEdit_2->date() : m_meter.lastDay();
    m_meter.setFirstDay(d);
    // A future start becomes today: through the date field, whose change calls this again, or
    // without widgets by calling it directly.
    if (d > today) {
        if (m_ui)
            m_ui->dateEdit->setDate(today);
        else
            onDateChanged(today);
        return;
    }
    // A start after the end moves the end up to the start.
    if (d > end) {
        if (m_ui)
            m_ui->dateEdit_2->setDate(d);
        else
            onDateChanged_2(d);
    }
}

void XelForm::onDateChanged_2(const QDate &d)
{
    const QDate today = QDate::currentDate();
    m_meter.setLastDay(d);
    // A future end becomes today, the same way as the start.
    if (d > today) {
        if (m_ui)
            m_ui->dateEdit_2->setDate(today);
        else
            onDateChanged_2(today);
        return;
    }
    const QDate start = m_ui ? m_ui->dateEdit->date() : m_meter.firstDay();
    // An end before the start moves the start back to the end.
    if (d < start) {
        if (m_ui)
            m_ui->dateEdit->setDate(d);
        else
            onDateChanged(d);
    }
}
