// Keeping a XEL-08 and the station in step: the main window on free ports
// against simulated controllers (snmpd at 127.0.0.3 to 127.0.0.5). A checksum
// mismatch opens the synchronisation dialog, one node at a time; taking the
// device's settings downloads them, writing the station's settings checks the
// model and then sends the upload, checked against the simulator's SET log; a
// dismissed dialog lets the poll go on. Downloads and saves that cannot be
// completed store or send nothing.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTextCodec>
#include <QTranslator>
#include <QTreeWidgetItem>

#include "app/mainwindow.h"
#include "app/stationtranslations.h"
#include "eventwait.h"
#include "peerprocess.h"
#include "stationtesthelpers.h"
#include "core/gatewaydesc.h"
#include "xel/acceptconfig.h"
#include "core/xeldesc.h"
#include "notify/alarmcentre.h"
#include "history/loglistmodel.h"
#include "store/storecontroller.h"
#include "xel/xelform.h"
#include "xel/xellinkcontroller.h"
#include "xel/xelform_ui.h"
#include "xel/xelupload.h"
#include "sqlshell.h"
#include "xelsimulator.h"

namespace {

const QString kArc = QStringLiteral(".1.3.6.1.4.1.32473");
// The forms' poll tick here: a poll every tenth of a second, not every second.
const int kTickMs = 100;
// The pauses of an upload: between SETs (the form's and the client's) and
// before an address change.
const int kSetPauseMs = 1;
const int kAddressChangePauseMs = 50;

// One line of the simulator's SET log as the SET it records: "<oid> integer 5",
// "<oid> string "text"" or "<oid> octet <hex>".
XelUpload::Set parseSet(const QString &line)
{
    XelUpload::Set s;
    const QByteArray bytes = line.toLatin1();
    const int a = bytes.indexOf(' ');
    const int b = bytes.indexOf(' ', a + 1);
    s.oid = QString::fromLatin1(bytes.left(a));
    const QByteArray kind = bytes.mid(a + 1, b < 0 ? -1 : b - a - 1);
    QByteArray raw = b < 0 ? QByteArray() : bytes.mid(b + 1);
    if (kind == "integer") {
        s.value = raw.toInt();
        return s;
    }
    s.text = true;
    if (raw.startsWith('"') && raw.endsWith('"') && raw.size() >= 2)
        raw = raw.mid(1, raw.size() - 2);
    s.bytes = kind == "octet" ? QByteArray::fromHex(raw) : raw;
    return s;
}

QString describe(const XelUpload::Set &s)
{
    return s.oid + (s.text ? QStringLiteral(" text ") + QString::fromLatin1(s.bytes.toHex())
                           : QStringLiteral(" int ") + QString::number(s.value));
}

QPushButton *button(QObject *dialog, const char *name)
{
    return dialog ? dialog->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

// The direction buttons act when pressed down.
void pressButton(QPushButton *button)
{
    QVERIFY(button && button->isVisible());
    QVERIFY(QMetaObject::invokeMethod(button, "pressed"));
}

} // namespace

class TestXelSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void mismatchOpensDialogAndDownloads();
    void writeStationSettings();
    void dismissalLetsThePollGoOn_data();
    void dismissalLetsThePollGoOn();
    void questionHoldsNoPoll();
    void queueOfNodesAndRemoval();
    void failedDownloadStoresNothing_data();
    void failedDownloadStoresNothing();
    void probesPresentButNone_data();
    void probesPresentButNone();
    void saveChecksTheModelFirst_data();
    void saveChecksTheModelFirst();
    void saveFollowsADeviceThatMoved_data();
    void saveFollowsADeviceThatMoved();
    void probeCountTypedOver();
    void settledDeviceAsksNothing();
    void refusedSettingsAreNamed_data();
    void refusedSettingsAreNamed();

private:
    // A node whose device reports the station's checksum plus `offset` from the
    // start (with `sync`), or whatever the simulator holds (without); its
    // communication goes on only once that is so. Null when the simulator failed.
    GatewayDesc *addNode(const QString &address, const QString &name, int offset = 0, bool sync = true);
    XelForm *formOf(GatewayDesc *node) const { return qobject_cast<XelForm *>(node->form); }
    bool deviceHash(GatewayDesc *node, int offset = 0)
    {
        return m_sim.setInteger(QStringLiteral(".5.2.2.0"), int(node->xelDesc->configHash) + offset);
    }
    QList<XelUpload::Set> setsSince(int from) const
    {
        QList<XelUpload::Set> out;
        const QStringList lines = m_sim.setsReceived();
        // The checksum is the test's own doing; the station never writes it.
        for (int i = from; i < lines.size(); ++i)
            if (!lines.at(i).startsWith(kArc + QStringLiteral(".5.2.2.0 ")))
                out << parseSet(lines.at(i));
        return out;
    }
    void compareSets(const QList<XelUpload::Set> &got, const XelUpload::List &expected);
    bool removeNode(GatewayDesc *node);
    // Ends the station (its device windows first), leaving its database.
    void endStation();

    QTemporaryDir m_simDir;
    QString m_oldCwd;
    XelSimulator m_sim;
    StationPorts m_ports;
    QTemporaryDir *m_dir = nullptr;
    MainWindow *m_window = nullptr;
    QTranslator m_toolkit;
    QTranslator m_program;
};

