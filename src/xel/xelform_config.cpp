// The configuration half of the XEL-08 form: settings download and upload, the
// model check, device commands, the TCP link and the parameter dialogs. The
// monitoring half (xelform.cpp) calls these; until the configuration classes
// are in, they do the least that keeps the form consistent.
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTcpSocket>
#include <QTreeWidgetItem>
#include <QDebug>
#include <QElapsedTimer>

#include "forms/messageboxes.h"
#include "tree/gatewaydesc.h"
#include "xel/xellinkframe.h"
#include "xel/dialog_paramethernet.h"
#include "xel/dialog_paramgprs.h"
#include "xel/dialog_paramsms.h"
#include "xel/dialog_paramsmtp.h"
#include "xel/dialog_paramsnmp.h"
#include "xel/dialog_telnet.h"
#include "xel/devicetext.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xeltraps.h"
#include "xel/xelupload.h"

namespace {

// A SET is followed by a short pause in which other work is served.
void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

} // namespace

int XelForm::snmpSetInt(const QString &oid, int value)
{
    if (!snmpClient || !desc || desc->ipaddr.isNull())
        return 0;
    SnmpOid o(oid);
    const int id = snmpClient->sendSnmpSetInt(this, &o, value);
    pause(intSetPauseMs);
    return id;
}

int XelForm::snmpSetString(const QString &oid, const QString &text)
{
    return snmpSetBytes(oid, DeviceText::toDevice(text));
}

int XelForm::snmpSetBytes(const QString &oid, const QByteArray &bytes)
{
    if (!snmpClient || !desc || desc->ipaddr.isNull())
        return 0;
    SnmpOid o(oid);
    const int id = snmpClient->sendSnmpSetString(this, &o, bytes, int(bytes.size()));
    pause(textSetPauseMs);
    return id;
}

// Called by the store's save when a new device address is to be applied. The
// change is only noted: it is sent after the model check, last of the save's
// SETs, and until then the device is reached at its present address.
void XelForm::writeNewIpAddress()
{
    // A node without an address has no device to tell: it simply takes the new one.
    if (!xelDesc || xelDesc->newIpAddress.isNull() || !desc || desc->ipaddr.isNull())
        return;
    const QString typed = lineValue(QStringLiteral("lineEditSettingsNetIP")).trimmed();
    if (QHostAddress(typed) != xelDesc->newIpAddress)
        return;
    m_addressText = typed;
    m_addressOld = desc->ipaddr;
    m_addressNew = xelDesc->newIpAddress;
}

// The address change of a save that wrote nothing: the node keeps the address
// its device still has, in memory and in the store, and the form says so.
void XelForm::dropAddressChange(const QString &why)
{
    if (m_addressText.isEmpty())
        return;
    m_addressText.clear();
    m_modelAtNewAddress = false;
    if (xelDesc)
        xelDesc->newIpAddress = QHostAddress();
    if (desc)
        desc->ipaddr = m_addressOld;
    qWarning().noquote() << "XelForm" << (desc ? XelTraps::escapeControls(desc->name) : QString())
                         << "address not changed to" << m_addressNew.toString() << ", stays"
                         << m_addressOld.toString() << ":" << why;
    event.text = eventPrefix()
                 + tr(" - Device address not changed to %1, the node stays at %2: %3")
                       .arg(m_addressNew.toString(), m_addressOld.toString(), why);
    showEventText();
    showIpAddress();
    emit signSaveXEL(desc);
}

// The model check got no answer at the stored address while the save changes
// the address: the device may have moved already (a replacement unit, an address
// changed elsewhere, a wrong address typed when the node was made). The model
// is asked where the save would put it, before any other request goes out.
bool XelForm::askModelAtNewAddress()
{
    if (syncMode != 1 || m_addressText.isEmpty() || m_modelAtNewAddress || !desc || m_addressNew.isNull())
        return false;
    m_modelAtNewAddress = true;
    desc->ipaddr = m_addressNew;
    queueFirst(XelRequests::modelCheck());
    qDebug() << "checkXelModel" << XelTraps::escapeControls(desc->name) << "no answer at" << m_addressOld.toString()
             << ", asking at" << m_addressNew.toString();
    return true;
}

void XelForm::queueFirst(const XelRequests::List &list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        addRequest(list.at(i).oid, list.at(i).code);
        requestQueue.move(requestQueue.size() - 1, i);
    }
}

