/*
 * Asks one address for its name through the SNMP client, with one request out at a time. Start
 * drops any earlier probe and sends. Each send spends one attempt and arms the single-shot wait;
 * when the wait runs out, the probe resends or gives up. The client calls back with an answer, and
 * finish accepts it only for the request id now out, so a late answer to an earlier attempt is
 * ignored. Every ending goes through stop, which clears the id and unregisters the probe from the
 * client, before any signal is emitted.
 */
#include "xel/xelnameprobe.h"

#include <QDebug>

#include "snmp/snmpclient.h"
#include "xel/devicetext.h"
#include "xel/xelrequests.h"
#include "xel/xeltraps.h"

XelNameProbe::XelNameProbe(SnmpClient *client, QObject *parent)
    : QObject(parent), m_client(client), m_oid(XelRequests::oidOfCode(XelRequests::Name))
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &XelNameProbe::waitOver);
}

XelNameProbe::~XelNameProbe()
{
    stop();
}

void XelNameProbe::start(const QHostAddress &address, int attempts, int waitMs)
{
    // The earlier probe's timer and client registration are dropped before a new request id is
    // taken.
    stop();
    m_address = address;
    // Attempts 0 or less still send one request, and a wait of 0 ms becomes 1 ms.
    m_attemptsLeft = qMax(1, attempts);
    m_wait.setInterval(qMax(1, waitMs));
    send();
}

void XelNameProbe::stop()
{
    m_wait.stop();
    if (m_client)
        m_client->forgetResponder(this);
    m_requestId = 0;
    m_attemptsLeft = 0;
}

void XelNameProbe::send()
{
    // The client is held by a QPointer, so once it has been destroyed the probe ends at once with
    // noAnswer.
    if (!m_client) {
        qWarning() << "XelNameProbe" << "no SNMP client to ask" << m_address.toString();
        stop();
        emit noAnswer();
        return;
    }
    // The count drops before sending: with attempts 3, the first two waits resend and the third
    // emits noAnswer.
    --m_attemptsLeft;
    m_requestId = m_client->sendSnmpRequest(this, &m_oid);
    m_wait.start();
}

void XelNameProbe::waitOver()
{
    // The client hears that the request went unanswered before a resend replaces m_requestId.
    if (m_client)
        m_client->notRespond(m_requestId);
    if (m_attemptsLeft > 0) {
        send();
        return;
    }
    qDebug() << "XelNameProbe" << "no answer at" << m_address.toString();
    stop();
    emit noAnswer();
}

bool XelNameProbe::finish(int reqId)
{
    // 0 means nothing is out, so callbacks after stop are rejected.
    if (reqId == 0 || reqId != m_requestId)
        return false;
    stop();
    return true;
}

int XelNameProbe::processSnmpRequest(int reqId, int value, int)
{
    if (!finish(reqId))
        return 1;
    // A number, or no value at all: whatever answers there keeps no XEL-08 name.
    qDebug() << "XelNameProbe" << m_address.toString() << "answers the name with" << value;
    emit noAnswer();
    return 0;
}

void XelNameProbe::processSnmpRequestString(int reqId, const QString &value, int)
{
    if (!finish(reqId))
        return;
    // The text goes back to Latin-1 bytes for DeviceText to decode, and control characters are
    // escaped only in the log.
    const QString name = DeviceText::fromDevice(value.toLatin1());
    qDebug() << "XelNameProbe" << m_address.toString() << "answers the name" << XelTraps::escapeControls(name);
    emit answered(name);
}
