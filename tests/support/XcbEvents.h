#pragma once
// Events of the X server as they come, for what a poll of the windows' state could miss: a
// window unmapped and mapped again between two looks, the moment a menu is mapped, or the
// window manager having caught up.

#include <QDeadlineTimer>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace dialora::test {

struct FreeEvent {
    void operator()(xcb_generic_event_t *event) const { std::free(event); }
};
using XcbEvent = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

// A connection of the test's own to a display.
class XcbConnection
{
public:
    explicit XcbConnection(const QString &display);
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    bool isValid() const;
    xcb_connection_t *get() const { return m_connection; }
    xcb_window_t root() const;

    // Asks for the events of `mask` on `window`, and waits until the server has taken that
    // on: events from then on are not missed.
    void watch(xcb_window_t window, quint32 mask);
    // The next event; null when `deadline` passes first or the connection breaks.
    XcbEvent nextEvent(const QDeadlineTimer &deadline);

private:
    xcb_connection_t *m_connection;
};

// Waits until the window manager on `display` has handled everything the X server gave it
// before this call: it answers a frame-extents request only after what came first. False
// when no answer came within `timeout`.
bool waitForWindowManager(const QString &display,
                          std::chrono::milliseconds timeout = std::chrono::seconds(3));

// The event's type, without the bit that says it was sent by a client.
inline quint8 eventType(const xcb_generic_event_t &event)
{
    return event.response_type & 0x7F;
}

} // namespace dialora::test
