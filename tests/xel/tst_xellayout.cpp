// The XEL-08 window's designer form against its layout tables: pages, objects
// with their kinds, grid cells, texts, limits, connections and the focus chain.
#undef QT_NO_CAST_FROM_ASCII // the tables below are written with plain literals
#include <QDate>
#include <QTest>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include "forms/pagescroll.h"
#include "core/gatewaydesc.h"
#include "xel/xelform_ui.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"

namespace {

// Records the form's slots that the layout's connections reach.
class SlotHost : public QWidget
{
    Q_OBJECT
public:
    // Each slot appends a fixed tag rather than its own name (on_pushButton_3_clicked records
    // "save", sltCancelData records "reset"). A test clears this list, drives widgets, then
    // compares the whole list, so both which slots ran and in what order are checked.
    QStringList calls;
public slots:
    void on_acknowledge_clicked() { calls << "on_acknowledge_clicked"; }
    void on_formOpenWeb() { calls << "on_formOpenWeb"; }
    void on_pushButton_3_clicked() { calls << "save"; }
    void tabSelected(int) { calls << "tabSelected"; }
    void syncTime() { calls << "syncTime"; }
    void on_toolButton_St1(bool) { calls << "St1"; }
    void on_toolButton_St2(bool) { calls << "St2"; }
    void on_toolButton_St3(bool) { calls << "St3"; }
    void on_toolButton_St4(bool) { calls << "St4"; }
    // Every setting edit is expected to end up here: connections() wants "changed" after the SNMP
    // box's own slot and after a typed key, but not after a text set by the program.
    void sltChangeSetting() { calls << "changed"; }
    void statReset() { calls << "statReset"; }
    void sltCancelData() { calls << "reset"; }
    void sltAcknowlageLostConnXEL() { calls << "ack"; }
    void on_checkBoxSettingsProtocolsSNMP_toggled(bool) { calls << "snmpToggled"; }
    void on_spinBoxKDT_valueChanged(int) { calls << "kdt"; }
};

// Returns the object name of whatever sits at (row, column). A grid is read by position. A form
// layout is read by row, with column 0 as the label role and any other column as the field role.
// Any other layout, such as a box, uses only row as the item index, so box entries in the tables
// give the index as row with column 0. A null layout or an empty cell gives an empty string.
QString cellName(QLayout *layout, int row, int column)
{
    QLayoutItem *item = nullptr;
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        item = grid->itemAtPosition(row, column);
    else if (auto *form = qobject_cast<QFormLayout *>(layout))
        item = form->itemAt(row, column == 0 ? QFormLayout::LabelRole : QFormLayout::FieldRole);
    else if (layout)
        item = layout->itemAt(row);
    // An empty cell yields "" rather than a crash, so a table row naming something there fails
    // with an empty actual value.
    if (!item)
        return QString();
    if (item->widget())
        return item->widget()->objectName();
    if (item->layout())
        return item->layout()->objectName();
    // Any item holding neither a widget nor a layout is reported as "<spacer>", as gridLayout_7
    // 0.0 expects.
    return QStringLiteral("<spacer>");
}

// Gives the visible text for the kinds the objects table checks. QAbstractButton covers push,
// tool, check and radio buttons, and a group box gives its title. Spin boxes, combo boxes and
// other kinds return "", which is why their rows carry an empty text.
QString textOf(QObject *o)
{
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return e->text();
    return QString();
}

// The next widget of the chain that is not a part of `w` itself.
QWidget *nextStop(QWidget *w)
{
    // Composite widgets own inner widgets that also sit in the focus chain (a spin box's line
    // edit, for instance). Skipping w's descendants lets the chain be compared widget to widget.
    // The loop stops at null or when it wraps back to w.
    QWidget *n = w->nextInFocusChain();
    while (n && n != w && w->isAncestorOf(n))
        n = n->nextInFocusChain();
    return n;
}

} // namespace

// Each test builds its own SlotHost and Ui::XelForm, so no state carries between tests. The
// data-driven pairs objects and cells rebuild the whole form for every table row.
class TestXelLayout : public QObject
{
    Q_OBJECT
private slots:
    void pagesOfTheRecord();
    void objects_data();
    void objects();
    void cells_data();
    void cells();
    void limitsAndItems();
    void connections();
    void focusChain();
    void formShowsThreePagesAndBuildsLazily();
};

