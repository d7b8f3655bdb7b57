#include "notify/gsmmodem.h"

#include <QDebug>
#include <QIODevice>
#include <QRegularExpression>
#include <QTimer>

#include "notify/alarmtexts.h"

namespace {

bool isErrorLine(const QString &line)
{
    return line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive);
}

// Final results of a dial attempt that mean the call did not come up.
bool isCallRefused(const QString &line)
{
    return isErrorLine(line) || line == QLatin1String("NO CARRIER") || line == QLatin1String("BUSY")
           || line == QLatin1String("NO ANSWER") || line == QLatin1String("NO DIALTONE");
}

// Splits complete lines (ended by CR or LF) off the front of `buffer`; empty
// lines are dropped.
QStringList takeLines(QByteArray &buffer)
{
    QStringList lines;
    int start = 0;
    for (int i = 0; i < buffer.size(); ++i) {
        const char c = buffer.at(i);
        if (c == '\r' || c == '\n') {
            const QString line = QString::fromLatin1(buffer.mid(start, i - start)).trimmed();
            if (!line.isEmpty())
                lines.append(line);
            start = i + 1;
        }
    }
    buffer.remove(0, start);
    return lines;
}

} // namespace

GsmModem::GsmModem(NotificationSettings &settings, PortOpener opener, QObject *parent)
    : QObject(parent), m_settings(settings), m_opener(std::move(opener))
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &GsmModem::onTimeout);
}

GsmModem::~GsmModem()
{
    m_voiceFile.close();
}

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
    disconnectPorts();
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
    m_callState = CallIdle;
    m_settings.modemConnected = true;
    emit connectionChanged(true);
    // Texts queued before a disconnection go out now.
    QTimer::singleShot(0, this, &GsmModem::sendNextSms);
    return true;
}

void GsmModem::disconnectPorts()
{
    const bool wasConnected = m_at || m_status || m_audio;
    m_timer->stop();
    m_busy = false;
    m_smsState = SmsIdle;
    m_callState = CallIdle;
    m_voiceFile.close();
    m_atBuffer.clear();
    m_statusBuffer.clear();
    closePort(m_at);
    closePort(m_audio);
    closePort(m_status);
    m_settings.modemConnected = false;
    if (wasConnected)
        emit connectionChanged(false);
}

void GsmModem::releaseAtPort()
{
    if (!m_at)
        return;
    m_timer->stop();
    m_busy = false;
    m_smsState = SmsIdle;
    closePort(m_at);
}

bool GsmModem::reopenAtPort()
{
    if (m_at)
        return true;
    if (!m_status || m_atName.isEmpty())
        return false;
    m_at = m_opener(m_atName, this);
    if (!m_at) {
        qWarning() << "GsmModem" << "the AT port did not open again" << m_atName;
        disconnectPorts();
        return false;
    }
    connect(m_at, &QIODevice::readyRead, this, &GsmModem::onAtData);
    QTimer::singleShot(0, this, &GsmModem::sendNextSms);
    return true;
}

// ---- SMS ------------------------------------------------------------------------

bool GsmModem::isPhoneNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\+?[0-9]{1,20}$"));
    return re.match(text).hasMatch();
}

bool GsmModem::usablePhone(int phone) const
{
    const QString number = m_settings.phone(phone);
    if (number.isEmpty())
        return false;
    if (!isPhoneNumber(number)) {
        qWarning() << "GsmModem" << "phone" << phone + 1 << "is not a phone number and is skipped";
        return false;
    }
    return true;
}

bool GsmModem::smsEligible(int phone) const
{
    return (m_settings.phoneMask(phone) & NotificationSettings::NotifySms) && usablePhone(phone);
}

