#include "xel/xellinksession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTcpSocket>

#include <limits>

#include "core/gatewaydesc.h"
#include "xel/xellink.h"
#include "xel/xeltraps.h"

namespace {

QString linkTr(const char *text)
{
    return QCoreApplication::translate("XelForm", text);
}

// The node's name as a box names it: plain, and no longer than a line of the
// box holds even where it has no blank to break at.
QString boxName(const GatewayDesc *node)
{
    constexpr int Most = 48;
    const QString name = XelTraps::escapeControls(node ? node->name : QString());
    if (name.size() <= Most)
        return name;
    return name.left(Most / 2) + QChar(0x2026) + name.right(Most / 2 - 1);
}

// The end of every box about a save that did not reach the device.
QString nothingFollows()
{
    return linkTr(QT_TRANSLATE_NOOP("XelForm", "Nothing is sent by itself when the device calls in: the form then "
                                               "shows the device's own settings; save again then."));
}

} // namespace

XelLinkSession::XelLinkSession(Host &host) : m_host(host)
{
    m_callInTimer.setSingleShot(true);
    connect(&m_callInTimer, &QTimer::timeout, this, &XelLinkSession::callInOver);
}

XelLinkSession::~XelLinkSession() = default;

void XelLinkSession::attach(XelLink *link)
{
    if (!link || link == m_link)
        return;
    // A second connection of the same controller replaces the first.
    drop(true);
    m_link = link;
    connect(link, &XelLink::answered, this, [this] { m_host.linkAnswered(); });
    connect(link, &XelLink::statusReceived, this, [this](XelLink *, const XelStatusFrame &status) {
        statusArrived();
        takeStatus(status);
    });
    connect(link, &XelLink::identityReceived, this, [this](XelLink *, quint64 identity, const QString &name) {
        m_host.linkIdentity(identity, name, m_link ? m_link->peerText() : QString());
    });
    connect(link, &XelLink::closed, this, &XelLinkSession::closed);
    // A link freed with its server (the window closing first) leaves no socket behind.
    connect(link, &QObject::destroyed, this, [this] {
        m_link = nullptr;
        m_save.clear();
        updateLocks();
    });
    m_firstStatus = true;
    m_save.clear();
    m_callInTimer.stop(); // called in
    updateLocks();
    // The link server has read the identity frame before handing the link out:
    // it is the device's answer here as well. A stand-in form hands the link on
    // from infoReady and is done with it.
    if (link->isIdentified()) {
        m_host.linkIdentity(link->identity(), link->name(), link->peerText());
        if (m_link != link)
            return;
        m_host.linkAnswered();
    }
    link->sendGetData();
    qDebug() << "send GET 0xFE 11";
}

XelLink *XelLinkSession::take()
{
    XelLink *link = m_link;
    if (link)
        link->disconnect(this);
    m_link = nullptr;
    m_save.clear();
    if (link)
        updateLocks();
    return link;
}

void XelLinkSession::drop(bool close)
{
    if (!m_link)
        return;
    // What left the station is counted before the link closes, which drops the rest.
    const XelLinkSave::Report cut = m_save.linkGone(m_link->handedOverBytes());
    XelLink *link = take();
    m_host.linkDropped();
    if (close)
        link->close();
    tellSaveCutShort(cut);
}

void XelLinkSession::updateLocks()
{
    const GatewayDesc *node = m_host.node();
    const bool linkOnly = m_link && node && node->ipaddr.isNull();
    m_host.lockLinkSettings(linkOnly, linkOnly && !m_statusRead);
}

void XelLinkSession::takeStatus(const XelStatusFrame &status)
{
    // As with the SNMP answers: a node whose communication is stopped takes
    // nothing from its device.
    const GatewayDesc *node = m_host.node();
    if (!node || !node->stopComm)
        return;
    const bool first = m_firstStatus;
    m_firstStatus = false;
    m_host.linkStatus(status, first);
    if (!m_statusRead) {
        m_statusRead = true;
        updateLocks();
    }
}

void XelLinkSession::poll()
{
    if (!m_link)
        return;
    // What is left of an earlier answer is no start of the answer to this
    // request: a device sending short frames must not have them joined.
    m_link->dropPartialFrame();
    m_link->sendGetData();
    m_save.requestWritten();
    qDebug() << "send GET DATA";
    m_host.awaitLinkAnswer(m_answerMs);
}

void XelLinkSession::statusArrived()
{
    if (!m_save.statusReceived())
        return;
    const GatewayDesc *node = m_host.node();
    qDebug() << "XelForm" << XelTraps::escapeControls(node ? node->name : QString())
             << "the device answered after the settings saved over the link";
    m_host.logEvent(linkTr(QT_TRANSLATE_NOOP("XelForm", " - The device confirmed the settings saved over the link")));
}

void XelLinkSession::closed()
{
    qDebug() << "tcpConnection error";
    drop(false);
    // The node counts as lost at once, whatever the number of repetitions: with
    // the link gone nothing else would ever find out.
    m_host.linkLost();
}

