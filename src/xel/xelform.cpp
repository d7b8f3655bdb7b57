#include "xel/xelform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidgetItem>

#include "gateway/colortable.h"
#include "forms/messageboxes.h"
#include "forms/settingdialog.h"
#include "tree/gatewaydesc.h"
#include "tree/nodeboxes.h"
#include "xel/xelform_ui.h"
#include "xel/devicetext.h"
#include "xel/xeldesc.h"
#include "xel/xelsettingspage.h"
#include "xel/xelmeter.h"
#include "xel/xelstattext.h"
#include "xel/xeltraps.h"

namespace {

QString generalTr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QPalette makePalette(const QColor &base, const QColor &text, const QPalette &from = QPalette())
{
    QPalette p = from;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::Text, text);
    }
    return p;
}

QPalette paletteOf(int kind)
{
    switch (kind) {
    case XelAlarms::InactivePalette: return XelForm::inactivePalette();
    case XelAlarms::AlarmPalette: return XelForm::alarmPalette();
    case XelAlarms::NormalPalette: return XelForm::normalPalette();
    case XelAlarms::DamagePalette: return XelForm::damagePalette();
    default: return makePalette(Qt::white, Qt::black);
    }
}

QColor paletteBase(int kind)
{
    return paletteOf(kind).color(QPalette::Active, QPalette::Base);
}

// Shows `text` in a field. A read-only value shows from its start: a text
// longer than the field loses its end, never its beginning ("not connected"
// must not read "connected").
void setFieldText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    if (edit->isReadOnly())
        edit->setCursorPosition(0);
}

// Adds one line to a log view as plain text: a node's name or a controller's
// text may hold characters that rich text takes for markup or entities. Like
// QTextEdit::append, it keeps a view that shows the newest line at the end.
void appendLogLine(QTextEdit *log, const QString &line)
{
    QScrollBar *bar = log->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    if (atEnd)
        bar->setValue(bar->maximum());
}

// A line edit at least as wide as it must be to show each of `texts` whole at
// its font (its frame and margins as its own size hint counts them).
void fitLineEdit(QLineEdit *edit, const QStringList &texts)
{
    if (!edit)
        return;
    const QFontMetrics fm = edit->fontMetrics();
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, fm.horizontalAdvance(text));
    const int chrome = edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    // Two pixels for the text cursor and a glyph's overhang.
    edit->setMinimumWidth(widest + chrome + 2);
}

// Every field name the forms use gets a small number at its first use; the forms
// keep their fields' states in lists indexed by it (window thread only).
struct FieldNames
{
    QHash<QString, int> ids;
    QStringList names;
};

FieldNames &fieldNames()
{
    static FieldNames names;
    return names;
}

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
    return fieldNames().ids.value(name, -1);
}

const QString &fieldName(int id)
{
    return fieldNames().names.at(id);
}

const char *const loopFields[4] = {"lineEditSt1", "lineEditSt2", "lineEditSt3", "lineEditSt4"};
const char *const inputFields[2] = {"lineEdit220V1St", "lineEdit220V2St"};

// Statistics fields by request code 128 .. 145 (136, the clock, shown as received).
const char *const statFields[18] = {
    "lineEditStatusMonEther", "lineEdit_statusMonGPRS", "lineEdit_statusSNMP", "lineEdit_statusSMTP",
    "lineEdit_statusSPI",     "lineEdit_statusPowerMain", "lineEdit_statusPowerAcc", "lineEdit_uptime",
    "lineEdit_systemTimeXEL", "lineEditStatStub1",       "lineEditStatStub2",       "lineEditStatStub3",
    "lineEditStatStub4",      "lineEditStatHumid",       "lineEditStatTemp",        "lineEditStatBatt",
    "lineEdit_StatAC220_1",   "lineEdit_StatAC220_2"};

const char *const protocolBoxes[][2] = {
    {"checkBoxSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsMonitorEthernet"},
    {"checkBoxSettingsProtocolsSNMP", "toolButtonSettingsProtocolsSNMP"},
    {"checkBoxSettingsProtocolsSMTP", "toolButtonSettingsProtocolsSMTP"},
    {"checkBoxSettingsProtocolsMonitorGPRS", "toolButtonSettingsProtocolsMonitorGPRS"},
    {"checkBoxSettingsProtocolsTelnet", "toolButtonSettingsProtocolsTelnetCOM"},
    {"checkBoxSettingsProtocolsSMS", "toolButtonSettingsProtocolsSMS"}};

// The meter readings' fields and labels, in the answer's order.
const char *const meterFields[8][2] = {
    {"lineEdit_EnergyP", "label_8"}, {"lineEdit__EnergyQ", "label_28"}, {"lineEdit_PowerP", "label_17"},
    {"lineEdit_PowerQ", "label_27"}, {"lineEdit_Voltage", "label_9"},   {"lineEdit_Current", "label_10"},
    {"lineEdit_Frequency", "label_11"}, {"lineEdit_PowerFactor", "label_29"}};

const char *const resetFields[] = {
    "lineEditSt1", "lineEditSt2", "lineEditSt3", "lineEditSt4", "lineEditTempCrr", "lineEditHumCrr",
    "lineEditBtrCrr", "lineEdit220V1St", "lineEdit220V2St", "lineEdit_uptime", "lineEdit_systemTimeXEL",
    "lineEdit_TimePC", "lineEditStatStub1", "lineEditStatStub2", "lineEditStatStub3", "lineEditStatStub4",
    "lineEditStatusMonEther", "lineEdit_statusMonGPRS", "lineEdit_statusSNMP", "lineEditStatHumid",
    "lineEditStatTemp", "lineEditStatBatt", "lineEdit_statusPowerMain", "lineEdit_statusPowerAcc",
    "lineEdit_StatAC220_1", "lineEdit_StatAC220_2", "lineEdit_statusSMTP", "lineEdit_statusSPI"};

constexpr int LogLimit = 2000; // lines kept while the log view is not built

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
    static QHash<int, QIcon> icons;
    if (icons.isEmpty() && qApp) // pixmaps go before the application does
        QObject::connect(qApp, &QObject::destroyed, [] { icons.clear(); });
    auto it = icons.find(page);
    if (it == icons.end())
        it = icons.insert(page, QIcon(QLatin1String(pageIcon(page))));
    return it.value();
}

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

} // namespace

// ---- construction --------------------------------------------------------------

XelForm::XelForm(GatewayDesc *node, QWidget *parent) : BaseDevice(node, parent)
{
    setObjectName(QStringLiteral("XelForm"));
    xelDesc = node ? node->xelDesc : nullptr;
    statTexts = XelStatText::translatedTemplates();
    pollInterval = 1;
    pollCountdown = 1;
    alarms.alarmFlags = &alarmBits;
    alarms.notifyFlags = &notifyBits;
    alarms.bypassMask = xelDesc ? &xelDesc->bypassMask : nullptr;
    for (const auto &p : protocolBoxes)
        setFieldEnabled(QLatin1String(p[1]), false);
    for (int n = 1; n <= 4; ++n) {
        const QString button = QStringLiteral("toolButton_St%1").arg(n);
        setFieldEnabled(button, false);
        showField(button, generalTr(QT_TRANSLATE_NOOP("QObject", "ON")));
    }
    kdtSpinTimer = new QTimer(this);
    kdtSpinTimer->setSingleShot(true);
    connect(kdtSpinTimer, &QTimer::timeout, this, &XelForm::timeoutSpinBoxKDT);
    meterTimer = new QTimer(this);
    connect(meterTimer, &QTimer::timeout, this, &XelForm::timeoutEM);
    m_pages = {MonitoringPage, StatisticsPage, SettingsPage};
    m_fromDate = m_toDate = QDate::currentDate();
    if (node)
        setProperty("lineEditSettingsObjectName", node->name);
    m_pollTimerId = startTimer(m_pollTickMs);
}

XelForm::~XelForm()
{
    dropTcpLink(true);
    qDeleteAll(ctsSensors);
    ctsSensors.clear();
    delete ui;
}

void XelForm::setVisible(bool visible)
{
    if (visible && !ui)
        buildWidgets();
    BaseDevice::setVisible(visible);
}

void XelForm::ensureWidgets()
{
    if (!ui)
        buildWidgets();
}

QWidget *XelForm::pageWidget(int page) const
{
    if (!ui)
        return nullptr;
    switch (page) {
    case MonitoringPage: return ui->tab;
    case StatisticsPage: return ui->tab_2;
    case SettingsPage: return ui->Tab2;
    case CtsPage: return ui->tab_3;
    case MeterPage: return ui->tab_EM;
    default: return ui->tab_lost_conn;
    }
}

