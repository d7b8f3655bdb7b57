// The main window's public slots and signals, by their normalized signatures, as
// other classes and the designer form connect to them. Checked through the
// meta-object, so no window needs to be built; the form's by-name connections
// are checked on the form set up on a plain main window.
#include <QMainWindow>
#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTest>

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

class TestMainWindowSignatures : public QObject
{
    Q_OBJECT

private slots:
    void signature_data();
    void signature();
    void byNameConnection_data();
    void byNameConnection();
};

namespace {

void addRows(const char *const *signatures, QMetaMethod::MethodType type)
{
    for (const char *const *s = signatures; *s; ++s)
        QTest::newRow(*s) << QByteArray(*s) << type;
}

} // namespace

void TestMainWindowSignatures::signature_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QMetaMethod::MethodType>("type");
    static const char *const slotList[] = {
        "sltEnableMail(bool)",
        // Frame.
        "full_quit()",
        "sltGlbSttChng()",
        "viewSetting()",
        "respItemEnter(QTreeWidgetItem*)",
        "collapseTree()",
        "expandThBranch()",
        "on_treeWidget_collapsed(QModelIndex)",
        "on_treeWidget_expanded(QModelIndex)",
        "iconActivated(QSystemTrayIcon::ActivationReason)",
        "SlotMINMAX()",
        "slotSwitchTree(GatewayDesc*)",
        "slotHistPrint()",
        "viewHistory()",
        "dialogAbout()",
        "changeLanguage()",
        // Tree.
        "addFuncSlotNode(GatewayDesc*)",
        "addNode_menu()",
        "addDevice()",
        "addDevSlot(GatewayDesc*)",
        "addObjectSlot(GatewayDesc*)",
        "iconToTree(GatewayDesc*)",
        "editNode(GatewayDesc*)",
        "removeDevice()",
        "configureDevice()",
        "slotSaveXEL(GatewayDesc*)",
        "sltMainOpenWEB()",
        "respConextMenuRequest(QPoint)",
        "respItemClick(QTreeWidgetItem*)",
        // Store.
        "histRequest(SqlStatement)",
        "sltDesrDatabase(QString)",
        "sltReReadXelForm(GatewayDesc*)",
        "clearHistory(QString)",
        // Events, alarms and notifications.
        "trap(TrapDesc)",
        "xelEvent(GatewayDesc*)",
        "playAlarm(GatewayDesc*)",
        "stopAlarm(GatewayDesc*)",
        "notAlarm(GatewayDesc*)",
        "modemWork()",
        "confirmAlarm()",
        "muteSound(bool)",
        "changeSettMod()",
        "mailSent(QString)",
        "sltStopCommun()",
        // XEL-08 link.
        "newConnection()",
        "newFormReceive(XelForm*)",
        "sltDNMatchXEL(GatewayDesc*)",
        "sltConfrmDlg()",
        nullptr,
    };
    addRows(slotList, QMetaMethod::Slot);

    static const char *const signalList[] = {
        "closeFlg_connect()",
        "nodeRemoving(GatewayDesc*)",
        nullptr,
    };
    addRows(signalList, QMetaMethod::Signal);
}

// Public slots and signals with exactly these normalized signatures.
void TestMainWindowSignatures::signature()
{
    QFETCH(QByteArray, signature);
    QFETCH(QMetaMethod::MethodType, type);
    QCOMPARE(QMetaObject::normalizedSignature(signature.constData()), signature);
    const QMetaObject &mo = MainWindow::staticMetaObject;
    const int index = type == QMetaMethod::Signal ? mo.indexOfSignal(signature.constData())
                                                  : mo.indexOfSlot(signature.constData());
    QVERIFY2(index >= 0, signature.constData());
    QCOMPARE(mo.method(index).methodType(), type);
    QCOMPARE(mo.method(index).access(), QMetaMethod::Public);
}

// Slots named on_<object>_<signal> are connected by name when the window sets up
// its form: the object must be on the form and have that signal.
void TestMainWindowSignatures::byNameConnection_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("collapsed") << QByteArray("on_treeWidget_collapsed(QModelIndex)")
                               << QStringLiteral("treeWidget") << QByteArray("collapsed(QModelIndex)");
    QTest::newRow("expanded") << QByteArray("on_treeWidget_expanded(QModelIndex)")
                              << QStringLiteral("treeWidget") << QByteArray("expanded(QModelIndex)");
}

void TestMainWindowSignatures::byNameConnection()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, objectName);
    QFETCH(QByteArray, signal);
    QVERIFY(MainWindow::staticMetaObject.indexOfSlot(slot.constData()) >= 0);
    QMainWindow frame;
    Ui::MainWindow form;
    // A plain main window has none of the station's slots that the form also
    // connects by name: those two warnings are expected here, and only here.
    for (const char *missing : {"respItemClick", "respItemEnter"})
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such slot QMainWindow::%1\\(")
                                                                  .arg(QLatin1String(missing))));
    form.setupUi(&frame);
    QObject *object = frame.findChild<QObject *>(objectName);
    QVERIFY2(object, qPrintable(objectName));
    QVERIFY2(object->metaObject()->indexOfSignal(signal.constData()) >= 0, signal.constData());
}

QTEST_MAIN(TestMainWindowSignatures)
#include "tst_mainwindowsignatures.moc"
