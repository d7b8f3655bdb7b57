#pragma once

#include <QDialog>
#include <QList>

#include "notify/modemsearch.h"
#include "notify/notificationsettings.h"

namespace Ui {
class Notification;
}

// The notification dialog "Alarm Notification": the modem found by the search
// and its Connect button, the three phones with their SMS and Call boxes, the
// e-mail account, and per event group whether its phrase goes into the mail,
// the SMS text (and the stored Call choice, shown disabled: calls follow each
// phone's own Call box). It edits MainWindow's one
// NotificationSettings record; the search and the modem work live elsewhere.
class Notification : public QDialog
{
    Q_OBJECT
public:
    // Builds the form and loads the record; the modem search starts in the
    // next turn of the event loop (`searchFinished` tells its end). `release`
    // is called when a modem's AT port does not open (the station may hold it).
    Notification(NotificationSettings &settings, QWidget *parent = nullptr,
                 ModemSearch::Release release = ModemSearch::Release(),
                 ModemSearch::Opener opener = ModemSearch::Opener());
    ~Notification() override;

    // Copies the widgets into the record; `settingsSaved` tells it.
    void saveNotificationSettings();
    // A note in the dialog's status line (nothing for an empty text).
    void showNote(const QString &text);
    // Empty when the widgets hold usable values, else why not, one line for
    // each field that cannot be used and what it costs: a phone number that
    // is not digits with one leading "+" (that phone's texts and calls), an
    // e-mail account with a line break, no server, several recipients or a bad
    // port (the mails). Save and Connect store every field all the same and
    // show it as a note; Save then stays open.
    QString checkInput() const;

    const ModemSearch *search() const { return m_search; }
    const QList<ModemInfo> &modems() const { return m_modems; }

signals:
    // The Connect button changed its state (by a click, the keyboard or its
    // accessible action), the fields stored: connect or disconnect as
    // `connectRequested` says.
    void openCom();
    void sgnEnableMail(bool on);
    // The operator's values went into the record (Save, Connect): they are
    // to be stored now.
    void settingsSaved();
    // The modem search is over and the list is filled.
    void searchFinished();

public slots:
    // The modem's real state: the Connect button shows it, and the wish follows it.
    void verf_flg_connect();
    // The station gave up a modem port the search waits for.
    void portFreed();

private slots:
    void on_pushButtonSMSSave_clicked();
    void on_buttonConnect_toggled(bool checked);
    void onLineEditCOM1(const QString &text);

private:
    void startSearch();
    void loadWidgets();
    // The per-event Call column: disabled, its tooltip says who is called.
    void showCallsFollowPhones();
    // Checks the Connect button exactly while the modem is connected; a
    // change made here is no request of the operator's.
    void showModemState();
    void fillModemList();
    struct MaskBoxes;
    QList<MaskBoxes> maskBoxes() const;

    Ui::Notification *ui = nullptr;
    NotificationSettings &m_settings;
    ModemInfo *m_savedModem = nullptr;
    QString m_preselectImei;
    ModemSearch *m_search = nullptr;
    QList<ModemInfo> m_modems;
};
