#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include "xel/xelrequests.h"
#include "xel/xelupload.h"

struct CtsSensor;
struct GatewayDesc;
struct XelDesc;

// The configuration session of a XEL-08 form: the settings download (kept
// whole or not at all), the model check that must pass before any SET, the
// upload of a save or a synchronisation, the save's address change (sent last,
// or taken as it is when the device already answers at the new address), and
// the synchronisation the operator put off. Window-less: the form reads and
// shows the values, the session decides what is asked and written, and when.
class XelConfigSession
{
public:
    // What the session needs from its form.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The node and its XEL-08 record; either may be null.
        virtual GatewayDesc *node() const = 0;
        virtual XelDesc *record() const = 0;
        // A line in the form's log (the time prefix is the form's).
        virtual void logEvent(const QString &text) = 0;
        // The node's name, on the form and in the tree.
        virtual void renameNode(const QString &name) = 0;
        // The store keeps the node; re-reads it; the checksums differ.
        virtual void saveNode() = 0;
        virtual void rereadNode() = 0;
        virtual void askSync() = 0;
        // The address field, as typed, and shown again from the node.
        virtual QString typedAddress() const = 0;
        virtual void showIpAddress() = 0;
        // The poll waits while the form is busy.
        virtual void setBusy(bool busy) = 0;
        // The request queue: appended to, put in front of, dropped from (the
        // requests whose code `matches`), looked into, and its next request sent.
        using CodeFilter = bool (*)(int code);
        virtual void queue(const XelRequests::List &list) = 0;
        virtual void queueFirst(const XelRequests::List &list) = 0;
        virtual void dropQueued(CodeFilter matches) = 0;
        virtual bool isQueued(int code) const = 0;
        virtual void sendNext() = 0;
        // The device answered at the address the node has now.
        virtual void deviceFound() = 0;
        // Whether the form's settings page is built (its fields then hold the
        // power settings the operator sees).
        virtual bool widgetsBuilt() const = 0;
        // Whether the device is reached over its TCP link (no SNMP upload then).
        virtual bool onLink() const = 0;
        // What a full upload writes, the CTS probes as they are, and one SET sent
        // with its answer awaited: its request id, 0 when it could not be sent.
        // The answer comes to setAnswered; one that did not come is given up
        // with forgetSet.
        virtual XelUpload::Values uploadValues() const = 0;
        virtual QList<CtsSensor> uploadProbes() const = 0;
        virtual int writeSet(const XelUpload::Set &set) = 0;
        virtual void forgetSet(int requestId) = 0;
        // How long the answers to an upload's last SETs are waited for.
        virtual int setAnswerWaitMs() const = 0;
        // A box at the end of an upload that the device did not take whole.
        virtual void showUploadProblems(const QString &text) = 0;
    };

    explicit XelConfigSession(Host &host);
    XelConfigSession(const XelConfigSession &) = delete;
    XelConfigSession &operator=(const XelConfigSession &) = delete;

    // A SET is followed by a short pause in which other work is served.
    static void pause(int ms);
    // The requests of a download (its probes' too).
    static bool isDownloadCode(int code);

    // ---- download
    void startDownload();
    bool downloading() const { return m_downloading; }
    // The whole download has arrived: the store keeps it.
    void finishDownload();
    // A request of the download went unanswered (or without a value).
    void downloadFailed(int code);

    // ---- model check and upload
    // Asks the model; `mode` 1 a save, 2 a synchronisation. The upload follows
    // a known model.
    void checkModel(int mode);
    int syncMode() const { return m_syncMode; }
    // The model's answer; null: none (a number, or no value).
    void modelAnswered(const QString &model);
    // Writes the settings (and a save's probes and address change), and tells
    // in the form's log, the log file and a box which of them the device did not
    // take (its answer an error, or no answer).
    void upload();
    // The device's answer to a SET of an upload: 0 taken, else the SNMP error
    // status (only the upload's SETs await an answer).
    void setAnswered(int requestId, int errorStatus);
    // A save from the settings page (the station has the settings already):
    // the probes go too when the device has them.
    void save(bool withProbes);

    // ---- address change
    // The store's save applies a new device address: it is noted here, and
    // sent after the model check, last of the save's SETs.
    void noteAddressChange();
    // The save went over the link: no SNMP save follows to send a noted change.
    void forgetAddressChange() { m_addressText.clear(); }
    // Whether the answer in flight (request `code`) is the model asked at the
    // new address: no sign that the node's device lives.
    bool asksAtNewAddress(int code) const { return m_modelAtNewAddress && code == XelRequests::Model; }
    // The device answered: it is where the node has it.
    void deviceAnswered() { m_awaitNewAddress = false; }
    // The device counts as lost: after an address change the log says so.
    void deviceLost();
    // The pause between a save's last apply command and its address change, so
    // that the device has taken the settings before it moves (tests shorten it).
    void setAddressChangePauseMs(int ms) { m_addressChangePauseMs = ms; }

    // ---- time-outs
    // A request of the session timed out; true when the session goes on asking
    // (the model at the new address) and the time-out ends there.
    bool timedOut(int code);
    // A model check is under way and its read still waits in the queue: the
    // poll stays held (its answer or its own time-out ends the save).
    bool modelCheckQueued() const;

    // ---- synchronisation
    // The device's configuration checksum: a difference asks for synchronisation
    // unless the operator put that same difference off, or settings are on their
    // way between the two (a download, or a write waiting for its model check).
    void deviceChecksum(quint32 hash);
    quint32 lastDeviceChecksum() const { return m_lastDeviceHash; }
    // A device without the checksum object (noted once).
    void noChecksum();
    // The question is out and not yet answered. The poll goes on meanwhile, so
    // that a controller that stops answering is still declared lost and its
    // loops still watched (the poll reads no setting the question is about);
    // the question is not asked again. Taking either side's settings or
    // putting the question off answers it.
    bool questionWaits() const { return m_questionWaits; }
    // The operator put the synchronisation off: the same difference does not ask
    // again until either checksum changes.
    void putOff();

private:
    void modelCheckFailed(const QString &model, bool answered = true);
    // Sends `sets` in order, waits for the answers still out after the last
    // one, and reports what the device did not take.
    void writeAndReport(const XelUpload::List &sets, qsizetype moveAt);
    void reportWrite(const XelUpload::List &sets, const QList<int> &ids);
    bool askModelAtNewAddress();
    bool takeNewAddress();
    void dropAddressChange(const QString &why);

    Host &m_host;
    int m_syncMode = 0;
    bool m_downloading = false;
    bool m_questionWaits = false;
    QString m_downloadName; // the node's name before the download renamed it
    bool m_modelCheckPending = false;
    bool m_ctsUploadPending = false;
    QString m_addressText;     // a new device address waiting for the model check
    QHostAddress m_addressOld; // where the device is until the change is sent
    QHostAddress m_addressNew;
    // The model check found nothing at the stored address and asks at the new
    // one: a device that moved before the station was told.
    bool m_modelAtNewAddress = false;
    // The address change went out and the device has not answered since.
    bool m_awaitNewAddress = false;
    QHostAddress m_movedFrom;
    int m_addressChangePauseMs = 1000;
    // The answers of the SETs an upload waits for, by request id: the error
    // status, or -1 while it has not come.
    QHash<int, int> m_setAnswers;
    quint32 m_lastDeviceHash = 0;
    bool m_noChecksumNoted = false;
    bool m_syncPutOff = false;
    quint32 m_putOffDevice = 0;
    quint32 m_putOffStation = 0;
};
