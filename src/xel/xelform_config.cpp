// The configuration half of the XEL-08 form: settings download and upload, the
// model check, device commands, the TCP link and the parameter dialogs. The
// monitoring half (xelform.cpp) calls these; until the configuration classes
// are in, they do the least that keeps the form consistent.
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTextCodec>

#include "tree/gatewaydesc.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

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
    if (!snmpClient || !desc || desc->ipaddr.isNull())
        return 0;
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    const QByteArray bytes = codec->fromUnicode(text);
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

void XelForm::sendToXelParam() {}

void XelForm::on_pushButton_3_clicked()
{
    storeIpAddressEdit();
    widgetsToRecord();
    readCTSTable();
    edited = false;
    emit signSaveXEL(desc);
}

void XelForm::syncTime() {}
void XelForm::statReset() {}
void XelForm::SLOTpushButton_Reboot() {}
void XelForm::ButtonDisPowerClicked() {}
void XelForm::updateTcpProgress() {}
void XelForm::updateTcpError(QAbstractSocket::SocketError) {}
void XelForm::on_toolButtonSettingsProtocolsMonitorEthernet_clicked() {}
void XelForm::on_toolButtonSettingsProtocolsSNMP_clicked() {}
void XelForm::on_toolButtonSettingsProtocolsSMTP_clicked() {}
void XelForm::on_toolButtonSettingsProtocolsMonitorGPRS_clicked() {}
void XelForm::on_toolButtonSettingsProtocolsTelnetCOM_clicked() {}
void XelForm::on_toolButtonSettingsProtocolsSMS_clicked() {}
