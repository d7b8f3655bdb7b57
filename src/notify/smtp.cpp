#include "notify/smtp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {

QByteArray latin1Base64(const QString &text)
{
    return text.toLatin1().toBase64();
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

Smtp::Smtp(const QString &user, const QString &password, const QString &host, int port, int timeout,
           QObject *parent)
    : QObject(parent), m_user(user), m_password(password), m_host(host), m_port(port), m_timeout(timeout)
{
    m_socket = new QSslSocket(this);
    QSslConfiguration config = m_socket->sslConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(config);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Smtp::onTimeout);
    connect(m_socket, &QSslSocket::encrypted, this, &Smtp::onEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &Smtp::onReadyRead);
    connect(m_socket, &QSslSocket::errorOccurred, this, &Smtp::onSocketError);
    connect(m_socket, &QSslSocket::sslErrors, this, &Smtp::onSslErrors);
    connect(m_socket, &QSslSocket::disconnected, this, &Smtp::onDisconnected);
}

Smtp::~Smtp() = default;

void Smtp::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    QSslConfiguration config = m_socket->sslConfiguration();
    config.addCaCertificates(certificates);
    m_socket->setSslConfiguration(config);
}

QString Smtp::checkAccount(const QString &host, const QString &port, const QString &user, const QString &recipient)
{
    if (hasLineBreak(host) || hasLineBreak(port) || hasLineBreak(user) || hasLineBreak(recipient))
        return tr("The e-mail settings must not contain line breaks");
    if (host.trimmed().isEmpty())
        return tr("No SMTP server is set");
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > 65535)
        return tr("The SMTP server port must be a number from 1 to 65535");
    const QString r = recipient.trimmed();
    if (r.isEmpty())
        return tr("No recipient is set");
    if (r.contains(QLatin1Char(',')) || r.contains(QLatin1Char(';')) || r.contains(QLatin1Char(' '))
        || r.contains(QLatin1Char('\t')) || r.count(QLatin1Char('@')) > 1)
        return tr("Only one recipient address may be given");
    if (user.contains(QLatin1Char('<')) || user.contains(QLatin1Char('>')) || r.contains(QLatin1Char('<'))
        || r.contains(QLatin1Char('>')))
        return tr("E-mail addresses must not contain angle brackets");
    return QString();
}

QByteArray Smtp::buildMessage(const QString &from, const QString &to, const QString &subject, const QString &body)
{
    QString text = QStringLiteral("To: ") + to + QLatin1Char('\n') + QStringLiteral("From: ") + from
                   + QLatin1Char('\n') + QStringLiteral("Subject: ") + subject + QLatin1Char('\n')
                   + QLatin1Char('\n') + body;
    // Every line end becomes CR LF: a lone CR or LF as well as CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        if (lines[i].startsWith(QLatin1Char('.')))
            out += '.';
        out += lines[i].toUtf8();
    }
    return out;
}

QString Smtp::sentText()
{
    return tr("Message sent");
}

QString Smtp::failedText()
{
    return tr("Failed to send message");
}

void Smtp::sendMail(const QString &from, const QString &to, const QString &subject, const QString &body)
{
    if (m_state != Idle)
        return;
    m_sender = from;
    m_recipient = to;
    m_message = buildMessage(from, to, subject, body);
    const QString problem = checkAccount(m_host, QString::number(m_port), from, to);
    if (!problem.isEmpty()) {
        m_state = AwaitGreeting;
        // Reported from the event loop, so the caller sees the same order of
        // signals as for any other failure.
        QTimer::singleShot(0, this, [this, problem] { fail(problem); });
        return;
    }
    m_state = AwaitGreeting;
    m_timer->start(m_timeout);
    m_socket->connectToHostEncrypted(m_host, quint16(m_port));
}

void Smtp::onEncrypted()
{
    qDebug() << "Smtp" << "encrypted" << m_socket->sessionProtocol();
}

