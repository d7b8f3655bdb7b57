// The gateway window's designer form: objects, grids, lamp sizes, texts and the
// lost-connection page, as built by setupUi and seen by the window.
#undef QT_NO_CAST_FROM_ASCII // the tables below are written with plain literals
#include <QRegularExpression>
#include <QTest>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>

#include "core/gatewaydesc.h"
#include "gateway/gatewayform.h"
#include "gateway/indicator.h"

namespace {
// Gives the object name of the widget in one grid cell, or an empty string when the cell is empty
// or holds a layout or spacer rather than a widget; the corner rows of gridCells rely on that
// empty result.
QString nameAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    return item && item->widget() ? item->widget()->objectName() : QString();
}

// Counts paint events of one widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Returns false so each event still reaches the watched widget and is painted as usual; the
    // filter only counts Paint events and never consumes them.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

class TestGatewayLayout : public QObject
{
    Q_OBJECT
private slots:
    void objectsOfTheForm();
    void gridCells_data();
    void gridCells();
    void lampTablesFollowTheGrids();
    void lampSizes();
    void textsAndTabs_data();
    void textsAndTabs();
    void lostConnectionPage();
    void connections();
    void indicatorRepaintsOnlyOnChange();
};

// Runs setupUi alone on a plain QWidget, so the counts and stretches below are those of the form
// before buildWidgets changes anything (gatewayForm later shows four tabs where this shows five).
void TestGatewayLayout::objectsOfTheForm()
{
    QWidget host;
    Ui::gatewayForm ui;
    // The layout's three connections find no slot on a bare widget.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: No such slot.*"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: No such slot.*"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: No such slot.*"));
    ui.setupUi(&host);
    QCOMPARE(host.objectName(), QStringLiteral("gatewayForm"));
    QCOMPARE(host.size(), QSize(987, 837));
    QCOMPARE(host.font().pointSize(), 10);

    QCOMPARE(host.findChildren<Indicator *>().size(), 1034);
    QCOMPARE(host.findChildren<QLabel *>().size(), 182);
    QCOMPARE(host.findChildren<QGroupBox *>().size(), 9);
    // Only a lower bound, written as a boolean compare, because the recursive search also counts
    // the toolkit's own tool buttons inside other widgets.
    QCOMPARE(host.findChildren<QToolButton *>(QString(), Qt::FindChildrenRecursively).size() >= 2, true);
    int layouts = 0;
    for (QLayout *l : host.findChildren<QLayout *>())
        layouts += l->objectName().isEmpty() ? 0 : 1; // the tab widget's own stack has no name
    QCOMPARE(layouts, 30);
    // Every widget of the record is named, and no two alike (the inner widgets of
    // the toolkit's own classes carry no name or a "qt_" one).
    QSet<QString> names;
    int widgets = 0;
    // Walks every descendant but keeps only widgets and layouts; names must be unique across both
    // kinds, so a layout and a widget sharing a name also fail, with the clashing name as the
    // message.
    for (QObject *o : host.findChildren<QObject *>()) {
        if (!qobject_cast<QWidget *>(o) && !qobject_cast<QLayout *>(o))
            continue;
        if (o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_"))
            || qobject_cast<QTabBar *>(o->parent())) // its scroll buttons
            continue;
        QVERIFY2(!names.contains(o->objectName()), qPrintable(o->objectName()));
        names.insert(o->objectName());
        if (qobject_cast<QWidget *>(o))
            ++widgets;
    }
    QCOMPARE(widgets, 1237);
    QCOMPARE(ui.tabDeviceWidget->count(), 5);
    QCOMPARE(ui.tabDeviceWidget->currentIndex(), 0);
    // The page order matters: tab index i must hold pages[i], with the lost-connection page last
    // at index 4.
    const QList<QWidget *> pages = {ui.tab, ui.tab_3, ui.tabWidgetPage3, ui.tabWidgetPage4, ui.tab_lost_conn};
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(ui.tabDeviceWidget->widget(i), pages[i]);
    QCOMPARE(ui.splitter->count(), 2);
    QCOMPARE(ui.splitter->widget(0), ui.layoutWidget);
    // The cast gives both sides the same pointer type, which QCOMPARE needs to compile.
    QCOMPARE(ui.splitter->widget(1), static_cast<QWidget *>(ui.textEdit));
    QVERIFY(!ui.splitter->childrenCollapsible());
    QVERIFY(ui.textEdit->isReadOnly());
    QCOMPARE(ui.textEdit->sizePolicy().horizontalStretch(), 1);
    QCOMPARE(ui.textEdit->sizePolicy().verticalStretch(), 0);
    QCOMPARE(ui.horizontalLayout_10->stretch(0), 1);
    QCOMPARE(ui.verticalLayout_6->stretch(1), 1);
    QCOMPARE(ui.verticalLayout_6->stretch(3), 1);
    QCOMPARE(ui.verticalLayout_6->stretch(0), 0);
    QCOMPARE(ui.verticalLayout_8->stretch(3), 1);
    QCOMPARE(ui.gridLayout_11->rowStretch(3), 1);
    // The description label stands alone in column 2.
    QCOMPARE(nameAt(ui.gridLayout, 0, 2), QStringLiteral("label_Descrpt"));
    QCOMPARE(ui.gridLayout->count(), 1);
}

