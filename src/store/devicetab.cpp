/*
 * Only the constructor does anything, passing its parent on; the other members do nothing.
 */
#include "store/devicetab.h"

DeviceTab::DeviceTab(QWidget *parent) : QTabWidget(parent) {}
void DeviceTab::showHistoryTabs() {}
void DeviceTab::setTabColor(int, const QColor &) {}
void DeviceTab::addDeviceToCombo(GatewayDesc *) {}
void DeviceTab::setLogModels(LogListModel *, LogListModel *) {}
