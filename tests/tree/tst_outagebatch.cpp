// A site outage in one turn of the event loop: every device of 20 objects goes
// lost at once, comes back at once and is confirmed at once. Every event keeps
// its text and its place in the live log and in the database, the marks are right
// after each batch, and the window handles a batch as one: one insertion into the
// live log, one change of the tree's current item, and the tree's rows measured
// for the whole batch, not once per device.
#include <QLoggingCategory>
#include <QTest>

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include "app/mainwindow.h"
#include "snmp/basedevice.h"
#include "stationtesthelpers.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "treewindow.h"

namespace {

constexpr int kObjects = 20;
constexpr int kPerObject = 10;
// A batch lays the tree out and fits its columns a few times over (every row's
// height and the two fitted columns); a view that reacted to each device's
// change would measure all rows hundreds of times.
constexpr int kMeasuresPerBatch = 12;

// Counts how often the tree measures a cell: what the columns that size
// themselves to their contents cost.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
};

QString siteText()
{
    QStringList objects;
    for (int o = 0; o < kObjects; ++o) {
        QStringList devices;
        for (int d = 0; d < kPerObject; ++d)
            devices << QStringLiteral("g%1_%2:gw").arg(o).arg(d);
        objects << QStringLiteral("site%1[%2]").arg(o).arg(devices.join(QLatin1Char(' ')));
    }
    return QStringLiteral("[R[%1]]").arg(objects.join(QLatin1Char(' ')));
}

} // namespace

class TestOutageBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lostRestoredAndConfirmedInOneTurn_data();
    void lostRestoredAndConfirmedInOneTurn();

private:
    // Lines the live log gained since `from`, as "source|text|level".
    QStringList logLines(int from) const;
    QStringList expectedLines(const QString &text, int level) const;
    // Rows of the burst in the database (the last `count` rows, once committed).
    QStringList storedBurst(int storedBefore, int count) const;
    QStringList expectedRows(int type) const;
    void checkObjects(bool marked) const;
    // Every device alarmed (a yellow row) with `count` raised conditions and `icon`.
    void checkDevices(int count, const QIcon &icon) const;
    // What the window handed on at the end of a turn in which every device gave
    // one event: the live log's lines (in one insertion) and the stored rows, in
    // device order, with the tree measured a few times for the whole turn.
    void checkTurn(int logFrom, int storedFrom, const QString &text, int level, int type, const QSignalSpy &inserted);

    std::unique_ptr<TreeWindow> m_t;
    QList<GatewayDesc *> m_devices;
    QList<GatewayDesc *> m_objects;
    CountingDelegate *m_delegate = nullptr;
};

