#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include "peerprocess.h"

// A real SMTP server (python3-aiosmtpd) with TLS from the first byte and AUTH
// LOGIN on 127.0.0.1, with a throw-away certificate authority made by openssl:
// the server's certificate names only IP 127.0.0.1, so a client that trusts
// caCertificates() connects to "127.0.0.1" and fails on any other name.
class SmtpsPeer
{
public:
    SmtpsPeer();
    ~SmtpsPeer();

    // Makes the certificates and starts the server on `port` (0: a free one).
    // `options`: "no8bitmime", "greylist=N", "reject=LxC", "stall",
    // "dropdata=N", "dropstored=N", "holdquit" (see smtpspeer.py).
    bool start(const QString &user, const QString &password, quint16 port = 0,
               const QStringList &options = QStringList());
    void stop();
    // After stop(): the server again, on the same port with the same
    // certificates and account, the mails it stored kept.
    bool restart(const QStringList &options = QStringList());

    quint16 port() const { return m_port; }
    QList<QSslCertificate> caCertificates() const;
    QString caFile() const;
    // The server's certificate and key, for other TLS peers of a test.
    QString certFile() const;
    QString keyFile() const;
    // The stored mails, each "=== authenticated=... from=... to=...\n<data>".
    QList<QByteArray> mails() const;
    // The server's printed lines ("SESSION n", "AUTH ok", "AUTH FAILED", ...).
    QByteArray output();
    int countOutput(const QByteArray &marker);
    QString error() const { return m_error; }

private:
    bool run(const QString &program, const QStringList &args);
    bool startServer(const QStringList &options);

    QTemporaryDir m_dir;
    PeerProcess m_server;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    QString m_error;
};
