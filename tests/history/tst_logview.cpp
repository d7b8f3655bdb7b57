// The lists of the Log and History pages as the tab area sets them up: a line
// is never wrapped; where it passes the edge of the list it is cut with "…"
// and shows whole in its tooltip, and the list scrolls sideways to the end of
// its widest line; a selected row shows its line; the Log page's list takes
// the page's whole width; the rows of a list that does not show are not told
// as showing.
#include <QTest>

#include <QAccessible>
#include <QGridLayout>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include "history/devicetab.h"
#include "history/loglistmodel.h"
#include "history/logviewdelegate.h"
#include "ui_devicetab.h"

namespace {

LogEntry *entry(const QString &source, const QString &text, int level = 1)
{
    auto *e = new LogEntry;
    e->time = QStringLiteral("<07.04.2026 03:18:49> ");
    e->source = source;
    e->text = text;
    e->level = level;
    return e;
}

QString mailLine()
{
    return QStringLiteral("Email for Kyiv Site\\SFP Kyiv not sent: Connection to the SMTP server failed: "
                          "Connection refused");
}

// The tab area with its two lists, the Log page on show.
struct LogPage
{
    LogPage()
    {
        tab.setLogModels(&history, &log);
        tab.setCurrentWidget(tab.ui->tab_2);
        tab.resize(640, 400);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
    }
    QListView *list() const { return tab.ui->textEdit_2; }
    void add(LogEntry *line)
    {
        log.addEntry(line);
        log.refresh();
        QCoreApplication::processEvents();
    }
    // The option a row is painted with.
    QStyleOptionViewItem option(int row) const
    {
        QStyleOptionViewItem o;
        o.initFrom(list());
        o.rect = list()->visualRect(log.index(row));
        o.font = list()->font();
        o.widget = list();
        return o;
    }
    QImage rowImage(int row) const
    {
        return list()->viewport()->grab(list()->visualRect(log.index(row))).toImage();
    }

    DeviceTab tab;
    LogListModel history;
    LogListModel log;
};

} // namespace

class TestLogView : public QObject
{
    Q_OBJECT
private slots:
    void cutAtEveryWidth_data();
    void cutAtEveryWidth();
    void scrollsToTheEndOfTheWidestLine();
    void toolTipOnlyForACutLine();
    void selectedRowShowsItsLine();
    void logListTakesThePageWidth();
    void rowsShowOnlyWithTheirPage();
};

void TestLogView::cutAtEveryWidth_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::newRow("mail failure") << QStringLiteral("GENERAL MESSAGE - ") << mailLine();
    QTest::newRow("long source, short text") << QString(60, QChar(0x0428)) << QStringLiteral(" - Up");
    QTest::newRow("line breaks in the text")
        << QStringLiteral("GENERAL MESSAGE - ")
        << QStringLiteral("Events cannot be stored in the database.\r\ndisk I/O error\nretrying");
    QTest::newRow("Ukrainian") << QStringLiteral("Київ\\Шлюз") << QStringLiteral(" - З'єднання з пристроєм втрачено");
}

// A row as wide as every width from a few letters to more than the line: the
// line shows whole where it fits; elsewhere a start of it shows, ending in
// "…", and it counts as cut. It is drawn on one line.
void TestLogView::cutAtEveryWidth()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    LogListModel model;
    model.addEntry(entry(source, text));
    model.refresh();
    const QModelIndex index = model.index(0);
    QStyleOptionViewItem option;
    option.font = QFont(QStringLiteral("Sans"), 10);
    QString whole = LogViewDelegate::wholeText(index);
    whole.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int width = LogViewDelegate::lineWidth(option.font, index);
    QVERIFY(width > 100);
    int cut = 0;
    for (int w = 30; w <= width + 10; ++w) {
        option.rect = QRect(0, 0, w, 20);
        const QString shown = LogViewDelegate::shownText(option, index);
        const QByteArray at = QByteArray::number(w);
        QVERIFY2(!shown.contains(QLatin1Char('\n')) && !shown.contains(QLatin1Char('\r')), at);
        if (w >= width) {
            QVERIFY2(!LogViewDelegate::isCut(option, index), at);
            QCOMPARE(shown, whole);
            continue;
        }
        ++cut;
        QVERIFY2(LogViewDelegate::isCut(option, index), at);
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(QString::number(w) + QLatin1Char(' ') + shown));
        QVERIFY2(whole.startsWith(shown.chopped(1)), qPrintable(QString::number(w) + QLatin1Char(' ') + shown));
    }
    QVERIFY(cut > 0);
}

// The list scrolls sideways exactly as far as its widest line needs, wherever
// that line stands; a wider line widens it, and "Clear" narrows it again.
// Scrolled to the end, the widest line shows whole.
void TestLogView::scrollsToTheEndOfTheWidestLine()
{
    LogPage page;
    QListView *list = page.list();
    QScrollBar *bar = list->horizontalScrollBar();
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), QStringLiteral("Email sent!")));
    QCOMPARE(bar->maximum(), 0);
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), mailLine() + mailLine()));
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), QStringLiteral("Email sent!")));
    const auto reach = [&](int row) {
        return bar->maximum() + list->viewport()->width()
               - LogViewDelegate::lineWidth(list->font(), page.log.index(row));
    };
    QVERIFY2(reach(1) >= 0 && reach(1) <= 8, QByteArray::number(reach(1)));
    QVERIFY(LogViewDelegate::isCut(page.option(1), page.log.index(1)));
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QCOMPARE(LogViewDelegate::shownText(page.option(1), page.log.index(1)).right(20),
             LogViewDelegate::wholeText(page.log.index(1)).right(20));

    // A line three times as wide, among a thousand short ones.
    for (int i = 0; i < 500; ++i)
        page.log.addEntry(entry(QStringLiteral("Site\\Gw"), QStringLiteral(" - Up")));
    page.log.addEntry(entry(QStringLiteral("GENERAL MESSAGE - "), mailLine().repeated(6)));
    for (int i = 0; i < 500; ++i)
        page.log.addEntry(entry(QStringLiteral("Site\\Gw"), QStringLiteral(" - Up")));
    page.log.refresh();
    QCoreApplication::processEvents();
    QVERIFY2(reach(503) >= 0 && reach(503) <= 8, QByteArray::number(reach(503)));

    page.log.slotClrHist();
    QCoreApplication::processEvents();
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), QStringLiteral("Email sent!")));
    QCOMPARE(bar->maximum(), 0);
}