void TestXelSync::initTestCase()
{
    if (PeerProcess::findProgram(QStringLiteral("snmpd")).isEmpty())
        QSKIP("snmpd is not installed");
    QVERIFY(m_simDir.isValid());
    m_oldCwd = QDir::currentPath();
    m_ports.snmpAgent = PeerProcess::freeUdpPort();
    QVERIFY2(m_sim.start({QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5")},
                         m_ports.snmpAgent, m_simDir.filePath(QStringLiteral("sim"))),
             qPrintable(m_sim.errorString()));
}

void TestXelSync::cleanupTestCase()
{
    m_sim.stop();
    QDir::setCurrent(m_oldCwd);
}

void TestXelSync::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_ports.snmpRequest = PeerProcess::freeUdpPort();
    m_ports.snmpTrap = PeerProcess::freeUdpPort();
    m_ports.xelLink = PeerProcess::freeTcpPort();
    m_window = new MainWindow(nullptr, m_ports);
    m_window->snmpClient().setSetGaps(kSetPauseMs, kSetPauseMs);
}

void TestXelSync::endStation()
{
    // The device windows have no parent: they go first, as a removed node's do.
    for (GatewayDesc *node : std::as_const(m_window->nodeRegistry().nodes)) {
        if (node->form) {
            node->form->cancelRequest();
            delete node->form;
            node->form = nullptr;
        }
    }
    delete m_window;
    m_window = nullptr;
}

void TestXelSync::cleanup()
{
    endStation();
    QDir::setCurrent(m_oldCwd);
    delete m_dir;
    m_dir = nullptr;
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_toolkit);
    QLocale::setDefault(QLocale::c());
    // The simulator as every test expects it.
    m_sim.resume();
    m_sim.refuseWrites({});
    m_sim.forget(QString());
    m_sim.checksumFollowsSettings();
    m_sim.set({XelSimulator::integer(QStringLiteral(".5.2.4.0"), 0), XelSimulator::integer(QStringLiteral(".5.5.4.0"), 0),
               XelSimulator::text(QStringLiteral(".5.1.4.0"), QStringLiteral("XEL002")),
               XelSimulator::text(QStringLiteral(".5.1.3.0"), QString::fromUtf8("Склад")),
               XelSimulator::integer(QStringLiteral(".5.3.1.1.3.0"), 1),
               XelSimulator::integer(QStringLiteral(".5.10.55.0"), 0),
               XelSimulator::integer(QStringLiteral(".5.10.56.0"), 5)});
}

GatewayDesc *TestXelSync::addNode(const QString &address, const QString &name, int offset, bool sync)
{
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Xel;
    node->stopComm = false;
    node->name = name;
    node->ipaddr = QHostAddress(address);
    node->parent = m_window->nodeRegistry().nodes.first();
    node->id = m_window->nodeRegistry().takeId();
    node->xelDesc = new XelDesc;
    node->xelDesc->stubName1 = QStringLiteral("Entry");
    m_window->deviceForms()->createXelForm(node);
    XelForm *form = formOf(node);
    form->setAnswerTimeoutUnitMs(200);
    form->setPollInterval(1);
    form->setPollTickMs(kTickMs);
    form->setSetPauses(kSetPauseMs, kSetPauseMs);
    form->configSession().setAddressChangePauseMs(kAddressChangePauseMs);
    m_window->treeController()->addXelNode(node);
    form->setLine(QStringLiteral("lineEditNm1"), QStringLiteral("Entry"));
    form->setSpin(QStringLiteral("spinBoxHumLwr"), 20);
    form->setSpin(QStringLiteral("spinBoxHumUpr"), 80);
    form->setDouble(QStringLiteral("doubleSpinBoxBtrLwr"), 11.5);
    form->setDouble(QStringLiteral("doubleSpinBoxBtrUpr"), 14.0);
    form->setLine(QStringLiteral("lineEditSettingsNetMask"), QStringLiteral("255.255.255.0"));
    form->widgetsToRecord();
    m_window->storeController()->insertGatewayInDatabase(node);
    // Like a device that has taken the station's settings, the simulator reports
    // the checksum the station stores.
    connect(form, &XelForm::signSaveXEL, this, [this, node](GatewayDesc *) {
        QTimer::singleShot(0, this, [this, node] {
            if (m_window && m_window->nodeRegistry().nodes.contains(node))
                deviceHash(node);
        });
    });
    if (sync && !deviceHash(node, offset))
        return nullptr;
    node->stopComm = true;
    return node;
}

void TestXelSync::compareSets(const QList<XelUpload::Set> &got, const XelUpload::List &expected)
{
    QStringList g, e;
    for (const XelUpload::Set &s : got)
        g << describe(s);
    for (const XelUpload::Set &s : expected)
        e << describe(s);
    QCOMPARE(g, e);
}

bool TestXelSync::removeNode(GatewayDesc *node)
{
    m_window->treeController()->setCurrentItem(node->treeItem);
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->removeDevice();
    return !m_window->nodeRegistry().nodes.contains(node);
}

