#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QTimer;
class Smtp;

// The e-mail account an alarm mail goes out with.
struct MailAccount
{
    QString server;
    QString port;
    QString user;
    QString password;
    QString recipient;

    bool operator==(const MailAccount &other) const
    {
        return server == other.server && port == other.port && user == other.user && password == other.password
            && recipient == other.recipient;
    }
    bool operator!=(const MailAccount &other) const { return !(*this == other); }
};

// Hands alarm mails to `Smtp` clients, one connection per mail. Each mail tells
// of one alarm, whose node path every line about the mail names, and carries
// its alarm's time as its date, however late it goes. At most `maxClients`
// dialogues run at once.
//
// The mails wait in one list, in the order of their alarms, and go in that
// order. A mail that failed in a way a later try may mend (Smtp::mayTryAgain: a
// 4xx reply as greylisting gives, a server down, restarting or cut off, no
// reply in time) keeps its place and is tried again after `backoff` ms, then
// twice as long each time up to the schedule's last gap (`retries` tries
// again: after 1, 2 and 4 minutes by default), and then at that gap. While an
// account's server fails, only its oldest waiting mail tries it, one
// connection at a time, and the later mails wait behind it untried; the first
// mail the server takes again lets them all go, in order. Each such failure is
// a line (live log and log file) that says when the mail is tried again.
//
// A mail is given up (a line naming its alarm) when it fails in a way no try
// mends (a refusal, a certificate), or when its tries are spent while the
// server answered and no later mail to that account waits. So a server that
// cannot be reached at all (refused, no name, no TLS or greeting in time)
// costs no mail however long it stays away, and no mail is given up while a
// later alarm's mail to the same server still waits: after an outage every
// mail goes, in order. What bounds the waiting is the memory (below). A mail
// is sent once the server answered 250 to its message: what becomes of the
// connection after that (the answer to QUIT) is no matter of the mail's.
//
// The account a mail goes with is the one it was queued with until the
// station's account changes (setAccount): from then on every mail goes with
// the account as it is when it is tried, and a mail that waited to be tried
// again for the old one is tried at once, its tries counted anew.
//
// The list is bounded by the memory its mails take (`mailBytes`, at most
// `maxWaitingBytes`, 8 MiB unless set: over 10,000 alarm mails of the usual
// size, for a server that stays away for days). A mail once taken is never
// dropped for a newer one; a new mail beyond the bound is not taken, and a
// line of its own (live log and log file) names its alarm.
//
// The retry schedule reads `clock` (a steady clock in ms; tests set their own
// and call retryDue when they have moved it).
//
// At the station's quit (beginQuit) a mail that waits to be tried again is
// tried at once, and a failure is the last; abandonForQuit then names every
// mail that did not reach the server.
class MailDispatcher : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    static constexpr qint64 DefaultMaxWaitingBytes = 8 * 1024 * 1024;

    explicit MailDispatcher(QObject *parent = nullptr);
    ~MailDispatcher() override;

    void setLimits(int maxClients, qint64 maxWaitingBytes = DefaultMaxWaitingBytes);
    void setRetry(int retries, int backoffMs);
    // How long a dialogue waits for its connection and for each reply (Smtp's time-out).
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // Certificate authorities trusted besides the system's (tests).
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCa = certificates; }
    // The clock of the retry schedule (default: a steady clock of the process).
    void setClock(Clock clock);
    // Starts the mails whose time to be tried again has come. The dispatcher's
    // own timer calls it at the next such time by its clock.
    void retryDue();

    // Queues the mail text of one alarm (`alarm`: its node path; `raised`: its
    // time, the mail's date; invalid: now) for `account` and starts it when a
    // client is free. Returns false when the account cannot be used or the
    // mails that wait fill their bound (the reason went out as
    // `generalMessage` and to the log file).
    bool enqueue(const QString &alarm, const QString &body, const MailAccount &account,
                 const QDateTime &raised = QDateTime());
    // The station's account as the operator stored it. Every mail that waits
    // goes with it from its next try; one that waited to be tried again for
    // another account is tried at once, its tries counted anew. A mail under
    // way ends its dialogue, and whatever its end short of sent, it is tried
    // again at once with this account. Mails already of this account keep
    // their schedule.
    void setAccount(const MailAccount &account);

    // The live log's line of a mail that the server accepted.
    static QString sentLine(const QString &alarm);
    // The memory a mail is counted with against the bound.
    static qint64 mailBytes(const QString &alarm, const QString &body);

    // The dialogues whose mails the server has not taken yet.
    int running() const { return int(m_underWay.size()); }
    // Mails waiting for their first try / waiting to be tried again.
    int queued() const { return int(m_waiting.size()) - retrying(); }
    int retrying() const;
    // What the mails under way and waiting are counted with (mailBytes).
    qint64 waitingBytes() const { return m_waitingBytes; }

    // The alarms whose mails the server has not taken (under way, queued,
    // waiting to be tried again), each once, oldest first.
    QStringList waitingAlarms() const;
    // The quit: mails waiting to be tried again go now, and no failure is tried again.
    void beginQuit();
    // No mail is under way or waiting (a client that waits for the answer to
    // its QUIT has sent its mail).
    bool settled() const { return m_underWay.isEmpty() && m_waiting.isEmpty(); }
    // The quit's end: a line for every mail that did not reach the server
    // (returned, in the live log and the log file); the dialogues under way,
    // and the connections of sent mails still open, are given up.
    QStringList abandonForQuit();

