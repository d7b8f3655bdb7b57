#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "notify/modemprober.h"
#include "notify/notificationsettings.h"
#include "notify/qextserialenumerator.h"

// The modem search of the notification dialog. The modem interfaces (at most
// ten) are paired with the serial ports of the same physical device (equal
// container ids): the port whose hardware id
// carries the vendor's voice tag is the audio port, the one with the status tag
// the status port. Every modem with a status port is probed on its AT port at
// 9600 baud: "ATE0", "AT+CNUM" (own number) and "ATI" ("Manufacturer:",
// "Model:", "IMEI:"). The probes run side by side; each reply has its
// time-out, so a silent port costs one time-out and blocks nothing. Opening,
// probing and closing a port are the work of a ModemProber on the serial port
// thread (opening a port writes a lock file to disk and sets the terminal up,
// which may take a while): the window thread only asks and reads the replies.
class ModemSearch : public QObject
{
    Q_OBJECT
public:
    // Opens the named port at 9600 8N1 without flow control, or returns null;
    // called on the serial port thread.
    using Opener = ModemProber::Opener;
    // Called when a port does not open, before the one retry (the station may
    // hold the modem's AT port itself). False: the holder is in the middle of
    // a text or a call and gives the port up later; the probe then waits for
    // portFreed().
    using Release = std::function<bool(const QString &name)>;

    static constexpr int MaxModems = 10;

    explicit ModemSearch(Opener opener, QObject *parent = nullptr);
    ~ModemSearch() override;

    void setRelease(Release release) { m_release = std::move(release); }

    // The holder of a port that was in use has given it up: waiting probes open it.
    void portFreed();

    // Starts the search; `finished` follows (also when nothing is found).
    void start(const QList<QextPortInfo> &modemPorts, const QList<QextPortInfo> &serialPorts,
               const QString &preselectImei);

    bool isRunning() const { return m_pending > 0; }
    // Modem interfaces taken into the search (0 means "No modems").
    int modemCount() const { return m_all.size(); }
    // The probed modems, one list row each, in the order of the modem interfaces.
    QList<ModemInfo> rows() const;
    // Row of the modem to preselect (IMEI match, else 0), -1 with no rows.
    int preselectedRow() const;

    // The text after `key` on the first CR LF piece of `reply` that holds it.
    static QString valueAfterKey(const QString &reply, const QString &key);
    // The own number of an AT+CNUM reply: the second of exactly three
    // comma-separated pieces, when it is not empty.
    static QString ownNumberFrom(const QString &reply);

signals:
    void finished();

private:
    void probe(int index, bool lastTry);
    void onOpenFailed(int index);
    void onProbed(int index, bool opened, const QByteArray &cnumReply, const QByteArray &atiReply);

    Opener m_opener;
    Release m_release;
    int m_replyTimeout = 1000;
    ModemProber *m_prober = nullptr; // on the serial port thread
    QList<ModemInfo> m_all;
    QList<bool> m_probed;
    QString m_preselectImei;
    QList<int> m_waiting; // modems whose AT port the station still uses
    int m_pending = 0;
};
