// Offers pre-encoded SNMPv1 coldStart traps to a UDP port on loopback at a fixed
// rate, from a chosen loopback source address, bounded in count and time.
//   trapsender <source 127.x.y.z> <port> <rate/s> <seconds> [sources [kind]]
// With `sources` (1 to 5,000) the traps come in turn from that many consecutive
// addresses from the source on (127.0.0.2 .. 127.0.0.201 for 200), one batch
// per address. `kind` is "coldstart" (the default) or "xel-temperature": the
// XEL-08's temperature threshold trap (enterprise-specific 2) with the reading
// 30 as its one INTEGER binding. Prints "sent N first_ns last_ns" (CLOCK_REALTIME of the first and
// last send).
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int64_t nowNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// coldStart (generic 0, specific 0), enterprise .1.3.6.1.4.1.32473, community "public",
// agent-addr 127.0.0.2, no bindings.
std::vector<unsigned char> coldStart()
{
    const unsigned char pdu[] = {0x06, 0x08, 0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x40, 0x04, 0x7f,
                                 0x00, 0x00, 0x02, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x43, 0x01, 0x00, 0x30,
                                 0x00};
    std::vector<unsigned char> m = {0x30, 0x00, 0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c',
                                    0xa4, (unsigned char)sizeof pdu};
    m.insert(m.end(), pdu, pdu + sizeof pdu);
    m[1] = (unsigned char)(m.size() - 2);
    return m;
}

// The XEL-08's temperature threshold trap: generic 6, specific 2, one binding
// .1.3.6.1.4.1.32473.2.1 = INTEGER 30; otherwise as coldStart().
std::vector<unsigned char> xelTemperature()
{
    const unsigned char pdu[] = {0x06, 0x08, 0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x40, 0x04, 0x7f,
                                 0x00, 0x00, 0x02, 0x02, 0x01, 0x06, 0x02, 0x01, 0x02, 0x43, 0x01, 0x00, 0x30,
                                 0x11, 0x30, 0x0f, 0x06, 0x0a, 0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59,
                                 0x02, 0x01, 0x02, 0x01, 0x1e};
    std::vector<unsigned char> m = {0x30, 0x00, 0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c',
                                    0xa4, (unsigned char)sizeof pdu};
    m.insert(m.end(), pdu, pdu + sizeof pdu);
    m[1] = (unsigned char)(m.size() - 2);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || argc > 7) {
        std::fprintf(stderr, "usage: trapsender <source 127.x.y.z> <port> <rate/s> <seconds> [sources [kind]]\n");
        return 2;
    }
    const std::string kind = argc == 7 ? argv[6] : "coldstart";
    if (kind != "coldstart" && kind != "xel-temperature") {
        std::fprintf(stderr, "kind: coldstart or xel-temperature\n");
        return 2;
    }
    in_addr source{};
    if (inet_pton(AF_INET, argv[1], &source) != 1 || (ntohl(source.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "the source must be a loopback address\n");
        return 2;
    }
    const int port = std::atoi(argv[2]);
    const int64_t rate = std::atoll(argv[3]);
    const int seconds = std::atoi(argv[4]);
    const int sources = argc >= 6 ? std::atoi(argv[5]) : 1;
    if (port <= 0 || port > 65535 || rate <= 0 || rate > 2000000 || seconds <= 0 || seconds > 24 * 3600
        || sources <= 0 || sources > 5000) {
        std::fprintf(stderr, "port 1-65535, rate 1-2000000, seconds 1-86400, sources 1-5000\n");
        return 2;
    }
    if ((ntohl(source.s_addr) & 0xffffff) + uint32_t(sources) > 0xffffff) {
        std::fprintf(stderr, "the sources must stay in 127.0.0.0/8\n");
        return 2;
    }
    std::vector<int> fds;
    for (int i = 0; i < sources; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(ntohl(source.s_addr) + uint32_t(i));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            std::perror("bind");
            return 1;
        }
        fds.push_back(fd);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<unsigned char> trap = kind == "coldstart" ? coldStart() : xelTemperature();

    // Sent in slices of 1 ms: each slice sends what is due by its end with
    // sendmmsg, then sleeps to the next slice.
    constexpr int MaxBatch = 1024;
    std::vector<mmsghdr> msgs(MaxBatch);
    std::vector<iovec> iov(MaxBatch);
    for (int i = 0; i < MaxBatch; ++i) {
        iov[i].iov_base = const_cast<unsigned char *>(trap.data());
        iov[i].iov_len = trap.size();
        msgs[i] = mmsghdr{};
        msgs[i].msg_hdr.msg_name = &to;
        msgs[i].msg_hdr.msg_namelen = sizeof to;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    const int64_t total = rate * seconds;
    const int64_t start = nowNs(CLOCK_MONOTONIC);
    int64_t sent = 0, firstNs = 0, lastNs = 0;
    size_t turn = 0; // the source of the next batch
    while (sent < total) {
        const int64_t elapsed = nowNs(CLOCK_MONOTONIC) - start;
        if (elapsed > int64_t(seconds + 5) * 1000000000LL)
            break; // far behind: stop rather than run on
        int64_t due = (elapsed / 1000000 + 1) * rate / 1000;
        if (due > total)
            due = total;
        while (sent < due) {
            const int n = int(due - sent < MaxBatch ? due - sent : MaxBatch);
            const int done = ::sendmmsg(fds[turn], msgs.data(), unsigned(n), 0);
            if (done <= 0) {
                if (errno == ENOBUFS || errno == EAGAIN)
                    continue;
                std::perror("sendmmsg");
                return 1;
            }
            if (sent == 0)
                firstNs = nowNs(CLOCK_REALTIME);
            sent += done;
            turn = (turn + 1) % fds.size();
        }
        lastNs = nowNs(CLOCK_REALTIME);
        const int64_t next = (elapsed / 1000000 + 1) * 1000000;
        const int64_t wait = next - (nowNs(CLOCK_MONOTONIC) - start);
        if (wait > 0) {
            timespec pause{0, long(wait)};
            nanosleep(&pause, nullptr);
        }
    }
    std::printf("sent %lld %lld %lld\n", (long long)sent, (long long)firstNs, (long long)lastNs);
    for (int fd : fds)
        ::close(fd);
    return 0;
}
