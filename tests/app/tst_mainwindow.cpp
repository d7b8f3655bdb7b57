#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSpinBox>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <atomic>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "app/eventloopwatch.h"
#include "app/mainwindow.h"
#include "fileguard/engineformat.h"
#include "app/stationexit.h"
#include "datagramsender.h"
#include "forms/messageboxes.h"
#include "forms/settingdialog.h"
#include "gateway/gatewayform.h"
#include "modaldriver.h"
#include "mount.h"
#include "notify/notification.h"
#include "peerprocess.h"
#include "stationdatabase.h"
#include "stationports_test.h"
#include "core/eventcodes.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "history/devicetab.h"
#include "store/eventstore.h"
#include "history/loglistmodel.h"
#include "snmp/snmpclient.h"
#include "snmp/snmpreader.h"
#include "store/storerows.h"
#include "tree/mtreewidget.h"
#include "ui_mainwindow.h"
#include "xel/xelform.h"
#include "xel/xellinkcontroller.h"

namespace {

// One number that a query on the working folder's database gives.
int sqliteCount(const QString &sql)
{
    int value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("countcheck"));
        db.setDatabaseName(QDir::current().filePath(QStringLiteral("database.db3")));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("countcheck"));
    return value;
}

// Sends `count` cold starts to 127.0.0.1:`port` as fast as the system takes
// them (a datagram that finds the receiver's buffer full is dropped there);
// false when a send failed.
bool sendColdStarts(quint16 port, quint64 count)
{
    return sendDatagrams(port,
                         QByteArray::fromHex("302902010004067075626c6963a41c06082b0601040181fd5940047f00000102010002010043"
                                             "0204d23000"),
                         count);
}

// The counts of the live log's lines about traps the system dropped, added up;
// `lines` of them. 0 when such a line is not the general message it must be.
quint64 trapsToldDropped(MainWindow &w, int *lines)
{
    static const QRegularExpression count(QStringLiteral("^Traps dropped by the system: (\\d+); "));
    *lines = 0;
    quint64 sum = 0;
    const LogListModel &log = w.storeController()->logModel();
    for (int row = 0; row < log.rowCount(); ++row) {
        const QModelIndex i = log.index(row);
        const QRegularExpressionMatch m = count.match(i.data(LogListModel::TextRole).toString());
        if (!m.hasMatch())
            continue;
        const quint64 n = m.captured(1).toULongLong();
        if (i.data(LogListModel::TextRole).toString() != SnmpClient::droppedTrapsText(n)
            || i.data(LogListModel::SourceRole).toString() != QStringLiteral("GENERAL MESSAGE - "))
            return 0;
        sum += n;
        ++*lines;
    }
    return sum;
}

// The toolkit's by-name connection warnings while a collector is installed.
QStringList slotNameWarnings;
QtMessageHandler earlierHandler = nullptr;

void collectSlotNameWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("connectSlotsByName")))
        slotNameWarnings << message;
    else if (earlierHandler)
        earlierHandler(type, context, message);
}

QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Counts the show events of every main window, from its construction on.
class ShowCounter : public QObject
{
public:
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<MainWindow *>(watched))
            ++shows;
        return false;
    }
};

} // namespace

// The main window on the offscreen platform, with free ports, its own settings
// folder and its own working directory.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void constructionDefaults();
    void slotsMatchTheirSignalsByName();
    void toolBarAndTray();
    void enableMail_data();
    void enableMail();
    void storedMailOnShowsActiveIcon();
    void quitDeclinedWritesNothing();
    void quitWritesSettingsWithoutSecrets();
    void typedSecretsOutliveTheSessionWithoutKeyring();
    void closeHidesAndTrayToggles();
    void alarmsWhileBuildingLeaveTheFirstShowToMain_data();
    void alarmsWhileBuildingLeaveTheFirstShowToMain();
    void sidePanel();
    void treeExpansionAndDelete();
    void historyExport();
    void historyExportFailuresAreReported_data();
    void historyExportFailuresAreReported();
    void historyExportAddsTheSuffix_data();
    void historyExportAddsTheSuffix();
    void tickBlinksAndSchedulesCopies();
    void settingsChangeAppliesIconSize();
    void xelFormUsesCommonInterval();
    void alarmBlinksWindowIcon();
    void takenXelPortIsReported();
    void trayQuitDeclinedStaysHidden();
    void returnKeyTogglesObject();
    void historyActionBringsPagesBack();
    void quitWritesWhatIsQueued();
    void fullDiskIsToldAndQuitSaysSo();
    void atTheBoundTheStationGoesOn();
    void droppedTrapsAreToldInTheLiveLog_data();
    void droppedTrapsAreToldInTheLiveLog();
    void trapsThroughTheWatchdogsRenewalsAreStoredOrCounted_data();
    void trapsThroughTheWatchdogsRenewalsAreStoredOrCounted();
    void unattendedQuitAsksNothingAndKeepsAll_data();
    void unattendedQuitAsksNothingAndKeepsAll();
    void anEventLoopIsSeen();
    void exitOnTheWindowThread_data();
    void exitOnTheWindowThread();
    void exitWhileStarting_data();
    void exitWhileStarting();
    void confirmedDialogsAreStoredAtOnce_data();
    void confirmedDialogsAreStoredAtOnce();
    void aCopyPeriodOutsideTheDialogsRangeStaysStored();
    void aStartRemovesTheViewsAKilledRunLeft_data();
    void aStartRemovesTheViewsAKilledRunLeft();
    void aCheckOfTheWholeFileShowsItsBoxAlone();

private:
    QString configFile() const
    {
        return m_config->filePath(QStringLiteral("Orvantis/rirozaravo.conf"));
    }
    QScopedPointer<QTemporaryDir> m_config;
    QScopedPointer<QTemporaryDir> m_work;
    QString m_oldDir;
};

void tst_MainWindow::init()
{
    m_config.reset(new QTemporaryDir);
    m_work.reset(new QTemporaryDir);
    QVERIFY(m_config->isValid() && m_work->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config->path());
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
}

void tst_MainWindow::cleanup()
{
    QDir::setCurrent(m_oldDir);
}