// Each row names a grid, a cell and the widget expected there; an empty name means the cell is
// empty, and the text is checked only when the cell holds a QLabel, so lamp rows carry an empty
// text. In gridLayout_9 a cell sits at row stream+1 and column timeslot+1, with row 0 holding
// headers and column 0 the PCM titles: stream 3, timeslot 10 is row 4, column 11. gridLayout_10
// uses row core+1 and column n+1 the same way. Lamp names don't follow the cell, so each is
// written out as it stands.
void TestGatewayLayout::gridCells_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("E1 header 0") << "gridLayout_8" << 0 << 1 << "label_79" << "0";
    QTest::newRow("E1 header 11") << "gridLayout_8" << 0 << 12 << "label_71" << "11";
    QTest::newRow("E1 header 15") << "gridLayout_8" << 0 << 16 << "label_72" << "15";
    QTest::newRow("E1 lamp 0") << "gridLayout_8" << 1 << 1 << "chnE1_0" << "";
    QTest::newRow("D lamp 15") << "gridLayout_8" << 2 << 16 << "chnD_15" << "";
    QTest::newRow("E1 row title") << "gridLayout_8" << 1 << 0 << "label_169" << "E1 status:";
    QTest::newRow("E1 corner") << "gridLayout_8" << 0 << 0 << "" << "";
    QTest::newRow("TDM s0 t0") << "gridLayout_9" << 1 << 1 << "chn1_28" << "";
    QTest::newRow("TDM s0 t16") << "gridLayout_9" << 1 << 17 << "chn1_93" << "";
    QTest::newRow("TDM s3 t10") << "gridLayout_9" << 4 << 11 << "chn1_86" << "";
    QTest::newRow("TDM s3 t11") << "gridLayout_9" << 4 << 12 << "chn1_135" << "";
    QTest::newRow("TDM s4 t31") << "gridLayout_9" << 5 << 32 << "chn1_187" << "";
    QTest::newRow("TDM s5 t0") << "gridLayout_9" << 6 << 1 << "chn8_0" << "";
    QTest::newRow("TDM s9 t20") << "gridLayout_9" << 10 << 21 << "chn12_20" << "";
    QTest::newRow("TDM s14 t18") << "gridLayout_9" << 15 << 19 << "chn18_18" << "";
    QTest::newRow("TDM s15 t31") << "gridLayout_9" << 16 << 32 << "chn19_31" << "";
    QTest::newRow("TDM header 16") << "gridLayout_9" << 0 << 17 << "label_90" << "16";
    QTest::newRow("TDM header 31") << "gridLayout_9" << 0 << 32 << "label_89" << "31";
    QTest::newRow("PCM-0") << "gridLayout_9" << 1 << 0 << "label_28" << "PCM-0";
    QTest::newRow("PCM-11") << "gridLayout_9" << 12 << 0 << "label_56" << "PCM-11";
    QTest::newRow("PCM-12") << "gridLayout_9" << 13 << 0 << "label_58" << "PCM-12";
    QTest::newRow("TDM corner") << "gridLayout_9" << 0 << 0 << "" << "";
    QTest::newRow("SIP c11 n1") << "gridLayout_10" << 12 << 2 << "chn411_1" << "";
    QTest::newRow("SIP c1 n11") << "gridLayout_10" << 2 << 12 << "chn41_11" << "";
    QTest::newRow("SIP c10 n0") << "gridLayout_10" << 11 << 1 << "chn410_0" << "";
    QTest::newRow("SIP last") << "gridLayout_10" << 12 << 39 << "chn411_38" << "";
    QTest::newRow("SIP row 11") << "gridLayout_10" << 12 << 0 << "label411_0" << "DSP core-11";
    QTest::newRow("SIP header 38") << "gridLayout_10" << 0 << 39 << "label4_38" << "38";
    QTest::newRow("SIP header 8") << "gridLayout_10" << 0 << 9 << "label4_8" << "8";
    QTest::newRow("legend E1 Up") << "gridLayout_2" << 0 << 1 << "label_45" << "E1 Up";
    QTest::newRow("legend AISS") << "gridLayout_2" << 1 << 2 << "chn1_196" << "";
    QTest::newRow("legend AISS text") << "gridLayout_2" << 1 << 3 << "label_69" << "E1 Down (AISS|RAIS)";
    QTest::newRow("lost message") << "gridLayout_11" << 1 << 1 << "label_87" << "Connection to device lost!";
    QTest::newRow("lost button") << "gridLayout_11" << 2 << 2 << "pushButton_4" << "";
}

