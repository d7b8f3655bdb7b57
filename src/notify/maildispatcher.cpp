#include "notify/maildispatcher.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

#include "notify/smtp.h"

MailDispatcher::MailDispatcher(QObject *parent) : QObject(parent)
{
    m_steady.start();
    m_clock = [this] { return m_steady.elapsed(); };
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &MailDispatcher::retryDue);
}

MailDispatcher::~MailDispatcher() = default;

void MailDispatcher::setLimits(int maxClients, qint64 maxWaitingBytes)
{
    m_maxClients = qMax(1, maxClients);
    m_maxWaitingBytes = qMax<qint64>(0, maxWaitingBytes);
}

void MailDispatcher::setRetry(int retries, int backoffMs)
{
    m_retries = qMax(0, retries);
    m_backoffMs = qMax(0, backoffMs);
}

void MailDispatcher::setClock(Clock clock)
{
    if (clock)
        m_clock = std::move(clock);
}

QString MailDispatcher::sentLine(const QString &alarm)
{
    return tr("Email sent for %1").arg(alarm);
}

qint64 MailDispatcher::mailBytes(const QString &alarm, const QString &body)
{
    // The texts in UTF-16, the Message-ID, the item and its list's share; the
    // account's texts are the settings' own, shared by every mail.
    return qint64(sizeof(Item)) + 2 * (alarm.size() + body.size()) + 128;
}

int MailDispatcher::retrying() const
{
    return int(std::count_if(m_waiting.cbegin(), m_waiting.cend(), [](const Item &i) { return i.attempt > 0; }));
}

QString MailDispatcher::keyOf(const MailAccount &account)
{
    return QStringList{account.server.trimmed(), account.port.trimmed(), account.user, account.recipient}.join(
        QLatin1Char('\n'));
}

bool MailDispatcher::enqueue(const QString &alarm, const QString &body, const MailAccount &account,
                             const QDateTime &raised)
{
    const QString problem = Smtp::checkAccount(account.server, account.port, account.user, account.recipient);
    if (!problem.isEmpty()) {
        say(tr("Email for %1 not sent: %2").arg(alarm, problem));
        return false;
    }
    const qint64 bytes = mailBytes(alarm, body);
    if (m_waitingBytes + bytes > m_maxWaitingBytes) {
        // The mails that wait keep their places: the new one is the one told.
        say(tr("Email for %1 not sent: too many alarm mails are waiting").arg(alarm));
        return false;
    }
    Item item;
    item.alarm = alarm;
    item.body = body;
    item.raised = raised.isValid() ? raised : QDateTime::currentDateTime();
    item.account = account;
    item.accountKey = keyOf(account);
    item.epoch = m_accountEpoch;
    item.id = ++m_nextId;
    item.bytes = bytes;
    item.messageId = Smtp::newMessageId(account.user);
    m_waitingBytes += bytes;
    m_waiting.append(item);
    ++m_perAccount[item.accountKey];
    startNext();
    return true;
}

bool MailDispatcher::retarget(Item &item) const
{
    item.epoch = m_accountEpoch;
    if (item.account == m_account)
        return false;
    // Another account, another server: its schedule begins anew.
    item.account = m_account;
    item.accountKey = keyOf(m_account);
    item.attempt = 0;
    item.retryAt = 0;
    return true;
}

void MailDispatcher::setAccount(const MailAccount &account)
{
    m_account = account;
    ++m_accountEpoch;
    bool changed = false;
    for (Item &item : m_waiting)
        changed = retarget(item) || changed;
    if (!changed)
        return;
    // The list keeps its order (the alarms'); the counts and the servers
    // known to fail follow the accounts the mails have now.
    m_perAccount.clear();
    QSet<QString> inUse;
    for (const Item &item : std::as_const(m_waiting)) {
        ++m_perAccount[item.accountKey];
        inUse.insert(item.accountKey);
    }
    for (const Item &item : std::as_const(m_underWay))
        inUse.insert(item.accountKey);
    m_failing.intersect(inUse);
    m_failing.remove(keyOf(account));
    startNext();
}

qint64 MailDispatcher::retryDelay(int attempt) const
{
    // Twice as long each time, up to the schedule's last gap, which then repeats.
    const int shift = qBound(0, attempt - 1, qMax(0, qMin(m_retries - 1, 8)));
    return qint64(m_backoffMs) << shift;
}

bool MailDispatcher::laterWaits(const Item &item) const
{
    const auto later = [&item](const Item &other) { return other.accountKey == item.accountKey && other.id > item.id; };
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), later)
        || std::any_of(m_underWay.cbegin(), m_underWay.cend(), later);
}

void MailDispatcher::say(const QString &line)
{
    qWarning().noquote() << "MailDispatcher" << line;
    emit generalMessage(line);
}

void MailDispatcher::retryDue()
{
    startNext();
}

