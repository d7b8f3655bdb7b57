// The add-device wizard's three XEL-08 choices, each to the end, on a main window
// with free ports against the simulated controller: the node lands where the
// operator chose, its rows and settings are stored (read back with the sqlite3
// shell), its form is there and the device is polled.
#include <QStandardPaths>
#include <QTest>

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

#include "app/mainwindow.h"
#include "app/stationports.h"
#include "peerprocess.h"
#include "sqlshell.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/wizardpages.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"
#include "xelsimulator.h"

#include "../app/modaldriver.h"

namespace {

// Every controller of the simulator serves the same values; each case polls its
// own address.
const QString kConnected = QStringLiteral("127.0.0.61");
const QString kManual = QStringLiteral("127.0.0.62");
const QString kSource = QStringLiteral("127.0.0.63");
const QString kCopy = QStringLiteral("127.0.0.64");

// A station in a working directory of its own, with free ports.
class Station
{
public:
    explicit Station(quint16 agentPort) : m_oldDir(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        StationPorts ports;
        ports.snmpRequest = PeerProcess::freeUdpPort();
        ports.snmpTrap = PeerProcess::freeUdpPort();
        ports.snmpAgent = agentPort;
        ports.xelLink = PeerProcess::freeTcpPort();
        window = std::make_unique<MainWindow>(nullptr, ports);
    }
    ~Station()
    {
        // Forms go before the SNMP client they poll through; a form of a node the
        // operator never saved is not in the list.
        QList<GatewayDesc *> nodes = window->nodeRegistry().nodes;
        for (GatewayDesc *extra : std::as_const(unsaved))
            if (!nodes.contains(extra))
                nodes << extra;
        for (GatewayDesc *node : std::as_const(nodes)) {
            if (node->form) {
                node->form->cancelRequest();
                delete node->form;
                node->form = nullptr;
            }
        }
        window.reset();
        QDir::setCurrent(m_oldDir);
    }

    QString db() const { return m_dir.filePath(QStringLiteral("database.db3")); }
    MainWindow *w() const { return window.get(); }

    // An object below the root, added as the operator does.
    GatewayDesc *addObject(const QString &name)
    {
        w()->treeController()->setCurrentItem(w()->treeController()->rootItem());
        w()->addNode_menu();
        w()->treeController()->nodeDialog()->lineEdit->setText(name);
        w()->treeController()->nodeDialog()->doOk();
        return w()->nodeRegistry().nodes.last();
    }
    void select(GatewayDesc *node) { w()->treeController()->setCurrentItem(node->treeItem); }

    // Runs the wizard to its final page with the XEL-08 choice and `method`.
    pageWizard1 *openWizard(const char *method)
    {
        w()->addDevice();
        AddObjWizard *wizard = w()->treeController()->addWizard();
        wizard->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->setChecked(true);
        wizard->next();
        wizard->findChild<QRadioButton *>(QString::fromLatin1(method))->setChecked(true);
        wizard->next();
        return wizard->finalPage();
    }
    // Finish; the record the wizard handed over (for a device to connect to,
    // once it has answered), or null.
    GatewayDesc *finish()
    {
        GatewayDesc *handed = nullptr;
        pageWizard1 *page = w()->treeController()->addWizard()->finalPage();
        const QMetaObject::Connection taken = QObject::connect(
            page, &pageWizard1::returnDev, w(), [&handed](GatewayDesc *desc) { handed = desc; });
        w()->treeController()->addWizard()->accept();
        (void)QTest::qWaitFor([&] { return handed || !page->probing(); }, 20000); // null when it did not come
        QObject::disconnect(taken);
        if (handed)
            unsaved << handed;
        return handed;
    }

    // "name|type|address|parent" of a stored node.
    QString nodeRow(int id) const
    {
        const QStringList rows =
            sqlRows(db(), QStringLiteral("SELECT name, type, ipaddr, parent FROM initdata WHERE id=%1").arg(id));
        return rows.isEmpty() ? QString() : rows.first();
    }
    QString xelColumn(int id, const char *column) const
    {
        return sqlValue(db(), QStringLiteral("SELECT %1 FROM xeldata WHERE id=%2").arg(QLatin1String(column)).arg(id));
    }
    int xelRows(int id) const
    {
        return sqlValue(db(), QStringLiteral("SELECT count(*) FROM xeldata WHERE id=%1").arg(id)).toInt();
    }

