#include "notify/maildispatcher.h"

#include <QDebug>

#include "notify/smtp.h"

namespace {

// How long a mail dialogue may wait for the server.
constexpr int kMailTimeoutMs = 30000;

} // namespace

MailDispatcher::MailDispatcher(QObject *parent) : QObject(parent) {}

void MailDispatcher::setLimits(int maxClients, int maxQueued)
{
    m_maxClients = qMax(1, maxClients);
    m_maxQueued = qMax(0, maxQueued);
}

bool MailDispatcher::enqueue(const QString &body, const MailAccount &account)
{
    const QString problem = Smtp::checkAccount(account.server, account.port, account.user, account.recipient);
    if (!problem.isEmpty()) {
        emit generalMessage(tr("Email not sent: %1").arg(problem));
        return false;
    }
    if (m_queue.size() >= m_maxQueued && m_running >= m_maxClients) {
        qWarning() << "MailDispatcher" << "queue full, alarm mail dropped";
        if (!m_overflowReported)
            emit generalMessage(tr("Email not sent: too many alarm mails are waiting"));
        m_overflowReported = true;
        return false;
    }
    m_queue.append(Item{body, account});
    startNext();
    return true;
}

void MailDispatcher::startNext()
{
    while (m_running < m_maxClients && !m_queue.isEmpty()) {
        const Item item = m_queue.takeFirst();
        auto *client = new Smtp(item.account.user, item.account.password, item.account.server,
                                item.account.port.trimmed().toInt(), kMailTimeoutMs);
        if (!m_extraCa.isEmpty())
            client->addCaCertificates(m_extraCa);
        ++m_running;
        connect(client, &Smtp::status, this, &MailDispatcher::mailStatus);
        connect(client, &Smtp::failed, this, [this](const QString &reason) {
            emit generalMessage(tr("Email not sent: %1").arg(reason));
        });
        connect(client, &Smtp::finished, this, [this] {
            --m_running;
            if (m_queue.isEmpty())
                m_overflowReported = false;
            startNext();
        });
        client->sendMail(item.account.user, item.account.recipient, QStringLiteral("Sentravox"), item.body);
    }
}
