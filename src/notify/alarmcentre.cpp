#include "notify/alarmcentre.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QSoundEffect>
#include <QUrl>

#include "core/eventcodes.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "forms/messageboxes.h"
#include "notify/maildispatcher.h"
#include "notify/notification.h"
#include "notify/notificationcenter.h"
#include "notify/notificationstore.h"
#include "notify/smtp.h"
#include "snmp/basedevice.h"
#include "snmp/snmpclient.h"
#include "store/eventlog.h"
#include "tree/devicemarks.h"

namespace {

bool isDevice(const GatewayDesc *node) { return node && node->type != GatewayDesc::Object && node->form; }

bool soundUsable(const QSoundEffect *sound) { return sound && sound->status() != QSoundEffect::Error; }

QString trMain(const char *text) { return QCoreApplication::translate("MainWindow", text); }

} // namespace

AlarmCentre::AlarmCentre(EventLog &eventLog, DeviceMarks &marks, NodeRegistry &nodes, QWidget *window,
                         QObject *parent)
    : QObject(parent), m_eventLog(eventLog), m_marks(marks), m_nodes(nodes), m_window(window)
{
    // The looped alarm sound; without an audio device it stays silent.
    m_alarmSound = new QSoundEffect(this);
    m_alarmSound->setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("alarm.wav"))));
    m_alarmSound->setLoopCount(QSoundEffect::Infinite);
}

AlarmCentre::~AlarmCentre() = default;

// Hands one alarm to the notifications (the SMS text with the calls that follow
// it, the mail while e-mail is on; neither waits) and then consumes the latched
// bits and the XEL-08's pending CTS text, whether or not anything went out, so
// that the next alarm of the device reports only what began since. The modem
// keeps the text and the calls while it is connected or away (pulled out, to
// come back), and names the alarm in the live log when no modem is connected.
void AlarmCentre::dispatchAlarmNotification(GatewayDesc *node)
{
    NotificationCenter *center = notificationCenter();
    center->composeSms(node);
    // The switch as the dialog stored it (Save or Connect), read at each alarm.
    if (m_notificationSettings.enableEmail)
        center->composeMail(node);
    center->afterDispatch(node);
    node->form->clearNotifyFlags();
}

void AlarmCentre::openEventPass(bool holdTree)
{
    // Holding the tree lays it out and paints it again at the end of the batch:
    // only for a batch that changes something in it.
    if (holdTree && !m_treeHeld)
        m_treeHeld = m_marks.holdView();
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
    if (m_treeHeld)
        m_marks.releaseView();
    m_treeHeld = false;
    // The row of the batch's last alarm becomes current, as each alarm makes its
    // own row current in turn.
    if (current)
        m_marks.selectRow(current);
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
    m_eventLog.post(node, node->form->currentEvent());
}

void AlarmCentre::playAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    node->alarmOn = true;
    m_marks.setDeviceAlarmCount(node, node->alarmCount + 1);
    dispatchAlarmNotification(node);
    m_marks.setDeviceIcon(node, (node->form->alarmFlags() & BaseDevice::LostBit) ? DeviceMarks::LostIcon
                                                                                  : DeviceMarks::AlarmIcon);
    m_marks.iconToTree(node);
    m_marks.paintRow(node, DeviceMarks::AlarmRow);
    // Selected in the tree at the end of the batch (selecting scrolls and
    // repaints the view: once for the batch, not once per alarm).
    if (m_marks.setCurrentRow(node))
        m_passCurrent = node;
    if (soundUsable(m_alarmSound)) {
        if (!m_alarmSound->isPlaying() && !m_muted) {
            m_alarmSound->play();
            QApplication::alert(m_window, 0);
        }
    } else if (!m_muted) {
        QApplication::beep();
    }
    emit deviceStateChanged(node);
    emit alarmRaised(node);
}

