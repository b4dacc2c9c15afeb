#include "platform/x11/X11DesktopServices.h"

#include "platform/qt/ErrorReport.h"
#include "platform/x11/X11MouseHook.h"
#include "platform/x11/XcbSupport.h"
#include "posix/ProcessList.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QUrl>
#include <QWindow>

#include <xcb/randr.h>
#include <xcb/res.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace dialora {

// Keeps the order of events as the mouse hook sees it: before one of this program's windows
// gets a button press, every mouse event that came before the press has been through the hook
// and what the hook posted for it has been handled. The hook reads its events on a connection
// of its own, which nothing would otherwise keep in step with the program's input.
class PressOrderFilter final : public QAbstractNativeEventFilter
{
public:
    PressOrderFilter(uint8_t inputOpcode, std::function<void()> catchUp)
        : m_inputOpcode(inputOpcode)
        , m_catchUp(std::move(catchUp))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "xcb_generic_event_t"
            && isButtonPress(*static_cast<const xcb_generic_event_t *>(message)))
            m_catchUp();
        return false;
    }

private:
    // Qt takes its pointer input as XInput 2 events where the server offers them.
    bool isButtonPress(const xcb_generic_event_t &event) const
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS)
            return true;
        if (type != XCB_GE_GENERIC || m_inputOpcode == 0)
            return false;
        const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
        return generic.extension == m_inputOpcode && generic.event_type == kInputButtonPress;
    }

    static constexpr uint16_t kInputButtonPress = 4;
    const uint8_t m_inputOpcode;
    const std::function<void()> m_catchUp;
};

namespace {

// Bits of data32[0] of _NET_MOVERESIZE_WINDOW: north-west gravity, so that x and y place the
// frame's top-left corner; x, y, width and height given; and a request from a pager, which
// the window manager carries out as asked instead of treating it as the program's wish.
constexpr uint32_t kMoveResizeFlags = 1 | 0xF << 8 | 2 << 12;

constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;

// The major opcode of XInput, 0 when the server has none.
uint8_t inputExtensionOpcode(xcb_connection_t *connection)
{
    static constexpr char kName[] = "XInputExtension";
    const auto extension =
        xcb::waitForReply(connection, xcb_query_extension_reply,
                          xcb_query_extension(connection, sizeof kName - 1, kName));
    return extension && extension->present ? extension->major_opcode : 0;
}

bool isOwnWindow(WindowHandle window)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return window != 0 && std::any_of(windows.cbegin(), windows.cend(), [window](QWindow *own) {
               return own->handle() && own->winId() == window;
           });
}

bool showsOutput(const xcb_randr_monitor_info_t *monitor, xcb_randr_output_t output)
{
    const xcb_randr_output_t *outputs = xcb_randr_monitor_info_outputs(monitor);
    const xcb_randr_output_t *end = outputs + xcb_randr_monitor_info_outputs_length(monitor);
    return output != XCB_NONE && std::find(outputs, end, output) != end;
}

xcb_window_t rootOfScreen(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    return screens.data->root;
}

QString connectionError(const QByteArray &displayName)
{
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (name.isEmpty())
        return QStringLiteral("Cannot open the X display: DISPLAY is not set.");
    return QStringLiteral("Cannot open the X display \"%1\".").arg(QString::fromLocal8Bit(name));
}

} // namespace

std::unique_ptr<X11DesktopServices> X11DesktopServices::connect(QString *error,
                                                                const QByteArray &displayName)
{
    int screenNumber = 0;
    xcb_connection_t *connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // A failed connection is still an object that must be released.
        xcb_disconnect(connection);
        if (error)
            *error = connectionError(displayName);
        return nullptr;
    }
    return std::unique_ptr<X11DesktopServices>(
        new X11DesktopServices(connection, screenNumber, displayName));
}

