#include "app/quitsignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket pair's ends: the handler writes into [0], the notifier reads [1].
// Kept open until the process ends, so that a late signal never writes into a
// closed or reused descriptor.
int g_fds[2] = {-1, -1};

// Only what is safe in a signal handler: one write(), errno kept as it was.
// The socket does not block: a full one (signals nobody reads) drops the byte.
void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    (void)!::write(g_fds[0], &byte, 1);
    errno = saved;
}

bool makeSocketPair()
{
    if (g_fds[0] >= 0)
        return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return false;
    g_fds[0] = fds[0];
    g_fds[1] = fds[1];
    return true;
}

} // namespace

QList<int> QuitSignals::handled()
{
    return {SIGTERM, SIGHUP, SIGINT};
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (!makeSocketPair()) {
        qWarning() << "QuitSignals" << "no socket pair:" << std::strerror(errno)
                   << "; SIGTERM, SIGHUP and SIGINT end the station at once";
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(g_fds[1]), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    m_installed = true;
    for (int number : handled()) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls go on: the signal is handled in the event loop.
        action.sa_flags = SA_RESTART;
        if (::sigaction(number, &action, nullptr) != 0) {
            qWarning() << "QuitSignals" << "signal" << number << "keeps its default:" << std::strerror(errno);
            m_installed = false;
        }
    }
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::readSignals()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t got = ::read(g_fds[1], bytes, sizeof bytes);
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i) {
            if (m_first == 0)
                m_first = bytes[i];
            emit received(bytes[i]);
        }
    }
}