void XelForm::buildWidgets()
{
    ui = new Ui::XelForm;
    ui->setupUi(this);
    connectFormButtons(ui, this);
    // The designer's least size is below what the pages need: the layouts'
    // own minimum decides, docked in the main window's scroll area or alone.
    setMinimumSize(0, 0);
    XelSettingsPageFit::install(ui);
    ui->labelName->setTextFormat(Qt::PlainText);
    m_addressValidator = newAddressValidator(this);
    for (QLineEdit *e : {ui->lineEditSettingsNetIP, ui->lineEditSettingsNetMask, ui->lineEditSettingsNetGatewayIP,
                         ui->lineEditSettingsNetDNS})
        e->setValidator(m_addressValidator);

    {
        const QSignalBlocker block(ui->tabWidget);
        while (ui->tabWidget->count() > 0)
            ui->tabWidget->removeTab(0);
        for (int p : std::as_const(m_pages))
            ui->tabWidget->addTab(pageWidget(p), pageTabIcon(p), pageTitle(p));
        ui->tabWidget->setCurrentIndex(qMax(0, m_pages.indexOf(m_current)));
    }

    QComboBox *types[4] = {ui->comboBox_Tp1, ui->comboBox_Tp2, ui->comboBox_Tp3, ui->comboBox_Tp4};
    void (XelForm::*typeSlots[4])(int) = {&XelForm::SLOTcomboBox_Tp1, &XelForm::SLOTcomboBox_Tp2,
                                          &XelForm::SLOTcomboBox_Tp3, &XelForm::SLOTcomboBox_Tp4};
    for (int i = 0; i < 4; ++i)
        connect(types[i], &QComboBox::currentIndexChanged, this, typeSlots[i]);
    connect(ui->ButtonDisPower, &QPushButton::clicked, this, &XelForm::ButtonDisPowerClicked);
    connect(ui->doubleSpinBoxBtrUpr, &QDoubleSpinBox::valueChanged, this, &XelForm::doubleSpinBoxBtrUprChanged);
    connect(ui->pushButton, &QPushButton::clicked, this, &XelForm::emRequest);
    for (QRadioButton *r : {ui->radioButton_1, ui->radioButton_2, ui->radioButton_3, ui->radioButton_4,
                            ui->radioButton_5, ui->radioButton_6, ui->radioButton_7, ui->radioButton_8})
        connect(r, &QRadioButton::clicked, this, &XelForm::setDate);
    connect(ui->dateEdit, &QDateEdit::dateChanged, this, &XelForm::onDateChanged);
    connect(ui->dateEdit_2, &QDateEdit::dateChanged, this, &XelForm::onDateChanged_2);
    connect(ui->pushButton_Reboot, &QPushButton::clicked, this, &XelForm::SLOTpushButton_Reboot);

    // Values kept while there were no widgets move into them.
    const QList<QByteArray> names = dynamicPropertyNames();
    for (const QByteArray &n : names) {
        QObject *w = findChild<QObject *>(QString::fromLatin1(n));
        if (!w)
            continue;
        const QVariant v = property(n.constData());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setChecked(v.toBool());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(v.toInt());
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(v.toInt());
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            d->setValue(v.toDouble());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            setFieldText(e, v.toString());
        else
            continue;
        setProperty(n.constData(), QVariant());
    }
    for (int i = 0; i < 4; ++i)
        (this->*typeSlots[i])(types[i]->currentIndex());
    for (int id = 0; id < m_fields.size(); ++id)
        if (m_fields.at(id).used)
            applyField(fieldName(id), m_fields.at(id));

    {
        const QSignalBlocker b1(ui->dateEdit);
        const QSignalBlocker b2(ui->dateEdit_2);
        ui->dateEdit->setDate(m_fromDate);
        ui->dateEdit_2->setDate(m_toDate);
    }
    QRadioButton *radios[8] = {ui->radioButton_1, ui->radioButton_2, ui->radioButton_3, ui->radioButton_4,
                               ui->radioButton_5, ui->radioButton_6, ui->radioButton_7, ui->radioButton_8};
    radios[qBound(0, m_radio, 7)]->setChecked(true);
    setDate();

    for (const QString &text : std::as_const(m_log))
        appendLogLine(ui->textEdit, text);
    ui->tableWidget->setRowCount(ctsSensors.size());
    for (int i = 0; i < ctsSensors.size(); ++i) {
        createCTSRow(ctsSensors.at(i), i);
        probeRowToWidgets(i);
    }
    ui->labelName->setText(titleName.isEmpty() && desc ? desc->name : titleName);
    if (desc) {
        ui->label_Description->setText(desc->descrpt);
        ui->label_Description->setPlaceholderText(desc->descrpt);
    }
    ui->label_Description->setStyleSheet(QStringLiteral("QLineEdit {background-color: cyan;}"));
    const int fontSize = property("xelFontSize").toInt();
    if (fontSize > 0) {
        QFont f = font();
        f.setPointSize(fontSize);
        setFont(f);
        QFont tf = ui->tableWidget->font();
        tf.setPointSize(fontSize);
        for (QWidget *w : {static_cast<QWidget *>(ui->tableWidget), static_cast<QWidget *>(ui->lineEditSettingsSerialNumber),
                           static_cast<QWidget *>(ui->lineEditSettingsFwVersion)})
            w->setFont(tf);
    }
    const QSize icon = property("xelIconSize").toSize();
    if (icon.isValid()) {
        ui->toolButton_confirm->setIconSize(icon);
        ui->toolButton_openWeb->setIconSize(icon);
    }
    fitValueFields();
    // The log view keeps its designed height; the pages take what is left.
    ui->splitter->setSizes({QWIDGETSIZE_MAX, ui->textEdit->minimumHeight()});
    recordToWidgets();
}

QString XelForm::computerTimeText(const QDateTime &time)
{
    return time.time().toString() + QStringLiteral(" (") + QLocale::system().toString(time.date(), QLocale::ShortFormat)
           + QStringLiteral(") ");
}

void XelForm::fitValueFields()
{
    if (!ui)
        return;
    // The statistics objects' answers: any template, with six-digit counts.
    const QStringList stats = XelStatText::samples(statTexts, QStringLiteral("123456"));
    for (int i = 0; i < int(std::size(statFields)); ++i)
        if (XelRequests::StatFirst + i != XelRequests::DeviceTime)
            fitLineEdit(findChild<QLineEdit *>(QLatin1String(statFields[i])), stats);
    // The computer's clock at its widest (two-digit day and month).
    fitLineEdit(ui->lineEdit_TimePC, {computerTimeText(QDateTime(QDate(2099, 12, 28), QTime(23, 59, 59)))});
    const QStringList loops = XelAlarms::loopStateTexts();
    for (const char *name : loopFields)
        fitLineEdit(findChild<QLineEdit *>(QLatin1String(name)), loops);
    const QStringList inputs = XelAlarms::inputStateTexts();
    for (const char *name : inputFields)
        fitLineEdit(findChild<QLineEdit *>(QLatin1String(name)), inputs);
    fitLineEdit(ui->lineEditHumCrr, XelAlarms::humidityTexts());
    fitLineEdit(ui->lineEditTempCrr, XelAlarms::temperatureTexts());
    fitLineEdit(ui->lineEditBtrCrr, XelAlarms::batteryTexts());

    // The Statistics page's captions of one width, so its fields line up
    // from group to group.
    const QList<QLabel *> captions = ui->scrollContents_tab_2->findChildren<QLabel *>();
    int widest = 0;
    for (QLabel *caption : captions)
        widest = qMax(widest, caption->sizeHint().width());
    for (QLabel *caption : captions)
        caption->setMinimumWidth(widest);
}

// ---- field states ----------------------------------------------------------------

void XelForm::applyField(const QString &name, const Field &f)
{
    if (!ui)
        return;
    QWidget *w = findChild<QWidget *>(name);
    if (!w)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (f.readOnly >= 0)
            e->setReadOnly(f.readOnly);
        if (f.palette >= 0 || !f.text.isNull())
            setFieldText(e, f.text);
        if (f.palette >= 0)
            e->setPalette(paletteOf(f.palette));
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (!f.text.isNull())
            b->setText(f.text);
    }
    if (f.enabled >= 0 || f.locked)
        w->setEnabled(f.enabled != 0 && !f.locked);
    if (f.locked)
        lockToolTip(w, f.lockTip);
}

// A locked control shows why on its tooltip; its own tooltip comes back with it.
void XelForm::lockToolTip(QWidget *w, const QString &tip)
{
    static const char own[] = "xelOwnToolTip";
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
    Field &f = fieldAt(fieldId(name));
    const QString lockTip = locked ? tip : QString();
    if (f.locked == locked && f.lockTip == lockTip)
        return;
    f.locked = locked;
    f.lockTip = lockTip;
    if (!ui)
        return;
    if (QWidget *w = findChild<QWidget *>(name)) {
        w->setEnabled(f.enabled != 0 && !locked);
        lockToolTip(w, lockTip);
    }
}

XelForm::Field &XelForm::fieldAt(int id)
{
    if (m_fields.size() <= id)
        m_fields.resize(id + 1);
    Field &f = m_fields[id];
    f.used = true;
    return f;
}

const XelForm::Field *XelForm::findField(int id) const
{
    return id >= 0 && id < m_fields.size() && m_fields.at(id).used ? &m_fields.at(id) : nullptr;
}

