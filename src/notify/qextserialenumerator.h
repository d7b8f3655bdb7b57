#pragma once

#include <QList>
#include <QString>

#include <functional>

// One serial device found on the machine.
struct QextPortInfo
{
    QString portName;       // the port to open ("/dev/ttyUSB2"; "COM3" style names sort by number)
    QString physicalName;
    QString friendlyName;
    QString enumeratorName;
    QString hardwareId;     // "USB\VID_19D2&PID_0117&MI_01" for a USB interface
    QString containerId;    // the same for every port of one physical device
    QString busAddress;
    int vendorId = 0;
    int productId = 0;
};

// Lists the serial devices present, sorted by port name: those with a serial
// port (`listSerialPorts`) and those that are modem interfaces (`listModemPorts`).
//
// On Linux the ports come from QSerialPortInfo, and sysfs adds what it lacks:
// for a tty on a USB interface, `hardwareId` is "USB\VID_vvvv&PID_pppp&MI_nn"
// (nn = bInterfaceNumber in hex) and `containerId` is the sysfs path of the
// parent USB device, so every tty of one modem shares it.
//
// Which tty is the modem (AT command) interface: a USB device whose ttys carry
// both the voice tag and the status tag of its vendor (0x19D2: voice "MI_00",
// status "MI_01"; any other vendor: voice "MI_01", status "MI_02") has as its
// modem interface the tty with the lowest interface number that carries
// neither tag. A CDC-ACM tty (interface class 02) alone on its device is a
// modem interface too. Everything else is only a serial port.
//
// Both lists are asked afresh at every call. Tests replace the source with
// setSource(); pseudo-terminals can then pose as a three-port modem. A test rig
// running the whole program names its ports in the file that the environment
// variable DOZ_PORT_LIST points to: one port a line, "port<TAB>hardware id<TAB>
// container id".
class QextSerialEnumerator
{
public:
    // Returns every serial port present (modems decided by the rule above).
    using Source = std::function<QList<QextPortInfo>()>;

    static QList<QextPortInfo> listSerialPorts();
    static QList<QextPortInfo> listModemPorts();
    // The modem interfaces among `ports` (a list of listSerialPorts), sorted, so
    // that one enumeration gives both lists.
    static QList<QextPortInfo> listModemPorts(const QList<QextPortInfo> &ports);

    // Replaces the platform's list (nullptr: back to the platform).
    static void setSource(Source source);

    // The parts a test can check without devices.
    static bool portNameLess(const QextPortInfo &a, const QextPortInfo &b);
    // vendorId and productId from "VID_xxxx&PID_yyyy" anywhere in the hardware id.
    static void parseIds(QextPortInfo &info);
    // The modem interfaces among `ports` by the rule above.
    static QList<QextPortInfo> modemInterfaces(const QList<QextPortInfo> &ports);
    // The voice and status tags of a vendor.
    static QString voiceTag(int vendorId);
    static QString statusTag(int vendorId);
    // The ports of this machine read from QSerialPortInfo and the sysfs tree
    // below `sysRoot` ("/sys").
    static QList<QextPortInfo> platformPorts(const QString &sysRoot = QStringLiteral("/sys"));
    // One tty's record from sysfs (`ttyName` e.g. "ttyUSB2").
    static QextPortInfo fromSysfs(const QString &sysRoot, const QString &ttyName, const QString &location);
};
