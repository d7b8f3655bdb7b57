#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/stormtally.h"
#include "notify/alarmtexts.h"
#include "notify/atreplyreader.h"
#include "notify/messagefilereader.h"
#include "notify/modemescape.h"
#include "notify/notificationsettings.h"

class QIODevice;
class QTimer;

// The GSM modem of the notifications: its three ports (AT commands, call status
// lines, call audio), the queue of alarm SMS texts, the SMS dialogue and the
// voice calls that follow it. Everything is driven by the ports' data and
// timers; nothing waits.
//
// Replies are read as lines: a reply split over several reads, an echo of the
// command, or an unsolicited line ("RING", "^BOOT:", "^RSSI:", "+CMTI:" ...)
// neither advances nor stalls a dialogue. Every step has its time-out. After
// any time-out ESC ends a text entry the modem may have begun, and what comes
// in the next moment is not taken as a reply. A prompt that comes when no text
// is due is ended with ESC at once.
//
// The modem keeps its settings while the station is away (a disconnection, a
// restart of the station, a crash), also a text entry it began: connecting
// begins with ESC, then "ATE0" turns the echo off; and every text sets the
// character set and the coding it needs ("AT+CSCS=\"IRA\"" with
// "AT+CSMP=17,167,0,0", or "AT+CSCS=\"UCS2\"" with "AT+CSMP=17,167,0,8" and
// the number and text in hex for a text with characters beyond ASCII).
//
// Every failure is a line for the live log (`generalMessage`) that names the
// alarm (its node path): a text or a phone number the modem refused, a step
// without reply, a call never answered, a text that cannot wait. A step that
// fails drops the text for that phone only; the next phone and the alarm's
// calls follow. A text the modem refuses to take in UCS2 ("AT+CSCS=\"UCS2\""
// answered with an error) goes in the GSM alphabet instead, its letters
// transliterated (AlarmTexts::smsBodyInGsm), and a line says so.
//
// A port that fails (a modem pulled out) closes all three: the modem counts as
// disconnected, the live log says so once, and the waiting texts stay queued,
// the one under way among them (for the phones it has not reached). Until the
// modem is connected again (or the operator switches it off), the alarms
// raised meanwhile queue their texts and arm their calls as well; they go out
// when it is back. Before any connection of this run, and after the operator
// switched the modem off, an alarm that would send a text or make a call
// leaves a line that names it and says that no modem is connected. Switching
// the modem off holds the texts and calls that wait (the live log names their
// alarms); they go out at the next connection. A text that goes out more than
// `Timings::lateText` after its alarm ends with the alarm's time (" Raised
// dd.MM hh:mm:ss"; the path gives way to it, AlarmTexts::smsBody).
//
// At the station's quit (beginQuit) no call is dialled any more; texts go on
// while the quit waits for them. abandonForQuit then hangs up a call the
// station made and gives a line for every text and call that did not go; a
// call that was dialled and not answered (or answered without the modem's
// audio) says so and how many calls were made, one never dialled that it was
// not made.
//
// The texts that wait are bounded by the memory they take (`textBytes`, at
// most `maxWaitingBytes`, 8 MiB unless set: thousands of alarm texts, a whole
// site alarming at once while the modem takes seconds a text). A text once
// taken is never dropped for a newer one; a new text beyond the bound is not
// taken, and a line of its own (live log and log file) names its alarm; the
// alarm's calls are armed all the same.
//
// The live log is not flooded: of the alarms that get no text or call because
// no modem is connected, the first of a storm is named at once and the others
// are counted in one line when the storm ends.
//
// One cycle: the text goes to every phone with NotifySms in the order 1, 2, 3
// ("AT+CMGF=1", the character set, "AT+CMGS=\"n\"", the prompt, the text,
// "+CMGS:", 500 ms), then every phone with a pending call is dialled ("ATD n;")
// until it answers or three calls went unanswered, counted from the last alarm
// that armed it (the line that gives it up says how many calls went unanswered
// in all; an alarm that arms a phone while a call to it is under way gets a
// call of its own after that call, once the other phones waiting had theirs);
// an answered call gets
// "AT^DDSETEX=2" and the message file in 320-byte chunks on the audio port, one
// per arrival of audio, then "AT+CHUP". The message file is read on a thread
// of its own from the dial on (MessageFileReader): this thread never waits
// for it, whatever it is. A message file that cannot be read (missing, not a
// regular file, its read not ended `Timings::messageRead` after the answer)
// hangs the answered call up; it counts as answered (the phone is not called
// again) and the live log says so. A call whose audio stops coming (a
// voice port that sends nothing, from the answer on or midway) is hung up
// after a few seconds of silence, said in the live log and counted as an
// attempt that nobody heard. A call never starts while an SMS exchange runs,
// and texts that wait go out before the next dial: a text waits at most for
// the one call attempt under way, never for a whole round of attempts.
class GsmModem : public QObject
{
    Q_OBJECT
public:
    // Opens the named port (115200 8N1, no flow control, read and write);
    // returns the open device, owned by the caller's `parent`, or null.
    using PortOpener = std::function<QIODevice *(const QString &name, QObject *parent)>;
    // Opens the named port (as PortOpener) without blocking the caller: `done`
    // follows later on the caller's thread with the open device (no parent) or
    // null; not at all once `context` is gone.
    using PortOpenerAway =
        std::function<void(const QString &name, QObject *context, std::function<void(QIODevice *)> done)>;

