/*
 * Serves the modem ends of three socat pseudo-terminal pairs and plays a scripted modem on them.
 * start() creates each pair, waits for both links, opens the modem end and only then connects the
 * readyRead handlers. Bytes from the AT port go through onAt(), which splits them into commands
 * and texts for handleCommand(); that applies the first matching override before the built-in
 * script. Replies go through reply(), which can queue them in timed pieces. Calls run on
 * single-shot timers that write status lines, and the audio timer sends frames while a call is up.
 */
#include "scriptedmodem.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>

namespace {
// Indexed by the Port enum in its order At, Status, Audio, for both the station- and modem- link
// names.
const char *const kNames[3] = {"at", "status", "audio"};
}

ScriptedModem::ScriptedModem()
{
    // Writes one queued piece per tick and stops itself once the queue is empty or the AT port is
    // gone, so the next split reply has to start it again.
    connect(&m_pieceTimer, &QTimer::timeout, this, [this] {
        if (m_pieces.isEmpty() || !m_ports[At]) {
            m_pieceTimer.stop();
            return;
        }
        m_ports[At]->write(m_pieces.takeFirst());
    });
    // Runs every 20 ms once a call connects; a frame goes out only while the call is up, the audio
    // port exists and the limit is not reached. With a limit of 3, frames 1 to 3 are sent and
    // later ticks send nothing; -1 never limits.
    connect(&m_audioTimer, &QTimer::timeout, this, [this] {
        if (m_callUp && m_ports[Audio] && (m_audioLimit < 0 || m_callFrames < m_audioLimit)) {
            m_ports[Audio]->write(QByteArray(320, '\x55'));
            ++m_framesSent;
            ++m_callFrames;
        }
    });
}

ScriptedModem::~ScriptedModem()
{
    // The socat processes are released by their unique_ptrs after this body, so the ports close
    // first.
    for (QSerialPort *p : m_ports)
        delete p;
}

QString ScriptedModem::stationPort(Port port) const
{
    return m_dir.filePath(QStringLiteral("station-") + QLatin1String(kNames[port]));
}

QByteArray ScriptedModem::portList(const QByteArray &location) const
{
    const QByteArray hw = "USB\\VID_12D1&PID_1001&MI_0";
    const QByteArray tail = '\t' + location + '\n';
    // One tab-separated line per port, in the order At, Audio, Status; appending '0', '1' or '2'
    // to hw gives MI_00, MI_01 and MI_02.
    return stationPort(At).toUtf8() + '\t' + hw + '0' + tail + stationPort(Audio).toUtf8() + '\t' + hw + '1' + tail
           + stationPort(Status).toUtf8() + '\t' + hw + '2' + tail;
}

bool ScriptedModem::start()
{
    const QString socat = PeerProcess::findProgram(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        m_error = QStringLiteral("socat missing");
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const QString modemEnd = m_dir.filePath(QStringLiteral("modem-") + QLatin1String(kNames[i]));
        m_socat[i] = std::make_unique<PeerProcess>();
        if (!m_socat[i]->start(socat, {QStringLiteral("pty,raw,echo=0,link=") + stationPort(Port(i)),
                                       QStringLiteral("pty,raw,echo=0,link=") + modemEnd})) {
            m_error = m_socat[i]->errorString();
            return false;
        }
        // socat creates the links asynchronously, so this polls for up to 5 s; if they never
        // appear, the open below fails and its error is kept.
        QDeadlineTimer deadline(5000);
        while (!(QFile::exists(stationPort(Port(i))) && QFile::exists(modemEnd)) && !deadline.hasExpired())
            QThread::msleep(10);
        m_ports[i] = new QSerialPort(modemEnd);
        if (!m_ports[i]->open(QIODevice::ReadWrite)) {
            m_error = QStringLiteral("modem end: ") + m_ports[i]->errorString();
            return false;
        }
    }
    // Handlers are connected only after all three ports opened; after an early failure, the ports
    // already opened are deleted by the destructor.
    connect(m_ports[At], &QSerialPort::readyRead, this, &ScriptedModem::onAt);
    connect(m_ports[Status], &QSerialPort::readyRead, this,
            [this] { m_received[Status] += m_ports[Status]->readAll(); });
    connect(m_ports[Audio], &QSerialPort::readyRead, this, &ScriptedModem::onAudio);
    return true;
}

void ScriptedModem::clear()
{
    // The charset, coding, text entry, overrides and message counter are left as they are.
    for (QByteArray &r : m_received)
        r.clear();
    m_commands.clear();
    m_delivered.clear();
    m_seen.clear();
    m_framesSent = 0;
}

void ScriptedModem::overrideReply(const QByteArray &prefix, const QByteArray &reply, int nth, int delayMs)
{
    // Overrides keep their order, and handleCommand stops at the first one that applies.
    m_overrides.append(Override{prefix, reply, nth, delayMs});
}