// A node whose checksum differs gets the dialog, a child of the main window,
// naming its path and address; taking the device's settings closes it and
// queues the full download, which ends stored with the poll going again.
void TestXelSync::mismatchOpensDialogAndDownloads()
{
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"), 1);
    QVERIFY(node);
    XelForm *form = formOf(node);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->xelLinkController()->acceptConfigDialog(), 15000);
    QPointer<AcceptConfig> dialog = m_window->xelLinkController()->acceptConfigDialog();
    QCOMPARE(dialog->node(), node);
    QCOMPARE(dialog->parentWidget(), m_window);
    QVERIFY(dialog->isVisible());
    // Modal to the main window, not to the whole station: the tray's menu stays usable.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_2"))->text(),
             QStringLiteral("The settings in the <XEL Dozidez> software are different from those in the \n \"")
                 + m_window->treeController()->devicePath(node) + QStringLiteral("   IP=127.0.0.3\""));
    QVERIFY(!form->busy());

    QSignalSpy saved(form, &XelForm::signSaveXEL);
    pressButton(button(dialog, "acceptConfigPushButtonUp_2"));
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());
    QVERIFY(form->configSession().downloading());
    // The 77 reads, in order, are the last of what the form has sent or queued.
    QList<int> codes;
    for (const RequestItem *r : std::as_const(form->requestQueue()))
        codes << r->code;
    if (codes.size() < 77)
        codes.prepend(form->requestCode());
    QList<int> expected;
    for (const XelRequests::Request &r : XelRequests::download())
        expected << r.code;
    QCOMPARE(expected.size(), 77);
    QCOMPARE(codes.mid(codes.size() - 77), expected);
    DOZ_TRY_VERIFY(dialog.isNull());

    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->configSession().downloading(), 30000);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!form->busy());
    QCOMPARE(node->name, QString::fromUtf8("Склад"));
    QCOMPARE(node->xelDesc->stubName1, QString::fromUtf8("Шлейф 1"));
    QCOMPARE(node->xelDesc->ac220bName, QString::fromUtf8("Ввод 2"));
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxTempLwr")), -10);
    QCOMPARE(form->doubleValue(QStringLiteral("doubleSpinBoxBtrLwr")), 11.0);
}

// Writing the station's settings: the model read, then the 76 SETs ending with
// the apply command, byte for byte as the simulator took them.
void TestXelSync::writeStationSettings()
{
    // Another device is polled all along, between the SETs too.
    GatewayDesc *other = addNode(QStringLiteral("127.0.0.4"), QStringLiteral("other"));
    QVERIFY(other);
    XelForm *otherForm = formOf(other);
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QString::fromUtf8("Склад №2"), 0, false);
    XelForm *form = formOf(node);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(otherForm->typeConfirmed(), 15000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->xelLinkController()->acceptConfigDialog(), 15000);
    QCOMPARE(m_window->xelLinkController()->acceptConfigDialog()->node(), node);
    // The form's widgets were never built: the power settings it writes are the
    // device's own (loop power supply, 5 s), not those of absent widgets.
    QVERIFY(!form->widgetsBuilt());
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.10.55.0"), 1));
    // The simulator has one checksum for all its devices, the other device's: a
    // poll of this node after the write would find a difference again and hold
    // the poll for a new question. The node starts no new poll from here on (its
    // queued requests still go out each tick), so that the write's end shows.
    form->setPollInterval(1000000);
    form->setPollCountdown(1000000);
    const int before = m_sim.setsReceived().size();
    pressButton(button(m_window->xelLinkController()->acceptConfigDialog(), "acceptConfigPushButtonDown_2"));
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());
    QCOMPARE(form->configSession().syncMode(), 2);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(setsSince(before).size(), 76, 20000);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->busy(), 20000);
    const XelUpload::List expected = XelUpload::settings(form->uploadValues());
    compareSets(setsSince(before), expected);
    QCOMPARE(expected.constLast().oid, kArc + QStringLiteral(".5.2.1.0"));
    QCOMPARE(expected.constLast().value, 1);
    // The battery limits in tenths of a volt, the node's name in Windows-1251.
    const QList<XelUpload::Set> got = setsSince(before);
    QCOMPARE(got.at(20).value, 115);
    QCOMPARE(got.at(4).bytes, QTextCodec::codecForName("Windows-1251")->fromUnicode(node->name));
    QCOMPARE(got.at(73).oid, kArc + QStringLiteral(".5.10.55.0"));
    QCOMPARE(got.at(73).value, 1);
    QCOMPARE(got.at(74).oid, kArc + QStringLiteral(".5.10.56.0"));
    QCOMPARE(got.at(74).value, 5);
    QVERIFY(!form->widgetsBuilt());
    // The other device's poll went on all along.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(otherForm->alarmFlags() & 0x10, 15000);
    QVERIFY(!otherForm->isConnectionLost());
    QVERIFY(!form->isConnectionLost());
}

void TestXelSync::dismissalLetsThePollGoOn_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close button") << 2;
}

// A dismissed dialog goes, the device's poll goes on (a loop alarm is seen), the
// same difference does not ask again, and a later one does.
void TestXelSync::dismissalLetsThePollGoOn()
{
    QFETCH(int, how);
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"), 1);
    QVERIFY(node);
    XelForm *form = formOf(node);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->xelLinkController()->acceptConfigDialog(), 15000);
    QPointer<AcceptConfig> dialog = m_window->xelLinkController()->acceptConfigDialog();
    QSignalSpy asked(form, &XelForm::signDNMatchXEL);
    switch (how) {
    case 0: QTest::mouseClick(button(dialog, "pushButton_Refuse"), Qt::LeftButton); break;
    case 1: QTest::keyClick(dialog, Qt::Key_Escape); break;
    default: dialog->close(); break;
    }
    DOZ_TRY_VERIFY(dialog.isNull());
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());
    QVERIFY(!form->busy());
    QCOMPARE(form->configSession().syncMode(), 0);
    QVERIFY(!form->configSession().downloading());

    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->alarmFlags() & 0x10, 15000);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());

    QVERIFY(deviceHash(node, 2));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->xelLinkController()->acceptConfigDialog(), 15000);
    QCOMPARE(m_window->xelLinkController()->acceptConfigDialog()->node(), node);
    QVERIFY(!form->busy());
}

