// The XEL-08 form's side of the TCP link: the form that holds a controller's
// link polls it with status requests instead of SNMP, takes its status frames
// into the same displays, events and alarms as the SNMP answers, and writes the
// settings and commands over it. The link itself (reading frames, identities,
// the limits on unidentified connections) is XelLink and XelLinkServer.
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidgetItem>

#include <limits>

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
        updateLinkLocks();
    });
    firstStatusFrame = true;
    if (m_callInTimer)
        m_callInTimer->stop(); // called in
    updateLinkLocks();
    // The link server has read the identity frame before handing the link out:
    // it is the device's answer here as well. A stand-in form hands the link on
    // from infoReady and is done with it.
    if (link->isIdentified()) {
        takeIdentity(link->identity(), link->name());
        if (m_link != link)
            return;
        updateTcpProgress();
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
    if (link)
        updateLinkLocks();
    return link;
}

namespace {

// What a save over the link can write: a node with an address has had all its
// settings read over SNMP; one known only from its link has what its status
// frames bring, and never the inputs' control modes or the loops' sound, which no
// frame carries.
const char *const neverOnLink[] = {"comboBox220V1Cnt", "comboBox220V2Cnt", "checkBox_snd1",
                                   "checkBox_snd2",    "checkBox_snd3",    "checkBox_snd4"};
const char *const inStatusFrame[] = {"comboBox_Tp1",   "comboBox_Tp2",        "comboBox_Tp3",
                                     "comboBox_Tp4",   "spinBoxHumLwr",       "spinBoxHumUpr",
                                     "spinBoxTempLwr", "spinBoxTempUpr",      "doubleSpinBoxBtrLwr",
                                     "comboBoxSelect", "doubleSpinBoxBtrUpr", "spinBoxTim"};

} // namespace

// The controls whose value a save would keep in the station but not send are
// disabled while that is so, their tooltip saying why.
void XelForm::updateLinkLocks()
{
    const bool linkOnly = m_link && desc && desc->ipaddr.isNull();
    const QString notCarried = tr("Not written to this device: its link does not report this setting");
    for (const char *name : neverOnLink)
        setFieldLocked(QLatin1String(name), linkOnly, notCarried);
    const QString noStatus = tr("Not written to this device until it has sent its status over the link");
    for (const char *name : inStatusFrame)
        setFieldLocked(QLatin1String(name), linkOnly && !m_linkStatusRead, noStatus);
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
        // The name comes with the identity only to a node that has none yet; a
        // node the operator knows keeps its name whatever a connection claims.
        if (desc->macID == 0) {
            desc->macID = qint64(identity);
            desc->name = name;
            updateDevice(desc);
            if (desc->treeItem)
                desc->treeItem->setText(0, name);
        } else if (name != desc->name) {
            qDebug() << "XelForm" << "identity" << identity << "reports the name" << XelTraps::escapeControls(name)
                     << "; the node keeps" << XelTraps::escapeControls(desc->name);
        }
        qDebug() << "XelForm" << "identity" << identity << XelTraps::escapeControls(name) << "on"
                 << (m_link ? m_link->peerText() : QString());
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
    const bool storedDiffers = firstStatusFrame && recordDiffersFrom(st);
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
    const bool changed = auxPowerMode != st.auxPowerMode || loopPowerOffTime != st.loopPowerOffTime;
    auxPowerMode = st.auxPowerMode;
    loopPowerOffTime = st.loopPowerOffTime;
    if (!m_linkStatusRead) {
        m_linkStatusRead = true;
        updateLinkLocks();
    }
    // The settings widgets take the device's values once per link; later frames
    // leave them as the operator has them. The stored record takes them too, so
    // that a node known only from its link keeps the device's settings, not zeros.
    if (firstStatusFrame) {
        recordToWidgets();
        firstStatusFrame = false;
        if (changed || storedDiffers)
            emit signSaveXEL(desc);
    }
}