    std::unique_ptr<MainWindow> window;
    QList<GatewayDesc *> unsaved;

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
};

QString nodeText(const GatewayDesc *node)
{
    return QStringLiteral("%1|2|%2|%3").arg(node->name, node->ipaddr.toString()).arg(node->parent ? node->parent->id : -1);
}

} // namespace

class TestXelWizard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void connectToConfiguredDevice();
    void connectNeedsAController_data();
    void connectNeedsAController();
    void setParametersManually();
    void copyFromStoredDevice();

private:
    // The device's humidity follows the simulator: the form polls it.
    void checkPolled(XelForm *form, int humidity);
    QTemporaryDir m_simDir;
    XelSimulator m_sim;
    quint16 m_agentPort = 0;
};

void TestXelWizard::initTestCase()
{
    if (PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty())
        QSKIP("snmpd is not installed");
    if (PeerProcess::findProgram(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    qRegisterMetaType<GatewayDesc *>("GatewayDesc*");
    QStandardPaths::setTestModeEnabled(true);
    m_agentPort = PeerProcess::freeUdpPort();
    // Without the checksum object: the settings question is the synchronisation
    // dialog's business, not the wizard's.
    QVERIFY2(m_sim.start({kConnected, kManual, kSource, kCopy}, m_agentPort, m_simDir.path(), false),
             qPrintable(m_sim.errorString()));
}

void TestXelWizard::cleanupTestCase()
{
    m_sim.stop();
}

void TestXelWizard::cleanup()
{
    // A save writes the node's name to the device, which then reports it: the
    // simulated devices are "Склад" again for the next case.
    QVERIFY(m_sim.setText(QStringLiteral(".5.1.3.0"), QString::fromUtf8("Склад")));
}

void TestXelWizard::checkPolled(XelForm *form, int humidity)
{
    QTRY_VERIFY_WITH_TIMEOUT(form->typeConfirmed(), 15000);
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.4.1.0"), humidity));
    QTRY_COMPARE_WITH_TIMEOUT(form->fieldText(QStringLiteral("lineEditHumCrr")), QString::number(humidity), 15000);
    QVERIFY(!form->busy());
}

void TestXelWizard::connectToConfiguredDevice()
{
    Station s(m_agentPort);
    GatewayDesc *site = s.addObject(QStringLiteral("Site"));
    s.addObject(QStringLiteral("Other"));
    s.select(site);
    const int id = s.w()->nodeRegistry().nextId;
    pageWizard1 *page = s.openWizard("radioButton_5");
    page->lineEdit->setText(kConnected);
    GatewayDesc *node = s.finish();
    QVERIFY(node);

    // The controller answered with its name: placed under the chosen object
    // under that name, listed, stored at once with its settings row.
    QCOMPARE(node->id, id);
    QCOMPARE(node->parent, site);
    QVERIFY(node->treeItem);
    QCOMPARE(node->treeItem->parent(), site->treeItem);
    QVERIFY(s.w()->nodeRegistry().nodes.contains(node));
    QCOMPARE(node->ipaddr, QHostAddress(kConnected));
    QCOMPARE(node->name, QStringLiteral("Склад"));
    QCOMPARE(node->treeItem->text(0), QStringLiteral("Склад"));
    QCOMPARE(s.nodeRow(id), QStringLiteral("Склад|2|%1|%2").arg(kConnected).arg(site->id));
    QCOMPARE(s.xelRows(id), 1);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), kConnected);

    // The download fills the node from the device and stores it.
    QTRY_COMPARE_WITH_TIMEOUT(s.xelColumn(id, "ac220bName"), QStringLiteral("Ввод 2"), 15000);
    QCOMPARE(s.nodeRow(id), nodeText(node));
    QCOMPARE(s.xelColumn(id, "stubName3"), QStringLiteral("Шлейф 3"));
    QCOMPARE(s.xelColumn(id, "humidLowVal"), QStringLiteral("20"));
    QCOMPARE(s.xelRows(id), 1);

    checkPolled(form, 61);
}

