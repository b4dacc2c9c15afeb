#include "platform/X11MouseHook.h"

#include "platform/XcbSupport.h"

#include <QSocketNotifier>

#include <xcb/xinput.h>

namespace dialora {

namespace {

// The mouse message numbers of the hook, as the meter's handler knows them.
enum MouseMessage : quint32 {
    MouseMove = 512,
    LeftButtonDown = 513,
    LeftButtonUp = 514,
    RightButtonDown = 516,
    RightButtonUp = 517,
    MiddleButtonDown = 519,
    MiddleButtonUp = 520,
    MouseWheel = 522,
    OtherButtonDown = 523,
    OtherButtonUp = 524,
};

quint32 buttonMessage(uint32_t button, bool down)
{
    switch (button) {
    case 1:
        return down ? LeftButtonDown : LeftButtonUp;
    case 2:
        return down ? MiddleButtonDown : MiddleButtonUp;
    case 3:
        return down ? RightButtonDown : RightButtonUp;
    case 4:
    case 5:
    case 6:
    case 7:
        return MouseWheel; // X reports wheel steps as presses and releases of these buttons
    default:
        return down ? OtherButtonDown : OtherButtonUp;
    }
}

bool selectRawMouseEvents(xcb_connection_t *connection, xcb_window_t root)
{
    struct {
        xcb_input_event_mask_t header;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
               | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    return xcb::succeeded(connection,
                          xcb_input_xi_select_events_checked(connection, root, 1, &mask.header));
}

} // namespace

std::unique_ptr<X11MouseHook> X11MouseHook::open(const QByteArray &displayName)
{
    xcb_connection_t *connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(connection, &xcb_input_id);
    const auto version = xcb::waitForReply(connection, xcb_input_xi_query_version_reply,
                                           xcb_input_xi_query_version(connection, 2, 2));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const bool usable = input && input->present && version
        && (version->major_version > 2
            || (version->major_version == 2 && version->minor_version >= 2))
        && selectRawMouseEvents(connection, root);
    if (!usable) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11MouseHook>(new X11MouseHook(connection, input->major_opcode));
}

X11MouseHook::X11MouseHook(xcb_connection_t *connection, uint8_t inputOpcode)
    : m_connection(connection), m_inputOpcode(inputOpcode),
      m_notifier(new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read,
                                     this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &X11MouseHook::readEvents);
}

X11MouseHook::~X11MouseHook()
{
    xcb_disconnect(m_connection);
}

void X11MouseHook::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const xcb::Reply<xcb_generic_event_t> owned(event);
        handle(*event);
    }
    // A lost connection would otherwise wake the notifier forever.
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
}

void X11MouseHook::handle(const xcb_generic_event_t &event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || !m_hook)
        return;
    const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
    if (generic.extension != m_inputOpcode)
        return;
    const auto &raw = reinterpret_cast<const xcb_input_raw_button_press_event_t &>(event);
    switch (generic.event_type) {
    case XCB_INPUT_RAW_MOTION:
        m_hook(0, MouseMove, 0);
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        m_hook(0, buttonMessage(raw.detail, true), 0);
        break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        // A wheel step is one message, sent with its press.
        if (raw.detail < 4 || raw.detail > 7)
            m_hook(0, buttonMessage(raw.detail, false), 0);
        break;
    }
}

} // namespace dialora
