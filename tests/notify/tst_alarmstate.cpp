// The main window's event sink and alarm state with two gateway forms: log lines
// and stored rows, alarm marks and sound, acknowledge, mute, ended conditions,
// stopping and restoring communication, and bringing the hidden window back;
// a XEL-08's pending CTS text goes with its alarm even when nothing is sent.
#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include "app/mainwindow.h"
#include "forms/messageboxes.h"
#include "gateway/gatewayform.h"
#include "gateway/gatewaytraps.h"
#include "history/devicetab.h"
#include "snmp/basedevice.h"
#include "tree/treecontroller.h"
#include "stationtesthelpers.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"

namespace {

const QColor kYellow(0xFF, 0xFF, 0x80);
const QColor kGrey(0xDF, 0xDF, 0xDF);

// The events' clock, set by the test.
qint64 clockSeconds = 0;
qint64 testClock()
{
    return clockSeconds;
}

} // namespace

class TestAlarmState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void eventSink();
    void alarmMarksAndSound();
    void endedBeforeAcknowledged();
    void endedAlarmReadUntilConfirmed();
    void mute();
    void hiddenWindowComesBack();
    void stopAndRestoreCommunication();
    void commandLineAndRowShareTheirTime();
    void ctsTextDroppedAfterItsAlarm();

private:
    GatewayDesc *addGateway(const QString &name);
    bool soundWorks() const
    {
        return m_window->alarmCentre()->alarmSound() && m_window->alarmCentre()->alarmSound()->status() != QSoundEffect::Error;
    }
    QString logLine(int fromEnd = 1) const
    {
        const QModelIndex index = m_window->storeController()->logModel().index(m_window->storeController()->logModel().rowCount() - fromEnd);
        return index.data(LogListModel::TextRole).toString();
    }

    QTemporaryDir m_dir;
    QString m_oldCwd;
    MainWindow *m_window = nullptr;
    GatewayDesc *m_a = nullptr;
    GatewayDesc *m_b = nullptr;
};

GatewayDesc *TestAlarmState::addGateway(const QString &name)
{
    return addStationGateway(m_window, name);
}

void TestAlarmState::initTestCase()
{
    QVERIFY(enterStationDir(m_dir, &m_oldCwd));
    m_window = new MainWindow(nullptr, freeStationPorts());
    m_a = addGateway(QStringLiteral("east"));
    m_b = addGateway(QStringLiteral("west"));
    QVERIFY(m_a->form && m_b->form);
}

void TestAlarmState::cleanupTestCase()
{
    delete m_window;
    QDir::setCurrent(m_oldCwd);
}

void TestAlarmState::init()
{
    // Every case starts quiet and acknowledged.
    for (GatewayDesc *n : {m_a, m_b}) {
        if (n->form->isConnectionLost())
            n->form->setLostConnection(false);
        n->form->setAlarmFlags(0);
        n->stopComm = true;
        m_window->stopAlarm(n);
        m_window->notAlarm(n);
    }
    QVERIFY(!questionOpen);
}

