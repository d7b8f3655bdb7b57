#pragma once

#include <QString>

// One GSM modem found on the machine. Only `imei` is kept in the settings file;
// the search of the notification dialog fills the rest again.
struct ModemInfo
{
    QString atPortName;    // port of the modem interface, which takes AT commands
    QString pcuiPortName;  // status port: call progress lines
    QString audioPortName; // voice port: the audio of a call
    QString containerId;   // the physical device that carries the three ports
    int vendorId = 0;
    QString ownNumber;     // from AT+CNUM
    QString title;         // manufacturer and model, from ATI
    QString imei;          // from ATI
};

// Phones, e-mail account, the saved modem and the per-group notification masks.
// Group "MainWindow", subgroup "ModemWork" of the settings file (the password
// lives in the keyring); `smtpCaFile` is only read, the last two flags are never
// stored.
struct NotificationSettings
{
    // Bits of every mask. In a phone mask: the phone gets SMS texts / calls. In
    // an event-group mask: the group's phrase goes into the SMS text / the mail
    // (NotifyCall is stored and read by nothing).
    enum MaskBit : quint32 { NotifySms = 1, NotifyCall = 2, NotifyEmail = 4 };

    QString phone1;
    QString phone2;
    QString phone3;
    QString smtpServer;
    QString smtpPort;
    QString smtpUser;
    QString smtpPassword;
    QString smtpRecipient;
    // A file of certificate authorities trusted for the mail server besides the
    // system's ("smtp_ca_file"; empty: the system's only).
    QString smtpCaFile;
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
    bool modemConnected = false;   // all three modem ports are open
    bool connectRequested = false; // the operator wants the modem connected

    QString phone(int index) const { return index == 0 ? phone1 : index == 1 ? phone2 : phone3; }
    quint32 phoneMask(int index) const { return index == 0 ? phoneMask1 : index == 1 ? phoneMask2 : phoneMask3; }
};
