#pragma once

#include <QMap>
#include <QString>

#include "store/eventbatch.h"

struct DeviceEvent;
class EventStore;
struct GatewayDesc;
class LogListModel;

// The station's event log: the lines of the live log and the event rows of the
// database. A device's event is one line (its time, the device's path, the
// table text with its placeholders filled, the level) and, unless it is a type
// mismatch, one row; a general message is a line of its own, shown at once and
// never stored. The events of a burst (a delivery turn of the SNMP client, a
// pass of the alarm centre) wait for its end and go on together (EventBatch).
class EventLog
{
public:
    // `texts` and `levels` are the event table (text and level by code); `log`
    // and `store` may be null: their part is dropped.
    EventLog(LogListModel *log, EventStore *store, const QMap<int, QString> &texts, const QMap<int, int> &levels);
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    // The current event of the node's form: its line and its row.
    void post(GatewayDesc *node, const DeviceEvent &event);
    // One line "GENERAL MESSAGE - " + text at once, also within a burst: the
    // store's, the modem's, the mail's and the link's reports to the operator.
    void general(const QString &text);

    // A burst; bursts nest, and the end of each hands on what waits.
    void beginBurst();
    void endBurst();
    bool inBurst() const;

    // The table's text and level of a code (empty and 0 outside the table).
    QString text(int code) const;
    int level(int code) const;
    // The text of one event of the node as the live log, the history list and
    // its export show it: the table text with its placeholders filled from the
    // node's loop, input and probe names.
    QString lineText(const GatewayDesc *node, int code, int channel) const;

    // The burst's gatherer itself, for lines and rows made elsewhere.
    EventBatch &batch() { return m_batch; }

private:
    LogListModel *m_log;
    const QMap<int, QString> &m_texts;
    const QMap<int, int> &m_levels;
    EventBatch m_batch;
};
