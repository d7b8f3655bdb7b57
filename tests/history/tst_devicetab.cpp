// The tab area and its filter boxes, offscreen.
#include <QAccessible>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextDocument>

#include <QMenu>
#include <QMessageBox>

#include "../app/modaldriver.h"
#include "core/gatewaydesc.h"
#include "gateway/gatewayform.h"
#include "snmp/basedevice.h"
#include "history/devicetab.h"
#include "history/loglistmodel.h"
#include "history/multilistwidget.h"
#include "store/storerows.h"
#include "ui_devicetab.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"
#include "programcatalog.h"

// A device form with nothing behind it; counts what the tab area asks of it.
class FakeForm : public BaseDevice
{
    Q_OBJECT
public:
    explicit FakeForm(GatewayDesc *d) : BaseDevice(d) {}
    void descriptionWork(const QString &) override {}
    void updateDevice(GatewayDesc *) override {}
    void setCurrentTab(int) override {}
    int currentTab() override { return 0; }
    void processSnmpRequestString(int, const QString &, int) override {}
    void applySettings(SettingDialog *) override {}
    void switchTransmit() override { ++switched; }
    void requestTimedOut() override {}
    void startPolling() override {}
    void showLostConnection() override {}
    void restoreConnection() override {}
    void showEventText() override {}
    int switched = 0;
};

// The tab menu without running it.
class DeviceTabTest
{
public:
    static QMenu *menuOf(DeviceTab &tab, int index) { return tab.buildContextMenu(index); }
};

// A gateway form, a XEL-08 form and a plain one docked in a tab area, in tabs
// 2, 3 and 4 after History and Log.
struct DockedForms
{
    GatewayDesc gwNode, xelNode, plainNode;
    XelDesc xelRecord;
    DeviceTab tab; // destroyed first, and the docked forms with it
    gatewayForm *gateway = nullptr;
    XelForm *xel = nullptr;
    FakeForm *plain = nullptr;

    DockedForms()
    {
        gwNode.type = GatewayDesc::Gateway;
        gwNode.name = QStringLiteral("GW");
        xelNode.type = GatewayDesc::Xel;
        xelNode.name = QStringLiteral("XEL");
        xelNode.xelDesc = &xelRecord;
        plainNode.type = GatewayDesc::Gateway;
        plainNode.name = QStringLiteral("Plain");
        gateway = new gatewayForm(&gwNode);
        xel = new XelForm(&xelNode);
        plain = new FakeForm(&plainNode);
        gwNode.form = gateway;
        xelNode.form = xel;
        plainNode.form = plain;
        for (BaseDevice *form : std::initializer_list<BaseDevice *>{gateway, xel, plain})
            form->setTabIndex(tab.addTab(form, form->desc()->name));
    }
    // The forms go with the tab area, or by themselves once in a window of their own.
    ~DockedForms()
    {
        for (BaseDevice *form : std::initializer_list<BaseDevice *>{gateway, xel, plain})
            if (form->ownWindow())
                delete form;
    }
    // Lost, with its lost-connection page closed by the operator.
    void loseAndAcknowledge()
    {
        for (BaseDevice *form : std::initializer_list<BaseDevice *>{gateway, xel}) {
            form->setLostThreshold(1);
            form->setLostConnection(true);
        }
        gateway->sltAcknowlageLostConnGateway();
        xel->sltAcknowlageLostConnXEL();
    }
};

class TestDeviceTab : public QObject
{
    Q_OBJECT
private slots:
    void filterBoxTexts_data();
    void filterBoxTexts();
    void filterBoxCutsToItsWidth();
    void filterBoxesReadAsShown_data();
    void filterBoxesReadAsShown();
    void startState();
    void deviceListFollowsTheNodes();
    void findBuildsABoundQuery();
    void fixedPagesComeBack();
    void deviceTabsIconsAndClosing();
    void deviceTabsReadWithTheirState_data();
    void deviceTabsReadWithTheirState();
    void longNamesCutInTheirTabs_data();
    void longNamesCutInTheirTabs();
    void noMenuOnTheFixedPages();
    void selectedDeviceFormShowsItsPage();
    void leavingTheTabAreaAsksTheForm_data();
    void leavingTheTabAreaAsksTheForm();
    void ownWindowOnTheScreen_data();
    void ownWindowOnTheScreen();
};

