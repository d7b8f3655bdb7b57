#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// One CTS temperature probe of a XEL-08.
struct CtsSensor
{
    QString name;
    int value = 0;
    int lowThreshold = -15;
    int highThreshold = 55;
    int state = 0;
    bool pending = false;
};

// The settings of one XEL-08, as its parameter dialogs edit them and the
// database keeps them. Filled in field by field as the XEL-08 work lands.
struct XelDesc
{
    QHostAddress newIpAddress; // typed on the settings page, not yet applied
    QString stubName1;
    QString stubName2;
    QString stubName3;
    QString stubName4;
    QString ac220aName;
    QString ac220bName;
    quint32 configHash = 0;
    quint8 bypassMask = 0; // bit n-1 set while loop n is in bypass
};
