// The GSM modem's SMS dialogue and voice calls against a scripted modem on socat
// pseudo-terminals that records every byte, each alarm handed over as the
// station hands it (its node path, its composed phrases, whether it arms the
// calls): the command order for phones 1 to 3, replies split, echoed or mixed
// with unsolicited lines, errors and time-outs at each step, calls with
// "^ORIG:", "^CONN:", "^CEND:", the message in 320-byte frames, three attempts
// per phone (and how many calls went unanswered when alarms came during them),
// a call whose audio never comes, a whole site alarming at once (every text
// to every phone; the bound of the texts that wait, each alarm beyond it
// named; without a modem, each alarm named or counted); a late or missing
// prompt or confirmation (ESC, a line in the live log), an echoed text with
// "error" in it, texts in UCS2 (and in the GSM alphabet where the modem
// refuses UCS2), a message file that cannot be read (missing, not a regular
// file, a read that never ends), texts counted in septets, a modem whose tty
// hangs up (the live log and the log file name the work under way), alarms
// while the modem is away or was never connected, and the quit (what did not
// go named, and what became of each call).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTest>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include <sys/stat.h>

#include "notify/alarmtexts.h"
#include "notify/gsmmodem.h"
#include "notify/messagefilereader.h"
#include "notify/serialports.h"
#include "xel/xelalarms.h"
#include "eventwait.h"
#include "scriptedmodem.h"
#include "stationlanguage.h"

namespace {

// An alarm's SMS as the station composes it, and its text on the wire.
const QString kAlarm = QStringLiteral("GW");
const AlarmTexts::AlarmSms kSms{kAlarm, QStringLiteral(" Connection to device lost;")};
const QByteArray kText = "ALARM GW:  Connection to device lost;\x1A\r";
// A later alarm's.
const AlarmTexts::AlarmSms kNextSms{QStringLiteral("B"), QStringLiteral(" E1 FAILED;")};
const QByteArray kNext = "ALARM B:  E1 FAILED;\x1A\r";
const AlarmTexts::AlarmSms kNoSms; // an alarm whose phrases all lack the SMS bit
// Every text sets the character set and the coding it needs.
const QList<QByteArray> kIra{"AT+CSCS=\"IRA\"", "AT+CSMP=17,167,0,0"};
const QList<QByteArray> kUcs2{"AT+CSCS=\"UCS2\"", "AT+CSMP=17,167,0,8"};

int countStarting(const QList<QByteArray> &commands, const QByteArray &prefix)
{
    return int(std::count_if(commands.begin(), commands.end(),
                             [&prefix](const QByteArray &c) { return c.startsWith(prefix); }));
}

// The lines of a spy on generalMessage.
QStringList linesOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(args.first().toString());
    return out;
}

// The warnings the station writes (to its log file when a switch asks for it).
QStringList g_warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

QIODevice *open115200(const QString &name, QObject *parent)
{
    return openSerialPort(name, 115200, parent);
}

} // namespace

class TestGsmModem : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void smsCycle_data();
    void smsCycle();
    void smsErrors_data();
    void smsErrors();
    void timeoutGoesOnWithTheNextPhoneAndTheCalls_data();
    void timeoutGoesOnWithTheNextPhoneAndTheCalls();
    void voiceCalls_data();
    void voiceCalls();
    void alarmsDuringACallGetACallAfterIt_data();
    void alarmsDuringACallGetACallAfterIt();
    void givenUpSaysHowManyCallsWentUnanswered_data();
    void givenUpSaysHowManyCallsWentUnanswered();
    void unreadableMessageFileEndsTheCallAsAnswered_data();
    void unreadableMessageFileEndsTheCallAsAnswered();
    void messageFileThatHangsHoldsNothing_data();
    void messageFileThatHangsHoldsNothing();
    void messageFileReadsRegularFilesOnly_data();
    void messageFileReadsRegularFilesOnly();
    void silentCallIsHungUp_data();
    void silentCallIsHungUp();
    void noCallDuringAnSmsExchange();
    void onlyPhoneNumbersReachTheModem();
    void portThatFailsLeavesNothingOpen();
    void siteAlarmingAtOnceReachesEveryPhone_data();
    void siteAlarmingAtOnceReachesEveryPhone();
    void stormKeepsTheQueueBounded_data();
    void stormKeepsTheQueueBounded();
    void alarmsWhileTheModemIsAway_data();
    void alarmsWhileTheModemIsAway();
    void stormWithoutAModem();
    void lateOrMissingReplyEndsTheTextEntry_data();
    void lateOrMissingReplyEndsTheTextEntry();
    void echoedTextWithErrorIsNoRefusal();
    void textEncoding_data();
    void textEncoding();
    void ucs2RefusedGoesInTheGsmAlphabet_data();
    void ucs2RefusedGoesInTheGsmAlphabet();
    void characterSetKeptByTheModem_data();
    void characterSetKeptByTheModem();
    void modemLeftInTextEntry_data();
    void modemLeftInTextEntry();
    void modemPulledOut_data();
    void modemPulledOut();
    void workUnderWayWhenTheModemIsPulledOut_data();
    void workUnderWayWhenTheModemIsPulledOut();
    void atPortOpenedAway_data();
    void atPortOpenedAway();
    void textsGoBeforeTheNextDial_data();
    void textsGoBeforeTheNextDial();
    void switchedOffHoldsTheTextsAndSaysWhich_data();
    void switchedOffHoldsTheTextsAndSaysWhich();
    void quitLetsTextsGoAndNamesTheRest_data();
    void quitLetsTextsGoAndNamesTheRest();
    void quitSaysWhatBecameOfTheCalls_data();
    void quitSaysWhatBecameOfTheCalls();
    void cutTextsKeepWhatHappened_data();
    void cutTextsKeepWhatHappened();

private:
    // The saved modem is on that modem's ports.
    void useModem(const ScriptedModem &modem);
    void setPhones(const QString &phones, int smsMask, int callMask);
    bool connectModem(const QString &phones, int smsMask, int callMask);
    // The station quits and starts again: a new modem object (the ports are
    // opened anew by connectPorts).
    void restartStation(const GsmModem::Timings &timings);
    QList<QByteArray> commandsWithout(const QByteArray &prefix) const;
    // A message of `chunks` audio frames (20 ms each), so that a call surely plays for a while.
    void useLongMessage(int chunks);

    std::unique_ptr<ScriptedModem> m_modem;
    std::unique_ptr<GsmModem> m_station;
    GsmModem::Timings m_timings; // the cases' own, set by init
    NotificationSettings m_settings;
    ModemInfo m_saved;
    QTemporaryDir m_dir;
};

void TestGsmModem::init()
{
    m_modem = std::make_unique<ScriptedModem>();
    QVERIFY2(m_modem->start(), qPrintable(m_modem->error()));
    m_settings = NotificationSettings();
    m_saved = ModemInfo();
    useModem(*m_modem);
    m_settings.savedModem = &m_saved;
    m_station = std::make_unique<GsmModem>(m_settings, &open115200);
    GsmModem::Timings t;
    // Short enough for the time-out cases, long enough for a loaded machine.
    t.textMode = t.number = 1200;
    t.body = 2000;
    t.sentPause = 50;
    t.dialSetup = t.ringing = 3000;
    t.callEnd = 1500;
    t.escapeSettle = 30;
    m_timings = t;
    m_station->setTimings(t);
    QFile voice(m_dir.filePath(QStringLiteral("tel_out.wav")));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    QByteArray audio;
    for (int i = 0; i < 1000; ++i)
        audio += char(i % 251);
    voice.write(audio);
    voice.close();
    m_station->setVoiceFile(voice.fileName());
}

void TestGsmModem::cleanup()
{
    m_station.reset();
    m_modem.reset();
}

void TestGsmModem::restartStation(const GsmModem::Timings &timings)
{
    m_station.reset();
    m_station = std::make_unique<GsmModem>(m_settings, &open115200);
    m_station->setTimings(timings);
    m_station->setVoiceFile(m_dir.filePath(QStringLiteral("tel_out.wav")));
}

void TestGsmModem::useModem(const ScriptedModem &modem)
{
    m_saved.atPortName = modem.stationPort(ScriptedModem::At);
    m_saved.pcuiPortName = modem.stationPort(ScriptedModem::Status);
    m_saved.audioPortName = modem.stationPort(ScriptedModem::Audio);
}

// `phones`: "123" = numbers for phones 1 to 3 ("1"..."3" stand for 1111..3333).
void TestGsmModem::setPhones(const QString &phones, int smsMask, int callMask)
{
    QString *numbers[3] = {&m_settings.phone1, &m_settings.phone2, &m_settings.phone3};
    quint32 *masks[3] = {&m_settings.phoneMask1, &m_settings.phoneMask2, &m_settings.phoneMask3};
    for (int i = 0; i < 3; ++i) {
        *numbers[i] = phones.contains(QChar(u'1' + i)) ? QString(4, QChar(u'1' + i)) : QString();
        *masks[i] = ((smsMask >> i) & 1 ? NotificationSettings::NotifySms : 0)
                    | ((callMask >> i) & 1 ? NotificationSettings::NotifyCall : 0);
    }
}

bool TestGsmModem::connectModem(const QString &phones, int smsMask, int callMask)
{
    setPhones(phones, smsMask, callMask);
    if (!m_station->connectPorts() || !m_settings.modemConnected)
        return false;
    // "ATE0" goes first; the cases below look at what follows it.
    if (!EventWait::until([this] { return !m_station->isBusy(); }, 5000))
        return false;
    m_modem->clear();
    return true;
}

void TestGsmModem::smsCycle_data()
{
    QTest::addColumn<int>("smsMask");
    QTest::addColumn<int>("splitSize");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("extra"); // unsolicited lines before every reply
    QTest::addColumn<QList<QByteArray>>("expected");

    const QList<QByteArray> head = QList<QByteArray>{"AT+CMGF=1"} + kIra;
    const QList<QByteArray> all = head + QList<QByteArray>{"AT+CMGS=\"1111\"", kText.chopped(1), "AT+CMGS=\"2222\"",
                                                           kText.chopped(1), "AT+CMGS=\"3333\"", kText.chopped(1)};
    QTest::newRow("phones 1 to 3") << 7 << 0 << false << QByteArray() << all;
    QTest::newRow("only phone 2") << 2 << 0 << false << QByteArray()
                                  << head + QList<QByteArray>{"AT+CMGS=\"2222\"", kText.chopped(1)};
    QTest::newRow("no phone wants texts") << 0 << 0 << false << QByteArray() << head;
    QTest::newRow("replies split into 3-byte reads") << 7 << 3 << false << QByteArray() << all;
    QTest::newRow("echo on") << 7 << 0 << true << QByteArray() << all;
    QTest::newRow("unsolicited lines") << 7 << 0 << false << QByteArray("\r\nRING\r\n^BOOT:123,0\r\n^RSSI:17\r\n")
                                       << all;
}

