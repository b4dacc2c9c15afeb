#include "platform/x11/X11WindowFrameHints.h"

#include "platform/x11/XcbSupport.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

namespace dialora {

namespace {

// The Motif window manager hints, which window managers read for a window's frame: five
// 32-bit fields, of which the first says which of the next two are given.
struct MotifWmHints {
    quint32 flags;
    quint32 functions;
    quint32 decorations;
    qint32 inputMode;
    quint32 status;
};

constexpr quint32 kFunctionsGiven = 1u << 0;
constexpr quint32 kDecorationsGiven = 1u << 1;
constexpr quint32 kFunctionMove = 1u << 2;
constexpr quint32 kDecorationBorder = 1u << 1;
constexpr quint32 kDecorationTitle = 1u << 3;

} // namespace

void RequestBorderAndTitleOnly(QWidget &window)
{
    // The offscreen platform may offer the interface without a connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t property = xcb::internAtoms(connection, {"_MOTIF_WM_HINTS"}).constFirst();
    if (property == XCB_ATOM_NONE)
        return;
    const MotifWmHints hints{kFunctionsGiven | kDecorationsGiven, kFunctionMove,
                             kDecorationBorder | kDecorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), property,
                        property, 32, sizeof(hints) / sizeof(quint32), &hints);
    xcb_flush(connection);
}

} // namespace dialora
