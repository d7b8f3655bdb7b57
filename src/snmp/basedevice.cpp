#include "snmp/basedevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <limits>
#include <utility>

#include "core/gatewaydesc.h"
#include "forms/windowplacement.h"
#include "snmp/slicedrun.h"

namespace {

const char DeviceTypeOid[] = ".1.3.6.1.4.1.32473.100.4.0";
constexpr int DeviceTypeCode = 150;
// The device type object's values.
enum DeviceTypeValue { GatewayTypeValue = 2, XelTypeValue = 3, ConverterTypeValue = 4 };

QString trText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

namespace {

// The clock of events, read to the second: the local time and the text every
// event line starts with are made once a second and shared by a burst's events
// (a trap storm, a site losing power).
// The date is written in the short form of the station's language (the
// default locale), as the operator reads it in the device windows.
struct EventSecond
{
    qint64 second = std::numeric_limits<qint64>::min();
    QDateTime time;
    QString prefix;
    QLocale locale;
};

QString prefixOf(const QDateTime &time, const QLocale &locale)
{
    return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + time.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
}

std::atomic<qint64 (*)()> eventClock{nullptr};

const EventSecond &eventSecond()
{
    thread_local EventSecond s;
    qint64 (*clock)() = eventClock.load(std::memory_order_relaxed);
    const qint64 now = clock ? clock() : qint64(std::time(nullptr));
    const QLocale locale;
    if (now != s.second || s.prefix.isEmpty() || locale != s.locale) {
        s.time = QDateTime::fromSecsSinceEpoch(now);
        s.prefix = prefixOf(s.time, locale);
        s.second = now;
        s.locale = locale;
    }
    return s;
}

} // namespace

// Answer waits that ran out, handled in order a slice at a time. The requests of
// one poll tick all time out together, thousands of them when a site's uplink
// fails, and the toolkit hands out every timer that is due before it reads the
// window's events again: each device's time-out (its event, its alarm, its
// lost logic) would run in that one pass. The timer only queues the device
// here; the queue hands the time-outs out for a few milliseconds, then lets the
// event loop turn before the next slice.
class AnswerTimeouts : public QObject
{
public:
    static AnswerTimeouts *instance()
    {
        if (!s_queue)
            s_queue = new AnswerTimeouts(QCoreApplication::instance());
        return s_queue;
    }
    // Null once the application (and the queue with it) is gone.
    static AnswerTimeouts *existing() { return s_queue; }

    void add(BaseDevice *device)
    {
        m_due.push_back(device);
        m_run.start();
    }

    void remove(BaseDevice *device) { m_due.erase(std::remove(m_due.begin(), m_due.end(), device), m_due.end()); }

private:
    explicit AnswerTimeouts(QObject *parent) : QObject(parent) {}

    bool handOutOne()
    {
        if (m_due.empty())
            return false;
        BaseDevice *device = m_due.front();
        m_due.pop_front();
        device->answerWaitOver();
        return !m_due.empty();
    }

