#pragma once

#include <QByteArray>
#include <QString>

// Texts as the devices keep them: Windows-1251. Where the codec is missing
// from the Qt build, Latin-1 stands in, so nothing crashes on a bare system.
namespace DeviceText {

QByteArray toDevice(const QString &text);
QString fromDevice(const QByteArray &bytes);
QString fromDevice(const char *bytes, int size);
// Whether every character of the text has a byte in the device's character set.
bool canEncode(const QString &text);

} // namespace DeviceText