// A known model answered at the new address: the device is there already, the
// node takes the address (and counts as found), and nothing tells the device an
// address it has. True when the upload waits for one more model check there:
// without widgets the power settings it writes are read from the device first,
// as the model check at the stored address does.
bool XelForm::takeNewAddress()
{
    m_modelAtNewAddress = false;
    m_addressText.clear();
    if (!desc)
        return false;
    desc->ipaddr = m_addressNew;
    qWarning().noquote() << "XelForm" << XelTraps::escapeControls(desc->name) << "answers at"
                         << m_addressNew.toString() << ", not at" << m_addressOld.toString()
                         << ": the node takes the new address, none is written";
    event.text = eventPrefix()
                 + tr(" - The device answers at %1, not at %2: the node takes the new address")
                       .arg(m_addressNew.toString(), m_addressOld.toString());
    showEventText();
    setLostConnection(false);
    if (ui)
        return false;
    queueFirst(XelRequests::powerSettings() + XelRequests::modelCheck());
    return true;
}

bool XelForm::isDownloadCode(int code)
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

void XelForm::downloadXelSettings()
{
    m_downloading = true;
    m_downloadName = desc ? desc->name : QString();
    queue(XelRequests::download());
    busy = true;
    sendNextRequest();
}

// The whole download has arrived: the store keeps it.
void XelForm::finishDownload()
{
    m_downloading = false;
    emit signSaveXEL(desc);
    busy = false;
}

// A download is kept whole or not at all: a request left unanswered, or
// answered without a value, ends it. The rest of it is dropped, the form goes
// back to what the station has stored, and the poll goes on.
void XelForm::downloadFailed(int code)
{
    m_downloading = false;
    for (int i = requestQueue.size() - 1; i >= 0; --i) {
        if (!isDownloadCode(requestQueue.at(i)->code))
            continue;
        RequestItem *item = requestQueue.takeAt(i);
        delete item;
    }
    if (desc && desc->name != m_downloadName) {
        desc->name = m_downloadName;
        updateDevice(desc);
        if (desc->treeItem)
            desc->treeItem->setText(0, desc->name);
    }
    qWarning() << "downloadXelSettings" << (desc ? XelTraps::escapeControls(desc->name) : QString())
               << "failed at request" << code << "; nothing stored";
    event.text = eventPrefix() + tr(" - Settings download failed (request %1 not answered), nothing stored").arg(code);
    showEventText();
    emit sgnReReadXelForm(desc);
    busy = false;
}

void XelForm::checkXelModel(int mode)
{
    syncMode = mode;
    m_modelCheckPending = true;
    // Without widgets the power settings were never read (the station does not
    // store them): the record takes the device's before the upload writes them.
    if (!ui)
        requestPowerSettings();
    queue(XelRequests::modelCheck());
    sendNextRequest();
}

// Nothing of a save or a synchronisation is written to a device that does not
// report a known model; the operator is told, and the poll goes on.
void XelForm::modelCheckFailed(const QString &model, bool answered)
{
    m_modelCheckPending = false;
    m_ctsUploadPending = false;
    QString why = model.isNull() ? tr("the device did not report its model")
                                 : tr("unknown device model \"%1\"").arg(XelTraps::escapeControls(model));
    if (m_modelAtNewAddress) {
        // Asked at both addresses: the device stays where the station had it.
        why = !answered
                  ? tr("the device answered neither at %1 nor at %2").arg(m_addressOld.toString(), m_addressNew.toString())
                  : tr("no answer at %1, and at %2 %3").arg(m_addressOld.toString(), m_addressNew.toString(), why);
    }
    qWarning() << "checkXelModel" << (desc ? XelTraps::escapeControls(desc->name) : QString()) << why;
    event.text = eventPrefix() + tr(" - Settings not written to the device: ") + why;
    showEventText();
    dropAddressChange(why);
    busy = false;
}

