/*
 * Lists the machine's serial ports and, per USB device that qualifies, its modem interface. Ports
 * come from the source set with setSource, else from the file named by DOZ_PORT_LIST, else from
 * QSerialPortInfo with USB details read from sysfs. fromSysfs gives every USB port a hardware id
 * of the form USB\VID_..&PID_..&MI_nn and its USB device's path as container id. parseIds and
 * modemInterfaces read those two: ports are grouped by container, and the modem port is picked by
 * its MI_ tag. Both lists come out ordered by portNameLess.
 */
#include "notify/qextserialenumerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

QextSerialEnumerator::Source &source()
{
    // One source for the whole process; an empty function tests false, so allPorts falls back to
    // the file or the platform.
    static QextSerialEnumerator::Source s;
    return s;
}

QString readSysfs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // trimmed drops the line break sysfs values end with; a file that does not open gives an empty
    // text.
    return QString::fromLatin1(f.readAll()).trimmed();
}

bool isCdcAcm(const QextPortInfo &p)
{
    return p.enumeratorName == QLatin1String("USB-ACM");
}

int interfaceNumber(const QString &hardwareId)
{
    static const QRegularExpression re(QStringLiteral("MI_([0-9A-Fa-f]{2})"));
    const QRegularExpressionMatch m = re.match(hardwareId);
    // Hex, as the tag is written: "...&MI_0A" gives 10; an id with no MI_ tag gives -1.
    return m.hasMatch() ? m.captured(1).toInt(nullptr, 16) : -1;
}

QList<QextPortInfo> sorted(QList<QextPortInfo> list)
{
    std::sort(list.begin(), list.end(), &QextSerialEnumerator::portNameLess);
    return list;
}

// A test rig may name its ports in a file instead (pseudo-terminals are not
// listed by the system): one port a line, "port<TAB>hardware id<TAB>container id".
QList<QextPortInfo> portsFromFile(const QString &path)
{
    QList<QextPortInfo> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        // Lines with fewer than three fields, blank ones among them, are skipped, and fields past
        // the third are ignored; enumeratorName is not set here.
        if (fields.size() < 3)
            continue;
        QextPortInfo p;
        p.portName = QString::fromUtf8(fields.at(0));
        p.physicalName = p.portName;
        p.hardwareId = QString::fromUtf8(fields.at(1));
        p.containerId = QString::fromUtf8(fields.at(2));
        p.friendlyName = p.portName;
        QextSerialEnumerator::parseIds(p);
        out.append(p);
    }
    return out;
}

QList<QextPortInfo> allPorts()
{
    if (source())
        return source()();
    const QString listFile = qEnvironmentVariable("DOZ_PORT_LIST");
    return listFile.isEmpty() ? QextSerialEnumerator::platformPorts() : portsFromFile(listFile);
}

} // namespace

void QextSerialEnumerator::setSource(Source s)
{
    source() = std::move(s);
}

QList<QextPortInfo> QextSerialEnumerator::listSerialPorts()
{
    return sorted(allPorts());
}

QList<QextPortInfo> QextSerialEnumerator::listModemPorts()
{
    return listModemPorts(allPorts());
}

QList<QextPortInfo> QextSerialEnumerator::listModemPorts(const QList<QextPortInfo> &ports)
{
    return sorted(modemInterfaces(ports));
}

bool QextSerialEnumerator::portNameLess(const QextPortInfo &a, const QextPortInfo &b)
{
    const QLatin1String com("COM");
    // Two COM names compare by number, so COM2 comes before COM10; any other pair compares as
    // text, where /dev/ttyUSB10 sorts before /dev/ttyUSB2.
    if (a.portName.startsWith(com) && b.portName.startsWith(com))
        return a.portName.mid(3).toInt() < b.portName.mid(3).toInt();
    return a.portName < b.portName;
}

void QextSerialEnumerator::parseIds(QextPortInfo &info)
{
    static const QRegularExpression re(QStringLiteral("VID_(\\w+)&PID_(\\w+)"));
    // Upper-cased first so lower-case ids match, and \w stops at the "&":
    // "usb\vid_1234&pid_abcd&mi_02" gives vendorId 0x1234 and productId 0xABCD, while both stay 0
    // when the pair is absent or not hex.
    const QRegularExpressionMatch m = re.match(info.hardwareId.toUpper());
    info.vendorId = 0;
    info.productId = 0;
    if (!m.hasMatch())
        return;
    bool ok = false;
    const int vid = m.captured(1).toInt(&ok, 16);
    info.vendorId = ok ? vid : 0;
    const int pid = m.captured(2).toInt(&ok, 16);
    info.productId = ok ? pid : 0;
}