void TestAlarmState::eventSink()
{
    BaseDevice *form = m_a->form;
    const int rows = m_window->storeController()->logModel().rowCount();
    // A fixed time: the live log and the stored row show it in their formats.
    form->currentEvent().time = QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9));
    form->currentEvent().code = EventCode::E1PortFailed;
    form->currentEvent().channel = EventTable::NoChannel;
    m_window->xelEvent(m_a);
    m_window->alarmCentre()->closeEventPass(); // the live log takes a turn's events at its end
    QCOMPARE(m_window->storeController()->logModel().rowCount(), rows + 1);
    const QModelIndex line = m_window->storeController()->logModel().index(rows);
    QCOMPARE(line.data(LogListModel::TimeRole).toString(), QStringLiteral("<03.02.2026 07:05:09> "));
    QCOMPARE(line.data(LogListModel::SourceRole).toString(), QStringLiteral("east"));
    QCOMPARE(line.data(LogListModel::TextRole).toString(), QStringLiteral(" - E1 Port %1 failed")); // no channel
    QCOMPARE(line.data(LogListModel::LevelRole).toInt(), 0);
    form->currentEvent().code = EventCode::DChannelRestored;
    form->currentEvent().channel = 5;
    m_window->xelEvent(m_a);
    m_window->alarmCentre()->closeEventPass();
    QCOMPARE(logLine(), QStringLiteral(" - Status of the D channel #5 restore"));
    // A type mismatch is shown but not stored.
    form->setTypeMismatch(1);
    m_window->alarmCentre()->closeEventPass();
    QCOMPARE(logLine(), QStringLiteral(" - Device type did not match"));
    QCOMPARE(m_window->storeController()->logModel().index(m_window->storeController()->logModel().rowCount() - 1).data(LogListModel::LevelRole).toInt(), 1);
    form->currentEvent().code = EventCode::StopCommunication;
    form->currentEvent().channel = EventTable::NoChannel;
    m_window->xelEvent(m_a);
    const QString id = QString::number(m_a->id);
    const QString path = m_dir.filePath(QStringLiteral("database.db3"));
    QTRY_VERIFY_WITH_TIMEOUT(storedEvents(path).size() >= 3, 10000);
    const QStringList stored = storedEvents(path);
    const auto row = [&id](const QString &date, int code, int channel) {
        return QStringLiteral("%1 %2 %3 %4").arg(id, date).arg(code).arg(channel);
    };
    const QString fixed = QStringLiteral("2026-02-03T07:05:09");
    QCOMPARE(stored.mid(stored.size() - 3),
        (QStringList{row(fixed, EventCode::E1PortFailed, EventTable::NoChannel),
            row(fixed, EventCode::DChannelRestored, 5),
            row(form->currentEvent().time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                EventCode::StopCommunication, EventTable::NoChannel)}));
    form->setTypeMismatch(0);
}

void TestAlarmState::alarmMarksAndSound()
{
    loseConnection(m_a->form);
    QVERIFY(m_a->alarmOn);
    QCOMPARE(m_a->alarmCount, 1);
    QCOMPARE(m_a->treeItem->icon(0).cacheKey(), m_window->icons().deviceLostIcon.cacheKey());
    for (int c : {0, 5, 10})
        QCOMPARE(m_a->treeItem->background(c).color(), kYellow);
    QCOMPARE(m_a->form->notifyFlags(), 0); // consumed by the alarm's notifications
    const bool playing = soundWorks();
    if (playing)
        QTRY_VERIFY(m_window->alarmCentre()->alarmSound()->isPlaying());
    // A second condition while the sound plays: counts rise, the sound goes on.
    m_a->form->setAlarmFlags(m_a->form->alarmFlags() | GatewayTraps::E1AlarmBit);
    emit m_a->form->enableAlarm(m_a);
    QCOMPARE(m_a->alarmCount, 2);
    loseConnection(m_b->form);
    QVERIFY(m_b->alarmOn);
    // Acknowledging one of two keeps the sound; the second stops it.
    m_a->form->acknowledgeAlarm();
    QVERIFY(!m_a->alarmOn);
    QCOMPARE(m_a->treeItem->background(0).color(), QColor(Qt::white));
    QCOMPARE(m_a->treeItem->icon(0).cacheKey(), m_window->icons().deviceLostIcon.cacheKey()); // follows the condition
    if (playing)
        QVERIFY(m_window->alarmCentre()->alarmSound()->isPlaying());
    m_b->form->acknowledgeAlarm();
    if (m_window->alarmCentre()->alarmSound())
        QVERIFY(!m_window->alarmCentre()->alarmSound()->isPlaying());
    // A condition ends while the device is still lost: lost icon, count one lower.
    m_a->form->setAlarmFlags(m_a->form->alarmFlags() & ~GatewayTraps::E1AlarmBit);
    emit m_a->form->ntAlarm(m_a);
    QCOMPARE(m_a->alarmCount, 1);
    QCOMPARE(m_a->treeItem->icon(0).cacheKey(), m_window->icons().deviceLostIcon.cacheKey());
    // Further ends while it is still lost never take its last count: a device in
    // alarm stays counted (and its objects marked) until its conditions end.
    emit m_a->form->ntAlarm(m_a);
    emit m_a->form->ntAlarm(m_a);
    QCOMPARE(m_a->alarmCount, 1);
    m_a->form->setLostConnection(false); // the connection comes back: its last condition ends
    QCOMPARE(m_a->alarmCount, 0);
}

