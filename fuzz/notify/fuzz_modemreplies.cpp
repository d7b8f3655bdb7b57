// Feeds arbitrary modem output to the AT reply reader and, read for read, to
// the GSM modem's SMS and call dialogue on its AT and status ports.
//
// Input: one byte of set-up (bit 0: the alarm text is Cyrillic, bit 1: calls
// are armed, bit 2: no text), then reads: a header byte (bit 7: status port,
// bits 0-6: length) followed by that many bytes.
#include <QCoreApplication>
#include <QIODevice>

#include <cstdlib>

#include "notify/alarmtexts.h"
#include "notify/atreplyreader.h"
#include "notify/gsmmodem.h"

namespace {

// A port whose incoming bytes the fuzzer hands over; what the station writes is dropped.
class FedPort : public QIODevice
{
public:
    explicit FedPort(QObject *parent) : QIODevice(parent) { open(QIODevice::ReadWrite); }
    void feed(const QByteArray &bytes)
    {
        m_in += bytes;
        emit readyRead();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_in.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin<qint64>(max, m_in.size());
        memcpy(data, m_in.constData(), size_t(n));
        m_in.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char *, qint64 len) override { return len; }

private:
    QByteArray m_in;
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QCoreApplication *application()
{
    static int argc = 1;
    static char name[] = "fuzz_modemreplies";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        qInstallMessageHandler(quiet);
        return new QCoreApplication(argc, argv);
    }();
    return app;
}

void checkReplies(const QList<AtReplyReader::Reply> &replies, const AtReplyReader &reader)
{
    if (reader.pending() > AtReplyReader::MaxPending)
        std::abort();
    for (const AtReplyReader::Reply &r : replies) {
        if (r.text.isEmpty() || r.text.contains(QLatin1Char('\r')) || r.text.contains(QLatin1Char('\n')))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    if (size == 0)
        return 0;
    const uint8_t setup = data[0];
    NotificationSettings settings;
    ModemInfo modem;
    modem.atPortName = QStringLiteral("at");
    modem.pcuiPortName = QStringLiteral("status");
    modem.audioPortName = QStringLiteral("audio");
    settings.savedModem = &modem;
    settings.phone1 = QStringLiteral("1111");
    settings.phone2 = QStringLiteral("+2222");
    settings.phone3 = QStringLiteral("33-33"); // not a number: skipped
    settings.phoneMask1 = settings.phoneMask2 = settings.phoneMask3 =
        NotificationSettings::NotifySms | NotificationSettings::NotifyCall;
    FedPort *ports[3] = {nullptr, nullptr, nullptr};
    int opened = 0;
    GsmModem station(settings, [&](const QString &, QObject *parent) -> QIODevice * {
        if (opened >= 3)
            return nullptr;
        ports[opened] = new FedPort(parent);
        return ports[opened++];
    });
    if (!station.connectPorts())
        std::abort();
    const AlarmTexts::AlarmSms sms = (setup & 1)
        ? AlarmTexts::AlarmSms{QStringLiteral("Київ/Шлюз"), QStringLiteral(" Connection to device lost;")}
        : AlarmTexts::AlarmSms{QStringLiteral("GW"), QStringLiteral(" E1 FAILED;")};
    station.notifyAlarm(QStringLiteral("GW"), (setup & 4) ? AlarmTexts::AlarmSms() : sms, setup & 2);

    AtReplyReader reader;
    size_t i = 1;
    while (i < size) {
        const uint8_t header = data[i++];
        const size_t length = qMin<size_t>(header & 0x7F, size - i);
        const QByteArray bytes(reinterpret_cast<const char *>(data + i), int(length));
        i += length;
        if (header & 0x80) {
            if (ports[1])
                ports[1]->feed(bytes);
        } else {
            checkReplies(reader.feed(bytes), reader);
            if (station.hasAtPort())
                ports[0]->feed(bytes);
        }
        QCoreApplication::processEvents(); // the steps the dialogue queues for itself
        if (station.waitingBytes() > GsmModem::DefaultMaxWaitingBytes)
            std::abort();
    }
    return 0;
}