void XelForm::showField(int id, const QString &text, int palette)
{
    Field &f = fieldAt(id);
    f.text = text;
    if (palette >= 0)
        f.palette = palette;
    if (ui) {
        const QString &name = fieldName(id);
        Field once;
        once.text = text;
        once.palette = palette;
        if (auto *e = findChild<QLineEdit *>(name)) {
            setFieldText(e, text);
            if (palette >= 0)
                e->setPalette(paletteOf(palette));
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
    if (ui)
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
    if (ui)
        if (auto *e = findChild<QLineEdit *>(name))
            e->setReadOnly(readOnly);
}

QString XelForm::fieldText(const QString &name) const
{
    if (ui) {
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
    if (ui)
        if (QWidget *w = findChild<QWidget *>(name))
            return w->isEnabled();
    const Field *f = findField(knownFieldId(name));
    return f ? f->enabled != 0 && !f->locked : true;
}

int XelForm::fieldPalette(const QString &name) const
{
    const Field *f = findField(knownFieldId(name));
    return f ? f->palette : -1;
}

// Settings values: the widget when there is one, else the property of its name.
bool XelForm::checkValue(const QString &name) const
{
    if (ui)
        if (auto *b = findChild<QAbstractButton *>(name))
            return b->isChecked();
    return property(name.toLatin1().constData()).toBool();
}

void XelForm::setCheck(const QString &name, bool on)
{
    if (ui)
        if (auto *b = findChild<QAbstractButton *>(name)) {
            b->setChecked(on);
            return;
        }
    setProperty(name.toLatin1().constData(), on);
    for (const auto &p : protocolBoxes)
        if (name == QLatin1String(p[0]))
            setFieldEnabled(QLatin1String(p[1]), on);
    if (name == QLatin1String("checkBoxSettingsProtocolsSNMP") && xelDesc)
        xelDesc->flUseSNMP = on;
}

int XelForm::comboValue(const QString &name) const
{
    if (ui)
        if (auto *c = findChild<QComboBox *>(name))
            return c->currentIndex();
    return property(name.toLatin1().constData()).toInt();
}

void XelForm::setCombo(const QString &name, int index)
{
    if (ui)
        if (auto *c = findChild<QComboBox *>(name)) {
            c->setCurrentIndex(index);
            return;
        }
    setProperty(name.toLatin1().constData(), index);
    if (name.startsWith(QLatin1String("comboBox_Tp")))
        setFieldEnabled(QStringLiteral("toolButton_St") + name.right(1), index != 0);
}

int XelForm::spinValue(const QString &name) const
{
    if (ui)
        if (auto *s = findChild<QSpinBox *>(name))
            return s->value();
    return property(name.toLatin1().constData()).toInt();
}

void XelForm::setSpin(const QString &name, int value)
{
    if (ui)
        if (auto *s = findChild<QSpinBox *>(name)) {
            s->setValue(value);
            return;
        }
    setProperty(name.toLatin1().constData(), value);
}

double XelForm::doubleValue(const QString &name) const
{
    if (ui)
        if (auto *s = findChild<QDoubleSpinBox *>(name))
            return s->value();
    return property(name.toLatin1().constData()).toDouble();
}

void XelForm::setDouble(const QString &name, double value)
{
    if (ui)
        if (auto *s = findChild<QDoubleSpinBox *>(name)) {
            s->setValue(value);
            return;
        }
    setProperty(name.toLatin1().constData(), qRound(value * 10) / 10.0);
}

QString XelForm::lineValue(const QString &name) const
{
    if (ui)
        if (auto *e = findChild<QLineEdit *>(name))
            return e->text();
    return property(name.toLatin1().constData()).toString();
}

void XelForm::setLine(const QString &name, const QString &text)
{
    if (ui)
        if (auto *e = findChild<QLineEdit *>(name)) {
            setFieldText(e, text);
            return;
        }
    setProperty(name.toLatin1().constData(), text);
}

QPalette XelForm::inactivePalette() { return makePalette(QColor(176, 196, 222), Qt::black); }
QPalette XelForm::alarmPalette() { return makePalette(QColor(250, 128, 114), Qt::white); }
QPalette XelForm::normalPalette() { return makePalette(QColor(0, 204, 91), Qt::black); }
QPalette XelForm::damagePalette() { return makePalette(QColor(255, 255, 128), Qt::black); }

// ---- pages -------------------------------------------------------------------------

int XelForm::currentPage() const
{
    if (ui) {
        QWidget *w = ui->tabWidget->currentWidget();
        for (int p = MonitoringPage; p <= LostPage; ++p)
            if (pageWidget(p) == w)
                return p;
        return -1;
    }
    return m_pages.contains(m_current) ? m_current : -1;
}

void XelForm::addPage(int page)
{
    if (m_pages.contains(page))
        return;
    m_pages.append(page);
    if (ui)
        ui->tabWidget->addTab(pageWidget(page), pageTabIcon(page), pageTitle(page));
}

void XelForm::removePage(int page)
{
    if (!m_pages.contains(page))
        return;
    m_pages.removeAll(page);
    if (ui) {
        const int i = ui->tabWidget->indexOf(pageWidget(page));
        if (i >= 0)
            ui->tabWidget->removeTab(i);
    } else if (m_current == page) {
        m_current = m_pages.value(0, MonitoringPage);
    }
}

void XelForm::setCurrentPage(int page)
{
    if (!m_pages.contains(page))
        return;
    if (ui) {
        ui->tabWidget->setCurrentWidget(pageWidget(page));
    } else if (m_current != page) {
        m_current = page;
        tabSelected(m_pages.indexOf(page));
    }
}

void XelForm::setCurrentTab(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    setCurrentPage(m_pages.at(index));
}

int XelForm::currentTab()
{
    if (ui)
        return ui->tabWidget->currentIndex();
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

void XelForm::showLostConnectionTab()
{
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
    const int page = currentPage();
    if (page == StatisticsPage)
        statisticsShown = true;
    else if (page == MeterPage)
        meterShown = true;
    return currentTab();
}

void XelForm::scrollLogToEnd()
{
    if (!ui)
        return;
    QTextCursor c = ui->textEdit->textCursor();
    c.movePosition(QTextCursor::End);
    ui->textEdit->setTextCursor(c);
}

void XelForm::tabSelected(int index)
{
    statisticsShown = false;
    meterShown = false;
    if (ui)
        m_current = currentPage();
    if (isConnectionLost() && !m_lostPageHidden && currentPage() != LostPage)
        setCurrentPage(LostPage);
    if (!typeConfirmed)
        return;
    qDebug() << metaObject()->className() << "tabSelected";
    switch (m_pages.value(index, -1)) {
    case MonitoringPage:
        recordToWidgets();
        enableTempWidgets();
        requestPowerSettings();
        break;
    case StatisticsPage:
        requestStatistics();
        statisticsShown = true;
        break;
    case MeterPage:
        meterShown = true;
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
    statisticsShown = false;
    meterShown = false;
}

void XelForm::closeEvent(QCloseEvent *event)
{
    recordToWidgets();
    ownWindowPos = pos();
    ownWindow = false;
    BaseDevice::closeEvent(event);
}

void XelForm::resetIndicators()
{
    for (const char *name : resetFields)
        showField(QLatin1String(name), QStringLiteral("--"), XelAlarms::WhitePalette);
    if (kdtPresent)
        for (int i = 0; i < ctsSensors.size(); ++i)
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
    titleName = nodePath(node);
    if (ui)
        ui->labelName->setText(titleName);
    if (ownWindow)
        setWindowTitle(titleName + QStringLiteral(" : ") + node->ipaddr.toString());
    setDeviceNameText(node->name);
}

void XelForm::setNodeDesc(GatewayDesc *node)
{
    if (!node)
        return;
    desc = node;
    if (ui) {
        ui->labelName->setText(node->name);
        ui->label_Description->setText(node->descrpt);
        ui->label_Description->setPlaceholderText(node->descrpt);
        ui->label_Description->setStyleSheet(QStringLiteral("QLineEdit {background-color: cyan;}"));
    }
    setDeviceNameText(node->name);
    takeNames();
}

// Empty names leave the fields as they are.
void XelForm::takeNames()
{
    if (!xelDesc)
        return;
    const QString names[6] = {xelDesc->stubName1, xelDesc->stubName2, xelDesc->stubName3,
                              xelDesc->stubName4, xelDesc->ac220aName, xelDesc->ac220bName};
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
    setLine(QStringLiteral("lineEditSettingsNetIP"),
            desc && !desc->ipaddr.isNull() ? desc->ipaddr.toString() : QString());
}

void XelForm::clearIpAddressEdit()
{
    setLine(QStringLiteral("lineEditSettingsNetIP"), QString());
    if (ui)
        ui->lineEditSettingsNetIP->setFocus();
}

void XelForm::storeIpAddressEdit()
{
    if (!xelDesc || !desc)
        return;
    // A complete dotted quad only, as the tree takes it: "127.1" or an IPv6
    // address would name another device.
    const QHostAddress address = parseDottedQuad(lineValue(QStringLiteral("lineEditSettingsNetIP")).trimmed());
    if (address.isNull())
        return;
    if (address != desc->ipaddr)
        xelDesc->newIpAddress = address;
}

void XelForm::applySettings(SettingDialog *settings)
{
    if (!settings)
        return;
    setProperty("xelFontSize", settings->fontSize);
    QSize side;
    if (ColorTable::iconSizeFor(settings->treeIconSize, &side))
        setProperty("xelIconSize", side);
    if (ui) {
        QFont f = font();
        f.setPointSize(settings->fontSize);
        setFont(f);
        QFont tf = ui->tableWidget->font();
        tf.setPointSize(settings->fontSize);
        ui->tableWidget->setFont(tf);
        ui->lineEditSettingsSerialNumber->setFont(tf);
        ui->lineEditSettingsFwVersion->setFont(tf);
        fitValueFields();
        if (side.isValid()) {
            ui->toolButton_confirm->setIconSize(side);
            ui->toolButton_openWeb->setIconSize(side);
        }
    }
    pollInterval = settings->flagInterval ? settings->commonInterval : settings->xelInterval;
    lostThreshold = uint(qMax(1, settings->NumberOfRepetitions));
    answerTimeout = settings->TimeOut;
}

void XelForm::widgetsToRecord()
{
    if (desc) {
        desc->name = deviceNameText();
        updateDevice(desc);
        if (desc->treeItem)
            desc->treeItem->setText(0, desc->name);
    }
    if (xelDesc) {
        xelDesc->stubName1 = lineValue(QStringLiteral("lineEditNm1"));
        xelDesc->stubName2 = lineValue(QStringLiteral("lineEditNm2"));
        xelDesc->stubName3 = lineValue(QStringLiteral("lineEditNm3"));
        xelDesc->stubName4 = lineValue(QStringLiteral("lineEditNm4"));
        xelDesc->ac220aName = lineValue(QStringLiteral("lineEditNm220V1"));
        xelDesc->ac220bName = lineValue(QStringLiteral("lineEditNm220V2"));
    }
    for (int n = 1; n <= 4; ++n)
        stubType[n - 1] = comboValue(QStringLiteral("comboBox_Tp%1").arg(n));
    for (int j = 0; j < 2; ++j) {
        const QString suffix = QString::number(j + 1);
        if (ac220Conf[j] == 3) {
            for (const QString &w : {QStringLiteral("lineEditNm220V") + suffix, QStringLiteral("lineEdit220V%1St").arg(suffix),
                                     QStringLiteral("comboBox220V%1Cnt").arg(suffix)})
                setFieldEnabled(w, false);
        } else {
            ac220Conf[j] = comboValue(QStringLiteral("comboBox220V%1Cnt").arg(suffix));
        }
    }
    alarms.extLowValue = spinValue(QStringLiteral("spinBoxTempLwr"));
    alarms.extHighValue = spinValue(QStringLiteral("spinBoxTempUpr"));
    alarms.humidLowVal = spinValue(QStringLiteral("spinBoxHumLwr"));
    alarms.humidHighVal = spinValue(QStringLiteral("spinBoxHumUpr"));
    alarms.voltLowVal = doubleValue(QStringLiteral("doubleSpinBoxBtrLwr"));
    if (alarms.voltLowVal >= doubleValue(QStringLiteral("doubleSpinBoxBtrUpr")))
        setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), alarms.voltLowVal + 0.2);
    alarms.voltHighVal = doubleValue(QStringLiteral("doubleSpinBoxBtrUpr"));
    auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
    loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
}

void XelForm::recordToWidgets()
{
    if (xelDesc) {
        setLine(QStringLiteral("lineEditNm1"), xelDesc->stubName1);
        setLine(QStringLiteral("lineEditNm2"), xelDesc->stubName2);
        setLine(QStringLiteral("lineEditNm3"), xelDesc->stubName3);
        setLine(QStringLiteral("lineEditNm4"), xelDesc->stubName4);
        setLine(QStringLiteral("lineEditNm220V1"), xelDesc->ac220aName);
        setLine(QStringLiteral("lineEditNm220V2"), xelDesc->ac220bName);
    }
    for (int n = 1; n <= 4; ++n)
        setCombo(QStringLiteral("comboBox_Tp%1").arg(n), stubType[n - 1]);
    setCombo(QStringLiteral("comboBox220V1Cnt"), ac220Conf[0] & 1);
    setCombo(QStringLiteral("comboBox220V2Cnt"), ac220Conf[1] & 1);
    setSpin(QStringLiteral("spinBoxTempLwr"), alarms.extLowValue);
    setSpin(QStringLiteral("spinBoxTempUpr"), alarms.extHighValue);
    setSpin(QStringLiteral("spinBoxHumLwr"), alarms.humidLowVal);
    setSpin(QStringLiteral("spinBoxHumUpr"), alarms.humidHighVal);
    setDouble(QStringLiteral("doubleSpinBoxBtrLwr"), alarms.voltLowVal);
    if (alarms.voltHighVal < alarms.voltLowVal + 0.2)
        alarms.voltHighVal = alarms.voltLowVal + 0.2;
    setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), alarms.voltHighVal);
    if (kdtPresent) {
        setSpin(QStringLiteral("spinBoxKDT"), ctsSensors.size());
        for (int i = 0; i < ctsSensors.size(); ++i) {
            showCtsValue(ctsSensors.at(i), i);
            updateCTSRow(ctsSensors.at(i), i);
        }
    }
    setCombo(QStringLiteral("comboBoxSelect"), auxPowerMode <= 1 ? qMax(0, auxPowerMode) : 1);
    setSpin(QStringLiteral("spinBoxTim"), loopPowerOffTime);
}

void XelForm::sltCancelData()
{
    if (ui)
        ui->label_Description->setText(ui->label_Description->placeholderText());
    emit sgnReReadXelForm(desc);
    recordToWidgets();
    edited = false;
}

bool XelForm::confirmClose()
{
    if (edited && !confirmBox(&questionOpen, ConfirmDiscard))
        return false;
    recordToWidgets();
    edited = false;
    return true;
}

void XelForm::enableTempWidgets()
{
    for (const char *w : {"label_22", "spinBoxTempLwr", "lineEditTempCrr", "spinBoxTempUpr"})
        setFieldEnabled(QLatin1String(w), !kdtPresent);
}

void XelForm::sltChangeSetting()
{
    edited = true;
}

void XelForm::sltChngCheckBox_snd()
{
    emit signSaveXEL(desc);
}

void XelForm::on_checkBoxSettingsProtocolsMonitorEthernet_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsMonitorEthernet"), on);
}