void tst_MainWindow::constructionDefaults()
{
    const QDateTime before = QDateTime::currentDateTime();
    const StationPorts ports = freePorts();
    MainWindow w(nullptr, ports);
    QCOMPARE(w.windowTitle(), QStringLiteral("XEL Dozidez"));
    QCOMPARE(w.eventText().size(), 89);
    QCOMPARE(w.eventLevel().size(), 89);
    QCOMPARE(w.lostCheckCountdown(), 20);
    QCOMPARE(w.storeController()->commitCountdown(), 600);
    QCOMPARE(w.tickFlags(), 0);
    QVERIFY(w.blinkOn());
    QVERIFY(!questionOpen);
    QVERIFY(w.storeController()->cleanCountdown() > 0 && w.storeController()->cleanCountdown() <= 86400);
    QVERIFY(qAbs(w.storeController()->lastBackupTime().secsTo(before.addDays(-1))) < 60);
    QCOMPARE(w.storeController()->backupCountdown(), 1); // a copy at 00:00 is overdue once the day has begun
    QCOMPARE(w.settingDialog()->treeIconSize, 4);
    QCOMPARE(w.settingDialog()->fontSize, 10);
    QCOMPARE(int(w.settingDialog()->storeWeek), 127);
    QCOMPARE(w.settingDialog()->backupDir(0), QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(w.settingDialog()->backupDir(1), QString());
    QCOMPARE(w.ui()->treeWidget->iconSize(), QSize(24, 24));
    QCOMPARE(w.readCommunity(), QStringLiteral("public"));
    QCOMPARE(w.writeCommunity(), QStringLiteral("private"));
    QVERIFY(w.alarmCentre()->notificationSettings().savedModem);
    QVERIFY(!w.alarmCentre()->mailIconOn());
    QCOMPARE(picture(w.ui()->actionNotification->icon()), picture(w.icons().notificationIdleIcon));
    QVERIFY(w.xelLinkController()->tcpServer().isListening());
    QCOMPARE(w.xelLinkController()->tcpServer().serverPort(), ports.xelLink);
    QCOMPARE(w.deviceTab(), w.ui()->widget);
    QVERIFY(!w.icons().objectIcon.isNull() && !w.icons().objectAlarmIcon.isNull() && !w.icons().powerInputIcon.isNull());
    QVERIFY(!w.windowIcon().isNull());
}

void tst_MainWindow::slotsMatchTheirSignalsByName()
{
    slotNameWarnings.clear();
    earlierHandler = qInstallMessageHandler(collectSlotNameWarnings);
    auto restore = qScopeGuard([] { qInstallMessageHandler(earlierHandler); });
    // The window with its settings dialog, and a form of each device kind.
    MainWindow w(nullptr, freePorts());
    GatewayDesc xel;
    xel.type = GatewayDesc::Xel;
    xel.name = QStringLiteral("XEL");
    w.deviceForms()->createXelForm(&xel);
    QVERIFY(xel.form);
    QScopedPointer<BaseDevice> xelForm(xel.form);
    static_cast<XelForm *>(xel.form)->ensureWidgets();
    GatewayDesc gateway;
    gateway.type = GatewayDesc::Gateway;
    gateway.name = QStringLiteral("Gateway");
    gatewayForm gatewayWindow(&gateway);
    gatewayWindow.buildWidgets();
    QVERIFY2(slotNameWarnings.isEmpty(), qPrintable(slotNameWarnings.join(QLatin1Char('\n'))));
}

void tst_MainWindow::toolBarAndTray()
{
    MainWindow w(nullptr, freePorts());
    QToolBar *bar = w.ui()->mainToolBar;
    QVERIFY(!bar->isMovable());
    QVERIFY(!bar->isFloatable());
    QCOMPARE(bar->contextMenuPolicy(), Qt::PreventContextMenu);
    QStringList names;
    int separators = 0;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            ++separators;
        else
            names << a->objectName();
    }
    QCOMPARE(names, (QStringList{QStringLiteral("actionAddObject"), QStringLiteral("actionAddDevice"),
                                 QStringLiteral("actionstop_communicating"), QStringLiteral("actionEdit"),
                                 QStringLiteral("actionDelete"), QStringLiteral("actionCollapse"),
                                 QStringLiteral("actionConfirmAlarm"), QStringLiteral("actionHistory"),
                                 QStringLiteral("actionNotification"), QStringLiteral("actionSettings"),
                                 QStringLiteral("actionMute"), QStringLiteral("actionInfo"),
                                 QStringLiteral("actionQuit")}));
    QCOMPARE(separators, 4);
    QCOMPARE(w.ui()->actionstop_communicating->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QVERIFY(w.ui()->actionMute->isCheckable() && !w.ui()->actionMute->isChecked());
    QVERIFY(w.ui()->actionCollapse->isCheckable() && !w.ui()->actionCollapse->isChecked());
    QCOMPARE(w.ui()->MINMAX->text(), QStringLiteral("<"));

    QVERIFY(w.trayIcon()->toolTip().isEmpty());
    const QList<QAction *> menu = w.trayIconMenu()->actions();
    QCOMPARE(menu.size(), 4);
    QCOMPARE(menu.at(0)->text(), QStringLiteral("&Hide"));
    QCOMPARE(menu.at(1)->text(), QStringLiteral("&Expand"));
    QVERIFY(menu.at(2)->isSeparator());
    QCOMPARE(menu.at(3)->text(), QStringLiteral("&Quit"));
    QCOMPARE(w.expandBranchAction()->text(), QStringLiteral("Expand this branch"));
    QCOMPARE(w.webAction()->text(), QStringLiteral("WEB interface"));
}

void tst_MainWindow::enableMail_data()
{
    QTest::addColumn<bool>("modem");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("active");
    QTest::newRow("mail on, no modem") << false << true << true;
    QTest::newRow("mail on, modem") << true << true << true;
    QTest::newRow("mail off, no modem") << false << false << false;
    QTest::newRow("mail off, modem keeps active") << true << false << true;
}

void tst_MainWindow::enableMail()
{
    QFETCH(bool, modem);
    QFETCH(bool, on);
    QFETCH(bool, active);
    MainWindow w(nullptr, freePorts());
    // The modem's connection shows the active icon by itself.
    w.alarmCentre()->setModemReady(modem);
    if (modem)
        w.ui()->actionNotification->setIcon(w.icons().notificationActiveIcon);
    w.sltEnableMail(on);
    QCOMPARE(w.alarmCentre()->mailEnabled(), on);
    QCOMPARE(w.alarmCentre()->mailIconOn(), on);
    QCOMPARE(picture(w.ui()->actionNotification->icon()),
             picture(active ? w.icons().notificationActiveIcon : w.icons().notificationIdleIcon));
}

void tst_MainWindow::storedMailOnShowsActiveIcon()
{
    {
        QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
        s.setValue(QStringLiteral("MainWindow/ModemWork/enbl_email"), true);
        s.setValue(QStringLiteral("MainWindow/treeIconSize"), 9);
    }
    MainWindow w(nullptr, freePorts());
    QVERIFY(w.alarmCentre()->mailEnabled());
    QVERIFY(w.alarmCentre()->mailIconOn());
    QVERIFY(w.alarmCentre()->notificationSettings().enableEmail);
    QCOMPARE(picture(w.ui()->actionNotification->icon()), picture(w.icons().notificationActiveIcon));
    // Index 9 lies past the icon-size table: it is read as the table's last entry.
    QCOMPARE(w.ui()->treeWidget->iconSize(), QSize(32, 32));
}

void tst_MainWindow::quitDeclinedWritesNothing()
{
    MainWindow w(nullptr, freePorts());
    w.show();
    bool openDuring = false;
    ModalDriver driver({[&](QWidget *box) {
        openDuring = questionOpen;
        QCOMPARE(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("Quit the application?"));
        QTest::keyClick(box, Qt::Key_Escape);
    }});
    w.full_quit();
    QVERIFY(driver.finished());
    QVERIFY(openDuring);
    QVERIFY(!questionOpen);
    QVERIFY(w.isVisible());
    QVERIFY(!QFile::exists(configFile()));
}

void tst_MainWindow::quitWritesSettingsWithoutSecrets()
{
    {
        // An older station kept the password in the clear, and a folder entry
        // without a path sits before two good ones.
        QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
        s.setValue(QStringLiteral("MainWindow/ModemWork/smtp_password"), QStringLiteral("clear-old-pw"));
        s.setValue(QStringLiteral("MainWindow/fontSize"), 11);
        s.beginWriteArray(QStringLiteral("path_database"), 3);
        s.setArrayIndex(1);
        s.setValue(QStringLiteral("path_dir"), QStringLiteral("/backup/one"));
        s.setArrayIndex(2);
        s.setValue(QStringLiteral("path_dir"), QStringLiteral("/backup/two"));
        s.endArray();
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(configFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | others));
    MainWindow w(nullptr, freePorts());
    QCOMPARE(w.alarmCentre()->notificationSettings().smtpPassword, QStringLiteral("clear-old-pw"));
    // The file holds a secret: nobody but its owner reads it, from the start on.
    QCOMPARE(QFile::permissions(configFile()) & others, QFileDevice::Permissions());
    QCOMPARE(w.settingDialog()->fontSize, 11);
    w.settingDialog()->NumberOfRepetitions = 7;
    w.alarmCentre()->notificationSettings().phone2 = QStringLiteral("+380002");
    w.alarmCentre()->notificationSettings().dChannelMask = 5;
    ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
    w.full_quit();
    QVERIFY(driver.finished());

    QCOMPARE(QFile::permissions(configFile()) & others, QFileDevice::Permissions());
    QFile raw(configFile());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    // No keyring runs here: the old clear password is left where it was rather
    // than lost, and nothing secret is added to the file.
    QCOMPARE(content.count("smtp_password"), 1);
    QCOMPARE(content.count("clear-old-pw"), 1);
    QVERIFY(!content.contains("Community"));
    QVERIFY(!content.contains("public") && !content.contains("private"));
    QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    QCOMPARE(s.value(QStringLiteral("MainWindow/NumberOfRepetitions")).toInt(), 7);
    QCOMPARE(s.value(QStringLiteral("MainWindow/fontSize")).toInt(), 11);
    QCOMPARE(s.value(QStringLiteral("MainWindow/treeIconSize")).toInt(), 4);
    QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/phone_2")).toString(), QStringLiteral("+380002"));
    QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/D_chn_not")).toInt(), 5);
    QCOMPARE(s.beginReadArray(QStringLiteral("path_database")), 2);
    s.setArrayIndex(1);
    QCOMPARE(s.value(QStringLiteral("path_dir")).toString(), QStringLiteral("/backup/two"));
    s.endArray();
    QVERIFY(!s.contains(QStringLiteral("MainWindow/language")));
    QVERIFY(!s.contains(QStringLiteral("MainWindow/DatabaseWork/store_datebase")));
}

// No keyring runs here: a password and a community typed in the station are
// kept in the settings file, owner-only, and are there at the next start. The
// notification dialog and the log say so once.
void tst_MainWindow::typedSecretsOutliveTheSessionWithoutKeyring()
{
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^loadSettings No keyring keeps passwords")));
        MainWindow w(nullptr, freePorts());
        QCOMPARE(w.alarmCentre()->notificationSettings().smtpPassword, QString());
        for (int opening = 0; opening < 2; ++opening) {
            w.modemWork();
            QVERIFY(w.alarmCentre()->notificationDialog());
            auto *status = w.alarmCentre()->notificationDialog()->findChild<QLabel *>(QStringLiteral("labelStatus"));
            QVERIFY(status);
            QCOMPARE(status->text().contains(QStringLiteral("settings file")), opening == 0);
            w.alarmCentre()->notificationDialog()->close();
        }
        w.alarmCentre()->notificationSettings().smtpPassword = QStringLiteral("typed-pw");
        w.setReadCommunity(QStringLiteral("typed-read"));
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        w.full_quit();
        QVERIFY(driver.finished());
    }
    QCOMPARE(QFile::permissions(configFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                                  | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^loadSettings No keyring keeps passwords")));
    MainWindow w(nullptr, freePorts());
    QCOMPARE(w.alarmCentre()->notificationSettings().smtpPassword, QStringLiteral("typed-pw"));
    QCOMPARE(w.readCommunity(), QStringLiteral("typed-read"));
    QCOMPARE(w.writeCommunity(), QStringLiteral("private"));
}

void tst_MainWindow::closeHidesAndTrayToggles()
{
    MainWindow w(nullptr, freePorts());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.close();
    QVERIFY(w.isHidden());
    w.iconActivated(QSystemTrayIcon::Context);
    QVERIFY(w.isHidden());
    w.iconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMaximized() && !w.isMinimized());
    w.iconActivated(QSystemTrayIcon::DoubleClick);
    QVERIFY(w.isHidden());
    w.expandAction()->trigger();
    QVERIFY(w.isVisible());
    w.hideAction()->trigger();
    QVERIFY(w.isHidden());
}

void tst_MainWindow::alarmsWhileBuildingLeaveTheFirstShowToMain_data()
{
    QTest::addColumn<int>("xels");
    QTest::addColumn<int>("gateways");
    QTest::newRow("one XEL-08 with neither address nor identity") << 1 << 0;
    QTest::newRow("60 devices without an address") << 30 << 30;
}

// Devices that are lost at start (no address, and for a XEL-08 no identity
// either: they can never answer) raise their alarms while the window is being
// built. Those alarms must not show the
// window: it is shown once, by the first show(), with its final title-bar flags.
// A window shown from inside the constructor and then hidden and made anew by
// a change of its flags could stay unmapped under a window manager.
void tst_MainWindow::alarmsWhileBuildingLeaveTheFirstShowToMain()
{
    QFETCH(int, xels);
    QFETCH(int, gateways);
    QList<NodeRow> rows;
    for (int i = 0; i < xels + gateways; ++i) {
        const bool xel = i < xels;
        rows << NodeRow{i + 1, QStringLiteral("%1 %2").arg(xel ? QStringLiteral("XEL") : QStringLiteral("Gateway")).arg(i),
                        xel ? 2 : 1, QString(), 0, QString(), 0, true};
    }
    QString error;
    QVERIFY2(prepareStationDatabase(QDir::current().filePath(QStringLiteral("database.db3")),
                                    QList<NodeRow>{rootObjectRow()} + rows, {}, &error),
             qPrintable(error));

    ShowCounter counter;
    MainWindow w(nullptr, freePorts());
    int alarmed = 0;
    for (const GatewayDesc *node : std::as_const(w.nodeRegistry().nodes))
        alarmed += node->alarmOn ? 1 : 0;
    QCOMPARE(alarmed, xels + gateways);
    const Qt::WindowFlags titleBar = Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    QCOMPARE(w.windowFlags() & titleBar, titleBar);
    QCOMPARE(counter.shows, 0);
    QVERIFY(w.isHidden());
    QCoreApplication::processEvents(); // the end of the alarms' batch
    QCOMPARE(counter.shows, 0);
    QVERIFY(w.isHidden());

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(counter.shows, 1);
    QCOMPARE(w.windowFlags() & titleBar, titleBar);

    // Once shown, a window closed to the tray comes back with the next alarm,
    // unless a question is open.
    GatewayDesc *lost = w.nodeRegistry().nodes.last();
    w.close();
    QVERIFY(w.isHidden());
    questionOpen = true;
    w.playAlarm(lost);
    QVERIFY(w.isHidden());
    questionOpen = false;
    w.playAlarm(lost);
    QVERIFY(w.isVisible());
    QCOMPARE(counter.shows, 2);
}

void tst_MainWindow::sidePanel()
{
    MainWindow w(nullptr, freePorts());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int before = w.width();
    w.ui()->MINMAX->click();
    QCOMPARE(w.ui()->MINMAX->text(), QStringLiteral(">"));
    QVERIFY(w.ui()->widget->isHidden());
    QCOMPARE(w.minimumWidth(), w.ui()->treeWidget->width() + 48);
    QCOMPARE(w.maximumWidth(), w.ui()->treeWidget->width() + 48);
    w.ui()->MINMAX->click();
    QCOMPARE(w.ui()->MINMAX->text(), QStringLiteral("<"));
    QVERIFY(!w.ui()->widget->isHidden());
    QCOMPARE(w.minimumWidth(), 1300);
    QCOMPARE(w.maximumWidth(), QWIDGETSIZE_MAX);
    QCOMPARE(w.width(), before);
}

void tst_MainWindow::treeExpansionAndDelete()
{
    MainWindow w(nullptr, freePorts());
    QTreeWidget *tree = w.ui()->treeWidget;
    auto *root = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Objects")});
    auto *a = new QTreeWidgetItem(root, QStringList{QStringLiteral("a")});
    auto *b = new QTreeWidgetItem(a, QStringList{QStringLiteral("b")});
    auto *c = new QTreeWidgetItem(b, QStringList{QStringLiteral("c")});
    new QTreeWidgetItem(c, QStringList{QStringLiteral("leaf")});
    auto *d = new QTreeWidgetItem(root, QStringList{QStringLiteral("d")});
    new QTreeWidgetItem(d, QStringList{QStringLiteral("leaf")});
    w.treeController()->setRootItem(root);

    w.respItemEnter(a);
    QCOMPARE(w.treeController()->currentItem(), a);
    QVERIFY(w.ui()->actionDelete->isEnabled());
    w.expandBranchAction()->trigger();
    QVERIFY(a->isExpanded() && b->isExpanded() && c->isExpanded());
    QVERIFY(!d->isExpanded());

    w.ui()->actionCollapse->trigger(); // first use: everything open
    QVERIFY(root->isExpanded() && d->isExpanded() && c->isExpanded());
    w.ui()->actionCollapse->trigger(); // second: branches below the root closed
    QVERIFY(root->isExpanded());
    QVERIFY(!a->isExpanded() && !b->isExpanded() && !c->isExpanded() && !d->isExpanded());
    // The same through the tool button's own action, a screen reader's
    // "Toggle", which flips the check and clicks nothing.
    QWidget *button = w.ui()->mainToolBar->widgetForAction(w.ui()->actionCollapse);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(button);
    QVERIFY(spoken && spoken->actionInterface());
    QCOMPARE(spoken->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    spoken->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(w.ui()->actionCollapse->isChecked());
    QVERIFY(root->isExpanded() && a->isExpanded() && b->isExpanded() && c->isExpanded() && d->isExpanded());
    spoken->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!w.ui()->actionCollapse->isChecked());
    QVERIFY(root->isExpanded());
    QVERIFY(!a->isExpanded() && !b->isExpanded() && !c->isExpanded() && !d->isExpanded());

    w.respItemEnter(root);
    QVERIFY(!w.ui()->actionDelete->isEnabled());
    w.treeController()->setCurrentItem(a);
    w.updateRemoveAction();
    QVERIFY(w.ui()->actionDelete->isEnabled());
    w.treeController()->setCurrentItem(root);
    w.updateRemoveAction();
    QVERIFY(!w.ui()->actionDelete->isEnabled());

    // A device's tab becoming current selects its item; Delete keeps its state.
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.treeItem = c;
    w.slotSwitchTree(&node);
    QCOMPARE(tree->currentItem(), c);
    QCOMPARE(w.treeController()->currentItem(), c);
    QVERIFY(c->isSelected());
    QVERIFY(!w.ui()->actionDelete->isEnabled());
}

void tst_MainWindow::historyExport()
{
    MainWindow w(nullptr, freePorts());
    const QString path = QDir::current().filePath(QStringLiteral("History"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that must go\n");
    }
    QVERIFY(w.exportHistory(path));
    QCOMPARE(QFileInfo(path).size(), 0); // empty list, emptied file

    const auto add = [&](const char *time, const QString &source, const QString &text) {
        auto *e = new LogEntry;
        e->time = QString::fromLatin1(time);
        e->source = source;
        e->text = text;
        e->level = 0;
        w.storeController()->historyModel().addEntry(e);
    };
    add("<05.03.2021 14:07:33> ", QStringLiteral("Site\\Gate"), QStringLiteral(" - E1 Port 2 failed"));
    add("<05.03.2021 14:07:34> ", QStringLiteral("\u041e\u0431'\u0454\u043a\u0442\\XEL"),
        QStringLiteral(" - Loop 1 (\u0414\u0432\u0435\u0440\u0456) is damaged"));
    add("<05.03.2021 14:07:35> ", QStringLiteral("Site\\Gate"), QStringLiteral(" - Connection to device lost"));
    w.storeController()->historyModel().refresh();
    QVERIFY(w.exportHistory(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    QVERIFY(!bytes.contains('\r'));
    QCOMPARE(bytes.count('\n'), 3);
    QCOMPARE(bytes.count('\t'), 6);
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.at(0), QByteArray("<05.03.2021 14:07:33> \tSite\\Gate\t - E1 Port 2 failed"));
    QCOMPARE(QString::fromUtf8(lines.at(1)),
             QStringLiteral("<05.03.2021 14:07:34> \t\u041e\u0431'\u0454\u043a\u0442\\XEL\t - Loop 1 "
                            "(\u0414\u0432\u0435\u0440\u0456) is damaged"));
    QVERIFY(lines.at(3).isEmpty());
}

void tst_MainWindow::historyExportFailuresAreReported_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("title");
    QTest::newRow("a folder cannot be opened") << QStringLiteral("folder") << QStringLiteral("Unable to open file");
    if (QFile::exists(QStringLiteral("/dev/full")))
        QTest::newRow("a full disk is not ignored") << QStringLiteral("/dev/full")
                                                    << QStringLiteral("Unable to write file");
}

void tst_MainWindow::historyExportFailuresAreReported()
{
    QFETCH(QString, target);
    QFETCH(QString, title);
    MainWindow w(nullptr, freePorts());
    if (target == QLatin1String("folder")) {
        QVERIFY(QDir::current().mkdir(target));
        target = QDir::current().filePath(target);
    }
    for (int i = 0; i < 200; ++i) {
        auto *e = new LogEntry;
        e->time = QStringLiteral("<05.03.2021 14:07:33> ");
        e->source = QStringLiteral("Site\\Gate");
        e->text = QString(100, QLatin1Char('x'));
        w.storeController()->historyModel().addEntry(e);
    }
    w.storeController()->historyModel().refresh();
    QString shown;
    ModalDriver driver({[&](QWidget *box) {
        shown = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Return);
    }});
    QVERIFY(!w.exportHistory(target));
    QVERIFY(driver.finished());
    QCOMPARE(shown, title);
}

void tst_MainWindow::historyExportAddsTheSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("the name offered") << QString() << QStringLiteral("History.txt");
    QTest::newRow("a name without suffix") << QStringLiteral("Events") << QStringLiteral("Events.txt");
    QTest::newRow("a suffix of its own") << QStringLiteral("Events.log") << QStringLiteral("Events.log");
}

