#pragma once

#include <QString>

// One GSM modem found on the machine.
struct ModemInfo
{
    QString atPortName;
    QString pcuiPortName;
    QString audioPortName;
    QString containerId;
    int vendorId = 0;
    QString ownNumber;
    QString title;
    QString imei;
};

// Phones, e-mail account, the saved modem and the per-group notification masks.
struct NotificationSettings
{
    QString phone1;
    QString phone2;
    QString phone3;
    QString smtpServer;
    QString smtpPort;
    QString smtpUser;
    QString smtpPassword;
    QString smtpRecipient;
    ModemInfo *savedModem = nullptr;
    quint32 phoneMask1 = 0;
    quint32 phoneMask2 = 0;
    quint32 phoneMask3 = 0;
    quint32 lostMask = 0;
    quint32 e1Mask = 0;
    quint32 dChannelMask = 0;
    quint32 ethMask = 0;
    bool enableEmail = false;
    quint32 stubMask1 = 0;
    quint32 stubMask2 = 0;
    quint32 stubMask3 = 0;
    quint32 stubMask4 = 0;
    quint32 humidMask = 0;
    quint32 extTempMask = 0;
    quint32 batteryMask = 0;
    quint32 ac220Mask1 = 0;
    quint32 ac220Mask2 = 0;
    quint32 ctsMask = 0;
    bool modemConnected = false;
    bool modemConnecting = false;
};
