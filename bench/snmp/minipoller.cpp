// The least a poller must do to send a given number of SNMP v2c GetRequests per
// second to a set of devices, one request outstanding per device, as the station
// does: build the request, send it, wait for the answer (or 1 s), match its id.
// The yardstick for the station's polling CPU.
//   minipoller <first 127.x.y.z> <devices> <port> <requests/s in all> <seconds> [OID ...]
// Each device is asked for the OIDs given in turn (dotted, ".1.3.6..."); without
// them for the gateway's 16 E1 states.
// Prints "sent N answered M timeouts T cpu_s C".
#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int64_t nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The BER image of a dotted OID (".1.3.6.1..."), empty when it is not one or is
// too long for the one-byte lengths of the request below.
std::vector<unsigned char> encodeOid(const char *dotted)
{
    std::vector<unsigned long> arcs;
    for (const char *p = dotted; *p;) {
        if (*p != '.')
            return {};
        char *next = nullptr;
        arcs.push_back(std::strtoul(p + 1, &next, 10));
        if (next == p + 1)
            return {};
        p = next;
    }
    if (arcs.size() < 2 || arcs[0] > 2 || arcs[1] > 39)
        return {};
    std::vector<unsigned char> out{(unsigned char)(arcs[0] * 40 + arcs[1])};
    for (size_t i = 2; i < arcs.size(); ++i) {
        unsigned char part[5];
        int n = 0;
        unsigned long v = arcs[i] & 0xffffffffUL;
        do {
            part[n++] = (unsigned char)(v & 0x7f);
            v >>= 7;
        } while (v && n < 5);
        while (n > 0) {
            --n;
            out.push_back((unsigned char)(part[n] | (n ? 0x80 : 0)));
        }
    }
    return out.size() <= 80 ? out : std::vector<unsigned char>{};
}

// GetRequest for `oid` (BER image), the request id's four bytes at offset 17, as
// the station lays it out.
std::vector<unsigned char> getRequest(const std::vector<unsigned char> &oid)
{
    const int len = int(oid.size());
    const unsigned char head[] = {0x30, (unsigned char)(len + 33), 0x02, 0x01, 0x01, 0x04, 0x06, 'p', 'u', 'b',
                                  'l', 'i', 'c', 0xa0, (unsigned char)(len + 20), 0x02, 0x04, 0, 0, 0, 0,
                                  0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, (unsigned char)(len + 6), 0x30,
                                  (unsigned char)(len + 4), 0x06, (unsigned char)len};
    // One buffer of the message's whole size, filled in order.
    std::vector<unsigned char> m(sizeof head + oid.size() + 2);
    auto at = std::copy(std::begin(head), std::end(head), m.begin());
    at = std::copy(oid.begin(), oid.end(), at);
    *at++ = 0x05;
    *at = 0x00;
    return m;
}

// The request id of a GetResponse (its four-byte image, as sent), or 0.
uint32_t answerId(const unsigned char *d, int n)
{
    int p = 0;
    auto skipLength = [&](int at) { return d[at] < 0x80 ? at + 1 : at + 1 + (d[at] & 0x7f); };
    if (n < 10 || d[0] != 0x30)
        return 0;
    p = skipLength(1);
    if (p + 4 >= n || d[p] != 0x02)
        return 0;
    p += 3;                          // version
    if (d[p] != 0x04 || p + 1 >= n)
        return 0;
    p += 2 + d[p + 1];               // community
    if (p >= n || d[p] != 0xa2)
        return 0;
    p = skipLength(p + 1);
    if (p + 2 >= n || d[p] != 0x02)
        return 0;
    const int m = d[p + 1];
    if (m < 1 || m > 4 || p + 2 + m > n)
        return 0;
    unsigned char image[4] = {0, 0, 0, 0};
    if (m != 4 && (d[p + 2] & 0x80))
        for (int i = 0; i < 4 - m; ++i)
            image[i] = 0xff;
    for (int i = 0; i < m; ++i)
        image[4 - m + i] = d[p + 2 + i];
    return uint32_t(image[0]) | uint32_t(image[1]) << 8 | uint32_t(image[2]) << 16 | uint32_t(image[3]) << 24;
}

