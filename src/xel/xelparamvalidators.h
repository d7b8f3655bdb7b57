#pragma once

#include <QIntValidator>
#include <QRegularExpression>
#include <QString>

// Input checks shared by the XEL-08 parameter dialogs.
namespace XelParam {

// An e-mail address as the device accepts it (one domain label).
QRegularExpression emailPattern();
// A port text to a number; anything but 0..65535 gives 0.
quint16 portFromText(const QString &text);

} // namespace XelParam

// 0..65535 where a number above the top can not even be typed (the toolkit's
// integer validator lets "70000" through as unfinished input).
class PortValidator : public QIntValidator
{
public:
    explicit PortValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};
