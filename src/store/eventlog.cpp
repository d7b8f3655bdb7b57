// EventLog: the lines of the live log and the event rows of the database.
#include "store/eventlog.h"

#include <QCoreApplication>
#include <QDateTime>

#include "core/eventcodes.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "snmp/basedevice.h"
#include "history/loglistmodel.h"
#include "store/xelrowbinding.h"

EventLog::EventLog(LogListModel *log, EventStore *store, const QMap<int, QString> &texts,
                   const QMap<int, int> &levels)
    : m_log(log), m_texts(texts), m_levels(levels), m_batch(log, store)
{
}

void EventLog::post(GatewayDesc *node, const DeviceEvent &event)
{
    auto *entry = new LogEntry;
    entry->time = m_batch.logTime(event.time);
    entry->source = nodePath(node);
    entry->text = lineText(node, event.code, event.channel);
    entry->level = level(event.code);
    // Within a burst of traps and answers the line and the row wait for the end
    // of the burst; otherwise they go on at once. A type mismatch is a line alone.
    if (event.code != EventCode::TypeMismatch) {
        const EventRow row{node->id, m_batch.storeTime(event.time), event.code, event.channel};
        m_batch.add(entry, &row);
    } else {
        m_batch.add(entry, nullptr);
    }
}

void EventLog::general(const QString &text)
{
    if (!m_log)
        return;
    auto *line = new LogEntry;
    line->time = m_batch.logTime(QDateTime::currentDateTime());
    line->source = QCoreApplication::translate("MainWindow", "GENERAL MESSAGE - ");
    line->text = text;
    line->level = 1;
    m_log->addEntry(line);
    m_log->refresh();
}

void EventLog::beginBurst()
{
    m_batch.begin();
}

void EventLog::endBurst()
{
    m_batch.end();
}

bool EventLog::inBurst() const
{
    return m_batch.inBurst();
}

QString EventLog::text(int code) const
{
    return m_texts.value(code);
}

int EventLog::level(int code) const
{
    return m_levels.value(code, 0);
}

QString EventLog::lineText(const GatewayDesc *node, int code, int channel) const
{
    if (!m_texts.contains(code))
        return QString();
    EventTable::Names names;
    if (const XelDesc *x = node ? node->xelDesc : nullptr) {
        names.loops = QStringList{x->stubName1, x->stubName2, x->stubName3, x->stubName4};
        names.inputs = QStringList{x->ac220aName, x->ac220bName};
    }
    for (const ProbeRow &probe : XelRowBinding::probesOfForm(node))
        names.probes.append(probe.name);
    // A XEL-08's input and loop traps name their input or loop by number: one
    // that names none still gets every placeholder filled, as in the form's log.
    const bool xelTrap = node && node->type == GatewayDesc::Xel && EventTable::isInputOrLoopTrap(code);
    return EventTable::fillText(m_texts.value(code), code, channel, names,
                                QCoreApplication::translate("MainWindow", "delete"), xelTrap);
}
