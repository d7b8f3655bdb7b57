// MainWindow: the event sink, alarm state, trap routing, the connection watchdog
// and the notifications.
#include "app/mainwindow.h"

#include <QAction>
#include <functional>
#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QSoundEffect>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "store/eventtable.h"
#include "ui_mainwindow.h"
#include "forms/messageboxes.h"
#include "notify/notificationcenter.h"
#include "notify/smtp.h"
#include "snmp/basedevice.h"
#include "store/devicetab.h"
#include "tree/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

namespace {

constexpr int kTreeColumns = 11;
const QColor kAlarmRow(0xFF, 0xFF, 0x80);
const QColor kStoppedRow(0xDF, 0xDF, 0xDF);

bool isDevice(const GatewayDesc *node) { return node && node->type != GatewayDesc::Object && node->form; }

void paintRow(GatewayDesc *node, const QColor &colour)
{
    if (!node->treeItem)
        return;
    for (int c = 0; c < kTreeColumns; ++c)
        node->treeItem->setBackground(c, colour);
}

void setRowIcon(GatewayDesc *node, const QIcon &icon)
{
    if (node->treeItem)
        node->treeItem->setIcon(0, icon);
}

void setTabStateIcon(MainWindow *w, GatewayDesc *node)
{
    if (w->deviceTab)
        w->deviceTab->setTabStateIcon(node);
}

bool soundUsable(const QSoundEffect *sound) { return sound && sound->status() != QSoundEffect::Error; }

bool muteChecked(const MainWindow *w)
{
    const QAction *mute = w->ui ? w->ui->actionMute : nullptr;
    return mute && mute->isChecked();
}

// Hands one alarm to the notifications (the SMS text with the calls that follow
// it while the modem is ready, the mail while e-mail is on; neither waits) and
// then consumes the latched bits and the XEL-08's pending CTS text, whether or
// not anything went out, so that the next alarm of the device reports only what
// began since.
void dispatchAlarmNotification(MainWindow *w, GatewayDesc *node)
{
    NotificationCenter *center = NotificationCenter::of(w);
    if (w->modemReady)
        center->composeSms(node);
    if (w->mailEnabled)
        center->composeMail(node);
    center->afterDispatch(node);
    node->form->clearNotifyFlags();
}

} // namespace

void MainWindow::openEventPass()
{
    if (m_passOpen)
        return;
    m_passOpen = true;
    storeController->eventBatch.begin();
    if (MTreeWidget *tree = treeController->objectTree())
        tree->holdUpdates();
    // Queued: runs once the event loop has handed out everything that was due
    // in this turn (all the answer time-outs of one poll round fall together).
    QMetaObject::invokeMethod(this, &MainWindow::closeEventPass, Qt::QueuedConnection);
}

void MainWindow::closeEventPass()
{
    if (!m_passOpen)
        return;
    m_passOpen = false;
    GatewayDesc *current = m_passCurrent;
    m_passCurrent = nullptr;
    MTreeWidget *tree = treeController->objectTree();
    if (tree)
        tree->releaseUpdates();
    // The row of the batch's last alarm becomes current, as each alarm makes its
    // own row current in turn.
    if (current && current->treeItem && current->treeItem->treeWidget() == tree && tree) {
        tree->setCurrentItem(current->treeItem);
        treeController->currentItem = current->treeItem;
        updateRemoveAction();
    }
    storeController->eventBatch.end();
}

void MainWindow::xelEvent(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    const DeviceEvent &ev = node->form->event;
    auto *entry = new LogEntry;
    entry->time = storeController->eventBatch.logTime(ev.time);
    entry->source = treeController->devicePath(node);
    entry->text = storeController->eventLineText(node, ev.code, ev.channel);
    entry->level = eventLevel.value(ev.code, 0);
    // Within a burst of traps and answers the line and the row wait for the end
    // of the burst; otherwise they go on at once.
    if (ev.code != 76) {
        const EventRow row{node->id, storeController->eventBatch.storeTime(ev.time), ev.code, ev.channel};
        storeController->eventBatch.add(entry, &row);
    } else {
        storeController->eventBatch.add(entry, nullptr);
    }
}

