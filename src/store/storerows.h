#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "store/statementqueue.h"

class QSqlRecord;

// One "initdata" row.
struct NodeRow
{
    int id = 0;
    QString name;
    int type = 0;
    QString ipaddr;
    int parent = 0;
    QString descrpt;
    qint64 macID = 0;
    bool stopComm = true;
};

// The order in which the start-up load places the stored nodes.
struct PlacementPlan
{
    bool hasRoot = false;
    NodeRow root;
    QList<NodeRow> placed;   // in placement order: every parent before its children
    QList<NodeRow> consumed; // kinds the tree does not know (read, never shown)
    QList<NodeRow> unplaced; // orphans and cycles: their parent never gets a place
    int nextId = 1;          // one above the highest id of every row read
};

// One "ctsdata" row.
struct ProbeRow
{
    QString name;
    int lowThreshold = -15;
    int highThreshold = 55;
};

// The 78 setting columns of one "xeldata" row, by the column order of the table.
struct XelRow
{
    XelRow();
    QVariant value(const QString &column) const;
    void set(const QString &column, const QVariant &value);
    QVariantList values;
};

namespace StoreRows {

// Reads a row by its column names (a missing column reads empty, 0 or false).
NodeRow nodeFromRecord(const QSqlRecord &record);
XelRow xelFromRecord(const QSqlRecord &record);
ProbeRow probeFromRecord(const QSqlRecord &record);

SqlStatement selectNodes();
PlacementPlan planPlacement(const QList<NodeRow> &rows);
SqlStatement insertNode(const NodeRow &row);
SqlStatement updateNode(const NodeRow &row);
SqlStatement updateParent(int id, int parent);
SqlStatement deleteRows(const QString &table, int id);

SqlStatement selectXel(int id);
SqlStatement selectProbes(int id);
SqlStatement insertXel(int id, const XelRow &row);
SqlStatement updateXel(int id, const XelRow &row);
SqlStatement resetKdt(int id);
SqlStatement setKdt(int id, int count);
SqlStatement insertProbe(int id, const ProbeRow &probe);

// A battery threshold as the row stores it: a decimal number with a point, at
// most six significant digits, no trailing zeros.
QString voltText(double volts);

} // namespace StoreRows

// The configuration checksum of a XEL-08 (JS hash, initial value 0x4E67C6A7).
class ConfigHash
{
public:
    static constexpr quint32 seed = 0x4E67C6A7u;

    explicit ConfigHash(quint32 start = seed) : m_h(start) {}
    void addNumber(qint64 value);
    void addText(const QString &text);     // its Windows-1251 bytes, signed
    void addBytes(const QByteArray &bytes); // stored bytes, signed; empty is one step with 0
    void addAddress(const QString &text);  // IPv4 as a number, 0 when not an address
    void addTenths(double value);          // floor(value * 10 + 0.5)
    quint32 value() const { return m_h; }

    // Positions 0 to 72: the node's name and the settings of the row.
    static quint32 ofRow(const QString &nodeName, const XelRow &row, quint32 start = seed);
    // Position 73 and the probes: the count, then name, low and high of each probe.
    static quint32 withProbes(quint32 hash, const QList<ProbeRow> &probes);

private:
    void step(quint32 c) { m_h ^= (m_h << 5) + (m_h >> 2) + c; }
    quint32 m_h;
};

namespace HistoryQuery {

enum FilterKind { GatewayKind = 0, XelKind = 1, AllKind = 2 };

const QStringList &filterItems(int kind);   // the box items in order
const QStringList &filterClauses(int kind); // the SQL type clause of each item

// The history SELECT of the "Find" button: the dates and the device id are bound.
SqlStatement build(const QDateTime &from, const QDateTime &to, int kind, const QList<int> &checkedRows,
                   int deviceId, bool allDevices);

} // namespace HistoryQuery

namespace StoreMaintenance {

// "DELETE FROM logdata where date <= ? " with the cut-off bound.
SqlStatement cleanupStatement(const QDateTime &cutoff);
// At most `rows` of those events, the oldest rows first.
SqlStatement cleanupChunk(const QDateTime &cutoff, int rows);
// The cut-off of a clean-up statement as the settings dialog writes it; false
// for any other text.
bool parseCleanupStatement(const QString &statement, QDateTime *cutoff);

QString backupStamp(const QDateTime &time);
QString backupFileName(const QString &folder, const QDateTime &time);
QString descriptionFileName(const QString &folder, const QDateTime &time);

} // namespace StoreMaintenance
