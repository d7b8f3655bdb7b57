#include "notify/modemsearch.h"

#include <QDebug>
#include <QIODevice>
#include <QTimer>

struct ModemSearch::Probe
{
    int index = 0;
    QIODevice *port = nullptr;
    QTimer *timer = nullptr;
    int stage = 0; // 0 ATE0, 1 AT+CNUM, 2 ATI, 3 done
    QByteArray reply;
};

ModemSearch::ModemSearch(Opener opener, QObject *parent) : QObject(parent), m_opener(std::move(opener)) {}

ModemSearch::~ModemSearch()
{
    qDeleteAll(m_waiting);
}

QString ModemSearch::valueAfterKey(const QString &reply, const QString &key)
{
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
        if (list.at(i).imei == m_preselectImei)
            row = i; // a later match wins
    }
    return row;
}

void ModemSearch::start(const QList<QextPortInfo> &modemPorts, const QList<QextPortInfo> &serialPorts,
                        const QString &preselectImei)
{
    m_all.clear();
    m_probed.clear();
    m_queue.clear();
    m_preselectImei = preselectImei;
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
        QTimer::singleShot(0, this, &ModemSearch::finished);
        return;
    }
    // One port opened per turn of the event loop: opening a port may take a
    // while (a driver, a lock file), and the window stays answering between them.
    m_queue = toProbe;
    QTimer::singleShot(0, this, &ModemSearch::probeNext);
}

void ModemSearch::probeNext()
{
    if (m_queue.isEmpty())
        return;
    probe(m_queue.takeFirst());
    if (!m_queue.isEmpty())
        QTimer::singleShot(0, this, &ModemSearch::probeNext);
}

void ModemSearch::probe(int index)
{
    auto *p = new Probe;
    p->index = index;
    const QString name = m_all.at(index).atPortName;
    p->port = m_opener(name, this);
    if (!p->port && m_release) {
        if (!m_release(name)) {
            m_waiting.append(p); // in use for a text or a call: after it
            return;
        }
        p->port = m_opener(name, this);
        qDebug() << "Reopen COM-port" << name;
    }
    openPort(p);
}

void ModemSearch::portFreed()
{
    const QList<Probe *> waiting = m_waiting;
    m_waiting.clear();
    for (Probe *p : waiting) {
        const QString name = m_all.at(p->index).atPortName;
        if (!m_release(name)) {
            m_waiting.append(p);
            continue;
        }
        p->port = m_opener(name, this);
        openPort(p);
    }
}

void ModemSearch::openPort(Probe *p)
{
    p->timer = new QTimer(this);
    p->timer->setSingleShot(true);
    connect(p->timer, &QTimer::timeout, this, [this, p] {
        ++p->stage; // no final result in time: the next command
        step(p);
    });
    if (p->port) {
        connect(p->port, &QIODevice::readyRead, this, [this, p] {
            p->reply += p->port->readAll();
            if (p->reply.size() > 4096)
                p->reply = p->reply.right(4096);
            const QString text = QString::fromLatin1(p->reply);
            if (text.contains(QLatin1String("\r\nOK")) || text.startsWith(QLatin1String("OK"))
                || text.contains(QLatin1String("ERROR"))) {
                p->timer->stop();
                ++p->stage;
                step(p);
            }
        });
    }
    step(p);
}

void ModemSearch::step(Probe *p)
{
    ModemInfo &modem = m_all[p->index];
    const QString text = QString::fromLatin1(p->reply);
    if (p->stage == 2 && p->port && modem.ownNumber.isEmpty()) {
        // The reply to AT+CNUM has just been read.
        const int at = text.indexOf(QLatin1String("+CNUM"));
        if (at >= 0)
            modem.ownNumber = ownNumberFrom(text.mid(at).section(QStringLiteral("\r\n"), 0, 0));
    }
    if (p->stage == 3) {
        modem.title = valueAfterKey(text, QStringLiteral("Manufacturer:")) + QLatin1Char(' ')
                      + valueAfterKey(text, QStringLiteral("Model:"));
        modem.imei = valueAfterKey(text, QStringLiteral("IMEI:"));
        done(p);
        return;
    }
    if (!p->port) {
        p->stage = 3;
        step(p);
        return;
    }
    static const char *const commands[] = {"ATE0\r\n", "AT+CNUM\r\n", "ATI\r\n"};
    p->reply.clear();
    p->port->write(commands[p->stage]);
    p->timer->start(m_replyTimeout);
}

void ModemSearch::done(Probe *p)
{
    m_probed[p->index] = true;
    if (p->port) {
        p->port->disconnect(this);
        p->port->close();
        p->port->deleteLater();
    }
    p->timer->disconnect(this);
    p->timer->stop();
    p->timer->deleteLater();
    delete p;
    if (--m_pending == 0)
        emit finished();
}