void ScriptedModem::hangUp(Port port)
{
    // Deleting the port closes the modem end; stopping socat then removes the station end too, and
    // later inject() or reply() calls on this port do nothing.
    delete m_ports[port];
    m_ports[port] = nullptr;
    m_socat[port]->stop();
}

void ScriptedModem::inject(Port port, const QByteArray &bytes)
{
    if (!m_ports[port])
        return;
    m_ports[port]->write(bytes);
    m_ports[port]->flush();
}

void ScriptedModem::reply(Port port, const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_ports[port])
        return;
    // Only AT replies are split; a split size of 0 or less writes at once.
    if (m_splitSize <= 0 || port != At) {
        m_ports[port]->write(bytes);
        return;
    }
    // Pieces of one reply never interleave with those of the previous one.
    for (int i = 0; i < bytes.size(); i += m_splitSize)
        m_pieces.append(bytes.mid(i, m_splitSize));
    // An active timer is left running so queued pieces keep their pace.
    if (!m_pieceTimer.isActive())
        m_pieceTimer.start(m_splitGap);
}

void ScriptedModem::onAudio()
{
    m_received[Audio] += m_ports[Audio]->readAll();
}

void ScriptedModem::onAt()
{
    const QByteArray data = m_ports[At]->readAll();
    m_received[At] += data;
    for (char c : data) {
        if (c == '\x1B') {
            // A missed ESC is dropped entirely and never reaches the buffer.
            if (m_escapesToMiss > 0) {
                --m_escapesToMiss;
                continue;
            }
            // Outside text entry this still throws away a partly received command.
            m_inText = false; // the text entry ends; nothing is sent
            m_atBuffer.clear();
            continue;
        }
        m_atBuffer += c;
        // Inside text entry CR and LF belong to the text; only 0x1A ends it, and it stays on the
        // end, which is how handleCommand recognises a text.
        if (m_inText) {
            if (c == '\x1A') {
                m_inText = false;
                const QByteArray text = m_atBuffer;
                m_atBuffer.clear();
                handleCommand(text);
            }
            continue;
        }
        // Trimming means the LF after a CR yields an empty command, which is skipped.
        if (c == '\r' || c == '\n') {
            const QByteArray command = m_atBuffer.trimmed();
            m_atBuffer.clear();
            if (!command.isEmpty())
                handleCommand(command);
        }
    }
}

