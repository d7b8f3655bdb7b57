/*
 * Splits the modem's byte stream into trimmed lines and classifies each one. feed keeps an
 * unfinished line in m_pending across calls, so each call returns only the replies that are
 * complete so far. It also reports the prompt, which arrives without a line end.
 */
#include "notify/atreplyreader.h"

namespace {

bool startsWith(const QString &line, const char *prefix)
{
    return line.startsWith(QLatin1String(prefix));
}

} // namespace

AtReplyReader::Kind AtReplyReader::classify(const QString &line)
{
    if (line == QLatin1String("OK"))
        return Ok;
    if (line == QLatin1String("ERROR") || startsWith(line, "+CMS ERROR:") || startsWith(line, "+CME ERROR:"))
        return Error;
    if (startsWith(line, "+CMGS:"))
        return SmsSent;
    if (line == QLatin1String("NO CARRIER") || line == QLatin1String("BUSY") || line == QLatin1String("NO ANSWER")
        || line == QLatin1String("NO DIALTONE"))
        return CallRefused;
    // Echoed commands and unsolicited reports are classed as Ignored, which keeps them apart from
    // Other.
    if (line.startsWith(QLatin1String("AT"), Qt::CaseInsensitive) || line.startsWith(QLatin1Char('^'))
        || line == QLatin1String("RING") || startsWith(line, "+CRING") || startsWith(line, "+CLIP")
        || startsWith(line, "+CMTI") || startsWith(line, "+CREG") || startsWith(line, "+CUSD"))
        return Ignored;
    return Other;
}

QList<AtReplyReader::Reply> AtReplyReader::feed(const QByteArray &bytes)
{
    QList<Reply> replies;
    m_pending += bytes;
    int start = 0;
    for (int i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending.at(i);
        // CR and LF both end a line. "OK\r\n" gives "OK", and the empty line between CR and LF is
        // dropped.
        if (c != '\r' && c != '\n')
            continue;
        const QString line = QString::fromLatin1(m_pending.constData() + start, i - start).trimmed();
        if (!line.isEmpty())
            replies.append(Reply{classify(line), line});
        start = i + 1;
    }
    // Only the bytes after the last line end stay pending.
    m_pending.remove(0, start);
    // The prompt has no line end: blanks, ">" and at most one blank after it.
    int i = 0;
    while (i < m_pending.size() && (m_pending.at(i) == ' ' || m_pending.at(i) == '\t'))
        ++i;
    // A pending "  > " gives a Prompt and leaves nothing pending; "> AT" leaves "AT".
    if (i < m_pending.size() && m_pending.at(i) == '>') {
        replies.append(Reply{Prompt, QStringLiteral("> ")});
        m_pending.remove(0, i + 1);
        if (!m_pending.isEmpty() && m_pending.at(0) == ' ')
            m_pending.remove(0, 1);
    }
    // A rest longer than MaxPending that has no line end is dropped, which keeps the buffer
    // bounded.
    if (m_pending.size() > MaxPending)
        m_pending.clear();
    return replies;
}