void XelForm::on_checkBoxSettingsProtocolsSNMP_toggled(bool on)
{
    setFieldEnabled(QStringLiteral("toolButtonSettingsProtocolsSNMP"), on);
    if (xelDesc)
        xelDesc->flUseSNMP = on;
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
    if (!xelDesc)
        return;
    bool *flags[4] = {&xelDesc->enbl_protect_st1, &xelDesc->enbl_protect_st2, &xelDesc->enbl_protect_st3,
                      &xelDesc->enbl_protect_st4};
    *flags[loop] = on;
    const quint8 bit = quint8(1u << loop);
    const QString button = QStringLiteral("toolButton_St%1").arg(loop + 1);
    if (on) {
        showField(button, tr("OFF"));
        xelDesc->bypassMask |= bit;
    } else {
        showField(button, tr("ON"));
        xelDesc->bypassMask &= quint8(~bit);
    }
    emit signSaveXEL(desc);
}

void XelForm::on_toolButton_St1(bool on) { setBypass(0, on); }
void XelForm::on_toolButton_St2(bool on) { setBypass(1, on); }
void XelForm::on_toolButton_St3(bool on) { setBypass(2, on); }
void XelForm::on_toolButton_St4(bool on) { setBypass(3, on); }
void XelForm::SLOTcomboBox_Tp1(int index) { setFieldEnabled(QStringLiteral("toolButton_St1"), index != 0); }
void XelForm::SLOTcomboBox_Tp2(int index) { setFieldEnabled(QStringLiteral("toolButton_St2"), index != 0); }
void XelForm::SLOTcomboBox_Tp3(int index) { setFieldEnabled(QStringLiteral("toolButton_St3"), index != 0); }
void XelForm::SLOTcomboBox_Tp4(int index) { setFieldEnabled(QStringLiteral("toolButton_St4"), index != 0); }

void XelForm::doubleSpinBoxBtrUprChanged(double value)
{
    const double low = doubleValue(QStringLiteral("doubleSpinBoxBtrLwr"));
    if (low >= value)
        setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), low + 0.2);
}

// ---- events and displays -----------------------------------------------------------

void XelForm::showEventText()
{
    const QString text = XelTraps::escapeControls(event.text);
    m_log.append(text);
    if (m_log.size() > LogLimit)
        m_log.removeFirst();
    if (ui)
        appendLogLine(ui->textEdit, text);
}