static void check(MultiListWidget *box, int row, bool on = true)
{
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    model->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TestDeviceTab::filterBoxTexts_data()
{
    QTest::addColumn<QList<int>>("checkOrder");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("none") << QList<int>{} << QStringLiteral("All") << QList<int>{};
    QTest::newRow("Trap then E1") << QList<int>{4, 0} << QStringLiteral("E1, Trap") << QList<int>{0, 4};
    QTest::newRow("three") << QList<int>{5, 1, 3} << QStringLiteral("D-Channel, Connect, Communication")
                           << QList<int>{1, 3, 5};
}

void TestDeviceTab::filterBoxTexts()
{
    QFETCH(QList<int>, checkOrder);
    QFETCH(QString, shown);
    QFETCH(QList<int>, rows);
    MultiListWidget box;
    box.addItems(HistoryQuery::filterItems(HistoryQuery::GatewayKind));
    box.resize(1000, 24);
    auto *model = qobject_cast<QStandardItemModel *>(box.model());
    for (int r = 0; r < model->rowCount(); ++r) {
        QCOMPARE(model->item(r)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(model->item(r)->checkState(), Qt::Unchecked);
    }
    box.setCheckedTexts({}); // computes the text of an unchecked box
    for (int r : checkOrder)
        check(&box, r);
    QCOMPARE(box.shownText(), shown);
    QCOMPARE(box.checkedRows(), rows);
    box.addItem(QStringLiteral("Late")); // a new item comes unchecked and changes nothing
    QCOMPARE(box.checkedRows(), rows);
}

void TestDeviceTab::filterBoxCutsToItsWidth()
{
    MultiListWidget box;
    box.addItems(HistoryQuery::filterItems(HistoryQuery::AllKind));
    box.setMinimumWidth(0);
    box.resize(1000, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setCheckedTexts(HistoryQuery::filterItems(HistoryQuery::AllKind));
    const QString full = box.shownText();
    QVERIFY(!full.endsWith(QStringLiteral("...")));
    const QFontMetrics fm(box.font());
    box.resize(120, 24);
    QVERIFY(box.shownText().endsWith(QStringLiteral("...")));
    QVERIFY(full.startsWith(box.shownText().chopped(3)));
    QVERIFY(fm.horizontalAdvance(box.shownText()) <= 120 - 26);
    box.resize(20, 24); // not even "..." fits
    QCOMPARE(box.shownText(), QStringLiteral("..."));
    box.resize(1000, 24);
    QCOMPARE(box.shownText(), full);
}

// What a screen reader reads of the filter boxes: what each shows ("All",
// the checked items, cut as shown), never its first item, in each language;
// the box still opens its list by its accessible press.
void TestDeviceTab::filterBoxesReadAsShown_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"", "uk", "ru"})
        QTest::newRow(*language ? language : "en") << QString::fromLatin1(language);
}

void TestDeviceTab::filterBoxesReadAsShown()
{
    QFETCH(QString, language);
    const ProgramCatalog catalog(language);
    QVERIFY(catalog.loaded(language));
    DeviceTab tab;
    tab.resize(1300, 600);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    const auto read = [](MultiListWidget *box) {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(box);
        return spoken ? spoken->text(QAccessible::Name) : QStringLiteral("(not published)");
    };
    MultiListWidget *all = tab.allFilterBox;
    QCOMPARE(all->shownText(), QStringLiteral("All"));
    QCOMPARE(read(all), QStringLiteral("All"));
    QCOMPARE(QAccessible::queryAccessibleInterface(all)->role(), QAccessible::ComboBox);
    // Each box labelled by its caption, which a screen reader reads with it
    // (the words it shows alone are the same "All" for both): the event
    // filter's follows the box on show.
    const auto caption = [](QWidget *box) {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(box);
        const auto labels = spoken ? spoken->relations(QAccessible::Label)
                                   : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
        return labels.isEmpty() ? QStringLiteral("(none)") : labels.first().first->text(QAccessible::Name);
    };
    QCOMPARE(caption(tab.ui->comboBox_dev), tab.ui->label->text());
    QCOMPARE(caption(all), tab.ui->label_2->text());
    QCOMPARE(tab.ui->label->text(), QCoreApplication::translate("devTab", "Device:"));
    QCOMPARE(tab.ui->label_2->text(), QCoreApplication::translate("devTab", "Event:"));
    GatewayDesc xelNode;
    xelNode.type = GatewayDesc::Xel;
    xelNode.name = QStringLiteral("XEL");
    tab.addDeviceToCombo(&xelNode);
    tab.ui->comboBox_dev->setCurrentIndex(1);
    QCOMPARE(tab.currentFilterBox, tab.xelFilterBox);
    QCOMPARE(caption(tab.xelFilterBox), tab.ui->label_2->text());
    QCOMPARE(caption(all), QStringLiteral("(none)"));
    tab.ui->comboBox_dev->setCurrentIndex(0);
    QCOMPARE(caption(all), tab.ui->label_2->text());
    check(all, 4);
    check(all, 0);
    QCOMPARE(read(all), QStringLiteral("E1, Trap"));
    // The XEL-08 box: its translated item, and a text cut to the box's width.
    MultiListWidget *xel = tab.xelFilterBox;
    tab.xelFilterBox->show();
    xel->resize(1000, xel->height());
    check(xel, 0);
    check(xel, xel->count() - 1);
    const QString cts = tab.tr("CTS");
    QCOMPARE(read(xel), QStringLiteral("Loop, ") + cts);
    xel->setCheckedTexts(HistoryQuery::filterItems(HistoryQuery::XelKind));
    xel->resize(120, xel->height());
    QVERIFY(xel->shownText().endsWith(QStringLiteral("...")));
    QCOMPARE(read(xel), xel->shownText());
    // Pressed, the box opens its list, which a screen reader finds below it.
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(all);
    QCOMPARE(spoken->childCount(), 1);
    QCOMPARE(spoken->child(0)->object(), all->view());
    QVERIFY(spoken->actionInterface());
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(all->view()->isVisible());
    QVERIFY(spoken->state().expanded);
    all->hidePopup();
    QTRY_VERIFY(!all->view()->isVisible());
}

