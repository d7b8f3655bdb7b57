#include "gateway/gatewayform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QDebug>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <iterator>

#include "core/gatewaydesc.h"
#include "forms/accessiblenames.h"
#include "forms/labelelision.h"
#include "forms/pagescroll.h"
#include "forms/settingdialog.h"
#include "gateway/gatewaydecode.h"
#include "snmp/slicedrun.h"

namespace {
QColor rgb(quint32 value) { return QColor::fromRgba(value); }

template <typename T>
T *cell(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    return item ? qobject_cast<T *>(item->widget()) : nullptr;
}
} // namespace

// The one-second tick of the gateway forms, started with the first form; it goes
// with the application. One timer drives them all (a timer each would make the
// toolkit's timer list grow with the tree and sort it at every start), and the
// forms are ticked a slice at a time, in the order they came, with the event
// loop turning between slices: a tick sends a request for every gateway of the
// tree. A tick that comes while the last one is still being handed out starts
// when that one ends.
class GatewayTicker : public QObject
{
public:
    static GatewayTicker *instance()
    {
        if (!s_ticker)
            s_ticker = new GatewayTicker(QCoreApplication::instance());
        return s_ticker;
    }
    // Null once the application (and the ticker with it) is gone.
    static GatewayTicker *existing() { return s_ticker; }

    void add(gatewayForm *form) { m_forms.append(form); }

    void setTiming(int intervalMs, int sliceMs)
    {
        m_timer.setInterval(intervalMs);
        m_run.setSliceMs(sliceMs);
    }

    void remove(gatewayForm *form)
    {
        const qsizetype at = m_forms.indexOf(form);
        if (at < 0)
            return;
        m_forms.removeAt(at);
        if (at < m_next)
            --m_next;
    }

private:
    explicit GatewayTicker(QObject *parent) : QObject(parent)
    {
        // Precise, as the answer waits are: a coarse tick may come a little late or
        // early, before or after the time-outs of the requests it sent three ticks
        // ago, and the devices of one site would drift a second apart.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1000);
        connect(&m_timer, &QTimer::timeout, this, &GatewayTicker::tick);
        m_timer.start();
    }

    void tick()
    {
        if (m_next >= 0) {
            m_tickWaiting = true;
            return;
        }
        m_next = 0;
        m_run.run();
    }

    bool tickOne()
    {
        if (m_next >= 0 && m_next < m_forms.size())
            m_forms.at(m_next++)->pollTick();
        if (m_next >= 0 && m_next < m_forms.size())
            return true;
        m_next = -1;
        if (!m_tickWaiting)
            return false;
        m_tickWaiting = false;
        m_next = 0;
        return true;
    }

    static inline QPointer<GatewayTicker> s_ticker;
    QTimer m_timer;
    QList<gatewayForm *> m_forms;
    SlicedRun m_run{[this] { return tickOne(); }};
    qsizetype m_next = -1; // the next form of the tick being handed out; -1 none
    bool m_tickWaiting = false;
};

namespace {

quint32 colourOf(quint8 stored, bool (*decode)(int, quint32 *))
{
    quint32 colour = 0;
    return stored && decode(stored - 1, &colour) ? colour : 0;
}
} // namespace

quint32 GatewayView::e1Colour(int stream) const { return colourOf(e1State[stream], GatewayDecode::e1StateColor); }

quint32 GatewayView::dChannelColour(int stream) const
{
    return colourOf(dChannelState[stream], GatewayDecode::dChannelColor);
}

quint32 GatewayView::timeslotColour(int lamp) const
{
    return colourOf(timeslotState[lamp], GatewayDecode::timeslotColor);
}

quint32 GatewayView::sipColour(int lamp) const { return colourOf(sipState[lamp], GatewayDecode::sipChannelColor); }

gatewayForm::gatewayForm(GatewayDesc *node, QWidget *parent) : GatewayBaseFunc(node, parent), Ui::gatewayForm()
{
    for (bool &present : streamPresent)
        present = true;
    std::fill(std::begin(m_view.streamShown), std::end(m_view.streamShown), GatewayView::AsDesigned);
    std::fill(std::begin(m_view.tdmRowShown), std::end(m_view.tdmRowShown), GatewayView::AsDesigned);
    std::fill(std::begin(m_view.sipShown), std::end(m_view.sipShown), GatewayView::AsDesigned);
    std::fill(std::begin(m_view.sipHeaderShown), std::end(m_view.sipHeaderShown), GatewayView::AsDesigned);
    std::fill(std::begin(m_view.sipRowShown), std::end(m_view.sipRowShown), GatewayView::AsDesigned);
    setLabelText(QStringLiteral("label_3"), node ? node->ipaddr.toString() : QString());
    memoryUnit = QStringLiteral("KByte");
    setPollCountdown(pollInterval());
    switchTransmit();
    GatewayTicker::instance()->add(this);
}