void Smtp::onReadyRead()
{
    m_buffer += m_socket->readAll();
    // A reply is complete with the line whose code is followed by a blank (or
    // that holds only the code); lines with a hyphen after the code continue it.
    while (!m_done) {
        const int end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        const QString line = QString::fromLatin1(m_buffer.left(end + 1));
        m_buffer.remove(0, end + 1);
        m_response += line;
        const QString bare = line.trimmed();
        if (bare.size() > 3 && bare.at(3) == QLatin1Char('-'))
            continue;
        bool ok = false;
        const int code = bare.left(3).toInt(&ok);
        const QString reply = m_response;
        m_response.clear();
        onReply(ok ? code : -1, reply);
    }
    if (m_buffer.size() > 64 * 1024)
        fail(tr("The SMTP server sent an over-long reply"));
}

void Smtp::onReply(int code, const QString &reply)
{
    qDebug() << "Smtp" << "Server response code:" << code;
    static const int expected[] = {0, 220, 250, 250, 334, 334, 235, 250, 250, 354, 250, 221, 0};
    if (m_state == AwaitBye || m_state == Closed) {
        finish();
        return;
    }
    if (code != expected[m_state]) {
        fail(tr("Unexpected reply from SMTP server: %1").arg(reply.trimmed()));
        return;
    }
    switch (m_state) {
    case AwaitGreeting:
        send("EHLO localhost");
        expect(AwaitHello);
        break;
    case AwaitHello:
        if (!m_socket->isEncrypted()) {
            fail(tr("The connection to the SMTP server is not encrypted"));
            return;
        }
        send("EHLO localhost");
        expect(AwaitSecureHello);
        break;
    case AwaitSecureHello:
        send("AUTH LOGIN");
        expect(AwaitAuthPrompt);
        break;
    case AwaitAuthPrompt:
        send(latin1Base64(m_user));
        expect(AwaitPasswordPrompt);
        break;
    case AwaitPasswordPrompt:
        send(latin1Base64(m_password));
        expect(AwaitAuthResult);
        break;
    case AwaitAuthResult:
        qDebug() << "Smtp" << "MAIL FROM:<" << m_sender << ">";
        send("MAIL FROM:<" + m_sender.toUtf8() + '>');
        expect(AwaitSenderOk);
        break;
    case AwaitSenderOk:
        send("RCPT TO:<" + m_recipient.toUtf8() + '>');
        expect(AwaitRecipientOk);
        break;
    case AwaitRecipientOk:
        send("DATA");
        expect(AwaitDataGo);
        break;
    case AwaitDataGo:
        send(m_message + "\r\n.");
        expect(AwaitAccepted);
        break;
    case AwaitAccepted:
        send("QUIT");
        expect(AwaitBye);
        emit status(sentText());
        break;
    default:
        break;
    }
}

void Smtp::send(const QByteArray &line)
{
    m_socket->write(line + "\r\n");
    m_socket->flush();
}

void Smtp::expect(State next)
{
    m_state = next;
    m_timer->start(m_timeout);
}

void Smtp::onSocketError(QAbstractSocket::SocketError error)
{
    qDebug() << "Smtp" << "error" << error << m_socket->errorString();
    if (m_state == AwaitBye || m_state == Closed)
        return finish();
    if (error == QAbstractSocket::RemoteHostClosedError && m_state == Idle)
        return;
    QString reason = m_socket->errorString();
    if (!m_sslError.isEmpty())
        reason = m_sslError;
    fail(tr("Connection to the SMTP server failed: %1").arg(reason));
}

void Smtp::onSslErrors(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &e : errors)
        texts.append(e.errorString());
    m_sslError = tr("TLS: %1").arg(texts.join(QStringLiteral("; ")));
}

void Smtp::onDisconnected()
{
    if (m_state == AwaitBye || m_state == Closed)
        return finish();
    fail(tr("The SMTP server closed the connection"));
}

void Smtp::onTimeout()
{
    if (m_state == AwaitBye)
        return finish();
    if (m_state == AwaitGreeting && !m_socket->isEncrypted())
        fail(tr("No encrypted connection to the SMTP server within %1 s").arg(m_timeout / 1000.0));
    else
        fail(tr("No reply from the SMTP server within %1 s").arg(m_timeout / 1000.0));
}

void Smtp::fail(const QString &reason)
{
    if (m_done)
        return;
    m_state = Closed;
    qWarning() << "Smtp" << reason;
    emit status(failedText());
    emit failed(reason);
    finish();
}

void Smtp::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_state = Closed;
    m_timer->stop();
    m_socket->disconnect(this);
    m_socket->abort();
    emit finished();
    deleteLater();
}