void XelForm::runSteps(const XelAlarms::Steps &steps)
{
    for (const XelAlarms::Step &s : steps) {
        switch (s.kind) {
        case XelAlarms::Step::Send:
            event.pending = true;
            event.code = s.code;
            event.channel = s.channel;
            event.text = eventPrefix() + s.text;
            sendEventToMain();
            break;
        case XelAlarms::Step::LogOnly:
            event.code = s.code;
            event.channel = s.channel;
            event.text = eventPrefix() + s.text;
            showEventText();
            break;
        case XelAlarms::Step::Raise:
            qDebug() << "enableAlarm" << (desc ? XelTraps::escapeControls(desc->name) : QString());
            emit enableAlarm(desc);
            break;
        case XelAlarms::Step::End:
            emit ntAlarm(desc);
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
    if (xelDesc) {
        alarms.loopNames[0] = xelDesc->stubName1;
        alarms.loopNames[1] = xelDesc->stubName2;
        alarms.loopNames[2] = xelDesc->stubName3;
        alarms.loopNames[3] = xelDesc->stubName4;
    }
    XelAlarms::Display d;
    const XelAlarms::Steps steps = alarms.loop(loop, state, &d);
    runSteps(steps);
    static const int ids[4] = {fieldId(QLatin1String(loopFields[0])), fieldId(QLatin1String(loopFields[1])),
                               fieldId(QLatin1String(loopFields[2])), fieldId(QLatin1String(loopFields[3]))};
    applyDisplay(ids[loop], d);
}

void XelForm::setInput220State(int input, int state)
{
    if (input < 0 || input > 1)
        return;
    if (xelDesc) {
        alarms.inputNames[0] = xelDesc->ac220aName;
        alarms.inputNames[1] = xelDesc->ac220bName;
    }
    XelAlarms::Display d;
    const XelAlarms::Steps steps = alarms.input(input, state, &d);
    runSteps(steps);
    static const int ids[2] = {fieldId(QLatin1String(inputFields[0])), fieldId(QLatin1String(inputFields[1]))};
    applyDisplay(ids[input], d);
}

void XelForm::setHumidity(int percent)
{
    XelAlarms::Display d;
    const XelAlarms::Steps steps = alarms.humidity(percent, &d);
    static const int ids[4] = {fieldId(QStringLiteral("label_21")), fieldId(QStringLiteral("spinBoxHumLwr")),
                               fieldId(QStringLiteral("lineEditHumCrr")), fieldId(QStringLiteral("spinBoxHumUpr"))};
    for (int id : ids)
        setFieldEnabled(id, d.enabled);
    showField(ids[2], d.text);
    runSteps(steps);
    applyDisplay(ids[2], d);
}

void XelForm::setTemperature(int degrees)
{
    XelAlarms::Display d;
    const XelAlarms::Steps steps = alarms.temperature(degrees, &d);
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
    const XelAlarms::Steps steps = alarms.battery(tenths, &d);
    static const int id = fieldId(QStringLiteral("lineEditBtrCrr"));
    showField(id, d.text);
    runSteps(steps);
    applyDisplay(id, d);
}

// ---- CTS probes ---------------------------------------------------------------------

void XelForm::setKDTPresent(bool present)
{
    kdtPresent = present;
    if (present)
        addPage(CtsPage);
    else
        removePage(CtsPage);
}

void XelForm::createCTSRow(CtsSensor *record, int row)
{
    if (!record)
        return;
    while (m_ctsCells.size() <= row)
        m_ctsCells.append(QStringLiteral("N/A"));
    m_ctsCells[row] = QStringLiteral("N/A");
    if (!ui)
        return;
    QTableWidget *t = ui->tableWidget;
    if (t->rowCount() <= row)
        t->setRowCount(row + 1);
    const QString texts[4] = {record->name, QString::number(record->lowThreshold), QStringLiteral("N/A"),
                              QString::number(record->highThreshold)};
    for (int c : {0, 3, 1, 2}) {
        auto *it = new QTableWidgetItem(texts[c]);
        it->setTextAlignment(Qt::AlignCenter);
        if (c == 2)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        t->setItem(row, c, it);
    }
    const QFont f = t->font();
    t->setRowHeight(row, (f.pixelSize() > 0 ? f.pixelSize() : f.pointSize()) + 12);
}

void XelForm::probeRowToWidgets(int row)
{
    if (!ui || row < 0 || row >= ctsSensors.size())
        return;
    if (QTableWidgetItem *cell = ui->tableWidget->item(row, 2)) {
        cell->setText(m_ctsCells.value(row, QStringLiteral("N/A")));
        const int kind = fieldPalette(QStringLiteral("cts/%1").arg(row));
        if (kind >= 0) {
            const QPalette p = paletteOf(kind);
            cell->setBackground(p.color(QPalette::Active, QPalette::Base));
            cell->setForeground(p.color(QPalette::Active, QPalette::Text));
        }
    }
}

void XelForm::updateCTSRow(CtsSensor *record, int row)
{
    if (!record || !ui || !ui->tableWidget->item(row, 0))
        return;
    ui->tableWidget->item(row, 0)->setText(record->name);
    if (QTableWidgetItem *it = ui->tableWidget->item(row, 3))
        it->setText(QString::number(record->highThreshold));
    if (QTableWidgetItem *it = ui->tableWidget->item(row, 1))
        it->setText(QString::number(record->lowThreshold));
}

QTableWidgetItem *XelForm::showCtsValue(CtsSensor *record, int row)
{
    if (!record || row < 0)
        return nullptr;
    while (m_ctsCells.size() <= row)
        m_ctsCells.append(QStringLiteral("N/A"));
    m_ctsCells[row] = XelAlarms::ctsValueText(record->value);
    if (!ui)
        return nullptr;
    QTableWidgetItem *cell = ui->tableWidget->item(row, 2);
    if (cell)
        cell->setText(m_ctsCells.at(row));
    return cell;
}

void XelForm::readCTSTable()
{
    if (!ui)
        return;
    for (int i = 0; i < ctsSensors.size(); ++i) {
        QTableWidgetItem *name = ui->tableWidget->item(i, 0);
        if (!name)
            return;
        CtsSensor *r = ctsSensors.at(i);
        r->name = name->text();
        bool ok = false;
        if (QTableWidgetItem *h = ui->tableWidget->item(i, 3)) {
            const int v = h->text().toInt(&ok);
            if (ok)
                r->highThreshold = v;
        }
        if (QTableWidgetItem *l = ui->tableWidget->item(i, 1)) {
            const int v = l->text().toInt(&ok);
            if (ok)
                r->lowThreshold = v;
        }
    }
}

void XelForm::createDefaultCtsSensors(int from, int to)
{
    for (int i = from; i < to; ++i) {
        auto *r = new CtsSensor;
        r->name = QStringLiteral("KDT_") + QString::number(i + 1);
        r->value = XelAlarms::CtsNoReading;
        ctsSensors.append(r);
        createCTSRow(r, i);
    }
}

void XelForm::removeCtsRows(int from, int to)
{
    for (int r = from - 1; r >= to && r >= 0; --r) {
        if (ui)
            for (int c = 0; c < 4; ++c)
                delete ui->tableWidget->takeItem(r, c);
        if (!ctsSensors.isEmpty())
            delete ctsSensors.takeLast();
        if (r < m_ctsCells.size())
            m_ctsCells.removeAt(r);
        if (const int id = knownFieldId(QStringLiteral("cts/%1").arg(r)); id >= 0 && id < m_fields.size())
            m_fields[id] = Field();
    }
}

void XelForm::setCTSRowCount(int n)
{
    n = qBound(0, n, 255);
    const int r = ctsSensors.size();
    if (r > n) {
        removeCtsRows(r, n);
        if (ui)
            ui->tableWidget->setRowCount(n);
    } else {
        if (ui)
            ui->tableWidget->setRowCount(n);
        createDefaultCtsSensors(r, n);
    }
}

void XelForm::on_spinBoxKDT_valueChanged(int n)
{
    const int d = qAbs(int(ctsSensors.size()) - n);
    if (d == 0)
        return;
    if (kdtSpinTimer->isActive()) {
        kdtSpinTimer->stop();
        edited = true;
        setCTSRowCount(n);
    } else if (d == 1) {
        edited = true;
        setCTSRowCount(n);
    } else {
        pendingKdtNumber = n;
        kdtSpinTimer->start(kdtSpinWaitMs);
    }
}

void XelForm::timeoutSpinBoxKDT()
{
    edited = true;
    setCTSRowCount(pendingKdtNumber);
}

void XelForm::processingCTS(int value, int index)
{
    if (index < 0 || index >= ctsSensors.size())
        return;
    XelAlarms::Display d;
    const XelAlarms::Steps steps = alarms.cts(ctsSensors, value, index, &d);
    QTableWidgetItem *cell = showCtsValue(ctsSensors.at(index), index);
    if (!d.keepColours) {
        fieldAt(fieldId(QStringLiteral("cts/%1").arg(index))).palette = d.palette;
        if (cell) {
            const QPalette p = paletteOf(d.palette);
            cell->setBackground(p.color(QPalette::Active, QPalette::Base));
            cell->setForeground(p.color(QPalette::Active, QPalette::Text));
        }
    }
    runSteps(steps);
}

QString XelForm::getCTSstrNotif() const
{
    qDebug() << "getCTSstrNotif" << "out: " << XelTraps::escapeControls(alarms.ctsNotifyText);
    return alarms.ctsNotifyText;
}

// ---- traps --------------------------------------------------------------------------

void XelForm::processSnmpTrap(TrapDesc trap)
{
    if (!desc || !desc->stopComm)
        return;
    XelTraps::Names names;
    if (xelDesc) {
        names.loops = {xelDesc->stubName1, xelDesc->stubName2, xelDesc->stubName3, xelDesc->stubName4};
        names.inputs = {xelDesc->ac220aName, xelDesc->ac220bName};
    }
    for (const CtsSensor *p : std::as_const(ctsSensors))
        names.probes << (p ? p->name : QString());
    const XelTraps::Decoded d = XelTraps::decode(trap, names);
    if (d.standard) {
        BaseDevice::processSnmpTrap(trap);
        return;
    }
    if (d.malformed)
        qWarning() << "processSnmpTrap" << desc->name << "trap" << trap.specificTrap << "with values"
                   << trap.firstValue << trap.lastValue << "(" << trap.valueCount
                   << ") outside its tables: taken as unknown";
    else if (d.valueMissing)
        qWarning() << "processSnmpTrap" << XelTraps::escapeControls(desc->name) << "trap" << trap.specificTrap
                   << "without the value it reports (" << trap.valueCount << "values ): event" << d.code
                   << ", the display waits for the next poll";
    event.pending = true;
    event.code = d.code;
    event.channel = d.channel;
    event.text = eventPrefix() + d.text;
    sendEventToMain();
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
    for (const XelRequests::Request &r : list)
        addRequest(r.oid, r.code);
}

void XelForm::requestStatistics() { queue(XelRequests::statistics()); }
void XelForm::requestMeterPresence() { queue(XelRequests::meterPresence()); }
void XelForm::requestPowerSettings() { queue(XelRequests::powerSettings()); }
void XelForm::requestCtsSettings() { queue(XelRequests::ctsSettings(ctsSensors.size())); }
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
    // node's device (takeNewAddress then counts it as found).
    const bool probe = m_modelAtNewAddress && requestCode == XelRequests::Model;
    if (!beginAnswer(reqId, !probe))
        return false;
    m_awaitNewAddress = false;
    return true;
}

void XelForm::showLostConnection()
{
    if (m_awaitNewAddress && desc) {
        // Not one answer at the new address since the change was sent.
        m_awaitNewAddress = false;
        qWarning().noquote() << "XelForm" << XelTraps::escapeControls(desc->name) << "does not answer at its new address"
                             << desc->ipaddr.toString() << "after the address change (it was at"
                             << m_movedFrom.toString() << ")";
        event.text = eventPrefix()
                     + tr(" - The device does not answer at its new address %1 since the address change (it was at %2)")
                           .arg(desc->ipaddr.toString(), m_movedFrom.toString());
        showEventText();
    }
    dropTcpLink(true);
    showStatSettingsTabs();
    resetIndicators();
    showLostConnectionTab();
}

void XelForm::requestTimedOut()
{
    if (tcpSocket) {
        // On the TCP link the time-out is the status frame's, not a read's.
        recordToWidgets();
    } else if (requestCode == XelRequests::Model && m_modelCheckPending) {
        // Silent where the station has it: a device that moved may answer at the
        // address the save is to give it. The poll stays held meanwhile.
        if (askModelAtNewAddress())
            return;
        modelCheckFailed(QString(), false);
    } else if (m_downloading && isDownloadCode(requestCode)) {
        downloadFailed(requestCode);
    }
    // A model check still on its way holds the poll: its answer or its own
    // time-out ends the save (a read queued before it may go unanswered).
    bool modelCheckWaits = false;
    if (m_modelCheckPending)
        for (const RequestItem *r : std::as_const(requestQueue))
            modelCheckWaits = modelCheckWaits || r->code == XelRequests::Model;
    if (!modelCheckWaits)
        busy = false;
    // A lost probe reading does not stop the probes' poll for good.
    if (requestCode == XelRequests::CtsValue || requestCode == XelRequests::CtsLastValue)
        ctsPollPending = false;
}

void XelForm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_pollTimerId)
        pollTick();
    else
        BaseDevice::timerEvent(event);
}

