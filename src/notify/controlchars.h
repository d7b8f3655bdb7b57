#pragma once

#include <QChar>
#include <QString>

// A C0 or C1 control character or DEL (0x00-0x1F, 0x7F, 0x80-0x9F): what a text
// from a device or the operator must not carry as it is into a log line or an
// SMS body.
bool isControlChar(QChar c);

// A text from a device or a server as it goes into a log line: control
// characters (line breaks among them) as blanks, cut to `maxChars` characters
// and "..." when longer.
QString logExcerpt(const QString &text, int maxChars);
