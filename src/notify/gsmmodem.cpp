#include "notify/gsmmodem.h"

#include <QDebug>
#include <QIODevice>
#include <QRegularExpression>
#include <QTimer>

#include "notify/alarmtexts.h"
#include "notify/controlchars.h"

namespace {

// Ends a text entry the modem may have begun ("> " shown, text not ended).
const QByteArray kEscape(ModemEscape::Byte);

// A modem's reply as it goes into a line of the live log.
QString replyForLog(const QString &text)
{
    return logExcerpt(text, 200);
}

} // namespace

GsmModem::GsmModem(NotificationSettings &settings, PortOpener opener, QObject *parent)
    : QObject(parent), m_settings(settings), m_opener(std::move(opener))
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &GsmModem::onTimeout);
    m_audioWatch = new QTimer(this);
    m_audioWatch->setSingleShot(true);
    connect(m_audioWatch, &QTimer::timeout, this, &GsmModem::onAudioSilence);
    m_messageReader = new MessageFileReader(this);
    connect(m_messageReader, &MessageFileReader::finished, this, &GsmModem::messageFileRead);
    // The others of a storm, told when it ends.
    connect(&m_noModem, &StormTally::stormEnded, this, [this](quint64 more, const QStringList &names) {
        report(tr("Further alarms without SMS or call: %1 (%2); no modem is connected")
                   .arg(QString::number(more), logNames(more, names)));
    });
    setTimings(m_timings);
}

void GsmModem::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_noModem.setIntervals(timings.stormQuiet, timings.stormLongest);
}

void GsmModem::setMaxWaitingBytes(qint64 bytes)
{
    m_maxWaitingBytes = qMax<qint64>(0, bytes);
}

qint64 GsmModem::textBytes(const QString &alarm, const AlarmTexts::AlarmSms &sms)
{
    // The texts in UTF-16 (the alarm, its parts and the text fitted from
    // them), the item's own size, its date and its share of the list.
    const qsizetype text = AlarmTexts::smsBody(sms).size();
    return qint64(sizeof(SmsItem)) + 2 * (alarm.size() + sms.path.size() + sms.phrases.size() + text) + 64;
}

GsmModem::~GsmModem() = default;

void GsmModem::closePort(QIODevice *&port)
{
    if (!port)
        return;
    port->disconnect(this);
    port->close();
    port->deleteLater();
    port = nullptr;
}

bool GsmModem::connectPorts()
{
    closeAll();
    const ModemInfo *modem = m_settings.savedModem;
    if (modem && !modem->atPortName.isEmpty() && !modem->pcuiPortName.isEmpty() && !modem->audioPortName.isEmpty()) {
        m_atName = modem->atPortName;
        m_at = m_opener(modem->atPortName, this);
        m_status = m_at ? m_opener(modem->pcuiPortName, this) : nullptr;
        m_audio = m_status ? m_opener(modem->audioPortName, this) : nullptr;
    }
    if (!m_at || !m_status || !m_audio) {
        qWarning() << "GsmModem" << "the modem's ports did not open"
                   << (modem ? modem->atPortName : QString()) << (modem ? modem->pcuiPortName : QString())
                   << (modem ? modem->audioPortName : QString());
        closePort(m_at);
        closePort(m_status);
        closePort(m_audio);
        m_settings.modemConnected = false;
        emit connectionChanged(false);
        return false;
    }
    connect(m_at, &QIODevice::readyRead, this, &GsmModem::onAtData);
    connect(m_status, &QIODevice::readyRead, this, &GsmModem::onStatusData);
    connect(m_audio, &QIODevice::readyRead, this, &GsmModem::onAudioData);
    for (QIODevice *port : {m_at, m_status, m_audio})
        watchPort(port);
    m_away = false;
    m_callState = CallIdle;
    m_settings.modemConnected = true;
    emit connectionChanged(true);
    // The modem may still be in a text entry that the station began before it
    // went away (the ports closed between "AT+CMGS" and the text): ESC ends it,
    // else every command would become part of a text. Then no echo from here on
    // (the search turns it off too, but a modem may have been restarted since);
    // texts queued before a disconnection go out after.
    m_busy = true;
    escapeThen([this] {
        startStep(SmsEchoOff, m_timings.textMode);
        writeAt("ATE0\r\n");
    });
    return true;
}

void GsmModem::escapeThen(std::function<void()> next)
{
    writeAt(kEscape);
    m_afterEscape = std::move(next);
    startStep(SmsEscape, m_timings.escapeSettle);
}

void GsmModem::finishConnecting()
{
    m_timer->stop();
    m_smsState = SmsIdle;
    m_busy = false;
    emit atPortFree();
    resume();
}