void XelForm::setPollTickMs(int ms)
{
    if (ms <= 0 || ms == m_pollTickMs)
        return;
    m_pollTickMs = ms;
    if (m_pollTimerId)
        killTimer(m_pollTimerId);
    m_pollTimerId = startTimer(m_pollTickMs);
}

void XelForm::pollTick()
{
    const QDateTime now = QDateTime::currentDateTime();
    showField(QStringLiteral("lineEdit_TimePC"), computerTimeText(now));
    if (--pollCountdown > 0) {
        sendNextRequest();
        return;
    }
    pollCountdown = pollInterval;
    if (!desc || !desc->stopComm)
        return;
    if (requestPending || busy) {
        sendNextRequest();
        return;
    }
    if (tcpSocket) {
        pollLink();
        sendNextRequest();
        return;
    }
    if (!snmpClient) {
        sendNextRequest();
        return;
    }
    // The queue never grows without bound: while the last poll (or type read) is
    // still waiting to be sent, a due poll adds nothing; a slow or silent device
    // so keeps at most one poll queued.
    const int head = typeConfirmed ? XelRequests::ConfigHash : XelRequests::DeviceType;
    for (const RequestItem *r : std::as_const(requestQueue))
        if (r->code == head) {
            sendNextRequest();
            return;
        }
    XelRequests::PollState s;
    s.typeConfirmed = typeConfirmed;
    s.kdtPresent = kdtPresent;
    s.probes = ctsSensors.size();
    s.statisticsShown = statisticsShown;
    s.meterShown = meterShown;
    s.ctsPollPending = ctsPollPending;
    queue(XelRequests::poll(s));
    sendNextRequest();
}

// ---- answers --------------------------------------------------------------------------

int XelForm::processSnmpRequest(int reqId, int v, int i)
{
    if (!beginXelAnswer(reqId))
        return 0;
    answerAction(v, i);
    finishAnswer();
    return 0;
}

