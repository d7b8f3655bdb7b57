#pragma once

#include "gateway/gatewaybasefunc.h"
#include "gateway/gatewayrequests.h"
#include "ui_gatewayform.h"

class QLabel;

// The window of one digital VoIP gateway and, in converter mode, of one SFP VoIP
// converter: polling plan, answers into lamps and labels, lost-connection page.
class gatewayForm : public GatewayBaseFunc, public Ui::gatewayForm
{
    Q_OBJECT
public:
    explicit gatewayForm(GatewayDesc *desc, QWidget *parent = nullptr);
    ~gatewayForm() override;

    void descriptionWork(const QString &description) override;
    void updateDevice(GatewayDesc *desc) override;
    void setCurrentTab(int index) override;
    int currentTab() override;
    int processSnmpRequest(int reqId, int value, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    void applySettings(SettingDialog *settings) override;
    void switchTransmit() override;
    void startPolling() override;
    void showLostConnection() override;
    void restoreConnection() override;
    void showEventText() override;

    void setSfpMode();
    // The tab area calls these two by name when it shows the form's page.
    Q_INVOKABLE void scrollLogToEnd();
    Q_INVOKABLE void showLostConnectionTab();

    // The SIP grid's visibility.
    void setSipHeadersVisible(bool visible);
    void setMediaCore0ExtraVisible(bool visible);
    void setMediaCore0Visible(bool visible);
    void setMediaCore1Visible(bool visible);
    void setGatewaySipPartsVisible(bool visible);

    // E1 streams.
    void setE1LampColor(int stream, int state);
    void showFirstStreamRow();
    void setStreamRowVisible(int stream, bool visible);

    // Batches of the polling plan (they only queue).
    void requestE1States(bool converter);
    void requestDChannelStates(bool converter);
    void requestDeviceParameters();
    void requestTdmStates(bool converter);
    void requestSipStates();
    void requestSipChannelRun(int first);

    // Runs one tick of the one-second poll timer.
    void pollTick();

public slots:
    void tabSelected(int index);
    void sltAcknowlageLostConnGateway();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    int sfpPollInterval = 1;
    Indicator *e1StatusLamps[16] = {};
    Indicator *timeslotLamps[16 * 32] = {};
    Indicator *dChannelLamps[16] = {};
    Indicator *sipChannelLamps[12 * 39] = {};
    bool pagePolled[4] = {false, false, false, false};
    bool sfpMode = false;
    bool streamPresent[16];
    bool mediaCorePresent[2] = {true, true};
    bool mediaCoreShown[2] = {true, true};
    QString memoryUnit;

private:
    void queue(const GatewayRequest &request);
    void queue(const QList<GatewayRequest> &requests);
    void handleIntegerAnswer(int value, int index);
    void e1StreamAnswer(int stream, int value);
    void hideStream(int stream);
    void colourLegends();
    void collectLamps();

    QLabel *m_e1Headers[16] = {};
    QLabel *m_tdmRowLabels[16] = {};
    QLabel *m_sipHeaders[39] = {};
    QLabel *m_sipRowLabels[12] = {};
};