// Checks the top-level window properties and the six pages in order. Every page, including the
// last one with an empty title, must carry an icon.
void TestXelLayout::pagesOfTheRecord()
{
    SlotHost host;
    Ui::XelForm ui;
    ui.setupUi(&host);
    QCOMPARE(host.objectName(), "XelForm");
    QCOMPARE(host.size(), QSize(988, 630));
    QCOMPARE(host.minimumSize(), QSize(988, 107));
    QCOMPARE(host.font().pointSize(), 8);
    QCOMPARE(host.windowTitle(), "Fill in the device settings");
    const QStringList titles{"Monitoring", "Statistics", "Settings", "CTS", "Electricity meter", ""};
    const QStringList pages{"tab", "tab_2", "Tab2", "tab_3", "tab_EM", "tab_lost_conn"};
    // The count is compared before the loop, so indexes 0..5 into the page lists and the tab
    // widget stay in range.
    QCOMPARE(ui.tabWidget->count(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(ui.tabWidget->widget(i)->objectName(), pages.at(i));
        QCOMPARE(ui.tabWidget->tabText(i), titles.at(i));
        QVERIFY(!ui.tabWidget->tabIcon(i).isNull());
    }
    QCOMPARE(ui.tabWidget->currentIndex(), 0);
    QCOMPARE(ui.tab_3->accessibleName(), "CTS");
    QVERIFY(host.calls.isEmpty()); // building the form selects no page
    // The splitter holds the pages above the log view.
    QCOMPARE(ui.splitter->orientation(), Qt::Vertical);
    QCOMPARE(ui.splitter->widget(0), ui.tabWidget);
    QCOMPARE(ui.splitter->widget(1), ui.textEdit);
    QVERIFY(ui.textEdit->isReadOnly());
    // The item at index 1 of the top row has stretch factor 1 and so takes the spare width. Index
    // 0 is label_ST, per the cells table.
    QCOMPARE(ui.horizontalLayout->stretch(1), 1);
}

void TestXelLayout::objects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    // The row tag is the object name, so a failing row is reported by the widget's name. readOnly
    // defaults to false and is only compared when the object is a QLineEdit.
    const auto row = [](const char *name, const char *kind, const QString &text, bool ro = false) {
        QTest::newRow(name) << QString(name) << QString(kind) << text << ro;
    };
    row("labelName", "QLabel", "Device");
    row("toolButton_confirm", "QToolButton", "...");
    row("groupBox", "QGroupBox", "Loop");
    row("label_2", "QLabel", "Name:");
    row("lineEditSt3", "QLineEdit", "", true);
    row("toolButton_St2", "QToolButton", "");
    row("checkBox_snd4", "QCheckBox", "");
    row("label_6", "QLabel", "Auxiliary power output operating mode");
    row("label_7", "QLabel", "Disconnect power supply of loops [2..15] seconds ");
    row("ButtonDisPower", "QPushButton", "Disable");
    row("groupBox_6", "QGroupBox", "%, °C, V");
    row("label_18", "QLabel", "Lower \nthreshold:");
    row("label_22", "QLabel", "Temperature, °C");
    row("lineEditBtrCrr", "QLineEdit", "", true);
    row("doubleSpinBoxBtrUpr", "QDoubleSpinBox", "");
    row("groupBox_2", "QGroupBox", "Input monitoring 220V");
    row("lineEdit220V2St", "QLineEdit", "", true);
    row("label_32", "QLabel", "Description");
    // The kind column is matched against the meta-object class name, not the object name, so this
    // one is expected to be a line edit.
    row("label_Description", "QLineEdit", "");
    row("pushButton_3", "QPushButton", "Save");
    row("pushButton_2", "QPushButton", "Reset");
    row("groupBox_Time", "QGroupBox", "Time");
    row("lineEdit_uptime", "QLineEdit", "---", true);
    row("pushButton_TimeSync", "QPushButton", "Synchronize");
    row("labelPower", "QLabel", "Main power supply:");
    row("lineEditStatStub4", "QLineEdit", "---", true);
    row("labelStatBatery", "QLabel", "Battery voltage:");
    row("lineEditStatusMonEther", "QLineEdit", "Stopped", true);
    row("lineEdit_statusSPI", "QLineEdit", "Not supported", true);
    row("lineEdit_statusSNMP", "QLineEdit", "In progress:      OK - 0          Errors - 0", true);
    row("labelServiceEthernet", "QLabel", "Dozidez status (Ethernet):");
    row("pushButton_7", "QPushButton", "Reset statistics ");
    row("groupBox_3", "QGroupBox", "General");
    row("lineEditSettingsSerialNumber", "QLineEdit", "00:NO:__:IN:FO:00", true);
    row("lineEditSettingsFwVersion", "QLineEdit", "_NOT_RECEIVED_", true);
    row("labelSettingsAuthenticationLogin_2", "QLabel", "User  login:");
    row("checkBoxSettingsProtocolsMonitorGPRS", "QCheckBox", "Registration on the Dozidez server using GPRS communication");
    row("checkBoxSettingsProtocolsTelnet", "QCheckBox", "Support for Telnet data translation - RS232");
    row("toolButtonSettingsProtocolsTelnetCOM", "QToolButton", "...");
    row("pushButton_Reboot", "QPushButton", "Reboot");
    row("groupBox_5", "QGroupBox", "Temperature sensors");
    row("label_6Sens", "QLabel", "Sensors number ");
    row("pushButton_CTS", "QPushButton", "Save");
    row("label_12", "QLabel", "Electric meter number");
    // No reading before the meter sent one.
    row("lineEdit_EnergyP", "QLineEdit", "-", true);
    row("lineEdit_PowerP", "QLineEdit", "-", true);
    row("lineEdit_PowerFactor", "QLineEdit", "-", true);
    row("radioButton_1", "QRadioButton", "Current data ");
    row("radioButton_8", "QRadioButton", "For the period");
    row("pushButton", "QPushButton", "Get");
    row("history_info", "QLineEdit", "", true);
    row("label_33", "QLabel", "Connection to device lost!");
    row("pushButton_acknowl", "QPushButton", "Ok");
}

