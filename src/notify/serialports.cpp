#include "notify/serialports.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QPointer>
#include <QSerialPort>
#include <QThread>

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

namespace {

QThread *g_portThread = nullptr;
QObject *g_portThreadContext = nullptr; // lives on the thread: the target of queued calls

// From the application's destructor: the windows are gone, so waiting blocks
// nobody. Objects deleted late (deleteLater) are deleted as the thread ends.
void endSerialPortThread()
{
    QThread *thread = g_portThread;
    g_portThread = nullptr;
    if (!thread)
        return;
    thread->quit();
    if (!thread->wait(QDeadlineTimer(10000))) {
        qWarning() << "serialPortThread" << "the serial port thread did not end; left running";
        return;
    }
    delete g_portThreadContext;
    g_portThreadContext = nullptr;
    delete thread;
}

} // namespace

QThread *serialPortThread()
{
    if (!g_portThread) {
        g_portThread = new QThread;
        g_portThread->setObjectName(QStringLiteral("serial ports"));
        g_portThreadContext = new QObject;
        g_portThreadContext->moveToThread(g_portThread);
        g_portThread->start();
        qAddPostRoutine(endSerialPortThread);
    }
    return g_portThread;
}

void openSerialPortAway(const QString &name, int baud, QObject *context, std::function<void(QIODevice *)> done)
{
    serialPortThread();
    QThread *window = QCoreApplication::instance()->thread();
    QPointer<QObject> receiver(context);
    QMetaObject::invokeMethod(
        g_portThreadContext,
        [name, baud, window, receiver, done = std::move(done)] {
            QIODevice *port = openSerialPort(name, baud, nullptr);
            if (port)
                port->moveToThread(window);
            // Delivered by the application object, which outlives every receiver.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [port, receiver, done] {
                    if (receiver) {
                        done(port);
                    } else if (port) {
                        port->close();
                        delete port;
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