void ScriptedModem::handleCommand(const QByteArray &command)
{
    // Recorded before overrides are looked at, so commands() also lists commands whose reply was
    // overridden.
    m_commands.append(command);
    if (m_echo)
        reply(At, command + "\r");
    for (const Override &o : std::as_const(m_overrides)) {
        if (!command.startsWith(o.prefix))
            continue;
        // The counter key joins prefix and nth, so two overrides for one prefix with different nth
        // count separately; overrides after a matching one are not counted for this command.
        const int n = ++m_seen[o.prefix + QByteArray::number(o.nth)];
        if (o.nth == 0 || o.nth == n) {
            // The text entry starts even when the override's reply is empty or delayed, as long as
            // it holds no ERROR.
            if (command.startsWith("AT+CMGS") && !o.reply.contains("ERROR"))
                m_inText = true;
            if (o.delayMs > 0) {
                QTimer::singleShot(o.delayMs, this, [this, r = o.reply] {
                    reply(At, r);
                    ++m_delayedSent;
                });
            } else {
                reply(At, o.reply);
            }
            return;
        }
    }
    if (command.endsWith('\x1A')) {
        QString text;
        // A text that cannot be decoded in the current character set is refused like an overlong
        // one.
        if (!decode(command.chopped(1), &text)) {
            reply(At, "\r\n+CMS ERROR: 500\r\n");
            return;
        }
        // One message holds 160 septets of the GSM 7-bit alphabet (the
        // characters of its extension table take two; one it lacks reaches
        // the phone as "?"), or 70 characters in UCS2; a longer text is refused.
        int length = int(text.size());
        if (m_dcs == 0) {
            length = 0;
            for (QChar &ch : text) {
                // The characters in this set take two septets: "a[b" counts 4.
                length += QStringLiteral("^{}\\[~]|").contains(ch) ? 2 : 1;
                if (ch.unicode() > 0x7F || ch == QLatin1Char('`'))
                    ch = QLatin1Char('?');
            }
        }
        if (length > (m_dcs == 0 ? 160 : 70)) {
            reply(At, "\r\n+CMS ERROR: 500\r\n");
            return;
        }
        m_delivered.append(Sms{m_textNumber, text});
        // The counter is never reset, not even by clear(), so reference numbers keep rising.
        reply(At, "\r\n+CMGS: " + QByteArray::number(++m_smsCount) + "\r\n\r\nOK\r\n");
    } else if (command.startsWith("AT+CMGS=")) {
        const QByteArray quoted = command.mid(8);
        QString number;
        // The number must be quoted, decodable and 1 to 20 digits with an optional leading '+'; in
        // UCS2, "002B0031" decodes to "+1".
        if (!quoted.startsWith('"') || !quoted.endsWith('"') || !decode(quoted.mid(1, quoted.size() - 2), &number)
            || !QRegularExpression(QStringLiteral("^\\+?[0-9]{1,20}$")).match(number).hasMatch()) {
            reply(At, "\r\n+CMS ERROR: 304\r\n");
            return;
        }
        m_textNumber = number;
        m_inText = true;
        reply(At, "\r\n> ");
    } else if (command == "AT+CSCS?") {
        reply(At, "\r\n+CSCS: \"" + m_charset + "\"\r\n\r\nOK\r\n");
    } else if (command.startsWith("AT+CSCS=")) {
        // Quotes are stripped, so AT+CSCS="UCS2" and AT+CSCS=UCS2 are equal.
        const QByteArray set = command.mid(8).replace('"', "");
        if (set != "IRA" && set != "GSM" && set != "UCS2") {
            reply(At, "\r\nERROR\r\n");
            return;
        }
        m_charset = set;
        reply(At, "\r\nOK\r\n");
    } else if (command.startsWith("AT+CSMP=")) {
        const QList<QByteArray> values = command.mid(8).split(',');
        // Exactly four fields are needed, and only the last is read: "17,167,0,8" sets the coding
        // to 8.
        bool ok = values.size() == 4;
        const int dcs = ok ? values.at(3).toInt(&ok) : 0;
        if (!ok) {
            reply(At, "\r\nERROR\r\n");
            return;
        }
        m_dcs = dcs;
        reply(At, "\r\nOK\r\n");
    } else if (command.startsWith("ATD")) {
        const QByteArray number = command.mid(3, command.indexOf(';') - 3);
        // Numbers without setAnswer default to Answers.
        const Answer answer = m_answers.value(number, Answers);
        if (answer == Refuses) {
            reply(At, "\r\nNO CARRIER\r\n");
            return;
        }
        reply(At, "\r\nOK\r\n");
        if (answer == OrigAndConnTogether) {
            QTimer::singleShot(30, this, [this] {
                inject(Status, "\r\n^ORIG:1,0\r\n\r\n^CONN:1,0\r\n");
                m_callUp = true;
                m_callFrames = 0;
                m_audioTimer.start(20);
            });
            return;
        }
        // ^ORIG comes after 30 ms; an answering number gets ^CONN at 80 ms, and any other outcome
        // ends the call at 150 ms.
        QTimer::singleShot(30, this, [this] { inject(Status, "\r\n^ORIG:1,0\r\n"); });
        if (answer == Answers) {
            QTimer::singleShot(80, this, [this] {
                inject(Status, "\r\n^CONN:1,0\r\n");
                m_callUp = true;
                m_callFrames = 0;
                m_audioTimer.start(20);
            });
        } else {
            QTimer::singleShot(150, this, [this] { endCall(); });
        }
    } else if (command.startsWith("AT+CHUP")) {
        reply(At, "\r\nOK\r\n");
        QTimer::singleShot(20, this, [this] { endCall(); });
    } else if (command.startsWith("AT+CNUM")) {
        reply(At, cnum);
    } else if (command.startsWith("ATI")) {
        reply(At, identity);
    } else if (command.startsWith("AT")) {
        // Every other AT command, such as ATE0 or AT+CMGF=1, gets a plain OK.
        reply(At, "\r\nOK\r\n");
    } else {
        reply(At, "\r\nERROR\r\n");
    }
}

bool ScriptedModem::decode(const QByteArray &bytes, QString *text) const
{
    text->clear();
    if (m_charset != "UCS2") {
        // Outside UCS2 each byte must be 7-bit and becomes one character.
        for (const char c : bytes) {
            if (uchar(c) > 0x7F)
                return false;
        }
        *text = QString::fromLatin1(bytes);
        return true;
    }
    if (bytes.size() % 4 != 0)
        return false;
    // Four hex digits make one character: "0041" gives 'A'; a length that is not a multiple of 4
    // or a non-hex group fails.
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        bool ok = false;
        const ushort u = bytes.mid(i, 4).toUShort(&ok, 16);
        if (!ok)
            return false;
        *text += QChar(u);
    }
    return true;
}

void ScriptedModem::endCall()
{
    m_callUp = false;
    // ^CEND is written even when no call was up.
    m_audioTimer.stop();
    inject(Status, "\r\n^CEND:1,0,104,16\r\n");
}