    struct Timings
    {
        int textMode = 1500;   // reply to AT+CMGF=1, ATE0, AT+CSCS and AT+CSMP
        int number = 1500;     // prompt after AT+CMGS
        int body = 5000;       // +CMGS: after the text
        int sentPause = 500;   // pause after a confirmed text
        int dialSetup = 30000; // ^ORIG: after ATD
        int ringing = 60000;   // ^CONN: or ^CEND: after ^ORIG:
        int callEnd = 15000;   // ^CEND: after AT+CHUP, or of a call that plays
        int audioSilence = 5000; // audio from the modem while the message plays
        int messageRead = 3000;  // the message file read, after the answer (its read began at the dial)
        int escapeSettle = ModemEscape::SettleMs; // after ESC: what comes meanwhile is no reply
        // The end of a storm of alarms without a text: none for `stormQuiet`,
        // or a storm told every `stormLongest` while it goes on.
        int stormQuiet = 5000;
        int stormLongest = 60000;
        // A text that goes out later than this after its alarm says when the alarm was raised.
        int lateText = 60000;
    };

    enum SmsState {
        SmsIdle,
        SmsTextMode,
        SmsNumber1,
        SmsNumber2,
        SmsNumber3,
        SmsBody,
        SmsPause,
        SmsEchoOff, // "ATE0" after connecting
        SmsCharset, // "AT+CSCS=..." before every text
        SmsCoding,  // "AT+CSMP=..." after it
        SmsEscape   // ESC written: the modem settles, then the dialogue goes on
    };
    // CallAnswered: answered, the message file not read yet.
    enum CallState { CallIdle, CallDialling, CallOriginated, CallAnswered, CallPlaying, CallHangingUp };
    Q_ENUM(SmsState)
    Q_ENUM(CallState)

    static constexpr qint64 DefaultMaxWaitingBytes = 8 * 1024 * 1024;
    static constexpr int AudioChunk = 320;

    GsmModem(NotificationSettings &settings, PortOpener opener, QObject *parent = nullptr);
    ~GsmModem() override;

    void setTimings(const Timings &timings);
    // The bound of the texts that wait, in the bytes textBytes counts.
    void setMaxWaitingBytes(qint64 bytes);
    // The memory an alarm's text is counted with against the bound while it waits.
    static qint64 textBytes(const QString &alarm, const AlarmTexts::AlarmSms &sms);
    // The recorded message played into answered calls ("tel_out.wav").
    void setVoiceFile(const QString &path) { m_voicePath = path; }
    // How the message file is read, on a thread of its own (tests: a read
    // that hangs as a network mount does).
    void setMessageFileRead(MessageFileReader::Read read) { m_messageReader->setRead(std::move(read)); }

    // Opens the AT, status and audio ports of the saved modem. All three must
    // open, else none stays open. Returns modemConnected.
    bool connectPorts();
    // Closes every port (the operator switched the modem off), after hanging
    // up a call the station made; queued texts and calls stay queued (the live
    // log names their alarms), later alarms are told to have no modem.
    void disconnectPorts();
    // Closes the AT port only (the modem search needs it) / opens it again.
    // A modem in the middle of a text or a call keeps its port: false. With an
    // opener away set, reopenAtPort only asks for the port (true: asked); it
    // is taken when it comes, unless the port was lent again or the modem
    // disconnected meanwhile.
    bool releaseAtPort();
    bool reopenAtPort();
    void setAtPortOpenerAway(PortOpenerAway opener) { m_openerAway = std::move(opener); }
    QString atPortName() const { return m_atName; }

