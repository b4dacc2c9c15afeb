#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>

// Small helpers over xcb shared by the X11 desktop services. Every request that can fail
// takes its error here: an unclaimed error would pile up in the connection's event queue,
// which nothing reads, and a window may vanish between any two requests.
namespace dialora::xcb {

struct FreeDeleter {
    void operator()(void *memory) const { std::free(memory); }
};

// xcb hands out replies allocated with malloc.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Waits for the reply to `cookie`; an X error gives an empty reply.
template <typename ReplyFunction, typename Cookie>
auto waitForReply(xcb_connection_t *connection, ReplyFunction replyFunction, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    auto *reply = replyFunction(connection, cookie, &error);
    std::free(error);
    return Reply<std::remove_pointer_t<decltype(reply)>>(reply);
}

// Whether a request sent with its "_checked" variant succeeded.
bool succeeded(xcb_connection_t *connection, xcb_void_cookie_t cookie);

// Interns all names in one round trip; a name that fails gives XCB_ATOM_NONE.
QList<xcb_atom_t> internAtoms(xcb_connection_t *connection, const QList<QByteArray> &names);

// A property asked for, of the given type or of any (XCB_GET_PROPERTY_TYPE_ANY).
struct PropertyRequest {
    xcb_get_property_cookie_t cookie;
    xcb_atom_t type;
};

PropertyRequest requestProperty(xcb_connection_t *connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type);
// The bytes of a format-8 property, or nothing when the window or the property (of the type
// asked for) is missing. `actualType` receives the property's type.
std::optional<QByteArray> propertyBytes(xcb_connection_t *connection,
                                        const PropertyRequest &request,
                                        xcb_atom_t *actualType = nullptr);
// The values of a format-32 property; empty when it is missing.
QList<quint32> propertyValues32(xcb_connection_t *connection, const PropertyRequest &request);

// The children of `window` from the bottom of the stack to the top; empty when it is gone.
QList<xcb_window_t> children(xcb_connection_t *connection, xcb_query_tree_cookie_t cookie);

} // namespace dialora::xcb
