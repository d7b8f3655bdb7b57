// The designer forms connect their widgets' signals to the windows' slots by
// name, at run time: a slot renamed in code alone still builds, and the form
// then only warns ("No such slot") and never calls it. Every form and dialog is
// built here with such a warning failing the test, and the XEL-08 form's
// settings fields, edited as the operator edits them, must make closing the
// form ask before the changes are thrown away.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

#include "app/about.h"
#include "app/deviceforms.h"
#include "app/languagechange.h"
#include "app/mainwindow.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/calendarclean.h"
#include "forms/messageboxes.h"
#include "gateway/gatewayform.h"
#include "modaldriver.h"
#include "notify/notification.h"
#include "notify/notificationsettings.h"
#include "stationports_test.h"
#include "windowfixture.h"
#include "history/devicetab.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "xel/acceptconfig.h"
#include "xel/dialog_paramethernet.h"
#include "xel/dialog_paramgprs.h"
#include "xel/dialog_paramsms.h"
#include "xel/dialog_paramsmtp.h"
#include "xel/dialog_paramsnmp.h"
#include "xel/dialog_telnet.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

using Maker = std::function<QWidget *(GatewayDesc *gateway, GatewayDesc *xel)>;
Q_DECLARE_METATYPE(Maker)

namespace {

// A connection by name that finds no slot or signal warns with one of these.
// The tray icon's own connection to the platform, which the window-less
// platform of the tests lacks, is the toolkit's and is left out.
const QRegularExpression brokenConnection(
    QStringLiteral("No such (slot|signal) (?!QPlatformNativeInterface::)|No matching signal|connectSlotsByName"
                   "|Cannot connect|invalid null parameter"));

// What the operator does to a settings field of the XEL-08 form.
enum class Edit { Type, Choose, Click, Step, DoubleClick };

} // namespace
Q_DECLARE_METATYPE(Edit)

class TestFormConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_folders.enter(); }

    void init() { QTest::failOnWarning(brokenConnection); }

    void everyFormConnects_data();
    void everyFormConnects();
    void editedSettingsAskBeforeClosing_data();
    void editedSettingsAskBeforeClosing();
    void untouchedFormClosesWithoutQuestion();

private:
    WindowTestFolders m_folders;
};

void TestFormConnections::everyFormConnects_data()
{
    QTest::addColumn<Maker>("make");
    QTest::newRow("main window") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * {
        return new MainWindow(nullptr, freePorts());
    });
    QTest::newRow("clean-up calendar") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * { return new CalendarClean; });
    QTest::newRow("about") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * { return new About; });
    QTest::newRow("language") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * { return new LanguageChange; });
    QTest::newRow("add object") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * {
        return new cl_addNode(QStringLiteral("Site"));
    });
    QTest::newRow("add gateway") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * {
        return new addEditGat(QStringLiteral("Gateway"));
    });
    QTest::newRow("edit gateway") << Maker([](GatewayDesc *g, GatewayDesc *) -> QWidget * { return new editGat(g); });
    QTest::newRow("add-device wizard") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * { return new AddObjWizard; });
    QTest::newRow("gateway form") << Maker([](GatewayDesc *g, GatewayDesc *) -> QWidget * {
        auto *form = new gatewayForm(g);
        form->buildWidgets();
        return form;
    });
    QTest::newRow("XEL-08 form") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        auto *form = new XelForm(x);
        form->ensureWidgets();
        return form;
    });
    QTest::newRow("notification") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * {
        static NotificationSettings settings;
        return new Notification(settings);
    });
    QTest::newRow("synchronisation") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * {
        return new AcceptConfig(nullptr);
    });
    QTest::newRow("tab area") << Maker([](GatewayDesc *, GatewayDesc *) -> QWidget * { return new DeviceTab; });
    QTest::newRow("Ethernet monitor") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        return new Dialog_ParamEthernet(x);
    });
    QTest::newRow("GPRS") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        return new Dialog_ParamGPRS(x->xelDesc);
    });
    QTest::newRow("SMS") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        return new Dialog_ParamSMS(x->xelDesc);
    });
    QTest::newRow("e-mail") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        return new Dialog_ParamSMTP(x->xelDesc);
    });
    QTest::newRow("SNMP") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        return new Dialog_ParamSNMP(x->xelDesc);
    });
    QTest::newRow("serial port") << Maker([](GatewayDesc *, GatewayDesc *x) -> QWidget * {
        return new Dialog_Telnet(x->xelDesc);
    });
}

