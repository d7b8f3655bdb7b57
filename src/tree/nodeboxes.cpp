#include "tree/nodeboxes.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

QRegularExpressionValidator *newAddressValidator(QObject *parent)
{
    const QString octet = QStringLiteral("([0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral("\\.");
    const QRegularExpression pattern(QStringLiteral("^") + octet + dot + octet + dot + octet + dot
                                     + octet + QStringLiteral("$"));
    return new QRegularExpressionValidator(pattern, parent);
}
