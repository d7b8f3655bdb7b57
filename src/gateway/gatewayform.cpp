#include "gateway/gatewayform.h"

#include <QCloseEvent>
#include <QDebug>
#include <QTextCursor>
#include <QTimer>

#include "app/settingdialog.h"
#include "gateway/gatewaydecode.h"
#include "tree/gatewaydesc.h"

namespace {
QColor rgb(quint32 value) { return QColor::fromRgba(value); }

template <typename T>
T *cell(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    return item ? qobject_cast<T *>(item->widget()) : nullptr;
}
} // namespace

gatewayForm::gatewayForm(GatewayDesc *node, QWidget *parent) : GatewayBaseFunc(node, parent)
{
    setupUi(this);
    for (bool &present : streamPresent)
        present = true;
    colourLegends();
    collectLamps();
    label_3->setText(node ? node->ipaddr.toString() : QString());
    tabDeviceWidget->removeTab(4);
    memoryUnit = QStringLiteral("KByte");
    pollCountdown = pollInterval;
    switchTransmit();
    const int id = startTimer(1000);
    qDebug() << "timerID = " << id;
}

gatewayForm::~gatewayForm() = default;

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
    for (int k = 0; k < 16; ++k) {
        m_e1Headers[k] = cell<QLabel>(gridLayout_8, 0, k + 1);
        e1StatusLamps[k] = cell<Indicator>(gridLayout_8, 1, k + 1);
        dChannelLamps[k] = cell<Indicator>(gridLayout_8, 2, k + 1);
        m_tdmRowLabels[k] = cell<QLabel>(gridLayout_9, k + 1, 0);
        for (int t = 0; t < 32; ++t)
            timeslotLamps[k * 32 + t] = cell<Indicator>(gridLayout_9, k + 1, t + 1);
    }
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
    groupBox_7->hide();
    for (QLabel *l : {label514_t, label514_d, label515_t, label515_d, label516_t, label516_d})
        l->hide();
    for (QLabel *l : {label519_t, label519_d, label510_t, label510_d, label511_t, label511_d})
        l->setText(QString());
}

void gatewayForm::setSipHeadersVisible(bool visible)
{
    for (int n = 0; n < 32; ++n)
        m_sipHeaders[n]->setVisible(visible);
    if (!(sfpMode && visible)) {
        for (int n = 32; n < 39; ++n)
            m_sipHeaders[n]->setVisible(visible);
    }
}

void gatewayForm::setMediaCore0ExtraVisible(bool visible)
{
    for (int c = 1; c < 6; ++c)
        m_sipRowLabels[c]->setVisible(visible);
    for (int i = 32; i < 234; ++i)
        sipChannelLamps[i]->setVisible(visible);
}

void gatewayForm::setMediaCore0Visible(bool visible)
{
    setMediaCore0ExtraVisible(visible);
    m_sipRowLabels[0]->setVisible(visible);
    for (int i = 0; i < 32; ++i)
        sipChannelLamps[i]->setVisible(visible);
    if (visible || !mediaCoreShown[1])
        setSipHeadersVisible(visible);
    mediaCoreShown[0] = visible;
}

void gatewayForm::setMediaCore1Visible(bool visible)
{
    for (int c = 6; c < 12; ++c)
        m_sipRowLabels[c]->setVisible(visible);
    for (int i = 234; i < 468; ++i)
        sipChannelLamps[i]->setVisible(visible);
    if (visible || !mediaCoreShown[0])
        setSipHeadersVisible(visible);
    mediaCoreShown[1] = visible;
}

void gatewayForm::setGatewaySipPartsVisible(bool visible)
{
    setMediaCore0ExtraVisible(visible);
    setMediaCore1Visible(visible);
    for (int n = 32; n < 39; ++n)
        m_sipHeaders[n]->setVisible(visible);
}

void gatewayForm::descriptionWork(const QString &description)
{
    if (description.isEmpty()) {
        groupBox_Descrpt->hide();
        label_Descrpt->hide();
        return;
    }
    groupBox_Descrpt->show();
    label_Descrpt->show();
    label_Descrpt->setTextFormat(Qt::PlainText);
    label_Descrpt->setText(description);
}

void gatewayForm::updateDevice(GatewayDesc *node)
{
    const QString path = nodePath(node);
    label->setTextFormat(Qt::PlainText); // names are shown as written, never as markup
    label->setText(path);
    label_3->setText(node->ipaddr.toString());
    titleName = path;
    if (ownWindow)
        setWindowTitle(path + QStringLiteral(" : ") + node->ipaddr.toString());
}

void gatewayForm::setCurrentTab(int index) { tabDeviceWidget->setCurrentIndex(index); }

int gatewayForm::currentTab() { return tabDeviceWidget->currentIndex(); }

