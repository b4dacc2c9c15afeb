#include "platform/x11/XcbSupport.h"

namespace dialora::xcb {

namespace {

// Large enough for any title or list of cardinals the services read, counted in 32-bit units.
constexpr uint32_t kMaxPropertyLength = 1 << 16;

Reply<xcb_get_property_reply_t> waitForProperty(xcb_connection_t *connection,
                                                const PropertyRequest &request)
{
    auto reply = waitForReply(connection, xcb_get_property_reply, request.cookie);
    // A missing property comes back with type None; one of another type than asked for with
    // its own type and no value.
    const bool typeMatches = reply
        && (request.type == XCB_GET_PROPERTY_TYPE_ANY ? reply->type != XCB_ATOM_NONE
                                                      : reply->type == request.type);
    if (!typeMatches)
        reply.reset();
    return reply;
}

} // namespace

bool succeeded(xcb_connection_t *connection, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t *error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

QList<xcb_atom_t> internAtoms(xcb_connection_t *connection, const QList<QByteArray> &names)
{
    QList<xcb_intern_atom_cookie_t> cookies;
    for (const QByteArray &name : names)
        cookies.append(xcb_intern_atom(connection, false, name.size(), name.constData()));
    QList<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const auto reply = waitForReply(connection, xcb_intern_atom_reply, cookie);
        atoms.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

PropertyRequest requestProperty(xcb_connection_t *connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type)
{
    return {xcb_get_property(connection, false, window, property, type, 0, kMaxPropertyLength),
            type};
}

std::optional<QByteArray> propertyBytes(xcb_connection_t *connection,
                                        const PropertyRequest &request, xcb_atom_t *actualType)
{
    const auto reply = waitForProperty(connection, request);
    if (!reply || reply->format != 8)
        return std::nullopt;
    if (actualType)
        *actualType = reply->type;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<quint32> propertyValues32(xcb_connection_t *connection, const PropertyRequest &request)
{
    const auto reply = waitForProperty(connection, request);
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

QList<xcb_window_t> children(xcb_connection_t *connection, xcb_query_tree_cookie_t cookie)
{
    const auto reply = waitForReply(connection, xcb_query_tree_reply, cookie);
    if (!reply)
        return {};
    const xcb_window_t *windows = xcb_query_tree_children(reply.get());
    return QList<xcb_window_t>(windows, windows + xcb_query_tree_children_length(reply.get()));
}

} // namespace dialora::xcb