void TestGsmModem::smsCycle()
{
    QFETCH(int, smsMask);
    QFETCH(int, splitSize);
    QFETCH(bool, echo);
    QFETCH(QByteArray, extra);
    QFETCH(QList<QByteArray>, expected);
    m_modem->splitReplies(splitSize, 15);
    m_modem->setEcho(echo);
    if (!extra.isEmpty()) {
        m_modem->overrideReply("AT+CMGF", extra + "\r\nOK\r\n");
        m_modem->overrideReply("AT+CMGS", extra + "\r\n> ");
    }
    QVERIFY(connectModem(QStringLiteral("123"), smsMask, 0));
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
    m_station->notifyAlarm(kAlarm, kSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QCOMPARE(m_modem->commands(), expected);
    QCOMPARE(confirmed.size(), (expected.size() - 3) / 2);
    QVERIFY(!m_station->isBusy());
    // The bytes on the wire, in full: each command with its line end, the text
    // ending with 0x1A 0x0D.
    QByteArray wire;
    for (const QByteArray &c : expected)
        wire += c.startsWith("ALARM") ? c + '\r' : c.startsWith("AT+CMGF") ? c + "\r\n" : c + '\r';
    QCOMPARE(m_modem->received(ScriptedModem::At), wire);
}

void TestGsmModem::smsErrors_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QString>("line"); // the live log's line, all of it or its start
    const QByteArray t = kText.chopped(1);
    const QList<QByteArray> head = QList<QByteArray>{"AT+CMGF=1"} + kIra;
    QTest::newRow("ERROR to text mode") << QByteArray("AT+CMGF") << QByteArray("\r\nERROR\r\n") << 0
                                        << QList<QByteArray>{"AT+CMGF=1"}
                                        << "SMS for GW not sent: the modem refused the text mode (ERROR)";
    QTest::newRow("ERROR for phone 1 skips it")
        << QByteArray("AT+CMGS=\"1111") << QByteArray("\r\nERROR\r\n") << 0
        << head + QList<QByteArray>{"AT+CMGS=\"1111\"", "AT+CMGS=\"2222\"", t, "AT+CMGS=\"3333\"", t}
        << "SMS for GW to phone 1 refused by the modem: ERROR";
    QTest::newRow("SMS error report for phone 3")
        << QByteArray("AT+CMGS=\"3333") << QByteArray("\r\n+CMS ERROR: 330\r\n") << 0
        << head + QList<QByteArray>{"AT+CMGS=\"1111\"", t, "AT+CMGS=\"2222\"", t, "AT+CMGS=\"3333\""}
        << "SMS for GW to phone 3 refused by the modem: +CMS ERROR: 330";
    QTest::newRow("text refused goes on with the next phone")
        << QByteArray("ALARM") << QByteArray("\r\n+CMS ERROR: 500\r\n") << 1
        << head + QList<QByteArray>{"AT+CMGS=\"1111\"", t, "AT+CMGS=\"2222\"", t, "AT+CMGS=\"3333\"", t}
        << "SMS for GW to phone 1 refused by the modem: +CMS ERROR: 500";
    QTest::newRow("text refused with ERROR")
        << QByteArray("ALARM") << QByteArray("\r\nERROR\r\n") << 2
        << head + QList<QByteArray>{"AT+CMGS=\"1111\"", t, "AT+CMGS=\"2222\"", t, "AT+CMGS=\"3333\"", t}
        << "SMS for GW to phone 2 refused by the modem: ERROR";
    // A modem's reply of any length goes into the live log as one short line.
    QTest::newRow("refusal of 60,000 characters")
        << QByteArray("ALARM") << "\r\n+CMS ERROR: " + QByteArray(60000, 'x') + "\r\n" << 3
        << head + QList<QByteArray>{"AT+CMGS=\"1111\"", t, "AT+CMGS=\"2222\"", t, "AT+CMGS=\"3333\"", t}
        << "SMS for GW to phone 3 refused by the modem: +CMS ERROR: xxx";
}

void TestGsmModem::smsErrors()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, reply);
    QFETCH(int, nth);
    QFETCH(QString, line);
    m_modem->overrideReply(prefix, reply, nth);
    QVERIFY(connectModem(QStringLiteral("123"), 7, 0));
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
    m_station->notifyAlarm(kAlarm, kSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    QTEST(m_modem->commands(), "expected");
    // One line for the refusal: which alarm's text, which phone, the modem's words.
    QCOMPARE(lines.size(), 1);
    const QString got = linesOf(lines).first();
    QVERIFY2(got.startsWith(line), qPrintable(got));
    QVERIFY2(got.size() < 300, qPrintable(QString::number(got.size())));
    QCOMPARE(confirmed.size(), m_modem->commands().count(kText.chopped(1)) - (prefix == "ALARM" ? 1 : 0));
}

void TestGsmModem::timeoutGoesOnWithTheNextPhoneAndTheCalls_data()
{
    QTest::addColumn<QByteArray>("silentFor");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QList<int>>("reached"); // phones that got the first text
    QTest::newRow("no reply to text mode") << QByteArray("AT+CMGF") << 1
                                           << QStringList{QStringLiteral("SMS for GW not sent: no reply from the modem")}
                                           << QList<int>{};
    QTest::newRow("no reply to the character set")
        << QByteArray("AT+CSCS") << 1 << QStringList{QStringLiteral("SMS for GW not sent: no reply from the modem")}
        << QList<int>{};
    QTest::newRow("no prompt for phone 1")
        << QByteArray("AT+CMGS=\"1111") << 1
        << QStringList{QStringLiteral("SMS for GW to phone 1 not sent: no reply from the modem")} << QList<int>{2, 3};
    QTest::newRow("no confirmation for phone 2")
        << QByteArray("ALARM") << 2 << QStringList{QStringLiteral("SMS for GW to phone 2 not sent: no reply from the modem")}
        << QList<int>{1, 3};
    QTest::newRow("no prompt for any phone")
        << QByteArray("AT+CMGS") << 0
        << QStringList{QStringLiteral("SMS for GW to phone 1 not sent: no reply from the modem"),
                       QStringLiteral("SMS for GW to phone 2 not sent: no reply from the modem"),
                       QStringLiteral("SMS for GW to phone 3 not sent: no reply from the modem")}
        << QList<int>{};
}

void TestGsmModem::timeoutGoesOnWithTheNextPhoneAndTheCalls()
{
    QFETCH(QByteArray, silentFor);
    QFETCH(int, nth);
    QFETCH(QStringList, expectedLines);
    QFETCH(QList<int>, reached);
    GsmModem::Timings t;
    t.textMode = t.number = t.body = 400;
    t.sentPause = 20;
    t.escapeSettle = 50;
    t.dialSetup = t.ringing = 3000;
    t.callEnd = 1500;
    m_station->setTimings(t);
    m_modem->overrideReply(silentFor, QByteArray(), nth);
    QVERIFY(connectModem(QStringLiteral("123"), 7, 5)); // texts to all three, calls to phones 1 and 3
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_station->notifyAlarm(kAlarm, kSms, true);
    // The calls of the alarm are dialled after the texts, whatever step went unanswered.
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QList<int> got;
    for (const QList<QVariant> &args : confirmed)
        got.append(args.first().toInt());
    QCOMPARE(got, reached);
    QCOMPARE(linesOf(lines), expectedLines);
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c.count("ATD1111;"), 1);
    QCOMPARE(c.count("ATD3333;"), 1);
    QVERIFY(c.indexOf("ATD1111;") < c.indexOf("ATD3333;"));
    // After every time-out the modem's text entry was ended.
    QCOMPARE(int(m_modem->received(ScriptedModem::At).count('\x1B')), expectedLines.size());
    QVERIFY(!m_modem->inTextEntry());

    // The next alarm's text goes out whole, after the calls.
    m_modem->clear();
    m_modem->clearOverrides();
    m_settings.phoneMask1 = NotificationSettings::NotifySms;
    m_settings.phoneMask2 = m_settings.phoneMask3 = 0;
    m_station->notifyAlarm(QStringLiteral("B"), kNextSms, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 2, 15000);
    QCOMPARE(m_modem->delivered().size(), 1);
    QCOMPARE(m_modem->delivered().first().text, QString::fromLatin1(kNext.chopped(2)));
}

void TestGsmModem::voiceCalls_data()
{
    QTest::addColumn<int>("answer1");
    QTest::addColumn<QList<QByteArray>>("dials");
    QTest::addColumn<int>("played"); // calls that got the whole message
    QTest::addColumn<QStringList>("lines");
    const QStringList givenUp{QStringLiteral("Voice call to phone 1 for GW given up after 3 attempts")};
    QTest::newRow("both answer") << int(ScriptedModem::Answers) << QList<QByteArray>{"ATD1111;", "ATD3333;"} << 2
                                 << QStringList();
    QTest::newRow("phone 1 never answers")
        << int(ScriptedModem::NeverAnswers) << QList<QByteArray>{"ATD1111;", "ATD1111;", "ATD1111;", "ATD3333;"} << 1
        << givenUp;
    QTest::newRow("phone 1 refuses the dial")
        << int(ScriptedModem::Refuses) << QList<QByteArray>{"ATD1111;", "ATD1111;", "ATD1111;", "ATD3333;"} << 1
        << givenUp;
    QTest::newRow("ORIG and CONN in one read") << int(ScriptedModem::OrigAndConnTogether)
                                               << QList<QByteArray>{"ATD1111;", "ATD3333;"} << 2 << QStringList();
}

void TestGsmModem::voiceCalls()
{
    QFETCH(int, answer1);
    QFETCH(QList<QByteArray>, dials);
    QFETCH(int, played);
    m_modem->setAnswer("1111", ScriptedModem::Answer(answer1));
    QVERIFY(connectModem(QStringLiteral("123"), 0, 5)); // calls for phones 1 and 3, no texts
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    // An alarm whose phrases all lack the SMS bit: the calls are dialled at once.
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QTEST(linesOf(lines), "lines");
    QList<QByteArray> got;
    for (const QByteArray &c : m_modem->commands())
        if (c.startsWith("ATD"))
            got.append(c);
    QCOMPARE(got, dials);
    QCOMPARE(m_modem->commands().count("AT^DDSETEX=2"), played);
    QFile voice(m_dir.filePath(QStringLiteral("tel_out.wav")));
    QVERIFY(voice.open(QIODevice::ReadOnly));
    QCOMPARE(m_modem->received(ScriptedModem::Audio), voice.readAll().repeated(played));
    QCOMPARE(m_station->callPending(0), 0);
    QCOMPARE(m_station->callPending(2), 0);
    QVERIFY(!m_station->isBusy());
}

// Alarms that arm a phone while a call to it is under way (ringing, playing
// the message, hanging up) were served by that call's end: an answered call
// cleared the phone's pending call, and they got none, without a word. They get
// a call of their own after it, once the other phones waiting had theirs, with
// its three attempts; given up, the line names them.
void TestGsmModem::alarmsDuringACallGetACallAfterIt_data()
{
    QTest::addColumn<QByteArray>("during"); // the alarms come as this command goes to the modem
    QTest::addColumn<int>("alarms");         // B0, B1 ...
    QTest::addColumn<QString>("phones");
    QTest::addColumn<int>("callMask");
    QTest::addColumn<QString>("answers"); // phone 1: "yes", "never", "first only"
    QTest::addColumn<QList<QByteArray>>("dials");
    QTest::addColumn<QStringList>("lines");
    const QByteArray d1 = "ATD1111;";
    QTest::newRow("12 alarms while the message plays")
        << QByteArray("AT^DDSETEX=2") << 12 << "1" << 1 << "yes" << QList<QByteArray>{d1, d1} << QStringList();
    QTest::newRow("an alarm while it rings") << QByteArray("ATD1111;") << 1 << "1" << 1 << "yes"
                                             << QList<QByteArray>{d1, d1} << QStringList();
    QTest::newRow("an alarm while it hangs up") << QByteArray("AT+CHUP") << 1 << "1" << 1 << "yes"
                                                << QList<QByteArray>{d1, d1} << QStringList();
    QTest::newRow("phone 3 waiting goes first") << QByteArray("AT^DDSETEX=2") << 1 << "13" << 5 << "yes"
                                                << QList<QByteArray>{d1, "ATD3333;", d1} << QStringList();
    QTest::newRow("the call after it never answered")
        << QByteArray("AT^DDSETEX=2") << 12 << "1" << 1 << "first only" << QList<QByteArray>{d1, d1, d1, d1}
        << QStringList{QStringLiteral("Voice call to phone 1 for B0, B1, B2 (+9) given up after 3 attempts")};
    // An unanswered attempt is followed by the next one anyway: it is for them too.
    QTest::newRow("an alarm during an unanswered attempt")
        << QByteArray("ATD1111;") << 1 << "1" << 1 << "never" << QList<QByteArray>{d1, d1, d1}
        << QStringList{QStringLiteral("Voice call to phone 1 for GW, B0 given up after 3 attempts")};
}

