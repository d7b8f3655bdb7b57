#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "peerprocess.h"

class QSerialPort;

// A GSM modem made of three socat pseudo-terminal pairs (AT, status, audio).
// The station opens the *station* ends; this object serves the modem ends from
// the test's event loop, records every byte it receives per port and answers
// by a script that a test can change:
//   AT+CMGF=1 -> OK; AT+CMGS="n" -> "> "; text ending in 0x1A -> +CMGS: k, OK;
//   AT+CSCS="IRA"|"GSM"|"UCS2" -> OK (others ERROR), AT+CSCS? -> the set in use;
//   AT+CSMP=fo,vp,pid,dcs -> OK;
//   ATD n; -> OK, then ^ORIG:1,0 on the status port and, when the number
//   answers, ^CONN:1,0 and 320-byte audio frames every 20 ms (as many as
//   limitAudioFrames allows); AT+CHUP -> OK and
//   ^CEND:1,...; ATE0 / AT+CNUM / ATI -> the identity below.
// Like a real modem it is in its text entry from "AT+CMGS" on (unless the
// reply is an error), however late its prompt comes; ESC ends the entry
// without a reply, and an ESC outside it is ignored. The echo stays as the
// test set it ("ATE0" does not turn it off) and covers texts too.
// Like a real modem it keeps its state while the station is away (the station
// closing and opening its ends of the ptys): the text entry, the character
// set and the coding. In UCS2 the number and the text must be hex (four digits
// a character), else "+CMS ERROR"; in IRA and GSM they must be 7-bit. A text
// sent with coding 0 (the GSM alphabet) reaches the phone with "?" for every
// character beyond ASCII, as the phone would show it.
class ScriptedModem : public QObject
{
    Q_OBJECT
public:
    enum Port { At, Status, Audio };
    enum Answer { Answers, NeverAnswers, Refuses, OrigAndConnTogether };

    ScriptedModem();
    ~ScriptedModem() override;

    bool start();
    QString stationPort(Port port) const;
    // The station's port list (the file DOZ_PORT_LIST names) with this modem
    // as one USB modem of a vendor other than 0x19D2 at `location`: AT port
    // MI_00, voice MI_01, status MI_02.
    QByteArray portList(const QByteArray &location) const;
    QString error() const { return m_error; }

    // Every byte the station wrote, per port.
    QByteArray received(Port port) const { return m_received[port]; }
    // The AT commands and texts as the modem split them (texts end with 0x1A).
    QList<QByteArray> commands() const { return m_commands; }
    // Forgets what was received and delivered, and how often each override's
    // prefix was seen (the modem's own state stays).
    void clear();

    // Script: a reply that replaces the normal one for the n-th command that
    // starts with `prefix` (n from 1; 0 = every one). An empty reply means silence.
    void overrideReply(const QByteArray &prefix, const QByteArray &reply, int nth = 0, int delayMs = 0);
    void clearOverrides() { m_overrides.clear(); }
    // Replies written so far after their delay.
    int delayedReplies() const { return m_delayedSent; }
    // The far end of one port goes away (the modem is pulled out).
    void hangUp(Port port);
    // Replies are written in pieces of `size` bytes, `gapMs` apart.
    void splitReplies(int size, int gapMs) { m_splitSize = size; m_splitGap = gapMs; }
    // Echo the command before the reply (ATE1).
    void setEcho(bool on) { m_echo = on; }
    void setAnswer(const QByteArray &number, Answer answer) { m_answers[number] = answer; }
    // Writes raw bytes to a port at once (unsolicited lines).
    void inject(Port port, const QByteArray &bytes);
    QByteArray identity = "\r\nManufacturer: ACME\r\nModel: M1\r\nRevision: 1.0\r\nIMEI: 350000000000001\r\n\r\nOK\r\n";
    QByteArray cnum = "\r\n+CNUM: \"\",\"+10005550100\",145\r\n\r\nOK\r\n";

    int audioFramesSent() const { return m_framesSent; }
    // An answered call gets at most `count` audio frames from the modem, then
    // silence (a voice port that sends nothing); -1: frames for as long as
    // the call is up.
    void limitAudioFrames(int count) { m_audioLimit = count; }

    // The texts the modem sent, as the phones got them (a text longer than
    // one message is refused with "+CMS ERROR: 500").
    struct Sms
    {
        QString number;
        QString text;
    };
    QList<Sms> delivered() const { return m_delivered; }
    QByteArray charset() const { return m_charset; }
    void setCharset(const QByteArray &charset, int dcs) { m_charset = charset; m_dcs = dcs; }
    bool inTextEntry() const { return m_inText; }
    // The next `count` ESC bytes are missed (a modem still busy with itself).
    void missEscapes(int count) { m_escapesToMiss = count; }

private:
    void onAt();
    void onAudio();
    void handleCommand(const QByteArray &command);
    void reply(Port port, const QByteArray &bytes);
    void endCall();
    // A parameter in the current character set; false when it is not valid in it.
    bool decode(const QByteArray &bytes, QString *text) const;

    QTemporaryDir m_dir;
    std::unique_ptr<PeerProcess> m_socat[3];
    QSerialPort *m_ports[3] = {nullptr, nullptr, nullptr};
    QByteArray m_received[3];
    QByteArray m_atBuffer;
    QList<QByteArray> m_commands;
    struct Override
    {
        QByteArray prefix;
        QByteArray reply;
        int nth;
        int delayMs;
    };
    QList<Override> m_overrides;
    QHash<QByteArray, int> m_seen;
    QHash<QByteArray, Answer> m_answers;
    bool m_inText = false;
    QString m_textNumber; // the number the text entry is for
    QByteArray m_charset = "IRA";
    int m_dcs = 0;
    int m_escapesToMiss = 0;
    QList<Sms> m_delivered;
    bool m_echo = false;
    int m_splitSize = 0;
    int m_splitGap = 0;
    int m_smsCount = 0;
    bool m_callUp = false;
    QTimer m_audioTimer;
    QTimer m_pieceTimer;
    QList<QByteArray> m_pieces;
    int m_framesSent = 0;
    int m_audioLimit = -1;
    int m_callFrames = 0; // frames of the call that is up
    int m_delayedSent = 0;
    QString m_error;
};
