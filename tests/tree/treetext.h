#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

struct GatewayDesc;

// Trees written as text, for building fixtures and comparing results:
//   [Objects[A[B D1:gw!2] C]]
// A node is its name, then ":gw", ":xel" or ":sfp" for a device (none for an
// object), "!n" for an alarm count above 0, and its children in brackets.
// Names hold no blanks, brackets, colons, '!', '=' or '{'.
namespace TreeText {

// Builds the records and their chain; every record is appended to `all` in
// pre-order (the root first). Returns the root, or null on a syntax error.
GatewayDesc *parse(const QString &text, QList<GatewayDesc *> *all);
// The chain below and including `root`, written as above.
QString chain(const GatewayDesc *root);
// The node called `name` among `all`; null when none.
GatewayDesc *find(const QList<GatewayDesc *> &all, const QString &name);
QString kindSuffix(int type);
int kindOf(const QString &suffix);
// A list of texts written as plain literals (the tests build without casts from char*).
QStringList words(std::initializer_list<const char *> list);

} // namespace TreeText