void gatewayForm::applySettings(SettingDialog *settings)
{
    QFont f = font();
    f.setPointSize(settings->fontSize);
    setFont(f);
    QSize side;
    if (ColorTable::iconSizeFor(settings->treeIconSize, &side)) {
        toolButton_confirm->setIconSize(side);
        toolButton_WEB->setIconSize(side);
    }
    pollInterval = settings->flagInterval ? settings->commonInterval : settings->gatInterval;
    sfpPollInterval = settings->sfpInterval;
}

void gatewayForm::switchTransmit()
{
    for (bool &polled : pagePolled)
        polled = false;
    qDebug() << "switchTransmit" << (desc ? desc->name : QString());
}

void gatewayForm::showLostConnection()
{
    (sfpMode ? label518_d : label519_d)->setText(tr("Down"));
    showLostConnectionTab();
}

void gatewayForm::restoreConnection()
{
    resetTypeCheck();
    queue(GatewayRequests::deviceType());
    sltAcknowlageLostConnGateway();
}

void gatewayForm::showEventText() { textEdit->append(event.text); }

void gatewayForm::scrollLogToEnd()
{
    QTextCursor cursor = textEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    textEdit->setTextCursor(cursor);
}

void gatewayForm::showLostConnectionTab()
{
    if (lostTabArmed) {
        lostTabArmed = false;
        tabDeviceWidget->addTab(tab_lost_conn, QIcon(QStringLiteral(":/resource/icons8-monitor_red_x-40.png")),
                                QString());
        tabDeviceWidget->setCurrentWidget(tab_lost_conn);
    }
    tabDeviceWidget->setEnabled(true);
}

void gatewayForm::sltAcknowlageLostConnGateway()
{
    lostTabArmed = true;
    const int index = tabDeviceWidget->indexOf(tab_lost_conn);
    if (index >= 0)
        tabDeviceWidget->removeTab(index);
    tabDeviceWidget->setCurrentWidget(tab);
    tabDeviceWidget->setEnabled(!isConnectionLost());
}