void GsmModem::notifyAlarm(const QString &sms, bool armCalls)
{
    if (armCalls) {
        AlarmTexts::armVoiceCalls(m_settings, m_callPending);
        for (int i = 0; i < 3; ++i) {
            if (m_callPending[i] > 0 && !usablePhone(i))
                m_callPending[i] = 0; // only digits with one leading "+" reach a command
        }
    }
    if (!sms.isEmpty())
        queueSms(sms);
    else if (armCalls && !m_busy)
        choicePhone(); // a running cycle serves the armed calls when it gets there
}

bool GsmModem::queueSms(const QString &text)
{
    if (m_queue.size() >= MaxQueuedSms) {
        qWarning() << "GsmModem" << "SMS queue full, alarm text dropped";
        if (!m_overflowReported)
            emit generalMessage(tr("SMS not sent: too many alarm texts are waiting"));
        m_overflowReported = true;
        return false;
    }
    m_queue.append(text);
    sendNextSms();
    return true;
}

void GsmModem::sendNextSms()
{
    if (m_queue.isEmpty() || m_busy || !m_at)
        return;
    m_busy = true;
    m_currentSms = m_queue.takeFirst();
    if (m_queue.isEmpty())
        m_overflowReported = false;
    startStep(SmsTextMode, m_timings.textMode);
    writeAt("AT+CMGF=1\r\n");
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
    for (int phone = firstPhone; phone < 3; ++phone) {
        if (!smsEligible(phone))
            continue;
        m_smsPhone = phone;
        startStep(SmsState(SmsNumber1 + phone), m_timings.number);
        writeAt("AT+CMGS=\"" + m_settings.phone(phone).toLatin1() + "\"\r");
        return;
    }
    voiceStep();
}

void GsmModem::voiceStep()
{
    m_timer->stop();
    m_smsState = SmsIdle;
    m_smsPhone = -1;
    choicePhone();
}

void GsmModem::onAtData()
{
    if (!m_at)
        return;
    m_atBuffer += m_at->readAll();
    if (m_atBuffer.size() > 64 * 1024) {
        qWarning() << "GsmModem" << "over-long line from the AT port dropped";
        m_atBuffer.clear();
    }
    const QStringList lines = takeLines(m_atBuffer);
    for (const QString &line : lines)
        handleAtLine(line);
    // The text prompt "> " comes without a line end.
    if (m_smsState >= SmsNumber1 && m_smsState <= SmsNumber3 && m_atBuffer.trimmed().startsWith('>')) {
        m_atBuffer.clear();
        startStep(SmsBody, m_timings.body);
        writeAt(m_currentSms.toLatin1());
    }
}

void GsmModem::handleAtLine(const QString &line)
{
    qDebug() << "onReadyRead" << "recieve: " << line;
    if (line.startsWith(QLatin1String("AT"), Qt::CaseInsensitive) || line.startsWith(QLatin1Char('^'))
        || line == QLatin1String("RING") || line.startsWith(QLatin1String("+CRING"))
        || line.startsWith(QLatin1String("+CLIP")) || line.startsWith(QLatin1String("+CMTI"))
        || line.startsWith(QLatin1String("+CREG")) || line.startsWith(QLatin1String("+CUSD"))) {
        return; // an echo or an unsolicited line
    }
    if (m_callState == CallDialling && isCallRefused(line)) {
        qDebug() << "GsmModem" << "dial refused" << line;
        m_callState = CallIdle;
        attemptEnded(false);
        return;
    }
    switch (m_smsState) {
    case SmsTextMode:
        if (isErrorLine(line))
            voiceStep();
        else if (line == QLatin1String("OK"))
            numberCommandFrom(0);
        break;
    case SmsNumber1:
    case SmsNumber2:
    case SmsNumber3:
        if (isErrorLine(line))
            numberCommandFrom(m_smsPhone + 1);
        break;
    case SmsBody:
        if (line.startsWith(QLatin1String("+CMGS:"))) {
            qDebug() << "switchStateCOM" << "+CMGS:";
            emit smsConfirmed(m_smsPhone + 1);
            startStep(SmsPause, m_timings.sentPause);
        } else if (isErrorLine(line)) {
            qDebug() << "GsmModem" << "text refused for phone" << m_smsPhone + 1 << line;
            numberCommandFrom(m_smsPhone + 1);
        }
        break;
    default:
        break; // "OK" after "+CMGS:" and replies to call commands
    }
}

