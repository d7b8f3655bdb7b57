// The XEL-08 form's side of the TCP link: what the link session (XelLinkSession)
// hands to the form. The form holding a controller's link takes its status frames
// into the same displays, events and alarms as the SNMP answers.
#include <QDebug>
#include <QTimer>
#include <QTreeWidgetItem>

#include "core/gatewaydesc.h"
#include "forms/messageboxes.h"
#include "xel/xellink.h"
#include "xel/xellinkframe.h"
#include "xel/xelform.h"
#include "xel/xeltraps.h"

void XelForm::attachTcpLink(XelLink *link)
{
    m_linkSession.attach(link);
}

XelLink *XelForm::tcpLink() const
{
    return m_linkSession.link();
}

XelLink *XelForm::takeTcpLink()
{
    return m_linkSession.take();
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
void XelForm::lockLinkSettings(bool notCarried, bool noStatusYet)
{
    const QString notCarriedTip = tr("Not written to this device: its link does not report this setting");
    for (const char *name : neverOnLink)
        setFieldLocked(QLatin1String(name), notCarried, notCarriedTip);
    const QString noStatus = tr("Not written to this device until it has sent its status over the link");
    for (const char *name : inStatusFrame)
        setFieldLocked(QLatin1String(name), noStatusYet, noStatus);
}

void XelForm::linkDropped()
{
    showStatSettingsTabs();
}

void XelForm::linkIdentity(quint64 identity, const QString &name, const QString &peer)
{
    if (desc()) {
        // The name comes with the identity only to a node that has none yet; a
        // node the operator knows keeps its name whatever a connection claims.
        // A controller that reports no name is named after its identity.
        const QString given = XelLinkFrame::nodeName(identity, name);
        if (desc()->macID == 0) {
            desc()->macID = qint64(identity);
            renameNode(given);
        } else if (desc()->name.trimmed().isEmpty()) {
            // Stored without a name (as a controller that reported none used
            // to be): it takes one now, and the station keeps it.
            renameNode(given);
            emit signSaveXEL(desc());
        } else if (name != desc()->name) {
            qDebug() << "XelForm" << "identity" << identity << "reports the name" << XelTraps::escapeControls(name)
                     << "; the node keeps" << XelTraps::escapeControls(desc()->name);
        }
        qDebug() << "XelForm" << "identity" << identity << XelTraps::escapeControls(name) << "on" << peer;
    }
    emit infoReady(this);
}

// Any frame of the link is a sign of life and answers an outstanding status
// request. An SNMP request in flight (a node with an address) keeps its own wait.
void XelForm::linkAnswered()
{
    if (requestId() == 0) {
        requestTimer()->stop();
        setRequestPending(false);
    }
    setLostConnection(false);
}

void XelForm::linkLost()
{
    if (lostThreshold() > 0 && lostCount() + 1 < lostThreshold())
        setLostCount(lostThreshold() - 1);
    setLostConnection(true);
}

bool XelForm::nodeLost() const
{
    return deviceLost();
}

void XelForm::awaitLinkAnswer(int ms)
{
    startRequestTimer(ms);
    setRequestPending(true);
}

void XelForm::pollNow()
{
    pollTick();
}

void XelForm::showLinkSaveProblem(const QString &text)
{
    // One box per form, its text the last save's: the form and the poll go on
    // meanwhile.
    showWarningLater(this, tr("XEL Dozidez"), text, QStringLiteral("linkSaveBox"));
}

void XelForm::linkStatus(const XelStatusFrame &st, bool first)
{
    const bool storedDiffers = first && recordDiffersFrom(st);
    for (int i = 0; i < 4; ++i) {
        m_stubType[i] = st.loopType[i];
        setLoopState(i, st.loopState[i]);
    }
    m_alarms.humidLowVal = st.humidLow;
    m_alarms.humidHighVal = st.humidHigh;
    setHumidity(st.humidity);
    m_alarms.extLowValue = st.tempLow;
    m_alarms.extHighValue = st.tempHigh;
    setTemperature(st.temperature);
    m_alarms.voltLowVal = st.voltLow / 10.0;
    m_alarms.voltHighVal = st.voltHigh / 10.0;
    setBatteryVoltage(st.voltage);
    setInput220State(0, st.input220State[0]);
    setInput220State(1, st.input220State[1]);
    const bool changed = m_auxPowerMode != st.auxPowerMode || m_loopPowerOffTime != st.loopPowerOffTime;
    m_auxPowerMode = st.auxPowerMode;
    m_loopPowerOffTime = st.loopPowerOffTime;
    // The settings widgets take the device's values once per link; later frames
    // leave them as the operator has them. The stored record takes them too, so
    // that a node known only from its link keeps the device's settings, not zeros.
    if (first) {
        recordToWidgets();
        if (changed || storedDiffers)
            emit signSaveXEL(desc());
    }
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
    return m_linkSession.graceMs(pollInterval(), m_pollTickMs, lostThreshold());
}

void XelForm::awaitCallIn(int graceMs)
{
    m_linkSession.awaitCallIn(graceMs);
}

bool XelForm::awaitingCallIn() const
{
    return m_linkSession.awaitingCallIn();
}

XelLinkSettings XelForm::linkSettings() const
{
    XelLinkSettings s;
    for (int i = 0; i < 4; ++i)
        s.loopType[i] = comboValue(QStringLiteral("comboBox_Tp%1").arg(i + 1));
    s.humidLow = spinValue(QStringLiteral("spinBoxHumLwr"));
    s.humidHigh = spinValue(QStringLiteral("spinBoxHumUpr"));
    s.tempLow = spinValue(QStringLiteral("spinBoxTempLwr"));
    s.tempHigh = spinValue(QStringLiteral("spinBoxTempUpr"));
    s.voltLow = m_alarms.voltLowVal;
    s.voltHigh = m_alarms.voltHighVal;
    s.ac220Control[0] = comboValue(QStringLiteral("comboBox220V1Cnt"));
    s.ac220Control[1] = comboValue(QStringLiteral("comboBox220V2Cnt"));
    s.auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
    s.loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
    return s;
}

// Whether the stored settings that a status frame carries differ from it.
bool XelForm::recordDiffersFrom(const XelStatusFrame &st) const
{
    for (int i = 0; i < 4; ++i)
        if (m_stubType[i] != st.loopType[i])
            return true;
    return m_alarms.humidLowVal != st.humidLow || m_alarms.humidHighVal != st.humidHigh
           || m_alarms.extLowValue != st.tempLow || m_alarms.extHighValue != st.tempHigh
           || voltsToTenths(m_alarms.voltLowVal) != st.voltLow || voltsToTenths(m_alarms.voltHighVal) != st.voltHigh;
}