XelUpload::Values XelForm::uploadValues() const
{
    XelUpload::Values v;
    v.nodeName = desc ? desc->name : QString();
    if (xelDesc)
        v.desc = *xelDesc;
    for (int i = 0; i < 4; ++i) {
        v.stubType[i] = stubType[i];
        v.sound[i] = checkValue(QStringLiteral("checkBox_snd%1").arg(i + 1));
    }
    v.humHigh = spinValue(QStringLiteral("spinBoxHumUpr"));
    v.humLow = spinValue(QStringLiteral("spinBoxHumLwr"));
    v.tempHigh = spinValue(QStringLiteral("spinBoxTempUpr"));
    v.tempLow = spinValue(QStringLiteral("spinBoxTempLwr"));
    v.voltHigh = doubleValue(QStringLiteral("doubleSpinBoxBtrUpr"));
    v.voltLow = doubleValue(QStringLiteral("doubleSpinBoxBtrLwr"));
    v.ac220Conf[0] = ac220Conf[0];
    v.ac220Conf[1] = ac220Conf[1];
    v.ethernet = checkValue(QStringLiteral("checkBoxSettingsProtocolsMonitorEthernet"));
    v.snmp = checkValue(QStringLiteral("checkBoxSettingsProtocolsSNMP"));
    v.smtp = checkValue(QStringLiteral("checkBoxSettingsProtocolsSMTP"));
    v.gprs = checkValue(QStringLiteral("checkBoxSettingsProtocolsMonitorGPRS"));
    v.sms = checkValue(QStringLiteral("checkBoxSettingsProtocolsSMS"));
    v.telnet = checkValue(QStringLiteral("checkBoxSettingsProtocolsTelnet"));
    v.dhcp = checkValue(QStringLiteral("checkBoxSettingsNetDHCP"));
    v.netMask = lineValue(QStringLiteral("lineEditSettingsNetMask"));
    v.gateway = lineValue(QStringLiteral("lineEditSettingsNetGatewayIP"));
    v.dns = lineValue(QStringLiteral("lineEditSettingsNetDNS"));
    v.login = lineValue(QStringLiteral("lineEditSettingsAuthenticationLogin"));
    v.password = lineValue(QStringLiteral("lineEditSettingsAuthenticationPassword"));
    v.login2 = lineValue(QStringLiteral("lineEditSettingsAuthenticationLogin_2"));
    v.password2 = lineValue(QStringLiteral("lineEditSettingsAuthenticationPassword_2"));
    if (ui) {
        v.auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
        v.loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
    } else {
        // No widgets to read: the record, as the widgets would show it.
        v.auxPowerMode = auxPowerMode <= 1 ? qMax(0, auxPowerMode) : 1;
        v.loopPowerOffTime = qBound(2, loopPowerOffTime, 15);
    }
    return v;
}

// Runs once the device has reported a known model. A save writes its CTS probe
// settings with their apply command first, then the full upload, and its
// address change last, so that every SET reaches the device where it is.
void XelForm::sendToXelParam()
{
    // A device on the TCP link gets its settings over the link.
    if (tcpSocket)
        return;
    const bool save = syncMode == 1;
    const XelUpload::Values v = uploadValues();
    XelUpload::List sets;
    if (save && m_ctsUploadPending) {
        QList<CtsSensor> probes;
        for (const CtsSensor *p : std::as_const(ctsSensors))
            probes << *p;
        const XelUpload::Set apply = XelUpload::settings(v).constLast(); // E.5.2.1.0 = 1
        sets << XelUpload::ctsSettings(probes) << apply;
    }
    sets << XelUpload::settings(v);
    if (save && !m_addressText.isEmpty())
        sets << XelUpload::addressChange(m_addressText);
    m_ctsUploadPending = false;

    // Checked as a whole first: a refused upload sends nothing at all.
    const QStringList problems = XelUpload::check(sets, v.desc);
    if (!problems.isEmpty()) {
        qWarning() << "sendToXelParam" << "settings not written:" << problems;
        event.text = eventPrefix() + tr(" - Settings not written to the device: ")
                     + problems.join(QStringLiteral("; "));
        showEventText();
        dropAddressChange(tr("the settings were not written"));
        busy = false;
        return;
    }
    qDebug() << "sendToXelParam" << ":begin";
    const qsizetype moveAt = save && !m_addressText.isEmpty() ? sets.size() - 2 : sets.size();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        // The device takes the settings just applied before it is told to move.
        if (i == moveAt)
            pause(addressChangePauseMs);
        const XelUpload::Set &s = sets.at(i);
        if (s.text)
            snmpSetBytes(s.oid, s.bytes);
        else
            snmpSetInt(s.oid, s.value);
    }
    if (moveAt < sets.size() && desc) {
        m_addressText.clear();
        m_movedFrom = desc->ipaddr;
        desc->ipaddr = m_addressNew;
        // Until the device answers at its new address; showLostConnection tells
        // when it does not within the lost threshold.
        m_awaitNewAddress = true;
    }
    busy = false;
    qDebug() << "sendToXelParam" << ":end";
}