void gatewayForm::setTickTiming(int intervalMs, int sliceMs)
{
    GatewayTicker::instance()->setTiming(intervalMs, sliceMs);
}

gatewayForm::~gatewayForm()
{
    if (GatewayTicker *ticker = GatewayTicker::existing())
        ticker->remove(this);
}

void gatewayForm::setVisible(bool visible)
{
    if (visible)
        buildWidgets();
    GatewayBaseFunc::setVisible(visible);
}

void gatewayForm::showEvent(QShowEvent *e)
{
    buildWidgets(); // shown along with a parent without being shown itself
    GatewayBaseFunc::showEvent(e);
}

void gatewayForm::buildWidgets()
{
    if (m_built || m_building)
        return;
    m_building = true;
    // The designer form sets the form's own title, size and font: a form that is
    // already placed keeps what it has.
    const QString title = windowTitle();
    const QRect placed = geometry();
    const bool keepGeometry = parentWidget() || testAttribute(Qt::WA_Resized);
    setupUi(this);
    // The confirm slot's name matches no signal: connected by hand.
    connect(toolButton_confirm, &QToolButton::clicked, this, &BaseDevice::on_acknowledge_clicked);
    // The header's tool buttons show icons only: read by what they do.
    AccessibleNames::nameByToolTip(toolButton_confirm);
    AccessibleNames::nameByToolTip(toolButton_WEB);
    // Names and descriptions are shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label_Descrpt->setTextFormat(Qt::PlainText);
    LabelElision::install(label); // a long path never widens the form
    // The values take the width their longest texts need; where the window
    // leaves too little for all five groups in a row, the titles beside them
    // break into two lines instead (the statistics' rows stay one line high).
    for (QGroupBox *group : {groupBox_6, groupBox_7, groupBox_8, groupBox_9})
        for (QLabel *caption : group->findChildren<QLabel *>())
            if (caption->objectName().endsWith(QLatin1String("_t")))
                caption->setWordWrap(true);
    setWindowTitle(title);
    if (keepGeometry)
        setGeometry(placed);
    colourLegends();
    collectLamps();
    const QSignalBlocker blocker(tabDeviceWidget);
    tabDeviceWidget->removeTab(4);
    scrollPages();
    // As high as the window leaves it, not as its contents would like: its
    // pages scroll instead.
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    m_built = true;
    applyView();
    fitColumnNumbers();
    m_building = false;
}

void gatewayForm::changeEvent(QEvent *e)
{
    GatewayBaseFunc::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fitColumnNumbers();
}

namespace {

// A column of a lamp grid (a timeslot of the TDM grid, a channel of the SIP
// grid) is as wide as a lamp, also where the device has none of it (its lamps
// hidden): it would otherwise shrink to its number and the numbers would run
// together. Where the widest number and a blank are wider than a lamp and the
// grid's gap (two digits at the larger font sizes), the numbers take the
// largest smaller font that fits them, so that each stays apart from its
// neighbours, over its own column, within the window's width.
void fitNumbers(QLabel *const *numbers, int count, QGridLayout *grid, int columnWidth)
{
    const int room = columnWidth + qMax(0, grid->horizontalSpacing());
    QFont font = numbers[0]->parentWidget()->font();
    constexpr qreal SmallestPoints = 6;
    for (qreal points = font.pointSizeF(); points >= SmallestPoints; points -= 0.5) {
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int n = 0; n < count; ++n)
            widest = qMax(widest, metrics.horizontalAdvance(numbers[n]->text()));
        if (widest + metrics.horizontalAdvance(QLatin1Char(' ')) <= room)
            break;
    }
    // Only the size is set: the numbers follow the form's font otherwise.
    QFont size;
    if (font.pointSizeF() > 0)
        size.setPointSizeF(font.pointSizeF());
    for (int n = 0; n < count; ++n) {
        numbers[n]->setFont(size);
        grid->setColumnMinimumWidth(n + 1, columnWidth);
    }
}

} // namespace

void gatewayForm::fitColumnNumbers()
{
    if (!m_built)
        return;
    fitNumbers(m_cells->tdmHeaders, GatewayRequests::TimeslotsPerStream, gridLayout_9, timeslotLamps[0]->minimumWidth());
    fitNumbers(m_sipHeaders, GatewayRequests::ChannelsPerCore, gridLayout_10, sipChannelLamps[0]->minimumWidth());
}