void gatewayForm::closeEvent(QCloseEvent *e)
{
    ownWindowPos = pos();
    switchTransmit();
    ownWindow = false;
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------- polling

void gatewayForm::queue(const GatewayRequest &request) { addRequest(new SnmpOid(request.oid), request.code); }

void gatewayForm::queue(const QList<GatewayRequest> &requests)
{
    for (const GatewayRequest &r : requests)
        queue(r);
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

void gatewayForm::timerEvent(QTimerEvent *) { pollTick(); }

void gatewayForm::pollTick()
{
    if (--pollCountdown > 0) {
        sendNextRequest();
        return;
    }
    pollCountdown = sfpMode ? sfpPollInterval : pollInterval;
    if (!desc || !desc->stopComm)
        return;
    if (requestPending) {
        sendNextRequest();
        return;
    }
    if (typeConfirmed) {
        requestE1States(sfpMode);
        if (pagePolled[0])
            requestDeviceParameters();
        if (pagePolled[1])
            requestDChannelStates(sfpMode);
        if (pagePolled[2])
            requestTdmStates(sfpMode);
        if (pagePolled[3])
            requestSipStates();
    } else {
        queue(GatewayRequests::deviceType());
    }
    sendNextRequest();
}

void gatewayForm::tabSelected(int index)
{
    qDebug() << metaObject()->className() << "tabSelected";
    if (isConnectionLost() && !lostTabArmed)
        tabDeviceWidget->setCurrentWidget(tab_lost_conn);
    if (!typeConfirmed)
        return;
    switchTransmit();
    switch (index) {
    case 0:
        descriptionWork(desc ? desc->descrpt : QString());
        pagePolled[0] = true;
        requestDeviceParameters();
        break;
    case 1:
        pagePolled[1] = true;
        requestE1States(sfpMode);
        requestDChannelStates(sfpMode);
        break;
    case 2:
        pagePolled[2] = true;
        requestTdmStates(sfpMode);
        break;
    case 3:
        pagePolled[3] = true;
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
        label_9->setText(tr("SFP VoIP Converter"));
        setGatewaySipPartsVisible(false);
    } else {
        queue(GatewayRequests::macAddress(false));
    }
    requestE1States(false);
    queue(GatewayRequests::dChannelStates(false, streamPresent));
    requestDeviceParameters();
    queue(GatewayRequests::tdmStates(false, streamPresent));
    requestSipStates();
    tabDeviceWidget->setEnabled(true);
}

// ---------------------------------------------------------------- answers

int gatewayForm::processSnmpRequest(int reqId, int value, int index)
{
    requestTimer->stop();
    setLostConnection(false);
    if (reqId != requestId)
        qDebug() << __FILE__ << __LINE__ << "request does not much respond req_id = " << reqId;
    else if (desc && desc->stopComm)
        handleIntegerAnswer(value, index);
    requestId = 0;
    requestPending = false;
    sendNextRequest();
    return 0;
}

void gatewayForm::handleIntegerAnswer(int v, int i)
{
    using namespace GatewayRequests;
    const bool absent = v == -1;
    quint32 colour = 0;
    const int code = requestCode;
    switch (code) {
    case Timeslot:
        if (i >= 1 && i <= TimeslotCount && GatewayDecode::timeslotColor(v, &colour))
            timeslotLamps[i - 1]->setColor(rgb(colour));
        return;
    case SipChannel:
        if (i < 1 || i > SipChannelCount)
            return;
        sipChannelLamps[i - 1]->setVisible(!absent);
        if (!absent && GatewayDecode::sipChannelColor(v, &colour))
            sipChannelLamps[i - 1]->setColor(rgb(colour));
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
            sipChannelLamps[i - 1]->setColor(rgb(colour));
        return;
    }
    case E1StateFirst:
        if (absent) {
            typeNotSupported = false;
            setTypeMismatch(true);
            return;
        }
        if (typeNotSupported)
            queue(sfpMode ? e1State(1) : macAddress(false));
        e1StreamAnswer(0, v);
        return;
    case E1StateFirst + 1:
        if (typeNotSupported) {
            typeNotSupported = false;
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
            dChannelLamps[i - 1]->setColor(rgb(colour));
        }
        return;
    case MacAddress:
        if (absent && typeNotSupported) {
            typeNotSupported = false;
            setTypeMismatch(!sfpMode);
            if (sfpMode)
                startPolling();
        }
        return;
    case DeviceType:
        if (BaseDevice::processSnmpRequest(requestId, v, i) != 0 && typeNotSupported)
            queue(e1State(0));
        return;
    default:
        break;
    }
    if (code > E1StateFirst + 1 && code <= E1StateLast) {
        absent ? hideStream(code - E1StateFirst) : e1StreamAnswer(code - E1StateFirst, v);
        return;
    }
    const GatewayDecode::LabelUpdate u = GatewayDecode::labelAnswer(code, v, &memoryUnit);
    if (u.action == GatewayDecode::LabelUpdate::None)
        return;
    QLabel *value = findChild<QLabel *>(QLatin1String(u.label));
    QLabel *title = u.title ? findChild<QLabel *>(QLatin1String(u.title)) : nullptr;
    if (!value)
        return;
    switch (u.action) {
    case GatewayDecode::LabelUpdate::SetText: value->setText(u.text); break;
    case GatewayDecode::LabelUpdate::Clear: value->setText(QString()); break;
    case GatewayDecode::LabelUpdate::Enable:
    case GatewayDecode::LabelUpdate::Disable: {
        const bool on = u.action == GatewayDecode::LabelUpdate::Enable;
        value->setEnabled(on);
        if (title)
            title->setEnabled(on);
        value->setText(u.text);
        break;
    }
    default: break;
    }
}

void gatewayForm::e1StreamAnswer(int k, int v)
{
    m_e1Headers[k]->show();
    e1StatusLamps[k]->show();
    dChannelLamps[k]->show();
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
    e1StatusLamps[k]->hide();
    dChannelLamps[k]->hide();
    m_e1Headers[k]->hide();
}

void gatewayForm::setE1LampColor(int stream, int state)
{
    quint32 colour = 0;
    if (stream >= 0 && stream < 16 && GatewayDecode::e1StateColor(state, &colour))
        e1StatusLamps[stream]->setColor(rgb(colour));
}

void gatewayForm::showFirstStreamRow()
{
    m_tdmRowLabels[0]->show();
    for (int t = 0; t < 32; ++t)
        timeslotLamps[t]->show();
    horizontalLayout_2->setEnabled(true);
}

void gatewayForm::setStreamRowVisible(int stream, bool visible)
{
    if (stream < 1 || stream > 15)
        return;
    m_tdmRowLabels[stream]->setVisible(visible);
    for (int t = 0; t < 32; ++t)
        timeslotLamps[stream * 32 + t]->setVisible(visible);
}

void gatewayForm::processSnmpRequestString(int reqId, const QString &value, int)
{
    requestTimer->stop();
    setLostConnection(false);
    if (reqId != requestId) {
        qDebug() << __FILE__ << __LINE__ << "request does not much respond req_id = " << reqId;
    } else if (desc && desc->stopComm && requestCode == GatewayRequests::MacAddress) {
        bool show = true;
        if (typeNotSupported) {
            typeNotSupported = false;
            setTypeMismatch(sfpMode);
            show = !sfpMode;
            if (show)
                startPolling();
        }
        if (show)
            label_5->setText(GatewayDecode::macText(value));
    }
    requestId = 0;
    requestPending = false;
    sendNextRequest();
}
