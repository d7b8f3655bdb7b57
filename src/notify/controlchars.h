#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// A C0 or C1 control character or DEL (0x00-0x1F, 0x7F, 0x80-0x9F): what a text
// from a device or the operator must not carry as it is into a log line or an
// SMS body.
bool isControlChar(QChar c);

// A text from a device or a server as it goes into a log line: control
// characters (line breaks among them) as blanks, cut to `maxChars` characters
// and "..." when longer.
QString logExcerpt(const QString &text, int maxChars);

// The names of a storm's line (alarms, node paths), each as logExcerpt gives it
// (80 characters), joined: "A, B, C", or "A, B, C, D, E, ..." when `count`
// came and fewer were named.
QString logNames(quint64 count, const QStringList &names);
