#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads what a GSM modem writes on its AT command port: cuts the bytes into
// lines (ended by CR or LF; empty lines dropped), spots the SMS text prompt
// "> " that comes without a line end, and tells each line's meaning. Only
// whole final result codes count as results, so an echoed SMS text that
// holds the word "error" is no refusal. Plain data, no port and no timer.
class AtReplyReader
{
public:
    enum Kind {
        Other,       // anything else (an information line, an echoed text)
        Ignored,     // an echo of a command or an unsolicited line
        Ok,          // "OK"
        Error,       // "ERROR", "+CMS ERROR: n", "+CME ERROR: n"
        SmsSent,     // "+CMGS: n", the confirmation of a text
        CallRefused, // "NO CARRIER", "BUSY", "NO ANSWER", "NO DIALTONE"
        Prompt,      // "> ", the modem waits for the SMS text
    };

    struct Reply
    {
        Kind kind = Other;
        QString text;
    };

    // A line that grows beyond this without an end is dropped.
    static constexpr int MaxPending = 64 * 1024;

    // Appends `bytes` and returns the replies they complete, in order. A prompt
    // is the last reply of a read: the bytes before it are lines, what stays
    // after it is the next text's beginning, kept.
    QList<Reply> feed(const QByteArray &bytes);
    void clear() { m_pending.clear(); }
    int pending() const { return m_pending.size(); }

    static Kind classify(const QString &line);

private:
    QByteArray m_pending;
};
