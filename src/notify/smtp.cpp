/*
 * Sends one mail as a state machine driven by socket signals: sendMail checks the account and
 * opens the TLS connection, onReadyRead passes the bytes to an SmtpReplyReader, and each complete
 * reply reaches onReply. onReply checks the reply code against the one expected for m_state, sends
 * the next command, and calls expect() to move to the next state and restart the single-shot
 * timer. Socket errors, TLS errors, disconnects and time-outs all end in fail() or finish().
 * m_done guards both, so the signals are emitted once, and finish() then schedules the object's
 * deletion.
 */
#include "notify/smtp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUuid>

#include "notify/controlchars.h"

namespace {

QByteArray latin1Base64(const QString &text)
{
    return text.toLatin1().toBase64();
}

// checkAccount uses this, so that no field can carry a second SMTP command line. A lone CR or LF
// counts.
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
    // The socket is created with TLS 1.2 or newer and peer verification. No path calls
    // ignoreSslErrors, so a certificate problem always ends the handshake.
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

// The configuration is copied, extended and set back. It affects the handshake that sendMail
// starts, so call this before sendMail.
void Smtp::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    QSslConfiguration config = m_socket->sslConfiguration();
    config.addCaCertificates(certificates);
    m_socket->setSslConfiguration(config);
}

// The checks run in this order and the first one that fails gives the text. For example, port "
// 587 " passes after trimming, while "0", "65536" and "abc" fail. The recipient "a@b, c@d" fails
// on its comma, and "a@b@c" fails because it holds two '@'.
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

QByteArray Smtp::encodeHeaderText(const QString &text)
{
    // The text stays as it is only when it holds no "=?" and every character is printable ASCII
    // (0x20 to 0x7E). An empty subject is returned empty.
    bool plain = !text.contains(QStringLiteral("=?"));
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain)
        return text.toLatin1();
    // Encoded words of at most 75 characters ("=?UTF-8?B?" + 60 Base64
    // characters + "?="), each holding whole UTF-8 sequences.
    const QByteArray utf8 = text.toUtf8();
    constexpr qsizetype chunk = 45;
    QByteArray out;
    for (qsizetype from = 0; from < utf8.size();) {
        qsizetype to = qMin(from + chunk, utf8.size());
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so that a chunk never ends inside a
        // character. For example, with 44 ASCII bytes followed by "é" (C3 A9), `to` starts at 45
        // on A9 and moves back to 44, and the next word begins at C3. The condition `to > from +
        // 1` keeps at least one byte per chunk, so the loop always advances.
        while (to < utf8.size() && to > from + 1 && (uchar(utf8.at(to)) & 0xC0) == 0x80)
            --to;
        // Encoded words after the first are folded onto continuation lines (CR LF plus a space).
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(from, to - from).toBase64() + "?=";
        from = to;
    }
    return out;
}

namespace {

// The body's lines as UTF-8, every line end (CR LF, a lone CR or LF) a break.
QList<QByteArray> bodyLines(const QString &body)
{
    QString text = body;
    // CR LF is replaced first, so that it gives one break and not two. For example, "a\r\nb\r"
    // becomes the lines "a", "b" and "" (a trailing line end leaves an empty last line).
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QList<QByteArray> lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines.append(line.toUtf8());
    return lines;
}

// 7bit for short ASCII lines, 8bit for short lines when the server offers
// 8BITMIME, else quoted-printable (long lines, NUL, no 8BITMIME).
QByteArray transferEncoding(const QList<QByteArray> &lines, bool eightBitOffered)
{
    bool ascii = true;
    bool fits = true;
    for (const QByteArray &line : lines) {
        // A line of 998 bytes or less fits the SMTP line limit. A NUL byte forces quoted-printable
        // even in a short ASCII line.
        fits = fits && line.size() <= 998 && !line.contains('\0');
        for (const char c : line)
            ascii = ascii && uchar(c) < 0x80;
    }
    if (fits && ascii)
        return QByteArrayLiteral("7bit");
    if (fits && eightBitOffered)
        return QByteArrayLiteral("8bit");
    return QByteArrayLiteral("quoted-printable");
}

// One line in quoted-printable, with soft breaks so that no line passes 76 characters.
QByteArray quotedPrintable(const QByteArray &line)
{
    QByteArray out;
    int column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar c = uchar(line.at(i));
        const bool blank = c == ' ' || c == '\t';
        QByteArray piece;
        // Printable ASCII other than '=' is copied. A space or tab is copied too, except as the
        // last byte of a line, where it is written as =20 or =09. Every other byte becomes =XX in
        // upper-case hex, so "é" becomes "=C3=A9".
        if ((c >= 33 && c <= 126 && c != '=') || (blank && i + 1 < line.size()))
            piece = QByteArray(1, char(c));
        else
            piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        // Each piece is added whole, so a soft break never splits an =XX. The limit of 75 leaves
        // room for the trailing '=' within 76 characters.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    }
    return out;
}

QByteArray messageIdDomain(const QString &from)
{
    const QString domain = from.section(QLatin1Char('@'), -1);
    if (!from.contains(QLatin1Char('@')) || domain.isEmpty())
        return QByteArrayLiteral("localhost");
    for (const QChar c : domain) {
        // Only ASCII letters, digits, '.' and '-' are accepted. Any other character falls back to
        // "localhost".
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return QByteArrayLiteral("localhost");
    }
    return domain.toLatin1();
}

} // namespace