void GsmModem::disconnectPorts()
{
    // Switched off: later alarms are not kept for a modem that may never come.
    // What waits already is held for the next connection, and the operator
    // reads which alarms' texts and calls that is.
    m_away = false;
    // A call of the station's is not left up without its message.
    endCallUnderWay();
    closeAll();
    const QStringList texts = textAlarms();
    if (!texts.isEmpty())
        report(tr("GSM modem switched off: the SMS for %1 wait until it is connected again")
                   .arg(texts.join(QStringLiteral(", "))));
    const QStringList calls = callAlarmNames();
    if (!calls.isEmpty())
        report(tr("GSM modem switched off: the voice calls for %1 wait until it is connected again")
                   .arg(calls.join(QStringLiteral(", "))));
}

void GsmModem::closeAll()
{
    const bool wasConnected = m_at || m_status || m_audio;
    ++m_atRequest;
    keepTextUnderWay();
    m_afterEscape = nullptr;
    m_timer->stop();
    m_busy = false;
    m_smsState = SmsIdle;
    // A call cut off is made again when the modem is back, for the alarms
    // that armed it meanwhile too.
    for (int i = 0; i < 3; ++i)
        mergeLaterCallAlarms(i);
    m_callState = CallIdle;
    m_audioWatch->stop();
    m_atReader.clear();
    m_statusReader.clear();
    closePort(m_at);
    closePort(m_audio);
    closePort(m_status);
    m_settings.modemConnected = false;
    if (wasConnected) {
        emit connectionChanged(false);
        emit atPortFree();
    }
}

bool GsmModem::releaseAtPort()
{
    ++m_atRequest; // an AT port still on its way is not wanted now
    if (!m_at)
        return true;
    if (m_busy)
        return false; // a text or a call is under way: the port is lent when it ends
    m_timer->stop();
    m_smsState = SmsIdle;
    m_atReader.clear();
    closePort(m_at);
    return true;
}

void GsmModem::watchPort(QIODevice *port)
{
    // Our own closes disconnect first: a port that closes while connected
    // failed. It is looked at once its close has finished.
    connect(port, &QIODevice::aboutToClose, this, [this, port] {
        QTimer::singleShot(0, this, [this, watched = QPointer<QIODevice>(port)] {
            if (watched && !watched->isOpen() && (watched == m_at || watched == m_status || watched == m_audio))
                onPortClosed();
        });
    });
}

void GsmModem::onPortClosed()
{
    // Only a port that failed closes without us: the modem is gone.
    if (!m_at && !m_status && !m_audio)
        return;
    if (m_textUnderWay) {
        lose(tr("GSM modem lost: its ports closed while the SMS for %1 was under way. "
                "It waits with the other texts until the modem is connected again")
                 .arg(m_current.alarm));
    } else if (m_callState != CallIdle && m_lastCalledPhone > 0) {
        lose(tr("GSM modem lost: its ports closed during the call to phone %1 for %2. "
                "The call is made again when the modem is connected again")
                 .arg(m_lastCalledPhone)
                 .arg(callAlarms(m_lastCalledPhone - 1)));
    } else {
        lose(tr("GSM modem lost: its ports closed. Texts wait until it is connected again"));
    }
}

void GsmModem::lose(const QString &line)
{
    // The modem is expected back: the texts and calls of alarms raised
    // meanwhile wait for it with the others. The log file gets the live
    // log's line, with the alarm it names.
    report(line);
    m_away = true;
    closeAll();
    emit portLost();
}

void GsmModem::resume()
{
    if (!m_at || m_busy)
        return;
    if (!m_queue.isEmpty()) {
        sendNextSms();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (m_callPending[i] > 0) {
            choicePhone();
            return;
        }
    }
}

bool GsmModem::reopenAtPort()
{
    if (m_at)
        return true;
    if (!m_status || m_atName.isEmpty())
        return false;
    if (!m_openerAway)
        return takeAtPort(m_opener(m_atName, this));
    if (m_atAwaited == m_atRequest)
        return true; // asked for already
    const int request = ++m_atRequest;
    m_atAwaited = request;
    m_openerAway(m_atName, this, [this, request](QIODevice *port) {
        if (request == m_atAwaited)
            m_atAwaited = -1;
        if (request != m_atRequest || m_at || !m_status) {
            // Lent again, or the modem was disconnected meanwhile.
            if (port) {
                port->close();
                port->deleteLater();
            }
            return;
        }
        takeAtPort(port);
    });
    return true;
}

bool GsmModem::takeAtPort(QIODevice *port)
{
    if (!port) {
        qWarning() << "GsmModem" << "the AT port did not open again" << m_atName;
        lose(tr("GSM modem lost: its AT port did not open again after the modem search. "
                "Texts and calls wait until it is connected again"));
        return false;
    }
    port->setParent(this);
    m_at = port;
    connect(m_at, &QIODevice::readyRead, this, &GsmModem::onAtData);
    watchPort(m_at);
    // Texts and calls of alarms raised while the port was lent go out now.
    QTimer::singleShot(0, this, &GsmModem::resume);
    return true;
}

// ---- SMS ------------------------------------------------------------------------

