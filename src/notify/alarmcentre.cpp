#include "notify/alarmcentre.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QSoundEffect>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>

#include "forms/messageboxes.h"
#include "notify/maildispatcher.h"
#include "notify/notificationcenter.h"
#include "notify/smtp.h"
#include "snmp/basedevice.h"
#include "store/eventcodes.h"
#include "store/eventlog.h"
#include "tree/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "tree/noderegistry.h"

namespace {

// BaseDevice::restoredMark of a device whose connection has just come back.
constexpr quint8 kConnectionRestored = 3;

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

bool soundUsable(const QSoundEffect *sound) { return sound && sound->status() != QSoundEffect::Error; }

QString trMain(const char *text) { return QCoreApplication::translate("MainWindow", text); }

} // namespace

AlarmCentre::AlarmCentre(EventLog &eventLog, NodeRegistry &nodes, Hooks hooks, QWidget *window, QObject *parent)
    : QObject(parent), m_eventLog(eventLog), m_nodes(nodes), m_hooks(std::move(hooks)), m_window(window)
{
    // The looped alarm sound; without an audio device it stays silent.
    m_alarmSound = new QSoundEffect(this);
    m_alarmSound->setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("alarm.wav"))));
    m_alarmSound->setLoopCount(QSoundEffect::Infinite);
}

AlarmCentre::~AlarmCentre() = default;

bool AlarmCentre::soundMuted() const { return m_hooks.soundMuted && m_hooks.soundMuted(); }

void AlarmCentre::setRowIcon(GatewayDesc *node, DeviceIcon icon)
{
    if (node->treeItem)
        node->treeItem->setIcon(0, m_hooks.deviceIcon ? m_hooks.deviceIcon(icon) : QIcon());
}

void AlarmCentre::setTabStateIcon(GatewayDesc *node)
{
    if (m_hooks.setTabStateIcon)
        m_hooks.setTabStateIcon(node);
}

// Hands one alarm to the notifications (the SMS text with the calls that follow
// it while the modem is ready, the mail while e-mail is on; neither waits) and
// then consumes the latched bits and the XEL-08's pending CTS text, whether or
// not anything went out, so that the next alarm of the device reports only what
// began since.
void AlarmCentre::dispatchAlarmNotification(GatewayDesc *node)
{
    NotificationCenter *center = notificationCenter();
    if (modemReady)
        center->composeSms(node);
    if (mailEnabled)
        center->composeMail(node);
    center->afterDispatch(node);
    node->form->clearNotifyFlags();
}

void AlarmCentre::openEventPass(bool holdTree)
{
    // Holding the tree lays it out and paints it again at the end of the batch:
    // only for a batch that changes something in it.
    if (holdTree && !m_treeHeld) {
        if (MTreeWidget *tree = m_hooks.objectTree()) {
            tree->holdUpdates();
            m_treeHeld = true;
        }
    }
    if (m_passOpen)
        return;
    m_passOpen = true;
    m_eventLog.beginBurst();
    // Queued: runs once the event loop has handed out everything that was due
    // in this turn (all the answer time-outs of one poll round fall together).
    QMetaObject::invokeMethod(this, &AlarmCentre::closeEventPass, Qt::QueuedConnection);
}

void AlarmCentre::closeEventPass()
{
    if (!m_passOpen)
        return;
    m_passOpen = false;
    GatewayDesc *current = m_passCurrent;
    m_passCurrent = nullptr;
    MTreeWidget *tree = m_hooks.objectTree();
    if (tree && m_treeHeld)
        tree->releaseUpdates();
    m_treeHeld = false;
    // The row of the batch's last alarm becomes current, as each alarm makes its
    // own row current in turn.
    if (current && current->treeItem && current->treeItem->treeWidget() == tree && tree) {
        tree->setCurrentItem(current->treeItem);
        m_hooks.setCurrentItem(current->treeItem);
        m_hooks.updateRemoveAction();
    }
    m_eventLog.endBurst();
}

void AlarmCentre::forgetNode(GatewayDesc *node)
{
    m_trapRoutes.clear();
    m_confirmPresent.remove(node);
    if (m_passCurrent == node)
        m_passCurrent = nullptr;
}

void AlarmCentre::xelEvent(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass(false); // a line and a row: nothing in the tree changes
    m_eventLog.post(node, node->form->event);
}