X11DesktopServices::X11DesktopServices(xcb_connection_t *connection, int screenNumber,
                                       QByteArray displayName)
    : m_connection(connection)
    , m_root(rootOfScreen(connection, screenNumber))
    , m_atoms(internAtoms(connection))
    , m_listsMonitors(listsMonitors(connection))
    , m_displayName(std::move(displayName))
{
}

X11DesktopServices::~X11DesktopServices()
{
    m_noticeReader.reset();
    m_pressOrderFilter.reset();
    m_mouseHook.reset();
    xcb_disconnect(m_connection);
}

X11DesktopServices::Atoms X11DesktopServices::internAtoms(xcb_connection_t *connection)
{
    // In the order of the members of Atoms.
    const QList<xcb_atom_t> atoms = xcb::internAtoms(
        connection,
        {"WM_STATE", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "_NET_FRAME_EXTENTS",
         "_NET_SUPPORTING_WM_CHECK", "_NET_MOVERESIZE_WINDOW"});
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6]};
}

std::vector<ProcessEntry> X11DesktopServices::processSnapshot() const
{
    return listProcesses();
}

std::uint32_t X11DesktopServices::currentProcessId() const
{
    return std::uint32_t(QCoreApplication::applicationPid());
}

std::vector<WindowHandle> X11DesktopServices::topLevelWindows() const
{
    QList<xcb_window_t> windows = xcb::children(m_connection, xcb_query_tree(m_connection, m_root));
    std::reverse(windows.begin(), windows.end());
    // Under a window manager the children of the root are frames (or windows it does not
    // manage, such as its own or unmapped ones), and the program's window is inside a frame.
    const QList<xcb_window_t> clients = clientWindowsOf(windows);
    std::vector<WindowHandle> topLevels;
    for (qsizetype i = 0; i < windows.size(); ++i)
        topLevels.push_back(clients[i] != XCB_WINDOW_NONE ? clients[i] : windows[i]);
    return topLevels;
}

QList<bool> X11DesktopServices::carryWmState(const QList<xcb_window_t> &windows) const
{
    QList<xcb::PropertyRequest> requests;
    for (const xcb_window_t window : windows)
        requests.append(
            xcb::requestProperty(m_connection, window, m_atoms.wmState, m_atoms.wmState));
    QList<bool> carry;
    for (const xcb::PropertyRequest &request : requests)
        carry.append(!xcb::propertyValues32(m_connection, request).isEmpty());
    return carry;
}

// For each window the first one carrying WM_STATE in a depth-first walk of its tree (the
// window itself first, then its children from the top), or None. Each level of all the
// trees is asked in one batch, so the round trips grow with the depth only.
QList<xcb_window_t> X11DesktopServices::clientWindowsOf(const QList<xcb_window_t> &windows) const
{
    const QList<bool> carry = carryWmState(windows);
    QList<xcb_query_tree_cookie_t> treeRequests;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (!carry[i])
            treeRequests.append(xcb_query_tree(m_connection, windows[i]));
    }
    QList<QList<xcb_window_t>> childLists;
    QList<xcb_window_t> allChildren;
    for (const xcb_query_tree_cookie_t request : treeRequests) {
        QList<xcb_window_t> children = xcb::children(m_connection, request);
        std::reverse(children.begin(), children.end());
        allChildren += children;
        childLists.append(std::move(children));
    }
    const QList<xcb_window_t> childClients =
        allChildren.isEmpty() ? QList<xcb_window_t>() : clientWindowsOf(allChildren);

    QList<xcb_window_t> clients;
    auto nextChildClient = childClients.cbegin();
    auto nextChildList = childLists.cbegin();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (carry[i]) {
            clients.append(windows[i]);
            continue;
        }
        const auto end = nextChildClient + nextChildList++->size();
        const auto found = std::find_if(
            nextChildClient, end, [](xcb_window_t client) { return client != XCB_WINDOW_NONE; });
        clients.append(found != end ? *found : xcb_window_t(XCB_WINDOW_NONE));
        nextChildClient = end;
    }
    return clients;
}