void TestGatewayLayout::gridCells()
{
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(QString, text);
    GatewayDesc node;
    gatewayForm form(&node);
    form.buildWidgets();
    auto *layout = form.findChild<QGridLayout *>(grid);
    if (!layout) // the lost-connection page is out of the tab widget but still the form's
        layout = form.tab_lost_conn->findChild<QGridLayout *>(grid);
    QVERIFY(layout);
    QCOMPARE(nameAt(layout, row, column), name);
    // The cell may be empty, so itemAtPosition is tested before widget() is called; qobject_cast
    // of a null pointer gives null, which skips the text check for empty and non-label cells.
    if (auto *label = qobject_cast<QLabel *>(layout->itemAtPosition(row, column)
                                                 ? layout->itemAtPosition(row, column)->widget()
                                                 : nullptr)) {
        QCOMPARE(label->text(), text);
        // Only the header row of the SIP grid also has its alignment pinned to centred.
        if (grid == QLatin1String("gridLayout_10") && row == 0)
            QCOMPARE(label->alignment(), Qt::AlignCenter);
    }
}

// Ties the lamp arrays filled by buildWidgets to the grids. gridLayout_9 has 17 x 33 = 561 cells
// and holds 560 items: 512 lamps, 32 column headers and 16 PCM titles, with the corner empty.
// gridLayout_10 has 13 x 40 = 520 cells and 519 items: 12 x 39 = 468 lamps, 39 headers and 12 core
// titles. gridLayout_8 holds 16 headers, 2 row titles and 32 lamps.
void TestGatewayLayout::lampTablesFollowTheGrids()
{
    GatewayDesc node;
    gatewayForm form(&node);
    form.buildWidgets();
    QCOMPARE(form.gridLayout_9->rowCount(), 17);
    QCOMPARE(form.gridLayout_9->columnCount(), 33);
    QCOMPARE(form.gridLayout_9->count(), 560);
    QCOMPARE(form.gridLayout_10->rowCount(), 13);
    QCOMPARE(form.gridLayout_10->columnCount(), 40);
    QCOMPARE(form.gridLayout_10->count(), 519);
    QCOMPARE(form.gridLayout_8->count(), 16 + 2 + 32);
    // A set keeps one entry per pointer, so 980 entries prove that no lamp fills two slots or
    // appears in both arrays.
    QSet<Indicator *> seen;
    for (int i = 0; i < 512; ++i)
        seen.insert(form.timeslotLamps[i]);
    for (int i = 0; i < 468; ++i)
        seen.insert(form.sipChannelLamps[i]);
    for (int k = 0; k < 16; ++k) {
        QCOMPARE(form.e1StatusLamps[k]->objectName(), QStringLiteral("chnE1_%1").arg(k));
        QCOMPARE(form.dChannelLamps[k]->objectName(), QStringLiteral("chnD_%1").arg(k));
    }
    QCOMPARE(seen.size(), 512 + 468);
    QVERIFY(!seen.contains(nullptr));
    // timeslotLamps is indexed stream x 32 + timeslot: 308 = 9 x 32 + 20 is the lamp gridCells
    // finds at stream 9, timeslot 20, and 511 is stream 15, timeslot 31. sipChannelLamps uses core
    // x 39 + n: 467 = 11 x 39 + 38, and 39 x 1 + 11 is core 1, n 11.
    QCOMPARE(form.timeslotLamps[308]->objectName(), QStringLiteral("chn12_20"));
    QCOMPARE(form.timeslotLamps[466]->objectName(), QStringLiteral("chn18_18"));
    QCOMPARE(form.timeslotLamps[511]->objectName(), QStringLiteral("chn19_31"));
    QCOMPARE(form.sipChannelLamps[467]->objectName(), QStringLiteral("chn411_38"));
    QCOMPARE(form.sipChannelLamps[39 * 1 + 11]->objectName(), QStringLiteral("chn41_11"));
    // Grid lamps start white; the legends carry their palette colours.
    QCOMPARE(form.timeslotLamps[0]->color(), QColor(Qt::white));
    // These legend lamps outside the grids keep colours of their own, while chn1_406 shows white
    // as the grid lamps do.
    QCOMPARE(form.chn1_25->color(), QColor(156, 0, 255));
    QCOMPARE(form.chn1_190->color(), QColor(0, 144, 0));
    QCOMPARE(form.chn1_196->color(), QColor(255, 97, 99));
    QCOMPARE(form.chn1_408->color(), QColor(148, 0, 0));
    QCOMPARE(form.chn1_406->color(), QColor(Qt::white));
}

