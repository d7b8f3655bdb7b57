// The XEL-08 form's device writes and commands, its settings dialogs, and its
// side of the configuration session (XelConfigSession): what the session reads
// from the form and asks of it.
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTreeWidgetItem>
#include <QDebug>

#include "forms/messageboxes.h"
#include "core/gatewaydesc.h"
#include "xel/dialog_paramethernet.h"
#include "xel/dialog_paramgprs.h"
#include "xel/dialog_paramsms.h"
#include "xel/dialog_paramsmtp.h"
#include "xel/dialog_paramsnmp.h"
#include "xel/dialog_telnet.h"
#include "xel/devicetext.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xelsettings.h"
#include "xel/xeltraps.h"
#include "xel/xelupload.h"

int XelForm::snmpSetInt(const QString &oid, int value, bool awaitAnswer)
{
    if (!snmpClient() || !desc() || desc()->ipaddr.isNull())
        return 0;
    SnmpOid o(oid);
    const int id = snmpClient()->sendSnmpSetInt(this, &o, value, awaitAnswer);
    XelConfigSession::pause(m_intSetPauseMs);
    return id;
}

void XelForm::setSetPauses(int intMs, int textMs)
{
    m_intSetPauseMs = intMs;
    m_textSetPauseMs = textMs;
}

int XelForm::snmpSetString(const QString &oid, const QString &text)
{
    return snmpSetBytes(oid, DeviceText::toDevice(text));
}

int XelForm::snmpSetBytes(const QString &oid, const QByteArray &bytes, bool awaitAnswer)
{
    if (!snmpClient() || !desc() || desc()->ipaddr.isNull())
        return 0;
    SnmpOid o(oid);
    const int id = snmpClient()->sendSnmpSetString(this, &o, bytes, int(bytes.size()), awaitAnswer);
    XelConfigSession::pause(m_textSetPauseMs);
    return id;
}

// Called by the store's save when a new device address is to be applied.
void XelForm::writeNewIpAddress()
{
    m_config.noteAddressChange();
}

void XelForm::downloadXelSettings()
{
    m_config.startDownload();
}

void XelForm::checkXelModel(int mode)
{
    m_config.checkModel(mode);
}

void XelForm::sendToXelParam()
{
    m_config.upload();
}

void XelForm::putOffSync()
{
    m_config.putOff();
}

// ---- XelConfigSession::Host ----------------------------------------------------------

void XelForm::renameNode(const QString &name)
{
    if (!desc())
        return;
    desc()->name = name;
    updateDevice(desc());
    if (desc()->treeItem)
        desc()->treeItem->setText(0, name);
}

void XelForm::saveNode()
{
    emit signSaveXEL(desc());
}

void XelForm::rereadNode()
{
    emit sgnReReadXelForm(desc());
}

void XelForm::askSync()
{
    emit signDNMatchXEL(desc());
}

QString XelForm::typedAddress() const
{
    return lineValue(QStringLiteral("lineEditSettingsNetIP"));
}

void XelForm::queueFirst(const XelRequests::List &list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        addRequest(list.at(i).oid, list.at(i).code);
        moveRequest(requestQueue().size() - 1, i);
    }
}

void XelForm::dropQueued(CodeFilter matches)
{
    for (int i = requestQueue().size() - 1; i >= 0; --i) {
        if (!matches(requestQueue().at(i)->code))
            continue;
        RequestItem *item = takeRequestAt(i);
        delete item;
    }
}

bool XelForm::isQueued(int code) const
{
    for (const RequestItem *r : std::as_const(requestQueue()))
        if (r->code == code)
            return true;
    return false;
}

void XelForm::sendNext()
{
    sendNextRequest();
}

void XelForm::deviceFound()
{
    setLostConnection(false);
}

bool XelForm::onLink() const
{
    return m_linkSession.socket() != nullptr;
}

QList<CtsSensor> XelForm::uploadProbes() const
{
    QList<CtsSensor> probes;
    for (const CtsSensor *p : std::as_const(m_cts.probes()))
        probes << *p;
    return probes;
}

int XelForm::writeSet(const XelUpload::Set &set)
{
    return set.text ? snmpSetBytes(set.oid, set.bytes, true) : snmpSetInt(set.oid, set.value, true);
}

void XelForm::forgetSet(int requestId)
{
    if (snmpClient())
        snmpClient()->notRespond(requestId);
}

int XelForm::setAnswerWaitMs() const
{
    return answerTimeout() * answerTimeoutUnitMs();
}

