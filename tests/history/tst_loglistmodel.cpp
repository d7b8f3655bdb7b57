// The event-log model under the model tester, and the delegate's colours.
#include <QTest>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>

#include <memory>

#include "history/loglistmodel.h"
#include "history/logviewdelegate.h"

class TestLogListModel : public QObject
{
    Q_OBJECT
private slots:
    void rolesAndBounds_data();
    void rolesAndBounds();
    void addRefreshAndClearUnderTester();
    void viewShowsExactlyTheModelRows();
    void rowsReadAsShown();
    void keepsNewestRows_data();
    void keepsNewestRows();
    void delegateColoursByLevel_data();
    void delegateColoursByLevel();
};

// Every entry gets the same time and source strings, so the tests tell rows apart only by text and
// level; the accessible name checks below rely on exactly these two strings.
static LogEntry *entry(const QString &text, int level)
{
    auto *e = new LogEntry;
    e->time = QStringLiteral("<05.03.2021 09:07:05> ");
    e->source = QStringLiteral("Site\\Gw");
    e->text = text;
    e->level = level;
    return e;
}

void TestLogListModel::rolesAndBounds_data()
{
    // Each row reads one role of one row from a two-row model. The expected values show roles 33
    // to 36 giving time, source, text and level, while DisplayRole gives an empty string.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("display is empty") << 0 << int(Qt::DisplayRole) << QVariant(QString());
    QTest::newRow("time") << 0 << 33 << QVariant(QStringLiteral("<05.03.2021 09:07:05> "));
    QTest::newRow("source") << 1 << 34 << QVariant(QStringLiteral("Site\\Gw"));
    QTest::newRow("text") << 1 << 35 << QVariant(QStringLiteral("b"));
    QTest::newRow("level") << 1 << 36 << QVariant(2);
    // The accessible text is time, source and text joined with nothing between them; "b" is
    // appended directly after the source.
    QTest::newRow("accessible name: the line") << 1 << int(Qt::AccessibleTextRole)
                                               << QVariant(QStringLiteral("<05.03.2021 09:07:05> Site\\Gwb"));
    // Roles outside the handled set, such as 1 and 37, give an invalid QVariant. Row 2 of a
    // two-row model gives the same.
    QTest::newRow("role 1") << 0 << 1 << QVariant();
    QTest::newRow("role 37") << 0 << 37 << QVariant();
    QTest::newRow("row past the end") << 2 << 35 << QVariant();
}

void TestLogListModel::rolesAndBounds()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    LogListModel model;
    model.addEntry(entry(QStringLiteral("a"), 0));
    model.addEntry(entry(QStringLiteral("b"), 2));
    // Entries added with addEntry are only counted after refresh, so every test that adds this way
    // refreshes before reading rows.
    model.refresh();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowCount(model.index(0)), 2); // the parent is not looked at
    QCOMPARE(model.data(model.index(row), role), expected);
}

void TestLogListModel::addRefreshAndClearUnderTester()
{
    LogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.slotClrHist(); // an empty model is cleared without harm
    // Clearing emits exactly one modelReset, even when there were no rows to clear.
    QCOMPARE(reset.size(), 1);
    // Three batches of four give texts "0" to "11" with levels cycling 0, 1, 2, 0. Row 11 reading
    // "11" shows that rows keep the order they were added in across refreshes.
    for (int batch = 0; batch < 3; ++batch) {
        for (int i = 0; i < 4; ++i)
            model.addEntry(entry(QString::number(batch * 4 + i), i % 3));
        model.refresh();
    }
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(model.index(11).data(LogListModel::TextRole).toString(), QStringLiteral("11"));
    model.slotClrHist();
    QCOMPARE(model.rowCount(), 0);
    // After a clear, the model accepts new entries and counts from zero again.
    model.addEntry(entry(QStringLiteral("x"), 1));
    model.refresh();
    QCOMPARE(model.rowCount(), 1);
}

void TestLogListModel::viewShowsExactlyTheModelRows()
{
    LogListModel model;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new LogViewDelegate(&view));
    view.resize(400, 300);
    view.show();
    for (int i = 0; i < 5; ++i)
        model.addEntry(entry(QString::number(i), i));
    model.refresh();
    QCOMPARE(view.model()->rowCount(), 5);
    // A valid rect for the last row shows the view laid out all five rows after the single
    // refresh.
    QVERIFY(view.visualRect(model.index(4)).isValid());
    model.slotClrHist();
    QCOMPARE(view.model()->rowCount(), 0);
}