void MailDispatcher::startNext()
{
    if (m_starting) {
        m_startAgain = true;
        return;
    }
    m_starting = true;
    qint64 nextDue = LLONG_MAX;
    do {
        m_startAgain = false;
        nextDue = LLONG_MAX;
        const qint64 now = m_clock();
        // An account whose first waiting mail is not due holds back the rest
        // of its mails: they go after it, in their order. So does an account
        // whose server failed its last try while a mail of it is under way:
        // one mail at a time tries a failing server.
        QSet<QString> probing;
        if (!m_quitting && !m_failing.isEmpty()) {
            for (const Item &item : std::as_const(m_underWay)) {
                if (m_failing.contains(item.accountKey))
                    probing.insert(item.accountKey);
            }
        }
        QSet<QString> held;
        qsizetype heldLeft = 0; // mails of held accounts not passed yet
        for (qsizetype i = 0; i < m_waiting.size() && m_underWay.size() < m_maxClients;) {
            if (m_waiting.size() - i == heldLeft)
                break; // only held mails are left
            const Item &item = m_waiting.at(i);
            if (held.contains(item.accountKey)) {
                --heldLeft;
                ++i;
                continue;
            }
            const bool notDue = item.retryAt > now && !m_quitting;
            if (notDue || probing.contains(item.accountKey)) {
                held.insert(item.accountKey);
                heldLeft += m_perAccount.value(item.accountKey) - 1;
                if (notDue)
                    nextDue = qMin(nextDue, item.retryAt);
                ++i;
                continue;
            }
            Item taken = m_waiting.takeAt(i);
            if (--m_perAccount[taken.accountKey] <= 0)
                m_perAccount.remove(taken.accountKey);
            if (!m_quitting && m_failing.contains(taken.accountKey))
                probing.insert(taken.accountKey);
            start(taken);
        }
    } while (m_startAgain);
    m_starting = false;
    if (nextDue != LLONG_MAX)
        m_retryTimer->start(int(qBound(qint64(0), nextDue - m_clock(), qint64(INT_MAX))));
}

void MailDispatcher::start(Item item)
{
    ++item.attempt;
    auto *client = new Smtp(item.account.user, item.account.password, item.account.server,
                            item.account.port.trimmed().toInt(), m_timeoutMs);
    if (!m_extraCa.isEmpty())
        client->addCaCertificates(m_extraCa);
    client->setMessageId(item.messageId);
    client->setDate(item.raised);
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

void MailDispatcher::delivered(Smtp *client)
{
    const auto it = m_underWay.constFind(client);
    if (it == m_underWay.cend())
        return;
    const QString key = it.value().accountKey;
    release(it.value());
    m_underWay.erase(it);
    m_closing.insert(client);
    // The server works again: the mails that waited for it go now, in order.
    if (m_failing.remove(key)) {
        for (Item &item : m_waiting) {
            if (item.accountKey == key)
                item.retryAt = 0;
        }
    }
    // Called from the client's signal: the next dialogue starts from the event loop.
    QTimer::singleShot(0, this, &MailDispatcher::startNext);
}

void MailDispatcher::release(const Item &item)
{
    m_waitingBytes -= item.bytes;
}

void MailDispatcher::putBack(const Item &item)
{
    const auto at = std::lower_bound(m_waiting.begin(), m_waiting.end(), item.id,
                                     [](const Item &a, quint64 id) { return a.id < id; });
    m_waiting.insert(at, item);
    ++m_perAccount[item.accountKey];
}

void MailDispatcher::finishedItem(Smtp *client, const Item &item, const QString &reason)
{
    // The line of the failure is this one, naming the alarm (the client's
    // reason is in it); the client writes none of its own.
    if (!m_quitting && item.epoch < m_accountEpoch && item.account != m_account) {
        // The operator changed the account while this try was under way:
        // whatever failed, the mail goes again at once with the new one.
        say(tr("Email for %1 not sent yet: %2; it is tried again now with the changed e-mail settings")
                .arg(item.alarm, reason));
        Item again = item;
        retarget(again);
        putBack(again);
        return;
    }
    // A server that was never reached, or a mail with later ones of its
    // account behind it, is not given up: it keeps its place.
    if (!m_quitting && client->mayTryAgain()
        && (item.attempt <= m_retries || !client->reachedServer() || laterWaits(item))) {
        const qint64 delay = retryDelay(item.attempt);
        say(tr("Email for %1 not sent yet: %2; it is tried again in %3 s")
                .arg(item.alarm, reason, QString::number(delay / 1000.0)));
        m_failing.insert(item.accountKey);
        Item again = item;
        again.retryAt = m_clock() + delay;
        // It waits, and still counts against the bound: it had its place first.
        putBack(again);
        // The client's `finished` follows and starts what is due.
        return;
    }
    release(item);
    emit mailStatus(Smtp::failedText(), item.alarm);
    if (item.attempt > 1)
        say(tr("Email for %1 not sent after %2 tries: %3").arg(item.alarm, QString::number(item.attempt), reason));
    else
        say(tr("Email for %1 not sent: %2").arg(item.alarm, reason));
}

QList<MailDispatcher::Item> MailDispatcher::allWaiting() const
{
    QList<Item> all = m_underWay.values() + m_waiting;
    std::sort(all.begin(), all.end(), [](const Item &a, const Item &b) { return a.id < b.id; });
    return all;
}

QStringList MailDispatcher::waitingAlarms() const
{
    QStringList alarms;
    QSet<QString> listed;
    for (const Item &item : allWaiting()) {
        if (!listed.contains(item.alarm)) {
            listed.insert(item.alarm);
            alarms.append(item.alarm);
        }
    }
    return alarms;
}

void MailDispatcher::beginQuit()
{
    m_quitting = true;
    // A server that asked to be tried later gets its one try now.
    m_retryTimer->stop();
    startNext();
}

QStringList MailDispatcher::abandonForQuit()
{
    m_quitting = true;
    m_retryTimer->stop();
    const QList<Item> left = allWaiting();
    // The dialogues under way end here, their connections closed; so do
    // those of sent mails whose servers hold back their answer to QUIT.
    for (Smtp *client : m_underWay.keys() + m_closing.values()) {
        client->disconnect(this);
        delete client;
    }
    m_underWay.clear();
    m_closing.clear();
    m_waiting.clear();
    m_perAccount.clear();
    m_failing.clear();
    m_waitingBytes = 0;
    QStringList lines;
    for (const Item &item : left) {
        lines.append(tr("Email for %1 not sent: the station quits").arg(item.alarm));
        say(lines.last());
    }
    return lines;
}
