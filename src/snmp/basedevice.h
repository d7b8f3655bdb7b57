#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "core/eventtable.h"
#include "snmp/snmpclient.h"
#include "snmp/snmpoid.h"
#include "snmp/snmpresponder.h"
#include "snmp/trapdesc.h"

struct GatewayDesc;
class QTimer;
class SettingDialog;

// One queued GetRequest of a device form. The identifier is shared: a sweep
// queues the same encoded identifiers for every device, so a queued request costs
// one small block and no copy of the encoding.
struct RequestItem
{
    std::shared_ptr<const SnmpOid> oid;
    int code = 0;
};

// The current event of a device form, read by the main window's event sink.
struct DeviceEvent
{
    bool pending = false;
    QDateTime time;
    int code = 0;
    int channel = EventTable::NoChannel;
    QString text;
};

// Common base of every device form: request queue with one request outstanding,
// answer time-out, lost and restored tracking, the device-type check, the alarm
// bit words and the standard traps. SnmpClient reaches its answer handlers and
// its address through the SnmpResponder side.
class BaseDevice : public QWidget, public SnmpResponder
{
    Q_OBJECT
public:
    enum AlarmBit { LostBit = 0x1, TypeMismatchBit = 0x800 };

    BaseDevice(GatewayDesc *desc, QWidget *parent = nullptr);
    ~BaseDevice() override;

    virtual void descriptionWork(const QString &description) = 0;
    virtual void updateDevice(GatewayDesc *desc) = 0;
    virtual void setCurrentTab(int index) = 0;
    virtual int currentTab() = 0;
    virtual void processSnmpTrap(TrapDesc trap);
    int processSnmpRequest(int reqId, int value, int index) override;
    void processSnmpRequestString(int reqId, const QString &value, int index) override = 0;
    virtual void applySettings(SettingDialog *settings) = 0;
    virtual void switchTransmit() = 0;
    virtual void requestTimedOut() = 0;
    virtual void startPolling() = 0;
    virtual void showLostConnection() = 0;
    virtual void restoreConnection() = 0;
    virtual void showEventText() = 0;

    // What the tab area asks of a form docked in it. The base answers for a plain
    // page (a test's form): no menu on its tab, nothing to show when its tab
    // becomes the current one (it stops its detail polling as a hidden one does),
    // and it closes without asking.
    enum class Kind { Plain, Gateway, Xel };
    virtual Kind kind() const;
    // Its tab became the current one: the form shows the page it is on, or its
    // lost-connection page while the device is lost, and the end of its log.
    virtual void shownInTab();
    // Its inner tab `index` became the current one.
    virtual void tabSelected(int index);
    // Asked before the form leaves the tab area (closed, or opened in a window
    // of its own): false keeps it where it is.
    virtual bool confirmClose();

    // Takes `oid`.
    void addRequest(SnmpOid *oid, int code);
    // Queues the identifier given as dotted text; each text is encoded once per
    // thread and its encoding shared by every later poll.
    void addRequest(const QString &dotted, int code);
    // Queues a copy of an identifier already encoded.
    void addRequest(const SnmpOid &oid, int code);
    // Queues an encoded identifier, shared.
    void addRequest(std::shared_ptr<const SnmpOid> oid, int code);
    void sendNextRequest();
    void cancelRequest();
    // Starts requestTimer for a wait of the form's own (not a GetRequest's): its
    // time-out is handled as a request's.
    void startRequestTimer(int ms);
    void setLostConnection(bool noAnswer);
    void setTypeMismatch(uint mismatch);
    bool sendEventToMain();
    // Hides the form's own window (remembering its place), or shows the form as
    // a window of its own, titled with its node path and address, at its
    // remembered place (where it is now, without one). The window comes up
    // wholly on the screen that holds `mainWindow` (or the one at that place,
    // without it), its frame and title bar included: a place or a size beyond
    // the screen's free area is brought in.
    void toggleOwnWindow(const QWidget *mainWindow = nullptr);
    QHostAddress deviceAddress() const override;
    bool deviceLost() const override { return lost; }
    bool checkAddress();