bool GsmModem::isPhoneNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\+?[0-9]{1,20}$"));
    return re.match(text).hasMatch();
}

QString GsmModem::normalisedPhone(const QString &text)
{
    QString out = text.trimmed();
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('-'));
    return out;
}

bool GsmModem::usablePhone(int phone, const QString &alarm)
{
    const QString number = m_settings.phone(phone);
    if (number.isEmpty())
        return false;
    if (!isPhoneNumber(number)) {
        // Said once per number, not at every alarm.
        const QString key = QString::number(phone) + QLatin1Char(':') + number;
        if (!m_badNumbersReported.contains(key)) {
            m_badNumbersReported.insert(key);
            qWarning() << "GsmModem" << "phone" << phone + 1 << "is not a phone number and is skipped";
            emit generalMessage(tr("Phone number %1 is not valid (digits and one leading \"+\"): "
                                   "it gets no SMS and no call, the first time for %2")
                                    .arg(phone + 1)
                                    .arg(alarm));
        }
        return false;
    }
    return true;
}

bool GsmModem::smsEligible(int phone)
{
    return (m_settings.phoneMask(phone) & NotificationSettings::NotifySms) && usablePhone(phone, m_current.alarm);
}

bool GsmModem::wantsModem(const QString &sms, bool armCalls) const
{
    for (int i = 0; i < 3; ++i) {
        if (m_settings.phone(i).isEmpty())
            continue;
        const quint32 mask = m_settings.phoneMask(i);
        if ((!sms.isEmpty() && (mask & NotificationSettings::NotifySms))
            || (armCalls && (mask & NotificationSettings::NotifyCall)))
            return true;
    }
    return false;
}

void GsmModem::notifyAlarm(const QString &alarm, const AlarmTexts::AlarmSms &sms, bool armCalls,
                           const QDateTime &raised)
{
    SmsItem item;
    item.alarm = alarm;
    item.parts = sms;
    item.text = AlarmTexts::smsBody(sms);
    item.raised = raised;
    notifyItem(item, armCalls);
}

void GsmModem::notifyItem(SmsItem item, bool armCalls)
{
    const QString &alarm = item.alarm;
    if (!isReady() && !m_away) {
        // Never connected in this run, or switched off: nothing waits for a
        // modem that may never come, and the operator hears of it.
        if (wantsModem(item.text, armCalls) && m_noModem.add(1, alarm))
            report(tr("No SMS or call for %1: no modem is connected").arg(alarm));
        return;
    }
    if (armCalls) {
        AlarmTexts::armVoiceCalls(m_settings, m_callPending);
        for (int i = 0; i < 3; ++i) {
            if (m_callPending[i] <= 0)
                continue;
            if (!usablePhone(i, alarm)) {
                m_callPending[i] = 0; // only digits with one leading "+" reach a command
                clearCallAlarms(i);
            } else if (callUnderWay(i)) {
                // The call under way was dialled for earlier alarms: this one
                // is told by a call after it.
                m_armedDuringCall[i] = true;
                listCallAlarm(m_laterCallAlarms[i], alarm);
            } else {
                listCallAlarm(m_callAlarms[i], alarm);
            }
        }
    }
    if (!item.text.isEmpty())
        queueItem(item);
    else if (armCalls && !m_busy && m_at)
        choicePhone(); // a running cycle (or the AT port's return) serves the armed calls
}

bool GsmModem::queueItem(SmsItem item)
{
    item.bytes = textBytes(item.alarm, item.parts);
    if (m_waitingBytes + item.bytes > m_maxWaitingBytes) {
        // The texts that wait keep their places: the new one is the one told.
        report(tr("SMS for %1 not sent: too many alarm texts are waiting").arg(item.alarm));
        return false;
    }
    if (!item.raised.isValid())
        item.raised = QDateTime::currentDateTime();
    item.fromPhone = 0;
    m_waitingBytes += item.bytes;
    m_queue.append(item);
    sendNextSms();
    return true;
}

void GsmModem::enqueueFront(const SmsItem &item)
{
    m_waitingBytes += item.bytes;
    m_queue.prepend(item);
}

GsmModem::SmsItem GsmModem::dequeue()
{
    SmsItem item = m_queue.takeFirst();
    m_waitingBytes -= item.bytes;
    return item;
}

void GsmModem::sendNextSms()
{
    if (m_queue.isEmpty() || m_busy || !m_at)
        return;
    m_busy = true;
    m_current = dequeue();
    // Held (the modem away or switched off, calls before it): the text says
    // when its alarm was raised, and the path gives way to that.
    if (!m_current.parts.isEmpty()) {
        const bool late = m_current.raised.msecsTo(QDateTime::currentDateTime()) > m_timings.lateText;
        m_current.tail = late ? AlarmTexts::raisedTail(m_current.raised) : QString();
        m_current.text = AlarmTexts::smsBody(m_current.parts, m_current.tail);
    }
    m_textUnderWay = true;
    m_smsPhone = -1;
    m_ucs2 = AlarmTexts::smsNeedsUcs2(m_current.text);
    startStep(SmsTextMode, m_timings.textMode);
    writeAt("AT+CMGF=1\r\n");
}

