#include "snmp/snmpclient.h"

SnmpClient::SnmpClient(QObject *parent) : QObject(parent) {}
SnmpClient::~SnmpClient() = default;