void TestDeviceTab::startState()
{
    DeviceTab tab;
    QCOMPARE(tab.count(), 2);
    QCOMPARE(tab.widget(0), tab.ui->tab);
    QCOMPARE(tab.widget(1), tab.ui->tab_2);
    QVERIFY(tab.historyShown && tab.logShown);
    QCOMPARE(tab.filterKind, 2);
    QCOMPARE(tab.currentFilterBox, tab.allFilterBox);
    QVERIFY(!tab.allFilterBox->isHidden());
    QVERIFY(tab.gatewayFilterBox->isHidden() && tab.xelFilterBox->isHidden());
    QCOMPARE(tab.allFilterBox->count(), 12);
    QCOMPARE(tab.xelFilterBox->count(), 9);
    QCOMPARE(tab.gatewayFilterBox->count(), 6);
    QCOMPARE(tab.ui->comboBox_dev->count(), 1);
    QCOMPARE(tab.ui->comboBox_dev->itemText(0), QStringLiteral("All"));
    QCOMPARE(tab.ui->dateTimeEdit->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    QCOMPARE(tab.ui->dateTimeEdit_2->dateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    QCOMPARE(tab.ui->pushButton_Print->text(), QStringLiteral("Export"));
}

void TestDeviceTab::deviceListFollowsTheNodes()
{
    DeviceTab tab;
    GatewayDesc gw, xel, twin, object;
    gw.name = QStringLiteral("Same");
    gw.type = GatewayDesc::Gateway;
    twin.name = QStringLiteral("Same");
    twin.type = GatewayDesc::Converter;
    xel.name = QStringLiteral("Xel");
    xel.type = GatewayDesc::Xel;
    object.type = GatewayDesc::Object;
    for (GatewayDesc *d : {&gw, &xel, &twin, &object})
        tab.addDeviceToCombo(d);
    QComboBox *combo = tab.ui->comboBox_dev;
    QCOMPARE(combo->count(), 4); // objects are never listed

    // Switching keeps each box's check marks.
    combo->setCurrentIndex(1);
    QCOMPARE(tab.filterKind, 0);
    QCOMPARE(tab.currentFilterBox, tab.gatewayFilterBox);
    check(tab.gatewayFilterBox, 2);
    combo->setCurrentIndex(2);
    QCOMPARE(tab.filterKind, 1);
    QVERIFY(!tab.xelFilterBox->isHidden() && tab.gatewayFilterBox->isHidden());
    combo->setCurrentIndex(0);
    QCOMPARE(tab.filterKind, 2);
    combo->setCurrentIndex(3);
    QCOMPARE(tab.currentFilterBox, tab.gatewayFilterBox);
    QCOMPARE(tab.gatewayFilterBox->checkedRows(), QList<int>{2});

    // Removing the second of two devices with one name removes its own entry.
    tab.removeDeviceFromCombo(&twin);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemData(1).value<GatewayDesc *>(), &gw);
    xel.name = QStringLiteral("Renamed");
    tab.renameDeviceInCombo(&xel);
    QCOMPARE(combo->itemText(2), QStringLiteral("Renamed"));
}

void TestDeviceTab::findBuildsABoundQuery()
{
    DeviceTab tab;
    GatewayDesc xel;
    xel.name = QStringLiteral("X'; DROP TABLE logdata; --");
    xel.type = GatewayDesc::Xel;
    xel.id = 42;
    tab.addDeviceToCombo(&xel);
    tab.ui->comboBox_dev->setCurrentIndex(1);
    check(tab.xelFilterBox, 8); // CTS checked first
    check(tab.xelFilterBox, 0); // then Loop
    tab.ui->dateTimeEdit->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3)));
    tab.ui->dateTimeEdit_2->setDateTime(QDateTime(QDate(2024, 3, 6), QTime(23, 59, 59)));
    QSignalSpy spy(&tab, &DeviceTab::hist_request);
    QTest::mouseClick(tab.ui->pushButton_2, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    const SqlStatement q = spy.first().first().value<SqlStatement>();
    QCOMPARE(q.text, QStringLiteral("SELECT * FROM logdata where date >= ?  and date <= ? and ((type >= 42 and type <= 48)"
                                    " or (type >= 77 and type <= 79)) and id == ?"));
    QCOMPARE(q.values, (QVariantList{QStringLiteral("2024-03-05T01:02:03"), QStringLiteral("2024-03-06T23:59:59"), 42}));
}

