#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include "core/stormtally.h"

class Smtp;

// The e-mail account an alarm mail goes out with.
struct MailAccount
{
    QString server;
    QString port;
    QString user;
    QString password;
    QString recipient;
};

// Hands alarm mails to `Smtp` clients, one connection per mail. Each mail tells
// of one alarm, whose node path every line about the mail names. At most
// `maxClients` dialogues run at once; further mails wait in a queue of at most
// `maxQueued` texts (beyond that a mail is dropped: the first of a storm is named
// at once, the others are counted in one line when the storm is over). A mail
// that failed in a way a later try may mend (Smtp::mayTryAgain: a 4xx reply as
// greylisting gives, a server down, restarting or cut off, no reply in time) is
// tried again up to `retries` times, after `backoff` ms and then twice as long
// each time; while it waits it counts against `maxQueued`. Each such failure is
// a line (live log and log file) that says when the mail is tried again; any
// other failure, or the last try's, is reported and the next mail goes on. A
// mail is sent once the server answered 250 to its message: what becomes of
// the connection after that (the answer to QUIT) is no matter of the mail's.
// At the station's quit (beginQuit) a mail that waits to be tried again is
// tried at once, and a failure is the last; abandonForQuit then names every
// mail that did not reach the server.
class MailDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit MailDispatcher(QObject *parent = nullptr);

    void setLimits(int maxClients, int maxQueued);
    void setRetry(int retries, int backoffMs);
    // How long a dialogue waits for its connection and for each reply (Smtp's time-out).
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // How long a storm of dropped mails must be quiet before its count is told,
    // and the longest it is held (StormTally).
    void setStormIntervals(int quietMs, int longestMs) { m_dropped.setIntervals(quietMs, longestMs); }
    // Certificate authorities trusted besides the system's (tests).
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCa = certificates; }

    // Queues the mail text of one alarm (`alarm`: its node path) for `account`
    // and starts it when a client is free. Returns false when the account
    // cannot be used or the queue is full (the reason went out as
    // `generalMessage`).
    bool enqueue(const QString &alarm, const QString &body, const MailAccount &account);

    // The live log's line of a mail that the server accepted.
    static QString sentLine(const QString &alarm);

    // The dialogues whose mails the server has not taken yet.
    int running() const { return int(m_underWay.size()); }
    // Mails waiting for a client, and those waiting to be tried again.
    int queued() const { return m_queue.size(); }
    int retrying() const { return int(m_retryWait.size()); }

    // The alarms whose mails the server has not taken (under way, queued,
    // waiting to be tried again), each once, oldest first.
    QStringList waitingAlarms() const;
    // The quit: mails waiting to be tried again go now, and no failure is tried again.
    void beginQuit();
    // No mail is under way or waiting (a client that waits for the answer to
    // its QUIT has sent its mail).
    bool settled() const { return m_underWay.isEmpty() && m_queue.isEmpty() && m_retryWait.isEmpty(); }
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
    void startNext();
    void say(const QString &line);

    struct Item
    {
        QString alarm;
        QString body;
        MailAccount account;
        int attempt = 0; // tries made so far
        quint64 id = 0;
        QByteArray messageId; // the same in every try
    };
    void finishedItem(Smtp *client, const Item &item, const QString &reason);
    // The server took the client's mail: it no longer waits, nor holds a place.
    void delivered(Smtp *client);
    QList<Item> m_queue;
    QList<Item> m_retryWait;         // failed for now, tried again later
    QHash<Smtp *, Item> m_underWay;  // the dialogues running
    QSet<Smtp *> m_closing;          // mails sent, the connection not yet ended
    quint64 m_nextId = 0;
    bool m_quitting = false;
    QList<QSslCertificate> m_extraCa;
    int m_maxClients = 4;
    int m_maxQueued = 64;
    int m_retries = 3;
    int m_backoffMs = 60000;
    int m_timeoutMs = 30000;
    StormTally m_dropped{StormTally::FirstToldByCaller}; // alarms whose mail found the queue full
};