void TestGsmModem::alarmsDuringACallGetACallAfterIt()
{
    QFETCH(QByteArray, during);
    QFETCH(int, alarms);
    QFETCH(QString, phones);
    QFETCH(int, callMask);
    QFETCH(QString, answers);
    QFETCH(QList<QByteArray>, dials);
    if (answers == QLatin1String("never"))
        m_modem->setAnswer("1111", ScriptedModem::NeverAnswers);
    QVERIFY(connectModem(phones, 0, callMask));
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    bool raised = false;
    int dialled = 0;
    connect(m_station.get(), &GsmModem::commandWritten, this, [&](const QByteArray &bytes) {
        const QByteArray command = bytes.trimmed();
        if (command.startsWith("ATD") && ++dialled == 2 && answers == QLatin1String("first only"))
            m_modem->setAnswer("1111", ScriptedModem::NeverAnswers);
        if (raised || command != during)
            return;
        raised = true;
        QCOMPARE(m_station->callState() == GsmModem::CallIdle, false);
        for (int i = 0; i < alarms; ++i)
            m_station->notifyAlarm(QStringLiteral("B%1").arg(i), kNoSms, true);
    });
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 30000);
    QVERIFY(raised);
    QList<QByteArray> got;
    for (const QByteArray &c : m_modem->commands())
        if (c.startsWith("ATD"))
            got.append(c);
    QCOMPARE(got, dials);
    QTEST(linesOf(lines), "lines");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_station->callPending(i), 0);
    QVERIFY(!m_station->isBusy());
}

// Every alarm that arms a phone during its unanswered calls gives it three
// attempts from then on: the call under way and two more. The line that gave
// the phone up said "after 3 attempts" where five calls went unanswered.
void TestGsmModem::givenUpSaysHowManyCallsWentUnanswered_data()
{
    QTest::addColumn<QList<int>>("alarmAt"); // an alarm B<n> comes as the n-th call is dialled
    QTest::addColumn<int>("dials");
    QTest::addColumn<QString>("line");
    QTest::newRow("no alarm meanwhile") << QList<int>{} << 3
                                        << QStringLiteral("Voice call to phone 1 for GW given up after 3 attempts");
    QTest::newRow("an alarm during the second call")
        << QList<int>{2} << 4 << QStringLiteral("Voice call to phone 1 for GW, B2 given up after 4 attempts");
    QTest::newRow("alarms during the second and the third call")
        << QList<int>{2, 3} << 5 << QStringLiteral("Voice call to phone 1 for GW, B2, B3 given up after 5 attempts");
    QTest::newRow("alarms during four calls in a row")
        << QList<int>{2, 3, 4, 5} << 7
        << QStringLiteral("Voice call to phone 1 for GW, B2, B3 (+2) given up after 7 attempts");
    // The last call of a round: the alarm gets three attempts of its own.
    QTest::newRow("an alarm during the third call")
        << QList<int>{3} << 5 << QStringLiteral("Voice call to phone 1 for GW, B3 given up after 5 attempts");
}

void TestGsmModem::givenUpSaysHowManyCallsWentUnanswered()
{
    QFETCH(QList<int>, alarmAt);
    QFETCH(int, dials);
    m_modem->setAnswer("1111", ScriptedModem::NeverAnswers);
    QVERIFY(connectModem(QStringLiteral("1"), 0, 1));
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    int dialled = 0;
    connect(m_station.get(), &GsmModem::commandWritten, this, [&](const QByteArray &bytes) {
        if (!bytes.startsWith("ATD"))
            return;
        ++dialled;
        if (alarmAt.contains(dialled))
            m_station->notifyAlarm(QStringLiteral("B%1").arg(dialled), kNoSms, true);
    });
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 60000);
    QCOMPARE(m_modem->commands().count("ATD1111;"), dials);
    QTEST(linesOf(lines).value(0), "line");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(m_station->callPending(0), 0);
    QVERIFY(!m_station->isBusy());
}

// A message file that cannot be read: the answered call is hung up at once
// and counts as answered, so the phone is not rung again with silence; the
// live log says so, naming the alarm and the file, in the station's language.
// Whatever is not a regular file is refused as a missing one is: a named pipe
// (whose opening waits for a writer, and held the whole station), a device
// that never ends, a folder.
void TestGsmModem::unreadableMessageFileEndsTheCallAsAnswered_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file"); // in the test's folder, or a path from the root
    QTest::addColumn<bool>("regular"); // the reason is the system's (else: not a regular file)
    for (int language : {0, 1, 2}) {
        const char *name = language == 0 ? "English" : language == 1 ? "Ukrainian" : "Russian";
        QTest::addRow("%s, missing", name) << language << QStringLiteral("absent.wav") << true;
        QTest::addRow("%s, a folder", name) << language << QStringLiteral("folder.wav") << false;
        QTest::addRow("%s, a named pipe", name) << language << QStringLiteral("pipe.wav") << false;
        QTest::addRow("%s, a device", name) << language << QStringLiteral("/dev/zero") << false;
    }
}

void TestGsmModem::unreadableMessageFileEndsTheCallAsAnswered()
{
    QFETCH(int, language);
    QFETCH(QString, file);
    QFETCH(bool, regular);
    const StationLanguage station(language);
    const QString path = file.startsWith(QLatin1Char('/')) ? file : m_dir.filePath(file);
    if (file.startsWith(QLatin1String("folder")))
        QVERIFY(QDir(m_dir.path()).mkpath(file));
    if (file.startsWith(QLatin1String("pipe"))) {
        QFile::remove(path); // an earlier row's
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    QString why = QCoreApplication::translate("GsmModem", "not a regular file");
    if (regular) {
        QFile probe(path);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        why = probe.errorString();
    }
    m_station->setVoiceFile(path);
    QVERIFY(connectModem(QStringLiteral("12"), 0, 3)); // calls to phones 1 and 2
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const auto handler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    // Each phone once: answered, hung up at once, nothing played.
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c, (QList<QByteArray>{"ATD1111;", "AT+CHUP", "ATD2222;", "AT+CHUP"}));
    QVERIFY(m_modem->received(ScriptedModem::Audio).isEmpty());
    QCOMPARE(m_station->callPending(0), 0);
    QCOMPARE(m_station->callPending(1), 0);
    QVERIFY(!m_station->isBusy());
    QStringList expected;
    for (int phone : {1, 2})
        expected.append(QCoreApplication::translate("GsmModem",
                                                    "Voice call to phone %1 for %2 hung up at once: the message file "
                                                    "%3 cannot be read (%4); the call counts as answered")
                            .arg(QString::number(phone), kAlarm, path, why));
    QCOMPARE(linesOf(lines), expected);
    if (language > 0) {
        QVERIFY2(!expected.first().startsWith(QLatin1String("Voice call")), qPrintable(expected.first()));
        QVERIFY2(!why.startsWith(QLatin1String("not a")), qPrintable(why));
    }
    // The log file gets the same line, naming the alarm.
    for (const QString &line : std::as_const(expected))
        QVERIFY2(g_warnings.filter(line).size() == 1, qPrintable(g_warnings.join(QLatin1Char('|'))));
}

// A message file whose read never ends (a network mount that hangs) holds a
// thread of its own, never the modem's: the answered call is hung up once the
// read has had its moment, counted as answered and named; the next phone's
// call does not start a second read of the same file; the station ends
// without waiting for it, and the read's late end finds nothing to tell. A
// read that ends while the callee waits plays the message.
void TestGsmModem::messageFileThatHangsHoldsNothing_data()
{
    QTest::addColumn<bool>("ends"); // the read ends once the first call is answered
    QTest::newRow("never ends") << false;
    QTest::newRow("ends while the callee waits") << true;
}

void TestGsmModem::messageFileThatHangsHoldsNothing()
{
    QFETCH(bool, ends);
    GsmModem::Timings t = m_timings;
    // Where the read ends, longer than the test's own wait for its end takes on a loaded machine.
    t.messageRead = ends ? 30000 : 300;
    m_station->setTimings(t);
    struct Gate
    {
        QSemaphore go;
        std::atomic<int> reads{0};
        std::atomic<int> ended{0};
    };
    const auto gate = std::make_shared<Gate>();
    m_station->setMessageFileRead([gate](const QString &file) {
        ++gate->reads;
        gate->go.tryAcquire(1, 60000); // the test lets it go; bounded all the same
        const MessageFileReader::Result result = MessageFileReader::readFile(file);
        ++gate->ended;
        return result;
    });
    QVERIFY(connectModem(QStringLiteral("12"), 0, 3)); // calls to phones 1 and 2
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    const QString path = m_dir.filePath(QStringLiteral("tel_out.wav"));
    if (ends) {
        DOZ_TRY_VERIFY(m_station->callState() == GsmModem::CallAnswered);
        gate->go.release(2); // this call's read and the next one's
        DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
        QFile voice(path);
        QVERIFY(voice.open(QIODevice::ReadOnly));
        QCOMPARE(m_modem->received(ScriptedModem::Audio), voice.readAll().repeated(2));
        QCOMPARE(linesOf(lines), QStringList());
        QCOMPARE(gate->reads.load(), 2);
        return;
    }
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QCOMPARE(m_modem->commands(), (QList<QByteArray>{"ATD1111;", "AT+CHUP", "ATD2222;", "AT+CHUP"}));
    QVERIFY(m_modem->received(ScriptedModem::Audio).isEmpty());
    QCOMPARE(m_station->callPending(0), 0);
    QCOMPARE(m_station->callPending(1), 0);
    QStringList expected;
    for (const QString phone : {QStringLiteral("1"), QStringLiteral("2")})
        expected.append(QStringLiteral("Voice call to phone %1 for GW hung up at once: the message file %2 cannot be "
                                       "read (its read has not ended after 0.3 s); the call counts as answered")
                            .arg(phone, path));
    QCOMPARE(linesOf(lines), expected);
    QCOMPARE(gate->reads.load(), 1);
    // The station ends while the read still hangs.
    QVERIFY(m_station->abandonForQuit().isEmpty());
    m_station.reset();
    QCOMPARE(gate->ended.load(), 0);
    gate->go.release(1);
    QVERIFY2(EventWait::until([&gate] { return gate->ended.load() == 1; }, 10000), "the read's end");
    QTest::qWait(50); // its result would come now, to nobody
}

// What the station takes for its message: a regular file (at most the bound
// of a message), through a link as well; anything else is refused without
// being opened, so that nothing waits for a writer or reads without end.
void TestGsmModem::messageFileReadsRegularFilesOnly_data()
{
    QTest::addColumn<QString>("file"); // in the test's folder, or a path from the root
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("bytes");
    QTest::newRow("a regular file") << QStringLiteral("tel_out.wav") << int(MessageFileReader::Result::Read) << 1000;
    QTest::newRow("an empty file") << QStringLiteral("empty.wav") << int(MessageFileReader::Result::Read) << 0;
    QTest::newRow("a file beyond the bound")
        << QStringLiteral("long.wav") << int(MessageFileReader::Result::Read) << int(MessageFileReader::MaxBytes);
    QTest::newRow("a link to a regular file") << QStringLiteral("link.wav") << int(MessageFileReader::Result::Read)
                                              << 1000;
    QTest::newRow("missing") << QStringLiteral("absent.wav") << int(MessageFileReader::Result::Failed) << 0;
    QTest::newRow("a named pipe") << QStringLiteral("pipe.wav") << int(MessageFileReader::Result::NotRegular) << 0;
    QTest::newRow("a link to a named pipe") << QStringLiteral("pipelink.wav")
                                            << int(MessageFileReader::Result::NotRegular) << 0;
    QTest::newRow("a folder") << QStringLiteral("folder.wav") << int(MessageFileReader::Result::NotRegular) << 0;
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << int(MessageFileReader::Result::NotRegular) << 0;
}

void TestGsmModem::messageFileReadsRegularFilesOnly()
{
    QFETCH(QString, file);
    QFETCH(int, problem);
    QFETCH(int, bytes);
    const QString path = file.startsWith(QLatin1Char('/')) ? file : m_dir.filePath(file);
    const QString regular = m_dir.filePath(QStringLiteral("tel_out.wav"));
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.wav"));
    // The folder is the whole test's: what an earlier row made goes first.
    QFile::remove(pipe);
    if (file.startsWith(QLatin1String("pipe")))
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    if (file == QLatin1String("link.wav") || file == QLatin1String("pipelink.wav")) {
        QFile::remove(path);
        QVERIFY(QFile::link(file == QLatin1String("link.wav") ? regular : pipe, path));
    }
    if (file == QLatin1String("folder.wav"))
        QVERIFY(QDir(m_dir.path()).mkpath(file));
    if (file == QLatin1String("empty.wav") || file == QLatin1String("long.wav")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (file == QLatin1String("long.wav"))
            QVERIFY(f.write(QByteArray(MessageFileReader::MaxBytes + 1000, 'v')) > MessageFileReader::MaxBytes);
    }
    const MessageFileReader::Result result = MessageFileReader::readFile(path);
    QCOMPARE(int(result.problem), problem);
    QCOMPARE(result.audio.size(), bytes);
    if (problem == MessageFileReader::Result::Failed)
        QCOMPARE(result.errorCode, ENOENT);
    if (bytes > 0 && file != QLatin1String("long.wav")) {
        QFile voice(regular);
        QVERIFY(voice.open(QIODevice::ReadOnly));
        QCOMPARE(result.audio, voice.readAll());
    }
}