void TestDeviceTab::fixedPagesComeBack()
{
    DeviceTab tab;
    LogListModel history, log;
    tab.setLogModels(&history, &log);
    QCOMPARE(tab.ui->textEdit->model(), &history);
    QSignalSpy cleared(&log, &QAbstractItemModel::modelReset);
    QTest::mouseClick(tab.ui->pushButton_3, Qt::LeftButton);
    QCOMPARE(cleared.size(), 1);

    tab.removeRootTab(0); // History
    QVERIFY(!tab.historyShown);
    QCOMPARE(tab.widget(0), tab.ui->tab_2);
    tab.showHistoryTabs();
    QCOMPARE(tab.widget(0), tab.ui->tab);
    QCOMPARE(tab.currentIndex(), 0);
    QCOMPARE(tab.count(), 2);
    tab.removeRootTab(0);
    tab.removeRootTab(0);
    QCOMPARE(tab.count(), 0);
    tab.showHistoryTabs();
    QCOMPARE(tab.widget(1), tab.ui->tab_2);
    QCOMPARE(tab.tabText(0), QStringLiteral("History"));
}

void TestDeviceTab::deviceTabsIconsAndClosing()
{
    DeviceTab tab;
    GatewayDesc a, b;
    a.name = QStringLiteral("A");
    a.type = GatewayDesc::Gateway;
    b.name = QStringLiteral("B");
    b.type = GatewayDesc::Gateway;
    auto *formA = new FakeForm(&a);
    auto *formB = new FakeForm(&b);
    a.form = formA;
    b.form = formB;
    formA->setTabIndex(tab.addTab(formA, a.name));
    formB->setTabIndex(tab.addTab(formB, b.name));
    tab.setCurrentIndex(3);
    QVERIFY(formA->switched > 0); // the form that is not current stops its detail polling

    const auto iconKey = [&tab](QWidget *w) { return tab.tabIcon(tab.indexOf(w)).cacheKey(); };
    tab.setTabStateIcon(&a);
    QCOMPARE(iconKey(formA), tab.iconNormal.cacheKey());
    formA->setAlarmFlags(0x10);
    tab.setTabStateIcon(&a);
    QCOMPARE(iconKey(formA), tab.iconAlarm.cacheKey());
    a.stopComm = false; // stopped wins over an alarm
    tab.setTabStateIcon(&a);
    QCOMPARE(iconKey(formA), tab.iconStopped.cacheKey());

    a.name = QStringLiteral("A2");
    tab.renameDeviceInCombo(&a);
    QCOMPARE(tab.tabText(tab.indexOf(formA)), QStringLiteral("A2"));

    tab.setTabColor(2, Qt::red);
    QCOMPARE(tab.tabBar()->tabTextColor(2), QColor(Qt::red));
    tab.setTabColor(99, Qt::red); // no such tab: nothing happens

    const int before = formA->switched;
    tab.removeRootTab(tab.indexOf(formA));
    QCOMPARE(formA->tabIndex(), -1);
    QVERIFY(formA->switched > before);
    QCOMPARE(tab.indexOf(formA), -1);
    tab.setTabStateIcon(&a); // not a tab any more: left alone
    delete formA;
    delete formB;
}

