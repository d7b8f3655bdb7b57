#pragma once

#include <QHostAddress>

class QObject;
class QRegularExpressionValidator;

// The address validator shared by the device editor and the wizard's connect
// page: only digits and dots that can still become a dotted quad get in.
QRegularExpressionValidator *newAddressValidator(QObject *parent);

// The address of a complete dotted quad; a null address for anything else,
// shorthand forms such as "127.1" included (they would name another device).
QHostAddress parseDottedQuad(const QString &text);