void TestGsmModem::silentCallIsHungUp_data()
{
    QTest::addColumn<int>("frames"); // audio frames the modem sends in each answered call
    QTest::newRow("no audio after the answer") << 0;
    QTest::newRow("audio stops midway") << 1;
}

void TestGsmModem::silentCallIsHungUp()
{
    // A call that is answered but whose audio never comes (or stops) held the
    // modem until the time-out of a whole message (here 30 s), and the next
    // alarm's text waited behind it. The text goes after the silent attempt,
    // before the next.
    QFETCH(int, frames);
    GsmModem::Timings t = m_timings;
    // Longer than the modem's frames take through the ports on a loaded
    // machine: a frame that came after it would cut the message short.
    t.audioSilence = 1500;
    m_station->setTimings(t);
    m_modem->limitAudioFrames(frames);
    QVERIFY(connectModem(QStringLiteral("12"), 2, 1)); // a call to phone 1, texts to phone 2
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    DOZ_TRY_VERIFY(m_station->callState() == GsmModem::CallPlaying);
    // The next alarm's text, behind the call.
    m_station->notifyAlarm(QStringLiteral("B"), kNextSms, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    // Each silent call hung up, said and counted as an attempt nobody heard.
    const QString silent = QStringLiteral("Voice call to phone 1 for GW hung up: no audio from the modem for 1.5 s");
    QCOMPARE(linesOf(lines), (QStringList{silent, silent, silent,
                                          QStringLiteral("Voice call to phone 1 for GW given up after 3 attempts")}));
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c.count("ATD1111;"), 3);
    QCOMPARE(c.count("AT+CHUP"), 3);
    const int text = int(c.indexOf(kNext.chopped(1)));
    const int secondDial = int(c.indexOf("ATD1111;", c.indexOf("ATD1111;") + 1));
    QVERIFY(text > c.indexOf("AT+CHUP") && text < secondDial);
    // The message went out as far as the modem's audio paced it.
    QFile voice(m_dir.filePath(QStringLiteral("tel_out.wav")));
    QVERIFY(voice.open(QIODevice::ReadOnly));
    QCOMPARE(m_modem->received(ScriptedModem::Audio),
             voice.readAll().left(GsmModem::AudioChunk * (frames + 1)).repeated(3));
    QCOMPARE(m_modem->delivered().size(), 1);
    QCOMPARE(m_modem->delivered().first().number, QStringLiteral("2222"));
    QCOMPARE(m_modem->delivered().first().text, QString::fromLatin1(kNext.chopped(2)));
    QCOMPARE(m_station->callPending(0), 0);
    QVERIFY(!m_station->isBusy());
}

void TestGsmModem::noCallDuringAnSmsExchange()
{
    QVERIFY(connectModem(QStringLiteral("12"), 1, 0)); // phone 1 texts
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    m_station->notifyAlarm(kAlarm, kSms, true);
    DOZ_TRY_VERIFY(m_modem->commands().contains("AT+CMGS=\"1111\""));
    // A second alarm, now with a call for phone 2 and no text, while the first
    // text is under way.
    m_settings.phoneMask2 = NotificationSettings::NotifyCall;
    m_station->notifyAlarm(kAlarm, kNoSms, true);
    QCOMPARE(m_modem->commands().count("ATD2222;"), 0);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 15000);
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c.count("ATD2222;"), 1);
    QVERIFY(c.indexOf("ATD2222;") > c.indexOf(kText.chopped(1)));
}

void TestGsmModem::onlyPhoneNumbersReachTheModem()
{
    // A settings file may hold anything; the dialog refuses such numbers.
    QVERIFY(connectModem(QStringLiteral("12"), 3, 3));
    m_settings.phone1 = QStringLiteral("1\";ATH");
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_station->notifyAlarm(kAlarm, kSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 15000);
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c.mid(0, 5), (QList<QByteArray>{"AT+CMGF=1"} + kIra + QList<QByteArray>{"AT+CMGS=\"2222\"", kText.chopped(1)}));
    QCOMPARE(c.count("ATD2222;"), 1);
    QVERIFY(!m_modem->received(ScriptedModem::At).contains("ATH"));
    // The operator hears of the number once, not at every alarm.
    m_station->notifyAlarm(kAlarm, kSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 2, 15000);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().first().toString().startsWith(QStringLiteral("Phone number 1")));
    QVERIFY(lines.first().first().toString().endsWith(QStringLiteral("for GW")));
}

void TestGsmModem::portThatFailsLeavesNothingOpen()
{
    m_saved.pcuiPortName = m_dir.filePath(QStringLiteral("no-such-port"));
    QSignalSpy changed(m_station.get(), &GsmModem::connectionChanged);
    QVERIFY(!connectModem(QStringLiteral("1"), 1, 0));
    QVERIFY(!m_settings.modemConnected);
    QVERIFY(!m_station->isReady());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    // The AT port was given back: it opens again at once.
    std::unique_ptr<QIODevice> again(openSerialPort(m_saved.atPortName, 115200, nullptr));
    QVERIFY(again);
}

// A whole site alarms at once (the modem was made for it): every alarm's text
// reaches every phone, in the order of the alarms, however many wait; a text
// that goes out long after its alarm ends with that alarm's own time; the
// calls follow the texts, one per phone for all the alarms.
void TestGsmModem::siteAlarmingAtOnceReachesEveryPhone_data()
{
    QTest::addColumn<int>("alarms");
    QTest::addColumn<QString>("phones"); // each wants the texts; phone 1 a call as well
    QTest::newRow("60 alarms, three phones") << 60 << QStringLiteral("123");
    QTest::newRow("200 alarms, one phone") << 200 << QStringLiteral("1");
}

void TestGsmModem::siteAlarmingAtOnceReachesEveryPhone()
{
    QFETCH(int, alarms);
    QFETCH(QString, phones);
    GsmModem::Timings t = m_timings;
    t.sentPause = 5;
    // Half the alarms were raised two hours ago: late whatever the machine's
    // speed; the others are not, however long the texts take here.
    t.lateText = 30 * 60 * 1000;
    m_station->setTimings(t);
    QVERIFY(connectModem(phones, 7, 1));
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList texts; // as the phones get them
    for (int i = 0; i < alarms; ++i) {
        const QString alarm = QStringLiteral("D%1").arg(i);
        const AlarmTexts::AlarmSms sms{alarm, QStringLiteral(" Connection to device lost;")};
        const QDateTime raised = i % 2 ? now.addSecs(-7200 + i) : now;
        m_station->notifyAlarm(alarm, sms, true, raised);
        texts.append(AlarmTexts::smsBody(sms, i % 2 ? AlarmTexts::raisedTail(raised) : QString()).chopped(2));
    }
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(idle.size() > 0 && !m_station->isBusy() && m_station->queuedSms() == 0,
                                 qPrintable(QStringLiteral("the texts and the call; %1 texts delivered")
                                                .arg(m_modem->delivered().size())),
                                 180000);
    QStringList expected;
    for (const QString &text : std::as_const(texts)) {
        for (const QChar phone : phones)
            expected.append(QString(4, phone) + QLatin1Char(' ') + text);
    }
    QStringList got;
    for (const ScriptedModem::Sms &sms : m_modem->delivered())
        got.append(sms.number + QLatin1Char(' ') + sms.text);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    QCOMPARE(linesOf(lines), QStringList());
    // One call for all of them, after the last text.
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(countStarting(c, "ATD"), 1);
    QVERIFY(c.indexOf("ATD1111;") > c.lastIndexOf(texts.last().toLatin1() + '\x1A'));
}

// The texts that wait are bounded by their memory: a text beyond the bound
// is not taken, and each such alarm is named in a line of its own; the texts
// taken keep their places. The bound holds thousands of alarm texts.
void TestGsmModem::stormKeepsTheQueueBounded_data()
{
    QTest::addColumn<int>("bound");  // the texts the bound holds; 0: the default bound
    QTest::addColumn<int>("alarms"); // D0 (in flight), D1 ...
    QTest::newRow("one beyond") << 32 << 34;
    QTest::newRow("seven beyond") << 32 << 40;
    QTest::newRow("167 beyond") << 32 << 200;
    QTest::newRow("the default bound: 5,000 alarms") << 0 << 5000;
}

void TestGsmModem::stormKeepsTheQueueBounded()
{
    QFETCH(int, bound);
    QFETCH(int, alarms);
    GsmModem::Timings t = m_timings;
    t.stormQuiet = 100;
    t.textMode = 30000; // the first text stays in flight throughout
    m_station->setTimings(t);
    const auto smsOf = [](int i) {
        const QString alarm = QStringLiteral("D%1").arg(i);
        return AlarmTexts::AlarmSms{alarm, QStringLiteral(" Connection to device lost;")};
    };
    if (bound > 0) {
        // Exactly the texts of D1 to D<bound>.
        qint64 bytes = 0;
        for (int i = 1; i <= bound; ++i)
            bytes += GsmModem::textBytes(smsOf(i).path, smsOf(i));
        m_station->setMaxWaitingBytes(bytes);
    }
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_modem->overrideReply("AT+CMGF", QByteArray()); // keep the first text in flight
    for (int i = 0; i < alarms; ++i)
        m_station->notifyAlarm(smsOf(i).path, smsOf(i), false);
    QVERIFY(m_station->isBusy()); // one in flight
    const int waiting = bound > 0 ? bound : alarms - 1;
    QCOMPARE(m_station->queuedSms(), waiting);
    QStringList expected;
    for (int i = waiting + 1; i < alarms; ++i)
        expected.append(QStringLiteral("SMS for D%1 not sent: too many alarm texts are waiting").arg(i));
    QCOMPARE(linesOf(lines), expected);
    // The waiting texts are the first alarms', in their order.
    QStringList first;
    for (int i = 0; i <= waiting; ++i)
        first.append(QStringLiteral("D%1").arg(i));
    QCOMPARE(m_station->textAlarms(), first);
    // Nothing more is told once the storm is over.
    QTest::qWait(300);
    QCOMPARE(lines.size(), expected.size());
}

void TestGsmModem::alarmsWhileTheModemIsAway_data()
{
    QTest::addColumn<QString>("how");      // what became of the modem before the alarms
    QTest::addColumn<int>("smsMask");       // phones 1 and 2
    QTest::addColumn<int>("callMask");
    QTest::addColumn<int>("alarms");        // A0, A1 ... each with a text (when a phone wants one) and calls
    QTest::addColumn<QStringList>("lines"); // the live log's lines before the modem is back
    QTest::addColumn<int>("delivered");     // texts that reach a phone once a modem is connected
    QTest::addColumn<int>("dials");
    const QString pulled = QStringLiteral("GSM modem lost: its ports closed. Texts wait until it is connected again");
    const QString none = QStringLiteral("No SMS or call for A0: no modem is connected");
    QTest::newRow("pulled out: texts and calls wait") << QStringLiteral("pulled out") << 1 << 3 << 3
                                                      << QStringList{pulled} << 3 << 2;
    QTest::newRow("pulled out: calls only wait") << QStringLiteral("pulled out") << 0 << 2 << 2 << QStringList{pulled}
                                                 << 0 << 1;
    // The bound holds while the modem is away (here one of 32 texts): each
    // alarm beyond it is named.
    QStringList beyond{pulled};
    for (int i = 32; i < 40; ++i)
        beyond.append(QStringLiteral("SMS for A%1 not sent: too many alarm texts are waiting").arg(i));
    QTest::newRow("pulled out: 40 alarms") << QStringLiteral("pulled out") << 1 << 0 << 40 << beyond << 32 << 0;
    QTest::newRow("AT port lost after the search")
        << QStringLiteral("AT port lost") << 1 << 1 << 1
        << QStringList{QStringLiteral("GSM modem lost: its AT port did not open again after the modem search. "
                                      "Texts and calls wait until it is connected again")}
        << 1 << 1;
    // Nothing is kept for a modem that may never come.
    QTest::newRow("never connected") << QStringLiteral("never") << 1 << 1 << 1 << QStringList{none} << 0 << 0;
    QTest::newRow("never connected, calls only") << QStringLiteral("never") << 0 << 2 << 1 << QStringList{none} << 0
                                                 << 0;
    QTest::newRow("ports did not open") << QStringLiteral("failed") << 1 << 0 << 1 << QStringList{none} << 0 << 0;
    QTest::newRow("switched off") << QStringLiteral("off") << 1 << 1 << 1 << QStringList{none} << 0 << 0;
    QTest::newRow("pulled out, then switched off") << QStringLiteral("pulled out, off") << 1 << 1 << 1
                                                   << QStringList{pulled, none} << 0 << 0;
    QTest::newRow("no phone wants anything") << QStringLiteral("never") << 0 << 0 << 1 << QStringList() << 0 << 0;
}

