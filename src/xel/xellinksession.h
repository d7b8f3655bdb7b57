#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "xel/xellink.h"
#include "xel/xellinksave.h"

struct GatewayDesc;
class QTcpSocket;

// The TCP-link side of a XEL-08 form. The form holding a controller's link polls
// it with status requests instead of SNMP and writes settings and commands over
// it; the session holds the link, hands what the link reports to the form, and
// knows what the device has told over it. A node known only by its link (no
// address, an identity) is given its time to call in before it counts as lost.
// The link itself (reading frames, identities, the limits on unidentified
// connections) is XelLink and XelLinkServer.
class XelLinkSession : public QObject
{
    Q_OBJECT
public:
    // What the session needs from its form.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The node the form shows; null for none.
        virtual GatewayDesc *node() const = 0;
        // A line in the form's log (the time prefix is the form's).
        virtual void logEvent(const QString &text) = 0;
        // Any frame of the link: the device is alive and the status request in
        // flight is answered.
        virtual void linkAnswered() = 0;
        // The node counts as lost at once, whatever the number of repetitions.
        virtual void linkLost() = 0;
        virtual bool nodeLost() const = 0;
        // The status request just sent waits `ms` for its answer as a request would.
        virtual void awaitLinkAnswer(int ms) = 0;
        // The identity the device told; `peer` is the link's "address:port".
        virtual void linkIdentity(quint64 identity, const QString &name, const QString &peer) = 0;
        // A status frame, `first` the first of this link.
        virtual void linkStatus(const XelStatusFrame &status, bool first) = 0;
        // The settings a save over the link would keep but not write are locked:
        // those no frame carries, and those of the status frame until one came.
        virtual void lockLinkSettings(bool notCarried, bool noStatusYet) = 0;
        // The link is gone (or handed on).
        virtual void linkDropped() = 0;
        // The settings as the form's fields have them, to write over the link.
        virtual XelLinkSettings linkSettings() const = 0;
        // One poll tick at once.
        virtual void pollNow() = 0;
        // A box that tells the operator about a save over the link that did not
        // reach the device (one per form, its text the last one's).
        virtual void showLinkSaveProblem(const QString &text) = 0;
    };

    explicit XelLinkSession(Host &host);
    ~XelLinkSession() override;

    // Takes `link` (a second connection of the same controller replaces the
    // first) and asks it for the device's status.
    void attach(XelLink *link);
    // Gives the link up without closing it (it moves to another form).
    XelLink *take();
    // Gives the link up; `close` ends its connection too.
    void drop(bool close);
    XelLink *link() const { return m_link; }
    // The link's socket while it lasts, null otherwise.
    QTcpSocket *socket() const { return m_link ? m_link->socket() : nullptr; }

    // Sends a status request; its answer is awaited as a request's.
    void poll();
    // Writes the settings over the link: those the station has read from the
    // device only, the form's log telling what it kept back. The save has
    // arrived once the device answers a status request written after it (the
    // form's log says so); a link that goes before that cuts it short
    // (tellSaveCutShort). Nothing of it is sent again on a later link.
    void writeSettings();
    // Tells in the form's log, the log file and a box that a save over the link
    // was cut short, and which settings were not sent or not confirmed.
    void tellSaveCutShort(const XelLinkSave::Report &report);
    // Tells in the log file, the form's log and a box that a save of a node
    // without address and link sent nothing.
    void tellSaveNotConnected();
    // The save is forgotten untold (the form goes).
    void forgetSave() { m_save.clear(); }
    void resetStatistics();
    void disconnectLoopPower(int seconds);
    // The locks that fit the link and what it has told.
    void updateLocks();

    // The time a node served only by its link has to call in: the identity's
    // time, then as many polls without an answer as make it lost (a poll every
    // `pollTicks` ticks of `tickMs`).
    int graceMs(int pollTicks, int tickMs, uint lostThreshold) const;
    // Gives such a node `graceMs` to call in: once they are over without a link
    // it counts as lost. A node without an identity counts as lost at once; a
    // node with an address is left alone.
    void awaitCallIn(int graceMs);
    bool awaitingCallIn() const { return m_callInTimer.isActive(); }

    // The answer time of a status request and the link's time for a connection
    // to tell its identity (tests shorten them).
    int answerMs() const { return m_answerMs; }
    void setAnswerMs(int ms) { m_answerMs = ms; }
    void setIdentifyMs(int ms) { m_identifyMs = ms; }

private:
    void takeStatus(const XelStatusFrame &status);
    void statusArrived();
    void closed();
    void callInOver();

    Host &m_host;
    QPointer<XelLink> m_link;
    bool m_firstStatus = true; // no status frame of this link yet
    bool m_statusRead = false; // a status frame has brought the device's settings
    XelLinkSave m_save; // the last save over this link, until it arrived or the link went
    QTimer m_callInTimer;
    int m_answerMs = 5000;
    int m_identifyMs = 5000;
};