void GsmModem::keepTextUnderWay()
{
    if (!m_textUnderWay)
        return;
    m_textUnderWay = false;
    // The phones the text has not reached yet (the one under way among them:
    // a text the modem took without confirming it may reach that phone twice).
    SmsItem rest = m_current;
    if (m_smsPhone >= 0)
        rest.fromPhone = m_smsState == SmsPause ? m_smsPhone + 1 : m_smsPhone;
    if (rest.fromPhone > 2)
        return;
    qDebug() << "GsmModem" << "the text under way waits again" << rest.alarm << "from phone" << rest.fromPhone + 1;
    enqueueFront(rest);
}

QStringList GsmModem::textAlarms() const
{
    // Thousands may wait: each looked up once.
    QStringList alarms;
    QSet<QString> listed;
    const auto list = [&alarms, &listed](const QString &alarm) {
        if (!listed.contains(alarm)) {
            listed.insert(alarm);
            alarms.append(alarm);
        }
    };
    if (m_textUnderWay)
        list(m_current.alarm);
    for (const SmsItem &item : m_queue)
        list(item.alarm);
    return alarms;
}

QStringList GsmModem::callAlarmNames() const
{
    QStringList alarms;
    for (int i = 0; i < 3; ++i) {
        if (m_callPending[i] <= 0 && !callUnderWay(i))
            continue;
        for (const QStringList *list : {&m_callAlarms[i], &m_laterCallAlarms[i]}) {
            for (const QString &alarm : *list) {
                if (!alarms.contains(alarm))
                    alarms.append(alarm);
            }
        }
    }
    return alarms;
}

void GsmModem::beginQuit()
{
    m_quitting = true;
}

bool GsmModem::settled() const
{
    // Without the AT port nothing goes out; with it, a text or a call under
    // way, or a text that waits, is still on its way.
    if (!m_at || !m_status)
        return true;
    return !m_busy && m_queue.isEmpty();
}

int GsmModem::endCallUnderWay()
{
    if (m_callState == CallIdle || m_callState == CallHangingUp || m_lastCalledPhone <= 0)
        return -1;
    writeAt("AT+CHUP\r");
    if (m_at)
        m_at->waitForBytesWritten(500);
    m_audioWatch->stop();
    m_callState = CallIdle;
    return m_lastCalledPhone - 1;
}

QStringList GsmModem::abandonForQuit()
{
    m_quitting = true;
    m_timer->stop();
    m_audioWatch->stop();
    QStringList lines;
    const auto tell = [this, &lines](const QString &line) {
        lines.append(line);
        report(line);
    };
    // A call the station made is ended by the station, not cut off by the
    // modem's port closing in the middle of the message.
    const int hungUp = endCallUnderWay();
    if (hungUp >= 0) {
        tell(tr("Voice call to phone %1 for %2 hung up: the station quits")
                 .arg(QString::number(hungUp + 1), m_callAlarms[hungUp].join(QStringLiteral(", "))));
        // The alarms raised during it were to have a call after it.
        m_callAlarms[hungUp] = m_laterCallAlarms[hungUp];
        m_laterCallAlarms[hungUp].clear();
    }
    for (int i = 0; i < 3; ++i) {
        if ((i != hungUp && m_callPending[i] <= 0))
            continue;
        // What became of the calls dialled for it already: none answered
        // (some perhaps answered without the modem's audio), or none made.
        const int dialled = i == hungUp ? 0 : m_dials[i];
        mergeLaterCallAlarms(i);
        if (m_callAlarms[i].isEmpty())
            continue;
        const QString phone = QString::number(i + 1);
        const QString alarms = m_callAlarms[i].join(QStringLiteral(", "));
        if (dialled > 0 && m_unheard[i] > 0)
            tell(tr("Voice call to phone %1 for %2 not heard (calls made: %3, without audio from the modem: %4); "
                    "no further call: the station quits")
                     .arg(phone, alarms, QString::number(dialled), QString::number(m_unheard[i])));
        else if (dialled > 0)
            tell(tr("Voice call to phone %1 for %2 not answered (calls made: %3); no further call: the station quits")
                     .arg(phone, alarms, QString::number(dialled)));
        else
            tell(tr("Voice call to phone %1 for %2 not made: the station quits").arg(phone, alarms));
    }
    for (int i = 0; i < 3; ++i) {
        m_callPending[i] = 0;
        clearCallAlarms(i);
    }
    // The texts: the one under way for the phones it has not reached, and
    // those that wait.
    keepTextUnderWay();
    for (const SmsItem &item : std::as_const(m_queue)) {
        QStringList phones;
        for (int phone = qMax(item.fromPhone, 0); phone < 3; ++phone) {
            if ((m_settings.phoneMask(phone) & NotificationSettings::NotifySms)
                && isPhoneNumber(m_settings.phone(phone)))
                phones.append(QString::number(phone + 1));
        }
        if (!phones.isEmpty())
            tell(tr("SMS for %1 to phone %2 not sent: the station quits")
                     .arg(item.alarm, phones.join(QStringLiteral(", "))));
    }
    m_queue.clear();
    m_waitingBytes = 0;
    m_textUnderWay = false;
    m_busy = false;
    m_smsState = SmsIdle;
    return lines;
}