void TestGsmModem::alarmsWhileTheModemIsAway()
{
    QFETCH(QString, how);
    QFETCH(int, smsMask);
    QFETCH(int, callMask);
    QFETCH(int, alarms);
    QFETCH(int, delivered);
    QFETCH(int, dials);
    GsmModem::Timings t = m_timings;
    t.sentPause = 20;
    t.stormQuiet = 100;
    m_station->setTimings(t);
    QSignalSpy said(m_station.get(), &GsmModem::generalMessage);
    if (how == QLatin1String("never")) {
        setPhones(QStringLiteral("12"), smsMask, callMask);
    } else if (how == QLatin1String("failed")) {
        m_saved.audioPortName = m_dir.filePath(QStringLiteral("no-such-port"));
        QVERIFY(!connectModem(QStringLiteral("12"), smsMask, callMask));
    } else if (how == QLatin1String("off")) {
        QVERIFY(connectModem(QStringLiteral("12"), smsMask, callMask));
        m_station->disconnectPorts();
    } else if (how == QLatin1String("AT port lost")) {
        QVERIFY(connectModem(QStringLiteral("12"), smsMask, callMask));
        // The search borrowed the AT port, and it does not open again.
        QVERIFY(m_station->releaseAtPort());
        m_modem->hangUp(ScriptedModem::At);
        QVERIFY(!m_station->reopenAtPort());
        QVERIFY(!m_settings.modemConnected);
    } else {
        QVERIFY(connectModem(QStringLiteral("12"), smsMask, callMask));
        m_modem->hangUp(ScriptedModem::At);
        DOZ_TRY_VERIFY(!m_settings.modemConnected);
        if (how.endsWith(QLatin1String("off")))
            m_station->disconnectPorts();
    }
    QCOMPARE(m_station->isAway(),
             (how.startsWith(QLatin1String("pulled out")) && !how.endsWith(QLatin1String("off")))
                 || how == QLatin1String("AT port lost"));
    const auto smsOf = [smsMask](int i) {
        const QString alarm = QStringLiteral("A%1").arg(i);
        return smsMask ? AlarmTexts::AlarmSms{alarm, QStringLiteral(" Connection to device lost;")} : kNoSms;
    };
    if (alarms > 32) {
        // A bound of the first 32 alarms' texts.
        qint64 bytes = 0;
        for (int i = 0; i < 32; ++i)
            bytes += GsmModem::textBytes(QStringLiteral("A%1").arg(i), smsOf(i));
        m_station->setMaxWaitingBytes(bytes);
    }
    for (int i = 0; i < alarms; ++i)
        m_station->notifyAlarm(QStringLiteral("A%1").arg(i), smsOf(i), true);
    QFETCH(QStringList, lines);
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(said), lines, 5000);
    QCOMPARE(m_station->queuedSms(), delivered);

    // A modem (plugged in again, or for the first time) gets what waited, and nothing else.
    ScriptedModem again;
    QVERIFY2(again.start(), qPrintable(again.error()));
    useModem(again);
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QVERIFY(m_station->connectPorts());
    if (delivered + dials > 0) {
        DOZ_TRY_VERIFY_WITH_TIMEOUT(idle.size() > 0 && m_station->queuedSms() == 0 && !m_station->isBusy(), 30000);
    } else {
        DOZ_TRY_VERIFY(!m_station->isBusy());
        QTest::qWait(200);
    }
    QStringList texts;
    for (const ScriptedModem::Sms &sms : again.delivered()) {
        QCOMPARE(sms.number, QStringLiteral("1111"));
        texts.append(sms.text);
    }
    QCOMPARE(texts.size(), delivered);
    for (int i = 0; i < delivered; ++i)
        QCOMPARE(texts.at(i), QStringLiteral("ALARM A%1:  Connection to device lost;").arg(i));
    // One call per phone for all the alarms that waited.
    QCOMPARE(countStarting(again.commands(), "ATD"), dials);
    QCOMPARE(m_station->queuedSms(), 0);
    QCOMPARE(linesOf(said), lines);
}

void TestGsmModem::stormWithoutAModem()
{
    // Never connected: the first alarm of a storm is named, the others are
    // counted when it is over, or while it goes on once the longest interval
    // has passed.
    GsmModem::Timings t = m_timings;
    t.stormQuiet = 150;
    t.stormLongest = 400;
    m_station->setTimings(t);
    setPhones(QStringLiteral("1"), 1, 1);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    auto alarm = [this](int i) {
        const QString name = QStringLiteral("N%1").arg(i);
        m_station->notifyAlarm(name, AlarmTexts::AlarmSms{name, QStringLiteral(" Connection to device lost;")}, true);
    };
    for (int i = 0; i < 12; ++i)
        alarm(i);
    QCOMPARE(linesOf(lines), QStringList{QStringLiteral("No SMS or call for N0: no modem is connected")});
    QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 2, 5000);
    QCOMPARE(linesOf(lines).last(),
             QStringLiteral("Further alarms without SMS or call: 11 (N1, N2, N3, N4, N5, ...); no modem is connected"));
    // The next storm goes on for longer than the longest interval (the event
    // loop is held, so no quiet ends it): it is told at the first alarm after
    // that interval, which begins the next storm.
    lines.clear();
    alarm(20);
    alarm(21);
    alarm(22);
    QThread::msleep(450);
    alarm(23);
    QCOMPARE(linesOf(lines),
             (QStringList{QStringLiteral("No SMS or call for N20: no modem is connected"),
                          QStringLiteral("Further alarms without SMS or call: 2 (N21, N22); no modem is connected"),
                          QStringLiteral("No SMS or call for N23: no modem is connected")}));
    QTest::qWait(300);
    QCOMPARE(lines.size(), 3); // N23 alone: nothing more to tell
    QCOMPARE(m_station->queuedSms(), 0);
    QCOMPARE(m_station->callPending(0), 0);
}

void TestGsmModem::lateOrMissingReplyEndsTheTextEntry_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("delayMs");
    // The modem is in its text entry from "AT+CMGS" on, whenever its prompt comes.
    QTest::newRow("prompt after the time-out") << QByteArray("AT+CMGS") << QByteArray("\r\n> ") << 700;
    QTest::newRow("prompt never comes") << QByteArray("AT+CMGS") << QByteArray() << 0;
    QTest::newRow("no confirmation of the text") << QByteArray("ALARM") << QByteArray() << 0;
}

void TestGsmModem::lateOrMissingReplyEndsTheTextEntry()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, reply);
    QFETCH(int, delayMs);
    GsmModem::Timings t;
    t.number = t.body = 300;
    t.sentPause = 20;
    m_station->setTimings(t);
    m_modem->overrideReply(prefix, reply, 1, delayMs);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
    m_station->notifyAlarm(kAlarm, kSms, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(lines.size(), 1, 5000);
    QVERIFY(lines.first().first().toString().contains(QStringLiteral("not sent")));
    if (delayMs > 0)
        DOZ_TRY_COMPARE_WITH_TIMEOUT(m_modem->delayedReplies(), 1, 5000);
    // The modem takes commands again: the next texts go out whole.
    m_station->notifyAlarm(kAlarm, kNextSms, false);
    m_station->notifyAlarm(kAlarm, kSms, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 2, 10000);
    QVERIFY(m_modem->commands().contains(kNext.chopped(1)));
    QCOMPARE(lines.size(), 1);
    if (prefix == "AT+CMGS")
        QVERIFY(m_modem->received(ScriptedModem::At).contains('\x1B'));
}

void TestGsmModem::echoedTextWithErrorIsNoRefusal()
{
    m_settings.phone1 = QStringLiteral("1111");
    m_settings.phoneMask1 = NotificationSettings::NotifySms;
    m_modem->setEcho(true); // a modem that keeps its echo
    QVERIFY(m_station->connectPorts());
    DOZ_TRY_VERIFY(!m_station->isBusy());
    QCOMPARE(m_modem->commands().value(0), QByteArray("ATE0"));
    QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    m_station->notifyAlarm(kAlarm, AlarmTexts::AlarmSms{kAlarm, QStringLiteral(" Error rate of E1 too high;")}, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    QCOMPARE(confirmed.size(), 1);
}

void TestGsmModem::textEncoding_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QByteArray>>("setup"); // commands between AT+CMGF=1 and AT+CMGS, per text
    QTest::addColumn<QByteArray>("hexPart");       // a word as the modem must get it
    const QList<QByteArray> ucs2{"AT+CSCS=\"UCS2\"", "AT+CSMP=17,167,0,8"};
    QTest::newRow("uk") << QStringList{QStringLiteral("Київ/Шлюз 1")} << ucs2 << QByteArray("041A043804570432");
    QTest::newRow("ru") << QStringList{QStringLiteral("Москва/Узел")} << ucs2 << QByteArray("041C043E0441043A04320430");
    QTest::newRow("plain") << QStringList{QStringLiteral("Kyiv/GW 1")} << kIra << QByteArray();
    QTest::newRow("uk, then plain goes back to IRA")
        << QStringList{QStringLiteral("Київ"), QStringLiteral("Kyiv")}
        << (ucs2 + QList<QByteArray>{"AT+CSCS=\"IRA\"", "AT+CSMP=17,167,0,0"}) << QByteArray("041A043804570432");
}

void TestGsmModem::textEncoding()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<QByteArray>, setup);
    QFETCH(QByteArray, hexPart);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    m_settings.lostMask = NotificationSettings::NotifySms;
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QStringList texts;
    for (const QString &title : titles) {
        texts.append(AlarmTexts::composeGatewayAlarmSms(title, AlarmTexts::LostBit, m_settings));
        m_station->notifyAlarm(title, AlarmTexts::gatewayAlarmSms(title, AlarmTexts::LostBit, m_settings), false);
    }
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), titles.size(), 15000);
    QList<QByteArray> got;
    for (const QByteArray &c : m_modem->commands()) {
        if (c.startsWith("AT+CSCS") || c.startsWith("AT+CSMP"))
            got.append(c);
    }
    QCOMPARE(got, setup);
    const QList<QByteArray> c = m_modem->commands();
    QByteArray first; // the first text as the modem got it
    for (const QByteArray &command : c) {
        if (command.endsWith('\x1A')) {
            first = command;
            break;
        }
    }
    if (hexPart.isEmpty()) {
        // An ASCII text goes as it always did.
        QCOMPARE(c, (QList<QByteArray>{"AT+CMGF=1"} + kIra
                     + QList<QByteArray>{"AT+CMGS=\"1111\"", texts.first().toLatin1().chopped(1)}));
        return;
    }
    // The number and the text in hex; the text decodes to what was composed.
    QVERIFY(c.contains("AT+CMGS=\"0031003100310031\""));
    QVERIFY(first.endsWith('\x1A'));
    QVERIFY(first.contains(hexPart));
    const QByteArray raw = QByteArray::fromHex(first.chopped(1));
    QString decoded;
    for (int i = 0; i + 1 < raw.size(); i += 2)
        decoded += QChar(ushort((uchar(raw.at(i)) << 8) | uchar(raw.at(i + 1))));
    QCOMPARE(decoded + QStringLiteral("\x1A\r"), texts.first());
    if (titles.size() > 1)
        QCOMPARE(c.last(), texts.last().toLatin1().chopped(1));
}