void TestDeviceTab::deviceTabsReadWithTheirState_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("lost");
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<QString>("ended");
    QTest::newRow("English") << "" << "Alarm" << "Connection lost" << "Communication stopped"
                             << "Alarm ended, not confirmed";
    QTest::newRow("Ukrainian") << "uk" << QString::fromUtf8("Тривога") << QString::fromUtf8("Зв'язок втрачено")
                               << QString::fromUtf8("Зв'язок зупинено")
                               << QString::fromUtf8("Тривога скінчилася, не підтверджена");
    QTest::newRow("Russian") << "ru" << QString::fromUtf8("Тревога") << QString::fromUtf8("Связь потеряна")
                             << QString::fromUtf8("Связь остановлена")
                             << QString::fromUtf8("Тревога закончилась, не подтверждена");
}

// A device's tab is read by the device's whole name (not the name cut to the
// tab) and the state its dot shows, in each language, a blinking tab whose
// alarm has ended as one not confirmed yet; a rename keeps the state.
void TestDeviceTab::deviceTabsReadWithTheirState()
{
    QFETCH(QString, language);
    QFETCH(QString, alarm);
    QFETCH(QString, lost);
    QFETCH(QString, stopped);
    QFETCH(QString, ended);
    const ProgramCatalog catalog(language);
    QVERIFY(catalog.loaded(language));
    DeviceTab tab;
    GatewayDesc node;
    node.type = GatewayDesc::Gateway;
    node.name = QStringLiteral("East gateway of the second floor, room 214");
    auto *form = new FakeForm(&node);
    const auto cleanup = qScopeGuard([form] { delete form; });
    node.form = form;
    form->setTabIndex(tab.addTab(form, node.name));
    QVERIFY(tab.tabText(tab.indexOf(form)).endsWith(QChar(0x2026)));
    const auto read = [&] {
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tab.tabBar());
        QAccessibleInterface *spoken = bar ? bar->child(tab.indexOf(form)) : nullptr;
        return spoken ? spoken->text(QAccessible::Name) : QStringLiteral("(not published)");
    };
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), node.name);
    node.alarmOn = true;
    form->setAlarmFlags(0x10);
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), node.name + QStringLiteral(", ") + alarm);
    form->setAlarmFlags(0); // the alarm's conditions end; the tab still blinks
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), node.name + QStringLiteral(", ") + ended);
    node.alarmOn = false; // confirmed
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), node.name);
    node.alarmOn = true;
    form->setAlarmFlags(0x10 | BaseDevice::LostBit);
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), node.name + QStringLiteral(", ") + lost);
    node.stopComm = false; // the grey dot, whatever the alarm
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), node.name + QStringLiteral(", ") + stopped);
    node.name = QStringLiteral("East");
    tab.renameDeviceInCombo(&node);
    QCOMPARE(read(), QStringLiteral("East, ") + stopped);
    node.stopComm = true;
    node.alarmOn = false;
    form->setAlarmFlags(0);
    tab.setTabStateIcon(&node);
    QCOMPARE(read(), QStringLiteral("East"));
    QCOMPARE(tab.tabText(tab.indexOf(form)), QStringLiteral("East"));
}

void TestDeviceTab::longNamesCutInTheirTabs_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("255 wide letters") << QString(255, QChar(0x0428));
    QTest::newRow("255 narrow letters") << QString(255, QLatin1Char('i'));
    QTest::newRow("markup") << QStringLiteral("<b>Gateway</b> ").repeated(20);
}

