#include "notify/notificationcenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDeadlineTimer>
#include <QSet>
#include <QTimer>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "notify/alarmtexts.h"
#include "notify/gsmmodem.h"
#include "notify/maildispatcher.h"
#include "notify/notification.h"
#include "notify/notificationsettings.h"
#include "notify/serialports.h"
#include "snmp/basedevice.h"
#include "store/eventlog.h"
#include "xel/xelform.h"

NotificationCenter::NotificationCenter(NotificationSettings &settings, EventLog &eventLog, QWidget *dialogParent,
                                       QObject *parent)
    : QObject(parent), m_settings(settings), m_eventLog(eventLog), m_dialogParent(dialogParent)
{
    setObjectName(QStringLiteral("notificationCenter"));
    m_modem = new GsmModem(
        m_settings, [](const QString &name, QObject *parent) { return openSerialPort(name, 115200, parent); },
        this);
    // After the dialog's search the AT port is opened on the serial port
    // thread: the window does not wait for its lock file and set-up.
    m_modem->setAtPortOpenerAway([](const QString &name, QObject *context, std::function<void(QIODevice *)> done) {
        openSerialPortAway(name, 115200, context, std::move(done));
    });
    m_mail = new MailDispatcher(this);
    connect(m_modem, &GsmModem::connectionChanged, this, &NotificationCenter::onConnectionChanged);
    connect(m_modem, &GsmModem::portLost, this, [this] {
        // Shown as a disconnection the operator did not ask for.
        m_settings.connectRequested = false;
        emit closeFlg_connect();
    });
    connect(m_modem, &GsmModem::generalMessage, this, [this](const QString &text) { m_eventLog.general(text); });
    connect(m_mail, &MailDispatcher::generalMessage, this, [this](const QString &text) { m_eventLog.general(text); });
    connect(m_mail, &MailDispatcher::mailStatus, this, &NotificationCenter::mailStatus);

    // A mail server with a certificate of the operator's own authority: the
    // authority's certificate file, trusted besides the system's.
    const QString caFile = m_settings.smtpCaFile;
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(caFile);
        if (ca.isEmpty())
            qWarning() << "NotificationCenter" << "no certificate in" << caFile;
        m_mail->setExtraCaCertificates(ca);
    }
}

void NotificationCenter::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_mail->setExtraCaCertificates(certificates);
}

static_assert(AlarmTexts::LostBit == BaseDevice::LostBit, "the alarm texts test the device forms' lost bit");

namespace {

bool isXel(const GatewayDesc *node)
{
    return node->type == GatewayDesc::Xel;
}

XelAlarmNames xelNames(const GatewayDesc *node)
{
    XelAlarmNames names;
    if (const XelDesc *x = node->xelDesc) {
        names.loopNames[0] = x->stubName1;
        names.loopNames[1] = x->stubName2;
        names.loopNames[2] = x->stubName3;
        names.loopNames[3] = x->stubName4;
    }
    if (const auto *form = qobject_cast<const XelForm *>(node->form)) {
        names.lastAlarmLoop = form->lastAlarmLoop();
        names.ctsText = form->getCTSstrNotif();
    }
    return names;
}

} // namespace

void NotificationCenter::composeSms(GatewayDesc *node)
{
    const QString title = nodePath(node);
    const int latched = node->form->notifyFlags();
    const NotificationSettings &s = m_settings;
    // Fitted into the message when it goes out: a text held for long says
    // when its alarm was raised.
    const AlarmTexts::AlarmSms sms = isXel(node) ? AlarmTexts::xelAlarmSms(title, latched, s, xelNames(node))
                                                 : AlarmTexts::gatewayAlarmSms(title, latched, s);
    m_modem->notifyAlarm(title, sms, latched != 0, QDateTime::currentDateTime());
}

void NotificationCenter::composeMail(GatewayDesc *node)
{
    const QString title = nodePath(node);
    const int latched = node->form->notifyFlags();
    const NotificationSettings &s = m_settings;
    const QString text = isXel(node) ? AlarmTexts::composeXelAlarmMail(title, latched, s, xelNames(node))
                                     : AlarmTexts::composeGatewayAlarmMail(title, latched, s);
    if (text.isEmpty())
        return;
    // The mail's date is the alarm's time, however long it waits for its server.
    m_mail->enqueue(title, text, mailAccount(), QDateTime::currentDateTime());
}

