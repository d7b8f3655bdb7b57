#include "xel/xelconfigsession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "snmp/snmpmessage.h"
#include "xel/xeltraps.h"

namespace {

// The session's texts are the XEL-08 form's.
QString configTr(const char *text)
{
    return QCoreApplication::translate("XelForm", text);
}

QString escapedName(const GatewayDesc *node)
{
    return node ? XelTraps::escapeControls(node->name) : QString();
}

} // namespace

XelConfigSession::XelConfigSession(Host &host) : m_host(host) {}

void XelConfigSession::pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

bool XelConfigSession::isDownloadCode(int code)
{
    static const QList<int> codes = [] {
        QList<int> c;
        for (const XelRequests::Request &r : XelRequests::download())
            c << r.code;
        c << XelRequests::CtsLow << XelRequests::CtsHigh << XelRequests::CtsName;
        return c;
    }();
    return codes.contains(code);
}

// ---- download ----------------------------------------------------------------------

void XelConfigSession::startDownload()
{
    const GatewayDesc *node = m_host.node();
    m_questionWaits = false;
    m_downloading = true;
    m_downloadName = node ? node->name : QString();
    m_host.queue(XelRequests::download());
    m_host.setBusy(true);
    m_host.sendNext();
}

void XelConfigSession::finishDownload()
{
    m_downloading = false;
    m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - Settings read from the device")));
    m_host.saveNode();
    m_host.setBusy(false);
}

// A download is kept whole or not at all: a request left unanswered, or
// answered without a value, ends it. The rest of it is dropped, the form goes
// back to what the station has stored, and the poll goes on.
void XelConfigSession::downloadFailed(int code)
{
    m_downloading = false;
    m_host.dropQueued(&XelConfigSession::isDownloadCode);
    const GatewayDesc *node = m_host.node();
    if (node && node->name != m_downloadName)
        m_host.renameNode(m_downloadName);
    qWarning() << "downloadXelSettings" << escapedName(node) << "failed at request" << code << "; nothing stored";
    m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - Settings download failed (request %1 not answered), nothing stored"))
                        .arg(code));
    m_host.rereadNode();
    m_host.setBusy(false);
}

// ---- model check and upload --------------------------------------------------------

void XelConfigSession::checkModel(int mode)
{
    m_questionWaits = false;
    m_syncMode = mode;
    m_modelCheckPending = true;
    // The poll waits until the settings are written or the check failed.
    m_host.setBusy(true);
    // Without widgets the power settings were never read (the station does not
    // store them): the record takes the device's before the upload writes them.
    if (!m_host.widgetsBuilt())
        m_host.queue(XelRequests::powerSettings());
    m_host.queue(XelRequests::modelCheck());
    m_host.sendNext();
}

void XelConfigSession::modelAnswered(const QString &model)
{
    if (!m_modelCheckPending)
        return;
    if ((model == QLatin1String("XEL001") || model == QLatin1String("XEL002")) && (m_syncMode == 1 || m_syncMode == 2)) {
        if (m_modelAtNewAddress && takeNewAddress())
            return; // the power settings are read there first
        m_modelCheckPending = false;
        upload();
    } else {
        // A model answered as a number, or not at all, is no known model.
        modelCheckFailed(model);
    }
}

// Nothing of a save or a synchronisation is written to a device that does not
// report a known model; the operator is told, and the poll goes on.
void XelConfigSession::modelCheckFailed(const QString &model, bool answered)
{
    m_modelCheckPending = false;
    m_ctsUploadPending = false;
    QString why = model.isNull() ? configTr(QT_TRANSLATE_NOOP("XelForm", "the device did not report its model"))
                                 : configTr(QT_TRANSLATE_NOOP("XelForm", "unknown device model \"%1\""))
                                       .arg(XelTraps::escapeControls(model));
    if (m_modelAtNewAddress) {
        // Asked at both addresses: the device stays where the station had it.
        why = !answered ? configTr(QT_TRANSLATE_NOOP("XelForm", "the device answered neither at %1 nor at %2"))
                              .arg(m_addressOld.toString(), m_addressNew.toString())
                        : configTr(QT_TRANSLATE_NOOP("XelForm", "no answer at %1, and at %2 %3"))
                              .arg(m_addressOld.toString(), m_addressNew.toString(), why);
    }
    qWarning() << "checkXelModel" << escapedName(m_host.node()) << why;
    m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - Settings not written to the device: ")) + why);
    dropAddressChange(why);
    m_host.setBusy(false);
}

