/*
 * Checks the readout's number work. SUnitOf writes the S-unit label of a level in dBm, and
 * DbmToScale turns a level into scale units. StepToward moves a shown level one step toward a
 * target and reports the step, and GroupThousands writes a number with dots between groups of
 * three.
 */
#include "link/Readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace dialora::readout;

namespace {

struct SUnitCase {
    float dbm;
    const char *label;
};

class SUnitTest : public ::testing::TestWithParam<SUnitCase>
{ };

TEST_P(SUnitTest, LabelOfEachBand)
{
    // The label starts as "before" so the NaN case can show that SUnitOf leaves it untouched.
    std::string label = "before";
    SUnitOf(GetParam().dbm, label);
    EXPECT_EQ(label, GetParam().label) << GetParam().dbm;
}

// Each band starts at its lower bound: S1 at -121, then one S-unit per 6 dB up to S9 at -73, then
// 10 dB per step from -63.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SUnitTest,
    ::testing::Values(SUnitCase{-130, "S0"}, SUnitCase{-121.1f, "S0"}, SUnitCase{-121, "S1"},
                      SUnitCase{-115.1f, "S1"}, SUnitCase{-115, "S2"}, SUnitCase{-109, "S3"},
                      SUnitCase{-103, "S4"}, SUnitCase{-97, "S5"}, SUnitCase{-91, "S6"},
                      SUnitCase{-85, "S7"}, SUnitCase{-79, "S8"}, SUnitCase{-73.1f, "S8"},
                      SUnitCase{-73, "S9"}, SUnitCase{-72.9f, "S9"}, SUnitCase{-63.1f, "S9"},
                      SUnitCase{-63, "S9+10"}, SUnitCase{-53, "S9+20"}, SUnitCase{-43, "S9+30"},
                      SUnitCase{-33, "S9+40"}, SUnitCase{-23.1f, "S9+40"},
                      // No "S9+50": the label jumps to "S9+60".
                      SUnitCase{-23, "S9+60"}, SUnitCase{0, "S9+60"},
                      SUnitCase{std::numeric_limits<float>::infinity(), "S9+60"},
                      SUnitCase{std::nanf(""), "before"}));

TEST(DbmToScaleTest, ScaleUnitsOfLevels)
{
    EXPECT_EQ(DbmToScale(-121), 0);
    EXPECT_EQ(DbmToScale(-73), 55);
    EXPECT_EQ(DbmToScale(-23), 114);
    EXPECT_EQ(DbmToScale(-7), 132) << "past the end of the scale, not clamped";
    EXPECT_EQ(DbmToScale(1e30f), std::numeric_limits<int>::max()) << "saturates, no overflow";
}

TEST(StepTowardTest, TenStepsFromTheFloorToMinusOneHundred)
{
    // From -121, 21 dB off: three 4 dB steps leave 9 dB, two 2 dB steps leave 5, and five 1 dB
    // steps land on -100. The 20-step cap stops a loop that never arrives.
    float shown = -121, step = 0;
    std::vector<float> steps;
    while (shown != -100) {
        shown = StepToward(-100, shown, step);
        steps.push_back(step);
        ASSERT_LE(steps.size(), 20u) << "never arrives";
    }
    EXPECT_EQ(steps, (std::vector<float>{4, 4, 4, 2, 2, 1, 1, 1, 1, 1}));
}

TEST(StepTowardTest, DownwardStepsAndNoOvershoot)
{
    float step = 0;
    // A step never passes the target: from -80 toward -79.5 the level moves 0.5, yet the step
    // reads 1. The step's sign gives the direction, and it is 0 on the target.
    EXPECT_EQ(StepToward(-79.5f, -80, step), -79.5f);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(StepToward(-80, -79.5f, step), -80);
    EXPECT_EQ(step, -1);
    EXPECT_EQ(StepToward(-100, -80, step), -84);
    EXPECT_EQ(step, -4);
    EXPECT_EQ(StepToward(-87, -80, step), -82);
    EXPECT_EQ(step, -2);
    EXPECT_EQ(StepToward(-80, -80, step), -80);
    EXPECT_EQ(step, 0);
}

struct GroupCase {
    std::uint64_t value;
    const char *text;
};

class GroupThousandsTest : public ::testing::TestWithParam<GroupCase>
{ };

TEST_P(GroupThousandsTest, PointsBetweenGroupsOfThree)
{
    EXPECT_EQ(GroupThousands(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, GroupThousandsTest,
                         ::testing::Values(GroupCase{0, "0"}, GroupCase{999, "999"},
                                           GroupCase{1000, "1.000"},
                                           GroupCase{7074000, "7.074.000"},
                                           GroupCase{99999999999, "99.999.999.999"},
                                           GroupCase{123456789012345, "123.456.789.012.345"},
                                           GroupCase{1234567890123456, "1.234.567.890.123.456"},
                                           GroupCase{std::numeric_limits<std::uint64_t>::max(),
                                                     "18.446.744.073.709.551.615"}));

} // namespace
