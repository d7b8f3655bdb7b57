#pragma once

#include <QHash>
#include <QMap>
#include <memory>
#include <QStringList>

#include "forms/formlog.h"
#include "gateway/gatewaybasefunc.h"
#include "gateway/gatewaydecode.h"
#include "gateway/gatewayrequests.h"
#include "ui_gatewayform.h"

class QLabel;

// What a gateway window shows, kept without widgets. A form builds its widgets the
// first time it is shown; until then answers, traps and time-outs change only this,
// and the widgets, once built, start from it.
struct GatewayView
{
    static constexpr qint8 AsDesigned = -1;
    // The lamps' states as answered, plus one; 0 until a state with a colour came
    // (the lamp stays white). The colours follow from the states.
    quint8 e1State[16] = {};
    quint8 dChannelState[16] = {};
    quint8 timeslotState[GatewayRequests::TimeslotCount] = {};
    quint8 sipState[GatewayRequests::SipChannelCount] = {};
    static quint8 stored(int state) { return state >= 0 && state < 255 ? quint8(state + 1) : 0; }
    // The colours of the lamps (0: white, not coloured yet).
    quint32 e1Colour(int stream) const;
    quint32 dChannelColour(int stream) const;
    quint32 timeslotColour(int lamp) const;
    quint32 sipColour(int lamp) const;
    qint8 streamShown[16];            // E1 header, E1 lamp and D-channel lamp of a stream
    qint8 tdmRowShown[16];            // row label and the stream's 32 timeslot lamps
    qint8 sipShown[GatewayRequests::SipChannelCount];
    qint8 sipHeaderShown[GatewayRequests::ChannelsPerCore];
    qint8 sipRowShown[GatewayRequests::DspCores];
    bool firstRowLayoutEnabled = false;
    QMap<QString, QString> labelText; // by object name
    QMap<QString, bool> labelEnabled;
    FormLog log;                      // the form's own event lines
    QString description;
    int currentTab = 0;               // of the inner tabs; 4 is the lost-connection page
    bool lostPageShown = false;
    qint8 pagesEnabled = AsDesigned;
    int fontPointSize = -1;
    QSize toolIconSize;
};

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
    void showTitle() override;
    void setCurrentTab(int index) override;
    int currentTab() override;
    int processSnmpRequest(int reqId, int value, int index) override;
    // Counter32, Gauge32 and TimeTicks answers (up time, calls, memory) whole.
    int processSnmpRequestUnsigned(int reqId, quint32 value, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    void applySettings(SettingDialog *settings) override;
    void switchTransmit() override;
    void startPolling() override;
    void showLostConnection() override;
    void restoreConnection() override;
    void showEventText() override;
    Kind kind() const override;
    void shownInTab() override;

    void setSfpMode();

    // Builds the widgets from the current state; showing the form does it.
    void buildWidgets();
    bool widgetsBuilt() const { return m_built; }
    const GatewayView &view() const { return m_view; }
    void setVisible(bool visible) override;
    void scrollLogToEnd();
    void showLostConnectionTab();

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
    // The gateways' common tick: its interval, and the longest stretch of forms
    // it ticks before the event loop turns (tests shorten both).
    static void setTickTiming(int intervalMs, int sliceMs);

public slots:
    void tabSelected(int index) override;
    void sltAcknowlageLostConnGateway();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

public:
    // Whether a loss of the connection shows the lost-connection page (false
    // from its showing until the operator confirms it).
    bool lostTabArmed() const { return m_lostTabArmed; }

    int sfpPollInterval = 1;
    // The lamps by stream, timeslot and channel: null until the widgets are built.
    Indicator **e1StatusLamps = nullptr;   // 16
    Indicator **timeslotLamps = nullptr;   // 16 * 32
    Indicator **dChannelLamps = nullptr;   // 16
    Indicator **sipChannelLamps = nullptr; // 12 * 39
    // The form's pages by tab index (the lost page, when shown, last); a page
    // is polled once it was shown.
    enum Page { ParametersPage, E1Page, TdmPage, SipPage, LostPage };
    bool pagePolled[LostPage] = {false, false, false, false};
    bool sfpMode = false;
    bool streamPresent[16];
    bool mediaCorePresent[2] = {true, true};
    bool mediaCoreShown[2] = {true, true};
    QString memoryUnit;

private:
    void queue(const GatewayRequest &request);
    void queue(const QList<GatewayRequest> &requests);
    void answer(int reqId, qint64 value, int index);
    // `value`: an INTEGER, or an unsigned answer whole (0 to 4294967295).
    void handleIntegerAnswer(qint64 value, int index);
    void applyLabel(const GatewayDecode::LabelUpdate &update);
    void e1StreamAnswer(int stream, int value);
    void hideStream(int stream);
    void scrollPages();
    void colourLegends();
    void collectLamps();
    // Keeps the numbers heading the columns of the TDM grid (timeslots) and
    // of the SIP grid (channels) apart, each over its column, at the form's
    // font (see the definition).
    void fitColumnNumbers();
    void applyView();
    QLabel *labelNamed(const QString &name);
    void setLabelText(const QString &name, const QString &text);
    void setLabelEnabled(const QString &name, bool enabled);
    void setSipLampShown(int lamp, bool shown);
    void setSipHeaderShown(int header, bool shown);
    void setSipRowShown(int row, bool shown);
    void setStreamShown(int stream, bool shown);
    void setTdmRowShown(int stream, bool shown);
    void setPagesEnabled(bool enabled);
    // The lost-connection page's tab at the end (the widgets are built).
    void addLostPageTab();
    void setTimeslotState(int lamp, int state);
    void setSipState(int lamp, int state);
    // The inner tabs without widgets: the same index changes, and the same calls
    // of tabSelected, as the tab widget would make.
    void moveToTab(int index);

    GatewayView m_view;
    bool m_lostTabArmed = true;
    bool m_built = false;
    bool m_building = false;
    QHash<QString, QLabel *> m_labels;

    // The widgets found by grid cell, taken once when they are built.
    struct Cells
    {
        Indicator *e1[16];
        Indicator *timeslot[16 * 32];
        Indicator *dChannel[16];
        Indicator *sip[12 * 39];
        QLabel *e1Headers[16];
        QLabel *tdmHeaders[32];
        QLabel *tdmRowLabels[16];
        QLabel *sipHeaders[39];
        QLabel *sipRowLabels[12];
    };
    std::unique_ptr<Cells> m_cells;
    QLabel **m_e1Headers = nullptr;
    QLabel **m_tdmRowLabels = nullptr;
    QLabel **m_sipHeaders = nullptr;
    QLabel **m_sipRowLabels = nullptr;
};
