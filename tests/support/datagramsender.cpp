/*
 * Sends UDP datagrams to a loopback port from one socket opened for each run; the overload that
 * repeats one datagram goes through the one that builds each datagram from its index.
 */
#include "datagramsender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool sendDatagrams(quint16 port, quint64 count, const std::function<QByteArray(quint64)> &datagram)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool sent = true;
    for (quint64 i = 0; i < count && sent; ++i) {
        const QByteArray d = datagram(i);
        // Only a send of every byte counts; the first that falls short ends the loop with false.
        sent = ::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
               == ssize_t(d.size());
    }
    ::close(fd);
    return sent;
}

bool sendDatagrams(quint16 port, const QByteArray &datagram, quint64 count)
{
    return sendDatagrams(port, count, [&datagram](quint64) { return datagram; });
}
