#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class QTimer;

// The port work of the modem search, on the serial port thread
// (serialPortThread()): opening a
// modem's AT port (the lock file written to disk, the terminal set up), the
// probe: ESC (ModemEscape: a text entry left open ends) and a short settle, then "ATE0",
// "AT+CNUM", "ATI" with one time-out per reply (ESC and the settle again after a
// command that timed out), and closing the
// port again. The search, on the window thread, asks for a probe by a queued
// call and gets the outcome back by the queued signals below; the replies are
// read there. Deleted (deleteLater) on its own thread, it closes every port it
// still holds.
class ModemProber : public QObject
{
    Q_OBJECT
public:
    // Opens the named port at 9600 8N1 without flow control, or returns null.
    // Called on the serial port thread; `parent` lives there.
    using Opener = std::function<QIODevice *(const QString &name, QObject *parent)>;

    ModemProber(Opener opener, int replyTimeout);
    ~ModemProber() override;

    // Opens `name` and probes it; runs on the prober's thread. A port that
    // does not open is told by openFailed, unless it was the last try: then
    // the probe ends at once without replies.
    void probe(int index, const QString &name, bool lastTry);

signals:
    void openFailed(int index);
    // The probe of modem `index` is over and its port closed: the replies to
    // "AT+CNUM" and "ATI" as far as they came (`opened` false: the port did not open).
    void probed(int index, bool opened, const QByteArray &cnumReply, const QByteArray &atiReply);

private:
    struct Probe;
    void step(Probe *p);
    void next(Probe *p, bool answered);
    void done(Probe *p);
    // The pause after the ESC: 250 ms, shorter with a short reply time-out.
    int escapeSettleMs() const;

    Opener m_opener;
    int m_replyTimeout;
    QList<Probe *> m_probes;
};