// Runs once the device has reported a known model. A save writes its CTS probe
// settings with their apply command first, then the full upload, and its
// address change last, so that every SET reaches the device where it is.
void XelConfigSession::upload()
{
    // A device on the TCP link gets its settings over the link.
    if (m_host.onLink())
        return;
    const bool save = m_syncMode == 1;
    const XelUpload::Values v = m_host.uploadValues();
    XelUpload::List sets;
    if (save && m_ctsUploadPending) {
        const XelUpload::Set apply = XelUpload::settings(v).constLast(); // E.5.2.1.0 = 1
        sets << XelUpload::ctsSettings(m_host.uploadProbes()) << apply;
    }
    sets << XelUpload::settings(v);
    if (save && !m_addressText.isEmpty())
        sets << XelUpload::addressChange(m_addressText);
    m_ctsUploadPending = false;

    // Checked as a whole first: a refused upload sends nothing at all.
    const QStringList problems = XelUpload::check(sets, v.desc);
    if (!problems.isEmpty()) {
        qWarning() << "sendToXelParam" << "settings not written:" << problems;
        m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - Settings not written to the device: "))
                        + problems.join(QStringLiteral("; ")));
        dropAddressChange(configTr(QT_TRANSLATE_NOOP("XelForm", "the settings were not written")));
        m_host.setBusy(false);
        return;
    }
    qDebug() << "sendToXelParam" << ":begin";
    const qsizetype moveAt = save && !m_addressText.isEmpty() ? sets.size() - 2 : sets.size();
    writeAndReport(sets, moveAt);
    GatewayDesc *node = m_host.node();
    if (moveAt < sets.size() && node) {
        m_addressText.clear();
        m_movedFrom = node->ipaddr;
        node->ipaddr = m_addressNew;
        // Until the device answers at its new address; deviceLost tells when it
        // does not within the lost threshold.
        m_awaitNewAddress = true;
    }
    m_host.setBusy(false);
    qDebug() << "sendToXelParam" << ":end";
}