void XelForm::on_pushButton_3_clicked()
{
    qDebug() << "xelform" << 2522;
    storeIpAddressEdit();
    widgetsToRecord();
    readCTSTable();
    edited = false;
    if (tcpSocket) {
        // A device on the TCP link takes its settings over the link.
        writeSettingsTcp();
        emit signSaveXEL(desc);
        m_addressText.clear(); // no SNMP save follows to send it
        return;
    }
    if (desc && desc->ipaddr.isNull() && xelDesc && xelDesc->newIpAddress.isNull()) {
        // Known only by its link, and the link is down: the station keeps the
        // settings, the device gets nothing until it is reached.
        emit signSaveXEL(desc);
        qWarning().noquote() << "XelForm" << XelTraps::escapeControls(desc->name)
                             << "settings stored, not written: no address and no link";
        event.text = eventPrefix()
                     + tr(" - Settings not written to the device: it has no address and is not connected over its link");
        showEventText();
        return;
    }
    m_ctsUploadPending = kdtPresent;
    if (kdtPresent && kdtNumber != ctsSensors.size()) {
        kdtNumber = int(ctsSensors.size());
        setCTSRowCount(kdtNumber);
    }
    m_addressText.clear();
    // The store keeps the settings; a new device address is only noted there.
    emit signSaveXEL(desc);
    if (!m_addressText.isEmpty() && desc)
        desc->ipaddr = m_addressOld;
    // No SET goes out before the device has shown a known model, and the poll
    // waits meanwhile, so that the new checksum is not taken for a mismatch.
    busy = true;
    checkXelModel(1);
}

void XelForm::putOffSync()
{
    m_syncPutOff = true;
    m_putOffDevice = m_lastDeviceHash;
    m_putOffStation = xelDesc ? xelDesc->configHash : 0;
    busy = false;
}

void XelForm::syncTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    snmpSetString(XelRequests::oid(".5.9.9.0"),
                  now.time().toString() + QLatin1Char(' ')
                      + QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' '));
    sendNextRequest();
}

void XelForm::statReset()
{
    if (tcpSocket) {
        tcpSocket->write(XelFrameWriter::resetStatistics());
        tcpSocket->flush();
        pollTick();
        return;
    }
    snmpSetInt(XelRequests::oid(".5.2.1.0"), 3);
    requestStatistics();
    sendNextRequest();
}

void XelForm::SLOTpushButton_Reboot()
{
    QPointer<XelForm> self(this);
    confirmBoxLater(this, 5, QStringLiteral("rebootBox"), [self](bool ok) {
        if (!ok || !self)
            return;
        self->snmpSetInt(XelRequests::oid(".5.2.1.0"), 5);
        self->sendNextRequest();
    });
}

void XelForm::ButtonDisPowerClicked()
{
    const int seconds = spinValue(QStringLiteral("spinBoxTim"));
    if (tcpSocket) {
        tcpSocket->write(XelFrameWriter::setParam(0x18, quint8(seconds)));
        tcpSocket->write(XelFrameWriter::disconnectLoopPower());
        tcpSocket->flush();
        return;
    }
    snmpSetInt(XelRequests::oid(".5.10.56.0"), seconds);
    snmpSetInt(XelRequests::oid(".5.2.1.0"), 4);
}

namespace {

// A parameter dialog works on the node's record in memory; it is a window of
// its own, without a help button, shown without waiting, and goes when closed.
void openParamDialog(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->show();
}

} // namespace

void XelForm::on_toolButtonSettingsProtocolsMonitorEthernet_clicked()
{
    if (desc && xelDesc)
        openParamDialog(new Dialog_ParamEthernet(desc));
}

void XelForm::on_toolButtonSettingsProtocolsSNMP_clicked()
{
    if (xelDesc)
        openParamDialog(new Dialog_ParamSNMP(xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsSMTP_clicked()
{
    if (xelDesc)
        openParamDialog(new Dialog_ParamSMTP(xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsMonitorGPRS_clicked()
{
    if (xelDesc)
        openParamDialog(new Dialog_ParamGPRS(xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsTelnetCOM_clicked()
{
    if (xelDesc)
        openParamDialog(new Dialog_Telnet(xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsSMS_clicked()
{
    if (xelDesc)
        openParamDialog(new Dialog_ParamSMS(xelDesc));
}