MailAccount NotificationCenter::mailAccount() const
{
    const NotificationSettings &s = m_settings;
    return MailAccount{s.smtpServer, s.smtpPort, s.smtpUser, s.smtpPassword, s.smtpRecipient};
}

void NotificationCenter::onSettingsSaved()
{
    // The mails that wait go with the account as it is now stored.
    m_mail->setAccount(mailAccount());
    emit settingsSaved();
}

QStringList NotificationCenter::waitingAlarms() const
{
    // Thousands of texts and mails may wait: each alarm looked up once.
    QStringList alarms = m_modem->textAlarms();
    QSet<QString> listed(alarms.cbegin(), alarms.cend());
    for (const QStringList &more : {m_modem->callAlarmNames(), m_mail->waitingAlarms()}) {
        for (const QString &alarm : more) {
            if (!listed.contains(alarm)) {
                listed.insert(alarm);
                alarms.append(alarm);
            }
        }
    }
    return alarms;
}

bool NotificationCenter::settled() const
{
    return m_modem->settled() && m_mail->settled();
}

void NotificationCenter::letWaitingGo()
{
    m_modem->beginQuit();
    m_mail->beginQuit();
    if (settled())
        return;
    qWarning().noquote() << "NotificationCenter" << "the quit waits up to" << m_quitGraceMs
                         << "ms for the alarm texts, calls and mails under way:"
                         << waitingAlarms().join(QStringLiteral(", "));
    // A loop of its own: it runs also when the application's loop has ended.
    const QDeadlineTimer deadline(m_quitGraceMs);
    QTimer wake;
    wake.start(50);
    while (!settled() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void NotificationCenter::abandonWaiting()
{
    // Each line goes to the log file (the modem's and the mail's warnings)
    // and to the live log.
    m_modem->abandonForQuit();
    m_mail->abandonForQuit();
}

void NotificationCenter::afterDispatch(GatewayDesc *node)
{
    if (auto *form = qobject_cast<XelForm *>(node->form))
        form->clearCTSstrNotif();
}

void NotificationCenter::openDialog()
{
    delete m_dialog;
    auto release = [this](const QString &name) {
        if (name != m_modem->atPortName())
            return true;
        const bool freed = m_modem->releaseAtPort();
        syncModemReady();
        return freed;
    };
    auto *dialog = new Notification(m_settings, m_dialogParent, release);
    m_dialog = dialog;
    connect(dialog, &Notification::openCom, this, &NotificationCenter::changeSettMod);
    connect(dialog, &Notification::sgnEnableMail, this, &NotificationCenter::mailSwitched);
    connect(dialog, &Notification::settingsSaved, this, &NotificationCenter::onSettingsSaved);
    connect(this, &NotificationCenter::closeFlg_connect, dialog, &Notification::verf_flg_connect);
    connect(dialog, &Notification::searchFinished, this, &NotificationCenter::connectAtPort);
    connect(m_modem, &GsmModem::atPortFree, dialog, &Notification::portFreed);
    // The window's icon of the dialog and, where the password typed here goes
    // into the settings file, the note that says so (once a session).
    emit dialogOpened(dialog);
    dialog->show();
}

void NotificationCenter::connectAtPort()
{
    if (m_settings.connectRequested && m_settings.modemConnected)
        m_modem->reopenAtPort();
    syncModemReady();
}

void NotificationCenter::changeSettMod()
{
    if (m_settings.connectRequested)
        m_modem->connectPorts();
    else
        m_modem->disconnectPorts();
    syncModemReady();
    if (!m_settings.modemConnected)
        emit closeFlg_connect();
}

void NotificationCenter::syncModemReady()
{
    emit modemReadyChanged(m_modem->isReady());
}

void NotificationCenter::onConnectionChanged()
{
    syncModemReady();
    emit connectionChanged();
}
