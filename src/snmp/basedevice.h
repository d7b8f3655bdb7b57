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
    bool deviceLost() const override { return m_lost; }
    bool checkAddress();

    // What the form is: its node and the title it is shown under (the node's path).
    GatewayDesc *desc() const { return m_desc; }
    const QString &titleName() const { return m_titleName; }
    void setTitleName(const QString &name) { m_titleName = name; }
    // Shows the title name where the form shows it: in its header and, while it
    // is a window of its own, in its title bar (with the address). Called when
    // the title name changed: the node, or an object above it, was placed,
    // moved or renamed.
    virtual void showTitle();

    // The request in flight: the client's id for it (0 while none is out), the
    // form's code for what it asks, and whether the form waits (on it, or on a
    // wait of its own). The tests set them to hand a form an answer.
    int requestId() const { return m_requestId; }
    int requestCode() const { return m_requestCode; }
    bool requestPending() const { return m_requestPending; }
    void setRequestId(int id) { m_requestId = id; }
    void setRequestCode(int code) { m_requestCode = code; }
    void setRequestPending(bool pending) { m_requestPending = pending; }
    // The requests queued behind it, first to go first.
    const QList<RequestItem *> &requestQueue() const { return m_requestQueue; }
    // Takes the request to go next off the queue (the caller deletes it).
    RequestItem *takeNextRequest();
    // Empties the queue, handing its requests to the caller.
    QList<RequestItem *> takeRequests();
    // The answer wait (and a form's own waits, startRequestTimer).
    QTimer *requestTimer() const { return m_requestTimer; }
    // The client that sends the form's requests (none once it is gone).
    SnmpClient *snmpClient() const { return m_client.data(); }

    // How the form polls: ticks between its sweeps, ticks left to the next
    // (the forms' ticks count it down), the answer time-out in units of
    // answerTimeoutUnitMs (tests shorten the unit), and the unanswered requests
    // in a row that make the device lost.
    int pollInterval() const { return m_pollInterval; }
    int pollCountdown() const { return m_pollCountdown; }
    int answerTimeout() const { return m_answerTimeout; }
    int answerTimeoutUnitMs() const { return m_answerTimeoutUnitMs; }
    uint lostThreshold() const { return m_lostThreshold; }
    void setPollInterval(int ticks) { m_pollInterval = ticks; }
    void setPollCountdown(int ticks) { m_pollCountdown = ticks; }
    void setAnswerTimeout(int units) { m_answerTimeout = units; }
    void setAnswerTimeoutUnitMs(int ms) { m_answerTimeoutUnitMs = ms; }
    void setLostThreshold(uint requests) { m_lostThreshold = requests; }

    // The connection: unanswered requests counted so far, lost or not, and the
    // mark the alarm centre reads once the connection came back (it clears it).
    static constexpr quint8 ConnectionRestoredMark = 3;
    uint lostCount() const { return m_lostCount; }
    void setDeviceLost(bool lost) { m_lost = lost; }
    quint8 restoredMark() const { return m_restoredMark; }
    void setRestoredMark(quint8 mark) { m_restoredMark = mark; }

    // The device-type check (a TypeState; a mismatch is the state setTypeMismatch
    // is given), and whether the device said it has no type object.
    enum TypeState { TypeMatched = 0, TypeMismatched = 1, TypeUnchecked = 2 };
    int typeState() const { return m_typeState; }
    bool typeConfirmed() const { return m_typeConfirmed; }
    void setTypeConfirmed(bool confirmed) { m_typeConfirmed = confirmed; }
    bool typeNotSupported() const { return m_typeNotSupported; }

    // Where the form is shown: its tab in the tab area (-1 none), whether in a
    // window of its own, and that window's remembered place.
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index) { m_tabIndex = index; }
    bool ownWindow() const { return m_ownWindow; }
    void setOwnWindow(bool own) { m_ownWindow = own; }
    QPoint ownWindowPos() const { return m_ownWindowPos; }
    void setOwnWindowPos(const QPoint &pos) { m_ownWindowPos = pos; }

    // The current event, filled by the form and the alarm centre and read by the
    // main window's event sink.
    const DeviceEvent &currentEvent() const { return m_event; }
    DeviceEvent &currentEvent() { return m_event; }

    bool isConnectionLost() const { return m_alarmBits & LostBit; }
    int alarmFlags() const { return m_alarmBits; }
    void setAlarmFlags(int bits) { m_alarmBits = bits; }
    int notifyFlags() const { return m_notifyBits; }
    void clearNotifyFlags() { m_notifyBits = 0; }
    void resetTypeCheck() { m_typeState = TypeUnchecked; }
    // Whether a type read is on its way: the answer in hand is one (its handler
    // checks the type and starts the sweep right away) or one waits in the queue.
    // A device that comes back then queues no second one, and is swept once.
    bool typeReadDue() const;
    void setSnmpClient(SnmpClient *client) { m_client = client; }
    void acknowledgeAlarm();

    // "<short date> <HH:mm:ss> " in local time, the date in the short form of the
    // station's language (the default locale): the start of every event text.
    static QString eventPrefix();
    // The same start for an event of `time`.
    static QString eventPrefix(const QDateTime &time);
    // The local time of an event made now, to the second.
    static QDateTime eventTime();
    // The clock the two above read, in seconds since the epoch (null: the
    // system's). Tests hand in their own.
    static void setEventClock(qint64 (*secondsSinceEpoch)());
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

    void setDesc(GatewayDesc *node) { m_desc = node; }
    void setLostCount(uint count) { m_lostCount = count; }
    void setTypeNotSupported(bool notSupported) { m_typeNotSupported = notSupported; }
    // Moves a queued request to another place in the queue.
    void moveRequest(qsizetype from, qsizetype to) { m_requestQueue.move(from, to); }
    // Takes the queued request at `index` off the queue (the caller deletes it).
    RequestItem *takeRequestAt(qsizetype index) { return m_requestQueue.takeAt(index); }
    // The alarm and notice words, for a form's alarm tables that set their own bits.
    int *alarmWord() { return &m_alarmBits; }
    int *notifyWord() { return &m_notifyBits; }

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

    GatewayDesc *m_desc = nullptr;
    QString m_titleName;
    QList<RequestItem *> m_requestQueue;
    QTimer *m_requestTimer = nullptr;
    int m_requestId = 0;
    int m_requestCode = 0;
    bool m_requestPending = true;
    int m_pollInterval = 1;
    int m_pollCountdown = 0;
    int m_answerTimeout = 3;
    int m_answerTimeoutUnitMs = 1000;
    uint m_lostThreshold = 3;
    uint m_lostCount = 0;
    bool m_lost = false;
    quint8 m_restoredMark = 0;
    int m_typeState = TypeUnchecked;
    bool m_typeConfirmed = false;
    bool m_typeNotSupported = false;
    int m_tabIndex = -1;
    bool m_ownWindow = false;
    QPoint m_ownWindowPos;
    int m_alarmBits = 0;
    int m_notifyBits = 0;
    DeviceEvent m_event;

    QPointer<SnmpClient> m_client; // also to forget this form's requests when it goes
    bool m_timeoutQueued = false;  // in the queue of answer waits that ran out
    int m_timeoutFor = 0;          // the request whose wait ran out
    qint64 m_answerDueMs = 0;      // monotonic time-out of the request in flight; 0 none
    qint64 m_timerFiresMs = 0;     // when requestTimer, as this class started it, fires
    int m_armedMs = -1;            // the interval this class last started requestTimer with
};

// The node's form takes the node path (nodePath), the device's name everywhere
// (the live log, the history list, the alarm texts, the synchronisation
// dialog), as its title name and shows it (its header, and its title bar while
// it is a window of its own). Called where the node is placed, moved or
// renamed, so that computing a path writes nothing.
void takeTitle(GatewayDesc *node);