void TestOutageBatch::initTestCase()
{
    qRegisterMetaType<GatewayDesc *>("GatewayDesc*");
    // The forms write a debug line for every loss and restore.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestOutageBatch::init()
{
    m_t = std::make_unique<TreeWindow>();
    m_t->build(siteText());
    MainWindow *w = m_t->w();
    m_devices.clear();
    m_objects.clear();
    for (GatewayDesc *node : std::as_const(w->nodeRegistry().nodes)) {
        if (node->type != GatewayDesc::Object) {
            m_devices << node;
            // As the station wires every form.
            connect(node->form, &BaseDevice::msgToMain, w, &MainWindow::xelEvent);
            connect(node->form, &BaseDevice::enableAlarm, w, &MainWindow::playAlarm);
            connect(node->form, &BaseDevice::stpAlarm, w, &MainWindow::stopAlarm);
            connect(node->form, &BaseDevice::ntAlarm, w, &MainWindow::notAlarm);
        } else if (node->parent) {
            m_objects << node;
        }
    }
    QCOMPARE(m_devices.size(), kObjects * kPerObject);
    m_delegate = new CountingDelegate(m_t->tree());
    m_t->tree()->setItemDelegate(m_delegate);
    m_t->tree()->expandAll();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TestOutageBatch::cleanup()
{
    m_t.reset();
}

QStringList TestOutageBatch::logLines(int from) const
{
    const LogListModel &log = m_t->w()->storeController()->logModel();
    QStringList lines;
    for (int row = from; row < log.rowCount(); ++row) {
        const QModelIndex i = log.index(row);
        lines << i.data(LogListModel::SourceRole).toString() + QLatin1Char('|')
                + i.data(LogListModel::TextRole).toString() + QLatin1Char('|')
                + QString::number(i.data(LogListModel::LevelRole).toInt());
    }
    return lines;
}

QStringList TestOutageBatch::expectedLines(const QString &text, int level) const
{
    QStringList lines;
    for (GatewayDesc *d : m_devices)
        lines << m_t->w()->treeController()->devicePath(d) + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(level);
    return lines;
}

QStringList TestOutageBatch::storedBurst(int storedBefore, int count) const
{
    const QStringList all = storedEvents(m_t->databasePath());
    QStringList rows;
    for (int i = storedBefore; i < all.size() && rows.size() < count; ++i)
        rows << all.at(i).section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                + all.at(i).section(QLatin1Char(' '), 2, 3);
    return rows;
}

QStringList TestOutageBatch::expectedRows(int type) const
{
    QStringList rows;
    for (GatewayDesc *d : m_devices)
        rows << QStringLiteral("%1 %2 %3").arg(d->id).arg(type).arg(EventTable::NoChannel);
    return rows;
}

void TestOutageBatch::checkObjects(bool marked) const
{
    MainWindow *w = m_t->w();
    for (GatewayDesc *o : m_objects) {
        QCOMPARE(o->alarmCount, marked ? kPerObject : 0);
        QCOMPARE(o->treeItem->icon(0).cacheKey(), (marked ? w->icons().objectAlarmIcon : w->icons().objectIcon).cacheKey());
    }
    QVERIFY(w->treeController()->rootItem()->icon(0).isNull());
}

void TestOutageBatch::checkDevices(int count, const QIcon &icon) const
{
    for (GatewayDesc *d : m_devices) {
        QVERIFY(d->alarmOn);
        QCOMPARE(d->alarmCount, count);
        QCOMPARE(d->treeItem->icon(0).cacheKey(), icon.cacheKey());
        for (int column : {0, 10})
            QCOMPARE(d->treeItem->background(column).color(), QColor(0xFF, 0xFF, 0x80));
    }
}

void TestOutageBatch::checkTurn(int logFrom, int storedFrom, const QString &text, int level, int type,
                                const QSignalSpy &inserted)
{
    MainWindow *w = m_t->w();
    const int devices = int(m_devices.size());
    const int rows = kObjects * (kPerObject + 1) + 1;
    QTRY_COMPARE(w->storeController()->logModel().rowCount(), logFrom + devices);
    QTest::qWait(50); // the view lays out and paints
    QCOMPARE(logLines(logFrom), expectedLines(text, level));
    QCOMPARE(inserted.size(), 1);
    QVERIFY2(m_delegate->measured <= kMeasuresPerBatch * rows,
             qPrintable(QStringLiteral("%1 cells measured for %2 rows").arg(m_delegate->measured).arg(rows)));
    QTRY_COMPARE_WITH_TIMEOUT(storedBurst(storedFrom, devices).size(), devices, 10000);
    QCOMPARE(storedBurst(storedFrom, devices), expectedRows(type));
}

void TestOutageBatch::lostRestoredAndConfirmedInOneTurn_data()
{
    // Both ways an operator may have left the tree: every branch open, or the
    // sites closed (the alarms open them).
    QTest::addColumn<bool>("expanded");
    QTest::newRow("expanded") << true;
    QTest::newRow("collapsed") << false;
}

void TestOutageBatch::lostRestoredAndConfirmedInOneTurn()
{
    QFETCH(bool, expanded);
    MainWindow *w = m_t->w();
    MTreeWidget *tree = m_t->tree();
    if (!expanded)
        for (GatewayDesc *o : std::as_const(m_objects))
            o->treeItem->setExpanded(false);
    QTest::qWait(50); // the view settles
    const int logBefore = w->storeController()->logModel().rowCount();
    const int storedBefore = int(storedEvents(m_t->databasePath()).size());
    QSignalSpy inserted(&w->storeController()->logModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy current(tree, &QTreeWidget::currentItemChanged);

    // Lost, all in one turn (each form's third time-out).
    m_delegate->measured = 0;
    for (GatewayDesc *d : std::as_const(m_devices))
        for (uint i = 0; i < d->form->lostThreshold(); ++i)
            d->form->setLostConnection(true);
    // Everything the window keeps is there at once ...
    checkDevices(1, w->icons().deviceLostIcon);
    checkObjects(true);
    QCOMPARE(w->treeController()->currentItem(), m_devices.last()->treeItem);
    // ... and the log, the tree's selection and its view take the batch at the
    // end of the turn.
    checkTurn(logBefore, storedBefore, QStringLiteral(" - Connection to device lost"), 0,
        EventCode::ConnectionLost, inserted);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(current.size(), 1);
    QCOMPARE(tree->currentItem(), m_devices.last()->treeItem);
    for (GatewayDesc *o : std::as_const(m_objects))
        QVERIFY(o->treeItem->isExpanded());

    // Restored, all in one turn: the marks go, the rows stay yellow until the
    // operator confirms.
    const int logLost = w->storeController()->logModel().rowCount();
    const int storedLost = storedBefore + int(m_devices.size());
    inserted.clear();
    m_delegate->measured = 0;
    for (GatewayDesc *d : std::as_const(m_devices))
        d->form->setLostConnection(false);
    checkDevices(0, w->icons().deviceNormalIcon);
    checkObjects(false);
    checkTurn(logLost, storedLost, QStringLiteral(" - Connection to device restored"), 2,
        EventCode::ConnectionRestored, inserted);
    if (QTest::currentTestFailed())
        return;

    // "Confirm all alarms?", OK: every row white, the sound off.
    m_delegate->measured = 0;
    clickBoxButtonSoon(this, QMessageBox::Ok);
    w->confirmAlarm();
    QTRY_VERIFY(!m_devices.last()->alarmOn);
    for (GatewayDesc *d : std::as_const(m_devices)) {
        QVERIFY(!d->alarmOn);
        QCOMPARE(d->treeItem->background(0).color(), QColor(Qt::white));
    }
    if (w->alarmCentre()->alarmSound())
        QVERIFY(!w->alarmCentre()->alarmSound()->isPlaying());
    QTest::qWait(50);
    const int rows = kObjects * (kPerObject + 1) + 1;
    QVERIFY2(m_delegate->measured <= kMeasuresPerBatch * rows,
             qPrintable(QStringLiteral("%1 cells measured for %2 rows").arg(m_delegate->measured).arg(rows)));
    checkObjects(false);
}

QTEST_MAIN(TestOutageBatch)
#include "tst_outagebatch.moc"