void MainWindow::playAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    node->alarmOn = true;
    treeController->setDeviceAlarmCount(node, node->alarmCount + 1);
    dispatchAlarmNotification(this, node);
    setRowIcon(node, (node->form->alarmFlags() & BaseDevice::LostBit) ? icons.deviceLostIcon : icons.deviceAlarmIcon);
    iconToTree(node);
    paintRow(node, kAlarmRow);
    if (node->treeItem && node->treeItem->treeWidget()) {
        // Selected in the tree at the end of the batch (selecting scrolls and
        // repaints the view: once for the batch, not once per alarm).
        m_passCurrent = node;
        treeController->currentItem = node->treeItem;
    }
    updateRemoveAction();
    if (soundUsable(alarmSound)) {
        if (!alarmSound->isPlaying() && !muteChecked(this)) {
            alarmSound->play();
            QApplication::alert(this, 0);
        }
    } else if (!muteChecked(this)) {
        QApplication::beep();
    }
    setTabStateIcon(this, node);
    if (!questionOpen && isHidden()) {
        if (isMaximized())
            showMaximized();
        else
            showNormal();
        raise();
        activateWindow();
        setFocus();
    }
}

void MainWindow::stopAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    if (node->stopComm)
        paintRow(node, Qt::white);
    node->alarmOn = false;
    bool anyAlarmed = false;
    for (const GatewayDesc *other : std::as_const(nodeList)) {
        if (isDevice(other) && other->alarmOn) {
            anyAlarmed = true;
            break;
        }
    }
    iconToTree(node);
    if (!anyAlarmed && alarmSound)
        alarmSound->stop();
}

void MainWindow::notAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    BaseDevice *form = node->form;
    if (form->restoredMark == 3) {
        form->restoredMark = 0;
        lostStreak = 0;
    }
    // The device counts its raised conditions, and its ancestors the sum of their
    // devices' counts (setDeviceAlarmCount moves both): a device still in alarm
    // keeps at least one, so the objects above it stay marked exactly as long.
    if (form->alarmFlags() == 0) {
        setRowIcon(node, icons.deviceNormalIcon);
        if (node->treeItem) {
            for (int c = 2; c < kTreeColumns; ++c)
                node->treeItem->setIcon(c, QIcon());
        }
        treeController->setDeviceAlarmCount(node, 0);
    } else {
        if (!(form->alarmFlags() & BaseDevice::LostBit))
            setRowIcon(node, icons.deviceAlarmIcon);
        treeController->setDeviceAlarmCount(node, qMax(node->alarmCount - 1, 1));
    }
    iconToTree(node);
    form->clearNotifyFlags();
    setTabStateIcon(this, node);
}

void MainWindow::confirmAlarm()
{
    confirmBoxLater(this, ConfirmAllAlarms, QStringLiteral("confirmAlarmBox"), [this](bool ok) {
        if (!ok)
            return;
        const QList<GatewayDesc *> nodes = nodeList;
        for (GatewayDesc *node : nodes) {
            if (isDevice(node) && nodeList.contains(node))
                node->form->acknowledgeAlarm();
        }
    });
}

void MainWindow::muteSound(bool on)
{
    if (on) {
        if (alarmSound)
            alarmSound->stop();
        return;
    }
    const QList<GatewayDesc *> nodes = nodeList;
    for (const GatewayDesc *node : nodes) {
        if (!isDevice(node) || !node->alarmOn)
            continue;
        if (soundUsable(alarmSound)) {
            if (!alarmSound->isPlaying())
                alarmSound->play();
        } else {
            QApplication::beep();
        }
    }
}