// A device tab shows its name cut with "…" past a bound and whole in its
// tooltip, so that the tab bar shows History, Log and the device's tab in a
// tab area of the main window's first width; a rename and a font change cut
// it anew.
void TestDeviceTab::longNamesCutInTheirTabs()
{
    QFETCH(QString, name);
    DeviceTab tab;
    tab.resize(1000, 600);
    GatewayDesc node;
    node.type = GatewayDesc::Gateway;
    node.name = name;
    auto *form = new FakeForm(&node);
    node.form = form;
    form->setTabIndex(tab.addTab(form, node.name));
    tab.setCurrentIndex(2);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTabBar *bar = tab.tabBar();
    const auto check = [&](const QString &shownName) {
        const int index = tab.indexOf(form);
        const QString text = tab.tabText(index);
        const QFontMetrics fm(bar->font());
        if (fm.horizontalAdvance(shownName) > fm.averageCharWidth() * DeviceTab::DeviceTabLetters) {
            QVERIFY(text.endsWith(QChar(0x2026)));
            QVERIFY(shownName.startsWith(text.chopped(1)));
            QVERIFY(fm.horizontalAdvance(text) <= fm.averageCharWidth() * DeviceTab::DeviceTabLetters);
        } else {
            QCOMPARE(text, shownName);
        }
        QCOMPARE(bar->tabData(index).toString(), shownName);
        const QString tip = tab.tabToolTip(index);
        QVERIFY(tip == shownName || tip == Qt::convertFromPlainText(shownName, Qt::WhiteSpaceNormal));
        QCoreApplication::processEvents();
        for (int i = 0; i < tab.count(); ++i)
            QVERIFY2(bar->tabRect(i).left() >= 0 && bar->tabRect(i).right() < bar->width(), qPrintable(tab.tabText(i)));
        QCOMPARE(tab.tabText(0), QStringLiteral("History"));
        QCOMPARE(tab.tabText(1), QStringLiteral("Log"));
    };
    const auto cleanup = qScopeGuard([form] { delete form; });
    check(name);
    if (QTest::currentTestFailed())
        return;
    node.name = QStringLiteral("A2");
    tab.renameDeviceInCombo(&node);
    check(QStringLiteral("A2"));
    if (QTest::currentTestFailed())
        return;
    node.name = name;
    tab.renameDeviceInCombo(&node);
    check(name);
    if (QTest::currentTestFailed())
        return;
    QFont larger = tab.font();
    larger.setPointSize(larger.pointSize() + 4);
    tab.setFont(larger);
    QCoreApplication::processEvents();
    check(name);
}

void TestDeviceTab::noMenuOnTheFixedPages()
{
    DeviceTab tab;
    tab.resize(800, 600);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    const QPoint onHistory = tab.tabBar()->mapTo(&tab, tab.tabBar()->tabRect(0).center());
    const QPoint onLog = tab.tabBar()->mapTo(&tab, tab.tabBar()->tabRect(1).center());
    for (const QPoint &p : {onHistory, onLog, QPoint(400, 400)})
        tab.respConextMenu(p); // would block in the menu's loop if one were opened
    QVERIFY(!tab.contextMenu);
    QCOMPARE(tab.menuFormKind, 0);
}

void TestDeviceTab::selectedDeviceFormShowsItsPage()
{
    DockedForms d;
    d.loseAndAcknowledge();
    QVERIFY(!d.gateway->view().lostPageShown);
    QVERIFY(!d.xel->pages().contains(int(XelForm::LostPage)));
    QSignalSpy switched(&d.tab, &DeviceTab::sgnlSwitchTree);

    // A lost device's form, selected, brings its lost-connection page back to the
    // front, and the tree follows to its node.
    d.tab.setCurrentIndex(d.tab.indexOf(d.gateway));
    QVERIFY(d.gateway->view().lostPageShown);
    QCOMPARE(d.gateway->currentTab(), 4);
    d.tab.setCurrentIndex(d.tab.indexOf(d.xel));
    QCOMPARE(d.xel->currentPage(), int(XelForm::LostPage));
    // A plain page stops its polling as a hidden one and moves no tree.
    const int plainSwitched = d.plain->switched;
    d.tab.setCurrentIndex(d.tab.indexOf(d.plain));
    QVERIFY(d.plain->switched > plainSwitched);
    QCOMPARE(switched.size(), 2);
    QCOMPARE(switched.at(0).first().value<GatewayDesc *>(), &d.gwNode);
    QCOMPARE(switched.at(1).first().value<GatewayDesc *>(), &d.xelNode);

    // The device forms' tabs have a menu, a plain page's none.
    QVERIFY(DeviceTabTest::menuOf(d.tab, d.tab.indexOf(d.gateway)));
    QCOMPARE(d.tab.menuFormKind, int(BaseDevice::Kind::Gateway));
    QVERIFY(DeviceTabTest::menuOf(d.tab, d.tab.indexOf(d.xel)));
    QCOMPARE(d.tab.menuFormKind, int(BaseDevice::Kind::Xel));
    QVERIFY(!DeviceTabTest::menuOf(d.tab, d.tab.indexOf(d.plain)));
}

