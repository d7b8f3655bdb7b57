#include "snmp/basedevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#include <limits>

#include "tree/gatewaydesc.h"

namespace {

const char DeviceTypeOid[] = ".1.3.6.1.4.1.32473.100.4.0";
constexpr int DeviceTypeCode = 150;

QString trText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QString BaseDevice::eventPrefix()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
}


BaseDevice::BaseDevice(GatewayDesc *node, QWidget *parent) : QWidget(parent), desc(node)
{
    requestTimer = new QTimer(this);
    connect(requestTimer, &QTimer::timeout, this, &BaseDevice::timerRequestTimeout);
    addRequest(new SnmpOid(QLatin1String(DeviceTypeOid)), DeviceTypeCode);
}

BaseDevice::~BaseDevice()
{
    // The owner calls cancelRequest first; this also covers an owner that did not,
    // so that no answer is ever dispatched to a form that is gone.
    if (m_client)
        m_client->forgetResponder(this);
    for (RequestItem *item : requestQueue) {
        delete item->oid;
        delete item;
    }
    requestQueue.clear();
}

void BaseDevice::addRequest(SnmpOid *oid, int code)
{
    requestQueue.append(new RequestItem{oid, code});
}

void BaseDevice::sendNextRequest()
{
    if (!desc || requestPending || desc->ipaddr.isNull())
        return;
    if (requestQueue.isEmpty()) {
        requestPending = false;
        requestTimer->stop();
        return;
    }
    RequestItem *item = requestQueue.takeFirst();
    requestCode = item->code;
    // Through the guarded pointer: a form can outlive the window that owns the client.
    if (m_client) {
        requestId = m_client->sendSnmpRequest(this, item->oid);
    } else {
        qCritical() << "sendNextRequest" << "no SNMP client for" << desc->name;
        requestId = 0;
    }
    requestPending = true;
    const qint64 waitMs = qint64(answerTimeout) * answerTimeoutUnitMs;
    requestTimer->start(int(qBound(qint64(0), waitMs, qint64(std::numeric_limits<int>::max()))));
    delete item->oid;
    delete item;
}

void BaseDevice::cancelRequest()
{
    if (requestId != 0 && m_client)
        m_client->notRespond(requestId);
}

void BaseDevice::setLostConnection(bool noAnswer)
{
    const QString prefix = eventPrefix();
    if (!noAnswer)
        lostCount = 0;
    if (noAnswer == lost)
        return;
    if (noAnswer) {
        ++lostCount;
        if (lostCount < lostThreshold)
            return;
        lost = true;
        qDebug() << "setLostConnection" << (desc ? desc->name : QString()) << "lost connection";
        alarmBits |= LostBit;
        notifyBits |= LostBit;
        showLostConnection();
        event.text = prefix + trText(" - Connection to device lost");
        event.channel = 0xffff;
        event.code = 6;
        sendEventToMain();
        emit enableAlarm(desc);
    } else {
        lost = false;
        qDebug() << "setLostConnection" << (desc ? desc->name : QString()) << "restored connection";
        alarmBits &= 0xFFE;
        event.text = prefix + trText(" - Connection to device restored");
        event.channel = 0xffff;
        event.code = 7;
        sendEventToMain();
        restoredMark = 3;
        emit ntAlarm(desc);
        restoreConnection();
    }
}

void BaseDevice::setTypeMismatch(uint mismatch)
{
    if (mismatch > 1 || int(mismatch) == typeState)
        return;
    if (mismatch == 1) {
        typeState = 1;
        alarmBits |= TypeMismatchBit;
        typeConfirmed = false;
        if (event.pending)
            sendEventToMain();
        event.text = eventPrefix() + trText(" - Device type did not match");
        event.code = 76;
        event.channel = 0xffff;
        sendEventToMain();
        emit enableAlarm(desc);
    } else {
        typeConfirmed = true;
        alarmBits &= 0x7FF;
        if (typeState == 1)
            emit ntAlarm(desc);
        typeState = 0;
    }
}

int BaseDevice::processSnmpRequest(int, int value, int)
{
    if (requestCode != DeviceTypeCode) {
        setTypeMismatch(1);
        return 1;
    }
    if (value == -1) {
        typeNotSupported = true;
        return 1;
    }
    int expected = 0;
    switch (value) {
    case 2: expected = GatewayDesc::Gateway; break;
    case 3: expected = GatewayDesc::Xel; break;
    case 4: expected = GatewayDesc::Converter; break;
    default:
        setTypeMismatch(1);
        return 1;
    }
    if (desc && desc->type == expected) {
        setTypeMismatch(0);
        startPolling();
    } else {
        setTypeMismatch(1);
    }
    return 0;
}

void BaseDevice::processSnmpTrap(TrapDesc trap)
{
    const QString prefix = eventPrefix();
    event.pending = true;
    event.channel = 0xffff;
    if (trap.specificTrap == 0 && trap.genericTrap == 0) {
        event.text = prefix + trText(" - Trap: coldStart ");
        event.code = 83;
    } else if (trap.specificTrap == 0 && trap.genericTrap == 1) {
        event.text = prefix + trText(" - Trap: warmStart ");
        event.code = 84;
    } else {
        event.text = prefix + trText(" - Trap: Unknow");
        event.code = 87;
    }
    sendEventToMain();
}

bool BaseDevice::sendEventToMain()
{
    event.time = QDateTime::currentDateTime();
    showEventText();
    emit msgToMain(desc);
    event.pending = false;
    return true;
}

void BaseDevice::toggleOwnWindow()
{
    setWindowTitle(titleName + QStringLiteral(" : ") + (desc ? desc->ipaddr.toString() : QString()));
    if (isVisible()) {
        ownWindowPos = pos();
        hide();
    } else {
        show();
        if (!ownWindowPos.isNull())
            move(ownWindowPos);
    }
}

QHostAddress BaseDevice::deviceAddress() const
{
    return desc ? desc->ipaddr : QHostAddress();
}

bool BaseDevice::checkAddress()
{
    const bool isNull = !desc || desc->ipaddr.isNull();
    // A request still outstanding keeps the chain: its answer or its time-out sends the next.
    if (!isNull && requestId == 0)
        requestPending = false;
    return isNull;
}

void BaseDevice::acknowledgeAlarm()
{
    emit stpAlarm(desc);
}

bool BaseDevice::beginAnswer(int reqId)
{
    if (reqId != requestId)
        return false;
    requestTimer->stop();
    setLostConnection(false);
    return true;
}

void BaseDevice::finishAnswer()
{
    requestId = 0;
    requestPending = false;
    sendNextRequest();
}

void BaseDevice::timerRequestTimeout()
{
    // The request stays pending while the time-out is handled, as an answer does.
    setLostConnection(true);
    if (m_client)
        m_client->notRespond(requestId);
    requestTimer->stop();
    qDebug() << "timerRequestTimeout" << (desc ? desc->name : QString()) << "timout pr_type = " << requestCode
             << "rq_id = " << requestId << "KP=" << lostThreshold << "TimeOut=" << answerTimeout
             << "lostCount=" << lostCount;
    requestId = 0;
    requestTimedOut();
    requestPending = false;
    sendNextRequest();
}

void BaseDevice::on_acknowledge_clicked()
{
    emit stpAlarm(desc);
}

void BaseDevice::on_formOpenWeb()
{
    const QString address = desc ? desc->ipaddr.toString() : QString();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address));
}
