/*
 * Pairs each modem interface with the serial ports that share its container id, then has a
 * ModemProber on the serial port thread probe every modem that has a status port, and turns the
 * queued replies into ModemInfo rows. m_all and m_probed run in step by modem index. m_pending
 * counts the probes still owed a probed signal, and `finished` follows when it reaches zero. A
 * port that will not open is retried once, after the Release callback frees it; a port still busy
 * waits in m_waiting until portFreed().
 */
#include "notify/modemsearch.h"

#include <QDebug>
#include <QIODevice>
#include <QTimer>

#include "notify/serialports.h"

ModemSearch::ModemSearch(Opener opener, QObject *parent) : QObject(parent), m_opener(std::move(opener)) {}

ModemSearch::~ModemSearch()
{
    // Closed on its own thread; what it still reports goes nowhere.
    if (m_prober)
        m_prober->deleteLater();
}

QString ModemSearch::valueAfterKey(const QString &reply, const QString &key)
{
    // The key is found case-sensitively but removed case-insensitively; for "Model: X1\r\nOK" and
    // "Model:", the result is "X1", and it is empty when no piece holds the key.
    const QStringList pieces = reply.split(QStringLiteral("\r\n"));
    for (const QString &piece : pieces) {
        if (piece.contains(key)) {
            QString rest = piece;
            rest.remove(key, Qt::CaseInsensitive);
            return rest.trimmed();
        }
    }
    return QString();
}

QString ModemSearch::ownNumberFrom(const QString &reply)
{
    // For `+CNUM: "","+100",129` the second piece `"+100"` is returned with its quotes and spaces
    // kept; the quotes are stripped only to test for emptiness.
    const QStringList pieces = reply.split(QLatin1Char(','));
    if (pieces.size() != 3)
        return QString();
    QString bare = pieces.at(1);
    bare.remove(QLatin1Char('"'));
    return bare.trimmed().isEmpty() ? QString() : pieces.at(1);
}

QList<ModemInfo> ModemSearch::rows() const
{
    QList<ModemInfo> out;
    for (int i = 0; i < m_all.size(); ++i) {
        if (m_probed.value(i))
            out.append(m_all.at(i));
    }
    return out;
}

int ModemSearch::preselectedRow() const
{
    const QList<ModemInfo> list = rows();
    if (list.isEmpty())
        return -1;
    int row = 0;
    for (int i = 0; i < list.size(); ++i) {
        // With no match the first row stays selected.
        if (list.at(i).imei == m_preselectImei)
            row = i; // a later match wins
    }
    return row;
}

void ModemSearch::start(const QList<QextPortInfo> &modemPorts, const QList<QextPortInfo> &serialPorts,
                        const QString &preselectImei)
{
    if (m_prober) { // a search before this one: its probes end unheard
        m_prober->disconnect(this);
        m_prober->deleteLater();
        m_prober = nullptr;
    }
    m_all.clear();
    m_probed.clear();
    m_waiting.clear();
    m_preselectImei = preselectImei;
    // Interfaces past MaxModems are left out of every list below, so their indexes never reach the
    // prober.
    for (const QextPortInfo &iface : modemPorts) {
        if (m_all.size() >= MaxModems)
            break;
        qDebug() << "friendly name:" << iface.friendlyName;
        ModemInfo modem;
        modem.atPortName = iface.portName;
        modem.containerId = iface.containerId;
        modem.vendorId = iface.vendorId;
        m_all.append(modem);
        m_probed.append(false);
    }
    QList<int> toProbe;
    // A port can match several modems with the same container id; toProbe keeps each modem once,
    // in the order its status port is first met.
    for (const QextPortInfo &port : serialPorts) {
        for (int i = 0; i < m_all.size(); ++i) {
            ModemInfo &modem = m_all[i];
            if (modem.containerId != port.containerId)
                continue;
            if (port.hardwareId.contains(QextSerialEnumerator::voiceTag(modem.vendorId))) {
                modem.audioPortName = port.portName;
            } else if (port.hardwareId.contains(QextSerialEnumerator::statusTag(modem.vendorId))) {
                modem.pcuiPortName = port.portName;
                if (!toProbe.contains(i))
                    toProbe.append(i);
            }
        }
    }
    m_pending = toProbe.size();
    if (m_pending == 0) {
        // Deferred through the event loop so that `finished` never comes from inside start().
        QTimer::singleShot(0, this, &ModemSearch::finished);
        return;
    }
    // The ports are opened one after the other on the serial port thread, in
    // the order of the modem interfaces; the window thread never waits for one.
    m_prober = new ModemProber(m_opener, m_replyTimeout);
    m_prober->moveToThread(serialPortThread());
    connect(m_prober, &ModemProber::openFailed, this, &ModemSearch::onOpenFailed, Qt::QueuedConnection);
    connect(m_prober, &ModemProber::probed, this, &ModemSearch::onProbed, Qt::QueuedConnection);
    // Without a Release callback the first open is also the last, so a failure comes back as
    // probed with `opened` false, not as openFailed.
    for (int index : std::as_const(toProbe))
        probe(index, !m_release);
}

void ModemSearch::probe(int index, bool lastTry)
{
    const QString name = m_all.at(index).atPortName;
    ModemProber *prober = m_prober;
    QMetaObject::invokeMethod(
        prober, [prober, index, name, lastTry] { prober->probe(index, name, lastTry); }, Qt::QueuedConnection);
}

void ModemSearch::onOpenFailed(int index)
{
    if (sender() != m_prober)
        return; // of a search before this one
    // The station may hold the modem's AT port itself: asked back, then one retry.
    const QString name = m_all.at(index).atPortName;
    // Only reached with a Release set, because start() passes lastTry true otherwise; the retry is
    // the last try, so a second failure still ends in onProbed.
    if (!m_release(name)) {
        m_waiting.append(index); // in use for a text or a call: after it
        return;
    }
    qDebug() << "Reopen COM-port" << name;
    probe(index, true);
}

void ModemSearch::portFreed()
{
    // Copied first because the loop puts back the modems whose ports are still refused.
    const QList<int> waiting = m_waiting;
    m_waiting.clear();
    for (int index : waiting) {
        if (!m_release(m_all.at(index).atPortName)) {
            m_waiting.append(index);
            continue;
        }
        probe(index, true);
    }
}

void ModemSearch::onProbed(int index, bool opened, const QByteArray &cnumReply, const QByteArray &atiReply)
{
    // Stale, out-of-range or repeated reports are dropped, so m_pending falls once per modem.
    if (sender() != m_prober || index < 0 || index >= m_all.size() || m_probed.at(index))
        return;
    ModemInfo &modem = m_all[index];
    if (opened) {
        const QString text = QString::fromLatin1(cnumReply);
        // Only the line that starts at "+CNUM" is parsed, which skips any echo or noise before it.
        const int at = text.indexOf(QLatin1String("+CNUM"));
        if (at >= 0)
            modem.ownNumber = ownNumberFrom(text.mid(at).section(QStringLiteral("\r\n"), 0, 0));
    }
    // Also run for a port that never opened: its empty reply gives the title " " and an empty
    // IMEI.
    const QString text = QString::fromLatin1(atiReply);
    modem.title = valueAfterKey(text, QStringLiteral("Manufacturer:")) + QLatin1Char(' ')
                  + valueAfterKey(text, QStringLiteral("Model:"));
    modem.imei = valueAfterKey(text, QStringLiteral("IMEI:"));
    m_probed[index] = true;
    if (--m_pending == 0)
        emit finished();
}