// The four pages scroll up and down inside their tabs when the form is lower
// than they are (the TDM and SIP grids are tall), as the XEL-08 form's pages
// do: the log below them keeps its height and stays in view, at the window's
// first size too. The lost-connection page is small and stays as it is.
void gatewayForm::scrollPages()
{
    for (int index = ParametersPage; index <= SipPage; ++index) {
        QWidget *page = tabDeviceWidget->widget(index);
        const QString title = tabDeviceWidget->tabText(index);
        const QIcon icon = tabDeviceWidget->tabIcon(index);
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("scrollHolder_") + page->objectName());
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new PageScroll(holder);
        scroll->setObjectName(QStringLiteral("scrollArea_") + page->objectName());
        layout->addWidget(scroll);
        tabDeviceWidget->removeTab(index);
        scroll->setWidget(page);
        tabDeviceWidget->insertTab(index, holder, icon, title);
    }
}

// Everything the state holds, onto the new widgets (the inner tab's index without
// calling tabSelected: that was done when the index changed).
void gatewayForm::applyView()
{
    const GatewayView &v = m_view;
    if (v.fontPointSize > 0) {
        QFont f = font();
        f.setPointSize(v.fontPointSize);
        setFont(f);
    }
    if (v.toolIconSize.isValid()) {
        toolButton_confirm->setIconSize(v.toolIconSize);
        toolButton_WEB->setIconSize(v.toolIconSize);
    }
    if (sfpMode) {
        groupBox_7->hide();
        for (QLabel *l : {label514_t, label514_d, label515_t, label515_d, label516_t, label516_d})
            l->hide();
    }
    if (v.description.isEmpty()) {
        groupBox_Descrpt->hide();
        label_Descrpt->hide();
    } else {
        label_Descrpt->setText(v.description);
    }
    for (auto it = v.labelText.cbegin(); it != v.labelText.cend(); ++it)
        if (QLabel *l = labelNamed(it.key()))
            l->setText(it.value());
    for (auto it = v.labelEnabled.cbegin(); it != v.labelEnabled.cend(); ++it)
        if (QLabel *l = labelNamed(it.key()))
            l->setEnabled(it.value());
    for (int k = 0; k < 16; ++k) {
        if (v.streamShown[k] != GatewayView::AsDesigned)
            setStreamShown(k, v.streamShown[k]);
        if (v.tdmRowShown[k] != GatewayView::AsDesigned)
            setTdmRowShown(k, v.tdmRowShown[k]);
        if (const quint32 c = v.e1Colour(k))
            e1StatusLamps[k]->setColor(rgb(c));
        if (const quint32 c = v.dChannelColour(k))
            dChannelLamps[k]->setColor(rgb(c));
    }
    if (v.firstRowLayoutEnabled)
        horizontalLayout_2->setEnabled(true);
    for (int i = 0; i < GatewayRequests::TimeslotCount; ++i)
        if (const quint32 c = v.timeslotColour(i))
            timeslotLamps[i]->setColor(rgb(c));
    for (int i = 0; i < GatewayRequests::SipChannelCount; ++i) {
        if (v.sipShown[i] != GatewayView::AsDesigned)
            sipChannelLamps[i]->setVisible(v.sipShown[i]);
        if (const quint32 c = v.sipColour(i))
            sipChannelLamps[i]->setColor(rgb(c));
    }
    for (int n = 0; n < GatewayRequests::ChannelsPerCore; ++n)
        if (v.sipHeaderShown[n] != GatewayView::AsDesigned)
            m_sipHeaders[n]->setVisible(v.sipHeaderShown[n]);
    for (int c = 0; c < GatewayRequests::DspCores; ++c)
        if (v.sipRowShown[c] != GatewayView::AsDesigned)
            m_sipRowLabels[c]->setVisible(v.sipRowShown[c]);
    m_view.log.setView(textEdit);
    if (v.lostPageShown)
        addLostPageTab();
    tabDeviceWidget->setCurrentIndex(v.currentTab);
    if (v.pagesEnabled != GatewayView::AsDesigned)
        tabDeviceWidget->setEnabled(v.pagesEnabled);
}

QLabel *gatewayForm::labelNamed(const QString &name)
{
    if (!m_built)
        return nullptr;
    auto it = m_labels.constFind(name);
    if (it == m_labels.constEnd())
        it = m_labels.insert(name, findChild<QLabel *>(name));
    return it.value();
}

void gatewayForm::setLabelText(const QString &name, const QString &text)
{
    m_view.labelText.insert(name, text);
    if (QLabel *l = labelNamed(name))
        l->setText(text);
}

void gatewayForm::setLabelEnabled(const QString &name, bool enabled)
{
    m_view.labelEnabled.insert(name, enabled);
    if (QLabel *l = labelNamed(name))
        l->setEnabled(enabled);
}

