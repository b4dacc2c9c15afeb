// The X11 desktop services against real windows of other processes on a private Xvfb, each
// case once without a window manager and once under openbox.

#include "platform/x11/X11DesktopServices.h"

#include "DesktopSession.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QRect>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// gtest finds this overload by argument-dependent lookup for a QString, so failed title
// comparisons show the text in quotes, for example "Grüße 0a1b2c3d", rather than as raw bytes.
static void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace dialora {

// Sits inside namespace dialora so that lookup finds it for dialora::Rect; Rect{0, 0, 1280, 1024}
// prints as [0, 0 1280x1024].
static void PrintTo(const Rect &rect, std::ostream *stream)
{
    *stream << '[' << rect.x << ", " << rect.y << ' ' << rect.width << 'x' << rect.height << ']';
}

// Prints the four edges rather than a size, so WindowRect{100, 80, 400, 280} reads [100, 80 - 400,
// 280].
static void PrintTo(const WindowRect &rect, std::ostream *stream)
{
    *stream << '[' << rect.left << ", " << rect.top << " - " << rect.right << ", " << rect.bottom
            << ']';
}

namespace {

using test::DesktopSession;
using test::ToolResult;
using test::waitForLine;
using test::waitUntil;
using WindowManager = DesktopSession::WindowManager;

// Appends the random 32-bit value as eight zero-padded hex digits, for example "First" becomes
// "First 00c3a91f". Two windows in one case then never share a title, so findWindow and
// waitForWindow can pick out exactly one of them.
QString uniqueTitle(const QString &base)
{
    return QStringLiteral("%1 %2").arg(base).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QLatin1Char('0'));
}

// A linear search is enough here: the list holds only the few top-level windows of one test's
// display.
bool isListed(const std::vector<WindowHandle> &windows, WindowHandle window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The right and bottom edges are exclusive, one past the last pixel, unlike QRect::right(). So
// QRect(100, 80, 300, 200) becomes {100, 80, 400, 280}, matching what the services report.
WindowRect toWindowRect(const QRect &rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Decimal window id, the form in which xprop, xdotool and xwininfo take it after -id or as an
// argument.
QString windowId(WindowHandle window)
{
    return QString::number(window);
}

// One started test window program. The process can be set while the window is still 0, when the
// program started but its window never came up or was never listed.
struct TestWindow {
    // Null when the session could not start the program at all.
    QProcess *process = nullptr;
    WindowHandle window = 0;
};

// Runs the event loop as the program does, sleeping between events, until `condition` holds;
// false when `timeout` passes first.
bool runEventLoopUntil(const std::function<bool()> &condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    // A single deadline covers all rounds, so a slow condition cannot stretch the wait past
    // `timeout`.
    const QDeadlineTimer deadline(timeout);
    while (!condition() && !deadline.hasExpired()) {
        // Each round runs a fresh loop for 20 ms and then leaves it. Queued events and socket
        // notifications are dispatched in between, which is how the move handler below gets
        // called.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Checked once more after the loop, so a condition that became true during the last round
    // still counts as met.
    return condition();
}

// Parameterised over the window manager, so each case runs once on a bare X server and once under
// openbox.
class X11DesktopServicesTest : public ::testing::TestWithParam<WindowManager>
{
protected:
    void SetUp() override
    {
        // Each case gets its own session, and so its own display, so windows from one case never
        // show up in the next.
        m_session = std::make_unique<DesktopSession>(GetParam());
        ASSERT_TRUE(m_session->startError().isEmpty()) << qPrintable(m_session->startError());
        QString error;
        // Connects to the session's display by name rather than through DISPLAY; a failure leaves
        // the reason in `error` for the assertion message.
        m_services = X11DesktopServices::connect(&error, m_session->display().toLocal8Bit());
        ASSERT_TRUE(m_services) << qPrintable(error);
    }

    // Only openbox counts as a window manager; the other parameter runs the display without one.
    bool underWindowManager() const { return GetParam() == WindowManager::Openbox; }

    ToolResult xprop(WindowHandle window, const QStringList &arguments) const
    {
        // xprop converts text for a STRING property only from a UTF-8 locale.
        return m_session->runTool(QStringLiteral("env"),
                                  QStringList{QStringLiteral("LC_ALL=C.UTF-8"),
                                              QStringLiteral("xprop"), QStringLiteral("-id"),
                                              windowId(window)}
                                      + arguments);
    }

    // Starts the test window program; its window is 0 when it did not come up. A window
    // manager may frame and expose a window a moment before it marks it managed (WM_STATE),
    // and until then the window is not listed as a top-level window, so that is waited for.
    TestWindow startWindow(const QString &title, const QStringList &options = {})
    {
        // startProcess can return null. In that case no line is awaited, and `ready` stays empty.
        QProcess *process = m_session->startProcess(QStringLiteral(DIALORA_TEST_WINDOW),
                                                    QStringList(title) + options);
        // The program announces its window as a line starting "ready " followed by the window id.
        const std::optional<QString> ready =
            process ? waitForLine(*process, QStringLiteral("ready ")) : std::nullopt;
        // section takes the second space-separated field, so "ready 4194307" gives 4194307. A
        // missing or malformed id converts to 0, which is treated as a failed start.
        const WindowHandle window = ready ? ready->section(u' ', 1).toUInt() : 0;
        // The window only counts once the services list it as a top-level window. Under a window
        // manager that happens only after WM_STATE is set.
        if (window == 0
            || !waitUntil([&] { return isListed(m_services->topLevelWindows(), window); }))
            return {process, 0};
        return {process, window};
    }

    // Removes a property of another program's window behind its back, as some programs never
    // set it.
    void removeProperty(WindowHandle window, const QString &property)
    {
        // The check below reads the property back, so a removal that xprop reported as done but
        // that had no effect still fails the test here.
        ASSERT_TRUE(xprop(window, {QStringLiteral("-remove"), property}).succeeded());
        ASSERT_TRUE(xprop(window, {property}).output.contains(QStringLiteral("not found")));
    }

    void expectMovedTo(WindowHandle window, const WindowRect &target)
    {
        // Moves go through the services. The wait then allows for a window manager that applies
        // the request a little later.
        EXPECT_TRUE(m_services->moveWindow(window, target));
        EXPECT_TRUE(waitUntil([&] { return m_services->windowRect(window) == target; }))
            << ::testing::PrintToString(m_services->windowRect(window));
        // The frame is measured independently through the session, so the services' own windowRect
        // cannot agree with itself by mistake.
        const std::optional<QRect> frame = m_session->outerFrameGeometry(window);
        ASSERT_TRUE(frame);
        EXPECT_EQ(toWindowRect(*frame), target);
    }

    std::unique_ptr<DesktopSession> m_session;
    std::unique_ptr<X11DesktopServices> m_services;
};

// topLevelWindows is expected to give the top of the stack first, so the window that stands higher
// has the lower index.
TEST_P(X11DesktopServicesTest, ListsClientWindowsFromTheTopOfTheStack)
{
    const TestWindow first = startWindow(uniqueTitle(QStringLiteral("First")));
    const TestWindow second = startWindow(uniqueTitle(QStringLiteral("Second")));
    ASSERT_NE(first.window, 0u);
    ASSERT_NE(second.window, 0u);
    // Both windows must be listed; otherwise the pair counts as not above, instead of comparing
    // end() against itself.
    const auto isAbove = [this](WindowHandle window, WindowHandle other) {
        const std::vector<WindowHandle> windows = m_services->topLevelWindows();
        const auto place = [&](WindowHandle w) {
            return std::find(windows.begin(), windows.end(), w);
        };
        return place(window) != windows.end() && place(other) != windows.end()
            && place(window) < place(other);
    };
    // A window manager stacks frames and takes raise requests through activation. Where it
    // puts a new window depends on focus rules, so both windows are raised in turn.
    const QString raise =
        underWindowManager() ? QStringLiteral("windowactivate") : QStringLiteral("windowraise");

    // Each window is raised in turn, so every pass proves that a raise changed the order rather
    // than relying on where the window manager first put it.
    for (const auto &[raised, other] : {std::pair(first, second), std::pair(second, first)}) {
        ASSERT_TRUE(m_session->xdotool({raise, windowId(raised.window)}).succeeded());
        EXPECT_TRUE(waitUntil([&] { return isAbove(raised.window, other.window); }))
            << "raised " << raised.window;
    }
}

TEST_P(X11DesktopServicesTest, WindowProcessIdIsTheOwnersPid)
{
    const TestWindow shown = startWindow(uniqueTitle(QStringLiteral("Owned")));
    ASSERT_NE(shown.window, 0u);

    // The owner's pid is compared as quint32, the type windowProcessId returns.
    EXPECT_EQ(m_services->windowProcessId(shown.window), quint32(shown.process->processId()));
}

TEST_P(X11DesktopServicesTest, WindowProcessIdWithoutNetWmPidComesFromTheServer)
{
    const TestWindow shown = startWindow(uniqueTitle(QStringLiteral("Without pid")));
    ASSERT_NE(shown.window, 0u);
    // With _NET_WM_PID gone, the pid can no longer be read from the window's properties. It must
    // come from the server, and it must still name the same process.
    removeProperty(shown.window, QStringLiteral("_NET_WM_PID"));

    EXPECT_EQ(m_services->windowProcessId(shown.window), quint32(shown.process->processId()));
}

TEST_P(X11DesktopServicesTest, HiddenWindowIsFoundButNotVisible)
{
    const QString hiddenTitle = uniqueTitle(QStringLiteral("Hidden"));
    // --hidden makes the program create its window without showing it, yet the window is still
    // listed and can be found by its title.
    const TestWindow hidden = startWindow(hiddenTitle, {QStringLiteral("--hidden")});
    const TestWindow shown = startWindow(uniqueTitle(QStringLiteral("Shown")));
    ASSERT_NE(hidden.window, 0u);
    ASSERT_NE(shown.window, 0u);

    EXPECT_FALSE(m_services->isWindowVisible(hidden.window));
    EXPECT_TRUE(m_services->isWindowVisible(shown.window));
    EXPECT_TRUE(isListed(m_services->topLevelWindows(), hidden.window));
    EXPECT_EQ(m_services->findWindow(hiddenTitle.toStdString()), hidden.window);
}

TEST_P(X11DesktopServicesTest, TitlesKeepNonAsciiText)
{
    // The title mixes a dash, Greek, Chinese and German letters. It has to survive a round trip as
    // UTF-8 through std::string.
    const QString title = uniqueTitle(QStringLiteral("Pegel – Ω 信号 größer"));
    const TestWindow shown = startWindow(title);
    ASSERT_NE(shown.window, 0u);

    EXPECT_EQ(QString::fromStdString(m_services->windowTitle(shown.window)), title);
    EXPECT_EQ(m_services->findWindow(title.toStdString()), shown.window);
}

TEST_P(X11DesktopServicesTest, TitleFallsBackToLatin1WmName)
{
    const TestWindow shown = startWindow(uniqueTitle(QStringLiteral("Old style")));
    ASSERT_NE(shown.window, 0u);
    // Without _NET_WM_NAME, the title can only come from WM_NAME.
    removeProperty(shown.window, QStringLiteral("_NET_WM_NAME"));
    // As text ("t"), xprop stores a title that Latin-1 can hold as a STRING in Latin-1.
    const QString title = uniqueTitle(QStringLiteral("Grüße"));
    // "8t" makes xprop write the property as text. A title Latin-1 can hold is therefore stored as
    // a Latin-1 STRING, which is what the services must decode.
    ASSERT_TRUE(xprop(shown.window,
                      {QStringLiteral("-f"), QStringLiteral("WM_NAME"), QStringLiteral("8t"),
                       QStringLiteral("-set"), QStringLiteral("WM_NAME"), title})
                    .succeeded());
    // Confirms that the stored type really is STRING; a compound text type would not exercise the
    // Latin-1 path.
    ASSERT_TRUE(xprop(shown.window, {QStringLiteral("WM_NAME")})
                    .output.startsWith(QStringLiteral("WM_NAME(STRING)")));

    EXPECT_EQ(QString::fromStdString(m_services->windowTitle(shown.window)), title);
    EXPECT_EQ(m_services->findWindow(title.toStdString()), shown.window);
}

TEST_P(X11DesktopServicesTest, FindWindowWantsTheExactTitle)
{
    const QString title = uniqueTitle(QStringLiteral("Exact Title"));
    const TestWindow shown = startWindow(title);
    ASSERT_NE(shown.window, 0u);

    // The near misses are: one character short, lower case, a trailing space, a leading space, and
    // a title no window has. Each must find nothing.
    const QString nearMisses[] = {title.left(title.size() - 1), title.toLower(), title + u' ',
                                  u' ' + title, uniqueTitle(QStringLiteral("Missing"))};
    for (const QString &nearMiss : nearMisses) {
        SCOPED_TRACE(nearMiss.toStdString());
        EXPECT_EQ(m_services->findWindow(nearMiss.toStdString()), 0u);
    }
    EXPECT_EQ(m_services->findWindow(title.toStdString()), shown.window);
}

TEST_P(X11DesktopServicesTest, EmptyTitleFindsAnUntitledWindow)
{
    // Qt names a window without a title after the program, so the names go behind its back.
    const TestWindow untitled = startWindow(QString());
    ASSERT_NE(untitled.window, 0u);
    removeProperty(untitled.window, QStringLiteral("_NET_WM_NAME"));
    removeProperty(untitled.window, QStringLiteral("WM_NAME"));

    // Any untitled top-level window may answer, not only this one. So the test checks only that
    // the found window is listed and has an empty title.
    const WindowHandle found = m_services->findWindow(std::string());
    EXPECT_NE(found, 0u);
    EXPECT_TRUE(isListed(m_services->topLevelWindows(), found));
    EXPECT_EQ(m_services->windowTitle(found), "");
}

TEST_P(X11DesktopServicesTest, WindowRectIsTheOuterFrame)
{
    // Asks for the client area at 100,80 with a size of 300 by 200.
    const TestWindow shown = startWindow(uniqueTitle(QStringLiteral("Framed")),
                                         {QStringLiteral("--pos"), QStringLiteral("100,80"),
                                          QStringLiteral("--size"), QStringLiteral("300,200")});
    ASSERT_NE(shown.window, 0u);

    const std::optional<WindowRect> rect = m_services->windowRect(shown.window);
    const std::optional<QRect> frame = m_session->outerFrameGeometry(shown.window);
    ASSERT_TRUE(rect);
    ASSERT_TRUE(frame);
    EXPECT_EQ(*rect, toWindowRect(*frame));
    if (underWindowManager()) {
        // A window manager adds its frame around the client, so the outer frame is taller than the
        // 200 pixels asked for.
        EXPECT_GT(rect->height(), 200); // the title bar belongs to the window
    } else {
        // With no frame, the outer edges are the client's own: 100 + 300 = 400 and 80 + 200 = 280.
        EXPECT_EQ(*rect, (WindowRect{100, 80, 400, 280}));
    }
}

TEST_P(X11DesktopServicesTest, MoveWindowPlacesTheOuterFrame)
{
    const TestWindow shown = startWindow(uniqueTitle(QStringLiteral("Moved")));
    ASSERT_NE(shown.window, 0u);

    // The targets change both place and size, include the origin, and end with an odd position,
    // 613,407, that no default placement would give.
    const WindowRect targets[] = {{200, 150, 620, 460}, {0, 0, 360, 240}, {613, 407, 1113, 707}};
    for (const WindowRect &target : targets) {
        SCOPED_TRACE(::testing::PrintToString(target));
        expectMovedTo(shown.window, target);
    }
}

TEST_P(X11DesktopServicesTest, MoveWindowPlacesAWindowNobodyManages)
{
    // A window manager leaves a window that was never mapped to its program.
    const TestWindow hidden =
        startWindow(uniqueTitle(QStringLiteral("Unmanaged")), {QStringLiteral("--hidden")});
    ASSERT_NE(hidden.window, 0u);

    // With a window nobody manages, the move reaches the X server directly and has to land there
    // all the same.
    expectMovedTo(hidden.window, {300, 250, 500, 400});
}

// A window manager hides a minimised window, and one on another desktop, from the screen;
// the program still shows it. Only a window its program has unmapped is not visible.
TEST_P(X11DesktopServicesTest, MinimizedWindowStaysVisibleAndAnUnmappedOneIsNot)
{
    const QString title = uniqueTitle(QStringLiteral("Minimized"));
    const TestWindow shown =
        startWindow(title, {QStringLiteral("--pos"), QStringLiteral("200,150")});
    ASSERT_NE(shown.window, 0u);
    ASSERT_TRUE(m_services->isWindowVisible(shown.window));
    // xwininfo reports a managed window that is minimised or on another desktop as unmapped, even
    // though its program still shows it.
    const auto hiddenByTheManager = [&] {
        return m_session
            ->runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(shown.window)})
            .output.contains(QStringLiteral("Map State: IsUnMapped"));
    };

    // Desktops and minimising exist only under a window manager; without one, only the unmapping
    // at the end is tested.
    if (underWindowManager()) {
        ASSERT_TRUE(m_session
                        ->xdotool({QStringLiteral("set_desktop_for_window"), windowId(shown.window),
                                   QStringLiteral("1")})
                        .succeeded());
        // Moving the window to desktop 1 makes the manager unmap it. It must still count as
        // visible, since its program never hid it.
        ASSERT_TRUE(waitUntil(hiddenByTheManager)) << "not moved to another desktop";
        EXPECT_TRUE(m_services->isWindowVisible(shown.window)) << "on another desktop";
        ASSERT_TRUE(m_session
                        ->xdotool({QStringLiteral("set_desktop_for_window"), windowId(shown.window),
                                   QStringLiteral("0")})
                        .succeeded());
        ASSERT_TRUE(waitUntil([&] { return !hiddenByTheManager(); }));

        // Its place before minimising, which is compared after the minimise animation has
        // finished.
        const std::optional<WindowRect> shownRect = m_services->windowRect(shown.window);
        ASSERT_TRUE(shownRect);
        ASSERT_TRUE(m_session
                        ->xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                   windowId(shown.window)})
                        .succeeded());
        // WM_STATE Iconic is the manager's own mark of minimising; the test waits for it before
        // checking.
        ASSERT_TRUE(waitUntil([&] {
            return xprop(shown.window, {QStringLiteral("WM_STATE")})
                .output.contains(QStringLiteral("window state: Iconic"));
        }));
        EXPECT_TRUE(hiddenByTheManager());
        EXPECT_TRUE(m_services->isWindowVisible(shown.window)) << "minimised";
        EXPECT_EQ(m_services->findWindow(title.toStdString()), shown.window);
        // The manager shrinks the frame away over a few steps; once it has hidden the frame,
        // the window stands where it was.
        EXPECT_TRUE(waitUntil([&] {
            // outerFrameViewable becomes false once the manager has hidden the frame. Only then is
            // the window expected back at its earlier rectangle.
            return !m_session->outerFrameViewable(shown.window)
                && m_services->windowRect(shown.window) == shownRect;
        })) << ::testing::PrintToString(m_services->windowRect(shown.window));
        // Restored, so that unmapping it below reaches the manager as its program's doing.
        ASSERT_TRUE(m_session
                        ->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                   windowId(shown.window)})
                        .succeeded());
        ASSERT_TRUE(waitUntil([&] { return !hiddenByTheManager(); }));
    }

    // Unmapped by the program's side. Visibility must now turn false, while the window stays
    // listed and findable by its title.
    ASSERT_TRUE(m_session
                    ->xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"),
                               windowId(shown.window)})
                    .succeeded());
    EXPECT_TRUE(waitUntil([&] { return !m_services->isWindowVisible(shown.window); }));
    EXPECT_TRUE(isListed(m_services->topLevelWindows(), shown.window));
    EXPECT_EQ(m_services->findWindow(title.toStdString()), shown.window);
}

