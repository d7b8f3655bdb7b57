#pragma once

#include <QString>

// What a XEL-08's settings page holds beside the node's XelDesc: the loops'
// types and sound, the 220 V inputs' modes, the climate and battery thresholds,
// the protocol switches and the network lines. A plain record: the form maps it
// to its widgets (XelForm::settings, setSettings), the store to its row.
struct XelSettings
{
    int loopType[4] = {0, 0, 0, 0}; // loop 1 .. 4
    bool loopSound[4] = {false, false, false, false};
    int ac220Conf[2] = {0, 0}; // the 220 V inputs' modes; 3 an input the device lacks
    int humidHigh = 0;
    int humidLow = 0;
    int tempHigh = 0;
    int tempLow = 0;
    double voltHigh = 0;
    double voltLow = 0;

    // The protocol switches.
    bool ethernet = false; // the monitoring server
    bool snmp = false;
    bool smtp = false;
    bool gprs = false;
    bool sms = false;
    bool telnet = false; // the network to serial bridge

    // The device's network and its logins.
    bool dhcp = false;
    QString netMask;
    QString gateway;
    QString dns;
    QString adminLogin;
    QString adminPass;
    QString userLogin;
    QString userPass;
};