// Nothing is added where no controller answers, or where what answers keeps no
// XEL-08 name: Finish says so and the wizard stays for another address. A
// controller that keeps no name of its own is named after its address.
void TestXelWizard::connectNeedsAController_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("deviceName"); // "-": the name object is not there
    QTest::addColumn<QString>("name");       // empty: nothing added
    QTest::newRow("nothing at the address") << QStringLiteral("127.0.0.65") << QStringLiteral("Склад") << QString();
    QTest::newRow("no name object there") << kConnected << QStringLiteral("-") << QString();
    QTest::newRow("a controller without a name") << kConnected << QString() << QStringLiteral("XEL-08 ") + kConnected;
}

void TestXelWizard::connectNeedsAController()
{
    QFETCH(QString, address);
    QFETCH(QString, deviceName);
    QFETCH(QString, name);
    if (deviceName == QLatin1String("-"))
        QVERIFY(m_sim.forget(QStringLiteral(".5.1.3.0")));
    else
        QVERIFY(m_sim.setText(QStringLiteral(".5.1.3.0"), deviceName));
    const auto back = qScopeGuard([this] { m_sim.forget(QString()); });
    Station s(m_agentPort);
    GatewayDesc *site = s.addObject(QStringLiteral("Site"));
    s.select(site);
    const int id = s.w()->nodeRegistry().nextId;
    const int listed = s.w()->nodeRegistry().nodes.size();
    pageWizard1 *page = s.openWizard("radioButton_5");
    page->answerUnitMs = 100; // the settings' answer time in tenths
    page->lineEdit->setText(address);
    QString told;
    ModalDriver driver(name.isEmpty() ? QList<ModalDriver::Step>{[&told](QWidget *box) {
                           if (auto *label = box->findChild<QLabel *>(QStringLiteral("infoText")))
                               told = label->text();
                           qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                       }}
                                      : QList<ModalDriver::Step>{},
                       20000);
    GatewayDesc *node = s.finish();
    if (!name.isEmpty()) {
        QVERIFY(node);
        QCOMPARE(node->name, name);
        QCOMPARE(s.nodeRow(id), QStringLiteral("%1|2|%2|%3").arg(name, address).arg(site->id));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(driver.finished(), 20000);
    QVERIFY(!node);
    QCOMPARE(told, QStringLiteral("No XEL-08 answered at %1, so nothing has been added. Check the address, or add "
                                  "the device with its parameters set manually.")
                       .arg(address));
    QCOMPARE(s.w()->nodeRegistry().nodes.size(), listed);
    QCOMPARE(s.w()->nodeRegistry().nextId, id);
    QCOMPARE(s.nodeRow(id), QString());
    QCOMPARE(s.xelRows(id), 0);
    QVERIFY(s.w()->treeController()->addWizard()->isVisible());
    QCOMPARE(site->firstChild, nullptr);
}

void TestXelWizard::setParametersManually()
{
    Station s(m_agentPort);
    GatewayDesc *first = s.addObject(QStringLiteral("First"));
    GatewayDesc *second = s.addObject(QStringLiteral("Second"));
    s.select(first);
    const int listed = s.w()->nodeRegistry().nodes.size();
    s.openWizard("radioButton_3");
    GatewayDesc *node = s.finish();
    QVERIFY(node);

    // A window of its own with a free name; nothing placed or stored yet.
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    QVERIFY(form->ownWindow());
    QVERIFY(form->isVisible());
    QCOMPARE(form->deviceNameText(), QStringLiteral("Device_1"));
    QCOMPARE(s.w()->nodeRegistry().nodes.size(), listed);
    QVERIFY(!node->treeItem);
    QCOMPARE(s.nodeRow(node->id), QString());

    // The operator fills the settings page and saves, with another object selected
    // meanwhile (an alarm selects its device's row): the device goes where the
    // wizard was opened.
    s.select(second);
    form->ui()->lineEditSettingsNetIP->setText(kManual);
    form->ui()->lineEditNm1->setText(QStringLiteral("Gate"));
    form->ui()->spinBoxTempUpr->setValue(35);
    form->ui()->pushButton_5->click();

    QCOMPARE(node->parent, first);
    QVERIFY(node->treeItem);
    QCOMPARE(node->treeItem->text(0), QStringLiteral("Device_1"));
    QCOMPARE(s.w()->nodeRegistry().nodes.size(), listed + 1);
    QCOMPARE(node->ipaddr, QHostAddress(kManual));
    QCOMPARE(s.nodeRow(node->id), QStringLiteral("Device_1|2|%1|%2").arg(kManual).arg(first->id));
    QCOMPARE(s.xelColumn(node->id, "stubName1"), QStringLiteral("Gate"));
    QCOMPARE(s.xelColumn(node->id, "extHighValue"), QStringLiteral("35"));
    QCOMPARE(s.xelRows(node->id), 1);

    // After the model check the settings go to the device at its new address.
    const QString nameSet = QStringLiteral(".1.3.6.1.4.1.32473.5.3.1.1.5.0 string \"Gate\"");
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.setsReceived().contains(nameSet), 15000);
    checkPolled(form, 62);
}

