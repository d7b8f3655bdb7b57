// The XEL-08 form's side of the TCP link: the form that holds a controller's
// link polls it with status requests instead of SNMP, takes its status frames
// into the same displays, events and alarms as the SNMP answers, and writes the
// settings and commands over it. The link itself (reading frames, identities,
// the limits on unidentified connections) is XelLink and XelLinkServer.
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidgetItem>

#include "tree/gatewaydesc.h"
#include "xel/xellink.h"
#include "xel/xellinkframe.h"
#include "xel/xelform.h"
#include "xel/xeltraps.h"

void XelForm::attachTcpLink(XelLink *link)
{
    if (!link || link == m_link)
        return;
    // A second connection of the same controller replaces the first.
    dropTcpLink(true);
    m_link = link;
    tcpSocket = link->socket();
    connect(link, &XelLink::answered, this, &XelForm::updateTcpProgress);
    connect(link, &XelLink::statusReceived, this,
            [this](XelLink *, const XelStatusFrame &status) { takeStatusFrame(status); });
    connect(link, &XelLink::identityReceived, this,
            [this](XelLink *, quint64 identity, const QString &name) { takeIdentity(identity, name); });
    connect(link, &XelLink::closed, this,
            [this] { updateTcpError(QAbstractSocket::RemoteHostClosedError); });
    // A link freed with its server (the window closing first) leaves no socket behind.
    connect(link, &QObject::destroyed, this, [this] {
        m_link = nullptr;
        tcpSocket = nullptr;
    });
    firstStatusFrame = true;
    // A stand-in form hands the link on from infoReady and is done with it.
    if (link->isIdentified()) {
        takeIdentity(link->identity(), link->name());
        if (m_link != link)
            return;
    }
    link->sendGetData();
    qDebug() << "send GET 0xFE 11";
}

XelLink *XelForm::tcpLink() const
{
    return m_link;
}

XelLink *XelForm::takeTcpLink()
{
    XelLink *link = m_link;
    if (link)
        link->disconnect(this);
    m_link = nullptr;
    tcpSocket = nullptr;
    return link;
}

void XelForm::dropTcpLink(bool close)
{
    XelLink *link = takeTcpLink();
    if (!link)
        return;
    showStatSettingsTabs();
    if (close)
        link->close();
}

void XelForm::takeIdentity(quint64 identity, const QString &name)
{
    macIdLow = quint32(identity & 0xffffffffu);
    macIdHigh = quint32((identity >> 32) & 0xffffu);
    if (desc) {
        desc->macID = qint64(identity);
        desc->name = name;
        qDebug() << "XelForm" << "identity" << identity << XelTraps::escapeControls(name) << "on"
                 << (m_link ? m_link->peerText() : QString());
        updateDevice(desc);
        if (desc->treeItem)
            desc->treeItem->setText(0, name);
    }
    emit infoReady(this);
}

// Any frame of the link is a sign of life and answers an outstanding status
// request. An SNMP request in flight (a node with an address) keeps its own wait.
void XelForm::updateTcpProgress()
{
    if (requestId == 0) {
        requestTimer->stop();
        requestPending = false;
    }
    setLostConnection(false);
}

void XelForm::takeStatusFrame(const XelStatusFrame &st)
{
    // As with the SNMP answers: a node whose communication is stopped takes
    // nothing from its device.
    if (!desc || !desc->stopComm)
        return;
    for (int i = 0; i < 4; ++i) {
        stubType[i] = st.loopType[i];
        setLoopState(i, st.loopState[i]);
    }
    alarms.humidLowVal = st.humidLow;
    alarms.humidHighVal = st.humidHigh;
    setHumidity(st.humidity);
    alarms.extLowValue = st.tempLow;
    alarms.extHighValue = st.tempHigh;
    setTemperature(st.temperature);
    alarms.voltLowVal = st.voltLow / 10.0;
    alarms.voltHighVal = st.voltHigh / 10.0;
    setBatteryVoltage(st.voltage);
    setInput220State(0, st.input220State[0]);
    setInput220State(1, st.input220State[1]);
    auxPowerMode = st.auxPowerMode;
    loopPowerOffTime = st.loopPowerOffTime;
    // The settings widgets take the device's values once per link; later frames
    // leave them as the operator has them.
    if (firstStatusFrame) {
        recordToWidgets();
        firstStatusFrame = false;
    }
}

void XelForm::pollLink()
{
    if (!m_link)
        return;
    m_link->sendGetData();
    qDebug() << "send GET DATA";
    startRequestTimer(linkAnswerMs);
    requestPending = true;
}

void XelForm::updateTcpError(QAbstractSocket::SocketError)
{
    qDebug() << "tcpConnection error";
    dropTcpLink(false);
    // The node counts as lost at once, whatever the number of repetitions: with
    // the link gone nothing else would ever find out.
    if (lostThreshold > 0 && lostCount + 1 < lostThreshold)
        lostCount = lostThreshold - 1;
    setLostConnection(true);
}

void XelForm::markLostWithoutAddress()
{
    if (!desc || !desc->ipaddr.isNull())
        return;
    if (lostThreshold > 0 && lostCount + 1 < lostThreshold)
        lostCount = lostThreshold - 1;
    setLostConnection(true);
}

void XelForm::writeSettingsTcp()
{
    if (!m_link)
        return;
    XelLinkSettings s;
    for (int i = 0; i < 4; ++i)
        s.loopType[i] = comboValue(QStringLiteral("comboBox_Tp%1").arg(i + 1));
    s.humidLow = spinValue(QStringLiteral("spinBoxHumLwr"));
    s.humidHigh = spinValue(QStringLiteral("spinBoxHumUpr"));
    s.tempLow = spinValue(QStringLiteral("spinBoxTempLwr"));
    s.tempHigh = spinValue(QStringLiteral("spinBoxTempUpr"));
    s.voltLow = alarms.voltLowVal;
    s.voltHigh = alarms.voltHighVal;
    // The control modes as the record holds them: an input that is not fitted
    // keeps its mode 3, as the SNMP upload sends it, and is not switched off.
    s.ac220Conf[0] = ac220Conf[0];
    s.ac220Conf[1] = ac220Conf[1];
    s.auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
    s.loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
    m_link->writeSettings(s);
    pollTick();
}