// A modem that refuses UCS2 ("AT+CSCS=\"UCS2\"" answered with ERROR): the
// text goes in the GSM alphabet, transliterated and fitted in septets, and the
// live log says so naming the alarm. In Ukrainian and Russian a loop's label
// alone ("Шлейф №3") made every loop text UCS2, also for a Latin path.
void TestGsmModem::ucs2RefusedGoesInTheGsmAlphabet_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // as the phone gets it, or its end when the path was cut
    const QString temp = QStringLiteral(" Temperature went beyond;");
    QTest::newRow("English, Cyrillic path") << 0 << QString::fromUtf8("Київ/Шлюз 1")
                                            << QStringLiteral("ALARM Kyiv/Shliuz 1:  Loop #3;") + temp;
    QTest::newRow("Ukrainian, Latin path") << 1 << QStringLiteral("Kyiv/GW-1")
                                           << QStringLiteral("ALARM Kyiv/GW-1:  Shleif No.3;") + temp;
    QTest::newRow("Russian, Latin path") << 2 << QStringLiteral("Kyiv/GW-1")
                                         << QStringLiteral("ALARM Kyiv/GW-1:  Shleif No.3;") + temp;
    QTest::newRow("Russian, long Cyrillic path")
        << 2 << QString::fromUtf8("Склад номер один на улице Долгой, дом 15, корпус 3\\Шлюз").repeated(2)
        << QStringLiteral("korpus 3\\Shliuz:  Shleif No.3;") + temp;
}

void TestGsmModem::ucs2RefusedGoesInTheGsmAlphabet()
{
    QFETCH(int, language);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const StationLanguage station(language);
    m_modem->overrideReply("AT+CSCS=\"UCS2\"", "\r\nERROR\r\n");
    QVERIFY(connectModem(QStringLiteral("12"), 3, 0));
    NotificationSettings s;
    s.stubMask3 = s.extTempMask = NotificationSettings::NotifySms;
    XelAlarmNames names; // the loop has no name: its label
    names.lastAlarmLoop = 2;
    const AlarmTexts::AlarmSms sms =
        AlarmTexts::xelAlarmSms(path, XelAlarms::LoopBit | XelAlarms::TemperatureBit, s, names);
    QVERIFY(AlarmTexts::smsNeedsUcs2(sms.path + sms.phrases));
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
    m_station->notifyAlarm(path, sms, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    // UCS2 asked for and refused; the GSM alphabet set, then the text as ASCII.
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c.mid(0, 5), (QList<QByteArray>{"AT+CMGF=1", "AT+CSCS=\"UCS2\"", "AT+CSCS=\"IRA\"",
                                             "AT+CSMP=17,167,0,0", "AT+CMGS=\"1111\""}));
    QCOMPARE(confirmed.size(), 2);
    QCOMPARE(m_modem->delivered().size(), 2);
    for (const ScriptedModem::Sms &got : m_modem->delivered()) {
        if (!expected.startsWith(QLatin1String("ALARM "))) {
            QVERIFY2(got.text.startsWith(QStringLiteral("ALARM Sklad nomer odin")) && got.text.endsWith(expected)
                         && got.text.contains(QStringLiteral("...")),
                     qPrintable(got.text));
            QVERIFY2(got.text.size() <= AlarmTexts::SmsLength, qPrintable(got.text));
        } else {
            QCOMPARE(got.text, expected);
        }
    }
    // One line for the alarm's text, in the station's language, naming it.
    const QString line = QCoreApplication::translate("GsmModem",
                                                     "SMS for %1: the modem refused the UCS2 character set (%2); the "
                                                     "text goes in the GSM alphabet, its letters transliterated")
                             .arg(path, QStringLiteral("ERROR"));
    QCOMPARE(linesOf(lines), QStringList{line});
    if (language > 0)
        QVERIFY2(!line.startsWith(QLatin1String("SMS for")), qPrintable(line));
}

void TestGsmModem::characterSetKeptByTheModem_data()
{
    QTest::addColumn<QString>("between");    // what happens between the texts
    QTest::addColumn<QStringList>("titles"); // one alarm text each, in this order
    const QString uk = QStringLiteral("Київ/Шлюз 1");
    const QString en = QStringLiteral("Kyiv/GW 1");
    QTest::newRow("UCS2, disconnect and connect, ASCII") << QStringLiteral("reconnect") << QStringList{uk, en};
    QTest::newRow("UCS2, station restart, ASCII") << QStringLiteral("restart") << QStringList{uk, en};
    QTest::newRow("ASCII, station restart, UCS2") << QStringLiteral("restart") << QStringList{en, uk};
    // Another program (or a modem that was used elsewhere) left it in UCS2
    // with the UCS2 coding before the station ever connected.
    QTest::newRow("left in UCS2 before the first connection") << QStringLiteral("preset") << QStringList{en, en};
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten.append(i % 2 ? en : uk);
    QTest::newRow("ten texts, a restart between each") << QStringLiteral("restart") << ten;
}

void TestGsmModem::characterSetKeptByTheModem()
{
    // The modem keeps its character set and coding while the station is away;
    // a text that is not valid in the set in use is refused, and an ASCII set
    // with the UCS2 coding garbles the text on the phone.
    QFETCH(QString, between);
    QFETCH(QStringList, titles);
    m_settings.lostMask = NotificationSettings::NotifySms;
    if (between == QLatin1String("preset"))
        m_modem->setCharset("UCS2", 8);
    GsmModem::Timings t;
    t.escapeSettle = 30;
    t.sentPause = 50;
    m_station->setTimings(t);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    QStringList sent;
    for (int i = 0; i < titles.size(); ++i) {
        if (i > 0 && between == QLatin1String("reconnect")) {
            m_station->disconnectPorts();
            QVERIFY(m_station->connectPorts());
        } else if (i > 0 && between == QLatin1String("restart")) {
            restartStation(t);
            QVERIFY(m_station->connectPorts());
        }
        DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_station->isBusy(), 5000);
        QSignalSpy idle(m_station.get(), &GsmModem::idle);
        QSignalSpy confirmed(m_station.get(), &GsmModem::smsConfirmed);
        QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
        const QString text = AlarmTexts::composeGatewayAlarmSms(titles.at(i), AlarmTexts::LostBit, m_settings);
        sent.append(text.chopped(2));
        m_station->notifyAlarm(titles.at(i), AlarmTexts::gatewayAlarmSms(titles.at(i), AlarmTexts::LostBit, m_settings),
                               false);
        DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
        QVERIFY2(lines.isEmpty(), qPrintable(linesOf(lines).join(QLatin1Char('\n'))));
        QCOMPARE(confirmed.size(), 1);
    }
    // Each phone got each text as it was composed.
    QStringList got;
    for (const ScriptedModem::Sms &sms : m_modem->delivered()) {
        QCOMPARE(sms.number, QStringLiteral("1111"));
        got.append(sms.text);
    }
    QCOMPARE(got, sent);
}

void TestGsmModem::modemLeftInTextEntry_data()
{
    QTest::addColumn<QString>("how");    // how the station went away in the middle of a text
    QTest::addColumn<int>("missedEsc"); // ESC bytes the modem misses after the station is back
    QTest::newRow("Connect switched off") << QStringLiteral("disconnect") << 0;
    QTest::newRow("station quit or crashed") << QStringLiteral("restart") << 0;
    // The first ESC is lost: "ATE0" becomes text and times out, and the ESC
    // after that time-out ends the entry.
    QTest::newRow("first ESC missed") << QStringLiteral("restart") << 1;
}

void TestGsmModem::modemLeftInTextEntry()
{
    QFETCH(QString, how);
    QFETCH(int, missedEsc);
    GsmModem::Timings t;
    t.textMode = t.number = 500;
    t.escapeSettle = 50;
    t.sentPause = 50;
    m_station->setTimings(t);
    // "AT+CMGS" puts the modem into its text entry; the prompt and the text
    // never come before the station goes away.
    m_modem->overrideReply("AT+CMGS", QByteArray(), 1);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 1));
    m_station->notifyAlarm(kAlarm, kSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(countStarting(m_modem->commands(), "AT+CMGS"), 1, 5000);
    QVERIFY(m_modem->inTextEntry());
    if (how == QLatin1String("disconnect")) {
        m_station->disconnectPorts();
    } else {
        restartStation(t);
    }
    QVERIFY(m_modem->inTextEntry());
    m_modem->clear();
    m_modem->clearOverrides();
    m_modem->missEscapes(missedEsc);

    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    QVERIFY(m_station->connectPorts());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_station->isBusy(), 5000);
    // Every later text and call goes through: the next alarm's text (and
    // the one under way at a disconnection), then the calls.
    m_station->notifyAlarm(QStringLiteral("B"), kNextSms, true);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_station->isBusy() && m_station->queuedSms() == 0, 15000);
    QStringList got;
    for (const ScriptedModem::Sms &sms : m_modem->delivered())
        got.append(sms.text);
    QStringList expected;
    if (how == QLatin1String("disconnect"))
        expected.append(QString::fromLatin1(kText.chopped(2)));
    expected.append(QString::fromLatin1(kNext.chopped(2)));
    QCOMPARE(got, expected);
    // The call of each alarm; the one under way at a disconnection waited too.
    QCOMPARE(m_modem->commands().count("ATD1111;"), expected.size());
    QCOMPARE(m_modem->commands().count("AT^DDSETEX=2"), expected.size());
    QVERIFY(!m_modem->inTextEntry());
    QVERIFY2(lines.isEmpty(), qPrintable(linesOf(lines).join(QLatin1Char('\n'))));
    // ESC came first, before any command.
    QVERIFY(m_modem->received(ScriptedModem::At).startsWith('\x1B'));
}

void TestGsmModem::modemPulledOut_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("AT port") << int(ScriptedModem::At);
    QTest::newRow("status port") << int(ScriptedModem::Status);
    QTest::newRow("audio port") << int(ScriptedModem::Audio);
}

void TestGsmModem::modemPulledOut()
{
    QFETCH(int, port);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    QSignalSpy changed(m_station.get(), &GsmModem::connectionChanged);
    QSignalSpy lost(m_station.get(), &GsmModem::portLost);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_modem->hangUp(ScriptedModem::Port(port));
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_settings.modemConnected, 5000);
    QVERIFY(!m_station->isReady());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    QCOMPARE(lost.size(), 1);
    QCOMPARE(linesOf(lines),
             QStringList{QStringLiteral("GSM modem lost: its ports closed. Texts wait until it is connected again")});
    // A text of a later alarm waits for the next connection.
    m_station->notifyAlarm(kAlarm, kSms, false);
    QTest::qWait(100);
    QCOMPARE(m_station->queuedSms(), 1);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lost.size(), 1);
}

