/*
 * Wraps an X connection that the test opens itself, with waiting for events bounded by a deadline,
 * and uses it to learn when the window manager has caught up. A throwaway window asks for its
 * frame extents, and the wait ends when the property change arrives on that window. nextEvent
 * first takes events already queued and then sleeps on the connection's descriptor for the time
 * left, so it neither spins nor sleeps past the deadline.
 */
#include "XcbEvents.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace dialora::test {

XcbConnection::XcbConnection(const QString &display)
    : m_connection(xcb_connect(qPrintable(display), nullptr))
{
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

bool XcbConnection::isValid() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

xcb_window_t XcbConnection::root() const
{
    // Uses the root of the first screen in the setup.
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

void XcbConnection::watch(xcb_window_t window, quint32 mask)
{
    // A checked request: its reply comes once the server has changed the event mask.
    std::free(xcb_request_check(
        m_connection,
        xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask)));
}

XcbEvent XcbConnection::nextEvent(const QDeadlineTimer &deadline)
{
    for (;;) {
        if (XcbEvent event{xcb_poll_for_event(m_connection)})
            return event;
        // Checked after the queue is drained, so events read before a break are still handed out.
        if (!isValid() || deadline.hasExpired())
            return nullptr;
        // At least 1 ms, so that a deadline with no time left never turns into a non-blocking poll
        // that spins.
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&readable, 1, int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, false, quint16(std::strlen(name)), name),
                              nullptr),
        std::free);
    // A failed request gives a null reply, which becomes XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool waitForWindowManager(const QString &display, std::chrono::milliseconds timeout)
{
    XcbConnection connection(display);
    if (!connection.isValid())
        return false;
    xcb_connection_t *c = connection.get();
    // An unmapped window of our own, on which the answer is set.
    const xcb_window_t probe = xcb_generate_id(c);
    const quint32 propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &propertyChanges);
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // Sent to the root with the substructure masks, which is where the window manager listens for
    // such client messages.
    xcb_send_event(c, false, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(c);
    const QDeadlineTimer deadline(timeout);
    // Other events on the queue are skipped; the loop ends on the deadline or a broken connection.
    while (const XcbEvent event = connection.nextEvent(deadline)) {
        if (eventType(*event) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t *>(event.get())->atom == extents)
            return true;
    }
    return false;
}

} // namespace dialora::test