void GsmModem::writeAt(const QByteArray &bytes)
{
    if (!m_at)
        return;
    m_at->write(bytes);
    emit commandWritten(bytes);
}

void GsmModem::startStep(SmsState state, int ms)
{
    m_smsState = state;
    m_timer->start(ms);
}

void GsmModem::numberCommandFrom(int firstPhone)
{
    for (int phone = qMax(firstPhone, 0); phone < 3; ++phone) {
        if (!smsEligible(phone))
            continue;
        m_smsPhone = phone;
        startStep(SmsState(SmsNumber1 + phone), m_timings.number);
        writeAt(numberCommand(phone));
        return;
    }
    voiceStep();
}

void GsmModem::voiceStep()
{
    m_timer->stop();
    m_smsState = SmsIdle;
    m_smsPhone = -1;
    m_textUnderWay = false;
    choicePhone();
}

void GsmModem::phoneDone()
{
    // The phone under way is done with (reached, refused or given up): the
    // next one, and after the last the calls.
    const int next = m_smsPhone + 1;
    m_current.fromPhone = next;
    numberCommandFrom(next);
}

void GsmModem::textDropped(const QString &line)
{
    // The text reaches no phone: the alarm's calls still follow.
    report(line);
    voiceStep();
}

QByteArray GsmModem::numberCommand(int phone) const
{
    const QString number = m_settings.phone(phone);
    // In UCS2 the number is a text parameter as well: hex.
    return "AT+CMGS=\"" + (m_ucs2 ? AlarmTexts::ucs2Hex(number) : number.toLatin1()) + "\"\r";
}

QByteArray GsmModem::bodyBytes() const
{
    if (!m_ucs2)
        return m_current.text.toLatin1();
    QString body = m_current.text;
    while (body.endsWith(QChar(0x0D)) || body.endsWith(QChar(0x1A)))
        body.chop(1);
    return AlarmTexts::ucs2Hex(body) + "\x1A\r";
}

void GsmModem::report(const QString &line)
{
    qWarning() << "GsmModem" << line;
    emit generalMessage(line);
}

void GsmModem::onAtData()
{
    if (!m_at)
        return;
    const QList<AtReplyReader::Reply> replies = m_atReader.feed(m_at->readAll());
    for (const AtReplyReader::Reply &reply : replies) {
        if (!m_at)
            return; // a reply closed the port
        handleAtReply(reply);
    }
}

void GsmModem::textModeDone()
{
    // The modem keeps its character set across connections and restarts of
    // the station (and another program may have set it): every text sets the
    // one it needs.
    startStep(SmsCharset, m_timings.textMode);
    writeAt(m_ucs2 ? QByteArray("AT+CSCS=\"UCS2\"\r") : QByteArray("AT+CSCS=\"IRA\"\r"));
}

void GsmModem::charsetDone()
{
    // The data coding scheme, kept by the modem as well: 8 = UCS2, 0 = the
    // default alphabet.
    startStep(SmsCoding, m_timings.textMode);
    writeAt(m_ucs2 ? QByteArray("AT+CSMP=17,167,0,8\r") : QByteArray("AT+CSMP=17,167,0,0\r"));
}

void GsmModem::ucs2Refused(const QString &reply)
{
    // A modem without UCS2 still takes the GSM alphabet: the text goes
    // transliterated ("Shleif No.1" for "Шлейф №1") rather than not at all.
    m_ucs2 = false;
    m_current.text = AlarmTexts::smsBodyInGsm(m_current.parts, m_current.tail);
    report(tr("SMS for %1: the modem refused the UCS2 character set (%2); the text goes in the GSM "
              "alphabet, its letters transliterated")
               .arg(m_current.alarm, replyForLog(reply)));
    startStep(SmsCharset, m_timings.textMode);
    writeAt(QByteArray("AT+CSCS=\"IRA\"\r"));
}

