// The locked meter beside the host on a Wayland desktop: GNOME's compositor, Mutter, nested in
// an Xvfb, with the meter and the stand-in host running through its XWayland. The compositor
// runs a title-bar drag itself, and XWayland's programs see none of its mouse events: the
// meter follows the host by the host window's own moves then. Input goes to the compositor
// as a user's does.

#include "MeterDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dialora {
namespace {

using test::describe;
using test::DesktopSession;

// Host minus meter: the meter stands right of the host.
constexpr QPoint kOffset{-500, 0};

bool near(const std::optional<QRect> &frame, QPoint topLeft)
{
    constexpr int kTolerance = 2;
    return frame && std::abs(frame->left() - topLeft.x()) <= kTolerance
        && std::abs(frame->top() - topLeft.y()) <= kTolerance;
}

class WaylandFollowTest : public test::HostAndMeterTest
{
protected:
    WaylandFollowTest()
        : HostAndMeterTest(DesktopSession::WindowManager::Mutter)
    {
    }

    void SetUp() override
    {
        if (!DesktopSession::canRun(DesktopSession::WindowManager::Mutter))
            GTEST_SKIP() << "Mutter is not installed: scripts/setup.sh test installs it (Debian "
                            "packages mutter, xwayland and dbus-daemon)";
        HostAndMeterTest::SetUp();
        // The compositor honours the position a program asks for, within its own frame.
        const test::ListeningHost listening = test::startListeningHost(
            session,
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--geometry"),
             QStringLiteral("100,100,480,300")});
        ASSERT_TRUE(listening.error.isEmpty()) << listening.error.toStdString();
        host = listening.process;
        port = listening.port;
        hostWindow = session.waitForWindow(QStringLiteral("Obrin RGX"));
        ASSERT_NE(hostWindow, 0u) << "the host shows no window";
        ASSERT_TRUE(test::waitUntilPlaced(session, hostWindow));
        ASSERT_TRUE(
            test::writeMeterSettings(settingsFile, port, kOffset, "[Form]\nWindowLocked=1\n"));
        startMeterWindow();
        waitUntilLinked(*host);
        // Looked up by its caption each time: the meter may show its window anew.
        ASSERT_TRUE(test::waitUntilStill([&] { return test::meterFrame(session); }))
            << "the meter did not come to rest";
        hostStart = session.outerFrameGeometry(hostWindow);
        meterStart = test::meterFrame(session);
        ASSERT_TRUE(hostStart && meterStart);
    }

    // Drags with the compositor's input by `by`, and waits until the host has gone about as
    // far and the meter by the same amount as the host. Under load, the pointer may go a step
    // more or less than asked; what the meter must do is keep its distance.
    void dragAndExpectBothMoved(QPoint from, QPoint by)
    {
        ASSERT_TRUE(test::dragPointer(session, from, by));
        std::optional<QRect> host;
        ASSERT_TRUE(test::waitUntil([&] {
            host = session.outerFrameGeometry(hostWindow);
            return host && (host->topLeft() - hostStart->topLeft() - by).manhattanLength() <= 10;
        })) << "the host was not dragged: it stands at "
            << describe(host);
        ASSERT_TRUE(test::waitUntilPlaced(session, hostWindow));
        host = session.outerFrameGeometry(hostWindow);
        const QPoint meterTarget = meterStart->topLeft() + (host->topLeft() - hostStart->topLeft());
        EXPECT_TRUE(test::waitUntil([&] { return near(test::meterFrame(session), meterTarget); }))
            << "meter at " << describe(test::meterFrame(session)) << ", not near "
            << meterTarget.x() << ',' << meterTarget.y() << "; the host went from "
            << describe(hostStart) << " to " << describe(host);
    }

    std::optional<QRect> hostStart;
    std::optional<QRect> meterStart;
};

TEST_F(WaylandFollowTest, TitleBarDragOfTheHostCarriesTheMeterAndKeepsTheOffset)
{
    // On the title bar: below the frame's invisible border, well left of its buttons.
    dragAndExpectBothMoved(hostStart->topLeft() + QPoint(200, 25), {80, 60});
    EXPECT_EQ(savedOffset(), kOffset);
}

TEST_F(WaylandFollowTest, GaugeDragStillCarriesTheHost)
{
    dragAndExpectBothMoved(meterStart->center(), {30, -20});
    EXPECT_EQ(savedOffset(), kOffset);
}

} // namespace
} // namespace dialora
