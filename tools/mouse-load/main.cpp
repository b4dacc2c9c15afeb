// dialora_mouse_load: puts ordinary top-level windows on an X display and moves the pointer
// over them with relative XTest motion at a steady rate, the way a real mouse does (a warp
// produces no raw motion, so programs that watch raw input would not see it). Prints how
// many motion events it sent. See --help.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

struct Options {
    int windows = 40;
    double rate = 500;
    double seconds = 10;
    // The lower part of a 1280x1024 screen: below the host's window (300,200 480x300 in the
    // scripts) and the meter beside it, so the pointer never passes over either.
    Area area{0, 560, 1280, 464};
    bool stay = false;
};

constexpr const char *kUsage = R"(usage: dialora_mouse_load [options]
  --windows N      open N top-level windows tiled over the area (default 40; 0 for none)
  --rate R         motion events per second (default 500)
  --seconds S      how long to move the pointer (default 10; 0 for no motion)
  --area X,Y,W,H   where the windows go and the pointer moves (default 0,560,1280,464)
  --stay           keep the windows open until terminated
Prints "windows: N" once the windows are mapped and "motion events: N" after moving.
)";

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

std::optional<Area> parseArea(const char *text)
{
    Area area;
    if (std::sscanf(text, "%d,%d,%d,%d", &area.x, &area.y, &area.width, &area.height) != 4
        || area.width <= 0 || area.height <= 0)
        return std::nullopt;
    return area;
}

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help")
            return std::nullopt;
        if (name == "--stay") {
            options.stay = true;
            continue;
        }
        if (i + 1 == argc)
            return std::nullopt;
        const char *value = argv[++i];
        char *end = nullptr;
        if (name == "--windows")
            options.windows = static_cast<int>(std::strtol(value, &end, 10));
        else if (name == "--rate")
            options.rate = std::strtod(value, &end);
        else if (name == "--seconds")
            options.seconds = std::strtod(value, &end);
        else if (name == "--area") {
            const auto area = parseArea(value);
            if (!area)
                return std::nullopt;
            options.area = *area;
            continue;
        } else
            return std::nullopt;
        if (*end != '\0')
            return std::nullopt;
    }
    if (options.windows < 0 || options.rate <= 0 || options.seconds < 0)
        return std::nullopt;
    return options;
}

xcb_atom_t internAtom(xcb_connection_t *connection, std::string_view name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void setTitle(xcb_connection_t *connection, xcb_window_t window, const std::string &title,
              xcb_atom_t netWmName, xcb_atom_t utf8String)
{
    const auto length = static_cast<uint32_t>(title.size());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, length, title.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmName, utf8String, 8, length,
                        title.data());
}