void AlarmCentre::playAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    node->alarmOn = true;
    m_hooks.setDeviceAlarmCount(node, node->alarmCount + 1);
    dispatchAlarmNotification(node);
    setRowIcon(node, (node->form->alarmFlags() & BaseDevice::LostBit) ? LostIcon : AlarmIcon);
    m_hooks.iconToTree(node);
    paintRow(node, kAlarmRow);
    if (node->treeItem && node->treeItem->treeWidget()) {
        // Selected in the tree at the end of the batch (selecting scrolls and
        // repaints the view: once for the batch, not once per alarm).
        m_passCurrent = node;
        m_hooks.setCurrentItem(node->treeItem);
    }
    m_hooks.updateRemoveAction();
    if (soundUsable(m_alarmSound)) {
        if (!m_alarmSound->isPlaying() && !soundMuted()) {
            m_alarmSound->play();
            QApplication::alert(m_window, 0);
        }
    } else if (!soundMuted()) {
        QApplication::beep();
    }
    setTabStateIcon(node);
    if (!questionOpen && m_hooks.showWindow)
        m_hooks.showWindow();
}

void AlarmCentre::stopAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    if (node->stopComm)
        paintRow(node, Qt::white);
    node->alarmOn = false;
    m_hooks.iconToTree(node);
    // "Confirm all" asks once, after its last device, whether the sound goes on.
    if (!m_confirmingAll)
        stopSoundIfQuiet();
}

bool AlarmCentre::anyDeviceAlarmed() const
{
    for (const GatewayDesc *other : std::as_const(m_nodes.nodes)) {
        if (isDevice(other) && other->alarmOn)
            return true;
    }
    return false;
}

void AlarmCentre::stopSoundIfQuiet()
{
    if (m_alarmSound && !anyDeviceAlarmed())
        m_alarmSound->stop();
}

void AlarmCentre::notAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    BaseDevice *form = node->form;
    if (form->restoredMark == kConnectionRestored) {
        form->restoredMark = 0;
        lostStreak = 0;
    }
    // The device counts its raised conditions, and its ancestors the sum of their
    // devices' counts (setDeviceAlarmCount moves both): a device still in alarm
    // keeps at least one, so the objects above it stay marked exactly as long.
    if (form->alarmFlags() == 0) {
        setRowIcon(node, NormalIcon);
        if (node->treeItem) {
            for (int c = 2; c < kTreeColumns; ++c)
                node->treeItem->setIcon(c, QIcon());
        }
        m_hooks.setDeviceAlarmCount(node, 0);
    } else {
        if (!(form->alarmFlags() & BaseDevice::LostBit))
            setRowIcon(node, AlarmIcon);
        m_hooks.setDeviceAlarmCount(node, qMax(node->alarmCount - 1, 1));
    }
    m_hooks.iconToTree(node);
    form->clearNotifyFlags();
    setTabStateIcon(node);
}

void AlarmCentre::confirmAlarm()
{
    confirmBoxLater(m_window, ConfirmAllAlarms, QStringLiteral("confirmAlarmBox"), [this](bool ok) {
        if (!ok)
            return;
        // Each device's acknowledgement marks its row at once; the sound, which
        // stops when no device is alarmed any more, is looked at once for all.
        // A node freed meanwhile leaves the set (forgetNode).
        const QList<GatewayDesc *> nodes = m_nodes.nodes;
        m_confirmPresent = QSet<GatewayDesc *>(nodes.cbegin(), nodes.cend());
        m_confirmingAll = true;
        for (GatewayDesc *node : nodes) {
            if (m_confirmPresent.contains(node) && isDevice(node))
                node->form->acknowledgeAlarm();
        }
        m_confirmingAll = false;
        m_confirmPresent.clear();
        stopSoundIfQuiet();
    });
}

void AlarmCentre::muteSound(bool on)
{
    if (on) {
        if (m_alarmSound)
            m_alarmSound->stop();
        return;
    }
    const QList<GatewayDesc *> nodes = m_nodes.nodes;
    for (const GatewayDesc *node : nodes) {
        if (!isDevice(node) || !node->alarmOn)
            continue;
        if (soundUsable(m_alarmSound)) {
            if (!m_alarmSound->isPlaying())
                m_alarmSound->play();
        } else {
            QApplication::beep();
        }
    }
}