void gatewayForm::setSipLampShown(int lamp, bool shown)
{
    m_view.sipShown[lamp] = shown;
    if (m_built)
        sipChannelLamps[lamp]->setVisible(shown);
}

void gatewayForm::setSipHeaderShown(int header, bool shown)
{
    m_view.sipHeaderShown[header] = shown;
    if (m_built)
        m_sipHeaders[header]->setVisible(shown);
}

void gatewayForm::setSipRowShown(int row, bool shown)
{
    m_view.sipRowShown[row] = shown;
    if (m_built)
        m_sipRowLabels[row]->setVisible(shown);
}

void gatewayForm::setStreamShown(int k, bool shown)
{
    m_view.streamShown[k] = shown;
    if (!m_built)
        return;
    m_e1Headers[k]->setVisible(shown);
    e1StatusLamps[k]->setVisible(shown);
    dChannelLamps[k]->setVisible(shown);
}

void gatewayForm::setTdmRowShown(int k, bool shown)
{
    m_view.tdmRowShown[k] = shown;
    if (!m_built)
        return;
    m_tdmRowLabels[k]->setVisible(shown);
    for (int t = 0; t < 32; ++t)
        timeslotLamps[k * 32 + t]->setVisible(shown);
}

void gatewayForm::setPagesEnabled(bool enabled)
{
    m_view.pagesEnabled = enabled;
    if (m_built)
        tabDeviceWidget->setEnabled(enabled);
}

void gatewayForm::moveToTab(int index)
{
    if (index == m_view.currentTab)
        return;
    m_view.currentTab = index;
    tabSelected(index);
}

void gatewayForm::colourLegends()
{
    using namespace ColorTable;
    chn1_407->setColor(rgb(green));
    chn1_197->setColor(rgb(red));
    chn1_198->setColor(rgb(lightGreen));
    chn1_405->setColor(rgb(lightGrey));
    chn1_408->setColor(rgb(GatewayDecode::E1Reset));
    chn1_196->setColor(rgb(GatewayDecode::E1Alarm));
    chn1_195->setColor(rgb(lightYellow));
    chn1_406->setColor(rgb(white));
    Indicator *tdm[7] = {chn1_21, chn1_22, chn1_23, chn1_24, chn1_25, chn1_26, chn1_27};
    Indicator *sip[7] = {chn1_188, chn1_189, chn1_190, chn1_191, chn1_192, chn1_193, chn1_194};
    for (int i = 0; i < 7; ++i) {
        tdm[i]->setColor(rgb(portStateColors[i]));
        sip[i]->setColor(rgb(channelStateColors[i]));
    }
}

// The lamps and their row and column labels are taken once, by grid cell.
void gatewayForm::collectLamps()
{
    m_cells = std::make_unique<Cells>();
    e1StatusLamps = m_cells->e1;
    timeslotLamps = m_cells->timeslot;
    dChannelLamps = m_cells->dChannel;
    sipChannelLamps = m_cells->sip;
    m_e1Headers = m_cells->e1Headers;
    m_tdmRowLabels = m_cells->tdmRowLabels;
    m_sipHeaders = m_cells->sipHeaders;
    m_sipRowLabels = m_cells->sipRowLabels;
    for (int k = 0; k < 16; ++k) {
        m_e1Headers[k] = cell<QLabel>(gridLayout_8, 0, k + 1);
        e1StatusLamps[k] = cell<Indicator>(gridLayout_8, 1, k + 1);
        dChannelLamps[k] = cell<Indicator>(gridLayout_8, 2, k + 1);
        m_tdmRowLabels[k] = cell<QLabel>(gridLayout_9, k + 1, 0);
        for (int t = 0; t < 32; ++t)
            timeslotLamps[k * 32 + t] = cell<Indicator>(gridLayout_9, k + 1, t + 1);
    }
    for (int t = 0; t < 32; ++t)
        m_cells->tdmHeaders[t] = cell<QLabel>(gridLayout_9, 0, t + 1);
    for (int n = 0; n < 39; ++n)
        m_sipHeaders[n] = cell<QLabel>(gridLayout_10, 0, n + 1);
    for (int c = 0; c < 12; ++c) {
        m_sipRowLabels[c] = cell<QLabel>(gridLayout_10, c + 1, 0);
        for (int n = 0; n < 39; ++n)
            sipChannelLamps[c * 39 + n] = cell<Indicator>(gridLayout_10, c + 1, n + 1);
    }
}

