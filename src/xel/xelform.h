#pragma once

#include <QList>

#include "snmp/basedevice.h"

struct CtsSensor;
struct XelDesc;
class QLineEdit;
class QTabWidget;

// The window of one XEL-08 node. This is the part of the form that the object
// tree and the add-device wizard rely on: the loop alarm state drawn in the tree,
// the name and address fields, and the settings download hooks. The pages and
// the link grow around it.
class XelForm : public BaseDevice
{
    Q_OBJECT
public:
    explicit XelForm(GatewayDesc *desc, QWidget *parent = nullptr);
    ~XelForm() override;

    void descriptionWork(const QString &description) override;
    void updateDevice(GatewayDesc *desc) override;
    void setCurrentTab(int index) override;
    int currentTab() override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    void applySettings(SettingDialog *settings) override;
    void switchTransmit() override;
    void requestTimedOut() override;
    void startPolling() override;
    void showLostConnection() override;
    void restoreConnection() override;
    void showEventText() override;

    // Writes the node's address into the address field.
    void showIpAddress();
    // Sends the address typed into the address field to the device and makes it
    // the node's address; does nothing when the text is not an address.
    void writeNewIpAddress();
    // Queues the full download of the device's settings.
    void downloadXelSettings();

signals:
    void signSaveXEL(GatewayDesc *desc);
    void sgnReReadXelForm(GatewayDesc *desc);
    void infoReady(XelForm *form);
    void signDNMatchXEL(GatewayDesc *desc);

public:
    XelDesc *xelDesc = nullptr;
    int stubType[4] = {0, 0, 0, 0};
    quint8 loopAlarmBits = 0;
    bool busy = false;
    bool kdtPresent = false;
    bool edited = false;
    QList<CtsSensor *> ctsSensors;
    QTabWidget *tabWidget = nullptr;
    QLineEdit *lineEditSettingsObjectName = nullptr;
    QLineEdit *lineEditSettingsNetIP = nullptr;
};
