#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// The signals that end the station as its "Quit" does, without the question:
// SIGTERM (a logout, a shutdown, `kill`), SIGHUP (the terminal or the session
// went away) and SIGINT (Ctrl+C in a terminal). Their handler only writes the
// signal's number into a socket pair; the thread that made this object reads it
// there, in a turn of its event loop, and emits `received`. A signal that comes
// again while the station quits is read the same way and cuts nothing short.
// The handlers stay in place until the process ends: a signal after this
// object has gone is written into the socket and nobody reads it.
// One object at a time: the socket pair is the process's, and a later object
// takes its signals over.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // SIGTERM, SIGHUP and SIGINT.
    static QList<int> handled();
    // Whether the handlers are in place (false when the socket pair or a
    // handler could not be made; the signals then end the process at once).
    bool isInstalled() const { return m_installed; }
    // The first signal read so far, 0 while none came: one that came before
    // anything was connected to `received` is not missed.
    int first() const { return m_first; }

signals:
    void received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
    int m_first = 0;
};