void GsmModem::onTimeout()
{
    switch (m_smsState) {
    case SmsPause:
        numberCommandFrom(m_smsPhone + 1);
        return;
    case SmsTextMode:
    case SmsNumber1:
    case SmsNumber2:
    case SmsNumber3:
    case SmsBody:
        qWarning() << "GsmModem" << "no reply from the modem in state" << m_smsState << "- the text is dropped";
        m_smsPhone = -1;
        endCycleAndContinue();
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
    const int start = m_lastCalledPhone > 0 ? m_lastCalledPhone - 1 : 0;
    for (int k = 0; k < 3; ++k) {
        const int i = (start + k) % 3;
        if (m_callPending[i] > 0) {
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
    m_smsState = SmsIdle;
    m_callState = CallIdle;
    m_timer->stop();
    emit idle();
    QTimer::singleShot(0, this, &GsmModem::sendNextSms);
}

void GsmModem::dial(int phone)
{
    m_lastCalledPhone = phone + 1;
    m_smsState = SmsIdle;
    m_busy = true;
    m_callAnswered = false;
    m_currentCallId = -1;
    m_callState = CallDialling;
    m_timer->start(m_timings.dialSetup);
    writeAt("ATD" + m_settings.phone(phone).toLatin1() + ";\r");
    qDebug() << "CALL PHONE!!! (2)" << m_settings.phone(phone) << "callATD";
}

void GsmModem::hangUp()
{
    m_callState = CallHangingUp;
    m_voiceFile.close();
    m_timer->start(m_timings.callEnd);
    writeAt("AT+CHUP\r");
}

void GsmModem::attemptEnded(bool answered)
{
    m_timer->stop();
    m_voiceFile.close();
    m_callState = CallIdle;
    const int i = m_lastCalledPhone - 1;
    if (i >= 0 && i < 3) {
        if (answered) {
            m_callPending[i] = 0;
        } else {
            m_callPending[i] = m_callPending[i] + 1 > 3 ? 0 : m_callPending[i] + 1;
        }
    }
    m_callAnswered = false;
    QTimer::singleShot(0, this, &GsmModem::choicePhone);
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
    m_statusBuffer += m_status->readAll();
    if (m_statusBuffer.size() > 64 * 1024)
        m_statusBuffer.clear();
    const QStringList lines = takeLines(m_statusBuffer);
    for (const QString &line : lines)
        handleStatusLine(line);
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
        m_voiceFile.setFileName(m_voicePath);
        if (!m_voiceFile.open(QIODevice::ReadOnly)) {
            qWarning() << "GsmModem" << "the call message cannot be read" << m_voicePath << m_voiceFile.errorString();
            emit generalMessage(tr("Voice call: the message file %1 cannot be read").arg(m_voicePath));
            m_callAnswered = false; // nobody heard anything
            hangUp();
            return;
        }
        m_callAnswered = true;
        m_callState = CallPlaying;
        m_timer->start(m_timings.callEnd * 20); // a long message still ends
        writeAt("AT^DDSETEX=2\r");
        if (m_audio)
            m_audio->write(m_voiceFile.read(AudioChunk));
        return;
    }
}

void GsmModem::onAudioData()
{
    if (!m_audio)
        return;
    m_audio->readAll(); // the far end's audio is not kept
    if (m_callState != CallPlaying)
        return;
    const QByteArray chunk = m_voiceFile.read(AudioChunk);
    if (!chunk.isEmpty())
        m_audio->write(chunk);
    if (m_voiceFile.atEnd())
        hangUp();
}
