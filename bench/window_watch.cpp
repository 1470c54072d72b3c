/*
 * Polls the X server over a connection of its own to time another program's window. The order is
 * note_existing(), then the program's start, then wait(), which picks the window by comparing the
 * root's children with the noted ones and hashes its pixels until the hash holds still. Check ok()
 * first: the other methods use the connection without testing it.
 */
#include "bench/window_watch.h"

#include "bench/launcher.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// libxcb hands out replies allocated with malloc, which the caller must free; a null reply means
// the request failed.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* answer) { return Reply<T>(answer, &std::free); }

// Every eighth row of pixels: enough to see a window being drawn, at an eighth of the cost of
// reading all of it many times a second.
constexpr int row_step = 8;
constexpr double poll_seconds = 0.01;

} // namespace

WindowWatch::WindowWatch() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, and that too must be disconnected.
    // connection_ then stays null, which is what ok() reports.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

WindowWatch::~WindowWatch() {
    if (connection_)
        xcb_disconnect(connection_);
}

void WindowWatch::note_existing() {
    existing_.clear();
    auto tree =
        reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    existing_.insert(children, children + xcb_query_tree_children_length(tree.get()));
}

// The largest viewable top-level window that was not there before; 0 when there is none.
unsigned WindowWatch::new_window() const {
    auto tree =
        reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    xcb_window_t best = 0;
    int best_area = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (existing_.count(children[i]))
            continue;
        auto attributes = reply(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        auto geometry = reply(xcb_get_geometry_reply(
            connection_, xcb_get_geometry(connection_, children[i]), nullptr));
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
        // not taken for the program's window.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->override_redirect)
            continue;
        const int area = geometry->width * geometry->height;
        if (area > best_area) {
            best = children[i];
            best_area = area;
        }
    }
    return best;
}

// A hash of the sampled rows, or 0 when they are all of one colour (nothing drawn yet).
std::size_t WindowWatch::pixels_hash(unsigned window, QSize size) const {
    // All requests go out before the first reply is awaited, so the rows cost about one round trip
    // rather than one each. A height of 400 asks for rows 0, 8, ... 392: 50 requests.
    std::vector<xcb_get_image_cookie_t> cookies;
    for (int y = 0; y < size.height(); y += row_step)
        cookies.push_back(xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                        static_cast<int16_t>(y),
                                        static_cast<uint16_t>(size.width()), 1, ~0u));
    std::string pixels;
    for (const xcb_get_image_cookie_t cookie : cookies) {
        auto image = reply(xcb_get_image_reply(connection_, cookie, nullptr));
        if (image)
            pixels.append(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                          static_cast<std::size_t>(xcb_get_image_data_length(image.get())));
    }
    // Compares in steps of four bytes, one pixel at the usual 32 bits per pixel. With no pixels
    // read at all, `uniform` stays true and the result is 0.
    const std::string_view first = std::string_view(pixels).substr(0, 4);
    bool uniform = true;
    for (std::size_t at = 0; uniform && at + 4 <= pixels.size(); at += 4)
        uniform = std::string_view(pixels).substr(at, 4) == first;
    // Setting the lowest bit keeps 0 free to mean "nothing drawn": a hash of 6 becomes 7, and one
    // of 0 becomes 1.
    return uniform ? 0 : std::hash<std::string>()(pixels) | 1;
}

WindowWatch::Painted WindowWatch::wait(double quiet, double timeout) {
    Painted painted;
    const double end = monotonic_seconds() + timeout;
    unsigned window = 0;
    std::size_t last_hash = 0;
    while (monotonic_seconds() < end) {
        std::this_thread::sleep_for(std::chrono::duration<double>(poll_seconds));
        if (!window)
            window = new_window();
        if (!window)
            continue;
        auto geometry = reply(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        if (!geometry) { // gone again: a splash screen, say
            window = 0;
            continue;
        }
        painted.size = QSize(geometry->width, geometry->height);
        const std::size_t hash = pixels_hash(window, painted.size);
        const double now = monotonic_seconds();
        // last_hash starts at 0, so a window still of one colour counts as no change and leaves
        // `at` alone.
        if (hash != last_hash) {
            last_hash = hash;
            painted.at = now;
        } else if (hash != 0 && now - painted.at >= quiet) {
            painted.settled = true;
            return painted;
        }
    }
    return painted;
}