void TestAlarmState::endedBeforeAcknowledged()
{
    loseConnection(m_a->form);
    m_window->alarmCentre()->setLostStreak(2);
    m_a->form->setLostConnection(false); // event 7, ntAlarm
    m_window->alarmCentre()->closeEventPass();
    QCOMPARE(logLine(), QStringLiteral(" - Connection to device restored"));
    QCOMPARE(m_window->alarmCentre()->lostStreak(), 0);
    QCOMPARE(m_a->form->restoredMark(), quint8(0));
    QCOMPARE(m_a->treeItem->icon(0).cacheKey(), m_window->icons().deviceNormalIcon.cacheKey());
    QCOMPARE(m_a->alarmCount, 0);
    // Still yellow and audible until acknowledged.
    QVERIFY(m_a->alarmOn);
    QCOMPARE(m_a->treeItem->background(0).color(), kYellow);
    if (soundWorks())
        QVERIFY(m_window->alarmCentre()->alarmSound()->isPlaying());
    // "Confirm Alarm" with OK acknowledges every device.
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->confirmAlarm();
    QTRY_VERIFY(!m_a->alarmOn);
    QVERIFY(!questionOpen);
    if (m_window->alarmCentre()->alarmSound())
        QVERIFY(!m_window->alarmCentre()->alarmSound()->isPlaying());
}

// A screen reader reads the device whose alarm has ended, not confirmed yet
// (its row yellow, its tab blinking), with that state in the tree and in its
// tab, and by its name alone once the alarm is confirmed from its window.
void TestAlarmState::endedAlarmReadUntilConfirmed()
{
    // What the tree publishes for the row's name cell: its words for a screen
    // reader, or else the name it shows.
    const auto rowRead = [this] {
        const QString said = m_a->treeItem->data(0, Qt::AccessibleTextRole).toString();
        return said.isEmpty() ? m_a->treeItem->text(0) : said;
    };
    m_window->treeController()->respItemClick(m_a->treeItem); // its tab
    DeviceTab *tabs = m_window->deviceTab();
    QVERIFY(tabs->indexOf(m_a->form) >= 0);
    const auto tabRead = [tabs, this] {
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
        QAccessibleInterface *tab = bar ? bar->child(tabs->indexOf(m_a->form)) : nullptr;
        return tab ? tab->text(QAccessible::Name) : QStringLiteral("(not published)");
    };
    QCOMPARE(rowRead(), QStringLiteral("east"));
    QCOMPARE(tabRead(), QStringLiteral("east"));

    loseConnection(m_a->form);
    QCOMPARE(rowRead(), QStringLiteral("east, Connection lost"));
    QCOMPARE(tabRead(), QStringLiteral("east, Connection lost"));
    m_a->form->setLostConnection(false);
    m_window->alarmCentre()->closeEventPass();
    QVERIFY(m_a->alarmOn);
    QCOMPARE(rowRead(), QStringLiteral("east, Alarm ended, not confirmed"));
    QCOMPARE(tabRead(), QStringLiteral("east, Alarm ended, not confirmed"));

    m_a->form->on_acknowledge_clicked();
    QVERIFY(!m_a->alarmOn);
    QCOMPARE(rowRead(), QStringLiteral("east"));
    QCOMPARE(tabRead(), QStringLiteral("east"));
}

