#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <functional>

struct GatewayDesc;
class GsmModem;
class MailDispatcher;
class Notification;
struct NotificationSettings;
class QWidget;

// Ties the notification classes together: composes the alarm texts of a node
// for the modem and the mail dispatcher, opens the notification dialog and
// connects or disconnects the modem for it, keeps the modem's readiness and the
// tool bar icon in step and hands the modem's and the mail's reports to the live
// log's general messages. One per station (the alarm centre makes it on first use).
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    // What it works with and whom it tells.
    struct Collaborators
    {
        NotificationSettings &settings;
        QWidget *dialogParent = nullptr; // parent of the notification dialog
        std::function<QString(GatewayDesc *)> devicePath;
        std::function<void(bool)> setModemReady;
        std::function<void()> updateNotificationIcon;
        std::function<void(const QString &)> generalMessage;
        std::function<void(const QString &, const QString &)> mailStatus; // the result, the alarm
        // The dialog's "connect" / "disconnect" and its e-mail switch.
        std::function<void()> changeSettMod;
        std::function<void(bool)> enableMail;
        std::function<QIcon()> dialogIcon;
        std::function<QString()> takeSecretsNote;
    };

    explicit NotificationCenter(Collaborators collaborators, QObject *parent = nullptr);

    GsmModem *modem() const { return m_modem; }
    MailDispatcher *mail() const { return m_mail; }

    // The alarm's SMS text and calls / its mail (the dispatch tests the switches).
    void composeSms(GatewayDesc *node);
    void composeMail(GatewayDesc *node);
    // After composing: the XEL-08 form drops its pending CTS text.
    void afterDispatch(GatewayDesc *node);

    // The tool bar's "Notification": a new dialog with a new modem search.
    void openDialog();
    // Connects or disconnects the modem as the operator asked.
    void changeSettMod();
    // Opens the AT port again after the dialog's search (when connection is wanted).
    void connectAtPort();

    // Certificate authorities trusted for the mail server besides the system's.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);

    // The dialog the last openDialog made (null before).
    Notification *dialog() const { return m_dialog; }

signals:
    // The modem was disconnected: the dialog shows it.
    void closeFlg_connect();

private:
    // The modem's readiness follows whether the modem is connected; while the modem
    // search borrows the AT port, alarms still queue their texts and calls,
    // which go out when the port comes back.
    void syncModemReady();
    void onConnectionChanged();

    Collaborators m_c;
    Notification *m_dialog = nullptr;
    GsmModem *m_modem = nullptr;
    MailDispatcher *m_mail = nullptr;
};