    // The modem is connected: alarms are turned into SMS texts and calls. The
    // modem search may have borrowed the AT port; texts and calls then wait.
    bool isReady() const { return m_status != nullptr; }
    // The modem was lost (a port failed) and is expected back: alarms still
    // queue their texts and arm their calls.
    bool isAway() const { return m_away; }
    // The AT port is open (not lent to the modem search).
    bool hasAtPort() const { return m_at != nullptr; }
    bool isBusy() const { return m_busy; }

    // One alarm of the node `alarm` (its path, named in the live log lines):
    // `sms` is its SMS text, fitted into one message (AlarmTexts::smsBody) when
    // it goes out, empty when none; `armCalls` whether the phones that want
    // calls are armed (the alarm's latched word is not 0); `raised` the time
    // the alarm was raised (invalid: now). The text joins a queue bounded by
    // memory (a text beyond the bound is dropped, and the live log names its
    // alarm) and starts when the modem is free. Without a text the calls are dialled at
    // once, unless a cycle runs (it reaches them when its texts are sent).
    // Without a modem (none connected, none away) nothing is kept: the live
    // log names the alarm when it would have sent a text or made a call.
    void notifyAlarm(const QString &alarm, const AlarmTexts::AlarmSms &sms, bool armCalls,
                     const QDateTime &raised = QDateTime());
    void sendNextSms();
    // The voice-call step: dials the next phone with a pending call, or ends the cycle.
    void choicePhone();

    // Digits with one optional leading "+" (at most 20): the only text that
    // goes into "AT+CMGS" and "ATD".
    static bool isPhoneNumber(const QString &text);
    // A number as older settings files may hold it: blanks and dashes dropped.
    static QString normalisedPhone(const QString &text);

    // The alarms whose texts wait (under way or queued) / whose calls wait
    // (under way or pending), each once, oldest first.
    QStringList textAlarms() const;
    QStringList callAlarmNames() const;
    // The quit: no call is dialled from now on; texts still go.
    void beginQuit();
    // Nothing more can go out: no text under way or waiting for a modem that
    // takes it, no call under way.
    bool settled() const;
    // The quit's end: a call the station made is hung up ("AT+CHUP", written
    // out before this returns), and every text and call that did not go is a
    // line (returned, and in the log file); nothing waits any more.
    QStringList abandonForQuit();

    SmsState smsState() const { return m_smsState; }
    CallState callState() const { return m_callState; }
    int queuedSms() const { return int(m_queue.size()); }
    // What the texts that wait (not the one under way) are counted with (textBytes).
    qint64 waitingBytes() const { return m_waitingBytes; }
    int callPending(int phone) const { return m_callPending[phone]; }

signals:
    void connectionChanged(bool connected);
    // A port failed (the modem was pulled out): every port is closed now.
    void portLost();
    // A line for the live log, naming the alarm: a text or a number refused,
    // a step without reply, a call never answered, a missing message file, the
    // modem pulled out.
    void generalMessage(const QString &text);
    // Every command or text written to the AT port (benchmarks, diagnostics).
    void commandWritten(const QByteArray &bytes);
    // The SMS text reached one phone (confirmed by "+CMGS:").
    void smsConfirmed(int phone);
    // A cycle is over: no text is being sent and no call is under way.
    void idle();
    // The AT port may be lent now (releaseAtPort refused it before).
    void atPortFree();

private:
    void onAtData();
    void onStatusData();
    void onAudioData();
    void onTimeout();
    void watchPort(QIODevice *port);
    void onPortClosed();
    void lose(const QString &line);
    void closeAll();
    void onAudioSilence();
    // The message file: its read begun (at the dial), its result, and what
    // becomes of an answered call with it (played, or hung up at once).
    void readMessageFile();
    void messageFileRead(const QString &path, const MessageFileReader::Result &result);
    void playOrRefuseMessage();
    void refuseMessage(const QString &why);
    void writeMessageChunk();
    bool wantsModem(const QString &sms, bool armCalls) const;
    bool takeAtPort(QIODevice *port);
    void resume();
    void handleAtReply(const AtReplyReader::Reply &reply);
    void textModeDone();
    void charsetDone();
    void escapeThen(std::function<void()> next);
    void finishConnecting();
    void phoneDone();
    void textDropped(const QString &line);
    // The modem refused UCS2: the text under way goes in the GSM alphabet.
    void ucs2Refused(const QString &reply);
    void keepTextUnderWay();
    void handleStatusLine(const QString &line);
    void writeAt(const QByteArray &bytes);
    void report(const QString &line);
    QByteArray numberCommand(int phone) const;
    QByteArray bodyBytes() const;
    void startStep(SmsState state, int ms);
    void numberCommandFrom(int firstPhone);
    void voiceStep();
    void endCycleAndContinue();
    void dial(int phone);
    void hangUp();
    // A call of the station's that is dialled or up: "AT+CHUP", written out
    // before this returns, and no more of it is followed. Its phone index, or -1.
    int endCallUnderWay();
    void attemptEnded(bool answered);
    // The alarms a phone's call is for, as a line names them: the first
    // ShownCallAlarms, and how many more.
    QString callAlarms(int phone) const;
    // An alarm a call is for, listed once.
    static void listCallAlarm(QStringList &listed, const QString &alarm);
    void clearCallAlarms(int phone);
    // A call to the phone is dialled and has not ended.
    bool callUnderWay(int phone) const;
    // The alarms that armed the phone during its call join the ones of its next attempt.
    void mergeLaterCallAlarms(int phone);
    void closePort(QIODevice *&port);
    bool smsEligible(int phone);
    bool usablePhone(int phone, const QString &alarm);
    static int callIdAfter(const QString &line, int prefixEnd);

