/*
 * Moves the station's store rows into and out of SQL. It reads nodes, xel rows and probe rows from
 * query records, and builds SqlStatements (text plus bound values) for the initdata, xeldata,
 * ctsdata and logdata tables. It also orders node records for a tree, folds a node's configuration
 * into a ConfigHash, builds history filter queries and names backup files. XelRow keeps one value
 * per column of StoreSchema::xelColumns(), in that order, and every routine here walks that list
 * by index, so row values and column list must keep the same length and order. Voltage columns are
 * doubles in a row, text in SQL and tenths in the hash.
 */
#include "store/storerows.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

#include <cmath>

#include "core/eventcodes.h"
#include "store/storeschema.h"
#include "xel/devicetext.h"

namespace {

// Looks a column up by name; a record without it gives a null QVariant, which the callers' toInt
// or toString turn into 0 or an empty string.
QVariant field(const QSqlRecord &record, const char *name)
{
    const int i = record.indexOf(QLatin1String(name));
    return i < 0 ? QVariant() : record.value(i);
}

// Columns that ConfigHash::ofRow hashes as IPv4 numbers rather than as text; every column whose
// name starts with snmp_traps counts.
bool isAddressColumn(const QString &c)
{
    return c.startsWith(QLatin1String("snmp_traps")) || c == QLatin1String("dev_mask")
           || c == QLatin1String("dev_gateway") || c == QLatin1String("dev_dns");
}

bool isVoltColumn(const QString &c)
{
    return c == QLatin1String("voltHighVal") || c == QLatin1String("voltLowVal");
}

// Values in the order of xelColumns(), ready to bind after any leading id. Text columns go as
// strings, volt columns as voltText (48.0 gives "48") and all others as 64-bit integers.
QVariantList xelValues(const XelRow &row)
{
    QVariantList values;
    const QStringList &columns = StoreSchema::xelColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // Needs row.values to hold at least one entry per column; the XelRow constructor gives it
        // exactly that many.
        const QVariant &v = row.values.at(i);
        if (StoreSchema::xelColumnIsText(i))
            values << v.toString();
        else if (isVoltColumn(columns.at(i)))
            values << StoreRows::voltText(v.toDouble());
        else
            values << v.toLongLong();
    }
    return values;
}


} // namespace

// Fills one default per column, an empty string for text columns and 0 for the rest, so value(),
// set() and the index walks can use at(i) at once.
XelRow::XelRow()
{
    const QStringList &columns = StoreSchema::xelColumns();
    for (int i = 0; i < columns.size(); ++i)
        values << (StoreSchema::xelColumnIsText(i) ? QVariant(QString()) : QVariant(0));
}

// Exact, case-sensitive column name; an unknown one gives a null QVariant.
QVariant XelRow::value(const QString &column) const
{
    const int i = int(StoreSchema::xelColumns().indexOf(column));
    return i < 0 ? QVariant() : values.at(i);
}

// An unknown column name is ignored and leaves the row as it was.
void XelRow::set(const QString &column, const QVariant &value)
{
    const int i = int(StoreSchema::xelColumns().indexOf(column));
    if (i >= 0)
        values[i] = value;
}