void GsmModem::handleAtReply(const AtReplyReader::Reply &reply)
{
    const AtReplyReader::Kind kind = reply.kind;
    if (kind == AtReplyReader::Ignored)
        return; // an echo or an unsolicited line
    if (kind == AtReplyReader::Prompt) {
        if (m_smsState >= SmsNumber1 && m_smsState <= SmsNumber3) {
            startStep(SmsBody, m_timings.body);
            writeAt(bodyBytes());
        } else if (m_smsState != SmsBody) {
            // A prompt nobody waits for (it came after its time-out): the
            // modem would take every later command as text.
            qWarning() << "GsmModem" << "a text prompt came late; the text entry is ended";
            writeAt(kEscape);
        }
        return;
    }
    if (m_smsState == SmsEscape)
        return; // the answer to something before the ESC, or to the ESC itself
    if (m_callState == CallDialling && (kind == AtReplyReader::CallRefused || kind == AtReplyReader::Error)) {
        qDebug() << "GsmModem" << "dial refused" << reply.text;
        m_callState = CallIdle;
        attemptEnded(false);
        return;
    }
    switch (m_smsState) {
    case SmsEchoOff:
        if (kind == AtReplyReader::Ok || kind == AtReplyReader::Error)
            finishConnecting();
        break;
    case SmsTextMode:
        if (kind == AtReplyReader::Error) {
            textDropped(tr("SMS for %1 not sent: the modem refused the text mode (%2)")
                            .arg(m_current.alarm, replyForLog(reply.text)));
        } else if (kind == AtReplyReader::Ok) {
            textModeDone();
        }
        break;
    case SmsCharset:
        if (kind == AtReplyReader::Ok) {
            charsetDone();
        } else if (kind == AtReplyReader::Error) {
            if (m_ucs2) {
                ucs2Refused(reply.text);
            } else {
                // Nothing more to try: the text goes as it is (a refusal of
                // the number or the text is said in the live log).
                charsetDone();
            }
        }
        break;
    case SmsCoding:
        if (kind == AtReplyReader::Ok || kind == AtReplyReader::Error)
            numberCommandFrom(m_current.fromPhone); // a modem that sets the coding itself may refuse it
        break;
    case SmsNumber1:
    case SmsNumber2:
    case SmsNumber3:
    case SmsBody:
        if (kind == AtReplyReader::SmsSent && m_smsState == SmsBody) {
            emit smsConfirmed(m_smsPhone + 1);
            startStep(SmsPause, m_timings.sentPause);
        } else if (kind == AtReplyReader::Error) {
            report(tr("SMS for %1 to phone %2 refused by the modem: %3")
                       .arg(m_current.alarm, QString::number(m_smsPhone + 1), replyForLog(reply.text)));
            phoneDone();
        }
        break;
    default:
        break; // "OK" after "+CMGS:" and replies to call commands
    }
}

void GsmModem::onTimeout()
{
    switch (m_smsState) {
    case SmsEscape:
        if (m_afterEscape) {
            const std::function<void()> next = std::move(m_afterEscape);
            m_afterEscape = nullptr;
            next();
        }
        return;
    case SmsPause:
        phoneDone();
        return;
    case SmsEchoOff:
        // No reply to "ATE0": the modem may have taken it as text after all.
        escapeThen([this] { finishConnecting(); });
        return;
    case SmsNumber1:
    case SmsNumber2:
    case SmsNumber3:
    case SmsBody: {
        // The modem may be in its text entry (a prompt still on its way).
        report(tr("SMS for %1 to phone %2 not sent: no reply from the modem")
                   .arg(m_current.alarm, QString::number(m_smsPhone + 1)));
        const int next = m_smsPhone + 1;
        m_current.fromPhone = next;
        m_smsPhone = -1;
        escapeThen([this, next] { numberCommandFrom(next); });
        return;
    }
    case SmsTextMode:
    case SmsCharset:
    case SmsCoding:
        report(tr("SMS for %1 not sent: no reply from the modem").arg(m_current.alarm));
        m_textUnderWay = false;
        escapeThen([this] { voiceStep(); });
        return;
    default:
        break;
    }
    switch (m_callState) {
    case CallDialling:
        qWarning() << "GsmModem" << "the dialled call did not come up";
        hangUp();
        m_callAnswered = false;
        attemptEnded(false);
        break;
    case CallAnswered:
        refuseMessage(tr("its read has not ended after %1 s").arg(QString::number(m_timings.messageRead / 1000.0)));
        break;
    case CallOriginated:
    case CallPlaying:
        hangUp();
        break;
    case CallHangingUp:
        attemptEnded(m_callAnswered);
        break;
    default:
        break;
    }
}

// ---- voice calls -------------------------------------------------------------------

void GsmModem::choicePhone()
{
    if (!m_at) {
        m_busy = false;
        return;
    }
    // The station quits: a call would be cut in the middle of its message.
    if (m_quitting) {
        endCycleAndContinue();
        return;
    }
    // An unanswered call's phone is dialled again at once; after an answered
    // call the others waiting come first (a phone armed again during its call
    // waits its turn).
    int start = 0;
    if (m_lastCalledPhone > 0)
        start = m_searchAfterLast ? m_lastCalledPhone % 3 : m_lastCalledPhone - 1;
    for (int k = 0; k < 3; ++k) {
        const int i = (start + k) % 3;
        if (m_callPending[i] > 0) {
            if (!m_queue.isEmpty()) {
                // Texts that came meanwhile go before the next dial: an
                // alarm's text waits for the attempt under way at most, never
                // for a round of unanswered attempts (the calls follow it).
                m_busy = false;
                m_smsState = SmsIdle;
                m_timer->stop();
                sendNextSms();
                return;
            }
            qDebug() << "SELECT " << "choicePhone" << m_settings.phone(i);
            dial(i);
            return;
        }
    }
    m_lastCalledPhone = 0;
    endCycleAndContinue();
}