void TestAlarmState::mute()
{
    auto *muteAction = m_window->findChild<QAction *>(QStringLiteral("actionMute"));
    if (!muteAction)
        QSKIP("the main window has no Mute action");
    muteAction->setChecked(true);
    loseConnection(m_b->form);
    QVERIFY(m_b->alarmOn);
    if (m_window->alarmCentre()->alarmSound())
        QVERIFY(!m_window->alarmCentre()->alarmSound()->isPlaying());
    muteAction->setChecked(false);
    m_window->muteSound(false);
    if (soundWorks())
        QTRY_VERIFY(m_window->alarmCentre()->alarmSound()->isPlaying());
    m_window->muteSound(true);
    if (m_window->alarmCentre()->alarmSound())
        QVERIFY(!m_window->alarmCentre()->alarmSound()->isPlaying());
    // The tool button's own action (a screen reader's "Toggle", which clicks
    // nothing) mutes and sounds again as a click does.
    auto *bar = m_window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QAccessibleInterface *button = bar ? QAccessible::queryAccessibleInterface(bar->widgetForAction(muteAction)) : nullptr;
    QVERIFY(button && button->actionInterface());
    if (soundWorks())
        m_window->alarmCentre()->alarmSound()->play();
    button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(muteAction->isChecked());
    if (m_window->alarmCentre()->alarmSound())
        QVERIFY(!m_window->alarmCentre()->alarmSound()->isPlaying());
    button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!muteAction->isChecked());
    if (soundWorks())
        QTRY_VERIFY(m_window->alarmCentre()->alarmSound()->isPlaying());
}

void TestAlarmState::hiddenWindowComesBack()
{
    // Shown, then closed to the tray (a window never shown is left to its
    // first show: tst_mainwindow).
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->hide();
    questionOpen = true; // a question is open: the window stays in the tray
    loseConnection(m_a->form);
    QVERIFY(m_window->isHidden());
    questionOpen = false;
    m_a->form->setLostConnection(false);
    loseConnection(m_a->form);
    QVERIFY(!m_window->isHidden());
}

void TestAlarmState::stopAndRestoreCommunication()
{
    auto *tree = m_window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    loseConnection(m_b->form);
    QVERIFY(m_b->alarmOn);
    tree->setCurrentItem(m_b->treeItem);
    // Cancel changes nothing.
    clickBoxButtonSoon(this, QMessageBox::Cancel);
    m_window->sltStopCommun();
    QTRY_VERIFY(!questionOpen);
    QVERIFY(m_b->stopComm);
    // OK: acknowledged first, then grey with the stopped icon and event 72.
    clickBoxButtonSoon(this, QMessageBox::Ok);
    m_window->sltStopCommun();
    QTRY_VERIFY(!m_b->stopComm);
    QVERIFY(!m_b->alarmOn);
    QCOMPARE(m_b->treeItem->background(0).color(), kGrey);
    QCOMPARE(m_b->treeItem->icon(0).cacheKey(), m_window->icons().deviceStoppedIcon.cacheKey());
    m_window->alarmCentre()->closeEventPass();
    QCOMPARE(logLine(), QStringLiteral(" - (User command) Stop communication"));
    QVERIFY(m_b->form->currentEvent().text.endsWith(QStringLiteral(" - (User command) Stop communication")));
    // Restoring asks nothing: white, alarm icon, event 73; the device is still
    // lost, so it keeps its one raised condition.
    const int parentCount = m_b->parent->alarmCount;
    m_window->sltStopCommun();
    QVERIFY(m_b->stopComm);
    QCOMPARE(m_b->alarmCount, 1);
    QCOMPARE(m_b->parent->alarmCount, parentCount);
    QCOMPARE(m_b->treeItem->background(0).color(), QColor(Qt::white));
    QCOMPARE(m_b->treeItem->icon(0).cacheKey(), m_window->icons().deviceAlarmIcon.cacheKey());
    m_window->alarmCentre()->closeEventPass();
    QCOMPARE(logLine(), QStringLiteral(" - (User command) Restore communication"));
}

