#pragma once

#include <QColor>
#include <QTabWidget>

struct GatewayDesc;
class LogListModel;

// The tab area: device forms as tabs, the History page and the Log page.
class DeviceTab : public QTabWidget
{
    Q_OBJECT
public:
    explicit DeviceTab(QWidget *parent = nullptr);

    void showHistoryTabs();
    void setTabColor(int index, const QColor &color);
    void addDeviceToCombo(GatewayDesc *desc);
    void setLogModels(LogListModel *historyModel, LogListModel *logModel);

signals:
    void hist_request(const QString &query);
    void sgnlSwitchTree(GatewayDesc *desc);
    void signHistPrint();
    void signClrHist();
    void signClrLog();
};