TEST_P(X11DesktopServicesTest, VanishedWindowGivesNothing)
{
    const QString title = uniqueTitle(QStringLiteral("Vanishing"));
    const TestWindow gone = startWindow(title);
    ASSERT_NE(gone.window, 0u);
    m_session->stopProcess(gone.process);
    // The window must first drop off the list, so that the calls below meet an id the server no
    // longer knows.
    ASSERT_TRUE(waitUntil([&] { return !isListed(m_services->topLevelWindows(), gone.window); }));
    EXPECT_EQ(m_services->findWindow(title.toStdString()), 0u);

    // 0 is "no window"; to X it can also mean the window under the pointer.
    for (const WindowHandle missing : {gone.window, WindowHandle(0)}) {
        SCOPED_TRACE(missing);
        // Every query on a missing window gives an empty answer: no rectangle, an empty title, pid
        // 0, not visible, and no move or message.
        EXPECT_EQ(m_services->windowRect(missing), std::nullopt);
        EXPECT_EQ(m_services->windowTitle(missing), "");
        EXPECT_EQ(m_services->windowProcessId(missing), 0u);
        EXPECT_FALSE(m_services->isWindowVisible(missing));
        EXPECT_FALSE(m_services->moveWindow(missing, {10, 10, 200, 200}));
        EXPECT_FALSE(m_services->postMessage(missing, kFollowMessage, 1, 2));
    }
    // The connection survived the errors.
    EXPECT_EQ(m_services->screenGeometry(), (Rect{0, 0, 1280, 1024}));
}

