#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "snmp/snmpoid.h"
#include "snmp/trapdesc.h"

struct GatewayDesc;
class QTimer;
class SettingDialog;
class SnmpClient;

// One queued GetRequest of a device form.
struct RequestItem
{
    SnmpOid *oid = nullptr; // owned by the item
    int code = 0;
};

// The current event of a device form, read by the main window's event sink.
struct DeviceEvent
{
    bool pending = false;
    QDateTime time;
    int code = 0;
    int channel = 0xffff;
    QString text;
};

// Common base of every device form: request queue with one request outstanding,
// answer time-out, lost and restored tracking, the device-type check, the alarm
// bit words and the standard traps.
class BaseDevice : public QWidget
{
    Q_OBJECT
public:
    enum AlarmBit { LostBit = 0x1, TypeMismatchBit = 0x800 };

    BaseDevice(GatewayDesc *desc, QWidget *parent = nullptr);
    ~BaseDevice() override;

    virtual void descriptionWork(const QString &description) = 0;
    virtual void updateDevice(GatewayDesc *desc) = 0;
    virtual void setCurrentTab(int index) = 0;
    virtual int currentTab() = 0;
    virtual void processSnmpTrap(TrapDesc trap);
    virtual int processSnmpRequest(int reqId, int value, int index);
    virtual void processSnmpRequestString(int reqId, const QString &value, int index) = 0;
    virtual void applySettings(SettingDialog *settings) = 0;
    virtual void switchTransmit() = 0;
    virtual void requestTimedOut() = 0;
    virtual void startPolling() = 0;
    virtual void showLostConnection() = 0;
    virtual void restoreConnection() = 0;
    virtual void showEventText() = 0;

    void addRequest(SnmpOid *oid, int code);
    void sendNextRequest();
    void cancelRequest();
    void setLostConnection(bool noAnswer);
    void setTypeMismatch(uint mismatch);
    bool sendEventToMain();
    void toggleOwnWindow();
    QHostAddress deviceAddress() const;
    bool checkAddress();

    bool isConnectionLost() const { return alarmBits & LostBit; }
    int alarmFlags() const { return alarmBits; }
    int notifyFlags() const { return notifyBits; }
    void clearNotifyFlags() { notifyBits = 0; }
    void resetTypeCheck() { typeState = 2; }
    void setSnmpClient(SnmpClient *client) { snmpClient = client; }
    void acknowledgeAlarm();

signals:
    void msgToMain(GatewayDesc *desc);
    void enableAlarm(GatewayDesc *desc);
    void stpAlarm(GatewayDesc *desc);
    void ntAlarm(GatewayDesc *desc);

public slots:
    void timerRequestTimeout();
    void on_acknowledge_clicked();
    void on_formOpenWeb();

public:
    QList<RequestItem *> requestQueue;
    QTimer *requestTimer = nullptr;
    int pollInterval = 1;
    bool lostTabArmed = true;
    uint lostCount = 0;
    int typeState = 2;
    bool typeNotSupported = false;
    QPoint ownWindowPos;
    int tabIndex = -1;
    int alarmBits = 0;
    int notifyBits = 0;
    SnmpClient *snmpClient = nullptr;
    int requestId = 0;
    GatewayDesc *desc = nullptr;
    bool ownWindow = false;
    bool lost = false;
    quint8 restoredMark = 0;
    bool requestPending = true;
    QString titleName;
    int requestCode = 0;
    uint lostThreshold = 3;
    int answerTimeout = 3;
    bool typeConfirmed = false;
    DeviceEvent event;
};
