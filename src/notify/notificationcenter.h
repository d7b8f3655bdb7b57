#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>

struct GatewayDesc;
class GsmModem;
class MailDispatcher;
class MainWindow;
class Notification;

// Ties the notification classes to the main window: composes the alarm texts of
// a node for the modem and the mail dispatcher, opens the notification dialog
// and connects or disconnects the modem for it, keeps `modemReady` and the tool
// bar icon in step and hands the modem's and the mail's reports to the live
// log's general messages. One per main window (a child of it, made on first use).
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    explicit NotificationCenter(MainWindow *window);

    static NotificationCenter *of(MainWindow *window);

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

private:
    // `modemReady` follows whether the modem is connected; while the modem
    // search borrows the AT port, alarms still queue their texts and calls,
    // which go out when the port comes back.
    void syncModemReady();
    void onConnectionChanged();

    MainWindow *m_window;
    GsmModem *m_modem = nullptr;
    MailDispatcher *m_mail = nullptr;
};