void TestXelWizard::copyFromStoredDevice()
{
    Station s(m_agentPort);
    GatewayDesc *site = s.addObject(QStringLiteral("Site"));
    GatewayDesc *target = s.addObject(QStringLiteral("Target"));

    // The device to copy from: added by address, its settings then set and saved.
    s.select(site);
    s.openWizard("radioButton_5")->lineEdit->setText(kSource);
    GatewayDesc *source = s.finish();
    QVERIFY(source);
    auto *sourceForm = qobject_cast<XelForm *>(source->form);
    QTRY_VERIFY_WITH_TIMEOUT(!sourceForm->busy() && sourceForm->typeConfirmed(), 15000);
    sourceForm->ensureWidgets();
    sourceForm->setLine(QStringLiteral("lineEditNm2"), QStringLiteral("Door"));
    sourceForm->setSpin(QStringLiteral("spinBoxHumUpr"), 77);
    sourceForm->setCheck(QStringLiteral("checkBoxSettingsProtocolsSNMP"), true);
    source->xelDesc->snmp_traps1 = QStringLiteral("127.0.0.9");
    sourceForm->ui()->pushButton_5->click();
    QCOMPARE(s.xelColumn(source->id, "stubName2"), QStringLiteral("Door"));
    const QString sourceRow = s.nodeRow(source->id);

    // The copy: the source picked in the candidate tree.
    s.select(target);
    pageWizard1 *page = s.openWizard("radioButton_4");
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItem *i : page->treeWidget->findItems(source->name, Qt::MatchExactly | Qt::MatchRecursive))
        item = i;
    QVERIFY(item);
    page->clickTree(item);
    const int listed = s.w()->nodeRegistry().nodes.size();
    GatewayDesc *node = s.finish();
    QVERIFY(node);
    QVERIFY(node != source);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(s.w()->nodeRegistry().nodes.size(), listed);
    QCOMPARE(form->deviceNameText(), QStringLiteral("Device_1"));
    QCOMPARE(form->lineValue(QStringLiteral("lineEditNm2")), QStringLiteral("Door"));
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxHumUpr")), 77);
    QCOMPARE(node->xelDesc->snmp_traps1, QStringLiteral("127.0.0.9"));
    QVERIFY(node->xelDesc != source->xelDesc);
    QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), QString());

    // Saved at its own address: a node of its own with the copied settings, which
    // also go to the device.
    const QString nameSet = QStringLiteral(".1.3.6.1.4.1.32473.5.3.1.1.5.1 string \"Door\"");
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.setsReceived().count(nameSet), 1, 15000); // the source's own save
    form->setLine(QStringLiteral("lineEditSettingsNetIP"), kCopy);
    form->ui()->pushButton_5->click();
    QCOMPARE(node->parent, target);
    QCOMPARE(s.w()->nodeRegistry().nodes.size(), listed + 1);
    QCOMPARE(s.nodeRow(node->id), QStringLiteral("Device_1|2|%1|%2").arg(kCopy).arg(target->id));
    QCOMPARE(s.xelColumn(node->id, "stubName2"), QStringLiteral("Door"));
    QCOMPARE(s.xelColumn(node->id, "humidHighVal"), QStringLiteral("77"));
    QCOMPARE(s.xelColumn(node->id, "snmp_traps1"), QStringLiteral("127.0.0.9"));
    QCOMPARE(s.xelColumn(node->id, "flUseSNMP"), QStringLiteral("1"));
    // The source is left as it was.
    QCOMPARE(s.nodeRow(source->id), sourceRow);
    QCOMPARE(source->ipaddr, QHostAddress(kSource));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.setsReceived().count(nameSet), 2, 15000);
    checkPolled(form, 63);
}

QTEST_MAIN(TestXelWizard)
#include "tst_xelwizard.moc"