// Building a form makes its connections: none may miss its slot or signal
// (init() makes such a warning fail the test).
void TestFormConnections::everyFormConnects()
{
    QFETCH(Maker, make);
    GatewayDesc gateway;
    gateway.type = GatewayDesc::Gateway;
    gateway.name = QStringLiteral("Gateway");
    XelDesc settings;
    GatewayDesc xel = xelNode(QStringLiteral("Shop"), &settings);
    std::unique_ptr<QWidget> w(make(&gateway, &xel));
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestFormConnections::editedSettingsAskBeforeClosing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("page"); // the tab the field is on
    QTest::newRow("loop name typed") << "lineEditNm1" << Edit::Type << "tab";
    QTest::newRow("220 V input name typed") << "lineEditNm220V2" << Edit::Type << "tab";
    QTest::newRow("loop type chosen") << "comboBox_Tp2" << Edit::Choose << "tab";
    QTest::newRow("loop sound clicked") << "checkBox_snd3" << Edit::Click << "tab";
    QTest::newRow("humidity threshold stepped") << "spinBoxHumUpr" << Edit::Step << "tab";
    QTest::newRow("battery threshold stepped") << "doubleSpinBoxBtrLwr" << Edit::Step << "tab";
    QTest::newRow("object name typed") << "lineEditSettingsObjectName" << Edit::Type << "tab_2";
    QTest::newRow("login typed") << "lineEditSettingsAuthenticationLogin" << Edit::Type << "tab_2";
    QTest::newRow("SNMP switched") << "checkBoxSettingsProtocolsSNMP" << Edit::Click << "tab_2";
    QTest::newRow("probe double-clicked") << "tableWidget" << Edit::DoubleClick << "tab_3";
}

// A settings field changed by the keyboard or the mouse makes the form ask
// "The changes you made will be lost, continue?" when it is closed: Cancel keeps
// it open with the change, OK closes it and shows the stored settings again.
void TestFormConnections::editedSettingsAskBeforeClosing()
{
    QFETCH(QString, field);
    QFETCH(Edit, edit);
    QFETCH(QString, page);
    XelDesc settings;
    settings.stubName1 = QStringLiteral("Door");
    GatewayDesc node = xelNode(QStringLiteral("Shop"), &settings);
    XelForm form(&node);
    form.ensureWidgets();
    form.resize(1300, 710);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (auto *tab = form.findChild<QWidget *>(page); tab && !page.isEmpty())
        form.ui()->tabWidget->setCurrentWidget(tab);
    QWidget *w = form.findChild<QWidget *>(field);
    QVERIFY2(w, qPrintable(field));
    QVERIFY2(!form.edited(), "nothing changed yet");

    switch (edit) {
    case Edit::Type:
        w->setFocus();
        QTest::keyClicks(w, QStringLiteral("X"));
        break;
    case Edit::Choose: {
        auto *combo = qobject_cast<QComboBox *>(w);
        QVERIFY(combo && combo->count() > 1);
        combo->setFocus();
        QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        break;
    }
    case Edit::Click:
        QVERIFY(w->isEnabled());
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        break;
    case Edit::Step:
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Up);
        QTest::keyClick(w, Qt::Key_Return); // editing finished
        break;
    case Edit::DoubleClick: {
        auto *table = qobject_cast<QTableWidget *>(w);
        QVERIFY(table);
        if (table->rowCount() == 0)
            table->setRowCount(1);
        if (!table->item(0, 0))
            table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("KDT_1")));
        emit table->itemDoubleClicked(table->item(0, 0)); // the cell's editor opens as the view's own
        break;
    }
    }
    QVERIFY2(form.edited(), "the edit reached the form");

    QString asked;
    {
        ModalDriver driver({[&](QWidget *box) {
            asked = qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
        }});
        QVERIFY(!form.confirmClose());
        QVERIFY(driver.finished());
    }
    QCOMPARE(asked, QStringLiteral("The changes you made will be lost, continue?"));
    QVERIFY(form.edited());
    {
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        QVERIFY(form.confirmClose());
        QVERIFY(driver.finished());
    }
    QVERIFY(!form.edited());
    QCOMPARE(form.ui()->lineEditNm1->text(), QStringLiteral("Door"));
}

void TestFormConnections::untouchedFormClosesWithoutQuestion()
{
    XelDesc settings;
    GatewayDesc node = xelNode(QStringLiteral("Shop"), &settings);
    XelForm form(&node);
    form.ensureWidgets();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ModalDriver driver({[](QWidget *box) { box->close(); }}, 300);
    QVERIFY(form.confirmClose());
    QCOMPARE(driver.done(), 0);
}

QTEST_MAIN(TestFormConnections)
#include "tst_formconnections.moc"
