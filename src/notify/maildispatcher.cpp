#include "notify/maildispatcher.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

#include "notify/controlchars.h"
#include "notify/smtp.h"

MailDispatcher::MailDispatcher(QObject *parent) : QObject(parent)
{
    connect(&m_dropped, &StormTally::stormEnded, this, [this](quint64 more, const QStringList &names) {
        emit generalMessage(tr("Further alarms without email: %1 (%2); too many alarm mails were waiting")
                                .arg(QString::number(more), logNames(more, names)));
    });
}

void MailDispatcher::setLimits(int maxClients, int maxQueued)
{
    m_maxClients = qMax(1, maxClients);
    m_maxQueued = qMax(0, maxQueued);
}

void MailDispatcher::setRetry(int retries, int backoffMs)
{
    m_retries = qMax(0, retries);
    m_backoffMs = qMax(0, backoffMs);
}

QString MailDispatcher::sentLine(const QString &alarm)
{
    return tr("Email sent for %1").arg(alarm);
}

bool MailDispatcher::enqueue(const QString &alarm, const QString &body, const MailAccount &account)
{
    const QString problem = Smtp::checkAccount(account.server, account.port, account.user, account.recipient);
    if (!problem.isEmpty()) {
        emit generalMessage(tr("Email for %1 not sent: %2").arg(alarm, problem));
        return false;
    }
    if (m_queue.size() + m_retryWait.size() >= m_maxQueued && m_underWay.size() >= m_maxClients) {
        qWarning() << "MailDispatcher" << "queue full, alarm mail dropped" << alarm;
        if (m_dropped.add(1, alarm))
            emit generalMessage(tr("Email for %1 not sent: too many alarm mails are waiting").arg(alarm));
        return false;
    }
    m_queue.append(Item{alarm, body, account, 0, ++m_nextId, Smtp::newMessageId(account.user)});
    startNext();
    return true;
}

void MailDispatcher::say(const QString &line)
{
    qWarning().noquote() << "MailDispatcher" << line;
    emit generalMessage(line);
}

void MailDispatcher::startNext()
{
    while (m_underWay.size() < m_maxClients && !m_queue.isEmpty()) {
        Item item = m_queue.takeFirst();
        ++item.attempt;
        auto *client = new Smtp(item.account.user, item.account.password, item.account.server,
                                item.account.port.trimmed().toInt(), m_timeoutMs);
        if (!m_extraCa.isEmpty())
            client->addCaCertificates(m_extraCa);
        client->setMessageId(item.messageId);
        m_underWay.insert(client, item);
        connect(client, &Smtp::status, this, [this, client, alarm = item.alarm](const QString &text) {
            if (text != Smtp::sentText())
                return;
            delivered(client);
            emit mailStatus(text, alarm);
        });
        connect(client, &Smtp::failed, this,
                [this, client, item](const QString &reason) { finishedItem(client, item, reason); });
        connect(client, &Smtp::finished, this, [this, client] {
            m_underWay.remove(client);
            m_closing.remove(client);
            startNext();
        });
        client->sendMail(item.account.user, item.account.recipient, QStringLiteral("Sentravox"), item.body);
    }
}

void MailDispatcher::delivered(Smtp *client)
{
    if (!m_underWay.remove(client))
        return;
    m_closing.insert(client);
    // Called from the client's signal: the next dialogue starts from the event loop.
    QTimer::singleShot(0, this, &MailDispatcher::startNext);
}

void MailDispatcher::finishedItem(Smtp *client, const Item &item, const QString &reason)
{
    if (!m_quitting && client->mayTryAgain() && item.attempt <= m_retries
        && m_queue.size() + m_retryWait.size() < m_maxQueued) {
        const int delay = m_backoffMs << qMin(item.attempt - 1, 8);
        say(tr("Email for %1 not sent yet: %2; it is tried again in %3 s")
                .arg(item.alarm, reason, QString::number(delay / 1000.0)));
        m_retryWait.append(item);
        QTimer::singleShot(delay, this, [this, id = item.id] {
            for (int i = 0; i < m_retryWait.size(); ++i) {
                if (m_retryWait.at(i).id == id) {
                    m_queue.append(m_retryWait.takeAt(i));
                    startNext();
                    return;
                }
            }
        });
        return;
    }
    emit mailStatus(Smtp::failedText(), item.alarm);
    if (item.attempt > 1)
        say(tr("Email for %1 not sent after %2 tries: %3").arg(item.alarm, QString::number(item.attempt), reason));
    else
        say(tr("Email for %1 not sent: %2").arg(item.alarm, reason));
}

QStringList MailDispatcher::waitingAlarms() const
{
    QStringList alarms;
    const auto add = [&alarms](const Item &item) {
        if (!alarms.contains(item.alarm))
            alarms.append(item.alarm);
    };
    QList<Item> running = m_underWay.values();
    std::sort(running.begin(), running.end(), [](const Item &a, const Item &b) { return a.id < b.id; });
    for (const Item &item : std::as_const(running))
        add(item);
    for (const Item &item : m_retryWait)
        add(item);
    for (const Item &item : m_queue)
        add(item);
    return alarms;
}

void MailDispatcher::beginQuit()
{
    m_quitting = true;
    // A server that asked to be tried later gets its one try now.
    m_queue = m_retryWait + m_queue;
    m_retryWait.clear();
    startNext();
}

QStringList MailDispatcher::abandonForQuit()
{
    m_quitting = true;
    QList<Item> left = m_underWay.values();
    std::sort(left.begin(), left.end(), [](const Item &a, const Item &b) { return a.id < b.id; });
    left += m_retryWait + m_queue;
    // The dialogues under way end here, their connections closed; so do
    // those of sent mails whose servers hold back their answer to QUIT.
    for (Smtp *client : m_underWay.keys() + m_closing.values()) {
        client->disconnect(this);
        delete client;
    }
    m_underWay.clear();
    m_closing.clear();
    m_retryWait.clear();
    m_queue.clear();
    QStringList lines;
    for (const Item &item : std::as_const(left)) {
        lines.append(tr("Email for %1 not sent: the station quits").arg(item.alarm));
        say(lines.last());
    }
    return lines;
}
