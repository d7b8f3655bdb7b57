#include "notify/serialports.h"

#include <QDebug>
#include <QSerialPort>

#include <memory>

QIODevice *openSerialPort(const QString &name, int baud, QObject *parent)
{
    if (name.isEmpty())
        return nullptr;
    auto *port = new QSerialPort(name, parent);
    port->setBaudRate(baud);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        qWarning() << "openSerialPort" << name << port->errorString();
        delete port;
        return nullptr;
    }
    // Settings made before open are applied at open; set them again for
    // drivers that reset them.
    port->setBaudRate(baud);
    // A device that vanished (a USB modem pulled out, a tty hung up) keeps
    // raising read errors: close it, once, so that nothing spins on it.
    // Owners learn of it by the port's aboutToClose. A read error alone may
    // pass; several in a row without data between them are a hang-up.
    auto readErrors = std::make_shared<int>(0);
    QObject::connect(port, &QSerialPort::readyRead, port, [readErrors] { *readErrors = 0; });
    QObject::connect(port, &QSerialPort::errorOccurred, port, [port, readErrors](QSerialPort::SerialPortError error) {
        if (!port->isOpen())
            return;
        if (error == QSerialPort::ReadError && ++*readErrors < 3)
            return;
        if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
            return;
        qWarning() << "openSerialPort" << port->portName() << "failed:" << port->errorString();
        port->close();
    });
    return port;
}
