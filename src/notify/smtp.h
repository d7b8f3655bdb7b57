#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include "notify/smtpreply.h"

class QSslSocket;
class QTimer;

// Sends one mail over SMTP on a connection encrypted with TLS from its first
// byte (TLS 1.2 or newer; the server's certificate and host name are verified,
// errors are never ignored), logging in with AUTH LOGIN. The dialogue runs in
// the event loop: nothing here waits. Every step has its time-out; a failure
// (name look-up, connection, TLS, login, any unexpected reply, time-out, a
// closed connection) ends the client with `status("Failed to send message")`
// and `failed(reason)`; the client writes no warning of its own (the caller's
// line names the mail's alarm). After `finished()` the client deletes itself.
// The mail is a MIME text in UTF-8: 7bit when it is plain ASCII, 8bit when the
// server offers 8BITMIME, quoted-printable otherwise; a subject beyond ASCII is
// written as RFC 2047 encoded words.
class Smtp : public QObject
{
    Q_OBJECT
public:
    enum State {
        Idle,
        AwaitGreeting,
        AwaitHello,
        AwaitSecureHello,
        AwaitAuthPrompt,
        AwaitPasswordPrompt,
        AwaitAuthResult,
        AwaitSenderOk,
        AwaitRecipientOk,
        AwaitDataGo,
        AwaitAccepted,
        AwaitBye,
        Closed
    };
    Q_ENUM(State)

    // `timeout` bounds the connection with its TLS handshake and every reply.
    Smtp(const QString &user, const QString &password, const QString &host, int port, int timeout = 30000,
         QObject *parent = nullptr);
    ~Smtp() override;

    // Certificate authorities trusted besides the system's.
    void addCaCertificates(const QList<QSslCertificate> &certificates);

    // The Message-ID the message carries (empty: a new one). The tries of one
    // mail carry the same, so a copy a server took twice reads as one mail.
    void setMessageId(const QByteArray &id) { m_messageId = id; }
    // The message's date (invalid: when it is built): an alarm mail carries its
    // alarm's time, however late it goes.
    void setDate(const QDateTime &date) { m_date = date; }
    // A new Message-ID ("<uuid@domain>", the domain taken from `from`).
    static QByteArray newMessageId(const QString &from);

    // Builds the message and opens the connection; call once.
    void sendMail(const QString &from, const QString &to, const QString &subject, const QString &body);

    State state() const { return m_state; }
    // `failed`'s reason holds at most this many characters (and "..."), on one line.
    static constexpr int MaxReasonLength = 300;

    // After `failed`: trying again later may help. The server refused for now
    // (a 4xx reply), or the connection failed before the server took the
    // message: refused, reset, closed, no name look-up, nothing within the
    // time-out, also between the end of the data and the server's answer (it
    // may have taken the message then: another try may give a second copy). A
    // refusal (5xx, any other reply), a certificate or TLS handshake the server
    // or the station refused, and an unusable account fail alike every time.
    bool mayTryAgain() const { return m_mayTryAgain; }
    // The server answered on this connection (its greeting or any reply): a
    // failure before it says nothing of the mail, only that the server could
    // not be reached (refused, no name, no TLS or no word within the time-out).
    bool reachedServer() const { return m_reachedServer; }

    // Empty when the account can be used, else why not: a field holding CR or
    // LF, a recipient that holds more than one address, a port out of range.
    static QString checkAccount(const QString &host, const QString &port, const QString &user,
                                const QString &recipient);
    // The MIME header ("Date:", "Message-ID:", "MIME-Version:", "Content-Type:",
    // "Content-Transfer-Encoding:"), then "To:", "From:", "Subject:", an empty
    // line and the body; CR LF line ends; a line beginning with "." gets a
    // second one. `eightBitOffered`: the server took 8BITMIME in its EHLO reply.
    // `messageId` empty: a new one; `date` invalid: now.
    static QByteArray buildMessage(const QString &from, const QString &to, const QString &subject,
                                   const QString &body, bool eightBitOffered = false,
                                   const QByteArray &messageId = QByteArray(), const QDateTime &date = QDateTime());
    // The value of a "Subject:" line: the text itself when it is printable
    // ASCII, else UTF-8 encoded words ("=?UTF-8?B?...?=") on folded lines.
    static QByteArray encodeHeaderText(const QString &text);
    // The status texts (translated).
    static QString sentText();
    static QString failedText();

signals:
    void status(const QString &text);
    void failed(const QString &reason);
    void finished();

private:
    void onEncrypted();
    void onReadyRead();
    void onReply(const SmtpReply &reply);
    void onSocketError(QAbstractSocket::SocketError error);
    void onSslErrors(const QList<QSslError> &errors);
    void onDisconnected();
    void onTimeout();
    void send(const QByteArray &line);
    void expect(State next);
    // `again`: mayTryAgain() after this failure.
    void fail(const QString &why, bool again = false);
    void finish();

    QString m_user;
    QString m_password;
    QString m_host;
    int m_port = 0;
    int m_timeout = 30000;
    QByteArray m_message;
    QByteArray m_messageId;
    QDateTime m_date;
    QString m_sender;
    QString m_recipient;
    QString m_subject;
    QString m_body;
    QSslSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    SmtpReplyReader m_reader;
    QString m_sslError;
    State m_state = Idle;
    bool m_eightBit = false; // the message goes out as 8bit (BODY=8BITMIME)
    bool m_mayTryAgain = false;
    bool m_reachedServer = false;
    bool m_done = false;
};