void XelForm::answerAction(int v, int i)
{
    if (desc && desc->stopComm) {
        const int code = requestCode;
        switch (code) {
        case XelRequests::DeviceType: {
            const int unexpected = BaseDevice::processSnmpRequest(requestId, v, i);
            if (unexpected && typeNotSupported)
                queue({XelRequests::request(XelRequests::Name)});
            break;
        }
        case XelRequests::Name:
        case XelRequests::ConfigHash:
            // Every number is a checksum, 0xFFFFFFFF (-1) too; a device without
            // the object answers without a value (processSnmpNoValue).
            m_lastDeviceHash = quint32(v);
            if (!xelDesc || quint32(v) != xelDesc->configHash) {
                // A difference the operator put off asks again only once either side changed.
                if (m_syncPutOff && m_putOffDevice == quint32(v) && xelDesc && m_putOffStation == xelDesc->configHash)
                    break;
                busy = true;
                emit signDNMatchXEL(desc);
            }
            break;
        case 51: case 52: case 53: case 54:
            stubType[code - 51] = v;
            setCombo(QStringLiteral("comboBox_Tp%1").arg(code - 50), v);
            break;
        case 55: case 56: case 57: case 58:
            setCheck(QStringLiteral("checkBox_snd%1").arg(code - 54), v != 0);
            break;
        case 59: case 60: case 61: case 62:
            setLoopState(code - 59, unsigned(v));
            break;
        case XelRequests::Humidity: setHumidity(v); break;
        case XelRequests::Temperature: setTemperature(v); break;
        case XelRequests::Battery:
            if (v <= 2200) {
                setBatteryVoltage(v);
            } else {
                for (const char *w : {"label_23", "doubleSpinBoxBtrLwr", "lineEditBtrCrr", "doubleSpinBoxBtrUpr"})
                    setFieldEnabled(QLatin1String(w), false);
            }
            break;
        case XelRequests::Input1State:
        case XelRequests::Input2State:
            setInput220State(code - 66, v);
            break;
        case 68: setSpin(QStringLiteral("spinBoxHumLwr"), v); alarms.humidLowVal = v; break;
        case 69: setSpin(QStringLiteral("spinBoxHumUpr"), v); alarms.humidHighVal = v; break;
        case 70: setSpin(QStringLiteral("spinBoxTempLwr"), v); alarms.extLowValue = v; break;
        case 71: setSpin(QStringLiteral("spinBoxTempUpr"), v); alarms.extHighValue = v; break;
        case 72: alarms.voltLowVal = v / 10.0; setDouble(QStringLiteral("doubleSpinBoxBtrLwr"), alarms.voltLowVal); break;
        case 73: alarms.voltHighVal = v / 10.0; setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), alarms.voltHighVal); break;
        case 74:
        case 75: {
            if (v < 0 || v > 3)
                break;
            const int j = code - 74;
            const QString n = QString::number(j + 1);
            setCombo(QStringLiteral("comboBox220V%1Cnt").arg(n), v & 1);
            ac220Conf[j] = v;
            if (v == 3)
                for (const QString &w : {QStringLiteral("lineEditNm220V") + n, QStringLiteral("lineEdit220V%1St").arg(n),
                                         QStringLiteral("comboBox220V%1Cnt").arg(n)})
                    setFieldEnabled(w, false);
            break;
        }
        case 83: setCheck(QStringLiteral("checkBoxSettingsProtocolsMonitorEthernet"), v != 0); break;
        case 86: setCheck(QStringLiteral("checkBoxSettingsProtocolsMonitorGPRS"), v != 0); break;
        case 93: setCheck(QStringLiteral("checkBoxSettingsProtocolsSNMP"), v != 0); break;
        case 98: setCheck(QStringLiteral("checkBoxSettingsProtocolsSMTP"), v != 0); break;
        case 107: setCheck(QStringLiteral("checkBoxSettingsProtocolsTelnet"), v != 0); break;
        case 113: setCheck(QStringLiteral("checkBoxSettingsProtocolsSMS"), v != 0); break;
        case 85: if (xelDesc) xelDesc->monitorPort = quint16(v); break;
        case 92: if (xelDesc) xelDesc->gprsPort = quint16(v); break;
        case 101: if (xelDesc) xelDesc->smtpPort = quint16(v); break;
        case 87: if (xelDesc) xelDesc->flModeGPRS = v != 0; break;
        case 108: if (xelDesc && v >= 0 && v <= 5) xelDesc->nrBaud = quint8(v); break;
        case 109: if (xelDesc && v >= 0 && v <= 1) xelDesc->nrData = quint8(v); break;
        case 110: if (xelDesc && v >= 0 && v <= 2) xelDesc->nrParity = quint8(v); break;
        case 111: if (xelDesc && v >= 0 && v <= 2) xelDesc->nrStop = quint8(v); break;
        case 112: if (xelDesc && v >= 0 && v <= 2) xelDesc->nrFlow = quint8(v); break;
        case 116: case 117: case 118: case 119: case 120: case 121: case 122: case 123: case 124:
            if (xelDesc) {
                bool XelDesc::*flags[9] = {&XelDesc::UseS0SMS, &XelDesc::UseS1SMS, &XelDesc::UseS2SMS,
                                           &XelDesc::UseS3SMS, &XelDesc::UseHSMS,  &XelDesc::UseTSMS,
                                           &XelDesc::UseBSMS,  &XelDesc::UseAC0SMS, &XelDesc::UseAC1SMS};
                xelDesc->*flags[code - 116] = v != 0;
            }
            break;
        case 127:
            setCheck(QStringLiteral("checkBoxSettingsNetDHCP"), v != 0);
            for (const char *w : {"lineEditSettingsNetIP", "lineEditSettingsNetMask", "lineEditSettingsNetGatewayIP",
                                  "lineEditSettingsNetDNS"})
                setFieldReadOnly(QLatin1String(w), v != 0);
            break;
        case XelRequests::AuxPowerMode:
            setCombo(QStringLiteral("comboBoxSelect"), v <= 1 ? qMax(0, v) : 1);
            if (v >= 2)
                setFieldEnabled(QStringLiteral("comboBoxSelect"), false);
            auxPowerMode = v;
            break;
        case XelRequests::LoopPowerOffTime:
            setSpin(QStringLiteral("spinBoxTim"), v);
            loopPowerOffTime = v;
            break;
        case XelRequests::CtsCount: {
            // A device without the count object answers -1: no probes.
            const int count = qBound(0, v, 255);
            if (count != kdtNumber || count != ctsSensors.size()) {
                kdtNumber = count;
                setCTSRowCount(count);
            }
            requestCtsSettings();
            // Without probes no probe name ends the download: it ends here.
            if (ctsSensors.isEmpty() && m_downloading) {
                widgetsToRecord();
                finishDownload();
            }
            break;
        }
        case XelRequests::Model: {
            // A model answered as a number, or not at all, is no known model.
            if (m_modelCheckPending)
                modelCheckFailed(QString());
            break;
        }
        case XelRequests::CtsValue:
            ctsPollPending = true;
            processingCTS(v, i);
            break;
        case XelRequests::CtsLastValue:
            ctsPollPending = false;
            processingCTS(v, i);
            break;
        case XelRequests::CtsLow:
        case XelRequests::CtsHigh:
            if (i >= 0 && i < ctsSensors.size()) {
                if (code == XelRequests::CtsLow)
                    ctsSensors.at(i)->lowThreshold = v;
                else
                    ctsSensors.at(i)->highThreshold = v;
            }
            break;
        case XelRequests::CtsPresent:
            if (v == 1) {
                if (!kdtPresent)
                    setKDTPresent(true);
                queue({XelRequests::request(XelRequests::CtsCount)});
            } else {
                if (kdtPresent)
                    setKDTPresent(false);
                widgetsToRecord();
                finishDownload();
            }
            break;
        case XelRequests::MeterPresent:
            if (v == 1) {
                if (!meterPresent) {
                    meterPresent = true;
                    addPage(MeterPage);
                }
                requestMeterState();
            }
            break;
        case XelRequests::MeterState:
            setFieldEnabled(QStringLiteral("tab_EM"), v == 1);
            break;
        case XelRequests::MeterNumber:
            if (v != 0)
                showField(QStringLiteral("lineEdit_Number"), QString::number(v));
            break;
        default:
            break;
        }
    }
}

int XelForm::processSnmpNoValue(int reqId, int index)
{
    // A setting the device does not have fails the download (a missing probe
    // count is taken as no probes).
    if (m_downloading && isDownloadCode(requestCode) && requestCode != XelRequests::CtsCount) {
        if (!beginXelAnswer(reqId))
            return 0;
        if (desc && desc->stopComm)
            downloadFailed(requestCode);
        finishAnswer();
        return 0;
    }
    // A probe whose value object is gone has no reading; -1 would be a reading
    // of -1 degrees.
    if (requestCode == XelRequests::CtsValue || requestCode == XelRequests::CtsLastValue)
        return processSnmpRequest(reqId, XelAlarms::CtsNoReading, index);
    if (requestCode != XelRequests::Name && requestCode != XelRequests::ConfigHash)
        return processSnmpRequest(reqId, -1, index);
    // A controller without the checksum object: nothing to compare, and no
    // device-type alarm that the next type check would end again.
    if (!beginXelAnswer(reqId))
        return 0;
    if (!m_noChecksumNoted && desc)
        qDebug() << "processSnmpNoValue" << XelTraps::escapeControls(desc->name) << "has no configuration checksum";
    m_noChecksumNoted = true;
    finishAnswer();
    return 0;
}

void XelForm::processSnmpRequestString(int reqId, const QString &raw, int i)
{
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
    if (desc && desc->stopComm) {
        const int code = requestCode;
        switch (code) {
        case XelRequests::Name:
            if (typeNotSupported) {
                typeNotSupported = false;
                setTypeMismatch(0);
                startPolling();
            }
            if (desc) {
                desc->name = s;
                updateDevice(desc);
                if (desc->treeItem)
                    desc->treeItem->setText(0, s);
            }
            break;
        case 46: case 47: case 48: case 49:
            if (xelDesc) {
                QString *names[4] = {&xelDesc->stubName1, &xelDesc->stubName2, &xelDesc->stubName3, &xelDesc->stubName4};
                *names[code - 46] = s;
            }
            setLine(QStringLiteral("lineEditNm%1").arg(code - 45), s);
            break;
        case 76:
        case 77:
            setLine(QStringLiteral("lineEditNm220V%1").arg(code - 75), s);
            if (xelDesc)
                (code == 76 ? xelDesc->ac220aName : xelDesc->ac220bName) = s;
            break;
        case 78: setLine(QStringLiteral("lineEditSettingsNetMask"), s); break;
        case 79: setLine(QStringLiteral("lineEditSettingsNetGatewayIP"), s); break;
        case 80: setLine(QStringLiteral("lineEditSettingsNetDNS"), s); break;
        case 81: setLine(QStringLiteral("lineEditSettingsAuthenticationLogin"), s); break;
        case 82: setLine(QStringLiteral("lineEditSettingsAuthenticationPassword"), s); break;
        case 125: setLine(QStringLiteral("lineEditSettingsAuthenticationLogin_2"), s); break;
        case 126: setLine(QStringLiteral("lineEditSettingsAuthenticationPassword_2"), s); break;
        case 84: if (xelDesc) xelDesc->monitorServer = s; break;
        case 88: if (xelDesc) xelDesc->gprsAPN = s; break;
        case 89: if (xelDesc) xelDesc->gprsUser = s; break;
        case 90: if (xelDesc) xelDesc->gprsPass = s; break;
        case 91: if (xelDesc) xelDesc->gprsServ = s; break;
        case 94: if (xelDesc) xelDesc->snmp_traps1 = s.trimmed(); break;
        case 95: if (xelDesc) xelDesc->snmp_traps2 = s.trimmed(); break;
        case 96: if (xelDesc) xelDesc->snmp_traps3 = s.trimmed(); break;
        case 97: if (xelDesc) xelDesc->snmp_traps4 = s.trimmed(); break;
        case 99: if (xelDesc) xelDesc->smtpHost = s; break;
        case 100: if (xelDesc) xelDesc->smtpServ = s; break;
        case 102: if (xelDesc) xelDesc->devEmail = s; break;
        case 103: if (xelDesc) xelDesc->smtpLogin = s; break;
        case 104: if (xelDesc) xelDesc->smtpPass = s; break;
        case 105: if (xelDesc) xelDesc->smtpEmail0 = s; break;
        case 106: if (xelDesc) xelDesc->smtpEmail1 = s; break;
        case 114: if (xelDesc) xelDesc->telNumSMS1 = s.toLatin1(); break;
        case 115: if (xelDesc) xelDesc->telNumSMS2 = s.toLatin1(); break;
        case XelRequests::DeviceTime:
            showField(QStringLiteral("lineEdit_systemTimeXEL"), s);
            break;
        case XelRequests::Model:
            if (!m_modelCheckPending)
                break;
            if ((s == QLatin1String("XEL001") || s == QLatin1String("XEL002")) && (syncMode == 1 || syncMode == 2)) {
                if (m_modelAtNewAddress && takeNewAddress())
                    break; // the power settings are read there first
                m_modelCheckPending = false;
                sendToXelParam();
            } else {
                modelCheckFailed(s);
            }
            break;
        case XelRequests::FwVersion: setLine(QStringLiteral("lineEditSettingsFwVersion"), s); break;
        case XelRequests::SerialNumber: setLine(QStringLiteral("lineEditSettingsSerialNumber"), s); break;
        case XelRequests::CtsName:
            if (i >= 0 && i < ctsSensors.size()) {
                ctsSensors.at(i)->name = s;
                updateCTSRow(ctsSensors.at(i), i);
                if (i == ctsSensors.size() - 1)
                    finishDownload();
            }
            break;
        case XelRequests::MeterTime:
            showField(QStringLiteral("lineEdit_DateTime"), s);
            break;
        case XelRequests::MeterValues:
            meterReadings(s);
            break;
        case XelRequests::MeterCommand:
            meterAnswer(s);
            break;
        default:
            if (code >= XelRequests::StatFirst && code <= XelRequests::StatLast) {
                const QString text = formatStatText(statTexts, s);
                if (!text.isNull())
                    showField(QLatin1String(statFields[code - XelRequests::StatFirst]), text);
            }
            break;
        }
    }
}