struct Device
{
    sockaddr_in to{};
    uint32_t waiting = 0; // id of the outstanding request, 0 when none
    int64_t sentAt = 0;
    int budget = 0;       // requests still to send this second
    int next = 0;         // next request
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: minipoller <first 127.x.y.z> <devices> <port> <requests/s> <seconds> [OID ...]\n");
        return 2;
    }
    in_addr first{};
    if (inet_pton(AF_INET, argv[1], &first) != 1 || (ntohl(first.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "loopback addresses only\n");
        return 2;
    }
    const int devices = std::atoi(argv[2]);
    const int port = std::atoi(argv[3]);
    const int perSecond = std::atoi(argv[4]);
    const int seconds = std::atoi(argv[5]);
    if (devices < 1 || devices > 5000 || port < 1 || port > 65535 || perSecond < 1 || perSecond > 1000000
        || seconds < 1 || seconds > 600)
        return 2;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    std::vector<Device> dev(static_cast<size_t>(devices));
    for (int i = 0; i < devices; ++i) {
        dev[i].to.sin_family = AF_INET;
        dev[i].to.sin_port = htons(uint16_t(port));
        dev[i].to.sin_addr.s_addr = htonl(ntohl(first.s_addr) + uint32_t(i));
    }
    std::vector<std::vector<unsigned char>> requests;
    for (int i = 6; i < argc; ++i) {
        const std::vector<unsigned char> oid = encodeOid(argv[i]);
        if (oid.empty()) {
            std::fprintf(stderr, "not an OID: %s\n", argv[i]);
            return 2;
        }
        requests.push_back(getRequest(oid));
    }
    for (int n = 1; requests.empty() && n <= 16; ++n) // the E1 state of stream n
        requests.push_back(getRequest({0x2b, 0x06, 0x01, 0x04, 0x01, 0x81, 0xfd, 0x59, 0x01, 0x02, 0x03, 0x01, 0x02,
                                       (unsigned char)n}));
    uint32_t nextId = 1;
    long sent = 0, answered = 0, timeouts = 0;
    const int64_t start = nowUs();
    int64_t second = -1;
    unsigned char buffer[65536];
    while (nowUs() - start < int64_t(seconds) * 1000000) {
        const int64_t now = nowUs();
        const int64_t s = (now - start) / 1000000;
        if (s != second) { // a new second: every device gets its share
            second = s;
            for (int i = 0; i < devices; ++i)
                dev[i].budget = perSecond / devices + (i < perSecond % devices ? 1 : 0);
        }
        for (Device &d : dev) {
            if (d.waiting && now - d.sentAt > 1000000) {
                d.waiting = 0;
                ++timeouts;
            }
            if (!d.waiting && d.budget > 0) {
                std::vector<unsigned char> &m = requests[size_t(d.next)];
                uint32_t id = nextId++;
                if (id == 0) // 0 is no id
                    id = nextId++;
                std::memcpy(&m[17], &id, 4); // the id's bytes lowest first
                if (::sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr *>(&d.to), sizeof d.to) > 0) {
                    d.waiting = id;
                    d.sentAt = now;
                    --d.budget;
                    ++sent;
                    d.next = (d.next + 1) % int(requests.size());
                }
            }
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 2);
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n <= 0)
                break;
            const uint32_t id = answerId(buffer, int(n));
            const uint32_t index = ntohl(from.sin_addr.s_addr) - ntohl(first.s_addr);
            if (index < uint32_t(devices) && dev[index].waiting == id && id != 0) {
                dev[index].waiting = 0;
                ++answered;
            }
        }
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const double cpu = use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec
        + use.ru_stime.tv_usec / 1e6;
    std::printf("sent %ld answered %ld timeouts %ld cpu_s %.2f\n", sent, answered, timeouts, cpu);
    ::close(fd);
    return 0;
}
