// The tree's delegate keeps the sizes it measured: its answers must stay those of
// the standard delegate whatever changed in a row since, and the tree's name
// column must still fit a name that grew.
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTest>

#include "tree/mtreewidget.h"
#include "tree/treeitemdelegate.h"

namespace {
class View : public MTreeWidget
{
public:
    QStyleOptionViewItem option()
    {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        return o;
    }
    TreeItemDelegate *delegate() { return qobject_cast<TreeItemDelegate *>(itemDelegate()); }
};

QIcon squareIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}
} // namespace

class TstTreeItemDelegate : public QObject
{
    Q_OBJECT
private slots:
    void followsTheRow_data();
    void followsTheRow();
    void nameColumnFitsAGrownName();
    void keptSizesAreBounded();
};

// Each row is measured, then changed, then measured again: the second answer must
// be the standard delegate's answer for the changed row, not the kept one.
void TstTreeItemDelegate::followsTheRow_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("longer name") << "name";
    QTest::newRow("Cyrillic name") << "cyrillic";
    QTest::newRow("empty name") << "empty";
    QTest::newRow("bold font") << "bold";
    QTest::newRow("larger font") << "font";
    QTest::newRow("icon added") << "icon";
    QTest::newRow("icon size") << "iconsize";
    QTest::newRow("size hint set") << "hint";
}

void TstTreeItemDelegate::followsTheRow()
{
    QFETCH(QString, change);
    View view;
    view.setColumnCount(2);
    auto *item = new QTreeWidgetItem(&view, {QStringLiteral("gw1"), QString()});
    auto *other = new QTreeWidgetItem(&view, {QStringLiteral("gw1"), QString()});
    QStyledItemDelegate standard;
    const QModelIndex index = view.model()->index(0, 0);
    QStyleOptionViewItem option = view.option();
    QCOMPARE(view.delegate()->sizeHint(option, index), standard.sizeHint(option, index));
    // A second row of the same text is answered from the store.
    QCOMPARE(view.delegate()->keptSizes(), 1);
    QCOMPARE(view.delegate()->sizeHint(option, view.model()->index(1, 0)), standard.sizeHint(option, index));
    QCOMPARE(view.delegate()->keptSizes(), 1);

    if (change == QLatin1String("name"))
        item->setText(0, QStringLiteral("a gateway with a much longer name than before"));
    else if (change == QLatin1String("cyrillic"))
        item->setText(0, QString::fromUtf8("Шлюз на вузлі зв'язку №1"));
    else if (change == QLatin1String("empty"))
        item->setText(0, QString());
    else if (change == QLatin1String("bold")) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    } else if (change == QLatin1String("font")) {
        QFont font = item->font(0);
        font.setPointSize(font.pointSize() * 3);
        item->setFont(0, font);
    } else if (change == QLatin1String("icon"))
        item->setIcon(0, squareIcon(48));
    else if (change == QLatin1String("iconsize")) {
        item->setIcon(0, squareIcon(48));
        other->setIcon(0, squareIcon(48));
        QCOMPARE(view.delegate()->sizeHint(option, index), standard.sizeHint(option, index));
        view.setIconSize(QSize(40, 40));
        option = view.option();
    } else if (change == QLatin1String("hint"))
        item->setSizeHint(0, QSize(333, 44));
    QCOMPARE(view.delegate()->sizeHint(option, index), standard.sizeHint(option, index));
    // The row that did not change still gets its own size.
    QCOMPARE(view.delegate()->sizeHint(option, view.model()->index(1, 0)),
             standard.sizeHint(option, view.model()->index(1, 0)));
}

// The header sizes the name column through the delegate: a name that grows after
// the column was fitted must widen it.
void TstTreeItemDelegate::nameColumnFitsAGrownName()
{
    View view;
    view.setColumnCount(2);
    view.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view.resize(400, 300);
    for (int i = 0; i < 200; ++i)
        new QTreeWidgetItem(&view, {QStringLiteral("gw%1").arg(i), QString()});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const int before = view.header()->sectionSize(0);
    QTreeWidgetItem *item = view.topLevelItem(3);
    item->setText(0, QStringLiteral("gw3 behind the uplink of the northern site, rack 12"));
    QStyledItemDelegate standard;
    const int wanted = standard.sizeHint(view.option(), view.indexFromItem(item, 0)).width();
    QVERIFY(wanted > before);
    QTRY_VERIFY_WITH_TIMEOUT(view.header()->sectionSize(0) >= wanted, 2000);
}

// A tree of very many distinct names does not grow the store without end, and
// the answers stay right across the fresh start.
void TstTreeItemDelegate::keptSizesAreBounded()
{
    View view;
    QTreeWidgetItem *item = new QTreeWidgetItem(&view, {QString()});
    const QModelIndex index = view.indexFromItem(item, 0);
    const QStyleOptionViewItem option = view.option();
    QStyledItemDelegate standard;
    for (int i = 0; i < TreeItemDelegate::limit + 10; ++i) {
        item->setText(0, QString::number(i));
        const QSize size = view.delegate()->sizeHint(option, index);
        if (i % 5000 == 0 || i >= TreeItemDelegate::limit - 1)
            QCOMPARE(size, standard.sizeHint(option, index));
    }
    QVERIFY(view.delegate()->keptSizes() <= TreeItemDelegate::limit);
    QVERIFY(view.delegate()->keptSizes() > 0);
}

QTEST_MAIN(TstTreeItemDelegate)
#include "tst_treeitemdelegate.moc"