QByteArray Smtp::newMessageId(const QString &from)
{
    // Id128 gives the UUID as 32 hex digits, with no braces or hyphens.
    return '<' + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' + messageIdDomain(from) + '>';
}

QByteArray Smtp::buildMessage(const QString &from, const QString &to, const QString &subject, const QString &body,
                              bool eightBitOffered, const QByteArray &messageId, const QDateTime &date)
{
    const QList<QByteArray> lines = bodyLines(body);
    // The transfer encoding depends on the body lines, so it is decided before the header is
    // written.
    const QByteArray encoding = transferEncoding(lines, eightBitOffered);
    const QByteArray id = messageId.isEmpty() ? newMessageId(from) : messageId;
    // The empty QByteArray at the end becomes the blank line between header and body once the list
    // is joined with CR LF.
    QList<QByteArray> out{
        "Date: " + (date.isValid() ? date : QDateTime::currentDateTime()).toString(Qt::RFC2822Date).toLatin1(),
        "Message-ID: " + id,
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=UTF-8",
        "Content-Transfer-Encoding: " + encoding,
        "To: " + to.toUtf8(),
        "From: " + from.toUtf8(),
        "Subject: " + encodeHeaderText(subject),
        QByteArray(),
    };
    // Quoted-printable is applied line by line, so the body's line ends stay hard breaks.
    for (const QByteArray &line : lines)
        out.append(encoding == "quoted-printable" ? quotedPrintable(line) : line);
    // A line beginning with "." gets a second one, so that no line of the
    // text ends the data early (the server takes it away again).
    QByteArray wire = out.join("\r\n");
    if (wire.startsWith('.'))
        wire.prepend('.');
    // This runs on the joined text, so a '.' that follows a quoted-printable soft break is doubled
    // too.
    wire.replace("\n.", "\n..");
    return wire;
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
    // Any call after the first is ignored, because the state has left Idle.
    if (m_state != Idle)
        return;
    m_sender = from;
    m_recipient = to;
    m_subject = subject;
    m_body = body;
    const QString problem = checkAccount(m_host, QString::number(m_port), from, to);
    if (!problem.isEmpty()) {
        // The state leaves Idle at once, so a second sendMail made before the queued failure runs
        // is also ignored.
        m_state = AwaitGreeting;
        // Reported from the event loop, so the caller sees the same order of
        // signals as for any other failure.
        QTimer::singleShot(0, this, [this, problem] { fail(problem); });
        return;
    }
    m_state = AwaitGreeting;
    // This first time-out covers the name look-up, the connection and the TLS handshake together.
    m_timer->start(m_timeout);
    m_socket->connectToHostEncrypted(m_host, quint16(m_port));
}

void Smtp::onEncrypted()
{
    qDebug() << "Smtp" << "encrypted" << m_socket->sessionProtocol();
}

void Smtp::onReadyRead()
{
    m_reader.feed(m_socket->readAll());
    SmtpReply reply;
    // Stops as soon as fail() or finish() has run, so that replies still buffered are not acted on
    // by a client that is ending.
    while (!m_done && m_reader.next(&reply))
        onReply(reply);
    if (!m_done && m_reader.overflowed())
        fail(tr("The SMTP server sent an over-long reply"));
}

