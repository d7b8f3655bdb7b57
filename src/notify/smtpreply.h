#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One reply of an SMTP server: its lines (Latin-1, line ends removed) and the
// code of its last line.
struct SmtpReply
{
    int code = -1;     // the first three characters of the last line; -1 when they are not digits
    QStringList lines;

    // The lines joined by LF, for messages.
    QString text() const;
    // True when a line after the first (an EHLO reply's extension list) names `keyword`.
    bool offers(const QString &keyword) const;
    // 4xx: the server asks to try again later (greylisting, a busy server).
    bool isTemporary() const { return code >= 400 && code < 500; }
};

// Splits the bytes an SMTP server sends into replies. A reply is complete with
// the line whose code is not followed by a hyphen ("250 ok", "250"); lines of
// the form "250-..." continue it. A reply may hold at most `MaxReplyBytes`
// bytes, line ends included; a server that sends more (an endless multi-line
// reply, a line without end) puts the reader into its overflow state, in which
// it keeps nothing and returns no further reply.
class SmtpReplyReader
{
public:
    static constexpr int MaxReplyBytes = 64 * 1024;

    // Adds received bytes; take the replies with next() until it returns false
    // before feeding more.
    void feed(const QByteArray &bytes);
    // Takes the oldest complete reply into `reply`; false when there is none
    // (yet) or the reader overflowed.
    bool next(SmtpReply *reply);
    bool overflowed() const { return m_overflow; }

private:
    void overflow();

    QByteArray m_buffer;       // received bytes not yet returned as a reply
    qsizetype m_lineStart = 0; // start of the first line not yet judged
    qsizetype m_scanned = 0;   // up to here m_buffer holds no LF after m_lineStart
    bool m_overflow = false;
};