// Stopping communication takes effect when the operator answers the question,
// six seconds after the command here: the form's log line, the live log's line
// and the stored row all carry that moment. So does restoring, which asks nothing.
void TestAlarmState::commandLineAndRowShareTheirTime()
{
    auto *tree = m_window->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    auto *form = qobject_cast<gatewayForm *>(m_a->form);
    QVERIFY(form);
    const auto restoreClock = qScopeGuard([] { BaseDevice::setEventClock(nullptr); });
    BaseDevice::setEventClock(&testClock);
    const QString database = m_dir.filePath(QStringLiteral("database.db3"));
    const QString id = QString::number(m_a->id);
    const qint64 command = QDateTime(QDate(2026, 4, 7), QTime(3, 18, 43)).toSecsSinceEpoch();
    const auto check = [&](const QDateTime &at, int code) {
        QCOMPARE(form->currentEvent().time, at);
        QCOMPARE(form->currentEvent().code, code);
        QVERIFY(form->view().log.lines().last().startsWith(BaseDevice::eventPrefix(at)));
        m_window->alarmCentre()->closeEventPass();
        const LogListModel &log = m_window->storeController()->logModel();
        QCOMPARE(log.index(log.rowCount() - 1).data(LogListModel::TimeRole).toString(),
                 at.toString(QStringLiteral("<dd.MM.yyyy HH:mm:ss> ")));
        const QString row = QStringLiteral("%1 %2 %3 %4")
                                .arg(id, at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                                .arg(code)
                                .arg(EventTable::NoChannel);
        QTRY_VERIFY_WITH_TIMEOUT(storedEvents(database).contains(row), 10000);
    };

    tree->setCurrentItem(m_a->treeItem);
    clockSeconds = command;
    m_window->sltStopCommun(); // the question opens and waits
    QVERIFY(questionOpen);
    QVERIFY(m_a->stopComm);
    clockSeconds = command + 6;
    clickBoxButtonSoon(this, QMessageBox::Ok);
    QTRY_VERIFY(!m_a->stopComm);
    check(QDateTime::fromSecsSinceEpoch(command + 6), EventCode::StopCommunication);
    if (QTest::currentTestFailed())
        return;

    clockSeconds = command + 60;
    m_window->sltStopCommun();
    QVERIFY(m_a->stopComm);
    check(QDateTime::fromSecsSinceEpoch(command + 60), EventCode::RestoreCommunication);
}

void TestAlarmState::ctsTextDroppedAfterItsAlarm()
{
    // Neither the modem nor the mail is on: the probe named now must not reach
    // a later mail.
    QVERIFY(!m_window->alarmCentre()->modemReady() && !m_window->alarmCentre()->mailEnabled());
    auto *node = new GatewayDesc;
    node->type = GatewayDesc::Xel;
    node->name = QStringLiteral("site");
    node->xelDesc = new XelDesc;
    node->parent = m_window->nodeRegistry().nodes.first();
    node->id = m_window->nodeRegistry().takeId();
    m_window->treeController()->addXelNode(node);
    auto *form = qobject_cast<XelForm *>(node->form);
    QVERIFY(form);
    form->setKDTPresent(true);
    form->ctsTable().setRowCount(1);
    form->setRequestCode(154); // the first probe's temperature, beyond its threshold
    form->setRequestId(77);
    form->processSnmpRequest(77, 70, 0);
    QVERIFY(node->alarmOn);
    QVERIFY(!form->hasCTSstrNotif());
}

int main(int argc, char **argv)
{
    TestAlarmState test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_alarmstate.moc"