void Smtp::onReply(const SmtpReply &reply)
{
    qDebug() << "Smtp" << "Server response code:" << reply.code;
    m_reachedServer = true;
    // The table is indexed by State, so its order must match the enum: Idle 0, greeting 220, two
    // EHLO replies 250, two AUTH prompts 334, login result 235, MAIL and RCPT 250, DATA 354,
    // accepted 250, QUIT 221, Closed 0. A reply code of -1 (unparsable) never matches.
    static const int expected[] = {0, 220, 250, 250, 334, 334, 235, 250, 250, 354, 250, 221, 0};
    // Once the message has been accepted, any reply ends the client quietly, whatever its code.
    if (m_state == AwaitBye || m_state == Closed) {
        finish();
        return;
    }
    if (reply.code != expected[m_state]) {
        fail(tr("Unexpected reply from SMTP server: %1").arg(reply.text().trimmed()), reply.isTemporary());
        return;
    }
    switch (m_state) {
    case AwaitGreeting:
        send("EHLO localhost");
        expect(AwaitHello);
        break;
    case AwaitHello:
        // The second EHLO is sent only over an encrypted link. The 8BITMIME offer is then read
        // from that second EHLO's reply.
        if (!m_socket->isEncrypted()) {
            fail(tr("The connection to the SMTP server is not encrypted"));
            return;
        }
        send("EHLO localhost");
        expect(AwaitSecureHello);
        break;
    case AwaitSecureHello:
        m_message = buildMessage(m_sender, m_recipient, m_subject, m_body, reply.offers(QStringLiteral("8BITMIME")),
                                 m_messageId, m_date);
        // Derived from the built header, so BODY=8BITMIME is added to MAIL FROM exactly when the
        // body really goes out as 8bit.
        m_eightBit = m_message.contains("\r\nContent-Transfer-Encoding: 8bit\r\n");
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
        send("MAIL FROM:<" + m_sender.toUtf8() + '>' + (m_eightBit ? " BODY=8BITMIME" : ""));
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
        // send() adds CR LF after the '.', which completes the CR LF . CR LF that ends the data.
        send(m_message + "\r\n.");
        expect(AwaitAccepted);
        break;
    case AwaitAccepted:
        send("QUIT");
        expect(AwaitBye);
        // Success is reported on the 250 after the data. From AwaitBye on, errors, time-outs and
        // disconnects all go to finish() and not to fail().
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
    // Restarts the single-shot timer, so each reply gets the full time-out.
    m_timer->start(m_timeout);
}

void Smtp::onSocketError(QAbstractSocket::SocketError error)
{
    qDebug() << "Smtp" << "error" << error << m_socket->errorString();
    if (m_state == AwaitBye || m_state == Closed)
        return finish();
    // A close while Idle is ignored, since sendMail has not yet begun a dialogue.
    if (error == QAbstractSocket::RemoteHostClosedError && m_state == Idle)
        return;
    QString reason = m_socket->errorString();
    // The recorded TLS errors say more than the socket's generic text. They also make `again`
    // false, because Qt reports sslErrors before the error that ends the handshake.
    if (!m_sslError.isEmpty())
        reason = m_sslError;
    // What a server that is down, restarting or cut off gives; a certificate
    // that does not verify, or a handshake the server refuses, stays as it is.
    bool again = false;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        again = m_sslError.isEmpty();
        break;
    default:
        break;
    }
    fail(tr("Connection to the SMTP server failed: %1").arg(reason), again);
}

void Smtp::onSslErrors(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &e : errors)
        texts.append(e.errorString());
    // Only records the text. Because the errors are not ignored, the handshake fails and
    // onSocketError follows with this reason.
    m_sslError = tr("TLS: %1").arg(texts.join(QStringLiteral("; ")));
}

void Smtp::onDisconnected()
{
    if (m_state == AwaitBye || m_state == Closed)
        return finish();
    // A close before the answer to QUIT is a failure. Another try may help unless a TLS error was
    // recorded.
    fail(tr("The SMTP server closed the connection"), m_sslError.isEmpty());
}

void Smtp::onTimeout()
{
    if (m_state == AwaitBye)
        return finish();
    // With the default 30000 ms, the message reads "30 s".
    if (m_state == AwaitGreeting && !m_socket->isEncrypted())
        fail(tr("No encrypted connection to the SMTP server within %1 s").arg(m_timeout / 1000.0), true);
    else
        fail(tr("No reply from the SMTP server within %1 s").arg(m_timeout / 1000.0), true);
}

void Smtp::fail(const QString &why, bool again)
{
    if (m_done)
        return;
    // Set before the signals, so a handler of `failed` that reads mayTryAgain() sees the new
    // value.
    m_mayTryAgain = again;
    m_state = Closed;
    // The server's own words may be any length (a 535 line of 60,000
    // characters) and hold line breaks: the log file and the live log get a
    // line of their own size. That line is the caller's, which names the
    // mail's alarm: one line per failure.
    const QString reason = logExcerpt(why, MaxReasonLength);
    emit status(failedText());
    emit failed(reason);
    finish();
}

void Smtp::finish()
{
    if (m_done)
        return;
    // Set first, so that calls made from handlers of the signals below return at once.
    m_done = true;
    m_state = Closed;
    m_timer->stop();
    // Disconnected first, so the disconnected and error signals that abort() may raise no longer
    // reach this object's slots.
    m_socket->disconnect(this);
    m_socket->abort();
    emit finished();
    deleteLater();
}
