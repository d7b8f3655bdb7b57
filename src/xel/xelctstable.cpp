/*
 * Keeps the CTS probe records and their table view in step: createRow, updateRow and showValue
 * write one row, readView copies typed names and thresholds back into the records, and setRowCount
 * grows or shrinks records and rows together. Each row's reading text and palette number are also
 * stored in m_cells and m_palettes, so a reading that arrives while the view is null is replayed
 * by setView through rowToView. The view's columns are 0 name, 1 low threshold, 2 reading and 3
 * high threshold. spinChanged applies a one-step change at once and hands a larger jump to a
 * single-shot timer, which applies the last value asked for.
 */
#include "xel/xelctstable.h"

#include <QTableWidget>

#include "core/xeldesc.h"
#include "xel/xelpalette.h"

namespace {

const QString noReading()
{
    return QStringLiteral("N/A");
}

// Fills the cell with the palette's active Base colour and writes its text in the active Text
// colour.
void paintCell(QTableWidgetItem *cell, int kind)
{
    const QPalette p = XelPalette::of(kind);
    cell->setBackground(p.color(QPalette::Active, QPalette::Base));
    cell->setForeground(p.color(QPalette::Active, QPalette::Text));
}

} // namespace

XelCtsTable::XelCtsTable(Host &host) : m_host(host)
{
    m_spinTimer.setSingleShot(true);
    // The timer is the connection's context object and a member, so the lambda cannot outlive the
    // table; it marks the settings edited before the rows change.
    QObject::connect(&m_spinTimer, &QTimer::timeout, &m_spinTimer, [this] {
        m_host.ctsCountEdited();
        setRowCount(m_pendingCount);
    });
}

XelCtsTable::~XelCtsTable()
{
    qDeleteAll(m_probes);
    m_probes.clear();
}

void XelCtsTable::setView(QTableWidget *view)
{
    m_view = view;
    // A null view only drops the old one; the kept texts stay for the next view.
    if (!m_view)
        return;
    m_view->setRowCount(m_probes.size());
    for (int i = 0; i < m_probes.size(); ++i) {
        createRow(m_probes.at(i), i);
        rowToView(i);
    }
}

void XelCtsTable::createRow(CtsSensor *record, int row)
{
    if (!record)
        return;
    // m_cells is padded up to this row, and a new row always starts at "N/A" even if it had a
    // reading before.
    while (m_cells.size() <= row)
        m_cells.append(noReading());
    m_cells[row] = noReading();
    if (!m_view)
        return;
    QTableWidget *t = m_view;
    // The view grows when a row is made past its end, for example from createDefaults before
    // setRowCount has resized it.
    if (t->rowCount() <= row)
        t->setRowCount(row + 1);
    const QString texts[4] = {record->name, QString::number(record->lowThreshold), noReading(),
                              QString::number(record->highThreshold)};
    // texts is indexed by column. Only the reading column is made read-only, which is why readView
    // reads columns 0, 1 and 3 only.
    for (int c : {0, 3, 1, 2}) {
        auto *it = new QTableWidgetItem(texts[c]);
        it->setTextAlignment(Qt::AlignCenter);
        if (c == 2)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        t->setItem(row, c, it);
    }
    const QFont f = t->font();
    // The height takes the pixel size when the font has one, else the point size, plus 12: a
    // 10-point font gives rows 22 pixels high.
    t->setRowHeight(row, (f.pixelSize() > 0 ? f.pixelSize() : f.pointSize()) + 12);
}

// A row made while there was no view, as the view shows it.
void XelCtsTable::rowToView(int row)
{
    if (!m_view || row < 0 || row >= m_probes.size())
        return;
    if (QTableWidgetItem *cell = m_view->item(row, 2)) {
        cell->setText(m_cells.value(row, noReading()));
        // -1 means no palette was ever stored for the row, so the cell keeps the view's own
        // colours.
        const int kind = m_palettes.value(row, -1);
        if (kind >= 0)
            paintCell(cell, kind);
    }
}

void XelCtsTable::updateRow(CtsSensor *record, int row)
{
    // A missing name item means the row was never built in this view; nothing is written then.
    if (!record || !m_view || !m_view->item(row, 0))
        return;
    m_view->item(row, 0)->setText(record->name);
    if (QTableWidgetItem *it = m_view->item(row, 3))
        it->setText(QString::number(record->highThreshold));
    if (QTableWidgetItem *it = m_view->item(row, 1))
        it->setText(QString::number(record->lowThreshold));
}

