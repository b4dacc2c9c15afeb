// The needles' movement step by step, without a gauge.

#include "link/NeedleBallistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace dialora::readout;

namespace {

struct ApproachCase {
    const char *name;
    float from;
    float target;
    std::vector<float> shown; // after each step, up to the target
};

class NeedleApproachTest : public ::testing::TestWithParam<ApproachCase>
{ };

// 4 dB steps while more than 10 dB away, 2 dB while more than 5, then 1 dB, never past the
// target; the level needle stands at the scale units of the level shown.
TEST_P(NeedleApproachTest, StepsTowardTheTargetAndLandsOnIt)
{
    const ApproachCase &c = GetParam();
    NeedleBallistics needles;
    needles.LevelShown = c.from;
    needles.LevelTarget = c.target;
    std::vector<float> shown;
    while (shown.size() < c.shown.size()) {
        const NeedlePositions at = needles.stepNeedles(0, false);
        shown.push_back(needles.LevelShown);
        EXPECT_EQ(at.level, float(DbmToScale(needles.LevelShown)));
    }
    EXPECT_EQ(shown, c.shown);
    needles.stepNeedles(0, false);
    EXPECT_EQ(needles.LevelShown, c.shown.back()) << "stays once there";
    EXPECT_EQ(needles.NeedleStep, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, NeedleApproachTest,
    ::testing::Values(
        ApproachCase{
            "Rising", -121, -100, {-117, -113, -109, -107, -105, -104, -103, -102, -101, -100}},
        ApproachCase{"Falling", -50, -73, {-54, -58, -62, -66, -68, -69, -70, -71, -72, -73}},
        ApproachCase{"RisingOntoAFraction", -121, -120.5f, {-120.5f}},
        ApproachCase{
            "FallingOntoAFraction", -100, -106.25f, {-102, -103, -104, -105, -106, -106.25f}},
        // No level below the floor is shown.
        ApproachCase{"BelowTheFloor", -119, -130, {-120, -121}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NeedleBallisticsTest, ATargetBelowTheFloorIsRaisedToIt)
{
    NeedleBallistics needles;
    needles.LevelTarget = -140;
    const NeedlePositions at = needles.stepNeedles(0, false);
    EXPECT_EQ(needles.LevelTarget, kFloorDbm);
    EXPECT_EQ(at.level, 0.0f);
}

struct PeakCase {
    const char *name;
    float peak;
    bool shown;
    bool resetDue;
    float peakAfter;
    bool holdRestarts;
    bool resetDueAfter;
};

class PeakNeedleTest : public ::testing::TestWithParam<PeakCase>
{ };

// The level needle stays at -73 dBm, 55 scale units, while the peak needle takes one step.
TEST_P(PeakNeedleTest, OneStep)
{
    const PeakCase &c = GetParam();
    NeedleBallistics needles;
    needles.LevelShown = needles.LevelTarget = -73;
    needles.PeakResetDue = c.resetDue;
    needles.PeakHeldMs = 500;
    const NeedlePositions at = needles.stepNeedles(c.peak, c.shown);
    EXPECT_EQ(at.level, 55.0f);
    EXPECT_EQ(at.peak, c.peakAfter);
    EXPECT_EQ(needles.PeakHeldMs, c.holdRestarts ? 0u : 500u);
    EXPECT_EQ(needles.PeakResetDue, c.resetDueAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PeakNeedleTest,
    ::testing::Values(
        PeakCase{"HiddenStaysBelow", 10, false, false, 10, false, false},
        PeakCase{"HiddenIgnoresTheReset", 80, false, true, 80, false, true},
        PeakCase{"RisesWithTheLevel", 40, true, false, 55, true, false},
        PeakCase{"HoldsAboveTheLevel", 70, true, false, 70, false, false},
        PeakCase{"SinksOneUnitOnceDue", 70, true, true, 69, false, true},
        // Resting on the level needle it stays due until the level next rises above it.
        PeakCase{"SinksOntoTheLevel", 56, true, true, 55, false, true},
        PeakCase{"RestsOnTheLevel", 55, true, true, 55, false, true},
        PeakCase{"SinksPastAFractionAndMeetsTheLevel", 55.5f, true, true, 55, true, false},
        PeakCase{"ARiseAboveItEndsTheReset", 50, true, true, 55, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PeakHoldTest, EndsOnceAfterItsTimeUnlessANewPeakComes)
{
    constexpr std::uint32_t kTickMs = 10;
    constexpr std::uint32_t kHoldMs = 1000;
    NeedleBallistics needles;
    needles.LevelShown = needles.LevelTarget = -73;
    std::vector<int> endTicks;
    for (int t = 1; t <= 260; ++t) {
        needles.beginTick(kTickMs);
        if (t == 150)
            needles.stepNeedles(0, true); // the level needle lifts the peak needle
        needles.endTick(kHoldMs);
        if (std::exchange(needles.PeakResetDue, false)) {
            endTicks.push_back(t);
            EXPECT_EQ(needles.PeakHeldMs, 0u);
        }
    }
    EXPECT_EQ(endTicks, (std::vector<int>{100, 250}));
}

} // namespace
