#pragma once

#include <array>

#include <QDate>
#include <QDateTime>
#include <QHostAddress>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QStringList>

#include "forms/formlog.h"
#include "snmp/basedevice.h"
#include "xel/xelalarms.h"
#include "xel/xelconfigsession.h"
#include "xel/xelctstable.h"
#include "xel/xellinksession.h"
#include "xel/xelmeterrun.h"
#include "xel/xelrequests.h"
#include "xel/xelsettings.h"

struct CtsSensor;
struct XelDesc;
class QLineEdit;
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
// widget (check boxes, the network fields, ...) are kept meanwhile in the form's
// settings record, other widget values in a property of the widget's name; the
// store reaches the settings only as a record (XelSettings: settings, setSettings).
//
// The form owns the parts of its work that have seams of their own, each a
// class that calls back through its Host interface, which the form implements:
// the configuration session (XelConfigSession: download, model check, upload,
// address change, synchronisation put off; the form's side and its device
// writes and parameter dialogs in xelform_config.cpp), the TCP-link session
// (XelLinkSession; xelform_link.cpp), the meter report (XelMeterRun) and the CTS
// probe table (XelCtsTable). The answers go to their handlers through a table
// by request code (answerAction, answerTextAction).
class XelForm : public BaseDevice,
                private XelCtsTable::Host,
                private XelMeterRun::Host,
                private XelLinkSession::Host,
                private XelConfigSession::Host
{
    Q_OBJECT
public:
    enum Page { MonitoringPage, StatisticsPage, SettingsPage, CtsPage, MeterPage, LostPage };

    explicit XelForm(GatewayDesc *desc, QWidget *parent = nullptr);
    ~XelForm() override;

    // BaseDevice
    void descriptionWork(const QString &description) override;
    void updateDevice(GatewayDesc *desc) override;
    void showTitle() override;
    void setCurrentTab(int index) override;
    int currentTab() override;
    void processSnmpTrap(TrapDesc trap) override;
    int processSnmpRequest(int reqId, int value, int index) override;
    // The configuration checksum and the meter's number whole when they come as
    // Counter32, Gauge32 or TimeTicks; other codes as numbers (capped).
    int processSnmpRequestUnsigned(int reqId, quint32 value, int index) override;
    int processSnmpNoValue(int reqId, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override;
    // The answer to a SET of an upload.
    void processSnmpSetAnswer(int reqId, int errorStatus) override;
    void applySettings(SettingDialog *settings) override;
    void switchTransmit() override;
    void requestTimedOut() override;
    void startPolling() override;
    void showLostConnection() override;
    void restoreConnection() override;
    void showEventText() override;
    Kind kind() const override;
    void shownInTab() override;

    // Widgets: the designer's, null until built.
    bool widgetsBuilt() const override { return m_ui != nullptr; }
    void ensureWidgets();
    void setVisible(bool visible) override;
    Ui::XelForm *ui() const { return m_ui; }

    // The node's XEL-08 record (the node's own, unless set otherwise); null for none.
    XelDesc *record() const override { return m_xelDesc; }
    void setRecord(XelDesc *record) { m_xelDesc = record; }
    // The loop types as the device reported them (or the store set them), loop 0 .. 3.
    int loopType(int loop) const { return m_stubType[loop]; }
    void setLoopType(int loop, int type) { m_stubType[loop] = type; }
    // The alarm state of the sensors and probes.
    XelAlarms &alarms() { return m_alarms; }
    const XelAlarms &alarms() const { return m_alarms; }
    // The statistics' texts, in the station's language.
    const QStringList &statTexts() const { return m_statTexts; }
    bool statisticsShown() const { return m_statisticsShown; }
    bool meterPresent() const { return m_meterPresent; }
    // Settings changed on the page and not saved yet.
    bool edited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

    // One tick of the one-second timer (the timer calls it; tests may too).
    void pollTick();
    // The tick's period, a second; pollInterval counts ticks. Tests shorten it.
    void setPollTickMs(int ms);
    // Busy: the poll waits while settings move (a download, the model check and
    // upload of a save or a synchronisation). A synchronisation question that
    // waits for the operator does not hold it.
    bool busy() const { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }

    void queue(const XelRequests::List &list) override;

    // Displays
    void setLoopState(int loop, unsigned state);
    void setInput220State(int input, int state);
    void setHumidity(int percent);
    void setTemperature(int degrees);
    void setBatteryVoltage(int tenths);
    void processingCTS(int value, int index);
    bool hasCTSstrNotif() const { return !m_alarms.ctsNotifyText.isEmpty(); }
    QString getCTSstrNotif() const;
    void hideStatSettingsTabs();
    void showStatSettingsTabs();
    static QString formatStatText(const QStringList &templates, const QString &answer);
    // What the computer's clock field shows at `time` (its date in the short form
    // of the station's language).
    static QString computerTimeText(const QDateTime &time);

    // Settings page. The settings beside the node's XelDesc as a record: read
    // from the page, and put into it (xelform_settings.cpp).
    XelSettings settings() const;
    void setSettings(const XelSettings &settings);
    void widgetsToRecord();
    void storeIpAddressEdit();
    void showIpAddress() override;
    void setDeviceNameText(const QString &name);
    QString deviceNameText() const;
    void clearIpAddressEdit();

    // Pages and the text a field shows (also while the widgets are not built).
    QList<int> pages() const { return m_pages; }
    int currentPage() const;
    QString fieldText(const QString &name) const;
    bool fieldEnabled(const QString &name) const;
    const QStringList &logLines() const { return m_log.lines(); }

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

    // The configuration session (XelConfigSession; the form's side in
    // xelform_config.cpp): settings download and upload, the model check, the
    // address change, the synchronisation put off.
    XelConfigSession &configSession() { return m_config; }
    void writeNewIpAddress();
    void downloadXelSettings();
    void checkXelModel(int mode);
    void sendToXelParam();
    XelUpload::Values uploadValues() const override; // what a full upload writes
    void putOffSync();
    // The pauses after each SET of a number and of a text, in which other work is
    // served (tests shorten them).
    void setSetPauses(int intMs, int textMs);

    // The TCP link (XelLinkSession; the form's side in xelform_link.cpp). The
    // form holding a link polls it instead of SNMP.
    XelLinkSession &linkSession() { return m_linkSession; }
    void attachTcpLink(XelLink *link);
    // Gives the link up without closing it (it moves to another form).
    XelLink *takeTcpLink();
    XelLink *tcpLink() const;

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

    int lastAlarmLoop() const { return (notifyFlags() & XelAlarms::LoopBit) ? int(m_alarms.alarmLoop) : -1; }
    // The loops in alarm, one bit each (loop 1 the lowest).
    quint8 loopAlarmBits() const { return m_alarms.loopAlarmBits; }

    // The CTS probes: the table (its records change only through it), and for
    // the store its records and whether the device has probes.
    XelCtsTable &ctsTable() { return m_cts; }
    const XelCtsTable &ctsTable() const { return m_cts; }
    const QList<CtsSensor *> &ctsSensors() const { return m_cts.probes(); }
    bool kdtPresent() const { return m_cts.present(); }
    // The electricity meter's report.
    XelMeterRun &meterRun() { return m_meter; }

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
    void tabSelected(int index) override;
    void syncTime();
    void statReset();
    void on_spinBoxKDT_valueChanged(int value);
    void setDate();
    void sltCancelData();
    void sltAcknowlageLostConnXEL();

    // The tab area's and the store's calls.
    void showLostConnectionTab();
    void recordToWidgets();
    bool confirmClose() override;
    void setNodeDesc(GatewayDesc *desc);
    void setKDTPresent(bool present);
    void markLostWithoutAddress();
    void clearCTSstrNotif() { m_alarms.ctsNotifyText.clear(); }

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
    void SLOTcomboBox_Tp1(int index);
    void SLOTcomboBox_Tp2(int index);
    void SLOTcomboBox_Tp3(int index);
    void SLOTcomboBox_Tp4(int index);
    void doubleSpinBoxBtrUprChanged(double value);
    void onDateChanged(const QDate &date);
    void onDateChanged_2(const QDate &date);
    void SLOTpushButton_Reboot();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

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
    // What only the form's own work asks: the requests it queues, the SETs it
    // sends (xelform_config.cpp), the tab area's and the indicators' upkeep.
    void requestStatistics();
    void requestCtsSettings();
    void requestMeterState();
    void requestMeterNumber();
    void requestMeterTime();
    void requestMeterValues();
    void requestPowerSettings();
    // A SET whose answer is awaited reaches processSnmpSetAnswer.
    int snmpSetInt(const QString &oid, int value, bool awaitAnswer = false);
    int snmpSetString(const QString &oid, const QString &text);
    int snmpSetBytes(const QString &oid, const QByteArray &bytes, bool awaitAnswer = false); // sent as they are
    int markShownTab();
    void enableTempWidgets();
    void scrollLogToEnd();
    void resetIndicators();
    // The humidity, temperature or battery object (request `code`) answered
    // without a value: the sensor has no reading. The form's log names the
    // object once, until it answers with a value again.
    void sensorNotAnswering(int code);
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
    void addPage(int page);
    void removePage(int page);
    // The page's tab at the end of the tab widget (the widgets are built).
    void addPageTab(int page);
    QWidget *pageWidget(int page) const;
    void setCurrentPage(int page);
    void buildWidgets();
    // Makes each read-only value field as wide as the widest text it can show
    // at the form's font and language.
    void fitValueFields();
    void meterReadings(const QString &answer);
    void showMeterNumber(qint64 number);
    // The sensor of request `code` answered with a value: a later silence is
    // named in the log again.
    void sensorAnswered(int code);
    void setBypass(int loop, bool on);
    void takeNames();
    // The answers go to a handler by request code, from a table made once
    // (xelform.cpp); a code without a handler is dropped.
    using IntAnswer = void (*)(XelForm &form, int code, int value, int index);
    using TextAnswer = void (*)(XelForm &form, int code, const QString &text, int index);
    using IntAnswers = std::array<IntAnswer, XelRequests::CodeEnd>;
    using TextAnswers = std::array<TextAnswer, XelRequests::CodeEnd>;
    static const IntAnswers &intAnswers();
    static void monitoringAnswers(IntAnswers &t);
    static void settingsAnswers(IntAnswers &t);
    static void probeAnswers(IntAnswers &t);
    static void meterAnswers(IntAnswers &t);
    static const TextAnswers &textAnswers();
    static void monitoringTexts(TextAnswers &t);
    static void settingsTexts(TextAnswers &t);
    static void statisticsTexts(TextAnswers &t);
    static void probeTexts(TextAnswers &t);
    static void meterTexts(TextAnswers &t);
    void answerAction(int value, int index);
    void answerTextAction(const QString &text, int index);
    bool recordDiffersFrom(const XelStatusFrame &status) const;

    // XelCtsTable::Host
    void ctsCountEdited() override;
    XelCtsTable m_cts{*this};

    // XelMeterRun::Host
    void sendMeterCommand(const QString &command) override;
    void readMeterAnswer() override;
    bool meterDeviceLost() const override;
    void showMeterProgress(int polls) override;
    void showMeterInfo(const QString &text) override;
    void showMeterEnergy(XelMeterRun::Energy energy, bool present, const QString &text) override;
    void clearMeterReport() override;
    XelMeterRun m_meter{*this};

    // XelLinkSession::Host (xelform_link.cpp)
    GatewayDesc *node() const override { return desc(); }
    void logEvent(const QString &text) override;
    void linkAnswered() override;
    void linkLost() override;
    bool nodeLost() const override;
    void awaitLinkAnswer(int ms) override;
    void linkIdentity(quint64 identity, const QString &name, const QString &peer) override;
    void linkStatus(const XelStatusFrame &status, bool first) override;
    void lockLinkSettings(bool notCarried, bool noStatusYet) override;
    void linkDropped() override;
    XelLinkSettings linkSettings() const override;
    void pollNow() override;
    void showLinkSaveProblem(const QString &text) override;
    XelLinkSession m_linkSession{*this};

    Ui::XelForm *m_ui = nullptr;
    XelDesc *m_xelDesc = nullptr; // the node's XEL-08 record
    int m_stubType[4] = {0, 0, 0, 0}; // the loops' types
    int m_ac220Conf[2] = {0, 0};      // the 220 V inputs' modes
    bool m_meterPresent = false;
    int m_auxPowerMode = 0;
    int m_loopPowerOffTime = 0;
    bool m_statisticsShown = false;
    bool m_meterShown = false;
    bool m_edited = false; // settings changed on the page, not saved yet
    QStringList m_statTexts;
    XelAlarms m_alarms;
    bool m_busy = false;
    QList<Field> m_fields; // by field number
    FormLog m_log;
    QList<int> m_pages;
    int m_current = MonitoringPage;
    int m_tick = 0;
    int m_pollTickMs = 1000;
    int m_pollTimerId = 0;
    int m_intSetPauseMs = 40;
    int m_textSetPauseMs = 10;
    bool m_lostPageHidden = true;
    // While the widgets are not built, the settings' widgets' values are kept in
    // a record, the others' in properties of the widgets' names; building the
    // widgets moves them in (xelform_settings.cpp). A bit for each settings
    // widget given a value.
    XelSettings m_settings;
    quint64 m_settingsKept = 0;
    QVariant keptValue(const QString &name) const;
    void keepValue(const QString &name, const QVariant &value);
    QList<QPair<QString, QVariant>> takeKeptSettings();
    // A value into widget `w`, a read-only line edit's text shown from its start
    // when `textFromStart`; false when `w` is no widget that holds a value.
    static bool putWidgetValue(QObject *w, const QVariant &v, bool textFromStart);
    // One setting onto the page with what follows from it on the form, the same
    // whether the store's row or the device's answer brings it
    // (xelform_settings.cpp). The by-name setters above do what a widget's own
    // slots would while it is not built.
    void putLoopType(int loop, int type);
    void putInputMode(int input, int mode);
    void disableMissingInput(int input); // a 220 V input of mode 3
    void putThreshold(int XelSettings::*field, int value);
    void putBatteryThreshold(double XelSettings::*field, double value);
    void putDhcp(bool on);
    quint8 m_silentSensors = 0; // humidity, temperature, battery: bit code - Humidity
    QRegularExpressionValidator *m_addressValidator = nullptr;

    // Any answer ends the wait for a device at its new address.
    bool beginXelAnswer(int reqId);

    // XelConfigSession::Host (xelform_config.cpp)
    void renameNode(const QString &name) override;
    void saveNode() override;
    void rereadNode() override;
    void askSync() override;
    QString typedAddress() const override;
    void queueFirst(const XelRequests::List &list) override; // ahead of what waits, in order
    void dropQueued(CodeFilter matches) override;
    bool isQueued(int code) const override;
    void sendNext() override;
    void deviceFound() override;
    bool onLink() const override;
    QList<CtsSensor> uploadProbes() const override;
    int writeSet(const XelUpload::Set &set) override;
    void forgetSet(int requestId) override;
    int setAnswerWaitMs() const override;
    void showUploadProblems(const QString &text) override;
    XelConfigSession m_config{*this};
};