void gatewayForm::setSfpMode()
{
    sfpMode = true;
    if (m_built) {
        groupBox_7->hide();
        for (QLabel *l : {label514_t, label514_d, label515_t, label515_d, label516_t, label516_d})
            l->hide();
    }
    for (const char *name : {"label519_t", "label519_d", "label510_t", "label510_d", "label511_t", "label511_d"})
        setLabelText(QLatin1String(name), QString());
}

void gatewayForm::setSipHeadersVisible(bool visible)
{
    for (int n = 0; n < 32; ++n)
        setSipHeaderShown(n, visible);
    if (!(sfpMode && visible)) {
        for (int n = 32; n < 39; ++n)
            setSipHeaderShown(n, visible);
    }
}

void gatewayForm::setMediaCore0ExtraVisible(bool visible)
{
    for (int c = 1; c < 6; ++c)
        setSipRowShown(c, visible);
    for (int i = 32; i < 234; ++i)
        setSipLampShown(i, visible);
}

void gatewayForm::setMediaCore0Visible(bool visible)
{
    setMediaCore0ExtraVisible(visible);
    setSipRowShown(0, visible);
    for (int i = 0; i < 32; ++i)
        setSipLampShown(i, visible);
    if (visible || !mediaCoreShown[1])
        setSipHeadersVisible(visible);
    mediaCoreShown[0] = visible;
}

void gatewayForm::setMediaCore1Visible(bool visible)
{
    for (int c = 6; c < 12; ++c)
        setSipRowShown(c, visible);
    for (int i = 234; i < 468; ++i)
        setSipLampShown(i, visible);
    if (visible || !mediaCoreShown[0])
        setSipHeadersVisible(visible);
    mediaCoreShown[1] = visible;
}

void gatewayForm::setGatewaySipPartsVisible(bool visible)
{
    setMediaCore0ExtraVisible(visible);
    setMediaCore1Visible(visible);
    for (int n = 32; n < 39; ++n)
        setSipHeaderShown(n, visible);
}

void gatewayForm::descriptionWork(const QString &description)
{
    m_view.description = description;
    if (!m_built)
        return;
    if (description.isEmpty()) {
        groupBox_Descrpt->hide();
        label_Descrpt->hide();
        return;
    }
    groupBox_Descrpt->show();
    label_Descrpt->show();
    label_Descrpt->setText(description);
}

void gatewayForm::updateDevice(GatewayDesc *node)
{
    setLabelText(QStringLiteral("label_3"), node->ipaddr.toString());
    setTitleName(nodePath(node));
    showTitle();
}

void gatewayForm::showTitle()
{
    setLabelText(QStringLiteral("label"), titleName());
    GatewayBaseFunc::showTitle();
}

void gatewayForm::setCurrentTab(int index)
{
    if (m_built) {
        tabDeviceWidget->setCurrentIndex(index);
        return;
    }
    if (index >= 0 && index < (m_view.lostPageShown ? 5 : 4))
        moveToTab(index);
}

int gatewayForm::currentTab() { return m_built ? tabDeviceWidget->currentIndex() : m_view.currentTab; }

void gatewayForm::applySettings(SettingDialog *settings)
{
    QFont f = font();
    f.setPointSize(settings->fontSize);
    setFont(f);
    m_view.fontPointSize = settings->fontSize;
    QSize side;
    if (ColorTable::iconSizeFor(settings->treeIconSize, &side)) {
        m_view.toolIconSize = side;
        if (m_built) {
            toolButton_confirm->setIconSize(side);
            toolButton_WEB->setIconSize(side);
        }
    }
    setPollInterval(settings->flagInterval ? settings->commonInterval : settings->gatInterval);
    sfpPollInterval = settings->sfpInterval;
}

void gatewayForm::switchTransmit()
{
    for (bool &polled : pagePolled)
        polled = false;
    qDebug() << "switchTransmit" << (desc() ? desc()->name : QString());
}

void gatewayForm::showLostConnection()
{
    // Nothing the device sent holds while it does not answer: every value
    // field reads "- " (both ports alike: neither is known to be down) until
    // its first answers after it is restored.
    for (const char *field : GatewayDecode::valueFields())
        setLabelText(QLatin1String(field), GatewayDecode::noValue());
    showLostConnectionTab();
}

void gatewayForm::restoreConnection()
{
    resetTypeCheck();
    if (!typeReadDue())
        queue(GatewayRequests::deviceType());
    sltAcknowlageLostConnGateway();
}

void gatewayForm::showEventText()
{
    m_view.log.append(currentEvent().text);
}

BaseDevice::Kind gatewayForm::kind() const
{
    return Kind::Gateway;
}

void gatewayForm::shownInTab()
{
    if (isConnectionLost())
        showLostConnectionTab();
    else
        tabSelected(currentTab());
    scrollLogToEnd();
}

