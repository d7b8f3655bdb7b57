#include "notify/modemprober.h"

#include <QIODevice>
#include <QTimer>

#include <algorithm>

#include "notify/modemescape.h"

struct ModemProber::Probe
{
    int index = 0;
    QIODevice *port = nullptr;
    QTimer *timer = nullptr;
    int stage = 0; // 0 ESC, 1 ATE0, 2 AT+CNUM, 3 ATI, 4 done
    QByteArray reply;
    QByteArray cnumReply;
};

ModemProber::ModemProber(Opener opener, int replyTimeout) : m_opener(std::move(opener)), m_replyTimeout(replyTimeout)
{
}

ModemProber::~ModemProber()
{
    for (Probe *p : std::as_const(m_probes)) {
        if (p->port) {
            p->port->disconnect(this);
            p->port->close();
            delete p->port;
        }
        delete p->timer;
        delete p;
    }
}

void ModemProber::probe(int index, const QString &name, bool lastTry)
{
    QIODevice *port = m_opener(name, this);
    if (!port && !lastTry) {
        emit openFailed(index);
        return;
    }
    auto *p = new Probe;
    p->index = index;
    p->port = port;
    m_probes.append(p);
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
            if (p->stage == 0)
                return; // whatever ends a text entry says; the settle time ends the step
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

// A modem the station left in its text entry (the station stopped between
// "AT+CMGS" and the text) would take the commands as text and answer none of
// them: ESC ends that entry without sending anything, and the commands follow
// once the modem has settled. A modem not in a text entry ignores the ESC.
void ModemProber::step(Probe *p)
{
    if (p->stage == 3)
        p->cnumReply = p->reply; // the reply to AT+CNUM has just been read
    if (p->stage == 4 || !p->port) {
        done(p);
        return;
    }
    static const char *const commands[] = {ModemEscape::Byte, "ATE0\r\n", "AT+CNUM\r\n", "ATI\r\n"};
    p->reply.clear();
    p->port->write(commands[p->stage]);
    p->timer->start(p->stage == 0 ? escapeSettleMs() : m_replyTimeout);
}

int ModemProber::escapeSettleMs() const
{
    return std::min(ModemEscape::SettleMs, m_replyTimeout / 4);
}

void ModemProber::done(Probe *p)
{
    m_probes.removeOne(p);
    const bool opened = p->port != nullptr;
    if (p->port) {
        p->port->disconnect(this);
        p->port->close();
        p->port->deleteLater();
    }
    p->timer->disconnect(this);
    p->timer->stop();
    p->timer->deleteLater();
    const QByteArray cnum = p->cnumReply;
    const QByteArray ati = opened ? p->reply : QByteArray();
    const int index = p->index;
    delete p;
    emit probed(index, opened, cnum, ati);
}