// "Export" saves under the name typed, with the filter's ".txt" where no
// suffix was typed.
void tst_MainWindow::historyExportAddsTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    MainWindow w(nullptr, freePorts());
    auto *e = new LogEntry;
    e->time = QStringLiteral("<05.03.2021 14:07:33> ");
    e->source = QStringLiteral("Site\\Gate");
    e->text = QStringLiteral(" - E1 Port 2 failed");
    w.storeController()->historyModel().addEntry(e);
    w.storeController()->historyModel().refresh();
    ModalDriver driver({[&](QWidget *dialog) {
        if (!typed.isEmpty()) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(typed);
        }
        QTest::keyClick(dialog, Qt::Key_Return);
    }});
    w.slotHistPrint();
    QVERIFY(driver.finished());
    QVERIFY2(QFileInfo(written).size() > 0, qPrintable(QDir::current().entryList(QDir::Files).join(QLatin1Char(' '))));
    QCOMPARE(QDir::current().entryList({QStringLiteral("History*"), QStringLiteral("Events*")}, QDir::Files),
             QStringList{written});
}

void tst_MainWindow::tickBlinksAndSchedulesCopies()
{
    MainWindow w(nullptr, freePorts());
    const QDateTime monday(QDate(2024, 3, 11), QTime(8, 0));
    w.setClock([monday] { return monday; });
    QTimerEvent tick(4242); // any id: the window has only the one timer

    // No device in alarm: the window icon stays the normal one in both phases.
    const QImage normal = QIcon(QStringLiteral(":/resource/esd.png")).pixmap(16).toImage();
    const QImage alarm = QIcon(QStringLiteral(":/resource/esd1.png")).pixmap(16).toImage();
    QVERIFY(normal != alarm);
    QVERIFY(w.blinkOn());
    QCoreApplication::sendEvent(&w, &tick);
    QVERIFY(!w.blinkOn());
    QCOMPARE(w.tickFlags(), 0);
    QCOMPARE(picture(w.windowIcon()), normal);
    QCoreApplication::sendEvent(&w, &tick);
    QVERIFY(w.blinkOn());

    // Copies off: the copy countdown stands still.
    w.settingDialog()->makeCopy = false;
    w.storeController()->setBackupCountdown(1);
    QCoreApplication::sendEvent(&w, &tick);
    QCOMPARE(w.storeController()->backupCountdown(), 1);

    // "By days" on a Monday whose bit is clear: no copy, the next test a day later.
    w.settingDialog()->makeCopy = true;
    w.settingDialog()->modeCopy = 1;
    w.settingDialog()->storeWeek = 0x40;
    const QDateTime last = w.storeController()->lastBackupTime();
    QCoreApplication::sendEvent(&w, &tick);
    QVERIFY(!w.storeController()->backupDayDue());
    QCOMPARE(w.storeController()->backupCountdown(), 86400);
    QCOMPARE(w.storeController()->lastBackupTime(), last);

    // The commit and watchdog countdowns re-arm when they fire.
    w.storeController()->setCommitCountdown(1);
    w.setLostCheckCountdown(1);
    w.storeController()->setCleanCountdown(0);
    QCoreApplication::sendEvent(&w, &tick);
    QCOMPARE(w.storeController()->commitCountdown(), 600);
    QCOMPARE(w.lostCheckCountdown(), 20);
    QCOMPARE(w.storeController()->cleanCountdown(), 16 * 3600);
    QCOMPARE(w.tickFlags(), 0);
}

