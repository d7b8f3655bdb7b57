#pragma once

#include <QColor>
#include <QIcon>
#include <QTabWidget>

#include "store/statementqueue.h"

struct GatewayDesc;
class LogListModel;
class MultiListWidget;
class QAction;
class QMenu;
class QScrollArea;
class Ui_devTab;

// The tab area: device forms as tabs, the History page and the Log page.
class DeviceTab : public QTabWidget
{
    Q_OBJECT
public:
    explicit DeviceTab(QWidget *parent = nullptr);
    ~DeviceTab() override;

    void showHistoryTabs();
    void setTabColor(int index, const QColor &color);
    void setTabStateIcon(GatewayDesc *desc);
    void addDeviceToCombo(GatewayDesc *desc);
    void renameDeviceInCombo(GatewayDesc *desc);
    // Removes the device list entry of this node (two devices may share a name).
    void removeDeviceFromCombo(GatewayDesc *desc);
    void setLogModels(LogListModel *historyModel, LogListModel *logModel);

    // A device form is docked inside a scroll area of its own, so that a window
    // smaller than the form scrolls instead of squeezing the form's pages below
    // what their layouts need. These take and give the form itself, not the
    // scroll area around it; other pages pass through unchanged.
    int addTab(QWidget *page, const QString &label);
    // A device tab shows its node's name cut with "…" past this many average
    // letters of the tab bar's font, whole in its tooltip: a long name leaves
    // room for History, Log and the other tabs.
    static constexpr int DeviceTabLetters = 24;
    void setDeviceTabText(int index, const QString &name);
    int indexOf(const QWidget *page) const;
    QWidget *widget(int index) const;
    QWidget *currentWidget() const;

signals:
    // The history SELECT of the "Find" button, its dates and device bound.
    void hist_request(const SqlStatement &query);
    void sgnlSwitchTree(GatewayDesc *desc);
    void signClrHist();
    void signClrLog();
    void signHistPrint();

public slots:
    void removeRootTab(int index);
    void tabSelect(int index);
    void on_pushButton_2_clicked();
    void SLOT_pushButton_Print();
    void on_pushButton_clicked();
    void respConextMenu(const QPoint &pos);
    void createForm();
    void confirmAlarm();
    void sltOpenWEB();
    void on_pushButton_3_clicked();
    void on_comboBox_dev_currentIndexChanged(int index);

public:
    bool historyShown = false;
    bool logShown = false;
    Ui_devTab *ui = nullptr;
    QMenu *contextMenu = nullptr;
    QAction *actOpenWindow = nullptr;
    QAction *actConfirmAlarm = nullptr;
    QAction *actWebInterface = nullptr;
    int menuTabIndex = -1;
    int menuFormKind = 0; // the BaseDevice::Kind of the form whose tab menu was opened
    MultiListWidget *currentFilterBox = nullptr;
    int filterKind = 2;
    MultiListWidget *gatewayFilterBox = nullptr;
    MultiListWidget *xelFilterBox = nullptr;
    MultiListWidget *allFilterBox = nullptr;
    QIcon iconStopped;
    QIcon iconAlarm;
    QIcon iconNormal;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The accessible name of the device tab at `index`: its node's name and state.
    void nameDeviceTab(int index);
    // The history filter's captions as wide as their texts at the font in use.
    void fitCaptions();
    bool m_captionsPlaced = false; // the designer form is built
    // Builds the menu of the tab at `tabIndex` without running it; null for a
    // tab that has none (History, Log, no tab).
    QMenu *buildContextMenu(int tabIndex);
    // The scroll area that docks `form` (made the first time).
    QScrollArea *dockedForm(QWidget *form);
    // Takes a docked form out of its scroll area, which goes with it.
    void releaseForm(QWidget *form);
    friend class DeviceTabTest;
};