    NotificationSettings &m_settings;
    PortOpener m_opener;
    PortOpenerAway m_openerAway;
    int m_atRequest = 0; // counts the AT port's lendings and (dis)connections: a late port is dropped
    int m_atAwaited = -1; // the request whose AT port is on its way
    Timings m_timings;
    QString m_voicePath = QStringLiteral("tel_out.wav");
    QString m_atName;
    QIODevice *m_at = nullptr;
    QIODevice *m_status = nullptr;
    QIODevice *m_audio = nullptr;
    AtReplyReader m_atReader;
    AtReplyReader m_statusReader;
    QTimer *m_timer = nullptr;
    QTimer *m_audioWatch = nullptr; // audio of the call that plays
    // The message file, read from the dial on, away from this thread.
    MessageFileReader *m_messageReader = nullptr;
    QString m_messagePath;   // the path whose read is awaited or done
    bool m_messageDone = false;
    MessageFileReader::Result m_message;
    qsizetype m_messagePos = 0; // how much of it has gone to the audio port
    bool m_away = false;            // lost, not switched off: texts and calls wait
    StormTally m_noModem{StormTally::FirstToldByCaller}; // alarms without a modem
    // A text waiting or under way: the alarm (node path) it tells of, the text
    // (ending with 0x1A 0x0D), and the first phone it still has to reach.
    struct SmsItem
    {
        QString alarm;
        QString text;
        int fromPhone = 0;
        // A text fitted when it goes out (empty: `text` is finished), its
        // alarm's time and the end it was given then (raisedTail, or none).
        AlarmTexts::AlarmSms parts;
        QDateTime raised;
        QString tail;
        qint64 bytes = 0; // textBytes
    };
    bool queueItem(SmsItem item);
    // The texts that wait, and what they are counted with.
    void enqueueFront(const SmsItem &item);
    SmsItem dequeue();
    void notifyItem(SmsItem item, bool armCalls);
    QList<SmsItem> m_queue;
    qint64 m_waitingBytes = 0;
    qint64 m_maxWaitingBytes = DefaultMaxWaitingBytes;
    SmsItem m_current;
    bool m_textUnderWay = false; // m_current has phones to reach still
    SmsState m_smsState = SmsIdle;
    int m_smsPhone = -1; // index of the phone the text goes to now
    std::function<void()> m_afterEscape;
    bool m_busy = false;
    CallState m_callState = CallIdle;
    int m_callPending[3] = {0, 0, 0};
    int m_lastCalledPhone = 0;
    int m_currentCallId = -1;
    // The alarms whose calls each phone waits for, each once (one per node at
    // most); a line names the first few and counts the others.
    static constexpr int ShownCallAlarms = 3;
    QStringList m_callAlarms[3];
    // The alarms that armed a phone while a call to it was under way. The call
    // was dialled before them: an answered one is followed by a call of their
    // own, an unanswered one's next attempt is for them as well.
    QStringList m_laterCallAlarms[3];
    bool m_armedDuringCall[3] = {false, false, false};
    // The calls dialled to each phone since its call became due, for the line that gives it up.
    int m_dials[3] = {0, 0, 0};
    // The last call was answered: the search for the next one begins after its phone.
    bool m_searchAfterLast = false;
    bool m_callAnswered = false;
    // Of the calls dialled to each phone since its call became due, those
    // answered whose audio never came or stopped.
    int m_unheard[3] = {0, 0, 0};
    bool m_ucs2 = false; // the current text goes in UCS2
    bool m_quitting = false; // the station quits: no call is dialled
    QSet<QString> m_badNumbersReported;
};
