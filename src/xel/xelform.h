#pragma once

#include <QAbstractSocket>
#include <QDate>
#include <QDateTime>
#include <QHostAddress>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QStringList>

#include "snmp/basedevice.h"
#include "xel/xelalarms.h"
#include "xel/xelrequests.h"

struct CtsSensor;
struct XelDesc;
class QLineEdit;
class QTcpSocket;
class XelLink;
struct XelStatusFrame;
class QTimer;
class QTableWidgetItem;
class QRegularExpressionValidator;
namespace Ui {
class XelForm;
}
namespace XelUpload {
struct Values;
}

// The window of one XEL-08 node: loops, 220 V inputs, climate and battery
// sensors, CTS probes, statistics and electricity meter, polled over SNMP.
//
// The designer widgets are built the first time the form is shown (or when
// `ensureWidgets` is called). Until then the form's state lives in its members
// and in the field states below, and every operation works without widgets;
// building the widgets fills them from that state. Settings that live only in a
// widget (check boxes, the network fields, ...) are kept meanwhile in a dynamic
// property of the widget's object name, the same place the store's row binding
// reads and writes them.
//
// The configuration half (settings download and upload, device commands, the TCP
// link, the parameter dialogs) lives in xelform_config.cpp.
class XelForm : public BaseDevice
{
    Q_OBJECT
    Q_PROPERTY(int ac220aConf READ ac220aConf WRITE setAc220aConf)
    Q_PROPERTY(int ac220bConf READ ac220bConf WRITE setAc220bConf)
    Q_PROPERTY(int humidHighVal READ humidHighVal WRITE setHumidHighVal)
    Q_PROPERTY(int humidLowVal READ humidLowVal WRITE setHumidLowVal)
    Q_PROPERTY(int extHighValue READ extHighValue WRITE setExtHighValue)
    Q_PROPERTY(int extLowValue READ extLowValue WRITE setExtLowValue)
    Q_PROPERTY(double voltHighVal READ voltHighVal WRITE setVoltHighVal)
    Q_PROPERTY(double voltLowVal READ voltLowVal WRITE setVoltLowVal)
    Q_PROPERTY(int ctsCount READ ctsCount WRITE setCtsCount)
public:
    enum Page { MonitoringPage, StatisticsPage, SettingsPage, CtsPage, MeterPage, LostPage };

    explicit XelForm(GatewayDesc *desc, QWidget *parent = nullptr);
    ~XelForm() override;

