/*
 * Checks where the meter window goes. KeepOnScreen pulls a top-left point back so the whole meter
 * lies on the screen, and BesideHost places the meter at a kept offset from a host window, which
 * HostOffset computes. GaugeDrag moves the meter with the cursor and carries a locked host along,
 * and HostFollow moves the meter with the cursor once the host has left its place.
 */
#include "meter/Placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace dialora;
using namespace dialora::meter;

namespace {

constexpr Rect kScreen{0, 0, 1920, 1080};
// With this meter on kScreen, the largest top-left is (1920 - 264, 1080 - 105) = (1656, 975).
constexpr Size kMeter{264, 105};

struct OnScreenCase {
    std::int64_t left, top;
    Rect screen;
    Point expected;
};

class KeepOnScreenTest : public ::testing::TestWithParam<OnScreenCase>
{ };

TEST_P(KeepOnScreenTest, MovesTheWindowOntoTheScreen)
{
    const OnScreenCase c = GetParam();
    EXPECT_EQ(KeepOnScreen(c.left, c.top, kMeter, c.screen), c.expected);
}

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();

// Positions come as 64-bit values so the cases can start beyond int. A screen smaller than the
// meter yields the far limit, (200 - 264, 80 - 105) = (-64, -25), not its origin.
INSTANTIATE_TEST_SUITE_P(
    Positions, KeepOnScreenTest,
    ::testing::Values(
        OnScreenCase{100, 200, kScreen, {100, 200}},        // inside stays
        OnScreenCase{-5, -1, kScreen, {0, 0}},              // past the top-left corner
        OnScreenCase{1900, 1000, kScreen, {1656, 975}},     // past the bottom-right corner
        OnScreenCase{1656, 975, kScreen, {1656, 975}},      // flush with it stays
        OnScreenCase{kIntMax, kIntMin, kScreen, {1656, 0}}, // no overflow on the way
        OnScreenCase{kIntMax + kIntMax, -kIntMax - kIntMax, kScreen, {1656, 0}},
        OnScreenCase{10, 10, {100, 50, 800, 600}, {100, 50}}, // a screen not at the origin
        OnScreenCase{10, 10, {0, 0, 200, 80}, {-64, -25}}));  // larger than the screen

TEST(BesideHostTest, PlacesTheMeterAtTheOffsetFromTheHost)
{
    // The offset is the host less the meter: 500 - (-700) = 1200 and 300 - 20 = 280. An offset
    // near the int minimum puts the meter far right, clamped to 1656 without overflow.
    EXPECT_EQ(BesideHost({500, 300}, {-700, 20}, kMeter, kScreen), (Point{1200, 280}));
    EXPECT_EQ(BesideHost({500, 300}, {kIntMin + 1, 0}, kMeter, kScreen), (Point{1656, 300}));
    EXPECT_EQ(HostOffset({500, 300}, {1200, 280}), (Point{-700, 20}));
}

TEST(GaugeDragTest, KeepsThePressedPointUnderTheCursorAndCarriesALockedHost)
{
    GaugeDrag drag;
    EXPECT_FALSE(drag.Move({10, 10}));
    // A move puts the top-left at the cursor less the first Press point, (1250 - 30, 300 - 40) =
    // (1220, 260), and shifts the host by the meter's own move of (20, -20).
    drag.Press({30, 40}, {1200, 280}, Rect{500, 300, 640, 480});
    ASSERT_TRUE(drag.Active());
    const auto step = drag.Move({1250, 300});
    ASSERT_TRUE(step);
    EXPECT_EQ(step->meterTopLeft, (Point{1220, 260}));
    ASSERT_TRUE(step->host);
    EXPECT_EQ(*step->host, (Rect{520, 280, 640, 480})); // same distance, same size
    // Release is true only while a drag is active, and a move after it does nothing.
    EXPECT_TRUE(drag.Release());
    EXPECT_FALSE(drag.Release());
    EXPECT_FALSE(drag.Move({1300, 300}));
}

TEST(GaugeDragTest, AnUnlockedMeterMovesAlone)
{
    GaugeDrag drag;
    drag.Press({30, 40}, {1200, 280}, std::nullopt);
    const auto step = drag.Move({100, 100});
    ASSERT_TRUE(step);
    EXPECT_EQ(step->meterTopLeft, (Point{70, 60}));
    EXPECT_FALSE(step->host);
    // A second press forgets the host of the first.
    drag.Press({30, 40}, {1200, 280}, Rect{500, 300, 640, 480});
    drag.Press({30, 40}, {1200, 280}, std::nullopt);
    EXPECT_FALSE(drag.Move({100, 100})->host);
}

struct FollowCase {
    Point hostNow;
    bool moves;
};

class HostFollowTest : public ::testing::TestWithParam<FollowCase>
{ };

// The host started at (500, 300); the meter follows only once the host has left its place in
// both directions.
TEST_P(HostFollowTest, FollowsOnlyAHostThatLeftItsPlace)
{
    HostFollow follow;
    // The meter moves by the cursor's move, (50, 20), not by the host's, so a host now at (450,
    // 280) still gives (1250, 300).
    follow.Press({600, 310}, {1200, 280}, {500, 300});
    const auto meter = follow.Move({650, 330}, GetParam().hostNow);
    if (GetParam().moves) {
        ASSERT_TRUE(meter);
        EXPECT_EQ(*meter, (Point{1250, 300}));
    } else {
        EXPECT_FALSE(meter);
    }
}

INSTANTIATE_TEST_SUITE_P(HostPositions, HostFollowTest,
                         ::testing::Values(FollowCase{{500, 300}, false},
                                           FollowCase{{550, 300}, false},
                                           FollowCase{{500, 320}, false},
                                           FollowCase{{550, 320}, true},
                                           FollowCase{{450, 280}, true}));

TEST(HostFollowTest, EndsAtTheRelease)
{
    HostFollow follow;
    EXPECT_FALSE(follow.Release());
    EXPECT_FALSE(follow.Move({650, 330}, {550, 320}));
    follow.Press({600, 310}, {1200, 280}, {500, 300});
    EXPECT_TRUE(follow.Release());
    EXPECT_FALSE(follow.Active());
    EXPECT_FALSE(follow.Move({650, 330}, {550, 320}));
}

} // namespace