void TestDeviceTab::leavingTheTabAreaAsksTheForm_data()
{
    QTest::addColumn<bool>("xel");
    QTest::addColumn<bool>("ownWindow"); // "Open on the new window", else the tab's close button
    QTest::addColumn<int>("answer");     // to the question, when one is asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stays");
    QTest::newRow("XEL-08 closed, Cancel") << true << false << int(QMessageBox::Cancel) << true << true;
    QTest::newRow("XEL-08 closed, OK") << true << false << int(QMessageBox::Ok) << true << false;
    QTest::newRow("XEL-08 to a window, Cancel") << true << true << int(QMessageBox::Cancel) << true << true;
    QTest::newRow("XEL-08 to a window, OK") << true << true << int(QMessageBox::Ok) << true << false;
    QTest::newRow("gateway closed") << false << false << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("gateway to a window") << false << true << int(QMessageBox::Cancel) << false << false;
}

void TestDeviceTab::leavingTheTabAreaAsksTheForm()
{
    QFETCH(bool, xel);
    QFETCH(bool, ownWindow);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stays);
    DockedForms d;
    BaseDevice *form = xel ? static_cast<BaseDevice *>(d.xel) : d.gateway;
    d.xel->setEdited(true); // settings typed and not sent: a XEL-08 form asks first
    const int tabIndex = form->tabIndex();

    ModalDriver driver({[answer](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        box->button(QMessageBox::StandardButton(answer))->click();
    }});
    const int index = d.tab.indexOf(form);
    if (ownWindow) {
        QVERIFY(DeviceTabTest::menuOf(d.tab, index));
        d.tab.createForm();
        QCOMPARE(d.tab.menuFormKind, 0);
    } else {
        d.tab.removeRootTab(index);
    }
    QCOMPARE(driver.done(), asked ? 1 : 0);
    QCOMPARE(d.tab.indexOf(form) >= 0, stays);
    QCOMPARE(form->tabIndex(), stays ? tabIndex : -1);
    QCOMPARE(form->ownWindow(), ownWindow && !stays);
    QCOMPARE(form->parent() == nullptr, ownWindow && !stays);
    if (xel && !stays)
        QVERIFY(!d.xel->edited()); // the typed settings gave way to the stored ones
}

// "Open on the new window" opens the form over the tab area, wholly on the
// screen that holds the main window (title bar included): a window that does
// not fit there is pushed in and, larger than the screen, shrunk. Closed, the
// form leaves no tab and no window behind and can be docked again. (The test
// runs on two screens side by side, of 1366 x 768 and 1920 x 1080.)
void TestDeviceTab::ownWindowOnTheScreen_data()
{
    QTest::addColumn<bool>("xel");
    QTest::addColumn<int>("screen");       // that holds the main window
    QTest::addColumn<QPointF>("windowAt"); // the main window's place, in its screen's free areas
    QTest::addColumn<QPointF>("tabAt");    // the tab area's place in the main window, in free areas
    QTest::addColumn<QSizeF>("tabSize");   // in free areas
    QTest::addColumn<QString>("expected"); // "over the tab", "pushed in", "shrunk"
    for (bool xel : {false, true}) {
        const char *kind = xel ? "XEL-08" : "gateway";
        QTest::addRow("%s, tab area at the window's corner", kind)
            << xel << 1 << QPointF(0.05, 0.1) << QPointF(0, 0) << QSizeF(0.6, 0.7) << "over the tab";
        QTest::addRow("%s, tab area inside the window", kind)
            << xel << 1 << QPointF(0.05, 0.05) << QPointF(0.2, 0.1) << QSizeF(0.6, 0.7) << "over the tab";
        QTest::addRow("%s, tab area off the bottom right", kind)
            << xel << 0 << QPointF(0.3, 0.4) << QPointF(0.2, 0.2) << QSizeF(0.7, 0.7) << "pushed in";
        QTest::addRow("%s, tab area reaching into the next screen", kind)
            << xel << 0 << QPointF(0.4, 0.1) << QPointF(0.5, 0.1) << QSizeF(0.7, 0.8) << "pushed in";
        QTest::addRow("%s, tab area off the left of the right screen", kind)
            << xel << 1 << QPointF(-0.1, 0.2) << QPointF(0, 0) << QSizeF(0.6, 0.6) << "pushed in";
        QTest::addRow("%s, tab area above the top", kind)
            << xel << 1 << QPointF(0.1, -0.2) << QPointF(0.1, 0.05) << QSizeF(0.6, 0.7) << "pushed in";
        QTest::addRow("%s, tab area larger than the screen", kind)
            << xel << 1 << QPointF(-0.2, -0.3) << QPointF(0.1, 0.1) << QSizeF(2, 2) << "shrunk";
    }
}

