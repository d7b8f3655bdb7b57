// Feeds arbitrary datagrams to the trap walk and the XEL-08's trap decoding: the
// event it gives, the live log's line for it and the display the value goes to.
#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdlib>

#include "core/eventtable.h"
#include "snmp/snmpmessage.h"
#include "xel/xeltraps.h"
#include "xelalarmbench.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    TrapDesc trap;
    if (SnmpMessage::parseTrap(datagram, &trap) != SnmpMessage::Ok)
        return 0;
    XelTraps::Names names;
    names.loops = QStringList{QStringLiteral("Door %1"), QStringLiteral("Hall"), QString(), QStringLiteral("Roof")};
    names.inputs = QStringList{QStringLiteral("Mains"), QStringLiteral("Backup %2")};
    names.probes = QStringList{QStringLiteral("KDT_1"), QStringLiteral("KDT_2"), QStringLiteral("KDT_3")};
    const XelTraps::Decoded d = XelTraps::decode(trap, names);
    if (d.standard)
        return 0;
    if (d.code < 0 || d.code >= EventTable::CodeCount)
        std::abort();
    // The channel is a loop, input or probe index, or none.
    if (d.channel != 0xffff && (d.channel < 0 || d.channel > 3))
        std::abort();
    // The live log's line has every placeholder filled.
    EventTable::Names tableNames;
    tableNames.loops = names.loops;
    tableNames.inputs = names.inputs;
    tableNames.probes = names.probes;
    const QString line = EventTable::fillText(EventTable::sourceText(d.code), d.code, d.channel, tableNames,
                                              QStringLiteral("delete"), true);
    if (line.contains(QLatin1String("%1")) && !line.contains(QLatin1String("Door %1")))
        std::abort();

    // The value into the display, as a poll answer would take it.
    XelAlarmBench b(0x2);
    XelAlarms &alarms = b.alarms;
    XelAlarms::Display &display = b.display;
    switch (d.display) {
    case XelTraps::Humidity: alarms.humidity(d.value, &display); break;
    case XelTraps::Temperature: alarms.temperature(d.value, &display); break;
    case XelTraps::Battery: alarms.battery(d.value, &display); break;
    case XelTraps::Input: alarms.input(d.index, d.value, &display); break;
    case XelTraps::Loop: alarms.loop(d.index, unsigned(d.value), &display); break;
    case XelTraps::Cts: alarms.cts(b.probeList, d.value, d.index, &display); break;
    default: break;
    }
    if (alarms.loopAlarmBits & 0xf0)
        std::abort();
    return 0;
}