// The display is 1280 x 1024; xrandr lays monitors over it as a user's settings would.
TEST_P(X11DesktopServicesTest, ScreenGeometryIsThePrimaryMonitor)
{
    // Without any monitors set, the primary monitor is the whole 1280 by 1024 display.
    EXPECT_EQ(m_services->screenGeometry(), (Rect{0, 0, 1280, 1024})) << "one monitor";

    // The layouts are applied one after another, and each builds on the previous one. The later
    // ones therefore first delete monitor B before setting it up again.
    const struct {
        const char *label;
        QList<QStringList> xrandr;
        // Each monitor geometry reads width/mm x height/mm + x + y, so "480/0x1024/0+800+0" is 480
        // by 1024 at 800,0.
        Rect primary;
    } layouts[] = {
        {"the monitor showing the primary output",
         {{"--setmonitor", "A", "800/0x600/0+0+0", "screen"},
          {"--setmonitor", "B", "480/0x1024/0+800+0", "none"},
          {"--output", "screen", "--primary"}},
         {0, 0, 800, 600}},
        {"the monitor marked primary, right of the origin",
         {{"--delmonitor", "B"}, {"--setmonitor", "*B", "480/0x1024/0+800+0", "none"}},
         {800, 0, 480, 1024}},
        {"the first monitor when none is primary",
         {{"--delmonitor", "B"},
          {"--output", "screen", "--noprimary"},
          {"--setmonitor", "B", "480/0x1024/0+800+0", "none"}},
         {0, 0, 800, 600}},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.label);
        // A failed xrandr call stops the case, since the expected rectangle assumes that every
        // step took effect.
        for (const QStringList &arguments : layout.xrandr)
            ASSERT_TRUE(m_session->runTool(QStringLiteral("xrandr"), arguments).succeeded())
                << arguments.join(u' ').toStdString();
        EXPECT_EQ(m_services->screenGeometry(), layout.primary)
            << m_session->runTool(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")})
                   .output.toStdString();
    }
}

