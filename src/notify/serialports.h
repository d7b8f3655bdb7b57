#pragma once

#include <QString>

class QIODevice;
class QObject;

// Opens a serial port by name or path for reading and writing: `baud`, 8 data
// bits, no parity, 1 stop bit, no flow control. Returns the open port (a
// QSerialPort owned by `parent`) or null, with a warning naming the port.
// A port whose device goes away closes itself (aboutToClose tells its owner).
QIODevice *openSerialPort(const QString &name, int baud, QObject *parent);