void AlarmCentre::sltStopCommun()
{
    const QString stamp = BaseDevice::eventPrefix();
    MTreeWidget *tree = m_hooks.objectTree();
    QTreeWidgetItem *item = tree ? tree->currentItem() : nullptr;
    m_hooks.setCurrentItem(item);
    if (!item)
        return;
    GatewayDesc *node = m_nodes.findByItem(item);
    if (!isDevice(node))
        return;
    BaseDevice *form = node->form;
    form->event.time = QDateTime::currentDateTime();
    form->event.pending = false;
    form->event.channel = 0xffff;
    auto finish = [this](GatewayDesc *n) {
        setTabStateIcon(n);
        m_hooks.updateDatabaseRename(n);
    };
    if (!node->stopComm) {
        setRowIcon(node, form->alarmFlags() == 0 ? NormalIcon : AlarmIcon);
        // The conditions that were on when communication stopped are still on
        // (a stopped device is neither polled nor heard): the device and the
        // objects above it stay marked while it is in alarm.
        m_hooks.setDeviceAlarmCount(node, form->alarmFlags() == 0 ? 0 : qMax(node->alarmCount, 1));
        node->stopComm = true;
        paintRow(node, Qt::white);
        form->event.text = stamp + m_eventLog.text(EventCode::RestoreCommunication);
        form->event.code = EventCode::RestoreCommunication;
        form->showEventText();
        xelEvent(node);
        finish(node);
        return;
    }
    const QString path = nodePath(node);
    qDebug() << "sltStopCommun" << path << "- Stop communication";
    askLater(m_window, QMessageBox::Warning, trMain("Warning"), path + trMain(" - Stop communication"),
             QStringLiteral(":/resource/info.png"), QStringLiteral("stopCommunicationBox"),
             [this, node, stamp, finish](bool ok) {
        if (!m_nodes.nodes.contains(node) || !isDevice(node))
            return; // removed while the question was open
        if (ok && node->stopComm) {
            stopAlarm(node);
            setRowIcon(node, StoppedIcon);
            paintRow(node, kStoppedRow);
            node->stopComm = false;
            BaseDevice *f = node->form;
            f->event.time = QDateTime::currentDateTime();
            f->event.pending = false;
            f->event.channel = 0xffff;
            f->event.text = stamp + m_eventLog.text(EventCode::StopCommunication);
            f->event.code = EventCode::StopCommunication;
            f->showEventText();
            xelEvent(node);
        }
        finish(node);
    });
}

void AlarmCentre::trap(TrapDesc t)
{
    // Within a burst the node of a source is looked up once (a node going away
    // clears what was found).
    bool isV4 = false;
    const quint32 v4 = t.source.toIPv4Address(&isV4);
    const bool remember = isV4 && m_eventLog.inBurst();
    GatewayDesc *found = nullptr;
    const auto known = remember ? m_trapRoutes.constFind(v4) : m_trapRoutes.constEnd();
    if (known != m_trapRoutes.constEnd()) {
        found = known.value();
    } else {
        for (GatewayDesc *node : std::as_const(m_nodes.nodes)) {
            // Tolerant: an IPv4 sender may arrive as an IPv4-mapped IPv6 address on a
            // dual-stack socket.
            if (node->form && node->type != GatewayDesc::Object
                && node->ipaddr.isEqual(t.source, QHostAddress::TolerantConversion)) {
                found = node;
                break;
            }
        }
        if (remember)
            m_trapRoutes.insert(v4, found);
    }
    if (found && found->form)
        found->form->processSnmpTrap(t);
}

void AlarmCentre::checkConnections(int *flags)
{
    if (!flags || *flags == 0)
        return;
    int devices = 0;
    int lostDevices = 0;
    bool anyAlarmed = false;
    for (const GatewayDesc *node : std::as_const(m_nodes.nodes)) {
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
                m_hooks.reinitSnmpSockets();
            }
        } else {
            lostStreak = 0;
        }
    }
    if (!anyAlarmed)
        *flags &= ~2;
}

NotificationCenter *AlarmCentre::notificationCenter()
{
    if (m_notificationCenter)
        return m_notificationCenter;
    NotificationCenter::Collaborators c{notificationSettings, m_window};
    c.devicePath = [](GatewayDesc *node) { return devicePath(node); };
    c.setModemReady = [this](bool ready) { modemReady = ready; };
    c.updateNotificationIcon = m_hooks.updateNotificationIcon;
    c.generalMessage = [this](const QString &text) { m_eventLog.general(text); };
    c.mailStatus = [this](const QString &result, const QString &alarm) { mailSent(result, alarm); };
    c.changeSettMod = [this] { changeSettMod(); };
    c.enableMail = [this](bool on) { enableMail(on); };
    c.dialogIcon = m_hooks.notificationIcon;
    c.takeSecretsNote = m_hooks.takeSecretsNote;
    m_notificationCenter = new NotificationCenter(std::move(c), this);
    connect(m_notificationCenter, &NotificationCenter::closeFlg_connect, this, &AlarmCentre::closeFlg_connect);
    return m_notificationCenter;
}

Notification *AlarmCentre::notificationDialog() const
{
    return m_notificationCenter ? m_notificationCenter->dialog() : nullptr;
}

void AlarmCentre::modemWork()
{
    notificationCenter()->openDialog();
}

void AlarmCentre::changeSettMod()
{
    notificationCenter()->changeSettMod();
}

void AlarmCentre::mailSent(const QString &result, const QString &alarm)
{
    if (result != Smtp::sentText())
        return;
    // The alarm is named: with many mails under way at once, the lines tell
    // which ones reached the server.
    m_eventLog.general(alarm.isEmpty() ? QStringLiteral("Email sent!") : MailDispatcher::sentLine(alarm));
}

void AlarmCentre::enableMail(bool on)
{
    mailEnabled = on;
    mailIconOn = on;
    m_hooks.updateNotificationIcon();
}