// Every mouse event reaches the hook with where the pointer was, in order, also while the
// window manager holds its grab for a title-bar drag.
TEST_P(X11DesktopServicesTest, MouseHookSeesEveryEventWhereItHappened)
{
    const TestWindow watcher = startWindow(
        uniqueTitle(QStringLiteral("Watcher")),
        {QStringLiteral("--watch-mouse"), QStringLiteral("--pos"), QStringLiteral("400,300")});
    ASSERT_NE(watcher.window, 0u);
    const std::optional<QRect> frame = m_session->outerFrameGeometry(watcher.window);
    ASSERT_TRUE(frame);
    // On the title bar under the window manager, on the window itself without one.
    const QPoint press = frame->topLeft() + QPoint(60, underWindowManager() ? 8 : 20);
    // One xdotool run gives the whole sequence: press at `press`, move by 30,-20, release, a right
    // click, and a click of button 4, the wheel.
    ASSERT_TRUE(
        m_session
            ->xdotool({QStringLiteral("mousemove"), QString::number(press.x()),
                       QString::number(press.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                       QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                       QStringLiteral("30"), QStringLiteral("-20"), QStringLiteral("mouseup"),
                       QStringLiteral("1"), QStringLiteral("click"), QStringLiteral("3"),
                       QStringLiteral("click"), QStringLiteral("4")})
            .succeeded());
    // The pointer stays where the drag ended, so every event after the move is reported at this
    // point.
    const QPoint moved = press + QPoint(30, -20);
    const auto line = [](quint32 message, QPoint at) {
        // The watcher prints each event as "mouse <message> <x> <y>".
        return QStringLiteral("mouse %1 %2 %3").arg(message).arg(at.x()).arg(at.y());
    };
    // In this order. Moves on the way may be told or merged into the next one, so they are
    // passed over.
    const QString movePrefix = QStringLiteral("mouse %1 ").arg(MouseMove);
    for (const QString &expected :
         {line(LeftButtonDown, press), line(MouseMove, moved), line(LeftButtonUp, moved),
          line(RightButtonDown, moved), line(RightButtonUp, moved), line(MouseWheel, moved)}) {
        std::optional<QString> seen;
        // Intermediate moves are skipped. The loop stops at the expected line, at any line that is
        // not a move, or when no line comes at all, and then the comparison below judges it.
        do {
            seen = waitForLine(*watcher.process, QStringLiteral("mouse "));
        } while (seen && *seen != expected && seen->startsWith(movePrefix));
        EXPECT_EQ(seen, expected);
    }
}

TEST_P(X11DesktopServicesTest, MessagesArePostedOnlyToThisProgramsWindows)
{
    const TestWindow other = startWindow(uniqueTitle(QStringLiteral("Other")));
    ASSERT_NE(other.window, 0u);
    // The window belongs to another process, so posting to it must be refused.
    EXPECT_FALSE(m_services->postMessage(other.window, kFollowMessage, LeftButtonDown, 0));
}

// The tick asks about the host's window a hundred times a second: the answer follows the
// window's title changes and its end.
TEST_P(X11DesktopServicesTest, WindowHasTitleFollowsTheWindow)
{
    const QString title = uniqueTitle(QStringLiteral("Watched"));
    const TestWindow watched = startWindow(title);
    ASSERT_NE(watched.window, 0u);
    // The title must match exactly; one extra character no longer matches.
    EXPECT_TRUE(m_services->windowHasTitle(watched.window, title.toStdString()));
    EXPECT_FALSE(m_services->windowHasTitle(watched.window, (title + u'x').toStdString()));

    // "8u" writes _NET_WM_NAME as UTF-8 text. This is a rename done behind the program's back.
    ASSERT_TRUE(
        xprop(watched.window,
              {QStringLiteral("-f"), QStringLiteral("_NET_WM_NAME"), QStringLiteral("8u"),
               QStringLiteral("-set"), QStringLiteral("_NET_WM_NAME"), QStringLiteral("Renamed")})
            .succeeded());
    EXPECT_TRUE(waitUntil([&] { return m_services->windowHasTitle(watched.window, "Renamed"); }));
    EXPECT_FALSE(m_services->windowHasTitle(watched.window, title.toStdString()));

    m_session->stopProcess(watched.process);
    // Once the program has ended, its window id no longer has any title.
    EXPECT_TRUE(waitUntil([&] { return !m_services->windowHasTitle(watched.window, "Renamed"); }));
    // Window 0 with an empty title must not count as a match.
    EXPECT_FALSE(m_services->windowHasTitle(0, std::string()));
}

// The meter follows the host's window by its moves where it cannot see the mouse drag it.
TEST_P(X11DesktopServicesTest, MovesOfTheWatchedWindowAreToldFromTheEventLoop)
{
    const TestWindow watched = startWindow(uniqueTitle(QStringLiteral("Mover")));
    const TestWindow other = startWindow(uniqueTitle(QStringLiteral("Other")));
    ASSERT_NE(watched.window, 0u);
    ASSERT_NE(other.window, 0u);
    int told = 0;
    // Asking about a window makes it the watched one. The empty title only serves to make the
    // call.
    m_services->windowHasTitle(watched.window, std::string());
    // The handler only counts calls; each check resets the count to 0 first.
    m_services->setMoveHandler([&] { ++told; });
    const auto moveBy = [&](WindowHandle window, int dx) {
        const std::optional<WindowRect> rect = m_services->windowRect(window);
        ASSERT_TRUE(rect);
        ASSERT_TRUE(m_services->moveWindow(
            window, {rect->left + dx, rect->top, rect->right + dx, rect->bottom}));
    };

    moveBy(watched.window, 40);
    EXPECT_TRUE(runEventLoopUntil([&] { return told > 0; })) << "a move was not told";

    // A notice read from the socket with the answer to a question waits in the connection's
    // queue, where the socket no longer shows it.
    told = 0;
    moveBy(watched.window, 40);
    // The pause lets the move notice reach the socket before the question below is asked.
    QThread::msleep(300);
    // This request reads the waiting notice together with its reply. The notice then sits in the
    // connection's queue, and the event loop still has to deliver it.
    ASSERT_TRUE(m_services->windowRect(watched.window));
    EXPECT_TRUE(runEventLoopUntil([&] { return told > 0; })) << "a queued notice was not told";

    told = 0;
    moveBy(other.window, 40);
    // The shorter 500 ms wait bounds the negative checks, which can only pass by timing out.
    EXPECT_FALSE(runEventLoopUntil([&] { return told > 0; }, std::chrono::milliseconds(500)))
        << "another window's move was told";

    // Asking about another window watches that one.
    m_services->windowHasTitle(other.window, std::string());
    moveBy(watched.window, 40);
    EXPECT_FALSE(runEventLoopUntil([&] { return told > 0; }, std::chrono::milliseconds(500)))
        << "a window no longer watched was told of";
    moveBy(other.window, 40);
    EXPECT_TRUE(runEventLoopUntil([&] { return told > 0; })) << "the window now watched was not";
}

TEST_P(X11DesktopServicesTest, MessageBoxIsItsOwnWindowUntilDismissed)
{
    const QString boxTitle = uniqueTitle(QStringLiteral("Box"));
    const TestWindow owner =
        startWindow(uniqueTitle(QStringLiteral("Owner")),
                    {QStringLiteral("--message-box"), QStringLiteral("Something to say"),
                     QStringLiteral("--box-title"), boxTitle});
    ASSERT_NE(owner.window, 0u);
    // The message box has its own title, so it can be found apart from its owner.
    const WindowHandle box = m_session->waitForWindow(boxTitle);
    ASSERT_NE(box, 0u);
    ASSERT_TRUE(waitUntil([&] { return m_services->isWindowVisible(box); }));

    EXPECT_NE(box, owner.window);
    EXPECT_TRUE(isListed(m_services->topLevelWindows(), box));
    EXPECT_EQ(m_services->findWindow(boxTitle.toStdString()), box);
    // The box belongs to the same process as the window that opened it.
    EXPECT_EQ(m_services->windowProcessId(box), quint32(owner.process->processId()));

    // Focus is made sure first, so that the Return key reaches the box and dismisses it.
    ASSERT_TRUE(
        m_session->xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId(box)})
            .succeeded());
    ASSERT_TRUE(m_session->xdotool({QStringLiteral("key"), QStringLiteral("Return")}).succeeded());
    // The program prints "dismissed" once its box has closed.
    EXPECT_TRUE(waitForLine(*owner.process, QStringLiteral("dismissed")));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11DesktopServicesTest,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         [](const ::testing::TestParamInfo<WindowManager> &info) {
                             // These names appear in the test names, for example
                             // WindowManagers/X11DesktopServicesTest.ListsClientWindowsFromTheTopOfTheStack/Openbox.
                             return info.param == WindowManager::None ? "NoWindowManager"
                                                                      : "Openbox";
                         });

