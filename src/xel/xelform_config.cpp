// The configuration half of the XEL-08 form: settings download and upload, the
// model check, device commands, the TCP link and the parameter dialogs. The
// monitoring half (xelform.cpp) calls these; until the configuration classes
// are in, they do the least that keeps the form consistent.
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTcpSocket>
#include <QDebug>
#include <QElapsedTimer>

#include "app/messageboxes.h"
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
    pause(40);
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
    pause(10);
    return id;
}

void XelForm::writeNewIpAddress()
{
    if (!xelDesc || xelDesc->newIpAddress.isNull() || !desc)
        return;
    desc->ipaddr = xelDesc->newIpAddress;
}

void XelForm::downloadXelSettings()
{
    queue(XelRequests::download());
    busy = true;
}

void XelForm::checkXelModel()
{
    queue(XelRequests::modelCheck());
}

void XelForm::sendToXelParam()
{
    // A device on the TCP link gets its settings over the link.
    if (tcpSocket)
        return;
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
    v.auxPowerMode = comboValue(QStringLiteral("comboBoxSelect"));
    v.loopPowerOffTime = spinValue(QStringLiteral("spinBoxTim"));

    // Checked as a whole first: a refused upload sends nothing at all.
    const XelUpload::List sets = XelUpload::settings(v);
    const QStringList problems = XelUpload::check(sets, v.desc);
    if (!problems.isEmpty()) {
        qWarning() << "sendToXelParam" << "settings not written:" << problems;
        event.text = eventPrefix() + tr(" - Settings not written to the device: ")
                     + problems.join(QStringLiteral("; "));
        showEventText();
        busy = false;
        return;
    }
    qDebug() << "sendToXelParam" << ":begin";
    for (const XelUpload::Set &s : sets) {
        if (s.text)
            snmpSetBytes(s.oid, s.bytes);
        else
            snmpSetInt(s.oid, s.value);
    }
    busy = false;
    qDebug() << "sendToXelParam" << ":end";
}

void XelForm::on_pushButton_3_clicked()
{
    storeIpAddressEdit();
    widgetsToRecord();
    readCTSTable();
    edited = false;
    // A device on the TCP link takes its settings over the link.
    if (tcpSocket)
        writeSettingsTcp();
    emit signSaveXEL(desc);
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