void GsmModem::endCycleAndContinue()
{
    m_busy = false;
    m_textUnderWay = false;
    m_smsState = SmsIdle;
    m_callState = CallIdle;
    m_timer->stop();
    emit idle();
    emit atPortFree();
    QTimer::singleShot(0, this, &GsmModem::sendNextSms);
}

void GsmModem::dial(int phone)
{
    ++m_dials[phone];
    m_lastCalledPhone = phone + 1;
    m_searchAfterLast = false;
    m_smsState = SmsIdle;
    m_busy = true;
    m_callAnswered = false;
    m_currentCallId = -1;
    m_callState = CallDialling;
    m_timer->start(m_timings.dialSetup);
    // Read while the phone rings: ready when it answers.
    readMessageFile();
    writeAt("ATD" + m_settings.phone(phone).toLatin1() + ";\r");
    qDebug() << "CALL PHONE!!! (2)" << m_settings.phone(phone) << "callATD";
}

void GsmModem::hangUp()
{
    m_audioWatch->stop();
    m_callState = CallHangingUp;
    m_timer->start(m_timings.callEnd);
    writeAt("AT+CHUP\r");
}

void GsmModem::attemptEnded(bool answered)
{
    m_timer->stop();
    m_audioWatch->stop();
    m_callState = CallIdle;
    const int i = m_lastCalledPhone - 1;
    m_searchAfterLast = answered;
    if (i >= 0 && i < 3 && m_callPending[i] > 0) {
        if (answered && m_armedDuringCall[i]) {
            // Alarms raised during the call: a call of their own, after the
            // other phones waiting, with its own attempts.
            m_callPending[i] = 1;
            m_dials[i] = 0;
            m_unheard[i] = 0;
            m_callAlarms[i].clear();
            mergeLaterCallAlarms(i);
        } else if (answered) {
            m_callPending[i] = 0;
            clearCallAlarms(i);
        } else if (m_callPending[i] + 1 > 3) {
            // Three attempts since the last alarm that armed the phone; an
            // alarm during the attempts gave it three more, so more calls
            // than three may have gone unanswered.
            report(tr("Voice call to phone %1 for %2 given up after %3 attempts")
                       .arg(i + 1)
                       .arg(callAlarms(i))
                       .arg(m_dials[i]));
            m_callPending[i] = 0;
            clearCallAlarms(i);
        } else {
            ++m_callPending[i];
        }
    }
    if (i >= 0 && i < 3) {
        if (m_callPending[i] > 0)
            mergeLaterCallAlarms(i); // the next attempt is for them as well
        else
            clearCallAlarms(i);
    }
    m_callAnswered = false;
    QTimer::singleShot(0, this, &GsmModem::choicePhone);
}

QString GsmModem::callAlarms(int phone) const
{
    if (phone < 0 || phone > 2)
        return QString();
    // A phone armed by many alarms before its call: the first few are named.
    const QStringList &all = m_callAlarms[phone];
    QString names = all.mid(0, ShownCallAlarms).join(QStringLiteral(", "));
    if (all.size() > ShownCallAlarms)
        names += QStringLiteral(" (+%1)").arg(all.size() - ShownCallAlarms);
    return names;
}

void GsmModem::listCallAlarm(QStringList &listed, const QString &alarm)
{
    if (!listed.contains(alarm))
        listed.append(alarm);
}

void GsmModem::clearCallAlarms(int phone)
{
    m_dials[phone] = 0;
    m_unheard[phone] = 0;
    m_callAlarms[phone].clear();
    m_laterCallAlarms[phone].clear();
    m_armedDuringCall[phone] = false;
}

bool GsmModem::callUnderWay(int phone) const
{
    return m_callState != CallIdle && m_lastCalledPhone == phone + 1;
}

void GsmModem::mergeLaterCallAlarms(int phone)
{
    for (const QString &alarm : std::as_const(m_laterCallAlarms[phone]))
        listCallAlarm(m_callAlarms[phone], alarm);
    m_laterCallAlarms[phone].clear();
    m_armedDuringCall[phone] = false;
}

int GsmModem::callIdAfter(const QString &line, int prefixEnd)
{
    const int comma = line.indexOf(QLatin1Char(','), prefixEnd);
    if (comma < 0)
        return -1;
    bool ok = false;
    const int id = line.mid(prefixEnd, comma - prefixEnd).trimmed().toInt(&ok);
    return ok ? id : -1;
}