// A screen reader reads each row of a list as the line it shows (time, source
// and text, a line break as a blank), in any language; the list learns of
// new rows and of the cleared list.
void TestLogListModel::rowsReadAsShown()
{
    LogListModel model;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new LogViewDelegate(&view));
    view.resize(600, 300);
    view.show();
    // The window must be exposed before the accessibility tree for the view reflects its rows.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QStringList texts{QStringLiteral(" - Loop 1: ALARM"), QStringLiteral(" - Шлейф №1: ТРИВОГА"),
                            QStringLiteral(" - Шлейф №1: ТРЕВОГА"), QStringLiteral(" - database error\ndisk full")};
    for (int i = 0; i < texts.size(); ++i)
        model.addEntry(entry(texts.at(i), i % 3));
    model.refresh();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(list);
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), int(texts.size()));
    for (int row = 0; row < texts.size(); ++row) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        QVERIFY(cell);
        QString shown = QStringLiteral("<05.03.2021 09:07:05> Site\\Gw") + texts.at(row);
        // The expected name turns the line break in the last text into a blank; the other three
        // texts are compared unchanged.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QCOMPARE(cell->text(QAccessible::Name), shown);
    }
    model.slotClrHist();
    // The same table interface, fetched before the clear, reports zero rows afterwards.
    QCOMPARE(table->rowCount(), 0);
}

// A log with a limit keeps its newest rows: a batch comes in one insertion, the
// oldest rows go in one removal, whichever way the rows were added.
void TestLogListModel::keepsNewestRows_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("batches");
    QTest::addColumn<bool>("viaRefresh");
    // With limit 5, batches of 3, 4 and 9 add 16 entries in all. Five are kept, so the first row
    // reads "11" and the last reads "15".
    QTest::newRow("small limit, batches") << 5 << QList<int>{3, 4, 9} << false;
    QTest::newRow("small limit, one at a time") << 5 << QList<int>{1, 1, 1, 1, 1, 1, 1} << true;
    // A single batch of 12 keeps "7" to "11", so trimming also applies within one batch.
    QTest::newRow("batch larger than the limit") << 5 << QList<int>{12} << false;
    // 100007 entries in three batches stress the live log's limit.
    QTest::newRow("the live log's limit") << int(LogListModel::LiveLogRows) << QList<int>{60000, 40000, 7} << false;
}

void TestLogListModel::keepsNewestRows()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, batches);
    QFETCH(bool, viaRefresh);
    LogListModel model;
    model.setMaxRows(limit);
    std::unique_ptr<QAbstractItemModelTester> tester;
    // The model tester is attached only for limits under 100, so the live-log case runs without
    // it.
    if (limit < 100)
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    int added = 0;
    for (int size : batches) {
        QList<LogEntry *> batch;
        for (int i = 0; i < size; ++i)
            batch << entry(QString::number(added++), 1);
        if (viaRefresh) {
            for (LogEntry *e : batch)
                model.addEntry(e);
            model.refresh();
        } else {
            model.addEntries(batch);
        }
    }
    // The spy must see one rowsInserted per batch, on both paths; in the one-at-a-time case that
    // makes seven.
    QCOMPARE(inserted.size(), batches.size());
    const int kept = qMin(added, limit);
    QCOMPARE(model.rowCount(), kept);
    // The oldest kept text is the entry count minus the kept count, counting from zero.
    QCOMPARE(model.index(0).data(LogListModel::TextRole).toString(), QString::number(added - kept));
    QCOMPARE(model.index(kept - 1).data(LogListModel::TextRole).toString(), QString::number(added - 1));
}

void TestLogListModel::delegateColoursByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("alarm") << 0 << QColor(255, 0, 0);
    QTest::newRow("trap") << 1 << QColor(204, 102, 0);
    QTest::newRow("normal") << 2 << QColor(24, 162, 99);
    // Any level other than 0, 1 or 2, whether above or below that range, paints black text.
    QTest::newRow("level 3") << 3 << QColor(Qt::black);
    QTest::newRow("level -1") << -1 << QColor(Qt::black);
}

void TestLogListModel::delegateColoursByLevel()
{
    QFETCH(int, level);
    QFETCH(QColor, colour);
    LogListModel model;
    model.addEntry(entry(QStringLiteral("WWWWWWWWWW"), level));
    model.refresh();
    LogViewDelegate delegate;
    // A white RGB32 background means any pixel matching a colour below comes from the delegate's
    // painting.
    QImage image(600, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 30);
    option.font = QFont(QStringLiteral("Sans"), 12);
    // The delegate is painted directly, with no view or widget, using only the option rect and
    // font.
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    // The text is the last thing drawn on the right; its pixels carry the level colour.
    bool violet = false, textColour = false;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Somewhere in the row, at least one pixel must be this exact violet, whatever the
            // level.
            violet |= c == QColor(123, 89, 239);
            // Only pixels right of x = 150 count for the text colour, which keeps the check on the
            // text's region; the wide "W" glyphs give it many pixels to match.
            textColour |= c == colour && x > 150;
        }
    QVERIFY(violet);
    QVERIFY(textColour);
}

// QTEST_MAIN provides the application object that the widget and accessibility tests need.
QTEST_MAIN(TestLogListModel)
#include "tst_loglistmodel.moc"
