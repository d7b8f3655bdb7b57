#include "snmp/basedevice.h"

#include <QTimer>

BaseDevice::BaseDevice(GatewayDesc *node, QWidget *parent) : QWidget(parent), desc(node)
{
    requestTimer = new QTimer(this);
}
BaseDevice::~BaseDevice()
{
    for (RequestItem *item : requestQueue) {
        delete item->oid;
        delete item;
    }
}
void BaseDevice::processSnmpTrap(TrapDesc) {}
int BaseDevice::processSnmpRequest(int, int, int) { return 1; }
void BaseDevice::addRequest(SnmpOid *oid, int code) { requestQueue.append(new RequestItem{oid, code}); }
void BaseDevice::sendNextRequest() {}
void BaseDevice::cancelRequest() {}
void BaseDevice::setLostConnection(bool) {}
void BaseDevice::setTypeMismatch(uint) {}
bool BaseDevice::sendEventToMain() { return true; }
void BaseDevice::toggleOwnWindow() {}
QHostAddress BaseDevice::deviceAddress() const { return QHostAddress(); }
bool BaseDevice::checkAddress() { return false; }
void BaseDevice::acknowledgeAlarm() { emit stpAlarm(desc); }
void BaseDevice::timerRequestTimeout() {}
void BaseDevice::on_acknowledge_clicked() { emit stpAlarm(desc); }
void BaseDevice::on_formOpenWeb() {}