namespace StoreRows {

// type keeps only its low 8 bits (300 gives 44). A null stopComm reads as false, and any nonzero
// value as true.
NodeRow nodeFromRecord(const QSqlRecord &record)
{
    NodeRow row;
    row.id = field(record, "id").toInt();
    row.name = field(record, "name").toString();
    row.type = quint8(field(record, "type").toInt());
    row.ipaddr = field(record, "ipaddr").toString();
    row.parent = field(record, "parent").toInt();
    row.descrpt = field(record, "descrpt").toString();
    row.macID = field(record, "macID").toLongLong();
    const QVariant stop = field(record, "stopComm");
    row.stopComm = stop.isNull() ? false : stop.toLongLong() != 0;
    return row;
}

// Each schema column is matched to the first record field of that name, ignoring case. A missing
// or null field becomes an empty string for text columns and 0 for the others.
XelRow xelFromRecord(const QSqlRecord &record)
{
    XelRow row;
    const QStringList &columns = StoreSchema::xelColumns();
    for (int i = 0; i < columns.size(); ++i) {
        int at = -1;
        for (int k = 0; k < record.count(); ++k)
            if (record.fieldName(k).compare(columns.at(i), Qt::CaseInsensitive) == 0) {
                at = k;
                break;
            }
        const QVariant v = at < 0 ? QVariant() : record.value(at);
        if (StoreSchema::xelColumnIsText(i))
            row.values[i] = v.isNull() ? QString() : v.toString();
        else if (isVoltColumn(columns.at(i)))
            row.values[i] = v.toDouble();
        else
            row.values[i] = v.toLongLong();
    }
    return row;
}

ProbeRow probeFromRecord(const QSqlRecord &record)
{
    ProbeRow p;
    p.name = field(record, "kdtName").toString();
    p.lowThreshold = field(record, "kdtLowThreshold").toInt();
    p.highThreshold = field(record, "kdtHighThreshold").toInt();
    return p;
}

// Sorts node records into a tree order. nextId is one above the highest id and at least 2: ids {0,
// 3, 5} give 6, and no rows give 2. The first record with id 0 is the root; without one, every
// record is unplaced. A record is taken once its parent has been shown. Types 0 to 3 are placed,
// and their ids become parents for later records; other types are consumed, so their children
// never place.
PlacementPlan planPlacement(const QList<NodeRow> &rows)
{
    PlacementPlan plan;
    int highest = 0;
    for (const NodeRow &r : rows)
        highest = qMax(highest, r.id);
    plan.nextId = qMax(1, highest) + 1;
    QList<NodeRow> pending = rows;
    for (int i = 0; i < pending.size(); ++i) {
        if (pending.at(i).id == 0) {
            plan.hasRoot = true;
            plan.root = pending.takeAt(i);
            break;
        }
    }
    if (!plan.hasRoot) {
        plan.unplaced = pending;
        return plan;
    }
    // The root's id 0 starts out shown, so its direct children qualify in the first pass.
    QSet<int> shown{0}; // nodes that have a tree item
    int moved = 0;      // records moved to the end since the last one was taken
    // A record whose parent is not yet shown goes to the back. Example: A (id 2, parent 3) then B
    // (id 3, parent 0): A moves back, B is placed, then A. Once every remaining record has moved
    // back in a row without any take, the rest (orphans, cycles) stay unplaced.
    while (!pending.isEmpty() && moved < pending.size()) {
        const NodeRow r = pending.takeFirst();
        if (!shown.contains(r.parent)) {
            pending.append(r);
            ++moved;
            continue;
        }
        moved = 0;
        if (r.type >= 0 && r.type <= 3) {
            plan.placed << r;
            shown.insert(r.id);
        } else {
            plan.consumed << r;
        }
    }
    plan.unplaced = pending;
    return plan;
}

SqlStatement selectNodes()
{
    return {QStringLiteral("SELECT * FROM initdata"), {}};
}

SqlStatement insertNode(const NodeRow &r)
{
    // stopComm is stored as 1 or 0.
    return {QStringLiteral("INSERT INTO initdata(id, name, type, ipaddr, parent, descrpt, macID, stopComm)"
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?);"),
            {r.id, r.name, r.type, r.ipaddr, r.parent, r.descrpt, r.macID, r.stopComm ? 1 : 0}};
}

SqlStatement updateNode(const NodeRow &r)
{
    // Leaves type and parent alone; updateParent moves a node.
    return {QStringLiteral("UPDATE initdata SET name = ?, ipaddr = ?, descrpt = ?, macID = ?, stopComm = ?  WHERE id = ?;"),
            {r.name, r.ipaddr, r.descrpt, r.macID, r.stopComm ? 1 : 0, r.id}};
}

SqlStatement updateParent(int id, int parent)
{
    return {QStringLiteral("UPDATE initdata SET parent = ? WHERE id = ?;"), {parent, id}};
}

// The table name goes into the text, since SQL cannot bind it, so it is checked against the four
// tables that rows are kept in by id.
SqlStatement deleteRows(const QString &table, int id)
{
    static const QStringList tables{QStringLiteral("initdata"), QStringLiteral("logdata"),
                                    QStringLiteral("xeldata"), QStringLiteral("ctsdata")};
    Q_ASSERT(tables.contains(table));
    const QString name = tables.contains(table) ? table : QStringLiteral("initdata");
    return {QStringLiteral("DELETE FROM %1 WHERE id = ?;").arg(name), {id}};
}

SqlStatement selectXel(int id)
{
    return {QStringLiteral("SELECT * FROM xeldata where id == ?"), {id}};
}

SqlStatement selectProbes(int id)
{
    return {QStringLiteral("SELECT * FROM ctsdata where id == ?"), {id}};
}

// One mark for the id plus one per column: 40 columns give 41 marks, bound as the id followed by
// xelValues.
SqlStatement insertXel(int id, const XelRow &row)
{
    const QStringList &columns = StoreSchema::xelColumns();
    QStringList marks;
    for (int i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?");
    SqlStatement s;
    s.text = QStringLiteral("INSERT INTO xeldata(id, ") + columns.join(QStringLiteral(", ")) + QStringLiteral(")VALUES(")
             + marks.join(QStringLiteral(", ")) + QStringLiteral(");");
    s.values << id << xelValues(row);
    return s;
}

SqlStatement updateXel(int id, const XelRow &row)
{
    QStringList sets;
    for (const QString &c : StoreSchema::xelColumns())
        sets << c + QStringLiteral(" = ?");
    SqlStatement s;
    // The bound values are the columns in schema order, then the id for WHERE.
    s.text = QStringLiteral("UPDATE xeldata SET  ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?;");
    s.values << xelValues(row) << id;
    return s;
}

SqlStatement resetKdt(int id)
{
    return {QStringLiteral("UPDATE xeldata SET kdt = 0, tKdtNumber = 0 WHERE id = ?;"), {id}};
}

SqlStatement setKdt(int id, int count)
{
    return {QStringLiteral("UPDATE xeldata SET kdt = 1, tKdtNumber = ? WHERE id = ?;"), {count, id}};
}

SqlStatement insertProbe(int id, const ProbeRow &p)
{
    return {QStringLiteral("INSERT INTO ctsdata (id, kdtLowThreshold, kdtHighThreshold, kdtName) VALUES(?, ?, ?, ?);"),
            {id, p.lowThreshold, p.highThreshold, p.name}};
}

// Six significant digits: 12.345678 gives "12.3457".
QString voltText(double volts)
{
    return QString::number(volts, 'g', 6);
}

} // namespace StoreRows

// Keeps only the low 32 bits: 2^32 + 5 hashes as 5.
void ConfigHash::addNumber(qint64 value)
{
    step(quint32(value));
}

void ConfigHash::addText(const QString &text)
{
    addBytes(DeviceText::toDevice(text));
}

void ConfigHash::addBytes(const QByteArray &bytes)
{
    // An empty text still advances the hash by one step(0), so empty and absent fields keep their
    // places in the sequence.
    if (bytes.isEmpty()) {
        step(0);
        return;
    }
    // Each byte is sign-extended: 0xE4 steps with 0xFFFFFFE4.
    for (char b : bytes)
        step(quint32(qint32(qint8(b))));
}

void ConfigHash::addAddress(const QString &text)
{
    // Dotted decimal with four parts only ("192.168.1" is no address here).
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = dotted.match(text.trimmed());
    quint32 value = 0;
    if (m.hasMatch()) {
        for (int i = 1; i <= 4; ++i) {
            const uint part = m.captured(i).toUInt();
            if (part > 255) {
                value = 0;
                break;
            }
            value = (value << 8) | part;
        }
    }
    step(value);
}

void ConfigHash::addTenths(double value)
{
    // Rounds to tenths, half up: 12.34 gives 123, 48.25 gives 483.
    step(quint32(qint64(std::floor(value * 10.0 + 0.5))));
}

// Hashes the node name, then each column in schema order, starting from `start` so that a caller
// can chain hashes. The protection switches, kdt and tKdtNumber are skipped, so changing them
// leaves the hash as it was.
quint32 ConfigHash::ofRow(const QString &nodeName, const XelRow &row, quint32 start)
{
    ConfigHash h(start);
    h.addText(nodeName);
    const QStringList &columns = StoreSchema::xelColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns.at(i);
        if (c.startsWith(QLatin1String("enbl_protect_st")) || c == QLatin1String("kdt")
            || c == QLatin1String("tKdtNumber"))
            continue;
        const QVariant &v = row.values.at(i);
        // The address test comes before the text test, so address columns hash as numbers even
        // when the schema keeps them as text.
        if (isAddressColumn(c))
            h.addAddress(v.toString());
        else if (StoreSchema::xelColumnIsText(i))
            h.addText(v.toString());
        else if (isVoltColumn(c))
            h.addTenths(v.toDouble());
        else
            h.addNumber(v.toLongLong());
    }
    return h.value();
}

