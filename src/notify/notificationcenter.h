#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class EventLog;
struct GatewayDesc;
class GsmModem;
class MailDispatcher;
struct MailAccount;
class Notification;
struct NotificationSettings;
class QWidget;

// Ties the notification classes together: composes the alarm texts of a node
// for the modem and the mail dispatcher, opens the notification dialog and
// connects or disconnects the modem for it, tells the modem's readiness and
// connection and the mail's results and hands the modem's and the mail's reports
// to the live log's general messages. One per station (the alarm centre makes it
// on first use).
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    // `settings` are the alarm centre's; `eventLog` takes the general messages;
    // `dialogParent` parents the notification dialog.
    NotificationCenter(NotificationSettings &settings, EventLog &eventLog, QWidget *dialogParent,
                       QObject *parent = nullptr);

    GsmModem *modem() const { return m_modem; }
    MailDispatcher *mail() const { return m_mail; }

    // The alarm's SMS text and calls (the modem keeps them, or names the alarm
    // when none is connected) / its mail (the dispatch tests the e-mail switch).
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

    // The station's quit. The alarms whose texts, calls or mails have not gone
    // out yet, each once, oldest first (the quit's question names them).
    QStringList waitingAlarms() const;
    // What waits gets at most the quit's grace (3 s, setQuitGraceMs) to go:
    // texts and mails go on (a mail that waits to be tried again is tried once
    // more at once), a call under way goes on, no call is dialled. The event loop runs meanwhile, without the
    // operator's input; it returns as soon as nothing more can go.
    void letWaitingGo();
    // Then: a call the station made is hung up, and every text, call and mail
    // that did not go out is a line in the live log and the log file.
    void abandonWaiting();
    void setQuitGraceMs(int ms) { m_quitGraceMs = ms; }
    bool settled() const;

    // The dialog the last openDialog made (null before).
    Notification *dialog() const { return m_dialog; }

signals:
    // The modem was disconnected: the dialog shows it.
    void closeFlg_connect();
    // The modem is connected (its AT port may be lent to the search) or no longer.
    void modemReadyChanged(bool ready);
    // The modem was connected or disconnected.
    void connectionChanged();
    // A mail's result; `alarm` is the node path it told of.
    void mailStatus(const QString &result, const QString &alarm);
    // The dialog's e-mail switch.
    void mailSwitched(bool on);
    // The dialog put the operator's values into the settings (Save, Connect):
    // the mails that wait go with the account stored.
    void settingsSaved();
    // A new dialog, about to show: the window gives it its icon and the secrets note.
    void dialogOpened(Notification *dialog);

private:
    // The modem's readiness follows whether the modem is connected; while the modem
    // search borrows the AT port, or the modem is away, alarms still queue their
    // texts and calls, which go out when the port comes back.
    void syncModemReady();
    void onConnectionChanged();
    // The e-mail account of the settings.
    MailAccount mailAccount() const;
    // The dialog stored the operator's values (Save, Connect).
    void onSettingsSaved();

    NotificationSettings &m_settings;
    EventLog &m_eventLog;
    QWidget *m_dialogParent;
    Notification *m_dialog = nullptr;
    GsmModem *m_modem = nullptr;
    MailDispatcher *m_mail = nullptr;
    int m_quitGraceMs = 3000;
};