void TestDeviceTab::ownWindowOnTheScreen()
{
    QFETCH(bool, xel);
    QFETCH(int, screen);
    QFETCH(QPointF, windowAt);
    QFETCH(QPointF, tabAt);
    QFETCH(QSizeF, tabSize);
    QFETCH(QString, expected);
    if (QGuiApplication::screens().size() < 2)
        QSKIP("the offscreen platform has one screen only");
    const QRect available = QGuiApplication::screens().at(screen)->availableGeometry();
    const auto scaled = [&available](qreal x, qreal y) {
        return QPoint(qRound(x * available.width()), qRound(y * available.height()));
    };
    QWidget mainWindow; // outlives the tab area, which leaves it first
    DockedForms d;
    d.tab.setParent(&mainWindow);
    const QPoint tabCorner = scaled(tabAt.x(), tabAt.y());
    const QPoint tabExtent = scaled(tabSize.width(), tabSize.height());
    d.tab.setGeometry(QRect(tabCorner, QSize(tabExtent.x(), tabExtent.y())));
    // Most of the main window lies on its screen.
    mainWindow.setGeometry(QRect(available.topLeft() + scaled(windowAt.x(), windowAt.y()),
                                 QSize(tabCorner.x() + tabExtent.x(), tabCorner.y() + tabExtent.y())));
    mainWindow.show();
    QCOMPARE(mainWindow.screen(), QGuiApplication::screens().at(screen));
    BaseDevice *form = xel ? static_cast<BaseDevice *>(d.xel) : d.gateway;
    d.tab.setCurrentIndex(d.tab.indexOf(form));
    QCoreApplication::processEvents();
    const QPoint tabOnScreen = d.tab.mapToGlobal(QPoint(0, 0));

    QVERIFY(DeviceTabTest::menuOf(d.tab, d.tab.indexOf(form)));
    d.tab.createForm();
    QVERIFY(form->ownWindow());
    QVERIFY(form->isVisible() && form->isWindow());
    QCOMPARE(d.tab.indexOf(form), -1);
    const QRect frame = form->frameGeometry();
    const QString placed = QStringLiteral("frame %1,%2 %3x%4, tab area at %5,%6, free area %7,%8 %9x%10")
                               .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                               .arg(tabOnScreen.x()).arg(tabOnScreen.y())
                               .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height());
    QVERIFY2(available.contains(frame), qPrintable(placed));
    if (expected == QLatin1String("over the tab")) {
        QVERIFY2(frame.topLeft() == tabOnScreen, qPrintable(placed));
    } else if (expected == QLatin1String("shrunk")) {
        QVERIFY2(frame == available, qPrintable(placed));
    } else {
        // Moved no further than onto the screen.
        const QPoint nearest(qBound(available.left(), tabOnScreen.x(), available.right() + 1 - frame.width()),
                             qBound(available.top(), tabOnScreen.y(), available.bottom() + 1 - frame.height()));
        QVERIFY2(frame.topLeft() == nearest, qPrintable(placed));
        QVERIFY2(frame.topLeft() != tabOnScreen, qPrintable(placed));
    }

    // Closed, the window is gone and so is its tab; the tab area docks the form
    // again as the tree's double-click does.
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QVERIFY(!form->ownWindow());
    QCOMPARE(form->ownWindowPos(), frame.topLeft());
    QCOMPARE(d.tab.indexOf(form), -1);
    form->setWindowFlags(Qt::Widget);
    form->setTabIndex(d.tab.addTab(form, form->desc()->name));
    d.tab.setCurrentIndex(form->tabIndex());
    QCoreApplication::processEvents();
    QVERIFY(!form->isWindow());
    QVERIFY(form->isVisible());
    QCOMPARE(d.tab.currentWidget(), static_cast<QWidget *>(form));
}

QTEST_MAIN(TestDeviceTab)
#include "tst_devicetab.moc"
