// Measures how long a Qt program's window thread takes to answer, from outside:
// sends the window an X11 _NET_WM_PING every few milliseconds and times each
// reply (the toolkit answers it from its event loop, on the window's thread).
// The longest reply time is the longest stall of the event loop, give or take a
// round trip of the X server. The display must have no window manager (the
// probe takes the window manager's place to receive the answers, and maps and
// places the windows shown meanwhile as asked).
//   loopprobe <window id> <interval ms> <seconds> [trace file]
// Prints "pings N answered M max_ms X p99_ms Y". With a trace file it also writes
// one line per ping, "sent_us reply_us" (CLOCK_MONOTONIC microseconds; a ping
// never answered gets the time the probe ended), so that a caller can take the
// figures of a stretch of the run. SIGTERM ends the pinging early (the replies
// still on their way are awaited as at the planned end).
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <poll.h>
#include <csignal>
#include <vector>

namespace {

int64_t nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

volatile std::sig_atomic_t stopAsked = 0;

void askStop(int) { stopAsked = 1; }

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: loopprobe <window id> <interval ms> <seconds> [trace file]\n");
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int intervalMs = std::max(1, std::atoi(argv[2]));
    const int seconds = std::min(600, std::max(1, std::atoi(argv[3])));
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // The toolkit sends its answer to the root window for the client that holds
    // the substructure redirect (the window manager): the probe takes that place,
    // so the display must run without a window manager.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "another client holds the root window's redirect (a window manager runs)\n");
        std::free(error);
        return 1;
    }

    std::map<uint32_t, int64_t> sentAt;
    std::vector<int64_t> latencies;
    std::vector<std::pair<int64_t, int64_t>> trace; // sent, answered
    uint32_t seq = 1;
    int64_t maxUs = 0;
    int64_t end = nowUs() + int64_t(seconds) * 1000000;
    std::signal(SIGTERM, askStop);
    int64_t nextPing = nowUs();
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (nowUs() < end + 2000000) {
        const int64_t now = nowUs();
        if (stopAsked && now < end)
            end = now;
        if (now >= nextPing && now < end) {
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = window;
            ev.type = protocols;
            ev.data.data32[0] = ping;
            ev.data.data32[1] = seq;
            ev.data.data32[2] = window;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
            xcb_flush(c);
            sentAt[seq++] = now;
            nextPing += intervalMs * 1000;
        }
        if (now >= end && sentAt.empty())
            break;
        const int64_t waitUs = now < end ? std::max<int64_t>(0, nextPing - now) : 100000;
        ::poll(&pfd, 1, int(waitUs / 1000) + 1);
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_MAP_REQUEST) {
                // Holding the redirect, the probe maps what the program shows
                // (a dialog opened while it runs), as a window manager would.
                xcb_map_window(c, reinterpret_cast<xcb_map_request_event_t *>(e)->window);
                xcb_flush(c);
            } else if (type == XCB_CONFIGURE_REQUEST) {
                auto *r = reinterpret_cast<xcb_configure_request_event_t *>(e);
                std::vector<uint32_t> values;
                const std::pair<uint16_t, uint32_t> fields[] = {
                    {XCB_CONFIG_WINDOW_X, uint32_t(r->x)},
                    {XCB_CONFIG_WINDOW_Y, uint32_t(r->y)},
                    {XCB_CONFIG_WINDOW_WIDTH, r->width},
                    {XCB_CONFIG_WINDOW_HEIGHT, r->height},
                    {XCB_CONFIG_WINDOW_BORDER_WIDTH, r->border_width},
                    {XCB_CONFIG_WINDOW_SIBLING, r->sibling},
                    {XCB_CONFIG_WINDOW_STACK_MODE, r->stack_mode}};
                for (const auto &f : fields)
                    if (r->value_mask & f.first)
                        values.push_back(f.second);
                xcb_configure_window(c, r->window, r->value_mask, values.data());
                xcb_flush(c);
            }
            if (type == XCB_CLIENT_MESSAGE) {
                auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                if (m->type == protocols && m->data.data32[0] == ping) {
                    const auto found = sentAt.find(m->data.data32[1]);
                    if (found != sentAt.end()) {
                        const int64_t us = nowUs() - found->second;
                        latencies.push_back(us);
                        trace.emplace_back(found->second, found->second + us);
                        maxUs = std::max(maxUs, us);
                        sentAt.erase(found);
                    }
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            break;
    }
    // Pings never answered count as stalls up to now.
    const int64_t stopped = nowUs();
    for (const auto &p : sentAt) {
        maxUs = std::max(maxUs, stopped - p.second);
        trace.emplace_back(p.second, stopped);
    }
    if (argc == 5) {
        if (FILE *f = std::fopen(argv[4], "w")) {
            std::sort(trace.begin(), trace.end());
            for (const auto &t : trace)
                std::fprintf(f, "%lld %lld\n", static_cast<long long>(t.first), static_cast<long long>(t.second));
            std::fclose(f);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const double p99 = latencies.empty() ? 0 : latencies[size_t(latencies.size() * 0.99)] / 1000.0;
    std::printf("pings %u answered %zu max_ms %.1f p99_ms %.1f\n", seq - 1, latencies.size(), maxUs / 1000.0, p99);
    xcb_disconnect(c);
    return 0;
}
