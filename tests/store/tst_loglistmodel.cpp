// The event-log model under the model tester, and the delegate's colours.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>

#include "store/loglistmodel.h"
#include "store/logviewdelegate.h"

class TestLogListModel : public QObject
{
    Q_OBJECT
private slots:
    void rolesAndBounds_data();
    void rolesAndBounds();
    void addRefreshAndClearUnderTester();
    void viewShowsExactlyTheModelRows();
    void delegateColoursByLevel_data();
    void delegateColoursByLevel();
};

// Each entry is allocated on the heap and handed to addEntry, and the tests never delete it
// themselves.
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
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    // The rows expect roles 33 to 36 to give time, source, text and level, DisplayRole to give an
    // empty string, and role 1, role 37 or a row past the end to give an invalid QVariant.
    QTest::newRow("display is empty") << 0 << int(Qt::DisplayRole) << QVariant(QString());
    QTest::newRow("time") << 0 << 33 << QVariant(QStringLiteral("<05.03.2021 09:07:05> "));
    QTest::newRow("source") << 1 << 34 << QVariant(QStringLiteral("Site\\Gw"));
    QTest::newRow("text") << 1 << 35 << QVariant(QStringLiteral("b"));
    QTest::newRow("level") << 1 << 36 << QVariant(2);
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
    // Every test calls refresh after addEntry before reading rows, and here two rows are expected
    // afterwards.
    model.refresh();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowCount(model.index(0)), 2); // the parent is not looked at
    QCOMPARE(model.data(model.index(row), role), expected);
}

void TestLogListModel::addRefreshAndClearUnderTester()
{
    LogListModel model;
    // The tester checks each signal and index the model produces against Qt's model rules and
    // reports breaches as QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.slotClrHist(); // an empty model is cleared without harm
    // Clearing emits exactly one modelReset, even when there is nothing to remove.
    QCOMPARE(reset.size(), 1);
    for (int batch = 0; batch < 3; ++batch) {
        for (int i = 0; i < 4; ++i)
            model.addEntry(entry(QString::number(batch * 4 + i), i % 3));
        model.refresh();
    }
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(model.index(11).data(LogListModel::TextRole).toString(), QStringLiteral("11"));
    model.slotClrHist();
    QCOMPARE(model.rowCount(), 0);
    // A model that has been cleared must accept and show new entries.
    model.addEntry(entry(QStringLiteral("x"), 1));
    model.refresh();
    QCOMPARE(model.rowCount(), 1);
}

void TestLogListModel::viewShowsExactlyTheModelRows()
{
    LogListModel model;
    QListView view;
    view.setModel(&model);
    // The delegate's parent is the view, which therefore deletes it.
    view.setItemDelegate(new LogViewDelegate(&view));
    view.resize(400, 300);
    view.show();
    for (int i = 0; i < 5; ++i)
        model.addEntry(entry(QString::number(i), i));
    model.refresh();
    QCOMPARE(view.model()->rowCount(), 5);
    // A valid visual rect for the last row shows that the view laid out all five rows.
    QVERIFY(view.visualRect(model.index(4)).isValid());
    model.slotClrHist();
    QCOMPARE(view.model()->rowCount(), 0);
}

void TestLogListModel::delegateColoursByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("colour");
    // Levels 0 to 2 each have their own colour; 3 and -1 both fall back to black.
    QTest::newRow("alarm") << 0 << QColor(255, 0, 0);
    QTest::newRow("trap") << 1 << QColor(204, 102, 0);
    QTest::newRow("normal") << 2 << QColor(24, 162, 99);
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
    // The image starts all white, so any other colour was drawn by the delegate.
    QImage image(600, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 30);
    option.font = QFont(QStringLiteral("Sans"), 12);
    delegate.paint(&painter, option, model.index(0));
    painter.end();
    // The text is the last thing drawn on the right; its pixels carry the level colour.
    bool violet = false, textColour = false;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The colour (123, 89, 239) must appear somewhere in the row, whatever the level.
            violet |= c == QColor(123, 89, 239);
            // Only pixels to the right of x = 150 count toward the level colour.
            textColour |= c == colour && x > 150;
        }
    QVERIFY(violet);
    QVERIFY(textColour);
}

QTEST_MAIN(TestLogListModel)
#include "tst_loglistmodel.moc"