// Hovering a line that passes the list's edge shows it whole; a line that is
// whole in view has no tooltip.
void TestLogView::toolTipOnlyForACutLine()
{
    LogPage page;
    QListView *list = page.list();
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), QStringLiteral("Email sent!")));
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), mailLine().repeated(3)));
    const auto hover = [list](const QModelIndex &index) {
        const QPoint at = list->visualRect(index).center();
        QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(hover(page.log.index(0)), QString());
    QCOMPARE(hover(page.log.index(1)), LogViewDelegate::wholeText(page.log.index(1)));
    // A line that reads as markup is shown as written.
    for (const QString &time : {QStringLiteral("<07.04.2026 03:18:49> "), QString()}) {
        LogEntry *line = entry(QStringLiteral("<b>Site</b>\\Gw"), mailLine().repeated(3));
        line->time = time;
        page.add(line);
        const QModelIndex index = page.log.index(page.log.rowCount() - 1);
        const QString whole = LogViewDelegate::wholeText(index);
        const QString tip = hover(index);
        QVERIFY2(tip == whole ? !Qt::mightBeRichText(tip) : tip == Qt::convertFromPlainText(whole, Qt::WhiteSpaceNormal),
                 qPrintable(tip));
    }
    QToolTip::hideText();
}

// A selected row shows its line over the selection: it differs from a selected
// row without a line (before, the selection was painted over the line).
void TestLogView::selectedRowShowsItsLine()
{
    LogPage page;
    QListView *list = page.list();
    page.add(entry(QStringLiteral("Site\\Gw"), QStringLiteral(" - Connection to device lost"), 0));
    page.add(entry(QString(), QString()));
    list->setCurrentIndex(page.log.index(0));
    const QImage withLine = page.rowImage(0);
    list->setCurrentIndex(page.log.index(1));
    const QImage empty = page.rowImage(1);
    QVERIFY(list->selectionModel()->isSelected(page.log.index(1)));
    QCOMPARE(withLine.size(), empty.size());
    QVERIFY(withLine != empty);
    // And it is not the unselected row's look either: the selection shows.
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    QVERIFY(page.rowImage(0) != withLine);
}

// The Log page's list reaches the page's right margin ("Clear" stands under it,
// not in a strip beside it).
void TestLogView::logListTakesThePageWidth()
{
    LogPage page;
    QWidget *tab = page.tab.ui->tab_2;
    const QMargins margins = page.tab.ui->gridLayout->contentsMargins();
    QCOMPARE(page.list()->geometry().left(), margins.left());
    QCOMPARE(page.list()->geometry().right(), tab->width() - margins.right() - 1);
    QPushButton *clear = page.tab.ui->pushButton_3;
    QVERIFY(clear->isVisible());
    QVERIFY(clear->geometry().top() > page.list()->geometry().bottom());
    QCOMPARE(clear->geometry().right(), page.list()->geometry().right());
}


// A screen reader finds a list's rows showing only while their page shows:
// not the Log's behind the History, nor the History's behind the Log, nor those
// of a page closed by its tab's button; again once the page is back.
void TestLogView::rowsShowOnlyWithTheirPage()
{
    LogPage page;
    page.add(entry(QStringLiteral("GENERAL MESSAGE - "), QStringLiteral("Email sent!")));
    page.history.addEntry(entry(QStringLiteral("east - "), QStringLiteral("Trap: coldStart")));
    page.history.refresh();
    QCoreApplication::processEvents();
    // Whether each row of `list` is told as showing, "y" or "n" a row.
    const auto shown = [](QListView *list) {
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
        QString rows;
        for (int i = 0; view && i < view->childCount(); ++i)
            rows += view->child(i)->state().invisible ? QLatin1Char('n') : QLatin1Char('y');
        return rows;
    };
    QListView *history = page.tab.ui->textEdit;
    QListView *log = page.list();
    QCOMPARE(shown(log), QStringLiteral("y"));
    QCOMPARE(shown(history), QStringLiteral("n"));
    page.tab.setCurrentWidget(page.tab.ui->tab);
    QCOMPARE(shown(log), QStringLiteral("n"));
    QCOMPARE(shown(history), QStringLiteral("y"));
    page.tab.setCurrentWidget(page.tab.ui->tab_2);
    page.tab.removeRootTab(page.tab.indexOf(page.tab.ui->tab_2)); // its tab's close button
    QVERIFY(!page.tab.logShown);
    QCOMPARE(shown(log), QStringLiteral("n"));
    QCOMPARE(shown(history), QStringLiteral("y"));
    page.tab.showHistoryTabs(); // "History and Log"
    page.tab.setCurrentWidget(page.tab.ui->tab_2);
    QCOMPARE(shown(log), QStringLiteral("y"));
    QCOMPARE(shown(history), QStringLiteral("n"));
}

QTEST_MAIN(TestLogView)
#include "tst_logview.moc"
