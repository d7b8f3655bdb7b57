#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One save of a XEL-08's settings over its TCP link, from its frames to the
// device's answer after them. The device answers neither a SetParam frame nor
// the Commit; it reads the link in order, so once it answers a status request
// written after the Commit it has read the whole save. A link that goes before
// that cuts the save short: the settings some frame of which never left the
// station were not sent, the others went out without the device confirming
// them. Window-less: the link session tells it what is written and what comes.
class XelLinkSave
{
public:
    struct Report
    {
        QStringList notSent;     // a frame of each never left the station
        QStringList unconfirmed; // sent whole, and the device never answered after them
        bool isEmpty() const { return notSent.isEmpty() && unconfirmed.isEmpty(); }
    };

    // The settings `frames` write, in their order, each once, by the names the
    // form gives them.
    static QStringList settingsOf(const QList<QByteArray> &frames);

    // A save takes at most this many answers owed to status requests from
    // before it for no answer after it: a device that dropped requests keeps
    // them owed for good, and a save would wait for as many more answers.
    static constexpr int MaxOwed = 3;

    // A save of `frames` begins, its first byte at `streamStart` of the link's
    // stream (the bytes given to the connection before it). `owed` status
    // requests written before it still wait for their answers (also those past
    // their time, which may still come), which are not taken for the device's
    // answer after the save. A save still under way is replaced: the new one
    // writes every setting it wrote.
    void begin(const QList<QByteArray> &frames, qint64 streamStart, int owed);
    bool pending() const { return m_pending; }
    // A status request was written (after the save's frames).
    void requestWritten();
    // A status frame came. True when it is the device's answer after the save,
    // which then has arrived and ends.
    bool statusReceived();
    // The link went, `handedOver` bytes of its stream having left the station:
    // what of the save did not arrive (nothing when no save is under way). The
    // save ends.
    Report linkGone(qint64 handedOver);
    // Forgets the save (its link is handed on, or its form goes).
    void clear();

private:
    struct Part
    {
        QString setting;
        qint64 end = 0; // the stream position just past its frame
    };
    QList<Part> m_parts;
    bool m_pending = false;
    bool m_requestAfter = false; // a status request went after the save's frames
    int m_owed = 0;
    int m_statusSince = 0; // status frames since the save began
};