signals:
    // The status text of every finished client ("Message sent" or "Failed to
    // send message", translated) and the alarm of its mail.
    void mailStatus(const QString &text, const QString &alarm);
    // A line for the live log: which alarm's mail was not sent, and why (the
    // line of a sent mail, `sentLine`, follows `mailStatus` in the main window).
    void generalMessage(const QString &text);

private:
    struct Item
    {
        QString alarm;
        QString body;
        QDateTime raised;   // the alarm's time: the mail's date
        MailAccount account;
        QString accountKey; // the mails of one account wait behind each other
        int attempt = 0;    // tries made so far
        quint64 id = 0;     // the order of the alarms
        qint64 bytes = 0;   // mailBytes
        qint64 retryAt = 0; // by the clock: not tried before
        QByteArray messageId; // the same in every try
        quint64 epoch = 0;    // m_accountEpoch when its account was set
    };
    static QString keyOf(const MailAccount &account);
    // Takes the station's account (setAccount); true when it changed the mail's.
    bool retarget(Item &item) const;
    // The wait before the try after `attempt` tries.
    qint64 retryDelay(int attempt) const;
    // A mail of the same account queued after `item` waits or is under way.
    bool laterWaits(const Item &item) const;
    void startNext();
    void start(Item item);
    void say(const QString &line);
    void finishedItem(Smtp *client, const Item &item, const QString &reason);
    // The server took the client's mail: it no longer waits, nor holds a place.
    void delivered(Smtp *client);
    // Back into the list at its alarm's place.
    void putBack(const Item &item);
    void release(const Item &item);
    QList<Item> allWaiting() const;

    QList<Item> m_waiting;           // by id
    QHash<QString, int> m_perAccount; // mails of each account in m_waiting
    QHash<Smtp *, Item> m_underWay;  // the dialogues running
    QSet<Smtp *> m_closing;          // mails sent, the connection not yet ended
    QSet<QString> m_failing;         // accounts whose server failed the last try
    MailAccount m_account;           // the station's (setAccount)
    quint64 m_accountEpoch = 0;      // how often it was set
    qint64 m_waitingBytes = 0;
    quint64 m_nextId = 0;
    bool m_quitting = false;
    bool m_starting = false;   // startNext runs
    bool m_startAgain = false; // and is asked again meanwhile
    QList<QSslCertificate> m_extraCa;
    int m_maxClients = 4;
    qint64 m_maxWaitingBytes = DefaultMaxWaitingBytes;
    int m_retries = 3;
    int m_backoffMs = 60000;
    int m_timeoutMs = 30000;
    QElapsedTimer m_steady;
    Clock m_clock;
    QTimer *m_retryTimer = nullptr;
};