void TestGsmModem::workUnderWayWhenTheModemIsPulledOut_data()
{
    QTest::addColumn<QByteArray>("silentFor"); // the step the modem is pulled out in
    QTest::addColumn<int>("callMask");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("reachedAfter"); // numbers the text reaches on the next modem
    const QString text = QStringLiteral("GSM modem lost: its ports closed while the SMS for GW was under way. "
                                        "It waits with the other texts until the modem is connected again");
    QTest::newRow("text mode") << QByteArray("AT+CMGF") << 0 << text
                               << QStringList{QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333")};
    QTest::newRow("prompt for phone 2, phone 1 reached")
        << QByteArray("AT+CMGS=\"2222") << 0 << text << QStringList{QStringLiteral("2222"), QStringLiteral("3333")};
    QTest::newRow("confirmation for phone 3")
        << QByteArray("ALARM") << 0 << text << QStringList{QStringLiteral("3333")};
    QTest::newRow("call to phone 1") << QByteArray("AT^DDSETEX") << 1
                                     << QStringLiteral("GSM modem lost: its ports closed during the call to phone 1 "
                                                       "for GW. The call is made again when the modem is connected again")
                                     << QStringList();
}

void TestGsmModem::workUnderWayWhenTheModemIsPulledOut()
{
    QFETCH(QByteArray, silentFor);
    QFETCH(int, callMask);
    QFETCH(QStringList, reachedAfter);
    // The third text is the one the modem never confirms.
    m_modem->overrideReply(silentFor, QByteArray(), silentFor == "ALARM" ? 3 : 1);
    const bool call = callMask != 0;
    QVERIFY(connectModem(QStringLiteral("123"), call ? 0 : 7, callMask));
    if (call) {
        // A message of about a second: the call still plays when the modem goes.
        QFile voice(m_dir.filePath(QStringLiteral("long.wav")));
        QVERIFY(voice.open(QIODevice::WriteOnly));
        voice.write(QByteArray(GsmModem::AudioChunk * 50, 'v'));
        voice.close();
        m_station->setVoiceFile(voice.fileName());
    }
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_station->notifyAlarm(kAlarm, call ? kNoSms : kSms, true);
    const int wanted = silentFor == "ALARM" ? 3 : 1;
    DOZ_TRY_COMPARE_WITH_TIMEOUT(countStarting(m_modem->commands(), silentFor), wanted, 10000);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    m_modem->hangUp(ScriptedModem::At);
    DOZ_TRY_VERIFY_WITH_TIMEOUT(!m_settings.modemConnected, 5000);
    qInstallMessageHandler(previous);
    QTEST(linesOf(lines).value(0), "line");
    QCOMPARE(lines.size(), 1);
    // The log file names the same alarm as the live log.
    QFETCH(QString, line);
    QVERIFY2(g_warnings.filter(line).size() == 1, qPrintable(g_warnings.join(QLatin1Char('|'))));
    QCOMPARE(m_station->queuedSms(), call ? 0 : 1);

    // Plugged in again (a new modem on new ptys): the work goes on where it stopped.
    ScriptedModem again;
    QVERIFY2(again.start(), qPrintable(again.error()));
    useModem(again);
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QVERIFY(m_station->connectPorts());
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
    QStringList reached;
    for (const ScriptedModem::Sms &sms : again.delivered()) {
        reached.append(sms.number);
        QCOMPARE(sms.text, QString::fromLatin1(kText.chopped(2)));
    }
    QCOMPARE(reached, reachedAfter);
    QCOMPARE(again.commands().count("ATD1111;"), call ? 1 : 0);
    QCOMPARE(again.commands().count("AT^DDSETEX=2"), call ? 1 : 0);
    QCOMPARE(m_station->queuedSms(), 0);
    QCOMPARE(lines.size(), 1);
}

void TestGsmModem::atPortOpenedAway_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing: the port is taken") << QString();
    QTest::newRow("lent again") << QStringLiteral("release");
    QTest::newRow("modem disconnected") << QStringLiteral("disconnect");
}

void TestGsmModem::atPortOpenedAway()
{
    // After the modem search the AT port is opened on the serial port thread
    // and handed back; a port that comes when it is no longer wanted is closed.
    QFETCH(QString, meanwhile);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    m_station->setAtPortOpenerAway([](const QString &name, QObject *context, std::function<void(QIODevice *)> done) {
        openSerialPortAway(name, 115200, context, std::move(done));
    });
    QVERIFY(m_station->releaseAtPort());
    QVERIFY(!m_station->hasAtPort());
    m_station->notifyAlarm(kAlarm, kSms, false); // waits for the port
    QVERIFY(m_station->reopenAtPort());
    QVERIFY(m_station->reopenAtPort()); // asked once
    QVERIFY(!m_station->hasAtPort());   // the window thread did not open it
    if (meanwhile == QLatin1String("release"))
        QVERIFY(m_station->releaseAtPort());
    else if (meanwhile == QLatin1String("disconnect"))
        m_station->disconnectPorts();
    if (meanwhile.isEmpty()) {
        DOZ_TRY_VERIFY_WITH_TIMEOUT(m_station->hasAtPort(), 5000);
        DOZ_TRY_VERIFY_WITH_TIMEOUT(m_modem->commands().contains(kText.chopped(1)), 5000);
        QVERIFY(m_settings.modemConnected);
        for (QIODevice *port : m_station->findChildren<QIODevice *>())
            QCOMPARE(port->thread(), m_station->thread());
        return;
    }
    // One more open behind it on the same thread: when its answer is here,
    // the late port has come and gone.
    QObject owner;
    bool behind = false;
    openSerialPortAway(m_dir.filePath(QStringLiteral("none")), 115200, &owner, [&behind](QIODevice *) { behind = true; });
    DOZ_TRY_VERIFY_WITH_TIMEOUT(behind, 5000);
    QVERIFY(!m_station->hasAtPort());
    QVERIFY(openSerialPort(m_modem->stationPort(ScriptedModem::At), 115200, &owner)); // closed, its lock gone
    QCOMPARE(m_station->queuedSms(), 1);
}

void TestGsmModem::useLongMessage(int chunks)
{
    QFile voice(m_dir.filePath(QStringLiteral("long.wav")));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    voice.write(QByteArray(GsmModem::AudioChunk * chunks, 'v'));
    voice.close();
    m_station->setVoiceFile(voice.fileName());
}

// An alarm raised during a round of call attempts for another alarm: its text
// waited for the round's end (three unanswered attempts, 91 s on a real
// network). It goes after the attempt under way, before the next dial.
void TestGsmModem::textsGoBeforeTheNextDial_data()
{
    QTest::addColumn<int>("answer");       // phone 1
    QTest::addColumn<QByteArray>("during"); // the second alarm comes as this goes to the modem
    QTest::addColumn<int>("dials");
    QTest::addColumn<QStringList>("lines");
    const QStringList givenUp{QStringLiteral("Voice call to phone 1 for A, B given up after 3 attempts")};
    QTest::newRow("unanswered, while it rings") << int(ScriptedModem::NeverAnswers) << QByteArray("ATD1111;") << 3
                                                << givenUp;
    QTest::newRow("answered, while it hangs up") << int(ScriptedModem::Answers) << QByteArray("AT+CHUP") << 2
                                                 << QStringList();
    QTest::newRow("dial refused") << int(ScriptedModem::Refuses) << QByteArray("ATD1111;") << 3 << givenUp;
    // An answered call: the text, then the call of the alarm raised during it.
    QTest::newRow("answered, while the message plays")
        << int(ScriptedModem::Answers) << QByteArray("AT^DDSETEX=2") << 2 << QStringList();
}

void TestGsmModem::textsGoBeforeTheNextDial()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, during);
    QFETCH(int, dials);
    GsmModem::Timings t = m_timings;
    t.ringing = 300; // an unanswered attempt, as the network's 30 s
    m_station->setTimings(t);
    m_modem->setAnswer("1111", ScriptedModem::Answer(answer));
    QVERIFY(connectModem(QStringLiteral("12"), 2, 1)); // calls to phone 1, texts to phone 2
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    const AlarmTexts::AlarmSms sms{QStringLiteral("B"), QStringLiteral(" Temperature went beyond;")};
    const QByteArray text = "ALARM B:  Temperature went beyond;\x1A\r";
    bool raised = false;
    connect(m_station.get(), &GsmModem::commandWritten, this, [&](const QByteArray &bytes) {
        if (raised || bytes.trimmed() != during)
            return;
        raised = true;
        m_station->notifyAlarm(QStringLiteral("B"), sms, true);
    });
    // A's phrases lack the SMS bit: its calls are dialled at once.
    m_station->notifyAlarm(QStringLiteral("A"), kNoSms, true);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 30000);
    QVERIFY(raised);
    const QList<QByteArray> c = m_modem->commands();
    QCOMPARE(c.count("ATD1111;"), dials);
    const int firstDial = int(c.indexOf("ATD1111;"));
    const int secondDial = int(c.indexOf("ATD1111;", firstDial + 1));
    const int at = int(c.indexOf(text.chopped(1)));
    // After the attempt under way, before the next: nothing of B's text
    // came before the first attempt ended.
    QVERIFY2(at > firstDial && at < secondDial, qPrintable(QStringLiteral("%1 %2 %3").arg(firstDial).arg(at).arg(secondDial)));
    QVERIFY(c.indexOf("AT+CMGF=1") > firstDial);
    QCOMPARE(m_modem->delivered().size(), 1);
    QCOMPARE(m_modem->delivered().first().number, QStringLiteral("2222"));
    QTEST(linesOf(lines), "lines");
    QVERIFY(!m_station->isBusy());
}

// The operator switched the modem off while texts and a call waited behind an
// answered call: nothing said so, and on Connect they went out as if new. The
// switch-off names them; a text that goes out more than a minute after its
// alarm says when the alarm was raised.
void TestGsmModem::switchedOffHoldsTheTextsAndSaysWhich_data()
{
    QTest::addColumn<int>("offMs");
    QTest::addColumn<bool>("late");
    QTest::newRow("on again at once") << 0 << false;
    QTest::newRow("on again after the late bound") << 700 << true;
}

