#include "notify/notificationcenter.h"

#include <QAction>
#include <QDebug>

#include "app/mainwindow.h"
#include "notify/alarmtexts.h"
#include "notify/gsmmodem.h"
#include "notify/maildispatcher.h"
#include "notify/notification.h"
#include "notify/serialports.h"
#include "snmp/basedevice.h"
#include "tree/gatewaydesc.h"
#include "ui_mainwindow.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

NotificationCenter::NotificationCenter(MainWindow *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("notificationCenter"));
    m_modem = new GsmModem(
        window->notificationSettings, [](const QString &name, QObject *parent) { return openSerialPort(name, 115200, parent); },
        this);
    m_mail = new MailDispatcher(this);
    connect(m_modem, &GsmModem::connectionChanged, this, &NotificationCenter::onConnectionChanged);
    connect(m_modem, &GsmModem::portLost, this, [this] {
        // Shown as a disconnection the operator did not ask for.
        m_window->notificationSettings.connectRequested = false;
        emit m_window->closeFlg_connect();
    });
    connect(m_modem, &GsmModem::generalMessage, window->storeController.get(), &StoreController::addGeneralMessage);
    connect(m_mail, &MailDispatcher::generalMessage, window->storeController.get(), &StoreController::addGeneralMessage);
    connect(m_mail, &MailDispatcher::mailStatus, window, &MainWindow::mailSent);

    // A mail server with a certificate of the operator's own authority: the
    // authority's certificate file, trusted besides the system's.
    const QString caFile = window->notificationSettings.smtpCaFile;
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(caFile);
        if (ca.isEmpty())
            qWarning() << "NotificationCenter" << "no certificate in" << caFile;
        m_mail->setExtraCaCertificates(ca);
    }
}

NotificationCenter *NotificationCenter::of(MainWindow *window)
{
    auto *center = window->findChild<NotificationCenter *>(QStringLiteral("notificationCenter"),
                                                           Qt::FindDirectChildrenOnly);
    return center ? center : new NotificationCenter(window);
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
    const QString title = m_window->treeController->devicePath(node);
    const int latched = node->form->notifyFlags();
    const NotificationSettings &s = m_window->notificationSettings;
    const QString text = isXel(node) ? AlarmTexts::composeXelAlarmSms(title, latched, s, xelNames(node))
                                     : AlarmTexts::composeGatewayAlarmSms(title, latched, s);
    m_modem->notifyAlarm(text, latched != 0);
}

void NotificationCenter::composeMail(GatewayDesc *node)
{
    const QString title = m_window->treeController->devicePath(node);
    const int latched = node->form->notifyFlags();
    const NotificationSettings &s = m_window->notificationSettings;
    const QString text = isXel(node) ? AlarmTexts::composeXelAlarmMail(title, latched, s, xelNames(node))
                                     : AlarmTexts::composeGatewayAlarmMail(title, latched, s);
    if (text.isEmpty())
        return;
    m_mail->enqueue(text, MailAccount{s.smtpServer, s.smtpPort, s.smtpUser, s.smtpPassword, s.smtpRecipient});
}

void NotificationCenter::afterDispatch(GatewayDesc *node)
{
    if (auto *form = qobject_cast<XelForm *>(node->form))
        form->clearCTSstrNotif();
}

void NotificationCenter::openDialog()
{
    delete m_window->notificationDialog;
    auto release = [this](const QString &name) {
        if (name != m_modem->atPortName())
            return true;
        const bool freed = m_modem->releaseAtPort();
        syncModemReady();
        return freed;
    };
    auto *dialog = new Notification(m_window->notificationSettings, m_window, release);
    m_window->notificationDialog = dialog;
    dialog->setWindowIcon(m_window->ui->actionNotification->icon());
    connect(dialog, &Notification::openCom, m_window, &MainWindow::changeSettMod);
    connect(dialog, &Notification::sgnEnableMail, m_window, &MainWindow::sltEnableMail);
    connect(m_window, &MainWindow::closeFlg_connect, dialog, &Notification::verf_flg_connect);
    connect(dialog, &Notification::searchFinished, this, &NotificationCenter::connectAtPort);
    connect(m_modem, &GsmModem::atPortFree, dialog, &Notification::portFreed);
    // Where the password typed here goes into the settings file, the dialog
    // says so, once a session.
    dialog->showNote(m_window->takeSecretsNote());
    dialog->show();
}

void NotificationCenter::connectAtPort()
{
    if (m_window->notificationSettings.connectRequested && m_window->notificationSettings.modemConnected)
        m_modem->reopenAtPort();
    syncModemReady();
}

void NotificationCenter::changeSettMod()
{
    if (m_window->notificationSettings.connectRequested)
        m_modem->connectPorts();
    else
        m_modem->disconnectPorts();
    syncModemReady();
    if (!m_window->notificationSettings.modemConnected)
        emit m_window->closeFlg_connect();
}

void NotificationCenter::syncModemReady()
{
    m_window->modemReady = m_modem->isReady();
}

void NotificationCenter::onConnectionChanged()
{
    syncModemReady();
    m_window->updateNotificationIcon();
}
