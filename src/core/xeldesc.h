#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

// One CTS temperature probe of a XEL-08 ("KDT_" and its number by default).
struct CtsSensor
{
    QString name;
    int value = 0;
    int lowThreshold = -15;
    int highThreshold = 55;
    int state = 0;   // 0 within the thresholds, 1 beyond, 3 no reading
    int pending = 0; // the state for which the last event was sent (0, 1 or 3)
};
Q_DECLARE_METATYPE(CtsSensor *)

// The settings of one XEL-08, as its parameter dialogs edit them and the
// database keeps them. Every field but newIpAddress, configHash and bypassMask
// bears the name of the "xeldata" column that stores it. A new record has every
// text empty, every number 0 and every flag false.
struct XelDesc
{
    QHostAddress newIpAddress; // typed on the settings page, not yet applied
    QString stubName1;
    QString stubName2;
    QString stubName3;
    QString stubName4;
    QString ac220aName;
    QString ac220bName;
    bool flUseSNMP = false;
    QString snmp_traps1;
    QString snmp_traps2;
    QString snmp_traps3;
    QString snmp_traps4;
    QString monitorServer;
    quint16 monitorPort = 0;
    QString smtpHost;
    QString smtpServ;
    quint16 smtpPort = 0;
    QString devEmail;
    QString smtpLogin;
    QString smtpPass;
    QString smtpEmail0;
    QString smtpEmail1;
    bool flModeGPRS = false;
    QString gprsAPN;
    QString gprsUser;
    QString gprsPass;
    QString gprsServ;
    quint16 gprsPort = 0;
    QByteArray telNumSMS1; // ASCII digits and "+"
    QByteArray telNumSMS2;
    bool UseS0SMS = false;
    bool UseS1SMS = false;
    bool UseS2SMS = false;
    bool UseS3SMS = false;
    bool UseHSMS = false;
    bool UseTSMS = false;
    bool UseBSMS = false;
    bool UseAC0SMS = false;
    bool UseAC1SMS = false;
    quint8 nrBaud = 0;
    quint8 nrData = 0;
    quint8 nrParity = 0;
    quint8 nrStop = 0;
    quint8 nrFlow = 0;
    quint32 configHash = 0; // configuration checksum, kept in memory only
    bool enbl_protect_st1 = false;
    bool enbl_protect_st2 = false;
    bool enbl_protect_st3 = false;
    bool enbl_protect_st4 = false;
    quint8 bypassMask = 0; // bit n-1 set while loop n is in bypass
};
