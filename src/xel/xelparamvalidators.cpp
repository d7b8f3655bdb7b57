/*
 * Parses port text and gives an e-mail pattern for the parameter dialogs, plus a validator that
 * rejects ports above 65535 while they are typed.
 */
#include "xel/xelparamvalidators.h"

namespace XelParam {

QRegularExpression emailPattern()
{
    return QRegularExpression(
        QStringLiteral("([a-zA-Z0-9_\\-\\.]+)@([a-zA-Z0-9_]+)\\.([a-zA-Z]{2,4}|[0-9]{1,3})"));
}

quint16 portFromText(const QString &text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 10);
    // toUInt fails on empty, signed or non-digit text, so "", "-1", "abc" and "70000" all give 0.
    return ok && v <= 65535 ? quint16(v) : 0;
}

} // namespace XelParam

PortValidator::PortValidator(QObject *parent)
    : QIntValidator(0, 65535, parent)
{
}

QValidator::State PortValidator::validate(QString &input, int &pos) const
{
    if (input.isEmpty())
        return Intermediate;
    // Only ASCII digits pass; a sign, a space or a digit of another script makes the input
    // Invalid.
    for (const QChar c : input) {
        if (!c.isDigit() || c.unicode() > 127)
            return Invalid;
    }
    bool ok = false;
    const uint v = input.toUInt(&ok, 10);
    if (!ok || v > 65535)
        return Invalid;
    return QIntValidator::validate(input, pos);
}