std::uint32_t X11DesktopServices::windowProcessId(WindowHandle window) const
{
    const auto attributesRequest = xcb_get_window_attributes(m_connection, window);
    const auto pidRequest =
        xcb::requestProperty(m_connection, window, m_atoms.netWmPid, XCB_ATOM_CARDINAL);
    const QList<quint32> pid = xcb::propertyValues32(m_connection, pidRequest);
    if (!xcb::waitForReply(m_connection, xcb_get_window_attributes_reply, attributesRequest))
        return 0;
    if (!pid.isEmpty() && pid[0] != 0)
        return pid[0];
    return processIdFromResources(window);
}

// The X server knows the process of every local client; it answers for the client that
// created the window.
quint32 X11DesktopServices::processIdFromResources(xcb_window_t window) const
{
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(m_connection, &xcb_res_id);
    if (!extension || !extension->present)
        return 0;
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const auto reply = xcb::waitForReply(m_connection, xcb_res_query_client_ids_reply,
                                         xcb_res_query_client_ids(m_connection, 1, &spec));
    if (!reply)
        return 0;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem;
         xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(ids.data) > 0)
            return *xcb_res_client_id_value_value(ids.data);
    }
    return 0;
}

bool X11DesktopServices::isWindowVisible(WindowHandle window) const
{
    // A manager unmaps a minimised window, and its frame with it, or the frame of a window on
    // another desktop; the window's state still says it is the program's shown window.
    const auto attributesRequest = xcb_get_window_attributes(m_connection, window);
    const QList<quint32> state = xcb::propertyValues32(
        m_connection, xcb::requestProperty(m_connection, window, m_atoms.wmState, m_atoms.wmState));
    const auto attributes =
        xcb::waitForReply(m_connection, xcb_get_window_attributes_reply, attributesRequest);
    if (!attributes)
        return false;
    if (!state.isEmpty())
        return state[0] == kNormalState || state[0] == kIconicState;
    return attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

std::string X11DesktopServices::windowTitle(WindowHandle window) const
{
    return titlesOf({window}).constFirst().toStdString();
}

QStringList X11DesktopServices::titlesOf(const QList<xcb_window_t> &windows) const
{
    QList<std::pair<xcb::PropertyRequest, xcb::PropertyRequest>> requests;
    for (const xcb_window_t window : windows) {
        requests.append(
            {xcb::requestProperty(m_connection, window, m_atoms.netWmName, m_atoms.utf8String),
             xcb::requestProperty(m_connection, window, XCB_ATOM_WM_NAME,
                                  XCB_GET_PROPERTY_TYPE_ANY)});
    }
    QStringList titles;
    for (const auto &[netWmNameRequest, wmNameRequest] : requests) {
        const auto netWmName = xcb::propertyBytes(m_connection, netWmNameRequest);
        xcb_atom_t wmNameType = XCB_ATOM_NONE;
        const QByteArray wmName =
            xcb::propertyBytes(m_connection, wmNameRequest, &wmNameType).value_or(QByteArray());
        if (netWmName)
            titles.append(QString::fromUtf8(*netWmName));
        else if (wmNameType == m_atoms.utf8String)
            titles.append(QString::fromUtf8(wmName));
        else
            titles.append(QString::fromLatin1(wmName));
    }
    return titles;
}

WindowHandle X11DesktopServices::findWindow(const std::string &title) const
{
    const std::vector<WindowHandle> windows = topLevelWindows();
    const qsizetype index =
        titlesOf({windows.begin(), windows.end()}).indexOf(QString::fromStdString(title));
    return index < 0 ? 0 : windows[std::size_t(index)];
}

bool X11DesktopServices::windowHasTitle(WindowHandle window, const std::string &title)
{
    if (window != m_watched.window)
        watchWindow(window);
    else
        readWindowNotices();
    if (m_watched.exists && m_watched.titleChanged) {
        m_watched.title = windowTitle(window);
        m_watched.titleChanged = false;
    }
    return m_watched.exists && m_watched.title == title;
}

// Notices are asked for before the title is read, so no change can slip in between.
void X11DesktopServices::watchWindow(xcb_window_t window)
{
    const uint32_t notices = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    const bool exists = xcb::succeeded(
        m_connection,
        xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &notices));
    // Nothing is told of the window watched before.
    m_watched = {};
    m_watched.window = window;
    m_watched.exists = exists;
    if (exists)
        m_watched.title = windowTitle(window);
}