// Asks the window manager to keep the window where it was created rather than place it.
void setUserPosition(xcb_connection_t *connection, xcb_window_t window, int x, int y, int width,
                     int height)
{
    constexpr uint32_t kUserPosition = 1;
    constexpr uint32_t kUserSize = 2;
    uint32_t hints[18] = {kUserPosition | kUserSize, static_cast<uint32_t>(x),
                          static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                          static_cast<uint32_t>(height)};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void waitUntilMapped(xcb_connection_t *connection, const std::vector<xcb_window_t> &windows)
{
    std::size_t mapped = 0;
    while (mapped < windows.size()) {
        const auto event = owned(xcb_wait_for_event(connection));
        if (!event)
            return;
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto window = reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window;
        if (std::find(windows.begin(), windows.end(), window) != windows.end())
            ++mapped;
    }
}

// A grid of windows over the area; the client sizes leave room for the frames a window
// manager adds, so the frames roughly tile it.
std::vector<xcb_window_t> openWindows(xcb_connection_t *connection, const xcb_screen_t &screen,
                                      int count, const Area &area)
{
    std::vector<xcb_window_t> windows;
    if (count == 0)
        return windows;
    const int columns = static_cast<int>(
        std::ceil(std::sqrt(count * static_cast<double>(area.width) / area.height)));
    const int rows = (count + columns - 1) / columns;
    const int cellWidth = area.width / columns;
    const int cellHeight = area.height / rows;
    const xcb_atom_t netWmName = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = internAtom(connection, "UTF8_STRING");
    const uint32_t values[] = {screen.white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    for (int i = 0; i < count; ++i) {
        const int x = area.x + (i % columns) * cellWidth;
        const int y = area.y + (i / columns) * cellHeight;
        const int width = std::max(cellWidth - 8, 1);
        const int height = std::max(cellHeight - 30, 1);
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root,
                          static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        setTitle(connection, window, "load " + std::to_string(i + 1), netWmName, utf8String);
        setUserPosition(connection, window, x, y, width, height);
        xcb_map_window(connection, window);
        windows.push_back(window);
    }
    xcb_flush(connection);
    waitUntilMapped(connection, windows);
    return windows;
}

struct Position {
    int x;
    int y;
};

Position pointerPosition(xcb_connection_t *connection, xcb_window_t root)
{
    const auto reply =
        owned(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    return reply ? Position{reply->root_x, reply->root_y} : Position{-1, -1};
}

// Moves the pointer sideways to and fro across the middle of the area, a few pixels per
// event, with no button down. Where the pointer really is gets checked every few events:
// the server may accelerate relative motion, so counting steps alone could walk it off the
// area. Returns the number of events sent, or nothing if the pointer left the area.
std::optional<long> moveBackAndForth(xcb_connection_t *connection, xcb_window_t root,
                                     const Options &options)
{
    constexpr int kStep = 2;
    constexpr int kEventsBetweenChecks = 20;
    const Area &area = options.area;
    const int margin = std::min(area.width / 4, 100);
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0,
                     static_cast<int16_t>(area.x + area.width / 2),
                     static_cast<int16_t>(area.y + area.height / 2));
    xcb_flush(connection);

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration<double>(1.0 / options.rate);
    const long total = std::lround(options.rate * options.seconds);
    const auto start = Clock::now();
    int direction = 1;
    for (long sent = 0; sent < total; ++sent) {
        if (sent % kEventsBetweenChecks == 0) {
            const Position at = pointerPosition(connection, root);
            if (!area.contains(at.x, at.y))
                return std::nullopt;
            if (at.x >= area.x + area.width - margin)
                direction = -1;
            else if (at.x < area.x + margin)
                direction = 1;
        }
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(interval * sent));
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 1 /* relative */, XCB_CURRENT_TIME,
                            XCB_NONE, static_cast<int16_t>(direction * kStep), 0, 0);
        xcb_flush(connection);
    }
    // A round trip, so the server has handled every event before the caller reads its CPU.
    pointerPosition(connection, root);
    return total;
}

bool hasXTest(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_test_id);
    return extension && extension->present;
}

// Keeps the windows up and the event queue drained until the connection ends.
void stayOpen(xcb_connection_t *connection)
{
    while (const auto event = owned(xcb_wait_for_event(connection))) { }
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("dialora_mouse_load: cannot open the display\n", stderr);
        return 1;
    }
    const xcb_screen_t &screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    const auto windows = openWindows(connection, screen, options->windows, options->area);
    std::printf("windows: %zu\n", windows.size());
    std::fflush(stdout);

    int status = 0;
    if (options->seconds > 0) {
        if (!hasXTest(connection)) {
            std::fputs("dialora_mouse_load: the display has no XTest extension\n", stderr);
            status = 1;
        } else if (const auto sent = moveBackAndForth(connection, screen.root, *options)) {
            std::printf("motion events: %ld\n", *sent);
            std::fflush(stdout);
        } else {
            std::fputs("dialora_mouse_load: the pointer left the area\n", stderr);
            status = 1;
        }
    }
    if (status == 0 && options->stay)
        stayOpen(connection);
    xcb_disconnect(connection);
    return status;
}
