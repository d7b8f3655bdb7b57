/*
 * Builds the dotted-quad pattern once per caller and uses it both to filter typing in address
 * fields and to accept only complete four-octet addresses.
 */
#include "tree/nodeboxes.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

static QRegularExpression dottedQuad()
{
    // Each octet allows 0 to 255, with optional leading zeros below 200, so "007" passes.
    const QString octet = QStringLiteral("([0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral("\\.");
    return QRegularExpression(QStringLiteral("^") + octet + dot + octet + dot + octet + dot + octet
                              + QStringLiteral("$"));
}

QRegularExpressionValidator *newAddressValidator(QObject *parent)
{
    return new QRegularExpressionValidator(dottedQuad(), parent);
}

QHostAddress parseDottedQuad(const QString &text)
{
    static const QRegularExpression pattern = dottedQuad();
    if (!pattern.match(text).hasMatch())
        return QHostAddress();
    return QHostAddress(text);
}