// The object is found by name anywhere under the host. Its exact class name is compared, so a
// subclass of the listed kind would fail the check. Every listed widget must also be enabled
// straight after setupUi, before any form logic runs.
void TestXelLayout::objects()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    SlotHost host;
    Ui::XelForm ui;
    ui.setupUi(&host);
    QWidget *w = host.findChild<QWidget *>(name);
    // Passing the name makes a missing object report which name was not found.
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(QString(w->metaObject()->className()), kind);
    QCOMPARE(textOf(w), text);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        QCOMPARE(e->isReadOnly(), readOnly);
    QVERIFY(w->isEnabled());
}

void TestXelLayout::cells_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // Row tags read like "gridLayout_7 2.2": layout name, then row.column. For box layouts the row
    // is the item index and the column is 0.
    const auto cell = [](const char *layout, int r, int c, const char *name) {
        QTest::addRow("%s %d.%d", layout, r, c) << QString(layout) << r << c << QString(name);
    };
    cell("gridLayout_13", 0, 0, "horizontalLayout");
    cell("gridLayout_13", 1, 0, "splitter");
    cell("horizontalLayout", 0, 0, "label_ST");
    cell("horizontalLayout", 3, 0, "toolButton_openWeb");
    // Monitoring: one column of rows, the sensors' two groups side by side.
    cell("gridLayout_5", 0, 0, "groupBox");
    cell("gridLayout_5", 1, 0, "groupBox_4");
    cell("gridLayout_5", 2, 0, "horizontalLayout_sensors");
    cell("horizontalLayout_sensors", 0, 0, "groupBox_6");
    cell("horizontalLayout_sensors", 1, 0, "groupBox_2");
    cell("gridLayout_5", 3, 0, "horizontalLayout_description");
    cell("horizontalLayout_description", 0, 0, "label_32");
    cell("horizontalLayout_description", 1, 0, "label_Description");
    cell("horizontalLayout_description", 2, 0, "pushButton_3");
    cell("horizontalLayout_description", 3, 0, "pushButton_2");
    cell("gridLayout_18", 0, 0, "verticalLayout");
    cell("gridLayout_18", 0, 2, "gridLayout_17");
    cell("verticalLayout", 4, 0, "lineEditNm4");
    cell("verticalLayout_2", 1, 0, "lineEditSt1");
    cell("gridLayout_17", 1, 0, "horizontalLayout_8");
    cell("gridLayout_17", 4, 0, "horizontalLayout_5");
    cell("horizontalLayout_5", 0, 0, "toolButton_St4");
    cell("horizontalLayout_7", 1, 0, "comboBox_Tp2");
    cell("horizontalLayout_6", 2, 0, "checkBox_snd3");
    cell("gridLayout_20", 0, 1, "comboBoxSelect");
    cell("gridLayout_20", 1, 0, "label_7");
    cell("gridLayout_20", 1, 1, "horizontalLayout_aux");
    cell("horizontalLayout_aux", 0, 0, "spinBoxTim");
    cell("horizontalLayout_aux", 1, 0, "ButtonDisPower");
    // A spacer fills the top-left cell of this grid, and cellName reports it as "<spacer>".
    cell("gridLayout_7", 0, 0, "<spacer>");
    cell("gridLayout_7", 0, 3, "label_19");
    cell("gridLayout_7", 1, 1, "spinBoxTempLwr");
    cell("gridLayout_7", 2, 2, "lineEditHumCrr");
    cell("gridLayout_7", 3, 3, "doubleSpinBoxBtrUpr");
    cell("verticalLayout_6", 2, 0, "comboBox220V2Cnt");
    // Statistics: the groups one under the other, one value a row.
    cell("gridLayout_8", 0, 0, "groupBox_Time");
    cell("gridLayout_8", 1, 0, "groupBox_Power");
    cell("gridLayout_8", 2, 0, "groupBox_Stat");
    cell("gridLayout_8", 3, 0, "groupBox_Service");
    cell("gridLayout_8", 4, 1, "pushButton_7");
    cell("gridLayout_2", 1, 1, "pushButton_TimeSync");
    cell("verticalLayout_11", 2, 0, "lineEdit_TimePC");
    // In a form layout, column 0 reads the label role and column 1 the field role of the same row.
    cell("formLayout", 1, 0, "labelAkkum");
    cell("formLayout", 1, 1, "lineEdit_statusPowerAcc");
    cell("gridLayout_4", 0, 1, "lineEditStatStub1");
    cell("gridLayout_4", 3, 1, "lineEditStatStub4");
    cell("gridLayout_4", 6, 0, "labelStatBatery");
    cell("gridLayout_4", 6, 1, "lineEditStatBatt");
    cell("gridLayout_4", 8, 1, "lineEdit_StatAC220_2");
    cell("gridLayout_11", 2, 1, "lineEdit_statusSNMP");
    cell("gridLayout_11", 4, 1, "lineEdit_statusSPI");
    cell("gridLayout_12", 1, 3, "lineEditSettingsFwVersion");
    cell("gridLayout_14", 2, 1, "lineEditSettingsNetGatewayIP");
    cell("gridLayout_14", 4, 1, "horizontalLayout_21");
    cell("horizontalLayout_21", 1, 0, "checkBoxSettingsNetDHCP");
    cell("gridLayout_9", 3, 1, "lineEditSettingsAuthenticationPassword_2");
    cell("gridLayout", 0, 2, "checkBoxSettingsProtocolsSMTP");
    cell("gridLayout", 2, 1, "toolButtonSettingsProtocolsSNMP");
    cell("gridLayout", 2, 3, "toolButtonSettingsProtocolsSMS");
    cell("gridLayout_16", 1, 0, "spinBoxKDT");
    cell("gridLayout_16", 1, 4, "pushButton_8");
    cell("gridLayout_21", 0, 3, "lineEdit_DateTime");
    cell("gridLayout_21", 2, 3, "groupBox_8");
    cell("gridLayout_23", 1, 3, "lineEdit_PowerQ");
    cell("gridLayout_23", 3, 2, "label_29");
    cell("gridLayout_19", 1, 0, "groupBox_9");
    cell("gridLayout_19", 1, 1, "groupBox_11");
    cell("gridLayout_22", 0, 4, "pushButton");
    cell("gridLayout_22", 1, 4, "progressBar");
    cell("gridLayout_10", 1, 3, "history_EnergyQ");
    cell("verticalLayout_3", 2, 0, "radioButton_3");
    cell("gridLayout_6", 1, 1, "label_33");
    cell("gridLayout_6", 2, 1, "pushButton_acknowl");
}