// Reads what has arrived without waiting. The connection's other events (notices about
// windows watched before, errors nobody claimed) are let go here too.
void X11DesktopServices::readWindowNotices()
{
    while (const xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)})
        handleWindowNotice(*event);
}

// Notices that came in with the answer to a request wait in the connection's queue, where the
// socket no longer shows them; they are taken before the event loop sleeps.
void X11DesktopServices::readQueuedWindowNotices()
{
    while (const xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(m_connection)})
        handleWindowNotice(*event);
}

void X11DesktopServices::handleWindowNotice(const xcb_generic_event_t &event)
{
    // A window manager's own notices are sent events, marked in the top bit of their type.
    switch (event.response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t &>(event).window == m_watched.window)
            m_watched.exists = false;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto &notice = reinterpret_cast<const xcb_property_notify_event_t &>(event);
        if (notice.window == m_watched.window
            && (notice.atom == m_atoms.netWmName || notice.atom == XCB_ATOM_WM_NAME))
            m_watched.titleChanged = true;
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t &>(event).window
            == m_watched.window)
            noteWindowMoved();
        break;
    default:
        break;
    }
}

void X11DesktopServices::setMoveHandler(MoveHandler moved)
{
    m_moveHandler = std::move(moved);
    if (m_noticeReader)
        return;
    m_noticeReader = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                       QSocketNotifier::Read);
    QObject::connect(m_noticeReader.get(), &QSocketNotifier::activated, m_noticeReader.get(),
                     [this] { readWindowNotices(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     m_noticeReader.get(), [this] { readQueuedWindowNotices(); });
}

// A drag sends a notice for each step: the handler runs once for those read together.
void X11DesktopServices::noteWindowMoved()
{
    if (!m_moveHandler || std::exchange(m_watched.moveToTell, true))
        return;
    QMetaObject::invokeMethod(
        &m_deliveries, [this] { tellWindowMoved(); }, Qt::QueuedConnection);
}

// The window manager moves a window in answer to the mouse events before it: a press that
// starts a drag is handled before the moves it brings.
void X11DesktopServices::tellWindowMoved()
{
    if (!std::exchange(m_watched.moveToTell, false))
        return;
    if (m_mouseHook)
        catchUpWithMouseHook();
    m_moveHandler();
}

bool X11DesktopServices::isWindowManagerRunning() const
{
    // The check window names itself too; a leftover property of a window manager that has
    // ended points to a window that is gone.
    const auto checkWindowOf = [this](xcb_window_t window) {
        return xcb::propertyValues32(m_connection,
                                     xcb::requestProperty(m_connection, window,
                                                          m_atoms.netSupportingWmCheck,
                                                          XCB_ATOM_WINDOW))
            .value(0, XCB_WINDOW_NONE);
    };
    const xcb_window_t checkWindow = checkWindowOf(m_root);
    return checkWindow != XCB_WINDOW_NONE && checkWindowOf(checkWindow) == checkWindow;
}

// Whether a running window manager has taken the window on: only then is it framed and
// moved through the manager.
bool X11DesktopServices::isManaged(xcb_window_t window) const
{
    const QList<quint32> state = xcb::propertyValues32(
        m_connection, xcb::requestProperty(m_connection, window, m_atoms.wmState, m_atoms.wmState));
    return !state.isEmpty() && state[0] != kWithdrawnState && isWindowManagerRunning();
}

X11DesktopServices::FrameExtents X11DesktopServices::frameExtents(xcb_window_t window) const
{
    const QList<quint32> extents = xcb::propertyValues32(
        m_connection,
        xcb::requestProperty(m_connection, window, m_atoms.netFrameExtents, XCB_ATOM_CARDINAL));
    if (extents.size() < 4)
        return {};
    return {int(extents[0]), int(extents[1]), int(extents[2]), int(extents[3])};
}

std::optional<WindowRect> X11DesktopServices::windowRect(WindowHandle window) const
{
    const auto geometryRequest = xcb_get_geometry(m_connection, window);
    const auto originRequest = xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
    const auto geometry = xcb::waitForReply(m_connection, xcb_get_geometry_reply, geometryRequest);
    const auto origin =
        xcb::waitForReply(m_connection, xcb_translate_coordinates_reply, originRequest);
    if (!geometry || !origin)
        return std::nullopt;
    // The window's origin lies inside its border.
    const int border = geometry->border_width;
    const FrameExtents frame = isManaged(window) ? frameExtents(window) : FrameExtents();
    const int left = origin->dst_x - border - frame.left;
    const int top = origin->dst_y - border - frame.top;
    return WindowRect{left, top, left + frame.left + geometry->width + 2 * border + frame.right,
                      top + frame.top + geometry->height + 2 * border + frame.bottom};
}

bool X11DesktopServices::moveWindow(WindowHandle window, const WindowRect &rect)
{
    const auto geometry = xcb::waitForReply(m_connection, xcb_get_geometry_reply,
                                            xcb_get_geometry(m_connection, window));
    if (!geometry)
        return false;
    // Without a window manager there is no frame; with one, configuring the client directly
    // would have the manager apply the window's own gravity to the position.
    return isManaged(window) ? askWindowManagerToMove(window, rect)
                             : configureWindow(window, rect, geometry->border_width);
}

bool X11DesktopServices::askWindowManagerToMove(xcb_window_t window, const WindowRect &rect)
{
    // The manager takes the size of the client, without the frame.
    const FrameExtents frame = frameExtents(window);
    const int width = std::max(1, rect.width() - frame.left - frame.right);
    const int height = std::max(1, rect.height() - frame.top - frame.bottom);
    return sendClientMessage(
        m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
        m_atoms.netMoveResizeWindow,
        {kMoveResizeFlags, uint32_t(rect.left), uint32_t(rect.top), uint32_t(width),
         uint32_t(height)});
}

bool X11DesktopServices::configureWindow(xcb_window_t window, const WindowRect &rect,
                                         int borderWidth)
{
    // Position is that of the border's outer corner; the size is inside the border.
    const uint32_t values[] = {uint32_t(rect.left), uint32_t(rect.top),
                               uint32_t(std::max(1, rect.width() - 2 * borderWidth)),
                               uint32_t(std::max(1, rect.height() - 2 * borderWidth))};
    const uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
        | XCB_CONFIG_WINDOW_HEIGHT;
    return xcb::succeeded(m_connection,
                          xcb_configure_window_checked(m_connection, window, mask, values));
}

Rect X11DesktopServices::screenGeometry() const
{
    if (const std::optional<Rect> monitor = primaryMonitor())
        return *monitor;
    const auto geometry = xcb::waitForReply(m_connection, xcb_get_geometry_reply,
                                            xcb_get_geometry(m_connection, m_root));
    return geometry ? Rect{0, 0, geometry->width, geometry->height} : Rect{};
}

// Monitors come with RandR 1.5. Asking for the version also tells the server which version
// this client speaks, which it needs to know before the monitor requests.
bool X11DesktopServices::listsMonitors(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return false;
    const auto version = xcb::waitForReply(connection, xcb_randr_query_version_reply,
                                           xcb_randr_query_version(connection, 1, 5));
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

// Asked each time: monitors come and go while the program runs.
std::optional<Rect> X11DesktopServices::primaryMonitor() const
{
    if (!m_listsMonitors)
        return std::nullopt;
    const auto primaryOutputRequest = xcb_randr_get_output_primary(m_connection, m_root);
    const auto monitors = xcb::waitForReply(m_connection, xcb_randr_get_monitors_reply,
                                            xcb_randr_get_monitors(m_connection, m_root, true));
    const auto primaryOutput =
        xcb::waitForReply(m_connection, xcb_randr_get_output_primary_reply, primaryOutputRequest);
    if (!monitors)
        return std::nullopt;

    std::optional<Rect> first;
    std::optional<Rect> showingPrimaryOutput;
    for (auto monitor = xcb_randr_get_monitors_monitors_iterator(monitors.get()); monitor.rem;
         xcb_randr_monitor_info_next(&monitor)) {
        const xcb_randr_monitor_info_t &info = *monitor.data;
        const Rect rect{info.x, info.y, info.width, info.height};
        if (info.primary)
            return rect;
        if (!first)
            first = rect;
        if (!showingPrimaryOutput && primaryOutput
            && showsOutput(monitor.data, primaryOutput->output))
            showingPrimaryOutput = rect;
    }
    return showingPrimaryOutput ? showingPrimaryOutput : first;
}

void X11DesktopServices::messageBox(const std::string &text, const std::string &title)
{
    ShowMessageBox(QString::fromStdString(text), QString::fromStdString(title), BoxKind::Notice);
}

bool X11DesktopServices::postMessage(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wParam, std::uintptr_t lParam)
{
    if (!isOwnWindow(window))
        return false;
    // What the mouse hook posts is handled once the events read with it are through: one
    // turn of the event loop per batch of events, not two per event.
    if (m_postedMessages.post({window, message, wParam, lParam}) && !m_readingMouseHook)
        QMetaObject::invokeMethod(
            &m_deliveries, [this] { deliverPostedMessages(); }, Qt::QueuedConnection);
    return true;
}

bool X11DesktopServices::sendClientMessage(xcb_window_t destination, uint32_t eventMask,
                                           xcb_window_t window, xcb_atom_t type,
                                           const std::array<uint32_t, 5> &data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    return xcb::succeeded(m_connection,
                          xcb_send_event_checked(m_connection, false, destination, eventMask,
                                                 reinterpret_cast<const char *>(&event)));
}

void X11DesktopServices::setMessageHandler(MessageHandler handler)
{
    m_messageHandler = std::move(handler);
}

void X11DesktopServices::deliverPostedMessages()
{
    for (const PostedMessage &message : m_postedMessages.takeAll()) {
        if (m_messageHandler)
            m_messageHandler(message);
    }
}

void X11DesktopServices::setMouseHook(MouseHook hook)
{
    if (!m_mouseHook) {
        m_mouseHook = X11MouseHook::open(m_displayName);
        if (!m_mouseHook) {
            qWarning("X11DesktopServices: the display does not record device events; the mouse "
                     "is not watched");
            return;
        }
        m_pressOrderFilter = std::make_unique<PressOrderFilter>(inputExtensionOpcode(m_connection),
                                                                [this] { catchUpWithMouseHook(); });
        QCoreApplication::instance()->installNativeEventFilter(m_pressOrderFilter.get());
    }
    m_mouseHook->setHook(
        [this, hook = std::move(hook)](int code, std::uint32_t message, std::uintptr_t event) {
            m_readingMouseHook = true;
            hook(code, message, event);
        },
        [this] {
            m_readingMouseHook = false;
            deliverPostedMessages();
        });
}

// A round trip first: by the time its answer comes, the server has sent the hook's connection
// every event it handled before the press that Qt is about to deliver.
void X11DesktopServices::catchUpWithMouseHook()
{
    xcb::waitForReply(m_connection, xcb_get_input_focus_reply, xcb_get_input_focus(m_connection));
    m_mouseHook->readEvents();
    deliverPostedMessages();
}

bool X11DesktopServices::openDocument(const std::string &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace dialora