void tst_MainWindow::settingsChangeAppliesIconSize()
{
    MainWindow w(nullptr, freePorts());
    w.setClock([] { return QDateTime(QDate(2024, 4, 10), QTime(10, 0)); });
    w.settingDialog()->treeIconSize = 4;
    w.settingDialog()->makeCopy = true;
    w.settingDialog()->timeMakeCopy = QTime(9, 0);
    w.settingDialog()->daysToMonthlyCopy = 0;
    w.sltGlbSttChng();
    QCOMPARE(w.ui()->treeWidget->iconSize(), QSize(24, 24));
    QCOMPARE(w.ui()->mainToolBar->iconSize(), QSize(24, 24));
    QCOMPARE(w.storeController()->backupCountdown(), 23 * 3600);

    w.settingDialog()->treeIconSize = 7;
    w.settingDialog()->makeCopy = false;
    w.storeController()->setBackupCountdown(42);
    w.sltGlbSttChng();
    QCOMPARE(w.ui()->treeWidget->iconSize(), QSize(24, 24));
    QCOMPARE(w.storeController()->backupCountdown(), 42);
}

void tst_MainWindow::xelFormUsesCommonInterval()
{
    MainWindow w(nullptr, freePorts());
    w.settingDialog()->flagInterval = true;
    w.settingDialog()->commonInterval = 5;
    w.settingDialog()->xelInterval = 9;
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.name = QStringLiteral("XEL");
    w.deviceForms()->createXelForm(&node);
    QVERIFY(node.form);
    QCOMPARE(node.form->pollInterval(), 5);
    QCOMPARE(node.form->ownWindowPos(), w.pos());
    delete node.form;
}