void XelForm::processSnmpSetAnswer(int reqId, int errorStatus)
{
    m_config.setAnswered(reqId, errorStatus);
}

void XelForm::showUploadProblems(const QString &text)
{
    // One box per form, its text the last upload's: the operator reads it
    // when it suits, the form and the poll go on meanwhile.
    showWarningLater(this, tr("XEL Dozidez"), text, QStringLiteral("uploadProblemsBox"));
}

XelUpload::Values XelForm::uploadValues() const
{
    XelUpload::Values v;
    v.nodeName = desc() ? desc()->name : QString();
    if (m_xelDesc)
        v.desc = *m_xelDesc;
    const XelSettings s = settings();
    for (int i = 0; i < 4; ++i) {
        v.stubType[i] = m_stubType[i];
        v.sound[i] = s.loopSound[i];
    }
    v.humHigh = s.humidHigh;
    v.humLow = s.humidLow;
    v.tempHigh = s.tempHigh;
    v.tempLow = s.tempLow;
    v.voltHigh = s.voltHigh;
    v.voltLow = s.voltLow;
    v.ac220Conf[0] = s.ac220Conf[0];
    v.ac220Conf[1] = s.ac220Conf[1];
    v.ethernet = s.ethernet;
    v.snmp = s.snmp;
    v.smtp = s.smtp;
    v.gprs = s.gprs;
    v.sms = s.sms;
    v.telnet = s.telnet;
    v.dhcp = s.dhcp;
    v.netMask = s.netMask;
    v.gateway = s.gateway;
    v.dns = s.dns;
    v.login = s.adminLogin;
    v.password = s.adminPass;
    v.login2 = s.userLogin;
    v.password2 = s.userPass;
    if (m_ui) {
        v.auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
        v.loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));
    } else {
        // No widgets to read: the record, as the widgets would show it.
        v.auxPowerMode = m_auxPowerMode <= 1 ? qMax(0, m_auxPowerMode) : 1;
        v.loopPowerOffTime = qBound(2, m_loopPowerOffTime, 15);
    }
    return v;
}

void XelForm::on_pushButton_3_clicked()
{
    qDebug() << "xelform" << 2522;
    // The device's name is the node's name in the tree, the logs and the alarm
    // texts: a save never leaves the node without one.
    if (deviceNameText().isEmpty()) {
        showInfoBox(tr("XEL Dozidez"), tr("The field can not be empty!"));
        return;
    }
    storeIpAddressEdit();
    widgetsToRecord();
    m_cts.readView();
    m_edited = false;
    if (m_linkSession.socket()) {
        // A device on the TCP link takes its settings over the link.
        m_linkSession.writeSettings();
        emit signSaveXEL(desc());
        m_config.forgetAddressChange(); // no SNMP save follows to send it
        return;
    }
    if (desc() && desc()->ipaddr.isNull() && m_xelDesc && m_xelDesc->newIpAddress.isNull()) {
        // Known only by its link, and the link is down: the station keeps the
        // settings, the device gets nothing until it is reached.
        emit signSaveXEL(desc());
        m_linkSession.tellSaveNotConnected();
        return;
    }
    if (m_cts.present() && m_cts.count() != m_cts.probes().size()) {
        m_cts.setCount(int(m_cts.probes().size()));
        m_cts.setRowCount(m_cts.count());
    }
    m_config.save(m_cts.present());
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
    if (m_linkSession.socket()) {
        m_linkSession.resetStatistics();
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
    if (m_linkSession.socket()) {
        m_linkSession.disconnectLoopPower(seconds);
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
    if (desc() && m_xelDesc)
        openParamDialog(new Dialog_ParamEthernet(desc()));
}

void XelForm::on_toolButtonSettingsProtocolsSNMP_clicked()
{
    if (m_xelDesc)
        openParamDialog(new Dialog_ParamSNMP(m_xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsSMTP_clicked()
{
    if (m_xelDesc)
        openParamDialog(new Dialog_ParamSMTP(m_xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsMonitorGPRS_clicked()
{
    if (m_xelDesc)
        openParamDialog(new Dialog_ParamGPRS(m_xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsTelnetCOM_clicked()
{
    if (m_xelDesc)
        openParamDialog(new Dialog_Telnet(m_xelDesc));
}

void XelForm::on_toolButtonSettingsProtocolsSMS_clicked()
{
    if (m_xelDesc)
        openParamDialog(new Dialog_ParamSMS(m_xelDesc));
}