// While the question waits for the operator the device is still watched: a loop
// alarm shows, a controller that stops answering is declared lost and, answering
// again, restored. The question is asked once, and answered afterwards.
void TestXelSync::questionHoldsNoPoll()
{
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"), 1);
    QVERIFY(node);
    XelForm *form = formOf(node);
    QSignalSpy asked(form, &XelForm::signDNMatchXEL);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(m_window->xelLinkController()->acceptConfigDialog(), 15000);
    QPointer<AcceptConfig> dialog = m_window->xelLinkController()->acceptConfigDialog();
    QVERIFY(!form->busy());
    QVERIFY(form->configSession().questionWaits());

    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->alarmFlags() & 0x10, 15000);
    m_sim.pause();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(form->isConnectionLost(), chainState(form).constData(), 20000);
    QVERIFY(node->alarmOn);
    m_window->alarmCentre()->closeEventPass(); // the live log takes a turn's events at its end
    const LogListModel &log = m_window->storeController()->logModel();
    bool told = false;
    for (int row = 0; row < log.rowCount(); ++row)
        told = told || log.index(row).data(LogListModel::TextRole).toString() == QLatin1String(" - Connection to device lost");
    QVERIFY(told);
    m_sim.resume();
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(!form->isConnectionLost(), chainState(form).constData(), 20000);
    QCOMPARE(m_window->xelLinkController()->acceptConfigDialog(), dialog.data());
    QCOMPARE(asked.count(), 1);

    QSignalSpy saved(form, &XelForm::signSaveXEL);
    pressButton(button(dialog, "acceptConfigPushButtonUp_2"));
    QVERIFY(form->busy());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->configSession().downloading(), 30000);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!form->busy());
}

// Three nodes report at once: one dialog, the others wait in order. A waiting
// node that is removed leaves the queue; the next dialog has no parent; a node
// removed while its dialog is shown takes the dialog with it.
void TestXelSync::queueOfNodesAndRemoval()
{
    // One checksum for every address, which none of the three has (their names differ).
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.2.2.0"), 1));
    const QList<GatewayDesc *> nodes{addNode(QStringLiteral("127.0.0.3"), QStringLiteral("a"), 0, false),
                                     addNode(QStringLiteral("127.0.0.4"), QStringLiteral("b"), 0, false),
                                     addNode(QStringLiteral("127.0.0.5"), QStringLiteral("c"), 0, false)};
    for (const GatewayDesc *n : nodes)
        QVERIFY(n->xelDesc->configHash != 1);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_window->xelLinkController()->acceptConfigQueue().size(), 2, 20000);
    QPointer<AcceptConfig> first = m_window->xelLinkController()->acceptConfigDialog();
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), m_window);
    GatewayDesc *shown = first->node();
    GatewayDesc *gone = m_window->xelLinkController()->acceptConfigQueue().at(0);
    GatewayDesc *next = m_window->xelLinkController()->acceptConfigQueue().at(1);
    QVERIFY(shown != gone && gone != next && shown != next);
    // A node whose question waits, on screen or in the queue, is still polled.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
    for (GatewayDesc *n : nodes)
        DOZ_TRY_VERIFY_WITH_TIMEOUT(formOf(n)->alarmFlags() & 0x10, 15000);

    QVERIFY(removeNode(gone));
    QCOMPARE(m_window->xelLinkController()->acceptConfigQueue(), QList<GatewayDesc *>{next});
    QCOMPARE(m_window->xelLinkController()->acceptConfigDialog(), first.data());

    pressButton(button(first, "acceptConfigPushButtonUp_2"));
    QPointer<AcceptConfig> second = m_window->xelLinkController()->acceptConfigDialog();
    QVERIFY(second);
    QCOMPARE(second->node(), next);
    QVERIFY(!second->parentWidget());
    QVERIFY(second->isVisible());
    QCOMPARE(second->windowModality(), Qt::WindowModal);
    if (m_window->windowHandle())
        QCOMPARE(second->windowHandle()->transientParent(), m_window->windowHandle());
    QVERIFY(m_window->xelLinkController()->acceptConfigQueue().isEmpty());
    DOZ_TRY_VERIFY(first.isNull());

    QVERIFY(removeNode(next));
    DOZ_TRY_VERIFY(second.isNull());
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());
    QVERIFY(m_window->xelLinkController()->acceptConfigQueue().isEmpty());
}

void TestXelSync::failedDownloadStoresNothing_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("missing");
    QTest::newRow("device silent") << true << QString();
    QTest::newRow("SMTP port answered without a value") << false << QStringLiteral(".5.10.30.0");
    QTest::newRow("device name answered without a value") << false << QStringLiteral(".5.1.3.0");
}

