// The window of the real ObrinRGX on a private Xvfb display (skipped when Xvfb is missing):
// its title, owner process, placement and size, and --hidden.

#include "HostProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace hostsim_test;

namespace {

// A private X server for one test; ended (only this process) when destroyed.
class PrivateDisplay
{
public:
    // Xvfb is started with "-displayfd 1", so it chooses an unused display number itself and
    // writes that number to standard output. Any failure returns false: no Xvfb on PATH, no start
    // within 5 s, an early exit, or output that is not a number. START_DISPLAY turns that false
    // into a skipped test.
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        m_process.start(xvfb,
                        {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        // Polling in 200 ms slices lets an Xvfb that exits early end the wait at once, rather than
        // after the full 15 s. Reading stops at the first newline, which ends the display number.
        while (clock.elapsed() < 15000 && !out.contains('\n')) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            if (m_process.state() == QProcess::NotRunning)
                return false;
        }
        bool ok = false;
        // For example, output "5\n" trims to "5" and gives the name ":5". Output that is not a
        // whole number fails the start.
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_display = QStringLiteral(":%1").arg(number);
        return true;
    }

    // The destructor asks politely first with terminate. It uses kill only when Xvfb has not
    // finished within 3 s, then waits up to 3 s more.
    ~PrivateDisplay()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    QString name() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// pid stays empty when _NET_WM_PID is missing or not exactly 4 bytes. The position and size stay 0
// when the geometry query fails.
struct FoundWindow {
    xcb_window_t id = 0;
    bool viewable = false;
    std::optional<quint32> pid;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// With only_if_exists set to 0, the atom is created when the server does not know it yet.
// XCB_ATOM_NONE comes back only when no reply arrives. xcb replies are malloc'd, so they are
// released with std::free.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The request reads at most 1024 32-bit units, which is 4096 bytes, so a longer value comes back
// cut short. There is no value when no reply arrives or the property is absent. A property of
// another type comes back as an empty array, because the server reports its real type without
// data.
std::optional<QByteArray> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name,
                                   xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, name, type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get())); // in bytes
}

// Top-level windows (no window manager runs here) whose _NET_WM_NAME is `title`.
QList<FoundWindow> windowsTitled(const QString &display, const QString &title)
{
    QList<FoundWindow> found;
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected. This is why the error branch disconnects before it returns.
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return found;
    }
    // Only the first screen's root is used, and only its direct children are searched.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            // The title is compared after UTF-8 decoding, so a non-ASCII title such as "Test Host
            // Ü" matches exactly. Windows without a UTF8_STRING _NET_WM_NAME are skipped.
            const std::optional<QByteArray> name = property(c, children[i], netWmName, utf8);
            if (!name || QString::fromUtf8(*name) != title)
                continue;
            FoundWindow window;
            window.id = children[i];
            // Only a single 32-bit CARDINAL is accepted. xcb delivers it in this client's byte
            // order, so it is read directly.
            if (const auto pid = property(c, children[i], netWmPid, XCB_ATOM_CARDINAL);
                pid && pid->size() == 4)
                window.pid = *reinterpret_cast<const quint32 *>(pid->constData());
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]),
                                                nullptr),
                &std::free);
            // A window that is unmapped, or whose attributes query fails, counts as not viewable.
            window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr), &std::free);
            if (geometry) {
                window.x = geometry->x;
                window.y = geometry->y;
                window.width = geometry->width;
                window.height = geometry->height;
            }
            found.append(window);
        }
    }
    // Each call makes one snapshot on its own connection, with no waiting or retry. The window
    // must therefore already exist when a test calls this.
    xcb_disconnect(c);
    return found;
}

// QT_QPA_PLATFORM and WAYLAND_DISPLAY are removed, so the surrounding session cannot steer Qt away
// from X. The host then connects to the private display named in DISPLAY.
QProcessEnvironment environmentFor(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// The display is declared in the test's own scope, ahead of the host. The host is therefore
// destroyed first and Xvfb last. GTEST_SKIP returns from the test body.
#define START_DISPLAY(display)                                                                     \
    PrivateDisplay display;                                                                        \
    if (!display.start())                                                                          \
    GTEST_SKIP() << "Xvfb is not available"

TEST(HostProcessWindow, DefaultTitleAndSize)
{
    START_DISPLAY(display);
    HostProcess host({"--port", "0"}, environmentFor(display.name()));
    ASSERT_TRUE(host.start()) << host.error().toStdString();
    // The listening line comes once the window is on screen.
    const QList<FoundWindow> windows = windowsTitled(display.name(), QStringLiteral("Obrin RGX"));
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0].viewable);
    ASSERT_TRUE(windows[0].pid.has_value());
    // The host's pid is cast to the 32-bit width of _NET_WM_PID before the comparison.
    EXPECT_EQ(*windows[0].pid, static_cast<quint32>(host.pid()));
    EXPECT_EQ(windows[0].width, 480);
    EXPECT_EQ(windows[0].height, 300);
}

TEST(HostProcessWindow, TitleAndGeometryOptions)
{
    START_DISPLAY(display);
    // The --geometry values are x, y, width and height, as the checks below read them back: 100,
    // 120, 500, 320.
    HostProcess host({"--port", "0", "--title", "Test Host Ü", "--geometry", "100,120,500,320"},
                     environmentFor(display.name()));
    ASSERT_TRUE(host.start()) << host.error().toStdString();
    const QList<FoundWindow> windows = windowsTitled(display.name(), QStringLiteral("Test Host Ü"));
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0].viewable);
    EXPECT_EQ(windows[0].x, 100); // no window manager: the window itself is placed there
    EXPECT_EQ(windows[0].y, 120);
    EXPECT_EQ(windows[0].width, 500);
    EXPECT_EQ(windows[0].height, 320);
    // The option must replace the default title, not add a second window under it.
    EXPECT_TRUE(windowsTitled(display.name(), QStringLiteral("Obrin RGX")).isEmpty());
}

// The host must still answer over TCP while any window under the default title stays unmapped. The
// loop passes even when no such window exists at all.
TEST(HostProcessWindow, HiddenShowsNoWindowButServes)
{
    START_DISPLAY(display);
    HostProcess host({"--port", "0", "--hidden", "--level", "-70"}, environmentFor(display.name()));
    ASSERT_TRUE(host.start()) << host.error().toStdString();
    auto socket = connectTo(host.port());
    ASSERT_TRUE(socket);
    EXPECT_EQ(ask(*socket, "RX00;"), QByteArray("RX00-00000070.0;"));
    for (const FoundWindow &window : windowsTitled(display.name(), QStringLiteral("Obrin RGX")))
        EXPECT_FALSE(window.viewable);
}

} // namespace
