#include "notify/serialports.h"

#include <QDebug>
#include <QSerialPort>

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
    return port;
}
