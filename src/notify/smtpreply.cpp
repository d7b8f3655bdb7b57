/*
 * Splits the bytes an SMTP server sends into complete replies. feed() appends to a buffer, and
 * next() returns one finished multi-line reply at a time. m_scanned marks how far the search for
 * LF has already looked and m_lineStart where the current line begins, so that bytes arriving in
 * small pieces are not scanned again. The whole pending reply is capped at MaxReplyBytes. After an
 * overflow the buffer is dropped, and feed() and next() do nothing more.
 */
#include "notify/smtpreply.h"

QString SmtpReply::text() const
{
    return lines.join(QLatin1Char('\n'));
}

bool SmtpReply::offers(const QString &keyword) const
{
    // The first line is skipped, since it holds the server's name. Each later line loses its
    // four-character "250-" or "250 " prefix, and only its first word is compared, ignoring case.
    // For example, "250 SIZE 1000" offers "SIZE".
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString words = lines.at(i).mid(4).trimmed();
        if (words.section(QLatin1Char(' '), 0, 0).compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SmtpReplyReader::feed(const QByteArray &bytes)
{
    if (m_overflow)
        return;
    m_buffer += bytes;
}

bool SmtpReplyReader::next(SmtpReply *reply)
{
    while (!m_overflow) {
        const qsizetype end = m_buffer.indexOf('\n', m_scanned);
        if (end < 0) {
            // With no LF yet, the next search can start at the end of the buffer. A partial line
            // that is already over the cap ends reading.
            m_scanned = m_buffer.size();
            if (m_buffer.size() > MaxReplyBytes)
                overflow();
            return false;
        }
        const qsizetype lineStart = m_lineStart;
        m_lineStart = m_scanned = end + 1;
        if (m_lineStart > MaxReplyBytes) {
            overflow();
            return false;
        }
        // "250-" continues the reply; anything else ends it.
        if (end - lineStart >= 4 && m_buffer.at(lineStart + 3) == '-')
            continue;

        SmtpReply out;
        qsizetype from = 0;
        while (from < m_lineStart) {
            const qsizetype lf = m_buffer.indexOf('\n', from);
            qsizetype stop = lf;
            // The CR of a CR LF is dropped, and a bare LF ends a line too.
            if (stop > from && m_buffer.at(stop - 1) == '\r')
                --stop;
            out.lines.append(QString::fromLatin1(m_buffer.constData() + from, stop - from));
            from = lf + 1;
        }
        const QString &last = out.lines.constLast();
        bool ok = last.size() >= 3;
        for (int i = 0; ok && i < 3; ++i)
            ok = last.at(i) >= QLatin1Char('0') && last.at(i) <= QLatin1Char('9');
        // The code is taken from the last line's first three digits, or -1 when they are not
        // digits.
        out.code = ok ? last.left(3).toInt() : -1;
        // Bytes of a reply that has already begun to arrive stay in the buffer, and scanning
        // restarts at its beginning.
        m_buffer.remove(0, m_lineStart);
        m_lineStart = m_scanned = 0;
        *reply = out;
        return true;
    }
    return false;
}

void SmtpReplyReader::overflow()
{
    m_overflow = true;
    m_buffer.clear();
    // squeeze() frees the memory, not just the contents.
    m_buffer.squeeze();
    m_lineStart = m_scanned = 0;
}
