/*
 * Sets the state icon on one device's page in the main window's tab area. It does nothing when the
 * tab area, the node or its form is missing, or when the form is not a page there.
 */
#include "notify/alarmstate.h"

#include <QTabWidget>

#include "app/mainwindow.h"
#include "snmp/basedevice.h"
#include "store/devicetab.h"
#include "tree/gatewaydesc.h"

namespace AlarmState {

void setTabStateIcon(MainWindow *window, GatewayDesc *node)
{
    QTabWidget *tabs = window->deviceTab;
    if (!tabs || !node || !node->form)
        return;
    const int index = tabs->indexOf(node->form);
    if (index < 0)
        return;
    // The stopped icon is chosen when stopComm is false; otherwise any nonzero alarm flag gives
    // the alarm icon.
    const QIcon &icon = !node->stopComm ? window->deviceStoppedIcon
                        : node->form->alarmFlags() != 0 ? window->deviceAlarmIcon
                                                        : window->deviceNormalIcon;
    tabs->setTabIcon(index, icon);
}

} // namespace AlarmState