// A display name under which no X server listens.
QByteArray unusedDisplay()
{
    // Starts at 900 and takes the first number that has neither a server socket nor a lock file.
    // For example, if only :900 is in use, the result is ":901".
    for (int number = 900;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return ':' + QByteArray::number(number);
    }
}

// Sets an environment variable for a scope and restores it afterwards.
class EnvironmentOverride
{
public:
    // A null `value` (a default-constructed QByteArray) unsets the variable instead of setting it
    // to empty.
    EnvironmentOverride(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_oldValue(qgetenv(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvironmentOverride() { m_wasSet ? qputenv(m_name, m_oldValue) : qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name has to outlive the object; the string literal used
    // below does.
    const char *m_name;
    // Together with the old value, this tells the destructor whether to put the value back or to
    // unset the variable again.
    bool m_wasSet;
    QByteArray m_oldValue;
};

TEST(X11DesktopServicesConnectTest, MissingDisplayGivesAOneLineError)
{
    // When a display name is given, DISPLAY is set to "ignored". When none is given, DISPLAY
    // either names an unused display or is unset.
    const struct {
        const char *label;
        QByteArray displayName;
        QByteArray displayVariable;
    } cases[] = {
        {"no server", unusedDisplay(), "ignored"},
        {"malformed name", "not a display", "ignored"},
        {"no server in DISPLAY", {}, unusedDisplay()},
        {"DISPLAY not set", {}, {}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // Restored at the end of each pass, so one case's DISPLAY never leaks into the next one or
        // into other tests.
        const EnvironmentOverride display("DISPLAY", testCase.displayVariable);
        QString error;
        EXPECT_EQ(X11DesktopServices::connect(&error, testCase.displayName), nullptr);
        EXPECT_FALSE(error.isEmpty());
        // The error must be one line, with no newline inside it.
        EXPECT_FALSE(error.contains(u'\n')) << qPrintable(error);
    }
}

} // namespace
} // namespace dialora
