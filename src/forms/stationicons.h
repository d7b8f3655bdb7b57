#pragma once

#include <QIcon>

// The icons the tree, its dialogs and the tool bar show, read once from the
// embedded resources.
struct StationIcons
{
    QIcon objectIcon;
    QIcon objectAlarmIcon;
    QIcon deviceNormalIcon;
    QIcon deviceAlarmIcon;
    QIcon deviceLostIcon;
    QIcon deviceStoppedIcon;
    QIcon bypassIcon;
    QIcon securityLoopIcon;
    QIcon fireLoopIcon;
    QIcon floodLoopIcon;
    QIcon customLoopIcon;
    QIcon humidityIcon;
    QIcon temperatureIcon;
    QIcon batteryIcon;
    QIcon powerInputIcon;
    QIcon editIcon;
    QIcon webIcon;
    QIcon notificationActiveIcon;
    QIcon notificationIdleIcon;

    // Reads every icon from ":/resource/".
    void buildIconSet();
};