void tst_MainWindow::alarmBlinksWindowIcon()
{
    MainWindow w(nullptr, freePorts());
    GatewayDesc node;
    node.type = GatewayDesc::Xel;
    node.name = QStringLiteral("XEL");
    w.deviceForms()->createXelForm(&node);
    QCOMPARE(node.form->tabIndex(), -1); // a form in its own window still counts
    node.alarmOn = true;
    w.nodeRegistry().nodes.append(&node);
    const QImage normal = QIcon(QStringLiteral(":/resource/esd.png")).pixmap(16).toImage();
    const QImage alarm = QIcon(QStringLiteral(":/resource/esd1.png")).pixmap(16).toImage();
    QTimerEvent tick(4242);
    QCoreApplication::sendEvent(&w, &tick); // blink-on
    QCOMPARE(picture(w.windowIcon()), alarm);
    const qint64 alarmIcon = w.windowIcon().cacheKey();
    QCoreApplication::sendEvent(&w, &tick); // blink-off
    QCOMPARE(picture(w.windowIcon()), normal);
    const qint64 normalIcon = w.windowIcon().cacheKey();
    QCoreApplication::sendEvent(&w, &tick);
    QCOMPARE(picture(w.windowIcon()), alarm);
    // Each icon is made once, not at every tick (new pictures every second
    // filled the pixmap cache).
    QCOMPARE(w.windowIcon().cacheKey(), alarmIcon);
    node.alarmOn = false; // confirmed: the blinking ends
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendEvent(&w, &tick);
        QCOMPARE(w.windowIcon().cacheKey(), normalIcon);
    }
    QCOMPARE(picture(w.windowIcon()), normal);
    w.nodeRegistry().nodes.clear();
    delete node.form;
}

void tst_MainWindow::takenXelPortIsReported()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::AnyIPv4, 0));
    StationPorts ports = freePorts();
    ports.xelLink = holder.serverPort();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot listen on TCP port %1")
                                                               .arg(ports.xelLink)));
    MainWindow w(nullptr, ports);
    QVERIFY(!w.xelLinkController()->tcpServer().isListening());
    QCOMPARE(w.windowTitle(), QStringLiteral("XEL Dozidez")); // the station runs on
}

void tst_MainWindow::trayQuitDeclinedStaysHidden()
{
    MainWindow w(nullptr, freePorts());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bool hiddenWhileAsked = false;
    ModalDriver driver({[&](QWidget *box) {
        hiddenWhileAsked = w.isHidden();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
    }});
    w.quitAction()->trigger();
    QVERIFY(driver.finished());
    QVERIFY(hiddenWhileAsked);
    QVERIFY(w.isHidden());
    QVERIFY(!QFile::exists(configFile()));
}

void tst_MainWindow::returnKeyTogglesObject()
{
    MainWindow w(nullptr, freePorts());
    QTreeWidget *tree = w.ui()->treeWidget;
    auto *item = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Objects")});
    new QTreeWidgetItem(item, QStringList{QStringLiteral("child")});
    GatewayDesc object;
    object.type = GatewayDesc::Object;
    object.treeItem = item;
    w.nodeRegistry().nodes.append(&object);
    tree->setCurrentItem(item);
    QVERIFY(!item->isExpanded());
    QTest::keyClick(&w, Qt::Key_Return);
    QVERIFY(item->isExpanded());
    QTest::keyClick(&w, Qt::Key_Enter);
    QVERIFY(!item->isExpanded());
    w.nodeRegistry().nodes.clear();
}

void tst_MainWindow::historyActionBringsPagesBack()
{
    MainWindow w(nullptr, freePorts());
    DeviceTab *tabs = w.deviceTab();
    QCOMPARE(tabs->count(), 2);
    // The operator closes the Log page and then the History page with their buttons.
    emit tabs->tabCloseRequested(1);
    emit tabs->tabCloseRequested(0);
    QCOMPARE(tabs->count(), 0);
    w.ui()->actionHistory->trigger();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("History"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Log"));
    QCOMPARE(tabs->currentIndex(), 0);
}

void tst_MainWindow::quitWritesWhatIsQueued()
{
    {
        MainWindow w(nullptr, freePorts());
        for (int i = 0; i < 50; ++i)
            w.storeController()->database().post(eventInsertStatement(4242,
                QStringLiteral("2024-03-11T08:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                EventCode::ConnectionLost, EventTable::NoChannel));
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        w.full_quit();
        QVERIFY(driver.finished());
    }
    // Everything queued before the quit is in the file, committed.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("quitcheck"));
        db.setDatabaseName(QDir::current().filePath(QStringLiteral("database.db3")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM logdata WHERE id = 4242")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 50);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("quitcheck"));
}

// The working folder on a file system that runs full: the operator is told at
// once (box, live log, diagnostic), and the quit's final commit says that it
// failed instead of passing over it. Needs the right to mount (root).
void tst_MainWindow::fullDiskIsToldAndQuitSaysSo()
{
    const QString point = m_work->filePath(QStringLiteral("fs"));
    QVERIFY(QDir().mkpath(point));
    Mount fs;
    if (!fs.tmpfs(point, QStringLiteral("2m")))
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    // Out of the mount before it is undone, also when a check below fails.
    const auto leave = qScopeGuard([this] { QDir::setCurrent(m_work->path()); });
    QVERIFY(QDir::setCurrent(point));
    const auto fill = [] { return fillFileSystem(QStringLiteral("filler")); };
    const auto storageBox = [](QMessageBox::Icon icon) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box && box->objectName() == QLatin1String("storageBox") && box->isVisible() && box->icon() == icon)
                return box;
        }
        return static_cast<QMessageBox *>(nullptr);
    };
    int posted = 0;
    int postedBeforeResume = 0;
    {
        MainWindow w(nullptr, freePorts());
        const auto inLiveLog = [&w](const QString &text) {
            for (int row = 0; row < w.storeController()->logModel().rowCount(); ++row)
                if (w.storeController()->logModel().data(w.storeController()->logModel().index(row, 0), LogListModel::TextRole).toString().contains(text))
                    return true;
            return false;
        };
        // Events while the disk runs full: told at once, in a box, the live log
        // and a critical diagnostic (the log file's line).
        const auto postUntilFailure = [&] {
            for (int round = 0; round < 100 && !storageBox(QMessageBox::Critical); ++round) {
                for (int i = 0; i < 300; ++i, ++posted)
                    w.storeController()->database().queue().put(eventInsertStatement(
                        0, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost, posted));
                QTest::qWait(30);
            }
            return storageBox(QMessageBox::Critical);
        };
        QVERIFY(fill());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("insertDatabaseThread.*cannot be stored")));
        QMessageBox *box = postUntilFailure();
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("kept")));
        QVERIFY(inLiveLog(QStringLiteral("cannot be stored")));
        box->close();

        // Space again: the kept events are written, and the operator is told.
        postedBeforeResume = posted;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("insertDatabaseThread.*stored in the database again")));
        QVERIFY(QFile::remove(QStringLiteral("filler")));
        QTRY_VERIFY_WITH_TIMEOUT(storageBox(QMessageBox::Information), 10000);
        QVERIFY(inLiveLog(QStringLiteral("stored in the database again")));
        storageBox(QMessageBox::Information)->close();

        // Full once more, then the quit: its final commit says it failed.
        QVERIFY(fill());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("insertDatabaseThread.*cannot be stored")));
        box = postUntilFailure();
        QVERIFY(box);
        box->close();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^full_quit \"Error work with the database.*could not be stored")));
        // The question says how many events wait and that they will be lost;
        // after OK the station tries once more and says what it could not store.
        const qint64 waiting = w.storeController()->database().keptEvents();
        QVERIFY(waiting > 0);
        QString question, report;
        ModalDriver driver({[&](QWidget *b) {
                                question = qobject_cast<QMessageBox *>(b)->text();
                                qobject_cast<QMessageBox *>(b)->button(QMessageBox::Ok)->click();
                            },
                            [&](QWidget *b) {
                                report = qobject_cast<QMessageBox *>(b)->text();
                                qobject_cast<QMessageBox *>(b)->button(QMessageBox::Ok)->click();
                            }});
        w.full_quit();
        QVERIFY(driver.finished());
        QVERIFY2(question.contains(QStringLiteral("%1 events wait").arg(waiting)) && question.contains(QStringLiteral("lost"))
                     && question.endsWith(QStringLiteral("Quit the application?")),
                 qPrintable(question));
        QVERIFY2(report.contains(QStringLiteral("could not be stored")), qPrintable(report));
    }
    // Every event from before the recovery is in the file.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fullcheck"));
        db.setDatabaseName(QDir::current().filePath(QStringLiteral("database.db3")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(DISTINCT channel) FROM logdata WHERE id = 0 AND channel < %1")
                           .arg(postedBeforeResume)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), postedBeforeResume);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fullcheck"));
    QDir::setCurrent(m_work->path());
    QVERIFY(fs.unmount());
}