void XelForm::pollLink()
{
    if (!m_link)
        return;
    // What is left of an earlier answer is no start of the answer to this
    // request: a device sending short frames must not have them joined.
    m_link->dropPartialFrame();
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

// The start-up load's: a node without an address is reached only when its
// controller calls in over the link. At a start none has called yet; it counts
// as lost only once it has had the time to.
void XelForm::markLostWithoutAddress()
{
    awaitCallIn(linkGraceMs());
}

int XelForm::linkGraceMs() const
{
    const qint64 perPoll = qint64(qMax(0, pollInterval)) * m_pollTickMs + qMax(0, linkAnswerMs);
    const qint64 ms = qint64(qMax(0, linkIdentifyMs)) + qint64(qMax(1u, lostThreshold)) * perPoll;
    return int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

void XelForm::awaitCallIn(int graceMs)
{
    if (!desc || !desc->ipaddr.isNull())
        return;
    if (desc->macID == 0 || graceMs <= 0) {
        // No identity: no connection is ever given to this node.
        callInOver();
        return;
    }
    if (!m_callInTimer) {
        m_callInTimer = new QTimer(this);
        m_callInTimer->setSingleShot(true);
        connect(m_callInTimer, &QTimer::timeout, this, &XelForm::callInOver);
    }
    m_callInTimer->start(graceMs);
    qDebug() << "XelForm" << XelTraps::escapeControls(desc->name) << "waits" << graceMs
             << "ms for its controller to call in";
}

bool XelForm::awaitingCallIn() const
{
    return m_callInTimer && m_callInTimer->isActive();
}

void XelForm::callInOver()
{
    if (m_callInTimer)
        m_callInTimer->stop();
    // Called in and linked, given an address meanwhile, or lost already (its
    // link ended): nothing to add.
    if (!desc || !desc->ipaddr.isNull() || m_link || lost)
        return;
    if (desc->macID != 0)
        qWarning().noquote() << "XelForm" << XelTraps::escapeControls(desc->name) << "identity"
                             << QString::number(desc->macID) << "has not called in over the link; it counts as lost";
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
    s.ac220Control[0] = comboValue(QStringLiteral("comboBox220V1Cnt"));
    s.ac220Control[1] = comboValue(QStringLiteral("comboBox220V2Cnt"));
    s.auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
    s.loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
    // A node with an address has had its settings read over SNMP; one known only
    // from its link has what its status frames brought, and never the inputs'
    // control modes, which no status frame carries.
    const bool readOverSnmp = desc && !desc->ipaddr.isNull();
    s.statusValuesKnown = readOverSnmp || m_linkStatusRead;
    s.ac220Known = readOverSnmp;
    if (!s.statusValuesKnown || !s.ac220Known) {
        qWarning().noquote() << "XelForm" << "settings of" << XelTraps::escapeControls(desc ? desc->name : QString())
                             << "never read from the device are not written to it:"
                             << (s.statusValuesKnown ? QString() : QStringLiteral("thresholds, loop types, output"))
                             << (s.ac220Known ? QString() : QStringLiteral("220 V input control, loop sound"));
        // The form says what the save kept but did not send.
        QStringList kept;
        if (!s.ac220Known)
            kept << tr("the 220 V inputs' control") << tr("the loops' sound");
        if (!s.statusValuesKnown)
            kept << tr("loop types, thresholds, auxiliary power output and loop power off time (no status from the "
                       "device yet)");
        event.text = eventPrefix() + tr(" - Not written to the device, never read from it over the link: %1")
                                         .arg(kept.join(QStringLiteral(", ")));
        showEventText();
    }
    updateLinkLocks();
    m_link->writeSettings(s);
    pollTick();
}

// Whether the stored settings that a status frame carries differ from it.
bool XelForm::recordDiffersFrom(const XelStatusFrame &st) const
{
    for (int i = 0; i < 4; ++i)
        if (stubType[i] != st.loopType[i])
            return true;
    return alarms.humidLowVal != st.humidLow || alarms.humidHighVal != st.humidHigh
           || alarms.extLowValue != st.tempLow || alarms.extHighValue != st.tempHigh
           || voltsToTenths(alarms.voltLowVal) != st.voltLow || voltsToTenths(alarms.voltHighVal) != st.voltHigh;
}
