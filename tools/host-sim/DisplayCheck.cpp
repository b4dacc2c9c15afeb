/*
 * Checks, before any QApplication exists, whether Qt can open a window. With QT_QPA_PLATFORM unset
 * it sets it to xcb. Platforms not starting with "xcb" are left for Qt to handle. For xcb, a test
 * connection to DISPLAY is opened and closed at once.
 */
#include "DisplayCheck.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace obrin {

QString prepareDisplay()
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The platform is written back to the environment so the QApplication made later reads the
    // same choice.
    if (platform.isEmpty()) {
        platform = "xcb";
        qputenv("QT_QPA_PLATFORM", platform);
    }
    if (!platform.startsWith("xcb"))
        return {}; // the user's choice (e.g. offscreen); Qt checks it

    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("cannot open an X display: DISPLAY is not set (use --headless to run "
                              "without a window)");
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    // The error state is read before disconnecting because the connection is released by
    // xcb_disconnect, even when it failed.
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error != 0)
        return QStringLiteral(
                   "cannot open the X display '%1' (use --headless to run without a window)")
            .arg(QString::fromLocal8Bit(display));
    return {};
}

} // namespace obrin