void XelConfigSession::writeAndReport(const XelUpload::List &sets, qsizetype moveAt)
{
    QList<int> ids;
    ids.reserve(sets.size());
    for (qsizetype i = 0; i < sets.size(); ++i) {
        // The device takes the settings just applied before it is told to move.
        if (i == moveAt)
            pause(m_addressChangePauseMs);
        // The answer may come within the SET's own pause, before the id is known here.
        const int id = m_host.writeSet(sets.at(i));
        if (id != 0 && !m_setAnswers.contains(id))
            m_setAnswers.insert(id, -1);
        ids << id;
    }
    // The answers to the last SETs are still on their way: they are waited for
    // as long as a request's answer is, and no longer than it takes them to come.
    const auto waiting = [this, &ids] {
        for (int id : std::as_const(ids))
            if (id != 0 && m_setAnswers.value(id, 0) < 0)
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    const int waitMs = m_host.setAnswerWaitMs();
    if (waitMs > 0 && waiting()) {
        QTimer deadline; // wakes the wait below when nothing else does
        deadline.setSingleShot(true);
        deadline.start(waitMs);
        while (waiting() && waited.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    reportWrite(sets, ids);
}

void XelConfigSession::setAnswered(int requestId, int errorStatus)
{
    // Only the SETs of an upload await an answer, and each is answered once.
    const auto it = m_setAnswers.find(requestId);
    if (it == m_setAnswers.end())
        m_setAnswers.insert(requestId, qMax(0, errorStatus));
    else if (it.value() < 0)
        it.value() = qMax(0, errorStatus);
}

// The form's log names every setting the device did not take, by the name the
// form or its dialog gives it: refused (with the device's reason) or left
// without an answer; so does the log file, and a box at the end tells the
// operator. A write the device took whole says so too.
void XelConfigSession::reportWrite(const XelUpload::List &sets, const QList<int> &ids)
{
    QStringList refused, unanswered;
    for (qsizetype i = 0; i < sets.size() && i < ids.size(); ++i) {
        const int id = ids.at(i);
        const int status = id != 0 ? m_setAnswers.take(id) : -1;
        if (status == 0)
            continue;
        if (status > 0) {
            refused << sets.at(i).field + QStringLiteral(" (") + SnmpMessage::errorStatusName(status)
                           + QLatin1Char(')');
        } else {
            unanswered << sets.at(i).field;
            if (id != 0)
                m_host.forgetSet(id);
        }
    }
    const int total = int(sets.size());
    const QString name = escapedName(m_host.node());
    if (refused.isEmpty() && unanswered.isEmpty()) {
        m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - Settings written to the device")));
        return;
    }
    if (!refused.isEmpty()) {
        qWarning().noquote() << "sendToXelParam" << name << "the device refused" << refused.size() << "of" << total
                             << "settings:" << refused.join(QStringLiteral("; "));
        m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - The device refused %1 of %2 settings: %3"))
                            .arg(QString::number(refused.size()), QString::number(total),
                                 refused.join(QStringLiteral("; "))));
    }
    if (!unanswered.isEmpty()) {
        qWarning().noquote() << "sendToXelParam" << name << "no answer from the device to" << unanswered.size()
                             << "of" << total << "settings:" << unanswered.join(QStringLiteral("; "));
        m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - No answer from the device to %1 of %2 settings: %3"))
                            .arg(QString::number(unanswered.size()), QString::number(total),
                                 unanswered.join(QStringLiteral("; "))));
    }
    // The box lists the first of them; the form's log has them all.
    constexpr int BoxLines = 12;
    QStringList lines = refused;
    for (const QString &field : std::as_const(unanswered))
        lines << field + QStringLiteral(" (") + configTr(QT_TRANSLATE_NOOP("XelForm", "no answer")) + QLatin1Char(')');
    const int more = int(lines.size()) - BoxLines;
    if (more > 0) {
        lines = lines.mid(0, BoxLines);
        lines << configTr(QT_TRANSLATE_NOOP("XelForm", "... and %1 more (the form's log names them all)"))
                     .arg(more);
    }
    m_host.showUploadProblems(configTr(QT_TRANSLATE_NOOP("XelForm", "%1: the device did not take %2 of %3 settings:"))
                                  .arg(name, QString::number(refused.size() + unanswered.size()), QString::number(total))
                              + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

void XelConfigSession::save(bool withProbes)
{
    m_ctsUploadPending = withProbes;
    m_addressText.clear();
    // The store keeps the settings; a new device address is only noted there.
    m_host.saveNode();
    GatewayDesc *node = m_host.node();
    if (!m_addressText.isEmpty() && node)
        node->ipaddr = m_addressOld;
    // No SET goes out before the device has shown a known model, and the poll
    // waits meanwhile, so that the new checksum is not taken for a mismatch.
    m_host.setBusy(true);
    checkModel(1);
}

// ---- address change ----------------------------------------------------------------

// The change is only noted: it is sent after the model check, last of the
// save's SETs, and until then the device is reached at its present address.
void XelConfigSession::noteAddressChange()
{
    // A node without an address has no device to tell: it simply takes the new one.
    const XelDesc *record = m_host.record();
    const GatewayDesc *node = m_host.node();
    if (!record || record->newIpAddress.isNull() || !node || node->ipaddr.isNull())
        return;
    const QString typed = m_host.typedAddress().trimmed();
    if (QHostAddress(typed) != record->newIpAddress)
        return;
    m_addressText = typed;
    m_addressOld = node->ipaddr;
    m_addressNew = record->newIpAddress;
}

// The address change of a save that wrote nothing: the node keeps the address
// its device still has, in memory and in the store, and the form says so.
void XelConfigSession::dropAddressChange(const QString &why)
{
    if (m_addressText.isEmpty())
        return;
    m_addressText.clear();
    m_modelAtNewAddress = false;
    if (XelDesc *record = m_host.record())
        record->newIpAddress = QHostAddress();
    GatewayDesc *node = m_host.node();
    if (node)
        node->ipaddr = m_addressOld;
    qWarning().noquote() << "XelForm" << escapedName(node) << "address not changed to" << m_addressNew.toString()
                         << ", stays" << m_addressOld.toString() << ":" << why;
    m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - Device address not changed to %1, the node stays at %2: %3"))
                        .arg(m_addressNew.toString(), m_addressOld.toString(), why));
    m_host.showIpAddress();
    m_host.saveNode();
}

// The model check got no answer at the stored address while the save changes
// the address: the device may have moved already (a replacement unit, an address
// changed elsewhere, a wrong address typed when the node was made). The model
// is asked where the save would put it, before any other request goes out.
bool XelConfigSession::askModelAtNewAddress()
{
    GatewayDesc *node = m_host.node();
    if (m_syncMode != 1 || m_addressText.isEmpty() || m_modelAtNewAddress || !node || m_addressNew.isNull())
        return false;
    m_modelAtNewAddress = true;
    node->ipaddr = m_addressNew;
    m_host.queueFirst(XelRequests::modelCheck());
    qDebug() << "checkXelModel" << XelTraps::escapeControls(node->name) << "no answer at" << m_addressOld.toString()
             << ", asking at" << m_addressNew.toString();
    return true;
}

// A known model answered at the new address: the device is there already, the
// node takes the address (and counts as found), and nothing tells the device an
// address it has. True when the upload waits for one more model check there:
// without widgets the power settings it writes are read from the device first,
// as the model check at the stored address does.
bool XelConfigSession::takeNewAddress()
{
    m_modelAtNewAddress = false;
    m_addressText.clear();
    GatewayDesc *node = m_host.node();
    if (!node)
        return false;
    node->ipaddr = m_addressNew;
    qWarning().noquote() << "XelForm" << XelTraps::escapeControls(node->name) << "answers at"
                         << m_addressNew.toString() << ", not at" << m_addressOld.toString()
                         << ": the node takes the new address, none is written";
    m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - The device answers at %1, not at %2: the node takes the new address"))
                        .arg(m_addressNew.toString(), m_addressOld.toString()));
    m_host.deviceFound();
    if (m_host.widgetsBuilt())
        return false;
    m_host.queueFirst(XelRequests::powerSettings() + XelRequests::modelCheck());
    return true;
}

void XelConfigSession::deviceLost()
{
    const GatewayDesc *node = m_host.node();
    if (!m_awaitNewAddress || !node)
        return;
    // Not one answer at the new address since the change was sent.
    m_awaitNewAddress = false;
    qWarning().noquote() << "XelForm" << XelTraps::escapeControls(node->name) << "does not answer at its new address"
                         << node->ipaddr.toString() << "after the address change (it was at"
                         << m_movedFrom.toString() << ")";
    m_host.logEvent(configTr(QT_TRANSLATE_NOOP("XelForm", " - The device does not answer at its new address %1 since the "
                                                        "address change (it was at %2)"))
                        .arg(node->ipaddr.toString(), m_movedFrom.toString()));
}

// ---- time-outs -----------------------------------------------------------------------

bool XelConfigSession::timedOut(int code)
{
    if (code == XelRequests::Model && m_modelCheckPending) {
        // Silent where the station has it: a device that moved may answer at the
        // address the save is to give it. The poll stays held meanwhile.
        if (askModelAtNewAddress())
            return true;
        modelCheckFailed(QString(), false);
    } else if (m_downloading && isDownloadCode(code)) {
        downloadFailed(code);
    }
    return false;
}

bool XelConfigSession::modelCheckQueued() const
{
    return m_modelCheckPending && m_host.isQueued(XelRequests::Model);
}

// ---- synchronisation -----------------------------------------------------------------

void XelConfigSession::deviceChecksum(quint32 hash)
{
    m_lastDeviceHash = hash;
    // While the station takes the device's settings, or a save or a
    // synchronisation waits to write its own, the two differ for a moment: a
    // checksum read then (one sent before the save changed the station's
    // checksum, answered after it) tells nothing. The next poll's read compares
    // the settings as they end up.
    if (m_downloading || m_modelCheckPending || m_questionWaits)
        return;
    const XelDesc *record = m_host.record();
    if (record && hash == record->configHash)
        return;
    // A difference the operator put off asks again only once either side changed.
    if (m_syncPutOff && m_putOffDevice == hash && record && m_putOffStation == record->configHash)
        return;
    m_questionWaits = true;
    m_host.askSync();
}

void XelConfigSession::noChecksum()
{
    const GatewayDesc *node = m_host.node();
    if (!m_noChecksumNoted && node)
        qDebug() << "processSnmpNoValue" << XelTraps::escapeControls(node->name) << "has no configuration checksum";
    m_noChecksumNoted = true;
}

void XelConfigSession::putOff()
{
    m_questionWaits = false;
    m_syncPutOff = true;
    m_putOffDevice = m_lastDeviceHash;
    const XelDesc *record = m_host.record();
    m_putOffStation = record ? record->configHash : 0;
    m_host.setBusy(false);
}