// A download that misses an answer is reported, keeps the station's settings as
// stored (name included), drops its remaining reads and lets the poll go on.
void TestXelSync::failedDownloadStoresNothing()
{
    QFETCH(bool, silent);
    QFETCH(QString, missing);
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"));
    QVERIFY(node);
    XelForm *form = formOf(node);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->typeConfirmed(), 15000);
    if (!missing.isEmpty())
        QVERIFY(m_sim.forget(missing));
    QSignalSpy saved(form, &XelForm::signSaveXEL);
    QSignalSpy asked(form, &XelForm::signDNMatchXEL);
    form->downloadXelSettings();
    if (silent) {
        // Silent once the name has come: the rest never does.
        DOZ_TRY_VERIFY_WITH_TIMEOUT(node->name != QLatin1String("store"), 15000);
        m_sim.pause();
    }
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->configSession().downloading(), 30000);
    m_sim.resume();
    QCOMPARE(saved.count(), 0);
    QVERIFY(!form->busy());
    for (const RequestItem *r : std::as_const(form->requestQueue()))
        QVERIFY2(r->code < 68 || r->code > 127, qPrintable(QString::number(r->code)));
    QCOMPARE(node->name, QStringLiteral("store"));
    QCOMPARE(node->treeItem->text(0), QStringLiteral("store"));
    QCOMPARE(node->xelDesc->stubName1, QStringLiteral("Entry"));
    QCOMPARE(form->lineValue(QStringLiteral("lineEditNm1")), QStringLiteral("Entry"));
    QCOMPARE(form->spinValue(QStringLiteral("spinBoxHumLwr")), 20);
    QVERIFY2(form->logLines().join(QLatin1Char('\n')).contains(QLatin1String("download failed")),
             qPrintable(form->logLines().join(QLatin1Char('\n'))));
    // The poll goes on: a loop alarm is seen.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->alarmFlags() & 0x10, 20000);
    QCOMPARE(asked.count(), 0);
}

void TestXelSync::probesPresentButNone_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("count 0") << 0;
    QTest::newRow("count -1") << -1;
}

// A device that reports CTS probes but a count of none (or a negative count)
// ends its download: stored once, the poll free again, no probe rows.
void TestXelSync::probesPresentButNone()
{
    QFETCH(int, count);
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"));
    QVERIFY(node);
    XelForm *form = formOf(node);
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.2.4.0"), 1));
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.5.4.0"), count));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->typeConfirmed(), 15000);
    QSignalSpy saved(form, &XelForm::signSaveXEL);
    form->downloadXelSettings();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->configSession().downloading(), 30000);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!form->busy());
    QVERIFY(form->kdtPresent());
    QCOMPARE(form->ctsTable().count(), 0);
    QVERIFY(form->ctsSensors().isEmpty());
}

void TestXelSync::saveChecksTheModelFirst_data()
{
    QTest::addColumn<QString>("model");   // what the device reports
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("address"); // the new device address typed
    QTest::newRow("known model") << QStringLiteral("XEL001") << true << QStringLiteral("127.0.0.4");
    // Nothing answers at the new address before the device has taken it: the
    // model check and the upload still reach the device where it is, and the
    // address change goes last.
    QTest::newRow("new address silent until applied") << QStringLiteral("XEL001") << true
                                                      << QStringLiteral("127.0.0.6");
    QTest::newRow("model in other letters") << QStringLiteral("xel002") << false << QStringLiteral("127.0.0.4");
    QTest::newRow("model not answered") << QString() << false << QStringLiteral("127.0.0.4");
}

// A save with two CTS probes and a new device address: nothing at all is sent
// before the device shows a known model. With one, the probes and their apply
// go first, then the full upload, then the address change, all to the address
// the device has; the node then takes the new one. Without one, the operator
// is told, the node keeps its address and the poll goes on.
void TestXelSync::saveChecksTheModelFirst()
{
    QFETCH(QString, model);
    QFETCH(bool, written);
    QFETCH(QString, address);
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"));
    QVERIFY(node);
    XelForm *form = formOf(node);
    form->ensureWidgets();
    form->setKDTPresent(true);
    form->ctsTable().setRowCount(2);
    form->ui()->tableWidget->item(0, 0)->setText(QString::fromUtf8("Цех"));
    form->ui()->tableWidget->item(1, 3)->setText(QStringLiteral("60"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->typeConfirmed(), 15000);
    if (model.isNull())
        QVERIFY(m_sim.forget(QStringLiteral(".5.1.4.0")));
    else
        QVERIFY(m_sim.setText(QStringLiteral(".5.1.4.0"), model));
    form->setLine(QStringLiteral("lineEditSettingsNetIP"), address);

    const int before = m_sim.setsReceived().size();
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    // The store has the settings; the device is still reached where it is.
    QCOMPARE(node->ipaddr, QHostAddress(QStringLiteral("127.0.0.3")));
    QVERIFY(form->busy());
    QCOMPARE(setsSince(before).size(), 0);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->busy(), 20000);
    const QList<XelUpload::Set> got = setsSince(before);
    const QString log = form->logLines().join(QLatin1Char('\n'));
    if (!written) {
        QCOMPARE(got.size(), 0);
        QCOMPARE(node->ipaddr, QHostAddress(QStringLiteral("127.0.0.3")));
        QVERIFY(node->xelDesc->newIpAddress.isNull());
        QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), QStringLiteral("127.0.0.3"));
        QVERIFY2(log.contains(QLatin1String("Settings not written")), qPrintable(log));
        if (!model.isNull())
            QVERIFY2(log.contains(model), qPrintable(log));
        // The poll goes on.
        QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
        DOZ_TRY_VERIFY_WITH_TIMEOUT(form->alarmFlags() & 0x10, 20000);
        return;
    }
    QList<CtsSensor> probes;
    for (const CtsSensor *p : std::as_const(form->ctsSensors()))
        probes << *p;
    QCOMPARE(probes.size(), 2);
    QCOMPARE(probes.at(0).name, QString::fromUtf8("Цех"));
    QCOMPARE(probes.at(1).highThreshold, 60);
    const XelUpload::List upload = XelUpload::settings(form->uploadValues());
    const XelUpload::List expected = XelUpload::ctsSettings(probes) + XelUpload::List{upload.constLast()} + upload
                                     + XelUpload::addressChange(address);
    QCOMPARE(expected.size(), 7 + 1 + 76 + 2);
    // The last SETs may still be on their way to the simulator.
    DOZ_TRY_COMPARE(setsSince(before).size(), expected.size());
    compareSets(setsSince(before), expected);
    QCOMPARE(node->ipaddr, QHostAddress(address));
    QVERIFY2(!log.contains(QLatin1String("not written")), qPrintable(log));
    const QString silent = QStringLiteral("does not answer at its new address ") + address;
    if (address == QLatin1String("127.0.0.6")) {
        // Nothing answers there: once the node counts as lost, the form says
        // where it was looked for and where the device was before.
        DOZ_TRY_VERIFY_WITH_TIMEOUT(form->isConnectionLost(), 20000);
        const QString after = form->logLines().join(QLatin1Char('\n'));
        QVERIFY2(after.contains(silent + QStringLiteral(" since the address change (it was at 127.0.0.3)")),
                 qPrintable(after));
        QCOMPARE(after.count(silent), 1);
    } else {
        // The device answers at its new address: the poll goes on there, quietly.
        QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
        DOZ_TRY_VERIFY_WITH_TIMEOUT(form->alarmFlags() & 0x10, 20000);
        QVERIFY(!form->isConnectionLost());
        QVERIFY(!form->logLines().join(QLatin1Char('\n')).contains(silent));
    }
}