void TestGatewayLayout::lampSizes()
{
    GatewayDesc node;
    gatewayForm form(&node);
    form.buildWidgets();
    for (Indicator *lamp : form.findChildren<Indicator *>()) {
        // indexOf finds only direct items of a layout and returns -1 otherwise, so lamps of the E1
        // grid and the legends count as fixed-size here.
        const bool grid = form.gridLayout_9->indexOf(lamp) >= 0 || form.gridLayout_10->indexOf(lamp) >= 0;
        QCOMPARE(lamp->minimumSize(), QSize(18, 18));
        // Grid lamps may stretch from 18 up to 200 pixels with their cells; every other lamp stays
        // at 18 x 18.
        QCOMPARE(lamp->maximumSize(), grid ? QSize(200, 200) : QSize(18, 18));
    }
    QCOMPARE(form.label50_d->maximumHeight(), 20);
    QCOMPARE(form.label50_d->font().bold(), true);
    QCOMPARE(form.label58_d->font().bold(), false);
    QCOMPARE(form.label518_d->font().bold(), true); // shows the group's bold weight
    QCOMPARE(form.label50_t->font().bold(), false);
    QCOMPARE(form.label517_d->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// An empty language means no translator is loaded, which gives the source texts; Ok and Mediacore
// read the same in every language.
void TestGatewayLayout::textsAndTabs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("okButton");
    QTest::addColumn<QString>("mediacore");
    QTest::newRow("source") << QString() << QStringList{"Device Parameters", "E1 Interface", "TDM Interface",
                                                      "SIP Interface"}
                            << "Ok" << "Mediacore";
    QTest::newRow("russian") << "ru" << QStringList{"Параметры устройства", "E1 интерфейс", "TDM интерфейс",
                                                  "SIP интерфейс"}
                             << "Ok" << "Mediacore";
    QTest::newRow("ukrainian") << "uk" << QStringList{"Параметри пристрою", "E1 інтерфейс", "TDM інтерфейс",
                                                    "SIP інтерфейс"}
                               << "Ok" << "Mediacore";
}

void TestGatewayLayout::textsAndTabs()
{
    QFETCH(QString, language);
    QFETCH(QStringList, tabs);
    QFETCH(QString, okButton);
    QFETCH(QString, mediacore);
    // Loads the language's compiled catalogue from the resources and installs it only around
    // buildWidgets, so the texts checked are those set while the form was built.
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/resource/qrvSentravox_%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    GatewayDesc node;
    node.ipaddr = QHostAddress(QStringLiteral("127.0.0.2"));
    gatewayForm form(&node);
    form.buildWidgets();
    QCoreApplication::removeTranslator(&translator);
    // Four tabs, not the five setupUi gives: after buildWidgets the lost-connection page is out of
    // the tab widget until a loss puts it back.
    QCOMPARE(form.tabDeviceWidget->count(), 4);
    QStringList shown;
    for (int i = 0; i < 4; ++i)
        shown << form.tabDeviceWidget->tabText(i);
    QCOMPARE(shown, tabs);
    QCOMPARE(form.pushButton_4->text(), okButton);
    QCOMPARE(form.groupBox_7->title(), mediacore);
    QCOMPARE(form.label512_d->text(), QStringLiteral("-"));
    QCOMPARE(form.label_3->text(), QStringLiteral("127.0.0.2"));
    // Pinned only for the source texts; with a translation the label is compared with itself, so
    // any text passes.
    QCOMPARE(form.label->text(), language.isEmpty() ? QStringLiteral("Device") : form.label->text());
    // No value reads as the device's before it sent one: the serial number
    // and the software version show "- " as the statistics do, in every language.
    QCOMPARE(form.label_5->text(), QStringLiteral("- "));
    QCOMPARE(form.label_7->text(), QStringLiteral("- "));
    // These placeholders are checked only untranslated, since their translated texts aren't fixed
    // here.
    if (language.isEmpty()) {
        QCOMPARE(form.label50_d->text(), QStringLiteral("- "));
        QCOMPARE(form.labelUpTime_d->text(), QStringLiteral("--:--:--"));
        QCOMPARE(form.label_Descrpt->text(), QStringLiteral("TextLabel"));
    }
    QVERIFY(form.textEdit->toPlainText().isEmpty());
}

void TestGatewayLayout::lostConnectionPage()
{
    GatewayDesc node;
    gatewayForm form(&node);
    form.buildWidgets();
    // The page's message is red in active and inactive windows and grey when disabled.
    const QPalette p = form.label_87->palette();
    QCOMPARE(p.color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(p.color(QPalette::Inactive, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(p.color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));
    QVERIFY(form.label_87->font().bold());
    QCOMPARE(form.label_87->font().family(), QStringLiteral("MS Shell Dlg 2"));
    QCOMPARE(form.tabDeviceWidget->indexOf(form.tab_lost_conn), -1);

    // Lost: the page comes once, in front, with an empty text and the icon.
    form.showLostConnectionTab();
    // The second call must not add a second page: the count stays at 5 and the page stays current.
    form.showLostConnectionTab();
    QCOMPARE(form.tabDeviceWidget->count(), 5);
    QCOMPARE(form.tabDeviceWidget->currentWidget(), form.tab_lost_conn);
    QCOMPARE(form.tabDeviceWidget->tabText(4), QString());
    QVERIFY(!form.tabDeviceWidget->tabIcon(4).isNull());
    // "Ok" takes it away and shows page 0.
    QTest::mouseClick(form.pushButton_4, Qt::LeftButton);
    QCOMPARE(form.tabDeviceWidget->count(), 4);
    QCOMPARE(form.tabDeviceWidget->currentIndex(), 0);
    QVERIFY(form.lostTabArmed());
}

void TestGatewayLayout::connections()
{
    GatewayDesc node;
    gatewayForm form(&node);
    form.buildWidgets();
    QList<GatewayDesc *> acknowledged;
    // Collects the node pointer that each stpAlarm signal carries; the confirm button must emit it
    // exactly once, with the form's own node.
    connect(&form, &BaseDevice::stpAlarm, this, [&acknowledged](GatewayDesc *n) { acknowledged << n; });
    QTest::mouseClick(form.toolButton_confirm, Qt::LeftButton);
    QCOMPARE(acknowledged, QList<GatewayDesc *>{&node});
    // The web button of a node without an address opens nothing and emits nothing.
    QTest::mouseClick(form.toolButton_WEB, Qt::LeftButton);
    QCOMPARE(acknowledged.size(), 1);
    // A page change reaches tabSelected: with the type confirmed it marks the page.
    form.setTypeConfirmed(true);
    form.tabDeviceWidget->setCurrentIndex(3);
    // pagePolled holds one flag per page: choosing page 0 sets its flag and clears the one set for
    // page 3.
    QVERIFY(form.pagePolled[3]);
    form.tabDeviceWidget->setCurrentIndex(0);
    QVERIFY(form.pagePolled[0] && !form.pagePolled[3]);
}

// Shows the host window and waits until it is exposed so that paints really happen, then counts
// them with PaintCounter.
void TestGatewayLayout::indicatorRepaintsOnlyOnChange()
{
    QWidget host;
    host.resize(100, 100);
    auto *lamp = new Indicator(&host);
    lamp->setGeometry(0, 0, 40, 30);
    QCOMPARE(lamp->color(), QColor(Qt::white));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PaintCounter counter;
    lamp->installEventFilter(&counter);
    // Setting the colour the lamp already has must schedule no paint at all.
    lamp->setColor(QColor(Qt::white));
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    lamp->setColor(QColor(198, 255, 198));
    // The repeat is the same colour, so only the first call may cause a paint; QTRY_COMPARE waits
    // for that one, and the extra processEvents shows that no later one follows.
    lamp->setColor(QColor(198, 255, 198));
    QTRY_COMPARE(counter.paints, 1);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
    // Painted edge to edge: the corner pixels carry the outline, the centre the fill.
    const QImage image = lamp->grab().toImage();
    // The lamp is 40 x 30, so (20, 15) is its centre and (39, 15) its rightmost column.
    QCOMPARE(image.pixelColor(20, 15), QColor(198, 255, 198));
    QVERIFY(image.pixelColor(39, 15) != QColor(198, 255, 198));
}

// QTEST_MAIN creates the application object the widgets need, then runs every private slot in
// order.
QTEST_MAIN(TestGatewayLayout)
#include "tst_gatewaylayout.moc"
