#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QObject;
class QThread;

// Opens a serial port by name or path for reading and writing: `baud`, 8 data
// bits, no parity, 1 stop bit, no flow control. Returns the open port (a
// QSerialPort owned by `parent`) or null, with a warning naming the port.
// A port whose device goes away closes itself (aboutToClose tells its owner).
QIODevice *openSerialPort(const QString &name, int baud, QObject *parent);

// The serial port thread: ports opened there keep the window thread free of
// their lock files (written to disk) and terminal set-up. Made on first use,
// ended when the application ends (what still lives there is deleted then,
// its ports closed).
QThread *serialPortThread();

// Opens the port as openSerialPort does, but on the serial port thread, and
// hands it over to the window thread: `done` is called there with the open
// port (the caller takes it; it has no parent) or null. If `context` is gone
// by then, the port is closed and `done` not called.
void openSerialPortAway(const QString &name, int baud, QObject *context, std::function<void(QIODevice *)> done);
