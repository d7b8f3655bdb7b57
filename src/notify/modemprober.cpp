#include "notify/modemprober.h"

#include <QIODevice>
#include <QTimer>

#include <algorithm>

#include "notify/modemescape.h"

namespace {
// The steps of a probe, in order: ESC and its settle, then the three commands.
enum Stage { Escape, Echo, Number, Identity, Done };
const char *const kWritten[] = {ModemEscape::Byte, "ATE0\r\n", "AT+CNUM\r\n", "ATI\r\n"};
} // namespace

struct ModemProber::Probe
{
    int index = 0;
    QIODevice *port = nullptr;
    QTimer *timer = nullptr;
    int stage = Escape;
    int afterEscape = Echo; // the command an ESC's settle leads to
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
    connect(p->timer, &QTimer::timeout, this, [this, p] { next(p, false); });
    if (p->port) {
        connect(p->port, &QIODevice::readyRead, this, [this, p] {
            p->reply += p->port->readAll();
            if (p->reply.size() > 4096)
                p->reply = p->reply.right(4096);
            if (p->stage == Escape)
                return; // whatever ends a text entry says; the settle time ends the step
            const QString text = QString::fromLatin1(p->reply);
            if (text.contains(QLatin1String("\r\nOK")) || text.startsWith(QLatin1String("OK"))
                || text.contains(QLatin1String("ERROR"))) {
                p->timer->stop();
                next(p, true);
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
    if (p->stage == Done || !p->port) {
        done(p);
        return;
    }
    p->reply.clear();
    p->port->write(kWritten[p->stage]);
    p->timer->start(p->stage == Escape ? escapeSettleMs() : m_replyTimeout);
}

// Ends the step under way: the settle after an ESC, or a command by its final
// result (`answered`) or its time-out. A command without a reply may have gone
// into a text entry (a modem that missed the ESC, busy with itself): ESC and
// the settle go before the next command, as when the modem connects.
void ModemProber::next(Probe *p, bool answered)
{
    if (p->stage == Number)
        p->cnumReply = p->reply;
    if (p->stage == Escape) {
        p->stage = p->afterEscape;
    } else if (!answered && p->stage < Identity) {
        p->afterEscape = p->stage + 1;
        p->stage = Escape;
    } else {
        ++p->stage;
    }
    step(p);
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