QString QextSerialEnumerator::voiceTag(int vendorId)
{
    // Vendor 0x19D2 carries the voice port on MI_00 and the status port on MI_01; every other
    // vendor carries them on MI_01 and MI_02.
    return vendorId == 0x19D2 ? QStringLiteral("MI_00") : QStringLiteral("MI_01");
}

QString QextSerialEnumerator::statusTag(int vendorId)
{
    return vendorId == 0x19D2 ? QStringLiteral("MI_01") : QStringLiteral("MI_02");
}

QList<QextPortInfo> QextSerialEnumerator::modemInterfaces(const QList<QextPortInfo> &ports)
{
    QMap<QString, QList<QextPortInfo>> byDevice;
    for (const QextPortInfo &p : ports) {
        // A port with no container id belongs to no device and is left out.
        if (!p.containerId.isEmpty())
            byDevice[p.containerId].append(p);
    }
    QList<QextPortInfo> modems;
    for (const QList<QextPortInfo> &group : std::as_const(byDevice)) {
        // A device of one CDC-ACM port is taken as a modem as it is; otherwise the tags follow the
        // vendor of the group's first port.
        if (group.size() == 1 && isCdcAcm(group.first())) {
            modems.append(group.first());
            continue;
        }
        const int vendor = group.first().vendorId;
        bool voice = false;
        bool status = false;
        const QextPortInfo *modem = nullptr;
        for (const QextPortInfo &p : group) {
            if (p.hardwareId.contains(voiceTag(vendor))) {
                voice = true;
            } else if (p.hardwareId.contains(statusTag(vendor))) {
                status = true;
            } else if (interfaceNumber(p.hardwareId) >= 0
                       && (!modem || interfaceNumber(p.hardwareId) < interfaceNumber(modem->hardwareId))) {
                modem = &p;
            }
        }
        // With a vendor other than 0x19D2 and MI_00 to MI_03, MI_01 is voice and MI_02 is status,
        // and the lower of MI_00 and MI_03 is kept; a group missing a tag or a numbered third
        // interface yields nothing.
        if (voice && status && modem)
            modems.append(*modem);
    }
    return modems;
}

QextPortInfo QextSerialEnumerator::fromSysfs(const QString &sysRoot, const QString &ttyName, const QString &location)
{
    QextPortInfo info;
    info.portName = location;
    info.physicalName = location;
    const QFileInfo deviceLink(sysRoot + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device"));
    const QString device = deviceLink.canonicalFilePath();
    if (device.isEmpty())
        return info;
    // A USB tty's device is its interface ("1-1.2:1.3") or a child of it
    // (usb-serial drivers add "ttyUSB2"); the interface's parent is the USB device.
    QString iface = device;
    // The device link resolves to the interface or up to three levels below it, and each step goes
    // one directory up.
    for (int up = 0; up < 3 && !QFile::exists(iface + QStringLiteral("/bInterfaceNumber")); ++up)
        iface = QFileInfo(iface).path();
    if (!QFile::exists(iface + QStringLiteral("/bInterfaceNumber")))
        return info; // not on USB: a plain serial port
    const QString usbDevice = QFileInfo(iface).path();
    const QString vid = readSysfs(usbDevice + QStringLiteral("/idVendor")).toUpper();
    const QString pid = readSysfs(usbDevice + QStringLiteral("/idProduct")).toUpper();
    const QString number = readSysfs(iface + QStringLiteral("/bInterfaceNumber")).toUpper();
    const QString ifaceClass = readSysfs(iface + QStringLiteral("/bInterfaceClass"));
    info.hardwareId = QStringLiteral("USB\\VID_%1&PID_%2&MI_%3").arg(vid, pid, number);
    info.containerId = usbDevice;
    // Interface class 02 is the USB communications class, which marks a CDC-ACM port.
    info.enumeratorName = ifaceClass == QLatin1String("02") ? QStringLiteral("USB-ACM") : QStringLiteral("USB");
    info.busAddress = readSysfs(usbDevice + QStringLiteral("/devnum"));
    const QString product = readSysfs(usbDevice + QStringLiteral("/product"));
    info.friendlyName = (product.isEmpty() ? ttyName : product) + QStringLiteral(" (") + ttyName + QLatin1Char(')');
    parseIds(info);
    return info;
}

QList<QextPortInfo> QextSerialEnumerator::platformPorts(const QString &sysRoot)
{
    QList<QextPortInfo> out;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &p : ports) {
        QextPortInfo info = fromSysfs(sysRoot, p.portName(), p.systemLocation());
        // fromSysfs leaves the friendly name empty when the port is not on USB or has no device
        // link.
        if (info.friendlyName.isEmpty())
            info.friendlyName = p.description().isEmpty() ? p.portName() : p.description();
        out.append(info);
    }
    return out;
}
