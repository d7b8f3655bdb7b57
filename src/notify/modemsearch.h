#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "notify/notificationsettings.h"
#include "notify/qextserialenumerator.h"

class QIODevice;

// The modem search of the notification dialog. The modem interfaces (at most
// ten) are paired with the serial ports of the same physical device (equal
// container ids): the port whose hardware id
// carries the vendor's voice tag is the audio port, the one with the status tag
// the status port. Every modem with a status port is probed on its AT port at
// 9600 baud: "ATE0", "AT+CNUM" (own number) and "ATI" ("Manufacturer:",
// "Model:", "IMEI:"). The probes run side by side in the event loop, each port
// opened in a turn of its own; each reply has its time-out, so a silent port
// costs one time-out and blocks nothing.
class ModemSearch : public QObject
{
    Q_OBJECT
public:
    // Opens the named port at 9600 8N1 without flow control, or returns null.
    using Opener = std::function<QIODevice *(const QString &name, QObject *parent)>;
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
    struct Probe;
    void probe(int index);
    void probeNext();
    void openPort(Probe *p);
    void step(Probe *p);
    void done(Probe *p);

    Opener m_opener;
    Release m_release;
    int m_replyTimeout = 1000;
    QList<ModemInfo> m_all;
    QList<bool> m_probed;
    QString m_preselectImei;
    QList<Probe *> m_waiting; // probes whose port the station still uses
    QList<int> m_queue;       // modems whose probe has not begun yet
    int m_pending = 0;
};