QString XelForm::formatStatText(const QStringList &templates, const QString &answer)
{
    return XelStatText::format(templates, answer);
}

// ---- electricity meter ---------------------------------------------------------------------

void XelForm::meterReadings(const QString &answer)
{
    const QList<XelMeter::Pair> pairs = XelMeter::readings(answer);
    for (int k = 0; k < 8 && k < pairs.size(); ++k) {
        setFieldEnabled(QLatin1String(meterFields[k][0]), pairs.at(k).present);
        setFieldEnabled(QLatin1String(meterFields[k][1]), pairs.at(k).present);
        if (pairs.at(k).present)
            showField(QLatin1String(meterFields[k][0]), XelMeter::number(pairs.at(k).value));
    }
}

void XelForm::setProgress(int value)
{
    if (ui)
        ui->progressBar->setValue(qMin(value, ui->progressBar->maximum()));
}

void XelForm::startMeterRun(const QString &command)
{
    snmpSetString(XelRequests::oidOfCode(XelRequests::MeterCommand), command);
    queue({XelRequests::request(XelRequests::MeterCommand)});
    meterPollCount = 0;
    setProgress(0);
    meterTimer->start(meterPeriodMs);
}

void XelForm::endMeterRun(const QString &text)
{
    meterTimer->stop();
    setProgress(0);
    if (!text.isNull())
        showField(QStringLiteral("history_info"), text);
}

void XelForm::emRequest()
{
    if (ui) {
        m_fromDate = ui->dateEdit->date();
        m_toDate = ui->dateEdit_2->date();
    }
    const QDate today = QDate::currentDate();
    meterToDate = m_fromDate;
    meterTotal = 0.0;
    QString command;
    const int r = m_radio;
    if (r <= 3) {
        meterReportKind = 0;
        command = XelMeter::command(meterToDate, r);
    } else {
        meterFromDate = m_fromDate;
        if (r == 4) {
            meterReportKind = 1;
            if (m_fromDate == today) {
                command = XelMeter::command(meterToDate, 0);
            } else {
                meterToDate = m_fromDate.addDays(1);
                command = XelMeter::command(meterToDate, 1);
            }
        } else if (r == 5) {
            meterReportKind = 2;
            if (m_fromDate.year() == today.year() && m_fromDate.month() == today.month()) {
                command = XelMeter::command(meterToDate, 0);
            } else {
                meterToDate = m_fromDate.addMonths(1);
                command = XelMeter::command(meterToDate, 2);
            }
        } else if (r == 6) {
            meterReportKind = 3;
            if (m_fromDate.year() == today.year()) {
                command = XelMeter::command(meterToDate, 0);
            } else {
                meterToDate = m_fromDate.addYears(1);
                command = XelMeter::command(meterToDate, 3);
            }
        } else {
            meterToDate = m_toDate;
            meterFromDate = m_fromDate;
            meterReportKind = 4;
            if (m_fromDate == today || m_toDate == today) {
                command = XelMeter::command(meterToDate, 0);
            } else {
                meterToDate = m_toDate.addDays(1);
                command = XelMeter::command(meterToDate, 1);
            }
        }
    }
    showField(QStringLiteral("history_info"), QString());
    showField(QStringLiteral("history_EnergyP"), QString());
    showField(QStringLiteral("history_EnergyQ"), QString());
    startMeterRun(command);
    sendNextRequest();
}

void XelForm::timeoutEM()
{
    ++meterPollCount;
    setProgress(meterPollCount);
    // One re-read waits in the queue at a time, and a lost device ends the run:
    // a silent controller does not pile reads up.
    if (isConnectionLost()) {
        endMeterRun(QCoreApplication::translate("XelForm", "No answer XEL "));
        return;
    }
    for (const RequestItem *r : std::as_const(requestQueue))
        if (r->code == XelRequests::MeterCommand)
            return;
    queue({XelRequests::request(XelRequests::MeterCommand)});
    sendNextRequest();
}

void XelForm::meterAnswer(const QString &answer)
{
    const XelMeter::Result r = XelMeter::result(answer);
    bool ends = false;
    const QString text = XelMeter::statusText(r.status, meterPollCount, &ends);
    if (r.status != 1) {
        if (ends)
            endMeterRun(text);
        return;
    }
    endMeterRun(QString());
    if (r.pPresent != 0) {
        double energy = 0.001 * r.pCounter;
        if (meterReportKind == 0) {
            if (meterTotal != 0.0)
                energy = meterTotal - energy;
            showField(QStringLiteral("history_EnergyP"), XelMeter::number(energy));
            setFieldEnabled(QStringLiteral("history_EnergyP"), true);
            setFieldEnabled(QStringLiteral("label_14"), true);
        } else if (r.date == meterToDate) {
            meterTotal = energy;
            const int k = meterReportKind == 4 ? 1 : meterReportKind;
            meterReportKind = 0;
            startMeterRun(XelMeter::command(meterFromDate, k));
        }
    } else {
        setFieldEnabled(QStringLiteral("history_EnergyP"), false);
        setFieldEnabled(QStringLiteral("label_14"), false);
    }
    if (r.qPresent != 0) {
        showField(QStringLiteral("history_EnergyQ"), XelMeter::number(0.001 * r.qCounter));
        setFieldEnabled(QStringLiteral("history_EnergyQ"), true);
        setFieldEnabled(QStringLiteral("label_30"), true);
    } else {
        setFieldEnabled(QStringLiteral("history_EnergyQ"), false);
        setFieldEnabled(QStringLiteral("label_30"), false);
    }
}

void XelForm::setDate()
{
    if (ui) {
        QRadioButton *radios[8] = {ui->radioButton_1, ui->radioButton_2, ui->radioButton_3, ui->radioButton_4,
                                   ui->radioButton_5, ui->radioButton_6, ui->radioButton_7, ui->radioButton_8};
        for (int k = 0; k < 8; ++k)
            if (radios[k]->isChecked())
                m_radio = k;
        const bool period = m_radio == 7;
        ui->dateEdit_2->setVisible(period);
        ui->label_16->setVisible(period);
        ui->label_31->setVisible(period);
    }
}

void XelForm::onDateChanged(const QDate &d)
{
    const QDate today = QDate::currentDate();
    const QDate end = ui ? ui->dateEdit_2->date() : m_toDate;
    m_fromDate = d;
    if (d > today) {
        if (ui)
            ui->dateEdit->setDate(today);
        else
            onDateChanged(today);
        return;
    }
    if (d > end) {
        if (ui)
            ui->dateEdit_2->setDate(d);
        else
            onDateChanged_2(d);
    }
}

void XelForm::onDateChanged_2(const QDate &d)
{
    const QDate today = QDate::currentDate();
    m_toDate = d;
    if (d > today) {
        if (ui)
            ui->dateEdit_2->setDate(today);
        else
            onDateChanged_2(today);
        return;
    }
    const QDate start = ui ? ui->dateEdit->date() : m_fromDate;
    if (d < start) {
        if (ui)
            ui->dateEdit->setDate(d);
        else
            onDateChanged(d);
    }
}