QTableWidgetItem *XelCtsTable::showValue(CtsSensor *record, int row)
{
    if (!record || row < 0)
        return nullptr;
    while (m_cells.size() <= row)
        m_cells.append(noReading());
    // The text is stored even with no view, so setView can show it later.
    m_cells[row] = XelAlarms::ctsValueText(record->value);
    if (!m_view)
        return nullptr;
    QTableWidgetItem *cell = m_view->item(row, 2);
    if (cell)
        cell->setText(m_cells.at(row));
    return cell;
}

void XelCtsTable::showReading(int row, const XelAlarms::Display &d)
{
    // row must index m_probes, since at() is used unchecked here. With keepColours the text
    // changes but the stored palette and the cell's colours stay.
    QTableWidgetItem *cell = showValue(m_probes.at(row), row);
    if (d.keepColours)
        return;
    while (m_palettes.size() <= row)
        m_palettes.append(-1);
    m_palettes[row] = d.palette;
    if (cell)
        paintCell(cell, d.palette);
}

void XelCtsTable::readView()
{
    if (!m_view)
        return;
    for (int i = 0; i < m_probes.size(); ++i) {
        QTableWidgetItem *name = m_view->item(i, 0);
        // The first row without a name item ends the reading; rows after it are not read.
        if (!name)
            return;
        CtsSensor *r = m_probes.at(i);
        r->name = name->text();
        bool ok = false;
        if (QTableWidgetItem *h = m_view->item(i, 3)) {
            const int v = h->text().toInt(&ok);
            // A threshold that does not parse, such as "abc", leaves the record's value as it was.
            if (ok)
                r->highThreshold = v;
        }
        if (QTableWidgetItem *l = m_view->item(i, 1)) {
            const int v = l->text().toInt(&ok);
            if (ok)
                r->lowThreshold = v;
        }
    }
}

void XelCtsTable::createDefaults(int from, int to)
{
    for (int i = from; i < to; ++i) {
        auto *r = new CtsSensor;
        // Names count from 1: the record at index 0 gets "KDT_1".
        r->name = QStringLiteral("KDT_") + QString::number(i + 1);
        r->value = XelAlarms::CtsNoReading;
        m_probes.append(r);
        createRow(r, i);
    }
}

void XelCtsTable::removeRows(int from, int to)
{
    // Walks from row from-1 down to row to. For from 5 and to 2, rows 4, 3 and 2 go, and each step
    // deletes the last record. Palettes are reset to -1 rather than removed.
    for (int r = from - 1; r >= to && r >= 0; --r) {
        if (m_view)
            for (int c = 0; c < 4; ++c)
                delete m_view->takeItem(r, c);
        if (!m_probes.isEmpty())
            delete m_probes.takeLast();
        if (r < m_cells.size())
            m_cells.removeAt(r);
        if (r < m_palettes.size())
            m_palettes[r] = -1;
    }
}

void XelCtsTable::setRowCount(int n)
{
    // The count is clamped first: 300 becomes 255 and -1 becomes 0.
    n = qBound(0, n, 255);
    const int r = m_probes.size();
    if (r > n) {
        removeRows(r, n);
        if (m_view)
            m_view->setRowCount(n);
    } else {
        // When growing, the view gets its rows before createDefaults fills them; when shrinking,
        // the items go before the view loses the rows.
        if (m_view)
            m_view->setRowCount(n);
        createDefaults(r, n);
    }
}

void XelCtsTable::spinChanged(int n)
{
    const int d = qAbs(int(m_probes.size()) - n);
    if (d == 0)
        return;
    // A larger jump is still waiting: any further change applies at once and the pending value is
    // dropped. For example, 3 probes, a jump to 10 waits, and a step to 11 applies 11 immediately.
    if (m_spinTimer.isActive()) {
        m_spinTimer.stop();
        m_host.ctsCountEdited();
        setRowCount(n);
    } else if (d == 1) {
        m_host.ctsCountEdited();
        setRowCount(n);
    } else {
        // Only the latest value is kept; the timer's lambda applies it when the wait ends.
        m_pendingCount = n;
        m_spinTimer.start(m_spinWaitMs);
    }
}