// Layouts are QObject descendants of the host, so findChild can look them up by object name just
// like widgets.
void TestXelLayout::cells()
{
    QFETCH(QString, layout);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    SlotHost host;
    Ui::XelForm ui;
    ui.setupUi(&host);
    QLayout *l = host.findChild<QLayout *>(layout);
    QVERIFY2(l, qPrintable(layout));
    QCOMPARE(cellName(l, row, column), name);
}

// Collects single-value checks that need no table: numeric ranges, text limits, echo modes, combo
// items, table header setup, the Settings page's fixed geometry, which pages scroll, and the
// lost-connection label's colours.
void TestXelLayout::limitsAndItems()
{
    SlotHost host;
    Ui::XelForm ui;
    ui.setupUi(&host);
    QCOMPARE(ui.spinBoxTim->minimum(), 2);
    QCOMPARE(ui.spinBoxTim->maximum(), 15);
    QCOMPARE(ui.spinBoxKDT->minimum(), 0);
    QCOMPARE(ui.spinBoxKDT->maximum(), 25);
    QCOMPARE(ui.spinBoxTempLwr->minimum(), -99);
    QCOMPARE(ui.spinBoxTempUpr->maximum(), 99);
    QCOMPARE(ui.spinBoxHumLwr->minimum(), 0);
    QCOMPARE(ui.spinBoxHumUpr->maximum(), 99);
    QCOMPARE(ui.doubleSpinBoxBtrLwr->decimals(), 1);
    // QCOMPARE on doubles is fuzzy, so 0.1 matches the step despite binary rounding.
    QCOMPARE(ui.doubleSpinBoxBtrUpr->singleStep(), 0.1);
    for (QLineEdit *e : {ui.lineEditNm1, ui.lineEditNm4, ui.lineEditNm220V1, ui.lineEditSettingsObjectName})
        QCOMPARE(e->maxLength(), 32);
    QCOMPARE(ui.lineEditSettingsSerialNumber->maxLength(), 20);
    QCOMPARE(ui.lineEditSettingsFwVersion->maxLength(), 50);
    QCOMPARE(ui.lineEditSettingsAuthenticationPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(ui.lineEditSettingsAuthenticationPassword_2->echoMode(), QLineEdit::Password);
    QCOMPARE(ui.lineEditStatStub1->styleSheet(), "background-color: rgb(255, 255, 219);");
    const QStringList types{"Inactive", "Security", "Firefighter", "Flooding", "Custom", "Sensor 220V"};
    // Both loop-type combos must list the same six entries in the same order. The count is checked
    // first, so itemText(i) stays within range.
    for (QComboBox *c : {ui.comboBox_Tp1, ui.comboBox_Tp4}) {
        QCOMPARE(c->count(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(c->itemText(i), types.at(i));
    }
    QCOMPARE(ui.comboBox220V1Cnt->itemText(0), "OFF");
    QCOMPARE(ui.comboBox220V2Cnt->itemText(1), "ON");
    QCOMPARE(ui.comboBoxSelect->itemText(0), "Sound alarm");
    QCOMPARE(ui.comboBoxSelect->itemText(1), "Loop power supply ");
    QCOMPARE(ui.tableWidget->columnCount(), 4);
    // The table is built with headers only; its rows are not filled at build time.
    QCOMPARE(ui.tableWidget->rowCount(), 0);
    QCOMPARE(ui.tableWidget->horizontalHeaderItem(0)->text(), "Name");
    QCOMPARE(ui.tableWidget->horizontalHeaderItem(2)->text(), QString::fromUtf8("Current value,°\u0421"));
    QVERIFY(ui.tableWidget->horizontalHeaderItem(1)->font().bold());
    QCOMPARE(ui.tableWidget->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(ui.tableWidget->editTriggers(), QAbstractItemView::DoubleClicked);
    QCOMPARE(ui.tableWidget->horizontalHeader()->defaultSectionSize(), 238);
    QVERIFY(ui.tableWidget->horizontalHeader()->stretchLastSection());
    // Here the check is only that label_22 ends with the Latin letter C, a different code point
    // from the one in the table header above.
    QVERIFY(ui.label_22->text().endsWith(QLatin1Char('C')));
    QCOMPARE(ui.progressBar->maximum(), 12);
    QVERIFY(!ui.progressBar->isTextVisible());
    QVERIFY(ui.radioButton_3->isChecked());
    QVERIFY(!ui.radioButton_1->isChecked());
    QVERIFY(ui.dateEdit->calendarPopup());
    // The Settings page keeps fixed geometries (inside the page's scroll).
    QVERIFY(!ui.scrollContents_Tab2->layout());
    QCOMPARE(ui.groupBox_SettingsProtocols->parentWidget(), ui.scrollContents_Tab2);
    QCOMPARE(ui.groupBox_SettingsProtocols->geometry(), QRect(9, 271, 861, 121));
    QCOMPARE(ui.pushButton_6->geometry(), QRect(770, 398, 100, 24));
    // The tall pages scroll up and down, never sideways; the others do not scroll.
    for (QWidget *page : {ui.tab, ui.tab_2, ui.Tab2, ui.tab_EM}) {
        // The search is recursive, so the scroll may sit at any depth under the page.
        auto *scroll = page->findChild<PageScroll *>();
        QVERIFY2(scroll, qPrintable(page->objectName()));
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(scroll->widgetResizable());
    }
    QVERIFY(!ui.tab_3->findChild<PageScroll *>());
    QVERIFY(!ui.tab_lost_conn->findChild<PageScroll *>());
    // The label is red while active but a grey in the Disabled group, so the two colour groups are
    // checked separately.
    QCOMPARE(ui.label_33->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(ui.label_33->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));
}

// The form's own wiring (connectFormButtons) is applied on top of setupUi. Each block then clears
// calls, acts, and compares, so duplicate connections show up as repeated tags.
void TestXelLayout::connections()
{
    SlotHost host;
    Ui::XelForm ui;
    ui.setupUi(&host);
    connectFormButtons(&ui, &host); // as the form does
    host.show();
    // Each of the three Save buttons must produce exactly one "save"; a second connection would
    // add a second entry.
    for (QPushButton *save : {ui.pushButton_3, ui.pushButton_5, ui.pushButton_CTS}) {
        host.calls.clear();
        save->click();
        QCOMPARE(host.calls, QStringList{"save"});
    }
    for (QPushButton *reset : {ui.pushButton_2, ui.pushButton_6, ui.pushButton_8}) {
        host.calls.clear();
        reset->click();
        QCOMPARE(host.calls, QStringList{"reset"});
    }
    host.calls.clear();
    ui.checkBoxSettingsProtocolsSNMP->click();
    // One click must reach both slots, with the box's own slot recorded before the generic change
    // slot.
    QCOMPARE(host.calls, (QStringList{"snmpToggled", "changed"}));
    host.calls.clear();
    // A text set by the program must not count as a setting change, but a typed key in the same
    // field must.
    ui.lineEditNm2->setText("by program");
    QVERIFY(host.calls.isEmpty());
    QTest::keyClick(ui.lineEditNm2, Qt::Key_A);
    QCOMPARE(host.calls, QStringList{"changed"});
    host.calls.clear();
    ui.toolButton_St3->click();
    ui.pushButton_7->click();
    ui.pushButton_acknowl->click();
    ui.toolButton_confirm->click();
    ui.toolButton_openWeb->click();
    ui.pushButton_TimeSync->click();
    ui.tabWidget->setCurrentIndex(1);
    // Several actions share one list, so this compares both that each reaches its slot and the
    // order. setCurrentIndex(1) emits because the build leaves page 0 current, which gives the
    // final "tabSelected".
    QCOMPARE(host.calls, (QStringList{"St3", "statReset", "ack", "on_acknowledge_clicked", "on_formOpenWeb",
                                      "syncTime", "tabSelected"}));
    host.calls.clear();
    // These program-made changes to a spin box, a combo and the description field must reach none
    // of the recorded slots.
    ui.spinBoxTim->setValue(5);
    ui.comboBoxSelect->setCurrentIndex(1);
    ui.label_Description->setText("x");
    QVERIFY(host.calls.isEmpty());
    ui.spinBoxKDT->setValue(2);
    QCOMPARE(host.calls, QStringList{"kdt"});
}

// Walks the tab order through the first loop's row and a few steps across groups and pages.
// Comparisons go through nextStop, so the inner parts of composite widgets are ignored.
void TestXelLayout::focusChain()
{
    SlotHost host;
    Ui::XelForm ui;
    ui.setupUi(&host);
    const QList<QWidget *> chain{ui.toolButton_confirm, ui.lineEditNm1, ui.toolButton_St1, ui.comboBox_Tp1,
                                 ui.checkBox_snd1, ui.lineEditNm2};
    // Pairs consecutive entries: for six widgets that is five steps, each one's next stop being
    // the following entry.
    for (int i = 0; i + 1 < chain.size(); ++i)
        QCOMPARE(nextStop(chain.at(i)), chain.at(i + 1));
    QCOMPARE(nextStop(ui.doubleSpinBoxBtrUpr), ui.lineEditNm220V1);
    QCOMPARE(nextStop(ui.checkBoxSettingsProtocolsMonitorEthernet),
             ui.toolButtonSettingsProtocolsMonitorEthernet);
    QCOMPARE(nextStop(ui.radioButton_8), ui.dateEdit);
}

// Builds the real form for a node of type Xel. Before it is shown, the form must report its
// widgets as unbuilt, hold no line edits, and already list its three pages. Showing it builds the
// tab widget with only those three pages, filled from the node.
void TestXelLayout::formShowsThreePagesAndBuildsLazily()
{
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.name = "Shop";
    XelDesc record;
    // The node stores the record's address. Both are declared before the form, so both are
    // destroyed after it.
    node.xelDesc = &record;
    XelForm form(&node);
    QVERIFY(!form.widgetsBuilt());
    // Zero line edits confirms nothing from the designer form exists before show().
    QCOMPARE(form.findChildren<QLineEdit *>().size(), 0);
    QCOMPARE(form.pages(), (QList<int>{XelForm::MonitoringPage, XelForm::StatisticsPage, XelForm::SettingsPage}));
    // Showing the form is what triggers building; widgetsBuilt() turns true right after.
    form.show();
    QVERIFY(form.widgetsBuilt());
    QCOMPARE(form.ui()->tabWidget->count(), 3);
    QCOMPARE(form.ui()->tabWidget->tabText(0), "Monitoring");
    QCOMPARE(form.ui()->tabWidget->tabText(2), "Settings");
    // The object name field is filled from node.name, so "Shop" is expected here.
    QCOMPARE(form.ui()->lineEditSettingsObjectName->text(), "Shop");
    QCOMPARE(form.ui()->label_Description->styleSheet(), "QLineEdit {background-color: cyan;}");
    // The six service buttons are off until their boxes are ticked; the bypass
    // buttons until their loop has a type.
    QVERIFY(!form.ui()->toolButtonSettingsProtocolsSMS->isEnabled());
    QVERIFY(!form.ui()->toolButton_St1->isEnabled());
    QCOMPARE(form.ui()->toolButton_St1->text(), "ON");
    QVERIFY(form.ui()->dateEdit_2->isHidden());
    // The period start defaults to today's date as read at test time.
    QCOMPARE(form.ui()->dateEdit->date(), QDate::currentDate());

    // Address fields take four octets up to 255.
    QLineEdit *ip = form.ui()->lineEditSettingsNetIP;
    // validate() may rewrite its string and cursor position, so each candidate is copied into a
    // fresh QString, while pos is reused across calls.
    int pos = 0;
    for (const char *good : {"0.0.0.0", "255.255.255.255"}) {
        QString t = good;
        QCOMPARE(ip->validator()->validate(t, pos), QValidator::Acceptable);
    }
    // An octet over 255, and three or five parts, must not be Acceptable; an Intermediate result
    // still passes this check.
    for (const char *bad : {"256.1.1.1", "1.2.3", "1.2.3.4.5"}) {
        QString t = bad;
        QVERIFY(ip->validator()->validate(t, pos) != QValidator::Acceptable);
    }
}

// QTEST_MAIN creates the application and runs every private slot in turn. The .moc include is
// needed because both Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestXelLayout)
#include "tst_xellayout.moc"
