// Times, from outside the program, how long a window takes to show what a key
// asks for: from the key press, as the X server hands it to the window, to the
// moment the window's pixels in a given rectangle change on the server (the
// operator sees them), read back with GetImage about every millisecond.
//
//   tabwatch watch <window id> <x> <y> <width> <height> <seconds>
//       Prints "ready" once it watches; then waits for a key press on the window
//       (sent by xdotool, say) and prints
//       "key_to_first_ms F key_to_most_ms M reads N period_ms P first_pixels A most_pixels B"
//       F: the first change of the rectangle after the key; M: the first read
//       where at least 90 % of the most pixels ever changed (against the image
//       at the key) had changed, so that a blinking lamp after the change does
//       not count; P: the mean time between two reads (the resolution). It
//       stops once the rectangle stayed the same for 300 ms. Prints "no_key" or
//       "no_change" when that did not come. A and B: the pixels changed at F and
//       at most.
//   tabwatch snap <window id> <file>
//       Writes the window's pixels: a line "width height\n", then 4 bytes a pixel.
//
// Changes before the key (a clock, a lamp) only renew the reference image.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

int64_t nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool readImage(xcb_connection_t *c, xcb_window_t w, int x, int y, int width, int height, std::vector<uint8_t> &out)
{
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), ~0u),
        &error);
    if (!r) {
        std::free(error);
        return false;
    }
    const uint8_t *data = xcb_get_image_data(r);
    out.assign(data, data + xcb_get_image_data_length(r));
    std::free(r);
    return true;
}

bool windowSize(xcb_connection_t *c, xcb_window_t w, int &width, int &height)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g)
        return false;
    width = g->width;
    height = g->height;
    std::free(g);
    return true;
}

int snap(xcb_connection_t *c, xcb_window_t w, const char *file)
{
    int width = 0, height = 0;
    std::vector<uint8_t> image;
    if (!windowSize(c, w, width, height) || !readImage(c, w, 0, 0, width, height, image)) {
        std::fprintf(stderr, "cannot read the window\n");
        return 1;
    }
    FILE *f = std::fopen(file, "wb");
    if (!f)
        return 1;
    std::fprintf(f, "%d %d\n", width, height);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    return 0;
}

int watch(xcb_connection_t *c, xcb_window_t w, int x, int y, int width, int height, int seconds)
{
    // Key presses are not exclusive: the program and the watcher both get them.
    const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "cannot watch the window's keys\n");
        std::free(error);
        return 1;
    }
    std::vector<uint8_t> reference, image;
    if (!readImage(c, w, x, y, width, height, reference)) {
        std::fprintf(stderr, "cannot read the rectangle\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int64_t end = nowUs() + int64_t(seconds) * 1000000;
    int64_t keyAt = 0, firstAt = 0, lastAt = 0, firstRead = 0, lastRead = 0;
    long reads = 0;
    std::vector<uint8_t> atKey;
    std::vector<std::pair<int64_t, long>> changed; // (time, pixels changed against the image at the key)
    while (nowUs() < end) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS && keyAt == 0) {
                keyAt = nowUs();
                atKey = reference;
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            return 1;
        if (!readImage(c, w, x, y, width, height, image))
            return 1;
        const int64_t now = nowUs();
        if (keyAt != 0) {
            if (firstRead == 0)
                firstRead = now;
            lastRead = now;
            ++reads;
        }
        if (image != reference) {
            reference.swap(image);
            if (keyAt != 0) {
                if (firstAt == 0)
                    firstAt = now;
                lastAt = now;
                long pixels = 0;
                for (size_t i = 0; i + 4 <= reference.size() && i + 4 <= atKey.size(); i += 4)
                    pixels += std::memcmp(&reference[i], &atKey[i], 4) != 0;
                changed.emplace_back(now, pixels);
            }
        }
        if (firstAt != 0 && now - lastAt > 300000)
            break;
        if (keyAt == 0) {
            // Before the key the reference only follows the window: a calmer pace.
            timespec pause{0, 5000000};
            nanosleep(&pause, nullptr);
        } else {
            timespec pause{0, 500000};
            nanosleep(&pause, nullptr);
        }
    }
    if (keyAt == 0) {
        std::printf("no_key\n");
        return 3;
    }
    if (firstAt == 0) {
        std::printf("no_change\n");
        return 3;
    }
    long most = 0;
    for (const auto &c : changed)
        most = std::max(most, c.second);
    int64_t mostAt = firstAt;
    for (const auto &c : changed)
        if (c.second * 10 >= most * 9) {
            mostAt = c.first;
            break;
        }
    std::printf("key_to_first_ms %.1f key_to_most_ms %.1f reads %ld period_ms %.2f first_pixels %ld most_pixels %ld\n",
                (firstAt - keyAt) / 1000.0, (mostAt - keyAt) / 1000.0, reads,
                reads > 1 ? (lastRead - firstRead) / 1000.0 / (reads - 1) : 0.0, changed.front().second, most);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "watch" && argc == 8) || (mode == "snap" && argc == 4))) {
        std::fprintf(stderr, "usage: tabwatch watch <window> <x> <y> <width> <height> <seconds>\n"
                             "       tabwatch snap <window> <file>\n");
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int rc = 2;
    if (mode == "snap") {
        rc = snap(c, window, argv[3]);
    } else {
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), width = std::atoi(argv[5]),
                  height = std::atoi(argv[6]);
        const int seconds = std::clamp(std::atoi(argv[7]), 1, 120);
        if (width > 0 && height > 0 && x >= 0 && y >= 0)
            rc = watch(c, window, x, y, width, height, seconds);
    }
    xcb_disconnect(c);
    return rc;
}