// At the bound of kept events (small here) the station does not end: it drops
// the newest beyond the bound, counts them, tells the operator once, goes on
// monitoring and writes what it kept once the disk has room. Needs root.
void tst_MainWindow::atTheBoundTheStationGoesOn()
{
    const QString point = m_work->filePath(QStringLiteral("fs"));
    QVERIFY(QDir().mkpath(point));
    Mount fs;
    if (!fs.tmpfs(point, QStringLiteral("2m")))
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const auto leave = qScopeGuard([this] {
        QDir::setCurrent(m_work->path());
        EventStore::setDefaultRetryLimit(insertDatabaseThread::defaultRetryLimit);
        EventStore::setDefaultResumeQuietMs(insertDatabaseThread::defaultResumeQuietMs);
    });
    QVERIFY(QDir::setCurrent(point));
    EventStore::setDefaultRetryLimit(2000);
    EventStore::setDefaultResumeQuietMs(200);
    const auto boxes = [](const QString &text) {
        QList<QMessageBox *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box && box->objectName() == QLatin1String("storageBox") && box->isVisible() && box->text().contains(text))
                found << box;
        }
        return found;
    };
    int posted = 0;
    int dropped = 0;
    {
        MainWindow w(nullptr, freePorts());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("insertDatabaseThread.*cannot be stored")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("insertDatabaseThread.*no more can be kept")));
        QVERIFY(fillFileSystem(QStringLiteral("filler")));
        for (int round = 0; round < 100 && boxes(QStringLiteral("no more can be kept")).isEmpty(); ++round) {
            for (int i = 0; i < 500; ++i, ++posted)
                w.storeController()->database().queue().put(eventInsertStatement(
                    0, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost, posted));
            QTest::qWait(30);
        }
        QCOMPARE(boxes(QStringLiteral("no more can be kept")).size(), 1);
        QVERIFY(boxes(QStringLiteral("no more can be kept")).first()->text().contains(QStringLiteral("2000 events wait")));
        // More events beyond the bound: dropped and counted, told no second time.
        for (int i = 0; i < 3000; ++i, ++posted)
            w.storeController()->database().queue().put(eventInsertStatement(
                0, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost, posted));
        QTest::qWait(300);
        QCOMPARE(boxes(QStringLiteral("no more can be kept")).size(), 1);
        QCOMPARE(w.storeController()->database().keptEvents(), qint64(2000));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("insertDatabaseThread.*stored in the database again")));
        QVERIFY(QFile::remove(QStringLiteral("filler")));
        QTRY_COMPARE_WITH_TIMEOUT(boxes(QStringLiteral("stored in the database again")).size(), 1, 10000);
        const QString resumed = boxes(QStringLiteral("stored in the database again")).first()->text();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+) newer events")).match(resumed);
        QVERIFY2(m.hasMatch(), qPrintable(resumed));
        dropped = m.captured(1).toInt();
        QVERIFY(dropped >= 3000);
        ModalDriver driver({[](QWidget *b) { qobject_cast<QMessageBox *>(b)->button(QMessageBox::Ok)->click(); }});
        w.full_quit();
        QVERIFY(driver.finished());
        for (QMessageBox *box : boxes(QString()))
            box->close();
    }
    // Every event but the dropped ones is in the file: the oldest were kept.
    QCOMPARE(sqliteCount(QStringLiteral("SELECT count(*) FROM logdata WHERE id = 0")), posted - dropped);
    QCOMPARE(sqliteCount(QStringLiteral("SELECT max(channel) FROM logdata WHERE id = 0")), posted - dropped - 1);
    QDir::setCurrent(m_work->path());
    QVERIFY(fs.unmount());
}

void tst_MainWindow::droppedTrapsAreToldInTheLiveLog_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("while the station runs") << false;
    // The station ends right after the storm, before its event loop turns
    // again (a signal's quit): the drops are in the live log all the same.
    QTest::newRow("at the quit") << true;
}

// A storm of traps the window does not take (its thread is busy sending them
// here): the reader's queue reaches its bound, the trap socket's buffer fills
// and the system drops the rest. The operator reads it in the live log, not
// only in the file log: a line with the count, and the lines count every drop.
void tst_MainWindow::droppedTrapsAreToldInTheLiveLog()
{
    QFETCH(bool, quit);
    MainWindow w(nullptr, freePorts());
    w.snmpClient().setDropIntervals(10, 60000);
    // The bound plus whatever the socket's buffer holds is far below this.
    const quint64 sent = 3 * SnmpReader::MaxQueued;
    QVERIFY(sendColdStarts(w.snmpClient().trapPort(), sent));
    if (quit)
        w.quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
    else
        QTRY_COMPARE_WITH_TIMEOUT(w.snmpClient().counters().traps + w.snmpClient().counters().droppedTraps, sent,
                                  60000);
    const quint64 dropped = w.snmpClient().counters().droppedTraps;
    QVERIFY(dropped > 0);
    const auto told = [&w](int *lines) { return trapsToldDropped(w, lines); };
    int lines = 0;
    if (quit) {
        // Written by the quit itself: no turn of the event loop is left to write it.
        QVERIFY(w.quitting());
        QVERIFY(!w.storeController()->database().isRunning());
        QCOMPARE(told(&lines), dropped);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(told(&lines), dropped, 15000);
    }
    QVERIFY(lines >= 1);
}

void tst_MainWindow::trapsThroughTheWatchdogsRenewalsAreStoredOrCounted_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("room on the disk") << false;
    // The disk is full through the storm, the events kept in memory reach their
    // bound (small here), and the disk has room again afterwards. Needs root.
    QTest::newRow("a full disk, the kept events at their bound") << true;
}

