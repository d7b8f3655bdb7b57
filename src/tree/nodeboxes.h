#pragma once

#include <QString>

// The modal boxes of the node dialogs and the wizard: an information box with
// one OK button, titled by the caller (always "XEL Dozidez" here).
void showNodeInfoBox(const QString &title, const QString &text);
// The address validator shared by the device editor and the wizard's connect page:
// only digits and dots that can still become a dotted quad.
class QRegularExpressionValidator;
class QObject;
QRegularExpressionValidator *newAddressValidator(QObject *parent);
