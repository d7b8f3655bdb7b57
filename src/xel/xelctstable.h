#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>

#include "xel/xelalarms.h"

struct CtsSensor;
class QTableWidget;
class QTableWidgetItem;

// The CTS probe table of a XEL-08 form: the probes' records (name, thresholds,
// last reading), whether the device has probes at all and how many it reported,
// and the table view of them. The view is the form's, null until its widgets
// are built; meanwhile the readings' texts and colours are kept here and go into
// the view once it is set. The probe count's spin box steps by one at once and
// waits a second on a larger jump (the operator may still be typing).
class XelCtsTable
{
public:
    // What the table needs from its form.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The operator changed the number of probes: a setting to save.
        virtual void ctsCountEdited() = 0;
    };

    explicit XelCtsTable(Host &host);
    ~XelCtsTable(); // deletes the probes' records
    XelCtsTable(const XelCtsTable &) = delete;
    XelCtsTable &operator=(const XelCtsTable &) = delete;

    // The probes' records, in table order; the table owns them.
    const QList<CtsSensor *> &probes() const { return m_probes; }
    // The records the store read for a device with `count` probes (nothing for
    // none): the records are kept, their names and thresholds replaced, when
    // their number is `count`, else replaced by new ones with rows of their own.
    void setProbes(int count, const QList<CtsSensor> &rows);
    // Whether the device has the probe adapter (its page is shown).
    bool present() const { return m_present; }
    void setPresent(bool present) { m_present = present; }
    // The probe count the device reported last.
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    // A probe poll is under way: its last reading has not come yet.
    bool pollPending() const { return m_pollPending; }
    void setPollPending(bool pending) { m_pollPending = pending; }
    // The spin box's wait before a jump of more than one probe applies: how
    // long a count typed over the old one waits for another key (tests shorten it).
    const QTimer *spinTimer() const { return &m_spinTimer; }
    void setSpinWaitMs(int ms) { m_spinWaitMs = ms; }

    // The view: rows for every record and the readings kept so far go into it.
    void setView(QTableWidget *view);

    // A new row for `record`: its name and thresholds, no reading yet ("N/A").
    void createRow(CtsSensor *record, int row);
    // The row's name and thresholds from its record.
    void updateRow(CtsSensor *record, int row);
    // The record's reading as the row's value text; the view's cell, if any.
    QTableWidgetItem *showValue(CtsSensor *record, int row);
    // A reading of probe `row` that XelAlarms has judged: its text, and its
    // colours unless `display` keeps them.
    void showReading(int row, const XelAlarms::Display &display);
    // The names and thresholds the operator typed into the view, into the
    // records (a threshold that is no number stays as it was).
    void readView();
    // `n` rows (0 .. 255): new ones get default probes "KDT_<n>", surplus ones go.
    void setRowCount(int n);
    // The spin box's value changed to `n`.
    void spinChanged(int n);

private:
    void rowToView(int row);
    void createDefaults(int from, int to);
    void removeRows(int from, int to);

    Host &m_host;
    QList<CtsSensor *> m_probes;
    bool m_present = false;
    int m_count = 0;
    bool m_pollPending = false;
    QTableWidget *m_view = nullptr;
    QStringList m_cells;   // the rows' value texts
    QList<int> m_palettes; // the rows' value colours (XelAlarms::Palette), -1 untouched
    QTimer m_spinTimer;
    int m_spinWaitMs = 1000;
    int m_pendingCount = 0; // the spin box's value once its wait is over
};