void gatewayForm::scrollLogToEnd()
{
    if (!m_built)
        return;
    QTextCursor cursor = textEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    textEdit->setTextCursor(cursor);
}

// The lost connection's tab shows its icon only: read by what its page says.
void gatewayForm::addLostPageTab()
{
    tabDeviceWidget->addTab(tab_lost_conn, QIcon(QStringLiteral(":/resource/icons8-monitor_red_x-40.png")), QString());
    AccessibleNames::nameTab(tabDeviceWidget, tab_lost_conn, label_87->text());
}

void gatewayForm::showLostConnectionTab()
{
    if (m_lostTabArmed) {
        m_lostTabArmed = false;
        m_view.lostPageShown = true;
        if (m_built) {
            addLostPageTab();
            tabDeviceWidget->setCurrentWidget(tab_lost_conn);
        } else {
            moveToTab(LostPage);
        }
    }
    setPagesEnabled(true);
}

void gatewayForm::sltAcknowlageLostConnGateway()
{
    m_lostTabArmed = true;
    const bool hadPage = m_view.lostPageShown;
    m_view.lostPageShown = false;
    if (m_built) {
        const int index = tabDeviceWidget->indexOf(tab_lost_conn);
        if (index >= 0)
            tabDeviceWidget->removeTab(index);
        tabDeviceWidget->setCurrentIndex(ParametersPage);
    } else {
        // Taking away the page in front shows its left neighbour first.
        if (hadPage && m_view.currentTab == LostPage)
            moveToTab(SipPage);
        moveToTab(ParametersPage);
    }
    setPagesEnabled(!isConnectionLost());
}