    bool isConnectionLost() const { return alarmBits & LostBit; }
    int alarmFlags() const { return alarmBits; }
    int notifyFlags() const { return notifyBits; }
    void clearNotifyFlags() { notifyBits = 0; }
    void resetTypeCheck() { typeState = 2; }
    // Whether a type read is on its way: the answer in hand is one (its handler
    // checks the type and starts the sweep right away) or one waits in the queue.
    // A device that comes back then queues no second one, and is swept once.
    bool typeReadDue() const;
    void setSnmpClient(SnmpClient *client) { snmpClient = client; m_client = client; }
    void acknowledgeAlarm();

    // "<short date> <HH:mm:ss> " in local time, the date in the short form of the
    // station's language (the default locale): the start of every event text.
    static QString eventPrefix();
    // The local time of an event made now, to the second.
    static QDateTime eventTime();
    // Whether debug lines go anywhere (the -d switch): a device's per-request and
    // per-trap lines are formatted only then, as a burst would otherwise format a
    // line per device only to throw it away.
    static bool debugOn();

signals:
    void msgToMain(GatewayDesc *desc);
    void enableAlarm(GatewayDesc *desc);
    void stpAlarm(GatewayDesc *desc);
    void ntAlarm(GatewayDesc *desc);

public slots:
    void timerRequestTimeout();
    void on_formOpenWeb();

public:
    // The confirm button's: its name matches no signal, the forms connect it by hand.
    void on_acknowledge_clicked();

public:
    QList<RequestItem *> requestQueue;
    QTimer *requestTimer = nullptr;
    int pollInterval = 1;
    bool lostTabArmed = true;
    uint lostCount = 0;
    int typeState = 2;
    bool typeNotSupported = false;
    QPoint ownWindowPos;
    int tabIndex = -1;
    int alarmBits = 0;
    int notifyBits = 0;
    SnmpClient *snmpClient = nullptr;
    int requestId = 0;
    GatewayDesc *desc = nullptr;
    bool ownWindow = false;
    bool lost = false;
    quint8 restoredMark = 0;
    bool requestPending = true;
    QString titleName;
    int requestCode = 0;
    uint lostThreshold = 3;
    int answerTimeout = 3;
    bool typeConfirmed = false;
    DeviceEvent event;
    int pollCountdown = 0;         // seconds to the form's next poll; the forms' ticks count it
    int answerTimeoutUnitMs = 1000; // length of one unit of answerTimeout (tests shorten it)

protected:
    // The answer handlers start with beginAnswer and end with finishAnswer. An
    // answer to another request than the one in flight changes nothing (false):
    // that request still waits for its own answer or time-out. The request stays
    // pending until finishAnswer, so what the handler sets off (a page shown, the
    // type check queued) only queues; finishAnswer sends the next request, and one
    // request is ever outstanding. An answer that is no sign of the device's life
    // (`alive` false: another device asked at another address) leaves the lost
    // state as it is.
    bool beginAnswer(int reqId, bool alive = true);
    void finishAnswer();

private:
    // The answer wait: requestTimer is not restarted for every request. While it
    // runs and would fire no later than the new request's time-out, only the due
    // time moves; a timer that fires before it is set again for the rest.
    void armAnswerWait(int waitMs);
    void requestTimerFired();

    // Called by the queue of answer waits that ran out (a burst's are handled a
    // slice at a time): times out the request whose wait it was, if still in flight.
    void answerWaitOver();
    friend class AnswerTimeouts;

    QPointer<SnmpClient> m_client; // to forget this form's requests when it goes
    bool m_timeoutQueued = false;  // in the queue of answer waits that ran out
    int m_timeoutFor = 0;          // the request whose wait ran out
    qint64 m_answerDueMs = 0;      // monotonic time-out of the request in flight; 0 none
    qint64 m_timerFiresMs = 0;     // when requestTimer, as this class started it, fires
    int m_armedMs = -1;            // the interval this class last started requestTimer with
};

// The node's form takes the node path (nodePath), the device's name everywhere
// (the live log, the history list, the alarm texts, the synchronisation
// dialog), as its title name. Called where the node is placed, moved or renamed,
// so that computing a path writes nothing.
void takeTitle(GatewayDesc *node);
