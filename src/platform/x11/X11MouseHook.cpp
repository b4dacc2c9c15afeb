#include "platform/x11/X11MouseHook.h"

#include "platform/x11/XcbSupport.h"

#include <QSocketNotifier>

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstring>

namespace dialora {

namespace {

// Recorded device events are core protocol events of this size.
constexpr int kEventSize = 32;
// The category of a recorded batch that carries events; the others mark the recording's start
// and end.
constexpr uint8_t kFromServer = 0;

const xcb_record_client_spec_t kAllClients = XCB_RECORD_CS_ALL_CLIENTS;

xcb_record_range_t pointerEvents(bool withMotion)
{
    xcb_record_range_t range = {};
    range.device_events = {XCB_BUTTON_PRESS,
                           uint8_t(withMotion ? XCB_MOTION_NOTIFY : XCB_BUTTON_RELEASE)};
    return range;
}

quint32 buttonMessage(uint8_t button, bool down)
{
    switch (button) {
    case 1:
        return down ? LeftButtonDown : LeftButtonUp;
    case 2:
        return down ? MiddleButtonDown : MiddleButtonUp;
    case 3:
        return down ? RightButtonDown : RightButtonUp;
    default:
        return down ? OtherButtonDown : OtherButtonUp;
    }
}

// X reports wheel steps as presses and releases of these buttons.
bool isWheelButton(uint8_t button)
{
    return button >= 4 && button <= 7;
}

xcb_connection_t *connectTo(const QByteArray &displayName)
{
    xcb_connection_t *connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    if (!xcb_connection_has_error(connection))
        return connection;
    xcb_disconnect(connection);
    return nullptr;
}

} // namespace

std::unique_ptr<X11MouseHook> X11MouseHook::open(const QByteArray &displayName)
{
    xcb_connection_t *control = connectTo(displayName);
    xcb_connection_t *data = control ? connectTo(displayName) : nullptr;
    const xcb_query_extension_reply_t *record =
        data ? xcb_get_extension_data(control, &xcb_record_id) : nullptr;
    const xcb_record_context_t context = record && record->present ? xcb_generate_id(control) : 0;
    const xcb_record_range_t buttons = pointerEvents(false);
    if (!context
        || !xcb::succeeded(
            control,
            xcb_record_create_context_checked(control, context, 0, 1, 1, &kAllClients, &buttons))) {
        for (xcb_connection_t *connection : {control, data}) {
            if (connection)
                xcb_disconnect(connection);
        }
        return nullptr;
    }
    const unsigned int sequence = xcb_record_enable_context(data, context).sequence;
    xcb_flush(data);
    return std::unique_ptr<X11MouseHook>(new X11MouseHook(control, data, context, sequence));
}

X11MouseHook::X11MouseHook(xcb_connection_t *control, xcb_connection_t *data,
                           xcb_record_context_t context, unsigned int recordingSequence)
    : m_control(control)
    , m_data(data)
    , m_context(context)
    , m_recordingSequence(recordingSequence)
    , m_notifier(new QSocketNotifier(xcb_get_file_descriptor(data), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &X11MouseHook::readEvents);
}

// The recording belongs to the control connection and ends with it.
X11MouseHook::~X11MouseHook()
{
    xcb_disconnect(m_data);
    xcb_disconnect(m_control);
}

void X11MouseHook::readEvents()
{
    bool anyRead = false;
    void *reply = nullptr;
    while (xcb_poll_for_reply(m_data, m_recordingSequence, &reply, nullptr)) {
        if (!reply)
            continue;
        const xcb::Reply<xcb_record_enable_context_reply_t> batch(
            static_cast<xcb_record_enable_context_reply_t *>(reply));
        if (batch->category != kFromServer)
            continue;
        const uint8_t *events = xcb_record_enable_context_data(batch.get());
        const int length = xcb_record_enable_context_data_length(batch.get());
        for (int offset = 0; offset + kEventSize <= length; offset += kEventSize)
            handleRecordedEvent(events + offset);
        anyRead = true;
    }
    // A lost connection would otherwise wake the notifier forever.
    if (xcb_connection_has_error(m_data))
        m_notifier->setEnabled(false);
    if (anyRead && m_batchRead)
        m_batchRead();
}

void X11MouseHook::handleRecordedEvent(const uint8_t *data)
{
    // Presses, releases and motion share this layout.
    xcb_motion_notify_event_t event;
    std::memcpy(&event, data, sizeof event);
    const QPoint position(event.root_x, event.root_y);
    const uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MOTION_NOTIFY) {
        hookMouse(MouseMove, position);
        return;
    }
    if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE)
        return;
    if (position != m_lastPosition)
        hookMouse(MouseMove, position);
    const bool down = type == XCB_BUTTON_PRESS;
    if (isWheelButton(event.detail)) {
        // A wheel step is one message, sent with its press.
        if (down)
            hookMouse(MouseWheel, position);
        return;
    }
    const int heldBefore = m_buttonsHeld;
    m_buttonsHeld = down ? m_buttonsHeld + 1 : std::max(0, m_buttonsHeld - 1);
    if ((heldBefore == 0) != (m_buttonsHeld == 0))
        recordMotion(m_buttonsHeld > 0);
    hookMouse(buttonMessage(event.detail, down), position);
}

// Registering the clients again replaces the ranges recorded for them. No answer is waited
// for: motion that comes before the change takes effect is made up for at the next button.
void X11MouseHook::recordMotion(bool on)
{
    const xcb_record_range_t range = pointerEvents(on);
    xcb_record_register_clients(m_control, m_context, 0, 1, 1, &kAllClients, &range);
    xcb_flush(m_control);
    // Errors of these requests would pile up unread.
    while (const xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_control)}) { }
}

void X11MouseHook::hookMouse(quint32 message, QPoint position)
{
    m_lastPosition = position;
    if (m_hook)
        m_hook(0, message, mouseEventParameter({position.x(), position.y()}));
}

} // namespace dialora