void TestGsmModem::switchedOffHoldsTheTextsAndSaysWhich()
{
    QFETCH(int, offMs);
    QFETCH(bool, late);
    GsmModem::Timings t = m_timings;
    t.lateText = 400; // the minute after which a text says when its alarm was raised
    m_station->setTimings(t);
    useLongMessage(50);
    QVERIFY(connectModem(QStringLiteral("12"), 2, 1)); // calls to phone 1, texts to phone 2
    QSignalSpy lines(m_station.get(), &GsmModem::generalMessage);
    m_station->notifyAlarm(QStringLiteral("A"), kNoSms, true);
    DOZ_TRY_VERIFY(m_station->callState() == GsmModem::CallPlaying);
    // Three alarms with texts and calls, behind the call.
    const QDateTime raised = QDateTime::currentDateTime();
    NotificationSettings gateway;
    gateway.e1Mask = NotificationSettings::NotifySms;
    for (const QString &alarm : {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
        m_station->notifyAlarm(alarm, AlarmTexts::gatewayAlarmSms(alarm, 0x2, gateway), true, raised);
    QCOMPARE(m_station->queuedSms(), 3);
    m_station->disconnectPorts();
    // The call is not left up without its message.
    DOZ_TRY_COMPARE_WITH_TIMEOUT(m_modem->commands().count("AT+CHUP"), 1, 5000);
    QCOMPARE(linesOf(lines),
             (QStringList{QStringLiteral("GSM modem switched off: the SMS for B, C, D wait until it is connected again"),
                          QStringLiteral("GSM modem switched off: the voice calls for A, B, C, D wait until it is "
                                         "connected again")}));
    // A later alarm is not held: no modem is connected.
    m_station->notifyAlarm(QStringLiteral("E"), AlarmTexts::gatewayAlarmSms(QStringLiteral("E"), 0x2, gateway), true);
    QCOMPARE(linesOf(lines).last(), QStringLiteral("No SMS or call for E: no modem is connected"));
    QCOMPARE(m_station->queuedSms(), 3);

    if (offMs > 0)
        QTest::qWait(offMs);
    m_modem->clear();
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    QVERIFY(m_station->connectPorts());
    DOZ_TRY_VERIFY_WITH_TIMEOUT(idle.size() > 0 && !m_station->isBusy(), 20000);
    QStringList got;
    for (const ScriptedModem::Sms &sms : m_modem->delivered())
        got.append(sms.text);
    const QString tail = late ? AlarmTexts::raisedTail(raised) : QString();
    QCOMPARE(got, (QStringList{QStringLiteral("ALARM B:  E1 FAILED;") + tail, QStringLiteral("ALARM C:  E1 FAILED;") + tail,
                               QStringLiteral("ALARM D:  E1 FAILED;") + tail}));
    // The call cut off by the switch-off is made again, for all four.
    QCOMPARE(m_modem->commands().count("ATD1111;"), 1);
    QCOMPARE(lines.size(), 3);
}

// The station quits: texts under way and waiting go on for the quit's few
// seconds, no call is dialled, a call under way is hung up by the station,
// and every text and call that did not go is named (the live log's lines,
// warnings for the log file).
void TestGsmModem::quitLetsTextsGoAndNamesTheRest_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("texts go within the wait") << QStringLiteral("texts") << 2 << QStringList();
    QTest::newRow("no call is dialled")
        << QStringLiteral("texts and calls") << 2
        << QStringList{QStringLiteral("Voice call to phone 2 for A, B not made: the station quits")};
    QTest::newRow("a call under way is hung up")
        << QStringLiteral("call under way") << 0
        << QStringList{QStringLiteral("Voice call to phone 2 for A hung up: the station quits"),
                       QStringLiteral("Voice call to phone 2 for B not made: the station quits"),
                       QStringLiteral("SMS for B to phone 1 not sent: the station quits")};
    QTest::newRow("the modem does not answer")
        << QStringLiteral("silent modem") << 0
        << QStringList{QStringLiteral("Voice call to phone 2 for A, B not made: the station quits"),
                       QStringLiteral("SMS for A to phone 1 not sent: the station quits"),
                       QStringLiteral("SMS for B to phone 1 not sent: the station quits")};
}

void TestGsmModem::quitLetsTextsGoAndNamesTheRest()
{
    QFETCH(QString, how);
    QFETCH(int, delivered);
    QFETCH(QStringList, lines);
    GsmModem::Timings t = m_timings;
    t.textMode = 5000; // a silent modem keeps the text under way through the wait
    m_station->setTimings(t);
    useLongMessage(400);
    const bool calls = how != QLatin1String("texts");
    QVERIFY(connectModem(QStringLiteral("12"), 1, calls ? 2 : 0)); // texts to phone 1, calls to phone 2
    if (how == QLatin1String("silent modem"))
        m_modem->overrideReply("AT+CMGF", QByteArray());
    QSignalSpy said(m_station.get(), &GsmModem::generalMessage);
    const AlarmTexts::AlarmSms a{QStringLiteral("A"), QStringLiteral(" E1 FAILED;")};
    const AlarmTexts::AlarmSms b{QStringLiteral("B"), QStringLiteral(" E1 FAILED;")};
    if (how == QLatin1String("call under way")) {
        m_station->notifyAlarm(QStringLiteral("A"), kNoSms, true);
        DOZ_TRY_VERIFY(m_station->callState() == GsmModem::CallPlaying);
        m_station->notifyAlarm(QStringLiteral("B"), b, true);
    } else {
        m_station->notifyAlarm(QStringLiteral("A"), a, calls);
        m_station->notifyAlarm(QStringLiteral("B"), b, calls);
    }
    m_station->beginQuit();
    // The quit's wait: shorter than the call's message where the station must
    // not settle; where it must, as long as the texts take on a busy machine.
    const bool settles = how == QLatin1String("texts") || how == QLatin1String("texts and calls");
    const QDeadlineTimer wait(settles ? 20000 : 1500);
    while (!m_station->settled() && !wait.hasExpired())
        QTest::qWait(20);
    QCOMPARE(m_station->settled(), settles);
    QCOMPARE(m_station->textAlarms().isEmpty(), delivered == 2);
    const QStringList got = m_station->abandonForQuit();
    QCOMPARE(got.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
    QCOMPARE(linesOf(said), lines);
    QCOMPARE(m_modem->delivered().size(), delivered);
    QVERIFY(m_station->settled());
    QVERIFY(m_station->textAlarms().isEmpty());
    QVERIFY(m_station->callAlarmNames().isEmpty());
    // The station ends at once: the hang-up was written out before.
    m_station.reset();
    if (how == QLatin1String("call under way")) {
        DOZ_TRY_VERIFY_WITH_TIMEOUT(m_modem->commands().contains("AT+CHUP"), 5000);
        QCOMPARE(countStarting(m_modem->commands(), "ATD"), 1);
    } else {
        QTest::qWait(100);
        QCOMPARE(countStarting(m_modem->commands(), "ATD"), 0);
        QVERIFY(!m_modem->commands().contains("AT+CHUP"));
    }
}

// The quit names what became of each call that waits: dialled and not
// answered, with how many calls went out (it said "not made"), answered
// without the modem's audio, or never dialled; in the station's language.
void TestGsmModem::quitSaysWhatBecameOfTheCalls_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("how");     // the phone: "unanswered", "silent" (answered, no audio), "never" dialled
    QTest::addColumn<int>("dials");       // the quit begins as this call is dialled (0: before the alarm)
    QTest::addColumn<QString>("source");  // the line, before its translation
    QTest::addColumn<QStringList>("args"); // after the phone and the alarm
    QTest::addColumn<QString>("english");
    const QString notAnswered = QStringLiteral(
        "Voice call to phone %1 for %2 not answered (calls made: %3); no further call: the station quits");
    const QString notHeard = QStringLiteral("Voice call to phone %1 for %2 not heard (calls made: %3, without audio "
                                            "from the modem: %4); no further call: the station quits");
    const QString notMade = QStringLiteral("Voice call to phone %1 for %2 not made: the station quits");
    for (int language : {0, 1, 2}) {
        const char *name = language == 0 ? "English" : language == 1 ? "Ukrainian" : "Russian";
        QTest::addRow("%s, dialled once, not answered", name)
            << language << QStringLiteral("unanswered") << 1 << notAnswered << QStringList{QStringLiteral("1")}
            << QStringLiteral("Voice call to phone 1 for W3 not answered (calls made: 1); no further call: the "
                              "station quits");
        QTest::addRow("%s, dialled twice, not answered", name)
            << language << QStringLiteral("unanswered") << 2 << notAnswered << QStringList{QStringLiteral("2")}
            << QStringLiteral("Voice call to phone 1 for W3 not answered (calls made: 2); no further call: the "
                              "station quits");
        QTest::addRow("%s, answered without audio", name)
            << language << QStringLiteral("silent") << 1 << notHeard
            << QStringList{QStringLiteral("1"), QStringLiteral("1")}
            << QStringLiteral("Voice call to phone 1 for W3 not heard (calls made: 1, without audio from the modem: "
                              "1); no further call: the station quits");
        QTest::addRow("%s, never dialled", name)
            << language << QStringLiteral("never") << 0 << notMade << QStringList()
            << QStringLiteral("Voice call to phone 1 for W3 not made: the station quits");
    }
}

void TestGsmModem::quitSaysWhatBecameOfTheCalls()
{
    QFETCH(int, language);
    QFETCH(QString, how);
    QFETCH(int, dials);
    QFETCH(QString, source);
    QFETCH(QStringList, args);
    const StationLanguage station(language);
    GsmModem::Timings t = m_timings;
    t.audioSilence = 1500;
    m_station->setTimings(t);
    if (how == QLatin1String("unanswered"))
        m_modem->setAnswer("1111", ScriptedModem::NeverAnswers);
    if (how == QLatin1String("silent"))
        m_modem->limitAudioFrames(0);
    QVERIFY(connectModem(QStringLiteral("1"), 0, 1));
    int dialled = 0;
    connect(m_station.get(), &GsmModem::commandWritten, m_station.get(), [&](const QByteArray &bytes) {
        if (bytes.startsWith("ATD") && ++dialled == dials)
            m_station->beginQuit(); // the call under way goes on, no other is dialled
    });
    if (dials == 0)
        m_station->beginQuit();
    m_station->notifyAlarm(QStringLiteral("W3"), kNoSms, true);
    DOZ_TRY_VERIFY2_WITH_TIMEOUT(m_station->settled() && m_station->callState() == GsmModem::CallIdle,
                                 "the call under way to end", 20000);
    QCOMPARE(m_modem->commands().count("ATD1111;"), dials);
    QCOMPARE(m_station->callAlarmNames(), QStringList{QStringLiteral("W3")});
    QString expected = QCoreApplication::translate("GsmModem", source.toUtf8().constData())
                           .arg(QStringLiteral("1"), QStringLiteral("W3"));
    for (const QString &arg : std::as_const(args))
        expected = expected.arg(arg);
    QCOMPARE(m_station->abandonForQuit(), QStringList{expected});
    QFETCH(QString, english);
    if (language == 0)
        QCOMPARE(expected, english);
    else
        QVERIFY2(!expected.startsWith(QLatin1String("Voice call")), qPrintable(expected));
}

// A text too long for one message loses the middle of its node path, never
// what happened: in English, Ukrainian and Russian, in the GSM alphabet and in
// UCS2 (a loop's label "Шлейф №3" alone makes a text UCS2, and so does a "`",
// which the GSM alphabet lacks), as the phone gets it. In the GSM alphabet the
// message is counted in septets: "\\" between the path's names and "[", "]",
// "{", "}", "|", "~", "^" take two.
void TestGsmModem::cutTextsKeepWhatHappened_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("phrases");
    QTest::addColumn<bool>("ucs2");
    const QString uk = QString::fromUtf8("Склад номер один на вулиці Довгій, будинок 15, корпус 3\\Шлюз");
    const QString ru = QString::fromUtf8("Склад номер один на улице Долгой, дом 15, корпус 3\\Шлюз");
    const QString en = QStringLiteral("Warehouse number one on Long Street, house 15, block 3\\Gate");
    const QString longEn = en + QStringLiteral("\\") + en;
    const QString temp = QStringLiteral(" Temperature went beyond;");
    const QString label = QString::fromUtf8(" Шлейф №3;");
    QTest::newRow("English, ASCII, whole") << 0 << en << QStringLiteral(" Loop #3;") + temp << false;
    QTest::newRow("English, ASCII, cut") << 0 << longEn + longEn << QStringLiteral(" Loop #3;") + temp << false;
    const QString brackets = QStringLiteral("Kyiv[1]\\Rack{A}\\Shelf|2|\\Box~3^\\");
    QTest::newRow("English, brackets, cut") << 0 << brackets.repeated(6) + QStringLiteral("Gate")
                                            << QStringLiteral(" Loop #3;") + temp << false;
    QTest::newRow("Russian, brackets, cut") << 2 << brackets.repeated(6) + QStringLiteral("Gate") << label + temp << true;
    QTest::newRow("English, a backtick") << 0 << QStringLiteral("Hall `B`\\Gate") << QStringLiteral(" Loop #3;") + temp
                                         << true;
    QTest::newRow("English, Cyrillic path") << 0 << uk << QStringLiteral(" Loop #3;") + temp << true;
    QTest::newRow("Ukrainian") << 1 << uk << label + temp << true;
    QTest::newRow("Ukrainian, Latin path") << 1 << en << label + temp << true;
    QTest::newRow("Russian") << 2 << ru << label + temp << true;
}

void TestGsmModem::cutTextsKeepWhatHappened()
{
    QFETCH(int, language);
    QFETCH(QString, path);
    QFETCH(QString, phrases);
    QFETCH(bool, ucs2);
    const StationLanguage station(language);
    QVERIFY(connectModem(QStringLiteral("1"), 1, 0));
    NotificationSettings s;
    s.stubMask3 = s.extTempMask = NotificationSettings::NotifySms;
    XelAlarmNames names; // a controller known by its link: the loop is named by its label
    names.lastAlarmLoop = 2;
    const AlarmTexts::AlarmSms sms =
        AlarmTexts::xelAlarmSms(path, XelAlarms::LoopBit | XelAlarms::TemperatureBit, s, names);
    QCOMPARE(sms.phrases, phrases);
    QSignalSpy idle(m_station.get(), &GsmModem::idle);
    m_station->notifyAlarm(path, sms, false);
    DOZ_TRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 10000);
    QCOMPARE(m_modem->delivered().size(), 1);
    const QString text = m_modem->delivered().first().text;
    QCOMPARE(m_modem->commands().contains("AT+CSCS=\"UCS2\""), ucs2);
    const QString whole = QStringLiteral("ALARM ") + path + QStringLiteral(": ") + phrases;
    const int limit = ucs2 ? AlarmTexts::SmsUcs2Length : AlarmTexts::SmsLength;
    // What the text takes of the message: septets, or UCS2 characters.
    const auto units = [ucs2](const QString &t) {
        int n = int(t.size());
        if (!ucs2)
            n += int(std::count_if(t.begin(), t.end(), [](QChar c) { return QStringLiteral("^{}\\[~]|").contains(c); }));
        return n;
    };
    if (units(whole) <= limit) {
        QCOMPARE(text, whole);
        return;
    }
    // The room is used, but for a septet a character of two may leave.
    QVERIFY2(units(text) == limit || (!ucs2 && units(text) == limit - 1), qPrintable(text));
    // What happened, whole; the path's start and end; its middle gave way.
    QVERIFY2(text.endsWith(QStringLiteral(": ") + phrases), qPrintable(text));
    const QString mark = ucs2 ? QString(QChar(0x2026)) : QStringLiteral("...");
    const int cut = int(text.indexOf(mark));
    QVERIFY(cut > 6);
    QVERIFY(path.startsWith(text.mid(6, cut - 6)));
    const QString rest = text.mid(cut + mark.size());
    QVERIFY(path.endsWith(rest.left(rest.size() - 2 - phrases.size())));
}

QTEST_MAIN(TestGsmModem)
#include "tst_gsmmodem.moc"
