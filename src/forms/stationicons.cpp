/*
 * Builds each icon of StationIcons from one embedded resource image, added for the Normal mode and
 * Off state only, so Qt derives the other looks from that image. buildIconSet assigns all nineteen
 * fields on each call; before the first call every field is a null icon.
 */
#include "forms/stationicons.h"

#include <QPixmap>
#include <QString>

namespace {

// An image that cannot be loaded leaves the icon null instead of failing.
QIcon iconFrom(const char *resource)
{
    QIcon icon;
    // The paths hold non-ASCII letters, so the literal's bytes are read as UTF-8.
    icon.addPixmap(QPixmap(QString::fromUtf8(resource)), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

void StationIcons::buildIconSet()
{
    objectIcon = iconFrom(":/resource/icons8-папка-40.png");
    objectAlarmIcon = iconFrom(":resource/icons8-папка-аларм-40.png");
    editIcon = iconFrom(":/resource/icons8-редактировать-свойство-40.png");
    deviceNormalIcon = iconFrom(":/resource/icons8-монитор_green-40.png");
    deviceAlarmIcon = iconFrom(":/resource/icons8-монитор_red-40.png");
    deviceStoppedIcon = iconFrom(":/resource/icons8-monitor_grey-40.png");
    deviceLostIcon = iconFrom(":/resource/icons8-monitor_red_x-40.png");
    notificationActiveIcon = iconFrom(":/resource/icons8-офисный-телефон-зеленый-40.png");
    notificationIdleIcon = iconFrom(":/resource/icons8-офисный-телефон-синий-40.png");
    webIcon = iconFrom(":/resource/icons8-www-40.png");
    bypassIcon = iconFrom(":/resource/icon01.png");
    securityLoopIcon = iconFrom(":/resource/shield16.png");
    fireLoopIcon = iconFrom(":/resource/extinguisher16.png");
    floodLoopIcon = iconFrom(":/resource/flood16.png");
    customLoopIcon = iconFrom(":/resource/user16.png");
    temperatureIcon = iconFrom(":/resource/icons8-температура-внутри-16.png");
    humidityIcon = iconFrom(":/resource/icons8-влажность-16.png");
    batteryIcon = iconFrom(":/resource/icons8-автомобильный-аккумулятор-16.png");
    powerInputIcon = iconFrom(":/resource/icons8-электрический-16.png");
}
