#pragma once

#include <QString>

#include "snmp/basedevice.h"

// A device form with nothing behind it, for tests of the tree and the alarms: it
// polls nothing and shows nothing, keeps the description it is given and counts
// the updates asked of it. Its alarm word and event are the base form's.
class StubDeviceForm : public BaseDevice
{
public:
    explicit StubDeviceForm(GatewayDesc *desc) : BaseDevice(desc) {}
    void descriptionWork(const QString &text) override { description = text; }
    void updateDevice(GatewayDesc *) override { ++updates; }
    void setCurrentTab(int) override {}
    int currentTab() override { return 0; }
    void processSnmpRequestString(int, const QString &, int) override {}
    void applySettings(SettingDialog *) override {}
    void switchTransmit() override {}
    void requestTimedOut() override {}
    void startPolling() override {}
    void showLostConnection() override {}
    void restoreConnection() override {}
    void showEventText() override {}

    QString description;
    int updates = 0;
};