quint32 ConfigHash::withProbes(quint32 hash, const QList<ProbeRow> &probes)
{
    ConfigHash h(hash);
    // The probe count goes in first, then each probe in list order, so reordering probes changes
    // the hash.
    h.addNumber(probes.size());
    for (const ProbeRow &p : probes) {
        h.addText(p.name);
        h.addNumber(p.lowThreshold);
        h.addNumber(p.highThreshold);
    }
    return h.value();
}

namespace HistoryQuery {

// Labels of the history filter rows. Row r here names clause r of filterClauses() for the same
// kind: 6 for gateways, 9 for xels and 12 for all.
const QStringList &filterItems(int kind)
{
    static const QStringList gateway{QStringLiteral("E1"), QStringLiteral("D-Channel"), QStringLiteral("Ethernet"),
                                     QStringLiteral("Connect"), QStringLiteral("Trap"), QStringLiteral("Communication")};
    static const QStringList xel{QStringLiteral("Loop"), QStringLiteral("Humidity"), QStringLiteral("Temperature"),
                                 QStringLiteral("Connect"), QStringLiteral("Battery"), QStringLiteral("AC220"),
                                 QStringLiteral("Trap"), QStringLiteral("Communication"), QStringLiteral("CTS")};
    static const QStringList all{QStringLiteral("E1"), QStringLiteral("D-Channel"), QStringLiteral("Ethernet"),
                                 QStringLiteral("Connect"), QStringLiteral("Trap"), QStringLiteral("Communication"),
                                 QStringLiteral("Loop"), QStringLiteral("Humidity"), QStringLiteral("Temperature"),
                                 QStringLiteral("Battery"), QStringLiteral("AC220"), QStringLiteral("CTS")};
    // Any kind other than GatewayKind or XelKind gets the full list.
    return kind == GatewayKind ? gateway : kind == XelKind ? xel : all;
}

namespace {

// "type == a or type == b"
QString either(int a, int b)
{
    return QStringLiteral("type == %1 or type == %2").arg(a).arg(b);
}

// "(type >= first and type <= last)"
QString span(int first, int last)
{
    return QStringLiteral("(type >= %1 and type <= %2)").arg(first).arg(last);
}

} // namespace

// Event-type conditions, one per label of filterItems() at the same index, built from EventCode
// values.
const QStringList &filterClauses(int kind)
{
    using namespace EventCode;
    constexpr int lastMediaProcessorTrap = MediaProcessorTrap + 4;
    constexpr int lastLoopTrap = LoopTrap + 5;
    static const QStringList gateway{
        either(E1PortFailed, E1PortRestored), either(DChannelFailed, DChannelRestored),
        either(EthernetPortFailed, EthernetPortRestored), either(ConnectionLost, ConnectionRestored),
        // The second range with two blanks, as the station has always written it.
        span(E1StateTrap, lastMediaProcessorTrap)
            + QStringLiteral(" or (type >= %1  and type <= %2)").arg(FreeMemoryTrap).arg(UnknownTrap),
        either(StopCommunication, RestoreCommunication)};
    static const QStringList xel{
        span(LoopState, LoopState + 6), span(HumidityInactive, HumidityNormal),
        span(TemperatureInactive, TemperatureNormal), either(ConnectionLost, ConnectionRestored),
        either(BatteryNormal, BatteryAlarm), span(Input220State, Input220State + 2),
        QStringLiteral("type == %1 or ").arg(ProgramExitTrap + 5) + span(HumidityThresholdTrap, lastLoopTrap)
            + QStringLiteral(" or ") + span(ColdStart, CtsThresholdTrap),
        either(StopCommunication, RestoreCommunication), span(CtsInactive, CtsNormal)};
    static const QStringList all{
        either(E1PortFailed, E1PortRestored), either(DChannelFailed, DChannelRestored),
        either(EthernetPortFailed, EthernetPortRestored), either(ConnectionLost, ConnectionRestored),
        span(E1StateTrap, lastMediaProcessorTrap) + QStringLiteral(" or ") + span(HumidityThresholdTrap, lastLoopTrap)
            + QStringLiteral(" or ") + span(FreeMemoryTrap, SipLoadTrap) + QStringLiteral(" or ")
            + span(ColdStart, CtsThresholdTrap),
        either(StopCommunication, RestoreCommunication), span(LoopState, LoopState + 6),
        span(HumidityInactive, HumidityNormal), span(TemperatureInactive, TemperatureNormal),
        either(BatteryNormal, BatteryAlarm), span(Input220State, Input220State + 2),
        span(CtsInactive, CtsNormal)};
    return kind == GatewayKind ? gateway : kind == XelKind ? xel : all;
}

// Dates are bound as fixed-width text, so comparing them as strings orders them as times. Checked
// rows outside the clause list are skipped. The others are joined with "or" inside one
// parenthesis: rows {0, 3} give " and (clause0 or clause3)". With no valid row, there is no type
// filter at all.
SqlStatement build(const QDateTime &from, const QDateTime &to, int kind, const QList<int> &checkedRows,
                   int deviceId, bool allDevices)
{
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    SqlStatement s;
    s.text = QStringLiteral("SELECT * FROM logdata where date >= ?  and date <= ?");
    s.values << from.toString(format) << to.toString(format);
    const QStringList &clauses = filterClauses(kind);
    bool first = true;
    for (int r : checkedRows) {
        if (r < 0 || r >= clauses.size())
            continue;
        s.text += first ? QStringLiteral(" and (") : QStringLiteral(" or ");
        s.text += clauses.at(r);
        first = false;
    }
    if (!first)
        s.text += QLatin1Char(')');
    // Without allDevices, only the one device's rows; its id is bound last.
    if (!allDevices) {
        s.text += QStringLiteral(" and id == ?");
        s.values << deviceId;
    }
    return s;
}

} // namespace HistoryQuery