void MainWindow::sltStopCommun()
{
    const QString stamp = BaseDevice::eventPrefix();
    QTreeWidget *tree = findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    treeController->currentItem = item;
    if (!item)
        return;
    GatewayDesc *node = treeController->findNodeByItem(item);
    if (!isDevice(node))
        return;
    BaseDevice *form = node->form;
    form->event.time = QDateTime::currentDateTime();
    form->event.pending = false;
    form->event.channel = 0xffff;
    auto finish = [this](GatewayDesc *n) {
        setTabStateIcon(this, n);
        storeController->updateDatabaseRename(n);
    };
    if (!node->stopComm) {
        setRowIcon(node, form->alarmFlags() == 0 ? icons.deviceNormalIcon : icons.deviceAlarmIcon);
        // The conditions that were on when communication stopped are still on
        // (a stopped device is neither polled nor heard): the device and the
        // objects above it stay marked while it is in alarm.
        treeController->setDeviceAlarmCount(node, form->alarmFlags() == 0 ? 0 : qMax(node->alarmCount, 1));
        node->stopComm = true;
        paintRow(node, Qt::white);
        form->event.text = stamp + eventText.value(73);
        form->event.code = 73;
        form->showEventText();
        xelEvent(node);
        finish(node);
        return;
    }
    const QString path = nodePath(node);
    qDebug() << "sltStopCommun" << path << "- Stop communication";
    askLater(this, QMessageBox::Warning, tr("Warning"), path + tr(" - Stop communication"),
             QStringLiteral(":/resource/info.png"), QStringLiteral("stopCommunicationBox"),
             [this, node, stamp, finish](bool ok) {
        if (!nodeList.contains(node) || !isDevice(node))
            return; // removed while the question was open
        if (ok && node->stopComm) {
            stopAlarm(node);
            setRowIcon(node, icons.deviceStoppedIcon);
            paintRow(node, kStoppedRow);
            node->stopComm = false;
            BaseDevice *f = node->form;
            f->event.time = QDateTime::currentDateTime();
            f->event.pending = false;
            f->event.channel = 0xffff;
            f->event.text = stamp + eventText.value(72);
            f->event.code = 72;
            f->showEventText();
            xelEvent(node);
        }
        finish(node);
    });
}

void MainWindow::trap(TrapDesc t)
{
    // Within a burst the node of a source is looked up once (a node going away
    // clears what was found).
    bool isV4 = false;
    const quint32 v4 = t.source.toIPv4Address(&isV4);
    const bool remember = isV4 && storeController->eventBatch.inBurst();
    GatewayDesc *found = nullptr;
    const auto known = remember ? trapRoutes.constFind(v4) : trapRoutes.constEnd();
    if (known != trapRoutes.constEnd()) {
        found = known.value();
    } else {
        for (GatewayDesc *node : std::as_const(nodeList)) {
            // Tolerant: an IPv4 sender may arrive as an IPv4-mapped IPv6 address on a
            // dual-stack socket.
            if (node->form && node->type != GatewayDesc::Object
                && node->ipaddr.isEqual(t.source, QHostAddress::TolerantConversion)) {
                found = node;
                break;
            }
        }
        if (remember)
            trapRoutes.insert(v4, found);
    }
    if (found && found->form)
        found->form->processSnmpTrap(t);
}

void MainWindow::checkConnections(int *flags)
{
    if (!flags || *flags == 0)
        return;
    int devices = 0;
    int lostDevices = 0;
    bool anyAlarmed = false;
    for (const GatewayDesc *node : std::as_const(nodeList)) {
        if (!isDevice(node))
            continue;
        ++devices;
        if (node->form->lost)
            ++lostDevices;
        anyAlarmed = anyAlarmed || node->alarmOn;
    }
    if (*flags & 1) {
        if (devices > 0 && lostDevices == devices) {
            if (++lostStreak > 2) {
                lostStreak = 0;
                endOnSnmpBindFailure(snmpClient.reinitialSocets());
            }
        } else {
            lostStreak = 0;
        }
    }
    if (!anyAlarmed)
        *flags &= ~2;
}

void MainWindow::modemWork()
{
    NotificationCenter::of(this)->openDialog();
}

void MainWindow::changeSettMod()
{
    NotificationCenter::of(this)->changeSettMod();
}

void MainWindow::mailSent(const QString &result)
{
    if (result == Smtp::sentText())
        storeController->addGeneralMessage(QStringLiteral("Email sent!"));
}