// Every device lost, one of them (it answers no poll) sending a storm of cold
// starts, and the watchdog renewing the sockets again and again meanwhile:
// every trap sent is a stored event or counted in the live log, as dropped by
// the system or as an event that could not be kept; none is lost unseen.
void tst_MainWindow::trapsThroughTheWatchdogsRenewalsAreStoredOrCounted()
{
    QFETCH(bool, fullDisk);
    const QString point = m_work->filePath(QStringLiteral("fs"));
    Mount fs;
    const auto leave = qScopeGuard([this] {
        QDir::setCurrent(m_work->path());
        EventStore::setDefaultRetryLimit(insertDatabaseThread::defaultRetryLimit);
        EventStore::setDefaultResumeQuietMs(insertDatabaseThread::defaultResumeQuietMs);
    });
    if (fullDisk) {
        QVERIFY(QDir().mkpath(point));
        if (!fs.tmpfs(point, QStringLiteral("64m")))
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        QVERIFY(QDir::setCurrent(point));
        EventStore::setDefaultRetryLimit(20000);
        EventStore::setDefaultResumeQuietMs(200);
    }
    std::optional<MainWindow> station(std::in_place, nullptr, freePorts());
    MainWindow &w = *station;
    w.snmpClient().setDropIntervals(10, 60000);
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Gateway;
    node->name = QStringLiteral("silent");
    node->ipaddr = QHostAddress(QHostAddress::LocalHost);
    node->parent = w.nodeRegistry().nodes.first();
    node->id = w.nodeRegistry().takeId();
    w.treeController()->addDev(node);
    node->form->setDeviceLost(true);
    if (fullDisk)
        QVERIFY(fillFileSystem(QStringLiteral("filler")));
    const quint16 trapPort = w.snmpClient().trapPort();
    constexpr quint64 sent = 100000;
    std::atomic<bool> sending{true};
    std::atomic<bool> allSent{true};
    std::thread sender([&] {
        allSent.store(sendColdStarts(trapPort, sent));
        sending.store(false);
    });
    // A debug line for every renewal and time-out would run past the test log's limit.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const auto debugBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // Three all-lost checks renew the sockets; bounded in count and time.
    int renewals = 0;
    QElapsedTimer clock;
    clock.start();
    while (sending.load() && renewals < 500 && clock.elapsed() < 60000) {
        for (int check = 0; check < 3; ++check) {
            int flags = AlarmCentre::LostCheckDue;
            w.alarmCentre()->checkConnections(&flags);
        }
        ++renewals;
        QTest::qWait(2);
    }
    sender.join();
    QVERIFY(allSent.load());
    QVERIFY(renewals >= 1);
    QCOMPARE(w.snmpClient().trapPort(), trapPort);
    QTRY_COMPARE_WITH_TIMEOUT(w.snmpClient().counters().traps + w.snmpClient().counters().droppedTraps, sent, 60000);
    int lines = 0;
    QTRY_COMPARE_WITH_TIMEOUT(trapsToldDropped(w, &lines), w.snmpClient().counters().droppedTraps, 15000);
    quint64 notKept = 0;
    if (fullDisk) {
        // The disk has room again: the kept events are written, and the live
        // log counts the newer ones that could not be kept.
        QVERIFY(QFile::remove(QStringLiteral("filler")));
        const QRegularExpression lost(QStringLiteral("^(\\d+) newer events could not be kept and are lost\\.$"));
        const auto toldLost = [&w, &lost] {
            const LogListModel &log = w.storeController()->logModel();
            for (int row = 0; row < log.rowCount(); ++row)
                for (const QString &line : log.index(row).data(LogListModel::TextRole).toString().split(QStringLiteral("\r\n")))
                    if (const QRegularExpressionMatch m = lost.match(line); m.hasMatch())
                        return m.captured(1).toULongLong();
            return quint64(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(toldLost() > 0, 30000);
        notKept = toldLost();
    }
    w.quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
    const quint64 dropped = trapsToldDropped(w, &lines);
    QCOMPARE(dropped, w.snmpClient().counters().droppedTraps);
    station.reset();
    const quint64 stored = quint64(sqliteCount(QStringLiteral("SELECT count(*) FROM logdata WHERE type = %1")
                                                   .arg(EventCode::ColdStart)));
    QCOMPARE(stored + notKept + dropped, sent);
    if (fullDisk) {
        QVERIFY(notKept > 0);
        QDir::setCurrent(m_work->path());
        QVERIFY(fs.unmount());
    }
}

void tst_MainWindow::unattendedQuitAsksNothingAndKeepsAll_data()
{
    QTest::addColumn<bool>("sessionEnd"); // the session manager's Quit event, else a signal's quit
    QTest::newRow("a signal") << false;
    QTest::newRow("the end of the session") << true;
}

// A signal, or the session manager's end of the session: no question and no box,
// and everything the quit keeps is kept: the settings, the events queued and
// the traps the reader has read; the window then closes instead of hiding.
void tst_MainWindow::unattendedQuitAsksNothingAndKeepsAll()
{
    QFETCH(bool, sessionEnd);
    {
        MainWindow w(nullptr, freePorts());
        w.show();
        w.settingDialog()->NumberOfRepetitions = 8;
        w.alarmCentre()->notificationSettings().phone3 = QStringLiteral("+380003");
        for (int i = 0; i < 50; ++i)
            w.storeController()->database().post(eventInsertStatement(
                4242, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost, i));
        int boxes = 0;
        ModalDriver driver({[&boxes](QWidget *box) {
                               ++boxes;
                               box->close();
                           }},
                           1000);
        if (sessionEnd) {
            QEvent quit(QEvent::Quit);
            QVERIFY(QCoreApplication::sendEvent(qApp, &quit));
        } else {
            w.quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
        }
        QVERIFY(w.quitting());
        QCOMPARE(boxes, 0);
        QVERIFY(!w.storeController()->database().isRunning());
        // A second request changes nothing.
        w.quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
    }
    QCOMPARE(sqliteCount(QStringLiteral("SELECT count(*) FROM logdata WHERE id = 4242")), 50);
    QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    QCOMPARE(s.value(QStringLiteral("MainWindow/NumberOfRepetitions")).toInt(), 8);
    QCOMPARE(s.value(QStringLiteral("MainWindow/ModemWork/phone_3")).toString(), QStringLiteral("+380003"));
}

// The watch that the quit at the display's loss runs under sees a turn of an
// event loop on this platform: its count of none means something.
void tst_MainWindow::anEventLoopIsSeen()
{
    EventLoopWatch watch;
    QCOMPARE(watch.turns(), 0);
    QCoreApplication::processEvents();
    QVERIFY(watch.turns() > 0);
    const int turns = watch.turns();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(watch.turns() > turns);
}

void tst_MainWindow::exitOnTheWindowThread_data()
{
    QTest::addColumn<bool>("displayLost");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::newRow("the display lost: the station's quit, code 0") << true << 1 << 0;
    QTest::newRow("exit(3) with the display there: said, its code kept") << false << 3 << 3;
    QTest::newRow("exit(0) with the display there") << false << 0 << 0;
}

// A library's exit() on the window thread while the window is there: at the
// display's loss the station's quit runs, without entering any event loop (it
// cannot return to the toolkit's), stores what waits and ends with 0; any
// other exit(N) is said in the log and keeps N, and runs no quit.
void tst_MainWindow::exitOnTheWindowThread()
{
    QFETCH(bool, displayLost);
    QFETCH(int, status);
    QFETCH(int, code);
    QVERIFY(!StationExit::displayLost()); // no X display here
    {
        MainWindow w(nullptr, freePorts());
        w.show();
        for (int i = 0; i < 50; ++i)
            w.storeController()->database().post(eventInsertStatement(
                4343, QStringLiteral("2024-03-11T08:00:00"), EventCode::ConnectionLost, i));
        if (displayLost)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^MainWindow the process is ending \\(exit\\(%1\\): "
                                                                   "the display went away\\); the station ends as Quit does")
                                                        .arg(status)));
        else
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression(QStringLiteral("^main exit\\(%1\\) on the window thread, the display "
                                                                   "still there: the process ends with %1")
                                                        .arg(status)));
        int boxes = 0;
        ModalDriver driver({[&boxes](QWidget *box) {
                               ++boxes;
                               box->close();
                           }},
                           1000);
        EventLoopWatch watch;
        QCOMPARE(StationExit::atExit(w, status, displayLost), code);
        QCOMPARE(watch.turns(), 0);
        QCOMPARE(boxes, 0);
        QCOMPARE(w.quitting(), displayLost);
        QCOMPARE(w.storeController()->database().isRunning(), !displayLost);
        if (!displayLost)
            w.quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
    }
    QCOMPARE(sqliteCount(QStringLiteral("SELECT count(*) FROM logdata WHERE id = 4343")), 50);
}

void tst_MainWindow::exitWhileStarting_data()
{
    QTest::addColumn<bool>("displayLost");
    QTest::addColumn<QString>("box"); // why the box that shows ends the start
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("the display lost at the folder box")
        << true << QStringLiteral("MainWindow the working folder /w is in use by another station") << 1
        << QStringLiteral("^main exit\\(1\\) while the station starts \\(the display went away\\) at the box that "
                          "says: MainWindow the working folder /w is in use by another station; the start ends$");
    QTest::newRow("the display lost at the tray box")
        << true << QStringLiteral("main no system tray: the station does not start without one") << 1
        << QStringLiteral("^main exit\\(1\\) while the station starts \\(the display went away\\) at the box that "
                          "says: main no system tray");
    QTest::newRow("the display lost, no box") << true << QString() << 1
                                              << QStringLiteral("^main exit\\(1\\) while the station starts \\(the "
                                                                "display went away\\); the start ends$");
    QTest::newRow("exit(5) with the display there") << false << QStringLiteral("main no system tray") << 5
                                                    << QStringLiteral("^main exit\\(5\\) while the station starts, the "
                                                                      "display still there: the start ends with 5$");
}

// A library's exit() on the window thread before the window: at the display's
// loss the start ends with 1 and the log says why, with the reason of the box
// that showed; any other exit(N) is said and keeps N.
void tst_MainWindow::exitWhileStarting()
{
    QFETCH(bool, displayLost);
    QFETCH(QString, box);
    QFETCH(int, code);
    QFETCH(QString, line);
    setStartEnding(box);
    const auto clear = qScopeGuard([] { setStartEnding(QString()); });
    QTest::ignoreMessage(displayLost ? QtWarningMsg : QtCriticalMsg, QRegularExpression(line));
    QCOMPARE(StationExit::atExitWhileStarting(displayLost ? 1 : code, displayLost), code);
}

void tst_MainWindow::confirmedDialogsAreStoredAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("settings: OK") << QStringLiteral("settings OK") << QStringLiteral("MainWindow/NumberOfRepetitions")
                                  << QVariant(9);
    QTest::newRow("settings: a folder deleted") << QStringLiteral("folder deleted")
                                                << QStringLiteral("path_database/size") << QVariant(1);
    QTest::newRow("notification: Save") << QStringLiteral("Save") << QStringLiteral("MainWindow/ModemWork/phone_1")
                                        << QVariant(QStringLiteral("+380501112233"));
    QTest::newRow("notification: Connect") << QStringLiteral("Connect")
                                           << QStringLiteral("MainWindow/ModemWork/phone_1")
                                           << QVariant(QStringLiteral("+380501112233"));
}