int XelLinkSession::graceMs(int pollTicks, int tickMs, uint lostThreshold) const
{
    const qint64 perPoll = qint64(qMax(0, pollTicks)) * tickMs + qMax(0, m_answerMs);
    const qint64 ms = qint64(qMax(0, m_identifyMs)) + qint64(qMax(1u, lostThreshold)) * perPoll;
    return int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

void XelLinkSession::awaitCallIn(int graceMs)
{
    const GatewayDesc *node = m_host.node();
    if (!node || !node->ipaddr.isNull())
        return;
    if (node->macID == 0 || graceMs <= 0) {
        // No identity: no connection is ever given to this node.
        callInOver();
        return;
    }
    m_callInTimer.start(graceMs);
    qDebug() << "XelForm" << XelTraps::escapeControls(node->name) << "waits" << graceMs
             << "ms for its controller to call in";
}

void XelLinkSession::callInOver()
{
    m_callInTimer.stop();
    // Called in and linked, given an address meanwhile, or lost already (its
    // link ended): nothing to add.
    const GatewayDesc *node = m_host.node();
    if (!node || !node->ipaddr.isNull() || m_link || m_host.nodeLost())
        return;
    if (node->macID != 0)
        qWarning().noquote() << "XelForm" << XelTraps::escapeControls(node->name) << "identity"
                             << QString::number(node->macID) << "has not called in over the link; it counts as lost";
    m_host.linkLost();
}

void XelLinkSession::writeSettings()
{
    if (!m_link)
        return;
    XelLinkSettings s = m_host.linkSettings();
    // A node with an address has had its settings read over SNMP; one known only
    // from its link has what its status frames brought, and never the inputs'
    // control modes, which no status frame carries.
    const GatewayDesc *node = m_host.node();
    const bool readOverSnmp = node && !node->ipaddr.isNull();
    s.statusValuesKnown = readOverSnmp || m_statusRead;
    s.ac220Known = readOverSnmp;
    if (!s.statusValuesKnown || !s.ac220Known) {
        qWarning().noquote() << "XelForm" << "settings of" << XelTraps::escapeControls(node ? node->name : QString())
                             << "never read from the device are not written to it:"
                             << (s.statusValuesKnown ? QString() : QStringLiteral("thresholds, loop types, output"))
                             << (s.ac220Known ? QString() : QStringLiteral("220 V input control, loop sound"));
        // The form says what the save kept but did not send.
        QStringList kept;
        if (!s.ac220Known)
            kept << linkTr(QT_TRANSLATE_NOOP("XelForm", "the 220 V inputs' control"))
                 << linkTr(QT_TRANSLATE_NOOP("XelForm", "the loops' sound"));
        if (!s.statusValuesKnown)
            kept << linkTr(QT_TRANSLATE_NOOP("XelForm", "loop types, thresholds, auxiliary power output and loop power "
                                                        "off time (no status from the device yet)"));
        m_host.logEvent(linkTr(QT_TRANSLATE_NOOP("XelForm",
                                                 " - Not written to the device, never read from it over the link: %1"))
                            .arg(kept.join(QStringLiteral(", "))));
    }
    updateLocks();
    m_save.begin(s.frames(), m_link->queuedBytes(), m_link->unansweredStatusRequests());
    m_link->writeSettings(s);
    // The link may have gone while its frames were written: told by then.
    if (!m_link)
        return;
    m_host.pollNow();
}

void XelLinkSession::tellSaveCutShort(const XelLinkSave::Report &report)
{
    if (report.isEmpty())
        return;
    const GatewayDesc *node = m_host.node();
    const QString name = XelTraps::escapeControls(node ? node->name : QString());
    const QString notSent = report.notSent.join(QStringLiteral("; "));
    const QString unconfirmed = report.unconfirmed.join(QStringLiteral("; "));
    qWarning().noquote() << "XelForm" << name
                         << "settings save over the link cut short, the link went before the device confirmed it;"
                         << "not sent:" << (notSent.isEmpty() ? QStringLiteral("none") : notSent)
                         << "; sent, not confirmed:" << (unconfirmed.isEmpty() ? QStringLiteral("none") : unconfirmed)
                         << "; nothing is sent again";
    m_host.logEvent(linkTr(QT_TRANSLATE_NOOP(
        "XelForm", " - Settings save over the link cut short: the link went before the device confirmed it")));
    if (!report.notSent.isEmpty())
        m_host.logEvent(linkTr(QT_TRANSLATE_NOOP("XelForm", " - Not sent to the device: %1")).arg(notSent));
    if (!report.unconfirmed.isEmpty())
        m_host.logEvent(linkTr(QT_TRANSLATE_NOOP("XelForm", " - Sent, but not confirmed by the device: %1")).arg(unconfirmed));

    QStringList box;
    box << linkTr(QT_TRANSLATE_NOOP("XelForm", "%1: the settings save over the link was cut short, the link went "
                                               "before the device confirmed it."))
               .arg(boxName(node));
    if (!report.notSent.isEmpty())
        box << QString() << linkTr(QT_TRANSLATE_NOOP("XelForm", "Not sent:")) << report.notSent;
    if (!report.unconfirmed.isEmpty())
        box << QString() << linkTr(QT_TRANSLATE_NOOP("XelForm", "Sent, but not confirmed by the device:"))
            << report.unconfirmed;
    box << QString() << nothingFollows();
    m_host.showLinkSaveProblem(box.join(QLatin1Char('\n')));
}

void XelLinkSession::tellSaveNotConnected()
{
    const GatewayDesc *node = m_host.node();
    qWarning().noquote() << "XelForm" << XelTraps::escapeControls(node ? node->name : QString())
                         << "settings stored, not written: no address and no link";
    m_host.logEvent(linkTr(QT_TRANSLATE_NOOP(
        "XelForm", " - Settings not written to the device: it has no address and is not connected over its link")));
    m_host.showLinkSaveProblem(
        linkTr(QT_TRANSLATE_NOOP("XelForm", "%1: the settings are stored in the station, nothing was sent to the "
                                            "device: it has no address and is not connected over its link."))
            .arg(boxName(m_host.node()))
        + QStringLiteral("\n\n") + nothingFollows());
}

void XelLinkSession::resetStatistics()
{
    if (m_link)
        m_link->resetStatistics();
}

void XelLinkSession::disconnectLoopPower(int seconds)
{
    if (m_link)
        m_link->disconnectLoopPower(seconds);
}