void gatewayForm::closeEvent(QCloseEvent *e)
{
    setOwnWindowPos(pos());
    switchTransmit();
    setOwnWindow(false);
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- polling

void gatewayForm::queue(const GatewayRequest &request) { addRequest(request.oid, request.code); }

void gatewayForm::queue(const QList<GatewayRequest> &requests)
{
    // The plan's batches are shared lists (GatewayRequests builds each once): a
    // batch is encoded once, when it is first queued, and every later queueing
    // shares the encoded identifiers. The list is kept with its encoding, so the
    // key (its data) stays its own.
    struct Encoded
    {
        QList<GatewayRequest> requests;
        QList<std::shared_ptr<const SnmpOid>> oids;
    };
    constexpr int MaxKept = 256;
    thread_local QHash<const GatewayRequest *, Encoded> encoded;
    if (requests.isEmpty())
        return;
    auto it = encoded.find(requests.constData());
    if (it == encoded.end() || it->requests.size() != requests.size()) {
        if (encoded.size() >= MaxKept)
            encoded.clear();
        Encoded made{requests, {}};
        made.oids.reserve(requests.size());
        for (const GatewayRequest &r : requests)
            made.oids.append(std::make_shared<const SnmpOid>(r.oid));
        it = encoded.insert(requests.constData(), made);
    }
    const Encoded &batch = it.value();
    for (qsizetype i = 0; i < batch.requests.size(); ++i)
        addRequest(batch.oids.at(i), batch.requests.at(i).code);
}

void gatewayForm::requestE1States(bool converter) { queue(GatewayRequests::e1States(converter)); }

void gatewayForm::requestDChannelStates(bool converter)
{
    queue(GatewayRequests::dChannelStates(converter, streamPresent));
}

void gatewayForm::requestDeviceParameters() { queue(GatewayRequests::deviceParameters(sfpMode)); }

void gatewayForm::requestTdmStates(bool converter) { queue(GatewayRequests::tdmStates(converter, streamPresent)); }

void gatewayForm::requestSipStates() { queue(GatewayRequests::sipStates(sfpMode, mediaCorePresent)); }

void gatewayForm::requestSipChannelRun(int first) { queue(GatewayRequests::sipChannelRun(first)); }

void gatewayForm::pollTick()
{
    setPollCountdown(pollCountdown() - 1);
    if (pollCountdown() > 0) {
        sendNextRequest();
        return;
    }
    setPollCountdown(sfpMode ? sfpPollInterval : pollInterval());
    if (!desc() || !desc()->stopComm)
        return;
    if (requestPending()) {
        sendNextRequest();
        return;
    }
    if (typeConfirmed()) {
        requestE1States(sfpMode);
        if (pagePolled[ParametersPage])
            requestDeviceParameters();
        if (pagePolled[E1Page])
            requestDChannelStates(sfpMode);
        if (pagePolled[TdmPage])
            requestTdmStates(sfpMode);
        if (pagePolled[SipPage])
            requestSipStates();
    } else {
        queue(GatewayRequests::deviceType());
    }
    sendNextRequest();
}

void gatewayForm::tabSelected(int index)
{
    qDebug() << metaObject()->className() << "tabSelected";
    if (isConnectionLost() && !m_lostTabArmed) {
        if (m_built)
            tabDeviceWidget->setCurrentWidget(tab_lost_conn);
        else
            moveToTab(LostPage);
    }
    if (!typeConfirmed())
        return;
    switchTransmit();
    // A gateway that came back shows its first page again while its type read is
    // on its way: the sweep after that read polls every page, the page's own
    // batch would poll it twice. (A converter's pages ask other identifiers.)
    const bool sweepFollows = !sfpMode && typeReadDue();
    switch (index) {
    case ParametersPage:
        descriptionWork(desc() ? desc()->descrpt : QString());
        pagePolled[ParametersPage] = true;
        if (!sweepFollows)
            requestDeviceParameters();
        break;
    case E1Page:
        pagePolled[E1Page] = true;
        if (!sweepFollows) {
            requestE1States(sfpMode);
            requestDChannelStates(sfpMode);
        }
        break;
    case TdmPage:
        pagePolled[TdmPage] = true;
        if (!sweepFollows)
            requestTdmStates(sfpMode);
        break;
    case SipPage:
        pagePolled[SipPage] = true;
        if (!sweepFollows)
            requestSipStates();
        break;
    default:
        break;
    }
    sendNextRequest();
}

void gatewayForm::startPolling()
{
    if (sfpMode) {
        queue(GatewayRequests::macAddress(true));
        queue(GatewayRequests::lan0State(true));
        setLabelText(QStringLiteral("label_9"), tr("SFP VoIP Converter"));
        setGatewaySipPartsVisible(false);
    } else {
        queue(GatewayRequests::macAddress(false));
    }
    requestE1States(false);
    queue(GatewayRequests::dChannelStates(false, streamPresent));
    requestDeviceParameters();
    queue(GatewayRequests::tdmStates(false, streamPresent));
    requestSipStates();
    setPagesEnabled(true);
}

// ---------------------------------------------------------------- answers

int gatewayForm::processSnmpRequest(int reqId, int value, int index)
{
    answer(reqId, value, index);
    return 0;
}

int gatewayForm::processSnmpRequestUnsigned(int reqId, quint32 value, int index)
{
    answer(reqId, value, index);
    return 0;
}

void gatewayForm::answer(int reqId, qint64 value, int index)
{
    if (!beginAnswer(reqId)) {
        qDebug() << __FILE__ << __LINE__ << "request does not much respond req_id = " << reqId;
        return;
    }
    if (desc() && desc()->stopComm)
        handleIntegerAnswer(value, index);
    finishAnswer();
}

void gatewayForm::handleIntegerAnswer(qint64 value, int i)
{
    using namespace GatewayRequests;
    // States and the device type as ints: an unsigned value beyond INT_MAX is no
    // state of any table (and never reads as the absent -1).
    const int v = value > INT_MAX ? INT_MAX : int(value);
    const bool absent = value == -1;
    quint32 colour = 0;
    const int code = requestCode();
    switch (code) {
    case Timeslot:
        if (i >= 1 && i <= TimeslotCount && GatewayDecode::timeslotColor(v, &colour))
            setTimeslotState(i - 1, v);
        return;
    case SipChannel:
        if (i < 1 || i > SipChannelCount)
            return;
        setSipLampShown(i - 1, !absent);
        if (!absent && GatewayDecode::sipChannelColor(v, &colour))
            setSipState(i - 1, v);
        return;
    case MediaCore0Probe:
    case MediaCore1Probe: {
        const int core = code - MediaCore0Probe;
        if (absent) {
            if (mediaCorePresent[core])
                core == 0 ? setMediaCore0Visible(false) : setMediaCore1Visible(false);
            mediaCorePresent[core] = false;
            return;
        }
        if (!mediaCorePresent[core])
            core == 0 ? setMediaCore0Visible(true) : setMediaCore1Visible(true);
        mediaCorePresent[core] = true;
        if (i >= 1 && i <= SipChannelCount && GatewayDecode::sipChannelColor(v, &colour))
            setSipState(i - 1, v);
        return;
    }
    case E1StateFirst:
        if (absent) {
            setTypeNotSupported(false);
            setTypeMismatch(true);
            return;
        }
        if (typeNotSupported())
            queue(sfpMode ? e1State(1) : macAddress(false));
        e1StreamAnswer(0, v);
        return;
    case E1StateFirst + 1:
        if (typeNotSupported()) {
            setTypeNotSupported(false);
            // A converter has one stream: an answer for stream 1 means a gateway.
            const bool matches = sfpMode ? absent : !absent;
            setTypeMismatch(!matches);
            if (!matches)
                return;
            startPolling();
        }
        absent ? hideStream(1) : e1StreamAnswer(1, v);
        return;
    case DChannel:
        if (i >= 1 && i <= 16 && GatewayDecode::dChannelColor(v, &colour)) {
            dChannelEvent(quint8(i - 1), GatewayDecode::dChannelFailed(v));
            m_view.dChannelState[i - 1] = GatewayView::stored(v);
            if (m_built)
                dChannelLamps[i - 1]->setColor(rgb(colour));
        }
        return;
    case MacAddress:
        if (absent && typeNotSupported()) {
            setTypeNotSupported(false);
            setTypeMismatch(!sfpMode);
            if (!sfpMode)
                return;
            startPolling();
        }
        if (absent)
            setLabelText(QStringLiteral("label_5"), GatewayDecode::noValue());
        return;
    case DeviceType:
        if (BaseDevice::processSnmpRequest(requestId(), v, i) != 0 && typeNotSupported())
            queue(e1State(0));
        return;
    default:
        break;
    }
    if (code > E1StateFirst + 1 && code <= E1StateLast) {
        absent ? hideStream(code - E1StateFirst) : e1StreamAnswer(code - E1StateFirst, v);
        return;
    }
    applyLabel(GatewayDecode::labelAnswer(code, value, &memoryUnit));
}

void gatewayForm::applyLabel(const GatewayDecode::LabelUpdate &u)
{
    if (u.action == GatewayDecode::LabelUpdate::None)
        return;
    const QString name = QLatin1String(u.label);
    if (u.action != GatewayDecode::LabelUpdate::SetText) {
        const bool on = u.action == GatewayDecode::LabelUpdate::Enable;
        setLabelEnabled(name, on);
        if (u.title)
            setLabelEnabled(QLatin1String(u.title), on);
    }
    setLabelText(name, u.text);
}

void gatewayForm::e1StreamAnswer(int k, int v)
{
    setStreamShown(k, true);
    streamPresent[k] = true;
    if (k == 0)
        showFirstStreamRow();
    else
        setStreamRowVisible(k, true);
    setE1LampColor(k, v);
    e1PortEvent(quint8(k), GatewayDecode::e1Failed(v));
}

void gatewayForm::hideStream(int k)
{
    streamPresent[k] = false;
    setStreamRowVisible(k, false);
    setStreamShown(k, false);
}

void gatewayForm::setE1LampColor(int stream, int state)
{
    quint32 colour = 0;
    if (stream >= 0 && stream < 16 && GatewayDecode::e1StateColor(state, &colour)) {
        m_view.e1State[stream] = GatewayView::stored(state);
        if (m_built)
            e1StatusLamps[stream]->setColor(rgb(colour));
    }
}

void gatewayForm::setTimeslotState(int lamp, int state)
{
    m_view.timeslotState[lamp] = GatewayView::stored(state);
    if (m_built)
        timeslotLamps[lamp]->setColor(rgb(m_view.timeslotColour(lamp)));
}

void gatewayForm::setSipState(int lamp, int state)
{
    m_view.sipState[lamp] = GatewayView::stored(state);
    if (m_built)
        sipChannelLamps[lamp]->setColor(rgb(m_view.sipColour(lamp)));
}

void gatewayForm::showFirstStreamRow()
{
    setTdmRowShown(0, true);
    m_view.firstRowLayoutEnabled = true;
    if (m_built)
        horizontalLayout_2->setEnabled(true);
}

void gatewayForm::setStreamRowVisible(int stream, bool visible)
{
    if (stream < 1 || stream > 15)
        return;
    setTdmRowShown(stream, visible);
}

void gatewayForm::processSnmpRequestString(int reqId, const QString &value, int)
{
    if (!beginAnswer(reqId)) {
        qDebug() << __FILE__ << __LINE__ << "request does not much respond req_id = " << reqId;
        return;
    }
    const bool shown = desc() && desc()->stopComm;
    if (shown && requestCode() != GatewayRequests::MacAddress) {
        // A text where the field's value is a number is no value of it: the
        // field does not keep showing the last one as if it still held.
        applyLabel(GatewayDecode::labelAnswer(requestCode(), -1, &memoryUnit));
    } else if (shown) {
        bool show = true;
        if (typeNotSupported()) {
            setTypeNotSupported(false);
            setTypeMismatch(sfpMode);
            show = !sfpMode;
            if (show)
                startPolling();
        }
        if (show)
            setLabelText(QStringLiteral("label_5"), GatewayDecode::macText(value));
    }
    finishAnswer();
}