void AlarmCentre::stopAlarm(GatewayDesc *node)
{
    if (!isDevice(node))
        return;
    openEventPass();
    if (node->stopComm)
        m_marks.paintRow(node, DeviceMarks::PlainRow);
    node->alarmOn = false;
    m_marks.iconToTree(node);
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
    if (form->restoredMark() == BaseDevice::ConnectionRestoredMark) {
        form->setRestoredMark(0);
        m_lostStreak = 0;
    }
    // The device counts its raised conditions, and its ancestors the sum of their
    // devices' counts (setDeviceAlarmCount moves both): a device still in alarm
    // keeps at least one, so the objects above it stay marked exactly as long.
    if (form->alarmFlags() == 0) {
        m_marks.setDeviceIcon(node, DeviceMarks::NormalIcon);
        m_marks.clearConditionIcons(node);
        m_marks.setDeviceAlarmCount(node, 0);
    } else {
        if (!(form->alarmFlags() & BaseDevice::LostBit))
            m_marks.setDeviceIcon(node, DeviceMarks::AlarmIcon);
        m_marks.setDeviceAlarmCount(node, qMax(node->alarmCount - 1, 1));
    }
    m_marks.iconToTree(node);
    form->clearNotifyFlags();
    emit deviceStateChanged(node);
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

namespace {

// The operator's command as the form's current event: the form's log line, the
// live log's and the stored row carry one time, the moment it takes effect.
void commandEvent(BaseDevice *form, int code, const QString &text)
{
    DeviceEvent &event = form->currentEvent();
    event.time = BaseDevice::eventTime();
    event.pending = false;
    event.channel = EventTable::NoChannel;
    event.code = code;
    event.text = BaseDevice::eventPrefix(event.time) + text;
}

} // namespace

void AlarmCentre::sltStopCommun()
{
    GatewayDesc *node = m_marks.takeViewRow();
    if (!isDevice(node))
        return;
    BaseDevice *form = node->form;
    auto finish = [this](GatewayDesc *n) {
        emit deviceStateChanged(n);
        emit communicationSwitched(n);
    };
    if (!node->stopComm) {
        m_marks.setDeviceIcon(node, form->alarmFlags() == 0 ? DeviceMarks::NormalIcon : DeviceMarks::AlarmIcon);
        // The conditions that were on when communication stopped are still on
        // (a stopped device is neither polled nor heard): the device and the
        // objects above it stay marked while it is in alarm.
        m_marks.setDeviceAlarmCount(node, form->alarmFlags() == 0 ? 0 : qMax(node->alarmCount, 1));
        node->stopComm = true;
        m_marks.paintRow(node, DeviceMarks::PlainRow);
        commandEvent(form, EventCode::RestoreCommunication, m_eventLog.text(EventCode::RestoreCommunication));
        form->showEventText();
        xelEvent(node);
        finish(node);
        return;
    }
    const QString path = nodePath(node);
    qDebug() << "sltStopCommun" << path << "- Stop communication";
    askLater(m_window, QMessageBox::Warning, trMain("Warning"), path + trMain(" - Stop communication"),
             QStringLiteral(":/resource/info.png"), QStringLiteral("stopCommunicationBox"),
             [this, node, finish](bool ok) {
        if (!m_nodes.nodes.contains(node) || !isDevice(node))
            return; // removed while the question was open
        if (ok && node->stopComm) {
            stopAlarm(node);
            m_marks.setDeviceIcon(node, DeviceMarks::StoppedIcon);
            m_marks.paintRow(node, DeviceMarks::StoppedRow);
            node->stopComm = false;
            BaseDevice *f = node->form;
            commandEvent(f, EventCode::StopCommunication, m_eventLog.text(EventCode::StopCommunication));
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
        if (node->form->deviceLost())
            ++lostDevices;
        anyAlarmed = anyAlarmed || node->alarmOn;
    }
    if (*flags & LostCheckDue) {
        // Answers that came and wait for the window thread (busy with a storm)
        // show that the sockets work: the devices they are for are not gone.
        if (devices > 0 && lostDevices == devices && !(m_snmpClient && m_snmpClient->answersWaiting())) {
            if (++m_lostStreak > 2) {
                m_lostStreak = 0;
                emit allDevicesLost();
            }
        } else {
            m_lostStreak = 0;
        }
    }
    if (!anyAlarmed)
        *flags &= ~Blinking;
}

NotificationCenter *AlarmCentre::notificationCenter()
{
    if (m_notificationCenter)
        return m_notificationCenter;
    m_notificationCenter = new NotificationCenter(m_notificationSettings, m_eventLog, m_window, this);
    NotificationCenter *center = m_notificationCenter;
    connect(center, &NotificationCenter::modemReadyChanged, this, &AlarmCentre::setModemReady);
    connect(center, &NotificationCenter::connectionChanged, this, &AlarmCentre::notificationStateChanged);
    connect(center, &NotificationCenter::mailStatus, this, &AlarmCentre::mailSent);
    connect(center, &NotificationCenter::mailSwitched, this, &AlarmCentre::enableMail);
    connect(center, &NotificationCenter::dialogOpened, this, &AlarmCentre::notificationDialogOpened);
    connect(center, &NotificationCenter::closeFlg_connect, this, &AlarmCentre::closeFlg_connect);
    connect(center, &NotificationCenter::settingsSaved, this, [this] {
        // Whichever button stored them: the icon shows the e-mail switch stored.
        enableMail(m_notificationSettings.enableEmail);
        emit notificationSettingsSaved();
    });
    return m_notificationCenter;
}

Notification *AlarmCentre::notificationDialog() const
{
    return m_notificationCenter ? m_notificationCenter->dialog() : nullptr;
}

QStringList AlarmCentre::waitingNotifications() const
{
    return m_notificationCenter ? m_notificationCenter->waitingAlarms() : QStringList();
}

void AlarmCentre::letNotificationsGo()
{
    if (m_notificationCenter)
        m_notificationCenter->letWaitingGo();
}

void AlarmCentre::abandonNotifications()
{
    if (m_notificationCenter)
        m_notificationCenter->abandonWaiting();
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
    m_notificationSettings.enableEmail = on;
    m_mailIconOn = on;
    emit notificationStateChanged();
}

void AlarmCentre::loadSettings(QSettings &settings)
{
    m_notificationSettings.savedModem = new ModemInfo;
    QString imei;
    bool mail = false;
    SettingsStore::readNotification(settings, m_notificationSettings, imei, mail);
    m_notificationSettings.savedModem->imei = imei;
    enableMail(mail);
}

void AlarmCentre::saveSettings(QSettings &settings) const
{
    const NotificationSettings &n = m_notificationSettings;
    SettingsStore::writeNotification(settings, n, n.savedModem ? n.savedModem->imei : QString());
}
