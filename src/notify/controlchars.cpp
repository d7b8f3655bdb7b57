/*
 * Makes device and server text fit for a log line: control characters become blanks, long text is
 * cut and marked with "...", and logNames joins several such excerpts.
 */
#include "notify/controlchars.h"

bool isControlChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
}

QString logExcerpt(const QString &text, int maxChars)
{
    const bool cut = text.size() > maxChars;
    QString out = cut ? text.left(maxChars) : text;
    // A character cut in half is no character.
    if (cut && !out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    for (QChar &c : out) {
        if (isControlChar(c))
            c = QLatin1Char(' ');
    }
    if (cut)
        out += QStringLiteral("...");
    return out;
}

QString logNames(quint64 count, const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names)
        shown.append(logExcerpt(name, 80));
    QString text = shown.join(QStringLiteral(", "));
    // A count of five with three names gives "A, B, C, ..."; a count equal to the names adds
    // nothing.
    if (count > quint64(names.size()))
        text += QStringLiteral(", ...");
    return text;
}