// What the operator confirms in a dialog is in the settings file when the
// dialog's button returns, long before any quit (a power cut may come first).
void tst_MainWindow::confirmedDialogsAreStoredAtOnce()
{
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    MainWindow w(nullptr, freePorts());
    if (how == QLatin1String("settings OK")) {
        w.settingDialog()->showSettings();
        w.settingDialog()->findChild<QSpinBox *>(QStringLiteral("spinBox_NumberOfRepetitions"))->setValue(9);
        w.settingDialog()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    } else if (how == QLatin1String("folder deleted")) {
        w.settingDialog()->addBackupDir(QStringLiteral("/backup/second"));
        w.settingDialog()->showSettings();
        auto *list = w.settingDialog()->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(0);
        w.settingDialog()->findChild<QToolButton *>(QStringLiteral("delDir_toolButton"))->click();
        QCOMPARE(list->count(), 1);
    } else {
        w.modemWork();
        Notification *dialog = w.alarmCentre()->notificationDialog();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEditSettingsSMSnotifyPhoneNumber_1"))
            ->setText(value.toString());
        dialog->findChild<QPushButton *>(how == QLatin1String("Save") ? QStringLiteral("pushButtonSMSSave")
                                                                      : QStringLiteral("buttonConnect"))
            ->click();
    }
    QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    QCOMPARE(s.value(key).toString(), value.toString());
    if (how == QLatin1String("folder deleted")) {
        s.beginReadArray(QStringLiteral("path_database"));
        s.setArrayIndex(0);
        QCOMPARE(s.value(QStringLiteral("path_dir")).toString(), QStringLiteral("/backup/second"));
        s.endArray();
    }
}

// A copy period the settings file holds outside the dialog's choices
// ("modeCopy=7", the file edited by hand or by another version) shows as the
// nearest choice and stays in the file through an OK that changes other
// values and through the quit's write, until the operator chooses a period.
void tst_MainWindow::aCopyPeriodOutsideTheDialogsRangeStaysStored()
{
    {
        QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
        s.setValue(QStringLiteral("MainWindow/modeCopy"), 7);
    }
    const auto storedPeriod = [] {
        QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
        return s.value(QStringLiteral("MainWindow/modeCopy")).toInt();
    };
    MainWindow w(nullptr, freePorts());
    SettingDialog *dialog = w.settingDialog();
    auto *period = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_makeCopy"));
    QVERIFY(period);
    const auto ok = [dialog] { dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); };

    dialog->showSettings();
    QCOMPARE(period->currentIndex(), 2);
    dialog->findChild<QSpinBox *>(QStringLiteral("spinBox_NumberOfRepetitions"))->setValue(9);
    ok();
    QCOMPARE(storedPeriod(), 7);
    QCOMPARE(QSettings(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"))
                 .value(QStringLiteral("MainWindow/NumberOfRepetitions")).toInt(), 9);
    w.saveSettings(false); // the quit's write
    QCOMPARE(storedPeriod(), 7);

    dialog->showSettings();
    period->setCurrentIndex(1);
    ok();
    QCOMPARE(storedPeriod(), 1);
    dialog->showSettings();
    period->setCurrentIndex(2);
    ok();
    QCOMPARE(storedPeriod(), 2);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

void tst_MainWindow::aStartRemovesTheViewsAKilledRunLeft_data()
{
    QTest::addColumn<bool>("older");  // a view of an older station: a second name of the file
    QTest::addColumn<bool>("linked"); // database.db3 a link to the file in another folder
    QTest::newRow("a view of this version") << false << false;
    QTest::newRow("a view of an older version") << true << false;
    QTest::newRow("a view of an older version beside the file a link names") << true << true;
}

// A run killed while it checked its file left the folder of a view beside
// the file: the start removes it, under the hold of the folder and before the
// store opens the file; the file keeps its one name and its rows.
void tst_MainWindow::aStartRemovesTheViewsAKilledRunLeft()
{
    QFETCH(bool, older);
    QFETCH(bool, linked);
    QTemporaryDir elsewhere;
    const QString folder = linked ? elsewhere.path() : m_work->path();
    const QString file = QDir(folder).filePath(QStringLiteral("database.db3"));
    NodeRow site{1, QStringLiteral("Site"), GatewayDesc::Object, QString(), 0, QString(), 0, true};
    QString error;
    QVERIFY2(prepareStationDatabase(file, {rootObjectRow(), site}, {}, &error), qPrintable(error));
    if (linked)
        QVERIFY(QFile::link(file, m_work->filePath(QStringLiteral("database.db3"))));
    const QString view = QDir(folder).filePath(QStringLiteral(".doz-check-Kq3x9Z"));
    QVERIFY(QDir().mkdir(view));
    const QString inView = QDir(view).filePath(QStringLiteral("database.db3"));
    if (older) {
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(inView).constData()), 0);
    } else {
        QFile placeholder(inView);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
    }
    QFile log(inView + QStringLiteral("-wal"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(QByteArray(32, '\0'));
    log.close();

    MainWindow w(nullptr, freePorts());
    QVERIFY(!QFileInfo::exists(view));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(int(st.st_nlink), 1);
    QCOMPARE(w.nodeRegistry().nodes.size(), 2);
}

namespace {

// What shows while the station starts: the box of the check of the whole
// file, the state of the window and of its tray icon when it showed.
class StartWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("startCheckBox")) {
            auto *box = static_cast<QWidget *>(watched);
            title = box->windowTitle();
            if (auto *text = box->findChild<QLabel *>(QStringLiteral("startCheckText")))
                said = text->text();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *window = qobject_cast<MainWindow *>(top)) {
                    windowShown = window->isVisible();
                    for (QSystemTrayIcon *tray : window->findChildren<QSystemTrayIcon *>())
                        trayShown = trayShown || tray->isVisible();
                }
            }
            ++shown;
        }
        return false;
    }
    int shown = 0;
    QString title;
    QString said;
    bool windowShown = false;
    bool trayShown = false;
};

} // namespace

// A start that checks the whole file before the window (nothing proves the
// log beside it: a run that another program held counted no commits) shows
// the box of the check, titled "XEL Dozidez", with its reason, and nothing
// else of the station: no window, no tray icon (whose menu would show or quit
// a window not yet built); once the window is built the box is gone and the
// tray icon is there.
void tst_MainWindow::aCheckOfTheWholeFileShowsItsBoxAlone()
{
    const QString file = m_work->filePath(QStringLiteral("database.db3"));
    QString error;
    QVERIFY2(prepareStationDatabase(file, {rootObjectRow()}, {}, &error), qPrintable(error));
    // Another program's commits into a file without the station's marks, that
    // program killed: nothing proves its log.
    QProcess clear;
    clear.start(QStringLiteral("sqlite3"), {file, QStringLiteral("PRAGMA application_id=0;PRAGMA user_version=0;")});
    QVERIFY(clear.waitForFinished(20000) && clear.exitCode() == 0);
    QProcess writer;
    const auto endWriter = qScopeGuard([&writer] {
        writer.kill(); // by its PID
        writer.waitForFinished(10000);
    });
    writer.start(QStringLiteral("sqlite3"), {file});
    QVERIFY(writer.waitForStarted(10000));
    writer.write("PRAGMA wal_autocheckpoint=0;\n"
                 "INSERT INTO logdata(id, date, type, channel) VALUES (0, '2024-01-03T00:00:00', 6, 1);\n"
                 "SELECT 'held ' || count(*) FROM initdata;\n");
    QVERIFY(readOutputUntil(writer, "held").contains("held"));
    writer.kill();
    QVERIFY(writer.waitForFinished(10000));
    QVERIFY(EngineFormat::readLog(EngineFormat::logName(file)).commits > 0);
    StartWatch watch;
    qApp->installEventFilter(&watch);
    const auto removeWatch = qScopeGuard([&watch] { qApp->removeEventFilter(&watch); });
    MainWindow w(nullptr, freePorts());
    QVERIFY(watch.shown > 0);
    QCOMPARE(watch.title, QStringLiteral("XEL Dozidez"));
    QVERIFY2(watch.said.contains(QStringLiteral("Nothing proves that the write-ahead log")), qPrintable(watch.said));
    QVERIFY(!watch.windowShown);
    QVERIFY(!watch.trayShown);
    QVERIFY(w.trayIcon()->isVisible());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(top->objectName() != QLatin1String("startCheckBox"));
}