void GsmModem::onStatusData()
{
    if (!m_status)
        return;
    const QList<AtReplyReader::Reply> lines = m_statusReader.feed(m_status->readAll());
    for (const AtReplyReader::Reply &line : lines) {
        if (!m_status)
            return;
        handleStatusLine(line.text);
    }
}

void GsmModem::handleStatusLine(const QString &line)
{
    if (line.startsWith(QLatin1String("^CEND:"))) {
        const int id = callIdAfter(line, 6);
        qDebug() << "onPCUIReadyRead" << "CEND" << id;
        if (m_callState != CallIdle && id == m_currentCallId && m_lastCalledPhone > 0) {
            if (m_callAnswered)
                qDebug() << "CEND";
            attemptEnded(m_callAnswered);
        }
        return;
    }
    if (line.startsWith(QLatin1String("^ORIG:")) && m_callState == CallDialling) {
        qDebug() << "ORIG";
        m_currentCallId = callIdAfter(line, 6);
        m_callState = CallOriginated;
        m_timer->start(m_timings.ringing);
        return;
    }
    if (line.startsWith(QLatin1String("^CONN:")) && m_callState == CallOriginated) {
        qDebug() << "CONN";
        if (callIdAfter(line, 6) != m_currentCallId)
            return;
        m_callAnswered = true;
        m_callState = CallAnswered;
        m_timer->stop();
        playOrRefuseMessage();
        return;
    }
}

void GsmModem::readMessageFile()
{
    // One read at a time: a file that hangs holds one thread, and its result,
    // when it comes, is the one waited for. Another file's read that has not
    // ended is followed by this one's when it ends.
    if (m_messageReader->reading() && m_messagePath == m_voicePath)
        return;
    m_messagePath = m_voicePath;
    m_messageDone = false;
    m_message = MessageFileReader::Result();
    m_messageReader->start(m_voicePath);
}

void GsmModem::messageFileRead(const QString &path, const MessageFileReader::Result &result)
{
    if (path != m_messagePath) {
        // An earlier file's: the one a call waits for is read now.
        if (m_callState != CallIdle && m_callState != CallHangingUp)
            readMessageFile();
        return;
    }
    m_messageDone = true;
    m_message = result;
    if (m_callState == CallAnswered)
        playOrRefuseMessage();
}

void GsmModem::playOrRefuseMessage()
{
    if (m_messagePath != m_voicePath)
        readMessageFile(); // another file since the dial
    if (!m_messageDone) {
        // The callee hears silence meanwhile, for a moment at most.
        m_timer->start(m_timings.messageRead);
        return;
    }
    switch (m_message.problem) {
    case MessageFileReader::Result::Failed:
        refuseMessage(qt_error_string(m_message.errorCode));
        return;
    case MessageFileReader::Result::NotRegular:
        refuseMessage(tr("not a regular file"));
        return;
    case MessageFileReader::Result::Read:
        break;
    }
    m_callState = CallPlaying;
    m_timer->start(m_timings.callEnd * 20); // a long message still ends
    // The message is paced by the modem's audio: when none comes, nobody
    // hears it and the modem would wait for the whole time above.
    m_audioWatch->start(m_timings.audioSilence);
    writeAt("AT^DDSETEX=2\r");
    m_messagePos = 0;
    writeMessageChunk();
}

void GsmModem::refuseMessage(const QString &why)
{
    // Hung up at once and counted as answered: the phone is not rung again
    // and again with silence.
    report(tr("Voice call to phone %1 for %2 hung up at once: the message file %3 cannot be read "
              "(%4); the call counts as answered")
               .arg(QString::number(m_lastCalledPhone), callAlarms(m_lastCalledPhone - 1), m_messagePath, why));
    m_callAnswered = true;
    hangUp();
}

void GsmModem::writeMessageChunk()
{
    const QByteArray &audio = m_message.audio;
    const QByteArray chunk = audio.mid(m_messagePos, AudioChunk);
    m_messagePos += chunk.size();
    if (m_audio && !chunk.isEmpty())
        m_audio->write(chunk);
}

void GsmModem::onAudioData()
{
    if (!m_audio)
        return;
    m_audio->readAll(); // the far end's audio is not kept
    if (m_callState != CallPlaying)
        return;
    m_audioWatch->start(m_timings.audioSilence);
    writeMessageChunk();
    if (m_messagePos >= m_message.audio.size())
        hangUp();
}

void GsmModem::onAudioSilence()
{
    if (m_callState != CallPlaying)
        return;
    // Answered, but the voice port sends nothing: the message does not play.
    // Hung up and counted as an attempt nobody heard; the next call or text
    // goes on.
    report(tr("Voice call to phone %1 for %2 hung up: no audio from the modem for %3 s")
               .arg(QString::number(m_lastCalledPhone), callAlarms(m_lastCalledPhone - 1),
                    QString::number(m_timings.audioSilence / 1000.0)));
    m_callAnswered = false;
    if (m_lastCalledPhone > 0)
        ++m_unheard[m_lastCalledPhone - 1];
    hangUp();
}