    // BaseDevice
    void descriptionWork(const QString &description) override;
    void updateDevice(GatewayDesc *desc) override;
    void setCurrentTab(int index) override;
    int currentTab() override;
    void processSnmpTrap(TrapDesc trap) override;
    int processSnmpRequest(int reqId, int value, int index) override;
    int processSnmpNoValue(int reqId, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    void applySettings(SettingDialog *settings) override;
    void switchTransmit() override;
    void requestTimedOut() override;
    void startPolling() override;
    void showLostConnection() override;
    void restoreConnection() override;
    void showEventText() override;

    // Widgets
    bool widgetsBuilt() const { return ui != nullptr; }
    void ensureWidgets();
    void setVisible(bool visible) override;
    Ui::XelForm *ui = nullptr;

    // One tick of the one-second timer (the timer calls it; tests may too).
    void pollTick();
    // The tick's period, a second; pollInterval counts ticks. Tests shorten it.
    void setPollTickMs(int ms);
    int pollTickMs() const { return m_pollTickMs; }

    // Request lists (they only queue).
    void requestStatistics();
    void requestMeterPresence();
    void requestCtsSettings();
    void requestMeterState();
    void requestMeterNumber();
    void requestMeterTime();
    void requestMeterValues();
    void queue(const XelRequests::List &list);

    // Displays
    void setLoopState(int loop, unsigned state);
    void setInput220State(int input, int state);
    void setHumidity(int percent);
    void setTemperature(int degrees);
    void setBatteryVoltage(int tenths);
    void processingCTS(int value, int index);
    void setCTSRowCount(int count);
    void createDefaultCtsSensors(int from, int to);
    void removeCtsRows(int from, int to);
    QTableWidgetItem *showCtsValue(CtsSensor *record, int row);
    void updateCTSRow(CtsSensor *record, int row);
    void readCTSTable();
    bool hasCTSstrNotif() const { return !alarms.ctsNotifyText.isEmpty(); }
    QString getCTSstrNotif() const;
    void resetIndicators();
    void hideStatSettingsTabs();
    void showStatSettingsTabs();
    static QString formatStatText(const QStringList &templates, const QString &answer);
    // What the computer's clock field shows at `time`.
    static QString computerTimeText(const QDateTime &time);

    // Settings page
    void widgetsToRecord();
    void storeIpAddressEdit();
    void showIpAddress();
    void setDeviceNameText(const QString &name);
    QString deviceNameText() const;
    void clearIpAddressEdit();

    // Pages and the text a field shows (also while the widgets are not built).
    QList<int> pages() const { return m_pages; }
    int currentPage() const;
    QString fieldText(const QString &name) const;
    bool fieldEnabled(const QString &name) const;
    int fieldPalette(const QString &name) const;
    QStringList logLines() const { return m_log; }

    // Settings values by widget name, widget or not.
    bool checkValue(const QString &name) const;
    void setCheck(const QString &name, bool on);
    int comboValue(const QString &name) const;
    void setCombo(const QString &name, int index);
    int spinValue(const QString &name) const;
    void setSpin(const QString &name, int value);
    double doubleValue(const QString &name) const;
    void setDouble(const QString &name, double value);
    QString lineValue(const QString &name) const;
    void setLine(const QString &name, const QString &text);

    static QPalette inactivePalette();
    static QPalette alarmPalette();
    static QPalette normalPalette();
    static QPalette damagePalette();

    // Configuration half (xelform_config.cpp).
    void writeNewIpAddress();
    void downloadXelSettings();
    void checkXelModel(int mode);
    void sendToXelParam();
    XelUpload::Values uploadValues() const; // what a full upload writes
    // The operator put the synchronisation off: the poll goes on, and the same
    // difference does not ask again until either checksum changes.
    void putOffSync();
    bool downloading() const { return m_downloading; }
    // The pause between a save's last apply command and its address change, so
    // that the device has taken the settings before it moves (tests shorten it).
    int addressChangePauseMs = 1000;
    // The pauses after each SET of a number and of a text, in which other work is
    // served (tests shorten them).
    int intSetPauseMs = 40;
    int textSetPauseMs = 10;
    int snmpSetInt(const QString &oid, int value);
    int snmpSetString(const QString &oid, const QString &text);
    int snmpSetBytes(const QString &oid, const QByteArray &bytes); // sent as they are

    // The TCP link (xelform_link.cpp). The form holding a link polls it instead
    // of SNMP; tcpSocket is the link's socket while it lasts, null otherwise.
    void attachTcpLink(XelLink *link);
    // Gives the link up without closing it (it moves to another form).
    XelLink *takeTcpLink();
    XelLink *tcpLink() const;
    void writeSettingsTcp();
    int linkAnswerMs = 5000; // answer time of a status request (tests shorten it)
    int linkIdentifyMs = 5000; // the link's time for a connection to tell its identity

    // A node served only over the link (no address, an identity) whose
    // controller has not called in yet: the time it has to do so before it
    // counts as lost, the time to tell its identity and then as many status
    // requests in a row as make it lost, each after its poll interval.
    int linkGraceMs() const;
    // Gives such a node `graceMs` to call in: once they are over without a link
    // it counts as lost (event and alarm). A node without an identity can never
    // call in and counts as lost at once; a node with an address is left alone.
    void awaitCallIn(int graceMs);
    bool awaitingCallIn() const;

    int ac220aConf() const { return ac220Conf[0]; }
    void setAc220aConf(int v) { ac220Conf[0] = v; }
    int ac220bConf() const { return ac220Conf[1]; }
    void setAc220bConf(int v) { ac220Conf[1] = v; }
    int humidHighVal() const { return alarms.humidHighVal; }
    void setHumidHighVal(int v) { alarms.humidHighVal = v; }
    int humidLowVal() const { return alarms.humidLowVal; }
    void setHumidLowVal(int v) { alarms.humidLowVal = v; }
    int extHighValue() const { return alarms.extHighValue; }
    void setExtHighValue(int v) { alarms.extHighValue = v; }
    int extLowValue() const { return alarms.extLowValue; }
    void setExtLowValue(int v) { alarms.extLowValue = v; }
    double voltHighVal() const { return alarms.voltHighVal; }
    void setVoltHighVal(double v) { alarms.voltHighVal = v; }
    double voltLowVal() const { return alarms.voltLowVal; }
    void setVoltLowVal(double v) { alarms.voltLowVal = v; }
    int lastAlarmLoop() const { return (notifyBits & XelAlarms::LoopBit) ? int(alarms.alarmLoop) : -1; }
    // The loops in alarm, one bit each (loop 1 the lowest).
    quint8 loopAlarmBits() const { return alarms.loopAlarmBits; }
    int ctsCount() const { return kdtNumber; }
    void setCtsCount(int v) { kdtNumber = v; }

    // The bypass buttons': their names match no signal, so connectFormButtons
    // connects them by hand.
    void on_toolButton_St1(bool on);
    void on_toolButton_St2(bool on);
    void on_toolButton_St3(bool on);
    void on_toolButton_St4(bool on);

signals:
    void signSaveXEL(GatewayDesc *desc);
    void sgnReReadXelForm(GatewayDesc *desc);
    void infoReady(XelForm *form);
    void signDNMatchXEL(GatewayDesc *desc);

public slots:
    void tabSelected(int index);
    void syncTime();
    void statReset();
    void on_spinBoxKDT_valueChanged(int value);
    void timeoutSpinBoxKDT();
    void SLOTcomboBox_Tp1(int index);
    void SLOTcomboBox_Tp2(int index);
    void SLOTcomboBox_Tp3(int index);
    void SLOTcomboBox_Tp4(int index);
    void doubleSpinBoxBtrUprChanged(double value);
    void setDate();
    void onDateChanged(const QDate &date);
    void onDateChanged_2(const QDate &date);
    void updateTcpProgress();
    void updateTcpError(QAbstractSocket::SocketError error);
    void sltCancelData();
    void SLOTpushButton_Reboot();
    void sltAcknowlageLostConnXEL();

    // Called by name by the tab area and the store.
    void showLostConnectionTab();
    int markShownTab();
    void enableTempWidgets();
    void requestPowerSettings();
    void recordToWidgets();
    void scrollLogToEnd();
    bool confirmClose();
    void setNodeDesc(GatewayDesc *desc);
    void setKDTPresent(bool present);
    void createCTSRow(CtsSensor *record, int row);
    void markLostWithoutAddress();
    void clearCTSstrNotif() { alarms.ctsNotifyText.clear(); }

private slots:
    void on_checkBoxSettingsProtocolsMonitorEthernet_toggled(bool on);
    void on_toolButtonSettingsProtocolsMonitorEthernet_clicked();
    void on_checkBoxSettingsProtocolsSNMP_toggled(bool on);
    void on_toolButtonSettingsProtocolsSNMP_clicked();
    void on_checkBoxSettingsProtocolsSMTP_toggled(bool on);
    void on_toolButtonSettingsProtocolsSMTP_clicked();
    void on_checkBoxSettingsProtocolsMonitorGPRS_toggled(bool on);
    void on_toolButtonSettingsProtocolsMonitorGPRS_clicked();
    void on_checkBoxSettingsProtocolsTelnet_toggled(bool on);
    void on_toolButtonSettingsProtocolsTelnetCOM_clicked();
    void on_pushButton_3_clicked();
    void sltChangeSetting();
    void sltChngCheckBox_snd();
    void on_checkBoxSettingsProtocolsSMS_toggled(bool on);
    void on_toolButtonSettingsProtocolsSMS_clicked();
    void ButtonDisPowerClicked();
    void emRequest();
    void timeoutEM();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    XelDesc *xelDesc = nullptr;
    int stubType[4] = {0, 0, 0, 0};
    int ac220Conf[2] = {0, 0};
    bool busy = false;
    bool kdtPresent = false;
    bool meterPresent = false;
    int auxPowerMode = 0;
    int loopPowerOffTime = 0;
    bool statisticsShown = false;
    bool meterShown = false;
    int kdtNumber = 0;
    QList<CtsSensor *> ctsSensors;
    int syncMode = 0;
    bool edited = false;
    bool ctsPollPending = false;
    QTimer *kdtSpinTimer = nullptr;
    // How long a probe count typed over the old one waits for another key before
    // the rows follow it (tests shorten it).
    int kdtSpinWaitMs = 1000;
    int pendingKdtNumber = 0;
    bool firstStatusFrame = true;
    QTimer *meterTimer = nullptr;
    int meterPollCount = 0;
    QTcpSocket *tcpSocket = nullptr;
    quint32 macIdLow = 0;
    quint32 macIdHigh = 0;
    int meterReportKind = 0;
    QDate meterFromDate;
    QDate meterToDate;
    double meterTotal = 0;
    QStringList statTexts;
    XelAlarms alarms;

    // Tests shorten the meter's re-read period.
    int meterPeriodMs = 500;

private:
    struct Field
    {
        QString text;
        int palette = -1; // XelAlarms::Palette, -1 untouched
        int enabled = -1; // -1 untouched
        int readOnly = -1;
        bool used = false;
        bool locked = false; // disabled whatever `enabled` says, `lockTip` telling why
        QString lockTip;
    };
    void runSteps(const XelAlarms::Steps &steps);
    // The fields by number (see fieldId in the source): the answers of every poll
    // reach their fields without a string lookup.
    Field &fieldAt(int id);
    const Field *findField(int id) const;
    void applyDisplay(int field, const XelAlarms::Display &display);
    void showField(int field, const QString &text, int palette = -1);
    void setFieldEnabled(int field, bool enabled);
    void showField(const QString &name, const QString &text, int palette = -1);
    void setFieldEnabled(const QString &name, bool enabled);
    void setFieldReadOnly(const QString &name, bool readOnly);
    void applyField(const QString &name, const Field &field);
    static void lockToolTip(QWidget *w, const QString &tip);
    void setFieldLocked(const QString &name, bool locked, const QString &tip);
    // On the link, the settings a save cannot write to the device are locked.
    void updateLinkLocks();
    void addPage(int page);
    void removePage(int page);
    QWidget *pageWidget(int page) const;
    void setCurrentPage(int page);
    void buildWidgets();
    // Makes each read-only value field as wide as the widest text it can show
    // at the form's font and language.
    void fitValueFields();
    void meterAnswer(const QString &answer);
    void meterReadings(const QString &answer);
    void startMeterRun(const QString &command);
    void endMeterRun(const QString &text);
    void setProgress(int value);
    void setBypass(int loop, bool on);
    void takeNames();
    void answerAction(int value, int index);
    void answerTextAction(const QString &text, int index);
    void probeRowToWidgets(int row);
    void takeIdentity(quint64 identity, const QString &name);
    void takeStatusFrame(const XelStatusFrame &status);
    bool recordDiffersFrom(const XelStatusFrame &status) const;
    void pollLink();
    void dropTcpLink(bool close);

    QList<Field> m_fields; // by field number
    QStringList m_log;
    QList<int> m_pages;
    int m_current = MonitoringPage;
    int m_tick = 0;
    int m_pollTickMs = 1000;
    int m_pollTimerId = 0;
    bool m_lostPageHidden = true;
    int m_radio = 2;
    QDate m_fromDate;
    QDate m_toDate;
    QStringList m_ctsCells; // value texts of the probe rows while the table is not built
    QRegularExpressionValidator *m_addressValidator = nullptr;
    bool m_noChecksumNoted = false;
    QPointer<XelLink> m_link;
    QTimer *m_callInTimer = nullptr;
    void callInOver();
    bool m_linkStatusRead = false; // a status frame has brought the device's settings

    // Settings download and model check (xelform_config.cpp).
    static bool isDownloadCode(int code);
    void finishDownload();
    void downloadFailed(int code);
    // `model` null: none reported; `answered` false: no answer at all.
    void modelCheckFailed(const QString &model, bool answered = true);
    bool askModelAtNewAddress();
    bool takeNewAddress();
    void queueFirst(const XelRequests::List &list); // ahead of what waits, in order
    void dropAddressChange(const QString &why);
    bool beginXelAnswer(int reqId);
    bool m_downloading = false;
    QString m_downloadName;    // the node's name before the download renamed it
    bool m_modelCheckPending = false;
    bool m_ctsUploadPending = false;
    QString m_addressText;     // a new device address waiting for the model check
    QHostAddress m_addressOld; // where the device is until the change is sent
    QHostAddress m_addressNew;
    // The model check found nothing at the stored address and asks at the new
    // one: a device that moved before the station was told.
    bool m_modelAtNewAddress = false;
    // The address change went out and the device has not answered since.
    bool m_awaitNewAddress = false;
    QHostAddress m_movedFrom;
    quint32 m_lastDeviceHash = 0;
    bool m_syncPutOff = false;
    quint32 m_putOffDevice = 0;
    quint32 m_putOffStation = 0;
};