    static inline QPointer<AnswerTimeouts> s_queue;
    std::deque<BaseDevice *> m_due;
    SlicedRun m_run{[this] { return handOutOne(); }};
};

QString BaseDevice::eventPrefix()
{
    return eventSecond().prefix;
}

QString BaseDevice::eventPrefix(const QDateTime &time)
{
    return prefixOf(time, QLocale());
}

void BaseDevice::setEventClock(qint64 (*secondsSinceEpoch)())
{
    eventClock.store(secondsSinceEpoch, std::memory_order_relaxed);
}

QDateTime BaseDevice::eventTime()
{
    // Event times are shown and stored to the second.
    return eventSecond().time;
}

BaseDevice::Kind BaseDevice::kind() const
{
    return Kind::Plain;
}

void BaseDevice::shownInTab() {}

void BaseDevice::tabSelected(int) {}

bool BaseDevice::confirmClose()
{
    return true;
}


bool BaseDevice::debugOn()
{
    return QLoggingCategory::defaultCategory()->isDebugEnabled();
}

BaseDevice::BaseDevice(GatewayDesc *node, QWidget *parent) : QWidget(parent), m_desc(node)
{
    m_requestTimer = new QTimer(this);
    // Never early: a request times out at its time, after the poll tick that comes
    // due with it (the gateways' tick is precise as well), so that every device sent
    // in one tick keeps the same rhythm of polls and time-outs.
    m_requestTimer->setTimerType(Qt::PreciseTimer);
    connect(m_requestTimer, &QTimer::timeout, this, &BaseDevice::requestTimerFired);
    addRequest(new SnmpOid(QLatin1String(DeviceTypeOid)), DeviceTypeCode);
}

BaseDevice::~BaseDevice()
{
    if (AnswerTimeouts *queue = AnswerTimeouts::existing(); queue && m_timeoutQueued)
        queue->remove(this);
    // The owner calls cancelRequest first; this also covers an owner that did not,
    // so that no answer is ever dispatched to a form that is gone.
    if (m_client)
        m_client->forgetResponder(this);
    qDeleteAll(m_requestQueue);
    m_requestQueue.clear();
}

void BaseDevice::addRequest(std::shared_ptr<const SnmpOid> oid, int code)
{
    m_requestQueue.append(new RequestItem{std::move(oid), code});
}

void BaseDevice::addRequest(SnmpOid *oid, int code)
{
    addRequest(std::shared_ptr<const SnmpOid>(oid), code);
}

void BaseDevice::addRequest(const SnmpOid &oid, int code)
{
    addRequest(std::make_shared<const SnmpOid>(oid), code);
}

void BaseDevice::addRequest(const QString &dotted, int code)
{
    // The polling plans name about two thousand identifiers; anything beyond the
    // bound (which they never reach) starts the cache afresh.
    constexpr int MaxCached = 8192;
    thread_local QHash<QString, std::shared_ptr<const SnmpOid>> encoded;
    const auto it = encoded.constFind(dotted);
    if (it != encoded.constEnd()) {
        addRequest(it.value(), code);
        return;
    }
    auto oid = std::make_shared<const SnmpOid>(dotted);
    if (oid->isValid()) { // one that cannot be encoded says so at every queueing
        if (encoded.size() >= MaxCached)
            encoded.clear();
        encoded.insert(dotted, oid);
    }
    addRequest(std::move(oid), code);
}

RequestItem *BaseDevice::takeNextRequest()
{
    return m_requestQueue.isEmpty() ? nullptr : m_requestQueue.takeFirst();
}

QList<RequestItem *> BaseDevice::takeRequests()
{
    return std::exchange(m_requestQueue, {});
}

void BaseDevice::sendNextRequest()
{
    if (!m_desc || m_requestPending || m_desc->ipaddr.isNull())
        return;
    if (m_requestQueue.isEmpty()) {
        m_requestPending = false;
        m_requestTimer->stop();
        return;
    }
    RequestItem *item = m_requestQueue.takeFirst();
    m_requestCode = item->code;
    // Through the guarded pointer: a form can outlive the window that owns the client.
    if (m_client) {
        m_requestId = m_client->sendSnmpRequest(this, item->oid.get());
    } else {
        qCritical() << "sendNextRequest" << "no SNMP client for" << m_desc->name;
        m_requestId = 0;
    }
    m_requestPending = true;
    const qint64 waitMs = qint64(m_answerTimeout) * m_answerTimeoutUnitMs;
    armAnswerWait(int(qBound(qint64(0), waitMs, qint64(std::numeric_limits<int>::max()))));
    delete item;
}

namespace {
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void BaseDevice::armAnswerWait(int waitMs)
{
    const qint64 now = steadyMs();
    m_answerDueMs = now + waitMs;
    // Started elsewhere (another interval) or stopped: started anew, as it always was.
    if (m_requestTimer->isActive() && m_requestTimer->interval() == m_armedMs && m_timerFiresMs <= m_answerDueMs)
        return;
    m_requestTimer->start(waitMs);
    m_armedMs = waitMs;
    m_timerFiresMs = now + waitMs;
}

void BaseDevice::startRequestTimer(int ms)
{
    m_armedMs = -1;
    m_requestTimer->start(ms);
}

void BaseDevice::requestTimerFired()
{
    if (m_armedMs >= 0 && m_requestTimer->interval() == m_armedMs) {
        if (m_answerDueMs == 0) {
            // The request it waited for was answered; nothing waits now.
            m_requestTimer->stop();
            return;
        }
        const qint64 now = steadyMs();
        const qint64 left = m_answerDueMs - now;
        if (left > 0) {
            m_requestTimer->start(int(left));
            m_armedMs = int(left);
            m_timerFiresMs = now + left;
            return;
        }
        // The request's wait is over: handled with the others of this moment.
        if (!m_timeoutQueued) {
            m_timeoutQueued = true;
            m_timeoutFor = m_requestId;
            AnswerTimeouts::instance()->add(this);
        }
        return;
    }
    timerRequestTimeout();
}

void BaseDevice::answerWaitOver()
{
    m_timeoutQueued = false;
    // An answer that came meanwhile ended that wait (and may have sent the next
    // request, which waits for its own time).
    if (m_requestPending && m_answerDueMs != 0 && m_requestId == m_timeoutFor)
        timerRequestTimeout();
}

void BaseDevice::cancelRequest()
{
    if (m_requestId != 0 && m_client)
        m_client->notRespond(m_requestId);
}

void BaseDevice::setLostConnection(bool noAnswer)
{
    if (!noAnswer)
        m_lostCount = 0;
    if (noAnswer == m_lost)
        return;
    if (noAnswer) {
        ++m_lostCount;
        if (m_lostCount < m_lostThreshold)
            return;
        m_lost = true;
        if (debugOn())
            qDebug() << "setLostConnection" << (m_desc ? m_desc->name : QString()) << "lost connection";
        m_alarmBits |= LostBit;
        m_notifyBits |= LostBit;
        showLostConnection();
        m_event.text = eventPrefix() + trText(" - Connection to device lost");
        m_event.channel = EventTable::NoChannel;
        m_event.code = EventCode::ConnectionLost;
        sendEventToMain();
        emit enableAlarm(m_desc);
    } else {
        m_lost = false;
        if (debugOn())
            qDebug() << "setLostConnection" << (m_desc ? m_desc->name : QString()) << "restored connection";
        m_alarmBits &= ~LostBit;
        m_event.text = eventPrefix() + trText(" - Connection to device restored");
        m_event.channel = EventTable::NoChannel;
        m_event.code = EventCode::ConnectionRestored;
        sendEventToMain();
        m_restoredMark = ConnectionRestoredMark;
        emit ntAlarm(m_desc);
        restoreConnection();
    }
}

void BaseDevice::setTypeMismatch(uint mismatch)
{
    if (mismatch > 1 || int(mismatch) == m_typeState)
        return;
    if (mismatch == 1) {
        m_typeState = TypeMismatched;
        m_alarmBits |= TypeMismatchBit;
        m_typeConfirmed = false;
        if (m_event.pending)
            sendEventToMain();
        m_event.text = eventPrefix() + trText(" - Device type did not match");
        m_event.code = EventCode::TypeMismatch;
        m_event.channel = EventTable::NoChannel;
        sendEventToMain();
        emit enableAlarm(m_desc);
    } else {
        m_typeConfirmed = true;
        m_alarmBits &= ~TypeMismatchBit;
        if (m_typeState == TypeMismatched)
            emit ntAlarm(m_desc);
        m_typeState = TypeMatched;
    }
}

int BaseDevice::processSnmpRequest(int, int value, int)
{
    if (m_requestCode != DeviceTypeCode) {
        setTypeMismatch(1);
        return 1;
    }
    if (value == -1) {
        m_typeNotSupported = true;
        return 1;
    }
    int expected = 0;
    switch (value) {
    case GatewayTypeValue: expected = GatewayDesc::Gateway; break;
    case XelTypeValue: expected = GatewayDesc::Xel; break;
    case ConverterTypeValue: expected = GatewayDesc::Converter; break;
    default:
        setTypeMismatch(1);
        return 1;
    }
    if (m_desc && m_desc->type == expected) {
        setTypeMismatch(0);
        startPolling();
    } else {
        setTypeMismatch(1);
    }
    return 0;
}

void BaseDevice::processSnmpTrap(TrapDesc trap)
{
    const char *text = nullptr;
    if (trap.specificTrap == 0 && trap.genericTrap == 0) {
        text = " - Trap: coldStart ";
        m_event.code = EventCode::ColdStart;
    } else if (trap.specificTrap == 0 && trap.genericTrap == 1) {
        text = " - Trap: warmStart ";
        m_event.code = EventCode::WarmStart;
    } else {
        text = " - Trap: Unknow";
        m_event.code = EventCode::UnknownTrap;
    }
    m_event.pending = true;
    m_event.channel = EventTable::NoChannel;
    // A storm of like traps makes the same text: it is made once per second and
    // kind and shared (the prefix changes with the second).
    thread_local QString lastPrefix;
    thread_local int lastCode = -1;
    thread_local QString lastText;
    const QString prefix = eventPrefix();
    if (m_event.code != lastCode || prefix.constData() != lastPrefix.constData()) {
        lastText = prefix + trText(text);
        lastPrefix = prefix;
        lastCode = m_event.code;
    }
    m_event.text = lastText;
    sendEventToMain();
}

bool BaseDevice::sendEventToMain()
{
    m_event.time = eventTime();
    showEventText();
    emit msgToMain(m_desc);
    m_event.pending = false;
    return true;
}

namespace {

// The frame the window manager draws around a window, once it has drawn one.
QMargins frameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

} // namespace

void BaseDevice::showTitle()
{
    if (m_ownWindow)
        setWindowTitle(m_titleName + QStringLiteral(" : ") + (m_desc ? m_desc->ipaddr.toString() : QString()));
}

void BaseDevice::toggleOwnWindow(const QWidget *mainWindow)
{
    setWindowTitle(m_titleName + QStringLiteral(" : ") + (m_desc ? m_desc->ipaddr.toString() : QString()));
    if (isVisible()) {
        m_ownWindowPos = pos();
        hide();
        return;
    }
    const QPoint topLeft = m_ownWindowPos.isNull() ? pos() : m_ownWindowPos;
    const QWidget *main = mainWindow ? mainWindow->window() : nullptr;
    QScreen *screen = main ? main->screen() : QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The frame the window manager will draw: this window's own where it had
    // one, else the main window's (the same decorations).
    QMargins frame = frameMargins(this);
    if (frame.isNull() && main)
        frame = frameMargins(main);
    const QSize least = minimumSizeHint().expandedTo(minimumSize()).grownBy(frame);
    const QRect fitted = WindowPlacement::fit(QRect(topLeft, size().grownBy(frame)),
                                              screen ? screen->availableGeometry() : QRect(), least);
    // Placed before it is shown, the window maps with its frame's corner where
    // it is told (a window moved once shown, before the window manager framed
    // it, would have its client area there and its title bar above).
    resize(fitted.marginsRemoved(frame).size());
    move(fitted.topLeft());
    show();
}

QHostAddress BaseDevice::deviceAddress() const
{
    return m_desc ? m_desc->ipaddr : QHostAddress();
}

bool BaseDevice::checkAddress()
{
    const bool isNull = !m_desc || m_desc->ipaddr.isNull();
    // A request still outstanding keeps the chain: its answer or its time-out sends the next.
    if (!isNull && m_requestId == 0)
        m_requestPending = false;
    return isNull;
}

bool BaseDevice::typeReadDue() const
{
    if (m_requestId != 0 && m_requestCode == DeviceTypeCode)
        return true;
    for (const RequestItem *item : m_requestQueue) {
        if (item->code == DeviceTypeCode)
            return true;
    }
    return false;
}

void BaseDevice::acknowledgeAlarm()
{
    emit stpAlarm(m_desc);
}

bool BaseDevice::beginAnswer(int reqId, bool alive)
{
    if (reqId != m_requestId)
        return false;
    m_answerDueMs = 0; // the timer, if it still runs, stops itself when it fires
    if (alive)
        setLostConnection(false);
    return true;
}

void BaseDevice::finishAnswer()
{
    m_requestId = 0;
    m_requestPending = false;
    sendNextRequest();
}

void BaseDevice::timerRequestTimeout()
{
    // An answer that came while the window thread was busy (a storm of traps, a
    // long repaint) is not missing: it waits unread or behind others. It is taken
    // now and answers the request as it would have in its turn.
    if (m_requestId != 0 && m_client && m_client->takeAnswer(m_requestId))
        return;
    // The request stays pending while the time-out is handled, as an answer does.
    setLostConnection(true);
    if (m_client)
        m_client->notRespond(m_requestId);
    if (m_armedMs >= 0 && m_requestTimer->isActive() && m_requestTimer->interval() == m_armedMs) {
        // The answer wait's timer repeats: it is left running for the next request's
        // wait (armAnswerWait takes it as it is) and stops itself when nothing waits.
        // Stopping and starting it for every device that times out costs a walk of
        // all the station's timers each time, thousands of them in a site outage.
        m_timerFiresMs = steadyMs() + m_armedMs;
    } else {
        m_requestTimer->stop();
    }
    m_answerDueMs = 0;
    if (debugOn())
        qDebug() << "timerRequestTimeout" << (m_desc ? m_desc->name : QString()) << "timout pr_type = " << m_requestCode
                 << "rq_id = " << m_requestId << "KP=" << m_lostThreshold << "TimeOut=" << m_answerTimeout
                 << "lostCount=" << m_lostCount;
    m_requestId = 0;
    requestTimedOut();
    m_requestPending = false;
    sendNextRequest();
}

void BaseDevice::on_acknowledge_clicked()
{
    emit stpAlarm(m_desc);
}

void BaseDevice::on_formOpenWeb()
{
    const QString address = m_desc ? m_desc->ipaddr.toString() : QString();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address));
}

void takeTitle(GatewayDesc *node)
{
    if (!node || !node->form)
        return;
    node->form->setTitleName(nodePath(node));
    node->form->showTitle();
}