void TestXelSync::saveFollowsADeviceThatMoved_data()
{
    QTest::addColumn<QString>("model"); // what the simulator reports; null: no model object
    QTest::addColumn<QString>("typed"); // the address typed on the settings page
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("why");
    QTest::newRow("already at the new address")
        << QStringLiteral("XEL002") << QStringLiteral("127.0.0.4") << true
        << QStringLiteral("answers at 127.0.0.4, not at 127.0.0.7: the node takes the new address");
    QTest::newRow("at neither address")
        << QStringLiteral("XEL002") << QStringLiteral("127.0.0.8") << false
        << QStringLiteral("the device answered neither at 127.0.0.7 nor at 127.0.0.8");
    QTest::newRow("another model at the new address")
        << QStringLiteral("XEL9") << QStringLiteral("127.0.0.4") << false
        << QStringLiteral("no answer at 127.0.0.7, and at 127.0.0.4 unknown device model \"XEL9\"");
    QTest::newRow("no model object at the new address")
        << QString() << QStringLiteral("127.0.0.4") << false
        << QStringLiteral("no answer at 127.0.0.7, and at 127.0.0.4 the device did not report its model");
}

// A node whose device no longer answers at the stored address (127.0.0.7, where
// nothing listens): a save with a new address asks the model there. A known
// model makes the node take that address, without telling the device an address
// it has, and the upload goes there; anything else keeps the stored address, in
// memory and in the database, and the form says why. Nothing is written then.
void TestXelSync::saveFollowsADeviceThatMoved()
{
    QFETCH(QString, model);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, why);
    const QString stored = QStringLiteral("127.0.0.7");
    GatewayDesc *node = addNode(stored, QStringLiteral("moved"), 0, false);
    QVERIFY(node);
    XelForm *form = formOf(node);
    form->setAnswerTimeoutUnitMs(100);
    if (model.isNull())
        QVERIFY(m_sim.forget(QStringLiteral(".5.1.4.0")));
    else
        QVERIFY(m_sim.setText(QStringLiteral(".5.1.4.0"), model));
    // The device's own loop power off time, which the upload writes back.
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.10.56.0"), 9));
    // Its type reads go unanswered: the node is lost where the station has it.
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->isConnectionLost(), 20000);
    form->setLine(QStringLiteral("lineEditSettingsNetIP"), typed);

    const int before = m_sim.setsReceived().size();
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    QCOMPARE(node->ipaddr, QHostAddress(stored));
    QVERIFY(form->busy());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->busy(), 20000);
    const QList<XelUpload::Set> got = setsSince(before);
    const QString log = form->logLines().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(why), qPrintable(log));
    const QString db = QDir::current().filePath(QStringLiteral("database.db3"));
    const QString storedAddress =
        sqlValue(db, QStringLiteral("SELECT ipaddr FROM initdata WHERE id=%1").arg(node->id));
    if (!taken) {
        QCOMPARE(got.size(), 0);
        QCOMPARE(node->ipaddr, QHostAddress(stored));
        QCOMPARE(storedAddress, stored);
        QVERIFY(node->xelDesc->newIpAddress.isNull());
        QCOMPARE(form->lineValue(QStringLiteral("lineEditSettingsNetIP")), stored);
        QVERIFY2(log.contains(QStringLiteral("Device address not changed to %1, the node stays at %2: %3")
                                  .arg(typed, stored, why)),
                 qPrintable(log));
        QVERIFY(form->isConnectionLost());
        return;
    }
    // The upload as a whole, and no address change: the device has that address.
    // What the station does not keep (the power settings) was read there first.
    QCOMPARE(form->uploadValues().loopPowerOffTime, 9);
    const XelUpload::List expected = XelUpload::settings(form->uploadValues());
    // The last SETs may still be on their way to the simulator.
    DOZ_TRY_COMPARE(setsSince(before).size(), expected.size());
    compareSets(setsSince(before), expected);
    QCOMPARE(node->ipaddr, QHostAddress(typed));
    QCOMPARE(storedAddress, typed);
    QVERIFY2(!log.contains(QLatin1String("not written")) && !log.contains(QLatin1String("not changed")),
             qPrintable(log));
    // Found: restored, and polled at the new address from then on.
    QVERIFY(!form->isConnectionLost());
    QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->alarmFlags() & 0x10, 20000);
    QVERIFY(!form->isConnectionLost());
}

