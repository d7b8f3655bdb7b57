#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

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

// Hands alarm mails to `Smtp` clients, one connection per mail. At most
// `maxClients` dialogues run at once; further mails wait in a queue of at most
// `maxQueued` texts (beyond that a mail is dropped with one general message per
// storm). A mail is never repeated; a failed one is reported and the next goes on.
class MailDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit MailDispatcher(QObject *parent = nullptr);

    void setLimits(int maxClients, int maxQueued);
    // Certificate authorities trusted besides the system's (tests).
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCa = certificates; }

    // Queues one alarm text for `account` and starts it when a client is free.
    // Returns false when the account cannot be used or the queue is full (the
    // reason went out as `generalMessage`).
    bool enqueue(const QString &body, const MailAccount &account);

    int running() const { return m_running; }
    int queued() const { return m_queue.size(); }

signals:
    // The status text of every finished client ("Message sent" or "Failed to
    // send message", translated).
    void mailStatus(const QString &text);
    // A line for the live log: why a mail was not sent ("Email sent!" follows
    // `mailStatus` in the main window).
    void generalMessage(const QString &text);

private:
    void startNext();

    struct Item
    {
        QString body;
        MailAccount account;
    };
    QList<Item> m_queue;
    QList<QSslCertificate> m_extraCa;
    int m_maxClients = 4;
    int m_maxQueued = 64;
    int m_running = 0;
    bool m_overflowReported = false;
};