namespace StoreMaintenance {

SqlStatement cleanupStatement(const QDateTime &cutoff)
{
    return {QStringLiteral("DELETE FROM logdata where date <= ? "), {cutoff.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))}};
}

SqlStatement cleanupChunk(const QDateTime &cutoff, int rows)
{
    // Removes at most `rows` matching rows per run, chosen by number, so a large cleanup can be
    // split into several statements.
    return {QStringLiteral("DELETE FROM logdata WHERE number IN (SELECT number FROM logdata where date <= ? LIMIT ?)"),
            {cutoff.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), rows}};
}

// Accepts only the text of cleanupStatement with the date written in quotes, a trailing blank
// optional. A date that matches the pattern but is no real time (month 13) fails. cutoff may be
// null.
bool parseCleanupStatement(const QString &statement, QDateTime *cutoff)
{
    static const QRegularExpression form(
        QStringLiteral("^DELETE FROM logdata where date <= '(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)' ?$"));
    const QRegularExpressionMatch m = form.match(statement);
    if (!m.hasMatch())
        return false;
    const QDateTime t = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!t.isValid())
        return false;
    if (cutoff)
        *cutoff = t;
    return true;
}

QString backupStamp(const QDateTime &time)
{
    // The hour has no leading zero; the other parts have two digits. Backup and description files
    // of the same time share this stamp.
    return time.toString(QStringLiteral("_dd_MM_yy__h_mm_ss"));
}

QString backupFileName(const QString &folder, const QDateTime &time)
{
    return QStringLiteral("%1/database%2.db3").arg(folder, backupStamp(time));
}

QString descriptionFileName(const QString &folder, const QDateTime &time)
{
    return QStringLiteral("%1/database_descr%2.txt").arg(folder, backupStamp(time));
}

} // namespace StoreMaintenance