// Typing a new probe count over the old one keeps the rows (and the names typed
// into them) that stay, drops the rest and adds default rows.
void TestXelSync::probeCountTypedOver()
{
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    XelDesc record;
    node.xelDesc = &record;
    XelForm form(&node);
    form.setRecord(&record);
    form.ctsTable().setSpinWaitMs(50);
    form.ensureWidgets();
    form.setKDTPresent(true);
    form.ctsTable().setCount(4);
    form.ctsTable().setRowCount(4);
    form.ui()->spinBoxKDT->setValue(4);
    const QStringList names{QStringLiteral("North"), QString::fromUtf8("Юг"), QStringLiteral("East"),
                            QStringLiteral("West")};
    for (int i = 0; i < 4; ++i)
        form.ui()->tableWidget->item(i, 0)->setText(names.at(i));
    form.ctsTable().readView();

    form.ui()->spinBoxKDT->selectAll();
    QTest::keyClicks(form.ui()->spinBoxKDT, QStringLiteral("2"));
    DOZ_TRY_COMPARE(form.ctsSensors().size(), 2);
    QTest::keyClick(form.ui()->spinBoxKDT, Qt::Key_Up);
    DOZ_TRY_COMPARE(form.ctsSensors().size(), 3);
    QCOMPARE(form.ui()->tableWidget->rowCount(), 3);
    form.ctsTable().readView();
    QStringList got;
    for (int i = 0; i < 3; ++i) {
        got << form.ctsSensors().at(i)->name;
        QCOMPARE(form.ui()->tableWidget->item(i, 0)->text(), form.ctsSensors().at(i)->name);
    }
    QCOMPARE(got, (QStringList{QStringLiteral("North"), QString::fromUtf8("Юг"), QStringLiteral("KDT_3")}));
}

// The simulator is a settled device: its checksum is the station's over the
// settings it holds. A node that takes them by a download (as the wizard's
// "Connect to configured device" does), the station started again on that node,
// and a save written to the device ask no synchronisation question; nor does a
// checksum read that was on its way when the save changed the station's settings.
void TestXelSync::settledDeviceAsksNothing()
{
    QVERIFY(m_sim.checksumFollowsSettings());
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"), 0, false);
    XelForm *form = formOf(node);
    disconnect(form, &XelForm::signSaveXEL, this, nullptr); // the simulator's checksum is its own
    QSignalSpy saved(form, &XelForm::signSaveXEL);
    QSignalSpy asked(form, &XelForm::signDNMatchXEL);
    form->downloadXelSettings();
    form->setBusy(true);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->configSession().downloading(), 30000);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(node->name, QString::fromUtf8("Склад"));
    // Each poll reads the checksum first: a loop alarm seen and then its end take two.
    const auto twoPolls = [this](XelForm *f) {
        QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 2));
        DOZ_TRY_VERIFY_WITH_TIMEOUT(f->alarmFlags() & 0x10, 20000);
        QVERIFY(m_sim.setInteger(QStringLiteral(".5.3.1.1.3.0"), 1));
        DOZ_TRY_VERIFY_WITH_TIMEOUT(!(f->alarmFlags() & 0x10), 20000);
    };
    twoPolls(form);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());
    const quint32 stored = node->xelDesc->configHash;

    // The station starts again on its database.
    const int id = node->id;
    endStation();
    m_window = new MainWindow(nullptr, m_ports);
    m_window->snmpClient().setSetGaps(kSetPauseMs, kSetPauseMs);
    node = m_window->nodeRegistry().findById(id);
    QVERIFY(node);
    QCOMPARE(node->xelDesc->configHash, stored);
    form = formOf(node);
    form->setAnswerTimeoutUnitMs(200);
    form->setPollInterval(1);
    form->setPollTickMs(kTickMs);
    form->setSetPauses(kSetPauseMs, kSetPauseMs);
    QSignalSpy askedAtStart(form, &XelForm::signDNMatchXEL);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->typeConfirmed(), 15000);
    twoPolls(form);
    QCOMPARE(askedAtStart.count(), 0);
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());

    // A save while a poll's checksum read is out (the device silent for a
    // moment): that read is answered after the station's settings changed, with
    // the checksum of the device's settings before the write. The save writes them.
    form->setPollInterval(1000000);
    form->setPollCountdown(1000000); // no poll of the form's own meanwhile
    DOZ_TRY_VERIFY(form->requestQueue().isEmpty() && !form->requestPending());
    m_sim.pause();
    form->setAnswerTimeoutUnitMs(1000); // the read outlasts the save
    form->setPollCountdown(1);
    form->pollTick();
    QVERIFY(form->requestPending());
    QCOMPARE(form->requestCode(), int(XelRequests::ConfigHash));
    form->setLine(QStringLiteral("lineEditNm1"), QString::fromUtf8("Ворота"));
    form->setSpin(QStringLiteral("spinBoxHumUpr"), 75);
    const int before = m_sim.setsReceived().size();
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    QVERIFY(node->xelDesc->configHash != stored);
    m_sim.resume();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->busy(), 20000);
    DOZ_TRY_COMPARE(setsSince(before).size(), 76);
    form->setAnswerTimeoutUnitMs(200);
    form->setPollInterval(1);
    form->setPollCountdown(1);
    twoPolls(form);
    QCOMPARE(askedAtStart.count(), 0);
    QVERIFY(!m_window->xelLinkController()->acceptConfigDialog());
    QVERIFY(!form->busy());
}

int main(int argc, char **argv)
{
    TestXelSync test;
    return runWithPrivateSettings(&test, argc, argv);
}

void TestXelSync::refusedSettingsAreNamed_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("refused");  // the form's log line, up to the names
    QTest::addColumn<QStringList>("named"); // settings the log and the box name
    QTest::addColumn<QString>("box");      // the box's first line after the node's name
    QTest::addColumn<QString>("written");  // the form's log once the device takes all
    QTest::newRow("English") << 0 << QStringLiteral(" - The device refused 68 of 76 settings: ")
                             << QStringList{QString::fromUtf8("Temperature, °C: Upper threshold (notWritable)"),
                                            QStringLiteral("Network: Network mask (notWritable)")}
                             << QStringLiteral(": the device did not take 68 of 76 settings:")
                             << QStringLiteral(" - Settings written to the device");
    QTest::newRow("Ukrainian") << 1 << QString::fromUtf8(" - Пристрій відхилив 68 з 76 налаштувань: ")
                               << QStringList{QString::fromUtf8("Температура, °C: Верхній поріг (notWritable)"),
                                              QString::fromUtf8("Мережа: Маска мережі (notWritable)")}
                               << QString::fromUtf8(": пристрій не прийняв 68 з 76 налаштувань:")
                               << QString::fromUtf8(" - Налаштування записано в пристрій");
    QTest::newRow("Russian") << 2 << QString::fromUtf8(" - Устройство отклонило 68 из 76 настроек: ")
                             << QStringList{QString::fromUtf8("Температура, °C: Верхний порог (notWritable)"),
                                            QString::fromUtf8("Сеть: Маска сети (notWritable)")}
                             << QString::fromUtf8(": устройство не приняло 68 из 76 настроек:")
                             << QString::fromUtf8(" - Настройки записаны в устройство");
}

// A controller that answers most SETs of a save with notWritable: the form's
// log names every setting it refused by the name the form shows, so do the
// log file and a box at the end of the upload; once it takes them all, the
// form's log says the settings are written.
void TestXelSync::refusedSettingsAreNamed()
{
    QFETCH(int, language);
    QFETCH(QString, refused);
    QFETCH(QStringList, named);
    QFETCH(QString, box);
    QFETCH(QString, written);
    StationTranslations::install(language, m_toolkit, m_program);
    GatewayDesc *node = addNode(QStringLiteral("127.0.0.3"), QStringLiteral("store"));
    QVERIFY(node);
    XelForm *form = formOf(node);
    form->ensureWidgets();
    DOZ_TRY_VERIFY_WITH_TIMEOUT(form->typeConfirmed(), 15000);
    // Only the loops' types, the device's name and three loops' names are taken.
    QStringList refuse;
    for (const XelUpload::Set &set : XelUpload::settings(form->uploadValues()).mid(8))
        refuse << set.oid.mid(kArc.size());
    QVERIFY(m_sim.refuseWrites(refuse));

    const int before = m_sim.setsReceived().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "^sendToXelParam store the device refused 68 of 76 settings: .*")));
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->busy(), 20000);
    QCOMPARE(setsSince(before).size(), 8);
    const QString log = form->logLines().join(QLatin1Char('\n'));
    const QString line = form->logLines().filter(refused).value(0);
    QVERIFY2(!line.isEmpty(), qPrintable(log));
    for (const QString &n : std::as_const(named))
        QVERIFY2(line.contains(n), qPrintable(line));
    QCOMPARE(line.count(QStringLiteral("(notWritable)")), 68);
    QVERIFY2(!log.contains(written), qPrintable(log));
    // The box: open without holding the station, the node named, the first
    // settings listed.
    auto *message = form->findChild<QMessageBox *>(QStringLiteral("uploadProblemsBox"));
    QVERIFY(message);
    QVERIFY(message->isVisible());
    QVERIFY(!message->isModal());
    QVERIFY2(message->text().startsWith(QStringLiteral("store") + box),
             qPrintable(message->text()));
    QVERIFY2(message->text().contains(named.first()), qPrintable(message->text()));

    // The controller takes everything again: the next save says it is written,
    // and the box is the same one.
    QVERIFY(m_sim.refuseWrites({}));
    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!form->busy(), 20000);
    QCOMPARE(form->logLines().filter(written).size(), 1);
    QCOMPARE(form->findChildren<QMessageBox *>(QStringLiteral("uploadProblemsBox")).size(), 1);
    message->close();
}

#include "tst_xelsync.moc"
